#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_set>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "framework/memory/MemManagedVector.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

class QuorvaleBasicNode;
class QuorvaleNodePresetHadler;
class TreeHouse;
class LinkData;
class MeshAssociationData;

class GeneralBundle;
class NodeBundle;
class ModelBundle;
class MaterialBundle;

// Lists of bundles and nodes that bundling fills. None of them owns what it points to, except the
// three lists of BundleData and GeneralBundleData.
using GeneralBundleList = MemManagedVector<GeneralBundle*>;
using NodeBundleList = MemManagedVector<NodeBundle*>;
using ModelBundleList = MemManagedVector<ModelBundle*>;
using MaterialBundleList = MemManagedVector<MaterialBundle*>;
using BundleNodeList = MemManagedVector<QuorvaleBasicNode*>;

enum KM_BundleKind : std::int32_t {
    KM_NodeBundleKind = 0,
    KM_ModelBundleKind = 1,
    KM_MaterialBundleKind = 2
};

// A group of nodes that the simulation and the renderers work on as one.
class GeneralBundle : public GR_MemManagedClass {
public:
    explicit GeneralBundle(std::int32_t bundleKind) noexcept : kind(bundleKind) {}
    virtual ~GeneralBundle() = default;

    std::int32_t kind;
    QuorvaleBasicNode* physicsParamsNode = nullptr; // the physics-parameters node that applies
    BundleNodeList nodeArray;                       // physics-forces nodes that apply
};

// One particle system: an emitter (or auxiliary emitter) feeding one particle node.
class NodeBundle : public GeneralBundle {
public:
    NodeBundle() noexcept : GeneralBundle(KM_NodeBundleKind) {}

    QuorvaleBasicNode* emitter = nullptr;
    QuorvaleBasicNode* particle = nullptr;
    NodeBundle* parentBundle = nullptr;  // for an auxiliary emitter: the bundle that feeds it
    BundleNodeList downwardManipulators; // between emitter and particle, nearest the emitter first
    BundleNodeList upwardManipulators;   // after the particle, nearest the particle first
    BundleNodeList dataNodes;            // splitters and other data nodes that apply
};

// One mesh texture of a model with the material bundle that serves it (filled by the model kind).
struct MeshTextureInfo {
    MeshAssociationData* association = nullptr;
    MaterialBundle* materialBundle = nullptr;
    std::uint8_t defaultValues = 0;
};

class ModelBundle : public GeneralBundle {
public:
    ModelBundle() noexcept : GeneralBundle(KM_ModelBundleKind) {}

    QuorvaleBasicNode* modelNode = nullptr;
    MaterialBundleList materialBundles;
    MemManagedVector<MeshTextureInfo> textureAssignments;
    BundleNodeList nodes;
};

class MaterialBundle : public GeneralBundle {
public:
    MaterialBundle() noexcept : GeneralBundle(KM_MaterialBundleKind) {}

    QuorvaleBasicNode* materialNode = nullptr;
    BundleNodeList nodes;
};

// The output of one build; owns its bundles and deletes them when destroyed.
class BundleData : public GR_MemManagedClass {
public:
    BundleData() = default;
    BundleData(const BundleData&) = delete;
    BundleData& operator=(const BundleData&) = delete;
    virtual ~BundleData();

    // Deletes every bundle and empties the lists.
    void Clear();

    NodeBundleList nodeBundles;
    MaterialBundleList materialBundles;
    ModelBundleList modelBundles;
};

// The bundles kept in an instance's global data between saves and loads; owns its bundles.
class GeneralBundleData : public GR_MemManagedClass {
public:
    GeneralBundleData() = default;
    GeneralBundleData(const GeneralBundleData&) = delete;
    GeneralBundleData& operator=(const GeneralBundleData&) = delete;
    virtual ~GeneralBundleData();

    void Clear();

    NodeBundleList nodeBundles;
    ModelBundleList modelBundles;
    MaterialBundleList materialBundles;
};

// The nodes one downward or upward walk has entered. A node is entered at most once per walk, so a
// cycle of links (the editor allows any link) ends the walk instead of recursing without end. Whoever
// starts a walk owns its set; the steps pass it on unchanged.
struct BundleWalk {
    // True the first time the node is seen in this walk.
    bool Enter(const QuorvaleBasicNode* node) { return entered.insert(node).second; }
    std::unordered_set<const QuorvaleBasicNode*> entered;
};

