/*
 * Turns the graph's bundles of one frame into render bundles that point at the records inside the
 * nodes. ConvertBundlesToRenderBundles works from materials to models to node bundles, because
 * each later stage finds its partners by their position in the lists made before it. That lookup
 * needs one render bundle per source bundle, in the same order. Parents are linked in a last pass.
 * The links are plain pointers, usable only while the nodes and the lists of `info` live.
 */
#include "simulation/SimInfo.h"

#include <algorithm>

#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "nodes/NodeKinds.h"
#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/MaterialAssociationData.h"

namespace {

// Two casts decide: the node must carry external controls, and its simulation record must be of
// the wanted type. A null node passes through the first cast as null, so callers need not test for
// a missing node.
template <class Record> Record* RecordOf(QuorvaleBasicNode* node) {
    auto* withControls = dynamic_cast<NodeWithExternalControls*>(node);
    return withControls != nullptr ? dynamic_cast<Record*>(withControls->SimulationRecord()) : nullptr;
}

// The physics-parameters node keeps its physics record beside the force record that every
// manipulator carries as its simulation record.
SimPhysicsParamsData* PhysicsRecordOf(QuorvaleBasicNode* node) {
    auto* physics = dynamic_cast<PhysicsParamsNode*>(node);
    return physics != nullptr ? &physics->physicsRecord : nullptr;
}

// A data node's flow record (splitter, override, material and model nodes all carry one).
SimFlowData* FlowRecordOf(QuorvaleBasicNode* node) {
    auto* data = dynamic_cast<DataNode*>(node);
    return data != nullptr ? &data->flowRecord : nullptr;
}

// Nodes without a force record are skipped and the order is kept, so positions in `out` need not
// match those in `nodes`: four nodes, one of them without a record, append three entries.
void AppendForceRecords(const BundleNodeList& nodes, std::vector<SimForceData*>& out) {
    for (QuorvaleBasicNode* node : nodes)
        if (SimForceData* record = RecordOf<SimForceData>(node))
            out.push_back(record);
}

// The position of `item` in `list`, or -1.
template <class List, class Item> std::ptrdiff_t PositionOf(const List& list, const Item* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? -1 : found - list.begin();
}

} // namespace

std::unique_ptr<SimMaterialBundleData> ConvertMaterialBundleToRenderBundle(const MaterialBundle& bundle) {
    auto out = std::make_unique<SimMaterialBundleData>();
    out->material = RecordOf<SimMaterialData>(bundle.materialNode);
    AppendForceRecords(bundle.nodes, out->nodes);
    return out;
}

std::unique_ptr<SimModelBundleData> ConvertModelBundleToRenderBundle(
    const ModelBundle& bundle, const MaterialBundleList& material_bundles,
    const std::vector<std::unique_ptr<SimMaterialBundleData>>& material_render_bundles) {
    // Maps a material bundle to its render bundle by position: the third entry of
    // `material_bundles` yields the third render bundle. An unknown bundle, or a position past the
    // end of the render list, gives null. The pointer is borrowed from the caller's list.
    const auto materialRenderBundle = [&](const MaterialBundle* material) -> SimMaterialBundleData* {
        const std::ptrdiff_t at = PositionOf(material_bundles, material);
        return at >= 0 && static_cast<std::size_t>(at) < material_render_bundles.size()
                   ? material_render_bundles[static_cast<std::size_t>(at)].get()
                   : nullptr;
    };
    auto out = std::make_unique<SimModelBundleData>();
    out->model = RecordOf<SimModelData>(bundle.modelNode);
    AppendForceRecords(bundle.nodes, out->deform_nodes);
    // Each assignment yields one entry, even without an association or a material, so
    // `mesh_textures` stays parallel to the bundle's assignments.
    for (const MeshTextureInfo& mesh : bundle.textureAssignments) {
        SimMeshTextureInfo info;
        info.flags = mesh.defaultValues;
        if (const MeshAssociationData* association = mesh.association) {
            info.first_byte = association->switchedOn;
            info.name.assign(association->meshName.begin(), association->meshName.end());
            // The vector has no terminator of its own; "Rock" is stored as five characters, so its
            // data can be read as a C string.
            info.name.push_back('\0');
        }
        info.material = mesh.materialBundle != nullptr ? materialRenderBundle(mesh.materialBundle) : nullptr;
        out->mesh_textures.push_back(std::move(info));
    }
    // Unlike the mesh entries, materials without a render bundle are left out here, so this list
    // can be shorter than the bundle's.
    for (const MaterialBundle* material : bundle.materialBundles)
        if (SimMaterialBundleData* render = materialRenderBundle(material))
            out->materials.push_back(render);
    out->physics_params = PhysicsRecordOf(bundle.physicsParamsNode);
    AppendForceRecords(bundle.nodeArray, out->physics_forces);
    return out;
}

