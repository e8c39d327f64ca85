/*
 * Draws a panel button, runs the presets browser after a click and carries the chosen preset to
 * one parameter. Press and drag are only marked handled; release leaves the button as the port's
 * pending element, and NonEventCall does the browsing later with the host's in_data. It builds the
 * folder path, opens the window, checks and parses the chosen text, then calls the virtual
 * ApplyPreset. The base class applies nothing there; the parameter button passes the "values"
 * array to the preset handler of a node made from the effect's sequence data.
 */
#include "controls/ui/ParamPresetButton.h"

#include <cstring>
#include <memory>
#include <utility>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/entry/ControlsVisibility.h"
#include "controls/sequence/ControlsEffectSequenceData.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "editor/presets/PresetsWindow.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "plugin_shell/EffectGlobalBlock.h"

namespace {

constexpr GR_RGBA kButtonFill{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kButtonFrame{0.5f, 0.5f, 0.5f, 1.0f};
constexpr GR_RGBA kTitleColour{0.8f, 0.8f, 0.8f, 1.0f};
constexpr const char* kTitleFont = "LucidaGrande";
constexpr int kTitleFontSize = 12;
constexpr int kTitleXOffset = 10;

// Null both for global data of another class and for an editor without port data, so callers need
// just one test. The pointer is borrowed from the editor.
QuorvalePortExtraData* PortExtra(GR_UIGlobalData* globalData) {
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    return data != nullptr ? data->editor.portExtra.get() : nullptr;
}

} // namespace

// ---- Button ----

Quorvale_PresetButtonUI::Quorvale_PresetButtonUI(GR_UIGlobalData* globalDataP, std::string title_,
                                                 std::string presetFolder_, std::string presetKind_)
    : SimpleBox(globalDataP), title(std::move(title_)), presetFolder(std::move(presetFolder_)),
      presetKind(std::move(presetKind_)) {
    // Height comes before width here: {0, 0, 20, 60} is a button 60 wide and 20 high.
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

// The root "/Presets//" with the folder "Over Life" gives "/Presets/All presets/Over Life". A null
// root counts as empty, and the path then starts at "/All presets/".
std::string Quorvale_PresetButtonUI::PresetsFolderPath(const char* presetsRoot, const std::string& folder) {
    std::string root = presetsRoot != nullptr ? presetsRoot : "";
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root + "/All presets/" + folder;
}

void Quorvale_PresetButtonUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    GR_FillRect(event, &rect, &kButtonFill);
    GR_FrameRect(event, &rect, 1, &kButtonFrame);
    GR_DrawText(event, title.c_str(), static_cast<int>(title.size()), rect, &kTitleColour, kTitleFont,
                kTitleFontSize, 1, 3, kTitleXOffset, 0);
}

void Quorvale_PresetButtonUI::MouseDown() {
    MarkHandled();
}

void Quorvale_PresetButtonUI::MouseDrag() {
    MarkHandled();
}

// The browser is not opened inside the mouse event. The port keeps this button's address, so the
// button has to stay alive until NonEventCall clears it.
void Quorvale_PresetButtonUI::MouseUp() {
    MarkHandled();
    if (QuorvalePortExtraData* extra = PortExtra(globalData))
        extra->pendingElement = this;
}

void Quorvale_PresetButtonUI::NonEventCall(void* in) {
    BeforeBrowsing();
    // Cleared before the first return below, so a missing in_data, a closed window or a damaged
    // preset cannot leave the button pending.
    if (QuorvalePortExtraData* extra = PortExtra(globalData))
        extra->pendingElement = nullptr;
    auto* in_data = static_cast<PF_InData*>(in);
    if (in_data == nullptr)
        return;
    const auto* globals = GlobalBlockOf<const ControlsEffectGlobals>(in_data);
    const std::string folderPath =
        PresetsFolderPath(globals != nullptr ? globals->keptFolder : "", presetFolder);

    // Declared outside the block because the preset text is read from the window further down,
    // after the companion suite has been released at the closing brace.
    std::unique_ptr<PresetsWindow> window;
    {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        char scriptFolder[QRV_FOLDER_TEXT_SIZE] = {};
        companion->QRV_GetResourceFolder(scriptFolder);
        // Keeps the text terminated even if the call filled the whole buffer.
        scriptFolder[sizeof scriptFolder - 1] = '\0';
        companion->QRV_OpenPresetsPanel();
        window = std::make_unique<PresetsWindow>(scriptFolder, folderPath.c_str(), presetKind.c_str(), false,
                                                 false, in_data->pica_basicP);
    }
    const char* text = window->PresetText();
    if (text == nullptr)
        return; // closed without a choice
    GRFX_JsonItem preset;
    const std::size_t size = window->PresetTextSize();
    // Searches the full stated size, not just up to the first terminator, so text hidden behind a
    // NUL is refused instead of being cut off.
    if (const auto* nul = static_cast<const char*>(std::memchr(text, '\0', size))) {
        GRFX_Report("the chosen preset holds a NUL byte at " + GRFX_JsonItem::PlaceOf(text, nul) +
                    "; nothing is applied");
        return;
    }
    // Well-formed JSON is not enough: a top-level array or number is refused too, since the
    // preset's members are looked up by name.
    if (!preset.Parse(text, size) || preset.type != GRFX_JSON_OBJECT) {
        GRFX_Report("the chosen preset cannot be read (damaged or cut short); nothing is applied");
        return;
    }
    ApplyPreset(&preset, in_data);
}

void Quorvale_PresetButtonUI::ApplyPreset(const GRFX_JsonItem*, PF_InData*) {}

// ---- One parameter ----

ParamPresetButton::ParamPresetButton(GR_UIGlobalData* globalDataP, std::string title_,
                                     std::string presetFolder_, std::string presetKind_, PF_ParamIndex index)
    : Quorvale_PresetButtonUI(globalDataP, std::move(title_), std::move(presetFolder_),
                              std::move(presetKind_)),
      paramIndex(index) {}

ParamPresetButton* ParamPresetButton::ForLineGraph(GR_UIGlobalData* globalDataP, PF_ParamIndex index) {
    // The caller receives a plain pointer from new and takes over the button.
    return new ParamPresetButton(globalDataP, kTitle, kOverLifeFolder, kLineGraphKind, index);
}

ParamPresetButton* ParamPresetButton::ForColorGraph(GR_UIGlobalData* globalDataP, PF_ParamIndex index) {
    return new ParamPresetButton(globalDataP, kTitle, kOverLifeFolder, kColorGraphKind, index);
}

// Whatever can refuse the preset is checked before the undo group opens, so a refused preset
// leaves no empty undo step behind.
void ParamPresetButton::ApplyPreset(const GRFX_JsonItem* preset, PF_InData* in_data) {
    if (preset == nullptr || in_data == nullptr)
        return;
    const GRFX_JsonItem* values = (*preset)("values");
    if (values == nullptr || values->type != GRFX_JSON_ARRAY) {
        GRFX_Report("the chosen preset holds no \"values\" array; nothing is applied");
        return;
    }
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    auto globalData = TemporaryGlobalData(in_data);
    // A temporary node of the class stored in the sequence data, made only to supply the matching
    // preset handler. It is declared before the handler and so outlives it.
    std::unique_ptr<NodeWithExternalControls> node(
        session != nullptr ? CreateNodeOfStoredClass(globalData.get(), *session) : nullptr);
    if (node == nullptr) {
        GRFX_Report("this controls effect carries no node; the preset is not applied");
        return;
    }
    GR_AE_EffectObj effect(in_data->pica_basicP);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return;
    std::unique_ptr<QuorvaleNodePresetHadler> handler(
        node->CreatePresetHandler(effect.Effect(), in_data->pica_basicP));
    if (handler == nullptr) {
        GRFX_Report("this node kind takes no presets; the preset is not applied");
        return;
    }
    // The values (a keyframe each, or one value) are one undo step.
    OpenUndoGroup(globalData.get(), kQuorvaleChangeValueUndoName);
    // The destructor closes the group on every way out, an exception included. Being declared
    // last, it runs before the handler, node and global data are destroyed.
    struct CloseGroup {
        QuorvaleGlobalData* data;
        ~CloseGroup() { CloseUndoGroup(data); }
    } close{globalData.get()};
    handler->ProcessParamValues(values, paramIndex);
    // Runs while the undo group is still open, after the values have been set.
    ExternalControlsParamHandler::RenderMainAgain(in_data);
}
