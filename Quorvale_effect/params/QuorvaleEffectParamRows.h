// The main effect's parameter table as constant data: its rows, and the index of every parameter that
// code addresses, found from the row's ID so that an index can never drift from the table.
#pragma once

#include <array>

#include "host/include/AE_Effect.h"

// One row of the main effect's parameter table: what a cleared definition receives. Sliders use the
// float fields; popups the choice count and text; buttons and checkboxes the text as their label.
struct QuorvaleParamRow {
    PF_ParamType type;
    A_long id;
    const char* name;
    PF_ParamFlags flags;
    PF_ParamUIFlags ui;
    A_short uiWidth = 0;
    A_short uiHeight = 0;
    float dflt = 0;
    float validMin = 0, validMax = 0;
    float sliderMin = 0, sliderMax = 0;
    A_short precision = 0;
    A_short displayFlags = 0;
    A_short choices = 0;
    const char* text = nullptr;
};

// IDs of the rows that code addresses by index.
inline constexpr A_long kMainParamIdUndoGeneralState = 1;
inline constexpr A_long kMainParamIdUndoData = 2;
inline constexpr A_long kMainParamIdUndoUI = 3;
inline constexpr A_long kMainParamIdUndoKnownStates = 4;
inline constexpr A_long kMainParamIdPanel = 5;
inline constexpr A_long kMainParamIdShy = 77;
inline constexpr A_long kMainParamIdSolo = 78;
inline constexpr A_long kMainParamIdTimeRemapping = 6;
inline constexpr A_long kMainParamIdTimeRemappingOn = 7;
inline constexpr A_long kMainParamIdDrawHelpers = 50;
inline constexpr A_long kMainParamIdMotionBlurOn = 12;
inline constexpr A_long kMainParamIdSimulation = 89;
inline constexpr A_long kMainParamIdAutoCache = 90;
inline constexpr A_long kMainParamIdCacheInOut = 93;
inline constexpr A_long kMainParamIdSimulationQuality = 91;
inline constexpr A_long kMainParamIdGravity = 85;
inline constexpr A_long kMainParamIdWorldScale = 86;
inline constexpr A_long kMainParamIdMarginThreshold = 94;
inline constexpr A_long kMainParamIdCacheFolder = 92;
inline constexpr A_long kMainParamIdInvalidate = 30;
inline constexpr A_long kMainParamIdCachingCounter = 55;
inline constexpr A_long kMainParamIdPresetsSave = 46;
inline constexpr A_long kMainParamIdLinkLayersExpression = 32;

