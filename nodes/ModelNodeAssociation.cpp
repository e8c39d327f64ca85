// The model node's material association: reading parameter 8 and choosing the set of the model
// type, the mesh entries of its model bundles, the conversion list kept in its saved record, and
// the preset's conversion pairs.

#include <cstring>

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"

namespace {

// Reads a parameter at time 0, holding its stream for the call when it was not held.
bool ReadAtTimeZero(ExternalParam* param, KM_GlobalData* globalData) {
    if (param == nullptr)
        return false;
    const bool taken = !param->IsLinked();
    if (taken)
        param->GetRef(globalData);
    const bool linked = param->IsLinked();
    if (linked)
        param->GetValue(0.0f, globalData);
    if (taken && linked)
        param->ReleaseRef(globalData);
    return linked;
}

} // namespace

LinkedNodeByUID ModelNode::LinkedNodes() const {
    return
        [this](std::uint64_t uid) { return dynamic_cast<QuorvaleBasicNode*>(FindConnectedNodeByUID(uid)); };
}

bool ModelNode::ReadMaterialAssociationBlock() {
    KM_GlobalData* globalData = externalControls.globalData;
    ExternalParam* param = externalControls.FindParam(kAssociationParam);
    HeldControlsRef held(externalControls);
    if (!ReadAtTimeZero(param, globalData))
        return false;
    return association.ReadStoredBlock(param->ArbData(), param->ArbLength());
}

void ModelNode::GetMaterialAssociationData() {
    associationState.currentSet = nullptr;
    associationState.currentSetIndex = -1;
    KM_GlobalData* globalData = externalControls.globalData;
    HeldControlsRef held(externalControls);
    ReadMaterialAssociationBlock();
    if (globalData != nullptr && globalData->host.timeScale == 0)
        globalData->host.timeScale = 1;
    std::int32_t modelType = 0;
    ExternalParam* type = externalControls.FindParam(kModelTypeParam);
    if (ReadAtTimeZero(type, globalData))
        modelType = type->Popup();
    ChooseMaterialAssociationSet(association, associationState, modelType, LinkedNodes());
}

void ModelNode::GetMaterialAssociationDataForFile() {
    SelectMaterialAssociationSet(association, associationState, kMaterialAssociationFileSet, LinkedNodes());
}

void ModelNode::GetMaterialAssociationDataForPrimitive() {
    SelectMaterialAssociationSet(association, associationState, kMaterialAssociationPrimitiveSet,
                                 LinkedNodes());
}

void ModelNode::GetMaterialAssociationDataForExtrude() {
    SelectMaterialAssociationSet(association, associationState, kMaterialAssociationExtrusionSet,
                                 LinkedNodes());
}

void ModelNode::GetMaterialAssociationDataValidate() {
    ValidateMaterialAssociationSet(associationState, LinkedNodes());
}

void ModelNode::GetMaterialAssociationDataSetIndex() {
    associationState.currentSetIndex = MaterialAssociationSetIndexOf(association, associationState);
}

MeshAssociationData* ModelNode::FindMeshByConnectedNode(const QuorvaleBasicNode* node) const {
    return ::FindMeshByConnectedNode(associationState, node);
}

void ModelNode::GetMaterialAssociationDataFilter(UIDConversionList* changed) {
    FilterMaterialAssociation(association, associationState, changed);
}

A_Err ModelNode::SetMaterialAssociationData() {
    // The link to the controls effect is kept.
    if (!externalControls.CheckRef())
        externalControls.GetRef();
    ExternalParam* param = externalControls.FindParam(kAssociationParam);
    AEGP_EffectRefH effect = externalControls.Effect();
    KM_GlobalData* globalData = externalControls.globalData;
    if (param == nullptr || effect == nullptr || globalData == nullptr ||
        globalData->host.pica_basicP == nullptr)
        return A_Err(PF_Err_BAD_CALLBACK_PARAM);
    A_Err err = A_Err(0);
    try {
        AEGP_SuiteHandler suites(globalData->host.pica_basicP);
        AEGP_StreamRefH stream = nullptr;
        err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(globalData->host.pluginID, effect,
                                                                    kAssociationParam, &stream);
        if (err == A_Err(0) && stream != nullptr) {
            err = association.SetParamValue(stream, globalData->host.pluginID, globalData->host.pica_basicP);
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
        }
    } catch (int thrown) {
        err = A_Err(thrown);
    }
    return err;
}

// ---- Bundling ----

