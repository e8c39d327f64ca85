// The editor's containers: their records, clearing, relinking after a load and group visibility.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/serialize/GRFX_ClassRegistry.h"
#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

class GraphUiContainer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterGraphUIClasses();
        RegisterGraphCoreClasses();
    }
    void SetUp() override {
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        editor = new MainUiContainer(&data);
    }
    void TearDown() override { delete editor; }

    // A three-node chain A -> B -> C with both links drawn.
    void BuildChain() {
        a = AddTestNode(*editor, 0, 1, "A", 0, 0);
        b = AddTestNode(*editor, 1, 1, "B", 0, 100);
        c = AddTestNode(*editor, 1, 0, "C", 0, 200);
        editor->CreateLink(ConnectorOf(a, KM_ConnectorOutput), ConnectorOf(b, KM_ConnectorInput), false);
        editor->CreateLink(ConnectorOf(b, KM_ConnectorOutput), ConnectorOf(c, KM_ConnectorInput), false);
    }

    static std::vector<char> Write(GRFX_SerializingClass& object) {
        std::vector<char> bytes(object.SerializeGetSize());
        EXPECT_EQ(object.Serialize(bytes.data()), bytes.data() + bytes.size());
        return bytes;
    }

    QuorvaleGlobalData data;
    MainUiContainer* editor = nullptr;
    BasicNodeUI *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(GraphUiContainer, MadeWithItsTwoContainersFirstAndRegistered) {
    EXPECT_EQ(data.mainUiContainer, editor);
    EXPECT_EQ(KM_GetGraphEditor(&data), static_cast<KM_GraphEditor*>(editor));
    // The two containers come first; the overview, bars and buttons follow (tests/editor_root).
    ASSERT_EQ(editor->ChildCount(), 8);
    EXPECT_EQ(editor->children[0], editor->LinkContainer());
    EXPECT_EQ(editor->children[1], editor->NodeContainer());
    EXPECT_TRUE(editor->hit);
    EXPECT_EQ(editor->rect, (GR_Rect{0, 0, 1000, 1000}));
}

TEST_F(GraphUiContainer, ClearingEmptiesTheEditorButNotTheGraph) {
    BuildChain();
    editor->HandleCallStart();
    editor->ClearNodes();
    EXPECT_EQ(editor->structureChanged, 1);
    EXPECT_TRUE(editor->NodeBoxes().empty());
    EXPECT_EQ(editor->LinkCount(), 0);
    EXPECT_EQ(editor->children[1], editor->NodeContainer());
    EXPECT_EQ(data.graph.treeHouse->NodeCount(), 3);
    EXPECT_FALSE(CheckNodeZeroConnections(data.graph.treeHouse->nodes[0]));
}

TEST_F(GraphUiContainer, LoadingGivesTheBoxesBackAndRelinkingTheLines) {
    BuildChain();
    const std::vector<char> plain = Write(*editor);
    // The plain record holds the node container and then the link container.
    EXPECT_EQ(plain.size(),
              editor->NodeContainer()->SerializeGetSize() + editor->LinkContainer()->SerializeGetSize());

    MainUiContainer loaded(&data);
    const char* end = loaded.Deserialize(plain.data(), plain.data() + plain.size());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, plain.data() + editor->NodeContainer()->SerializeGetSize());
    loaded.DeserializePostOps();
    ASSERT_EQ(loaded.NodeBoxes().size(), 3u);
    EXPECT_EQ(loaded.LinkCount(), 0);
    loaded.RelinkData();
    EXPECT_EQ(loaded.LinkCount(), 2);
    for (BasicNodeUI* box : loaded.NodeBoxes()) {
        ASSERT_NE(box->node, nullptr);
        EXPECT_EQ(box->uid, box->node->uid);
    }
    BasicNodeUI* lb = loaded.FindNodeByIdentifier(b->uid);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->rect, b->rect);
    EXPECT_EQ(ConnectorOf(lb, KM_ConnectorInput)->connectorData, b->node->connectors[0]);
    // Relinking again draws nothing twice.
    loaded.RelinkData();
    EXPECT_EQ(loaded.LinkCount(), 2);
    data.mainUiContainer = editor;
}

