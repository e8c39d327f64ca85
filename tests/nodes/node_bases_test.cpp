// The node bases without a host: construction, records and their damaged forms, and the branches'
// connectors.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "framework/serialize/GRFX_ClassRegistry.h"

namespace {

template <class T> T ReadAt(const std::vector<char>& bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::vector<int> ConnectorTypes(const BasicNodeData& node) {
    std::vector<int> types;
    for (const ConnectorData* c : node.connectors)
        types.push_back(c->type);
    return types;
}

// The bytes of a node's record.
template <class Node> std::vector<char> Record(Node& node) {
    std::vector<char> bytes(node.SerializeGetSize());
    EXPECT_EQ(node.Serialize(bytes.data()), bytes.data() + bytes.size());
    return bytes;
}

TEST(NodeBases, ConstructionLinksTheControlsToTheNode) {
    QuorvaleGlobalData data;
    NodeWithExternalControls node(&data);
    EXPECT_EQ(node.nodeSignature, KM_FourCharCode('q', 'r', 'v', 'l'));
    EXPECT_EQ(node.externalControls.uid, node.uid);
    EXPECT_EQ(node.externalControls.globalData, &data);
    EXPECT_EQ(node.quorvaleGlobalData, &data);
    EXPECT_EQ(node.pendingCreation, 0);
    EXPECT_EQ(node.externalControls.ParamCount(), 0u);
    EXPECT_EQ(node.SimulationRecord(), nullptr);

    node.ReassignUID(1234);
    EXPECT_EQ(node.uid, 1234u);
    EXPECT_EQ(node.externalControls.uid, 1234u);

    // A name is cut to the buffer.
    const std::string longName(400, 'n');
    node.SetNodeName(longName.c_str());
    EXPECT_EQ(std::strlen(node.NodeName()), NodeWithExternalControls::kNodeNameSize - 1);
}

// New nodes of each branch: the base only marks the controls effect as still to be created; the
// branches add an input and an output.
TEST(NodeBases, NewNodesOfTheBranches) {
    NodeWithExternalControls plain;
    ManipulatorNodeData manipulator;
    DataNode dataNode;
    SelectionNode selection;
    struct Case {
        NodeWithExternalControls* node;
        std::int32_t typeCode;
        std::vector<int> connectors;
        const SimParentData* record;
    };
    const Case cases[] = {
        {&plain, 0, {}, nullptr},
        {&manipulator, 2, {1, 2}, &manipulator.forceRecord},
        {&dataNode, 9, {1, 2}, nullptr},
        {&selection, 1, {1, 2}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->typeCode, c.typeCode);
        EXPECT_EQ(c.node->SimulationRecord(), c.record);
        c.node->SetupNewNode();
        EXPECT_EQ(c.node->pendingCreation, 1);
        EXPECT_EQ(ConnectorTypes(*c.node), c.connectors);
    }
    EXPECT_EQ(manipulator.BundlizeManipulatorSubKind(), 0);
    manipulator.forceRecord.subKind = 10;
    EXPECT_EQ(manipulator.BundlizeManipulatorSubKind(), 10);
}

// The node record is followed by the controls effect's index; a record that ends before it is refused
// and leaves the node as it was.
TEST(NodeBases, RecordTailAndItsDamagedForm) {
    RegisterGraphCoreClasses();
    ManipulatorNodeData node;
    node.SetupNewNode();
    node.externalControls.effectIndex = 7;
    std::vector<char> bytes = Record(node);
    EXPECT_EQ(bytes.size(), node.BasicNodeData::SerializeGetSize() + 4);
    EXPECT_EQ(ReadAt<std::int32_t>(bytes, bytes.size() - 4), 7);

    ManipulatorNodeData loaded;
    const std::uint64_t freshUID = loaded.uid;
    EXPECT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size() - 2), nullptr);
    EXPECT_EQ(loaded.uid, freshUID);
    EXPECT_EQ(loaded.externalControls.uid, freshUID);
    EXPECT_TRUE(loaded.connectors.empty());
    EXPECT_EQ(loaded.typeCode, 2);

    EXPECT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    EXPECT_EQ(loaded.uid, node.uid);
    EXPECT_EQ(loaded.externalControls.uid, node.uid);
    EXPECT_EQ(loaded.externalControls.effectIndex, 7);
    EXPECT_EQ(ConnectorTypes(loaded), (std::vector<int>{1, 2}));
}

