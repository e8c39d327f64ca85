// Entry calls and the typed commands: in_data and out_data, params[] at a time, the per-thread record
// of running entries, and the interact callbacks.
#include "host/src/editor_panel.h"
#include "host/src/host.h"
#include "host/src/host_lock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace host {

namespace {

thread_local std::vector<EffectInstance*> t_calling;
// Entry calls running on this thread, and the arbitrary values held until one of them returns.
struct HeldArb {
    Plugin* plugin;
    int index;
    PF_Handle handle;
};
thread_local int t_entry_depth = 0;
thread_local std::vector<HeldArb> t_held_arbs;

// ---- Interact callbacks ----
PF_Err interAddParam(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr def);
PF_Err interAbort(PF_ProgPtr) {
    Host* h = Host::current();
    return h && h->renderer().pollAbort() ? PF_Interrupt_CANCEL : PF_Err_NONE;
}
PF_Err interProgress(PF_ProgPtr, A_long, A_long) {
    return interAbort(nullptr);
}
PF_Err interRegisterUI(PF_ProgPtr ref, PF_CustomUIInfo* info);
PF_Err interCheckout(PF_ProgPtr ref, PF_ParamIndex index, A_long, A_long, A_u_long, PF_ParamDef* param);
PF_Err interCheckin(PF_ProgPtr, PF_ParamDef*) {
    return PF_Err_NONE;
}

// Whose PARAMS_SETUP is running.
Plugin* g_params_target = nullptr;

// Doubles into the integer and fixed-point fields of in_data and params[]: saturating, never
// overflowing.
A_long toLong(double v) {
    if (!(v == v))
        return 0;
    return A_long(std::lround(std::clamp(v, double(INT32_MIN), double(INT32_MAX))));
}
PF_Fixed toFixed(double v) {
    if (!(v == v))
        return 0;
    return PF_Fixed(std::lround(std::clamp(v * 65536.0, double(INT32_MIN), double(INT32_MAX))));
}

} // namespace

CommandDispatch::CommandDispatch(Host& host) : host_(host) {
    fillUtilCallbacks(utils_);
}

EffectInstance* CommandDispatch::callingInstance() {
    return t_calling.empty() ? nullptr : t_calling.back();
}

bool CommandDispatch::runningOnThisThread(const EffectInstance* e) {
    return std::find(t_calling.begin(), t_calling.end(), e) != t_calling.end();
}

PF_Err CommandDispatch::ensureSetup(Plugin& p) {
    HostLock::Scope lock;
    PF_Err err = PF_Err_NONE;
    if (!p.global_done)
        err = cmdGlobalSetup(p);
    if (!err && !p.params_done)
        err = cmdParamsSetup(p);
    return err;
}

// ---- Dispatch ----
void CommandDispatch::fillInData(PF_InData& in, Plugin& p, EffectInstance* e, double time) {
    std::memset(&in, 0, sizeof in);
    in.inter.add_param = locked<interAddParam>;
    in.inter.abort = interAbort;
    in.inter.progress = interProgress;
    in.inter.register_ui = locked<interRegisterUI>;
    in.inter.checkout_param = locked<interCheckout>;
    in.inter.checkin_param = interCheckin;
    in.utils = &utils_;
    in.effect_ref = e ? Host::refOf(*e) : nullptr;
    in.version.major = host_.options().api_major;
    in.version.minor = host_.options().api_minor;
    in.num_params = p.num_params;
    in.pica_basicP = host_.basicSuite();
    in.global_data = p.global_data;
    in.sequence_data = e ? e->sequence_data : nullptr;
    in.in_flags = host_.project().render_only ? PF_InFlag_PROJECT_IS_RENDER_ONLY : 0;
    // A render's own resolution while one runs on this thread, else the host's.
    const Downsample ds =
        Renderer::render_context ? Renderer::render_context->downsample : host_.renderer().downsample();
    in.downsample_x = PF_RationalScale{1, A_u_long(ds.x)};
    in.downsample_y = PF_RationalScale{1, A_u_long(ds.y)};
    in.pixel_aspect_ratio = PF_RationalScale{1, 1};
    in.shutter_angle = INT2FIX(180);
    Comp* comp = e && e->layer ? e->layer->comp : nullptr;
    double fps = comp ? comp->fps : 25;
    in.time_scale = timeScaleOf(fps);
    in.time_step = 100;
    in.local_time_step = 100;
    double layer_time = time - (e && e->layer ? e->layer->in_point : 0);
    in.current_time = toTime(layer_time, in.time_scale).value;
    if (comp && comp->item) {
        in.total_time = toTime(comp->item->duration, in.time_scale).value;
        in.width = comp->item->width;
        in.height = comp->item->height;
        in.extent_hint = PF_Rect{0, 0, in.width, in.height};
        in.pixel_aspect_ratio = PF_RationalScale{toLong(comp->pixel_aspect * 1000), 1000};
    }
}

