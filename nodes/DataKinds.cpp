#include <algorithm>

#include "nodes/NodeKinds.h"
#include "nodes/tables/NodeAppearanceTables.h"

#define QUORVALE_DATA_KIND_FACTORIES(Kind)                                                                   \
    BasicDataFacilities* Kind::CreateNodeUI(GR_UIGlobalData* globalData) {                                   \
        return NodeKindCreateNodeUI(this, globalData);                                                       \
    }                                                                                                        \
    QuorvaleNodePresetHadler* Kind::CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) { \
        return NodeKindCreatePresetHandler(this, effect, basic);                                             \
    }                                                                                                        \
    ExternalControlsParamHandler* Kind::CreateParamHandler() {                                               \
        return NodeKindCreateParamHandler(this);                                                             \
    }

// ---- SplitterNode ("Clone") ----

SplitterNode::SplitterNode(GR_UIGlobalData* globalData) : DataNode(globalData, nullptr) {
    flowRecord.flowKind = kFlowKind;
    SetNodeName("Clone");
    NodeKindRegisterParams(this);
}

SplitterNode::~SplitterNode() {
    SplitterBundling::FreeLists(duplicates, branches);
}

QUORVALE_DATA_KIND_FACTORIES(SplitterNode)

void SplitterNode::SimulationSetup() {
    // A detached node skips its parameters; its record is marked inactive.
    SimulationSetupParams();
    flowRecord.active = (externalControls.isEffectActive() && GetActiveState()) ? 1 : 0;
}

void SplitterNode::Bundlize(QuorvaleBasicNode* caller, BundleData* data, bool) {
    SplitterBundling(this, duplicates, branches).Bundlize(caller, data);
}

void SplitterNode::BundlizePreOps() {
    DataNode::BundlizePreOps();
    SplitterBundling(this, duplicates, branches).PreOps();
}

void SplitterNode::BundlizeDownwards(QuorvaleBasicNode*, QuorvaleBasicNode*, BundleData* data,
                                     GeneralBundleList*, BundleWalk&) {
    SplitterBundling(this, duplicates, branches).Downwards(data);
}

bool SplitterNode::BundlizeBottomTerminationCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr &&
           (reached->typeCode == EmitterNode::kTypeCode || reached->typeCode == AuxilaryNode::kTypeCode);
}

bool SplitterNode::BundlizeTopTerminationCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr && reached->typeCode == AuxilaryNode::kTypeCode;
}

bool SplitterNode::BundlizeBottomLegitimacyCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr && reached->typeCode == ManipulatorNodeData::kTypeCode;
}

bool SplitterNode::BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr && reached->typeCode == ManipulatorNodeData::kTypeCode;
}

const NodeBundleList& SplitterNode::BundelizeGetBundleAssociations(const QuorvaleBasicNode* asking) {
    return SplitterBundling(this, duplicates, branches).GetBundleAssociations(asking);
}

void SplitterNode::BundlizeApplyData(BundleData* data) {
    SplitterBundling(this, duplicates, branches).ApplyData(data);
}

void SplitterNode::BundlizeCreateDuplicates(BundleData* data) {
    SplitterBundling(this, duplicates, branches).CreateDuplicates(data);
}

// ---- MaterialNode ----

MaterialNode::MaterialNode(GR_UIGlobalData* globalData) : DataNode(globalData, &materialRecord) {
    typeCode = kTypeCode;
    SetNodeName("Material");
    NodeKindRegisterParams(this);
}

MaterialNode::~MaterialNode() = default;

QUORVALE_DATA_KIND_FACTORIES(MaterialNode)

void MaterialNode::AppearenceGroup(A_long index, A_long, A_long*, A_long* hide) {
    if (index == kNodeAppearanceBaseline && hide != nullptr)
        std::fill(hide, hide + kNodeAppearanceListRoom, A_long(0));
}

void MaterialNode::Bundlize(QuorvaleBasicNode*, BundleData* data, bool) {
    BundlizeMaterial(this, data);
}

GeneralBundle* MaterialNode::BundlizeCreateBundle(QuorvaleBasicNode*, BundleData* data, GeneralBundleList*) {
    return BundlizeMaterialCreateBundle(this, data);
}

void MaterialNode::BundlizeAddSelf(GeneralBundle* bundle, bool) {
    BundlizeMaterialAddSelf(this, bundle);
}

bool MaterialNode::BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr && reached->typeCode == ManipulatorNodeData::kTypeCode;
}

#undef QUORVALE_DATA_KIND_FACTORIES
