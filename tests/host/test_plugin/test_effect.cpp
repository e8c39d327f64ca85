// A small effect used by the host layer's own tests: parameters of several types (one arbitrary),
// sequence data that needs flattening, supervision, the companion suite and the effect-to-effect call.
// Built a second time with HOST_TEST_KEYED_DATA: its arbitrary "Data" can then take keyframes, and
// UPDATE_PARAMS_UI notes the "Data" value it sees. Built a third time with HOST_TEST_FAULTS: it then
// fails in render the way host_test_fault asks.
#include "host/include/AE_EffectSuites.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef HOST_TEST_FAULTS
#include <new>
#include <stdexcept>
#endif

// What the tests read back through dlsym: INTERPOLATE calls, and the "Data" value seen in params[],
// through the effect suite's parameter union and checked out at the last UPDATE_PARAMS_UI.
extern "C" {
__attribute__((visibility("default"))) int host_test_interpolations = 0;
__attribute__((visibility("default"))) double host_test_seen_param = 0;
__attribute__((visibility("default"))) double host_test_seen_union = 0;
__attribute__((visibility("default"))) double host_test_seen_checkout = 0; // checked out at 0.75 s
// The downsample denominators (x, y) the last command, SMART_PRE_RENDER and SMART_RENDER were given.
__attribute__((visibility("default"))) unsigned host_test_seen_downsample[2] = {0, 0};
__attribute__((visibility("default"))) unsigned host_test_seen_pre_render_downsample[2] = {0, 0};
__attribute__((visibility("default"))) unsigned host_test_seen_render_downsample[2] = {0, 0};
// Called at the start of SMART_RENDER when set: a test holds a frame there while it sends other commands.
__attribute__((visibility("default"))) void (*host_test_render_hook)(void) = nullptr;
// Contract faults on request: PARAMS_SETUP declares "Hidden" with its minimum above its maximum;
// CLOSE_CONTEXT leaves the context's storage set.
__attribute__((visibility("default"))) int host_test_bad_param = 0;
__attribute__((visibility("default"))) int host_test_leave_storage = 0;
#ifdef HOST_TEST_FAULTS
// 0 none; SMART_RENDER throws std::runtime_error (1) or std::bad_alloc (3); the pre-render data's
// delete function throws (2); SMART_RENDER fails with out of memory and says why in return_msg (4),
// or fails with an invalid index and no words (5).
__attribute__((visibility("default"))) int host_test_fault = 0;
#endif
}

