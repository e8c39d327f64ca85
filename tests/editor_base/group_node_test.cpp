// The UI group node's box: its frame when open, hit tests, priorities, member selection and moving,
// its record, its companion calls and the group check of the editor.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/MainUiContainer.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "framework/ui_drawing/GR_UIEvent.h"
#include "host/src/drawbot.h"
#include "host/src/host.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

// Drives the group box of the node editor through a real editor and a host that records its calls,
// without loading plugins. A test makes boxes with Group and Member, ties them by parent uid, then
// calls Refresh so that the editor turns those uids into visibility, nesting and member lists.
// Frame rectangles are worked out by the frame's own Layout, so a test lays out the frame before
// it reads one. Mouse handlers are called directly, after the event data and current element they
// work from are set by hand. Requests to the companion are read back from the host's call log.
class EditorGroups : public ::testing::Test {
protected:
    // Google Test runs this once per suite, and the drawing fixture below inherits it, so a full
    // run registers the same classes twice in one process. Registration has to bear that
    // repetition.
    static void SetUpTestSuite() {
        RegisterGraphUIClasses();
        RegisterGraphCoreClasses();
        RegisterNodeKindClasses();
    }
    // The suite pointer and the tree house go into the shared data first, because the editor is
    // built on that data and the helpers create nodes through it straight away.
    void SetUp() override {
        data.host.pica_basicP = h.basicSuite();
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        editor = new MainUiContainer(&data);
        editor->drawContext = &data.eventData;
    }
    // The order matters: the editor goes first, then the platform layer forgets this host's suite,
    // and only then is the count of live drawing objects expected to be zero. The host is a member
    // of the fixture, so a suite pointer kept beyond the test would outlive what it points to.
    void TearDown() override {
        delete editor;
        GR_ForgetPlatformBasicSuite(h.basicSuite());
        EXPECT_EQ(host::liveDrawbotObjects(), 0u);
        host::releaseDrawbotObjects();
    }

    // The node is created through the editor, so the box gets its uid and place in the editor's
    // list as any new node does. The parent is given as the box uid of another group, and 0 means
    // no group.
    UIGroupNodeUI* Group(int x, int y, bool collapsed, std::uint64_t parent = 0) {
        auto* g = dynamic_cast<UIGroupNodeUI*>(editor->CreateNewNode(new UIGroupNode()));
        EXPECT_NE(g, nullptr);
        g->MoveTo(x, y);
        g->collapsed = collapsed ? 1 : 0;
        g->parentGroupUID = parent;
        return g;
    }
    // Only the uid is stored here. The member's link to its group box and its visibility are not
    // settled until Refresh has run.
    BasicNodeUI* Member(const char* name, int x, int y, std::uint64_t group) {
        BasicNodeUI* m = AddTestNode(*editor, 1, 1, name, x, y);
        m->parentGroupUID = group;
        return m;
    }
    // Needed after boxes are added or a collapsed flag changes in a way that affects members.
    // Tests that read member lists, nesting depth or visibility call it first.
    void Refresh() {
        editor->CheckGroupsVisibility();
        editor->ForwardLinkChild();
    }
    // Returns the argument strings in the order the calls were made, so a test can check both how
    // many requests went out and their sequence.
    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> args;
        for (const host::CallRecord& c : h.calls)
            if (c.name == name)
                args.push_back(c.args);
        return args;
    }
    // The frame rule the tests expect: 7 units on the left, right and bottom, and 27 on top, where
    // the header also has to fit. Contents starting at top 50 and left 100 give a frame starting
    // at top 23 and left 93.
    static GR_Rect Widened(GR_Rect r) { return GR_Rect{r.top - 27, r.left - 7, r.bottom + 7, r.right + 7}; }

    // Declared before the data that keeps its suite pointer, so it is destroyed after that data.
    host::Host h{host::Host::Options::recordingCalls()};
    QuorvaleGlobalData data;
    // Owned by the fixture and deleted in TearDown, not by a smart pointer, so the deletion comes
    // before the check for live drawing objects.
    MainUiContainer* editor = nullptr;
};