PF_Err CommandDispatch::callEntry(Plugin& p, EffectInstance* e, PF_Cmd cmd, PF_OutData& out,
                                  PF_ParamDef** params, PF_LayerDef* output, void* extra, double time,
                                  bool editor) {
    if (editor ? !p.editor_entry : !p.entry)
        return editor ? PF_Err_BAD_CALLBACK_PARAM : PF_Err_INTERNAL_STRUCT_DAMAGED;
    PF_InData in;
    fillInData(in, p, e, time);
    if (editor)
        host_.record("EditorPanel", p.match_name + "," +
                                        std::to_string(static_cast<QRV_EditorPanelOp*>(extra)->op) +
                                        (e ? ',' + std::to_string(e->uid) : ""));
    else
        host_.record("Cmd",
                     p.match_name + "," + std::to_string(cmd) + (e ? ',' + std::to_string(e->uid) : ""));
    if (e)
        t_calling.push_back(e);
    const size_t held_mark = t_held_arbs.size();
    ++t_entry_depth;
    PF_Err err;
    try {
        HostLock::Release plugin_code;
        err = editor ? p.editor_entry(&in, &out, params, static_cast<QRV_EditorPanelOp*>(extra))
                     : p.entry(cmd, &in, &out, params, output, extra);
    } catch (const std::bad_alloc&) {
        err = PF_Err_OUT_OF_MEMORY;
        host_.recordError(p.match_name + ": out of memory (std::bad_alloc left the entry point at command " +
                          std::to_string(cmd) + ")");
    } catch (...) {
        err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        host_.recordError(p.match_name + ": an exception left the entry point at command " +
                          std::to_string(cmd));
    }
    --t_entry_depth;
    if (e)
        t_calling.pop_back();
    if (t_held_arbs.size() > held_mark) {
        // Taken off first: the DISPOSE calls are entry calls themselves.
        std::vector<HeldArb> held(t_held_arbs.begin() + std::ptrdiff_t(held_mark), t_held_arbs.end());
        t_held_arbs.resize(held_mark);
        for (auto& a : held)
            arbDispose(*a.plugin, a.index, a.handle);
    }
    if (err && err != PF_Interrupt_CANCEL)
        host_.recordError(
            p.match_name +
            (editor ? ": editor operation " + std::to_string(static_cast<QRV_EditorPanelOp*>(extra)->op)
                    : ": command " + std::to_string(cmd)) +
            " returned " + std::to_string(err));
    // Group requests the companion took during the outermost call are answered after it.
    if (t_entry_depth == 0)
        runGroupRequests(host_);
    return err;
}

void CommandDispatch::initOut(PF_OutData& out, Plugin& p, EffectInstance* e) {
    std::memset(&out, 0, sizeof out);
    out.my_version = p.version;
    out.global_data = p.global_data;
    out.num_params = p.num_params;
    out.sequence_data = e ? e->sequence_data : nullptr;
    out.out_flags = p.out_flags;
    out.out_flags2 = p.out_flags2;
}

PF_Err CommandDispatch::cmdAbout(Plugin& p, std::string* message) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, p, nullptr);
    PF_Err err = callEntry(p, nullptr, PF_Cmd_ABOUT, out, nullptr, nullptr, nullptr);
    out.return_msg[PF_MAX_EFFECT_MSG_LEN] = 0;
    if (message)
        *message = out.return_msg;
    return err;
}

void CommandDispatch::checkGlobalSetup([[maybe_unused]] Plugin& p) {
#ifndef NDEBUG
    // Contract at the seam: the flag totals of the known effects.
    auto breach = [&](const std::string& what) { host_.recordError(p.match_name + ": " + what); };
    if (p.match_name.rfind("KM", 0) == 0 && p.version != 0x90401)
        breach("my_version is " + std::to_string(p.version) + ", expected 590849");
    if (p.match_name.rfind("KM_Qorvle_cntrls_", 0) == 0) {
        if (p.out_flags != 0x6208002)
            breach("out_flags differ from 0x6208002");
        if (p.out_flags2 != 0xE01408)
            breach("out_flags2 differ from 0xE01408");
    }
    if (p.match_name == "KM Quorvale_effect_0_6" && p.out_flags2 != 0xE0140E)
        breach("out_flags2 differ from 0xE0140E");
#endif
}

