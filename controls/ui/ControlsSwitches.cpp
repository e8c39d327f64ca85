/*
 * Draws a row with the node's image, title and five buttons, and carries clicks on them to the
 * stored node. A draw of the row draws its children, and a flag button first reads its flag back
 * from the stored records, so an undo or a change made elsewhere shows at the next draw. A click
 * steps the button's state and then writes it through a freshly loaded data handler, inside one
 * host undo group. What differs between the flag buttons lies in constant rows, which name the
 * flag, the images and the side effects. The locate button has no state and only sends a message.
 */
#include "controls/ui/ControlsSwitches.h"

#include <cmath>
#include <cstring>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "controls/ui/ControlsParamUIs.h"
#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "framework/uid/GR_UID.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

constexpr GR_RGBA kRowFill{0.13f, 0.13f, 0.13f, 1.0f};
constexpr const char* kUndoName = "Quorvale shy state";

// One host undo step for the whole click.
class UndoGroup {
public:
    // The group is open for the lifetime of the object, so it also closes when the scope is left
    // early. Copying is deleted because a second destructor would end the group twice.
    explicit UndoGroup(PF_InData* in_data) : suites_(in_data->pica_basicP) {
        suites_.UtilitySuite6()->AEGP_StartUndoGroup(kUndoName);
    }
    ~UndoGroup() { suites_.UtilitySuite6()->AEGP_EndUndoGroup(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    AEGP_SuiteHandler suites_;
};

// The box record of the loaded node, or null.
BasicNodeUI* BoxOf(const ControlsEffectNodeDataHandler& stored) {
    // Null both when no UI record is loaded and when the record is not a BasicNodeUI, so callers
    // need one test only.
    return dynamic_cast<BasicNodeUI*>(stored.NodeUI());
}

// The main effect on the layer of the calling effect, held in `main`; false without one.
bool TakeMainEffect(PF_InData* in_data, ControlsEffectNodeDataHandler& stored, GR_AE_EffectObj& main) {
    // The layer comes from the calling effect's own identifier. Index 0 is a valid effect
    // position, so only a negative index means that there is no main effect.
    const AEGP_LayerH layer = stored.Effect().Identifier().layerH;
    if (layer == nullptr)
        return false;
    const A_long index = FindQuorvale_effectEffectOnLayer(in_data);
    return index >= 0 && main.GetFromLayer(layer, index) == A_Err(0) && main.Effect() != nullptr;
}

// Switches one of the main effect's render switches on; nothing without a main effect on the layer.
template <class Set>
void TurnMainSwitchOn(PF_InData* in_data, ControlsEffectNodeDataHandler& stored, Set set) {
    GR_AE_EffectObj main(in_data->pica_basicP);
    if (!TakeMainEffect(in_data, stored, main))
        return;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // The whole set is read, one member changed and the set written back, so the other render
    // switches keep their values.
    QuorvaleMasterRenderSwitches switches = GetMainEffectRenderSwitches(suites, main.Effect());
    set(switches);
    SetMainEffectRenderSwitches(suites, main.Effect(), switches);
}

PF_InData* InDataOf(const QuorvaleGlobalData* data) {
    // Tests the whole chain down to pica_basicP, because callers build suite handlers from it
    // straight away. A null result means that the record has not been prepared for an event.
    return data != nullptr && data->host.in_data != nullptr && data->host.in_data->pica_basicP != nullptr
               ? data->host.in_data
               : nullptr;
}

} // namespace

// ---- Buttons ----

QuorvaleControlsSwitchesButtonUI::QuorvaleControlsSwitchesButtonUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kSize, kSize};
    draggable = false;
}

QuorvaleGlobalData* QuorvaleControlsSwitchesButtonUI::Data() const {
    return ControlsPortData(globalData);
}

void QuorvaleControlsSwitchesButtonUI::Draw() {
    // The state is read anew before the image is chosen; drawing first would show the flag as it
    // was at the previous draw.
    RefreshState();
    DrawImageFromArray(currentImage, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       GetEventDataUIp(), Data(), false);
}

