/*
 * Maps a parameter handler class and a parameter index to the custom-UI port that belongs there,
 * and creates or destroys that port in a caller's pair. ControlsPortRowsOf finds the rows by class
 * name. A row's script value is turned into text and a call by the two script functions, and the
 * ParamUIHandler functions pack these into a request. ParamUIHandlerPort then passes the request
 * to the registered maker, or deletes the port held. The tables and scripts are constant; the
 * maker pointer is the one piece of shared state, and it must be set before a create call can
 * produce anything.
 */
#include "Quorvale_panel/AE/params/ControlsPortTables.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "framework/ui/GRFX_UIPort.h"

namespace {

// Null until SetControlsPortMaker runs, and while it is null a create call leaves the slot as it
// was. Being atomic, it can be set and read from different threads without a data race.
std::atomic<ControlsPortMaker> gPortMaker{nullptr};

using K = ControlsPortKind;
using S = ControlsPortScript;

// Rows are filled by position: index, kind, midLine, script, caption. Members left out keep their
// defaults, so a graph row has no script and a null caption.
constexpr ControlsPortRow Graph(int index, bool midLine = false) {
    return {index, K::floatGraph, midLine};
}
constexpr ControlsPortRow ColorGraph(int index) {
    return {index, K::colorGraph};
}
// The false stands for midLine and has to be written out to reach the script member behind it.
constexpr ControlsPortRow Text(int index, S script) {
    return {index, K::text, false, script};
}

// Transform build: transform and replicator-emitter nodes.
constexpr ControlsPortRow kTransformRows[] = {
    Text(34, S::prompt), ColorGraph(82), Graph(83), Graph(84), Graph(85), Graph(86), Graph(108), Graph(110),
};

// Space-force build.
constexpr ControlsPortRow kFieldsRows[] = {
    Text(9, S::prompt), Graph(23), ColorGraph(24), Graph(42), Text(77, S::objDialog),
};
constexpr ControlsPortRow kMotionRows[] = {
    Text(83, S::prompt),
    Graph(108),
};

// Emitter build: only "Speed Over Life" draws the middle line.
constexpr ControlsPortRow kEmitterRows[] = {
    Text(9, S::prompt), Graph(16, true),        Graph(35), {53, K::mapTo, false, S::prompt},
    Graph(58),          Text(70, S::objDialog),
};

// Particle build.
constexpr ControlsPortRow kParticleRows[] = {
    ColorGraph(20), Graph(27), Graph(28), Text(32, S::prompt), Graph(41),
    ColorGraph(54), Graph(55), Graph(56), Graph(57),           Text(61, S::prompt),
};

// Physics-forces and air-force builds.
constexpr ControlsPortRow kPhysicsForcesRows[] = {
    Text(12, S::prompt),
    Graph(17),
};
constexpr ControlsPortRow kAirRows[] = {
    Graph(9),
    Graph(31),
};

// Kinds without a delivered build (their stand-ins carry these indices).
constexpr ControlsPortRow kLightsRows[] = {
    Text(8, S::prompt),
};
// The two rows without a helper need a caption or the file kind. Row 10 uses the dialog that also
// answers whether to import materials, so its stored answer has another form than the plain path
// of a text row.
constexpr ControlsPortRow kModelRows[] = {
    {8, K::materialAssociation, false, S::none, "Mesh Materials:"},
    {10, K::file, false, S::objDialogWithMaterials},
    Graph(34),
};
constexpr ControlsPortRow kOverrideRows[] = {
    {8, K::targetSelection, false, S::none, "Affected properties"},
    Text(10, S::objDialog),
    Graph(23),
    ColorGraph(24),
    Text(28, S::prompt),
    {29, K::layerList},
};

// The class name is compared as text, so renaming a handler class means changing its entry too.
// The span views a constant array and stays valid for the whole run.
struct PortTable {
    const char* handlerClass;
    std::span<const ControlsPortRow> rows;
};

// Two classes may share one row array, as the first two do. A class that is absent, such as
// MaterialNodeParamHandler, gets an empty span from the lookup.
const PortTable kTables[] = {
    {"TransformNodeParamHandler", kTransformRows},
    {"ReplicatorEmitterNodeParamHandler", kTransformRows},
    {"FieldsNodeParamHandler", kFieldsRows},
    {"MotionNodeParamHandler", kMotionRows},
    {"EmitterNodeParamHandler", kEmitterRows},
    {"ParticleNodeParamHandler", kParticleRows},
    {"PhysicsForcesNodeParamHandler", kPhysicsForcesRows},
    {"AirNodeParamHandler", kAirRows},
    {"LightsNodeParamHandler", kLightsRows},
    {"ModelNodeParamHandler", kModelRows},
    {"OverrideNodeParamHandler", kOverrideRows},
};

// Calls the scripting language's built-in prompt function, so ControlsPortScriptText has no
// definition to supply for it.
const char kPromptCall[] = "prompt('Starting with...', 'All...');";
// Both dialog scripts define a function of this name, which lets them share the call. Renaming it
// in one script needs the same change here and in the other.
const char kObjDialogCall[] = "import_obj_window();";

// The OBJ import dialog: the chosen path with backslashes turned into '/', or "null" when Cancel (or
// the window's close box) ends it.
const char kObjDialog[] = "var win;\n"
                          "function import_obj_window() {\n"
                          "    win = new Window('dialog', 'Quorvale - Import Obj file');\n"
                          "    win.orientation = 'column';\n"
                          "    win.alignChildren = 'fill';\n"
                          "    var panel = win.add('panel', undefined, 'File name');\n"
                          "    var nameRow = panel.add('group');\n"
                          "    nameRow.orientation = 'row';\n"
                          "    var name = nameRow.add('edittext', undefined, '');\n"
                          "    name.characters = 60;\n"
                          "    var browse = nameRow.add('button', undefined, 'Browse');\n"
                          "    browse.onClick = function () {\n"
                          "        var file = File.openDialog('Choose Obj', 'OBJ:*.obj');\n"
                          "        if (file != null) name.text = file.fsName;\n"
                          "    };\n"
                          "    var buttons = win.add('group');\n"
                          "    buttons.alignment = 'right';\n"
                          "    buttons.add('button', undefined, 'OK', {name: 'ok'});\n"
                          "    buttons.add('button', undefined, 'Cancel', {name: 'cancel'});\n"
                          "    win.center();\n"
                          "    if (win.show() != 1) return 'null';\n"
                          "    return name.text.replace(/\\\\/g, '/');\n"
                          "}\n";

// The same with "Import Materials" (ticked at start): {text:"<path>",importMaterials:true|false}, the
// path's double quotes escaped; "null" on Cancel.
const char kObjDialogWithMaterials[] =
    "var win;\n"
    "function import_obj_window() {\n"
    "    win = new Window('dialog', 'Quorvale - Import Obj file');\n"
    "    win.orientation = 'column';\n"
    "    win.alignChildren = 'fill';\n"
    "    var panel = win.add('panel', undefined, 'File name');\n"
    "    var nameRow = panel.add('group');\n"
    "    nameRow.orientation = 'row';\n"
    "    var name = nameRow.add('edittext', undefined, '');\n"
    "    name.characters = 60;\n"
    "    var browse = nameRow.add('button', undefined, 'Browse');\n"
    "    browse.onClick = function () {\n"
    "        var file = File.openDialog('Choose Obj', 'OBJ:*.obj');\n"
    "        if (file != null) name.text = file.fsName;\n"
    "    };\n"
    "    var optionRow = win.add('group');\n"
    "    optionRow.alignment = 'left';\n"
    "    var materials = optionRow.add('checkbox', undefined, 'Import Materials');\n"
    "    materials.value = true;\n"
    "    var buttons = win.add('group');\n"
    "    buttons.alignment = 'right';\n"
    "    buttons.add('button', undefined, 'OK', {name: 'ok'});\n"
    "    buttons.add('button', undefined, 'Cancel', {name: 'cancel'});\n"
    "    win.center();\n"
    "    if (win.show() != 1) return 'null';\n"
    "    var path = name.text.replace(/\\\\/g, '/').replace(/\"/g, '\\\\\"');\n"
    "    return '{text:\"' + path + '\",importMaterials:' + (materials.value ? 'true' : 'false') + '}';\n"
    "}\n";

// Returns the pair's member by reference, so the caller can store into it or clear it directly.
// The pair must not be null.
GRFX_UIPort*& Slot(int area, PortPointerPair* pair) {
    return area == kParamUIAreaControl ? pair->controlPort : pair->titlePort;
}

} // namespace