namespace quorvale_params {
// Flags of the table: cannot time-vary, start collapsed, supervise.
constexpr PF_ParamFlags kCTV = PF_ParamFlag_CANNOT_TIME_VARY;
constexpr PF_ParamFlags kSup = PF_ParamFlag_SUPERVISE;
constexpr PF_ParamFlags kCTVSup = kCTV | kSup;                     // 0x42
constexpr PF_ParamFlags kCollapsed = PF_ParamFlag_START_COLLAPSED; // 0x20
constexpr PF_ParamUIFlags kInvisible = PF_PUI_INVISIBLE;

constexpr QuorvaleParamRow Arb(A_long id, const char* name, A_short w, A_short h, PF_ParamUIFlags ui) {
    return {PF_Param_ARBITRARY_DATA, id, name, kCTV | kCollapsed, ui, w, h};
}
constexpr QuorvaleParamRow Area(A_long id, const char* name, A_short w, A_short h, PF_ParamUIFlags ui) {
    return {PF_Param_NO_DATA, id, name, 0, ui, w, h};
}
constexpr QuorvaleParamRow Check(A_long id, const char* name, bool on, PF_ParamUIFlags ui = 0) {
    return {PF_Param_CHECKBOX, id, name, kCTVSup, ui, 0, 0, on ? 1.0f : 0.0f};
}
constexpr QuorvaleParamRow Slider(A_long id, const char* name, float dflt, float vmin, float vmax, float smin,
                                  float smax, A_short precision, PF_ParamFlags flags = kCTVSup,
                                  PF_ParamUIFlags ui = 0, A_short display = 0) {
    return {
        PF_Param_FLOAT_SLIDER, id, name, flags, ui, 0, 0, dflt, vmin, vmax, smin, smax, precision, display};
}
constexpr QuorvaleParamRow Popup(A_long id, const char* name, A_short choices, A_short dflt, const char* text,
                                 PF_ParamUIFlags ui = 0) {
    return {PF_Param_POPUP, id, name, kCTVSup, ui, 0, 0, float(dflt), 0, 0, 0, 0, 0, 0, choices, text};
}
constexpr QuorvaleParamRow Layer(A_long id, const char* name) {
    return {PF_Param_LAYER, id, name, 0, PF_PUI_DONT_ERASE_TOPIC};
}
constexpr QuorvaleParamRow Colour(A_long id, const char* name) {
    return {PF_Param_COLOR, id, name, kCTVSup, 0};
}
constexpr QuorvaleParamRow Angle(A_long id, const char* name) {
    return {PF_Param_ANGLE, id, name, kCollapsed | kSup, 0};
}
constexpr QuorvaleParamRow Button(A_long id, const char* name, const char* label) {
    return {PF_Param_BUTTON, id, name, kSup, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, label};
}
constexpr QuorvaleParamRow Group(A_long id, const char* name) {
    return {PF_Param_GROUP_START, id, name, kCollapsed, 0};
}
constexpr QuorvaleParamRow End(A_long id) {
    return {PF_Param_GROUP_END, id, "", 0, 0};
}

constexpr const char* kQualityChoices = "Medium|High|Very High|Extreme";

// Order, IDs, ranges, defaults and flags are part of every saved project: rows are never reordered.
// Popup choice counts are declared as stored projects expect them, also where they differ from the
// number of names ("Shading:" declares one choice and defaults to 4).
inline constexpr std::array<QuorvaleParamRow, 87> kRows{{
    Arb(kMainParamIdUndoGeneralState, "undo general state", 500, 20,
        PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL | kInvisible),
    Arb(kMainParamIdUndoData, "undo data", 500, 20, PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL | kInvisible),
    Arb(kMainParamIdUndoUI, "undo ui", 500, 20, PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL | kInvisible),
    Arb(kMainParamIdUndoKnownStates, "undo known states", 500, 20,
        PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL | kInvisible),
    Area(kMainParamIdPanel, "Panel: Click To Open", 245, 17, PF_PUI_TOPIC | PF_PUI_DONT_ERASE_TOPIC),
    Area(34, "Presets: Browse", 245, 35, PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL),
    Area(76, "Switches:", 245, 16, PF_PUI_TOPIC | PF_PUI_DONT_ERASE_TOPIC),
    Check(kMainParamIdShy, "Shy", false, PF_PUI_STD_CONTROL_ONLY),
    Check(kMainParamIdSolo, "Solo", false),
    // 10-13
    Group(kMainParamIdTimeRemapping, "Time Remapping"),
    Check(kMainParamIdTimeRemappingOn, "On / Off", false),
    Slider(8, "Time (Seconds)", 0, -10000, 10000, 0, 10, 3, 0),
    End(9),
    // 14-66
    Group(10, "Render Settings"),
    Popup(35, "Quality Settings:", 6, 2, kQualityChoices),
    Popup(56, "Render Output:", 9, 1, "Render|Diffuse|Depth|Ambient Occlusion"),
    Group(43, "Preview"),
    Check(41, "On / Off", false),
    Slider(42, "Particle chance", 100, 0, 100, 0, 100, 0),
    End(44),
    Group(51, "Helpers"),
    Check(kMainParamIdDrawHelpers, "Draw Helpers", false),
    End(52),
    Group(64, "Environment"),
    Layer(65, "Environment Layer"),
    Colour(68, "Color"),
    Angle(70, "Orient X"),
    Angle(71, "Orient Y"),
    Angle(72, "Orient Z"),
    Slider(67, "Mix Lights Shading", 0, 0, 100, 0, 100, 0, kCTVSup, 0, PF_ValueDisplayFlag_PERCENT),
    End(66),
    Group(57, "Ambient Occlusion"),
    Check(75, "On / Off", false),
    Slider(58, "Radius", 50, 0, 1000, 0, 10000, 0),
    Slider(59, "Intensity", 100, 0, 100, 0, 1000, 0),
    Slider(60, "Gamma", 2.3f, 0, 10, 0, 100, 2),
    Check(73, "AO Blur", false),
    End(63),
    Group(11, "Motion Blur"),
    Check(kMainParamIdMotionBlurOn, "On / Off", false),
    Slider(13, "Shutter Angle", 180, 0, 7200, 0, 360, 3),
    Slider(14, "Shutter Phase", 0, -720, 720, -180, 180, 3),
    Check(15, "Subframe Sample", true),
    Slider(16, "Samples Per Frame", 10, 0, 50, 0, 10, 0),
    Slider(17, "Gain", 0, 0, 100, 0, 100, 3),
    End(18),
    Group(79, "Shadows"),
    Check(80, "On / Off", false),
    Slider(81, "Threshold", 100, -1000, 1000, -100, 100, 0),
    Slider(83, "Softness", 100, 0, 1000, 0, 100, 0),
    End(82),
    Check(19, "Shading", false),
    Check(20, "Depth of Field", false),
    Group(53, "Z Buffer"),
    Layer(21, "Obstruction"),
    Layer(45, "Z buffer"),
    Slider(48, "Z map to black", 15000, 0, 30000, 0, 30000, 1),
    Slider(49, "Z map to white", 0, 0, 30000, 0, 30000, 1),
    End(54),
    Group(22, "Clipping"),
    Slider(23, "Min Distance", 10, 0, 100000, 0, 1000, 3, kCTV),
    Slider(24, "Min Fade", 50, 0, 100000, 0, 1000, 3, kCTV),
    Slider(25, "Max Distance", 15000, 0, 100000, 0, 1000, 3, kCTV),
    Slider(26, "Max Fade", 14000, 0, 100000, 0, 1000, 3, kCTV),
    End(27),
    End(29),
    // 67-76
    Group(84, "Physics"),
    Popup(kMainParamIdSimulation, "Simulation:", 3, 1, "Off|On|Freeze"),
    Check(kMainParamIdAutoCache, "Auto Cache", true),
    Button(kMainParamIdCacheInOut, "", "Cache In / Out"),
    Popup(kMainParamIdSimulationQuality, "Simulation Quality:", 6, 2, kQualityChoices),
    Slider(kMainParamIdGravity, "Gravity", 10, -1000, 1000, -100, 100, 0, kSup),
    Slider(kMainParamIdWorldScale, "World Scale", 100, 1, 10000, 1, 1000, 0, kSup),
    Slider(kMainParamIdMarginThreshold, "Margin Threshold", 40, -1000, 1000, -100, 100, 0, kSup),
    Arb(kMainParamIdCacheFolder, "Cache Folder", 500, 44, PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL),
    End(88),
    // 77-78: cache busting
    Slider(kMainParamIdInvalidate, "Hidden", 1, 0, 1, 0, 1, 3, kCTVSup, kInvisible),
    Slider(kMainParamIdCachingCounter, "Hidden", 1, 0, 1000000, 0, 1000000, 3, kCTVSup, kInvisible),
    // 79-87
    Group(31, "Advanced"),
    Button(kMainParamIdPresetsSave, "Presets", "Save"),
    Slider(37, "Antialias", 0, 0, 4, 0, 4, 0, kCTVSup, kInvisible),
    Popup(38, "Shading:", 1, 4, "Per particle|Per pixel", kInvisible),
    Slider(36, "Maximum Life (Seconds)", 500, 1, 10000, 1, 10000, 0, kCTVSup, kInvisible),
    Slider(39, "Cache Hint (GB)", 0.2f, 0, 10, 0, 10, 1),
    Check(47, "Cache Params", false),
    Slider(kMainParamIdLinkLayersExpression, "Link layers Expression", 1, -100000, 100000, -100000, 100000, 3,
           kSup),
    End(33),
}};
} // namespace quorvale_params