void ModelNode::BundlizePreOps() {
    DataNode::BundlizePreOps();
    GetMaterialAssociationData();
}

void ModelNode::BundlizePostOps() {
    // A model type without a set of its own gives no mesh entries.
    MaterialAssociationDataSet* set = associationState.currentSet;
    if (set == nullptr)
        return;
    for (MeshAssociationData& mesh : set->meshes) {
        BasicNodeData* linked = mesh.materialUID != 0 ? FindConnectedNodeByUID(mesh.materialUID) : nullptr;
        for (ModelBundle* bundle : modelBundles) {
            MaterialBundle* served = nullptr;
            if (linked != nullptr && mesh.switchedOn != 0) {
                for (MaterialBundle* material : bundle->materialBundles) {
                    bool serves = material->materialNode == linked;
                    for (QuorvaleBasicNode* n : material->nodes)
                        serves = serves || n == linked;
                    if (serves) {
                        served = material;
                        break;
                    }
                }
            }
            bundle->textureAssignments.push_back(MeshTextureInfo{&mesh, served, set->defaultValues});
        }
    }
}

// ---- Saved record ----

void ModelNode::SerializePreOps() {
    DataNode::SerializePreOps();
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> none;
    const auto& renamed = quorvaleGlobalData != nullptr ? quorvaleGlobalData->persist.uidConversion : none;
    if (!ReadMaterialAssociationBlock())
        return;
    KeepMaterialAssociationConversions(association, associationState, renamed);
}

std::size_t ModelNode::SerializeGetSize() {
    return DataNode::SerializeGetSize() + kConversionHeaderSize +
           kConversionPairSize * associationState.conversionList.size();
}

char* ModelNode::Serialize(char* out) {
    out = DataNode::Serialize(out);
    out = GRFX_WriteRecord(out, associationState.conversionUID);
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(associationState.conversionList.size()));
    for (const UIDConversionPair& pair : associationState.conversionList) {
        out = GRFX_WriteRecord(out, pair.storedUID);
        out = GRFX_WriteRecord(out, pair.currentUID);
    }
    return out;
}

const char* ModelNode::Deserialize(const char* in, const char* end) {
    const RecordSnapshot before = TakeRecordSnapshot();
    const std::int32_t effectIndexBefore = externalControls.effectIndex;
    const char* at = DataNode::Deserialize(in, end);
    if (at == nullptr)
        return nullptr;
    // A record written before the conversion list was kept ends here.
    if (at == end) {
        associationState.conversionList.clear();
        associationState.conversionUID = 0;
        return at;
    }
    std::uint64_t conversionUID = 0;
    std::int32_t count = 0;
    const char* next = GRFX_ReadRecord(at, end, conversionUID);
    if (next != nullptr)
        next = GRFX_ReadRecord(next, end, count);
    const std::size_t room = next != nullptr ? static_cast<std::size_t>(end - next) : 0;
    if (next == nullptr || count < 0 || static_cast<std::size_t>(count) > room / kConversionPairSize) {
        GRFX_SetRecordError("model record: the conversion list does not fit its record", at);
        RestoreRecordSnapshot(before);
        externalControls.effectIndex = effectIndexBefore;
        externalControls.uid = uid;
        return nullptr;
    }
    associationState.conversionList.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        UIDConversionPair pair;
        next = GRFX_ReadRecord(next, end, pair.storedUID);
        next = GRFX_ReadRecord(next, end, pair.currentUID);
        associationState.conversionList.push_back(pair);
    }
    associationState.conversionUID = conversionUID;
    return next;
}

// ---- Presets ----

void ModelNode::PresetsApplyPostOps() {
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> none;
    const auto& renamed = quorvaleGlobalData != nullptr ? quorvaleGlobalData->persist.uidConversion : none;
    const bool held = externalControls.CheckRef();
    if (!held)
        externalControls.GetRef();
    if (ReadMaterialAssociationBlock()) {
        ApplyPresetMaterialConversions(association, associationState, renamed);
        SetMaterialAssociationData();
    }
    if (!held)
        externalControls.ReleaseRef();
}

GRFX_JsonItem* ModelNode::MaterialAssociationGeneral() {
    GetMaterialAssociationData();
    return MaterialAssociationConversionToJson(association, associationState);
}

void ModelNode::ApplyMaterialAssociationGeneral(const GRFX_JsonItem* general) {
    MaterialAssociationConversionFromJson(general, associationState);
}
