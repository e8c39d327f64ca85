// Flat data blocks: the input read as stored data (GRFX_ReadArbBlock), unflattened into a value by
// the arbitrary-data handler and put through every operation the host calls on a value; the same
// bytes also go in a handle as they are, as a value the host hands back damaged.
//
// The first byte chooses how the host answers (the option bits below); the rest is the block. Every input
// also makes default values, asks for a print and a scan, and leaves no handle alive behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "tests/support/fake_host.h"

namespace {

// Option bits of the first byte.
enum : std::uint8_t {
    kSuiteHandles = 1 << 0, // handles from the PF handle suite, not the input record's callbacks
    kOwnHandler = 1 << 1,   // a handler object rides in refconPV
    kRefuseLocks = 1 << 2,  // the host locks no handle
    kNoHandles = 1 << 3,    // the host makes no handle
    kNullTarget = 1 << 4,   // unflatten without a place for the value
    kNullData = 1 << 5,     // unflatten without data
    kPartialUtils = 1 << 6, // the input record's callbacks lack one, so the suite serves
};

struct Host {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_UtilCallbacks partialUtils{};
    PF_InData in{};
    PF_OutData out{};
    GRFX_AE_Arb_Handler handler;
    bool ownHandler = false;

    Host() {
        host.FillUtils(utils);
        host.FillUtils(partialUtils);
        partialUtils.host_get_handle_size = nullptr;
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
    }

    void Configure(std::uint8_t options) {
        in.utils = (options & kSuiteHandles) != 0   ? nullptr
                   : (options & kPartialUtils) != 0 ? &partialUtils
                                                    : &utils;
        ownHandler = (options & kOwnHandler) != 0;
        host.refuseHandleLock = (options & kRefuseLocks) != 0;
        host.nullPFHandle = (options & kNoHandles) != 0;
    }
    // The harness's own handles, made and released whatever the options say.
    void Unrestricted() {
        host.refuseHandleLock = false;
        host.nullPFHandle = false;
    }

    PF_Err Call(PF_ArbParamsExtra& extra) {
        extra.refconPV = ownHandler ? &handler : nullptr;
        return HandleArbitrary(&in, &out, nullptr, nullptr, &extra);
    }

