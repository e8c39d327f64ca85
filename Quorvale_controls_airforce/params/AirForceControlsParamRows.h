// The air force controls' own parameters (indices 7 to 43, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kAirForceParamIdGravity = 100;
inline constexpr A_long kAirForceParamIdGravityRandom = 101;
inline constexpr A_long kAirForceParamIdWindAndSpinOverLife = 109;
inline constexpr A_long kAirForceParamIdWindX = 102;
inline constexpr A_long kAirForceParamIdWindY = 103;
inline constexpr A_long kAirForceParamIdWindZ = 104;
inline constexpr A_long kAirForceParamIdSpin = 107;
inline constexpr A_long kAirForceParamIdSpinFrequency = 110;
inline constexpr A_long kAirForceParamIdSpinResist = 111;
inline constexpr A_long kAirForceParamIdSpinDelaySeconds = 112;
inline constexpr A_long kAirForceParamIdAirDensity = 105;
inline constexpr A_long kAirForceParamIdAirDensityRotation = 106;
inline constexpr A_long kAirForceParamIdTurbulenceType = 113;
inline constexpr A_long kAirForceParamIdChooseAxis = 131;
inline constexpr A_long kAirForceParamIdTurbulenceAffect = 133;
inline constexpr A_long kAirForceParamIdAffectedProperties = 137;
inline constexpr A_long kAirForceParamIdTurbulenceRandomize = 114;
inline constexpr A_long kAirForceParamIdTurbulenceOriginXY = 115;
inline constexpr A_long kAirForceParamIdTurbulenceOriginZ = 116;
inline constexpr A_long kAirForceParamIdPositionOffset = 117;
inline constexpr A_long kAirForceParamIdScaleOffset = 118;
inline constexpr A_long kAirForceParamIdColorOffset = 119;
inline constexpr A_long kAirForceParamIdOpacityOffset = 132;
inline constexpr A_long kAirForceParamIdRotationOffset = 120;
inline constexpr A_long kAirForceParamIdTurbulenceOverLifePercent = 121;
inline constexpr A_long kAirForceParamIdNoiseScale = 122;
inline constexpr A_long kAirForceParamIdNoiseLevels = 125;
inline constexpr A_long kAirForceParamIdNoiseAmplitude = 124;
inline constexpr A_long kAirForceParamIdNoiseFrequency = 123;
inline constexpr A_long kAirForceParamIdFractalSpeed = 126;
inline constexpr A_long kAirForceParamIdFractalEvolution = 127;
inline constexpr A_long kAirForceParamIdFractalOffsetX = 128;
inline constexpr A_long kAirForceParamIdFractalOffsetY = 129;
inline constexpr A_long kAirForceParamIdFractalOffsetZ = 130;
inline constexpr A_long kAirForceParamIdSphereSize = 134;
inline constexpr A_long kAirForceParamIdSphereFeather = 135;
inline constexpr A_long kAirForceParamIdLayerSetUsage = 136;