PF_Err CommandDispatch::cmdGlobalSetup(Plugin& p) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, p, nullptr);
    PF_Err err = callEntry(p, nullptr, PF_Cmd_GLOBAL_SETUP, out, nullptr, nullptr, nullptr);
    p.version = out.my_version;
    p.out_flags = out.out_flags;
    p.out_flags2 = out.out_flags2;
    p.global_data = out.global_data;
    p.global_done = true; // setdown is owed even after a failed setup
    checkGlobalSetup(p);
    return err;
}

PF_Err CommandDispatch::cmdGlobalSetdown(Plugin& p) {
    HostLock::Scope lock;
    if (!p.global_done)
        return PF_Err_NONE;
    PF_OutData out;
    initOut(out, p, nullptr);
    PF_Err err = callEntry(p, nullptr, PF_Cmd_GLOBAL_SETDOWN, out, nullptr, nullptr, nullptr);
    // Whatever global handle remains is the host's to drop.
    if (out.global_data && host_.memory().valid(out.global_data))
        host_.disposePFHandle(out.global_data);
    p.global_data = nullptr;
    p.global_done = false;
    return err;
}

namespace {

PF_Err interAddParam(PF_ProgPtr, PF_ParamIndex index, PF_ParamDefPtr def) {
    Plugin* p = g_params_target;
    if (!p || !def || (index != -1 && index != PF_ParamIndex(p->params.size())))
        return PF_Err_BAD_CALLBACK_PARAM;
#ifndef NDEBUG
    // Contract at the seam: a definition the host cannot keep as declared is named with its plug-in.
    {
        std::string why;
        if (std::memchr(def->name, 0, sizeof def->name) == nullptr)
            why = "name not terminated within 32 bytes";
        else if (def->param_type < PF_Param_LAYER || def->param_type > PF_Param_POINT_3D)
            why = "unknown parameter type " + std::to_string(def->param_type);
        else if (def->param_type == PF_Param_POPUP && (def->u.pd.num_choices <= 0 || !def->u.pd.u.namesptr))
            why = "popup without choices";
        else if (def->param_type == PF_Param_FLOAT_SLIDER && def->u.fs_d.valid_min > def->u.fs_d.valid_max)
            why = "slider minimum above maximum";
        if (!why.empty())
            Host::current()->recordError(p->match_name + ": parameter " + std::to_string(p->params.size()) +
                                         " (" + std::string(def->name, strnlen(def->name, 32)) + "): " + why);
    }
#endif
    ParamInfo info;
    info.def = *def;
    info.def.name[PF_MAX_EFFECT_PARAM_NAME_LEN] = 0;
    switch (def->param_type) {
    case PF_Param_POPUP:
        if (def->u.pd.u.namesptr)
            info.names = def->u.pd.u.namesptr;
        break;
    case PF_Param_CHECKBOX:
        if (def->u.bd.u.nameptr)
            info.names = def->u.bd.u.nameptr;
        break;
    case PF_Param_BUTTON:
        if (def->u.button_d.u.namesptr)
            info.names = def->u.button_d.u.namesptr;
        break;
    default:
        break;
    }
    p->params.push_back(std::move(info));
    Host::current()->record("add_param", p->match_name + "," + p->params.back().def.name);
    return PF_Err_NONE;
}

PF_Err interRegisterUI(PF_ProgPtr, PF_CustomUIInfo* info) {
    Plugin* p = g_params_target;
    if (!p || !info)
        return PF_Err_BAD_CALLBACK_PARAM;
    p->ui = *info;
    p->ui_registered = true;
    Host::current()->record("register_ui", std::to_string(info->events));
    return PF_Err_NONE;
}

PF_Err interCheckout(PF_ProgPtr ref, PF_ParamIndex index, A_long what_time, A_long, A_u_long time_scale,
                     PF_ParamDef* param) {
    Host* h = Host::current();
    EffectInstance* e = Host::instanceOf(ref);
    if (!h || !e || !param || index < 0 || size_t(index) >= e->streams.size())
        return PF_Err_BAD_CALLBACK_PARAM;
    const double layer_time = time_scale ? double(what_time) / double(time_scale) : 0;
    return h->dispatch().checkoutParam(*e, index, layer_time, param);
}

} // namespace

