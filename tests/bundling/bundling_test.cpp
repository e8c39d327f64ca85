// Node bundling: small graphs in a graph container, bundled by the builder; each bundle is described
// as a line of text so that a failing case shows the whole result.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "tests/support/node_graph.h"

namespace {

// ---- Graph building with the real node kinds ----

constexpr const char* kEmitter = "EmitterNode";
constexpr const char* kAuxilary = "AuxilaryNode";
constexpr const char* kParticle = "ParticleNode";
constexpr const char* kForce = "ForcesNode";                // sub-kind 2
constexpr const char* kTurbulence = "ForcesNodeTurbulence"; // sub-kind 6
constexpr const char* kDeform = "ModelDeformNode";          // sub-kind 9
constexpr const char* kPhysicsForces = "PhysicsForcesNode";
constexpr const char* kPhysicsParams = "PhysicsParamsNode";
constexpr const char* kSplitter = "SplitterNode";
constexpr const char* kModel = "ModelNode";
constexpr const char* kMaterial = "MaterialNode";

// Short names of the nodes of the graphs alive, for the descriptions.
std::map<const QuorvaleBasicNode*, std::string>& NameTable() {
    static std::map<const QuorvaleBasicNode*, std::string> table;
    return table;
}

using test_support::FirstConnector;

// A graph whose nodes carry names for the expected lists.
class Graph : public test_support::NodeGraph {
public:
    ~Graph() {
        for (BasicNodeData* n : tree.nodes)
            NameTable().erase(dynamic_cast<QuorvaleBasicNode*>(n));
    }
    template <class T = QuorvaleBasicNode> T* Add(const char* className, const std::string& name) {
        T* node = NodeGraph::Add<T>(className);
        if (node != nullptr)
            NameTable()[node] = name;
        return node;
    }
};

std::string Name(const QuorvaleBasicNode* n) {
    if (n == nullptr)
        return "-";
    auto it = NameTable().find(n);
    return it == NameTable().end() ? "?" : it->second;
}

std::string Names(const BundleNodeList& list) {
    std::string s;
    for (const QuorvaleBasicNode* n : list)
        s += (s.empty() ? "" : ",") + Name(n);
    return s;
}

// "E>P" then, when present: ^parent index, d[downward], u[upward], x[data nodes], a[node array],
// pp=physics parameters.
std::vector<std::string> DescribeNodeBundles(const BundleData& data) {
    std::vector<std::string> out;
    for (const NodeBundle* b : data.nodeBundles) {
        std::string s = Name(b->emitter) + ">" + Name(b->particle);
        if (b->parentBundle != nullptr)
            for (std::size_t i = 0; i < data.nodeBundles.size(); ++i)
                if (data.nodeBundles[i] == b->parentBundle)
                    s += " ^" + std::to_string(i);
        if (!b->downwardManipulators.empty())
            s += " d[" + Names(b->downwardManipulators) + "]";
        if (!b->upwardManipulators.empty())
            s += " u[" + Names(b->upwardManipulators) + "]";
        if (!b->dataNodes.empty())
            s += " x[" + Names(b->dataNodes) + "]";
        if (!b->nodeArray.empty())
            s += " a[" + Names(b->nodeArray) + "]";
        if (b->physicsParamsNode != nullptr)
            s += " pp=" + Name(b->physicsParamsNode);
        out.push_back(s);
    }
    return out;
}

// "Model n[nodes] a[node array] pp=physics parameters".
std::vector<std::string> DescribeModelBundles(const BundleData& data) {
    std::vector<std::string> out;
    for (const ModelBundle* b : data.modelBundles) {
        std::string s = Name(b->modelNode) + " n[" + Names(b->nodes) + "] a[" + Names(b->nodeArray) + "]";
        if (b->physicsParamsNode != nullptr)
            s += " pp=" + Name(b->physicsParamsNode);
        out.push_back(s);
    }
    return out;
}

// Every node with a non-empty association: "Name:i,j" with the indices of its node bundles, and
// "/m" for each model bundle.
std::string DescribeAssociations(const Graph& g) {
    std::string s;
    for (BasicNodeData* basic : g.tree.nodes) {
        auto* n = dynamic_cast<QuorvaleBasicNode*>(basic);
        std::string part;
        for (const NodeBundle* b : n->nodeBundles)
            for (std::size_t i = 0; i < g.data.nodeBundles.size(); ++i)
                if (g.data.nodeBundles[i] == b)
                    part += (part.empty() ? "" : ",") + std::to_string(i);
        for (const ModelBundle* b : n->modelBundles)
            for (std::size_t i = 0; i < g.data.modelBundles.size(); ++i)
                if (g.data.modelBundles[i] == b)
                    part += "/" + std::to_string(i);
        if (!part.empty())
            s += (s.empty() ? "" : " ") + Name(n) + ":" + part;
    }
    return s;
}

// ---- The table ----

struct BundlingCase {
    const char* name;
    // The nodes in the order they are added, "Name:Kind" (a kind of KindClass), "!" after the kind
    // for a detached node.
    const char* nodes;
    // The links "From>To" in the order they are made.
    const char* links;
    std::vector<std::string> nodeBundles;
    std::string associations;
    std::vector<std::string> modelBundles;
};

std::ostream& operator<<(std::ostream& os, const BundlingCase& c) {
    return os << c.name;
}

// The class of a kind named in a case.
const char* KindClass(const std::string& kind) {
    static const std::map<std::string, const char*> classes = {{"Emitter", kEmitter},
                                                               {"Auxilary", kAuxilary},
                                                               {"Particle", kParticle},
                                                               {"Force", kForce},
                                                               {"Turbulence", kTurbulence},
                                                               {"Deform", kDeform},
                                                               {"PhysicsForces", kPhysicsForces},
                                                               {"PhysicsParams", kPhysicsParams},
                                                               {"Splitter", kSplitter},
                                                               {"Model", kModel},
                                                               {"Material", kMaterial}};
    auto it = classes.find(kind);
    return it == classes.end() ? "" : it->second;
}

// Adds and links the case's nodes.
void MakeGraph(Graph& g, const BundlingCase& c) {
    std::map<std::string, QuorvaleBasicNode*> byName;
    std::istringstream nodes(c.nodes);
    for (std::string item; nodes >> item;) {
        const bool detached = item.back() == '!';
        if (detached)
            item.pop_back();
        const std::size_t colon = item.find(':');
        const std::string name = item.substr(0, colon);
        const std::string kind = item.substr(colon + 1);
        QuorvaleBasicNode* node =
            kind == "Splitter" ? g.Add<SplitterNode>(kSplitter, name) : g.Add(KindClass(kind), name);
        ASSERT_NE(node, nullptr) << item;
        if (detached)
            node->detached = true;
        byName[name] = node;
    }
    std::istringstream links(c.links);
    for (std::string item; links >> item;) {
        const std::size_t arrow = item.find('>');
        const auto from = byName.find(item.substr(0, arrow));
        const auto to = byName.find(item.substr(arrow + 1));
        ASSERT_TRUE(from != byName.end() && to != byName.end()) << item;
        Graph::Link(from->second, to->second);
    }
}

const std::vector<BundlingCase>& Cases() {
    static const std::vector<BundlingCase> cases = {
        {"EmitterForceParticle", "E:Emitter F:Force P:Particle", "E>F F>P", {"E>P d[F]"}, "E:0 F:0 P:0", {}},
        {"DownwardManipulatorsNearestTheEmitterFirst",
         "P:Particle F2:Force F1:Force E:Emitter U1:Force U2:Force",
         "E>F1 F1>F2 F2>P P>U1 U1>U2",
         {"E>P d[F1,F2] u[U1,U2]"},
         "P:0 F2:0 F1:0 E:0 U1:0 U2:0",
         {}},
        {"AuxiliaryEmitterChain",
         "E:Emitter P1:Particle T:Turbulence A:Auxilary P2:Particle U:Force",
         "E>P1 P1>T T>A A>P2 P2>U",
         {"E>P1 u[T]", "A>P2 ^0 u[U]"},
         "E:0 P1:0 T:0 A:1 P2:1 U:1",
         {}},
        {"AuxiliaryChainBundledFromTheSecondParticleFirst",
         "P2:Particle A:Auxilary T:Turbulence P1:Particle E:Emitter",
         "E>P1 P1>T T>A A>P2",
         {"E>P1 u[T]", "A>P2 ^0"},
         "P2:1 A:1 T:0 P1:0 E:0",
         {}},
        {"AuxiliaryEmitterFedByTwoParticleSystems",
         "E1:Emitter E2:Emitter P1:Particle A:Auxilary P2:Particle",
         "E1>P1 E2>P1 P1>A A>P2",
         {"E1>P1", "E2>P1", "A>P2 ^0", "A>P2 ^1"},
         "E1:0 E2:1 P1:0,1 A:2,3 P2:2,3",
         {}},
        {"TwoParticlesUnderOneEmitterAndOneParticleUnderTwo",
         "E:Emitter E2:Emitter P1:Particle P2:Particle",
         "E>P1 E>P2 E2>P2",
         {"E>P1", "E>P2", "E2>P2"},
         "E:0,1 E2:2 P1:0 P2:1,2",
         {}},
        {"SplitterWithThreeBranches",
         "E:Emitter P:Particle U:Force S:Splitter M1:Force M2:Force M3:Force M3b:Force",
         "E>P P>U P>S S>M1 S>M2 S>M3 M3>M3b",
         {"E>P u[U]", "E>P u[M1] x[S]", "E>P u[M2] x[S]", "E>P u[M3,M3b] x[S]"},
         "E:0 P:0 U:0 M1:1 M2:2 M3:3 M3b:3",
         {}},
        {"SplitterAfterAnUpwardManipulatorKeepsThePathToIt",
         "E:Emitter D:Force P:Particle U1:Force U2:Force S:Splitter M:Force",
         "E>D D>P P>U1 U1>U2 U1>S S>M",
         {"E>P d[D] u[U1,U2]", "E>P d[D] u[U1,M] x[S]"},
         "E:0 D:0 P:0 U1:0 U2:0 M:1",
         {}},
        {"SplitterOnADownwardManipulatorDropsTheUpwardOnes",
         "E:Emitter D1:Force D2:Force P:Particle U:Force S:Splitter M:Force",
         "E>D1 D1>D2 D2>P P>U D1>S S>M",
         {"E>P d[D1,D2] u[U]", "E>P d[D1] u[M] x[S]"},
         "E:0 D1:0 D2:0 P:0 U:0 M:1",
         {}},
        {"SplitterFedByTheEmitterMakesNoCopies",
         "E:Emitter P:Particle S:Splitter M:Force",
         "E>P E>S S>M",
         {"E>P"},
         "E:0 P:0",
         {}},
        {"UnconnectedManipulatorsAndPhysicsForces",
         "E:Emitter P:Particle E2:Emitter P2:Particle F:Force PF:PhysicsForces Mo:Model",
         "E>P E2>P2",
         {"E>P u[F] a[PF]", "E2>P2 u[F] a[PF]"},
         "E:0 P:0 E2:1 P2:1 F:0,1 PF:0,1/0 Mo:/0",
         {"Mo n[] a[PF]"}},
        {"PhysicsParametersLinkedToTheParticle",
         "E:Emitter P:Particle PP:PhysicsParams PF:PhysicsForces",
         "E>P P>PP PP>PF",
         {"E>P a[PF] pp=PP"},
         "E:0 P:0 PP:0 PF:0",
         {}},
        {"ModelAsParticleShapeThroughADeformer",
         "Mo:Model PP:PhysicsParams D:Deform E:Emitter P:Particle PF:PhysicsForces",
         "Mo>PP Mo>D D>P E>P",
         {"E>P a[PF]"},
         "Mo:/0 PP:/0 D:/0 E:0 P:0/0 PF:0/0",
         {"Mo n[PP,D] a[]"}},
        {"DiamondAboveAModelJoinsOnce",
         "Mo:Model M1:Deform M2:Deform M3:Deform",
         "Mo>M1 Mo>M2 M1>M3 M2>M3",
         {},
         "Mo:/0 M1:/0 M2:/0 M3:/0",
         {"Mo n[M1,M3,M2] a[]"}},
        {"DetachedManipulatorCutsThePath",
         "E:Emitter F:Force! P:Particle E2:Emitter P2:Particle!",
         "E>F F>P E2>P2",
         {},
         "",
         {}},
        {"DetachedSplitterReachedFromBelowMakesNoCopies",
         "P2:Particle M:Force S:Splitter! E:Emitter P:Particle",
         "E>P P>S S>M M>P2",
         {"E>P"},
         "E:0 P:0",
         {}},
        {"CycleAmongDownwardManipulators",
         "E:Emitter M1:Force M2:Force P:Particle",
         "E>M1 M1>M2 M2>M1 M2>P",
         {"E>P d[M1,M2]"},
         "E:0 M1:0 M2:0 P:0",
         {}},
        {"CycleAmongUpwardManipulators",
         "E:Emitter P:Particle U1:Force U2:Force",
         "E>P P>U1 U1>U2 U2>U1",
         {"E>P u[U1,U2]"},
         "E:0 P:0 U1:0 U2:0",
         {}},
        {"CycleBackIntoTheParticle",
         "E:Emitter P:Particle U:Force",
         "E>P P>U U>P",
         {"E>P u[U]"},
         "E:0 P:0 U:0",
         {}},
        {"CycleThroughASplitter",
         "E:Emitter P:Particle S:Splitter M:Force",
         "E>P P>S S>M M>S",
         {"E>P", "E>P u[M] x[S]"},
         "E:0 P:0 M:1",
         {}},
        {"AuxiliaryEmitterFedThroughASplitterBranch",
         "E:Emitter P1:Particle S:Splitter M:Force A:Auxilary P2:Particle",
         "E>P1 P1>S S>M M>A A>P2",
         {"E>P1", "E>P1 u[M] x[S]", "A>P2 ^1"},
         "E:0 P1:0 M:1 A:2 P2:2",
         {}},
        {"AuxiliaryEmitterFedByItsOwnParticle", "A:Auxilary P:Particle", "A>P P>A", {}, "", {}},
        {"AuxiliaryChainLoopingBack",
         "E:Emitter P1:Particle A:Auxilary P2:Particle U:Force",
         "E>P1 P1>A A>P2 P2>U U>A",
         {"E>P1", "A>P2 ^0 u[U]"},
         "E:0 P1:0 A:1 P2:1 U:1",
         {}},
        {"CycleOfTwoSplitters",
         "E:Emitter P:Particle S1:Splitter S2:Splitter",
         "E>P P>S1 S1>S2 S2>S1",
         {"E>P", "E>P x[S1]", "E>P x[S1,S2]"},
         "E:0 P:0",
         {}},
    };
    return cases;
}

class BundlingTable : public ::testing::TestWithParam<BundlingCase> {};

TEST_P(BundlingTable, GivesTheExpectedBundles) {
    const BundlingCase& c = GetParam();
    Graph g;
    MakeGraph(g, c);
    ASSERT_FALSE(HasFatalFailure());
    g.Build();
    EXPECT_EQ(DescribeNodeBundles(g.data), c.nodeBundles);
    EXPECT_EQ(DescribeAssociations(g), c.associations);
    EXPECT_EQ(DescribeModelBundles(g.data), c.modelBundles);

    // A second build of the same graph gives the same bundles in the same order.
    const auto first = DescribeNodeBundles(g.data);
    const auto firstModels = DescribeModelBundles(g.data);
    g.Build();
    EXPECT_EQ(DescribeNodeBundles(g.data), first);
    EXPECT_EQ(DescribeModelBundles(g.data), firstModels);
    EXPECT_EQ(DescribeAssociations(g), c.associations);
}

INSTANTIATE_TEST_SUITE_P(Graphs, BundlingTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BundlingCase>& info) { return info.param.name; });

