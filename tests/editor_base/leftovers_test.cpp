// The solo switch's wide refresh through the editor, and the force field's circle over the
// composition.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "editor/MainUiContainer.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "framework/ui_drawing/GR_UIEvent.h"
#include "host/src/drawbot.h"
#include "host/src/host.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/ops/ForceFieldCopmUI.h"
#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

TEST(EditorSolo, TheSoloSwitchRefreshesTheWholeEditor) {
    RegisterNodeKindClasses();
    QuorvaleGlobalData data;
    data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
    MainUiContainer editor(&data);
    auto* group = dynamic_cast<UIGroupNodeUI*>(editor.CreateNewNode(new UIGroupNode()));
    ASSERT_NE(group, nullptr);
    group->collapsed = 0;
    BasicNodeUI* member = AddTestNode(editor, 1, 1, "Member", 0, 100);
    member->parentGroupUID = group->uid;
    BasicNodeUI* solo = AddTestNode(editor, 1, 1, "Solo", 200, 0);
    editor.CheckGroupsVisibility();
    ASSERT_TRUE(member->visible);
    data.graph.soloSwitch = 1;

    // The group closes without the editor hearing of it; the solo action's refresh catches up.
    group->collapsed = 1;
    for (BasicNodeUI* box : editor.NodeBoxes())
        box->redrawNeeded = 0;
    GeneralNodeCallFromContextMenuSolo(solo);
    EXPECT_TRUE(solo->node->solo);
    EXPECT_EQ(data.graph.soloInForce, 1);
    EXPECT_FALSE(member->visible);
    EXPECT_EQ(member->groupBox, group);
    for (BasicNodeUI* box : editor.NodeBoxes())
        EXPECT_EQ(box->redrawNeeded, 1) << box->title;
    EXPECT_TRUE(solo->node->GetActiveState());
    EXPECT_FALSE(member->node->GetActiveState());
    EXPECT_EQ(data.eventData.eventResult, 1u);

    // Switched off again: solo is no longer in force.
    GeneralNodeCallFromContextMenuSolo(solo);
    EXPECT_FALSE(solo->node->solo);
    EXPECT_EQ(data.graph.soloInForce, 0);
    EXPECT_TRUE(member->node->GetActiveState());
}

// The force field's element drawn onto a canvas through a host draw event.
class ForceFieldCircle : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        in.pica_basicP = h.basicSuite();
        context.w_type = PF_Window_COMP;
        canvas = std::make_unique<host::DrawbotCanvas>(kWidth, kHeight);
        element = std::make_unique<ForceFieldCopmUI>(&data);
        element->drawContext = &data.eventData;
    }
    void TearDown() override {
        element.reset();
        GR_ForgetPlatformBasicSuite(h.basicSuite());
        EXPECT_EQ(host::liveDrawbotObjects(), 0u);
        host::releaseDrawbotObjects();
    }
    void Draw() {
        canvas->clear(0, 0, 0, 1);
        PF_EventExtra e{};
        e.contextH = &context;
        e.e_type = PF_Event_DRAW;
        e.u.draw.update_rect = PF_Rect{0, 0, kWidth, kHeight};
        host::bindDrawingCanvas(&context, canvas.get());
        GR_AeEffectInitUIdata(&in, &out, &e, &setup, &data.eventData);
        element->Draw();
        GR_AeEffectEndUIdata(&in, &out, &e, &data.eventData);
        host::bindDrawingCanvas(&context, nullptr);
    }
    // Whether some pixel within a pixel of (x, y) is light in all three channels (white or grey).
    bool LightNear(double x, double y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto p = canvas->pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
                if (p[0] > 128 && p[1] > 128 && p[2] > 128)
                    return true;
            }
        return false;
    }
    bool Blank() const {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (canvas->pixel(x, y) != std::array<uint8_t, 4>{0, 0, 0, 255})
                    return false;
        return true;
    }

    host::Host h;
    QuorvaleGlobalData data;
    PF_InData in{};
    PF_OutData out{};
    PF_Context context{};
    UIGlobalSetupData setup;
    std::unique_ptr<host::DrawbotCanvas> canvas;
    std::unique_ptr<ForceFieldCopmUI> element;
};

// Halves the composition point and moves it 10 pixels left and up.
void HalfMapping(KM_GlobalData*, double x, double y, double* wx, double* wy) {
    *wx = x / 2 - 10;
    *wy = y / 2 - 10;
}

void FarMapping(KM_GlobalData*, double, double, double* wx, double* wy) {
    *wx = 1e300;
    *wy = NAN;
}

TEST_F(ForceFieldCircle, OutlinesRadius50AboutTheMappedPoint) {
    data.editor.pointMapping = &HalfMapping;
    Draw();
    const double cx = 140, cy = 90; // (300, 200) mapped
    EXPECT_EQ(element->radius, 50);
    EXPECT_EQ(element->rect, (GR_Rect{40, 90, 140, 190}));
    for (int degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * M_PI / 180.0;
        EXPECT_TRUE(LightNear(cx + 50 * std::cos(a), cy + 50 * std::sin(a))) << degrees << " degrees";
    }
    // An outline: the centre and the space well inside and outside stay dark.
    EXPECT_FALSE(LightNear(cx, cy));
    EXPECT_FALSE(LightNear(cx + 30, cy));
    EXPECT_FALSE(LightNear(cx + 70, cy));
    // It does not follow the pointer.
    data.eventData.previousPosition = GR_PointShort{0, 0};
    data.eventData.currentPosition = GR_PointShort{30, 30};
    element->MouseDrag();
    EXPECT_EQ(element->rect, (GR_Rect{40, 90, 140, 190}));
}

TEST_F(ForceFieldCircle, NothingWithoutAMapping) {
    Draw();
    EXPECT_TRUE(Blank());
    data.editor.pointMapping = &FarMapping;
    Draw();
    EXPECT_TRUE(Blank());
}

} // namespace