PF_Err CommandDispatch::cmdParamsSetup(Plugin& p) {
    HostLock::Scope lock;
    p.params.clear();
    ParamInfo input;
    input.def.param_type = PF_Param_LAYER;
    std::strcpy(input.def.name, "Input");
    p.params.push_back(input);
    PF_OutData out;
    initOut(out, p, nullptr);
    Plugin* saved = g_params_target;
    g_params_target = &p;
    PF_Err err = callEntry(p, nullptr, PF_Cmd_PARAMS_SETUP, out, nullptr, nullptr, nullptr);
    g_params_target = saved;
    // Repoint the copied name pointers at the host's copies.
    for (auto& info : p.params) {
        if (info.def.param_type == PF_Param_POPUP)
            info.def.u.pd.u.namesptr = info.names.c_str();
        else if (info.def.param_type == PF_Param_CHECKBOX)
            info.def.u.bd.u.nameptr = info.names.c_str();
        else if (info.def.param_type == PF_Param_BUTTON)
            info.def.u.button_d.u.namesptr = info.names.c_str();
    }
    p.num_params = out.num_params;
    p.params_done = true;
    if (!err && size_t(p.num_params) != p.params.size()) {
        host_.recordError(p.match_name + ": num_params " + std::to_string(p.num_params) + " but " +
                          std::to_string(p.params.size()) + " parameters added");
        p.num_params = A_long(p.params.size());
    }
    return err;
}

PF_Err CommandDispatch::cmdSequenceSetup(EffectInstance& e) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    out.sequence_data = nullptr;
    e.sequence_data = nullptr;
    PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_SEQUENCE_SETUP, out, nullptr, nullptr, nullptr);
    e.sequence_data = out.sequence_data;
    return err;
}

PF_Err CommandDispatch::cmdSequenceResetup(EffectInstance& e, PF_Handle flat) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    out.sequence_data = e.sequence_data; // the live handle, if any
    e.sequence_data = flat;              // in_data carries the flat handle
    PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_SEQUENCE_RESETUP, out, nullptr, nullptr, nullptr);
    e.sequence_data = out.sequence_data;
    return err;
}

PF_Err CommandDispatch::cmdSequenceFlatten(EffectInstance& e, PF_Handle* flat) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_SEQUENCE_FLATTEN, out, nullptr, nullptr, nullptr);
    if (err) {
        // A failed flatten hands nothing over: what the effect left in out_data (normally its live
        // handle) stays its sequence data.
        *flat = nullptr;
        e.sequence_data = out.sequence_data;
        return err;
    }
    *flat = out.sequence_data;
    e.sequence_data = nullptr; // the effect disposed the live one
    return err;
}

PF_Err CommandDispatch::cmdSequenceSetdown(EffectInstance& e) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_SEQUENCE_SETDOWN, out, nullptr, nullptr, nullptr);
    // A handle the effect left behind is the host's block to drop.
    if (out.sequence_data && host_.memory().valid(out.sequence_data))
        host_.disposePFHandle(out.sequence_data);
    e.sequence_data = nullptr;
    return err;
}

PF_Err CommandDispatch::cmdGetFlattenedSequenceData(EffectInstance& e, PF_Handle* flat) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    out.sequence_data = nullptr;
    PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, out, nullptr, nullptr, nullptr);
    *flat = out.sequence_data == e.sequence_data ? nullptr : out.sequence_data;
    return err;
}

PF_Err CommandDispatch::flatSequenceData(EffectInstance& e, std::vector<uint8_t>* bytes) {
    HostLock::Scope lock;
    bytes->clear();
    if (!e.sequence_data)
        return PF_Err_NONE;
    PF_Handle flat = nullptr;
    PF_Err err;
    if (e.plugin->out_flags2 & PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA) {
        err = cmdGetFlattenedSequenceData(e, &flat);
        if (!err && flat)
            *bytes = host_.handleBytes(flat);
        host_.disposePFHandle(flat);
        return err;
    }
    if (!(e.plugin->out_flags & PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING)) {
        *bytes = host_.handleBytes(e.sequence_data);
        return PF_Err_NONE;
    }
    err = cmdSequenceFlatten(e, &flat);
    if (err)
        return err;
    *bytes = host_.handleBytes(flat);
    return cmdSequenceResetup(e, flat);
}

