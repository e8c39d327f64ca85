// The model deform controls' own parameters (indices 7 to 59, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kModelDeformParamIdDeformType = 100;
inline constexpr A_long kModelDeformParamIdDeformAffect = 125;
inline constexpr A_long kModelDeformParamIdOriginXY = 101;
inline constexpr A_long kModelDeformParamIdOriginZ = 102;
inline constexpr A_long kModelDeformParamIdAmount = 107;
inline constexpr A_long kModelDeformParamIdDistortAmount = 109;
inline constexpr A_long kModelDeformParamIdMapsGroup = 116;
inline constexpr A_long kModelDeformParamIdSizeType = 120;
inline constexpr A_long kModelDeformParamIdLayer = 117;
inline constexpr A_long kModelDeformParamIdSampleQuality = 127;
inline constexpr A_long kModelDeformParamIdProject = 118;
inline constexpr A_long kModelDeformParamIdApplyAxis = 124;
inline constexpr A_long kModelDeformParamIdOffsetSamplePercent = 128;
inline constexpr A_long kModelDeformParamIdMapsEnd = 119;
inline constexpr A_long kModelDeformParamIdFieldPropertiesGroup = 113;
inline constexpr A_long kModelDeformParamIdSize = 103;
inline constexpr A_long kModelDeformParamIdSizeY = 104;
inline constexpr A_long kModelDeformParamIdSizeZ = 105;
inline constexpr A_long kModelDeformParamIdOrientX = 121;
inline constexpr A_long kModelDeformParamIdOrientY = 122;
inline constexpr A_long kModelDeformParamIdOrientZ = 123;
inline constexpr A_long kModelDeformParamIdAxis = 115;
inline constexpr A_long kModelDeformParamIdFeather = 112;
inline constexpr A_long kModelDeformParamIdEnclose = 106;
inline constexpr A_long kModelDeformParamIdFieldPropertiesEnd = 114;
inline constexpr A_long kModelDeformParamIdPosition = 108;
inline constexpr A_long kModelDeformParamIdTurbulenceType = 129;
inline constexpr A_long kModelDeformParamIdChooseAxis = 143;
inline constexpr A_long kModelDeformParamIdTurbulenceAffect = 144;
inline constexpr A_long kModelDeformParamIdTurbulenceOriginXY = 131;
inline constexpr A_long kModelDeformParamIdTurbulenceOriginZ = 132;
inline constexpr A_long kModelDeformParamIdPositionOffset = 133;
inline constexpr A_long kModelDeformParamIdNoiseScale = 134;
inline constexpr A_long kModelDeformParamIdNoiseLevels = 137;
inline constexpr A_long kModelDeformParamIdNoiseAmplitude = 136;
inline constexpr A_long kModelDeformParamIdNoiseFrequency = 135;
inline constexpr A_long kModelDeformParamIdNoiseSpeed = 138;
inline constexpr A_long kModelDeformParamIdNoiseEvolution = 139;
inline constexpr A_long kModelDeformParamIdNoiseOffsetX = 140;
inline constexpr A_long kModelDeformParamIdNoiseOffsetY = 141;
inline constexpr A_long kModelDeformParamIdNoiseOffsetZ = 142;
inline constexpr A_long kModelDeformParamIdNoiseIterations = 156;
inline constexpr A_long kModelDeformParamIdSphereSize = 145;
inline constexpr A_long kModelDeformParamIdSphereFeather = 146;
inline constexpr A_long kModelDeformParamIdPositionX = 147;
inline constexpr A_long kModelDeformParamIdPositionY = 148;
inline constexpr A_long kModelDeformParamIdPositionZ = 149;
inline constexpr A_long kModelDeformParamIdAngleX = 150;
inline constexpr A_long kModelDeformParamIdAngleY = 151;
inline constexpr A_long kModelDeformParamIdAngleZ = 152;
inline constexpr A_long kModelDeformParamIdScaleX = 153;
inline constexpr A_long kModelDeformParamIdScaleY = 154;
inline constexpr A_long kModelDeformParamIdScaleZ = 155;

