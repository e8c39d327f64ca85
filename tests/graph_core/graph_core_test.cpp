// Graph core data: nodes, connectors and links, their records, and relinking after a load.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"

namespace {

// Exercises the graph core by building small trees of nodes in memory, writing them to byte
// records, reading these into a second tree and comparing the two. A test node carries one input
// and one output connector, and a link between two nodes is a pair of one-way entries, one on each
// connector. In a record a link is just the partner's UID and connector index, so reading takes
// two steps: Deserialize re-creates the objects by class name, then DeserializePostOps turns the
// stored identities into pointers. Other tests patch or cut records byte by byte, which ties them
// to the offsets checked in NodeRecordLayoutAndSize. Trees in a test share one global data object,
// whose graph flags change how they write, relink and judge nodes.
constexpr const char* kTestNodeName = "GraphTestNode";

// A small node kind: one input and one output, added by SetupNewNode.
class TestNode : public BasicNodeData {
public:
    // The null default lets ConnectorLookups and LegacyNodeRecord use nodes that belong to no
    // tree. The two values set here are only starting values: a load replaces them with those of
    // the record, as LegacyNodeRecord shows with type code 5 instead of 2.
    explicit TestNode(GR_UIGlobalData* data = nullptr) : BasicNodeData(data) {
        // The first character lands in the highest byte, so the value is 0x7172766C, the number
        // the layout test expects in the record.
        nodeSignature = KM_FourCharCode('q', 'r', 'v', 'l');
        typeCode = 2;
    }
    // This name leads the node's record and is the key under which the class is registered, so
    // both have to use the same string or a written node could not be re-created.
    const char* GetClassName() const override { return kTestNodeName; }
    // Connectors are added here and not in the constructor, because a node made for loading gets
    // its connectors from the record. With both, LegacyNodeRecord would find more than the one
    // connector it stored.
    void SetupNewNode() override {
        AddConnector(new ConnectorData(KM_ConnectorInput));
        AddConnector(new ConnectorData(KM_ConnectorOutput));
    }
    // Backed by a plain field so that a test can choose per node whether the distributed record
    // counts it.
    bool IsStoredExternally() const override { return external; }
    bool external = false;
};

// A node that stores itself elsewhere writes nothing into the distributed record.
class ExternalNode : public TestNode {
public:
    using TestNode::TestNode;
    char* SerializeDistributed(char* out) override { return out; }
};

// AddLink records one direction only, so a proper link needs both calls. Tests that want a link
// without its mirror call AddLink directly.
void Link(ConnectorData* a, ConnectorData* b) {
    a->AddLink(b);
    b->AddLink(a);
}

// Sizes the buffer with SerializeGetSize first, then requires Serialize to end exactly at its end,
// so each record written through here also checks that the two methods agree. The object is not
// const because writing a node changes its saveId.
std::vector<char> Write(GRFX_SerializingClass& object) {
    std::vector<char> bytes(object.SerializeGetSize());
    char* end = object.Serialize(bytes.data());
    EXPECT_EQ(end, bytes.data() + bytes.size());
    return bytes;
}

class GraphCore : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite. The readers create nodes and
    // connectors from the class names in a record, so every class has to be registered before
    // anything is loaded.
    static void SetUpTestSuite() {
        RegisterGraphCoreClasses();
        GRFX_RegisterClass(kTestNodeName, &GRFX_MakeClass<TestNode>);
    }

    // Runs SetupNewNode by hand, since the constructor leaves the node without connectors. The
    // node is handed to the tree and not deleted by the tests; the returned pointer is only for
    // access and must not be used after the node is removed.
    TestNode* NewNode(TreeHouse& tree) {
        auto* node = new TestNode(&data);
        node->SetupNewNode();
        tree.AddNode(node);
        return node;
    }

    // Reads a container record into `into` and relinks it; false when the reader refused it.
    static bool Read(TreeHouse& into, const std::vector<char>& bytes) {
        GRFX_ClearRecordError();
        const char* end = into.Deserialize(bytes.data(), bytes.data() + bytes.size());
        if (end == nullptr)
            return false;
        // An accepted record must also be consumed to its last byte; stopping early would mean
        // that reader and writer disagree about the layout.
        EXPECT_EQ(end, bytes.data() + bytes.size());
        // Relinking has to wait until all nodes are read, because a link can name a partner that
        // comes later in the same record.
        into.DeserializePostOps();
        return true;
    }

