#pragma once

// The node kinds. Each constructor builds the bases with the kind's simulation record, sets the
// identity values (title, type code, manipulator sub-kind or flow kind) and registers the controls
// parameters the kind reads.
//
// Where the operations are defined:
//   nodes/ManipulatorKinds.cpp      the eleven manipulator kinds
//   nodes/EmitterParticleKinds.cpp  emitter, auxiliary emitter, particle
//   nodes/SelectionKinds.cpp        layer set, shape
//   nodes/DataKinds.cpp             splitter, material
//   nodes/OverrideNode.cpp          override ("Source"), with its box's groups window
//   nodes/ModelNode.cpp             model, with its box's control null
//   nodes/ModelNodeAssociation.cpp  the model's material association, saved record and preset pairs
//   nodes/UIGroupNode.cpp           UI group
//   nodes/NodeKindRegistry.cpp      the class registry's rows of every kind (create and copy)
// The kinds' factory and description operations (CreateNodeUI, CreatePresetHandler,
// CreateParamHandler, AppearenceGroup, the connectors of the kinds with their own SetupNewNode and
// the registration of the controls parameters) forward to the NodeKind* functions below, which are
// defined with the kinds' tables in nodes/ops/. The bundling overrides forward to the functions of
// Quorvale_panel/AE/core/NodeBundle.h.

#include <cstdint>
#include <string>

#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "nodes/data_handlers/OverrideData.h"

// ---- Per-kind operations, chosen by the node's class name (defined in nodes/ops/) ----

// The kind's box with its icon, background, title and kind label; null for a class without one.
BasicDataFacilities* NodeKindCreateNodeUI(NodeWithExternalControls* node, GR_UIGlobalData* globalData);
// The kind's preset handler for a controls effect; null for a kind without one.
QuorvaleNodePresetHadler* NodeKindCreatePresetHandler(NodeWithExternalControls* node, AEGP_EffectRefH effect,
                                                      const SPBasicSuite* basic);
// The kind's parameter handler, cleared; a plain ExternalControlsParamHandler for a kind without one.
ExternalControlsParamHandler* NodeKindCreateParamHandler(NodeWithExternalControls* node);
// The kind's show and hide lists for a value of its popup (index -100: the baseline); nothing for
// other indices and values outside the kind's range.
void NodeKindAppearenceGroup(NodeWithExternalControls* node, A_long index, A_long value, A_long* show,
                             A_long* hide);
// Adds the kind's connectors, in order, to a new node.
void NodeKindAddConnectors(NodeWithExternalControls* node);
// Registers the kind's controls parameters in order, storing them in the record members the kind's
// table binds. The emitter, auxiliary emitter and particle register through their own bindings
// (EmitterNode::RegisterEmitterParams, ParticleNode's constructor) instead.
void NodeKindRegisterParams(NodeWithExternalControls* node);

// ---- Manipulators (type code 2) ----

// The manipulator kinds' shared part: their factory and description operations forward to the
// NodeKind* functions above, which answer by the node's class name.
class ManipulatorKindNode : public ManipulatorNodeData {
public:
    using ManipulatorNodeData::ManipulatorNodeData;
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;
};

// sub-kind 2, title "Force".
class ForcesNode : public ManipulatorKindNode {
public:
    explicit ForcesNode(GR_UIGlobalData* globalData = nullptr);
    ~ForcesNode() override;
};

// sub-kind 3, title "Field".
class FieldsNode : public ManipulatorKindNode {
public:
    explicit FieldsNode(GR_UIGlobalData* globalData = nullptr);
    ~FieldsNode() override;
};

// sub-kind 4, title "Replica".
class ReplicatorEmitterNode : public ManipulatorKindNode {
public:
    explicit ReplicatorEmitterNode(GR_UIGlobalData* globalData = nullptr);
    ~ReplicatorEmitterNode() override;
};

