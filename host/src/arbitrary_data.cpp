// Arbitrary data through the plug-in: ARBITRARY_CALLBACK and its functions.
#include "host/src/host.h"
#include "host/src/host_lock.h"

namespace host {

PF_Err CommandDispatch::cmdArbitrary(Plugin& p, int index, PF_ArbParamsExtra& extra) {
    HostLock::Scope lock;
    if (index < 0 || size_t(index) >= p.params.size())
        return PF_Err_BAD_CALLBACK_PARAM;
    const PF_ParamDef& d = p.params[size_t(index)].def;
    extra.id = d.u.arb_d.id;
    extra.refconPV = d.u.arb_d.refconPV;
    PF_OutData out;
    initOut(out, p, nullptr);
    EffectInstance* caller = callingInstance();
    return callEntry(p, caller && caller->plugin == &p ? caller : nullptr, PF_Cmd_ARBITRARY_CALLBACK, out,
                     nullptr, nullptr, &extra);
}

PF_Err CommandDispatch::arbCopy(Plugin& p, int index, PF_Handle src, PF_Handle* dst) {
    HostLock::Scope lock;
    *dst = nullptr;
    if (!src)
        return PF_Err_NONE;
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_COPY_FUNC;
    x.u.copy_func_params.src_arbH = src;
    x.u.copy_func_params.dst_arbPH = dst;
    return cmdArbitrary(p, index, x);
}

void CommandDispatch::arbDispose(Plugin& p, int index, PF_Handle h) {
    HostLock::Scope lock;
    if (!h)
        return;
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_DISPOSE_FUNC;
    x.u.dispose_func_params.arbH = h;
    cmdArbitrary(p, index, x);
}

PF_Err CommandDispatch::arbFlatten(Plugin& p, int index, PF_Handle h, std::vector<uint8_t>* bytes) {
    HostLock::Scope lock;
    bytes->clear();
    if (!h)
        return PF_Err_NONE;
    A_u_long size = 0;
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_FLAT_SIZE_FUNC;
    x.u.flat_size_func_params.arbH = h;
    x.u.flat_size_func_params.flat_data_sizePLu = &size;
    PF_Err err = cmdArbitrary(p, index, x);
    if (err)
        return err;
    bytes->assign(size, 0);
    PF_ArbParamsExtra f{};
    f.which_function = PF_Arbitrary_FLATTEN_FUNC;
    f.u.flatten_func_params.arbH = h;
    f.u.flatten_func_params.buf_sizeLu = size;
    f.u.flatten_func_params.flat_dataPV = bytes->data();
    return cmdArbitrary(p, index, f);
}

PF_Err CommandDispatch::arbUnflatten(Plugin& p, int index, const std::vector<uint8_t>& bytes, PF_Handle* h) {
    HostLock::Scope lock;
    *h = nullptr;
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_UNFLATTEN_FUNC;
    x.u.unflatten_func_params.buf_sizeLu = A_u_long(bytes.size());
    x.u.unflatten_func_params.flat_dataPV = bytes.data();
    x.u.unflatten_func_params.arbPH = h;
    return cmdArbitrary(p, index, x);
}

PF_Err CommandDispatch::arbCompare(Plugin& p, int index, PF_Handle a, PF_Handle b, bool* equal) {
    HostLock::Scope lock;
    PF_ArbCompareResult r = PF_ArbCompare_NOT_EQUAL;
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_COMPARE_FUNC;
    x.u.compare_func_params.a_arbH = a;
    x.u.compare_func_params.b_arbH = b;
    x.u.compare_func_params.compareP = &r;
    PF_Err err = cmdArbitrary(p, index, x);
    *equal = r == PF_ArbCompare_EQUAL;
    return err;
}

PF_Err CommandDispatch::arbInterpolate(Plugin& p, int index, PF_Handle left, PF_Handle right, double t,
                                       PF_Handle* out) {
    HostLock::Scope lock;
    *out = nullptr;
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_INTERP_FUNC;
    x.u.interp_func_params.left_arbH = left;
    x.u.interp_func_params.right_arbH = right;
    x.u.interp_func_params.tF = t;
    x.u.interp_func_params.interpPH = out;
    return cmdArbitrary(p, index, x);
}

} // namespace host
