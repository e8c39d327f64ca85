// AEGP keyframe suite: keyframes of effect, layer and mask streams.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace host {
namespace {

using namespace suite;

// The stream as it is before a change, for the undo history: only for effect streams, and only when
// the open group does not hold one already, so a group copies each stream once however many keys
// it changes. It shares the stream's handles, which stay alive until the change is recorded.
std::optional<Stream> beforeChange(const StreamRef* r, const Stream& s) {
    if (!r->effect || H().history().holdsBefore(*r->effect, r->index))
        return std::nullopt;
    return s;
}

// An effect stream changed: its revision raised and, with a "before", the change recorded.
void changed(StreamRef* r, const std::optional<Stream>& before) {
    if (!r->effect) {
        if (r->kind == StreamRef::LayerStream && r->layer && r->layer->comp)
            H().model().layersChanged(*r->layer->comp); // a layer's motion changed
        return;
    }
    H().model().touchStream(*r->effect, r->index);
    if (before)
        H().history().recordChange(r->effect, nullptr, r->index, *before);
}

// ---- Keyframes ----
A_Err kfNum(AEGP_StreamRefH h, A_long* n) {
    StreamRef* r = ref(h);
    if (r && n && !streamOf(r) && r->kind != StreamRef::EffectParam && r->kind != StreamRef::LayerStream) {
        *n = 0; // groups and mask outlines hold no keyframes here
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s || !n)
        return kBad;
    *n = A_long(s->keys.size());
    return 0;
}
A_Err kfTime(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_LTimeMode mode, A_Time* t) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !t || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    double time = s->keys[size_t(i)].time;
    Layer* l = r->effect ? r->effect->layer : r->layer;
    if (mode == AEGP_LTimeMode_CompTime && l)
        time += l->in_point;
    double fps = l && l->comp ? l->comp->fps : 25;
    *t = toTime(time, timeScaleOf(fps));
    return 0;
}
A_Err kfInsert(AEGP_StreamRefH h, AEGP_LTimeMode mode, const A_Time* t, AEGP_KeyframeIndex* index) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !t || !s->can_vary || s->type == AEGP_StreamType_NO_DATA)
        return kBad;
    double time = layerTime(r, mode, t);
    {
        // Within the times the project holds for the layer's composition.
        const Layer* l = r->effect ? r->effect->layer : r->layer;
        const double fps = l && l->comp ? l->comp->fps : 25;
        time =
            H().keepInRange(ranges::time(fps), time,
                            (r->effect ? r->effect->plugin->match_name + " parameter"
                                       : placeOf(r->layer, r->mask) + " stream") +
                                " " + std::to_string(r->index) + " (\"" + s->name + "\"): a keyframe time");
    }
    if (const std::ptrdiff_t at = findKeyAt(s->keys, time); at >= 0) {
        if (index)
            *index = A_long(at);
        return 0;
    }
    const std::optional<Stream> before = beforeChange(r, *s);
    Keyframe k{time, interpolateNumbers(*s, time)};
    if (s->type == AEGP_StreamType_ARB) {
        if (!r->effect)
            return kBad;
        // The key holds the value at its time: the interpolated handle, or a copy of the held one.
        bool owned = false;
        Value v = H().streamValueAt(*r->effect, r->index, time, &owned);
        k.value.arb = nullptr;
        if (owned)
            k.value.arb = v.arb;
        else if (PF_Err err = H().arbCopy(*r->effect->plugin, r->index, v.arb, &k.value.arb)) {
            H().arbDispose(*r->effect->plugin, r->index, k.value.arb);
            return err;
        }
    }
    auto pos = std::upper_bound(s->keys.begin(), s->keys.end(), time,
                                [](double tt, const Keyframe& kk) { return tt < kk.time; });
    size_t at = size_t(pos - s->keys.begin());
    s->keys.insert(pos, k);
    if (index)
        *index = A_long(at);
    changed(r, before);
    return 0;
}
A_Err kfDelete(AEGP_StreamRefH h, AEGP_KeyframeIndex i) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    // The removed key's handle is given back once the change has copied it.
    const std::optional<Stream> before = beforeChange(r, *s);
    PF_Handle removed = s->keys[size_t(i)].value.arb;
    s->keys.erase(s->keys.begin() + i);
    changed(r, before);
    if (r->effect && s->type == AEGP_StreamType_ARB)
        H().arbDispose(*r->effect->plugin, r->index, removed);
    return 0;
}
A_Err kfValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_StreamValue2* out) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !out || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    out->streamH = h;
    toVal(*s, s->keys[size_t(i)].value, out->val);
    if (s->type == AEGP_StreamType_ARB && r->effect) {
        out->val.arbH = nullptr;
        H().arbCopy(*r->effect->plugin, r->index, s->keys[size_t(i)].value.arb, &out->val.arbH);
    }
    return 0;
}
A_Err kfSetValue(AEGP_StreamRefH h, AEGP_KeyframeIndex i, const AEGP_StreamValue2* v) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !v || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    if (s->type == AEGP_StreamType_ARB) {
        if (!r->effect)
            return kBad;
        PF_Handle copy = nullptr;
        if (PF_Err err = H().arbCopy(*r->effect->plugin, r->index, v->val.arbH, &copy)) {
            H().arbDispose(*r->effect->plugin, r->index, copy);
            return err;
        }
        const std::optional<Stream> before = beforeChange(r, *s); // the old handle goes after the record
        PF_Handle old = s->keys[size_t(i)].value.arb;
        s->keys[size_t(i)].value.arb = copy;
        changed(r, before);
        H().arbDispose(*r->effect->plugin, r->index, old);
        return 0;
    }
    const std::optional<Stream> before = beforeChange(r, *s);
    const Value value = fromVal(*s, v->val);
    s->keys[size_t(i)].value =
        r->effect ? H().lifecycle().clampToParam(*r->effect, r->index, value) : keptInRange(r, *s, value);
    changed(r, before);
    return 0;
}
const AEGP_KeyframeSuite3 kKeyframe = {locked<kfNum>,    locked<kfTime>,  locked<kfInsert>,
                                       locked<kfDelete>, locked<kfValue>, locked<kfSetValue>};

} // namespace

void registerKeyframeSuites(SuiteTable& t) {
    t[{kAEGPKeyframeSuite, 3}] = &kKeyframe;
    t[{kAEGPKeyframeSuite, 4}] = &kKeyframe;
}

} // namespace host
