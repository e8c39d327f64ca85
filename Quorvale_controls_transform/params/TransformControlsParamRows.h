// The transform controls' own parameters (indices 7 to 131, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kTransformParamIdCopies = 112;
inline constexpr A_long kTransformParamIdOffsetZPixels = 113;
inline constexpr A_long kTransformParamIdSizeOffsetPercent = 114;
inline constexpr A_long kTransformParamIdRotateZOffsetPercent = 115;
inline constexpr A_long kTransformParamIdBlur = 116;
inline constexpr A_long kTransformParamIdColor = 117;
inline constexpr A_long kTransformParamIdColorRandom = 119;
inline constexpr A_long kTransformParamIdColorOverLife = 118;
inline constexpr A_long kTransformParamIdOpacityOffset = 120;
inline constexpr A_long kTransformParamIdAnchorXY = 100;
inline constexpr A_long kTransformParamIdAnchorZ = 101;
inline constexpr A_long kTransformParamIdPositionX = 102;
inline constexpr A_long kTransformParamIdPositionY = 103;
inline constexpr A_long kTransformParamIdPositionZ = 104;
inline constexpr A_long kTransformParamIdRotationX = 105;
inline constexpr A_long kTransformParamIdRotationY = 106;
inline constexpr A_long kTransformParamIdRotationZ = 107;
inline constexpr A_long kTransformParamIdScaleX = 108;
inline constexpr A_long kTransformParamIdScaleY = 109;
inline constexpr A_long kTransformParamIdScaleZ = 110;
inline constexpr A_long kTransformParamIdParticlesScale = 111;
inline constexpr A_long kTransformParamIdParticlesOpacity = 191;
inline constexpr A_long kTransformParamIdReplicateType = 121;
inline constexpr A_long kTransformParamIdReplicates = 122;
inline constexpr A_long kTransformParamIdDensity = 123;
inline constexpr A_long kTransformParamIdOriginXY = 124;
inline constexpr A_long kTransformParamIdOriginZ = 125;
inline constexpr A_long kTransformParamIdStartingWith = 199;
inline constexpr A_long kTransformParamIdOffsetGroup = 162;
inline constexpr A_long kTransformParamIdOffsetX = 126;
inline constexpr A_long kTransformParamIdOffsetY = 127;
inline constexpr A_long kTransformParamIdOffsetZ = 128;
inline constexpr A_long kTransformParamIdAngleX = 129;
inline constexpr A_long kTransformParamIdAngleY = 130;
inline constexpr A_long kTransformParamIdAngleZ = 131;
inline constexpr A_long kTransformParamIdOffsetScaleX = 132;
inline constexpr A_long kTransformParamIdOffsetScaleY = 133;
inline constexpr A_long kTransformParamIdOffsetScaleZ = 134;
inline constexpr A_long kTransformParamIdPathOffset = 200;
inline constexpr A_long kTransformParamIdAnchorUse = 178;
inline constexpr A_long kTransformParamIdOffsetUsing = 201;
inline constexpr A_long kTransformParamIdOffsetTexture = 205;
inline constexpr A_long kTransformParamIdOffsetFrames = 206;
inline constexpr A_long kTransformParamIdOffsetEnd = 163;
inline constexpr A_long kTransformParamIdAdjustCopyGroup = 164;
inline constexpr A_long kTransformParamIdOffsetPosition = 135;
inline constexpr A_long kTransformParamIdOffsetAngle = 136;
inline constexpr A_long kTransformParamIdOffsetColor = 137;
inline constexpr A_long kTransformParamIdOffsetOpacity = 138;
inline constexpr A_long kTransformParamIdInnerAngleX = 139;
inline constexpr A_long kTransformParamIdInnerAngleY = 140;
inline constexpr A_long kTransformParamIdInnerAngleZ = 141;
inline constexpr A_long kTransformParamIdAdjustCopyEnd = 165;
inline constexpr A_long kTransformParamIdOriginalOpacity = 170;
inline constexpr A_long kTransformParamIdSpherePropertiesGroup = 168;
inline constexpr A_long kTransformParamIdSphereSizeX = 153;
inline constexpr A_long kTransformParamIdSphereSizeY = 154;
inline constexpr A_long kTransformParamIdSphereSizeZ = 155;
inline constexpr A_long kTransformParamIdSphereXSegments = 142;
inline constexpr A_long kTransformParamIdSphereYSegments = 143;
inline constexpr A_long kTransformParamIdOrientEmitter = 157;
inline constexpr A_long kTransformParamIdFullSphere = 156;
inline constexpr A_long kTransformParamIdSpherePropertiesEnd = 169;
inline constexpr A_long kTransformParamIdGridPropertiesGroup = 166;
inline constexpr A_long kTransformParamIdGridSizeX = 158;
inline constexpr A_long kTransformParamIdGridSizeY = 159;
inline constexpr A_long kTransformParamIdGridSizeZ = 160;
inline constexpr A_long kTransformParamIdGridX = 144;
inline constexpr A_long kTransformParamIdGridY = 145;
inline constexpr A_long kTransformParamIdGridZ = 146;
inline constexpr A_long kTransformParamIdFullGrid = 161;
inline constexpr A_long kTransformParamIdGridPropertiesEnd = 167;
inline constexpr A_long kTransformParamIdAlongPathPropertiesGroup = 147;
inline constexpr A_long kTransformParamIdOffset = 171;
inline constexpr A_long kTransformParamIdApplyOriginal = 224;
inline constexpr A_long kTransformParamIdAlongPathColor = 148;
inline constexpr A_long kTransformParamIdColorMixPathLife = 149;
inline constexpr A_long kTransformParamIdSize = 150;
inline constexpr A_long kTransformParamIdOpacity = 151;
inline constexpr A_long kTransformParamIdEmitterSizeOverPath = 183;
inline constexpr A_long kTransformParamIdAlongPathPropertiesEnd = 152;
inline constexpr A_long kTransformParamIdCornersPropertiesGroup = 187;
inline constexpr A_long kTransformParamIdType = 204;
inline constexpr A_long kTransformParamIdMaxCorners = 189;
inline constexpr A_long kTransformParamIdRandom = 190;
inline constexpr A_long kTransformParamIdCornersPropertiesEnd = 188;
inline constexpr A_long kTransformParamIdFlowPropertiesGroup = 207;
inline constexpr A_long kTransformParamIdAxis = 209;
inline constexpr A_long kTransformParamIdStep = 219;
inline constexpr A_long kTransformParamIdScale = 210;
inline constexpr A_long kTransformParamIdLevels = 211;
inline constexpr A_long kTransformParamIdAmplitude = 212;
inline constexpr A_long kTransformParamIdFrequency = 213;
inline constexpr A_long kTransformParamIdSpeed = 215;
inline constexpr A_long kTransformParamIdEvolution = 214;
inline constexpr A_long kTransformParamIdFlowOffsetX = 216;
inline constexpr A_long kTransformParamIdFlowOffsetY = 217;
inline constexpr A_long kTransformParamIdFlowOffsetZ = 218;
inline constexpr A_long kTransformParamIdFlowPropertiesEnd = 208;
inline constexpr A_long kTransformParamIdAnimatePropertiesGroup = 220;
inline constexpr A_long kTransformParamIdLinkAgeCopies = 172;
inline constexpr A_long kTransformParamIdReplicatesOverLife = 192;
inline constexpr A_long kTransformParamIdReplicatesTrim = 176;
inline constexpr A_long kTransformParamIdTrimReplicatesOverLife = 184;
inline constexpr A_long kTransformParamIdAnimatePropertiesEnd = 221;
inline constexpr A_long kTransformParamIdRandomPropertiesGroup = 173;
inline constexpr A_long kTransformParamIdRandomType = 222;
inline constexpr A_long kTransformParamIdReplicatesNumber = 175;
inline constexpr A_long kTransformParamIdReplicatesChance = 177;
inline constexpr A_long kTransformParamIdEmitterRotation = 180;
inline constexpr A_long kTransformParamIdEmitterPosition = 181;
inline constexpr A_long kTransformParamIdParticleScale = 179;
inline constexpr A_long kTransformParamIdParticleOpacity = 182;
inline constexpr A_long kTransformParamIdFacesPropertiesGroup = 193;
inline constexpr A_long kTransformParamIdAddFaces = 194;
inline constexpr A_long kTransformParamIdFacesOnly = 195;
inline constexpr A_long kTransformParamIdSkipExisting = 198;
inline constexpr A_long kTransformParamIdFacesSize = 196;
inline constexpr A_long kTransformParamIdFacesPropertiesEnd = 197;
inline constexpr A_long kTransformParamIdAverageDistances = 186;
inline constexpr A_long kTransformParamIdDoNotRotate = 185;
inline constexpr A_long kTransformParamIdReplicateLastOnly = 223;
inline constexpr A_long kTransformParamIdRandomSeed = 203;
inline constexpr A_long kTransformParamIdReseed = 202;
inline constexpr A_long kTransformParamIdRandomPropertiesEnd = 174;