// sub-kind 5, title "Transform".
class TransformNode : public ManipulatorKindNode {
public:
    explicit TransformNode(GR_UIGlobalData* globalData = nullptr);
    ~TransformNode() override;
};

// sub-kind 6, title "Turbulence".
class ForcesNodeTurbulence : public ManipulatorKindNode {
public:
    explicit ForcesNodeTurbulence(GR_UIGlobalData* globalData = nullptr);
    ~ForcesNodeTurbulence() override;
};

// sub-kind 7, title "Shading".
class LightsNode : public ManipulatorKindNode {
public:
    explicit LightsNode(GR_UIGlobalData* globalData = nullptr);
    ~LightsNode() override;
};

// sub-kind 8, title "Motion".
class MotionNode : public ManipulatorKindNode {
public:
    explicit MotionNode(GR_UIGlobalData* globalData = nullptr);
    ~MotionNode() override;
};

// sub-kind 9, title "Deform".
class ModelDeformNode : public ManipulatorKindNode {
public:
    explicit ModelDeformNode(GR_UIGlobalData* globalData = nullptr);
    ~ModelDeformNode() override;
};

// sub-kind 10, title "Forces".
class PhysicsForcesNode : public ManipulatorKindNode {
public:
    explicit PhysicsForcesNode(GR_UIGlobalData* globalData = nullptr);
    ~PhysicsForcesNode() override;

    // Joins node and model bundles through their node arrays, never a material bundle.
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;
};

// sub-kind 11, title "Physical"; its parameters feed its second record.
class PhysicsParamsNode : public ManipulatorKindNode {
public:
    explicit PhysicsParamsNode(GR_UIGlobalData* globalData = nullptr);
    ~PhysicsParamsNode() override;

    // The base join; linked to a particle, auxiliary emitter or model, it becomes the bundle's
    // physics-parameters node.
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;

    SimPhysicsParamsData physicsRecord;
};

// no sub-kind (0), title "Replicator"; binds none of its parameters.
class ReplicatorNode : public ManipulatorKindNode {
public:
    explicit ReplicatorNode(GR_UIGlobalData* globalData = nullptr);
    ~ReplicatorNode() override;
};

// ---- Emitters (type codes 4 and 6) and particle (5) ----

class EmitterNode : public NodeWithExternalControls {
public:
    static constexpr std::int32_t kTypeCode = 4;
    static constexpr std::int32_t kGridType = 6;

    explicit EmitterNode(GR_UIGlobalData* globalData = nullptr);
    // The editor's grid button: the first constructor, then the emitter type stored and kept fixed and
    // the controls effect still to be created; type 6 names the node "Grid".
    EmitterNode(GR_UIGlobalData* globalData, std::int32_t emitterTypeValue);
    ~EmitterNode() override;

    // Output, then input.
    void SetupNewNode() override;
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;
    // The registered parameters; the record's active flag = controls effect active and node active.
    void SimulationSetup() override;
    // A node made by the grid button writes its grid values into its controls effect once loaded.
    void NodeFinishedLoading() override;
    void BundlizeHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* reached, BundleData* data,
                                 GeneralBundleList* out) override;

    // The emitter's parameter registration: names the node "Emitter", sets type code 4, registers the
    // emitter's parameters and binds them to emitterRecord's members through kEmitterBindings
    // (the type and emitting type also to emitterType and emittingType). The auxiliary emitter adds
    // its own through kAuxilaryBindings.
    virtual void RegisterEmitterParams();

    SimEmitterData emitterRecord;
    std::int32_t emitterType = 0;     // linked to controls parameter 7
    std::int32_t emittingType = 0;    // linked to controls parameter 8
    std::uint8_t typeFixed = 0;       // the emitter type was given at construction
    std::int32_t constructedType = 0; // that type (0: made by the first constructor)
};

class AuxilaryNode : public EmitterNode {
public:
    static constexpr std::int32_t kTypeCode = 6;

