/*
 * Lays out a group's three buttons in a row and lets the third one flip the stored collapsed flag.
 * The panel's constructor makes and places the buttons, and its Draw leaves the drawing to the
 * shared panel routine. Each press runs the SimpleBox handler first and then needs the in_data
 * that InDataOf finds. The collapse button reads the stored box afresh for each draw and each
 * press, so its caption follows the stored flag and not a copy kept in the button.
 */
#include "controls/ui/UIGroupECWControls.h"

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "controls/ui/ControlsParamUIs.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"

namespace {

constexpr GR_RGBA kCaptionColour{1.0f, 1.0f, 1.0f, 1.0f};

// Returns in_data only when its suite pointer is set as well, so callers can use pica_basicP
// without a test of their own.
PF_InData* InDataOf(GR_UIGlobalData* globalData) {
    QuorvaleGlobalData* data = ControlsPortData(globalData);
    return data != nullptr && data->host.in_data != nullptr && data->host.in_data->pica_basicP != nullptr
               ? data->host.in_data
               : nullptr;
}

// The companion suite, held for the click only.
void TouchCompanion(GR_UIGlobalData* globalData) {
    PF_InData* in_data = InDataOf(globalData);
    if (in_data == nullptr)
        return;
    ControlsEffectNodeDataHandler stored(in_data);
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
}

} // namespace

UIGroupECWButton::UIGroupECWButton(GR_UIGlobalData* globalDataP, const char* caption_, const GR_RGBA& fill_)
    : SimpleBox(globalDataP), fill(fill_), caption(caption_) {
    rect = GR_Rect{0, 0, kSize, kSize};
    draggable = false;
}

void UIGroupECWButton::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    GR_FillRect(event, &rect, &fill);
    GR_DrawText(event, caption.c_str(), static_cast<int>(caption.size()), rect, &kCaptionColour,
                "LucidaGrande", 12, 3, 3, 0, 0);
}

UIGroupECWButtonAdd::UIGroupECWButtonAdd(GR_UIGlobalData* globalDataP)
    : UIGroupECWButton(globalDataP, "Add", GR_RGBA{0.5f, 1.0f, 0.5f, 1.0f}) {}

void UIGroupECWButtonAdd::MouseDown() {
    SimpleBox::MouseDown();
    TouchCompanion(globalData);
}

UIGroupECWButtonRemove::UIGroupECWButtonRemove(GR_UIGlobalData* globalDataP)
    : UIGroupECWButton(globalDataP, "Remove", GR_RGBA{1.0f, 0.5f, 0.5f, 1.0f}) {}

void UIGroupECWButtonRemove::MouseDown() {
    SimpleBox::MouseDown();
    TouchCompanion(globalData);
}

UIGroupECWButtonCollapse::UIGroupECWButtonCollapse(GR_UIGlobalData* globalDataP)
    : UIGroupECWButton(globalDataP, "Toggle", GR_RGBA{0.5f, 0.5f, 0.5f, 1.0f}) {}

void UIGroupECWButtonCollapse::Draw() {
    PF_InData* in_data = InDataOf(globalData);
    if (in_data == nullptr)
        return;
    ControlsEffectNodeDataHandler stored(in_data);
    if (stored.NodeData() == nullptr)
        return;
    // A stored box that is missing or of another class counts as open and gives "Hide". The
    // caption from the constructor is replaced here before it is ever drawn.
    const auto* box = dynamic_cast<const BasicNodeUI*>(stored.NodeUI());
    caption = box != nullptr && box->collapsed != 0 ? "Show" : "Hide";
    UIGroupECWButton::Draw();
}

void UIGroupECWButtonCollapse::MouseDown() {
    SimpleBox::MouseDown();
    PF_InData* in_data = InDataOf(globalData);
    if (in_data == nullptr)
        return;
    ControlsEffectNodeDataHandler stored(in_data);
    auto* box = dynamic_cast<BasicNodeUI*>(stored.NodeUI());
    if (box == nullptr)
        return;
    // Any value other than 0 counts as collapsed and becomes 0; 0 becomes 1.
    box->collapsed = box->collapsed != 0 ? 0 : 1;
    // The flag was changed on the handler's own box, so this call must come after the change and
    // while the handler is still alive.
    stored.SetUIData();
}

UIGroupECWControls::UIGroupECWControls(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    // 50 high and 150 wide, exactly the room of three buttons.
    rect = GR_Rect{0, 0, UIGroupECWButton::kSize, 3 * UIGroupECWButton::kSize};
    draggable = false;
    UIGroupECWButton* buttons[] = {new UIGroupECWButtonAdd(globalDataP),
                                   new UIGroupECWButtonRemove(globalDataP),
                                   new UIGroupECWButtonCollapse(globalDataP)};
    int left = 0;
    // Each button starts at the right edge of the one before it, which gives the left edges 0, 50
    // and 100. A fourth button would also need a wider panel rectangle.
    for (UIGroupECWButton* button : buttons) {
        AddChild(button);
        button->MoveTo(left, 0);
        left = button->rect.right;
    }
}

void UIGroupECWControls::Draw() {
    GR_DrawPanelAtEventOrigin(this);
}