    // A fixture member, so it is built anew for each test and outlives the trees declared in the
    // test bodies, which keep a pointer to it. A flag set in data.graph affects all trees of the
    // test until it is reset.
    QuorvaleGlobalData data;
};

// Pins the byte layout of a node record. After the name and its terminator come 48 bytes of node
// fields, then the connectors. Each connector takes 26 bytes (a 14-byte name and three int32) plus
// 16 bytes per link.
TEST_F(GraphCore, NodeRecordLayoutAndSize) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    b->enabled = false;
    b->solo = true;

    const std::size_t n = std::strlen(kTestNodeName);
    // Two connectors, one of them with one link.
    EXPECT_EQ(a->SerializeGetSize(), (n + 1) + 48 + 26 + 42);

    std::vector<char> bytes = Write(*b);
    const char* p = bytes.data();
    // Copies the bytes out instead of casting the pointer, since the fields are not aligned: with
    // n = 13 the first int32 sits at offset 14.
    auto i32 = [&](std::size_t at) {
        std::int32_t v;
        std::memcpy(&v, p + at, 4);
        return v;
    };
    auto u64 = [&](std::size_t at) {
        std::uint64_t v;
        std::memcpy(&v, p + at, 8);
        return v;
    };
    EXPECT_STREQ(p, kTestNodeName);
    EXPECT_EQ(i32(n + 1), 1);
    EXPECT_EQ(i32(n + 5), 1);
    EXPECT_EQ(i32(n + 9), 31415926);
    EXPECT_EQ(i32(n + 13), 0);
    EXPECT_EQ(u64(n + 17), b->uid);
    // Holds only because b is looked at after the write: writing draws a new saveId and stores the
    // same value in the node and in the record.
    EXPECT_EQ(u64(n + 25), b->saveId);
    EXPECT_EQ(i32(n + 33), 0x7172766C); // 'qrvl'
    EXPECT_EQ(i32(n + 37), 2);
    EXPECT_EQ(i32(n + 41), 2);
    // The two flag bytes are enabled, then solo. The test set both against their defaults, so a
    // swapped order or an unwritten flag shows up here.
    EXPECT_EQ(p[n + 45], 0);
    EXPECT_EQ(p[n + 46], 1);
    // First connector: its link names node a and a's output (index 1).
    const std::size_t c = n + 49;
    EXPECT_STREQ(p + c, "ConnectorData");
    EXPECT_EQ(i32(c + 14), 0);
    EXPECT_EQ(i32(c + 18), KM_ConnectorInput);
    EXPECT_EQ(i32(c + 22), 1);
    // A link entry is the partner's UID (8 bytes), the index of the connector on the partner (4)
    // and a zero int32 (4).
    EXPECT_EQ(u64(c + 26), a->uid);
    EXPECT_EQ(i32(c + 34), 1);
    EXPECT_EQ(i32(c + 38), 0);
}

TEST_F(GraphCore, EachWriteDrawsANewSaveId) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    std::vector<char> first = Write(*a);
    const std::uint64_t firstSave = a->saveId;
    std::vector<char> second = Write(*a);
    EXPECT_NE(a->saveId, firstSave);
    const std::size_t n = std::strlen(kTestNodeName);
    // Offset n + 17 holds the UID, which stays the same from write to write, and n + 25 holds the
    // saveId, which must differ.
    EXPECT_EQ(std::memcmp(first.data() + n + 17, second.data() + n + 17, 8), 0);
    EXPECT_NE(std::memcmp(first.data() + n + 25, second.data() + n + 25, 8), 0);
}

