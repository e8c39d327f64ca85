/*
 * Draws the main effect's own parameter areas and turns presses on them into host writes, a system
 * command or calls to the companion. Elements reach the current event through the shared UI data:
 * its host part holds in_data and the layer, its editor part a slot for an element that still has
 * work after the event. Reset and Show look the effect up afresh at each press. The "Open" area
 * works in two stages: MouseDown fills the slot, and NonEventCall empties it and talks to the
 * companion.
 */
#include "Quorvale_effect/AE/main/MainEffectParamUIs.h"

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "plugin_shell/MainEffectAccess.h"

static_assert(kMainParamSimulation == 68, "Reset switches \"Simulation:\" (parameter 68) off");

namespace {

constexpr A_Time kTimeZero{0, 1};
constexpr GR_RGBA kButtonFill{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kButtonFrame{0.5f, 0.5f, 0.5f, 1.0f};
constexpr GR_RGBA kButtonLabel{0.8f, 0.8f, 0.8f, 1.0f};
constexpr GR_RGBA kOpenOuter{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kOpenInner{0.1f, 0.1f, 0.1f, 1.0f};
constexpr GR_RGBA kOpenText{0.7f, 0.7f, 0.7f, 1.0f};

// Gives null for a null pointer and also for UI data of another type, so the result needs a test
// before it is dereferenced.
QuorvaleGlobalData* QuorvaleDataOf(GR_UIGlobalData* data) {
    return dynamic_cast<QuorvaleGlobalData*>(data);
}

void ClearPending(GR_UIGlobalData* globalData) {
    QuorvaleGlobalData* data = QuorvaleDataOf(globalData);
    if (data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = nullptr;
}

} // namespace

// ---- Folder field ----

// The dialog's result is a JSON text: the path has its backslashes turned into slashes and its
// quotes escaped. Cancel answers "null", which stores nothing.
const char* const Quorvale_FolderPathParamWithOptionsMainUI::kFolderDialogScript =
    "var win;\n"
    "function select_folder_window() {\n"
    "    var res = \"dialog { \\\n"
    "        info: Panel { orientation: 'column', text: 'Choose Cache Folder', \\\n"
    "            name: Group { orientation: 'row', \\\n"
    "                s: EditText { name: 'filen', characters: 60 }, \\\n"
    "                e: Button { text: 'Browse', properties: { name: 'browse' } } \\\n"
    "            }, \\\n"
    "            options: Group { orientation: 'row', alignment: 'left', \\\n"
    "                op1: Checkbox { text: 'Optional option', value: true, properties: { name: "
    "'importMaterials' } } \\\n"
    "            }, \\\n"
    "            buttons: Group { orientation: 'row', alignment: 'right', \\\n"
    "                okBtn: Button { text: 'OK', properties: { name: 'ok' } }, \\\n"
    "                cancelBtn: Button { text: 'Cancel', properties: { name: 'cancel' } } \\\n"
    "            } \\\n"
    "        } \\\n"
    "    }\";\n"
    "    win = new Window(res);\n"
    "    win.info.options.visible = false;\n"
    "    win.text = 'Quorvale - Cache Folder';\n"
    "    win.info.name.e.onClick = function () { select_folder(); };\n"
    "    win.center();\n"
    "    var closedBy = win.show();\n"
    "    if (closedBy != 1) { return 'null'; }\n"
    "    var path = win.info.name.s.text.replace(/\\\\/g, '/').replace(/\"/g, '\\\\\"');\n"
    "    return '{\"text\":\"' + path + '\",\"importMaterials\":' + win.info.options.op1.value + '}';\n"
    "}\n"
    "function select_folder() {\n"
    "    var folder = Folder.selectDialog('Choose Cache Folder');\n"
    "    if (folder != null) { win.info.name.s.text = folder.fsName; }\n"
    "}\n";

Quorvale_FolderPathParamWithOptionsMainUI::Quorvale_FolderPathParamWithOptionsMainUI(
    GR_UIGlobalData* globalDataP, PF_ParamIndex index)
    : Quorvale_FilePathParamWithOptionsMainUI(globalDataP, index) {
    // The second script calls a function the first one defines, so a rename must be made in both.
    definitionsScript = kFolderDialogScript;
    dialogScript = kSelectFolderCall;
}

// ---- Buttons ----

Quorvale_EffectPhysicsCachePathParamButton::Quorvale_EffectPhysicsCachePathParamButton(
    GR_UIGlobalData* globalDataP, const char* label_, PF_ParamIndex index)
    : SimpleBox(globalDataP), label(label_), paramIndex(index) {
    // GR_Rect is ordered top, left, bottom, right, so height comes before width: {0, 0, 20, 60}.
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

QuorvaleGlobalData* Quorvale_EffectPhysicsCachePathParamButton::Data() const {
    return QuorvaleDataOf(globalData);
}

void Quorvale_EffectPhysicsCachePathParamButton::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    GR_FillRect(event, &rect, &kButtonFill);
    GR_FrameRect(event, &rect, 1, &kButtonFrame);
    KM_DrawText(event, label.c_str(), rect, kButtonLabel, 12, 3, 3, 0, 0);
}

Quorvale_EffectPhysicsCachePathParamResetButton::Quorvale_EffectPhysicsCachePathParamResetButton(
    GR_UIGlobalData* globalDataP, PF_ParamIndex index)
    : Quorvale_EffectPhysicsCachePathParamButton(globalDataP, "Reset", index) {}

void Quorvale_EffectPhysicsCachePathParamResetButton::MouseDown() {
    SimpleBox::MouseDown();
    QuorvaleGlobalData* data = Data();
    PF_InData* in_data = data != nullptr ? data->host.in_data : nullptr;
    if (in_data == nullptr)
        return;
    const SPBasicSuite* basic = in_data->pica_basicP;
    GR_AE_EffectObj effect(basic);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return;
    // Both writes are one undo step; the port closes the group when the event ends.
    OpenUndoGroup(data, kQuorvaleChangeValueUndoName);
    GR_AE_ParamObj folder(basic, effect.Effect(), paramIndex);
    // The two writes are independent: if the folder's stream cannot be had, the simulation is
    // still switched off.
    if (folder.Aquire() == A_Err(0)) {
        FilePathDataHandler empty(nullptr, basic);
        empty.SetPath("");
        empty.SetParamValue(folder.Stream(), 0, basic);
    }
    // "Off" is the popup's first choice.
    GR_AE_ParamObj simulation(basic, effect.Effect(), kMainParamSimulation);
    // The current value is read first and only one_d is replaced in it; a failed read skips the
    // write.
    if (simulation.Aquire() == A_Err(0) && simulation.GetValue() == A_Err(0)) {
        simulation.Value().one_d = kQuorvaleSimulationOff;
        simulation.SetValue();
    }
}

Quorvale_EffectPhysicsCachePathParamExposeButton::Quorvale_EffectPhysicsCachePathParamExposeButton(
    GR_UIGlobalData* globalDataP, PF_ParamIndex index)
    : Quorvale_EffectPhysicsCachePathParamButton(globalDataP, "Show", index) {}

// Reads the folder from the parameter at time 0, then has the host's script engine run the
// command. No parameter is written, so no undo group is opened, and a failed lookup or read ends
// the press without a message.
void Quorvale_EffectPhysicsCachePathParamExposeButton::MouseDown() {
    SimpleBox::MouseDown();
    QuorvaleGlobalData* data = Data();
    PF_InData* in_data = data != nullptr ? data->host.in_data : nullptr;
    if (in_data == nullptr)
        return;
    const SPBasicSuite* basic = in_data->pica_basicP;
    GR_AE_EffectObj effect(basic);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return;
    GR_AE_ParamObj param(basic, effect.Effect(), paramIndex);
    if (param.Aquire() != A_Err(0))
        return;
    FilePathDataHandler folder(nullptr, basic);
    if (folder.GetParamValue(param.Stream(), kTimeZero, 0, basic) != A_Err(0))
        return;
    const std::string path = folder.GetPath();
    if (path.empty())
        return;
    // The folder is one argument of `open`, and the command one string of the script.
    const std::string command = "open " + QuorvaleShellArgument(path);
    // Two layers of quoting, the shell's inside the script's. For the folder /tmp/a b the shell
    // must get one argument with the space in it, while the script engine must get the whole
    // command as one string literal. The engine removes its layer first, so the script's quoting
    // has to be added last.
    const std::string script = "system.callSystem(" + GR_ScriptString(command) + ");";
    GR_AE_Javascript run;
    run.Run(script.c_str(), basic);
}

// ---- Cache folder root ----

Quorvale_EffectPhysicsCachePathParamMainUI::Quorvale_EffectPhysicsCachePathParamMainUI(
    GR_UIGlobalData* globalDataP, PF_ParamIndex index)
    : DataContainer(globalDataP) {
    // Each child is placed from the rect of the one before, so field, Reset and Show must be moved
    // in this order. With the field at 0, Reset spans 0 to 60 across and Show 70 to 130.
    field = new Quorvale_FolderPathParamWithOptionsMainUI(globalDataP, index);
    AddChild(field);
    field->MoveTo(0, 0);
    resetButton = new Quorvale_EffectPhysicsCachePathParamResetButton(globalDataP, index);
    AddChild(resetButton);
    resetButton->MoveTo(field->rect.left, field->rect.bottom + kButtonGapY);
    showButton = new Quorvale_EffectPhysicsCachePathParamExposeButton(globalDataP, index);
    AddChild(showButton);
    showButton->MoveTo(resetButton->rect.right + kButtonGapX, resetButton->rect.top);
    // The root is as wide as the field and ends at Reset's bottom: a field of height h gives h + 2
    // + 20. A field narrower than 130 would leave part of Show outside the root.
    rect = GR_Rect{0, 0, resetButton->rect.bottom, field->rect.right};
}

void Quorvale_EffectPhysicsCachePathParamMainUI::Draw() {
    GR_DrawPanelAtEventOrigin(this);
}

// ---- Presets button ----

Quorvale_effectPresetButtonUI::Quorvale_effectPresetButtonUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

void Quorvale_effectPresetsParamMainUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    MoveTo(event->currentBounds.left, event->currentBounds.top);
    DrawImageFromArray(kImage, rect.left, rect.top, 0, 0, event, QuorvaleDataOf(globalData), false);
}

void Quorvale_effectPresetsParamMainUI::MouseDown() {
    SimpleBox::MouseDown();
}

void Quorvale_effectPresetsParamMainUI::MouseDrag() {
    MarkHandled();
}

// The companion is asked on release, not on press. The base's MouseUp runs last, and also when
// there is no suite pointer to call through.
void Quorvale_effectPresetsParamMainUI::MouseUp() {
    MarkHandled();
    QuorvaleGlobalData* data = QuorvaleDataOf(globalData);
    if (data != nullptr && data->host.pica_basicP != nullptr) {
        QuorvaleSuiteHandler companion(data->host.pica_basicP);
        companion->QRV_PresetsButton();
    }
    SimpleBox::MouseUp();
}

// ---- "Open" ----

Quorvale_effectStateParamUI::Quorvale_effectStateParamUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    draggable = false;
}

GR_Rect Quorvale_effectStateParamUI::ButtonRect(const GR_Rect& area) {
    // Half the width from the area's origin; the area's left edge is not added.
    const int half = (area.right - area.left) / 2;
    // The button is 120 wide whatever the area's width. For an area with top 10, left 20, bottom
    // 35 and right 420, half is 200 and the result runs from 240 to 360 across and from 10 to 33
    // down.
    return GR_Rect{area.top, half + 40, area.bottom - 2, half + 160};
}

void Quorvale_effectStateParamUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const GR_Rect area = event->currentBounds;
    MoveTo(area.left, area.top);
    // The element takes the whole area, and MouseDown makes no test against ButtonRect, so a press
    // beside the visible button counts as well.
    rect.right = area.right;
    rect.bottom = area.bottom;
    GR_Rect button = ButtonRect(area);
    GR_FillRect(event, &button, &kOpenOuter);
    // Shrinking the rect by one pixel on each side leaves the first fill showing as a thin border.
    button.top += 1;
    button.left += 1;
    button.bottom -= 1;
    button.right -= 1;
    GR_FillRect(event, &button, &kOpenInner);
    static const char kOpen[] = "Open";
    GR_DrawText(event, kOpen, 4, button, &kOpenText, nullptr, 11, 3, 3, 8, 3);
}

