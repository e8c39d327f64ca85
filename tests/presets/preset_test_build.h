// A controls build made for the preset tests: a parameter of each kind a preset carries, most of them
// free to vary over time (the system's own builds fix their popups and graphs in time).
#pragma once

#include "host/include/AE_Effect.h"

inline constexpr const char* kPresetTestMatch = "QRV Preset Test Build";

inline constexpr PF_ParamIndex kTestAmount = 7;      // float slider, varies
inline constexpr PF_ParamIndex kTestTint = 8;        // colour
inline constexpr PF_ParamIndex kTestOrigin = 9;      // point
inline constexpr PF_ParamIndex kTestMode = 10;       // popup of five, varies
inline constexpr PF_ParamIndex kTestCurve = 11;      // line graph, varies
inline constexpr PF_ParamIndex kTestGradient = 12;   // colour graph
inline constexpr PF_ParamIndex kTestName = 13;       // text, varies
inline constexpr PF_ParamIndex kTestLayer = 14;      // layer
inline constexpr PF_ParamIndex kTestGroupStart = 15; // group "More"
inline constexpr PF_ParamIndex kTestFlag = 16;       // checkbox, fixed in time
inline constexpr PF_ParamIndex kTestTurn = 17;       // angle
inline constexpr PF_ParamIndex kTestGroupEnd = 18;
inline constexpr PF_ParamIndex kTestFixed = 19;    // float slider, fixed in time
inline constexpr PF_ParamIndex kTestFile = 20;     // file path (text kind)
inline constexpr PF_ParamIndex kTestSequence = 21; // checkbox "Load Sequence"
inline constexpr A_long kPresetTestParamCount = 22;