// One output link of a splitter and whether a walk has already gone down it.
struct SplitterProcessedLink {
    LinkData* link = nullptr;
    std::uint8_t processed = 0;
};

// ---- Builder ----

// Builds every bundle of the graph into `data` (emptied first): material bundles, model bundles, node
// bundles; then data nodes, unconnected manipulators, models used as particle shapes, post steps.
void BundlizeNodes(TreeHouse* tree, BundleData* data);
// The name the save and load paths use for the same build.
inline void BuildNodeBundles(TreeHouse* tree, BundleData* data) {
    BundlizeNodes(tree, data);
}
// Moves the bundles of `data` into `general` (whose old bundles are deleted); `data` ends empty.
void ConvertBundleDataToGeneralBundleData(BundleData* data, GeneralBundleData* general);

// ---- Helpers ----

// 1 emitter, 2 particle, 4 upward manipulator, 3 downward manipulator, 0 none (tested in this order).
int FindNodeInBundle(const QuorvaleBasicNode* node, const NodeBundle* bundle);

template <class T> bool AddToVectorOnce(MemManagedVector<T*>& list, T* item) {
    for (T* p : list)
        if (p == item)
            return false;
    list.push_back(item);
    return true;
}

// Nodes at the far end of the links of the node's input (output) connectors, in connector and then
// link order; a node appears as often as it is linked.
void BundlizeInputNeighbours(QuorvaleBasicNode* node, BundleNodeList& out);
void BundlizeOutputNeighbours(QuorvaleBasicNode* node, BundleNodeList& out);
// True when some link of the node leads to a node whose type code is one of `types`.
bool BundlizeLinksLeadToType(QuorvaleBasicNode* node, std::initializer_list<std::int32_t> types);

// Starts the downward (upward) step at `origin` with a walk of its own.
void BundlizeWalkDownwards(QuorvaleBasicNode* origin, BundleData* data, GeneralBundleList* out);
void BundlizeWalkUpwards(QuorvaleBasicNode* origin, const GeneralBundleList& bundles);

// Copies of `bundles` for one splitter branch, each cut at the node that feeds the splitter.
void DuplicateBundles(const NodeBundleList& bundles, const BundleNodeList& feedingNodes, NodeBundleList* out);
// Makes sure that every particle system feeding `node` through its inputs is bundled.
void BundlizeDownwardSeeds(QuorvaleBasicNode* node, BundleData* data);

// ---- Overrides of the node kinds ----
// The kinds' bundling overrides call these:
//   ManipulatorNodeData  BundlizeAddSelf -> BundlizeManipulatorAddSelf; BundlizeManipulatorSubKind
//   physics forces       BundlizeAddSelf -> BundlizePhysicsForcesAddSelf
//   physics parameters   BundlizeAddSelf -> BundlizePhysicsParamsAddSelf
//   DataNode             BundlizeAddSelf -> BundlizeDataNodeAddSelf
//   emitter              BundlizeHandleNewBundle -> BundlizeEmitterHandleNewBundle
//   auxiliary emitter    BundlizeHandleNewBundle -> BundlizeAuxilaryHandleNewBundle
//   particle             Bundlize -> BundlizeParticle; BundlizeCreateBundle -> BundlizeParticleCreateBundle;
//                        BundelizeCheckSpecialAssociation -> BundlizeParticleCheckSpecialAssociation;
//                        bottom termination: type 4 or 6; top termination: type 6; bottom (top)
//                        legitimacy: !BundelizeCheckSpecialAssociation(node, false (true)) && type 2
//   splitter             SplitterBundling over its two lists (see there)

// Manipulators: the base join, then the manipulator lists of a node bundle.
void BundlizeManipulatorAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle, bool downward);
// Physics forces: into the node array of node and model bundles; never into a material bundle.
void BundlizePhysicsForcesAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle);
// Physics parameters: the base join; a node linked to a particle, auxiliary emitter or model becomes
// the bundle's physics-parameters node.
void BundlizePhysicsParamsAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle, bool downward);
// Data nodes: into the node bundle's data nodes; the node's own lists do not change.
void BundlizeDataNodeAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle);

