// The particle controls' own parameters (indices 7 to 77, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kParticleParamIdShape = 100;
inline constexpr A_long kParticleParamIdLifeSeconds = 101;
inline constexpr A_long kParticleParamIdLifeRandom = 102;
inline constexpr A_long kParticleParamIdParticlePropertiesGroup = 103;
inline constexpr A_long kParticleParamIdSizePixels = 104;
inline constexpr A_long kParticleParamIdSizeYPixels = 105;
inline constexpr A_long kParticleParamIdSizeRandom = 106;
inline constexpr A_long kParticleParamIdUseTextureRatio = 153;
inline constexpr A_long kParticleParamIdIgnorePerspective = 160;
inline constexpr A_long kParticleParamIdParticleOpacity = 107;
inline constexpr A_long kParticleParamIdOpacityRandom = 108;
inline constexpr A_long kParticleParamIdColorType = 116;
inline constexpr A_long kParticleParamIdColor = 110;
inline constexpr A_long kParticleParamIdColorGradient = 111;
inline constexpr A_long kParticleParamIdColorUse = 109;
inline constexpr A_long kParticleParamIdParticleFeather = 118;
inline constexpr A_long kParticleParamIdTransferMode = 119;
inline constexpr A_long kParticleParamIdUpAxis = 169;
inline constexpr A_long kParticleParamIdParticlePropertiesEnd = 112;
inline constexpr A_long kParticleParamIdOverLifeGroup = 113;
inline constexpr A_long kParticleParamIdOverLifeSize = 114;
inline constexpr A_long kParticleParamIdOverLifeOpacity = 115;
inline constexpr A_long kParticleParamIdOverLifeEnd = 117;
inline constexpr A_long kParticleParamIdRotationPropertiesGroup = 120;
inline constexpr A_long kParticleParamIdOrientTo = 121;
inline constexpr A_long kParticleParamIdStartingWith = 162;
inline constexpr A_long kParticleParamIdAngleX = 122;
inline constexpr A_long kParticleParamIdAngleY = 123;
inline constexpr A_long kParticleParamIdAngleZ = 124;
inline constexpr A_long kParticleParamIdAngleRandom = 125;
inline constexpr A_long kParticleParamIdSpeedX = 126;
inline constexpr A_long kParticleParamIdSpeedY = 127;
inline constexpr A_long kParticleParamIdSpeedZ = 128;
inline constexpr A_long kParticleParamIdRotationSpeedRandom = 129;
inline constexpr A_long kParticleParamIdRotationOverLife = 159;
inline constexpr A_long kParticleParamIdAnchorXPercent = 166;
inline constexpr A_long kParticleParamIdAnchorYPercent = 167;
inline constexpr A_long kParticleParamIdLimitTo2D = 165;
inline constexpr A_long kParticleParamIdRotationPropertiesEnd = 130;
inline constexpr A_long kParticleParamIdTextureGroup = 131;
inline constexpr A_long kParticleParamIdLayer = 132;
inline constexpr A_long kParticleParamIdDarkSide = 133;
inline constexpr A_long kParticleParamIdTextureTimeSample = 134;
inline constexpr A_long kParticleParamIdTextureColorUse = 170;
inline constexpr A_long kParticleParamIdTextureEnd = 135;
inline constexpr A_long kParticleParamIdPathPropertiesGroup = 136;
inline constexpr A_long kParticleParamIdOffset = 161;
inline constexpr A_long kParticleParamIdPathColor = 137;
inline constexpr A_long kParticleParamIdColorMixPathLife = 138;
inline constexpr A_long kParticleParamIdPathSize = 139;
inline constexpr A_long kParticleParamIdPathOpacity = 140;
inline constexpr A_long kParticleParamIdPathPropertiesEnd = 141;
inline constexpr A_long kParticleParamIdShadowPropertiesGroup = 142;
inline constexpr A_long kParticleParamIdOnOff = 144;
inline constexpr A_long kParticleParamIdLightsStartingWith = 145;
inline constexpr A_long kParticleParamIdShadowSize = 146;
inline constexpr A_long kParticleParamIdBlur = 147;
inline constexpr A_long kParticleParamIdDistance = 148;
inline constexpr A_long kParticleParamIdShadowOpacity = 149;
inline constexpr A_long kParticleParamIdFrontOpacity = 150;
inline constexpr A_long kParticleParamIdShadowColor = 151;
inline constexpr A_long kParticleParamIdPreserveTransparency = 143;
inline constexpr A_long kParticleParamIdShadowsOnly = 168;
inline constexpr A_long kParticleParamIdShadowPropertiesEnd = 152;
inline constexpr A_long kParticleParamIdCloudPropertiesGroup = 154;
inline constexpr A_long kParticleParamIdCircles = 155;
inline constexpr A_long kParticleParamIdAspect = 156;
inline constexpr A_long kParticleParamIdDensity = 157;
inline constexpr A_long kParticleParamIdCloudPropertiesEnd = 158;
inline constexpr A_long kParticleParamIdShiftSeed = 163;
inline constexpr A_long kParticleParamIdBirthChance = 164;