    // An emitter turned into the auxiliary kind: title "Auxiliary", type code 6, the record's
    // auxiliary flag, then its own parameters after the emitter's.
    explicit AuxilaryNode(GR_UIGlobalData* globalData = nullptr);
    ~AuxilaryNode() override;

    // The emitter's output and input, then a second input.
    void SetupNewNode() override;
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;
    void BundlizeHandleNewBundle(QuorvaleBasicNode* origin, QuorvaleBasicNode* reached, BundleData* data,
                                 GeneralBundleList* out) override;
    // Registers the auxiliary emitter's own parameters, bound to emitterRecord through kAuxilaryBindings.
    void RegisterEmitterParams() override;
};

class ParticleNode : public NodeWithExternalControls {
public:
    static constexpr std::int32_t kTypeCode = 5;

    explicit ParticleNode(GR_UIGlobalData* globalData = nullptr);
    ~ParticleNode() override;

    // Input, then output.
    void SetupNewNode() override;
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;
    // As the emitter's, then empties the record's per-simulation list.
    void SimulationSetup() override;

    // Bundling: a particle starts the walks that make the node bundles.
    void Bundlize(QuorvaleBasicNode* caller, BundleData* data, bool inputsOnly) override;
    GeneralBundle* BundlizeCreateBundle(QuorvaleBasicNode* emitter, BundleData* data,
                                        GeneralBundleList* out) override;
    bool BundlizeBottomTerminationCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeTopTerminationCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeBottomLegitimacyCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) override;
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;
    bool BundelizeCheckSpecialAssociation(QuorvaleBasicNode* reached, bool flag) override;

    SimParticleData particleRecord;
};

// ---- Selection nodes (type code 1) ----

class LayerSetNode : public SelectionNode {
public:
    explicit LayerSetNode(GR_UIGlobalData* globalData = nullptr);
    ~LayerSetNode() override;

    // One input only.
    void SetupNewNode() override;
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
};

// No preset handler; the base parameter handler (emitter controls build).
class ShapeNode : public SelectionNode {
public:
    explicit ShapeNode(GR_UIGlobalData* globalData = nullptr);
    ~ShapeNode() override;

    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
};

// ---- Data nodes (type code 9; material 7, model 8) ----

class SplitterNode : public DataNode {
public:
    static constexpr std::int32_t kFlowKind = 1;

    explicit SplitterNode(GR_UIGlobalData* globalData = nullptr);
    ~SplitterNode() override;

    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    // The registered parameters, then the flow record's active flag: controls effect active and node
    // active.
    void SimulationSetup() override;

    // Bundling: copies of the particle systems that feed it, one set per output branch.
    void Bundlize(QuorvaleBasicNode* caller, BundleData* data, bool inputsOnly) override;
    void BundlizePreOps() override;
    void BundlizeDownwards(QuorvaleBasicNode* caller, QuorvaleBasicNode* origin, BundleData* data,
                           GeneralBundleList* out, BundleWalk& walk) override;
    bool BundlizeBottomTerminationCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeTopTerminationCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeBottomLegitimacyCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) override;
    const NodeBundleList& BundelizeGetBundleAssociations(const QuorvaleBasicNode* asking) override;
    void BundlizeApplyData(BundleData* data) override;
    virtual void BundlizeCreateDuplicates(BundleData* data);

    MemManagedVector<SplitterProcessedLink> branches; // one per output link
    MemManagedVector<NodeBundleList*> duplicates;     // owned lists, one per branch; the copies are not
};

// Defined in nodes/OverrideNode.cpp. The "Source" node: while the graph is bundled it points the
// switched-on parameters of the nodes its outputs feed at its own parameters (the catalogue and its
// stored switches: nodes/tables/OverrideCatalogue.h, parameter 8), or, for its layer set, adds a named
// extra parameter to their records.
class OverrideNode : public DataNode {
public:
    static constexpr std::int32_t kFlowKind = 2;