// A selection node's record: 2412 bytes after the node record, the layer IDs at 12 + 24·i and the
// count at 2404, every other byte zero.
TEST(NodeBases, SelectionNodeRecord) {
    RegisterGraphCoreClasses();
    for (int count : {0, 1, 3, SelectionNode::kMaxLayers}) {
        SCOPED_TRACE(count);
        SelectionNode node;
        node.externalControls.effectIndex = 5;
        node.layerCount = count;
        for (int i = 0; i < SelectionNode::kMaxLayers; ++i)
            node.layers[i].layerID = 1000 + i; // unused entries are not written
        std::vector<char> bytes = Record(node);
        const std::size_t tail = node.BasicNodeData::SerializeGetSize();
        ASSERT_EQ(bytes.size() - tail, 2412u);
        std::vector<char> expected(2412, 0);
        std::memcpy(expected.data(), &node.externalControls.effectIndex, 4);
        for (int i = 0; i < count; ++i)
            std::memcpy(expected.data() + 12 + 24 * i, &node.layers[i].layerID, 4);
        std::memcpy(expected.data() + 2404, &count, 4);
        EXPECT_EQ(std::vector<char>(bytes.begin() + long(tail), bytes.end()), expected);

        SelectionNode loaded;
        ASSERT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
        EXPECT_EQ(loaded.layerCount, count);
        EXPECT_EQ(loaded.externalControls.effectIndex, 5);
        EXPECT_EQ(loaded.externalControls.uid, node.uid);
        for (int i = 0; i < SelectionNode::kMaxLayers; ++i)
            EXPECT_EQ(loaded.layers[i].layerID, i < count ? 1000 + i : 0);
    }
}

TEST(NodeBases, DamagedSelectionNodeRecordsAreRefused) {
    RegisterGraphCoreClasses();
    SelectionNode node;
    node.SetupNewNode();
    node.layerCount = 2;
    node.layers[0].layerID = 11;
    node.layers[1].layerID = 12;
    const std::vector<char> good = Record(node);
    const std::size_t countAt = good.size() - 2412 + 2404;
    struct Case {
        const char* what;
        std::int32_t count;
        std::size_t cut;
    };
    const Case cases[] = {{"count above 100", 101, 0}, {"negative count", -1, 0}, {"short tail", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes = good;
        std::memcpy(bytes.data() + countAt, &c.count, 4);
        SelectionNode loaded;
        loaded.layerCount = 1;
        loaded.layers[0].layerID = 99;
        const std::uint64_t freshUID = loaded.uid;
        EXPECT_EQ(loaded.Deserialize(bytes.data(), bytes.data() + bytes.size() - c.cut), nullptr);
        EXPECT_EQ(loaded.layerCount, 1);
        EXPECT_EQ(loaded.layers[0].layerID, 99);
        EXPECT_EQ(loaded.uid, freshUID);
        EXPECT_TRUE(loaded.connectors.empty());
    }
}

// Without a host nothing is found: a node outside a save, load or creation is detached; applying
// controls does nothing for a node whose flag is clear.
TEST(NodeBases, ChecksWithoutAHost) {
    QuorvaleGlobalData data;
    NodeWithExternalControls node(&data);
    node.AddExternalControls(nullptr);
    EXPECT_EQ(node.pendingCreation, 0);
    node.CheckExternalDependencies();
    EXPECT_TRUE(node.detached);
    EXPECT_EQ(data.editor.alternativeUndoName, 1);
    EXPECT_FALSE(node.GetActiveState());
    node.SimulationSetup(); // skipped while detached
    node.SimulationCleanup();
}

// Bundling's clearing also empties the record's extra-parameter entries.
TEST(NodeBases, BundlizePreOpsEmptiesTheExtraParameters) {
    ManipulatorNodeData node;
    node.forceRecord.extraParams.push_back(SimExtraParamsPair{"particle_texture_layer_set", nullptr});
    node.bundleVisited = 1;
    node.BundlizePreOps();
    EXPECT_TRUE(node.forceRecord.extraParams.empty());
    EXPECT_EQ(node.bundleVisited, 0);
}

// A selection node sets up each used layer entry with the global data, then its own layer step;
// the entries are set up also while the node is detached, and cleaned up only while it is not.

class RecordingSelectionNode : public SelectionNode {
public:
    using SelectionNode::SelectionNode;
    void SimulationSetupLayer(SelectionNodeLayer* layer) override {
        seen.push_back(layer->layerID);
        globals.push_back(layer->globalData);
    }
    std::vector<std::int32_t> seen;
    std::vector<QuorvaleGlobalData*> globals;
};

TEST(NodeBases, SelectionNodeSetsUpItsLayers) {
    QuorvaleGlobalData data;
    for (bool detached : {false, true}) {
        SCOPED_TRACE(detached);
        RecordingSelectionNode node(&data);
        node.layerCount = 3;
        for (int i = 0; i < 4; ++i)
            node.layers[i].layerID = 20 + i;
        node.detached = detached;
        node.SimulationSetup();
        EXPECT_EQ(node.seen, (std::vector<std::int32_t>{20, 21, 22}));
        EXPECT_EQ(node.globals, (std::vector<QuorvaleGlobalData*>(3, &data)));
        node.SimulationCleanup();
    }
}

} // namespace
