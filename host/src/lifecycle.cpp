// Effect instance lifecycle: apply, change, duplicate, delete; streams; snapshots out and back in.
#include "host/src/lifecycle.h"

#include "host/src/host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

// Ten significant digits keep range messages short: 0.1 stays "0.1" and a third becomes
// "0.3333333333". The longest result, with sign and exponent, fits well within the buffer.
std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

} // namespace

EffectLifecycle::EffectLifecycle(Host& host) : host_(host) {}

// Builds the value a new stream starts with. Types not listed keep a default-constructed Value;
// for arbitrary data, createStreams fills in the handle afterwards.
Value EffectLifecycle::paramDefault(EffectInstance& e, const ParamInfo& info) {
    Value v;
    const PF_ParamDef& d = info.def;
    // The source's size wins, then the size of the layer's comp. With neither, both stay 0 and a
    // point parameter starts at (0, 0).
    double lw = 0, lh = 0;
    if (e.layer) {
        if (e.layer->source) {
            lw = e.layer->source->width;
            lh = e.layer->source->height;
        } else if (e.layer->comp && e.layer->comp->item) {
            lw = e.layer->comp->item->width;
            lh = e.layer->comp->item->height;
        }
    }
    switch (d.param_type) {
    case PF_Param_FLOAT_SLIDER:
        v.v[0] = d.u.fs_d.dephault;
        break;
    case PF_Param_SLIDER:
        v.v[0] = d.u.sd.dephault;
        break;
    case PF_Param_FIX_SLIDER:
        // Fixed-point defaults carry 16 fraction bits, so a stored 98304 becomes 1.5.
        v.v[0] = FIX_2_FLOAT(d.u.fd.dephault);
        break;
    case PF_Param_ANGLE:
        v.v[0] = FIX_2_FLOAT(d.u.ad.dephault);
        break;
    case PF_Param_CHECKBOX:
        v.v[0] = d.u.bd.dephault ? 1 : 0;
        break;
    case PF_Param_POPUP:
        v.v[0] = d.u.pd.dephault;
        break;
    case PF_Param_COLOR:
        // The four numbers are ordered alpha, red, green, blue, each scaled from 0..255 to 0..1:
        // 255 gives 1.0 and 51 gives 0.2.
        v.v = {d.u.cd.dephault.alpha / 255.0, d.u.cd.dephault.red / 255.0, d.u.cd.dephault.green / 255.0,
               d.u.cd.dephault.blue / 255.0};
        break;
    case PF_Param_POINT: // defaults in percent of the layer
        // A fixed-point 50 on a layer 1920 wide gives 50 / 100 * 1920 = 960, so the stream holds
        // pixels, not percent.
        v.v[0] = FIX_2_FLOAT(d.u.td.x_dephault) / 100.0 * lw;
        v.v[1] = FIX_2_FLOAT(d.u.td.y_dephault) / 100.0 * lh;
        break;
    case PF_Param_LAYER:
        v.layer_id = 0;
        break;
    default:
        break;
    }
    return v;
}

// Makes one stream for each entry of the plug-in's parameter table, at the same index, so an index
// means the same in both. The old streams are cleared without giving back their arbitrary values;
// an instance that still owns some needs disposeStreams first. Arbitrary defaults follow in a
// second pass, when the vector no longer grows and the handle address passed to arbCopy stays put.
void EffectLifecycle::createStreams(EffectInstance& e) {
    Plugin& p = *e.plugin;
    e.streams.clear();
    for (size_t i = 0; i < p.params.size(); ++i) {
        const ParamInfo& info = p.params[i];
        Stream s;
        // Entry 0 is the layer the effect sits on, whatever type the table gives it; setParam
        // refuses that index.
        s.type = i == 0 ? AEGP_StreamType_LAYER_ID : streamTypeFor(info.def.param_type);
        s.name = info.def.name;
        s.can_vary = !(info.def.flags & PF_ParamFlag_CANNOT_TIME_VARY);
        s.value = paramDefault(e, info);
        if (info.def.ui_flags & PF_PUI_INVISIBLE)
            s.dyn_flags |= AEGP_DynStreamFlag_HIDDEN;
        s.revision = host_.model().nextRevision();
        e.streams.push_back(std::move(s));
    }
    // Arbitrary defaults copied through the plug-in.
    for (size_t i = 0; i < p.params.size(); ++i)
        if (p.params[i].def.param_type == PF_Param_ARBITRARY_DATA)
            host_.dispatch().arbCopy(p, int(i), p.params[i].def.u.arb_d.dephault, &e.streams[i].value.arb);
}