    explicit OverrideNode(GR_UIGlobalData* globalData = nullptr);
    ~OverrideNode() override;

    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    // From the source type (7) and the stored switches (8) of the current effect; the two arguments
    // are not used.
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;
    // The registered parameters, then the flow record's active flag.
    void SimulationSetup() override;
    // Applies the node's value to the node at the far end of every output link.
    void BundlizeApplyData(BundleData* data) override;

    // Brings the value up to the catalogue and switches on the source type's group
    // (OverrideFilterValue); reads nothing of the node.
    static void FilterValue(OverrideDataValue& value, std::int32_t sourceType);
    // Applies the value to the node at the far end of one link.
    void HandleApplyToLink(LinkData* link, OverrideDataValue& value);
    bool IsParamNonOverriding(PF_ParamIndex index) const;

    // Parameter 8 at time 0 into `value` (kept when it cannot be read) and parameter 7 at time 0;
    // links the controls effect for the call when it is not linked.
    std::int32_t ReadValueAndSourceType(OverrideDataValue& value);
    // The composition's selected layers become the layer set (29) and the source type (7) becomes 6,
    // in the undo group "Quorvale Create Layer Set".
    void GrabLayerSelection();
    // The layers of the set that still exist become the composition's selection.
    void ShowLayerSelection();
    // Once a preset has set its values, its controls effect shows the parameters they select.
    void PresetsApplyPostOps() override;
    // The controls effect shows again what the current source type (7) and switches (8) select:
    // values written through the streams reach no parameter-change command.
    void RefreshControlsVisibility();

    MemManagedVector<int> nonOverridingParams; // parameters fed as named extras, never redirected
};

class MaterialNode : public DataNode {
public:
    static constexpr std::int32_t kTypeCode = 7;

    explicit MaterialNode(GR_UIGlobalData* globalData = nullptr);
    ~MaterialNode() override;

    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    // The baseline empties the hide list, so every registered parameter shows; nothing else changes.
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;

    // Bundling: one material bundle, joined upward by the manipulators above it.
    void Bundlize(QuorvaleBasicNode* caller, BundleData* data, bool inputsOnly) override;
    GeneralBundle* BundlizeCreateBundle(QuorvaleBasicNode* emitter, BundleData* data,
                                        GeneralBundleList* out) override;
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;
    bool BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) override;

    SimMaterialData materialRecord;
};

// Defined in nodes/ModelNode.cpp.
class ModelNode : public DataNode {
public:
    static constexpr std::int32_t kTypeCode = 8;
    static constexpr PF_ParamIndex kModelTypeParam = 7;
    static constexpr PF_ParamIndex kAssociationParam = 8;
    static constexpr PF_ParamIndex kFileParam = 10;
    static constexpr PF_ParamIndex kPrimitiveTypeParam = 18;
    static constexpr PF_ParamIndex kMotionLayerParam = 40;
    static constexpr PF_ParamIndex kControlNullParam = 56;

    explicit ModelNode(GR_UIGlobalData* globalData = nullptr);
    ~ModelNode() override;

    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    // The model type's lists (parameter 7 and the baseline), then the primitive type's (18).
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;

    // The OBJ file path of parameter 10 (resolved against the project file when stored relative);
    // links the controls effect for the call when it is not linked. Empty when it cannot be read.
    std::string GetObjFilePath();
    // The first node, over every connector and its links in order, whose UID is `uid`; null when no
    // linked node has it.
    BasicNodeData* FindConnectedNodeByUID(std::uint64_t uid) const;
    // Whether some link of some connector leads to `node`.
    bool IsNodeConnected(const BasicNodeData* node) const;

