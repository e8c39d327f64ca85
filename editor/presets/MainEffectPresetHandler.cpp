#include "editor/presets/MainEffectPresetHandler.h"

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

namespace {

// Main-effect parameters of the render settings, by their rows' ids.
constexpr PF_ParamIndex kEnvironmentLayer = QuorvaleParamIndex(65);
constexpr PF_ParamIndex kAmbientOcclusionOn = QuorvaleParamIndex(75);
constexpr PF_ParamIndex kMotionBlurOn = QuorvaleParamIndex(12);
constexpr PF_ParamIndex kMotionBlurShutter = QuorvaleParamIndex(13);
constexpr PF_ParamIndex kMotionBlurSamples = QuorvaleParamIndex(16);
constexpr PF_ParamIndex kMotionBlurGain = QuorvaleParamIndex(17);
constexpr PF_ParamIndex kGravity = kMainParamGravity;
constexpr PF_ParamIndex kWorldScale = kMainParamWorldScale;

static_assert(kEnvironmentLayer == 25 && kAmbientOcclusionOn == 33 && kMotionBlurOn == 40 &&
                  kMotionBlurShutter == 41 && kMotionBlurSamples == 44 && kMotionBlurGain == 45 &&
                  kGravity == 72 && kWorldScale == 73,
              "the render settings' preset keys stand for these parameter indices");

} // namespace

QuorvaleMainEffectPresetHandler::QuorvaleMainEffectPresetHandler(AEGP_EffectRefH effectRef,
                                                                 const SPBasicSuite* basicSuite)
    : PresetEffectHandler(effectRef, basicSuite) {
    AddParamData(kMotionBlurOn, "masterEffect_motionBlurState", nullptr);
    AddParamData(kEnvironmentLayer, "masterEffect_environment_layer", new LayerDataHandler);
    AddParamData(kMotionBlurShutter, "masterEffect_motionBlurShutter", nullptr);
    AddParamData(kMotionBlurGain, "masterEffect_motionBlurGain", nullptr);
    AddParamData(kMotionBlurSamples, "masterEffect_motionBlurCopies", nullptr);
    AddParamData(kAmbientOcclusionOn, "masterEffect_ao_enabled", nullptr);
    AddParamData(kGravity, "masterEffect_physics_gravity", nullptr);
    AddParamData(kWorldScale, "masterEffect_world_scale", nullptr);
}
