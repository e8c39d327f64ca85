// The model node without a host: what it registers and binds into its record, its visibility
// tables for the model type (7) and the primitive type (18), and its linked-node lookups.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/NodeKinds.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeParamTables.h"
#include "nodes/tables/NodeRecordBindings.h"
#include "tests/support/node_graph.h"

namespace {

using test_support::NodeGraph;

std::vector<A_long> Numbers(const char* text) {
    std::istringstream in(text);
    std::vector<A_long> out;
    for (A_long v; in >> v;)
        out.push_back(v);
    return out;
}

// The registration order of the model kind; 25 and 38 are not registered.
constexpr const char* kRegistrationOrder =
    "39 57 46 47 10 11 15 48 49 50 41 42 43 44 45 30 33 32 29 36 35 37 34 54 "
    "55 31 7 18 19 20 21 22 23 24 8 26 27 17 28 12 13 9 16 51 40 14 52 53 56";
// Registered without a record member: the association, the sections and their ends, the button.
constexpr const char* kUnbound = "8 9 16 17 28 29 39 56 57";

// The kind registers its 49 parameters in order; every one but the unbound ones goes to a record
// member that follows the parameter when it is made again, and the bindings name exactly those.
TEST(ModelNodeRecord, RegistersInOrderAndBindsEverySlot) {
    const NodeParamList* list = FindNodeParamList("ModelNode");
    ASSERT_NE(list, nullptr);
    std::vector<A_long> order;
    std::set<A_long> destinations;
    for (const NodeParamEntry& e : list->entries) {
        order.push_back(e.index);
        EXPECT_NE(e.form, NodeParamForm::linked) << e.index;
        if (e.form == NodeParamForm::destination)
            destinations.insert(e.index);
    }
    EXPECT_EQ(order, Numbers(kRegistrationOrder));
    const std::vector<A_long> unboundList = Numbers(kUnbound);
    const std::set<A_long> unbound(unboundList.begin(), unboundList.end());
    std::set<A_long> bound;
    for (const ModelRecordBinding& b : ModelRecordBindings()) {
        EXPECT_TRUE(bound.insert(b.index).second) << b.member << " bound twice";
        EXPECT_EQ(unbound.count(b.index), 0u) << b.member;
    }
    EXPECT_EQ(bound, destinations);
    EXPECT_EQ(bound.size() + unbound.size(), order.size());

    // A new node: each member holds the reader of its index; a copy of the node is rebound to its own.
    ModelNode node;
    ModelNode other;
    for (const ModelRecordBinding& b : ModelRecordBindings()) {
        ExternalParam* param = *b.slot(node.modelRecord);
        ASSERT_NE(param, nullptr) << b.member;
        EXPECT_EQ(param, node.externalControls.FindParam(b.index)) << b.member;
        EXPECT_EQ(param->index, b.index) << b.member;
        EXPECT_NE(param, *b.slot(other.modelRecord)) << b.member;
        EXPECT_EQ(NodeRecordSlot(&node, b.index), b.slot(node.modelRecord)) << b.member;
    }
    for (A_long index : unbound) {
        EXPECT_NE(node.externalControls.FindParam(index), nullptr) << index;
        EXPECT_EQ(NodeRecordSlot(&node, index), nullptr) << index;
    }
    EXPECT_EQ(node.externalControls.FindParam(25), nullptr);
    EXPECT_EQ(node.externalControls.FindParam(38), nullptr);
    EXPECT_TRUE(NodeRecordHasBindings(&node));
    EXPECT_EQ(node.SimulationRecord(), &node.modelRecord);
}

constexpr A_long kUntouched = -7;

std::vector<A_long> ListOf(const std::vector<A_long>& block) {
    std::vector<A_long> out;
    for (A_long v : block) {
        if (v == 0)
            return out;
        out.push_back(v);
    }
    ADD_FAILURE() << "list without its closing 0";
    return out;
}

// The show and hide lists of the model node, as data: the chosen source's section shows, the
// primitive's sizes, counts and bevel follow the primitive type.
TEST(ModelNodeAppearance, TypeAndPrimitiveTables) {
    struct Case {
        A_long index;
        A_long value;
        const char* show; // null: untouched
        const char* hide; // null: untouched
    };
    const Case cases[] = {
        {7, 1, "9", "17 29"},
        {7, 2, "17", "9 29"},
        {7, 3, "29", "9 17"},
        {18, 1, "19 20 21 22 23 24 26 27", ""},
        {18, 2, "19 22 23", "20 21 24 26 27"},
        {18, 3, "19 20 22 23", "21 24 26 27"},
        {18, 4, "19 20 22 23", "21 24 26 27"},
        {18, 5, "19 20 22 23", "24 26 27 21"},
        {-100, 0, nullptr, "17 29"},
        {-100, 3, nullptr, "17 29"},
        // Anything else writes nothing.
        {7, 0, nullptr, nullptr},
        {7, 4, nullptr, nullptr},
        {18, 0, nullptr, nullptr},
        {18, 6, nullptr, nullptr},
        {8, 1, nullptr, nullptr},
        {56, 1, nullptr, nullptr},
        {-99, 0, nullptr, nullptr},
    };
    ModelNode node;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " value " << c.value);
        std::vector<A_long> show(kNodeAppearanceListRoom, kUntouched),
            hide(kNodeAppearanceListRoom, kUntouched);
        node.AppearenceGroup(c.index, c.value, show.data(), hide.data());
        if (c.show == nullptr)
            EXPECT_EQ(show[0], kUntouched);
        else
            EXPECT_EQ(ListOf(show), Numbers(c.show));
        if (c.hide == nullptr)
            EXPECT_EQ(hide[0], kUntouched);
        else
            EXPECT_EQ(ListOf(hide), Numbers(c.hide));
    }
}

