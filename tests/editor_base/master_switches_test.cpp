// The main effect's "Switches:" row driven through the host's custom-UI context of parameter 7: the
// row's layout, each switch's write, its re-read at every draw and the companion calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/MasterSwitches.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "tests/editor_base/main_effect_ui_fixture.h"

namespace {

constexpr int kSwitchesParam = 7;

class MasterSwitches : public main_ui_test::MainEffectUiFixture {
protected:
    // A failed ASSERT in the base set-up only returns from that function, so it is checked here
    // before Open uses the host and the effect.
    void SetUp() override {
        MainEffectUiFixture::SetUp();
        if (HasFatalFailure())
            return;
        Open(300);
    }
    void TearDown() override {
        // The context refers to the host and the effect, so it has to go before the base class
        // takes them down.
        ui.reset();
        MainEffectUiFixture::TearDown();
    }
    // Can be called again within a test to get another width. The old context is dropped first,
    // which makes port and row stale until they are looked up anew. The look-up comes after a draw
    // because the port is made while an event is handled, not when the context opens.
    void Open(int width) {
        ui.reset();
        ui = std::make_unique<host::UiContext>(*h, *main, PF_Window_EFFECT, width, 17, kSwitchesParam,
                                               PF_EA_PARAM_TITLE);
        ASSERT_EQ(ui->open(), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        port =
            dynamic_cast<Quorvale_MasterSwitchesUIPort*>(ParamPort(*ui, kSwitchesParam, PF_EA_PARAM_TITLE));
        ASSERT_NE(port, nullptr);
        row = dynamic_cast<QuorvaleMasterSwitchesUI*>(port->Root());
        ASSERT_NE(row, nullptr);
    }
    // The row's buttons in order: solo, shy, helpers, motion blur, utilities.
    QuorvaleMasterSwitchesButtonUI* Button(int i) const {
        // Asks the row for its children on each call, so the result fits the row of the latest
        // Open. An index past the last child throws, and a child of another type gives null.
        std::vector<BasicDataFacilities*> children;
        row->ListChildren(children);
        return dynamic_cast<QuorvaleMasterSwitchesButtonUI*>(children.at(static_cast<std::size_t>(i)));
    }
    void Click(int i) {
        // Aims 4 pixels inside the button's top left corner, well within its 16 by 16 area.
        const GR_Rect r = Button(i)->rect;
        ASSERT_EQ(ui->click(r.left + 4, r.top + 4), PF_Err_NONE);
    }
    double Param(int index) { return h->streamValueAt(*main, index, 0).v[0]; }
    // Position of the first call of `name` at or after `from` in the host's record, or npos.
    std::size_t Find(const std::string& name, std::size_t from = 0) const {
        for (std::size_t i = from; i < h->calls.size(); ++i)
            if (h->calls[i].name == name)
                return i;
        return std::string::npos;
    }

    std::unique_ptr<host::UiContext> ui;
    Quorvale_MasterSwitchesUIPort* port = nullptr;
    QuorvaleMasterSwitchesUI* row = nullptr;
};

TEST_F(MasterSwitches, TheRowSitsHalfTheAreaPlus32AndDrawsThePluginsImages) {
    struct Case {
        int width;
        int left;
    };
    // Half of 300 plus 32 is 182. For the odd width 301 the sum is 182.5, and the row is expected
    // at 183.
    for (const Case& c : {Case{300, 182}, Case{301, 183}}) {
        SCOPED_TRACE(c.width);
        Open(c.width);
        EXPECT_EQ(row->rect.left, c.left);
        EXPECT_EQ(row->rect.top, 0);
        // Each button is 16 wide with a gap of 2, which gives steps of 18.
        const int offsets[] = {0, 18, 36, 54, 72};
        for (int i = 0; i < 5; ++i) {
            const GR_Rect r = Button(i)->rect;
            EXPECT_EQ(r.left - row->rect.left, offsets[i]) << i;
            EXPECT_EQ(r.right - r.left, 16);
            EXPECT_EQ(r.bottom - r.top, 16);
            EXPECT_EQ(r.top, 0);
        }
    }
    // Function 9 leaves the port's own table; the images are the plug-in's.
    EXPECT_FALSE(Calls("QRV_9").empty());
    auto* data = dynamic_cast<QuorvaleGlobalData*>(port->GetUIGlobalData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->editor.imageTable, port->images);
    // The images of the state 0 in button order. The last one, 51, belongs to the button without a
    // state.
    const int shown[] = {54, 52, 48, 58, 51};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Button(i)->imageNumber, shown[i]) << i;
        ASSERT_NE(port->images[shown[i]], nullptr) << i;
    }
}