namespace transform_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    FloatSlider(kTransformParamIdCopies, "Copies", 0, 100, 0, 100, 100, 1, S),
    FloatSlider(kTransformParamIdOffsetZPixels, "Offset Z (Pixels)", -100, 100, -100, 100, 10, 1, S),
    FloatSlider(kTransformParamIdSizeOffsetPercent, "Size offset (Percent)", 0, 1000, 0, 200, 100, 1, S),
    FloatSlider(kTransformParamIdRotateZOffsetPercent, "Roatate Z offset (Percent)", 0, 1000, 0, 200, 100, 1, S),
    FloatSlider(kTransformParamIdBlur, "Blur", 0, 1000, 0, 100, 0, 1, S),
    Color(kTransformParamIdColor, "Color", 255, 255, 255, 255, 0),
    FloatSlider(kTransformParamIdColorRandom, "Color Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdColorOverLife, "Color Over Life", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdOpacityOffset, "Opacity offset", 0, 1000, 0, 200, 100, 0, S),
    Point(kTransformParamIdAnchorXY, "Anchor XY", 50, 50, S),
    FloatSlider(kTransformParamIdAnchorZ, "Anchor Z", -50000, 50000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdPositionX, "Position X", -50000, 50000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdPositionY, "Position Y", -50000, 50000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdPositionZ, "Position Z", -50000, 50000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdRotationX, "Rotation X", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdRotationY, "Rotation Y", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdRotationZ, "Rotation Z", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdScaleX, "Scale X", -10000, 10000, -1000, 1000, 100, 1, S),
    FloatSlider(kTransformParamIdScaleY, "Scale Y", -10000, 10000, -1000, 1000, 100, 1, S),
    FloatSlider(kTransformParamIdScaleZ, "Scale Z", -10000, 10000, -1000, 1000, 100, 1, S),
    FloatSlider(kTransformParamIdParticlesScale, "Particles Scale", -10000, 10000, -1000, 1000, 100, 1, S),
    FloatSlider(kTransformParamIdParticlesOpacity, "Particles Opacity", 0, 200, 0, 200, 100, 1, S),
    Popup(kTransformParamIdReplicateType, "Replicate Type:", 10, 1, "Offset|Grid|Sphere|Linear|Corners|Path|Spline|Scatter|Flow", S | T),
    FloatSlider(kTransformParamIdReplicates, "Replicates", 1, 10000, 1, 1000, 1, 0, S),
    FloatSlider(kTransformParamIdDensity, "Density", -20000, 20000, -1000, 1000, 100, 0, S),
    Point(kTransformParamIdOriginXY, "Origin XY", 50, 50, S),
    FloatSlider(kTransformParamIdOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Arb(kTransformParamIdStartingWith, "Starting With", ControlsArbKind::text, T | U),
    GroupStart(kTransformParamIdOffsetGroup, "Offset ", 0),
    FloatSlider(kTransformParamIdOffsetX, "Offset X", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kTransformParamIdOffsetY, "Offset Y", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kTransformParamIdOffsetZ, "Offset Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Angle(kTransformParamIdAngleX, "Angle X", S | U),
    Angle(kTransformParamIdAngleY, "Angle Y", S | U),
    Angle(kTransformParamIdAngleZ, "Angle Z", S | U),
    FloatSlider(kTransformParamIdOffsetScaleX, "Scale X", -10000, 10000, -1000, 1000, 100, 3, S),
    FloatSlider(kTransformParamIdOffsetScaleY, "Scale Y", -10000, 10000, -1000, 1000, 100, 3, S),
    FloatSlider(kTransformParamIdOffsetScaleZ, "Scale Z", -10000, 10000, -1000, 1000, 100, 3, S),
    FloatSlider(kTransformParamIdPathOffset, "Path Offset", 0, 10000, 0, 1000, 100, 1, S),
    Popup(kTransformParamIdAnchorUse, "Anchor Use:", 4, 1, "Origin|Particle Birth|Emitter|Particle Position", S | T),
    Popup(kTransformParamIdOffsetUsing, "Offset Using:", 2, 1, "XYZ|Normal", S | T),
    Popup(kTransformParamIdOffsetTexture, "Offset Texture:", 3, 1, "None|Sequence|Random", S | T),
    FloatSlider(kTransformParamIdOffsetFrames, "Offset Frames", 0, 100, 0, 100, 1, 0, S),
    GroupEnd(kTransformParamIdOffsetEnd),
    GroupStart(kTransformParamIdAdjustCopyGroup, "Adjust Copy", U),
    FloatSlider(kTransformParamIdOffsetPosition, "Offset Position", -1000, 1000, -1000, 1000, 100, 3, S),
    FloatSlider(kTransformParamIdOffsetAngle, "Offset Angle", -1000, 1000, -1000, 1000, 100, 3, S),
    FloatSlider(kTransformParamIdOffsetColor, "Offset Color", -1000, 1000, -1000, 1000, 100, 3, S),
    FloatSlider(kTransformParamIdOffsetOpacity, "Offset Opacity", -1000, 1000, -1000, 1000, 100, 3, S),
    Angle(kTransformParamIdInnerAngleX, "Inner Angle X", S | U),
    Angle(kTransformParamIdInnerAngleY, "Inner Angle Y", S | U),
    Angle(kTransformParamIdInnerAngleZ, "Inner Angle Z", S | U),
    GroupEnd(kTransformParamIdAdjustCopyEnd),
    FloatSlider(kTransformParamIdOriginalOpacity, "Original Opacity", 0, 100, 0, 100, 100, 0, S),
    GroupStart(kTransformParamIdSpherePropertiesGroup, "Sphere Properties", U),
    FloatSlider(kTransformParamIdSphereSizeX, "Size X", 0, 10000, 0, 1000, 100, 0, S),
    FloatSlider(kTransformParamIdSphereSizeY, "Size Y", 0, 10000, 0, 1000, 100, 0, S),
    FloatSlider(kTransformParamIdSphereSizeZ, "Size Z", 0, 10000, 0, 1000, 100, 0, S),
    FloatSlider(kTransformParamIdSphereXSegments, "Sphere X Segments", 4, 3600, 4, 360, 12, 0, S),
    FloatSlider(kTransformParamIdSphereYSegments, "Sphere Y Segments", 4, 3600, 4, 360, 12, 0, S),
    Checkbox(kTransformParamIdOrientEmitter, "Orient Emitter", true, T),
    Checkbox(kTransformParamIdFullSphere, "Full Sphere", true, T),
    GroupEnd(kTransformParamIdSpherePropertiesEnd),
    GroupStart(kTransformParamIdGridPropertiesGroup, "Grid Properties", U),
    FloatSlider(kTransformParamIdGridSizeX, "Size X", 0, 10000, 0, 1000, 100, 0, S),
    FloatSlider(kTransformParamIdGridSizeY, "Size Y", 0, 10000, 0, 1000, 100, 0, S),
    FloatSlider(kTransformParamIdGridSizeZ, "Size Z", 0, 10000, 0, 1000, 100, 0, S),
    FloatSlider(kTransformParamIdGridX, "Grid X", 1, 100, 1, 100, 10, 0, S | T),
    FloatSlider(kTransformParamIdGridY, "Grid Y", 1, 100, 1, 100, 10, 0, S | T),
    FloatSlider(kTransformParamIdGridZ, "Grid Z", 1, 100, 1, 100, 10, 0, S | T),
    Checkbox(kTransformParamIdFullGrid, "Full Grid", true, T),
    GroupEnd(kTransformParamIdGridPropertiesEnd),
    GroupStart(kTransformParamIdAlongPathPropertiesGroup, "Along Path Properties", U),
    FloatSlider(kTransformParamIdOffset, "Offset", -10000, 10000, -1000, 1000, 0, 0, S),
    Checkbox(kTransformParamIdApplyOriginal, "Apply Original", true, T),
    Arb(kTransformParamIdAlongPathColor, "Color", ControlsArbKind::colorGraph, T),
    Arb(kTransformParamIdColorMixPathLife, "Color Mix Path/Life", ControlsArbKind::lineGraph, T | U),
    Arb(kTransformParamIdSize, "Size", ControlsArbKind::lineGraph, T),
    Arb(kTransformParamIdOpacity, "Opacity", ControlsArbKind::lineGraph, T),
    Arb(kTransformParamIdEmitterSizeOverPath, "Emitter Size Over Path", ControlsArbKind::lineGraph, T),
    GroupEnd(kTransformParamIdAlongPathPropertiesEnd),
    GroupStart(kTransformParamIdCornersPropertiesGroup, "Corners Properties", U),
    Popup(kTransformParamIdType, "Type:", 4, 1, "Default|Directional|Diagonal|Diagonal Directional", S | T),
    FloatSlider(kTransformParamIdMaxCorners, "Max Corners", 1, 100, 1, 100, 20, 0, S),
    FloatSlider(kTransformParamIdRandom, "Random", 0, 100, 0, 100, 0, 0, S),
    GroupEnd(kTransformParamIdCornersPropertiesEnd),
    GroupStart(kTransformParamIdFlowPropertiesGroup, "Flow Properties", U),
    Popup(kTransformParamIdAxis, "Axis:", 2, 1, "XY|XYZ", S | T),
    FloatSlider(kTransformParamIdStep, "Step", 0, 1000, 0, 100, 10, 1, S),
    FloatSlider(kTransformParamIdScale, "Scale", 0, 10000, 0, 1000, 100, 1, S),
    FloatSlider(kTransformParamIdLevels, "Levels", 0, 100, 0, 10, 3, 0, S),
    FloatSlider(kTransformParamIdAmplitude, "Amplitude", 0, 1000, 0, 100, 100, 1, S),
    FloatSlider(kTransformParamIdFrequency, "Frequency", 0, 1000, 0, 100, 40, 1, S),
    FloatSlider(kTransformParamIdSpeed, "Speed", -1000, 1000, -100, 100, 0, 1, S),
    FloatSlider(kTransformParamIdEvolution, "Evolution", 0, 100, 0, 10, 0, 1, S),
    FloatSlider(kTransformParamIdFlowOffsetX, "Offset X", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdFlowOffsetY, "Offset Y", -10000, 10000, -1000, 1000, 0, 1, S),
    FloatSlider(kTransformParamIdFlowOffsetZ, "Offset Z", -10000, 10000, -1000, 1000, 0, 1, S),
    GroupEnd(kTransformParamIdFlowPropertiesEnd),
    GroupStart(kTransformParamIdAnimatePropertiesGroup, "Animate Properties", U),
    Checkbox(kTransformParamIdLinkAgeCopies, "Link Age / Copies", false, T),
    Arb(kTransformParamIdReplicatesOverLife, "Replicates Over Life", ControlsArbKind::lineGraph, T),
    FloatSlider(kTransformParamIdReplicatesTrim, "Replicates Trim", 0, 100, 0, 100, 0, 0, S),
    Arb(kTransformParamIdTrimReplicatesOverLife, "Trim Replicates Over Life", ControlsArbKind::lineGraph, T),
    GroupEnd(kTransformParamIdAnimatePropertiesEnd),
    GroupStart(kTransformParamIdRandomPropertiesGroup, "Random Properties", U),
    Popup(kTransformParamIdRandomType, "Random Type:", 2, 1, "Default|Particle Noise", S | T),
    FloatSlider(kTransformParamIdReplicatesNumber, "Replicates Number", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdReplicatesChance, "Replicates Chance", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdEmitterRotation, "Emitter Rotation", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdEmitterPosition, "Emitter Position", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdParticleScale, "Particle Scale", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kTransformParamIdParticleOpacity, "Particle Opacity", 0, 100, 0, 100, 0, 0, S),
    GroupStart(kTransformParamIdFacesPropertiesGroup, "Faces Properties", U),
    Checkbox(kTransformParamIdAddFaces, "Add faces", false, T),
    Checkbox(kTransformParamIdFacesOnly, "Faces Only", false, T),
    Checkbox(kTransformParamIdSkipExisting, "Skip Existing", false, T),
    FloatSlider(kTransformParamIdFacesSize, "Faces Size", 0, 1000, 0, 1000, 100, 0, S),
    GroupEnd(kTransformParamIdFacesPropertiesEnd),
    Checkbox(kTransformParamIdAverageDistances, "Average distances", true, T),
    Checkbox(kTransformParamIdDoNotRotate, "Do not rotate", true, T),
    Checkbox(kTransformParamIdReplicateLastOnly, "Replicate Last Only", false, T),
    FloatSlider(kTransformParamIdRandomSeed, "Random Seed", 0, 100000, 0, 1000, 1000, 0, S | T),
    Checkbox(kTransformParamIdReseed, "Reseed", false, T),
    GroupEnd(kTransformParamIdRandomPropertiesEnd),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_transform_1";
inline constexpr A_long kParamCount = 132;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace transform_controls

// The host index of the transform row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex TransformParamIndex(A_long id) {
    return ControlsRowIndex(transform_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kTransformParamCopies = TransformParamIndex(kTransformParamIdCopies);
inline constexpr PF_ParamIndex kTransformParamOffsetZPixels = TransformParamIndex(kTransformParamIdOffsetZPixels);
inline constexpr PF_ParamIndex kTransformParamSizeOffsetPercent = TransformParamIndex(kTransformParamIdSizeOffsetPercent);
inline constexpr PF_ParamIndex kTransformParamRotateZOffsetPercent = TransformParamIndex(kTransformParamIdRotateZOffsetPercent);
inline constexpr PF_ParamIndex kTransformParamBlur = TransformParamIndex(kTransformParamIdBlur);
inline constexpr PF_ParamIndex kTransformParamColor = TransformParamIndex(kTransformParamIdColor);
inline constexpr PF_ParamIndex kTransformParamColorRandom = TransformParamIndex(kTransformParamIdColorRandom);
inline constexpr PF_ParamIndex kTransformParamColorOverLife = TransformParamIndex(kTransformParamIdColorOverLife);
inline constexpr PF_ParamIndex kTransformParamOpacityOffset = TransformParamIndex(kTransformParamIdOpacityOffset);
inline constexpr PF_ParamIndex kTransformParamAnchorXY = TransformParamIndex(kTransformParamIdAnchorXY);
inline constexpr PF_ParamIndex kTransformParamAnchorZ = TransformParamIndex(kTransformParamIdAnchorZ);
inline constexpr PF_ParamIndex kTransformParamPositionX = TransformParamIndex(kTransformParamIdPositionX);
inline constexpr PF_ParamIndex kTransformParamPositionY = TransformParamIndex(kTransformParamIdPositionY);
inline constexpr PF_ParamIndex kTransformParamPositionZ = TransformParamIndex(kTransformParamIdPositionZ);
inline constexpr PF_ParamIndex kTransformParamRotationX = TransformParamIndex(kTransformParamIdRotationX);
inline constexpr PF_ParamIndex kTransformParamRotationY = TransformParamIndex(kTransformParamIdRotationY);
inline constexpr PF_ParamIndex kTransformParamRotationZ = TransformParamIndex(kTransformParamIdRotationZ);
inline constexpr PF_ParamIndex kTransformParamScaleX = TransformParamIndex(kTransformParamIdScaleX);
inline constexpr PF_ParamIndex kTransformParamScaleY = TransformParamIndex(kTransformParamIdScaleY);
inline constexpr PF_ParamIndex kTransformParamScaleZ = TransformParamIndex(kTransformParamIdScaleZ);
inline constexpr PF_ParamIndex kTransformParamParticlesScale = TransformParamIndex(kTransformParamIdParticlesScale);
inline constexpr PF_ParamIndex kTransformParamParticlesOpacity = TransformParamIndex(kTransformParamIdParticlesOpacity);
inline constexpr PF_ParamIndex kTransformParamReplicateType = TransformParamIndex(kTransformParamIdReplicateType);
inline constexpr PF_ParamIndex kTransformParamReplicates = TransformParamIndex(kTransformParamIdReplicates);
inline constexpr PF_ParamIndex kTransformParamDensity = TransformParamIndex(kTransformParamIdDensity);
inline constexpr PF_ParamIndex kTransformParamOriginXY = TransformParamIndex(kTransformParamIdOriginXY);
inline constexpr PF_ParamIndex kTransformParamOriginZ = TransformParamIndex(kTransformParamIdOriginZ);
inline constexpr PF_ParamIndex kTransformParamStartingWith = TransformParamIndex(kTransformParamIdStartingWith);
inline constexpr PF_ParamIndex kTransformParamOffsetGroup = TransformParamIndex(kTransformParamIdOffsetGroup);
inline constexpr PF_ParamIndex kTransformParamOffsetX = TransformParamIndex(kTransformParamIdOffsetX);
inline constexpr PF_ParamIndex kTransformParamOffsetY = TransformParamIndex(kTransformParamIdOffsetY);
inline constexpr PF_ParamIndex kTransformParamOffsetZ = TransformParamIndex(kTransformParamIdOffsetZ);
inline constexpr PF_ParamIndex kTransformParamAngleX = TransformParamIndex(kTransformParamIdAngleX);
inline constexpr PF_ParamIndex kTransformParamAngleY = TransformParamIndex(kTransformParamIdAngleY);
inline constexpr PF_ParamIndex kTransformParamAngleZ = TransformParamIndex(kTransformParamIdAngleZ);
inline constexpr PF_ParamIndex kTransformParamOffsetScaleX = TransformParamIndex(kTransformParamIdOffsetScaleX);
inline constexpr PF_ParamIndex kTransformParamOffsetScaleY = TransformParamIndex(kTransformParamIdOffsetScaleY);
inline constexpr PF_ParamIndex kTransformParamOffsetScaleZ = TransformParamIndex(kTransformParamIdOffsetScaleZ);
inline constexpr PF_ParamIndex kTransformParamPathOffset = TransformParamIndex(kTransformParamIdPathOffset);
inline constexpr PF_ParamIndex kTransformParamAnchorUse = TransformParamIndex(kTransformParamIdAnchorUse);
inline constexpr PF_ParamIndex kTransformParamOffsetUsing = TransformParamIndex(kTransformParamIdOffsetUsing);
inline constexpr PF_ParamIndex kTransformParamOffsetTexture = TransformParamIndex(kTransformParamIdOffsetTexture);
inline constexpr PF_ParamIndex kTransformParamOffsetFrames = TransformParamIndex(kTransformParamIdOffsetFrames);
inline constexpr PF_ParamIndex kTransformParamOffsetEnd = TransformParamIndex(kTransformParamIdOffsetEnd);
inline constexpr PF_ParamIndex kTransformParamAdjustCopyGroup = TransformParamIndex(kTransformParamIdAdjustCopyGroup);
inline constexpr PF_ParamIndex kTransformParamOffsetPosition = TransformParamIndex(kTransformParamIdOffsetPosition);
inline constexpr PF_ParamIndex kTransformParamOffsetAngle = TransformParamIndex(kTransformParamIdOffsetAngle);
inline constexpr PF_ParamIndex kTransformParamOffsetColor = TransformParamIndex(kTransformParamIdOffsetColor);
inline constexpr PF_ParamIndex kTransformParamOffsetOpacity = TransformParamIndex(kTransformParamIdOffsetOpacity);
inline constexpr PF_ParamIndex kTransformParamInnerAngleX = TransformParamIndex(kTransformParamIdInnerAngleX);
inline constexpr PF_ParamIndex kTransformParamInnerAngleY = TransformParamIndex(kTransformParamIdInnerAngleY);
inline constexpr PF_ParamIndex kTransformParamInnerAngleZ = TransformParamIndex(kTransformParamIdInnerAngleZ);
inline constexpr PF_ParamIndex kTransformParamAdjustCopyEnd = TransformParamIndex(kTransformParamIdAdjustCopyEnd);
inline constexpr PF_ParamIndex kTransformParamOriginalOpacity = TransformParamIndex(kTransformParamIdOriginalOpacity);
inline constexpr PF_ParamIndex kTransformParamSpherePropertiesGroup = TransformParamIndex(kTransformParamIdSpherePropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamSphereSizeX = TransformParamIndex(kTransformParamIdSphereSizeX);
inline constexpr PF_ParamIndex kTransformParamSphereSizeY = TransformParamIndex(kTransformParamIdSphereSizeY);
inline constexpr PF_ParamIndex kTransformParamSphereSizeZ = TransformParamIndex(kTransformParamIdSphereSizeZ);
inline constexpr PF_ParamIndex kTransformParamSphereXSegments = TransformParamIndex(kTransformParamIdSphereXSegments);
inline constexpr PF_ParamIndex kTransformParamSphereYSegments = TransformParamIndex(kTransformParamIdSphereYSegments);
inline constexpr PF_ParamIndex kTransformParamOrientEmitter = TransformParamIndex(kTransformParamIdOrientEmitter);
inline constexpr PF_ParamIndex kTransformParamFullSphere = TransformParamIndex(kTransformParamIdFullSphere);
inline constexpr PF_ParamIndex kTransformParamSpherePropertiesEnd = TransformParamIndex(kTransformParamIdSpherePropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamGridPropertiesGroup = TransformParamIndex(kTransformParamIdGridPropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamGridSizeX = TransformParamIndex(kTransformParamIdGridSizeX);
inline constexpr PF_ParamIndex kTransformParamGridSizeY = TransformParamIndex(kTransformParamIdGridSizeY);
inline constexpr PF_ParamIndex kTransformParamGridSizeZ = TransformParamIndex(kTransformParamIdGridSizeZ);
inline constexpr PF_ParamIndex kTransformParamGridX = TransformParamIndex(kTransformParamIdGridX);
inline constexpr PF_ParamIndex kTransformParamGridY = TransformParamIndex(kTransformParamIdGridY);
inline constexpr PF_ParamIndex kTransformParamGridZ = TransformParamIndex(kTransformParamIdGridZ);
inline constexpr PF_ParamIndex kTransformParamFullGrid = TransformParamIndex(kTransformParamIdFullGrid);
inline constexpr PF_ParamIndex kTransformParamGridPropertiesEnd = TransformParamIndex(kTransformParamIdGridPropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamAlongPathPropertiesGroup = TransformParamIndex(kTransformParamIdAlongPathPropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamOffset = TransformParamIndex(kTransformParamIdOffset);
inline constexpr PF_ParamIndex kTransformParamApplyOriginal = TransformParamIndex(kTransformParamIdApplyOriginal);
inline constexpr PF_ParamIndex kTransformParamAlongPathColor = TransformParamIndex(kTransformParamIdAlongPathColor);
inline constexpr PF_ParamIndex kTransformParamColorMixPathLife = TransformParamIndex(kTransformParamIdColorMixPathLife);
inline constexpr PF_ParamIndex kTransformParamSize = TransformParamIndex(kTransformParamIdSize);
inline constexpr PF_ParamIndex kTransformParamOpacity = TransformParamIndex(kTransformParamIdOpacity);
inline constexpr PF_ParamIndex kTransformParamEmitterSizeOverPath = TransformParamIndex(kTransformParamIdEmitterSizeOverPath);
inline constexpr PF_ParamIndex kTransformParamAlongPathPropertiesEnd = TransformParamIndex(kTransformParamIdAlongPathPropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamCornersPropertiesGroup = TransformParamIndex(kTransformParamIdCornersPropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamType = TransformParamIndex(kTransformParamIdType);
inline constexpr PF_ParamIndex kTransformParamMaxCorners = TransformParamIndex(kTransformParamIdMaxCorners);
inline constexpr PF_ParamIndex kTransformParamRandom = TransformParamIndex(kTransformParamIdRandom);
inline constexpr PF_ParamIndex kTransformParamCornersPropertiesEnd = TransformParamIndex(kTransformParamIdCornersPropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamFlowPropertiesGroup = TransformParamIndex(kTransformParamIdFlowPropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamAxis = TransformParamIndex(kTransformParamIdAxis);
inline constexpr PF_ParamIndex kTransformParamStep = TransformParamIndex(kTransformParamIdStep);
inline constexpr PF_ParamIndex kTransformParamScale = TransformParamIndex(kTransformParamIdScale);
inline constexpr PF_ParamIndex kTransformParamLevels = TransformParamIndex(kTransformParamIdLevels);
inline constexpr PF_ParamIndex kTransformParamAmplitude = TransformParamIndex(kTransformParamIdAmplitude);
inline constexpr PF_ParamIndex kTransformParamFrequency = TransformParamIndex(kTransformParamIdFrequency);
inline constexpr PF_ParamIndex kTransformParamSpeed = TransformParamIndex(kTransformParamIdSpeed);
inline constexpr PF_ParamIndex kTransformParamEvolution = TransformParamIndex(kTransformParamIdEvolution);
inline constexpr PF_ParamIndex kTransformParamFlowOffsetX = TransformParamIndex(kTransformParamIdFlowOffsetX);
inline constexpr PF_ParamIndex kTransformParamFlowOffsetY = TransformParamIndex(kTransformParamIdFlowOffsetY);
inline constexpr PF_ParamIndex kTransformParamFlowOffsetZ = TransformParamIndex(kTransformParamIdFlowOffsetZ);
inline constexpr PF_ParamIndex kTransformParamFlowPropertiesEnd = TransformParamIndex(kTransformParamIdFlowPropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamAnimatePropertiesGroup = TransformParamIndex(kTransformParamIdAnimatePropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamLinkAgeCopies = TransformParamIndex(kTransformParamIdLinkAgeCopies);
inline constexpr PF_ParamIndex kTransformParamReplicatesOverLife = TransformParamIndex(kTransformParamIdReplicatesOverLife);
inline constexpr PF_ParamIndex kTransformParamReplicatesTrim = TransformParamIndex(kTransformParamIdReplicatesTrim);
inline constexpr PF_ParamIndex kTransformParamTrimReplicatesOverLife = TransformParamIndex(kTransformParamIdTrimReplicatesOverLife);
inline constexpr PF_ParamIndex kTransformParamAnimatePropertiesEnd = TransformParamIndex(kTransformParamIdAnimatePropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamRandomPropertiesGroup = TransformParamIndex(kTransformParamIdRandomPropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamRandomType = TransformParamIndex(kTransformParamIdRandomType);
inline constexpr PF_ParamIndex kTransformParamReplicatesNumber = TransformParamIndex(kTransformParamIdReplicatesNumber);
inline constexpr PF_ParamIndex kTransformParamReplicatesChance = TransformParamIndex(kTransformParamIdReplicatesChance);
inline constexpr PF_ParamIndex kTransformParamEmitterRotation = TransformParamIndex(kTransformParamIdEmitterRotation);
inline constexpr PF_ParamIndex kTransformParamEmitterPosition = TransformParamIndex(kTransformParamIdEmitterPosition);
inline constexpr PF_ParamIndex kTransformParamParticleScale = TransformParamIndex(kTransformParamIdParticleScale);
inline constexpr PF_ParamIndex kTransformParamParticleOpacity = TransformParamIndex(kTransformParamIdParticleOpacity);
inline constexpr PF_ParamIndex kTransformParamFacesPropertiesGroup = TransformParamIndex(kTransformParamIdFacesPropertiesGroup);
inline constexpr PF_ParamIndex kTransformParamAddFaces = TransformParamIndex(kTransformParamIdAddFaces);
inline constexpr PF_ParamIndex kTransformParamFacesOnly = TransformParamIndex(kTransformParamIdFacesOnly);
inline constexpr PF_ParamIndex kTransformParamSkipExisting = TransformParamIndex(kTransformParamIdSkipExisting);
inline constexpr PF_ParamIndex kTransformParamFacesSize = TransformParamIndex(kTransformParamIdFacesSize);
inline constexpr PF_ParamIndex kTransformParamFacesPropertiesEnd = TransformParamIndex(kTransformParamIdFacesPropertiesEnd);
inline constexpr PF_ParamIndex kTransformParamAverageDistances = TransformParamIndex(kTransformParamIdAverageDistances);
inline constexpr PF_ParamIndex kTransformParamDoNotRotate = TransformParamIndex(kTransformParamIdDoNotRotate);
inline constexpr PF_ParamIndex kTransformParamReplicateLastOnly = TransformParamIndex(kTransformParamIdReplicateLastOnly);
inline constexpr PF_ParamIndex kTransformParamRandomSeed = TransformParamIndex(kTransformParamIdRandomSeed);
inline constexpr PF_ParamIndex kTransformParamReseed = TransformParamIndex(kTransformParamIdReseed);
inline constexpr PF_ParamIndex kTransformParamRandomPropertiesEnd = TransformParamIndex(kTransformParamIdRandomPropertiesEnd);
// clang-format on