// Builds params[] at a time: the table with each stream's value.
std::vector<PF_ParamDef> CommandDispatch::paramsAt(EffectInstance& e, double time, ArbTemps* temps) {
    std::vector<PF_ParamDef> defs;
    defs.reserve(e.streams.size());
    for (size_t i = 0; i < e.streams.size(); ++i) {
        PF_ParamDef d = e.plugin->params[i].def;
        bool owned = false;
        Value v =
            streamValueAt(e, int(i), time - (e.layer ? e.layer->in_point : 0), temps ? &owned : nullptr);
        if (owned)
            temps->emplace_back(int(i), v.arb);
        setDefValue(d, i, v);
        defs.push_back(d);
    }
    return defs;
}

PF_Err CommandDispatch::checkoutParam(EffectInstance& e, int index, double layer_time, PF_ParamDef* param) {
    HostLock::Scope lock;
    if (index < 0 || size_t(index) >= e.streams.size() || !param)
        return PF_Err_BAD_CALLBACK_PARAM;
    bool owned = false;
    Value v = streamValueAt(e, index, layer_time, &owned);
    if (owned && !holdForEntry(*e.plugin, index, v.arb)) {
        arbDispose(*e.plugin, index, v.arb);
        v = streamValueAt(e, index, layer_time);
    }
    *param = e.plugin->params[size_t(index)].def;
    setDefValue(*param, size_t(index), v);
    return PF_Err_NONE;
}

void CommandDispatch::setDefValue(PF_ParamDef& d, size_t i, const Value& v) {
    switch (d.param_type) {
    case PF_Param_FLOAT_SLIDER:
        d.u.fs_d.value = v.v[0];
        break;
    case PF_Param_SLIDER:
        d.u.sd.value = toLong(v.v[0]);
        break;
    case PF_Param_FIX_SLIDER:
        d.u.fd.value = toFixed(v.v[0]);
        break;
    case PF_Param_ANGLE:
        d.u.ad.value = toFixed(v.v[0]);
        break;
    case PF_Param_CHECKBOX:
        d.u.bd.value = v.v[0] != 0;
        break;
    case PF_Param_POPUP:
        d.u.pd.value = toLong(v.v[0]);
        break;
    case PF_Param_COLOR:
        d.u.cd.value.alpha = A_u_char(std::lround(std::clamp(v.v[0], 0.0, 1.0) * 255));
        d.u.cd.value.red = A_u_char(std::lround(std::clamp(v.v[1], 0.0, 1.0) * 255));
        d.u.cd.value.green = A_u_char(std::lround(std::clamp(v.v[2], 0.0, 1.0) * 255));
        d.u.cd.value.blue = A_u_char(std::lround(std::clamp(v.v[3], 0.0, 1.0) * 255));
        break;
    case PF_Param_POINT:
        d.u.td.x_value = toFixed(v.v[0]);
        d.u.td.y_value = toFixed(v.v[1]);
        break;
    case PF_Param_LAYER:
        if (i > 0)
            d.u.ld.layer_id = v.layer_id;
        break;
    case PF_Param_ARBITRARY_DATA:
        d.u.arb_d.value = v.arb;
        break;
    default:
        break;
    }
}

Value CommandDispatch::streamValueAt(EffectInstance& e, int index, double layer_time, bool* owned) {
    HostLock::Scope lock;
    if (owned)
        *owned = false;
    if (index < 0 || size_t(index) >= e.streams.size())
        return Value{};
    const Stream& s = e.streams[size_t(index)];
    Value v = interpolateNumbers(s, layer_time);
    if (s.type != AEGP_StreamType_ARB || !owned)
        return v;
    KeyPosition k = locateKey(s, layer_time);
    if (k.left < 0 || k.left == k.right || k.t <= 0)
        return v; // no keys, at a key or outside them: the key's own value
    PF_Handle h = nullptr;
    PF_Err err = arbInterpolate(*e.plugin, index, s.keys[size_t(k.left)].value.arb,
                                s.keys[size_t(k.right)].value.arb, k.t, &h);
    if (err || !h) {
        arbDispose(*e.plugin, index, h);
        return v; // a failed INTERPOLATE holds the left key
    }
    v.arb = h;
    *owned = true;
    return v;
}

bool CommandDispatch::holdForEntry(Plugin& p, int index, PF_Handle h) {
    HostLock::Scope lock;
    if (t_entry_depth == 0)
        return false;
    t_held_arbs.push_back({&p, index, h});
    return true;
}

