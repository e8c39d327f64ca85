// Bundle records, the builder that bundles a whole graph, and the splitter's duplication.

#include "Quorvale_panel/AE/core/NodeBundle.h"

#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"

namespace {

// Works only on lists that own their items and name each item once, since every entry is deleted;
// a null entry does no harm.
template <class T> void DeleteAll(MemManagedVector<T*>& list) {
    for (T* item : list)
        delete item;
    list.clear();
}

// Gives null for an open link and for a far node outside the QuorvaleBasicNode family, so a caller
// must test the result before using it as a node.
QuorvaleBasicNode* FarNode(const LinkData* link) {
    if (link == nullptr || link->target == nullptr)
        return nullptr;
    return dynamic_cast<QuorvaleBasicNode*>(link->target->ParentNode());
}

// Empties `out` before filling it, so a caller may reuse one list for inputs and outputs, but not
// while still looping over it.
void Neighbours(QuorvaleBasicNode* node, bool inputs, BundleNodeList& out) {
    out.clear();
    for (const ConnectorData* c : node->connectors) {
        if (c == nullptr || (c->type == KM_ConnectorInput) != inputs)
            continue;
        for (const LinkData* link : c->links)
            if (QuorvaleBasicNode* far = FarNode(link))
                out.push_back(far);
    }
}

// Counts a link even where FarNode would give null for it, so a manipulator with nothing but an
// open link still passes as connected in the builder.
bool HasAnyLink(const QuorvaleBasicNode* node) {
    for (const ConnectorData* c : node->connectors)
        if (c != nullptr && !c->links.empty())
            return true;
    return false;
}

// The upward walk takes general bundles, and a vector of NodeBundle* does not convert to a vector
// of GeneralBundle*, so the pointers are copied one by one. Ownership does not move.
void ToGeneralList(const NodeBundleList& from, GeneralBundleList& to) {
    to.clear();
    for (NodeBundle* b : from)
        to.push_back(b);
}

// Searches the input side depth first and stops each path at a type 5 node, which bundles itself.
// With a type 5 node feeding a manipulator that feeds `node`, the manipulator is entered and
// passed through, then the type 5 node is bundled. The walk set ends cycles among the nodes passed
// through; type 5 nodes are not entered in it and rely on their own visited flag.
void SeedsThrough(QuorvaleBasicNode* node, QuorvaleBasicNode* caller, BundleData* data, BundleWalk& walk) {
    BundleNodeList inputs;
    BundlizeInputNeighbours(node, inputs);
    for (QuorvaleBasicNode* n : inputs) {
        if (n->typeCode == 5)
            n->Bundlize(caller, data, false);
        else if (walk.Enter(n))
            SeedsThrough(n, caller, data, walk);
    }
}

} // namespace

// ---- Records ----

BundleData::~BundleData() {
    Clear();
}

// Bundles refer to each other through parentBundle and materialBundles, but their destructors do
// not follow these pointers, so the order of deletion is free. Graph nodes still hold pointers to
// the deleted bundles until BundlizePreOps clears their lists, so those lists must not be read in
// between.
void BundleData::Clear() {
    DeleteAll(nodeBundles);
    DeleteAll(materialBundles);
    DeleteAll(modelBundles);
}

GeneralBundleData::~GeneralBundleData() {
    Clear();
}

void GeneralBundleData::Clear() {
    DeleteAll(nodeBundles);
    DeleteAll(modelBundles);
    DeleteAll(materialBundles);
}

// ---- Helpers ----

int FindNodeInBundle(const QuorvaleBasicNode* node, const NodeBundle* bundle) {
    if (node == nullptr || bundle == nullptr)
        return 0;
    if (bundle->emitter == node)
        return 1;
    if (bundle->particle == node)
        return 2;
    for (const QuorvaleBasicNode* m : bundle->upwardManipulators)
        if (m == node)
            return 4;
    for (const QuorvaleBasicNode* m : bundle->downwardManipulators)
        if (m == node)
            return 3;
    // Also the answer for a node that the bundle holds only as a data node, physics force or
    // physics-parameters node.
    return 0;
}

void BundlizeInputNeighbours(QuorvaleBasicNode* node, BundleNodeList& out) {
    Neighbours(node, true, out);
}

void BundlizeOutputNeighbours(QuorvaleBasicNode* node, BundleNodeList& out) {
    Neighbours(node, false, out);
}

