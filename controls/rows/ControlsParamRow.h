#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/include/AE_Effect.h"

// One row of a controls build's parameter table: everything the parameter-setup command puts into
// the parameter's definition. Tables are constant arrays of rows made with the helpers below; the
// setup turns each row into a PF_ParamDef (ControlsParamsSetup.h).

// Which handler object serves an arbitrary-data parameter (and makes its default value).
enum class ControlsArbKind : std::uint8_t {
    plain,      // no handler object; the framework's plain handler answers
    lineGraph,  // LineGraphParamArbHandler, graph editor 500 x 140
    colorGraph, // ColorGraphParamArbHandler, colour-graph editor 500 x 140
    text,       // TextParamArbHandler, text line 500 x 20
    mapTo,      // MapToGraphParamArbHandler, map-to graph editor 500 x 140
};

struct ControlsParamRow {
    PF_ParamType type = PF_Param_RESERVED;
    A_long id = 0;
    const char* name = "";
    PF_ParamFlags flags = 0;
    PF_ParamUIFlags uiFlags = 0;
    A_short uiWidth = 0;
    A_short uiHeight = 0;

    // Float slider: valid range, slider range, default and decimals shown.
    float validMin = 0, validMax = 0, sliderMin = 0, sliderMax = 0;
    float sliderDefault = 0;
    A_short precision = 0;

    // Popup: declared choices (may exceed the names), 1-based default, names separated by '|'. A
    // button's label is its one name.
    A_short choices = 0;
    A_short choiceDefault = 0;
    const char* choiceNames = nullptr;

    bool checked = false;         // checkbox default
    float pointX = 0, pointY = 0; // point default, percent of the layer
    PF_Pixel color{0, 0, 0, 0};   // colour default (alpha, red, green, blue)
    ControlsArbKind arb = ControlsArbKind::plain;
};

// A build's own rows start after the input layer and the six header parameters every build opens with.
inline constexpr PF_ParamIndex kControlsFirstRowIndex = 7;

// The host index of the row with this ID among a build's own rows; a missing ID fails the build where
// the index is a constant.
constexpr PF_ParamIndex ControlsRowIndex(std::span<const ControlsParamRow> rows, A_long id) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id) {
            return kControlsFirstRowIndex + static_cast<PF_ParamIndex>(i);
        }
    }
    throw "no controls parameter with this ID";
}

// Row helpers. Flags: S supervised, T not keyframable, U starts twirled up.
namespace controls_rows {

inline constexpr PF_ParamFlags S = PF_ParamFlag_SUPERVISE;
inline constexpr PF_ParamFlags T = PF_ParamFlag_CANNOT_TIME_VARY;
inline constexpr PF_ParamFlags U = PF_ParamFlag_COLLAPSE_TWIRLY;

inline constexpr A_short kGraphWidth = 500;
inline constexpr A_short kGraphHeight = 140;
inline constexpr A_short kTextHeight = 20;

// The fields every row has; the helpers below add their type's own.
constexpr ControlsParamRow Row(PF_ParamType type, A_long id, const char* name = "", PF_ParamFlags flags = 0) {
    ControlsParamRow r;
    r.type = type;
    r.id = id;
    r.name = name;
    r.flags = flags;
    return r;
}

constexpr ControlsParamRow FloatSlider(A_long id, const char* name, float validMin, float validMax,
                                       float sliderMin, float sliderMax, float dflt, A_short precision,
                                       PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_FLOAT_SLIDER, id, name, flags);
    r.validMin = validMin;
    r.validMax = validMax;
    r.sliderMin = sliderMin;
    r.sliderMax = sliderMax;
    r.sliderDefault = dflt;
    r.precision = precision;
    return r;
}

constexpr ControlsParamRow Popup(A_long id, const char* name, A_short choices, A_short dflt,
                                 const char* names, PF_ParamFlags flags, PF_ParamUIFlags uiFlags = 0) {
    ControlsParamRow r = Row(PF_Param_POPUP, id, name, flags);
    r.uiFlags = uiFlags;
    r.choices = choices;
    r.choiceDefault = dflt;
    r.choiceNames = names;
    return r;
}

constexpr ControlsParamRow Checkbox(A_long id, const char* name, bool on, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_CHECKBOX, id, name, flags);
    r.checked = on;
    return r;
}

// A push button with its label; its changes arrive as user changes of the parameter.
constexpr ControlsParamRow Button(A_long id, const char* name, const char* label, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_BUTTON, id, name, flags);
    r.choiceNames = label;
    return r;
}

constexpr ControlsParamRow Point(A_long id, const char* name, float x, float y, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_POINT, id, name, flags);
    r.pointX = x;
    r.pointY = y;
    return r;
}

// Angles default to 0 degrees.
constexpr ControlsParamRow Angle(A_long id, const char* name, PF_ParamFlags flags) {
    return Row(PF_Param_ANGLE, id, name, flags);
}

constexpr ControlsParamRow Color(A_long id, const char* name, A_u_char red, A_u_char green, A_u_char blue,
                                 A_u_char alpha, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_COLOR, id, name, flags);
    r.color = PF_Pixel{alpha, red, green, blue};
    return r;
}

// Layer parameters default to no layer and keep their topic area.
constexpr ControlsParamRow Layer(A_long id, const char* name) {
    ControlsParamRow r = Row(PF_Param_LAYER, id, name);
    r.uiFlags = PF_PUI_DONT_ERASE_TOPIC;
    return r;
}

// An arbitrary-data parameter with a custom control of its kind's size.
constexpr ControlsParamRow Arb(A_long id, const char* name, ControlsArbKind kind, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_ARBITRARY_DATA, id, name, flags);
    r.arb = kind;
    r.uiFlags = PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL;
    r.uiWidth = kGraphWidth;
    r.uiHeight = kind == ControlsArbKind::text ? kTextHeight : kGraphHeight;
    return r;
}

// An arbitrary-data parameter served by the plain handler, with a custom control of the graph size (a
// list drawn by the node kind's port).
constexpr ControlsParamRow ListArb(A_long id, const char* name, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_ARBITRARY_DATA, id, name, flags);
    r.uiFlags = PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL;
    r.uiWidth = kGraphWidth;
    r.uiHeight = kGraphHeight;
    return r;
}

// A hidden arbitrary-data parameter served by the plain handler.
constexpr ControlsParamRow HiddenArb(A_long id, const char* name, PF_ParamFlags flags) {
    ControlsParamRow r = Row(PF_Param_ARBITRARY_DATA, id, name, flags);
    r.uiFlags = PF_PUI_NO_ECW_UI;
    return r;
}

// A custom topic area without a value.
constexpr ControlsParamRow TopicArea(A_long id, A_short width, A_short height) {
    ControlsParamRow r = Row(PF_Param_NO_DATA, id);
    r.uiFlags = PF_PUI_TOPIC | PF_PUI_DONT_ERASE_TOPIC;
    r.uiWidth = width;
    r.uiHeight = height;
    return r;
}

constexpr ControlsParamRow GroupStart(A_long id, const char* name, PF_ParamFlags flags) {
    return Row(PF_Param_GROUP_START, id, name, flags);
}

constexpr ControlsParamRow GroupEnd(A_long id) {
    return Row(PF_Param_GROUP_END, id);
}

} // namespace controls_rows
