// The emitter controls' own parameters (indices 7 to 90, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kEmitterParamIdType = 111;
inline constexpr A_long kEmitterParamIdEmitting = 112;
inline constexpr A_long kEmitterParamIdStartingWith = 113;
inline constexpr A_long kEmitterParamIdParticlesPerSecond = 114;
inline constexpr A_long kEmitterParamIdOriginXY = 118;
inline constexpr A_long kEmitterParamIdOriginZ = 119;
inline constexpr A_long kEmitterParamIdOriginTimeSample = 120;
inline constexpr A_long kEmitterParamIdSpeed = 126;
inline constexpr A_long kEmitterParamIdSpeedRandom = 128;
inline constexpr A_long kEmitterParamIdSpeedOverLife = 127;
inline constexpr A_long kEmitterParamIdInertia = 129;
inline constexpr A_long kEmitterParamIdSizeX = 115;
inline constexpr A_long kEmitterParamIdSizeY = 116;
inline constexpr A_long kEmitterParamIdSizeZ = 117;
inline constexpr A_long kEmitterParamIdAngleX = 123;
inline constexpr A_long kEmitterParamIdAngleY = 124;
inline constexpr A_long kEmitterParamIdAngleZ = 125;
inline constexpr A_long kEmitterParamIdDirection = 121;
inline constexpr A_long kEmitterParamIdOrientX = 171;
inline constexpr A_long kEmitterParamIdOrientY = 172;
inline constexpr A_long kEmitterParamIdOrientZ = 173;
inline constexpr A_long kEmitterParamIdDirectionSpan = 122;
inline constexpr A_long kEmitterParamIdAuxiliaryGroup = 106;
inline constexpr A_long kEmitterParamIdEmitChance = 100;
inline constexpr A_long kEmitterParamIdEmitLifeStart = 101;
inline constexpr A_long kEmitterParamIdEmitLifeEnd = 102;
inline constexpr A_long kEmitterParamIdInheritGroup = 108;
inline constexpr A_long kEmitterParamIdVelocityPercent = 103;
inline constexpr A_long kEmitterParamIdColorOverLifePercent = 104;
inline constexpr A_long kEmitterParamIdSizePercent = 105;
inline constexpr A_long kEmitterParamIdLifePercent = 110;
inline constexpr A_long kEmitterParamIdInheritEnd = 109;
inline constexpr A_long kEmitterParamIdAuxiliaryEnd = 107;
inline constexpr A_long kEmitterParamIdRingParticles = 143;
inline constexpr A_long kEmitterParamIdGridPropertiesGroup = 144;
inline constexpr A_long kEmitterParamIdGridType = 169;
inline constexpr A_long kEmitterParamIdGridX = 145;
inline constexpr A_long kEmitterParamIdGridY = 146;
inline constexpr A_long kEmitterParamIdGridZ = 147;
inline constexpr A_long kEmitterParamIdGridShiftX = 167;
inline constexpr A_long kEmitterParamIdGridShiftY = 168;
inline constexpr A_long kEmitterParamIdGridPropertiesEnd = 148;
inline constexpr A_long kEmitterParamIdPathPropertiesGroup = 149;
inline constexpr A_long kEmitterParamIdSplineSamples = 151;
inline constexpr A_long kEmitterParamIdTextMaskEmitType = 137;
inline constexpr A_long kEmitterParamIdPathSampleFrame = 135;
inline constexpr A_long kEmitterParamIdMapTo = 136;
inline constexpr A_long kEmitterParamIdPathOffset = 139;
inline constexpr A_long kEmitterParamIdPathTrim = 138;
inline constexpr A_long kEmitterParamIdPathTrimEnd = 170;
inline constexpr A_long kEmitterParamIdPathSubdividePixels = 140;
inline constexpr A_long kEmitterParamIdMoveWithEmitter = 141;
inline constexpr A_long kEmitterParamIdLayerPathOutTime = 150;
inline constexpr A_long kEmitterParamIdLayerPathRandomize = 152;
inline constexpr A_long kEmitterParamIdSpeedAlongPath = 175;
inline constexpr A_long kEmitterParamIdSpeedRandomness = 176;
inline constexpr A_long kEmitterParamIdPathPropertiesEnd = 153;
inline constexpr A_long kEmitterParamIdLayerPropertiesGroup = 131;
inline constexpr A_long kEmitterParamIdLayer = 132;
inline constexpr A_long kEmitterParamIdLayerTimeSample = 133;
inline constexpr A_long kEmitterParamIdTextureGets = 134;
inline constexpr A_long kEmitterParamIdLayerPropertiesEnd = 142;
inline constexpr A_long kEmitterParamIdObjectPropertiesGroup = 154;
inline constexpr A_long kEmitterParamIdFileName = 165;
inline constexpr A_long kEmitterParamIdEmitType = 155;
inline constexpr A_long kEmitterParamIdObjectOriginXY = 156;
inline constexpr A_long kEmitterParamIdObjectOriginZ = 157;
inline constexpr A_long kEmitterParamIdObjectAngleX = 158;
inline constexpr A_long kEmitterParamIdObjectAngleY = 159;
inline constexpr A_long kEmitterParamIdObjectAngleZ = 160;
inline constexpr A_long kEmitterParamIdSize = 161;
inline constexpr A_long kEmitterParamIdSubdivideBy = 177;
inline constexpr A_long kEmitterParamIdEdgesSubdivide = 162;
inline constexpr A_long kEmitterParamIdSurfaceDensity = 178;
inline constexpr A_long kEmitterParamIdCenter = 163;
inline constexpr A_long kEmitterParamIdFlipX = 181;
inline constexpr A_long kEmitterParamIdFlipY = 182;
inline constexpr A_long kEmitterParamIdFlipZ = 183;
inline constexpr A_long kEmitterParamIdNormalizeScale = 164;
inline constexpr A_long kEmitterParamIdLoadSequence = 174;
inline constexpr A_long kEmitterParamIdLoopSequence = 179;
inline constexpr A_long kEmitterParamIdOffsetSequenceFrames = 180;
inline constexpr A_long kEmitterParamIdObjectPropertiesEnd = 166;
inline constexpr A_long kEmitterParamIdRandomSeed = 130;