// Builds a to b, b to c and a to c, so that a's output and c's input carry two links each and the
// order of links within a connector is tested too.
TEST_F(GraphCore, ContainerRoundTripRelinksEveryLink) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    TestNode* c = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    Link(b->connectors[1], c->connectors[0]);
    Link(a->connectors[1], c->connectors[0]);
    a->solo = true;
    c->enabled = false;
    const std::vector<char> bytes = Write(tree);

    TreeHouse loaded(&data);
    ASSERT_TRUE(Read(loaded, bytes));
    ASSERT_EQ(loaded.NodeCount(), 3);
    BasicNodeData* la = loaded.FindNodeByUID(a->uid);
    BasicNodeData* lb = loaded.FindNodeByUID(b->uid);
    BasicNodeData* lc = loaded.FindNodeByUID(c->uid);
    ASSERT_TRUE(la && lb && lc);
    EXPECT_TRUE(dynamic_cast<TestNode*>(la) != nullptr);
    EXPECT_TRUE(la->solo);
    EXPECT_FALSE(lc->enabled);
    EXPECT_EQ(la->nodeSignature, KM_FourCharCode('q', 'r', 'v', 'l'));

    // Every link points at the mirror connector of the re-created partner, which points back.
    ConnectorData* aOut = la->connectors[1];
    ASSERT_EQ(aOut->links.size(), 2u);
    // The order in which the links were added survives the round trip: b was linked before c.
    EXPECT_EQ(aOut->links[0]->target, lb->connectors[0]);
    EXPECT_EQ(aOut->links[1]->target, lc->connectors[0]);
    EXPECT_EQ(lb->connectors[1]->links[0]->target, lc->connectors[0]);
    for (BasicNodeData* node : loaded.nodes)
        for (ConnectorData* connector : node->connectors)
            for (LinkData* link : connector->links) {
                ASSERT_NE(link->target, nullptr);
                // The original tree is still alive and its nodes have the same UIDs, so this makes
                // sure that the partner found is the one in the loaded tree.
                EXPECT_EQ(link->target->ParentNode()->parent, &loaded);
                int back = 0;
                // Counts the entries that point back instead of stopping at the first one, so a
                // doubled mirror fails as well as a missing one.
                for (LinkData* mirror : link->target->links)
                    back += mirror->target == connector;
                EXPECT_EQ(back, 1);
            }

    // Removing a node removes the mirror links of its partners.
    loaded.RemoveNode(lb->uid);
    EXPECT_EQ(loaded.NodeCount(), 2);
    ASSERT_EQ(aOut->links.size(), 1u);
    EXPECT_EQ(aOut->links[0]->target, lc->connectors[0]);
    // c's input had links from b and from a; only the one from b may go.
    ASSERT_EQ(lc->connectors[0]->links.size(), 1u);
    EXPECT_EQ(lc->connectors[0]->links[0]->target, aOut);

    // A UID that no node has changes nothing.
    loaded.RemoveNode(std::uint64_t{12345});
    EXPECT_EQ(loaded.NodeCount(), 2);
}

