// The space force controls' own parameters (indices 7 to 108, after the shared header) as constant
// data: their rows, and the index of every row found from its ID, so that an index can never drift
// from the table.
#pragma once

#include <iterator>

#include "controls/rows/ControlsParamRow.h"

// Row IDs: part of every saved project, never renumbered.
inline constexpr A_long kSpaceForceParamIdFieldType = 100;
inline constexpr A_long kSpaceForceParamIdOriginUse = 101;
inline constexpr A_long kSpaceForceParamIdStartingWith = 102;
inline constexpr A_long kSpaceForceParamIdFieldAffect = 201;
inline constexpr A_long kSpaceForceParamIdOriginXY = 104;
inline constexpr A_long kSpaceForceParamIdOriginZ = 105;
inline constexpr A_long kSpaceForceParamIdAmount = 110;
inline constexpr A_long kSpaceForceParamIdBendAmount = 122;
inline constexpr A_long kSpaceForceParamIdStretchAmount = 123;
inline constexpr A_long kSpaceForceParamIdTwisterAmount = 124;
inline constexpr A_long kSpaceForceParamIdMapsGroup = 141;
inline constexpr A_long kSpaceForceParamIdType = 142;
inline constexpr A_long kSpaceForceParamIdSizeType = 149;
inline constexpr A_long kSpaceForceParamIdMapsLayer = 143;
inline constexpr A_long kSpaceForceParamIdTimeSample = 202;
inline constexpr A_long kSpaceForceParamIdSampleQuality = 204;
inline constexpr A_long kSpaceForceParamIdOverLength = 144;
inline constexpr A_long kSpaceForceParamIdColorOverLength = 145;
inline constexpr A_long kSpaceForceParamIdAffect = 146;
inline constexpr A_long kSpaceForceParamIdProject = 147;
inline constexpr A_long kSpaceForceParamIdApplyAxis = 166;
inline constexpr A_long kSpaceForceParamIdAffectBy = 203;
inline constexpr A_long kSpaceForceParamIdOffsetSamplePercent = 205;
inline constexpr A_long kSpaceForceParamIdMapsEnd = 148;
inline constexpr A_long kSpaceForceParamIdFieldPropertiesGroup = 134;
inline constexpr A_long kSpaceForceParamIdFieldSize = 106;
inline constexpr A_long kSpaceForceParamIdSizeY = 107;
inline constexpr A_long kSpaceForceParamIdSizeZ = 108;
inline constexpr A_long kSpaceForceParamIdOrientX = 150;
inline constexpr A_long kSpaceForceParamIdOrientY = 151;
inline constexpr A_long kSpaceForceParamIdOrientZ = 152;
inline constexpr A_long kSpaceForceParamIdAxis = 140;
inline constexpr A_long kSpaceForceParamIdFeather = 126;
inline constexpr A_long kSpaceForceParamIdRandomize = 125;
inline constexpr A_long kSpaceForceParamIdEnclose = 109;
inline constexpr A_long kSpaceForceParamIdAffectOverLife = 133;
inline constexpr A_long kSpaceForceParamIdProjectionType = 103;
inline constexpr A_long kSpaceForceParamIdFieldPropertiesEnd = 135;
inline constexpr A_long kSpaceForceParamIdAffectedPropertiesGroup = 136;
inline constexpr A_long kSpaceForceParamIdPosition = 111;
inline constexpr A_long kSpaceForceParamIdAffectedSize = 112;
inline constexpr A_long kSpaceForceParamIdColor = 114;
inline constexpr A_long kSpaceForceParamIdParticleColor = 113;
inline constexpr A_long kSpaceForceParamIdOpacity = 115;
inline constexpr A_long kSpaceForceParamIdBlur = 116;
inline constexpr A_long kSpaceForceParamIdAffectedPropertiesEnd = 137;
inline constexpr A_long kSpaceForceParamIdApplyGroup = 138;
inline constexpr A_long kSpaceForceParamIdApplyAngleX = 127;
inline constexpr A_long kSpaceForceParamIdApplyAngleY = 128;
inline constexpr A_long kSpaceForceParamIdApplyAngleZ = 129;
inline constexpr A_long kSpaceForceParamIdScaleX = 130;
inline constexpr A_long kSpaceForceParamIdScaleY = 131;
inline constexpr A_long kSpaceForceParamIdScaleZ = 132;
inline constexpr A_long kSpaceForceParamIdApplyEnd = 139;
inline constexpr A_long kSpaceForceParamIdTwistAmount = 117;
inline constexpr A_long kSpaceForceParamIdTwistDistance = 118;
inline constexpr A_long kSpaceForceParamIdSpiralType = 119;
inline constexpr A_long kSpaceForceParamIdSpiralAmount = 120;
inline constexpr A_long kSpaceForceParamIdSpiralSizeAmount = 121;
inline constexpr A_long kSpaceForceParamIdObjectPropertiesGroup = 153;
inline constexpr A_long kSpaceForceParamIdEmitType = 154;
inline constexpr A_long kSpaceForceParamIdObjectOriginXY = 155;
inline constexpr A_long kSpaceForceParamIdObjectOriginZ = 156;
inline constexpr A_long kSpaceForceParamIdObjectAngleX = 157;
inline constexpr A_long kSpaceForceParamIdObjectAngleY = 158;
inline constexpr A_long kSpaceForceParamIdObjectAngleZ = 159;
inline constexpr A_long kSpaceForceParamIdObjectSize = 160;
inline constexpr A_long kSpaceForceParamIdLinesSubdivide = 161;
inline constexpr A_long kSpaceForceParamIdCenter = 162;
inline constexpr A_long kSpaceForceParamIdNormalizeScale = 163;
inline constexpr A_long kSpaceForceParamIdObjFileName = 164;
inline constexpr A_long kSpaceForceParamIdObjectPropertiesEnd = 165;
inline constexpr A_long kSpaceForceParamIdMotionType = 167;
inline constexpr A_long kSpaceForceParamIdOriginType = 168;
inline constexpr A_long kSpaceForceParamIdBounceOriginType = 198;
inline constexpr A_long kSpaceForceParamIdMotionSubType = 178;
inline constexpr A_long kSpaceForceParamIdMotionStartingWith = 169;
inline constexpr A_long kSpaceForceParamIdLayer = 170;
inline constexpr A_long kSpaceForceParamIdMotionOriginXY = 171;
inline constexpr A_long kSpaceForceParamIdMotionOriginZ = 172;
inline constexpr A_long kSpaceForceParamIdAngleX = 173;
inline constexpr A_long kSpaceForceParamIdAngleY = 174;
inline constexpr A_long kSpaceForceParamIdAngleZ = 175;
inline constexpr A_long kSpaceForceParamIdAngleRandom = 194;
inline constexpr A_long kSpaceForceParamIdOffsetX = 191;
inline constexpr A_long kSpaceForceParamIdOffsetY = 192;
inline constexpr A_long kSpaceForceParamIdOffsetZ = 193;
inline constexpr A_long kSpaceForceParamIdSpeed = 177;
inline constexpr A_long kSpaceForceParamIdSpeedRandom = 189;
inline constexpr A_long kSpaceForceParamIdAmplitude = 180;
inline constexpr A_long kSpaceForceParamIdAmplitudeRandom = 187;
inline constexpr A_long kSpaceForceParamIdFrequency = 179;
inline constexpr A_long kSpaceForceParamIdDecay = 181;
inline constexpr A_long kSpaceForceParamIdBounceInSeconds = 190;
inline constexpr A_long kSpaceForceParamIdMaxDelaySeconds = 188;
inline constexpr A_long kSpaceForceParamIdMaxDelayPercent = 195;
inline constexpr A_long kSpaceForceParamIdDelayRandom = 200;
inline constexpr A_long kSpaceForceParamIdBounceRandom = 199;
inline constexpr A_long kSpaceForceParamIdPositionPercent = 196;
inline constexpr A_long kSpaceForceParamIdScalePercent = 197;
inline constexpr A_long kSpaceForceParamIdOrientToPath = 206;
inline constexpr A_long kSpaceForceParamIdMotionOverLife = 182;