// The host index of the row with this ID (row n is parameter n + 1); a missing ID fails the build
// where the index is a constant.
constexpr PF_ParamIndex QuorvaleParamIndex(A_long id) {
    for (std::size_t i = 0; i < quorvale_params::kRows.size(); ++i) {
        if (quorvale_params::kRows[i].id == id) {
            return static_cast<PF_ParamIndex>(i + 1);
        }
    }
    throw "no main-effect parameter with this ID";
}

inline constexpr PF_ParamIndex kMainParamUndoGeneralState = QuorvaleParamIndex(kMainParamIdUndoGeneralState);
inline constexpr PF_ParamIndex kMainParamUndoData = QuorvaleParamIndex(kMainParamIdUndoData);
inline constexpr PF_ParamIndex kMainParamUndoUI = QuorvaleParamIndex(kMainParamIdUndoUI);
inline constexpr PF_ParamIndex kMainParamUndoKnownStates = QuorvaleParamIndex(kMainParamIdUndoKnownStates);
inline constexpr PF_ParamIndex kMainParamPanel = QuorvaleParamIndex(kMainParamIdPanel);
inline constexpr PF_ParamIndex kMainParamShy = QuorvaleParamIndex(kMainParamIdShy);
inline constexpr PF_ParamIndex kMainParamSolo = QuorvaleParamIndex(kMainParamIdSolo);
inline constexpr PF_ParamIndex kMainParamTimeRemapping = QuorvaleParamIndex(kMainParamIdTimeRemapping);
inline constexpr PF_ParamIndex kMainParamTimeRemappingOn = QuorvaleParamIndex(kMainParamIdTimeRemappingOn);
inline constexpr PF_ParamIndex kMainParamDrawHelpers = QuorvaleParamIndex(kMainParamIdDrawHelpers);
inline constexpr PF_ParamIndex kMainParamMotionBlurOn = QuorvaleParamIndex(kMainParamIdMotionBlurOn);
inline constexpr PF_ParamIndex kMainParamSimulation = QuorvaleParamIndex(kMainParamIdSimulation);
inline constexpr PF_ParamIndex kMainParamAutoCache = QuorvaleParamIndex(kMainParamIdAutoCache);
inline constexpr PF_ParamIndex kMainParamCacheInOut = QuorvaleParamIndex(kMainParamIdCacheInOut);
inline constexpr PF_ParamIndex kMainParamSimulationQuality =
    QuorvaleParamIndex(kMainParamIdSimulationQuality);
inline constexpr PF_ParamIndex kMainParamGravity = QuorvaleParamIndex(kMainParamIdGravity);
inline constexpr PF_ParamIndex kMainParamWorldScale = QuorvaleParamIndex(kMainParamIdWorldScale);
inline constexpr PF_ParamIndex kMainParamMarginThreshold = QuorvaleParamIndex(kMainParamIdMarginThreshold);
inline constexpr PF_ParamIndex kMainParamCacheFolder = QuorvaleParamIndex(kMainParamIdCacheFolder);
inline constexpr PF_ParamIndex kMainParamInvalidate = QuorvaleParamIndex(kMainParamIdInvalidate);
inline constexpr PF_ParamIndex kMainParamCachingCounter = QuorvaleParamIndex(kMainParamIdCachingCounter);
inline constexpr PF_ParamIndex kMainParamPresetsSave = QuorvaleParamIndex(kMainParamIdPresetsSave);
inline constexpr PF_ParamIndex kMainParamLinkLayersExpression =
    QuorvaleParamIndex(kMainParamIdLinkLayersExpression);