// A container record of a and b only, written while both still link to c.
std::vector<char> ContainerOf(std::initializer_list<BasicNodeData*> nodes) {
    std::vector<char> bytes(std::begin("TreeHouse"), std::end("TreeHouse"));
    // The count is that of the nodes passed in, while their records still name partners outside
    // the list. Writing the whole tree could not produce such a record.
    const std::int32_t count = static_cast<std::int32_t>(nodes.size());
    bytes.insert(bytes.end(), reinterpret_cast<const char*>(&count),
                 reinterpret_cast<const char*>(&count) + 4);
    for (BasicNodeData* node : nodes) {
        std::vector<char> record = Write(*node);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

TEST_F(GraphCore, LinksToAMissingPartnerAreDroppedUnlessRelinkingIsSkipped) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    TestNode* c = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    Link(a->connectors[1], c->connectors[0]);
    Link(c->connectors[1], b->connectors[0]);
    // Only a and b are stored, so of the three links just the one between a and b has both ends in
    // the record. a's output and b's input each carry two links in the bytes and must end up with
    // one.
    const std::vector<char> bytes = ContainerOf({a, b});

    TreeHouse loaded(&data);
    ASSERT_TRUE(Read(loaded, bytes));
    ConnectorData* aOut = loaded.FindNodeByUID(a->uid)->connectors[1];
    ConnectorData* bIn = loaded.FindNodeByUID(b->uid)->connectors[0];
    ASSERT_EQ(aOut->links.size(), 1u);
    EXPECT_EQ(aOut->links[0]->target, bIn);
    ASSERT_EQ(bIn->links.size(), 1u);
    EXPECT_EQ(bIn->links[0]->target, aOut);

    // With this flag DeserializePostOps leaves the links as read: no targets are looked up and
    // none are dropped, so the stored UID and index are all that identifies a partner. It is reset
    // right after the read because the later trees share the same data.
    data.graph.skipRelink = 1;
    TreeHouse unresolved(&data);
    ASSERT_TRUE(Read(unresolved, bytes));
    data.graph.skipRelink = 0;
    const auto& kept = unresolved.FindNodeByUID(a->uid)->connectors[1]->links;
    ASSERT_EQ(kept.size(), 2u);
    for (const LinkData* link : kept)
        EXPECT_EQ(link->target, nullptr);
    EXPECT_EQ(kept[0]->storedNodeUID, b->uid);
    EXPECT_EQ(kept[1]->storedNodeUID, c->uid);
    EXPECT_EQ(kept[1]->storedIndex, 0);

    // An isolated node writes its unresolved links back with their stored identities.
    data.graph.isolatedNode = 1;
    TreeHouse again(&data);
    ASSERT_TRUE(Read(again, Write(unresolved)));
    data.graph.isolatedNode = 0;
    EXPECT_EQ(again.FindNodeByUID(a->uid)->connectors[1]->links.size(), 1u);
}

// A damaged record can hold a link without its mirror (or more links one way than back). Such links
// are dropped after relinking, so that removing the far node leaves nothing pointing at it.
TEST_F(GraphCore, LinksWithoutAMirrorAreDroppedAfterRelinking) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    TestNode* c = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    // a's output now holds two entries for b's input, which holds only one for a. After loading,
    // one matched pair remains and the surplus entry is gone.
    a->connectors[1]->AddLink(b->connectors[0]); // a second link to b, one way only
    c->connectors[1]->AddLink(a->connectors[0]); // one way only
    const std::vector<char> bytes = Write(tree);

    TreeHouse loaded(&data);
    ASSERT_TRUE(Read(loaded, bytes));
    BasicNodeData* la = loaded.FindNodeByUID(a->uid);
    BasicNodeData* lb = loaded.FindNodeByUID(b->uid);
    BasicNodeData* lc = loaded.FindNodeByUID(c->uid);
    ASSERT_EQ(la->connectors[1]->links.size(), 1u);
    EXPECT_EQ(la->connectors[1]->links[0]->target, lb->connectors[0]);
    EXPECT_TRUE(lc->connectors[1]->links.empty());
    EXPECT_TRUE(la->connectors[0]->links.empty());

    // Removing b leaves a with no link, and the container writes again without touching freed data.
    loaded.RemoveNode(lb);
    // Had the surplus link been kept, removing b would have taken away one entry only and left the
    // other pointing at the removed node.
    EXPECT_TRUE(la->connectors[1]->links.empty());
    EXPECT_EQ(Write(loaded).size(), loaded.SerializeGetSize());

    // The tree the record came from is cleaned up by hand: its one-way links go first.
    a->connectors[1]->RemoveLink(b->connectors[0]);
    c->connectors[1]->RemoveLink(a->connectors[0]);
}

TEST_F(GraphCore, IsolatedNodeWritesStoredLinkIdentities) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    // Values that differ from the live target (b's UID and index 0), so the bytes show which of
    // the two sources the writer used.
    a->connectors[1]->links[0]->storedNodeUID = 77;
    a->connectors[1]->links[0]->storedIndex = 5;
    // Skips the node's name and fields (n + 49), the whole input connector without links (26) and
    // the header of the output connector (26).
    const std::size_t linkAt = std::strlen(kTestNodeName) + 49 + 26 + 26; // second connector's first link

    std::vector<char> normal = Write(*a);
    data.graph.isolatedNode = 1;
    std::vector<char> isolated = Write(*a);
    data.graph.isolatedNode = 0;
    std::uint64_t uid;
    std::int32_t index;
    std::memcpy(&uid, normal.data() + linkAt, 8);
    std::memcpy(&index, normal.data() + linkAt + 8, 4);
    // In a normal write the identity comes from the live target and the stored values are ignored;
    // with isolatedNode set it is the other way round.
    EXPECT_EQ(uid, b->uid);
    EXPECT_EQ(index, 0);
    std::memcpy(&uid, isolated.data() + linkAt, 8);
    std::memcpy(&index, isolated.data() + linkAt + 8, 4);
    EXPECT_EQ(uid, 77u);
    EXPECT_EQ(index, 5);
}