std::unique_ptr<SimBundle> ConvertNodeBundleToRenderBundle(
    const NodeBundle& bundle, const ModelBundleList& model_bundles,
    const std::vector<std::unique_ptr<SimModelBundleData>>& model_render_bundles) {
    auto out = std::make_unique<SimBundle>();
    out->emitter = RecordOf<SimEmitterData>(bundle.emitter);
    out->particle = RecordOf<SimParticleData>(bundle.particle);
    out->physics_params = PhysicsRecordOf(bundle.physicsParamsNode);
    if (out->particle != nullptr && bundle.particle != nullptr) {
        // The list names the bundles of this frame only; the last frame's were freed with it.
        out->particle->modelRenderBundles.clear();
        for (const ModelBundle* model : bundle.particle->BundelizeGetSpecialAssociations()) {
            const std::ptrdiff_t at = PositionOf(model_bundles, model);
            if (at < 0 || static_cast<std::size_t>(at) >= model_render_bundles.size())
                continue;
            // Stored without its type, so a reader has to cast it back to SimModelBundleData, the
            // type it comes from.
            void* render = model_render_bundles[static_cast<std::size_t>(at)].get();
            auto& models = out->particle->modelRenderBundles;
            // A model is listed once, at its first mention: associations A, B, A give A, B.
            if (std::find(models.begin(), models.end(), render) == models.end())
                models.push_back(render);
        }
    }
    AppendForceRecords(bundle.nodeArray, out->physics_forces);
    AppendForceRecords(bundle.upwardManipulators, out->manipulators);
    // The order of the data nodes must survive, since the last record in the list has a role of
    // its own.
    for (QuorvaleBasicNode* node : bundle.dataNodes)
        if (SimFlowData* record = FlowRecordOf(node))
            out->data_nodes.push_back(record);
    AppendForceRecords(bundle.downwardManipulators, out->emitter_manipulators);
    return out;
}

void ConvertBundlesToRenderBundles(const BundleData& data, SimInfo& info) {
    // Cleared from the users to the used: node bundles lead to model bundles, and those hold
    // pointers to material bundles.
    info.bundles.clear();
    info.model_bundles.clear();
    info.material_bundles.clear();
    // The entries of all three source lists are dereferenced untested, so none may be null.
    for (const MaterialBundle* material : data.materialBundles)
        info.material_bundles.push_back(ConvertMaterialBundleToRenderBundle(*material));
    for (const ModelBundle* model : data.modelBundles)
        info.model_bundles.push_back(
            ConvertModelBundleToRenderBundle(*model, data.materialBundles, info.material_bundles));
    for (const NodeBundle* bundle : data.nodeBundles)
        info.bundles.push_back(
            ConvertNodeBundleToRenderBundle(*bundle, data.modelBundles, info.model_bundles));
    // A separate pass, because a parent may stand later in the list than its child: when bundle 0
    // has bundle 2 as its parent, that render bundle does not exist yet while bundle 0 is
    // converted.
    for (std::size_t i = 0; i < data.nodeBundles.size(); ++i) {
        const NodeBundle* parent = data.nodeBundles[i]->parentBundle;
        if (parent == nullptr)
            continue;
        const std::ptrdiff_t at = PositionOf(data.nodeBundles, parent);
        // The lists are parallel, so the parent's position also finds its render bundle; a parent
        // outside the list leaves the pointer null.
        if (at >= 0)
            info.bundles[i]->parent = info.bundles[static_cast<std::size_t>(at)].get();
    }
}
