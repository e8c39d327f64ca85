// The bundling operations of the node base: the generic spread, the downward and upward steps, the
// checks and the joins that the node kinds inherit.

#include "Quorvale_panel/AE/core/NodeBundle.h"

// The visited flag is set before the spread, so cycles end and later calls in the same build
// return at once. `inputsOnly` limits this node alone, since the neighbours are called with false.
// A node first visited with it set does not spread to its outputs in that build.
void QuorvaleBasicNode::Bundlize(QuorvaleBasicNode*, BundleData* data, bool inputsOnly) {
    if (bundleVisited != 0)
        return;
    bundleVisited = 1;
    BundleNodeList neighbours;
    BundlizeInputNeighbours(this, neighbours);
    for (QuorvaleBasicNode* n : neighbours)
        n->Bundlize(this, data, false);
    if (inputsOnly)
        return;
    // Refills the same list, which is possible only because the loop over the inputs has finished.
    BundlizeOutputNeighbours(this, neighbours);
    for (QuorvaleBasicNode* n : neighbours)
        n->Bundlize(this, data, false);
}

// Only forgets the bundles; BundleData deletes them.
void QuorvaleBasicNode::BundlizePreOps() {
    bundleVisited = 0;
    nodeBundles.clear();
    materialBundles.clear();
    modelBundles.clear();
}

void QuorvaleBasicNode::BundlizeDownwards(QuorvaleBasicNode*, QuorvaleBasicNode* origin, BundleData* data,
                                          GeneralBundleList* out, BundleWalk& walk) {
    // A detached node neither joins nor lets the walk through. A node reached over a second path
    // returns no bundles there, so only the first path brings them back.
    if (detached || !walk.Enter(this))
        return;

    // The end of the walk makes the bundles; a node that may not join stops it.
    if (this != origin) {
        // The origin decides whether the walk ends, but the reached node's own override makes the
        // bundles.
        if (origin->BundlizeBottomTerminationCheck(this)) {
            BundlizeHandleNewBundle(origin, this, data, out);
            return;
        }
        // More than a test for some origins: the particle and model kinds collect the bundles of
        // the reached node in this check, even when they then refuse it.
        if (!origin->BundlizeBottomLegitimacyCheck(this))
            return;
    }

    // Walk on below; join what comes back, nearest the emitter first.
    BundleNodeList inputs;
    BundlizeInputNeighbours(this, inputs);
    for (QuorvaleBasicNode* n : inputs) {
        GeneralBundleList found;
        // Joining waits for the recursion to return, which gives the order. For emitter, M1, M2,
        // particle, the emitter's bundle comes back to M1 first, then M2, then the particle as
        // origin, so the downward manipulators read M1, M2.
        n->BundlizeDownwards(this, origin, data, &found, walk);
        for (GeneralBundle* b : found) {
            BundlizeAddSelf(b, true);
            BundelizeAddBundle(b, out);
        }
    }
}

// Nodes join on the way out, before their outputs are visited, so along a path the one nearest the
// origin joins first. The origin itself is skipped and must have joined beforehand.
void QuorvaleBasicNode::BundlizeUpwards(QuorvaleBasicNode*, QuorvaleBasicNode* origin,
                                        const GeneralBundleList& bundles, BundleWalk& walk) {
    if (detached || !walk.Enter(this))
        return;
    if (this != origin) {
        // Either answer ends this path without a join; other paths go on.
        if (origin->BundlizeTopTerminationCheck(this) || !origin->BundlizeTopLegitimacyCheck(this))
            return;
        for (GeneralBundle* b : bundles)
            BundlizeAddSelf(b, false);
    }
    BundleNodeList outputs;
    BundlizeOutputNeighbours(this, outputs);
    for (QuorvaleBasicNode* n : outputs)
        n->BundlizeUpwards(this, origin, bundles, walk);
}

// The parent is part of the identity: the same particle and auxiliary emitter form separate
// bundles for two different feeding bundles.
bool QuorvaleBasicNode::BundlizeMatchBundle(const QuorvaleBasicNode* emitter, const NodeBundle* parent,
                                            const NodeBundle* bundle) const {
    return bundle != nullptr && bundle->particle == this && bundle->emitter == emitter &&
           bundle->parentBundle == parent;
}

