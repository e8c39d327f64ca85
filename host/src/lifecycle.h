// Effect instance lifecycle: apply, change, duplicate and delete, the streams an instance is made
// with, and taking an instance out of its layer into a snapshot and back.
#pragma once

#include "host/src/model.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

class Host;
struct ParamInfo;
struct Plugin;

// An effect instance taken out of its layer (deleted, or its adding undone): what brings it back.
struct EffectSnapshot {
    Plugin* plugin = nullptr;
    uint64_t uid = 0;
    std::string name;
    A_long flags = 0, group_dyn_flags = 0;
    std::vector<Stream> streams; // arbitrary values owned by the snapshot while it holds them
    std::vector<uint8_t> flat;   // flat sequence data taken before SEQUENCE_SETDOWN
    bool holds = false;
};

class EffectLifecycle {
public:
    explicit EffectLifecycle(Host& host);
    EffectLifecycle(const EffectLifecycle&) = delete;
    EffectLifecycle& operator=(const EffectLifecycle&) = delete;

    // Global and params setup on first use, new instance with its streams, SEQUENCE_SETUP.
    PF_Err applyEffect(Layer& layer, Plugin& plugin, EffectInstance** out);
    // Inside an undo group: sets the value (static, or a keyframe at `time` when the stream has keys
    // or `keyframe` is set), USER_CHANGED_PARAM when supervised, UPDATE_PARAMS_UI when asked.
    PF_Err setParam(EffectInstance& e, int index, const Value& v, std::optional<double> keyframe_time = {});
    // `v` within parameter `index`'s valid range, as every value set on an effect parameter is kept:
    // sliders between their valid minimum and maximum, checkboxes 0 or 1, and every number of a
    // numeric parameter within what a project file holds (±kMaxStreamValue); a first number that is
    // not a number becomes the default, any other 0. A value changed is reported once
    // (Host::recordClamp).
    Value clampToParam(EffectInstance& e, int index, const Value& v);
    PF_Err duplicateEffect(EffectInstance& e, EffectInstance** out);
    PF_Err deleteEffect(EffectInstance& e);
    // The source's copy on `target` at `position`: arbitrary values through COPY, the source's flat
    // sequence data, SEQUENCE_RESETUP of the copy. Not recorded for undo.
    PF_Err copyEffectOnto(EffectInstance& src, Layer& target, size_t position, EffectInstance** out);

    // dst becomes a copy of src (arbitrary values through COPY, dst's old ones disposed); the first
    // COPY error is returned.
    PF_Err copyStreamInto(EffectInstance& e, int index, const Stream& src, Stream& dst);
    // The instance's streams with their defaults (arbitrary ones copied through the plug-in), and
    // the arbitrary values given back.
    void createStreams(EffectInstance& e);
    void disposeStreams(EffectInstance& e);

    // An instance out of its layer into a snapshot (flat data, SEQUENCE_SETDOWN, values kept), and
    // back at a position (same UID, values, SEQUENCE_RESETUP with the flat data).
    PF_Err takeOutInstance(EffectInstance& e, EffectSnapshot& s);
    PF_Err putBackInstance(Layer& layer, size_t position, EffectSnapshot& s);
    // Gives back the arbitrary values a snapshot holds.
    void disposeSnapshot(EffectSnapshot& s);

private:
    Value paramDefault(EffectInstance& e, const ParamInfo& info);

    Host& host_;
};

} // namespace host
