// The editor frame's elements on their own: the overview's bounds, visibility, scrolling and
// resizing, the status bar's text and the panel button, in an editor with no host behind it (the
// drawing calls draw nothing without a drawing surface; the state they leave is what is checked).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/EditorShellElements.h"
#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

// Calls the editor elements' draw, drag and setter methods directly, then checks the rectangles,
// flags and text they leave. The fixture holds one set of global data and one editor built on it.
// Overview tests place boxes with AddTestNode, or put pointer positions into the shared event
// data, before making the call under test. Rectangles are written top, left, bottom, right, so the
// area {0, 0, 400, 600} is 400 high and 600 wide.
class EditorShellTest : public ::testing::Test {
protected:
    // The editor is constructed before this body runs, so its constructor sees neither the tree
    // house nor the area bounds. Both are set by the time a test body starts.
    EditorShellTest() : editor(&data) {
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        data.eventData.currentBounds = kArea;
    }

    OverView& Map() { return *dynamic_cast<OverView*>(editor.overview); }
    // Moves the current position into the previous one before storing the new point, so a drag
    // takes two calls: the first sets its start, the second its end.
    void Pointer(int x, int y) {
        data.eventData.previousPosition = data.eventData.currentPosition;
        data.eventData.currentPosition =
            GR_PointShort{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    }

    static constexpr GR_Rect kArea{0, 0, 400, 600};
    // Declared before editor, which is constructed with its address. Members are destroyed in
    // reverse order, so the data outlives the editor.
    QuorvaleGlobalData data;
    MainUiContainer editor;
};

TEST_F(EditorShellTest, OverviewShowsOnlyWhileABoxComesNearAnEdge) {
    // Boxes are 100 wide and 27 high; the area is 600 wide and 400 high.
    struct Case {
        const char* what;
        int x, y;
        bool shown;
    };
    const Case cases[] = {
        {"well inside", 200, 200, false},
        {"21 pixels from the left", 21, 200, false},
        {"20 pixels from the left", 20, 200, true},
        {"bottom 15 pixels above the area's bottom", 200, 400 - 27 - 15, true},
        {"right edge beyond the area", 560, 200, true},
        {"above the area", 200, -40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.ClearNodes();
        // This box stays far from every edge, so the result depends on the probe alone.
        AddTestNode(editor, 1, 1, "Inside", 250, 150);
        AddTestNode(editor, 1, 1, "Probe", c.x, c.y);
        Map().Draw();
        EXPECT_EQ(Map().hit, c.shown);
        EXPECT_EQ(Map().childHit, c.shown);
    }
    // An invisible box does not count.
    editor.ClearNodes();
    // At (0, 0) a visible box would lie within the 20 pixel margin, so only its visibility can
    // keep the overview off.
    AddTestNode(editor, 1, 1, "Hidden", 0, 0)->visible = false;
    Map().Draw();
    EXPECT_FALSE(Map().hit);
}

TEST_F(EditorShellTest, OverviewBoundsAndScaleFollowTheBoxesNearTheEdges) {
    AddTestNode(editor, 1, 1, "Left", -50, 100);   // left -50, beyond the area
    AddTestNode(editor, 1, 1, "Bottom", 300, 390); // bottom 417
    AddTestNode(editor, 1, 1, "Inside", 300, 200);
    // Both corners come packed in 32 bits, the vertical value in the low half and the horizontal
    // one in the high half. No box passes the right edge, so the right value stays at the area's
    // 600, while the bottom grows to 390 + 27 = 417.
    const std::int32_t bottomRight = Map().findBottomRight();
    EXPECT_EQ(static_cast<std::int16_t>(bottomRight & 0xffff), 417);
    EXPECT_EQ(static_cast<std::int16_t>(bottomRight >> 16), 600);
    const std::int32_t topLeft = Map().findTopLeft();
    EXPECT_EQ(static_cast<std::int16_t>(topLeft & 0xffff), 0);
    // The cast to 16 bits restores the sign of a coordinate left of the area.
    EXPECT_EQ(static_cast<std::int16_t>(topLeft >> 16), -50);

    Map().Draw();
    ASSERT_TRUE(Map().hit);
    // The smaller of 150 / (600 + 50) and 150 / 417.
    EXPECT_FLOAT_EQ(Map().scale, static_cast<float>(150.0 / 650.0));
    EXPECT_EQ(Map().cachedWidth, 150);
}

TEST_F(EditorShellTest, OverviewDragScrollsTheGraphAgainstThePointerByItsScale) {
    BasicNodeUI* a = AddTestNode(editor, 1, 1, "A", 100, 100);
    BasicNodeUI* b = AddTestNode(editor, 1, 1, "B", 300, 200);
    struct Case {
        float scale;
        int dx, dy;
        int movedX, movedY;
    };
    const Case cases[] = {
        {0.5f, 10, 0, -20, 0},
        {0.5f, -3, 7, 6, -14},
        {0.25f, 1, 1, -4, -4},
        {0.0f, 10, 10, 0, 0}, // no drawing set a scale: nothing moves
    };
    for (const Case& c : cases) {
        // The boxes are not reset between cases, so each case measures from where the last one
        // left them.
        const GR_Rect beforeA = a->rect;
        const GR_Rect beforeB = b->rect;
        Map().scale = c.scale;
        Pointer(200, 200);
        Pointer(200 + c.dx, 200 + c.dy);
        // The graph moves by the negated pointer step divided by the scale: at 0.5, a step of 10
        // to the right moves the boxes 20 to the left.
        Map().MouseDrag();
        EXPECT_EQ(a->rect.left - beforeA.left, c.movedX);
        EXPECT_EQ(a->rect.top - beforeA.top, c.movedY);
        EXPECT_EQ(b->rect.left - beforeB.left, c.movedX);
        EXPECT_EQ(b->rect.top - beforeB.top, c.movedY);
    }
}

TEST_F(EditorShellTest, OverviewHandleResizesWithinItsLimits) {
    // Width and height are measured from the pointer to the area's right and bottom edges.
    struct Case {
        int width, height;
        bool accepted;
    };
    // Both limits are exclusive: 101 to 299 is accepted in each direction, and 100 or 300 leaves
    // the rectangle as it was.
    const Case cases[] = {
        {100, 200, false}, {101, 200, true}, {299, 200, true}, {300, 200, false},
        {200, 100, false}, {200, 101, true}, {200, 299, true}, {200, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Map().MoveTo(0, 0);
        Map().rect = GR_Rect{0, 0, 150, 150};
        const GR_Rect before = Map().rect;
        Pointer(kArea.right - c.width, kArea.bottom - c.height);
        Map().handle->MouseDrag();
        if (c.accepted) {
            EXPECT_EQ(Map().rect.left, kArea.right - c.width);
            EXPECT_EQ(Map().rect.top, kArea.bottom - c.height);
            EXPECT_EQ(Map().rect.right, kArea.right);
            EXPECT_EQ(Map().rect.bottom, kArea.bottom);
            EXPECT_EQ(Map().handle->rect.left, Map().rect.left - 5) << "the handle stays on the corner";
        } else {
            EXPECT_TRUE(Map().rect == before);
        }
    }
}

TEST_F(EditorShellTest, ContainerDrawKeepsTheOverviewInTheBottomRightCorner) {
    Map().rect = GR_Rect{10, 10, 210, 110}; // 100 wide, 200 high
    editor.Draw();
    EXPECT_EQ(Map().rect.right, kArea.right);
    EXPECT_EQ(Map().rect.left, kArea.right - 100);
    EXPECT_EQ(Map().rect.bottom, kArea.bottom - 20);
    // The size survives the move: 100 by 200 ends at left 500, top 180, right 600, bottom 380.
    EXPECT_EQ(Map().rect.top, kArea.bottom - 20 - 200);
}

TEST_F(EditorShellTest, StatusBarKeepsAtMost255Characters) {
    StatusBar bar(&data);
    EXPECT_STREQ(bar.Text(), "This is a status bar");
    const std::string longText(300, 'x');
    // The first 255 characters differ from the rest, so keeping even one too many would show an x.
    bar.SetText((std::string(255, 'a') + longText).c_str());
    EXPECT_EQ(std::string(bar.Text()), std::string(255, 'a'));
    bar.SetText("");
    EXPECT_STREQ(bar.Text(), "");
    bar.SetText(nullptr);
    EXPECT_STREQ(bar.Text(), "");
}

TEST_F(EditorShellTest, StatusBarLiesAlongItsParentsBottomEdge) {
    auto* bar = new StatusBar(&data);
    editor.AddChild(bar);
    editor.rect = GR_Rect{0, 0, 300, 500};
    bar->Draw();
    EXPECT_TRUE(bar->rect == (GR_Rect{280, 0, 300, 500}));
}

TEST(EditorShellElements, PanelButtonAndDebugViewerStartAsTheEditorMakesThem) {
    QuorvaleGlobalData data;
    ButtonOnPanel button(&data);
    EXPECT_STREQ(button.Label(), "GO!");
    EXPECT_TRUE(button.rect == (GR_Rect{0, 0, 24, 80}));
    button.SetLabel(std::string(400, 'b').c_str());
    EXPECT_EQ(std::string(button.Label()).size(), 255u);
    SimulationDebugViewer viewer(&data);
    EXPECT_TRUE(viewer.rect == (GR_Rect{0, 0, 225, 400}));
}

} // namespace
