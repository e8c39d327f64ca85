// The editor of a main effect instance driven through the host's editor panel: every operation goes
// through the effect's editor entry, bracketed, and the graph is written back when it changed. The
// test build of the main effect adds nodes and reports the editor's state.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/src/drawbot.h"
#include "host/src/editor_panel.h"
#include "host/src/host.h"
#include "tests/editor_panel/plugin/editor_panel_drive.h"

namespace {

// The folder is created on each call, which does nothing if it already exists, so tests can ask
// for a path in any order.
std::string OutputPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "editor_panel";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

using Add = EditorPanelDrive::Add;

// The parent is the index of an earlier entry in the list given to Build, and -1 puts the node in
// no group. For example, Node(160, 160, 0) becomes a member of the first box.
Add Node(int x, int y, int parent = -1, int kind = kEditorNodePlain, bool collapsed = false,
         bool selected = false) {
    Add a;
    a.kind = kind;
    a.x = x;
    a.y = y;
    a.parent = parent;
    a.collapsed = collapsed ? 1 : 0;
    a.selected = selected ? 1 : 0;
    return a;
}

Add Group(int x, int y, int parent = -1, bool collapsed = false) {
    return Node(x, y, parent, kEditorNodeGroup, collapsed);
}

// Tests act on the editor in two ways. Calls on panel behave like the host's user interface, while
// Drive sends a command struct straight to the effect to build a graph or read its state. A
// typical test builds, acts through panel, then compares a fresh Describe with the boxes it had
// before.
class EditorPanelTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    void SetUp() override {
        host::Host::Options options;
        // The call log is needed by the tests that count companion calls or read the order of
        // editor operations.
        options.record_calls = true;
        options.resource_folder = EDITOR_PANEL_RESOURCE_DIR;
        h = std::make_unique<host::Host>(options);
        std::string error;
        ASSERT_GE(h->loadPlugins(EDITOR_PANEL_PLUGIN_DIR, &error), 1) << error;
        // The UI group kind's controls effect.
        h->loadPlugins(QUORVALE_STANDIN_DIR, &error);
        host::Plugin* main = h->findPlugin("KM Quorvale_effect_0_6");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(main->editor_entry, nullptr) << "the main effect exports its editor entry";
        comp = h->newComp("Comp", kWidth, kHeight, 25, 2)->comp.get();
        layer = h->addSolid(*comp, "Solid", {1, 0.2, 0.2, 0.2}, kWidth, kHeight);
        ASSERT_EQ(h->applyEffect(*layer, *main, &effect), PF_Err_NONE);
        // The panel works on this host and effect instance, so it is created last and has to be
        // destroyed before the host.
        panel = std::make_unique<host::EditorPanel>(*h, *effect, kWidth, kHeight);
    }

    void TearDown() override {
        // The panel goes first, so that drawing objects it still holds are not counted as
        // leftovers in the next check.
        panel.reset();
        EXPECT_EQ(host::liveDrawbotObjects(), 0u) << "drawing objects left behind";
        host::releaseDrawbotObjects();
        if (h != nullptr)
            for (const std::string& e : h->errors)
                ADD_FAILURE() << e;
    }

    // A fresh host, project and panel, for one case of a table.
    void Restart() {
        // The order is the same as in TearDown. The errors of the old host are reported before it
        // is destroyed, since they would be lost with it. SetUp then assigns comp, layer, effect
        // and panel anew; boxes and pointers taken before the restart no longer apply.
        panel.reset();
        if (h != nullptr)
            for (const std::string& e : h->errors)
                ADD_FAILURE() << e;
        h.reset();
        SetUp();
    }

