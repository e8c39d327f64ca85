/*
 * Lays out, paints and answers presses for the strip and the two buttons at the top of the editor.
 * Each press handler marks the press handled before it checks whether it can act, so a press
 * without effect is still used up. Results go into the shared session data: the top bar stores a
 * layer ID there, and the lock button flips a byte that its drawing reads back. The help button
 * instead runs a script file.
 */
#include "editor/MainUiRootElements.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/MainEffectOnLayer.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/files/GRFX_FileSystem.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

constexpr GR_RGBA kBarFill{0.1f, 0.1f, 0.1f, 1.0f};
constexpr GR_RGBA kBarFrame{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GR_RGBA kHelpFill{0.08f, 0.08f, 0.08f, 1.0f};
constexpr GR_RGBA kHelpEdge{0.2f, 0.2f, 0.2f, 1.0f};

// The folder text of companion function 7 is read into a buffer larger than the function ever
// writes; the last byte stays 0 whatever it writes.
constexpr std::size_t kFolderBufferSize = 2048;
static_assert(kFolderBufferSize >= QRV_FOLDER_TEXT_SIZE);

} // namespace

// ---- TopUIBar ----

TopUIBar::TopUIBar(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
    std::snprintf(label, sizeof label, "%s", "Comp:");
}

void TopUIBar::Draw() {
    if (!visible)
        return;
    // The layout follows the parent at each visible draw and runs before the context test, so the
    // rectangle is current even when nothing can be painted. The move comes first because it
    // shifts the whole bar; the right edge is then stretched. A parent from 0 to 1000 gives a bar
    // from 20 to 1000.
    if (auto* p = dynamic_cast<GRBaseUIElement*>(parent)) {
        MoveTo(p->rect.left + kLeftInset, p->rect.top);
        rect.right = p->rect.right;
    }
    if (drawContext == nullptr)
        return;
    GR_FillRect(drawContext, &rect, &kBarFill);
    GR_FrameRect(drawContext, &rect, 1, &kBarFrame);
    // Centred in the bar's height, so the whole label shows.
    KM_DrawText(drawContext, label, rect, kWhite, 12, 1, 3, 3, 0);
}

void TopUIBar::MouseDown() {
    MarkHandled();
    auto* data = dynamic_cast<QuorvaleGlobalData*>(globalData);
    if (data == nullptr || data->host.comp == nullptr || data->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_Collection2H selection = nullptr;
    if (suites.CompSuite14()->AEGP_GetNewCollectionFromCompSelection(0, data->host.comp, &selection) !=
            A_Err(0) ||
        selection == nullptr)
        return;
    AEGP_CollectionSuite2* collections = suites.CollectionSuite2();
    A_u_long count = 0;
    AEGP_CollectionItemV2 item{};
    AEGP_ObjectType type = AEGP_ObjectType_NONE;
    AEGP_LayerIDVal id = 0;
    // Each test makes the next one valid: the count before the index, the item type before the
    // layer member of the union, the object type before the effect search. Gathering the outcome
    // in one flag, instead of returning early, lets the collection be disposed of on success and
    // failure alike. The ID is fetched last, so it is set whenever the flag is true.
    const bool chosen =
        collections->AEGP_GetCollectionNumItems(selection, &count) == A_Err(0) && count == 1 &&
        collections->AEGP_GetCollectionItemByIndex(selection, 0, &item) == A_Err(0) &&
        item.type == AEGP_CollectionItemType_LAYER && item.u.layer.layerH != nullptr &&
        suites.LayerSuite11()->AEGP_GetLayerObjectType(item.u.layer.layerH, &type) == A_Err(0) &&
        type == AEGP_ObjectType_AV &&
        FindQuorvale_effectEffectOnLayer(suites, data->host.identity, item.u.layer.layerH) >= 0 &&
        suites.LayerSuite11()->AEGP_GetLayerID(item.u.layer.layerH, &id) == A_Err(0);
    collections->AEGP_DisposeCollection(selection);
    // The ID is a plain value and outlives the collection. A press that fails a test keeps the
    // earlier choice.
    if (chosen)
        data->editor.chosenLayerID = id;
}

void TopUIBar::MouseRightClick() {
    contextualMenuQuorvaleLayers(globalData);
}

void contextualMenuQuorvaleLayers(GR_UIGlobalData* globalData) {
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    if (data != nullptr && data->host.pica_basicP != nullptr)
        AEGP_SuiteHandler suites(data->host.pica_basicP);
}

// ---- HelpButton ----

HelpButton::HelpButton(GR_UIGlobalData* globalDataP) : ButtonOnPanel(globalDataP) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
    SetLabel("Help");
    draggable = false;
}

void HelpButton::Draw() {
    if (!visible || drawContext == nullptr)
        return;
    // The fill leaves one pixel free above and below: a button from 0 to 25 is filled from 1 to
    // 24.
    GR_Rect body = rect;
    body.top += 1;
    body.bottom -= 1;
    GR_FillRect(drawContext, &body, &kHelpFill);
    GR_MoveTo(drawContext, rect.left, body.top);
    GR_LineTo(drawContext, rect.left, body.bottom, 1, &kHelpEdge);
    KM_DrawText(drawContext, label, rect, kWhite, 12, 3, 3, 12, 0);
}

void HelpButton::MouseDown() {
    MarkHandled();
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    const SPBasicSuite* basic = data != nullptr ? data->host.pica_basicP : nullptr;
    char folder[kFolderBufferSize] = {};
    {
        // The inner block ends the handler's life before the script is read and run; only the
        // folder text leaves it.
        QuorvaleSuiteHandler companion(basic);
        if (companion->QRV_GetResourceFolder(folder) != A_Err(0))
            return;
    }
    folder[sizeof folder - 1] = 0;
    // No separator is added here, so the folder text has to end with its own.
    const std::string path = std::string(folder) + kScriptName;
    GRFX_ReadTextFromFile script(path);
    if (script.GetText() == nullptr || script.GetText()[0] == 0)
        return;
    GR_AE_Javascript run;
    run.Run(script.GetText(), basic);
}

// ---- LockButton ----

LockButton::LockButton(GR_UIGlobalData* globalDataP) : ButtonOnPanel(globalDataP) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
    SetLabel("Help");
    draggable = false;
}

std::int32_t LockButton::IconImage() const {
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    // Without session data the locked icon shows. Any byte other than 0 counts as locked, not just
    // 1.
    return data == nullptr || data->editor.lockButton != 0 ? kLockedImage : kOpenImage;
}

void LockButton::Draw() {
    if (!visible || drawContext == nullptr)
        return;
    DrawImageFromArray(IconImage(), rect.left + 5, rect.top + 9, kIconSize, kIconSize, drawContext,
                       dynamic_cast<KM_GlobalData*>(globalData), true);
}

void LockButton::MouseDown() {
    MarkHandled();
    // Stores exactly 0 or 1: a byte of 5 becomes 0, and the next press makes it 1.
    if (auto* data = dynamic_cast<KM_GlobalData*>(globalData))
        data->editor.lockButton = data->editor.lockButton != 0 ? 0 : 1;
}
