// The physics forces controls' own parameters (indices 7 to 46, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kPhysForcesParamIdType = 100;
inline constexpr A_long kPhysForcesParamIdOriginUse = 116;
inline constexpr A_long kPhysForcesParamIdSphereAffect = 108;
inline constexpr A_long kPhysForcesParamIdOriginXY = 105;
inline constexpr A_long kPhysForcesParamIdOriginZ = 106;
inline constexpr A_long kPhysForcesParamIdStartingWith = 115;
inline constexpr A_long kPhysForcesParamIdRandomize = 104;
inline constexpr A_long kPhysForcesParamIdAmount = 107;
inline constexpr A_long kPhysForcesParamIdSwirl = 117;
inline constexpr A_long kPhysForcesParamIdRotationAxis = 118;
inline constexpr A_long kPhysForcesParamIdAffectOverLife = 137;
inline constexpr A_long kPhysForcesParamIdSphereSize = 109;
inline constexpr A_long kPhysForcesParamIdVelocityX = 101;
inline constexpr A_long kPhysForcesParamIdVelocityY = 102;
inline constexpr A_long kPhysForcesParamIdVelocityZ = 103;
inline constexpr A_long kPhysForcesParamIdAngularVelocityX = 143;
inline constexpr A_long kPhysForcesParamIdAngularVelocityY = 144;
inline constexpr A_long kPhysForcesParamIdAngularVelocityZ = 145;
inline constexpr A_long kPhysForcesParamIdNoiseType = 138;
inline constexpr A_long kPhysForcesParamIdTurbulenceType = 119;
inline constexpr A_long kPhysForcesParamIdChooseAxis = 133;
inline constexpr A_long kPhysForcesParamIdTurbulenceAffect = 134;
inline constexpr A_long kPhysForcesParamIdTurbulenceOriginXY = 121;
inline constexpr A_long kPhysForcesParamIdTurbulenceOriginZ = 122;
inline constexpr A_long kPhysForcesParamIdTurbulenceAmount = 123;
inline constexpr A_long kPhysForcesParamIdNoiseScale = 124;
inline constexpr A_long kPhysForcesParamIdNoiseLevels = 127;
inline constexpr A_long kPhysForcesParamIdNoiseAmplitude = 126;
inline constexpr A_long kPhysForcesParamIdNoiseFrequency = 125;
inline constexpr A_long kPhysForcesParamIdNoiseSpeed = 128;
inline constexpr A_long kPhysForcesParamIdNoiseEvolution = 129;
inline constexpr A_long kPhysForcesParamIdNoiseOffsetX = 130;
inline constexpr A_long kPhysForcesParamIdNoiseOffsetY = 131;
inline constexpr A_long kPhysForcesParamIdNoiseOffsetZ = 132;
inline constexpr A_long kPhysForcesParamIdTurbulenceSphereSize = 135;
inline constexpr A_long kPhysForcesParamIdSphereFeather = 136;
inline constexpr A_long kPhysForcesParamIdSpeedAlongPath = 139;
inline constexpr A_long kPhysForcesParamIdSpeedRandom = 140;
inline constexpr A_long kPhysForcesParamIdMaxDelaySeconds = 141;
inline constexpr A_long kPhysForcesParamIdDelayRandom = 142;