namespace airforce_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    FloatSlider(kAirForceParamIdGravity, "Gravity", -1000, 1000, -100, 100, 0, 1, S),
    FloatSlider(kAirForceParamIdGravityRandom, "Gravity random", 0, 100, 0, 100, 0, 1, S),
    Arb(kAirForceParamIdWindAndSpinOverLife, "Wind and Spin Over Life", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kAirForceParamIdWindX, "Wind X", -20000, 20000, -1000, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdWindY, "Wind Y", -20000, 20000, -1000, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdWindZ, "Wind Z", -20000, 20000, -1000, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdSpin, "Spin", 0, 10000, 0, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdSpinFrequency, "Spin Frequency", 0, 10000, 0, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdSpinResist, "Spin resist", 0, 100, 0, 100, 0, 1, S),
    FloatSlider(kAirForceParamIdSpinDelaySeconds, "Spin Delay (Seconds)", 0, 100, 0, 10, 0, 1, S),
    FloatSlider(kAirForceParamIdAirDensity, "Air Density", 0, 10000, 0, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdAirDensityRotation, "Air Density Rotation", 0, 10000, 0, 1000, 0, 1, S),
    Popup(kAirForceParamIdTurbulenceType, "Turbulence Type:", 5, 1, "Normal|Spherical|Spherical 2|Axis|One Side", S | T),
    Popup(kAirForceParamIdChooseAxis, "Choose axis:", 4, 1, "Axis X|Axis Y|Axis Z|Normal", S | T),
    Popup(kAirForceParamIdTurbulenceAffect, "Turbulence affect:", 2, 1, "Infinite|Sphere", S | T),
    Popup(kAirForceParamIdAffectedProperties, "Affected Properties:", 2, 1, "All|Noise", S | T),
    FloatSlider(kAirForceParamIdTurbulenceRandomize, "Turbulence Randomize", 0, 100, 0, 100, 0, 0, S),
    Point(kAirForceParamIdTurbulenceOriginXY, "Turbulence Origin XY", 50, 50, S),
    FloatSlider(kAirForceParamIdTurbulenceOriginZ, "Turbulence Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kAirForceParamIdPositionOffset, "Position offset", -10000, 10000, 0, 1000, 0, 0, S),
    FloatSlider(kAirForceParamIdScaleOffset, "Scale offset", 0, 1000, 0, 100, 0, 0, S),
    FloatSlider(kAirForceParamIdColorOffset, "Color offset", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kAirForceParamIdOpacityOffset, "Opacity offset", 0, 1000, 0, 100, 0, 0, S),
    FloatSlider(kAirForceParamIdRotationOffset, "Rotation offset", 0, 10000, 0, 100, 0, 0, S),
    Arb(kAirForceParamIdTurbulenceOverLifePercent, "Turbulence Over Life (Percent)", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kAirForceParamIdNoiseScale, "Noise Scale", 0, 10000, 0, 1000, 100, 1, S),
    FloatSlider(kAirForceParamIdNoiseLevels, "Noise Levels", 0, 100, 0, 10, 3, 0, S),
    FloatSlider(kAirForceParamIdNoiseAmplitude, "Noise Amplitude", 0, 1000, 0, 100, 50, 1, S),
    FloatSlider(kAirForceParamIdNoiseFrequency, "Noise frequency", 0, 1000, 0, 100, 15, 1, S),
    FloatSlider(kAirForceParamIdFractalSpeed, "Fractal Speed", -1000, 1000, -100, 100, 0, 1, S),
    FloatSlider(kAirForceParamIdFractalEvolution, "Fractal Evolution", 0, 1000, 0, 10, 0, 1, S),
    FloatSlider(kAirForceParamIdFractalOffsetX, "Fractal Offset X", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdFractalOffsetY, "Fractal Offset Y", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdFractalOffsetZ, "Fractal Offset Z", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kAirForceParamIdSphereSize, "Sphere size", 0, 10000, 0, 10000, 100, 0, S),
    FloatSlider(kAirForceParamIdSphereFeather, "Sphere feather", 0, 100, 0, 100, 100, 0, S),
    Popup(kAirForceParamIdLayerSetUsage, "Layer Set Usage:", 12, 1, "Emitter|Particle|Obstruct|Collide", S | T, PF_PUI_NO_ECW_UI),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_air_1";
inline constexpr A_long kParamCount = 44;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace airforce_controls

// The host index of the air force row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex AirForceParamIndex(A_long id) {
    return ControlsRowIndex(airforce_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kAirForceParamGravity = AirForceParamIndex(kAirForceParamIdGravity);
inline constexpr PF_ParamIndex kAirForceParamGravityRandom = AirForceParamIndex(kAirForceParamIdGravityRandom);
inline constexpr PF_ParamIndex kAirForceParamWindAndSpinOverLife = AirForceParamIndex(kAirForceParamIdWindAndSpinOverLife);
inline constexpr PF_ParamIndex kAirForceParamWindX = AirForceParamIndex(kAirForceParamIdWindX);
inline constexpr PF_ParamIndex kAirForceParamWindY = AirForceParamIndex(kAirForceParamIdWindY);
inline constexpr PF_ParamIndex kAirForceParamWindZ = AirForceParamIndex(kAirForceParamIdWindZ);
inline constexpr PF_ParamIndex kAirForceParamSpin = AirForceParamIndex(kAirForceParamIdSpin);
inline constexpr PF_ParamIndex kAirForceParamSpinFrequency = AirForceParamIndex(kAirForceParamIdSpinFrequency);
inline constexpr PF_ParamIndex kAirForceParamSpinResist = AirForceParamIndex(kAirForceParamIdSpinResist);
inline constexpr PF_ParamIndex kAirForceParamSpinDelaySeconds = AirForceParamIndex(kAirForceParamIdSpinDelaySeconds);
inline constexpr PF_ParamIndex kAirForceParamAirDensity = AirForceParamIndex(kAirForceParamIdAirDensity);
inline constexpr PF_ParamIndex kAirForceParamAirDensityRotation = AirForceParamIndex(kAirForceParamIdAirDensityRotation);
inline constexpr PF_ParamIndex kAirForceParamTurbulenceType = AirForceParamIndex(kAirForceParamIdTurbulenceType);
inline constexpr PF_ParamIndex kAirForceParamChooseAxis = AirForceParamIndex(kAirForceParamIdChooseAxis);
inline constexpr PF_ParamIndex kAirForceParamTurbulenceAffect = AirForceParamIndex(kAirForceParamIdTurbulenceAffect);
inline constexpr PF_ParamIndex kAirForceParamAffectedProperties = AirForceParamIndex(kAirForceParamIdAffectedProperties);
inline constexpr PF_ParamIndex kAirForceParamTurbulenceRandomize = AirForceParamIndex(kAirForceParamIdTurbulenceRandomize);
inline constexpr PF_ParamIndex kAirForceParamTurbulenceOriginXY = AirForceParamIndex(kAirForceParamIdTurbulenceOriginXY);
inline constexpr PF_ParamIndex kAirForceParamTurbulenceOriginZ = AirForceParamIndex(kAirForceParamIdTurbulenceOriginZ);
inline constexpr PF_ParamIndex kAirForceParamPositionOffset = AirForceParamIndex(kAirForceParamIdPositionOffset);
inline constexpr PF_ParamIndex kAirForceParamScaleOffset = AirForceParamIndex(kAirForceParamIdScaleOffset);
inline constexpr PF_ParamIndex kAirForceParamColorOffset = AirForceParamIndex(kAirForceParamIdColorOffset);
inline constexpr PF_ParamIndex kAirForceParamOpacityOffset = AirForceParamIndex(kAirForceParamIdOpacityOffset);
inline constexpr PF_ParamIndex kAirForceParamRotationOffset = AirForceParamIndex(kAirForceParamIdRotationOffset);
inline constexpr PF_ParamIndex kAirForceParamTurbulenceOverLifePercent = AirForceParamIndex(kAirForceParamIdTurbulenceOverLifePercent);
inline constexpr PF_ParamIndex kAirForceParamNoiseScale = AirForceParamIndex(kAirForceParamIdNoiseScale);
inline constexpr PF_ParamIndex kAirForceParamNoiseLevels = AirForceParamIndex(kAirForceParamIdNoiseLevels);
inline constexpr PF_ParamIndex kAirForceParamNoiseAmplitude = AirForceParamIndex(kAirForceParamIdNoiseAmplitude);
inline constexpr PF_ParamIndex kAirForceParamNoiseFrequency = AirForceParamIndex(kAirForceParamIdNoiseFrequency);
inline constexpr PF_ParamIndex kAirForceParamFractalSpeed = AirForceParamIndex(kAirForceParamIdFractalSpeed);
inline constexpr PF_ParamIndex kAirForceParamFractalEvolution = AirForceParamIndex(kAirForceParamIdFractalEvolution);
inline constexpr PF_ParamIndex kAirForceParamFractalOffsetX = AirForceParamIndex(kAirForceParamIdFractalOffsetX);
inline constexpr PF_ParamIndex kAirForceParamFractalOffsetY = AirForceParamIndex(kAirForceParamIdFractalOffsetY);
inline constexpr PF_ParamIndex kAirForceParamFractalOffsetZ = AirForceParamIndex(kAirForceParamIdFractalOffsetZ);
inline constexpr PF_ParamIndex kAirForceParamSphereSize = AirForceParamIndex(kAirForceParamIdSphereSize);
inline constexpr PF_ParamIndex kAirForceParamSphereFeather = AirForceParamIndex(kAirForceParamIdSphereFeather);
inline constexpr PF_ParamIndex kAirForceParamLayerSetUsage = AirForceParamIndex(kAirForceParamIdLayerSetUsage);
// clang-format on