namespace model_deform_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    Popup(kModelDeformParamIdDeformType, "Deform Type:", 7, 1, "Noise|Transform|Sphere|Bend|Stretch|Twist|Maps", S | T),
    Popup(kModelDeformParamIdDeformAffect, "Deform Affect:", 2, 1, "Infinite|Sphere", S | T),
    Point(kModelDeformParamIdOriginXY, "Origin XY", 0, 0, S),
    FloatSlider(kModelDeformParamIdOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kModelDeformParamIdAmount, "Amount", -100, 100, -100, 100, 100, 0, S),
    FloatSlider(kModelDeformParamIdDistortAmount, "Distort Amount", -1000, 1000, -100, 100, 0, 0, S),
    GroupStart(kModelDeformParamIdMapsGroup, "Maps", U),
    Popup(kModelDeformParamIdSizeType, "Size Type:", 2, 1, "From Model|Size XYZ", S | T),
    Layer(kModelDeformParamIdLayer, "Layer"),
    Popup(kModelDeformParamIdSampleQuality, "Sample Quality:", 2, 1, "Normal|High", S | T),
    Popup(kModelDeformParamIdProject, "Project:", 6, 6, "XY|XZ|YZ|XYZ|SPHERE|UV", S | T),
    Popup(kModelDeformParamIdApplyAxis, "Apply Axis:", 9, 9, "X|Y|Z|XY|XZ|YZ|XYZ|Sphere|Normal", S | T),
    FloatSlider(kModelDeformParamIdOffsetSamplePercent, "Offset Sample (Percent)", -100, 100, -100, 100, 0, 0, S),
    GroupEnd(kModelDeformParamIdMapsEnd),
    GroupStart(kModelDeformParamIdFieldPropertiesGroup, "Field Properties", U),
    FloatSlider(kModelDeformParamIdSize, "Size", 0, 10000, 0, 500, 250, 0, S),
    FloatSlider(kModelDeformParamIdSizeY, "Size Y", 0, 10000, 0, 500, 250, 0, S),
    FloatSlider(kModelDeformParamIdSizeZ, "Size Z", 0, 10000, 0, 500, 250, 0, S),
    Angle(kModelDeformParamIdOrientX, "Orient X", S | U),
    Angle(kModelDeformParamIdOrientY, "Orient Y", S | U),
    Angle(kModelDeformParamIdOrientZ, "Orient Z", S | U),
    Popup(kModelDeformParamIdAxis, "Axis:", 4, 3, "Axis X|Axis Y|Axis Z|Free", S | T),
    FloatSlider(kModelDeformParamIdFeather, "Feather", 0, 100, 0, 100, 100, 0, S),
    Checkbox(kModelDeformParamIdEnclose, "Enclose", false, T),
    GroupEnd(kModelDeformParamIdFieldPropertiesEnd),
    FloatSlider(kModelDeformParamIdPosition, "Position", 0, 10000, 0, 100, 100, 0, S),
    Popup(kModelDeformParamIdTurbulenceType, "Turbulence Type:", 5, 1, "Normal|Spherical|Spherical 2|Axis|One Side", S | T),
    Popup(kModelDeformParamIdChooseAxis, "Choose axis:", 4, 1, "Axis X|Axis Y|Axis Z|Normal", S | T),
    Popup(kModelDeformParamIdTurbulenceAffect, "Turbulence affect:", 2, 1, "Infinite|Sphere", S | T),
    Point(kModelDeformParamIdTurbulenceOriginXY, "Turbulence Origin XY", 0, 0, S),
    FloatSlider(kModelDeformParamIdTurbulenceOriginZ, "Turbulence Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kModelDeformParamIdPositionOffset, "Position offset", -10000, 10000, 0, 1000, 0, 0, S),
    FloatSlider(kModelDeformParamIdNoiseScale, "Noise Scale", 0, 10000, 0, 1000, 100, 1, S),
    FloatSlider(kModelDeformParamIdNoiseLevels, "Noise Levels", 0, 100, 0, 10, 1, 0, S),
    FloatSlider(kModelDeformParamIdNoiseAmplitude, "Noise Amplitude", 0, 1000, 0, 100, 50, 1, S),
    FloatSlider(kModelDeformParamIdNoiseFrequency, "Noise frequency", 0, 1000, 0, 100, 15, 1, S),
    FloatSlider(kModelDeformParamIdNoiseSpeed, "Noise Speed", -1000, 1000, -100, 100, 0, 1, S),
    FloatSlider(kModelDeformParamIdNoiseEvolution, "Noise Evolution", 0, 1000, 0, 10, 0, 1, S),
    FloatSlider(kModelDeformParamIdNoiseOffsetX, "Noise Offset X", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kModelDeformParamIdNoiseOffsetY, "Noise Offset Y", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kModelDeformParamIdNoiseOffsetZ, "Noise Offset Z", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kModelDeformParamIdNoiseIterations, "Noise Iterations", 1, 1000, 1, 100, 1, 0, S),
    FloatSlider(kModelDeformParamIdSphereSize, "Sphere size", 0, 10000, 0, 10000, 100, 0, S),
    FloatSlider(kModelDeformParamIdSphereFeather, "Sphere feather", 0, 100, 0, 100, 100, 0, S),
    FloatSlider(kModelDeformParamIdPositionX, "Position X", -50000, 50000, -1000, 1000, 0, 1, S),
    FloatSlider(kModelDeformParamIdPositionY, "Position Y", -50000, 50000, -1000, 1000, 0, 1, S),
    FloatSlider(kModelDeformParamIdPositionZ, "Position Z", -50000, 50000, -1000, 1000, 0, 1, S),
    Angle(kModelDeformParamIdAngleX, "Angle X", S | U),
    Angle(kModelDeformParamIdAngleY, "Angle Y", S | U),
    Angle(kModelDeformParamIdAngleZ, "Angle Z", S | U),
    FloatSlider(kModelDeformParamIdScaleX, "Scale X", -10000, 10000, -1000, 1000, 100, 1, S),
    FloatSlider(kModelDeformParamIdScaleY, "Scale Y", -10000, 10000, -1000, 1000, 100, 1, S),
    FloatSlider(kModelDeformParamIdScaleZ, "Scale Z", -10000, 10000, -1000, 1000, 100, 1, S),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_modeldeform_1";
inline constexpr A_long kParamCount = 60;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace model_deform_controls

// The host index of the model deform row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex ModelDeformParamIndex(A_long id) {
    return ControlsRowIndex(model_deform_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kModelDeformParamDeformType = ModelDeformParamIndex(kModelDeformParamIdDeformType);
inline constexpr PF_ParamIndex kModelDeformParamDeformAffect = ModelDeformParamIndex(kModelDeformParamIdDeformAffect);
inline constexpr PF_ParamIndex kModelDeformParamOriginXY = ModelDeformParamIndex(kModelDeformParamIdOriginXY);
inline constexpr PF_ParamIndex kModelDeformParamOriginZ = ModelDeformParamIndex(kModelDeformParamIdOriginZ);
inline constexpr PF_ParamIndex kModelDeformParamAmount = ModelDeformParamIndex(kModelDeformParamIdAmount);
inline constexpr PF_ParamIndex kModelDeformParamDistortAmount = ModelDeformParamIndex(kModelDeformParamIdDistortAmount);
inline constexpr PF_ParamIndex kModelDeformParamMapsGroup = ModelDeformParamIndex(kModelDeformParamIdMapsGroup);
inline constexpr PF_ParamIndex kModelDeformParamSizeType = ModelDeformParamIndex(kModelDeformParamIdSizeType);
inline constexpr PF_ParamIndex kModelDeformParamLayer = ModelDeformParamIndex(kModelDeformParamIdLayer);
inline constexpr PF_ParamIndex kModelDeformParamSampleQuality = ModelDeformParamIndex(kModelDeformParamIdSampleQuality);
inline constexpr PF_ParamIndex kModelDeformParamProject = ModelDeformParamIndex(kModelDeformParamIdProject);
inline constexpr PF_ParamIndex kModelDeformParamApplyAxis = ModelDeformParamIndex(kModelDeformParamIdApplyAxis);
inline constexpr PF_ParamIndex kModelDeformParamOffsetSamplePercent = ModelDeformParamIndex(kModelDeformParamIdOffsetSamplePercent);
inline constexpr PF_ParamIndex kModelDeformParamMapsEnd = ModelDeformParamIndex(kModelDeformParamIdMapsEnd);
inline constexpr PF_ParamIndex kModelDeformParamFieldPropertiesGroup = ModelDeformParamIndex(kModelDeformParamIdFieldPropertiesGroup);
inline constexpr PF_ParamIndex kModelDeformParamSize = ModelDeformParamIndex(kModelDeformParamIdSize);
inline constexpr PF_ParamIndex kModelDeformParamSizeY = ModelDeformParamIndex(kModelDeformParamIdSizeY);
inline constexpr PF_ParamIndex kModelDeformParamSizeZ = ModelDeformParamIndex(kModelDeformParamIdSizeZ);
inline constexpr PF_ParamIndex kModelDeformParamOrientX = ModelDeformParamIndex(kModelDeformParamIdOrientX);
inline constexpr PF_ParamIndex kModelDeformParamOrientY = ModelDeformParamIndex(kModelDeformParamIdOrientY);
inline constexpr PF_ParamIndex kModelDeformParamOrientZ = ModelDeformParamIndex(kModelDeformParamIdOrientZ);
inline constexpr PF_ParamIndex kModelDeformParamAxis = ModelDeformParamIndex(kModelDeformParamIdAxis);
inline constexpr PF_ParamIndex kModelDeformParamFeather = ModelDeformParamIndex(kModelDeformParamIdFeather);
inline constexpr PF_ParamIndex kModelDeformParamEnclose = ModelDeformParamIndex(kModelDeformParamIdEnclose);
inline constexpr PF_ParamIndex kModelDeformParamFieldPropertiesEnd = ModelDeformParamIndex(kModelDeformParamIdFieldPropertiesEnd);
inline constexpr PF_ParamIndex kModelDeformParamPosition = ModelDeformParamIndex(kModelDeformParamIdPosition);
inline constexpr PF_ParamIndex kModelDeformParamTurbulenceType = ModelDeformParamIndex(kModelDeformParamIdTurbulenceType);
inline constexpr PF_ParamIndex kModelDeformParamChooseAxis = ModelDeformParamIndex(kModelDeformParamIdChooseAxis);
inline constexpr PF_ParamIndex kModelDeformParamTurbulenceAffect = ModelDeformParamIndex(kModelDeformParamIdTurbulenceAffect);
inline constexpr PF_ParamIndex kModelDeformParamTurbulenceOriginXY = ModelDeformParamIndex(kModelDeformParamIdTurbulenceOriginXY);
inline constexpr PF_ParamIndex kModelDeformParamTurbulenceOriginZ = ModelDeformParamIndex(kModelDeformParamIdTurbulenceOriginZ);
inline constexpr PF_ParamIndex kModelDeformParamPositionOffset = ModelDeformParamIndex(kModelDeformParamIdPositionOffset);
inline constexpr PF_ParamIndex kModelDeformParamNoiseScale = ModelDeformParamIndex(kModelDeformParamIdNoiseScale);
inline constexpr PF_ParamIndex kModelDeformParamNoiseLevels = ModelDeformParamIndex(kModelDeformParamIdNoiseLevels);
inline constexpr PF_ParamIndex kModelDeformParamNoiseAmplitude = ModelDeformParamIndex(kModelDeformParamIdNoiseAmplitude);
inline constexpr PF_ParamIndex kModelDeformParamNoiseFrequency = ModelDeformParamIndex(kModelDeformParamIdNoiseFrequency);
inline constexpr PF_ParamIndex kModelDeformParamNoiseSpeed = ModelDeformParamIndex(kModelDeformParamIdNoiseSpeed);
inline constexpr PF_ParamIndex kModelDeformParamNoiseEvolution = ModelDeformParamIndex(kModelDeformParamIdNoiseEvolution);
inline constexpr PF_ParamIndex kModelDeformParamNoiseOffsetX = ModelDeformParamIndex(kModelDeformParamIdNoiseOffsetX);
inline constexpr PF_ParamIndex kModelDeformParamNoiseOffsetY = ModelDeformParamIndex(kModelDeformParamIdNoiseOffsetY);
inline constexpr PF_ParamIndex kModelDeformParamNoiseOffsetZ = ModelDeformParamIndex(kModelDeformParamIdNoiseOffsetZ);
inline constexpr PF_ParamIndex kModelDeformParamNoiseIterations = ModelDeformParamIndex(kModelDeformParamIdNoiseIterations);
inline constexpr PF_ParamIndex kModelDeformParamSphereSize = ModelDeformParamIndex(kModelDeformParamIdSphereSize);
inline constexpr PF_ParamIndex kModelDeformParamSphereFeather = ModelDeformParamIndex(kModelDeformParamIdSphereFeather);
inline constexpr PF_ParamIndex kModelDeformParamPositionX = ModelDeformParamIndex(kModelDeformParamIdPositionX);
inline constexpr PF_ParamIndex kModelDeformParamPositionY = ModelDeformParamIndex(kModelDeformParamIdPositionY);
inline constexpr PF_ParamIndex kModelDeformParamPositionZ = ModelDeformParamIndex(kModelDeformParamIdPositionZ);
inline constexpr PF_ParamIndex kModelDeformParamAngleX = ModelDeformParamIndex(kModelDeformParamIdAngleX);
inline constexpr PF_ParamIndex kModelDeformParamAngleY = ModelDeformParamIndex(kModelDeformParamIdAngleY);
inline constexpr PF_ParamIndex kModelDeformParamAngleZ = ModelDeformParamIndex(kModelDeformParamIdAngleZ);
inline constexpr PF_ParamIndex kModelDeformParamScaleX = ModelDeformParamIndex(kModelDeformParamIdScaleX);
inline constexpr PF_ParamIndex kModelDeformParamScaleY = ModelDeformParamIndex(kModelDeformParamIdScaleY);
inline constexpr PF_ParamIndex kModelDeformParamScaleZ = ModelDeformParamIndex(kModelDeformParamIdScaleZ);
// clang-format on