TEST_F(EditorGroups, AGroupIsTypeCodeMinusOneWithItsSignature) {
    UIGroupNodeUI* g = Group(0, 0, true);
    ASSERT_NE(g->node, nullptr);
    EXPECT_TRUE(KM_IsUIGroupBox(g));
    EXPECT_EQ(g->node->typeCode, -1);
    EXPECT_EQ(g->node->nodeSignature, KM_FourCharCode('g', 'r', 'u', 'p'));

    // The class registry makes the same node.
    auto* made = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(&data, "UIGroupNode"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(IsUIGroupNode(made));
    delete made;

    struct Case {
        std::int32_t typeCode, signature;
        bool group;
    };
    // Both parts must match: the type code alone or the signature alone does not make a group. The
    // same plain box is rewritten for each row, so its C++ class plays no part in the answer.
    const Case cases[] = {
        {-1, KM_FourCharCode('g', 'r', 'u', 'p'), true},
        {-1, KM_FourCharCode('q', 'r', 'v', 'l'), false},
        {-1, 0, false},
        {0, KM_FourCharCode('g', 'r', 'u', 'p'), false},
        {5, KM_FourCharCode('g', 'r', 'u', 'p'), false},
    };
    BasicNodeUI* plain = AddTestNode(*editor, 1, 1, "Plain", 200, 0);
    for (const Case& c : cases) {
        plain->node->typeCode = c.typeCode;
        plain->node->nodeSignature = c.signature;
        EXPECT_EQ(KM_IsUIGroupBox(plain), c.group) << c.typeCode << " / " << c.signature;
        EXPECT_EQ(IsUIGroupNode(plain->node), c.group);
    }
    // A box whose node is a look-alike takes no part in group visibility.
    plain->node->typeCode = -1;
    // This leaves type code -1 with signature 0. Although the box is marked collapsed and M names
    // it as parent, M must stay visible and get no group box.
    plain->node->nodeSignature = 0;
    plain->collapsed = 1;
    BasicNodeUI* m = Member("M", 0, 100, plain->uid);
    Refresh();
    EXPECT_TRUE(m->visible);
    EXPECT_EQ(m->groupBox, nullptr);
}

TEST_F(EditorGroups, WithoutMembersAGroupIsAnOrdinaryBox) {
    UIGroupNodeUI* g = Group(40, 60, true);
    Refresh();
    EXPECT_STREQ(g->title, "Group");
    EXPECT_STREQ(g->myStatusMsg(), "Group : Group");
    EXPECT_EQ(g->iconImageIndex, 60);
    // With no members the flag makes no difference: the group reports itself collapsed either way,
    // so it stays selectable, keeps priority 0 and can be hit. The point (50, 70) lies 10 units
    // inside the box's corner at (40, 60).
    for (std::uint8_t collapsed : {std::uint8_t(1), std::uint8_t(0)}) {
        g->collapsed = collapsed;
        EXPECT_TRUE(g->GetCollapseState());
        EXPECT_TRUE(g->IsSelectable());
        EXPECT_EQ(g->GetDrawingPriority(), 0);
        data.eventData.eventKind = kUIEvent_MouseDown;
        EXPECT_EQ(g->DetectHit(50, 70), g) << "the box is hit";
    }
}

TEST_F(EditorGroups, AnOpenGroupIsFramedAroundItsVisibleMembers) {
    UIGroupNodeUI* g = Group(0, 0, false);
    BasicNodeUI* a = Member("A", 100, 50, g->uid);
    BasicNodeUI* b = Member("B", 300, 200, g->uid);
    Refresh();
    EXPECT_FALSE(g->GetCollapseState());
    EXPECT_FALSE(g->IsSelectable());
    // An open group with members drops to -2, below the 0 of an ordinary box, which puts its frame
    // beneath the member boxes.
    EXPECT_EQ(g->GetDrawingPriority(), -2);
    ASSERT_EQ(g->Members(), (std::vector<BasicNodeUI*>{a, b}));

    g->openFrame->Layout();
    // The rectangle's order is top, left, bottom, right. A supplies the top and left corner, B the
    // bottom and right one.
    const GR_Rect members{50, 100, b->rect.bottom, b->rect.right};
    EXPECT_EQ(g->openFrame->rect, Widened(members));
    const GR_Rect frame = g->openFrame->rect;
    // The header sits 2 units inside the frame and is 20 high. With the frame at top 23 and left
    // 93 it starts at top 25 and left 95 and ends at 45.
    EXPECT_EQ(g->openFrame->header->rect,
              (GR_Rect{frame.top + 2, frame.left + 2, frame.top + 22, frame.right - 2}));
    EXPECT_EQ(g->openFrame->memberSelected, 0);

    // Hidden members count for nothing; with none visible the frame is around the group's own box.
    b->visible = false;
    a->selected = 1;
    g->openFrame->Layout();
    EXPECT_EQ(g->openFrame->rect, Widened(a->rect));
    // The selected mark is worked out in Layout and counts visible members only. A stays selected
    // when it is hidden below, yet the mark goes back to 0.
    EXPECT_EQ(g->openFrame->memberSelected, 1);
    a->visible = false;
    g->openFrame->Layout();
    EXPECT_EQ(g->openFrame->rect, Widened(g->rect));
    EXPECT_EQ(g->openFrame->memberSelected, 0);

    // Collapsing gives the box back.
    g->collapsed = 1;
    // The priority and selectability follow the flag at once; neither a refresh nor a layout is
    // needed in between.
    EXPECT_EQ(g->GetDrawingPriority(), 0);
    EXPECT_TRUE(g->IsSelectable());
}

TEST_F(EditorGroups, AnOpenInnerGroupCountsWithItsFrame) {
    UIGroupNodeUI* outer = Group(0, 0, false);
    UIGroupNodeUI* inner = Group(500, 500, false, outer->uid);
    BasicNodeUI* m = Member("M", 100, 300, inner->uid);
    BasicNodeUI* n = Member("N", 100, 100, outer->uid);
    Refresh();
    EXPECT_EQ(inner->nestingDepth, 1);
    EXPECT_EQ(inner->GetDrawingSubPriority(), 1);
    EXPECT_EQ(outer->GetDrawingSubPriority(), 0);
    // Only the outer frame is laid out by the test, and the inner frame is checked right after it.
    // Laying out an outer group must therefore lay out its open inner groups first, since their
    // frames feed into its own.
    outer->openFrame->Layout();
    EXPECT_EQ(inner->openFrame->rect, Widened(m->rect));
    const GR_Rect innerFrame = inner->openFrame->rect;
    // The margins add up. M at (100, 300) puts the inner frame at left 93 and top 273; the outer
    // frame then starts at left 86, and at top 73 because N's top is 100.
    EXPECT_EQ(outer->openFrame->rect,
              Widened(GR_Rect{n->rect.top, innerFrame.left, innerFrame.bottom, innerFrame.right}));

    // Collapsed, the inner group counts with its box.
    inner->collapsed = 1;
    // The refresh is needed here because M is now hidden with its collapsed group. The inner box
    // at (500, 500) then sets the outer frame's right and bottom edges, while N still sets the top
    // and left.
    Refresh();
    outer->openFrame->Layout();
    EXPECT_EQ(outer->openFrame->rect,
              Widened(GR_Rect{n->rect.top, n->rect.left, inner->rect.bottom, inner->rect.right}));
}

TEST_F(EditorGroups, APressPassesThroughTheFrameBodyButNotTheHeader) {
    UIGroupNodeUI* g = Group(0, 0, false);
    BasicNodeUI* a = Member("A", 100, 100, g->uid);
    Member("B", 300, 300, g->uid);
    Refresh();
    g->openFrame->Layout();
    const GR_Rect frame = g->openFrame->rect;
    const int bodyX = 250, bodyY = 200; // inside the frame, on no member
    const int headerX = frame.left + 20, headerY = frame.top + 10;

    struct Case {
        std::uint64_t kind;
        int x, y;
        GRBaseUIElement* hit;
    };
    // Only the press is let through the body; moves and draw events still find the frame there.
    // The header takes presses and moves alike. With A at (100, 100) the frame starts at left 93
    // and top 73, so the header point is (113, 83).
    const Case cases[] = {
        {kUIEvent_MouseDown, bodyX, bodyY, nullptr},
        {kUIEvent_MouseMove, bodyX, bodyY, g->openFrame},
        {kUIEvent_Draw, bodyX, bodyY, g->openFrame},
        {kUIEvent_MouseDown, headerX, headerY, g->openFrame->header},
        {kUIEvent_MouseMove, headerX, headerY, g->openFrame->header},
        {kUIEvent_MouseDown, frame.right + 5, bodyY, nullptr},
    };
    for (const Case& c : cases) {
        data.eventData.eventKind = c.kind;
        EXPECT_EQ(g->DetectHit(c.x, c.y), c.hit) << "event " << c.kind << " at " << c.x << "," << c.y;
    }
    // Through the editor a press on the body reaches what lies under it; a member above the frame
    // takes the press.
    data.eventData.eventKind = kUIEvent_MouseDown;
    EXPECT_EQ(editor->NodeContainer()->DetectHit(bodyX, bodyY), nullptr);
    EXPECT_EQ(editor->NodeContainer()->DetectHit(a->rect.left + 50, a->rect.top + 13), a);
}

TEST_F(EditorGroups, TheHeaderSelectsNestedMembersAndItsDragMovesThem) {
    UIGroupNodeUI* outer = Group(0, 0, false);
    BasicNodeUI* n = Member("N", 100, 100, outer->uid);
    UIGroupNodeUI* open = Group(0, 300, false, outer->uid);
    BasicNodeUI* m = Member("M", 100, 300, open->uid);
    UIGroupNodeUI* closed = Group(0, 400, true, open->uid);
    BasicNodeUI* hidden = Member("Hidden", 100, 500, closed->uid);
    BasicNodeUI* outside = Member("Outside", 600, 600, 0);
    outside->selected = 1;
    Refresh();
    EXPECT_FALSE(hidden->visible);

    outer->openFrame->Layout();
    UIGroupUncollapsedHeader* header = outer->openFrame->header;
    data.eventData.eventKind = kUIEvent_MouseDown;
    // Selection runs down through all nesting levels, including the closed group's hidden member,
    // and clears boxes outside the group. The outer group's own box is not selected.
    header->MouseDown();
    for (BasicNodeUI* box :
         {n, static_cast<BasicNodeUI*>(open), m, static_cast<BasicNodeUI*>(closed), hidden})
        EXPECT_EQ(box->selected, 1) << box->title;
    EXPECT_EQ(outside->selected, 0);
    EXPECT_EQ(outer->selected, 0);
    EXPECT_EQ(data.eventData.eventResult, 1u);

    std::vector<GR_Rect> before;
    for (BasicNodeUI* box : editor->NodeBoxes())
        before.push_back(box->rect);
    data.currentElement = header;
    data.eventData.previousPosition = GR_PointShort{10, 10};
    data.eventData.currentPosition = GR_PointShort{25, 5};
    // The move is the difference of the two positions: 25 - 10 = 15 across and 5 - 10 = -5 down.
    header->MouseDrag();
    std::size_t i = 0;
    for (BasicNodeUI* box : editor->NodeBoxes()) {
        const GR_Rect& was = before[i++];
        // Exactly the selected boxes move, so the hidden member keeps its place relative to the
        // others and the outer group's own box stays put.
        const int dx = box->selected ? 15 : 0, dy = box->selected ? -5 : 0;
        EXPECT_EQ(box->rect, (GR_Rect{was.top + dy, was.left + dx, was.bottom + dy, was.right + dx}))
            << box->title;
    }
    // The frame follows at its next layout.
    const GR_Rect frame = outer->openFrame->rect;
    outer->openFrame->Layout();
    EXPECT_EQ(outer->openFrame->rect,
              (GR_Rect{frame.top - 5, frame.left + 15, frame.bottom - 5, frame.right + 15}));

    // SelectGroupMembers alone leaves other selections as they are.
    outside->selected = 1;
    open->SelectGroupMembers();
    EXPECT_EQ(outside->selected, 1);
}

// A plain box of a node with controls under the group box's class name, whose record differs from the
// group's by nothing but the group's own tail.
class PlainBoxNamedLikeAGroup : public NodeWithExternalControlsUI {
public:
    using NodeWithExternalControlsUI::NodeWithExternalControlsUI;
    const char* GetClassName() const override { return "UIGroupNodeUI"; }
};

TEST_F(EditorGroups, TheRecordEndsWithTheCollapsedByte) {
    UIGroupNodeUI* g = Group(10, 20, true);
    PlainBoxNamedLikeAGroup plain(&data);
    plain.node = g->node;
    plain.uid = g->uid;
    plain.SetupByData();
    // Equal connector counts rule out connectors as a source of any difference between the two
    // record sizes compared next.
    ASSERT_EQ(plain.connectorCount, g->connectorCount);
    EXPECT_EQ(g->SerializeGetSize(), plain.SerializeGetSize() + 1);

    for (std::uint8_t collapsed : {std::uint8_t(1), std::uint8_t(0)}) {
        g->collapsed = collapsed;
        std::vector<char> bytes(g->SerializeGetSize());
        ASSERT_EQ(g->Serialize(bytes.data()), bytes.data() + bytes.size());
        EXPECT_EQ(bytes.back(), char(collapsed));

        UIGroupNodeUI loaded(&data);
        // Starts from the opposite flag, so the check below passes only if Deserialize really
        // reads the byte.
        loaded.collapsed = 1 - collapsed;
        // A full read returns the position just past the record, here the end of the buffer. The
        // shortened read below returns null instead.
        EXPECT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
        EXPECT_EQ(loaded.collapsed, collapsed);
        EXPECT_EQ(loaded.rect, g->rect);

        // Without its last byte the record is damaged.
        UIGroupNodeUI cut(&data);
        EXPECT_EQ(cut.Deserialize(bytes.data(), bytes.data() + bytes.size() - 1), nullptr);
    }

    // The registry's copy carries the flag.
    g->collapsed = 0;
    auto* copy = dynamic_cast<UIGroupNodeUI*>(GRFX_CreateClass(&data, "UIGroupNodeUI"));
    ASSERT_NE(copy, nullptr);
    copy->collapsed = 1;
    // The destination comes before the source: the copy starts at 1, the group holds 0, and the
    // copy must end at 0.
    GetClassData(&data, "UIGroupNodeUI", 1, copy, g);
    EXPECT_EQ(copy->collapsed, 0);
    delete copy;
}

TEST_F(EditorGroups, OpeningClosingAndMembershipGoToTheCompanion) {
    UIGroupNodeUI* g = Group(0, 0, true);
    Member("M", 100, 100, g->uid);
    Refresh();
    const std::string uid = std::to_string(g->node->uid);

    data.currentElement = g;
    // The second argument of the request is the wanted state, 1 for open and 0 for closed. The
    // group is collapsed here, so a double click asks for 1.
    g->MouseDoubleClick();
    EXPECT_EQ(data.currentElement, nullptr);
    g->collapsed = 0;
    g->ChangeCollapseState();
    // Asks for 0 again, as the call before it did, with no change to the flag by the test in
    // between. Asking the companion therefore does not flip the local flag.
    UIGroupNodeCallFromContextMenuOpenClose(g);
    UIGroupNodeCallFromContextMenuAddRemove(g);
    EXPECT_EQ(Calls("QRV_28"), (std::vector<std::string>{uid + ",1", uid + ",0", uid + ",0"}));
    EXPECT_EQ(Calls("QRV_27"), (std::vector<std::string>{uid}));

    // The frame and its header pass right clicks and double clicks on to the group.
    Refresh();
    data.currentElement = g->openFrame->header;
    g->openFrame->header->MouseDoubleClick();
    EXPECT_EQ(data.currentElement, nullptr);
    data.currentElement = g->openFrame;
    g->openFrame->MouseRightClick();
    EXPECT_EQ(data.currentElement, nullptr);
    data.currentElement = g->openFrame;
    g->openFrame->MouseDown();
    EXPECT_EQ(data.currentElement, nullptr);
    // Three requests went out before the frame was used, so just one of the three actions on the
    // frame and header sends another. As the group is open, it asks to close.
    EXPECT_EQ(Calls("QRV_28").size(), 4u);
    EXPECT_EQ(Calls("QRV_28").back(), uid + ",0");
}

} // namespace