void QuorvaleControlsSwitchesButtonUI::MouseDown() {
    pressed = true;
    SimpleBox::MouseDown();
    // WriteState is virtual and runs on the press, not on the release; MouseUp only clears the
    // pressed mark.
    WriteState();
}

void QuorvaleControlsSwitchesButtonUI::MouseUp() {
    pressed = false;
    MarkHandled();
}

void QuorvaleControlsSwitch::SetStates(int current, std::initializer_list<int> images) {
    stateImages = images;
    stateCount = static_cast<int>(images.size());
    // A state outside the list falls back to 0. SetStates(1, {56, 57}) shows image 57, while
    // SetStates(2, {56, 57}) shows 56. An empty list leaves the current image as it was.
    currentState = current >= 0 && current < stateCount ? current : 0;
    if (currentState < static_cast<int>(stateImages.size()))
        currentImage = stateImages[static_cast<std::size_t>(currentState)];
}

void QuorvaleControlsSwitch::MouseDown() {
    // The state must step before the base call, since that call runs WriteState, which stores
    // currentState. The step starts from the state last read or set: with two states, 1 becomes (1
    // + 1) % 2 = 0. The test keeps an empty switch from dividing by zero.
    if (stateCount > 0)
        currentState = (currentState + 1) % stateCount;
    QuorvaleControlsSwitchesButtonUI::MouseDown();
}

void QuorvaleControlsSwitch::RefreshState() {
    ReadState();
    // ReadState may be overridden, so its result is checked before it is used as an index; a state
    // out of range keeps the previous image.
    if (currentState >= 0 && currentState < static_cast<int>(stateImages.size()))
        currentImage = stateImages[static_cast<std::size_t>(currentState)];
}

// ---- Flag switches ----

namespace {

void TurnMainSoloOn(PF_InData* in_data, ControlsEffectNodeDataHandler& stored) {
    TurnMainSwitchOn(in_data, stored, [](QuorvaleMasterRenderSwitches& s) { s.solo = true; });
}

void TurnMainHelpersOn(PF_InData* in_data, ControlsEffectNodeDataHandler& stored) {
    TurnMainSwitchOn(in_data, stored, [](QuorvaleMasterRenderSwitches& s) { s.helpers = true; });
}

// A shy box leaves the selection; the companion gets the main effect's identification with a fresh
// unique number of its own.
void HideShyBox(PF_InData* in_data, ControlsEffectNodeDataHandler& stored) {
    // The box is not null here: WriteState returns earlier when a row with a box flag finds no
    // box. The cleared selection needs no store of its own, because WriteState stores the UI
    // record after this function returns.
    BoxOf(stored)->selected = 0;
    GR_AE_EffectObj main(in_data->pica_basicP);
    if (!TakeMainEffect(in_data, stored, main))
        return;
    GR_AE_EffectIdentifier id;
    id.GetDeepIdentification(main.Effect(), stored.Effect().Identifier().layerH, in_data->pica_basicP);
    // Zeroed first, so that members not set below are sent as zero.
    QRV_ShyRequest request{};
    static_assert(sizeof request.identification == sizeof id);
    // The identification travels as raw bytes; the assertion stops the build if the two sizes ever
    // drift apart.
    std::memcpy(request.identification, &id, sizeof id);
    request.unique = GR_GenerateUID64();
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    companion->QRV_ControlsShy(1, &request);
}

} // namespace

// Members a row leaves out keep their defaults: state 0, no side effect, and a new render of the
// main effect. The shy row is the only one here that turns the render off.
const QuorvaleControlsFlagRow kQuorvaleVisibilitySwitch{
    .offImage = 56, .onImage = 57, .defaultState = 1, .nodeFlag = &BasicNodeData::enabled};
const QuorvaleControlsFlagRow kQuorvaleSoloSwitch{
    .offImage = 54, .onImage = 55, .nodeFlag = &BasicNodeData::solo, .turnedOn = TurnMainSoloOn};
