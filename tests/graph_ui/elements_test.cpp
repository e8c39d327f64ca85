// Node boxes, connectors and link lines in an editor container, driven by their element operations
// as the UI port calls them: linking by dragging, link hit tests, selection and moving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

class GraphUiElements : public ::testing::Test {
protected:
    void SetUp() override {
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        editor = new MainUiContainer(&data);
    }
    void TearDown() override { delete editor; }

    UIeventData& ev() { return data.eventData; }

    // A press on an element, the pointer moved to (x, y) and released there, as the port does it.
    void PressAndReleaseAt(GRBaseUIElement* element, int x, int y) {
        data.currentElement = element;
        element->MouseDown();
        ev().previousPosition = ev().currentPosition;
        ev().currentPosition = GR_PointShort{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        element->MouseDrag();
        element->MouseUp();
        data.currentElement = nullptr;
    }

    static std::size_t DataLinks(ConnectorUI* c) { return c->connectorData->links.size(); }

    QuorvaleGlobalData data;
    MainUiContainer* editor = nullptr;
};

TEST_F(GraphUiElements, ConnectorsSitOnTheEdgesOfTheirBox) {
    BasicNodeUI* box = AddTestNode(*editor, 2, 1, "Box", 0, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->rect, (GR_Rect{0, 0, 27, 100}));
    ASSERT_EQ(box->connectorCount, 3);
    // Inputs on the top edge, centred; the output one pixel right of centre on the bottom edge.
    EXPECT_EQ(box->FindConnectorByIndex(0)->rect, (GR_Rect{-6, 44, 6, 56}));
    EXPECT_EQ(box->FindConnectorByIndex(1)->rect, (GR_Rect{-6, 44, 6, 56}));
    EXPECT_EQ(box->FindConnectorByIndex(2)->rect, (GR_Rect{22, 45, 34, 57}));
    EXPECT_EQ(box->FindConnectorByIndex(2)->type, KM_ConnectorOutput);
    EXPECT_EQ(box->FindConnectorByData(box->node->connectors[1]), box->FindConnectorByIndex(1));
    EXPECT_EQ(box->uid, box->node->uid);
    EXPECT_STREQ(box->myStatusMsg(), "Test: Box");
    EXPECT_EQ(editor->FindNodeByNodeData(box->node), box);
    EXPECT_EQ(editor->FindNodeByIdentifier(box->uid), box);
}

// Dragging from a connector and releasing over a connector or box of another node.
TEST_F(GraphUiElements, DraggingFromAConnectorLinksAnInputWithAnOutput) {
    struct Case {
        const char* what;
        bool fromOutput;      // start at A's output, else at A's input
        int dropX, dropY;     // where the pointer is released
        int links;            // lines made
        std::int32_t partner; // the type of B's connector that was linked (0 none)
    };
    // A at (100, 100), B at (300, 100): B's input centre (350, 100), output centre (351, 128), body
    // (350, 113); A's input centre (150, 100).
    const Case cases[] = {
        {"output onto input", true, 350, 100, 1, KM_ConnectorInput},
        {"input onto output", false, 351, 128, 1, KM_ConnectorOutput},
        {"output onto output", true, 351, 128, 0, 0},
        {"input onto input", false, 350, 100, 0, 0},
        {"output onto its own input", true, 150, 100, 0, 0},
        {"output onto a box body", true, 350, 113, 1, KM_ConnectorInput},
        {"input onto a box body", false, 350, 113, 1, KM_ConnectorOutput},
        {"onto empty canvas", true, 600, 600, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->ClearNodes();
        BasicNodeUI* a = AddTestNode(*editor, 1, 1, "A", 100, 100);
        BasicNodeUI* b = AddTestNode(*editor, 1, 1, "B", 300, 100);
        ConnectorUI* start = ConnectorOf(a, c.fromOutput ? KM_ConnectorOutput : KM_ConnectorInput);
        PressAndReleaseAt(start, c.dropX, c.dropY);
        EXPECT_EQ(start->dragging, 0);
        EXPECT_EQ(editor->LinkCount(), c.links);
        EXPECT_EQ(DataLinks(start), static_cast<std::size_t>(c.links));
        if (c.partner != 0) {
            ConnectorUI* other = ConnectorOf(b, c.partner);
            ASSERT_EQ(DataLinks(other), 1u);
            EXPECT_EQ(start->connectorData->links[0]->target, other->connectorData);
            EXPECT_EQ(other->connectorData->links[0]->target, start->connectorData);
        }
    }
}

TEST_F(GraphUiElements, ClickingALinkRemovesItAndBothDataLinks) {
    BasicNodeUI* a = AddTestNode(*editor, 0, 1, "A", 100, 100);
    BasicNodeUI* b = AddTestNode(*editor, 1, 0, "B", 100, 300);
    ConnectorUI* out = ConnectorOf(a, KM_ConnectorOutput);
    ConnectorUI* in = ConnectorOf(b, KM_ConnectorInput);
    ASSERT_EQ(editor->CreateLink(out, in, false), 0);
    EXPECT_EQ(out->FriendCount(), 1);
    // From (151, 128) down to (150, 300): its middle is well away from either end.
    GRBaseUIElement* under = editor->DetectHit(150, 214);
    ASSERT_NE(under, nullptr);
    ASSERT_STREQ(under->GetClassName(), "LinkLine");
    PressAndReleaseAt(under, 150, 214);
    EXPECT_EQ(editor->LinkCount(), 0);
    EXPECT_EQ(DataLinks(out), 0u);
    EXPECT_EQ(DataLinks(in), 0u);
    EXPECT_EQ(out->FriendCount(), 0);
    EXPECT_EQ(in->FriendCount(), 0);
    EXPECT_TRUE(CheckNodeZeroConnections(a->node));
}

// Link hit tests: ends A and B are connector centres; P the pointer.
TEST_F(GraphUiElements, LinkHitTestsAsATable) {
    struct Case {
        const char* what;
        int ax, ay, bx, by, px, py;
        bool hit;
    };
    const Case cases[] = {
        {"horizontal, on the line", 20, 50, 120, 50, 70, 50, true},
        {"horizontal, 3 pixels off", 20, 50, 120, 50, 70, 53, true},
        {"horizontal, 4 pixels off", 20, 50, 120, 50, 70, 46, true},
        {"horizontal, 5 pixels off", 20, 50, 120, 50, 70, 55, false},
        {"horizontal, near an end", 20, 50, 120, 50, 25, 50, false},
        {"horizontal, 12 pixels from an end", 20, 50, 120, 50, 32, 50, false},
        {"horizontal, 13 pixels from an end", 20, 50, 120, 50, 33, 50, true},
        {"vertical, on the line", 50, 20, 50, 120, 50, 70, true},
        {"vertical, 4 pixels off", 50, 20, 50, 120, 54, 70, true},
        {"vertical, 6 pixels off", 50, 20, 50, 120, 56, 70, false},
        {"diagonal, middle", 0, 0, 100, 100, 50, 50, true},
        {"diagonal, 2 pixels off", 0, 0, 100, 100, 53, 50, true},
        {"diagonal, 7 pixels off", 0, 0, 100, 100, 60, 50, false},
        {"diagonal, beyond its end", 0, 0, 100, 100, 110, 110, false},
        {"both ends at one point", 50, 50, 50, 50, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* from = new ConnectorUI(&data);
        auto* to = new ConnectorUI(&data);
        from->MoveTo(c.ax - 6, c.ay - 6);
        to->MoveTo(c.bx - 6, c.by - 6);
        DataContainer holder(&data);
        holder.AddChild(from);
        holder.AddChild(to);
        auto* line = new LinkLine(&data, from, to);
        holder.AddChild(line);
        EXPECT_EQ(line->DetectHit(c.px, c.py) == line, c.hit);
        EXPECT_EQ(line->hover, c.hit ? 1 : 0);
    }
}

TEST_F(GraphUiElements, LinkMarkerSitsOnTheLineUnderThePointer) {
    BasicNodeUI* a = AddTestNode(*editor, 0, 1, "A", 0, 0);
    BasicNodeUI* b = AddTestNode(*editor, 1, 0, "B", 200, 300);
    editor->CreateLink(ConnectorOf(a, KM_ConnectorOutput), ConnectorOf(b, KM_ConnectorInput), false);
    auto* line = dynamic_cast<LinkLine*>(editor->LinkContainer()->children[0]);
    ASSERT_NE(line, nullptr);
    // From (51, 28) to (250, 300).
    line->updateToAndFromPoints();
    ev().currentPosition = GR_PointShort{150, 164};
    ASSERT_TRUE(line->checkLineHit());
    EXPECT_EQ(line->markerVisible, 1);
    EXPECT_NEAR(line->markerPoint.x, 150, 1);
    EXPECT_NEAR(line->markerPoint.y, 164, 1);
}

TEST_F(GraphUiElements, PressingABoxSelectsItAloneAndBringsItToTheTop) {
    BasicNodeUI* a = AddTestNode(*editor, 1, 1, "A", 0, 0);
    BasicNodeUI* b = AddTestNode(*editor, 1, 1, "B", 200, 0);
    BasicNodeUI* c = AddTestNode(*editor, 1, 1, "C", 400, 0);
    a->selected = 1;
    c->selected = 1;
    data.currentElement = b;
    b->MouseDown();
    EXPECT_EQ(ev().eventResult, 1u);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(c->selected, 0);
    EXPECT_EQ(editor->NodeBoxes().back(), b);

    // Pressing a box that is already selected keeps the others selected; dragging it moves them all.
    c->selected = 1;
    data.currentElement = c;
    c->MouseDown();
    EXPECT_EQ(b->selected, 1);
    ev().previousPosition = GR_PointShort{410, 10};
    ev().currentPosition = GR_PointShort{420, 40};
    c->MouseDrag();
    EXPECT_EQ(c->rect, (GR_Rect{30, 410, 57, 510}));
    EXPECT_EQ(b->rect, (GR_Rect{30, 210, 57, 310}));
    EXPECT_EQ(a->rect, (GR_Rect{0, 0, 27, 100}));
    // Connectors move with their box.
    EXPECT_EQ(ConnectorOf(b, KM_ConnectorInput)->rect, (GR_Rect{24, 254, 36, 266}));
}

TEST_F(GraphUiElements, ABoxNeverLinksToItself) {
    BasicNodeUI* a = AddTestNode(*editor, 1, 1, "A", 0, 0);
    BasicNodeUI* b = AddTestNode(*editor, 1, 1, "B", 200, 0);
    EXPECT_FALSE(a->CanConnectToNode(a));
    EXPECT_TRUE(a->CanConnectToNode(b));
}

TEST_F(GraphUiElements, RelinkingABoxDropsConnectorsTheNodeNoLongerHas) {
    BasicNodeUI* box = AddTestNode(*editor, 2, 1, "A", 0, 0);
    ConnectorUI* keep = box->FindConnectorByIndex(0);
    ConnectorUI* last = box->FindConnectorByIndex(2);
    // The node loses its second input; the output keeps its index 2.
    BasicNodeData* node = box->node;
    ConnectorData* gone = node->connectors[1];
    node->connectors.erase(node->connectors.begin() + 1);
    delete gone;
    for (BasicDataFacilities* child : box->children)
        static_cast<ConnectorUI*>(child)->connectorData = nullptr;
    box->RelinkData();
    EXPECT_EQ(box->connectorCount, 2);
    ASSERT_EQ(box->ChildCount(), 2);
    EXPECT_EQ(box->children[0], keep);
    EXPECT_EQ(box->children[1], last);
    EXPECT_EQ(keep->connectorData, node->connectors[0]);
    EXPECT_EQ(last->connectorData, node->connectors[1]);
}

TEST_F(GraphUiElements, RemovingANodeTakesItsLinesAndDataLinks) {
    BasicNodeUI* a = AddTestNode(*editor, 0, 1, "A", 0, 0);
    BasicNodeUI* b = AddTestNode(*editor, 1, 1, "B", 0, 100);
    BasicNodeUI* c = AddTestNode(*editor, 1, 0, "C", 0, 200);
    editor->CreateLink(ConnectorOf(a, KM_ConnectorOutput), ConnectorOf(b, KM_ConnectorInput), false);
    editor->CreateLink(ConnectorOf(b, KM_ConnectorOutput), ConnectorOf(c, KM_ConnectorInput), false);
    ASSERT_EQ(editor->LinkCount(), 2);
    editor->RemoveNode(b);
    EXPECT_EQ(editor->LinkCount(), 0);
    EXPECT_EQ(data.graph.treeHouse->NodeCount(), 2);
    EXPECT_TRUE(CheckNodeZeroConnections(a->node));
    EXPECT_TRUE(CheckNodeZeroConnections(c->node));
}

} // namespace
