// A UI group's buttons (Add, Remove, collapse) in the UI group stand-in's effect-controls window. No
// handler places their port, so the test serves it on the control area of parameter 7.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ui/UIGroupECWControls.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "tests/controls_ui/controls_ui_fixture.h"

namespace {

using controls_ui_test::ControlsUiFixture;
using controls_ui_test::gExtraPort;

constexpr const char* kGroupMatch = "KM_Qorvle_cntrls_uigroups_1";
constexpr std::uint64_t kGroupUID = 4242;

// The tests store a record or leave it out, then call Serve, OpenButtons and a draw, in that
// order: Serve must come before the window opens so that the port is in place for its first
// events. Serve also finds the buttons' parent through the port, so captions and rectangles can be
// checked before a draw.
class UIGroupButtons : public ControlsUiFixture {
protected:
    static void SetUpTestSuite() { RegisterNodeKindClasses(); }

    void Serve() {
        ControlsPortRequest request;
        request.kind = ControlsPortKind::uiGroupControls;
        gExtraPort = {dynamic_cast<Quorvale_ControlParamUIPort*>(MakeControlsPort(request)), 7,
                      PF_EA_CONTROL};
        ASSERT_NE(gExtraPort.port, nullptr);
        controls = dynamic_cast<UIGroupECWControls*>(gExtraPort.port->Root());
        ASSERT_NE(controls, nullptr);
    }
    void OpenButtons(host::EffectInstance& e) { ui = &Open(e, 7, PF_EA_CONTROL, 300, 60); }
    // The wrapper stays in ref until the next call replaces it, so each result is used at once.
    AEGP_EffectRefH Ref(host::EffectInstance& e) {
        ref = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        EXPECT_EQ(ref->GetFromLayer(data.host.layer, IndexOf(&e)), A_Err(0));
        return ref->Effect();
    }
    void StoreBox(host::EffectInstance& e, std::uint8_t collapsed) {
        UIGroupNodeUI box(&data);
        box.uid = kGroupUID;
        box.collapsed = collapsed;
        std::vector<char> bytes(box.SerializeGetSize());
        box.Serialize(bytes.data());
        SetControlsEffectUIData(Ref(e), &data, bytes.data(), std::int32_t(bytes.size()), GR_GenerateUID64(),
                                false);
    }
    // -1 stands for no record or a record of another type, which keeps it apart from a stored 0 or
    // 1.
    int StoredCollapsed(host::EffectInstance& e) {
        GRFX_ScopedMem block;
        const std::int32_t length = GetControlsEffectUIData(Ref(e), &data, block);
        if (length <= 0)
            return -1;
        std::unique_ptr<GRFX_SerializingClass> object(
            GRFX_LoadObjectTree(&data, block.GetMem(), std::size_t(length)));
        auto* box = dynamic_cast<UIGroupNodeUI*>(object.get());
        return box != nullptr ? box->collapsed : -1;
    }
    UIGroupECWButton* ButtonAt(int i) const {
        return dynamic_cast<UIGroupECWButton*>(controls->children.at(std::size_t(i)));
    }
    // Hits the middle of the 50 by 50 button. The error is returned and not asserted, because one
    // test expects a failing click. There is no draw here, so a caller that checks a caption draws
    // first.
    PF_Err Click(int i) {
        const GR_Rect r = ButtonAt(i)->rect;
        return ui->click(r.left + 25, r.top + 25);
    }

    UIGroupECWControls* controls = nullptr;
    host::UiContext* ui = nullptr;
    std::unique_ptr<GR_AE_EffectObj> ref;
};

TEST_F(UIGroupButtons, TheCollapseCaptionFollowsTheStoredFlagAndEachClickStoresOneRecord) {
    host::EffectInstance* e = AddNode("UIGroupNode", kGroupMatch, kGroupUID);
    ASSERT_NE(e, nullptr);
    StoreBox(*e, 0);
    Serve();
    EXPECT_EQ(ButtonAt(2)->caption, "Toggle") << "before the first draw";
    const char* captions[] = {"Add", "Remove", "Toggle"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ButtonAt(i)->caption, captions[i]);
        // The numbers are top, left, bottom and right, so the buttons stand side by side: button 2
        // covers x from 100 to 150 and is clicked at (125, 25).
        EXPECT_EQ(ButtonAt(i)->rect, (GR_Rect{0, 50 * i, 50, 50 * i + 50})) << i;
    }
    OpenButtons(*e);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(ButtonAt(2)->caption, "Hide");

    // The stored flag starts at 0, so three clicks give 1, 0, 1. The record is checked before the
    // draw, as the click alone must store it.
    for (int expected : {1, 0, 1}) {
        const std::uint64_t state = GetControlsEffectUIDataState(Ref(*e), &data);
        ASSERT_EQ(Click(2), PF_Err_NONE);
        EXPECT_EQ(StoredCollapsed(*e), expected);
        EXPECT_NE(GetControlsEffectUIDataState(Ref(*e), &data), state);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(ButtonAt(2)->caption, expected != 0 ? "Show" : "Hide");
    }
}

TEST_F(UIGroupButtons, WithoutNodeDataTheCollapseButtonIsNotDrawnAndStoresNothing) {
    host::EffectInstance* e = Apply(kGroupMatch);
    ASSERT_NE(e, nullptr);
    Serve();
    OpenButtons(*e);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(ButtonAt(2)->caption, "Toggle");
    // "Add" is drawn in its green, the collapse button's place keeps the window's background.
    const auto add = ui->canvas().pixel(25, 45);
    // x = 125 is inside the collapse button's rectangle, while the sample at x = 200 is past the
    // last button, which ends at 150.
    const auto collapse = ui->canvas().pixel(125, 45);
    const auto outside = ui->canvas().pixel(200, 45);
    EXPECT_NE(add, outside);
    EXPECT_EQ(collapse, outside);
    ASSERT_EQ(Click(2), PF_Err_NONE);
    EXPECT_EQ(StoredCollapsed(*e), -1);
}

TEST_F(UIGroupButtons, AddAndRemoveHoldTheCompanionAndChangeNothing) {
    host::EffectInstance* e = AddNode("UIGroupNode", kGroupMatch, kGroupUID);
    ASSERT_NE(e, nullptr);
    StoreBox(*e, 1);
    Serve();
    OpenButtons(*e);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    // Taken after the draw, so a difference at the end would come from the clicks.
    const std::uint64_t dataState = GetControlsEffectDataState(Ref(*e), &data);
    const std::uint64_t uiState = GetControlsEffectUIDataState(Ref(*e), &data);
    for (int button : {0, 1}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(Click(button), PF_Err_NONE);
        // Without the suite the same click must fail, which shows that the button asks for it. The
        // suite is given back before the next round, whose first click must succeed.
        h->setSuiteMissing("AEGP Quorvale Suite 1");
        EXPECT_EQ(Click(button), 516) << "the companion is acquired";
        h->setSuiteMissing("AEGP Quorvale Suite 1", false);
    }
    EXPECT_EQ(GetControlsEffectDataState(Ref(*e), &data), dataState);
    EXPECT_EQ(GetControlsEffectUIDataState(Ref(*e), &data), uiState);
    EXPECT_EQ(StoredCollapsed(*e), 1);
    // The two failing clicks leave errors in the host's list; they are expected here and are
    // cleared.
    h->errors.clear();
}

} // namespace