bool BundlizeLinksLeadToType(QuorvaleBasicNode* node, std::initializer_list<std::int32_t> types) {
    // Inputs and outputs are searched alike, but only one link away from the node.
    for (const ConnectorData* c : node->connectors) {
        if (c == nullptr)
            continue;
        for (const LinkData* link : c->links) {
            const QuorvaleBasicNode* far = FarNode(link);
            if (far == nullptr)
                continue;
            for (std::int32_t t : types)
                if (far->typeCode == t)
                    return true;
        }
    }
    return false;
}

// ---- Builder ----

void BundlizeNodes(TreeHouse* tree, BundleData* data) {
    if (data == nullptr)
        return;
    // Emptied before the tree is tested, so that a null tree leaves no bundles of an earlier build
    // behind.
    data->Clear();
    if (tree == nullptr)
        return;

    // Clear every node and list the attached ones by type code.
    BundleNodeList particles, manipulators, dataNodes, materials, models;
    for (BasicNodeData* basic : tree->nodes) {
        auto* node = dynamic_cast<QuorvaleBasicNode*>(basic);
        if (node == nullptr)
            continue;
        // Detached nodes are cleared too, since they may hold pointers from the last build. No
        // bundling starts inside this loop: a walk reaches other nodes, and clearing those
        // afterwards would drop the bundles they had just joined.
        node->BundlizePreOps();
        if (node->detached)
            continue;
        switch (node->typeCode) {
        case 5:
            particles.push_back(node);
            break;
        case 2:
            manipulators.push_back(node);
            break;
        case 9:
            dataNodes.push_back(node);
            break;
        case 7:
            materials.push_back(node);
            break;
        case 8:
            models.push_back(node);
            break;
        default:
            break;
        }
    }

    // Materials, then models, then particle systems.
    for (QuorvaleBasicNode* n : materials)
        n->Bundlize(nullptr, data, false);
    // Models come after materials because a model's checks copy the material bundles that a
    // reached node already holds.
    for (QuorvaleBasicNode* n : models)
        n->Bundlize(nullptr, data, false);
    // A particle in turn copies the model bundles of the nodes it reaches, so these must exist by
    // now.
    for (QuorvaleBasicNode* n : particles)
        n->Bundlize(nullptr, data, false);

    // Data nodes once every particle system exists.
    for (QuorvaleBasicNode* n : dataNodes)
        n->BundlizeApplyData(data);

    // Unconnected manipulators act on every particle system; unconnected physics forces also on
    // every model.
    for (QuorvaleBasicNode* m : manipulators) {
        // A manipulator that has links but was joined by no walk is left out; only one without
        // links acts everywhere.
        if (!m->nodeBundles.empty() || HasAnyLink(m))
            continue;
        // The copies made for splitter branches are in this list by now, so the manipulator joins
        // them as well. Passing false puts an ordinary manipulator at the end of the upward list.
        for (NodeBundle* b : data->nodeBundles)
            m->BundlizeAddSelf(b, false);
        if (m->BundlizeManipulatorSubKind() == 10)
            for (ModelBundle* b : data->modelBundles)
                m->BundlizeAddSelf(b, false);
    }

    // A model that serves as the particles' shape takes no physics of its own.
    for (ModelBundle* model : data->modelBundles) {
        // Must follow the loop over unconnected manipulators, which would otherwise put physics
        // forces back into the emptied node array.
        for (NodeBundle* b : data->nodeBundles) {
            if (b->particle == nullptr)
                continue;
            bool uses = false;
            for (ModelBundle* m : b->particle->BundelizeGetSpecialAssociations())
                uses = uses || m == model;
            if (uses) {
                model->physicsParamsNode = nullptr;
                model->nodeArray.clear();
                break;
            }
        }
    }

    // Runs for detached nodes too, and last, so that an override sees the finished bundles.
    for (BasicNodeData* basic : tree->nodes)
        if (auto* node = dynamic_cast<QuorvaleBasicNode*>(basic))
            node->BundlizePostOps();
}

void ConvertBundleDataToGeneralBundleData(BundleData* data, GeneralBundleData* general) {
    if (data == nullptr || general == nullptr)
        return;
    // The old bundles must go before the swap, which then leaves `data` with the emptied lists.
    // Bundles keep their addresses, so pointers to them held by nodes stay valid under the new
    // owner.
    general->Clear();
    general->nodeBundles.swap(data->nodeBundles);
    general->modelBundles.swap(data->modelBundles);
    general->materialBundles.swap(data->materialBundles);
}

