#pragma once

#include <cstdint>
#include <span>

class GRFX_UIPort;

// The custom-UI ports of a controls effect's parameter areas, as the node kinds' parameter handlers
// place them: which index gets which port kind with which arguments. The ports themselves are classes
// of the controls builds; the handlers reach them through the port maker that a controls build
// registers at global setup (SetControlsPortMaker).

// Indices 0 to 999 of a controls effect can carry ports.
inline constexpr int kControlsPortIndexCount = 1000;

// The two ports of one parameter index, both owned; null when the area has none.
struct PortPointerPair {
    GRFX_UIPort* titlePort = nullptr;   // the parameter's title area (host area value 1)
    GRFX_UIPort* controlPort = nullptr; // the parameter's control area (host area value 2)
};

// ParamUIPorts calls: create or destroy the ports of an index; other values do nothing.
inline constexpr int kParamUIPortsCreate = 1;
inline constexpr int kParamUIPortsDestroy = 2;
// Pair slots: 2 selects the control port, any other value the title port.
inline constexpr int kParamUIAreaTitle = 1;
inline constexpr int kParamUIAreaControl = 2;

// The port kinds of the controls builds.
enum class ControlsPortKind : std::uint8_t {
    state,               // the state line of parameter 4
    switches,            // the switches row of parameter 5
    uiGroupControls,     // a UI group's Add / Remove / collapse buttons
    floatGraph,          // line graph (index, mid-line flag)
    colorGraph,          // colour graph (index)
    text,                // text field (index, script, script call)
    file,                // file field with options (index, script, script call)
    mapTo,               // map-to graph (index; the strings are not used)
    generic,             // override data (index, caption)
    layerList,           // layer-ID list (index)
    targetSelection,     // override targets (caption)
    materialAssociation, // mesh materials (caption)
};

// The script pairs that text, file and map-to ports receive.
enum class ControlsPortScript : std::uint8_t {
    none,
    prompt,                 // "Starting with..." prompt answering "All..." by default
    objDialog,              // the OBJ import dialog
    objDialogWithMaterials, // the OBJ import dialog with the "Import Materials" checkbox
};

// One row of a kind's port table: a port in the control area of `index`.
struct ControlsPortRow {
    int index;
    ControlsPortKind kind;
    bool midLine = false;
    ControlsPortScript script = ControlsPortScript::none;
    const char* caption = nullptr;
};

// What the port maker is asked to build.
struct ControlsPortRequest {
    ControlsPortKind kind = ControlsPortKind::state;
    int index = 0;
    bool midLine = false;
    const char* script = "";     // the script that defines the function (may be empty)
    const char* scriptCall = ""; // the call whose answer the field stores
    const char* caption = "";
};

// Builds one port; throws when it cannot (nothing of it is left then). Null: no such port here.
using ControlsPortMaker = GRFX_UIPort* (*)(const ControlsPortRequest& request);
void SetControlsPortMaker(ControlsPortMaker maker);
ControlsPortMaker GetControlsPortMaker();

// The script and the script call of a script pair ("" for none).
const char* ControlsPortScriptText(ControlsPortScript script);
const char* ControlsPortScriptCall(ControlsPortScript script);

// The port table of a parameter handler class (its class name); empty for a kind that places no port
// besides the base's 4 and 5.
std::span<const ControlsPortRow> ControlsPortRowsOf(const char* handlerClass);

// One slot of a pair: create a port from the request into it, or destroy the port in it. A create call
// stores without looking at the slot; a destroy call on an empty slot does nothing.
void ParamUIHandlerPort(int call, int area, PortPointerPair* pair, const ControlsPortRequest& request);
// The same for the text, file and map-to kinds, built from (index, script, script call).
void ParamUIHandlerWithStrings(ControlsPortKind kind, int call, int area, PortPointerPair* pair, int index,
                               const char* script, const char* scriptCall);
// The same for a line graph, built from (index, mid-line flag).
void ParamUIHandlerLineGraph(int call, int area, PortPointerPair* pair, int index, bool midLine);
