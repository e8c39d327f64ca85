/*
 * Enters the node kinds into the class registry, each under a name with one function that makes an
 * object and one that copies state between two objects. A copy runs in a fixed order: identity
 * values, then the kind's own fields, then a rebinding of the record parameters to the copy. A
 * file-scope object triggers the registration during static initialization, and the box classes
 * are registered at the end of the same call.
 */
#include <cstring>

#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/tables/NodeRecordBindings.h"

namespace {

// ---- Copying for the class registry: the identity values and the kind's records ----

void CopyIdentity(NodeWithExternalControls& to, const NodeWithExternalControls& from) {
    to.typeCode = from.typeCode;
    to.nodeSignature = from.nodeSignature;
    // The size is that of the whole buffer only while nodeName is an array; with a pointer member
    // this would copy just as many bytes as a pointer has.
    std::memcpy(to.nodeName, from.nodeName, sizeof to.nodeName);
}

// Overload resolution on the static type picks the copier, so a kind without its own overload gets
// that of its nearest base. Overloads must stand above CopyKind to be found from the template.
void CopyKindFields(ManipulatorNodeData& to, const ManipulatorNodeData& from) {
    to.forceRecord = from.forceRecord;
}
void CopyKindFields(PhysicsParamsNode& to, const PhysicsParamsNode& from) {
    // Only one overload runs per copy and none calls another, so forceRecord has to be listed here
    // again.
    to.forceRecord = from.forceRecord;
    to.physicsRecord = from.physicsRecord;
}
void CopyKindFields(EmitterNode& to, const EmitterNode& from) {
    to.emitterRecord = from.emitterRecord;
    to.emitterType = from.emitterType;
    to.emittingType = from.emittingType;
    to.typeFixed = from.typeFixed;
    to.constructedType = from.constructedType;
}
void CopyKindFields(ParticleNode& to, const ParticleNode& from) {
    to.particleRecord = from.particleRecord;
}
void CopyKindFields(SelectionNode& to, const SelectionNode& from) {
    // Goes over all kMaxLayers slots, not just layerCount, so IDs beyond the count match the
    // source too.
    for (int i = 0; i < SelectionNode::kMaxLayers; ++i)
        to.layers[i].layerID = from.layers[i].layerID;
    to.layerCount = from.layerCount;
}
void CopyKindFields(DataNode& to, const DataNode& from) {
    to.flowRecord = from.flowRecord;
}
void CopyKindFields(MaterialNode& to, const MaterialNode& from) {
    to.flowRecord = from.flowRecord;
    to.materialRecord = from.materialRecord;
}
// The model copies its records only: its connectors and bundle lists stay its own (sharing owned
// connectors between two nodes would free them twice).
void CopyKindFields(ModelNode& to, const ModelNode& from) {
    to.flowRecord = from.flowRecord;
    to.modelRecord = from.modelRecord;
    // The association data; the current set is the copy's own set of the same place.
    for (int i = 0; i < kMaterialAssociationSetCount; ++i)
        to.association.sets[i] = from.association.sets[i];
    to.association.blockUID = from.association.blockUID;
    to.associationState.conversionList.assign(from.associationState.conversionList.begin(),
                                              from.associationState.conversionList.end());
    to.associationState.conversionUID = from.associationState.conversionUID;
    to.associationState.currentSetIndex = from.associationState.currentSetIndex;
    const std::int32_t at = from.associationState.currentSetIndex;
    // Index 0 gives the copy's own setList[0]; -1 or kMaterialAssociationSetCount gives null,
    // while currentSetIndex keeps the copied number.
    to.associationState.currentSet =
        at >= 0 && at < kMaterialAssociationSetCount ? to.association.setList[at] : nullptr;
    // Must follow the set assignment above, which would otherwise bring connectedNode values back
    // in.
    for (int i = 0; i < kMaterialAssociationSetCount; ++i)
        for (MeshAssociationData& mesh : to.association.sets[i].meshes)
            mesh.connectedNode = nullptr;
}
// Fallback for kinds with no closer overload: they get the identity values only.
void CopyKindFields(NodeWithExternalControls&, const NodeWithExternalControls&) {}

template <class Kind> void CopyKind(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    auto* to = dynamic_cast<Kind*>(object);
    auto* from = dynamic_cast<const Kind*>(other);
    // A null or an object of another kind is skipped silently. A self copy must stop here, as
    // ModelNode would assign conversionList from its own range and clear its connectedNode links.
    if (to == nullptr || from == nullptr || to == from)
        return;
    CopyIdentity(*to, *from);
    CopyKindFields(*to, *from);
    // The copied records point at the copy's own parameters, never into the source node.
    RebindRecordParams(to);
}

template <class Kind> void Register(const char* name) {
    GRFX_RegisterClass(name, &GRFX_MakeClass<Kind>, &CopyKind<Kind>);
}

// Initialization order between source files is not fixed, so the registry has to accept rows
// before other files' globals exist.
struct NodeKindRegistrar {
    NodeKindRegistrar() { RegisterNodeKindClasses(); }
} gNodeKindRegistrar;

} // namespace

void RegisterNodeKindClasses() {
    Register<EmitterNode>("EmitterNode");
    Register<AuxilaryNode>("AuxilaryNode");
    Register<ParticleNode>("ParticleNode");
    Register<ReplicatorNode>("ReplicatorNode");
    Register<ReplicatorEmitterNode>("ReplicatorEmitterNode");
    Register<LightsNode>("LightsNode");
    Register<LayerSetNode>("LayerSetNode");
    Register<ForcesNode>("ForcesNode");
    Register<ForcesNodeTurbulence>("ForcesNodeTurbulence");
    Register<FieldsNode>("FieldsNode");
    Register<TransformNode>("TransformNode");
    Register<ShapeNode>("ShapeNode");
    Register<MotionNode>("MotionNode");
    Register<MaterialNode>("MaterialNode");
    Register<ModelNode>("ModelNode");
    Register<SplitterNode>("SplitterNode");
    Register<OverrideNode>("OverrideNode");
    Register<UIGroupNode>("UIGroupNode");
    Register<ModelDeformNode>("ModelDeformNode");
    Register<PhysicsParamsNode>("PhysicsParamsNode");
    Register<PhysicsForcesNode>("PhysicsForcesNode");
    RegisterNodeKindUIClasses();
}