void SetControlsPortMaker(ControlsPortMaker maker) {
    gPortMaker.store(maker);
}

ControlsPortMaker GetControlsPortMaker() {
    return gPortMaker.load();
}

// The prompt value ends in the default branch together with none, because its call needs no script
// in front of it.
const char* ControlsPortScriptText(ControlsPortScript script) {
    switch (script) {
    case ControlsPortScript::objDialog:
        return kObjDialog;
    case ControlsPortScript::objDialogWithMaterials:
        return kObjDialogWithMaterials;
    default:
        return "";
    }
}

// The file dialogs differ in their script text and not in their call, so the text must come from
// the same script value as the call.
const char* ControlsPortScriptCall(ControlsPortScript script) {
    switch (script) {
    case ControlsPortScript::prompt:
        return kPromptCall;
    case ControlsPortScript::objDialog:
    case ControlsPortScript::objDialogWithMaterials:
        return kObjDialogCall;
    default:
        return "";
    }
}

// Walks the table until a name matches exactly. A null or unknown name gives an empty span, so a
// caller can loop over the result without testing it.
std::span<const ControlsPortRow> ControlsPortRowsOf(const char* handlerClass) {
    if (handlerClass != nullptr)
        for (const PortTable& table : kTables)
            if (std::strcmp(table.handlerClass, handlerClass) == 0)
                return table.rows;
    return {};
}