TEST_F(GraphUiContainer, RelinkingDeletesBoxesWhoseNodeIsGone) {
    BuildChain();
    std::vector<char> dist(editor->SerializeGetSizeDistributed());
    EXPECT_EQ(editor->SerializeDistributed(dist.data()), dist.data() + dist.size());
    // The distributed record is the node container's alone.
    EXPECT_EQ(dist.size(), editor->NodeContainer()->SerializeGetSizeDistributed());
    // B leaves the graph; its box must go and C's box must still be relinked.
    data.graph.treeHouse->RemoveNode(b->node);
    MainUiContainer loaded(&data);
    ASSERT_NE(loaded.Deserialize(dist.data(), dist.data() + dist.size()), nullptr);
    loaded.DeserializePostOps();
    loaded.RelinkData();
    ASSERT_EQ(loaded.NodeBoxes().size(), 2u);
    EXPECT_EQ(loaded.FindNodeByIdentifier(b->uid), nullptr);
    EXPECT_NE(loaded.FindNodeByIdentifier(c->uid)->node, nullptr);
    EXPECT_EQ(loaded.LinkCount(), 0);
    data.mainUiContainer = editor;
}

TEST_F(GraphUiContainer, EmptyOrDamagedRecords) {
    BuildChain();
    // A first byte 0 (or no data) leaves both containers empty.
    const char zero[1] = {0};
    MainUiContainer fromZero(&data);
    AddTestNode(fromZero, 1, 1, "X", 0, 0);
    EXPECT_EQ(fromZero.Deserialize(zero, zero + 1), zero);
    EXPECT_TRUE(fromZero.NodeBoxes().empty());

    // A damaged record leaves the editor as it was.
    std::vector<char> bytes = Write(*editor);
    bytes.resize(bytes.size() / 2);
    const std::size_t before = editor->NodeBoxes().size();
    EXPECT_EQ(editor->Deserialize(bytes.data(), bytes.data() + bytes.size()), nullptr);
    EXPECT_EQ(editor->NodeBoxes().size(), before);
    EXPECT_EQ(editor->LinkCount(), 2);
    data.mainUiContainer = editor;
}

TEST_F(GraphUiContainer, BaseContainerRecordIsTheNodeContainersAlone) {
    KM_MainUiContainer base(&data);
    BasicNodeUI* box = base.CreateNewNode(new GraphUiTestNode(1, 1, "Base"));
    ASSERT_NE(box, nullptr);
    box->MoveTo(30, 40);
    const std::vector<char> bytes = Write(base);
    EXPECT_EQ(bytes.size(), base.NodeContainer()->SerializeGetSize());
    EXPECT_STREQ(bytes.data(), "DataContainer");

    KM_MainUiContainer loaded(&data);
    ASSERT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    loaded.DeserializePostOps();
    loaded.RelinkData();
    ASSERT_EQ(loaded.NodeBoxes().size(), 1u);
    EXPECT_EQ(loaded.NodeBoxes()[0]->rect, box->rect);
    EXPECT_EQ(loaded.NodeBoxes()[0]->node, box->node);
    // Damaged: refused, the boxes stay.
    EXPECT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size() - 3), nullptr);
    EXPECT_EQ(loaded.NodeBoxes().size(), 1u);
    data.mainUiContainer = editor;
}

TEST_F(GraphUiContainer, LoadingRefusesALinkThatIsAlreadyDrawn) {
    BuildChain();
    ConnectorUI* out = ConnectorOf(a, KM_ConnectorOutput);
    ConnectorUI* in = ConnectorOf(b, KM_ConnectorInput);
    EXPECT_EQ(editor->CreateLink(in, out, true), 2);
    EXPECT_EQ(editor->LinkCount(), 2);
    EXPECT_EQ(out->connectorData->links.size(), 1u);
    EXPECT_EQ(editor->CreateLink(nullptr, out, false), -1);
}

TEST_F(GraphUiContainer, WideChangeRefreshesEveryBox) {
    BuildChain();
    data.graph.soloSwitch = 1;
    data.graph.treeHouse->nodes[0]->solo = true;
    editor->HandleWideChange();
    EXPECT_EQ(data.graph.soloInForce, 1);
    for (BasicNodeUI* box : editor->NodeBoxes())
        EXPECT_EQ(box->redrawNeeded, 1);
    EXPECT_EQ(editor->DeselectAllNodes(), 3);
}

// ---- Groups ----

class GraphUiGroups : public GraphUiContainer {
protected:
    BasicNodeUI* Group(const char* name, int x, int y, bool collapsed, std::uint64_t parent = 0) {
        BasicNodeUI* g = AddTestNode(*editor, 1, 1, name, x, y);
        g->node->typeCode = kUIGroupTypeCode;
        g->node->nodeSignature = kUIGroupSignature;
        g->collapsed = collapsed ? 1 : 0;
        g->parentGroupUID = parent;
        return g;
    }
    BasicNodeUI* Member(const char* name, int x, int y, std::uint64_t group) {
        BasicNodeUI* m = AddTestNode(*editor, 1, 1, name, x, y);
        m->parentGroupUID = group;
        return m;
    }
};

