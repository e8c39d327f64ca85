/*
 * Connects the controls' text, OBJ file and override-data panels to the dialogs and windows that
 * do their work. The two fields hand their scripts to their base classes, and the file field then
 * replaces the base class's late call so that a chosen path goes to the companion instead of being
 * written here. The override panel draws a caption, and its release makes it the port's pending
 * element. In both late calls shown here the pending element is cleared first, before a dialog or
 * window opens.
 */
#include "controls/ui/ControlsMainUIParams.h"

#include <utility>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "nodes/NodeKindUIs.h"

namespace {

constexpr GR_RGBA kAreaFill{0.15f, 0.15f, 0.15f, 1.0f};
constexpr GR_RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* kFont = "Helvetica";
constexpr int kFontSize = 12;
constexpr int kTextXOffset = 10;

// The pointer is borrowed from the global data, which keeps ownership. It is null for global data
// of another type and when no port record is set.
QuorvalePortExtraData* PortExtra(GR_UIGlobalData* globalData) {
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    return data != nullptr ? data->editor.portExtra.get() : nullptr;
}

} // namespace

// ---- Text ----

Quorvale_ControlsTextParamMainUI::Quorvale_ControlsTextParamMainUI(GR_UIGlobalData* globalDataP, int index,
                                                                   std::string script, std::string scriptCall)
    : Quorvale_TextParamMainUI(globalDataP, index) {
    definitionsScript = std::move(script);
    dialogScript = std::move(scriptCall);
}

// ---- OBJ file ----

Quorvale_ControlFilePathParamWithOptionsMainUI::Quorvale_ControlFilePathParamWithOptionsMainUI(
    GR_UIGlobalData* globalDataP, int index, std::string script, std::string scriptCall)
    : Quorvale_FilePathParamWithOptionsMainUI(globalDataP, index) {
    // An empty scriptCall is allowed: NonEventCall then runs no dialog and only fills in the
    // placeholder.
    definitionsScript = std::move(script);
    dialogScript = std::move(scriptCall);
}

bool QuorvaleDialogImportMaterials(const std::string& answer) {
    GRFX_JsonItem item;
    // The result is judged by the type of the parsed item, so text that does not give an object
    // counts as "do not import".
    item.Parse(answer);
    if (item.type != GRFX_JSON_OBJECT)
        return false;
    // A member of 1 gives true and 0 gives false; a string such as "1" is not a number and gives
    // false as well.
    const GRFX_JsonItem* member = item("importMaterials");
    return member != nullptr && member->type == GRFX_JSON_NUMBER && member->number != 0.0;
}

// Runs the dialog, takes the path from its answer and passes it on. The pending element is cleared
// even when there is no input record to work with.
void Quorvale_ControlFilePathParamWithOptionsMainUI::NonEventCall(void* in) {
    if (QuorvalePortExtraData* extra = PortExtra(globalData))
        extra->pendingElement = nullptr;
    auto* in_data = static_cast<PF_InData*>(in);
    if (in_data == nullptr)
        return;
    std::string answer;
    // The dialog is not started without a script; answer then stays empty and control falls
    // through to the placeholder.
    const bool ran = !dialogScript.empty() && RunDialog(in_data, dialogScript, &answer);
    // The text "null" is treated like an empty answer, as no choice made.
    if (ran && !answer.empty() && answer != "null") {
        // An answer without a path changes nothing.
        const std::string path = QuorvaleDialogPath(answer);
        if (path.empty())
            return;
        text = path;
        GR_AE_EffectIdentifier identification = GR_GetSelfIdentifier(in_data);
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        // The path and the identification are locals of this block, so both pointers are good only
        // until the call returns.
        companion->QRV_ObjFileChosen(path.c_str(), QuorvaleDialogImportMaterials(answer) ? 1 : 0,
                                     &identification);
        return;
    }
    if (text.empty())
        text = kPlaceholder;
}

// ---- Override data ----

Quorvale_controlOverrideDataParamMainUI::Quorvale_controlOverrideDataParamMainUI(GR_UIGlobalData* globalDataP,
                                                                                 int index,
                                                                                 std::string caption_)
    : SimpleBox(globalDataP), paramIndex(index), caption(std::move(caption_)) {
    // Top, left, bottom, right: the height comes before the width.
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

void Quorvale_controlOverrideDataParamMainUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const GR_Rect area = event->currentBounds;
    // Comes before the text because the caption is placed by rect, while the fill covers the whole
    // area.
    MoveTo(area.left, area.top);
    GR_FillRect(event, &area, &kAreaFill);
    if (!caption.empty())
        GR_DrawText(event, caption.c_str(), static_cast<int>(caption.size()), rect, &kWhite, kFont, kFontSize,
                    1, 3, kTextXOffset, 0);
}

void Quorvale_controlOverrideDataParamMainUI::MouseDown() {
    MarkHandled();
}

void Quorvale_controlOverrideDataParamMainUI::MouseDrag() {
    MarkHandled();
}

// Opens nothing itself; it leaves the panel as the pending element for the late call.
void Quorvale_controlOverrideDataParamMainUI::MouseUp() {
    MarkHandled();
    if (QuorvalePortExtraData* extra = PortExtra(globalData))
        extra->pendingElement = this;
}

// Opens the same window as the override target list, but on the params list instead of the
// targets.
void Quorvale_controlOverrideDataParamMainUI::NonEventCall(void* in_data) {
    if (QuorvalePortExtraData* extra = PortExtra(globalData))
        extra->pendingElement = nullptr;
    RunOverrideGroupsWindow(static_cast<PF_InData*>(in_data), OverrideGroupsList::params);
}