// ---- The splitter's branches ----

// Each branch is walked once per build: a second apply step in the same build walks nothing.
TEST(SplitterBranches, EachBranchIsWalkedOncePerBuild) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    auto* p = g.Add(kParticle, "P");
    auto* s = g.Add<SplitterNode>(kSplitter, "S");
    auto* m1 = g.Add(kForce, "M1");
    auto* m2 = g.Add(kForce, "M2");
    Graph::Link(e, p);
    Graph::Link(p, s);
    Graph::Link(s, m1);
    Graph::Link(s, m2);
    g.Build();
    ASSERT_EQ(s->branches.size(), 2u);
    for (const SplitterProcessedLink& branch : s->branches)
        EXPECT_EQ(branch.processed, 1);

    // With the branches' joins undone, a second apply step in the same build brings none back.
    for (NodeBundle* b : g.data.nodeBundles)
        b->upwardManipulators.clear();
    m1->nodeBundles.clear();
    m2->nodeBundles.clear();
    s->BundlizeApplyData(&g.data);
    EXPECT_EQ(g.data.nodeBundles.size(), 3u);
    EXPECT_EQ(DescribeNodeBundles(g.data), (std::vector<std::string>{"E>P", "E>P x[S]", "E>P x[S]"}));
    EXPECT_TRUE(m1->nodeBundles.empty());

    // The next build starts every branch afresh.
    g.Build();
    EXPECT_EQ(DescribeNodeBundles(g.data),
              (std::vector<std::string>{"E>P", "E>P u[M1] x[S]", "E>P u[M2] x[S]"}));
}