// ---- Particle, emitter and auxiliary emitter overrides ----

void BundlizeParticle(QuorvaleBasicNode* particle, BundleData* data);
// A node bundle {this particle, emitter, no parent}, appended to the data and to `out`.
NodeBundle* BundlizeParticleCreateBundle(QuorvaleBasicNode* particle, QuorvaleBasicNode* emitter,
                                         BundleData* data, GeneralBundleList* out);
bool BundlizeParticleCheckSpecialAssociation(QuorvaleBasicNode* particle, QuorvaleBasicNode* reached);
void BundlizeEmitterHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* emitter, BundleData* data,
                                    GeneralBundleList* out);
void BundlizeAuxilaryHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* auxilary, BundleData* data,
                                     GeneralBundleList* out);

// ---- Material and model ----
// The material kind: Bundlize -> BundlizeMaterial; BundlizeCreateBundle -> BundlizeMaterialCreateBundle;
// BundlizeAddSelf -> BundlizeMaterialAddSelf; top legitimacy: type 2.
// The model kind: Bundlize -> BundlizeModel; BundlizeCreateBundle -> BundlizeModelCreateBundle;
// BundlizeAddSelf -> BundlizeModelAddSelf; BundelizeCheckSpecialAssociation ->
// BundlizeModelCheckSpecialAssociation; both legitimacy checks:
// !BundelizeCheckSpecialAssociation(node, false) && type 2. Its texture assignments are its own.

// One material bundle, joined by the material and by the manipulators above it.
void BundlizeMaterial(QuorvaleBasicNode* material, BundleData* data);
MaterialBundle* BundlizeMaterialCreateBundle(QuorvaleBasicNode* material, BundleData* data);
void BundlizeMaterialAddSelf(QuorvaleBasicNode* material, GeneralBundle* bundle);
// One model bundle; the walk below gathers material bundles, the walk above the manipulators.
void BundlizeModel(QuorvaleBasicNode* model, BundleData* data);
ModelBundle* BundlizeModelCreateBundle(QuorvaleBasicNode* model, BundleData* data);
void BundlizeModelAddSelf(QuorvaleBasicNode* model, GeneralBundle* bundle);
// Appends the reached node's material bundles to each of the model's bundles; true when it has any.
bool BundlizeModelCheckSpecialAssociation(QuorvaleBasicNode* model, QuorvaleBasicNode* reached);

// ---- Splitter ----

// The splitter's bundling steps. The splitter node owns the two lists (and frees them with FreeLists
// when destroyed); this object works on them for one call. The splitter's overrides:
//   BundlizePreOps      DataNode's, then PreOps        BundlizeApplyData  ApplyData
//   BundlizeDownwards   Downwards                      Bundlize           Bundlize(caller, data)
//   BundelizeGetBundleAssociations  GetBundleAssociations
//   checks: bottom termination type 4 or 6, top termination type 6, both legitimacy checks type 2
// A branch is walked once per build, with the copies made for that branch, and a walk that comes
// back into the splitter ends there.
class SplitterBundling {
public:
    SplitterBundling(QuorvaleBasicNode* splitter, MemManagedVector<NodeBundleList*>& duplicates,
                     MemManagedVector<SplitterProcessedLink>& branches) noexcept
        : splitter_(splitter), duplicates_(duplicates), branches_(branches) {}

    // After the base clearing: drops the duplicate lists (not the copies) and lists the branches anew.
    void PreOps();
    void ApplyData(BundleData* data);
    void CreateDuplicates(BundleData* data);
    void Downwards(BundleData* data);
    void Bundlize(QuorvaleBasicNode* caller, BundleData* data);
    // The copies of the branch that leads to `asking`; the splitter's own list for none or itself.
    const NodeBundleList& GetBundleAssociations(const QuorvaleBasicNode* asking) const;

    // Frees the duplicate lists (the copies belong to the bundle data) and empties both lists.
    static void FreeLists(MemManagedVector<NodeBundleList*>& duplicates,
                          MemManagedVector<SplitterProcessedLink>& branches);

private:
    int BranchOf(const QuorvaleBasicNode* node) const;