// The comparison goes through the particle's virtual match, so a kind can change what counts as
// the same system.
bool QuorvaleBasicNode::BundlizeFindMatchingBundle(QuorvaleBasicNode* particle,
                                                   const QuorvaleBasicNode* emitter, const NodeBundle* parent,
                                                   const NodeBundleList& list) const {
    for (const NodeBundle* b : list)
        if (particle->BundlizeMatchBundle(emitter, parent, b))
            return true;
    return false;
}

// In the base, a walk that ends at this node brings back no bundles.
void QuorvaleBasicNode::BundlizeHandleNewBundle(QuorvaleBasicNode*, QuorvaleBasicNode*, BundleData*,
                                                GeneralBundleList*) {}

// Callers must expect null: BundlizeMaterial and BundlizeModel stop on it, and the base join
// ignores it.
GeneralBundle* QuorvaleBasicNode::BundlizeCreateBundle(QuorvaleBasicNode*, BundleData*, GeneralBundleList*) {
    return nullptr;
}

// With the four default checks nothing ends a walk early and every reached node may join, so only
// detached nodes, nodes already entered and the ends of the links stop it.
bool QuorvaleBasicNode::BundlizeBottomTerminationCheck(QuorvaleBasicNode*) {
    return false;
}
bool QuorvaleBasicNode::BundlizeTopTerminationCheck(QuorvaleBasicNode*) {
    return false;
}
bool QuorvaleBasicNode::BundlizeBottomLegitimacyCheck(QuorvaleBasicNode*) {
    return true;
}
bool QuorvaleBasicNode::BundlizeTopLegitimacyCheck(QuorvaleBasicNode*) {
    return true;
}

// Records the bundle on the node and, for model and material bundles, the node on the bundle. A
// node bundle gets no entry here; its manipulator and data lists are filled by the overrides. The
// casts rely on `kind`, which each bundle constructor sets.
void QuorvaleBasicNode::BundlizeAddSelf(GeneralBundle* bundle, bool) {
    if (bundle == nullptr)
        return;
    switch (bundle->kind) {
    case KM_NodeBundleKind:
        AddToVectorOnce(nodeBundles, static_cast<NodeBundle*>(bundle));
        break;
    case KM_ModelBundleKind: {
        auto* model = static_cast<ModelBundle*>(bundle);
        model->nodes.push_back(this);
        AddToVectorOnce(modelBundles, model);
        break;
    }
    case KM_MaterialBundleKind: {
        auto* material = static_cast<MaterialBundle*>(bundle);
        material->nodes.push_back(this);
        AddToVectorOnce(materialBundles, material);
        break;
    }
    default:
        break;
    }
}

// Without a list the bundle is just not reported upwards; the bundle data still owns it.
void QuorvaleBasicNode::BundelizeAddBundle(GeneralBundle* bundle, GeneralBundleList* list) {
    if (list != nullptr)
        AddToVectorOnce(*list, bundle);
}

void QuorvaleBasicNode::BundelizeAddNodeToArray(QuorvaleBasicNode* node, BundleNodeList* list) {
    if (list != nullptr)
        AddToVectorOnce(*list, node);
}

// The asking node makes no difference here, unlike in a splitter. The result is the live list, so
// a caller that may cause new joins while looping should copy it.
const NodeBundleList& QuorvaleBasicNode::BundelizeGetBundleAssociations(const QuorvaleBasicNode*) {
    return nodeBundles;
}

// False means that the reached node supplies nothing special, which leaves the decision to the
// type test in the legitimacy checks.
bool QuorvaleBasicNode::BundelizeCheckSpecialAssociation(QuorvaleBasicNode*, bool) {
    return false;
}

// ---- Walk starters ----

void BundlizeWalkDownwards(QuorvaleBasicNode* origin, BundleData* data, GeneralBundleList* out) {
    BundleWalk walk;
    origin->BundlizeDownwards(origin, origin, data, out, walk);
}

void BundlizeWalkUpwards(QuorvaleBasicNode* origin, const GeneralBundleList& bundles) {
    // A set of its own, so nodes entered on the way down can be entered again on the way up.
    BundleWalk walk;
    origin->BundlizeUpwards(origin, origin, bundles, walk);
}

// ---- Particle, emitter and auxiliary emitter ----