namespace particle_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    Popup(kParticleParamIdShape, "Shape:", 6, 1, "Circle|Rectangle|Cloud|Texture|Face|Model", S | T),
    FloatSlider(kParticleParamIdLifeSeconds, "Life (Seconds)", 0, 2000, 0, 20, 2, 3, S),
    FloatSlider(kParticleParamIdLifeRandom, "Life Random", 0, 100, 0, 100, 0, 0, S),
    GroupStart(kParticleParamIdParticlePropertiesGroup, "Particle Properties", U),
    FloatSlider(kParticleParamIdSizePixels, "Size (Pixels)", 0, 5000, 0, 100, 10, 0, S),
    FloatSlider(kParticleParamIdSizeYPixels, "Size Y (Pixels)", 0, 5000, 0, 100, 10, 0, S),
    FloatSlider(kParticleParamIdSizeRandom, "Size Random", 0, 100, 0, 100, 0, 0, S),
    Checkbox(kParticleParamIdUseTextureRatio, "Use Texture Ratio", true, T),
    Checkbox(kParticleParamIdIgnorePerspective, "Ignore Perspective", false, T),
    FloatSlider(kParticleParamIdParticleOpacity, "Opacity", 0, 100, 0, 100, 100, 0, S),
    FloatSlider(kParticleParamIdOpacityRandom, "Opacity Random", 0, 100, 0, 100, 0, 0, S),
    Popup(kParticleParamIdColorType, "Particle Color:", 7, 1, "Solid Color|Color Over Life|Random From Gradient|Loop From Gradient|Color Over Path|Mix Life And Path|From Source", S | T),
    Color(kParticleParamIdColor, "Color", 255, 255, 255, 255, S),
    Arb(kParticleParamIdColorGradient, "Color Gradient", ControlsArbKind::colorGraph, T | U),
    Popup(kParticleParamIdColorUse, "Color Use:", 5, 1, "Size|Speed|Angle|Color", S | T),
    FloatSlider(kParticleParamIdParticleFeather, "Particle Feather", 0, 100, 0, 100, 0, 0, S),
    Popup(kParticleParamIdTransferMode, "Transfer Mode:", 6, 1, "Normal|Add|Screen|Stencil", S | T),
    Popup(kParticleParamIdUpAxis, "Up Axis:", 3, 3, "X|Y|Z", S | T),
    GroupEnd(kParticleParamIdParticlePropertiesEnd),
    GroupStart(kParticleParamIdOverLifeGroup, "Over Life", U),
    Arb(kParticleParamIdOverLifeSize, "Size", ControlsArbKind::lineGraph, T | U),
    Arb(kParticleParamIdOverLifeOpacity, "Opacity", ControlsArbKind::lineGraph, T | U),
    GroupEnd(kParticleParamIdOverLifeEnd),
    GroupStart(kParticleParamIdRotationPropertiesGroup, "Rotation Properties", U),
    Popup(kParticleParamIdOrientTo, "Orient To:", 7, 1, "Nothing|Motion|Light|Null|Emitter|Motion (Particle)|Normal", S | T),
    Arb(kParticleParamIdStartingWith, "Starting With", ControlsArbKind::text, T | U),
    Angle(kParticleParamIdAngleX, "Angle X", S | U),
    Angle(kParticleParamIdAngleY, "Angle Y", S | U),
    Angle(kParticleParamIdAngleZ, "Angle Z", S | U),
    FloatSlider(kParticleParamIdAngleRandom, "Angle Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kParticleParamIdSpeedX, "Speed X", -1000, 1000, -1000, 1000, 0, 0, S),
    FloatSlider(kParticleParamIdSpeedY, "Speed Y", -1000, 1000, -1000, 1000, 0, 0, S),
    FloatSlider(kParticleParamIdSpeedZ, "Speed Z", -1000, 1000, -1000, 1000, 0, 0, S),
    FloatSlider(kParticleParamIdRotationSpeedRandom, "Rotation Speed Random", 0, 100, 0, 100, 0, 0, S),
    Arb(kParticleParamIdRotationOverLife, "Rotation Over Life", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kParticleParamIdAnchorXPercent, "Anchor X (Percent)", 0, 100, 0, 100, 50, 0, S),
    FloatSlider(kParticleParamIdAnchorYPercent, "Anchor Y (Precent)", 0, 100, 0, 100, 50, 0, S),
    Checkbox(kParticleParamIdLimitTo2D, "Limit To 2D", false, T),
    GroupEnd(kParticleParamIdRotationPropertiesEnd),
    GroupStart(kParticleParamIdTextureGroup, "Texture", U),
    Layer(kParticleParamIdLayer, "Layer"),
    Layer(kParticleParamIdDarkSide, "Dark Side"),
    Popup(kParticleParamIdTextureTimeSample, "Texture Time Sample:", 8, 1, "Current Time|Play Once|Loop|Stretch|Random Still Frame|Random Once|Random Loop|Freeze Frame|", S | T),
    Popup(kParticleParamIdTextureColorUse, "Texture Color Use:", 3, 1, "Default|Alpha|Lightness", S | T),
    GroupEnd(kParticleParamIdTextureEnd),
    GroupStart(kParticleParamIdPathPropertiesGroup, "Path Properties", U),
    FloatSlider(kParticleParamIdOffset, "Offset", -100, 100, -10, 10, 0, 1, S),
    Arb(kParticleParamIdPathColor, "Color", ControlsArbKind::colorGraph, T),
    Arb(kParticleParamIdColorMixPathLife, "Color mix Path/Life", ControlsArbKind::lineGraph, T | U),
    Arb(kParticleParamIdPathSize, "Size", ControlsArbKind::lineGraph, T),
    Arb(kParticleParamIdPathOpacity, "Opacity", ControlsArbKind::lineGraph, T),
    GroupEnd(kParticleParamIdPathPropertiesEnd),
    GroupStart(kParticleParamIdShadowPropertiesGroup, "Shadow Properties", U),
    Checkbox(kParticleParamIdOnOff, "On/Off", false, S | T),
    Arb(kParticleParamIdLightsStartingWith, "Lights Starting With", ControlsArbKind::text, T | U),
    FloatSlider(kParticleParamIdShadowSize, "Size", 0, 1000, 0, 100, 150, 0, S),
    FloatSlider(kParticleParamIdBlur, "Blur", 0, 100, 0, 100, 100, 0, S),
    FloatSlider(kParticleParamIdDistance, "Distance", 0, 1000, 0, 100, 0, 0, S),
    FloatSlider(kParticleParamIdShadowOpacity, "Opacity", 0, 100, 0, 100, 50, 0, S),
    FloatSlider(kParticleParamIdFrontOpacity, "Front Opacity", 0, 100, 0, 100, 20, 0, S),
    Color(kParticleParamIdShadowColor, "Color", 0, 0, 0, 255, S),
    Checkbox(kParticleParamIdPreserveTransparency, "Preserve Transparency", true, T),
    Checkbox(kParticleParamIdShadowsOnly, "Shadows Only", false, T),
    GroupEnd(kParticleParamIdShadowPropertiesEnd),
    GroupStart(kParticleParamIdCloudPropertiesGroup, "Cloud Properties", U),
    FloatSlider(kParticleParamIdCircles, "Circles", 0, 100, 0, 100, 10, 0, S | T),
    FloatSlider(kParticleParamIdAspect, "Aspect", 0, 1000, 0, 200, 150, 0, S | T),
    FloatSlider(kParticleParamIdDensity, "Density", 0, 1000, 0, 200, 66, 0, S | T),
    GroupEnd(kParticleParamIdCloudPropertiesEnd),
    FloatSlider(kParticleParamIdShiftSeed, "Shift Seed", 0, 100000, 0, 1000, 0, 0, S | T),
    FloatSlider(kParticleParamIdBirthChance, "Birth Chance", 0, 100, 0, 100, 100, 0, S | T),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_particle_1";
inline constexpr A_long kParamCount = 78;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace particle_controls

// The host index of the particle row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex ParticleParamIndex(A_long id) {
    return ControlsRowIndex(particle_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kParticleParamShape = ParticleParamIndex(kParticleParamIdShape);
inline constexpr PF_ParamIndex kParticleParamLifeSeconds = ParticleParamIndex(kParticleParamIdLifeSeconds);
inline constexpr PF_ParamIndex kParticleParamLifeRandom = ParticleParamIndex(kParticleParamIdLifeRandom);
inline constexpr PF_ParamIndex kParticleParamParticlePropertiesGroup = ParticleParamIndex(kParticleParamIdParticlePropertiesGroup);
inline constexpr PF_ParamIndex kParticleParamSizePixels = ParticleParamIndex(kParticleParamIdSizePixels);
inline constexpr PF_ParamIndex kParticleParamSizeYPixels = ParticleParamIndex(kParticleParamIdSizeYPixels);
inline constexpr PF_ParamIndex kParticleParamSizeRandom = ParticleParamIndex(kParticleParamIdSizeRandom);
inline constexpr PF_ParamIndex kParticleParamUseTextureRatio = ParticleParamIndex(kParticleParamIdUseTextureRatio);
inline constexpr PF_ParamIndex kParticleParamIgnorePerspective = ParticleParamIndex(kParticleParamIdIgnorePerspective);
inline constexpr PF_ParamIndex kParticleParamParticleOpacity = ParticleParamIndex(kParticleParamIdParticleOpacity);
inline constexpr PF_ParamIndex kParticleParamOpacityRandom = ParticleParamIndex(kParticleParamIdOpacityRandom);
inline constexpr PF_ParamIndex kParticleParamColorType = ParticleParamIndex(kParticleParamIdColorType);
inline constexpr PF_ParamIndex kParticleParamColor = ParticleParamIndex(kParticleParamIdColor);
inline constexpr PF_ParamIndex kParticleParamColorGradient = ParticleParamIndex(kParticleParamIdColorGradient);
inline constexpr PF_ParamIndex kParticleParamColorUse = ParticleParamIndex(kParticleParamIdColorUse);
inline constexpr PF_ParamIndex kParticleParamParticleFeather = ParticleParamIndex(kParticleParamIdParticleFeather);
inline constexpr PF_ParamIndex kParticleParamTransferMode = ParticleParamIndex(kParticleParamIdTransferMode);
inline constexpr PF_ParamIndex kParticleParamUpAxis = ParticleParamIndex(kParticleParamIdUpAxis);
inline constexpr PF_ParamIndex kParticleParamParticlePropertiesEnd = ParticleParamIndex(kParticleParamIdParticlePropertiesEnd);
inline constexpr PF_ParamIndex kParticleParamOverLifeGroup = ParticleParamIndex(kParticleParamIdOverLifeGroup);
inline constexpr PF_ParamIndex kParticleParamOverLifeSize = ParticleParamIndex(kParticleParamIdOverLifeSize);
inline constexpr PF_ParamIndex kParticleParamOverLifeOpacity = ParticleParamIndex(kParticleParamIdOverLifeOpacity);
inline constexpr PF_ParamIndex kParticleParamOverLifeEnd = ParticleParamIndex(kParticleParamIdOverLifeEnd);
inline constexpr PF_ParamIndex kParticleParamRotationPropertiesGroup = ParticleParamIndex(kParticleParamIdRotationPropertiesGroup);
inline constexpr PF_ParamIndex kParticleParamOrientTo = ParticleParamIndex(kParticleParamIdOrientTo);
inline constexpr PF_ParamIndex kParticleParamStartingWith = ParticleParamIndex(kParticleParamIdStartingWith);
inline constexpr PF_ParamIndex kParticleParamAngleX = ParticleParamIndex(kParticleParamIdAngleX);
inline constexpr PF_ParamIndex kParticleParamAngleY = ParticleParamIndex(kParticleParamIdAngleY);
inline constexpr PF_ParamIndex kParticleParamAngleZ = ParticleParamIndex(kParticleParamIdAngleZ);
inline constexpr PF_ParamIndex kParticleParamAngleRandom = ParticleParamIndex(kParticleParamIdAngleRandom);
inline constexpr PF_ParamIndex kParticleParamSpeedX = ParticleParamIndex(kParticleParamIdSpeedX);
inline constexpr PF_ParamIndex kParticleParamSpeedY = ParticleParamIndex(kParticleParamIdSpeedY);
inline constexpr PF_ParamIndex kParticleParamSpeedZ = ParticleParamIndex(kParticleParamIdSpeedZ);
inline constexpr PF_ParamIndex kParticleParamRotationSpeedRandom = ParticleParamIndex(kParticleParamIdRotationSpeedRandom);
inline constexpr PF_ParamIndex kParticleParamRotationOverLife = ParticleParamIndex(kParticleParamIdRotationOverLife);
inline constexpr PF_ParamIndex kParticleParamAnchorXPercent = ParticleParamIndex(kParticleParamIdAnchorXPercent);
inline constexpr PF_ParamIndex kParticleParamAnchorYPercent = ParticleParamIndex(kParticleParamIdAnchorYPercent);
inline constexpr PF_ParamIndex kParticleParamLimitTo2D = ParticleParamIndex(kParticleParamIdLimitTo2D);
inline constexpr PF_ParamIndex kParticleParamRotationPropertiesEnd = ParticleParamIndex(kParticleParamIdRotationPropertiesEnd);
inline constexpr PF_ParamIndex kParticleParamTextureGroup = ParticleParamIndex(kParticleParamIdTextureGroup);
inline constexpr PF_ParamIndex kParticleParamLayer = ParticleParamIndex(kParticleParamIdLayer);
inline constexpr PF_ParamIndex kParticleParamDarkSide = ParticleParamIndex(kParticleParamIdDarkSide);
inline constexpr PF_ParamIndex kParticleParamTextureTimeSample = ParticleParamIndex(kParticleParamIdTextureTimeSample);
inline constexpr PF_ParamIndex kParticleParamTextureColorUse = ParticleParamIndex(kParticleParamIdTextureColorUse);
inline constexpr PF_ParamIndex kParticleParamTextureEnd = ParticleParamIndex(kParticleParamIdTextureEnd);
inline constexpr PF_ParamIndex kParticleParamPathPropertiesGroup = ParticleParamIndex(kParticleParamIdPathPropertiesGroup);
inline constexpr PF_ParamIndex kParticleParamOffset = ParticleParamIndex(kParticleParamIdOffset);
inline constexpr PF_ParamIndex kParticleParamPathColor = ParticleParamIndex(kParticleParamIdPathColor);
inline constexpr PF_ParamIndex kParticleParamColorMixPathLife = ParticleParamIndex(kParticleParamIdColorMixPathLife);
inline constexpr PF_ParamIndex kParticleParamPathSize = ParticleParamIndex(kParticleParamIdPathSize);
inline constexpr PF_ParamIndex kParticleParamPathOpacity = ParticleParamIndex(kParticleParamIdPathOpacity);
inline constexpr PF_ParamIndex kParticleParamPathPropertiesEnd = ParticleParamIndex(kParticleParamIdPathPropertiesEnd);
inline constexpr PF_ParamIndex kParticleParamShadowPropertiesGroup = ParticleParamIndex(kParticleParamIdShadowPropertiesGroup);
inline constexpr PF_ParamIndex kParticleParamOnOff = ParticleParamIndex(kParticleParamIdOnOff);
inline constexpr PF_ParamIndex kParticleParamLightsStartingWith = ParticleParamIndex(kParticleParamIdLightsStartingWith);
inline constexpr PF_ParamIndex kParticleParamShadowSize = ParticleParamIndex(kParticleParamIdShadowSize);
inline constexpr PF_ParamIndex kParticleParamBlur = ParticleParamIndex(kParticleParamIdBlur);
inline constexpr PF_ParamIndex kParticleParamDistance = ParticleParamIndex(kParticleParamIdDistance);
inline constexpr PF_ParamIndex kParticleParamShadowOpacity = ParticleParamIndex(kParticleParamIdShadowOpacity);
inline constexpr PF_ParamIndex kParticleParamFrontOpacity = ParticleParamIndex(kParticleParamIdFrontOpacity);
inline constexpr PF_ParamIndex kParticleParamShadowColor = ParticleParamIndex(kParticleParamIdShadowColor);
inline constexpr PF_ParamIndex kParticleParamPreserveTransparency = ParticleParamIndex(kParticleParamIdPreserveTransparency);
inline constexpr PF_ParamIndex kParticleParamShadowsOnly = ParticleParamIndex(kParticleParamIdShadowsOnly);
inline constexpr PF_ParamIndex kParticleParamShadowPropertiesEnd = ParticleParamIndex(kParticleParamIdShadowPropertiesEnd);
inline constexpr PF_ParamIndex kParticleParamCloudPropertiesGroup = ParticleParamIndex(kParticleParamIdCloudPropertiesGroup);
inline constexpr PF_ParamIndex kParticleParamCircles = ParticleParamIndex(kParticleParamIdCircles);
inline constexpr PF_ParamIndex kParticleParamAspect = ParticleParamIndex(kParticleParamIdAspect);
inline constexpr PF_ParamIndex kParticleParamDensity = ParticleParamIndex(kParticleParamIdDensity);
inline constexpr PF_ParamIndex kParticleParamCloudPropertiesEnd = ParticleParamIndex(kParticleParamIdCloudPropertiesEnd);
inline constexpr PF_ParamIndex kParticleParamShiftSeed = ParticleParamIndex(kParticleParamIdShiftSeed);
inline constexpr PF_ParamIndex kParticleParamBirthChance = ParticleParamIndex(kParticleParamIdBirthChance);
// clang-format on