namespace {

constexpr A_u_long kLiveMagic = 0x4c495645; // 'LIVE'
constexpr A_u_long kFlatMagic = 0x464c4154; // 'FLAT'
constexpr A_u_long kArbMagic = 0x41524244;  // 'ARBD'

// The live sequence data holds a pointer, so it must be flattened.
struct Live {
    A_u_long magic;
    A_long counter;
    char* text;
};
struct Flat {
    A_u_long magic;
    A_long counter;
    char text[16];
};
struct Arb {
    A_u_long magic;
    double value;
};

// The message record other effects send with COMPLETELY_GENERAL (48 bytes).
struct Message {
    A_long magic; // 'QMSG'
    A_long op;    // 1 answer, 2 call myself, 3 call the next effect on my layer
    A_long handled;
    A_long answer;
    char pad[32];
};
static_assert(sizeof(Message) == 48);
constexpr A_long kMsgMagic = 0x514d5347;

// Commands run on several threads at once: the recorded denominators are stored atomically.
void seen(unsigned (&out)[2], const PF_InData* in) {
    __atomic_store_n(&out[0], in->downsample_x.den, __ATOMIC_RELAXED);
    __atomic_store_n(&out[1], in->downsample_y.den, __ATOMIC_RELAXED);
}

enum { P_INPUT, P_AMOUNT, P_MODE, P_ENABLE, P_TINT, P_CENTRE, P_DATA, P_HIDDEN, P_COUNT };

PF_Handle newLive(PF_InData* in, A_long counter, const char* text) {
    PF_Handle h = in->utils->host_new_handle(sizeof(Live));
    if (!h)
        return nullptr;
    auto* l = static_cast<Live*>(in->utils->host_lock_handle(h));
    l->magic = kLiveMagic;
    l->counter = counter;
    l->text = static_cast<char*>(std::malloc(16));
    const size_t n = strnlen(text, 15); // at most 15 characters and the terminator
    std::memcpy(l->text, text, n);
    l->text[n] = 0;
    in->utils->host_unlock_handle(h);
    return h;
}

void disposeLive(PF_InData* in, PF_Handle h) {
    if (!h)
        return;
    auto* l = static_cast<Live*>(in->utils->host_lock_handle(h));
    if (l && l->magic == kLiveMagic)
        std::free(l->text);
    in->utils->host_dispose_handle(h);
}

bool isLive(PF_InData* in, PF_Handle h) {
    if (!h || in->utils->host_get_handle_size(h) < sizeof(A_u_long))
        return false;
    auto* l = static_cast<Live*>(in->utils->host_lock_handle(h));
    bool live = l && l->magic == kLiveMagic;
    in->utils->host_unlock_handle(h);
    return live;
}

Live* live(PF_InData* in) {
    return in->sequence_data ? static_cast<Live*>(in->utils->host_lock_handle(in->sequence_data)) : nullptr;
}

PF_Err notifyCompanion(PF_InData* in) {
    const void* s = nullptr;
    if (in->pica_basicP->AcquireSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1, &s) || !s)
        return PF_Err_BAD_CALLBACK_PARAM; // a missing suite
    auto* q = static_cast<const QRV_QuorvaleSuite1*>(s);
    A_long id = 0;
    const void* pfi = nullptr;
    if (!in->pica_basicP->AcquireSuite(kAEGPPFInterfaceSuite, 1, &pfi) && pfi) {
        AEGP_LayerH layer = nullptr;
        static_cast<const AEGP_PFInterfaceSuite1*>(pfi)->AEGP_GetEffectLayer(in->effect_ref, &layer);
        const void* ls = nullptr;
        if (layer && !in->pica_basicP->AcquireSuite(kAEGPLayerSuite, 5, &ls) && ls) {
            static_cast<const AEGP_LayerSuite5*>(ls)->AEGP_GetLayerID(layer, &id);
            in->pica_basicP->ReleaseSuite(kAEGPLayerSuite, 5);
        }
        in->pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
    }
    q->QRV_SequenceSetup();
    q->QRV_LayerNotify(&id);
    q->QRV_Notify(1);
    in->pica_basicP->ReleaseSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1);
    return PF_Err_NONE;
}

PF_Err scratchMemory(PF_InData* in) {
    const void* s = nullptr;
    if (in->pica_basicP->AcquireSuite(kAEGPMemorySuite, 1, &s) || !s)
        return PF_Err_BAD_CALLBACK_PARAM;
    auto* m = static_cast<const AEGP_MemorySuite1*>(s);
    AEGP_MemHandle h = nullptr;
    PF_Err err = m->AEGP_NewMemHandle(0, "scratch", 64, AEGP_MemFlag_NONE, &h);
    if (!err)
        m->AEGP_FreeMemHandle(h);
    in->pica_basicP->ReleaseSuite(kAEGPMemorySuite, 1);
    return err;
}