namespace {

// The editor drawn onto a canvas through a host draw event, with the editor images loaded.
class EditorGroupDrawing : public EditorGroups {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    // The base set-up has to run first, since the lines after it use the editor and the shared
    // data it creates.
    void SetUp() override {
        EditorGroups::SetUp();
        in.pica_basicP = h.basicSuite();
        context.w_type = PF_Window_COMP;
        canvas = std::make_unique<host::DrawbotCanvas>(kWidth, kHeight);
        LoadImageArray(nullptr, images, EDITOR_BASE_RESOURCE_DIR);
        data.editor.imageTable = images;
        editor->rect = GR_Rect{0, 0, kHeight - 1, kWidth - 1};
    }
    // The shared data lets go of the image table before the images are released. Both come before
    // the base tear-down, which counts the drawing objects still alive.
    void TearDown() override {
        data.editor.imageTable = nullptr;
        ReleaseImageArray(images);
        EditorGroups::TearDown();
    }
    // Draws the element onto a cleared canvas; by default the editor's boxes in its drawing order over
    // the editor's background (0.1, 0.1, 0.1).
    void DrawOnce(GRBaseUIElement* element = nullptr) {
        if (element != nullptr)
            canvas->clear(0, 0, 0, 1);
        else
            canvas->clear(0.1f, 0.1f, 0.1f, 1);
        PF_EventExtra e{};
        e.contextH = &context;
        e.e_type = PF_Event_DRAW;
        e.u.draw.update_rect = PF_Rect{0, 0, kWidth, kHeight};
        // The canvas is bound to the context before the event's UI data is set up, and unbound
        // only after that data is ended. Drawing must happen between the two, as it does here.
        host::bindDrawingCanvas(&context, canvas.get());
        GR_AeEffectInitUIdata(&in, &out, &e, &setup, &data.eventData);
        if (element != nullptr) {
            element->Draw();
        } else {
            // Copied into a list of base elements, since sorting and drawing work on that type.
            // The sort places an open group's frame, at priority -2, ahead of the ordinary boxes,
            // so they are painted over it.
            const std::vector<BasicNodeUI*> all = editor->NodeBoxes();
            std::vector<GRBaseUIElement*> boxes(all.begin(), all.end());
            editor->SortDrawingOrder(boxes);
            editor->DrawList(boxes);
        }
        GR_AeEffectEndUIdata(&in, &out, &e, &data.eventData);
        host::bindDrawingCanvas(&context, nullptr);
    }
    // Returns the canvas row by row from the top, 400 x 300 = 120000 entries, so two drawings can
    // be compared whole.
    std::vector<std::array<uint8_t, 4>> Pixels() const {
        std::vector<std::array<uint8_t, 4>> all;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                all.push_back(canvas->pixel(x, y));
        return all;
    }
    void Save(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "editor_base";
        std::filesystem::create_directories(dir);
        std::string error;
        EXPECT_TRUE(canvas->writePng((dir / name).string(), &error)) << error;
    }