namespace phys_forces_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    Popup(kPhysForcesParamIdType, "Type:", 4, 1, "Directional|Spherical|Noise|Path", S | T),
    Popup(kPhysForcesParamIdOriginUse, "Origin Use:", 2, 1, "Point|Light(s)", S | T),
    Popup(kPhysForcesParamIdSphereAffect, "Sphere Affect:", 2, 1, "Infinite|Sphere", S | T),
    Point(kPhysForcesParamIdOriginXY, "Origin XY", 50, 50, S),
    FloatSlider(kPhysForcesParamIdOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Arb(kPhysForcesParamIdStartingWith, "Starting With", ControlsArbKind::text, T | U),
    FloatSlider(kPhysForcesParamIdRandomize, "Randomize", 0, 100, 0, 100, 0, 1, S),
    FloatSlider(kPhysForcesParamIdAmount, "Amount", -10000, 10000, -100, 100, 0, 1, S),
    FloatSlider(kPhysForcesParamIdSwirl, "Swirl", -10000, 10000, -100, 100, 0, 1, S),
    Popup(kPhysForcesParamIdRotationAxis, "Rotation Axis:", 4, 1, "X|Y|Z", S | T),
    Arb(kPhysForcesParamIdAffectOverLife, "Affect Over Life", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kPhysForcesParamIdSphereSize, "Sphere size", 0, 10000, 0, 10000, 500, 0, S),
    FloatSlider(kPhysForcesParamIdVelocityX, "Velocity X", -10000, 10000, -100, 100, 0, 1, S),
    FloatSlider(kPhysForcesParamIdVelocityY, "Velocity Y", -10000, 10000, -100, 100, 0, 1, S),
    FloatSlider(kPhysForcesParamIdVelocityZ, "Velocity Z", -10000, 10000, -100, 100, 0, 1, S),
    FloatSlider(kPhysForcesParamIdAngularVelocityX, "Angular Velocity X", -1000, 1000, -1000, 1000, 0, 0, S),
    FloatSlider(kPhysForcesParamIdAngularVelocityY, "Angular Velocity Y", -1000, 1000, -1000, 1000, 0, 0, S),
    FloatSlider(kPhysForcesParamIdAngularVelocityZ, "Angular Velocity Z", -1000, 1000, -1000, 1000, 0, 0, S),
    Popup(kPhysForcesParamIdNoiseType, "Noise Type:", 2, 1, "Default|Flow", S | T),
    Popup(kPhysForcesParamIdTurbulenceType, "Turbulence Type:", 5, 1, "Normal|Spherical|Spherical 2|Axis|One Side", S | T),
    Popup(kPhysForcesParamIdChooseAxis, "Choose axis:", 4, 1, "Axis X|Axis Y|Axis Z|Normal", S | T),
    Popup(kPhysForcesParamIdTurbulenceAffect, "Turbulence affect:", 2, 1, "Infinite|Sphere", S | T),
    Point(kPhysForcesParamIdTurbulenceOriginXY, "Turbulence Origin XY", 0, 0, S),
    FloatSlider(kPhysForcesParamIdTurbulenceOriginZ, "Turbulence Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kPhysForcesParamIdTurbulenceAmount, "Amount", -10000, 10000, 0, 1000, 0, 0, S),
    FloatSlider(kPhysForcesParamIdNoiseScale, "Noise Scale", 0, 10000, 0, 1000, 100, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseLevels, "Noise Levels", 0, 100, 0, 10, 1, 0, S),
    FloatSlider(kPhysForcesParamIdNoiseAmplitude, "Noise Amplitude", 0, 1000, 0, 100, 50, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseFrequency, "Noise frequency", 0, 1000, 0, 100, 15, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseSpeed, "Noise Speed", -1000, 1000, -100, 100, 0, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseEvolution, "Noise Evolution", 0, 1000, 0, 10, 0, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseOffsetX, "Noise Offset X", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseOffsetY, "Noise Offset Y", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kPhysForcesParamIdNoiseOffsetZ, "Noise Offset Z", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kPhysForcesParamIdTurbulenceSphereSize, "Sphere size", 0, 10000, 0, 10000, 100, 0, S),
    FloatSlider(kPhysForcesParamIdSphereFeather, "Sphere Feather", 0, 100, 0, 100, 100, 0, S),
    FloatSlider(kPhysForcesParamIdSpeedAlongPath, "Speed Along Path", -50000, 50000, -1000, 1000, 100, 0, S),
    FloatSlider(kPhysForcesParamIdSpeedRandom, "Speed Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kPhysForcesParamIdMaxDelaySeconds, "Max Delay (Seconds)", 0, 1, 0, 1, 0.5, 2, S),
    FloatSlider(kPhysForcesParamIdDelayRandom, "Delay Random", 0, 100, 0, 100, 0, 0, S),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_phys_forces_1";
inline constexpr A_long kParamCount = 47;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace phys_forces_controls

// The host index of the physics forces row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex PhysForcesParamIndex(A_long id) {
    return ControlsRowIndex(phys_forces_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kPhysForcesParamType = PhysForcesParamIndex(kPhysForcesParamIdType);
inline constexpr PF_ParamIndex kPhysForcesParamOriginUse = PhysForcesParamIndex(kPhysForcesParamIdOriginUse);
inline constexpr PF_ParamIndex kPhysForcesParamSphereAffect = PhysForcesParamIndex(kPhysForcesParamIdSphereAffect);
inline constexpr PF_ParamIndex kPhysForcesParamOriginXY = PhysForcesParamIndex(kPhysForcesParamIdOriginXY);
inline constexpr PF_ParamIndex kPhysForcesParamOriginZ = PhysForcesParamIndex(kPhysForcesParamIdOriginZ);
inline constexpr PF_ParamIndex kPhysForcesParamStartingWith = PhysForcesParamIndex(kPhysForcesParamIdStartingWith);
inline constexpr PF_ParamIndex kPhysForcesParamRandomize = PhysForcesParamIndex(kPhysForcesParamIdRandomize);
inline constexpr PF_ParamIndex kPhysForcesParamAmount = PhysForcesParamIndex(kPhysForcesParamIdAmount);
inline constexpr PF_ParamIndex kPhysForcesParamSwirl = PhysForcesParamIndex(kPhysForcesParamIdSwirl);
inline constexpr PF_ParamIndex kPhysForcesParamRotationAxis = PhysForcesParamIndex(kPhysForcesParamIdRotationAxis);
inline constexpr PF_ParamIndex kPhysForcesParamAffectOverLife = PhysForcesParamIndex(kPhysForcesParamIdAffectOverLife);
inline constexpr PF_ParamIndex kPhysForcesParamSphereSize = PhysForcesParamIndex(kPhysForcesParamIdSphereSize);
inline constexpr PF_ParamIndex kPhysForcesParamVelocityX = PhysForcesParamIndex(kPhysForcesParamIdVelocityX);
inline constexpr PF_ParamIndex kPhysForcesParamVelocityY = PhysForcesParamIndex(kPhysForcesParamIdVelocityY);
inline constexpr PF_ParamIndex kPhysForcesParamVelocityZ = PhysForcesParamIndex(kPhysForcesParamIdVelocityZ);
inline constexpr PF_ParamIndex kPhysForcesParamAngularVelocityX = PhysForcesParamIndex(kPhysForcesParamIdAngularVelocityX);
inline constexpr PF_ParamIndex kPhysForcesParamAngularVelocityY = PhysForcesParamIndex(kPhysForcesParamIdAngularVelocityY);
inline constexpr PF_ParamIndex kPhysForcesParamAngularVelocityZ = PhysForcesParamIndex(kPhysForcesParamIdAngularVelocityZ);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseType = PhysForcesParamIndex(kPhysForcesParamIdNoiseType);
inline constexpr PF_ParamIndex kPhysForcesParamTurbulenceType = PhysForcesParamIndex(kPhysForcesParamIdTurbulenceType);
inline constexpr PF_ParamIndex kPhysForcesParamChooseAxis = PhysForcesParamIndex(kPhysForcesParamIdChooseAxis);
inline constexpr PF_ParamIndex kPhysForcesParamTurbulenceAffect = PhysForcesParamIndex(kPhysForcesParamIdTurbulenceAffect);
inline constexpr PF_ParamIndex kPhysForcesParamTurbulenceOriginXY = PhysForcesParamIndex(kPhysForcesParamIdTurbulenceOriginXY);
inline constexpr PF_ParamIndex kPhysForcesParamTurbulenceOriginZ = PhysForcesParamIndex(kPhysForcesParamIdTurbulenceOriginZ);
inline constexpr PF_ParamIndex kPhysForcesParamTurbulenceAmount = PhysForcesParamIndex(kPhysForcesParamIdTurbulenceAmount);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseScale = PhysForcesParamIndex(kPhysForcesParamIdNoiseScale);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseLevels = PhysForcesParamIndex(kPhysForcesParamIdNoiseLevels);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseAmplitude = PhysForcesParamIndex(kPhysForcesParamIdNoiseAmplitude);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseFrequency = PhysForcesParamIndex(kPhysForcesParamIdNoiseFrequency);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseSpeed = PhysForcesParamIndex(kPhysForcesParamIdNoiseSpeed);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseEvolution = PhysForcesParamIndex(kPhysForcesParamIdNoiseEvolution);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseOffsetX = PhysForcesParamIndex(kPhysForcesParamIdNoiseOffsetX);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseOffsetY = PhysForcesParamIndex(kPhysForcesParamIdNoiseOffsetY);
inline constexpr PF_ParamIndex kPhysForcesParamNoiseOffsetZ = PhysForcesParamIndex(kPhysForcesParamIdNoiseOffsetZ);
inline constexpr PF_ParamIndex kPhysForcesParamTurbulenceSphereSize = PhysForcesParamIndex(kPhysForcesParamIdTurbulenceSphereSize);
inline constexpr PF_ParamIndex kPhysForcesParamSphereFeather = PhysForcesParamIndex(kPhysForcesParamIdSphereFeather);
inline constexpr PF_ParamIndex kPhysForcesParamSpeedAlongPath = PhysForcesParamIndex(kPhysForcesParamIdSpeedAlongPath);
inline constexpr PF_ParamIndex kPhysForcesParamSpeedRandom = PhysForcesParamIndex(kPhysForcesParamIdSpeedRandom);
inline constexpr PF_ParamIndex kPhysForcesParamMaxDelaySeconds = PhysForcesParamIndex(kPhysForcesParamIdMaxDelaySeconds);
inline constexpr PF_ParamIndex kPhysForcesParamDelayRandom = PhysForcesParamIndex(kPhysForcesParamIdDelayRandom);
// clang-format on