PF_Err paramsSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef d;
    auto add = [&](PF_ParamDef& def) { return in->inter.add_param(in->effect_ref, -1, &def); };
    PF_Err err = PF_Err_NONE;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_FLOAT_SLIDER;
    std::strcpy(d.name, "Amount");
    d.uu.id = 1;
    d.flags = PF_ParamFlag_SUPERVISE;
    d.u.fs_d.valid_min = d.u.fs_d.slider_min = 0;
    d.u.fs_d.valid_max = d.u.fs_d.slider_max = 100;
    d.u.fs_d.value = d.u.fs_d.dephault = 50;
    d.u.fs_d.precision = 1;
    if ((err = add(d)))
        return err;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_POPUP;
    std::strcpy(d.name, "Mode");
    d.uu.id = 2;
    d.u.pd.num_choices = 3;
    d.u.pd.dephault = 2;
    d.u.pd.value = 2;
    d.u.pd.u.namesptr = "Add|Multiply|Screen";
    if ((err = add(d)))
        return err;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_CHECKBOX;
    std::strcpy(d.name, "Enable");
    d.uu.id = 3;
    d.u.bd.value = d.u.bd.dephault = 1;
    d.u.bd.u.nameptr = "";
    if ((err = add(d)))
        return err;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_COLOR;
    std::strcpy(d.name, "Tint");
    d.uu.id = 4;
    d.u.cd.value = d.u.cd.dephault = PF_Pixel{255, 255, 0, 0};
    if ((err = add(d)))
        return err;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_POINT;
    std::strcpy(d.name, "Centre");
    d.uu.id = 5;
    d.u.td.x_dephault = d.u.td.y_dephault = INT2FIX(50);
    if ((err = add(d)))
        return err;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_ARBITRARY_DATA;
    std::strcpy(d.name, "Data");
    d.uu.id = 6;
#ifndef HOST_TEST_KEYED_DATA
    d.flags = PF_ParamFlag_CANNOT_TIME_VARY;
#endif
    d.u.arb_d.id = 6;
    d.u.arb_d.dephault = in->utils->host_new_handle(sizeof(Arb));
    if (!d.u.arb_d.dephault)
        return PF_Err_OUT_OF_MEMORY;
    auto* a = static_cast<Arb*>(in->utils->host_lock_handle(d.u.arb_d.dephault));
    a->magic = kArbMagic;
    a->value = 1.5;
    in->utils->host_unlock_handle(d.u.arb_d.dephault);
    if ((err = add(d)))
        return err;

    std::memset(&d, 0, sizeof d);
    d.param_type = PF_Param_FLOAT_SLIDER;
    std::strcpy(d.name, "Hidden");
    d.uu.id = 7;
    d.ui_flags = PF_PUI_INVISIBLE;
    d.u.fs_d.valid_max = d.u.fs_d.slider_max = 1;
    if (host_test_bad_param)
        d.u.fs_d.valid_min = 2;
    if ((err = add(d)))
        return err;

    PF_CustomUIInfo ui;
    std::memset(&ui, 0, sizeof ui);
    ui.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
    in->inter.register_ui(in->effect_ref, &ui);
    out->num_params = P_COUNT;
    return PF_Err_NONE;
}

double arbValueOf(PF_InData* in, PF_Handle h) {
    auto* u = in->utils;
    if (!h || u->host_get_handle_size(h) != sizeof(Arb))
        return -1.0;
    auto* a = static_cast<Arb*>(u->host_lock_handle(h));
    double v = a->magic == kArbMagic ? a->value : -1.0;
    u->host_unlock_handle(h);
    return v;
}

