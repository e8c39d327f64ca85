// AEGP stream suite: stream references, values, expressions and flags.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace host {
namespace {

using namespace suite;

// ---- Streams ----
A_Err stLayer(AEGP_PluginID, AEGP_LayerH lh, AEGP_LayerStream which, AEGP_StreamRefH* out) {
    Layer* l = lay(lh);
    // A stream that this layer does not have is refused before a reference to it can be handed
    // out.
    if (!l || !out || !l->stream(which))
        return kBad;
    *out = newRef({StreamRef::LayerStream, nullptr, l, which});
    return 0;
}
// The count includes stream 0, which stEffect gives a reference to but stSet refuses to write.
A_Err stNumParams(AEGP_EffectRefH h, A_long* n) {
    EffectInstance* e = eff(h);
    if (!e || !n)
        return kBad;
    *n = A_long(e->streams.size());
    return 0;
}
A_Err stEffect(AEGP_PluginID, AEGP_EffectRefH h, PF_ParamIndex i, AEGP_StreamRefH* out) {
    EffectInstance* e = eff(h);
    if (!e || !out || i < 0 || size_t(i) >= e->streams.size())
        return kBad;
    *out = newRef({StreamRef::EffectParam, e, e->layer, i});
    return 0;
}
A_Err stMask(AEGP_PluginID, AEGP_MaskRefH mh, A_long which, AEGP_StreamRefH* out) {
    if (A_Err e = H().injected("AEGP_GetNewMaskStream"))
        return e;
    Layer* l = nullptr;
    Mask* m = maskOf(mh, &l);
    // The outline is kept in the mask itself and not as a Stream, so the mask is asked for a
    // stream just for the other selectors.
    if (!m || !out || (which != AEGP_MaskStream_OUTLINE && !m->stream(which)))
        return kBad;
    *out = newRef({which == AEGP_MaskStream_OUTLINE ? StreamRef::MaskOutline : StreamRef::MaskStream, nullptr,
                   l, which, m});
    return 0;
}
A_Err stDispose(AEGP_StreamRefH h) {
    // Released before the injected error is asked for, so a call that is told to fail still gives
    // up its reference.
    const bool released = disposeRef(h);
    if (A_Err e = H().injected("AEGP_DisposeStream"))
        return e;
    return released ? 0 : kBad;
}
A_Err stName(AEGP_StreamRefH h, A_Boolean, A_char* name) {
    StreamRef* r = ref(h);
    if (!r || !name)
        return kBad;
    std::string n;
    // Kinds that stand for an object or a group have no stream name of their own, so they take the
    // object's name or a fixed text. The rest use their stream's name, or an empty one if there is
    // no stream.
    switch (r->kind) {
    case StreamRef::EffectGroup:
        n = r->effect->name;
        break;
    case StreamRef::MaskOutline:
        n = "Mask Path";
        break;
    case StreamRef::LayerRoot:
        n = r->layer->name;
        break;
    case StreamRef::MaskParade:
        n = "Masks";
        break;
    case StreamRef::MaskAtom:
        n = r->mask->name;
        break;
    case StreamRef::EffectParade:
        n = "Effects";
        break;
    default:
        n = streamOf(r) ? streamOf(r)->name : "";
    }
    // Longer names are cut to fit with their closing zero, so the caller's buffer must hold
    // AEGP_MAX_STREAM_NAME_SIZE characters.
    std::snprintf(name, AEGP_MAX_STREAM_NAME_SIZE, "%s", n.c_str());
    return 0;
}
A_Err stUnits(AEGP_StreamRefH h, A_Boolean, A_char* u) {
    if (!ref(h) || !u)
        return kBad;
    u[0] = 0;
    return 0;
}
A_Err stType(AEGP_StreamRefH h, AEGP_StreamType* t) {
    StreamRef* r = ref(h);
    if (!r || !t)
        return kBad;
    // A valid reference without a stream, such as a group, is not an error: its type is NO_DATA.
    // The outline is tested first because it has no Stream either.
    Stream* s = streamOf(r);
    *t = r->kind == StreamRef::MaskOutline ? AEGP_StreamType_MASK : s ? s->type : AEGP_StreamType_NO_DATA;
    return 0;
}
A_Err stValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_LTimeMode mode, const A_Time* t, A_Boolean,
              AEGP_StreamValue2* out) {
    if (A_Err e = H().injected("AEGP_GetNewStreamValue"))
        return e;
    StreamRef* r = ref(h);
    // Outlines must be dealt with before streamOf, since they would fail the stream test below.
    if (r && out && r->kind == StreamRef::MaskOutline) {
        H().record("AEGP_GetNewStreamValue",
                   "outline," + std::to_string(mode) + "," +
                       (t ? std::to_string(t->value) + "/" + std::to_string(t->scale) : "null"));
        // The caller owns the outline value until it disposes the value.
        std::memset(out, 0, sizeof *out);
        out->streamH = h;
        out->val.mask =
            reinterpret_cast<AEGP_MaskOutlineValH>(newOutline(outlineAt(*r->mask, layerTime(r, mode, t))));
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s || !out)
        return kBad;
    // Tells whether streamValueAt made an arbitrary handle for this call. If it did, the handle
    // passes to the caller as it is; copying it again would leak the first one.
    bool owned = false;
    Value v = r->effect ? H().streamValueAt(*r->effect, r->index, layerTime(r, mode, t), &owned)
                        : interpolateNumbers(*s, layerTime(r, mode, t));
    // stDisposeValue looks up the stream and its plug-in through this handle, so an arbitrary
    // value must be disposed before its reference is.
    out->streamH = h;
    toVal(*s, v, out->val);
    if (s->type == AEGP_StreamType_ARB && r->effect && !owned) {
        // The caller owns the value: a key's or the stream's own value is given as a copy.
        out->val.arbH = nullptr;
        // With the handle nulled first, a copy that yields nothing cannot leave the caller holding
        // the stream's own handle.
        H().arbCopy(*r->effect->plugin, r->index, v.arb, &out->val.arbH);
    }
    return 0;
}
A_Err stDisposeValue(AEGP_StreamValue2* v) {
    if (!v)
        return kBad;
    // An outline is recognised by its own handle, so it can be freed even after the stream
    // reference is gone.
    if (outlineOf(v->val.mask)) {
        disposeOutline(v->val.mask);
        std::memset(&v->val, 0, sizeof v->val);
        return H().injected("AEGP_DisposeStreamValue");
    }
    StreamRef* r = ref(v->streamH);
    Stream* s = streamOf(r);
    if (s && s->type == AEGP_StreamType_ARB && r->effect && v->val.arbH)
        H().arbDispose(*r->effect->plugin, r->index, v->val.arbH);
    // With the handle cleared, disposing the same value again finds nothing to free.
    std::memset(&v->val, 0, sizeof v->val);
    return 0;
}
A_Err stSet(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamValue2* value) {
    StreamRef* r = ref(h);
    // Recorded ahead of every test, so failed calls count too; a handle without a reference is
    // recorded as "-".
    H().record("AEGP_SetStreamValue", r ? std::to_string(r->index) : std::string("-"));
    if (A_Err e = H().injected("AEGP_SetStreamValue"))
        return e;
    if (r && value && r->kind == StreamRef::MaskOutline) {
        Outline* o = outlineOf(value->val.mask);
        if (!o || !r->mask->outline_keys.empty())
            return kBad; // a keyframed outline has no single value to set
        // The outline is copied, so the caller still owns its value and must dispose it. The copy
        // is then brought into range for this layer and mask.
        r->mask->outline = *o;
        keepInRange(r->mask->outline, placeOf(r->layer, r->mask));
        H().project().dirty = true;
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s || !value)
        return kBad;
    Value v = fromVal(*s, value->val);
    if (r->kind == StreamRef::EffectParam) {
        if (r->index == 0)
            return kBad;
        // Effect parameters change through the driver (undo, supervision); the value is copied.
        EffectInstance& e = *r->effect;
        int index = r->index;
        // The stream's "before" once per undo group; arbitrary handles as copies of their own.
        std::optional<Stream> before;
        if (!H().history().holdsBefore(e, index)) {
            // Copying a Stream copies its arbitrary handles as bare pointers. Without handles of
            // its own, the saved state would point to the value that is disposed further down.
            before = *s;
            if (s->type == AEGP_StreamType_ARB) {
                H().arbCopy(*e.plugin, index, s->value.arb, &before->value.arb);
                for (size_t k = 0; k < before->keys.size(); ++k)
                    H().arbCopy(*e.plugin, index, s->keys[k].value.arb, &before->keys[k].value.arb);
            }
        }
        if (s->type == AEGP_StreamType_ARB) {
            PF_Handle copy = nullptr;
            // The new value is copied before the old one is freed, because the caller may pass the
            // very handle that the stream holds.
            H().arbCopy(*e.plugin, index, v.arb, &copy);
            H().arbDispose(*e.plugin, index, s->value.arb);
            s->value.arb = copy;
        } else {
            // Numbers are limited to the parameter's range before they are stored, so a later read
            // can differ from what was passed in.
            s->value = H().lifecycle().clampToParam(e, index, v);
        }
        H().model().touchStream(e, index);
        if (before) {
            H().history().recordChange(&e, nullptr, index, *before);
            if (s->type == AEGP_StreamType_ARB) {
                // The copies made above belong to this function and are freed once recordChange
                // has had them, for the value and for each key.
                H().arbDispose(*e.plugin, index, before->value.arb);
                for (auto& k : before->keys)
                    H().arbDispose(*e.plugin, index, k.value.arb);
            }
        }
        return 0;
    }
    // Streams outside effects are set directly, without an undo record. The higher revision marks
    // the change, and layer streams also tell the model that the comp's layers changed.
    s->value = keptInRange(r, *s, v);
    s->revision++;
    if (r->kind == StreamRef::LayerStream && r->layer && r->layer->comp)
        H().model().layersChanged(*r->layer->comp);
    return 0;
}
A_Err stLayerValue(AEGP_LayerH lh, AEGP_LayerStream which, AEGP_LTimeMode mode, const A_Time* t, A_Boolean,
                   AEGP_StreamVal2* out, AEGP_StreamType* type) {
    Layer* l = lay(lh);
    Stream* s = l ? l->stream(which) : nullptr;
    if (!s || !out)
        return kBad;
    double time = t ? timeOf(*t) : 0;
    // Comp time becomes layer time by taking off the in point: 5 s in a comp is 3 s in a layer
    // that starts at 2 s. A null time counts as 0 before this step.
    if (mode == AEGP_LTimeMode_CompTime)
        time -= l->in_point;
    toVal(*s, interpolateNumbers(*s, time), *out);
    if (type)
        *type = s->type;
    return 0;
}
A_Err stTimevarying(AEGP_StreamRefH h, A_Boolean* v) {
    // A stream varies if it has keys or an expression that is both switched on and not empty; the
    // switch alone does not count.
    Stream* s = streamOf(ref(h));
    if (!s || !v)
        return kBad;
    *v = !s->keys.empty() || (s->expression_on && !s->expression.empty());
    return 0;
}
A_Err stCanVary(AEGP_StreamRefH h, A_Boolean* v) {
    Stream* s = streamOf(ref(h));
    if (!s || !v)
        return kBad;
    *v = s->can_vary;
    return 0;
}
A_Err stExprState(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean* on) {
    Stream* s = streamOf(ref(h));
    if (!s || !on)
        return kBad;
    *on = s->expression_on;
    return 0;
}
// Only effect streams are touched; on other streams an expression changes without notice to the
// model. The reference must not be null, which callers ensure by testing the stream found through
// it.
void exprChanged(StreamRef* r) {
    if (r->effect)
        H().model().touchStream(*r->effect, r->index);
}
A_Err stSetExprState(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean on) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s)
        return kBad;
    Stream before = *s;
    before.value.arb = nullptr;
    before.keys.clear();
    // The text stays as it is, so an expression that is switched off can be switched on again
    // unchanged.
    s->expression_on = on;
    exprChanged(r);
    return 0;
}
A_Err stExpr(AEGP_PluginID, AEGP_StreamRefH h, AEGP_MemHandle* out) {
    Stream* s = streamOf(ref(h));
    if (!s || !out)
        return kBad;
    *out = textHandle(s->expression);
    return *out ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err stSetExpr(AEGP_PluginID, AEGP_StreamRefH h, const A_char* text) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !text)
        return kBad;
    s->expression = text;
    // Setting text also sets the switch: new text turns the expression on even if it was off, and
    // empty text turns it off.
    s->expression_on = !s->expression.empty();
    exprChanged(r);
    return 0;
}
// Duplicates the reference, not the stream: both lead to the same values, and each needs its own
// stDispose.
A_Err stDup(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamRefH* out) {
    StreamRef* r = ref(h);
    if (!r || !out)
        return kBad;
    *out = newRef(*r);
    return 0;
}
const AEGP_StreamSuite7 kStream = {
    locked<stLayer>,       locked<stNumParams>,    locked<stEffect>,    locked<stMask>,
    locked<stDispose>,     locked<stName>,         locked<stUnits>,     locked<stType>,
    locked<stValue>,       locked<stDisposeValue>, locked<stSet>,       locked<stLayerValue>,
    locked<stTimevarying>, locked<stCanVary>,      locked<stExprState>, locked<stSetExprState>,
    locked<stExpr>,        locked<stSetExpr>,      locked<stDup>};

} // namespace

void registerStreamSuites(SuiteTable& t) {
    // Versions 7 and 9 are served by the same table, so a change to its entries affects both.
    t[{kAEGPStreamSuite, 7}] = &kStream;
    t[{kAEGPStreamSuite, 9}] = &kStream;
}

} // namespace host