    PF_InData in{};
    PF_OutData out{};
    PF_Context context{};
    UIGlobalSetupData setup;
    std::unique_ptr<host::DrawbotCanvas> canvas;
    GRFX_ImageFile* images[kEditorImageCount] = {};
};

TEST_F(EditorGroupDrawing, ANewGroupDrawsAsABoxTitledGroup) {
    UIGroupNodeUI* g = Group(50, 40, true);
    Refresh();
    DrawOnce(g);
    Save("new_group.png");
    const auto group = Pixels();

    // The same picture as a plain box of a node with controls with the group's title and icon.
    NodeWithExternalControlsUI plain(&data);
    plain.node = g->node;
    plain.rect = g->rect;
    plain.drawContext = &data.eventData;
    plain.iconImageIndex = 60;
    std::snprintf(plain.title, sizeof plain.title, "%s", "Group");
    DrawOnce(&plain);
    // Comparing inside EXPECT_TRUE makes a mismatch report a plain false and not a dump of every
    // pixel.
    EXPECT_TRUE(Pixels() == group);
    // Something was drawn inside the box, nothing outside it.
    EXPECT_NE(canvas->pixel(g->rect.left + 60, g->rect.top + 13), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(canvas->pixel(g->rect.right + 3, g->rect.top + 13), (std::array<uint8_t, 4>{0, 0, 0, 255}));

    // Open but without members it is still the box.
    g->collapsed = 0;
    DrawOnce(g);
    EXPECT_TRUE(Pixels() == group);
}

TEST_F(EditorGroupDrawing, AnOpenGroupDrawsItsFrameUnderTheBoxes) {
    UIGroupNodeUI* g = Group(20, 20, false);
    BasicNodeUI* a = Member("A", 60, 80, g->uid);
    BasicNodeUI* b = Member("B", 200, 180, g->uid);
    Refresh();
    DrawOnce();
    Save("open_group.png");
    // The test makes no Layout call of its own, so the refresh and the drawing pass must have laid
    // out the frame by this point.
    const GR_Rect frame = g->openFrame->rect;
    ASSERT_EQ(frame, Widened(GR_Rect{a->rect.top, a->rect.left, b->rect.bottom, b->rect.right}));

    // The body: (0.15, 0.15, 0.15) at 0.8 over the editor's (0.1, 0.1, 0.1).
    const auto body = canvas->pixel(frame.left + 20, frame.bottom - 20);
    // 0.15 x 0.8 + 0.1 x 0.2 = 0.14, about 36 of 255; the tolerance of 2 allows for rounding.
    EXPECT_NEAR(body[0], 0.14 * 255, 2);
    // The header band right of its title, and its bottom line.
    const GR_Rect header = g->openFrame->header->rect;
    EXPECT_EQ(header.bottom, header.top + 20);
    EXPECT_NEAR(canvas->pixel(header.right - 4, header.top + 5)[0], 0.1 * 255, 2);
    EXPECT_NEAR(canvas->pixel(header.right - 4, header.bottom)[0], 0.2 * 255, 2);
    // The boxes lie over the frame: B's box covers the frame's body where they meet.
    EXPECT_EQ(Pixels().size(), std::size_t(kWidth) * kHeight);
    const auto overB = canvas->pixel(b->rect.left + 60, b->rect.top + 13);
    EXPECT_NE(overB, body);
    // The group's own box, outside its members' frame, is not drawn.
    EXPECT_NEAR(canvas->pixel(g->rect.left + 60, g->rect.top + 13)[0], 0.1 * 255, 2);

    // A selected member outlines the frame in white.
    const auto edgeBefore = canvas->pixel(frame.left, frame.top + 40);
    EXPECT_LT(edgeBefore[0], 200);
    // No refresh is needed for this: the drawing pass picks up the selection by itself. The
    // sampled edge lies 40 below the frame's top, clear of the header.
    a->selected = 1;
    DrawOnce();
    Save("open_group_selected.png");
    EXPECT_GT(canvas->pixel(frame.left, frame.top + 40)[0], 200);
}

} // namespace