TEST_F(GraphCore, ConnectorLookups) {
    TestNode node;
    node.SetupNewNode(); // [input, output]
    // The argument counts connectors of one direction, but the result is a position among all
    // connectors: the first output is at 1 because the input comes before it. With no such
    // connector the result is -1.
    EXPECT_EQ(node.FindNthOutputConnectorIndex(0), 1);
    EXPECT_EQ(node.FindNthInputConnectorIndex(0), 0);
    EXPECT_EQ(node.FindNthInputConnectorIndex(1), -1);
    EXPECT_EQ(node.FindConnectorByIndex(1), node.connectors[1]);
    EXPECT_EQ(node.FindConnectorByIndex(2), nullptr);
    EXPECT_EQ(node.connectors[0]->GetInputIndexInParent(), 0);
    // An output has no input index, and neither does a connector without a parent, such as the
    // loose one below; both give -1.
    EXPECT_EQ(node.connectors[1]->GetInputIndexInParent(), -1);
    ConnectorData loose(KM_ConnectorInput);
    EXPECT_EQ(loose.GetInputIndexInParent(), -1);
    EXPECT_FALSE(node.CanConnectToNode(&node));
    TestNode other;
    EXPECT_TRUE(node.CanConnectToNode(&other));

    // RemoveLink takes only this side's first link to the other connector.
    other.SetupNewNode();
    Link(node.connectors[1], other.connectors[0]);
    // A second entry towards the same connector, without a mirror. RemoveLink then takes one of
    // the two and does not touch the other side, which leaves a matched pair.
    node.connectors[1]->AddLink(other.connectors[0]);
    node.connectors[1]->RemoveLink(other.connectors[0]);
    EXPECT_EQ(node.connectors[1]->links.size(), 1u);
    EXPECT_EQ(other.connectors[0]->links.size(), 1u);
}

// Checks the rule that a node is active when it is not detached, is enabled, and either has the
// solo flag or no solo is in force. Solo is in force only when the switch is on and at least one
// node is soloed, so the switch alone turns nothing off.
TEST_F(GraphCore, ActiveState) {
    struct Case {
        bool detached, enabled, solo;
        std::uint8_t soloSwitch;
        bool anotherSolo;
        bool active;
    };
    const Case cases[] = {
        {false, true, false, 0, false, true},   // plain
        {true, true, false, 0, false, false},   // detached
        {false, false, false, 0, false, false}, // disabled
        {false, true, false, 1, true, false},   // solo in force, this node without the flag
        {false, true, true, 1, false, true},    // solo in force, this node soloed
        {false, true, false, 0, true, true},    // solo flags but the switch is off
        {false, true, false, 1, false, true},   // switch on, nobody soloed
        {false, false, true, 1, false, false},  // soloed but disabled
    };
    for (const Case& k : cases) {
        TreeHouse tree(&data);
        TestNode* node = NewNode(tree);
        TestNode* other = NewNode(tree);
        node->detached = k.detached;
        node->enabled = k.enabled;
        node->solo = k.solo;
        other->solo = k.anotherSolo;
        data.graph.soloSwitch = k.soloSwitch;
        // Has to run after the flags of both nodes and the switch are set, since the answer for
        // one node can depend on the other: with the switch on and only the other node soloed,
        // this one becomes inactive.
        tree.CheckNodesActiveState();
        EXPECT_EQ(node->GetActiveState(), k.active)
            << "detached " << k.detached << " enabled " << k.enabled << " solo " << k.solo << " switch "
            << int(k.soloSwitch) << " another solo " << k.anotherSolo;
    }
    data.graph.soloSwitch = 0;
    data.graph.soloInForce = 0;
}