void BundlizeParticle(QuorvaleBasicNode* particle, BundleData* data) {
    if (particle->bundleVisited != 0)
        return;
    // Set before the walks because an auxiliary emitter below bundles the particles that feed it,
    // which can lead back to this one.
    particle->bundleVisited = 1;
    GeneralBundleList made;
    // The downward walk has to finish first: its result is the list of bundles that the nodes
    // above then join.
    BundlizeWalkDownwards(particle, data, &made);
    BundlizeWalkUpwards(particle, made);
}

NodeBundle* BundlizeParticleCreateBundle(QuorvaleBasicNode* particle, QuorvaleBasicNode* emitter,
                                         BundleData* data, GeneralBundleList* out) {
    auto* bundle = new NodeBundle;
    bundle->particle = particle;
    bundle->emitter = emitter;
    // From here on the data owns the bundle, whether or not `out` is given.
    data->nodeBundles.push_back(bundle);
    if (out != nullptr)
        out->push_back(bundle);
    return bundle;
}

// True tells the legitimacy checks to refuse the reached node, after its model bundles have been
// taken over. What counts is that the node holds model bundles, not its type code.
bool BundlizeParticleCheckSpecialAssociation(QuorvaleBasicNode* particle, QuorvaleBasicNode* reached) {
    if (reached == nullptr)
        return false;
    // Copied first: the reached node may be the particle itself.
    const ModelBundleList models = reached->BundelizeGetSpecialAssociations();
    if (models.empty())
        return false;
    for (ModelBundle* m : models)
        AddToVectorOnce(particle->BundelizeGetSpecialAssociations(), m);
    return true;
}

void BundlizeEmitterHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* emitter, BundleData* data,
                                    GeneralBundleList* out) {
    // When the system already exists nothing goes into `out`, so the nodes on this path do not
    // join it again from here.
    if (origin->BundlizeFindMatchingBundle(origin, emitter, nullptr, data->nodeBundles))
        return;
    GeneralBundle* bundle = origin->BundlizeCreateBundle(emitter, data, out);
    // The qualified call skips the emitter's override and only records the bundle in the emitter's
    // own list; a null bundle is ignored.
    emitter->QuorvaleBasicNode::BundlizeAddSelf(bundle, false);
}

void BundlizeAuxilaryHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* auxilary, BundleData* data,
                                     GeneralBundleList* out) {
    // The particle systems that feed the auxiliary emitter first.
    auxilary->Bundlize(auxilary, data, true);

    // One bundle per feeding bundle, with that bundle as parent.
    BundleNodeList inputs;
    // Read after the call above, since the feeding nodes join their bundles during it.
    BundlizeInputNeighbours(auxilary, inputs);
    for (QuorvaleBasicNode* n : inputs) {
        // Held by value because the join below extends the auxiliary emitter's list, which is the
        // very list being read if that node is linked to itself.
        const NodeBundleList feeding = n->BundelizeGetBundleAssociations(auxilary);
        for (NodeBundle* parent : feeding) {
            if (origin->BundlizeFindMatchingBundle(origin, auxilary, parent, data->nodeBundles))
                continue;
            GeneralBundle* made = origin->BundlizeCreateBundle(auxilary, data, out);
            if (made == nullptr || made->kind != KM_NodeBundleKind)
                continue;
            // Must be set before the next search for a match, which compares parents. Feeding
            // bundles A and B give two bundles, while a second link that brings A again finds the
            // first one and is skipped.
            static_cast<NodeBundle*>(made)->parentBundle = parent;
            auxilary->QuorvaleBasicNode::BundlizeAddSelf(made, false);
        }
    }
}

// ---- Joins of the node families ----

void BundlizeManipulatorAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle, bool downward) {
    node->QuorvaleBasicNode::BundlizeAddSelf(bundle, downward);
    if (bundle == nullptr || bundle->kind != KM_NodeBundleKind)
        return;
    auto* nb = static_cast<NodeBundle*>(bundle);
    // New entries go to the end, so the order of the walk's calls becomes the order of the
    // manipulators. The builder's joins for unconnected manipulators pass false and land in the
    // upward list.
    AddToVectorOnce(downward ? nb->downwardManipulators : nb->upwardManipulators, node);
}