// Values go back through the plug-in, with the index telling which parameter they belong to. The
// streams themselves stay, and each handle is nulled so that a later pass cannot dispose of the
// same value twice.
void EffectLifecycle::disposeStreams(EffectInstance& e) {
    for (size_t i = 0; i < e.streams.size(); ++i) {
        Stream& s = e.streams[i];
        if (s.type != AEGP_StreamType_ARB)
            continue;
        host_.dispatch().arbDispose(*e.plugin, int(i), s.value.arb);
        s.value.arb = nullptr;
        for (auto& k : s.keys) {
            host_.dispatch().arbDispose(*e.plugin, int(i), k.value.arb);
            k.value.arb = nullptr;
        }
    }
}

// dst becomes a copy of src; arbitrary values are copied through the plug-in, dst's old ones disposed.
// Returns the first error of a COPY (its value is then null in dst).
PF_Err EffectLifecycle::copyStreamInto(EffectInstance& e, int index, const Stream& src, Stream& dst) {
    PF_Err err = PF_Err_NONE;
    // The type of dst picks the branch, so callers set it before the call. A fresh Stream left at
    // its default type could otherwise end up sharing the handles of src.
    if (dst.type == AEGP_StreamType_ARB && &src != &dst) {
        // The old handles are only noted here and disposed of after dst has taken the new ones, so
        // dst does not hold a disposed handle while the plug-in runs.
        std::vector<PF_Handle> old{dst.value.arb};
        for (auto& k : dst.keys)
            old.push_back(k.value.arb);
        // This takes over names, flags and key times, but the handles in it still belong to src
        // until the calls below replace them.
        Stream copy = src;
        err = host_.dispatch().arbCopy(*e.plugin, index, src.value.arb, &copy.value.arb);
        // The loop goes on after an error: a key skipped here would keep a handle owned by src,
        // and both streams would later dispose of it.
        for (size_t k = 0; k < copy.keys.size(); ++k) {
            PF_Err kerr =
                host_.dispatch().arbCopy(*e.plugin, index, src.keys[k].value.arb, &copy.keys[k].value.arb);
            if (!err)
                err = kerr;
        }
        dst = copy;
        for (PF_Handle h : old)
            host_.dispatch().arbDispose(*e.plugin, index, h);
    } else {
        dst = src;
    }
    return err;
}

PF_Err EffectLifecycle::applyEffect(Layer& layer, Plugin& plugin, EffectInstance** out) {
    if (out)
        *out = nullptr;
    // Has to come first, because createStreams reads the parameter table that this setup fills.
    PF_Err err = host_.dispatch().ensureSetup(plugin);
    if (err)
        return err;
    auto e = std::make_unique<EffectInstance>();
    e->uid = host_.model().newUid();
    e->plugin = &plugin;
    e->layer = &layer;
    e->name = plugin.name;
    e->ref.instance = e.get();
    // The layer's vector holds unique_ptrs, so this address stays valid after the move below and
    // when the vector grows.
    EffectInstance* raw = e.get();
    // The instance is registered and placed before its streams are made and its sequence set up,
    // since both run plug-in code that may refer to it.
    host_.model().addLive(raw);
    layer.effects.push_back(std::move(e));
    createStreams(*raw);
    err = host_.dispatch().cmdSequenceSetup(*raw);
    if (err) {
        // A failed setup leaves no instance; sequence data it made still gets its setdown.
        if (raw->sequence_data)
            host_.dispatch().cmdSequenceSetdown(*raw);
        // Values are disposed of while the instance still exists, and it leaves the live list
        // before pop_back destroys it, so no dangling pointer stays registered.
        disposeStreams(*raw);
        host_.model().removeLive(raw);
        layer.effects.pop_back();
        return err;
    }
    host_.project().dirty = true;
    // Recorded only after a successful setup, so a failed apply adds no undo step.
    host_.history().recordAdded(*raw);
    if (out)
        *out = raw;
    return err;
}