// External nodes must be left out of the count as well as the bytes. If they were counted, the
// reader would expect records that are not there.
TEST_F(GraphCore, DistributedRecordSkipsExternalNodes) {
    TreeHouse tree(&data);
    for (int i = 0; i < 2; ++i) {
        auto* node = new ExternalNode(&data);
        node->SetupNewNode();
        node->external = true;
        tree.AddNode(node);
    }
    std::vector<char> bytes(tree.SerializeGetSizeDistributed());
    ASSERT_EQ(bytes.size(), 10u + 4u);
    EXPECT_EQ(tree.SerializeDistributed(bytes.data()), bytes.data() + bytes.size());
    // Nine letters, four written zeros and the literal's own terminator make the 14 bytes
    // compared: the name with its terminator (10) and an int32 count of 0 (4).
    const char expected[] = "TreeHouse\0\0\0\0";
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 14), 0);

    // One stored node among external ones: it alone is counted and written.
    TestNode* kept = NewNode(tree);
    bytes.assign(tree.SerializeGetSizeDistributed(), 0);
    EXPECT_EQ(tree.SerializeDistributed(bytes.data()), bytes.data() + bytes.size());
    TreeHouse loaded(&data);
    GRFX_ClearRecordError();
    ASSERT_NE(loaded.DeserializeDistributed(bytes.data(), bytes.data() + bytes.size()), nullptr);
    ASSERT_EQ(loaded.NodeCount(), 1);
    EXPECT_EQ(loaded.nodes[0]->uid, kept->uid);
}