// A create call needs an empty slot: the maker's result overwrites what is there, and the pair
// holds the owning pointer. If the maker throws, the assignment does not happen and the slot keeps
// its value.
void ParamUIHandlerPort(int call, int area, PortPointerPair* pair, const ControlsPortRequest& request) {
    if (pair == nullptr)
        return;
    // Comes after the null test because Slot reads through the pair.
    GRFX_UIPort*& slot = Slot(area, pair);
    if (call == kParamUIPortsCreate) {
        if (ControlsPortMaker maker = GetControlsPortMaker())
            slot = maker(request);
    } else if (call == kParamUIPortsDestroy) {
        // The slot is cleared before the port is deleted at the end of this block. Code run by the
        // port's destructor therefore finds no half-destroyed port in the pair, and a second
        // destroy call deletes nothing.
        std::unique_ptr<GRFX_UIPort> port(slot);
        slot = nullptr;
    }
}

// The request's midLine and caption keep their defaults, so a row that needs a caption has to
// build its own request and call ParamUIHandlerPort.
void ParamUIHandlerWithStrings(ControlsPortKind kind, int call, int area, PortPointerPair* pair, int index,
                               const char* script, const char* scriptCall) {
    ControlsPortRequest request;
    request.kind = kind;
    request.index = index;
    // Null strings become empty ones, so the maker receives a readable string in both fields.
    request.script = script != nullptr ? script : "";
    request.scriptCall = scriptCall != nullptr ? scriptCall : "";
    ParamUIHandlerPort(call, area, pair, request);
}

// Both strings of the request stay empty, since a line graph is described by its index and the
// flag alone.
void ParamUIHandlerLineGraph(int call, int area, PortPointerPair* pair, int index, bool midLine) {
    ControlsPortRequest request;
    request.kind = ControlsPortKind::floatGraph;
    request.index = index;
    request.midLine = midLine;
    ParamUIHandlerPort(call, area, pair, request);
}