    // ---- Material association (nodes/ModelNodeAssociation.cpp) ----
    // Reads parameter 8 at time 0 into the handler, applies the conversion list when it belongs to
    // the block read, and makes the set of the model type (parameter 7 at time 0) current: 1 file,
    // 2 primitive, 3 extrusion; any other type leaves none. Links the controls effect for the call.
    void GetMaterialAssociationData();
    // Make set 0, 1 or 2 current and validate it.
    void GetMaterialAssociationDataForFile();
    void GetMaterialAssociationDataForPrimitive();
    void GetMaterialAssociationDataForExtrude();
    void GetMaterialAssociationDataValidate();
    void GetMaterialAssociationDataSetIndex();
    MeshAssociationData* FindMeshByConnectedNode(const QuorvaleBasicNode* node) const;
    // Applies the conversion list to the held data when it belongs to the held block.
    void GetMaterialAssociationDataFilter(UIDConversionList* changed);
    // Writes the held data into parameter 8 as a new block; the link to the controls effect is kept.
    A_Err SetMaterialAssociationData();
    // The preset's "general" object with the conversion pairs (null: none), and taking them in.
    GRFX_JsonItem* MaterialAssociationGeneral();
    void ApplyMaterialAssociationGeneral(const GRFX_JsonItem* general);

    // Bundling: the association is read before; afterwards each model bundle gets one mesh entry per
    // mesh of the current set, with the material bundle of the linked, switched-on material node.
    void BundlizePreOps() override;
    void BundlizePostOps() override;
    // Saved record: the base's, then the UID of the block the conversion list belongs to (u64), the
    // pair count N (i32) and N pairs {stored UID, current UID} (u64 each): base + 16 + 16 N bytes.
    // Before it is written the list takes in the nodes given new UIDs and keeps the pairs that change
    // an entry of the block. A list that does not fit its record refuses the record.
    void SerializePreOps() override;
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;
    // After a preset: the conversion lists applied to parameter 8, which is written again.
    void PresetsApplyPostOps() override;

    static constexpr std::size_t kConversionHeaderSize = 12;
    static constexpr std::size_t kConversionPairSize = 16;

    MaterialAssociationDataHandler association;
    MaterialAssociationState associationState;

    // Bundling: one model bundle; the walk below gathers material bundles, the walk above the
    // manipulators.
    void Bundlize(QuorvaleBasicNode* caller, BundleData* data, bool inputsOnly) override;
    GeneralBundle* BundlizeCreateBundle(QuorvaleBasicNode* emitter, BundleData* data,
                                        GeneralBundleList* out) override;
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;
    bool BundlizeBottomLegitimacyCheck(QuorvaleBasicNode* reached) override;
    bool BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) override;
    bool BundelizeCheckSpecialAssociation(QuorvaleBasicNode* reached, bool flag) override;

    SimModelData modelRecord;

private:
    LinkedNodeByUID LinkedNodes() const;
    // Parameter 8 at time 0 into the handler; false when it cannot be read or is damaged.
    bool ReadMaterialAssociationBlock();
};

// ---- UI group (type code -1) ----

class UINode : public NodeWithExternalControls {
public:
    explicit UINode(GR_UIGlobalData* globalData = nullptr) : NodeWithExternalControls(globalData) {}
    ~UINode() override = default;
};

// Type code -1 with the signature 'grup'; no simulation record; controls parameters 7 (collapse)
// and 8 (membership).
class UIGroupNode : public UINode {
public:
    static constexpr std::int32_t kTypeCode = kUIGroupTypeCode;
    static constexpr std::int32_t kGroupSignature = kUIGroupSignature;

    explicit UIGroupNode(GR_UIGlobalData* globalData = nullptr);
    ~UIGroupNode() override;

    // The NodeWithExternalControls set-up, then an input and an output.
    void SetupNewNode() override;
    // A UIGroupNodeUI box.
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override;
    // The "UIGroups" handler, which carries the collapsed flag.
    QuorvaleNodePresetHadler* CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) override;
    ExternalControlsParamHandler* CreateParamHandler() override;
    // The group's controls have no show and hide lists.
    void AppearenceGroup(A_long, A_long, A_long*, A_long*) override {}
};

// Fills the class registry's rows of every node kind (creation and copying) and of their boxes.
// Calling it again changes nothing.
void RegisterNodeKindClasses();