// ---- Splitter ----

void DuplicateBundles(const NodeBundleList& bundles, const BundleNodeList& feedingNodes,
                      NodeBundleList* out) {
    // The two lists run in parallel: entry i of `feedingNodes` is the node through which bundle i
    // reaches the splitter.
    for (std::size_t i = 0; i < bundles.size() && i < feedingNodes.size(); ++i) {
        const NodeBundle* source = bundles[i];
        const QuorvaleBasicNode* feeder = feedingNodes[i];
        // A bundle that arrives straight from its emitter gets no copy, so `out` can end up
        // shorter than `bundles`.
        if (source == nullptr || feeder == source->emitter)
            continue;

        // The copy has lists of its own but refers to the same nodes and the same parent bundle,
        // so cutting it leaves the source as it was.
        auto* copy = new NodeBundle;
        copy->kind = source->kind;
        copy->physicsParamsNode = source->physicsParamsNode;
        copy->nodeArray.assign(source->nodeArray.begin(), source->nodeArray.end());
        copy->emitter = source->emitter;
        copy->particle = source->particle;
        copy->parentBundle = source->parentBundle;
        copy->downwardManipulators.assign(source->downwardManipulators.begin(),
                                          source->downwardManipulators.end());
        copy->upwardManipulators.assign(source->upwardManipulators.begin(), source->upwardManipulators.end());
        copy->dataNodes.assign(source->dataNodes.begin(), source->dataNodes.end());
        out->push_back(copy);

        // Cut the copy where the splitter hangs.
        auto position = [](const BundleNodeList& list, const QuorvaleBasicNode* n) -> std::ptrdiff_t {
            for (std::size_t j = 0; j < list.size(); ++j)
                if (list[j] == n)
                    return static_cast<std::ptrdiff_t>(j);
            return -1;
        };
        // Keeps the nodes up to and including the feeder. With upward manipulators A, B, C and
        // feeder B, j is 1 and the list shrinks to A, B. With downward manipulators D, E and
        // feeder D, only D stays and the upward list is emptied, while the particle remains set. A
        // feeder found in none of these places leaves the copy whole.
        if (feeder == copy->particle) {
            copy->upwardManipulators.clear();
        } else if (std::ptrdiff_t j = position(copy->upwardManipulators, feeder); j >= 0) {
            copy->upwardManipulators.resize(static_cast<std::size_t>(j) + 1);
        } else if (std::ptrdiff_t k = position(copy->downwardManipulators, feeder); k >= 0) {
            copy->downwardManipulators.resize(static_cast<std::size_t>(k) + 1);
            copy->upwardManipulators.clear();
        }
    }
}

void BundlizeDownwardSeeds(QuorvaleBasicNode* node, BundleData* data) {
    BundleWalk walk;
    walk.Enter(node);
    SeedsThrough(node, node, data, walk);
}

void SplitterBundling::FreeLists(MemManagedVector<NodeBundleList*>& duplicates,
                                 MemManagedVector<SplitterProcessedLink>& branches) {
    // Both lists go together because entry i of `duplicates` belongs to entry i of `branches`.
    for (NodeBundleList* list : duplicates)
        delete list;
    duplicates.clear();
    branches.clear();
}

void SplitterBundling::PreOps() {
    FreeLists(duplicates_, branches_);
    for (ConnectorData* c : splitter_->connectors) {
        if (c == nullptr || c->type == KM_ConnectorInput)
            continue;
        // Open links are listed too. Two output connectors with two links and one link give
        // branches 0, 1 and 2.
        for (LinkData* link : c->links)
            branches_.push_back(SplitterProcessedLink{link, 0});
    }
}