// Takes each switch through its whole cycle: on by click, off by click, on by a host write, off by
// undo. Every case therefore ends with its parameter at 0, as the next one expects. Shy and
// utilities behave differently and have tests of their own.
TEST_F(MasterSwitches, EachSwitchWritesItsParameterThenTellsTheCompanion) {
    struct Case {
        const char* name;
        int button;
        int param;
        int off, on;
        // Whether the click is also expected to change the invalidate parameter; only solo does.
        bool rerenders;
    };
    const Case cases[] = {
        {"solo", 0, kMainParamSolo, 54, 55, true},
        {"helpers", 2, kMainParamDrawHelpers, 48, 49, false},
        {"motion blur", 3, kMainParamMotionBlurOn, 58, 59, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Param(c.param), 0.0);
        const double invalidate = Param(kMainParamInvalidate);
        // Marks the end of the record before the click, so that calls from opening and earlier
        // cases are not found.
        const std::size_t start = h->calls.size();
        Click(c.button);
        EXPECT_EQ(Param(c.param), 1.0);
        EXPECT_EQ(Param(kMainParamInvalidate) != invalidate, c.rerenders);
        const std::size_t write = Find("AEGP_SetStreamValue", start);
        const std::size_t told = Find("QRV_29", start);
        ASSERT_NE(told, std::string::npos);
        // Find gives npos, the largest value, for a missing write, so this comparison fails in
        // that case too.
        EXPECT_LT(write, told) << "the companion hears after the write";
        EXPECT_EQ(Find("QRV_29", told + 1), std::string::npos) << "once per click";
        // The button's image is compared after a draw because that is when the row reads the
        // parameters again.
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Button(c.button)->imageNumber, c.on);

        // State 1 returns to 0.
        Click(c.button);
        EXPECT_EQ(Param(c.param), 0.0);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Button(c.button)->imageNumber, c.off);

        // A change by another path shows at the next draw, and so does its undo.
        ASSERT_EQ(h->setParam(*main, c.param, host::Value{{1, 0, 0, 0}}), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Button(c.button)->imageNumber, c.on);
        // The host write above is the latest undo step, so this takes back that write and not one
        // of the clicks.
        ASSERT_TRUE(h->undo());
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Button(c.button)->imageNumber, c.off);
    }
}

TEST_F(MasterSwitches, ARefusedWriteShowsTheHostsStateAtTheNextDraw) {
    // From here on the host answers the write with this error, so the click cannot change the
    // parameter.
    h->inject["AEGP_SetStreamValue"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    const std::size_t start = h->calls.size();
    Click(0);
    EXPECT_EQ(Param(kMainParamSolo), 0.0);
    EXPECT_NE(Find("QRV_29", start), std::string::npos) << "the companion is told anyway";
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    // Image 54 is solo's off state: the row shows what the host holds and not what the click asked
    // for.
    EXPECT_EQ(Button(0)->imageNumber, 54);
    // The refusal was provoked, so whatever the host recorded for it is dropped before the
    // tear-down.
    h->errors.clear();
}

// Besides telling the companion, this switch marks the project dirty, and it does so afterwards.
TEST_F(MasterSwitches, ShyFollowsTheInstanceAndMarksTheProjectDirty) {
    const std::size_t start = h->calls.size();
    Click(1);
    EXPECT_EQ(Param(kMainParamShy), 1.0);
    const std::size_t told = Find("QRV_29", start);
    const std::size_t dirty = Find("PF_SetProjectDirty", start);
    ASSERT_NE(told, std::string::npos);
    ASSERT_NE(dirty, std::string::npos);
    EXPECT_LT(told, dirty);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(Button(1)->imageNumber, 53) << "read back from the instance's shy flag";

    Click(1);
    EXPECT_EQ(Param(kMainParamShy), 0.0);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(Button(1)->imageNumber, 52);
}

// Clicks twice, since a button with a hidden state would differ between the first and the second
// click. Both must call the companion and neither may write a parameter.
TEST_F(MasterSwitches, TheUtilitiesButtonHasNoStateAndCallsFunction34) {
    const std::size_t start = h->calls.size();
    Click(4);
    Click(4);
    // Counts over the whole record, so it also shows that opening and drawing the row never call
    // function 34.
    EXPECT_EQ(Calls("QRV_34").size(), 2u);
    EXPECT_EQ(Find("QRV_29", start), std::string::npos);
    EXPECT_EQ(Find("AEGP_SetStreamValue", start), std::string::npos);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(Button(4)->imageNumber, 51);
}

TEST_F(MasterSwitches, WithoutTheCompanionThePortIsNotMade) {
    // Drops the context the set-up opened, so that the one below has to make its own port for
    // parameter 7.
    ui.reset();
    // The context opens with the companion; it is gone by the first event of parameter 7.
    host::UiContext other(*h, *main, PF_Window_EFFECT, 300, 17, 5, PF_EA_PARAM_TITLE);
    ASSERT_EQ(other.open(), PF_Err_NONE);
    h->setSuiteMissing("AEGP Quorvale Suite 1");
    // Moves the open context to the switches' area, so the next draw is the first event the row's
    // port could be made for.
    other.setArea(kSwitchesParam, PF_EA_PARAM_TITLE);
    EXPECT_EQ(other.draw(), 516);
    // The failed attempt leaves no entry behind, which is what allows the next event to try again
    // once the suite is back.
    EXPECT_EQ(ParamPort(other, kSwitchesParam, PF_EA_PARAM_TITLE), nullptr);
    h->setSuiteMissing("AEGP Quorvale Suite 1", false);
    EXPECT_EQ(other.draw(), PF_Err_NONE);
    EXPECT_NE(ParamPort(other, kSwitchesParam, PF_EA_PARAM_TITLE), nullptr) << "made at the next event";
    // The missing suite was intended, so errors recorded for it must not count against the test.
    h->errors.clear();
}

} // namespace