// Two links from the splitter to one node are two branches, each with its own copies.
TEST(SplitterBranches, TwoBranchesToOneNodeEachJoinTheirOwnCopies) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    auto* p = g.Add(kParticle, "P");
    auto* s = g.Add<SplitterNode>(kSplitter, "S");
    auto* m = g.Add(kForce, "M");
    Graph::Link(e, p);
    Graph::Link(p, s);
    Graph::Link(s, m);
    Graph::Link(s, m);
    g.Build();
    EXPECT_EQ(DescribeNodeBundles(g.data),
              (std::vector<std::string>{"E>P", "E>P u[M] x[S]", "E>P u[M] x[S]"}));
    EXPECT_EQ(DescribeAssociations(g), "E:0 P:0 M:1,2");
}

// A branch through which a particle's downward walk reached the splitter is still walked: its
// manipulators act on the copies; the particle beyond them finds no emitter and has no bundle.
TEST(SplitterBranches, ABranchLeadingOnToAParticleIsStillWalked) {
    Graph g;
    auto* p2 = g.Add(kParticle, "P2");
    auto* m = g.Add(kForce, "M");
    auto* s = g.Add<SplitterNode>(kSplitter, "S");
    auto* p = g.Add(kParticle, "P");
    auto* e = g.Add(kEmitter, "E");
    Graph::Link(e, p);
    Graph::Link(p, s);
    Graph::Link(s, m);
    Graph::Link(m, p2);
    g.Build();
    EXPECT_EQ(DescribeNodeBundles(g.data), (std::vector<std::string>{"E>P", "E>P u[M] x[S]"}));
    EXPECT_EQ(DescribeAssociations(g), "M:1 P:0 E:0");
    EXPECT_EQ(s->duplicates.size(), 1u);
}