// Does not use the base join, so a force appears in a model bundle's nodeArray but not in its
// `nodes`.
void BundlizePhysicsForcesAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle) {
    if (bundle == nullptr || bundle->kind == KM_MaterialBundleKind)
        return;
    AddToVectorOnce(bundle->nodeArray, node);
    if (bundle->kind == KM_NodeBundleKind)
        AddToVectorOnce(node->nodeBundles, static_cast<NodeBundle*>(bundle));
    else if (bundle->kind == KM_ModelBundleKind)
        AddToVectorOnce(node->modelBundles, static_cast<ModelBundle*>(bundle));
}

void BundlizePhysicsParamsAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle, bool downward) {
    node->QuorvaleBasicNode::BundlizeAddSelf(bundle, downward);
    if (bundle == nullptr || bundle->kind == KM_MaterialBundleKind)
        return;
    // Only direct links count. A node linked just to a manipulator joins but does not become the
    // parameters node. If several qualify, the last to join replaces the earlier ones.
    if (BundlizeLinksLeadToType(node, {5, 6, 8}))
        bundle->physicsParamsNode = node;
}

void BundlizeDataNodeAddSelf(QuorvaleBasicNode* node, GeneralBundle* bundle) {
    if (bundle != nullptr && bundle->kind == KM_NodeBundleKind)
        AddToVectorOnce(static_cast<NodeBundle*>(bundle)->dataNodes, node);
}

// ---- Material and model ----

MaterialBundle* BundlizeMaterialCreateBundle(QuorvaleBasicNode* material, BundleData* data) {
    auto* bundle = new MaterialBundle;
    bundle->materialNode = material;
    data->materialBundles.push_back(bundle);
    return bundle;
}

// Leaves the bundle's `nodes` alone, unlike the base join; the bundle already names its material
// in materialNode.
void BundlizeMaterialAddSelf(QuorvaleBasicNode* material, GeneralBundle* bundle) {
    if (bundle != nullptr && bundle->kind == KM_MaterialBundleKind)
        AddToVectorOnce(material->materialBundles, static_cast<MaterialBundle*>(bundle));
}

void BundlizeMaterial(QuorvaleBasicNode* material, BundleData* data) {
    if (material->bundleVisited != 0)
        return;
    material->bundleVisited = 1;
    GeneralBundleList mine;
    mine.push_back(material->BundlizeCreateBundle(nullptr, data, nullptr));
    if (mine[0] == nullptr)
        return;
    // The upward walk skips its origin, so the material has to join by itself. Models later find
    // the bundle through this entry.
    material->BundlizeAddSelf(mine[0], false);
    BundlizeWalkUpwards(material, mine);
}

ModelBundle* BundlizeModelCreateBundle(QuorvaleBasicNode* model, BundleData* data) {
    auto* bundle = new ModelBundle;
    bundle->modelNode = model;
    data->modelBundles.push_back(bundle);
    return bundle;
}

void BundlizeModelAddSelf(QuorvaleBasicNode* model, GeneralBundle* bundle) {
    if (bundle != nullptr && bundle->kind == KM_ModelBundleKind)
        AddToVectorOnce(model->modelBundles, static_cast<ModelBundle*>(bundle));
}

void BundlizeModel(QuorvaleBasicNode* model, BundleData* data) {
    if (model->bundleVisited != 0)
        return;
    model->bundleVisited = 1;
    GeneralBundleList mine;
    mine.push_back(model->BundlizeCreateBundle(nullptr, data, nullptr));
    if (mine[0] == nullptr)
        return;
    // Must come before both walks: their checks add the materials they find to the bundles in the
    // model's own list, and with that list empty the materials would go nowhere.
    model->BundlizeAddSelf(mine[0], false);
    GeneralBundleList below;
    // Run for what the checks collect on the way; `below` is not read afterwards.
    BundlizeWalkDownwards(model, data, &below);
    BundlizeWalkUpwards(model, mine);
}

// A reached node without material bundles gives false, so the type test decides whether it may
// join. One that has them gives true and is refused as a member, its materials having been added
// once to each of the model's bundles.
bool BundlizeModelCheckSpecialAssociation(QuorvaleBasicNode* model, QuorvaleBasicNode* reached) {
    if (reached == nullptr)
        return false;
    const MaterialBundleList materials = reached->BundelizeGetAssociations();
    if (materials.empty())
        return false;
    for (ModelBundle* own : model->BundelizeGetSpecialAssociations())
        for (MaterialBundle* m : materials)
            AddToVectorOnce(own->materialBundles, m);
    return true;
}