    // The struct is passed by value, the effect writes its answer into this copy, and the copy is
    // returned. The done flag tells an answered command from one that nobody handled, even when
    // the host reports no error.
    EditorPanelDrive Drive(EditorPanelDrive d) {
        EXPECT_EQ(h->cmdCompletelyGeneral(*effect, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        EXPECT_EQ(d.error, 0);
        return d;
    }
    EditorPanelDrive Describe() { return Drive(EditorPanelDrive{}); }
    // New boxes are added to the graph that is already there, so a second Build with one node
    // makes it box 1. Tables that need an empty graph call Restart first. The list must not be
    // longer than d.add can hold.
    EditorPanelDrive Build(const std::vector<Add>& nodes) {
        EditorPanelDrive d;
        d.op = kEditorDriveBuild;
        d.addCount = static_cast<std::int32_t>(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            d.add[i] = nodes[i];
        return Drive(d);
    }
    // Bit i of the mask stands for box i, as in SelectedMask, so 0b101 means boxes 0 and 2.
    void Select(std::uint32_t mask) {
        EditorPanelDrive d;
        d.op = kEditorDriveSelect;
        d.mask = mask;
        Drive(d);
    }
    // Companion function 27 or 28 called from inside the main effect, as a group box's actions call it.
    void Companion(int fn, std::uint64_t uid, int open = 0) {
        EditorPanelDrive d;
        d.op = kEditorDriveCompanion;
        d.fn = fn;
        d.uid = uid;
        d.open = open;
        Drive(d);
    }
    // The mask has 32 bits, so this works for graphs of up to 32 boxes.
    std::uint32_t SelectedMask(const EditorPanelDrive& d) {
        std::uint32_t mask = 0;
        for (int i = 0; i < d.boxCount; ++i)
            if (d.boxes[i].selected)
                mask |= 1u << i;
        return mask;
    }

    std::unique_ptr<host::Host> h;
    // These three pointers refer to objects that belong to the host and are valid only until h is
    // reset.
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
    host::EffectInstance* effect = nullptr;
    std::unique_ptr<host::EditorPanel> panel;
};

TEST_F(EditorPanelTest, OverviewIsTheThirdChildAt100) {
    const EditorPanelDrive d = Describe();
    ASSERT_GE(d.childCount, 3);
    EXPECT_STREQ(d.children[2], "OverView");
    EXPECT_EQ(d.overviewLeft, 100);
    EXPECT_EQ(d.overviewTop, 100);
    EXPECT_EQ(d.overviewRight - d.overviewLeft, 150);
    EXPECT_EQ(d.overviewBottom - d.overviewTop, 150);
    // The overview has a rectangle from the start, but that alone does not make it react to the
    // pointer.
    EXPECT_EQ(d.overviewHit, 0) << "the overview takes no pointer before a drawing placed it";
}

// Boxes: 0 at (100, 60), 1 at (300, 60), 2 unselectable at (100, 200). Bands are pressed on empty
// canvas and dragged; `touch` bands share only an edge or a corner with a box.
TEST_F(EditorPanelTest, RubberBandSelectsTheBoxesItTouches) {
    const EditorPanelDrive built =
        Build({Node(100, 60), Node(300, 60), Node(100, 200, -1, kEditorNodeUnselectable)});
    ASSERT_EQ(built.boxCount, 3);
    // The bands are built from the rectangles the editor reports, so the edge cases stay exact if
    // the box size changes.
    const auto& a = built.boxes[0];
    const auto& b = built.boxes[1];
    const auto& u = built.boxes[2];
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        std::uint32_t selected;
    };
    // With boxes 100 wide and 27 high, box 0 ends at (200, 87). The first band runs from (230,
    // 117) back to exactly that corner, so touching is enough and the drag direction does not
    // matter. The band over both top boxes ends at y = 97, well above box 2 at 200.
    const Case cases[] = {
        {"corner only", a.right + 30, a.bottom + 30, a.right, a.bottom, 0b001},
        {"left edge only, dragged up and left", a.left - 20, a.bottom + 10, a.left, a.top, 0b001},
        {"both top boxes", a.left - 10, a.top - 10, b.right + 10, b.bottom + 10, 0b011},
        {"an unselectable box covered", u.left - 10, u.top - 10, u.right + 10, u.bottom + 10, 0b000},
        {"empty canvas", 200, 250, 240, 280, 0b000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything is selected beforehand, so a band also has to unselect what it misses.
        // Without this, the rows that expect 0 would pass even if the band did nothing.
        Select(0b111);
        ASSERT_EQ(panel->dragFromTo(c.x0, c.y0, c.x1, c.y1), PF_Err_NONE);
        EXPECT_EQ(SelectedMask(Describe()), c.selected);
    }
}

// The system's UI group: open with a member it is shown as its frame and is never selected by a band;
// collapsed it is an ordinary box (its member hidden).
TEST_F(EditorPanelTest, RubberBandLeavesAnOpenUIGroupWithMembersOut) {
    struct Case {
        const char* what;
        bool collapsed;
        std::uint32_t selected;
    };
    // The band from (60, 60) to (300, 250) covers both boxes in both rows. Open, just the member
    // (bit 1) is selected; collapsed, just the group (bit 0).
    for (const Case& c : {Case{"open", false, 0b10}, Case{"collapsed", true, 0b01}}) {
        SCOPED_TRACE(c.what);
        Restart();
        Build({Node(100, 80, -1, kEditorNodeUIGroup, c.collapsed), Node(160, 160, 0)});
        ASSERT_EQ(panel->draw(), PF_Err_NONE);
        ASSERT_EQ(panel->dragFromTo(60, 60, 300, 250), PF_Err_NONE);
        EXPECT_EQ(SelectedMask(Describe()), c.selected);
    }
}

TEST_F(EditorPanelTest, ABandThatSelectsNothingLeavesTheCompositionSelectionAlone) {
    const EditorPanelDrive built = Build({Node(100, 60)});
    const auto& a = built.boxes[0];
    AEGP_CollectionItemV2 item{};
    item.type = AEGP_CollectionItemType_LAYER;
    // The composition gets one selected item by hand, so the test can see whether the editor
    // clears the host's selection.
    comp->selection = {item};

    // This band stays clear of the only box. It ends with nothing selected in the editor, and that
    // must not cost the user the selection in the host.
    ASSERT_EQ(panel->dragFromTo(300, 200, 350, 250), PF_Err_NONE);
    EXPECT_EQ(comp->selection.size(), 1u) << "nothing selected: the host's selection is kept";

    ASSERT_EQ(panel->dragFromTo(a.left - 10, a.top - 10, a.right + 10, a.bottom + 10), PF_Err_NONE);
    EXPECT_EQ(SelectedMask(Describe()), 1u);
    EXPECT_TRUE(comp->selection.empty()) << "a selecting band clears the host's selection";
}

TEST_F(EditorPanelTest, RubberBandIsDrawnWhileActive) {
    Build({Node(100, 60)});
    // Press, drag and release are separate calls here because the band exists only while the
    // button is down, and the drawing has to happen in between.
    ASSERT_EQ(panel->press(200, 150), PF_Err_NONE);
    ASSERT_EQ(panel->dragTo(300, 250), PF_Err_NONE);
    ASSERT_EQ(panel->draw(), PF_Err_NONE);
    EXPECT_TRUE(panel->writePng(OutputPath("rubber_band.png")));
    // The band runs from (200, 150) to (300, 250), so (250, 250) is the middle of its bottom edge
    // and (250, 200) its centre. The background is near 26, so a value above 30 at the centre
    // shows the fill.
    const auto frame = panel->canvas().pixel(250, 250);
    EXPECT_EQ(frame[0], 255) << "the band's white frame";
    const auto inside = panel->canvas().pixel(250, 200);
    EXPECT_GT(inside[0], 30) << "the band's fill lies over the background";
    const auto background = panel->canvas().pixel(400, 40);
    EXPECT_NEAR(background[0], 26, 2) << "the editor's background";
    ASSERT_EQ(panel->release(300, 250), PF_Err_NONE);
    // The canvas has to be drawn again before the pixel is read, since the release itself is not
    // what the pixel check looks at.
    ASSERT_EQ(panel->draw(), PF_Err_NONE);
    EXPECT_NEAR(panel->canvas().pixel(250, 250)[0], 26, 2) << "no band after the release";
}

// G3 (collapsed) holds G2, which holds G1, which holds a node. Function 28 opens G3 from inside the
// main effect; the editor answers after that command.
TEST_F(EditorPanelTest, OpeningTheOuterGroupThroughFunction28ShowsTheNextLevel) {
    for (bool g2Open : {true, false}) {
        SCOPED_TRACE(g2Open ? "G2 open" : "G2 collapsed");
        Restart();
        // Boxes 0 to 3 are G3, G2, G1 and the node, each inside the one before. While G3 is
        // collapsed the other three are hidden, even in the round where G2 itself is open.
        const EditorPanelDrive built = Build({Group(40, 40, -1, true), Group(40, 100, 0, !g2Open),
                                              Group(40, 160, 1, false), Node(40, 220, 2)});
        EXPECT_FALSE(built.boxes[1].visible);
        EXPECT_FALSE(built.boxes[2].visible);
        EXPECT_FALSE(built.boxes[3].visible);
        const std::size_t saves = h->undoStack().size();

        Companion(28, built.boxes[0].uid, 1);
        const EditorPanelDrive d = Describe();
        EXPECT_EQ(d.boxes[0].collapsed, 0);
        EXPECT_TRUE(d.boxes[0].visible) << "G3's own box, in no group";
        EXPECT_TRUE(d.boxes[1].visible) << "G2's box";
        // A box is visible only if all groups around it are open. G1 is open in both rounds, so
        // G1's box and the node depend on G2 alone.
        EXPECT_EQ(static_cast<bool>(d.boxes[2].visible), g2Open) << "G1's box";
        EXPECT_EQ(static_cast<bool>(d.boxes[3].visible), g2Open) << "the node in G1";
        // Restart gives each round a new host with an empty call log, so the count covers this
        // round only.
        EXPECT_EQ(h->countCalls("QRV_28"), 1u);
        ASSERT_GT(h->undoStack().size(), saves) << "the change was written back";
        EXPECT_EQ(h->undoStack().back().name, "Quorvale change value");
    }
}

TEST_F(EditorPanelTest, CollapsingAGroupUnselectsItsMembersAtEveryDepth) {
    const EditorPanelDrive built = Build({Group(40, 40), Group(40, 100, 0), Node(40, 160, 1), Node(200, 40)});
    Select(0b1111);
    // The argument false closes the group. Boxes 1 and 2 lie inside it at depths one and two and
    // lose their selection, which turns 0b1111 into 0b1001.
    ASSERT_EQ(panel->groupCollapse(built.boxes[0].uid, false), PF_Err_NONE);
    EXPECT_TRUE(panel->last().saved);
    const EditorPanelDrive d = Describe();
    EXPECT_EQ(SelectedMask(d), 0b1001u) << "the group and the node outside stay selected";
    EXPECT_FALSE(d.boxes[1].visible);
    EXPECT_FALSE(d.boxes[2].visible);
}

TEST_F(EditorPanelTest, GroupAssignTwicePutsTheNodesInThenTakesThemOut) {
    struct Way {
        const char* what;
        bool companion;
    };
    for (const Way& way : {Way{"through function 27", true}, Way{"through the panel", false}}) {
        SCOPED_TRACE(way.what);
        Restart();
        const EditorPanelDrive built = Build({Group(40, 40), Node(200, 40), Node(200, 100), Node(200, 160)});
        const std::uint64_t group = built.boxes[0].uid;
        // Both ways must give the same result, so the checks below are shared. The assertion
        // inside the lambda leaves only the lambda when it fails.
        auto assign = [&] {
            if (way.companion)
                Companion(27, group);
            else
                ASSERT_EQ(panel->groupAssign(group), PF_Err_NONE);
        };
        // The group's own box is selected too; it never joins itself.
        Select(0b0111);
        assign();
        EditorPanelDrive d = Describe();
        // A parentGroup of 0 means that the box is in no group.
        EXPECT_EQ(d.boxes[0].parentGroup, 0u);
        EXPECT_EQ(d.boxes[1].parentGroup, group);
        EXPECT_EQ(d.boxes[2].parentGroup, group);
        EXPECT_EQ(d.boxes[3].parentGroup, 0u) << "not selected";
        // The selection is unchanged since the first call. The selected nodes are now members of
        // this group, so the same request takes them out again.
        assign();
        d = Describe();
        EXPECT_EQ(d.boxes[1].parentGroup, 0u);
        EXPECT_EQ(d.boxes[2].parentGroup, 0u);
    }
}

TEST_F(EditorPanelTest, AssigningAnAncestorOfTheGroupLeavesTheAncestorWhereItIs) {
    // G1 in G2; G2 and a loose node are assigned to G1.
    const EditorPanelDrive built = Build({Group(40, 40), Group(40, 100, 0), Node(200, 40)});
    const std::uint64_t g2 = built.boxes[0].uid;
    const std::uint64_t g1 = built.boxes[1].uid;
    // The selection holds G2 and the loose node. Putting G2 into G1 would place each group inside
    // the other, so G2 is passed over while the loose node still joins.
    Select(0b101);
    ASSERT_EQ(panel->groupAssign(g1), PF_Err_NONE);
    const EditorPanelDrive d = Describe();
    EXPECT_EQ(d.boxes[0].parentGroup, 0u) << "G2 stays outside G1";
    EXPECT_EQ(d.boxes[1].parentGroup, g2) << "G1 stays in G2";
    EXPECT_EQ(d.boxes[2].parentGroup, g1);
}

TEST_F(EditorPanelTest, AssigningToACollapsedGroupUnselectsItsMembers) {
    const EditorPanelDrive built = Build({Group(40, 40, -1, true), Node(200, 40), Node(200, 100)});
    Select(0b110);
    // The nodes disappear as soon as they join the closed group. They lose their selection too, so
    // no hidden box stays selected.
    ASSERT_EQ(panel->groupAssign(built.boxes[0].uid), PF_Err_NONE);
    const EditorPanelDrive d = Describe();
    EXPECT_EQ(SelectedMask(d), 0u);
    EXPECT_FALSE(d.boxes[1].visible);
    EXPECT_FALSE(d.boxes[2].visible);
}

TEST_F(EditorPanelTest, ExposeNodeOpensItsGroupsCentresItAndSelectsItAlone) {
    // The node sits in G1 in G2, both collapsed, far from the area; another box is selected.
    const EditorPanelDrive built = Build({Group(40, 40, -1, true), Group(40, 100, 0, true), Node(700, 600, 1),
                                          Node(200, 40, -1, 0, false, true)});
    ASSERT_EQ(panel->draw(), PF_Err_NONE); // the area becomes the container's rectangle
    ASSERT_EQ(panel->exposeNode(built.boxes[2].uid), PF_Err_NONE);
    const EditorPanelDrive d = Describe();
    ASSERT_EQ(d.containerWidth, kWidth);
    const auto& n = d.boxes[2];
    // The centre is found with integer division. A box 100 wide must end with its left edge at 240
    // - 50 = 190, which moves the graph by 190 - 700 = -510, and the box outside the groups has to
    // move by the same amount.
    EXPECT_EQ(n.left + (n.right - n.left) / 2, kWidth / 2);
    EXPECT_EQ(n.top + (n.bottom - n.top) / 2, kHeight / 2);
    EXPECT_EQ(d.boxes[3].left - built.boxes[3].left, n.left - built.boxes[2].left) << "the whole graph moved";
    EXPECT_EQ(d.boxes[0].collapsed, 0);
    EXPECT_EQ(d.boxes[1].collapsed, 0);
    EXPECT_TRUE(n.visible);
    EXPECT_EQ(SelectedMask(d), 0b0100u);
    EXPECT_TRUE(panel->last().saved);
}

TEST_F(EditorPanelTest, FindBottomRightLetsALaterBoxWithin20PixelsWin) {
    struct Case {
        const char* what;
        std::vector<Add> nodes;
        double x, y;
    };
    // A box is 100 wide and 27 high.
    const Case cases[] = {
        {"no boxes", {}, 0, 0},
        {"right edges 300 then 290", {Node(200, 100), Node(190, 300)}, 290, 327},
        {"right edges 290 then 300", {Node(190, 100), Node(200, 300)}, 300, 327},
        {"a later box further in", {Node(200, 300), Node(100, 100)}, 300, 327},
        {"bottoms 327 then 310", {Node(200, 300), Node(400, 283)}, 500, 310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        if (!c.nodes.empty())
            Build(c.nodes);
        // The start values of -1 show that the function really writes 0 when there are no boxes.
        double x = -1, y = -1;
        ASSERT_EQ(panel->findBottomRight(&x, &y), PF_Err_NONE);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(EditorPanelTest, OperationsAreBracketedAndWriteTheGraphBackOnlyWhenItChanged) {
    const EditorPanelDrive built = Build({Node(40, 40), Node(200, 40)});
    // The count is taken after Build, because building changes the graph and may add an undo step
    // of its own.
    const std::size_t groups = h->undoStack().size();
    ASSERT_EQ(panel->draw(), PF_Err_NONE);
    // Drawing, an idle call after a click and a search for an unknown node all succeed without
    // changing the graph, so none of them may add an undo step for the user.
    ASSERT_EQ(panel->postClickIdle(built.boxes[0].uid), PF_Err_NONE);
    ASSERT_EQ(panel->exposeNode(12345), PF_Err_NONE) << "an unknown node changes nothing";
    EXPECT_EQ(panel->saves(), 0);
    EXPECT_EQ(h->undoStack().size(), groups);

    ASSERT_EQ(panel->removeNode(built.boxes[0].uid), PF_Err_NONE);
    EXPECT_TRUE(panel->last().saved) << "a removed node is a structure change";
    EXPECT_EQ(Describe().boxCount, 1);
    EXPECT_EQ(h->undoStack().size(), groups + 1);
    // Each operation ran as start, operation, end.
    std::vector<std::string> ops;
    // The operation number is the second field of the recorded arguments, between the first and
    // second comma. From "7,12,0" the commas at 1 and 4 give two characters from position 2, "12".
    for (const host::CallRecord& r : h->calls)
        if (r.name == "EditorPanel")
            ops.push_back(r.args.substr(r.args.find(',') + 1,
                                        r.args.find(',', r.args.find(',') + 1) - r.args.find(',') - 1));
    // The check comes before the three last entries are taken, because ops.end() - 3 would be
    // invalid for a shorter list.
    ASSERT_GE(ops.size(), 3u);
    const std::vector<std::string> last(ops.end() - 3, ops.end());
    EXPECT_EQ(last, (std::vector<std::string>{"1", "12", "2"}));
}

TEST_F(EditorPanelTest, GroupRequestsWithoutAMainEffectAreOnlyRecorded) {
    Build({Group(40, 40)});
    // From the host itself, outside any entry: no instance asked, nothing is answered.
    const QRV_QuorvaleSuite1* suite =
        static_cast<const QRV_QuorvaleSuite1*>(h->findSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1));
    ASSERT_NE(suite, nullptr);
    // The second argument 0 asks for the group to be closed. The call still returns no error, but
    // the group stays open, as the next check shows.
    EXPECT_EQ(suite->QRV_GroupOpen(Describe().boxes[0].uid, 0), A_Err(0));
    EXPECT_EQ(Describe().boxes[0].collapsed, 0);
    EXPECT_TRUE(h->companion().group_requests.empty());
}

TEST_F(EditorPanelTest, PointerPressesReachTheElementUnderThePointer) {
    const EditorPanelDrive built = Build({Node(100, 60), Node(300, 60)});
    const auto& b = built.boxes[1];
    // A press on a box selects it alone; its drag moves it.
    ASSERT_EQ(panel->press(b.left + 30, b.top + 10), PF_Err_NONE);
    // The press has to ask for drag events, otherwise the host would have no reason to send the
    // moves that follow.
    EXPECT_TRUE(panel->last().send_drag);
    ASSERT_EQ(panel->dragTo(b.left + 50, b.top + 40), PF_Err_NONE);
    ASSERT_EQ(panel->release(b.left + 50, b.top + 40), PF_Err_NONE);
    const EditorPanelDrive d = Describe();
    EXPECT_EQ(SelectedMask(d), 0b10u);
    // The pointer goes from offset (30, 10) to (50, 40) within the box, so the box must move by 20
    // and 30 pixels. It follows the pointer and does not jump to it.
    EXPECT_EQ(d.boxes[1].left, b.left + 20);
    EXPECT_EQ(d.boxes[1].top, b.top + 30);
    EXPECT_EQ(panel->statusAt(250, 250), "Ready") << "the empty canvas";
    ASSERT_EQ(panel->draw(), PF_Err_NONE);
    EXPECT_TRUE(panel->writePng(OutputPath("editor.png")));
}

} // namespace

namespace {

TEST_F(EditorPanelTest, OverviewIsDrawnInTheCornerWhenABoxNearsAnEdge) {
    Build({Node(100, 60)});
    ASSERT_EQ(panel->draw(), PF_Err_NONE);
    EXPECT_EQ(Describe().overviewHit, 0) << "every box well inside";

    // This adds a second box to the first one. At 100 x 27 it reaches to x = 520 and y = 327, past
    // the 480 x 320 panel, which is what brings up the overview.
    Build({Node(420, 300)}); // beyond the right and bottom edges
    ASSERT_EQ(panel->draw(), PF_Err_NONE);
    const EditorPanelDrive d = Describe();
    EXPECT_EQ(d.overviewHit, 1);
    EXPECT_EQ(d.overviewRight, kWidth);
    // The overview sits flush with the right edge and 20 pixels above the bottom. With its size of
    // 150 it runs from x = 330 to 480 and from y = 150 to 300.
    EXPECT_EQ(d.overviewBottom, kHeight - 20);
    EXPECT_EQ(d.overviewLeft, kWidth - 150);
    EXPECT_TRUE(panel->writePng(OutputPath("overview.png")));
    // The visible area's rectangle in the overview: its light frame on the overview's left edge (the
    // area starts at the boxes' left bound) and its grey veil inside (0.4 at 0.3 over 0.1).
    EXPECT_GT(panel->canvas().pixel(d.overviewLeft, (d.overviewTop + d.overviewBottom) / 2)[0], 150);
    // The veil gives 0.4 * 0.3 + 0.6 * 0.1 = 0.18, or about 46 of 255, which lies within the
    // allowed 44 to 52. The plain background would be near 26.
    EXPECT_NEAR(panel->canvas().pixel(d.overviewLeft + 70, d.overviewTop + 70)[0], 48, 4);
    // Dragging in it scrolls the graph against the pointer.
    const int before = d.boxes[1].left;
    // The pointer moves 10 pixels to the right, as if pushing the visible area that way, so the
    // boxes move left. Only the direction is checked, not the distance.
    ASSERT_EQ(panel->dragFromTo(d.overviewLeft + 70, d.overviewTop + 70, d.overviewLeft + 80,
                                d.overviewTop + 70, 1),
              PF_Err_NONE);
    EXPECT_LT(Describe().boxes[1].left, before);
}

} // namespace