Value EffectLifecycle::clampToParam(EffectInstance& e, int index, const Value& v) {
    // Without a plug-in, for index 0 or for an index beyond the table there is no range to apply,
    // and the value passes through unchanged.
    if (!e.plugin || index <= 0 || size_t(index) >= e.plugin->params.size())
        return v;
    const PF_ParamDef& d = e.plugin->params[size_t(index)].def;
    if (d.param_type == PF_Param_LAYER) {
        // A layer the project can name (0 = none).
        Value out = v;
        // The name is a fixed-size array that may be filled to its end without a terminator, hence
        // the bounded length.
        const std::string name(d.name, strnlen(d.name, sizeof d.name));
        out.layer_id = A_long(host_.keepInRange(ranges::kLayerRef, v.layer_id,
                                                e.plugin->match_name + " parameter " + std::to_string(index) +
                                                    " (\"" + name + "\")"));
        return out;
    }
    // The range of the first number, its default, and how many numbers the value has.
    double lo = -kMaxStreamValue, hi = kMaxStreamValue, dflt = 0;
    int count = 1;
    // Only sliders and checkboxes narrow the range. Popup and angle set just the default, while
    // points and colours set just the count, so their first number falls back to 0 when it is not
    // a number.
    switch (d.param_type) {
    case PF_Param_FLOAT_SLIDER:
        lo = d.u.fs_d.valid_min, hi = d.u.fs_d.valid_max, dflt = d.u.fs_d.dephault;
        break;
    case PF_Param_SLIDER:
        lo = d.u.sd.valid_min, hi = d.u.sd.valid_max, dflt = d.u.sd.dephault;
        break;
    case PF_Param_FIX_SLIDER:
        lo = d.u.fd.valid_min / 65536.0, hi = d.u.fd.valid_max / 65536.0, dflt = d.u.fd.dephault / 65536.0;
        break;
    case PF_Param_CHECKBOX:
        lo = 0, hi = 1, dflt = d.u.bd.dephault ? 1 : 0;
        break;
    case PF_Param_POPUP:
        dflt = d.u.pd.dephault;
        break;
    case PF_Param_ANGLE:
        dflt = d.u.ad.dephault / 65536.0;
        break;
    case PF_Param_POINT:
        count = 2;
        break;
    case PF_Param_POINT_3D:
        count = 3;
        break;
    case PF_Param_COLOR:
        count = 4;
        break;
    default:
        return v; // layers, arbitrary data, groups, buttons
    }
    // A table without a range keeps what the project file can hold.
    if (!(lo <= hi))
        lo = -kMaxStreamValue, hi = kMaxStreamValue;
    // A slider may declare a wider range than a project file can hold; the narrower limit wins on
    // each side.
    lo = std::max(lo, -kMaxStreamValue);
    hi = std::min(hi, kMaxStreamValue);
    Value out = v;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const double in = v.v[size_t(i)];
        // Only NaN differs from itself. The replacement still passes through the clamp below, so a
        // default outside the valid range is pulled in too.
        double x = in != in ? (i == 0 ? dflt : 0) : in;
        // Any non-zero number ticks the box: 0.3 and -2 both become 1.
        if (d.param_type == PF_Param_CHECKBOX)
            x = x != 0;
        // With a valid range of 0 to 100, a first number of 150 becomes 100. Later numbers, such
        // as a point's y, have only the wide limit.
        x = i == 0 ? std::clamp(x, lo, hi) : std::clamp(x, -kMaxStreamValue, kMaxStreamValue);
        // A NaN input never compares equal, so its replacement is always written.
        if (x == in)
            continue;
        out.v[size_t(i)] = x;
        // Later numbers are still corrected, but only the first one changed is reported: a colour
        // with two bad channels gives one message.
        if (!changed) {
            changed = true;
            const std::string name(d.name, strnlen(d.name, sizeof d.name));
            host_.recordClamp(e.plugin->match_name + " parameter " + std::to_string(index) + " (\"" + name +
                              "\"): " + numberText(in) + " set as " + numberText(x) + " (valid range " +
                              numberText(i == 0 ? lo : -kMaxStreamValue) + " to " +
                              numberText(i == 0 ? hi : kMaxStreamValue) + ")");
        }
    }
    return out;
}