// Reads the older node layout: after the name come the UID, 8 ignored bytes, signature, type code,
// connector count and a spare int32, then the connectors. At n + 9, where the current layout has
// 31415926, this record has all bits set.
TEST_F(GraphCore, LegacyNodeRecord) {
    TestNode source;
    source.SetupNewNode();
    std::vector<char> connector(source.connectors[1]->SerializeGetSize());
    source.connectors[1]->Serialize(connector.data());

    std::vector<char> bytes(kTestNodeName, kTestNodeName + std::strlen(kTestNodeName) + 1);
    auto put = [&](const void* p, std::size_t n) {
        bytes.insert(bytes.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
    };
    const std::uint64_t uid = 0x0102030405060708ull, ignored = ~0ull;
    const std::int32_t signature = 0x7172766C, type = 5, count = 1, spare = -1;
    put(&uid, 8);
    put(&ignored, 8);
    put(&signature, 4);
    put(&type, 4);
    put(&count, 4);
    put(&spare, 4);
    put(connector.data(), connector.size());

    TestNode node;
    GRFX_ClearRecordError();
    ASSERT_EQ(node.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    EXPECT_EQ(node.uid, uid);
    EXPECT_EQ(node.nodeSignature, signature);
    EXPECT_EQ(node.typeCode, 5);
    ASSERT_EQ(node.connectors.size(), 1u);
    EXPECT_EQ(node.connectors[0]->type, KM_ConnectorOutput);
    // The index is taken from the record and not from the position: the stored connector was the
    // second one of its node and is now the only one.
    EXPECT_EQ(node.connectors[0]->index, 1);
    // The old layout has no flag bytes, so a loaded node keeps the defaults, enabled and not
    // soloed.
    EXPECT_TRUE(node.enabled);
    EXPECT_FALSE(node.solo);
}

// Stored records are outside input: every cut, and every count or length that claims more than the
// record holds, is refused with an error and leaves the container as it was.
TEST_F(GraphCore, DamagedRecordsAreRefused) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    const std::vector<char> bytes = Write(tree);

    TreeHouse target(&data);
    // A node already in the target shows that a refused load neither removes anything nor leaves
    // behind nodes read before the error was met.
    TestNode* resident = NewNode(target);
    // Tries each shorter length, from an empty input to one byte short of the whole record. The
    // error is cleared on every pass so that the check below cannot be met by the previous cut's
    // error.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        GRFX_ClearRecordError();
        EXPECT_EQ(target.Deserialize(bytes.data(), bytes.data() + cut), nullptr) << "cut at " << cut;
        EXPECT_NE(GRFX_GetRecordError(), nullptr) << "cut at " << cut;
        ASSERT_EQ(target.NodeCount(), 1);
        EXPECT_EQ(target.nodes[0], resident);
    }

    const std::size_t n = std::strlen(kTestNodeName);
    const std::size_t node0 = 14;             // "TreeHouse\0" + count
    // With n = 13 this is 14 + 13 + 49 = 76, which puts the first connector's link count at 76 +
    // 22 = 98.
    const std::size_t conn0 = node0 + n + 49; // first connector of the first node
    struct Patch {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    const Patch patches[] = {
        {"node count", 10, 0x7FFFFFFF},
        {"negative node count", 10, -1},
        {"connector count", node0 + n + 41, 0x10000000},
        {"negative connector count", node0 + n + 41, -5},
        {"link count", conn0 + 22, 0x7FFFFFF0},
        {"negative link count", conn0 + 22, -1},
    };
    for (const Patch& p : patches) {
        std::vector<char> damaged = bytes;
        std::memcpy(damaged.data() + p.at, &p.value, 4);
        GRFX_ClearRecordError();
        EXPECT_EQ(target.Deserialize(damaged.data(), damaged.data() + damaged.size()), nullptr) << p.what;
        EXPECT_EQ(target.NodeCount(), 1) << p.what;
    }

    // Class names that name no node or no connector class.
    struct Rename {
        std::size_t at;
        const char* what;
    };
    for (const Rename& r : {Rename{node0, "node class"}, Rename{conn0, "connector class"}}) {
        std::vector<char> damaged = bytes;
        // Changing one letter keeps the name's length, so everything behind it stays at its offset
        // and only the class lookup can fail.
        damaged[r.at] = 'X';
        GRFX_ClearRecordError();
        EXPECT_EQ(target.Deserialize(damaged.data(), damaged.data() + damaged.size()), nullptr) << r.what;
        EXPECT_EQ(target.NodeCount(), 1) << r.what;
    }
    // A registered class that is no node.
    std::vector<char> notANode(std::begin("TreeHouse"), std::end("TreeHouse"));
    const std::int32_t one = 1;
    notANode.insert(notANode.end(), reinterpret_cast<const char*>(&one),
                    reinterpret_cast<const char*>(&one) + 4);
    notANode.insert(notANode.end(), std::begin("ConnectorData"), std::end("ConnectorData"));
    // Padding beyond the 12 bytes that follow a connector's name, so that the input does not
    // simply end after the class name.
    notANode.resize(notANode.size() + 40, 0);
    EXPECT_EQ(target.Deserialize(notANode.data(), notANode.data() + notANode.size()), nullptr);
    EXPECT_EQ(target.NodeCount(), 1);

    // The intact record still loads next to the resident node.
    ASSERT_TRUE(Read(target, bytes));
    // Loading adds to what the container holds: the resident node plus the two from the record.
    EXPECT_EQ(target.NodeCount(), 3);
}

// Loads without knowing the class beforehand: GRFX_LoadObjectTree picks it from the name at the
// start of the record. The caller owns the result.
TEST_F(GraphCore, WholeTreeThroughTheRegistry) {
    TreeHouse tree(&data);
    TestNode* a = NewNode(tree);
    TestNode* b = NewNode(tree);
    Link(a->connectors[1], b->connectors[0]);
    const std::vector<char> bytes = Write(tree);
    std::string error;
    std::unique_ptr<GRFX_SerializingClass> loaded(
        GRFX_LoadObjectTree(&data, bytes.data(), bytes.size(), nullptr, &error));
    ASSERT_NE(loaded, nullptr) << error;
    auto* container = dynamic_cast<TreeHouse*>(loaded.get());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->globalData, &data);
    ASSERT_EQ(container->NodeCount(), 2);
    // The links are already resolved here although the test makes no call to DeserializePostOps,
    // so the loader covers that step as well.
    EXPECT_EQ(container->nodes[0]->connectors[1]->links[0]->target, container->nodes[1]->connectors[0]);
}

} // namespace