PF_Err arbitrary(PF_InData* in, PF_ArbParamsExtra* x) {
    auto* u = in->utils;
    auto make = [&](double v) -> PF_Handle {
        PF_Handle h = u->host_new_handle(sizeof(Arb));
        if (h) {
            auto* a = static_cast<Arb*>(u->host_lock_handle(h));
            a->magic = kArbMagic;
            a->value = v;
            u->host_unlock_handle(h);
        }
        return h;
    };
    auto value = [&](PF_Handle h) { return arbValueOf(in, h); };
    switch (x->which_function) {
    case PF_Arbitrary_NEW_FUNC:
        *x->u.new_func_params.arbPH = make(0);
        return *x->u.new_func_params.arbPH ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
    case PF_Arbitrary_DISPOSE_FUNC:
        u->host_dispose_handle(x->u.dispose_func_params.arbH);
        return PF_Err_NONE;
    case PF_Arbitrary_COPY_FUNC:
        *x->u.copy_func_params.dst_arbPH = make(value(x->u.copy_func_params.src_arbH));
        return *x->u.copy_func_params.dst_arbPH ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
    case PF_Arbitrary_FLAT_SIZE_FUNC:
        *x->u.flat_size_func_params.flat_data_sizePLu = sizeof(Arb);
        return PF_Err_NONE;
    case PF_Arbitrary_FLATTEN_FUNC: {
        if (x->u.flatten_func_params.buf_sizeLu < sizeof(Arb))
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        Arb a{kArbMagic, value(x->u.flatten_func_params.arbH)};
        std::memcpy(x->u.flatten_func_params.flat_dataPV, &a, sizeof a);
        return PF_Err_NONE;
    }
    case PF_Arbitrary_UNFLATTEN_FUNC: {
        Arb a;
        if (x->u.unflatten_func_params.buf_sizeLu != sizeof(Arb))
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        std::memcpy(&a, x->u.unflatten_func_params.flat_dataPV, sizeof a);
        if (a.magic != kArbMagic)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        *x->u.unflatten_func_params.arbPH = make(a.value);
        return *x->u.unflatten_func_params.arbPH ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
    }
    case PF_Arbitrary_INTERP_FUNC: {
        ++host_test_interpolations;
        double l = value(x->u.interp_func_params.left_arbH), r = value(x->u.interp_func_params.right_arbH);
        *x->u.interp_func_params.interpPH = make(l + (r - l) * x->u.interp_func_params.tF);
        return PF_Err_NONE;
    }
    case PF_Arbitrary_COMPARE_FUNC:
        *x->u.compare_func_params.compareP =
            value(x->u.compare_func_params.a_arbH) == value(x->u.compare_func_params.b_arbH)
                ? PF_ArbCompare_EQUAL
                : PF_ArbCompare_NOT_EQUAL;
        return PF_Err_NONE;
    default:
        return PF_Err_NONE;
    }
}