// Lookups over the links of every connector, inputs and outputs alike, in connector and link order.
TEST(ModelNodeLinks, FindsLinkedNodesByUIDAndByNode) {
    NodeGraph g;
    auto* model = g.Add<ModelNode>("ModelNode");
    auto* below = g.Add("MaterialNode"); // feeds the model's input
    auto* first = g.Add("MaterialNode"); // fed by the model's output
    auto* second = g.Add("ForcesNode");  // fed by the model's output, after `first`
    auto* unlinked = g.Add("MaterialNode");
    ASSERT_TRUE(model && below && first && second && unlinked);
    NodeGraph::Link(below, model);
    NodeGraph::Link(model, first);
    NodeGraph::Link(model, second);
    below->uid = 11;
    first->uid = 22;
    second->uid = 33;
    unlinked->uid = 44;
    model->uid = 55;

    struct Case {
        std::uint64_t uid;
        BasicNodeData* found;
    };
    const Case cases[] = {{11, below}, {22, first}, {33, second}, {44, nullptr}, {55, nullptr}, {0, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(model->FindConnectedNodeByUID(c.uid), c.found) << c.uid;
    // Two linked nodes with one UID: the first over the connectors in order.
    second->uid = 22;
    EXPECT_EQ(model->FindConnectedNodeByUID(22), first);

    for (BasicNodeData* n : {static_cast<BasicNodeData*>(below), static_cast<BasicNodeData*>(first),
                             static_cast<BasicNodeData*>(second)})
        EXPECT_TRUE(model->IsNodeConnected(n));
    EXPECT_FALSE(model->IsNodeConnected(unlinked));
    EXPECT_FALSE(model->IsNodeConnected(model));
    EXPECT_FALSE(model->IsNodeConnected(nullptr));

    // Unlinked, the node is found no more.
    first->RemoveAllConnectorLinks();
    EXPECT_FALSE(model->IsNodeConnected(first));
    EXPECT_EQ(model->FindConnectedNodeByUID(22), second);
}

} // namespace

namespace {

// The saved record: the base part, the effect index, the conversion UID, the pair count and the
// pairs; read back into another node. A count that does not fit the record refuses it and leaves
// the node as it was; a record without the list (an older writer) gives an empty one.
TEST(ModelNodeRecord, SavedRecordKeepsTheConversionList) {
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(n);
        ModelNode node;
        node.externalControls.effectIndex = 4;
        node.associationState.conversionUID = 0x1122334455667788ull;
        for (std::size_t i = 0; i < n; ++i)
            node.associationState.conversionList.push_back(UIDConversionPair{100 + i, 200 + i});
        const std::size_t base = node.BasicNodeData::SerializeGetSize();
        ASSERT_EQ(node.SerializeGetSize(), base + 16 + 16 * n);
        std::vector<char> bytes(node.SerializeGetSize());
        ASSERT_EQ(node.Serialize(bytes.data()), bytes.data() + bytes.size());

        // The tail, byte by byte (little-endian).
        auto bytesAt = [&](std::size_t at, int width) {
            std::uint64_t v = 0;
            for (int b = width - 1; b >= 0; --b)
                v = (v << 8) | static_cast<unsigned char>(bytes.at(at + std::size_t(b)));
            return v;
        };
        auto u64At = [&](std::size_t at) { return bytesAt(at, 8); };
        auto i32At = [&](std::size_t at) { return static_cast<std::int32_t>(bytesAt(at, 4)); };
        EXPECT_EQ(i32At(base), 4);
        EXPECT_EQ(u64At(base + 4), 0x1122334455667788ull);
        EXPECT_EQ(i32At(base + 12), std::int32_t(n));
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(u64At(base + 16 + 16 * i), 100 + i);
            EXPECT_EQ(u64At(base + 24 + 16 * i), 200 + i);
        }

        ModelNode back;
        back.associationState.conversionList.push_back(UIDConversionPair{1, 2});
        const char* end = bytes.data() + bytes.size();
        ASSERT_EQ(back.Deserialize(bytes.data(), end), end);
        EXPECT_EQ(back.uid, node.uid);
        EXPECT_EQ(back.associationState.conversionUID, node.associationState.conversionUID);
        EXPECT_EQ(std::vector<UIDConversionPair>(back.associationState.conversionList.begin(),
                                                 back.associationState.conversionList.end()),
                  std::vector<UIDConversionPair>(node.associationState.conversionList.begin(),
                                                 node.associationState.conversionList.end()));
    }

    ModelNode node;
    node.associationState.conversionList.push_back(UIDConversionPair{7, 8});
    std::vector<char> bytes(node.SerializeGetSize());
    node.Serialize(bytes.data());
    const std::size_t base = node.BasicNodeData::SerializeGetSize();
    struct Damage {
        const char* what;
        std::int32_t count;
        std::size_t cut; // bytes left off the end
    };
    const Damage damages[] = {
        {"a count beyond the record", 2, 0},
        {"a negative count", -1, 0},
        {"a pair cut short", 1, 1},
        {"the count cut short", 1, 17},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<char> damaged = bytes;
        for (int b = 0; b < 4; ++b)
            damaged[base + 12 + std::size_t(b)] =
                static_cast<char>((static_cast<std::uint32_t>(d.count) >> (8 * b)) & 0xFF);
        damaged.resize(damaged.size() - d.cut);
        ModelNode other;
        other.uid = 99;
        other.associationState.conversionUID = 5;
        other.associationState.conversionList.push_back(UIDConversionPair{1, 2});
        EXPECT_EQ(other.Deserialize(damaged.data(), damaged.data() + damaged.size()), nullptr);
        EXPECT_EQ(other.uid, 99u);
        EXPECT_EQ(other.associationState.conversionUID, 5u);
        ASSERT_EQ(other.associationState.conversionList.size(), 1u);
        EXPECT_EQ(other.associationState.conversionList[0], (UIDConversionPair{1, 2}));
        EXPECT_TRUE(other.connectors.empty());
    }

    // Written before the list was kept: the record ends after the effect index.
    std::vector<char> older(bytes.begin(), bytes.begin() + std::ptrdiff_t(base + 4));
    ModelNode other;
    other.associationState.conversionList.push_back(UIDConversionPair{1, 2});
    EXPECT_EQ(other.Deserialize(older.data(), older.data() + older.size()), older.data() + older.size());
    EXPECT_TRUE(other.associationState.conversionList.empty());
}

} // namespace