void CommandDispatch::disposeTemps(Plugin& p, ArbTemps& temps) {
    for (auto& [index, h] : temps)
        arbDispose(p, index, h);
    temps.clear();
}

PF_Err CommandDispatch::callWithParams(EffectInstance& e, PF_Cmd cmd, PF_OutData& out, void* extra,
                                       double time, double entry_time) {
    ArbTemps temps;
    auto defs = paramsAt(e, time, &temps);
    std::vector<PF_ParamDef*> ptrs;
    for (auto& d : defs)
        ptrs.push_back(&d);
    PF_Err err = callEntry(*e.plugin, &e, cmd, out, ptrs.data(), nullptr, extra, entry_time);
    disposeTemps(*e.plugin, temps);
    return err;
}

double CommandDispatch::compTime(const EffectInstance& e) {
    return e.layer && e.layer->comp ? e.layer->comp->current_time : 0;
}

PF_Err CommandDispatch::cmdUserChangedParam(EffectInstance& e, int index) {
    HostLock::Scope lock;
    PF_UserChangedParamExtra extra{index};
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    PF_Err err = callWithParams(e, PF_Cmd_USER_CHANGED_PARAM, out, &extra, compTime(e));
    if (out.sequence_data != e.sequence_data)
        e.sequence_data = out.sequence_data;
    return err;
}

PF_Err CommandDispatch::cmdUpdateParamsUI(EffectInstance& e) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    return callWithParams(e, PF_Cmd_UPDATE_PARAMS_UI, out, nullptr, compTime(e));
}

PF_Err CommandDispatch::cmdEvent(EffectInstance& e, PF_EventExtra& event) {
    HostLock::Scope lock;
    if (event.e_type == PF_Event_NONE)
        return PF_Err_NONE;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    out.out_flags = 0;
    PF_Err err = callWithParams(e, PF_Cmd_EVENT, out, &event, compTime(e));
    // Every custom-UI event closes an undo group left open.
    host_.history().endUndoGroup();
    if (out.out_flags & PF_OutFlag_FORCE_RERENDER)
        host_.model().bumpCacheGeneration(e.uid);
    if (out.out_flags & PF_OutFlag_SEND_UPDATE_PARAMS_UI)
        cmdUpdateParamsUI(e);
    if (out.out_flags & PF_OutFlag_REFRESH_UI)
        host_.record("RefreshUI", std::to_string(e.uid));
    return err;
}

PF_Err CommandDispatch::cmdCompletelyGeneral(EffectInstance& e, void* extra) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    return callEntry(*e.plugin, &e, PF_Cmd_COMPLETELY_GENERAL, out, nullptr, nullptr, extra);
}

PF_Err CommandDispatch::cmdEditorPanel(EffectInstance& e, QRV_EditorPanelOp& op) {
    HostLock::Scope lock;
    if (!e.plugin || !e.plugin->editor_entry)
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    ArbTemps temps;
    auto defs = paramsAt(e, compTime(e), &temps);
    std::vector<PF_ParamDef*> ptrs;
    for (auto& d : defs)
        ptrs.push_back(&d);
    PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_EVENT, out, ptrs.data(), nullptr, &op, 0, true);
    disposeTemps(*e.plugin, temps);
    if (out.sequence_data != e.sequence_data)
        e.sequence_data = out.sequence_data;
    return err;
}

namespace {

// What an effect said of its error: the message it wrote (return_msg starts empty).
void errorMessage(PF_Err err, PF_OutData& out, std::string* message) {
    if (!message)
        return;
    message->clear();
    out.return_msg[PF_MAX_EFFECT_MSG_LEN] = 0;
    if (err)
        *message = out.return_msg;
}

} // namespace

PF_Err CommandDispatch::cmdSmartPreRender(EffectInstance& e, PF_PreRenderExtra& extra, double time,
                                          std::string* message) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    const PF_Err err = callEntry(*e.plugin, &e, PF_Cmd_SMART_PRE_RENDER, out, nullptr, nullptr, &extra, time);
    errorMessage(err, out, message);
    return err;
}

PF_Err CommandDispatch::cmdSmartRender(EffectInstance& e, PF_SmartRenderExtra& extra, double time,
                                       std::string* message) {
    HostLock::Scope lock;
    PF_OutData out;
    initOut(out, *e.plugin, &e);
    const PF_Err err = callWithParams(e, PF_Cmd_SMART_RENDER, out, &extra, time, time);
    errorMessage(err, out, message);
    return err;
}

} // namespace host
