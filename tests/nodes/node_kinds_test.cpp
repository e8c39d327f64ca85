// Every node kind made by the class registry: identity values, connectors of a new node, box,
// parameter handler with its controls build, preset handler, saved record and copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/ops/NodePresetHandlers.h"

namespace {

// Zero can't stand for "none" here: ReplicatorNode has sub-kind 0, and MaterialNode and ModelNode
// have flow kind 0.
constexpr std::int32_t kNone = -100; // no sub-kind or flow kind for this kind
constexpr std::int32_t kQrvl = KM_FourCharCode('q', 'r', 'v', 'l');
constexpr std::int32_t kGrup = KM_FourCharCode('g', 'r', 'u', 'p');

// One row holds what a kind must show at every stage of the test below, from construction to
// copying. Several kinds share a type code or a controls build, so only the whole row tells them
// apart.
struct KindCase {
    const char* className;
    std::int32_t typeCode;
    std::int32_t subKind;  // manipulator sub-kind
    std::int32_t flowKind; // data node flow kind
    const char* title;
    std::int32_t signature;
    const char* matchName;
    // Connector types in the order the node holds them; the comparison covers order and count, so
    // {2, 1} and {1, 2} differ.
    std::vector<int> connectors;
    const char* presetHandler; // null: none
    const char* boxClass;
    std::int32_t icon;
    std::int32_t background;
    const char* kindLabel;
    // A tail of 4 is just the controls effect's index. Kinds built on the selection node have
    // 2412, which also holds their layer entries and count.
    std::size_t recordTail; // bytes after the node record
};

// The texts are compared exactly, so trailing spaces such as in "Clone " and the spelling of the
// preset handler names must match the classes. The table is built on the first call and shared by
// reference afterwards.
const std::vector<KindCase>& Kinds() {
    // clang-format off
    static const std::vector<KindCase> kinds = {
        {"EmitterNode", 4, kNone, kNone, "Emitter", kQrvl, "KM_Qorvle_cntrls_emitter_1", {2, 1},
         "EmitterPresetHadler", "EmitterNodeUI", 21, 10, "Emitter", 4},
        {"AuxilaryNode", 6, kNone, kNone, "Auxiliary", kQrvl, "KM_Qorvle_cntrls_emitter_1", {2, 1, 1},
         "AuxilaryPresetHadler", "AuxilaryNodeUI", 37, 10, "Auxiliary Emitter", 4},
        {"ParticleNode", 5, kNone, kNone, "Particle", kQrvl, "KM_Qorvle_cntrls_particle_1", {1, 2},
         "ParticlePresetHadler", "ParticleNodeUI", 22, 10, "Particle", 4},
        {"LayerSetNode", 1, kNone, kNone, "Layer set", kQrvl, "KM_Qorvle_cntrls_emitter_1", {1},
         "LayerSetPresetHadler", "LayerSetNodeUI", 31, 10, "Layer set ", 2412},
        {"ShapeNode", 1, kNone, kNone, "Shape", kQrvl, "KM_Qorvle_cntrls_emitter_1", {1, 2},
         nullptr, "ShapeNodeUI", 35, 10, "Shape Layer set ", 2412},
        {"ForcesNode", 2, 2, kNone, "Force", kQrvl, "KM_Qorvle_cntrls_air_1", {1, 2},
         "AirNodePresetHadler", "ForcesNodeUI", 28, 12, "Force", 4},
        {"FieldsNode", 2, 3, kNone, "Field", kQrvl, "KM_Qorvle_cntrls_space_1", {1, 2},
         "FieldsPresetHadler", "FieldsNodeUI", 34, 12, "Field", 4},
        {"ReplicatorEmitterNode", 2, 4, kNone, "Replica", kQrvl, "KM_Qorvle_cntrls_transform_1", {1, 2},
         "ReplicatorEmitterNodePresetHadler", "ReplicatorEmitterNodeUI", 38, 12, "Replica", 4},
        {"TransformNode", 2, 5, kNone, "Transform", kQrvl, "KM_Qorvle_cntrls_transform_1", {1, 2},
         "TransforNodePresetHandler", "TransformNodeUI", 36, 12, "Transform ", 4},
        {"ForcesNodeTurbulence", 2, 6, kNone, "Turbulence", kQrvl, "KM_Qorvle_cntrls_air_1", {1, 2},
         "ForcesNodeTurbulencePresetHadler", "ForcesNodeTurbulenceUI", 39, 12, "Turbulence ", 4},
        {"LightsNode", 2, 7, kNone, "Shading", kQrvl, "KM_Qorvle_cntrls_lights_1", {1, 2},
         "LightsNodePresetHadler", "LightsNodeUI", 25, 12, "Shading Setting", 4},
        {"MotionNode", 2, 8, kNone, "Motion", kQrvl, "KM_Qorvle_cntrls_space_1", {1, 2},
         "MotionPresetHadler", "MotionNodeUI", 44, 12, "Motion", 4},
        {"ModelDeformNode", 2, 9, kNone, "Deform", kQrvl, "KM_Qorvle_cntrls_modeldeform_1", {1, 2},
         "ModelDeformNodePresetHandler", "ModelDeformNodeUI", 61, 62, "Deform ", 4},
        {"PhysicsForcesNode", 2, 10, kNone, "Forces", kQrvl, "KM_Qorvle_cntrls_phys_forces_1", {1, 2},
         "PhysicsForcesNodePresetHandler", "PhysicsForcesNodeUI", 66, 67, "Forces ", 4},
        {"PhysicsParamsNode", 2, 11, kNone, "Physical", kQrvl, "KM_Qorvle_cntrls_phys_params_1", {1, 2},
         "PhysicsParamsNodePresetHandler", "PhysicsParamsNodeUI", 65, 67, "Physical", 4},
        {"ReplicatorNode", 2, 0, kNone, "Replicator", kQrvl, "KM_Qorvle_cntrls_transform_1", {1, 2},
         "ReplicatorNodePresetHadler", "ReplicatorNodeUI", 24, 12, "Replicate particles ", 4},
        {"SplitterNode", 9, kNone, 1, "Clone", kQrvl, "KM_Qorvle_cntrls_splitter_1", {1, 2},
         "SplitterNodePresetHandler", "SplitterNodeUI", 45, 10, "Clone ", 4},
        {"OverrideNode", 9, kNone, 2, "Source", kQrvl, "KM_Qorvle_cntrls_override_1", {1, 2},
         "OverrideNodePresetHandler", "OverrideNodeUI", 14, 10, "Source ", 4},
        {"MaterialNode", 7, kNone, 0, "Material", kQrvl, "KM_Qorvle_cntrls_material_1", {1, 2},
         "MaterialNodePresetHandler", "MaterialNodeUI", 47, 62, "Material ", 4},
        // The model's tail is its conversion list, here without pairs.
        {"ModelNode", 8, kNone, 0, "Model", kQrvl, "KM_Qorvle_cntrls_model_1", {1, 2},
         "ModelNodePresetHandler", "ModelNodeUI", 46, 62, "Model ", 16},
        {"UIGroupNode", -1, kNone, kNone, "Group", kGrup, "KM_Qorvle_cntrls_uigroups_1", {1, 2},
         "UIGroupNodePresetHandler", "UIGroupNodeUI", 60, 10, "Group ", 4},
    };
    // clang-format on
    return kinds;
}

std::vector<int> ConnectorTypes(const BasicNodeData& node) {
    std::vector<int> types;
    for (const ConnectorData* c : node.connectors)
        types.push_back(c->type);
    return types;
}

// The cast picks out manipulators by class, not by type code, so any other kind reports kNone.
std::int32_t SubKindOf(const NodeWithExternalControls& node) {
    if (auto* m = dynamic_cast<const ManipulatorNodeData*>(&node))
        return m->SubKind();
    return kNone;
}

// MaterialNode and ModelNode have type codes 7 and 8 instead of the data node's 9 but still derive
// from DataNode, so the cast finds their flow kind too.
std::int32_t FlowKindOf(const NodeWithExternalControls& node) {
    if (auto* d = dynamic_cast<const DataNode*>(&node))
        return d->flowRecord.flowKind;
    return kNone;
}

// The nodes are locals of the test bodies and are destroyed before the fixture, so the global data
// they were given outlives them.
class NodeKinds : public ::testing::Test {
protected:
    // Runs before each test, so registering the same classes again in one process has to work.
    // Without it the registry could not make the kinds by name.
    void SetUp() override { RegisterNodeKindClasses(); }

