// The model node: its registrations, bundling, linked-node lookups, its OBJ file path, and its box's
// control null.

#include <cstdio>
#include <cstring>

#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodeAppearanceTables.h"

namespace {

// Holds a parameter's stream for a scope when it was not held before.
class HeldParam {
public:
    HeldParam(ExternalParam* param, KM_GlobalData* globalData) : param_(param), globalData_(globalData) {
        if (param_ != nullptr && !param_->IsLinked()) {
            param_->GetRef(globalData_);
            taken_ = param_->IsLinked();
        }
    }
    ~HeldParam() {
        if (taken_)
            param_->ReleaseRef(globalData_);
    }
    HeldParam(const HeldParam&) = delete;
    HeldParam& operator=(const HeldParam&) = delete;

private:
    ExternalParam* param_;
    KM_GlobalData* globalData_;
    bool taken_ = false;
};

} // namespace

// ---- ModelNode ----

ModelNode::ModelNode(GR_UIGlobalData* globalData) : DataNode(globalData, &modelRecord) {
    typeCode = kTypeCode;
    SetNodeName("Model");
    NodeKindRegisterParams(this);
}

ModelNode::~ModelNode() = default;

BasicDataFacilities* ModelNode::CreateNodeUI(GR_UIGlobalData* globalData) {
    return NodeKindCreateNodeUI(this, globalData);
}

QuorvaleNodePresetHadler* ModelNode::CreatePresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic) {
    QuorvaleNodePresetHadler* handler = NodeKindCreatePresetHandler(this, effect, basic);
    if (auto* model = dynamic_cast<ModelNodePresetHandler*>(handler))
        model->modelNode = this;
    return handler;
}

ExternalControlsParamHandler* ModelNode::CreateParamHandler() {
    return NodeKindCreateParamHandler(this);
}

void ModelNode::AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) {
    const NodeAppearanceTable& table =
        index == kPrimitiveTypeParam ? kModelPrimitiveAppearance : kModelTypeAppearance;
    NodeAppearanceFill(table, index, value, show, hide, kNodeAppearanceListRoom);
}

std::string ModelNode::GetObjFilePath() {
    KM_GlobalData* globalData = externalControls.globalData;
    ExternalParam* param = externalControls.FindParam(kFileParam);
    if (param == nullptr)
        return std::string();
    HeldControlsRef heldControls(externalControls);
    HeldParam heldParam(param, globalData);
    if (!param->IsLinked())
        return std::string();
    param->GetValue(0.0f, globalData);
    SimParamFilePath path;
    path.param = param;
    return path.GetFilePath(0.0f);
}

BasicNodeData* ModelNode::FindConnectedNodeByUID(std::uint64_t wanted) const {
    for (const ConnectorData* connector : connectors) {
        if (connector == nullptr)
            continue;
        for (const LinkData* link : connector->links) {
            if (link == nullptr || link->target == nullptr)
                continue;
            BasicNodeData* node = link->target->ParentNode();
            if (node != nullptr && node->uid == wanted)
                return node;
        }
    }
    return nullptr;
}

bool ModelNode::IsNodeConnected(const BasicNodeData* node) const {
    if (node == nullptr)
        return false;
    for (const ConnectorData* connector : connectors) {
        if (connector == nullptr)
            continue;
        for (const LinkData* link : connector->links)
            if (link != nullptr && link->target != nullptr && link->target->ParentNode() == node)
                return true;
    }
    return false;
}

void ModelNode::Bundlize(QuorvaleBasicNode*, BundleData* data, bool) {
    BundlizeModel(this, data);
}

GeneralBundle* ModelNode::BundlizeCreateBundle(QuorvaleBasicNode*, BundleData* data, GeneralBundleList*) {
    return BundlizeModelCreateBundle(this, data);
}

void ModelNode::BundlizeAddSelf(GeneralBundle* bundle, bool) {
    BundlizeModelAddSelf(this, bundle);
}

bool ModelNode::BundlizeBottomLegitimacyCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr && !BundelizeCheckSpecialAssociation(reached, false) &&
           reached->typeCode == ManipulatorNodeData::kTypeCode;
}

bool ModelNode::BundlizeTopLegitimacyCheck(QuorvaleBasicNode* reached) {
    return reached != nullptr && !BundelizeCheckSpecialAssociation(reached, false) &&
           reached->typeCode == ManipulatorNodeData::kTypeCode;
}

bool ModelNode::BundelizeCheckSpecialAssociation(QuorvaleBasicNode* reached, bool) {
    return BundlizeModelCheckSpecialAssociation(this, reached);
}

// ---- The control null ----