// The splitter's associations: its own list for none or itself, a branch's copies for the node the
// branch leads to, nothing for a node no branch leads to.
TEST(SplitterBranches, AssociationsFollowTheAskingNode) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    auto* p = g.Add(kParticle, "P");
    auto* s = g.Add<SplitterNode>(kSplitter, "S");
    auto* m1 = g.Add(kForce, "M1");
    auto* m2 = g.Add(kForce, "M2");
    Graph::Link(e, p);
    Graph::Link(p, s);
    Graph::Link(s, m1);
    Graph::Link(s, m2);
    g.Build();
    EXPECT_EQ(&s->BundelizeGetBundleAssociations(nullptr), &s->nodeBundles);
    EXPECT_EQ(&s->BundelizeGetBundleAssociations(s), &s->nodeBundles);
    EXPECT_EQ(&s->BundelizeGetBundleAssociations(m1), s->duplicates[0]);
    EXPECT_EQ(&s->BundelizeGetBundleAssociations(m2), s->duplicates[1]);
    EXPECT_TRUE(s->BundelizeGetBundleAssociations(e).empty());
}

// The material bundle reaches a model through the manipulator that joined it below the model.
TEST(MaterialAndModel, ModelTakesTheMaterialBundlesOfTheNodesBelowIt) {
    Graph g;
    auto* ma = g.Add(kMaterial, "Ma");
    auto* f = g.Add(kForce, "F");
    auto* mo = g.Add(kModel, "Mo");
    auto* ma2 = g.Add(kMaterial, "Ma2");
    auto* d = g.Add(kDeform, "D");
    Graph::Link(ma, f);
    Graph::Link(f, mo);
    Graph::Link(ma2, mo);
    Graph::Link(mo, d);
    g.Build();
    ASSERT_EQ(g.data.materialBundles.size(), 2u);
    ASSERT_EQ(g.data.modelBundles.size(), 1u);
    const MaterialBundle* first = g.data.materialBundles[0];
    const MaterialBundle* second = g.data.materialBundles[1];
    EXPECT_EQ(first->materialNode, ma);
    EXPECT_EQ(Names(first->nodes), "F");
    EXPECT_TRUE(second->nodes.empty());
    const ModelBundle* model = g.data.modelBundles[0];
    ASSERT_EQ(model->materialBundles.size(), 2u);
    EXPECT_EQ(model->materialBundles[0], first);
    EXPECT_EQ(model->materialBundles[1], second);
    EXPECT_EQ(Names(model->nodes), "D");
    EXPECT_EQ(ma->materialBundles.size(), 1u);
    EXPECT_EQ(ma2->materialBundles.size(), 1u);
    EXPECT_EQ(mo->modelBundles.size(), 1u);
    EXPECT_EQ(d->modelBundles.size(), 1u);
}