    QuorvaleBasicNode* splitter_;
    MemManagedVector<NodeBundleList*>& duplicates_;
    MemManagedVector<SplitterProcessedLink>& branches_;
};

// ---- The node base with the bundling operations ----

// A graph node that takes part in bundling: the walks' operations, which each kind may override, the
// three lists of the bundles the node has joined (not owned) and the visited flag (not saved). The
// operations run on the caller's thread while nothing else changes the graph. Defined in
// NodeBundlize.cpp.
class QuorvaleBasicNode : public BasicNodeData {
public:
    explicit QuorvaleBasicNode(GR_UIGlobalData* globalData = nullptr) : BasicNodeData(globalData) {}
    ~QuorvaleBasicNode() override = default;

    // Generic spread: marks the node and bundles its input neighbours, and unless `inputsOnly` is
    // set also its other neighbours. Kinds that start bundles override it.
    virtual void Bundlize(QuorvaleBasicNode* caller, BundleData* data, bool inputsOnly);
    // Clears the visited flag and the three association lists before a build. A node with a
    // simulation record also empties the record's extra-parameter entries in its override.
    virtual void BundlizePreOps();
    // Toward the emitters: bundles made at the end of the walk come back in `out` and every node of
    // the path joins them, the one nearest the emitter first.
    virtual void BundlizeDownwards(QuorvaleBasicNode* caller, QuorvaleBasicNode* origin, BundleData* data,
                                   GeneralBundleList* out, BundleWalk& walk);
    // Away from the origin: every admitted node joins `bundles`.
    virtual void BundlizeUpwards(QuorvaleBasicNode* caller, QuorvaleBasicNode* origin,
                                 const GeneralBundleList& bundles, BundleWalk& walk);
    virtual bool BundlizeMatchBundle(const QuorvaleBasicNode* emitter, const NodeBundle* parent,
                                     const NodeBundle* bundle) const;
    virtual bool BundlizeFindMatchingBundle(QuorvaleBasicNode* particle, const QuorvaleBasicNode* emitter,
                                            const NodeBundle* parent, const NodeBundleList& list) const;
    virtual void BundlizeHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* reached,
                                         BundleData* data, GeneralBundleList* out);
    // Makes the node's bundle, appends it to its list in `data` and to `out` (when given).
    virtual GeneralBundle* BundlizeCreateBundle(QuorvaleBasicNode* emitter, BundleData* data,
                                                GeneralBundleList* out);
    virtual bool BundlizeBottomTerminationCheck(QuorvaleBasicNode* reached);
    virtual bool BundlizeTopTerminationCheck(QuorvaleBasicNode* reached);
    virtual bool BundlizeBottomLegitimacyCheck(QuorvaleBasicNode* reached);
    virtual bool BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached);
    virtual void BundlizeAddSelf(GeneralBundle* bundle, bool downward);
    virtual void BundelizeAddBundle(GeneralBundle* bundle, GeneralBundleList* list);
    virtual void BundelizeAddNodeToArray(QuorvaleBasicNode* node, BundleNodeList* list);
    virtual const NodeBundleList& BundelizeGetBundleAssociations(const QuorvaleBasicNode* asking);
    virtual MaterialBundleList& BundelizeGetAssociations() { return materialBundles; }
    virtual ModelBundleList& BundelizeGetSpecialAssociations() { return modelBundles; }
    virtual bool BundelizeCheckSpecialAssociation(QuorvaleBasicNode* reached, bool flag);
    virtual void BundlizePostOps() {}
    // Data nodes: the builder's step after every particle system exists. Nothing in the base.
    virtual void BundlizeApplyData(BundleData*) {}
    // Manipulators answer their sub-kind (10 physics forces); 0 for every other node.
    virtual std::int32_t BundlizeManipulatorSubKind() const { return 0; }
    // The kind's preset handler for a controls effect; none in the base. The caller deletes it.
    virtual QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH, const SPBasicSuite*) {
        return nullptr;
    }

    NodeBundleList nodeBundles;         // node bundles the node has joined
    MaterialBundleList materialBundles; // material bundles the node has joined
    ModelBundleList modelBundles;       // model bundles the node has joined
    std::uint8_t bundleVisited = 0;
};