    PF_ArbitraryH HandleOf(const std::uint8_t* data, std::size_t size) {
        PF_Handle h = utils.host_new_handle(size);
        if (h != nullptr && size > 0)
            std::memcpy(utils.host_lock_handle(h), data, size);
        if (h != nullptr)
            utils.host_unlock_handle(h);
        return reinterpret_cast<PF_ArbitraryH>(h);
    }
    void Dispose(PF_ArbitraryH h) {
        if (h == nullptr)
            return;
        PF_ArbParamsExtra extra{};
        extra.which_function = PF_Arbitrary_DISPOSE_FUNC;
        extra.u.dispose_func_params.arbH = h;
        Call(extra);
    }
};

// Default values through the command and both free functions, print and scan of a value, and a
// command the handler does not know.
void MakeDefaults(Host& h, PF_ArbitraryH value, const std::uint8_t* text, std::size_t size) {
    PF_ArbitraryH made = nullptr;
    PF_ArbParamsExtra extra{};
    extra.which_function = PF_Arbitrary_NEW_FUNC;
    extra.u.new_func_params.arbPH = &made;
    h.Call(extra);
    h.Dispose(made);
    made = nullptr;
    CreateDefaultArb(&h.in, &h.out, &made);
    h.Dispose(made);
    made = nullptr;
    CreateDefaultArb(&h.in, &h.out, &made, h.ownHandler ? &h.handler : nullptr);
    h.Dispose(made);
    CreateDefaultArb(&h.in, &h.out, nullptr);

    std::vector<char> printed(64);
    extra = {};
    extra.which_function = PF_Arbitrary_PRINT_FUNC;
    extra.u.print_func_params.arbH = value;
    extra.u.print_func_params.print_sizeLu = static_cast<A_u_long>(printed.size());
    extra.u.print_func_params.print_bufferPC = printed.data();
    h.Call(extra);

    std::string scanned(reinterpret_cast<const char*>(text), size);
    PF_ArbitraryH scannedValue = nullptr;
    extra = {};
    extra.which_function = PF_Arbitrary_SCAN_FUNC;
    extra.u.scan_func_params.bufPC = scanned.c_str();
    extra.u.scan_func_params.bytes_to_scanLu = static_cast<A_u_long>(size);
    extra.u.scan_func_params.arbPH = &scannedValue;
    h.Call(extra);
    h.Dispose(scannedValue);

    extra = {};
    extra.which_function = static_cast<PF_FunctionSelector>(0x7FFF);
    h.Call(extra);
}

// Every operation on one value (which may be damaged): size, flatten into a buffer of that size and
// one byte short, copy, compare with the copy, interpolate, print size.
void Exercise(Host& h, PF_ArbitraryH value) {
    PF_ArbParamsExtra extra{};
    A_u_long size = 0;
    extra.which_function = PF_Arbitrary_FLAT_SIZE_FUNC;
    extra.u.flat_size_func_params.arbH = value;
    extra.u.flat_size_func_params.flat_data_sizePLu = &size;
    if (h.Call(extra) == PF_Err_NONE && size < (1u << 24)) {
        for (A_u_long bufferSize : {size, size > 0 ? size - 1 : 0}) {
            std::vector<std::uint8_t> flat(bufferSize);
            extra = {};
            extra.which_function = PF_Arbitrary_FLATTEN_FUNC;
            extra.u.flatten_func_params.arbH = value;
            extra.u.flatten_func_params.buf_sizeLu = bufferSize;
            extra.u.flatten_func_params.flat_dataPV = flat.data();
            h.Call(extra);
        }
    }

    PF_ArbitraryH copy = nullptr;
    extra = {};
    extra.which_function = PF_Arbitrary_COPY_FUNC;
    extra.u.copy_func_params.src_arbH = value;
    extra.u.copy_func_params.dst_arbPH = &copy;
    h.Call(extra);

    PF_ArbCompareResult result = 0;
    extra = {};
    extra.which_function = PF_Arbitrary_COMPARE_FUNC;
    extra.u.compare_func_params.a_arbH = value;
    extra.u.compare_func_params.b_arbH = copy;
    extra.u.compare_func_params.compareP = &result;
    h.Call(extra);

    PF_ArbitraryH between = nullptr;
    extra = {};
    extra.which_function = PF_Arbitrary_INTERP_FUNC;
    extra.u.interp_func_params.left_arbH = value;
    extra.u.interp_func_params.right_arbH = copy;
    extra.u.interp_func_params.tF = 0.5;
    extra.u.interp_func_params.interpPH = &between;
    h.Call(extra);

    A_u_long printSize = 0;
    extra = {};
    extra.which_function = PF_Arbitrary_PRINT_SIZE_FUNC;
    extra.u.print_size_func_params.arbH = value;
    extra.u.print_size_func_params.print_sizePLu = &printSize;
    h.Call(extra);

    h.Dispose(between);
    h.Dispose(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    static Host h;
    if (inputSize == 0)
        return 0;
    const std::uint8_t options = input[0];
    const std::uint8_t* data = input + 1;
    const std::size_t size = inputSize - 1;

    // The check alone, with and without a view, and without bytes; a sound block's payload lies
    // inside the bytes.
    GRFX_ArbBlockView view;
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(data, size, &view);
    if (GRFX_ReadArbBlock(data, size) != check ||
        GRFX_ReadArbBlock(nullptr, size) != GRFX_ArbCheck::tooShort || GRFX_ArbCheckText(check) == nullptr ||
        (check == GRFX_ArbCheck::ok && view.payload + view.length > data + size))
        __builtin_trap();

    h.Configure(options);
    PF_ArbitraryH value = nullptr;
    PF_ArbParamsExtra extra{};
    extra.which_function = PF_Arbitrary_UNFLATTEN_FUNC;
    extra.u.unflatten_func_params.buf_sizeLu = static_cast<A_u_long>(size);
    extra.u.unflatten_func_params.flat_dataPV = (options & kNullData) != 0 ? nullptr : data;
    extra.u.unflatten_func_params.arbPH = (options & kNullTarget) != 0 ? nullptr : &value;
    if (h.Call(extra) == PF_Err_NONE && value != nullptr)
        Exercise(h, value);
    MakeDefaults(h, value, data, size);
    h.Dispose(value);

    h.Unrestricted();
    PF_ArbitraryH raw = h.HandleOf(data, size);
    h.Configure(options);
    if (raw != nullptr)
        Exercise(h, raw);
    h.Unrestricted();
    if (raw != nullptr)
        h.utils.host_dispose_handle(reinterpret_cast<PF_Handle>(raw));

    // Every handle the handler made was released again.
    if (h.host.LiveHandles() != 0)
        __builtin_trap();
    return 0;
}