    // Makes an object by class name and takes ownership of it. An object that is not a node is
    // deleted here, since the failed cast would otherwise lose the only pointer to it; the caller
    // then gets null.
    std::unique_ptr<NodeWithExternalControls> Make(const char* className) {
        GRFX_SerializingClass* object = GRFX_CreateClass(&data, className);
        auto* node = dynamic_cast<NodeWithExternalControls*>(object);
        if (node == nullptr)
            delete object;
        return std::unique_ptr<NodeWithExternalControls>(node);
    }

    QuorvaleGlobalData data;
};

// Each kind goes through its whole life in one pass. The order matters: the fresh state is checked
// before SetupNewNode changes it, and the record is written after that call so that it carries the
// connectors the loaded node is compared with.
TEST_F(NodeKinds, EveryKindIsMadeSavedAndCopiedWithItsIdentity) {
    // Guards against a row being dropped by accident; adding a kind needs a new row and a new
    // count here.
    ASSERT_EQ(Kinds().size(), 21u);
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.className);
        std::unique_ptr<NodeWithExternalControls> node = Make(k.className);
        ASSERT_NE(node, nullptr);

        // Identity values.
        EXPECT_STREQ(node->GetClassName(), k.className);
        EXPECT_EQ(node->typeCode, k.typeCode);
        EXPECT_EQ(SubKindOf(*node), k.subKind);
        EXPECT_EQ(FlowKindOf(*node), k.flowKind);
        EXPECT_STREQ(node->NodeName(), k.title);
        EXPECT_EQ(node->nodeSignature, k.signature);
        EXPECT_EQ(node->externalControls.uid, node->uid);
        // A node straight from the registry has no connectors and isn't waiting for a controls
        // effect. SetupNewNode adds both for a new node, while a loaded one gets its connectors
        // from the record.
        EXPECT_EQ(node->pendingCreation, 0);
        EXPECT_TRUE(node->connectors.empty());