PF_Err resetup(PF_InData* in, PF_OutData* out) {
    PF_Handle p = in->sequence_data, q = out->sequence_data;
    if (q && q != p) {
        disposeLive(in, q);
        out->sequence_data = nullptr;
    }
    if (p && isLive(in, p)) {
        out->sequence_data = p;
        return PF_Err_NONE;
    }
    A_long counter = 0;
    char text[16] = "seq";
    if (p && in->utils->host_get_handle_size(p) == sizeof(Flat)) {
        auto* f = static_cast<Flat*>(in->utils->host_lock_handle(p));
        if (f->magic != kFlatMagic)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        counter = f->counter;
        std::memcpy(text, f->text, sizeof text);
        text[15] = 0;
    } else if (p) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    in->utils->host_dispose_handle(p);
    out->sequence_data = newLive(in, counter, text);
    return out->sequence_data ? PF_Err_NONE : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

PF_Err general(PF_InData* in, Message* m) {
    if (!m || m->magic != kMsgMagic)
        return PF_Err_NONE;
    Live* l = live(in);
    if (m->op == 1) {
        m->handled = 1;
        m->answer = l ? l->counter : -1;
        return PF_Err_NONE;
    }
    if (m->op == 4) {
        // Op 4 duplicates the comp my layer is in; the answer is the host's error.
        const void *pfi = nullptr, *ls = nullptr, *cs = nullptr;
        if (in->pica_basicP->AcquireSuite(kAEGPPFInterfaceSuite, 1, &pfi) ||
            in->pica_basicP->AcquireSuite(kAEGPLayerSuite, 5, &ls) ||
            in->pica_basicP->AcquireSuite(kAEGPCompSuite, 14, &cs))
            return PF_Err_BAD_CALLBACK_PARAM;
        AEGP_LayerH layer = nullptr;
        AEGP_CompH comp = nullptr, copy = nullptr;
        A_Err err =
            static_cast<const AEGP_PFInterfaceSuite1*>(pfi)->AEGP_GetEffectLayer(in->effect_ref, &layer);
        if (!err)
            err = static_cast<const AEGP_LayerSuite5*>(ls)->AEGP_GetLayerParentComp(layer, &comp);
        if (!err)
            err = static_cast<const AEGP_CompSuite14*>(cs)->AEGP_DuplicateComp(comp, &copy);
        m->handled = 1;
        m->answer = err;
        in->pica_basicP->ReleaseSuite(kAEGPCompSuite, 14);
        in->pica_basicP->ReleaseSuite(kAEGPLayerSuite, 5);
        in->pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
        return PF_Err_NONE;
    }
    // Ops 2 and 3 send op 1 on: to myself, or to the next effect on my layer.
    const void *pfi = nullptr, *es = nullptr;
    if (in->pica_basicP->AcquireSuite(kAEGPPFInterfaceSuite, 1, &pfi) ||
        in->pica_basicP->AcquireSuite(kAEGPEffectSuite, 3, &es))
        return PF_Err_BAD_CALLBACK_PARAM;
    auto* fi = static_cast<const AEGP_PFInterfaceSuite1*>(pfi);
    auto* ef = static_cast<const AEGP_EffectSuite2*>(es);
    AEGP_EffectRefH me = nullptr, target = nullptr;
    fi->AEGP_GetNewEffectForEffect(0, in->effect_ref, &me);
    target = me;
    if (m->op == 3) {
        AEGP_LayerH layer = nullptr;
        fi->AEGP_GetEffectLayer(in->effect_ref, &layer);
        A_long n = 0;
        ef->AEGP_GetLayerNumEffects(layer, &n);
        for (A_long i = 0; i < n; ++i) {
            AEGP_EffectRefH e = nullptr;
            ef->AEGP_GetLayerEffectByIndex(0, layer, i, &e);
            if (e == me && i + 1 < n) {
                ef->AEGP_GetLayerEffectByIndex(0, layer, i + 1, &target);
                break;
            }
        }
    }
    Message inner{};
    inner.magic = kMsgMagic;
    inner.op = 1;
    A_Time t{0, 100};
    PF_Err err = ef->AEGP_EffectCallGeneric(0, target, &t, PF_Cmd_COMPLETELY_GENERAL, &inner);
    m->handled = 1;
    m->answer = inner.handled ? inner.answer : -100; // -100: the record came back unhandled
    if (target != me)
        ef->AEGP_DisposeEffect(target);
    ef->AEGP_DisposeEffect(me);
    in->pica_basicP->ReleaseSuite(kAEGPEffectSuite, 3);
    in->pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
    return err;
}

PF_Err updateParamsUI([[maybe_unused]] PF_InData* in, [[maybe_unused]] PF_ParamDef* params[]) {
#ifdef HOST_TEST_KEYED_DATA
    host_test_seen_param = params ? arbValueOf(in, params[P_DATA]->u.arb_d.value) : -1.0;
    host_test_seen_union = -1.0;
    PF_ParamDef c;
    std::memset(&c, 0, sizeof c);
    host_test_seen_checkout = -1.0;
    if (!in->inter.checkout_param(in->effect_ref, P_DATA, A_long(in->time_scale * 3 / 4), in->time_step,
                                  in->time_scale, &c)) {
        host_test_seen_checkout = arbValueOf(in, c.u.arb_d.value);
        in->inter.checkin_param(in->effect_ref, &c);
    }
    const void *pfi = nullptr, *es = nullptr;
    if (in->pica_basicP->AcquireSuite(kAEGPPFInterfaceSuite, 1, &pfi) ||
        in->pica_basicP->AcquireSuite(kAEGPEffectSuite, 3, &es))
        return PF_Err_NONE;
    AEGP_EffectRefH me = nullptr;
    static_cast<const AEGP_PFInterfaceSuite1*>(pfi)->AEGP_GetNewEffectForEffect(0, in->effect_ref, &me);
    auto* ef = static_cast<const AEGP_EffectSuite2*>(es);
    PF_ParamType type = PF_Param_RESERVED;
    PF_ParamDefUnion u;
    if (me && !ef->AEGP_GetEffectParamUnionByIndex(0, me, P_DATA, &type, &u))
        host_test_seen_union = arbValueOf(in, u.arb_d.value);
    if (me)
        ef->AEGP_DisposeEffect(me);
    in->pica_basicP->ReleaseSuite(kAEGPEffectSuite, 3);
    in->pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
#endif
    return PF_Err_NONE;
}

PF_Err smartPreRender(PF_InData* in, PF_PreRenderExtra* x) {
    seen(host_test_seen_pre_render_downsample, in);
    PF_CheckoutResult r;
    PF_Err err = x->cb->checkout_layer(in->effect_ref, 0, 0, &x->input->output_request, in->current_time,
                                       in->time_step, in->time_scale, &r);
    if (err)
        return err;
    x->output->result_rect = r.result_rect;
    x->output->max_result_rect = r.max_result_rect;
#ifdef HOST_TEST_FAULTS
    x->output->pre_render_data = new int(host_test_fault);
    x->output->delete_pre_render_data_func = [](void* p) {
        const int fault = *static_cast<int*>(p);
        delete static_cast<int*>(p);
        if (fault == 2)
            throw std::runtime_error("pre-render data fault");
    };
#endif
    A_long zero = 0;
    return x->cb->GuidMixInPtr(in->effect_ref, sizeof zero, &zero);
}

// Status texts as the main effect sends them while it renders. "Add": one text without a count, the
// worker count the run asks for ("workers <QUORVALE_RENDER_THREADS>"); "Screen": that text, then
// "Quorvale: <Amount x (frame + 1)> Particles". "Multiply" (the default) sends none.
PF_Err reportStatus(PF_InData* in, PF_ParamDef* params[]) {
    const A_long mode = params ? params[P_MODE]->u.pd.value : 2;
    if (mode != 1 && mode != 3)
        return PF_Err_NONE;
    const void* s = nullptr;
    if (in->pica_basicP->AcquireSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1, &s) || !s)
        return PF_Err_BAD_CALLBACK_PARAM;
    auto* q = static_cast<const QRV_QuorvaleSuite1*>(s);
    const char* workers = std::getenv("QUORVALE_RENDER_THREADS");
    char text[64];
    std::snprintf(text, sizeof text, "workers %s", workers ? workers : "default");
    q->QRV_StatusText(text);
    if (mode == 3) {
        const long frame = in->time_step ? long(in->current_time / in->time_step) : 0;
        std::snprintf(text, sizeof text, "Quorvale: %ld Particles",
                      long(params[P_AMOUNT]->u.fs_d.value) * (frame + 1));
        q->QRV_StatusText(text);
    }
    in->pica_basicP->ReleaseSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1);
    return PF_Err_NONE;
}

