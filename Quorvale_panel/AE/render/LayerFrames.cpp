// Layer frames and worlds: render options, checked-out frames and worlds made for the caller.
#include "Quorvale_panel/AE/render/RenderHostCalls.h"

#include <algorithm>
#include <cmath>

using namespace render_inputs;

A_Err prepareRenderOptions(const KeyInfo& key, AEGP_ItemH item, AEGP_RenderOptionsH& options) {
    // Cleared before any return, so after a refused call the handle can still go to
    // clearRecieptOptions, which accepts null.
    options = nullptr;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return NewOptions(suites, key, item, options);
}

A_Err getWorldForTime(const KeyInfo& key, AEGP_ItemH, AEGP_RenderOptionsH options,
                      AEGP_FrameReceiptH& receipt, const A_Time& time, AEGP_WorldH& world,
                      PF_LayerDef& view) {
    receipt = nullptr;
    world = nullptr;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    // Asking for the suites up front makes one the host lacks turn up before RenderFrame starts.
    suites.RenderOptionsSuite4();
    suites.RenderSuite4();
    suites.AEGPWorldSuite2();
    return RenderFrame(suites, options, receipt, time, world, view);
}

A_Err clearRecieptOptions(const KeyInfo& key, AEGP_RenderOptionsH& options) {
    // Tested ahead of the key, so clearing nothing succeeds even with an unusable key;
    // clearReciept keeps the same order.
    if (options == nullptr)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return DisposeOptions(suites, options);
}

A_Err clearReciept(const KeyInfo& key, AEGP_FrameReceiptH& receipt) {
    if (receipt == nullptr)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return CheckIn(suites, receipt);
}

A_Err CreateEmptyWorld(PF_InData* in_data, std::int32_t world_type, std::int32_t width, std::int32_t height,
                       const float*, AEGP_WorldH& world, PF_LayerDef& view) {
    // A refused call must not leave an old handle in the caller's variable.
    world = nullptr;
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    return NewWorld(suites, world_type, width, height, world, view);
}

A_Err CreateWrapAndFillWorld(PF_InData* in_data, std::int32_t world_type, std::int32_t width,
                             std::int32_t height, const float colour[4], AEGP_WorldH& world,
                             PF_LayerDef& view) {
    world = nullptr;
    if (in_data == nullptr || colour == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // Fetched before the world is made, so a missing suite shows while there is nothing to
    // release. The 8-bit branch does not use it.
    if (world_type != kWorld8)
        suites.FillMatteSuite2();
    AEGP_WorldH made = nullptr;
    A_Err err = NewWorld(suites, world_type, width, height, made, view);
    if (err != PF_Err_NONE)
        return err;
    // Disposes the new world on every exit until HandOn is called.
    ReleaseOnExit disposeWorld([&] { DisposeWorld(suites, made); });
    if (world_type == kWorld8) {
        err = RenderCircleOnBuffer(in_data, view);
    } else if (world_type == kWorld16) {
        const auto channel = [](float v) {
            // NaN is caught first because clamp lets it through and its conversion would be
            // undefined. The 16-bit scale ends at 32768, so 0.5 gives 16384 and 2.0 is held at
            // 32768.
            return static_cast<A_u_short>(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f) * 32768.0f);
        };
        const PF_Pixel16 pixel{channel(colour[0]), channel(colour[1]), channel(colour[2]),
                               channel(colour[3])};
        // The null rectangle fills the whole world.
        err = suites.FillMatteSuite2()->fill16(in_data->effect_ref, &pixel, nullptr, &view);
    } else {
        // Float channels are passed on unclamped, so values above 1 are kept.
        const PF_PixelFloat pixel{colour[0], colour[1], colour[2], colour[3]};
        err = suites.FillMatteSuite2()->fill_float(in_data->effect_ref, &pixel, nullptr, &view);
    }
    if (err != PF_Err_NONE) {
        // The guard is about to dispose the world, and the view would otherwise still refer to its
        // pixels.
        view = PF_LayerDef{};
        return err;
    }
    // From here the caller owns the world and has to dispose of it.
    disposeWorld.HandOn();
    world = made;
    return PF_Err_NONE;
}