        // A new node: its connectors, and its controls effect still to be created.
        node->SetupNewNode();
        EXPECT_EQ(ConnectorTypes(*node), k.connectors);
        EXPECT_EQ(node->pendingCreation, 1);

        // Parameter handler and the controls build it names.
        std::unique_ptr<ExternalControlsParamHandler> handler(node->CreateParamHandler());
        ASSERT_NE(handler, nullptr);
        // Zero-filled before the handler writes the match name into it.
        char match[ExternalControlsParamHandler::kMatchNameSize] = {};
        handler->GetControlsMatchName(match);
        EXPECT_STREQ(match, k.matchName);

        // Preset handler.
        std::unique_ptr<QuorvaleNodePresetHadler> preset(node->CreatePresetHandler(nullptr, nullptr));
        if (k.presetHandler == nullptr) {
            EXPECT_EQ(preset, nullptr);
        } else {
            // This has to stop the test on null, because typeid on a dereferenced null pointer
            // throws. As the reference is polymorphic, typeid names the actual handler class, not
            // the base.
            ASSERT_NE(preset, nullptr);
            EXPECT_STREQ(DecryptClassName(typeid(*preset).name()), k.presetHandler);
        }

        // Box: the kind's class with its images and texts.
        std::unique_ptr<BasicDataFacilities> made(node->CreateNodeUI(&data));
        // Only a view of the object that made owns, so it must not be deleted.
        auto* box = dynamic_cast<BasicNodeUI*>(made.get());
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->GetClassName(), k.boxClass);
        EXPECT_EQ(box->iconImageIndex, k.icon);
        EXPECT_EQ(box->backgroundImageIndex, k.background);
        EXPECT_STREQ(box->title, k.title);
        EXPECT_STREQ(box->kindLabel, k.kindLabel);

        // Saved: the node record with the kind's tail, read back into a new node of the class.
        node->externalControls.effectIndex = 3;
        const std::size_t size = node->SerializeGetSize();
        // The qualified call takes the size of the base record alone, so the difference is what
        // the kind itself adds: 4 for an emitter, 2412 for a layer set.
        EXPECT_EQ(size - node->BasicNodeData::SerializeGetSize(), k.recordTail);
        // The buffer runs 8 bytes past the record, so the record's end and the buffer's end differ
        // and the checks on both end pointers are exact. The non-zero filling keeps bytes that
        // Serialize leaves out from passing as zeros.
        std::vector<char> bytes(size + 8, '\x5a');
        EXPECT_EQ(node->Serialize(bytes.data()), bytes.data() + size);
        const char* next = nullptr;
        // The class name is not passed in: the record itself must lead to the right class. The new
        // object belongs to the caller, and next receives the position just after the record.
        std::unique_ptr<GRFX_SerializingClass> loadedObject(
            GRFX_CreateFromRecord(&data, bytes.data(), bytes.data() + size, &next));
        auto* loaded = dynamic_cast<NodeWithExternalControls*>(loadedObject.get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(next, bytes.data() + size);
        EXPECT_STREQ(loaded->GetClassName(), k.className);
        EXPECT_EQ(loaded->uid, node->uid);
        // The controls link must take over the loaded UID as well; with the UID from construction
        // it would no longer match the node's controls effect.
        EXPECT_EQ(loaded->externalControls.uid, node->uid);
        EXPECT_EQ(loaded->externalControls.effectIndex, 3);
        EXPECT_EQ(loaded->typeCode, k.typeCode);
        EXPECT_EQ(loaded->nodeSignature, k.signature);
        EXPECT_EQ(SubKindOf(*loaded), k.subKind);
        EXPECT_STREQ(loaded->NodeName(), k.title);
        EXPECT_EQ(ConnectorTypes(*loaded), k.connectors);

        // Copied by the registry into another object of the class: the identity values.
        std::unique_ptr<NodeWithExternalControls> copy = Make(k.className);
        ASSERT_NE(copy, nullptr);
        // A second object of the class already has the right identity values, so they are spoiled
        // first. Only then do the checks below prove that the copy wrote them.
        copy->typeCode = 77;
        copy->nodeSignature = 0;
        copy->SetNodeName("renamed");
        if (auto* m = dynamic_cast<ManipulatorNodeData*>(copy.get()))
            m->forceRecord.subKind = 77;
        // At most one of the two casts succeeds for a kind. Emitters, particles and selection
        // nodes match neither and keep reporting kNone.
        if (auto* d = dynamic_cast<DataNode*>(copy.get()))
            d->flowRecord.flowKind = 77;
        // The destination comes before the source: copy is overwritten from node.
        GetClassData(&data, k.className, 1, copy.get(), node.get());
        EXPECT_EQ(copy->typeCode, k.typeCode);
        EXPECT_EQ(copy->nodeSignature, k.signature);
        EXPECT_STREQ(copy->NodeName(), k.title);
        EXPECT_EQ(SubKindOf(*copy), k.subKind);
        EXPECT_EQ(FlowKindOf(*copy), k.flowKind);
        // The UID is left out of the copy. Controls effects are found by UID, so two nodes with
        // the same one would claim the same effect.
        EXPECT_NE(copy->uid, node->uid);
    }
}