// The order matters: keep the old stream, store the new value, mark the stream as touched, record
// the change, then tell the plug-in. When the plug-in hears of the change, the model and the
// history already agree.
PF_Err EffectLifecycle::setParam(EffectInstance& e, int index, const Value& v,
                                 std::optional<double> keyframe_time) {
    if (index <= 0 || size_t(index) >= e.streams.size())
        return PF_Err_BAD_CALLBACK_PARAM;
    if (keyframe_time && !e.streams[size_t(index)].can_vary)
        return PF_Err_BAD_CALLBACK_PARAM;
    // A change made while a group is open joins it, and whoever opened that group closes it.
    bool own_group = !host_.history().groupOpen();
    if (own_group)
        host_.history().startUndoGroup(std::string("Change ") + e.streams[size_t(index)].name);
    Stream& s = e.streams[size_t(index)];
    // The stream's "before" once per undo group (a copy, arbitrary handles included).
    std::optional<Stream> before;
    // A second change to the same stream within one group skips the copy, so undo returns to the
    // value from before the group.
    if (!host_.history().holdsBefore(e, index)) {
        before.emplace();
        // Set first because copyStreamInto goes by the target's type to decide whether handles
        // need a COPY.
        before->type = s.type;
        copyStreamInto(e, index, s, *before);
    }
    Value nv = clampToParam(e, index, v);
    if (s.type == AEGP_StreamType_ARB) {
        // clampToParam returned the caller's own handle. The stream gets a separate copy, and the
        // caller keeps ownership of v.arb.
        nv.arb = nullptr;
        host_.dispatch().arbCopy(*e.plugin, index, v.arb, &nv.arb);
    }
    if (keyframe_time || !s.keys.empty()) {
        // Key times count from the layer's in point: comp time 5 with an in point of 2 gives 3. An
        // animated stream gets a key even when no time was passed.
        double t = keyframe_time.value_or(
            e.layer && e.layer->comp ? e.layer->comp->current_time - e.layer->in_point : 0);
        // A key already at this time is overwritten, so the list does not gain a second one there.
        const std::ptrdiff_t at = findKeyAt(s.keys, t);
        if (at >= 0) {
            auto it = s.keys.begin() + at;
            if (s.type == AEGP_StreamType_ARB)
                host_.dispatch().arbDispose(*e.plugin, index, it->value.arb);
            it->value = nv;
        } else {
            Keyframe k{t, nv};
            // Keeps the keys sorted by time: with keys at 0, 1 and 4, a new one at 2 goes in
            // before 4.
            auto pos = std::upper_bound(s.keys.begin(), s.keys.end(), t,
                                        [](double tt, const Keyframe& kk) { return tt < kk.time; });
            s.keys.insert(pos, k);
        }
    } else {
        if (s.type == AEGP_StreamType_ARB)
            host_.dispatch().arbDispose(*e.plugin, index, s.value.arb);
        s.value = nv;
    }
    host_.model().touchStream(e, index);
    if (before) {
        host_.history().recordChange(&e, nullptr, index, *before);
        // The handles in `before` were copied for this call alone and are given back once the
        // change is recorded.
        if (s.type == AEGP_StreamType_ARB) {
            host_.dispatch().arbDispose(*e.plugin, index, before->value.arb);
            for (auto& k : before->keys)
                host_.dispatch().arbDispose(*e.plugin, index, k.value.arb);
        }
    }
    PF_Err err = PF_Err_NONE;
    // The group is still open here, so parameters the plug-in sets in response through setParam
    // belong to the same undo step. An error from these calls is returned, but the new value
    // stays.
    if (e.plugin->params[size_t(index)].def.flags & PF_ParamFlag_SUPERVISE)
        err = host_.dispatch().cmdUserChangedParam(e, index);
    if (!err && (e.plugin->out_flags & PF_OutFlag_SEND_UPDATE_PARAMS_UI))
        err = host_.dispatch().cmdUpdateParamsUI(e);
    if (own_group)
        host_.history().endUndoGroup();
    return err;
}