namespace spaceforce_controls {

using namespace controls_rows;

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// clang-format off
inline constexpr ControlsParamRow kRows[] = {
    Popup(kSpaceForceParamIdFieldType, "Field Type:", 11, 1, "Sphere|Box|Grad|Radial Grad|Black Hole|Object|Bend|Stretch|Twist|Spiral|Maps", S | T),
    Popup(kSpaceForceParamIdOriginUse, "Origin Use:", 4, 1, "Point|Null(s)|Light(s)", S | T),
    Arb(kSpaceForceParamIdStartingWith, "Starting With", ControlsArbKind::text, T | U),
    Popup(kSpaceForceParamIdFieldAffect, "Field Affect:", 2, 1, "Infinite|Sphere", S | T),
    Point(kSpaceForceParamIdOriginXY, "Origin XY", 50, 50, S),
    FloatSlider(kSpaceForceParamIdOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kSpaceForceParamIdAmount, "Amount", -100, 100, -100, 100, 100, 0, S),
    FloatSlider(kSpaceForceParamIdBendAmount, "Bend Amount", -1000, 1000, -100, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdStretchAmount, "Stretch Amount", -1000, 1000, -100, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdTwisterAmount, "Twister Amount", -1000, 1000, -100, 100, 0, 0, S),
    GroupStart(kSpaceForceParamIdMapsGroup, "Maps", U),
    Popup(kSpaceForceParamIdType, "Type:", 3, 1, "Graph|Color|Layer", S | T),
    Popup(kSpaceForceParamIdSizeType, "Size Type:", 2, 1, "From Emitter|Size XYZ", S | T),
    Layer(kSpaceForceParamIdMapsLayer, "Layer"),
    Popup(kSpaceForceParamIdTimeSample, "Time Sample:", 2, 1, "Current Time|Particle Birth", S | T),
    Popup(kSpaceForceParamIdSampleQuality, "Sample Quality:", 2, 1, "Normal|High", S | T),
    Arb(kSpaceForceParamIdOverLength, "Over Length", ControlsArbKind::lineGraph, T | U),
    Arb(kSpaceForceParamIdColorOverLength, "Color Over Length", ControlsArbKind::colorGraph, T),
    Popup(kSpaceForceParamIdAffect, "Affect:", 6, 1, "Opacity|Size|Color|Position|Rotation|Texture", S | T),
    Popup(kSpaceForceParamIdProject, "Project:", 9, 1, "X|Y|Z|XY|XZ|YZ|XYZ|SPHERE|UV", S | T),
    Popup(kSpaceForceParamIdApplyAxis, "Apply Axis:", 9, 1, "X|Y|Z|XY|XZ|YZ|XYZ|Sphere|Normal", S | T),
    Popup(kSpaceForceParamIdAffectBy, "Affect By:", 2, 1, "Value|Noise", S | T),
    FloatSlider(kSpaceForceParamIdOffsetSamplePercent, "Offset Sample (Percent)", -100, 100, -100, 100, 0, 0, S),
    GroupEnd(kSpaceForceParamIdMapsEnd),
    GroupStart(kSpaceForceParamIdFieldPropertiesGroup, "Field Properties", U),
    FloatSlider(kSpaceForceParamIdFieldSize, "Size", 0, 10000, 0, 500, 250, 0, S),
    FloatSlider(kSpaceForceParamIdSizeY, "Size Y", 0, 10000, 0, 500, 250, 0, S),
    FloatSlider(kSpaceForceParamIdSizeZ, "Size Z", 0, 10000, 0, 500, 250, 0, S),
    Angle(kSpaceForceParamIdOrientX, "Orient X", S | U),
    Angle(kSpaceForceParamIdOrientY, "Orient Y", S | U),
    Angle(kSpaceForceParamIdOrientZ, "Orient Z", S | U),
    Popup(kSpaceForceParamIdAxis, "Axis:", 4, 3, "Axis X|Axis Y|Axis Z|Free", S | T),
    FloatSlider(kSpaceForceParamIdFeather, "Feather", 0, 100, 0, 100, 100, 0, S),
    FloatSlider(kSpaceForceParamIdRandomize, "Randomize", 0, 100, 0, 100, 0, 0, S),
    Checkbox(kSpaceForceParamIdEnclose, "Enclose", false, T),
    Arb(kSpaceForceParamIdAffectOverLife, "Affect Over Life", ControlsArbKind::lineGraph, T | U),
    Popup(kSpaceForceParamIdProjectionType, "Projection Type:", 2, 2, "Far|Near", S | T),
    GroupEnd(kSpaceForceParamIdFieldPropertiesEnd),
    GroupStart(kSpaceForceParamIdAffectedPropertiesGroup, "Affected Properties", U),
    FloatSlider(kSpaceForceParamIdPosition, "Position", 0, 10000, 0, 100, 100, 0, S),
    FloatSlider(kSpaceForceParamIdAffectedSize, "Size", 0, 1000, 0, 100, 100, 0, S),
    FloatSlider(kSpaceForceParamIdColor, "Color", 0, 500, 0, 100, 0, 0, S),
    Color(kSpaceForceParamIdParticleColor, "Particle Color", 255, 255, 255, 255, S),
    FloatSlider(kSpaceForceParamIdOpacity, "Opacity", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdBlur, "Blur", 0, 100, 0, 100, 0, 0, S),
    GroupEnd(kSpaceForceParamIdAffectedPropertiesEnd),
    GroupStart(kSpaceForceParamIdApplyGroup, "Apply", U),
    Angle(kSpaceForceParamIdApplyAngleX, "Angle X", S | U),
    Angle(kSpaceForceParamIdApplyAngleY, "Angle Y", S | U),
    Angle(kSpaceForceParamIdApplyAngleZ, "Angle Z", S | U),
    FloatSlider(kSpaceForceParamIdScaleX, "Scale X", -10000, 10000, -1000, 1000, 100, 3, S),
    FloatSlider(kSpaceForceParamIdScaleY, "Scale Y", -10000, 10000, -1000, 1000, 100, 3, S),
    FloatSlider(kSpaceForceParamIdScaleZ, "Scale Z", -10000, 10000, -1000, 1000, 100, 3, S),
    GroupEnd(kSpaceForceParamIdApplyEnd),
    FloatSlider(kSpaceForceParamIdTwistAmount, "Twist Amount", 0, 1000, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdTwistDistance, "Twist Distance", 0, 10000, 0, 1000, 500, 0, S),
    Popup(kSpaceForceParamIdSpiralType, "Spiral Type:", 2, 1, "Y Axis|All Axises", S | T),
    FloatSlider(kSpaceForceParamIdSpiralAmount, "Spiral Amount", -1000, 1000, -100, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdSpiralSizeAmount, "Spiral Size Amount", -1000, 1000, -100, 100, 100, 0, S),
    GroupStart(kSpaceForceParamIdObjectPropertiesGroup, "Object Properties", U),
    Popup(kSpaceForceParamIdEmitType, "Emit Type:", 5, 1, "Vertices|Face Outline|Volume|Face", S | T),
    Point(kSpaceForceParamIdObjectOriginXY, "Object Origin XY", 0, 0, S),
    FloatSlider(kSpaceForceParamIdObjectOriginZ, "Object Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Angle(kSpaceForceParamIdObjectAngleX, "Object Angle X", S | U),
    Angle(kSpaceForceParamIdObjectAngleY, "Object Angle Y", S | U),
    Angle(kSpaceForceParamIdObjectAngleZ, "Object Angle Z", S | U),
    FloatSlider(kSpaceForceParamIdObjectSize, "Object Size", 0, 100000, 0, 1000, 100, 0, S),
    FloatSlider(kSpaceForceParamIdLinesSubdivide, "Lines Subdivide", 0, 10000, 0, 1000, 10, 0, S | T),
    Checkbox(kSpaceForceParamIdCenter, "Center", false, T),
    Checkbox(kSpaceForceParamIdNormalizeScale, "Normalize Scale", false, T),
    Arb(kSpaceForceParamIdObjFileName, "Obj File Name", ControlsArbKind::text, T),
    GroupEnd(kSpaceForceParamIdObjectPropertiesEnd),
    Popup(kSpaceForceParamIdMotionType, "Motion Type:", 8, 1, "Light Path|Circle|Sine|Bounce|Look At", S | T),
    Popup(kSpaceForceParamIdOriginType, "Origin Type:", 3, 1, "Point|Particle Origin|Emitter Origin", S | T),
    Popup(kSpaceForceParamIdBounceOriginType, "Bounce Origin Type:", 2, 1, "Point|Offset", S | T),
    Popup(kSpaceForceParamIdMotionSubType, "Motion Type:", 3, 1, "Angle|Point|Particle", S | T),
    Arb(kSpaceForceParamIdMotionStartingWith, "Starting With", ControlsArbKind::text, T | U),
    Layer(kSpaceForceParamIdLayer, "Layer"),
    Point(kSpaceForceParamIdMotionOriginXY, "Origin XY", 50, 50, S),
    FloatSlider(kSpaceForceParamIdMotionOriginZ, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    Angle(kSpaceForceParamIdAngleX, "Angle X", S | U),
    Angle(kSpaceForceParamIdAngleY, "Angle Y", S | U),
    Angle(kSpaceForceParamIdAngleZ, "Angle Z", S | U),
    FloatSlider(kSpaceForceParamIdAngleRandom, "Angle Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdOffsetX, "Offset X", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kSpaceForceParamIdOffsetY, "Offset Y", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kSpaceForceParamIdOffsetZ, "Offset Z", -50000, 50000, -1000, 1000, 0, 0, S),
    FloatSlider(kSpaceForceParamIdSpeed, "Speed", -50000, 50000, -1000, 1000, 100, 0, S),
    FloatSlider(kSpaceForceParamIdSpeedRandom, "Speed Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdAmplitude, "Amplitude", -50000, 50000, -1000, 1000, 10, 0, S),
    FloatSlider(kSpaceForceParamIdAmplitudeRandom, "Amplitude Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdFrequency, "Frequency", -50000, 50000, -1000, 1000, 200, 0, S),
    FloatSlider(kSpaceForceParamIdDecay, "Decay", -50000, 50000, -1000, 1000, 400, 0, S),
    FloatSlider(kSpaceForceParamIdBounceInSeconds, "Bounce in (Seconds)", 0, 1, 0, 1, 0.2, 2, S),
    FloatSlider(kSpaceForceParamIdMaxDelaySeconds, "Max Delay (Seconds)", 0, 1, 0, 1, 0.5, 2, S),
    FloatSlider(kSpaceForceParamIdMaxDelayPercent, "Max Delay (Percent) ", 0, 100, 0, 100, 30, 0, S),
    FloatSlider(kSpaceForceParamIdDelayRandom, "Delay Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdBounceRandom, "Bounce Random", 0, 100, 0, 100, 0, 0, S),
    FloatSlider(kSpaceForceParamIdPositionPercent, "Position (Percent) ", 0, 100, 0, 100, 100, 0, S),
    FloatSlider(kSpaceForceParamIdScalePercent, "Scale (Percent) ", 0, 100, 0, 100, 100, 0, S),
    Checkbox(kSpaceForceParamIdOrientToPath, "Orient To Path", false, T),
    Arb(kSpaceForceParamIdMotionOverLife, "Motion Over Life", ControlsArbKind::lineGraph, T | U),
};
// clang-format on

// The match name of the build, which node kinds name to find their controls.
inline constexpr const char* kMatchName = "KM_Qorvle_cntrls_space_1";
inline constexpr A_long kParamCount = 109;
static_assert(kControlsFirstRowIndex + static_cast<A_long>(std::size(kRows)) == kParamCount);

} // namespace spaceforce_controls

// The host index of the space force row with this ID; a missing ID fails the build where the index is
// a constant.
constexpr PF_ParamIndex SpaceForceParamIndex(A_long id) {
    return ControlsRowIndex(spaceforce_controls::kRows, id);
}

// clang-format off
inline constexpr PF_ParamIndex kSpaceForceParamFieldType = SpaceForceParamIndex(kSpaceForceParamIdFieldType);
inline constexpr PF_ParamIndex kSpaceForceParamOriginUse = SpaceForceParamIndex(kSpaceForceParamIdOriginUse);
inline constexpr PF_ParamIndex kSpaceForceParamStartingWith = SpaceForceParamIndex(kSpaceForceParamIdStartingWith);
inline constexpr PF_ParamIndex kSpaceForceParamFieldAffect = SpaceForceParamIndex(kSpaceForceParamIdFieldAffect);
inline constexpr PF_ParamIndex kSpaceForceParamOriginXY = SpaceForceParamIndex(kSpaceForceParamIdOriginXY);
inline constexpr PF_ParamIndex kSpaceForceParamOriginZ = SpaceForceParamIndex(kSpaceForceParamIdOriginZ);
inline constexpr PF_ParamIndex kSpaceForceParamAmount = SpaceForceParamIndex(kSpaceForceParamIdAmount);
inline constexpr PF_ParamIndex kSpaceForceParamBendAmount = SpaceForceParamIndex(kSpaceForceParamIdBendAmount);
inline constexpr PF_ParamIndex kSpaceForceParamStretchAmount = SpaceForceParamIndex(kSpaceForceParamIdStretchAmount);
inline constexpr PF_ParamIndex kSpaceForceParamTwisterAmount = SpaceForceParamIndex(kSpaceForceParamIdTwisterAmount);
inline constexpr PF_ParamIndex kSpaceForceParamMapsGroup = SpaceForceParamIndex(kSpaceForceParamIdMapsGroup);
inline constexpr PF_ParamIndex kSpaceForceParamType = SpaceForceParamIndex(kSpaceForceParamIdType);
inline constexpr PF_ParamIndex kSpaceForceParamSizeType = SpaceForceParamIndex(kSpaceForceParamIdSizeType);
inline constexpr PF_ParamIndex kSpaceForceParamMapsLayer = SpaceForceParamIndex(kSpaceForceParamIdMapsLayer);
inline constexpr PF_ParamIndex kSpaceForceParamTimeSample = SpaceForceParamIndex(kSpaceForceParamIdTimeSample);
inline constexpr PF_ParamIndex kSpaceForceParamSampleQuality = SpaceForceParamIndex(kSpaceForceParamIdSampleQuality);
inline constexpr PF_ParamIndex kSpaceForceParamOverLength = SpaceForceParamIndex(kSpaceForceParamIdOverLength);
inline constexpr PF_ParamIndex kSpaceForceParamColorOverLength = SpaceForceParamIndex(kSpaceForceParamIdColorOverLength);
inline constexpr PF_ParamIndex kSpaceForceParamAffect = SpaceForceParamIndex(kSpaceForceParamIdAffect);
inline constexpr PF_ParamIndex kSpaceForceParamProject = SpaceForceParamIndex(kSpaceForceParamIdProject);
inline constexpr PF_ParamIndex kSpaceForceParamApplyAxis = SpaceForceParamIndex(kSpaceForceParamIdApplyAxis);
inline constexpr PF_ParamIndex kSpaceForceParamAffectBy = SpaceForceParamIndex(kSpaceForceParamIdAffectBy);
inline constexpr PF_ParamIndex kSpaceForceParamOffsetSamplePercent = SpaceForceParamIndex(kSpaceForceParamIdOffsetSamplePercent);
inline constexpr PF_ParamIndex kSpaceForceParamMapsEnd = SpaceForceParamIndex(kSpaceForceParamIdMapsEnd);
inline constexpr PF_ParamIndex kSpaceForceParamFieldPropertiesGroup = SpaceForceParamIndex(kSpaceForceParamIdFieldPropertiesGroup);
inline constexpr PF_ParamIndex kSpaceForceParamFieldSize = SpaceForceParamIndex(kSpaceForceParamIdFieldSize);
inline constexpr PF_ParamIndex kSpaceForceParamSizeY = SpaceForceParamIndex(kSpaceForceParamIdSizeY);
inline constexpr PF_ParamIndex kSpaceForceParamSizeZ = SpaceForceParamIndex(kSpaceForceParamIdSizeZ);
inline constexpr PF_ParamIndex kSpaceForceParamOrientX = SpaceForceParamIndex(kSpaceForceParamIdOrientX);
inline constexpr PF_ParamIndex kSpaceForceParamOrientY = SpaceForceParamIndex(kSpaceForceParamIdOrientY);
inline constexpr PF_ParamIndex kSpaceForceParamOrientZ = SpaceForceParamIndex(kSpaceForceParamIdOrientZ);
inline constexpr PF_ParamIndex kSpaceForceParamAxis = SpaceForceParamIndex(kSpaceForceParamIdAxis);
inline constexpr PF_ParamIndex kSpaceForceParamFeather = SpaceForceParamIndex(kSpaceForceParamIdFeather);
inline constexpr PF_ParamIndex kSpaceForceParamRandomize = SpaceForceParamIndex(kSpaceForceParamIdRandomize);
inline constexpr PF_ParamIndex kSpaceForceParamEnclose = SpaceForceParamIndex(kSpaceForceParamIdEnclose);
inline constexpr PF_ParamIndex kSpaceForceParamAffectOverLife = SpaceForceParamIndex(kSpaceForceParamIdAffectOverLife);
inline constexpr PF_ParamIndex kSpaceForceParamProjectionType = SpaceForceParamIndex(kSpaceForceParamIdProjectionType);
inline constexpr PF_ParamIndex kSpaceForceParamFieldPropertiesEnd = SpaceForceParamIndex(kSpaceForceParamIdFieldPropertiesEnd);
inline constexpr PF_ParamIndex kSpaceForceParamAffectedPropertiesGroup = SpaceForceParamIndex(kSpaceForceParamIdAffectedPropertiesGroup);
inline constexpr PF_ParamIndex kSpaceForceParamPosition = SpaceForceParamIndex(kSpaceForceParamIdPosition);
inline constexpr PF_ParamIndex kSpaceForceParamAffectedSize = SpaceForceParamIndex(kSpaceForceParamIdAffectedSize);
inline constexpr PF_ParamIndex kSpaceForceParamColor = SpaceForceParamIndex(kSpaceForceParamIdColor);
inline constexpr PF_ParamIndex kSpaceForceParamParticleColor = SpaceForceParamIndex(kSpaceForceParamIdParticleColor);
inline constexpr PF_ParamIndex kSpaceForceParamOpacity = SpaceForceParamIndex(kSpaceForceParamIdOpacity);
inline constexpr PF_ParamIndex kSpaceForceParamBlur = SpaceForceParamIndex(kSpaceForceParamIdBlur);
inline constexpr PF_ParamIndex kSpaceForceParamAffectedPropertiesEnd = SpaceForceParamIndex(kSpaceForceParamIdAffectedPropertiesEnd);
inline constexpr PF_ParamIndex kSpaceForceParamApplyGroup = SpaceForceParamIndex(kSpaceForceParamIdApplyGroup);
inline constexpr PF_ParamIndex kSpaceForceParamApplyAngleX = SpaceForceParamIndex(kSpaceForceParamIdApplyAngleX);
inline constexpr PF_ParamIndex kSpaceForceParamApplyAngleY = SpaceForceParamIndex(kSpaceForceParamIdApplyAngleY);
inline constexpr PF_ParamIndex kSpaceForceParamApplyAngleZ = SpaceForceParamIndex(kSpaceForceParamIdApplyAngleZ);
inline constexpr PF_ParamIndex kSpaceForceParamScaleX = SpaceForceParamIndex(kSpaceForceParamIdScaleX);
inline constexpr PF_ParamIndex kSpaceForceParamScaleY = SpaceForceParamIndex(kSpaceForceParamIdScaleY);
inline constexpr PF_ParamIndex kSpaceForceParamScaleZ = SpaceForceParamIndex(kSpaceForceParamIdScaleZ);
inline constexpr PF_ParamIndex kSpaceForceParamApplyEnd = SpaceForceParamIndex(kSpaceForceParamIdApplyEnd);
inline constexpr PF_ParamIndex kSpaceForceParamTwistAmount = SpaceForceParamIndex(kSpaceForceParamIdTwistAmount);
inline constexpr PF_ParamIndex kSpaceForceParamTwistDistance = SpaceForceParamIndex(kSpaceForceParamIdTwistDistance);
inline constexpr PF_ParamIndex kSpaceForceParamSpiralType = SpaceForceParamIndex(kSpaceForceParamIdSpiralType);
inline constexpr PF_ParamIndex kSpaceForceParamSpiralAmount = SpaceForceParamIndex(kSpaceForceParamIdSpiralAmount);
inline constexpr PF_ParamIndex kSpaceForceParamSpiralSizeAmount = SpaceForceParamIndex(kSpaceForceParamIdSpiralSizeAmount);
inline constexpr PF_ParamIndex kSpaceForceParamObjectPropertiesGroup = SpaceForceParamIndex(kSpaceForceParamIdObjectPropertiesGroup);
inline constexpr PF_ParamIndex kSpaceForceParamEmitType = SpaceForceParamIndex(kSpaceForceParamIdEmitType);
inline constexpr PF_ParamIndex kSpaceForceParamObjectOriginXY = SpaceForceParamIndex(kSpaceForceParamIdObjectOriginXY);
inline constexpr PF_ParamIndex kSpaceForceParamObjectOriginZ = SpaceForceParamIndex(kSpaceForceParamIdObjectOriginZ);
inline constexpr PF_ParamIndex kSpaceForceParamObjectAngleX = SpaceForceParamIndex(kSpaceForceParamIdObjectAngleX);
inline constexpr PF_ParamIndex kSpaceForceParamObjectAngleY = SpaceForceParamIndex(kSpaceForceParamIdObjectAngleY);
inline constexpr PF_ParamIndex kSpaceForceParamObjectAngleZ = SpaceForceParamIndex(kSpaceForceParamIdObjectAngleZ);
inline constexpr PF_ParamIndex kSpaceForceParamObjectSize = SpaceForceParamIndex(kSpaceForceParamIdObjectSize);
inline constexpr PF_ParamIndex kSpaceForceParamLinesSubdivide = SpaceForceParamIndex(kSpaceForceParamIdLinesSubdivide);
inline constexpr PF_ParamIndex kSpaceForceParamCenter = SpaceForceParamIndex(kSpaceForceParamIdCenter);
inline constexpr PF_ParamIndex kSpaceForceParamNormalizeScale = SpaceForceParamIndex(kSpaceForceParamIdNormalizeScale);
inline constexpr PF_ParamIndex kSpaceForceParamObjFileName = SpaceForceParamIndex(kSpaceForceParamIdObjFileName);
inline constexpr PF_ParamIndex kSpaceForceParamObjectPropertiesEnd = SpaceForceParamIndex(kSpaceForceParamIdObjectPropertiesEnd);
inline constexpr PF_ParamIndex kSpaceForceParamMotionType = SpaceForceParamIndex(kSpaceForceParamIdMotionType);
inline constexpr PF_ParamIndex kSpaceForceParamOriginType = SpaceForceParamIndex(kSpaceForceParamIdOriginType);
inline constexpr PF_ParamIndex kSpaceForceParamBounceOriginType = SpaceForceParamIndex(kSpaceForceParamIdBounceOriginType);
inline constexpr PF_ParamIndex kSpaceForceParamMotionSubType = SpaceForceParamIndex(kSpaceForceParamIdMotionSubType);
inline constexpr PF_ParamIndex kSpaceForceParamMotionStartingWith = SpaceForceParamIndex(kSpaceForceParamIdMotionStartingWith);
inline constexpr PF_ParamIndex kSpaceForceParamLayer = SpaceForceParamIndex(kSpaceForceParamIdLayer);
inline constexpr PF_ParamIndex kSpaceForceParamMotionOriginXY = SpaceForceParamIndex(kSpaceForceParamIdMotionOriginXY);
inline constexpr PF_ParamIndex kSpaceForceParamMotionOriginZ = SpaceForceParamIndex(kSpaceForceParamIdMotionOriginZ);
inline constexpr PF_ParamIndex kSpaceForceParamAngleX = SpaceForceParamIndex(kSpaceForceParamIdAngleX);
inline constexpr PF_ParamIndex kSpaceForceParamAngleY = SpaceForceParamIndex(kSpaceForceParamIdAngleY);
inline constexpr PF_ParamIndex kSpaceForceParamAngleZ = SpaceForceParamIndex(kSpaceForceParamIdAngleZ);
inline constexpr PF_ParamIndex kSpaceForceParamAngleRandom = SpaceForceParamIndex(kSpaceForceParamIdAngleRandom);
inline constexpr PF_ParamIndex kSpaceForceParamOffsetX = SpaceForceParamIndex(kSpaceForceParamIdOffsetX);
inline constexpr PF_ParamIndex kSpaceForceParamOffsetY = SpaceForceParamIndex(kSpaceForceParamIdOffsetY);
inline constexpr PF_ParamIndex kSpaceForceParamOffsetZ = SpaceForceParamIndex(kSpaceForceParamIdOffsetZ);
inline constexpr PF_ParamIndex kSpaceForceParamSpeed = SpaceForceParamIndex(kSpaceForceParamIdSpeed);
inline constexpr PF_ParamIndex kSpaceForceParamSpeedRandom = SpaceForceParamIndex(kSpaceForceParamIdSpeedRandom);
inline constexpr PF_ParamIndex kSpaceForceParamAmplitude = SpaceForceParamIndex(kSpaceForceParamIdAmplitude);
inline constexpr PF_ParamIndex kSpaceForceParamAmplitudeRandom = SpaceForceParamIndex(kSpaceForceParamIdAmplitudeRandom);
inline constexpr PF_ParamIndex kSpaceForceParamFrequency = SpaceForceParamIndex(kSpaceForceParamIdFrequency);
inline constexpr PF_ParamIndex kSpaceForceParamDecay = SpaceForceParamIndex(kSpaceForceParamIdDecay);
inline constexpr PF_ParamIndex kSpaceForceParamBounceInSeconds = SpaceForceParamIndex(kSpaceForceParamIdBounceInSeconds);
inline constexpr PF_ParamIndex kSpaceForceParamMaxDelaySeconds = SpaceForceParamIndex(kSpaceForceParamIdMaxDelaySeconds);
inline constexpr PF_ParamIndex kSpaceForceParamMaxDelayPercent = SpaceForceParamIndex(kSpaceForceParamIdMaxDelayPercent);
inline constexpr PF_ParamIndex kSpaceForceParamDelayRandom = SpaceForceParamIndex(kSpaceForceParamIdDelayRandom);
inline constexpr PF_ParamIndex kSpaceForceParamBounceRandom = SpaceForceParamIndex(kSpaceForceParamIdBounceRandom);
inline constexpr PF_ParamIndex kSpaceForceParamPositionPercent = SpaceForceParamIndex(kSpaceForceParamIdPositionPercent);
inline constexpr PF_ParamIndex kSpaceForceParamScalePercent = SpaceForceParamIndex(kSpaceForceParamIdScalePercent);
inline constexpr PF_ParamIndex kSpaceForceParamOrientToPath = SpaceForceParamIndex(kSpaceForceParamIdOrientToPath);
inline constexpr PF_ParamIndex kSpaceForceParamMotionOverLife = SpaceForceParamIndex(kSpaceForceParamIdMotionOverLife);
// clang-format on