PF_Err smartRender(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_SmartRenderExtra* x) {
    seen(host_test_seen_render_downsample, in);
    if (host_test_render_hook)
        host_test_render_hook();
    if (PF_Err err = reportStatus(in, params))
        return err;
#ifdef HOST_TEST_FAULTS
    if (host_test_fault == 1)
        throw std::runtime_error("render fault");
    if (host_test_fault == 3)
        throw std::bad_alloc();
    if (host_test_fault == 4) {
        std::snprintf(out->return_msg, sizeof out->return_msg, "the test effect would need 5 TB");
        return PF_Err_OUT_OF_MEMORY;
    }
    if (host_test_fault == 5)
        return PF_Err_INVALID_INDEX;
#else
    (void)out;
#endif
    PF_EffectWorld *input = nullptr, *output = nullptr;
    PF_Err err = x->cb->checkout_layer_pixels(in->effect_ref, 0, &input);
    if (!err)
        err = x->cb->checkout_output(in->effect_ref, &output);
    if (err || !output)
        return err;
    if (!input)
        return in->utils->fill(in->effect_ref, nullptr, nullptr, output);
    err = in->utils->copy(in->effect_ref, input, output, nullptr, nullptr);
    // "Enable" off blanks the picture, so tests can see the parameter arrive.
    if (!err && params && !params[P_ENABLE]->u.bd.value)
        err = in->utils->fill(in->effect_ref, nullptr, nullptr, output);
    return err;
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                                      PF_LayerDef*, void* extra) {
    seen(host_test_seen_downsample, in);
    switch (cmd) {
    case PF_Cmd_ABOUT:
        std::strcpy(out->return_msg, "Host test effect, v1.0");
        return PF_Err_NONE;
    case PF_Cmd_GLOBAL_SETUP:
        out->my_version = PF_VERSION(1, 0, 0, PF_Stage_DEVELOP, 1);
        out->out_flags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_SEND_UPDATE_PARAMS_UI |
                         PF_OutFlag_CUSTOM_UI | PF_OutFlag_DEEP_COLOR_AWARE;
        out->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
        out->global_data = in->utils->host_new_handle(16);
        return out->global_data ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
    case PF_Cmd_GLOBAL_SETDOWN:
        in->utils->host_dispose_handle(in->global_data);
        out->global_data = nullptr;
        return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
        return paramsSetup(in, out);
    case PF_Cmd_SEQUENCE_SETUP: {
        if (PF_Err err = scratchMemory(in))
            return err;
        out->sequence_data = newLive(in, 0, "seq");
        if (!out->sequence_data)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        return notifyCompanion(in);
    }
    case PF_Cmd_SEQUENCE_RESETUP:
        return resetup(in, out);
    case PF_Cmd_SEQUENCE_FLATTEN: {
        Live* l = live(in);
        if (!l)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        PF_Handle h = in->utils->host_new_handle(sizeof(Flat));
        if (!h)
            return PF_Err_OUT_OF_MEMORY;
        auto* f = static_cast<Flat*>(in->utils->host_lock_handle(h));
        f->magic = kFlatMagic;
        f->counter = l->counter;
        std::strncpy(f->text, l->text, sizeof f->text - 1);
        in->utils->host_unlock_handle(h);
        disposeLive(in, in->sequence_data);
        out->sequence_data = h;
        return PF_Err_NONE;
    }
    case PF_Cmd_SEQUENCE_SETDOWN:
        disposeLive(in, in->sequence_data);
        out->sequence_data = nullptr;
        return PF_Err_NONE;
    case PF_Cmd_USER_CHANGED_PARAM: {
        if (Live* l = live(in))
            ++l->counter;
        return PF_Err_NONE;
    }
    case PF_Cmd_UPDATE_PARAMS_UI:
        return updateParamsUI(in, params);
    case PF_Cmd_EVENT: {
        auto* ev = static_cast<PF_EventExtra*>(extra);
        if (ev && ev->e_type == PF_Event_CLOSE_CONTEXT && host_test_leave_storage && ev->contextH)
            ev->contextH->storage[0] = ev->contextH;
        if (ev && ev->e_type == PF_Event_DO_CLICK) {
            ev->evt_out_flags = PF_EO_HANDLED_EVENT;
            out->out_flags = PF_OutFlag_FORCE_RERENDER;
        }
        return PF_Err_NONE;
    }
    case PF_Cmd_COMPLETELY_GENERAL:
        return general(in, static_cast<Message*>(extra));
    case PF_Cmd_ARBITRARY_CALLBACK:
        return arbitrary(in, static_cast<PF_ArbParamsExtra*>(extra));
    case PF_Cmd_SMART_PRE_RENDER:
        return smartPreRender(in, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
        return smartRender(in, out, params, static_cast<PF_SmartRenderExtra*>(extra));
    default:
        return PF_Err_NONE;
    }
}
