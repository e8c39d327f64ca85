// Flat data blocks: the input read as stored data (GRFX_ReadArbBlock), unflattened into a value by
// the arbitrary-data handler and put through every operation the host calls on a value; the same
// bytes also go in a handle as they are, as a value the host hands back damaged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "tests/support/fake_host.h"

namespace {

struct Host {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};

    Host() {
        host.FillUtils(utils);
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
    }

    PF_Err Call(PF_ArbParamsExtra& extra) { return HandleArbitrary(&in, &out, nullptr, nullptr, &extra); }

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Host h;
    GRFX_ArbBlockView view;
    (void)GRFX_ReadArbBlock(data, size, &view);

    PF_ArbitraryH value = nullptr;
    PF_ArbParamsExtra extra{};
    extra.which_function = PF_Arbitrary_UNFLATTEN_FUNC;
    extra.u.unflatten_func_params.buf_sizeLu = static_cast<A_u_long>(size);
    extra.u.unflatten_func_params.flat_dataPV = data;
    extra.u.unflatten_func_params.arbPH = &value;
    if (h.Call(extra) == PF_Err_NONE && value != nullptr) {
        Exercise(h, value);
        h.Dispose(value);
    }

    PF_ArbitraryH raw = h.HandleOf(data, size);
    if (raw != nullptr) {
        Exercise(h, raw);
        h.utils.host_dispose_handle(reinterpret_cast<PF_Handle>(raw));
    }
    return 0;
}