A_Err ModelNodeUI::Create3DNull(PF_InData* in_data, AEGP_LayerH* layer) {
    if (layer != nullptr)
        *layer = nullptr;
    if (in_data == nullptr || in_data->pica_basicP == nullptr || layer == nullptr)
        return A_Err(PF_Err_BAD_CALLBACK_PARAM);
    AEGP_SuiteHandler suites(in_data->pica_basicP);

    AEGP_LayerH effectLayer = nullptr;
    AEGP_CompH comp = nullptr;
    AEGP_ItemH compItem = nullptr;
    A_Time duration{0, 1};
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &effectLayer);
    if (err == A_Err(0))
        err = suites.LayerSuite5()->AEGP_GetLayerParentComp(effectLayer, &comp);
    if (err == A_Err(0))
        err = suites.CompSuite14()->AEGP_GetItemFromComp(comp, &compItem);
    if (err == A_Err(0))
        err = suites.ItemSuite7()->AEGP_GetItemDuration(compItem, &duration);
    if (err == A_Err(0))
        err = suites.CompSuite14()->AEGP_CreateNullInComp(kControlNullName, comp, &duration, layer);
    if (err != A_Err(0))
        return err;

    AEGP_StreamRefH opacity = nullptr;
    err = suites.StreamSuite7()->AEGP_GetNewLayerStream(0, *layer, AEGP_LayerStream_OPACITY, &opacity);
    if (err == A_Err(0)) {
        AEGP_StreamValue2 value;
        std::memset(&value, 0, sizeof value);
        value.streamH = opacity;
        value.val.one_d = 100.0;
        err = suites.StreamSuite7()->AEGP_SetStreamValue(0, opacity, &value);
        suites.StreamSuite7()->AEGP_DisposeStream(opacity);
    }
    if (err == A_Err(0))
        err = suites.LayerSuite5()->AEGP_SetLayerFlag(*layer, AEGP_LayerFlag_LAYER_IS_3D, 1);
    return err;
}

A_Err ModelNodeUI::MakeControlNull(PF_InData* in_data, AEGP_LayerIDVal* layerID) {
    if (layerID != nullptr)
        *layerID = 0;
    AEGP_LayerH null = nullptr;
    A_Err err = A_Err(0);
    try {
        err = Create3DNull(in_data, &null);
        AEGP_LayerIDVal id = 0;
        if (err == A_Err(0)) {
            AEGP_SuiteHandler suites(in_data->pica_basicP);
            err = suites.LayerSuite5()->AEGP_GetLayerID(null, &id);
            GR_AE_EffectObj self(in_data->pica_basicP);
            if (err == A_Err(0))
                err = self.GetCurrent(in_data);
            AEGP_StreamRefH stream = nullptr;
            if (err == A_Err(0))
                err = suites.StreamSuite7()->AEGP_GetNewEffectStreamByIndex(
                    0, self.Effect(), ModelNode::kMotionLayerParam, &stream);
            if (err == A_Err(0)) {
                AEGP_StreamValue2 value;
                std::memset(&value, 0, sizeof value);
                value.streamH = stream;
                value.val.layer_id = id;
                err = suites.StreamSuite7()->AEGP_SetStreamValue(0, stream, &value);
                suites.StreamSuite7()->AEGP_DisposeStream(stream);
            }
        }
        if (err == A_Err(0)) {
            if (layerID != nullptr)
                *layerID = id;
            return err;
        }
    } catch (int thrown) {
        err = A_Err(thrown);
    } catch (...) {
        err = A_Err(PF_Err_INTERNAL_STRUCT_DAMAGED);
    }
    // No half-made null stays behind.
    if (null != nullptr) {
        try {
            AEGP_SuiteHandler suites(in_data->pica_basicP);
            const A_Err removeErr = suites.LayerSuite5()->AEGP_DeleteLayer(null);
            if (removeErr != A_Err(0))
                std::fprintf(stderr,
                             "Quorvale: the unfinished \"%s\" layer could not be removed (host error %d)\n",
                             kControlNullName, static_cast<int>(removeErr));
        } catch (...) {
            std::fprintf(stderr, "Quorvale: the unfinished \"%s\" layer could not be removed\n",
                         kControlNullName);
        }
    }
    return err;
}

void ModelNodeUI::NonEventCall(void* data) {
    auto* in_data = static_cast<PF_InData*>(data);
    const A_Err err = MakeControlNull(in_data, nullptr);
    if (err != A_Err(0))
        std::fprintf(stderr, "Quorvale: the model's control null could not be made (host error %d)\n",
                     static_cast<int>(err));
}