// ---- Helpers and the move into the global data ----

TEST(BundleHelpers, FindNodeInBundleAnswersTheNodesPlace) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    auto* p = g.Add(kParticle, "P");
    auto* d = g.Add(kForce, "D");
    auto* u = g.Add(kForce, "U");
    auto* both = g.Add(kForce, "B");
    auto* other = g.Add(kForce, "O");
    NodeBundle b;
    b.emitter = e;
    b.particle = p;
    b.downwardManipulators = {d, both};
    b.upwardManipulators = {u, both};
    const struct {
        const QuorvaleBasicNode* node;
        int place;
    } cases[] = {{e, 1}, {p, 2}, {u, 4}, {d, 3}, {both, 4}, {other, 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FindNodeInBundle(c.node, &b), c.place) << Name(c.node);
    EXPECT_EQ(FindNodeInBundle(e, nullptr), 0);
}

TEST(BundleHelpers, AddToVectorOnceKeepsOneEntry) {
    Graph g;
    auto* a = g.Add(kForce, "A");
    auto* b = g.Add(kForce, "B");
    BundleNodeList list;
    EXPECT_TRUE(AddToVectorOnce(list, a));
    EXPECT_FALSE(AddToVectorOnce(list, a));
    EXPECT_TRUE(AddToVectorOnce(list, b));
    EXPECT_EQ(Names(list), "A,B");
}