void SplitterBundling::ApplyData(BundleData* data) {
    if (splitter_->detached)
        return;
    // The flag is shared with Downwards: whichever step comes first makes the copies, and the
    // other finds them ready.
    if (splitter_->bundleVisited == 0) {
        splitter_->bundleVisited = 1;
        CreateDuplicates(data);
    }
    // Each branch is walked once per build, with the copies made for it.
    for (std::size_t i = 0; i < branches_.size(); ++i) {
        SplitterProcessedLink& branch = branches_[i];
        if (branch.processed != 0)
            continue;
        // Set before the far node is looked up, so an open branch also counts as done.
        branch.processed = 1;
        QuorvaleBasicNode* far = FarNode(branch.link);
        if (far == nullptr)
            continue;
        GeneralBundleList bundles;
        if (duplicates_.empty())
            ToGeneralList(splitter_->nodeBundles, bundles);
        else if (i < duplicates_.size())
            ToGeneralList(*duplicates_[i], bundles);
        BundleWalk walk;
        walk.Enter(splitter_); // a branch that leads back into the splitter ends there
        // With the splitter as origin, its own checks decide which nodes join. They are appended
        // behind the manipulators that the cut left in each copy, so the order from the particle
        // outwards holds.
        far->BundlizeUpwards(splitter_, splitter_, bundles, walk);
    }
}

void SplitterBundling::CreateDuplicates(BundleData* data) {
    // Without this the input nodes might not have joined their bundles yet, and the lists read
    // below would be incomplete.
    BundlizeDownwardSeeds(splitter_, data);

    // The bundles that reach the splitter, with the node each comes through.
    NodeBundleList collected;
    BundleNodeList feeders;
    BundleNodeList inputs;
    BundlizeInputNeighbours(splitter_, inputs);
    for (QuorvaleBasicNode* n : inputs) {
        // Asking in the splitter's name matters when the input is another splitter: it then
        // answers with the copies of the branch leading here.
        const NodeBundleList reaching = n->BundelizeGetBundleAssociations(splitter_);
        for (NodeBundle* b : reaching) {
            // A bundle that arrives through two inputs is collected twice, once with each feeder,
            // and so gives two copies per branch that may be cut at different nodes.
            collected.push_back(b);
            feeders.push_back(n);
        }
    }
    if (collected.empty() || branches_.empty())
        return;

    // One set of copies per branch; the bundle data owns them.
    for (std::size_t i = 0; i < branches_.size(); ++i) {
        // A list is added even if it stays empty, to keep the index equal to that of the branch.
        // Two collected bundles and three branches give up to six copies.
        auto* copies = new NodeBundleList;
        duplicates_.push_back(copies);
        DuplicateBundles(collected, feeders, copies);
        for (NodeBundle* copy : *copies) {
            AddToVectorOnce(copy->dataNodes, splitter_);
            data->nodeBundles.push_back(copy);
        }
    }
}

void SplitterBundling::Downwards(BundleData* data) {
    // A detached splitter is not entered: it makes no copies.
    if (splitter_->detached || splitter_->bundleVisited != 0)
        return;
    // Set before the copies are made, because bundling the particles below can lead back here.
    splitter_->bundleVisited = 1;
    CreateDuplicates(data);
}

// The copies have to exist before the caller can be matched to its branch. If branch 1 leads to
// the caller, it joins the copies in duplicates_[1]; a caller that no branch leads to joins
// nothing once there are duplicates.
void SplitterBundling::Bundlize(QuorvaleBasicNode* caller, BundleData* data) {
    Downwards(data);
    if (splitter_->detached || caller == nullptr || caller == splitter_ ||
        !splitter_->BundlizeTopLegitimacyCheck(caller))
        return;
    const NodeBundleList joined = GetBundleAssociations(caller);
    for (NodeBundle* b : joined)
        caller->BundlizeAddSelf(b, false);
}

// Returns the first match when a node hangs on several branches. `node` must not be null, or it
// would match an open branch.
int SplitterBundling::BranchOf(const QuorvaleBasicNode* node) const {
    for (std::size_t i = 0; i < branches_.size(); ++i)
        if (FarNode(branches_[i].link) == node)
            return static_cast<int>(i);
    return -1;
}

// The reference points into lists that FreeLists deletes, so it must not be kept beyond the next
// PreOps.
const NodeBundleList& SplitterBundling::GetBundleAssociations(const QuorvaleBasicNode* asking) const {
    static const NodeBundleList kNone;
    if (asking == nullptr || asking == splitter_ || duplicates_.empty())
        return splitter_->nodeBundles;
    const int i = BranchOf(asking);
    if (i < 0 || static_cast<std::size_t>(i) >= duplicates_.size())
        return kNone;
    return *duplicates_[static_cast<std::size_t>(i)];
}