void Quorvale_effectStateParamUI::MouseDown() {
    SimpleBox::MouseDown();
    QuorvaleGlobalData* data = QuorvaleDataOf(globalData);
    // Only a pointer to this element is stored; the companion is called later, from NonEventCall,
    // so the element must still exist by then. Without a port extra record the press has no
    // further effect.
    if (data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = this;
}

// The slot is emptied before anything can return or fail, so the request is not left behind for a
// second call. The argument is the host's PF_InData passed as a plain pointer; with null the
// request is dropped.
void Quorvale_effectStateParamUI::NonEventCall(void* in) {
    ClearPending(globalData);
    auto* in_data = static_cast<PF_InData*>(in);
    if (in_data == nullptr)
        return;
    QuorvaleGlobalData* data = QuorvaleDataOf(globalData);
    A_long layerID = 0;
    // ID 0 goes out when the layer is unknown or its lookup fails; the companion is called either
    // way.
    if (data != nullptr && data->host.layer != nullptr) {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        if (suites.LayerSuite5()->AEGP_GetLayerID(data->host.layer, &layerID) != A_Err(0))
            layerID = 0;
    }
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    companion->QRV_LayerNotify(&layerID);
    companion->QRV_Notify(1);
}

// ---- Composition window ----

Quorvale_effectCompMainUI::Quorvale_effectCompMainUI(GR_UIGlobalData* globalDataP)
    : DataContainer(globalDataP) {}

// Old guests are removed before a new one is added, so at most one is present. A null box, or one
// with no extraElement, leaves the window empty. Neither pointer is owned: call this with null
// before the box is destroyed, or both would dangle.
void Quorvale_effectCompMainUI::SetSourceNodeUI(BasicNodeUI* box) {
    sourceNodeUI = box;
    shownElement = nullptr;
    RemoveAllGuests();
    if (box != nullptr && box->extraElement != nullptr) {
        shownElement = box->extraElement;
        AddGuest(shownElement);
    }
}