const QuorvaleControlsFlagRow kQuorvaleShySwitch{.offImage = 52,
                                                 .onImage = 53,
                                                 .boxFlag = &BasicNodeUI::shy,
                                                 .turnedOn = HideShyBox,
                                                 .rendersAgain = false};
const QuorvaleControlsFlagRow kQuorvaleHelpersSwitch{
    .offImage = 48, .onImage = 49, .boxFlag = &BasicNodeUI::helpers, .turnedOn = TurnMainHelpersOn};

QuorvaleControlsFlagSwitch::QuorvaleControlsFlagSwitch(GR_UIGlobalData* globalDataP,
                                                       const QuorvaleControlsFlagRow& row_)
    : QuorvaleControlsSwitch(globalDataP), row(row_) {
    // The row is held by reference and must outlive the switch, as the constants above do. Until
    // the first read the button shows the row's default, so visibility starts at state 1 with
    // image 57.
    SetStates(row.defaultState, {row.offImage, row.onImage});
}

void QuorvaleControlsFlagSwitch::ReadState() {
    // Set first, so that both early returns below leave the default on show.
    currentState = row.defaultState;
    PF_InData* in_data = InDataOf(Data());
    if (in_data == nullptr)
        return;
    ControlsEffectNodeDataHandler stored(in_data);
    const BasicNodeData* node = stored.NodeData();
    if (node == nullptr)
        return;
    if (row.nodeFlag != nullptr) {
        currentState = node->*row.nodeFlag ? 1 : 0;
    } else {
        const BasicNodeUI* box = BoxOf(stored);
        // Once node data is found the default no longer counts: a missing box shows as off.
        currentState = box != nullptr && box->*row.boxFlag != 0 ? 1 : 0;
    }
}

void QuorvaleControlsFlagSwitch::WriteState() {
    QuorvaleGlobalData* data = Data();
    PF_InData* in_data = InDataOf(data);
    if (in_data == nullptr)
        return;
    // The records are loaded again for the click; the flag is changed in this handler's copy and
    // reaches the effect only through the store call further down.
    ControlsEffectNodeDataHandler stored(in_data);
    BasicNodeData* node = stored.NodeData();
    BasicNodeUI* box = row.boxFlag != nullptr ? BoxOf(stored) : nullptr;
    // Leaving before the undo group opens means that a click with nothing to change adds no undo
    // step.
    if (node == nullptr || (row.boxFlag != nullptr && box == nullptr))
        return;
    // The stored flag and all it sets off are one undo step.
    UndoGroup undo(in_data);
    const bool on = currentState != 0;
    if (row.nodeFlag != nullptr)
        node->*row.nodeFlag = on;
    else
        box->*row.boxFlag = on ? 1 : 0;
    // Side effects run only on the way to on. Switching solo or helpers off leaves the main
    // effect's own switch as it is.
    if (on && row.turnedOn != nullptr)
        row.turnedOn(in_data, stored);
    if (row.nodeFlag != nullptr) {
        // Only the record that holds the flag is stored: node data for a node flag, the UI record
        // for a box flag.
        stored.SetNodeData();
    } else {
        stored.SetUIData();
        data->eventData.refreshUIRequest = 1;
    }
    if (row.rendersAgain)
        InvalidateMainEffectBuffer(in_data, true);
}

// ---- Locate ----

QuorvaleControlsSwitchesLocate::QuorvaleControlsSwitchesLocate(GR_UIGlobalData* globalDataP)
    : QuorvaleControlsSwitchesButtonUI(globalDataP) {
    // Set once here; RefreshState is not overridden, so the image never changes.
    currentImage = kImage;
}