TEST_F(GraphUiGroups, NestedGroupsHideBehindACollapsedOne) {
    // G1 inside G2 inside G3; G3 collapsed.
    BasicNodeUI* g3 = Group("G3", 0, 0, true);
    BasicNodeUI* g2 = Group("G2", 0, 100, false, g3->uid);
    BasicNodeUI* g1 = Group("G1", 0, 200, false, g2->uid);
    BasicNodeUI* m1 = Member("M1", 200, 200, g1->uid);
    BasicNodeUI* m2 = Member("M2", 200, 100, g2->uid);
    BasicNodeUI* loose = Member("Loose", 400, 0, 12345); // names no group
    editor->CheckGroupsVisibility();
    EXPECT_TRUE(g3->visible);
    EXPECT_FALSE(g2->visible);
    EXPECT_FALSE(g1->visible);
    EXPECT_FALSE(m1->visible);
    EXPECT_FALSE(m2->visible);
    EXPECT_TRUE(loose->visible);
    EXPECT_EQ(loose->groupBox, nullptr);
    EXPECT_EQ(m1->groupBox, g1);
    EXPECT_EQ(g1->groupBox, g2);
    EXPECT_EQ(g1->nestingDepth, 2);
    EXPECT_EQ(g1->drawingSubPriority, 2);
    EXPECT_EQ(g3->nestingDepth, 0);
    ASSERT_EQ(g1->drawingList.size(), 1u);
    EXPECT_EQ(g1->drawingList[0], m1);

    // Opening G3 shows G2's box and, G2 being open, G1's box and the members.
    g3->collapsed = 0;
    editor->CheckGroupsVisibility();
    EXPECT_TRUE(g2->visible);
    EXPECT_TRUE(g1->visible);
    EXPECT_TRUE(m1->visible);
    EXPECT_TRUE(m2->visible);
    // G2 collapsed: G1's box and its member hide.
    g2->collapsed = 1;
    editor->CheckGroupsVisibility();
    EXPECT_TRUE(g2->visible);
    EXPECT_FALSE(g1->visible);
    EXPECT_FALSE(m1->visible);
}

TEST_F(GraphUiGroups, LoopsOfGroupsAreCut) {
    BasicNodeUI* g1 = Group("G1", 0, 0, false);
    BasicNodeUI* g2 = Group("G2", 0, 100, false, g1->uid);
    g1->parentGroupUID = g2->uid;
    editor->CheckGroupsVisibility();
    EXPECT_EQ(g1->parentGroupUID, 0u);
    EXPECT_EQ(g2->parentGroupUID, g1->uid);
    EXPECT_TRUE(g1->visible && g2->visible);

    // A loop that the group where a check starts only leads into ends as well: K is checked first.
    editor->ClearNodes();
    BasicNodeUI* k = Group("K", 400, 0, false);
    BasicNodeUI* h1 = Group("H1", 200, 0, false);
    BasicNodeUI* h2 = Group("H2", 200, 100, false, h1->uid);
    BasicNodeUI* h3 = Group("H3", 200, 200, false, h2->uid);
    h1->parentGroupUID = h3->uid;
    k->parentGroupUID = h2->uid;
    editor->CheckGroupsVisibility();
    EXPECT_TRUE(k->visible);
    EXPECT_LT(k->nestingDepth, 10);
}

TEST_F(GraphUiGroups, LinksInsideACollapsedGroupAreNeitherDrawnNorHit) {
    BasicNodeUI* g = Group("G", 400, 400, true);
    BasicNodeUI* m1 = Member("M1", 0, 0, g->uid);
    BasicNodeUI* m2 = Member("M2", 0, 300, g->uid);
    BasicNodeUI* outside = AddTestNode(*editor, 1, 1, "Out", 300, 0);
    editor->CreateLink(ConnectorOf(m1, KM_ConnectorOutput), ConnectorOf(m2, KM_ConnectorInput), false);
    editor->CreateLink(ConnectorOf(m1, KM_ConnectorOutput), ConnectorOf(outside, KM_ConnectorInput), false);
    editor->CheckGroupsVisibility();
    auto* inner = dynamic_cast<LinkLine*>(editor->LinkContainer()->children[0]);
    auto* across = dynamic_cast<LinkLine*>(editor->LinkContainer()->children[1]);
    ASSERT_TRUE(inner && across);
    EXPECT_EQ(inner->DetectHit(51, 150), nullptr);
    EXPECT_EQ(inner->hidden, 1);
    // The link leaving the group runs from the group box's output.
    across->updateToAndFromPoints();
    EXPECT_EQ(across->hidden, 0);
    const GR_PointShort groupOut = ConnectorOf(g, KM_ConnectorOutput)->GetCenterPoint();
    EXPECT_EQ(across->fromPoint.x, groupOut.x);
    EXPECT_EQ(across->fromPoint.y, groupOut.y);
}

} // namespace