PF_Err EffectLifecycle::duplicateEffect(EffectInstance& src, EffectInstance** out) {
    if (out)
        *out = nullptr;
    // The live check comes first, so a stale reference is turned away before its layer is read.
    if (!host_.model().isLiveInstance(&src) || !src.layer)
        return PF_Err_BAD_CALLBACK_PARAM;
    // The copy is placed right after its source.
    auto& v = src.layer->effects;
    size_t pos =
        size_t(std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &src; }) - v.begin());
    EffectInstance* raw = nullptr;
    // With the source at 0 the copy goes to 1. A source not found in the list gives the end
    // position, and the copy is appended.
    PF_Err err = copyEffectOnto(src, *src.layer, pos == v.size() ? pos : pos + 1, &raw);
    if (err)
        return err;
    host_.history().recordAdded(*raw);
    if (out)
        *out = raw;
    return err;
}

// `out` must not be null here, unlike in applyEffect and duplicateEffect. A position beyond the
// end appends.
PF_Err EffectLifecycle::copyEffectOnto(EffectInstance& src, Layer& layer, size_t position,
                                       EffectInstance** out) {
    *out = nullptr;
    // In the real host's order: the parameter values (arbitrary data through COPY), then the
    // source's flat sequence data, then the copy is placed and gets SEQUENCE_RESETUP with it. A
    // failure on the way leaves no copy and the source as it was.
    auto e = std::make_unique<EffectInstance>();
    e->uid = host_.model().newUid();
    e->plugin = src.plugin;
    e->layer = &layer;
    e->name = src.name;
    e->flags = src.flags;
    e->group_dyn_flags = src.group_dyn_flags;
    e->ref.instance = e.get();
    EffectInstance* raw = e.get();
    PF_Err err = PF_Err_NONE;
    raw->streams.resize(src.streams.size());
    for (size_t i = 0; i < src.streams.size(); ++i) {
        // copyStreamInto needs the type in place before it runs. The loop continues after an
        // error, so disposeStreams below meets only handles that belong to the copy.
        raw->streams[i].type = src.streams[i].type;
        PF_Err cerr = copyStreamInto(*raw, int(i), src.streams[i], raw->streams[i]);
        if (!err)
            err = cerr;
    }
    std::vector<uint8_t> flat;
    // Never call back into an entry that is running on this thread: that copy starts with
    // SEQUENCE_SETUP instead.
    if (!err && !CommandDispatch::runningOnThisThread(&src))
        err = host_.dispatch().flatSequenceData(src, &flat);
    // A null handle with no error means there was no flat data, and the copy then starts with
    // SEQUENCE_SETUP.
    PF_Handle h = nullptr;
    if (!err && !flat.empty() && !(h = host_.handleFromBytes(flat)))
        err = PF_Err_OUT_OF_MEMORY;
    // The copy is in neither the live list nor the layer yet, so giving back its values is enough;
    // the unique_ptr frees the rest.
    if (err) {
        disposeStreams(*raw);
        return err;
    }
    host_.model().addLive(raw);
    layer.effects.insert(layer.effects.begin() + std::ptrdiff_t(std::min(position, layer.effects.size())),
                         std::move(e));
    err = h ? host_.dispatch().cmdSequenceResetup(*raw, h) : host_.dispatch().cmdSequenceSetup(*raw);
    if (err) {
        // As a failed apply: no instance is left; sequence data it made still gets its setdown.
        if (raw->sequence_data)
            host_.dispatch().cmdSequenceSetdown(*raw);
        disposeStreams(*raw);
        host_.model().removeLive(raw);
        auto& v = layer.effects;
        // Searched by pointer, not by position: the position may have been cut to the list's end,
        // and plug-in code has run since the insert.
        v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == raw; }), v.end());
        return err;
    }
    host_.project().dirty = true;
    *out = raw;
    return err;
}