// The emitter kinds register the emitter's parameters; the auxiliary emitter adds its own behind
// them. The replicator registers parameters without a sub-kind.
TEST_F(NodeKinds, RegisteredControlsParameters) {
    auto emitter = Make("EmitterNode");
    auto auxiliary = Make("AuxilaryNode");
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(auxiliary, nullptr);
    EXPECT_EQ(emitter->externalControls.ParamCount(), 72u);
    // The auxiliary emitter's own parameters are the 83 - 72 = 11 at positions 72 to 82. The first
    // 72 must keep the emitter's order, as the loop below compares them position by position.
    ASSERT_EQ(auxiliary->externalControls.ParamCount(), 83u);
    for (std::size_t i = 0; i < 72; ++i)
        EXPECT_EQ(auxiliary->externalControls.ParamIndex(i), emitter->externalControls.ParamIndex(i));
    // Position and parameter index are separate numbers: the first added parameter sits at
    // position 72 but refers to index 29.
    EXPECT_EQ(auxiliary->externalControls.ParamIndex(72), 29);
    // The cast is valid for both, since the auxiliary node derives from EmitterNode; this flag in
    // the record is what separates them.
    EXPECT_EQ(static_cast<EmitterNode*>(auxiliary.get())->emitterRecord.auxiliary, 1);
    EXPECT_EQ(static_cast<EmitterNode*>(emitter.get())->emitterRecord.auxiliary, 0);

    auto replicator = Make("ReplicatorNode");
    ASSERT_NE(replicator, nullptr);
    EXPECT_EQ(replicator->externalControls.ParamCount(), 9u);

    auto group = Make("UIGroupNode");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->externalControls.ParamCount(), 2u);
    EXPECT_EQ(group->externalControls.ParamIndex(0), 7);
    EXPECT_EQ(group->externalControls.ParamIndex(1), 8);
}

// The grid button's emitter: named "Grid", type fixed, its controls effect still to be applied.
TEST_F(NodeKinds, GridEmitter) {
    // Made directly, since the type is a constructor argument. This constructor marks the controls
    // effect as pending at once, unlike the registry's nodes, which start at 0 until SetupNewNode.
    EmitterNode grid(&data, EmitterNode::kGridType);
    EXPECT_STREQ(grid.NodeName(), "Grid");
    EXPECT_EQ(grid.emitterType, 6);
    EXPECT_EQ(grid.typeFixed, 1);
    EXPECT_EQ(grid.pendingCreation, 1);
    EXPECT_EQ(grid.typeCode, 4);
    EXPECT_EQ(grid.externalControls.ParamCount(), 72u);

    // Any other type given to the same constructor is pending too but keeps the usual name, so the
    // name "Grid" depends on the type.
    EmitterNode point(&data, 1);
    EXPECT_STREQ(point.NodeName(), "Emitter");
    EXPECT_EQ(point.pendingCreation, 1);
}

} // namespace