void QuorvaleControlsSwitchesLocate::WriteState() {
    PF_InData* in_data = InDataOf(Data());
    if (in_data == nullptr)
        return;
    ControlsEffectNodeDataHandler stored(in_data);
    const BasicNodeData* node = stored.NodeData();
    const AEGP_LayerH layer = stored.Effect().Identifier().layerH;
    if (node == nullptr || layer == nullptr)
        return;
    // From here on only identifiers are gathered and sent. Nothing is stored, so no undo group is
    // needed.
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerIDVal layerID = 0;
    if (suites.LayerSuite5()->AEGP_GetLayerID(layer, &layerID) != A_Err(0))
        return;
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    companion->QRV_Locate(node->uid, layerID);
}

// ---- Row ----

QuorvaleControlsSwitchesUI::QuorvaleControlsSwitchesUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    // In the order top, left, bottom, right this is 17 high and 500 wide.
    rect = GR_Rect{0, 0, 17, 500};
    draggable = false;
    QuorvaleControlsSwitchesButtonUI* buttons[] = {
        new QuorvaleControlsFlagSwitch(globalDataP, kQuorvaleVisibilitySwitch),
        new QuorvaleControlsFlagSwitch(globalDataP, kQuorvaleSoloSwitch),
        new QuorvaleControlsFlagSwitch(globalDataP, kQuorvaleShySwitch),
        new QuorvaleControlsFlagSwitch(globalDataP, kQuorvaleHelpersSwitch),
        new QuorvaleControlsSwitchesLocate(globalDataP)};
    int left = 0;
    for (QuorvaleControlsSwitchesButtonUI* button : buttons) {
        AddChild(button);
        button->MoveTo(left, 0);
        // The next button starts at the right edge plus the gap: with 16 wide buttons the left
        // edges are 0, 18, 36, 54 and 72.
        left = button->rect.right + kGap;
    }
}

void QuorvaleControlsSwitchesUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    QuorvaleGlobalData* data = ControlsPortData(globalData);
    PF_InData* in_data = InDataOf(data);
    if (event == nullptr)
        return;

    // 1. The node's title and image, once.
    if (!loaded && in_data != nullptr) {
        // Without node data the loaded mark stays false and the next draw tries again. Once it is
        // set, a title changed later is not picked up by this element.
        ControlsEffectNodeDataHandler stored(in_data);
        if (stored.NodeData() != nullptr) {
            if (const BasicNodeUI* box = BoxOf(stored)) {
                std::strncpy(title, box->title, kTitleSize - 1);
                // strncpy writes no terminator when the title fills the 256 characters it may
                // copy.
                title[kTitleSize - 1] = '\0';
                nodeImage = box->iconImageIndex;
            }
            loaded = true;
        }
    }

    // 2.-3. The background, then the buttons.
    const GR_Rect area = event->currentBounds;
    // Painted before the buttons, image and title, which it would otherwise cover.
    const GR_Rect background{area.top, area.left - 18, area.top + 15, area.right};
    GR_FillRect(event, &background, &kRowFill);
    const double half = (static_cast<double>(area.right) - static_cast<double>(area.left)) * 0.5;
    // A width of 301 gives 150.5, rounded up to 151, and so x = 183.
    MoveTo(static_cast<int>(std::ceil(half)) + kOffset, area.top);
    GR_DrawVisibleChildren(this);

    // 4. The node's image.
    DrawImageFromArray(nodeImage, area.left - 2, area.top - 1, 65, 18, event, data, true);

    // 5. The title in the host's foreground colour.
    if (in_data == nullptr)
        return;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // Opaque white stands in if the host call leaves the colour unwritten, as its error result is
    // not looked at.
    PF_PixelFloat foreground{1.0f, 1.0f, 1.0f, 1.0f};
    suites.EffectCustomUIOverlayThemeSuite1()->PF_GetPreferredForegroundColor(&foreground);
    const GR_RGBA colour{foreground.red, foreground.green, foreground.blue, foreground.alpha};
    const GR_Rect titleRect{area.top, area.left + 18, area.top + 15, area.left + 68};
    KM_DrawText(event, title, titleRect, colour, 11, 1, 3, 0, 0);
}