PF_Err EffectLifecycle::deleteEffect(EffectInstance& e) {
    Layer* layer = e.layer;
    // Inside an undo group the deletion is undoable: the instance is kept as a snapshot.
    if (host_.history().groupOpen())
        return host_.history().recordDeleted(e);
    // An error from the setdown is passed on to the caller, but the deletion is still carried
    // through.
    PF_Err err = host_.dispatch().cmdSequenceSetdown(e);
    disposeStreams(e);
    host_.model().removeLive(&e);
    host_.model().dropCacheGeneration(e.uid);
    auto& v = layer->effects;
    // Destroys the instance, so `e` must not be used from here on. Its uid was needed just above,
    // and the layer pointer was read at the start.
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &e; }), v.end());
    host_.project().dirty = true;
    return err;
}

void EffectLifecycle::disposeSnapshot(EffectSnapshot& snap) {
    // Makes a repeated call harmless, and also one after putBackInstance, which has taken the
    // values over.
    if (!snap.holds)
        return;
    for (size_t i = 0; i < snap.streams.size(); ++i) {
        Stream& st = snap.streams[i];
        if (st.type != AEGP_StreamType_ARB)
            continue;
        host_.dispatch().arbDispose(*snap.plugin, int(i), st.value.arb);
        for (auto& k : st.keys)
            host_.dispatch().arbDispose(*snap.plugin, int(i), k.value.arb);
    }
    snap.streams.clear();
    snap.holds = false;
}

PF_Err EffectLifecycle::takeOutInstance(EffectInstance& e, EffectSnapshot& snap) {
    snap.plugin = e.plugin;
    snap.uid = e.uid;
    snap.name = e.name;
    snap.flags = e.flags;
    snap.group_dyn_flags = e.group_dyn_flags;
    snap.flat.clear();
    // Never call back into an entry that is running on this thread.
    if (CommandDispatch::callingInstance() != &e)
        host_.dispatch().flatSequenceData(e, &snap.flat);
    PF_Err err = host_.dispatch().cmdSequenceSetdown(e);
    // Moved, not copied: the snapshot becomes the owner of the arbitrary handles without a COPY by
    // the plug-in.
    snap.streams = std::move(e.streams);
    e.streams.clear();
    snap.holds = true;
    Layer* layer = e.layer;
    host_.model().removeLive(&e);
    host_.model().dropCacheGeneration(e.uid);
    auto& v = layer->effects;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &e; }), v.end());
    host_.project().dirty = true;
    return err;
}

// Takes the values over from the snapshot, which no longer holds any afterwards. When an error
// comes back, the instance is already live and in the layer.
PF_Err EffectLifecycle::putBackInstance(Layer& layer, size_t position, EffectSnapshot& snap) {
    auto e = std::make_unique<EffectInstance>();
    e->uid = snap.uid;
    e->plugin = snap.plugin;
    e->layer = &layer;
    e->name = snap.name;
    e->flags = snap.flags;
    e->group_dyn_flags = snap.group_dyn_flags;
    e->ref.instance = e.get();
    e->streams = std::move(snap.streams);
    snap.streams.clear();
    snap.holds = false;
    EffectInstance* raw = e.get();
    host_.model().addLive(raw);
    layer.effects.insert(layer.effects.begin() + std::ptrdiff_t(std::min(position, layer.effects.size())),
                         std::move(e));
    host_.project().dirty = true;
    PF_Handle h = snap.flat.empty() ? nullptr : host_.handleFromBytes(snap.flat);
    if (!snap.flat.empty() && !h)
        return PF_Err_OUT_OF_MEMORY;
    return h ? host_.dispatch().cmdSequenceResetup(*raw, h) : host_.dispatch().cmdSequenceSetup(*raw);
}

} // namespace host
