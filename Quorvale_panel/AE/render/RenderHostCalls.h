#pragma once

// Host calls shared by the render-input units: the world, render-option and frame steps, and the
// effect's composition, time and layer names. Each step takes the caller's suite handler and
// returns the first host error it met; what it makes is handed on only on success.

#include <cstdint>
#include <utility>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace render_inputs {

inline constexpr AEGP_PluginID kPluginId = 0;
inline constexpr A_Err kBadParam = PF_Err_BAD_CALLBACK_PARAM;
inline constexpr std::int32_t kWorld8 = AEGP_WorldType_8;
inline constexpr std::int32_t kWorld16 = AEGP_WorldType_16;
inline constexpr std::int32_t kWorld32 = AEGP_WorldType_32;

// Keeps the first error.
inline void Note(A_Err& first, A_Err err) {
    if (first == PF_Err_NONE)
        first = err;
}

// Runs `release` when the scope ends unless the object was handed on. A release never throws out of
// a destructor: the suites it needs were acquired when the object was made.
template <class F> class ReleaseOnExit {
public:
    explicit ReleaseOnExit(F release) : release_(std::move(release)) {}
    ~ReleaseOnExit() {
        if (armed_) {
            try {
                release_();
            } catch (...) {
            }
        }
    }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
    void HandOn() { armed_ = false; }

private:
    F release_;
    bool armed_ = true;
};

// The effect the key names: its own reference, else the input data's.
PF_ProgPtr EffectOf(const KeyInfo& key);
bool UsableKey(const KeyInfo& key);
// Seconds on a time scale, rounded; false when the value does not fit a host time.
bool ToHostTime(double seconds, A_u_long scale, A_Time& out);

// ---- Worlds ----

// A world of the type (kWorld8..kWorld32) and a view of its pixels; on failure nothing is left.
A_Err NewWorld(AEGP_SuiteHandler& suites, std::int32_t type, std::int32_t width, std::int32_t height,
               AEGP_WorldH& world, PF_LayerDef& view);
A_Err DisposeWorld(AEGP_SuiteHandler& suites, AEGP_WorldH& world);

// ---- Render options and frames ----

A_Err DisposeOptions(AEGP_SuiteHandler& suites, AEGP_RenderOptionsH& options);
A_Err CheckIn(AEGP_SuiteHandler& suites, AEGP_FrameReceiptH& receipt);
// Render options for the item in the key's pixel kind and downsampling; null on failure.
A_Err NewOptions(AEGP_SuiteHandler& suites, const KeyInfo& key, AEGP_ItemH item,
                 AEGP_RenderOptionsH& options);
// Renders and checks out the frame at `time`; a checked-out receipt is handed back even on failure.
A_Err RenderFrame(AEGP_SuiteHandler& suites, AEGP_RenderOptionsH options, AEGP_FrameReceiptH& receipt,
                  const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view);
// Renders the frame at `time` and copies it into a new world of the key's pixel kind, which is the
// caller's on success; the receipt is always checked in.
A_Err RenderFrameCopy(AEGP_SuiteHandler& suites, const KeyInfo& key, AEGP_RenderOptionsH options,
                      const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view);

// ---- The effect's composition ----

// The effect layer's composition and its layer count.
A_Err EffectComp(AEGP_SuiteHandler& suites, PF_InData* in_data, AEGP_CompH& comp, A_long& count);
// The given composition time, or the effect's current time in composition time when its scale is 0.

A_Err CompTime(AEGP_SuiteHandler& suites, PF_InData* in_data, const A_Time& given, A_Time& out);
// Both of the above.
A_Err EffectCompAt(AEGP_SuiteHandler& suites, PF_InData* in_data, const A_Time& given, AEGP_CompH& comp,
                   A_long& count, A_Time& comp_time);
// The layer's name, else its source name, as CopyName cuts it.
A_Err LayerName(AEGP_SuiteHandler& suites, AEGP_LayerH layer, char (&out)[32]);

} // namespace render_inputs