TEST(BundleHelpers, ConvertMovesTheBundlesAndDeletesTheOldOnes) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    auto* p = g.Add(kParticle, "P");
    g.Add(kModel, "Mo");
    Graph::Link(e, p);
    g.Build();
    NodeBundle* built = g.data.nodeBundles.at(0);
    ModelBundle* model = g.data.modelBundles.at(0);

    GeneralBundleData general;
    general.nodeBundles.push_back(new NodeBundle);
    general.materialBundles.push_back(new MaterialBundle);
    ConvertBundleDataToGeneralBundleData(&g.data, &general);
    EXPECT_TRUE(g.data.nodeBundles.empty());
    EXPECT_TRUE(g.data.modelBundles.empty());
    EXPECT_TRUE(g.data.materialBundles.empty());
    ASSERT_EQ(general.nodeBundles.size(), 1u);
    EXPECT_EQ(general.nodeBundles[0], built);
    ASSERT_EQ(general.modelBundles.size(), 1u);
    EXPECT_EQ(general.modelBundles[0], model);
    EXPECT_TRUE(general.materialBundles.empty());
}

// A node already visited in this build adds nothing when bundled again.
TEST(BundleHelpers, SecondBundlizeOfAVisitedNodeAddsNothing) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    auto* f = g.Add(kForce, "F");
    auto* p = g.Add(kParticle, "P");
    Graph::Link(e, f);
    Graph::Link(f, p);
    g.Build();
    const auto before = DescribeNodeBundles(g.data);
    const std::string associations = DescribeAssociations(g);
    p->Bundlize(nullptr, &g.data, false);
    f->Bundlize(nullptr, &g.data, false);
    e->Bundlize(nullptr, &g.data, false);
    EXPECT_EQ(DescribeNodeBundles(g.data), before);
    EXPECT_EQ(DescribeAssociations(g), associations);
}

// A long chain of manipulators is walked without trouble and keeps its order.
TEST(BundleHelpers, LongManipulatorChainKeepsItsOrder) {
    Graph g;
    auto* e = g.Add(kEmitter, "E");
    QuorvaleBasicNode* last = e;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "M" + std::to_string(i);
        auto* m = g.Add(kForce, name);
        Graph::Link(last, m);
        // Every manipulator also links back to the one before it: a cycle at each step.
        if (last != e)
            Graph::Link(m, last);
        last = m;
        expected += (expected.empty() ? "" : ",") + name;
    }
    auto* p = g.Add(kParticle, "P");
    Graph::Link(last, p);
    g.Build();
    EXPECT_EQ(DescribeNodeBundles(g.data), (std::vector<std::string>{"E>P d[" + expected + "]"}));
}

} // namespace