namespace emitter_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    Popup(kEmitterParamIdType, "Type:", 12, 1, "Point|Box|Sphere|Layer|Text / Mask|Grid|Light|Ring|Object|Spline|Layer Path", S | T),
    Popup(kEmitterParamIdEmitting, "Emitting:", 6, 1, "Default|Once|Sequence|Randomize", S | T),
    Arb(kEmitterParamIdStartingWith, "Starting With", ControlsArbKind::text, T | U),
    FloatSlider(kEmitterParamIdParticlesPerSecond, "Particles Per Second", 0, 10000000, 0, 1000, 100, 0, S),
    Point(kEmitterParamIdOriginXY, "Origin XY", 50, 50, S),
    FloatSlider(kEmitterParamIdOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Popup(kEmitterParamIdOriginTimeSample, "Origin Time Sample :", 3, 1, "Normal|X 10|Exact", S | T),
    FloatSlider(kEmitterParamIdSpeed, "Speed", -50000, 50000, -1000, 1000, 100, 0, S),
    FloatSlider(kEmitterParamIdSpeedRandom, "Speed Random", 0, 100, 0, 100, 0, 0, S),
    Arb(kEmitterParamIdSpeedOverLife, "Speed Over Life", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kEmitterParamIdInertia, "Inertia", -1000, 1000, -100, 100, 0, 0, S),
    FloatSlider(kEmitterParamIdSizeX, "Size X", 0, 50000, 0, 1000, 100, 0, S),
    FloatSlider(kEmitterParamIdSizeY, "Size Y", 0, 50000, 0, 1000, 100, 0, S),
    FloatSlider(kEmitterParamIdSizeZ, "Size Z", 0, 50000, 0, 1000, 100, 0, S),
    Angle(kEmitterParamIdAngleX, "Angle X", S | U),
    Angle(kEmitterParamIdAngleY, "Angle Y", S | U),
    Angle(kEmitterParamIdAngleZ, "Angle Z", S | U),
    Popup(kEmitterParamIdDirection, "Direction:", 5, 1, "Uniform|Directional|Bi-Directional|Outwards", S | T, PF_PUI_ECW_SEPARATOR),
    Angle(kEmitterParamIdOrientX, "Orient X", S | U),
    Angle(kEmitterParamIdOrientY, "Orient Y", S | U),
    Angle(kEmitterParamIdOrientZ, "Orient Z", S | U),
    FloatSlider(kEmitterParamIdDirectionSpan, "Direction Span", 0, 360, 0, 360, 60, 0, S),
    GroupStart(kEmitterParamIdAuxiliaryGroup, "Auxiliary", U),
    FloatSlider(kEmitterParamIdEmitChance, "Emit Chance", 0, 100, 0, 100, 100, 1, S),
    FloatSlider(kEmitterParamIdEmitLifeStart, "Emit Life Start", 0, 100, 0, 100, 0, 1, S),
    FloatSlider(kEmitterParamIdEmitLifeEnd, "Emit Life End", 0, 100, 0, 100, 100, 1, S),
    GroupStart(kEmitterParamIdInheritGroup, "Inherit", U),
    FloatSlider(kEmitterParamIdVelocityPercent, "Velocity (Percent)", -100, 100, -100, 100, 0, 1, S),
    Arb(kEmitterParamIdColorOverLifePercent, "Color Over Life (Percent)", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kEmitterParamIdSizePercent, "Size (Percent)", 0, 100, 0, 100, 0, 1, S),
    FloatSlider(kEmitterParamIdLifePercent, "Life (Percent)", 0, 100, 0, 100, 0, 1, S),
    GroupEnd(kEmitterParamIdInheritEnd),
    GroupEnd(kEmitterParamIdAuxiliaryEnd),
    FloatSlider(kEmitterParamIdRingParticles, "Ring Particles", 1, 3600, 1, 100, 36, 0, S | T),
    GroupStart(kEmitterParamIdGridPropertiesGroup, "Grid Properties", U),
    Popup(kEmitterParamIdGridType, "Grid type:", 2, 1, "Default|Sphere", S | T),
    FloatSlider(kEmitterParamIdGridX, "Grid X", 1, 50000, 1, 1000, 10, 0, S | T),
    FloatSlider(kEmitterParamIdGridY, "Grid Y", 1, 50000, 1, 1000, 10, 0, S | T),
    FloatSlider(kEmitterParamIdGridZ, "Grid Z", 1, 50000, 1, 1000, 5, 0, S | T),
    FloatSlider(kEmitterParamIdGridShiftX, "Grid Shift X", -10000, 10000, -1000, 1000, 0, 0, S | T),
    FloatSlider(kEmitterParamIdGridShiftY, "Grid Shift Y", -10000, 10000, -1000, 1000, 0, 0, S | T),
    GroupEnd(kEmitterParamIdGridPropertiesEnd),
    GroupStart(kEmitterParamIdPathPropertiesGroup, "Path Properties", U),
    FloatSlider(kEmitterParamIdSplineSamples, "Spline Samples", 0, 20000, 0, 1000, 100, 0, S | T),
    Popup(kEmitterParamIdTextMaskEmitType, "Text / Mask Emit Type:", 3, 1, "Volume|Edge|Edge Weighted ", S | T),
    FloatSlider(kEmitterParamIdPathSampleFrame, "Path Sample Frame", 0, 50000, 0, 1000, 0, 0, S | T),
    Arb(kEmitterParamIdMapTo, "Map To", ControlsArbKind::mapTo, T | U),
    FloatSlider(kEmitterParamIdPathOffset, "Path Offset", -100, 100, -10, 10, 0, 1, S),
    FloatSlider(kEmitterParamIdPathTrim, "Path Trim", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kEmitterParamIdPathTrimEnd, "Path Trim End", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kEmitterParamIdPathSubdividePixels, "Path Subdivide (Pixels)", 0.001, 10000, 0.001, 1000, 1, 1, S | T),
    Arb(kEmitterParamIdMoveWithEmitter, "Move With Emitter", ControlsArbKind::lineGraph, T | U),
    FloatSlider(kEmitterParamIdLayerPathOutTime, "Layer Path Out Time", 0, 100, 0, 100, 10, 0, S | T),
    FloatSlider(kEmitterParamIdLayerPathRandomize, "Layer Path Randomize", 0, 1, 0, 1, 0, 0, S | T),
    FloatSlider(kEmitterParamIdSpeedAlongPath, "Speed Along Path", -1000, 1000, -1000, 1000, 0, 0, S),
    FloatSlider(kEmitterParamIdSpeedRandomness, "Speed Randomness", 0, 100, 0, 100, 0, 0, S),
    GroupEnd(kEmitterParamIdPathPropertiesEnd),
    GroupStart(kEmitterParamIdLayerPropertiesGroup, "Layer Properties", U),
    Layer(kEmitterParamIdLayer, "Layer"),
    Popup(kEmitterParamIdLayerTimeSample, "Layer Time Sample:", 2, 1, "Current Time|On Birth", S | T),
    Popup(kEmitterParamIdTextureGets, "Texture Gets :", 5, 1, "Nothing|Size from Lightness|Speed from Lightness|Angle from Lightness|Color", S | T),
    GroupEnd(kEmitterParamIdLayerPropertiesEnd),
    GroupStart(kEmitterParamIdObjectPropertiesGroup, "Object Properties", U),
    Arb(kEmitterParamIdFileName, "File Name", ControlsArbKind::text, T),
    Popup(kEmitterParamIdEmitType, "Emit Type:", 5, 1, "Face Outline|Vertices|Volume|Face|Surface", S | T),
    Point(kEmitterParamIdObjectOriginXY, "Origin XY", 0, 0, S),
    FloatSlider(kEmitterParamIdObjectOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Angle(kEmitterParamIdObjectAngleX, "Angle X", S | U),
    Angle(kEmitterParamIdObjectAngleY, "Angle Y", S | U),
    Angle(kEmitterParamIdObjectAngleZ, "Angle Z", S | U),
    FloatSlider(kEmitterParamIdSize, "Size", 0, 100000, 0, 1000, 100, 0, S),
    Popup(kEmitterParamIdSubdivideBy, "Subdivide By:", 2, 1, "Samples|Distance", S | T),
    FloatSlider(kEmitterParamIdEdgesSubdivide, "Edges Subdivide", 0, 10000, 0, 1000, 10, 0, S | T),
    Popup(kEmitterParamIdSurfaceDensity, "Surface Density:", 2, 1, "Default|Uniform", S | T),
    Checkbox(kEmitterParamIdCenter, "Center", false, T),
    Checkbox(kEmitterParamIdFlipX, "Flip X", false, S | T),
    Checkbox(kEmitterParamIdFlipY, "Flip Y", true, S | T),
    Checkbox(kEmitterParamIdFlipZ, "Flip Z", false, S | T),
    Checkbox(kEmitterParamIdNormalizeScale, "Normalize Scale", false, T),
    Checkbox(kEmitterParamIdLoadSequence, "Load Sequence", false, T),
    Checkbox(kEmitterParamIdLoopSequence, "Loop Sequence", false, S | T),
    FloatSlider(kEmitterParamIdOffsetSequenceFrames, "Offset Sequence (Frames)", -1000, 1000, -1000, 1000, 0, 0, S),
    GroupEnd(kEmitterParamIdObjectPropertiesEnd),
    FloatSlider(kEmitterParamIdRandomSeed, "Random Seed", 0, 100000, 0, 1000, 1000, 0, S | T),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_emitter_1";
inline constexpr A_long kParamCount = 91;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace emitter_controls

// The host index of the emitter row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex EmitterParamIndex(A_long id) {
    return ControlsRowIndex(emitter_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kEmitterParamType = EmitterParamIndex(kEmitterParamIdType);
inline constexpr PF_ParamIndex kEmitterParamEmitting = EmitterParamIndex(kEmitterParamIdEmitting);
inline constexpr PF_ParamIndex kEmitterParamStartingWith = EmitterParamIndex(kEmitterParamIdStartingWith);
inline constexpr PF_ParamIndex kEmitterParamParticlesPerSecond = EmitterParamIndex(kEmitterParamIdParticlesPerSecond);
inline constexpr PF_ParamIndex kEmitterParamOriginXY = EmitterParamIndex(kEmitterParamIdOriginXY);
inline constexpr PF_ParamIndex kEmitterParamOriginZ = EmitterParamIndex(kEmitterParamIdOriginZ);
inline constexpr PF_ParamIndex kEmitterParamOriginTimeSample = EmitterParamIndex(kEmitterParamIdOriginTimeSample);
inline constexpr PF_ParamIndex kEmitterParamSpeed = EmitterParamIndex(kEmitterParamIdSpeed);
inline constexpr PF_ParamIndex kEmitterParamSpeedRandom = EmitterParamIndex(kEmitterParamIdSpeedRandom);
inline constexpr PF_ParamIndex kEmitterParamSpeedOverLife = EmitterParamIndex(kEmitterParamIdSpeedOverLife);
inline constexpr PF_ParamIndex kEmitterParamInertia = EmitterParamIndex(kEmitterParamIdInertia);
inline constexpr PF_ParamIndex kEmitterParamSizeX = EmitterParamIndex(kEmitterParamIdSizeX);
inline constexpr PF_ParamIndex kEmitterParamSizeY = EmitterParamIndex(kEmitterParamIdSizeY);
inline constexpr PF_ParamIndex kEmitterParamSizeZ = EmitterParamIndex(kEmitterParamIdSizeZ);
inline constexpr PF_ParamIndex kEmitterParamAngleX = EmitterParamIndex(kEmitterParamIdAngleX);
inline constexpr PF_ParamIndex kEmitterParamAngleY = EmitterParamIndex(kEmitterParamIdAngleY);
inline constexpr PF_ParamIndex kEmitterParamAngleZ = EmitterParamIndex(kEmitterParamIdAngleZ);
inline constexpr PF_ParamIndex kEmitterParamDirection = EmitterParamIndex(kEmitterParamIdDirection);
inline constexpr PF_ParamIndex kEmitterParamOrientX = EmitterParamIndex(kEmitterParamIdOrientX);
inline constexpr PF_ParamIndex kEmitterParamOrientY = EmitterParamIndex(kEmitterParamIdOrientY);
inline constexpr PF_ParamIndex kEmitterParamOrientZ = EmitterParamIndex(kEmitterParamIdOrientZ);
inline constexpr PF_ParamIndex kEmitterParamDirectionSpan = EmitterParamIndex(kEmitterParamIdDirectionSpan);
inline constexpr PF_ParamIndex kEmitterParamAuxiliaryGroup = EmitterParamIndex(kEmitterParamIdAuxiliaryGroup);
inline constexpr PF_ParamIndex kEmitterParamEmitChance = EmitterParamIndex(kEmitterParamIdEmitChance);
inline constexpr PF_ParamIndex kEmitterParamEmitLifeStart = EmitterParamIndex(kEmitterParamIdEmitLifeStart);
inline constexpr PF_ParamIndex kEmitterParamEmitLifeEnd = EmitterParamIndex(kEmitterParamIdEmitLifeEnd);
inline constexpr PF_ParamIndex kEmitterParamInheritGroup = EmitterParamIndex(kEmitterParamIdInheritGroup);
inline constexpr PF_ParamIndex kEmitterParamVelocityPercent = EmitterParamIndex(kEmitterParamIdVelocityPercent);
inline constexpr PF_ParamIndex kEmitterParamColorOverLifePercent = EmitterParamIndex(kEmitterParamIdColorOverLifePercent);
inline constexpr PF_ParamIndex kEmitterParamSizePercent = EmitterParamIndex(kEmitterParamIdSizePercent);
inline constexpr PF_ParamIndex kEmitterParamLifePercent = EmitterParamIndex(kEmitterParamIdLifePercent);
inline constexpr PF_ParamIndex kEmitterParamInheritEnd = EmitterParamIndex(kEmitterParamIdInheritEnd);
inline constexpr PF_ParamIndex kEmitterParamAuxiliaryEnd = EmitterParamIndex(kEmitterParamIdAuxiliaryEnd);
inline constexpr PF_ParamIndex kEmitterParamRingParticles = EmitterParamIndex(kEmitterParamIdRingParticles);
inline constexpr PF_ParamIndex kEmitterParamGridPropertiesGroup = EmitterParamIndex(kEmitterParamIdGridPropertiesGroup);
inline constexpr PF_ParamIndex kEmitterParamGridType = EmitterParamIndex(kEmitterParamIdGridType);
inline constexpr PF_ParamIndex kEmitterParamGridX = EmitterParamIndex(kEmitterParamIdGridX);
inline constexpr PF_ParamIndex kEmitterParamGridY = EmitterParamIndex(kEmitterParamIdGridY);
inline constexpr PF_ParamIndex kEmitterParamGridZ = EmitterParamIndex(kEmitterParamIdGridZ);
inline constexpr PF_ParamIndex kEmitterParamGridShiftX = EmitterParamIndex(kEmitterParamIdGridShiftX);
inline constexpr PF_ParamIndex kEmitterParamGridShiftY = EmitterParamIndex(kEmitterParamIdGridShiftY);
inline constexpr PF_ParamIndex kEmitterParamGridPropertiesEnd = EmitterParamIndex(kEmitterParamIdGridPropertiesEnd);
inline constexpr PF_ParamIndex kEmitterParamPathPropertiesGroup = EmitterParamIndex(kEmitterParamIdPathPropertiesGroup);
inline constexpr PF_ParamIndex kEmitterParamSplineSamples = EmitterParamIndex(kEmitterParamIdSplineSamples);
inline constexpr PF_ParamIndex kEmitterParamTextMaskEmitType = EmitterParamIndex(kEmitterParamIdTextMaskEmitType);
inline constexpr PF_ParamIndex kEmitterParamPathSampleFrame = EmitterParamIndex(kEmitterParamIdPathSampleFrame);
inline constexpr PF_ParamIndex kEmitterParamMapTo = EmitterParamIndex(kEmitterParamIdMapTo);
inline constexpr PF_ParamIndex kEmitterParamPathOffset = EmitterParamIndex(kEmitterParamIdPathOffset);
inline constexpr PF_ParamIndex kEmitterParamPathTrim = EmitterParamIndex(kEmitterParamIdPathTrim);
inline constexpr PF_ParamIndex kEmitterParamPathTrimEnd = EmitterParamIndex(kEmitterParamIdPathTrimEnd);
inline constexpr PF_ParamIndex kEmitterParamPathSubdividePixels = EmitterParamIndex(kEmitterParamIdPathSubdividePixels);
inline constexpr PF_ParamIndex kEmitterParamMoveWithEmitter = EmitterParamIndex(kEmitterParamIdMoveWithEmitter);
inline constexpr PF_ParamIndex kEmitterParamLayerPathOutTime = EmitterParamIndex(kEmitterParamIdLayerPathOutTime);
inline constexpr PF_ParamIndex kEmitterParamLayerPathRandomize = EmitterParamIndex(kEmitterParamIdLayerPathRandomize);
inline constexpr PF_ParamIndex kEmitterParamSpeedAlongPath = EmitterParamIndex(kEmitterParamIdSpeedAlongPath);
inline constexpr PF_ParamIndex kEmitterParamSpeedRandomness = EmitterParamIndex(kEmitterParamIdSpeedRandomness);
inline constexpr PF_ParamIndex kEmitterParamPathPropertiesEnd = EmitterParamIndex(kEmitterParamIdPathPropertiesEnd);
inline constexpr PF_ParamIndex kEmitterParamLayerPropertiesGroup = EmitterParamIndex(kEmitterParamIdLayerPropertiesGroup);
inline constexpr PF_ParamIndex kEmitterParamLayer = EmitterParamIndex(kEmitterParamIdLayer);
inline constexpr PF_ParamIndex kEmitterParamLayerTimeSample = EmitterParamIndex(kEmitterParamIdLayerTimeSample);
inline constexpr PF_ParamIndex kEmitterParamTextureGets = EmitterParamIndex(kEmitterParamIdTextureGets);
inline constexpr PF_ParamIndex kEmitterParamLayerPropertiesEnd = EmitterParamIndex(kEmitterParamIdLayerPropertiesEnd);
inline constexpr PF_ParamIndex kEmitterParamObjectPropertiesGroup = EmitterParamIndex(kEmitterParamIdObjectPropertiesGroup);
inline constexpr PF_ParamIndex kEmitterParamFileName = EmitterParamIndex(kEmitterParamIdFileName);
inline constexpr PF_ParamIndex kEmitterParamEmitType = EmitterParamIndex(kEmitterParamIdEmitType);
inline constexpr PF_ParamIndex kEmitterParamObjectOriginXY = EmitterParamIndex(kEmitterParamIdObjectOriginXY);
inline constexpr PF_ParamIndex kEmitterParamObjectOriginZ = EmitterParamIndex(kEmitterParamIdObjectOriginZ);
inline constexpr PF_ParamIndex kEmitterParamObjectAngleX = EmitterParamIndex(kEmitterParamIdObjectAngleX);
inline constexpr PF_ParamIndex kEmitterParamObjectAngleY = EmitterParamIndex(kEmitterParamIdObjectAngleY);
inline constexpr PF_ParamIndex kEmitterParamObjectAngleZ = EmitterParamIndex(kEmitterParamIdObjectAngleZ);
inline constexpr PF_ParamIndex kEmitterParamSize = EmitterParamIndex(kEmitterParamIdSize);
inline constexpr PF_ParamIndex kEmitterParamSubdivideBy = EmitterParamIndex(kEmitterParamIdSubdivideBy);
inline constexpr PF_ParamIndex kEmitterParamEdgesSubdivide = EmitterParamIndex(kEmitterParamIdEdgesSubdivide);
inline constexpr PF_ParamIndex kEmitterParamSurfaceDensity = EmitterParamIndex(kEmitterParamIdSurfaceDensity);
inline constexpr PF_ParamIndex kEmitterParamCenter = EmitterParamIndex(kEmitterParamIdCenter);
inline constexpr PF_ParamIndex kEmitterParamFlipX = EmitterParamIndex(kEmitterParamIdFlipX);
inline constexpr PF_ParamIndex kEmitterParamFlipY = EmitterParamIndex(kEmitterParamIdFlipY);
inline constexpr PF_ParamIndex kEmitterParamFlipZ = EmitterParamIndex(kEmitterParamIdFlipZ);
inline constexpr PF_ParamIndex kEmitterParamNormalizeScale = EmitterParamIndex(kEmitterParamIdNormalizeScale);
inline constexpr PF_ParamIndex kEmitterParamLoadSequence = EmitterParamIndex(kEmitterParamIdLoadSequence);
inline constexpr PF_ParamIndex kEmitterParamLoopSequence = EmitterParamIndex(kEmitterParamIdLoopSequence);
inline constexpr PF_ParamIndex kEmitterParamOffsetSequenceFrames = EmitterParamIndex(kEmitterParamIdOffsetSequenceFrames);
inline constexpr PF_ParamIndex kEmitterParamObjectPropertiesEnd = EmitterParamIndex(kEmitterParamIdObjectPropertiesEnd);
inline constexpr PF_ParamIndex kEmitterParamRandomSeed = EmitterParamIndex(kEmitterParamIdRandomSeed);
// clang-format on
