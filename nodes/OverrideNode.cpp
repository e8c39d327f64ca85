// The override ("Source") node: its parameters, its bundling step that redirects the parameters of the
// nodes it feeds, its visibility rules, the groups window of its box and the two layer-set
// operations.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/files/GRFX_FileSystem.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/PresetPeripherals.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/OverrideCatalogue.h"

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

// Runs `use` on a new stream of an effect's parameter, disposed afterwards.
template <class Use>
A_Err WithParamStream(const SPBasicSuite* basic, AEGP_EffectRefH effect, PF_ParamIndex index, Use&& use) {
    if (basic == nullptr || effect == nullptr)
        return A_Err(PF_Err_BAD_CALLBACK_PARAM);
    AEGP_SuiteHandler suites(basic);
    AEGP_StreamRefH stream = nullptr;
    A_Err err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream);
    if (err != A_Err(0) || stream == nullptr)
        return err != A_Err(0) ? err : A_Err(PF_Err_BAD_CALLBACK_PARAM);
    try {
        err = use(stream);
    } catch (...) {
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
        throw;
    }
    suites.StreamSuite9()->AEGP_DisposeStream(stream);
    return err;
}

// Parameter 8 of an effect at time 0 into `value` (kept when unreadable), and the current value of
// its source-type popup (7); 0 when that cannot be read.
std::int32_t ReadEffectValue(const SPBasicSuite* basic, AEGP_EffectRefH effect, OverrideDataValue& value) {
    OverrideDataHandler handler;
    handler.data = value;
    const A_Time zero{0, 1};
    if (WithParamStream(basic, effect, kOverrideDataParam, [&](AEGP_StreamRefH stream) {
            return handler.GetParamValue(stream, zero, 0, basic);
        }) == A_Err(0))
        value = std::move(handler.data);
    AEGP_SuiteHandler suites(basic);
    PF_ParamType type = PF_Param_RESERVED;
    PF_ParamDefUnion param;
    std::memset(&param, 0, sizeof param);
    if (suites.EffectSuite3()->AEGP_GetEffectParamUnionByIndex(0, effect, kOverrideSourceTypeParam, &type,
                                                               &param) != A_Err(0) ||
        type != PF_Param_POPUP)
        return 0;
    return param.pd.value;
}

A_Err WriteEffectValue(const SPBasicSuite* basic, AEGP_EffectRefH effect, const OverrideDataValue& value) {
    OverrideDataHandler handler;
    handler.data = value;
    return WithParamStream(basic, effect, kOverrideDataParam,
                           [&](AEGP_StreamRefH stream) { return handler.SetParamValue(stream, 0, basic); });
}

// The host undo group of one layer-set operation: opened unless one is open; outside a custom-UI
// event (whose port ends the group) the operation ends the group it opened itself.
class LayerSetUndoGroup {
public:
    LayerSetUndoGroup(KM_GlobalData* data, const char* name)
        : data_(data), opened_(data->editor.undoGroupOpen == 0) {
        OpenUndoGroup(data_, name);
    }
    ~LayerSetUndoGroup() {
        if (opened_ && data_->editor.undoGroupOpen != 0 && !InUIEvent(data_))
            data_->CloseOpenUndoGroup();
    }
    LayerSetUndoGroup(const LayerSetUndoGroup&) = delete;
    LayerSetUndoGroup& operator=(const LayerSetUndoGroup&) = delete;

private:
    KM_GlobalData* data_;
    bool opened_;
};

} // namespace

// ---- Construction and factories ----

OverrideNode::OverrideNode(GR_UIGlobalData* globalData) : DataNode(globalData, nullptr) {
    flowRecord.flowKind = kFlowKind;
    SetNodeName("Source");
    NodeKindRegisterParams(this);
    nonOverridingParams.push_back(kOverrideLayerSetParam);
}

OverrideNode::~OverrideNode() = default;

BasicDataFacilities* OverrideNode::CreateNodeUI(GR_UIGlobalData* globalData) {
    return NodeKindCreateNodeUI(this, globalData);
}

QuorvaleNodePresetHadler* OverrideNode::CreatePresetHandler(AEGP_EffectRefH effect,
                                                            const SPBasicSuite* basic) {
    return NodeKindCreatePresetHandler(this, effect, basic);
}

ExternalControlsParamHandler* OverrideNode::CreateParamHandler() {
    return NodeKindCreateParamHandler(this);
}

bool OverrideNode::IsParamNonOverriding(PF_ParamIndex index) const {
    for (int kept : nonOverridingParams)
        if (kept == index)
            return true;
    return false;
}

void OverrideNode::FilterValue(OverrideDataValue& value, std::int32_t sourceType) {
    OverrideFilterValue(value, sourceType);
}

// ---- Visibility ----

void OverrideNode::AppearenceGroup(A_long, A_long, A_long* show, A_long* hide) {
    if (show == nullptr || hide == nullptr)
        return;
    OverrideDataValue value;
    std::int32_t sourceType = 0;
    KM_GlobalData* data = externalControls.globalData;
    if (data != nullptr && data->host.in_data != nullptr && data->host.in_data->pica_basicP != nullptr) {
        GR_AE_EffectObj self(data->host.in_data->pica_basicP);
        if (self.GetCurrent(data->host.in_data) == A_Err(0) && self.Effect() != nullptr)
            sourceType = ReadEffectValue(data->host.in_data->pica_basicP, self.Effect(), value);
    }
    FilterValue(value, sourceType);
    std::vector<PF_ParamIndex> registered;
    for (std::size_t i = 0; i < externalControls.ParamCount(); ++i)
        registered.push_back(externalControls.ParamIndex(i));
    OverrideAppearance(value, registered, show, hide, kNodeAppearanceListRoom - 1, nullptr, nullptr);
}

// ---- Simulation set-up and bundling ----

void OverrideNode::SimulationSetup() {
    SimulationSetupParams();
    flowRecord.active = (externalControls.isEffectActive() && GetActiveState()) ? 1 : 0;
}

std::int32_t OverrideNode::ReadValueAndSourceType(OverrideDataValue& value) {
    KM_GlobalData* data = externalControls.globalData;
    HeldControlsRef held(externalControls);
    ExternalParam* stored = externalControls.FindParam(kOverrideDataParam);
    if (ReadAtTimeZero(stored, data) && stored->ArbData() != nullptr) {
        OverrideDataHandler handler;
        handler.data = value;
        if (handler.ReadBlock(stored->ArbData(), stored->ArbLength()))
            value = std::move(handler.data);
    }
    ExternalParam* type = externalControls.FindParam(kOverrideSourceTypeParam);
    return ReadAtTimeZero(type, data) ? type->Popup() : 0;
}

void OverrideNode::BundlizeApplyData(BundleData*) {
    if (flowRecord.active == 0 || externalControls.Effect() == nullptr)
        return;
    OverrideDataValue value;
    const std::int32_t sourceType = ReadValueAndSourceType(value);
    FilterValue(value, sourceType);
    for (ConnectorData* connector : connectors) {
        if (connector == nullptr || connector->type == KM_ConnectorInput)
            continue;
        for (LinkData* link : connector->links)
            if (link != nullptr)
                HandleApplyToLink(link, value);
    }
}

void OverrideNode::HandleApplyToLink(LinkData* link, OverrideDataValue& value) {
    auto* target = link->target != nullptr
                       ? dynamic_cast<NodeWithExternalControls*>(link->target->ParentNode())
                       : nullptr;
    if (target == nullptr)
        return;
    KM_GlobalData* data = externalControls.globalData;
    std::unique_ptr<QuorvaleNodePresetHadler> presets(target->CreatePresetHandler(
        target->externalControls.Effect(), data != nullptr ? data->host.pica_basicP : nullptr));

    for (const OverrideGroupData& group : value.groups) {
        if (group.switchedOn == 0)
            continue;
        for (std::int32_t place : group.params) {
            const OverrideParamData& param = value.params[static_cast<std::size_t>(place)];
            ExternalParam* source =
                param.switchedOn != 0 ? externalControls.FindParam(param.controlsIndex) : nullptr;
            if (source == nullptr)
                continue;
            for (const OverrideAffectedParam& entry : param.affected) {
                const OverrideTargetData* found = nullptr;
                for (const OverrideTargetData& candidate : value.targets)
                    if (std::strncmp(candidate.key.c_str(), entry.target, kOverrideFieldSize) == 0) {
                        found = &candidate;
                        break;
                    }
                if (found == nullptr || found->switchedOn == 0)
                    continue;
                // The layer set travels by name; a node without a simulation record takes none.
                if (IsParamNonOverriding(param.controlsIndex)) {
                    if (SimParentData* record = target->SimulationRecord())
                        record->AddExtraParam(entry.name, source);
                    continue;
                }
                if (presets == nullptr)
                    continue;
                const PF_ParamIndex index = presets->GetParamIndex(entry.name);
                if (index == -1)
                    continue;
                ExternalParam* redirected = target->externalControls.FindParam(index);
                if (redirected != nullptr && redirected->outPointer != nullptr)
                    *redirected->outPointer = source;
            }
        }
    }
}

// ---- Controls visibility ----

void OverrideNode::RefreshControlsVisibility() {
    KM_GlobalData* data = externalControls.globalData;
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    HeldControlsRef held(externalControls);
    if (AEGP_EffectRefH effect = externalControls.Effect())
        TalkToControlsEffect(effect, kTalkShowAppearanceGroup, nullptr, 0, data);
}

void OverrideNode::PresetsApplyPostOps() {
    RefreshControlsVisibility();
}

// ---- Layer-set operations ----

void OverrideNode::GrabLayerSelection() {
    KM_GlobalData* data = externalControls.globalData;
    if (data == nullptr || data->host.pica_basicP == nullptr || data->host.comp == nullptr)
        return;
    const SPBasicSuite* basic = data->host.pica_basicP;
    try {
        // The selected layers' IDs, in selection order.
        LayerIDArrayDataHandler layers;
        {
            GR_AE_Collection selection;
            std::vector<AEGP_LayerH> selected;
            if (selection.Setup(basic) != A_Err(0) ||
                selection.GetCompCollection(data->host.comp) != A_Err(0) ||
                selection.GetLayers(selected) != A_Err(0))
                return;
            AEGP_SuiteHandler suites(basic);
            for (AEGP_LayerH layer : selected) {
                AEGP_LayerIDVal id = 0;
                if (suites.LayerSuite5()->AEGP_GetLayerID(layer, &id) == A_Err(0))
                    layers.layerIDs.push_back(id);
            }
        }

        // Parameter 29 and the source type, in one undo group.
        HeldControlsRef held(externalControls);
        AEGP_EffectRefH effect = externalControls.Effect();
        if (effect == nullptr)
            return;
        LayerSetUndoGroup undo(data, "Quorvale Create Layer Set");
        WithParamStream(basic, effect, kOverrideLayerSetParam,
                        [&](AEGP_StreamRefH stream) { return layers.SetParamValue(stream, 0, basic); });
        WithParamStream(basic, effect, kOverrideSourceTypeParam, [&](AEGP_StreamRefH stream) {
            AEGP_SuiteHandler suites(basic);
            AEGP_StreamValue2 value;
            std::memset(&value, 0, sizeof value);
            value.streamH = stream;
            value.val.one_d = kOverrideLayerSetSourceType;
            return suites.StreamSuite7()->AEGP_SetStreamValue(0, stream, &value);
        });
        RefreshControlsVisibility();
    } catch (...) {
        GRFX_Report("the layer set could not be taken from the selection");
    }
}

void OverrideNode::ShowLayerSelection() {
    KM_GlobalData* data = externalControls.globalData;
    if (data == nullptr || data->host.pica_basicP == nullptr || data->host.comp == nullptr)
        return;
    const SPBasicSuite* basic = data->host.pica_basicP;
    try {
        GR_AE_Collection collection;
        if (collection.Setup(basic) != A_Err(0) || collection.CreateNew() != A_Err(0))
            return;
        HeldControlsRef held(externalControls);
        LayerIDArrayDataHandler layers;
        const A_Time zero{0, 1};
        WithParamStream(basic, externalControls.Effect(), kOverrideLayerSetParam,
                        [&](AEGP_StreamRefH stream) { return layers.GetParamValue(stream, zero, 0, basic); });
        AEGP_SuiteHandler suites(basic);
        for (AEGP_LayerIDVal id : layers.layerIDs) {
            AEGP_LayerH layer = nullptr;
            if (suites.LayerSuite5()->AEGP_GetLayerFromLayerID(data->host.comp, id, &layer) == A_Err(0) &&
                layer != nullptr)
                collection.AddLayer(layer);
        }
        LayerSetUndoGroup undo(data, "Quorvale Show Layer Set");
        collection.Apply(data->host.comp);
    } catch (...) {
        GRFX_Report("the layer set could not be selected");
    }
}

// ---- The box ----

void OverrideNodCallFromContextMenuGrabLayerSelection(void* box) {
    if (auto* ui = static_cast<OverrideNodeUI*>(box))
        ui->grabSelectionRequested = 1;
}

void OverrideNodCallFromContextMenuShowLayerSelection(void* box) {
    if (auto* ui = static_cast<OverrideNodeUI*>(box))
        ui->showSelectionRequested = 1;
}

void OverrideNodeUI::MouseRightClick() {
    if (globalData != nullptr)
        globalData->currentElement = nullptr;
}

void OverrideNodeUI::GeneralIdleOps() {
    auto* owner = dynamic_cast<OverrideNode*>(node);
    if (grabSelectionRequested != 0) {
        grabSelectionRequested = 0;
        if (owner != nullptr)
            owner->GrabLayerSelection();
    }
    if (showSelectionRequested != 0) {
        showSelectionRequested = 0;
        if (owner != nullptr)
            owner->ShowLayerSelection();
    }
}

std::int32_t ReadOverrideEffectValue(const SPBasicSuite* basic, AEGP_EffectRefH effect,
                                     OverrideDataValue& value) {
    return ReadEffectValue(basic, effect, value);
}

std::string OverrideGroupsWindowCall(const OverrideDataValue& value, OverrideGroupsList list) {
    std::unique_ptr<GRFX_JsonItem> json(OverrideDataToJson(value));
    std::string text = "VantrelleLaunchGroupsWindow(null, ";
    json->Stringify(&text);
    text += list == OverrideGroupsList::targets ? ", \"targets\");" : ", \"params\");";
    return text;
}

OverrideGroupsWindowResult RunOverrideGroupsWindow(PF_InData* in_data, OverrideGroupsList list) {
    if (in_data == nullptr || in_data->pica_basicP == nullptr)
        return OverrideGroupsWindowResult::notRun;
    const SPBasicSuite* basic = in_data->pica_basicP;

    // The current value, brought up to the catalogue.
    GR_AE_EffectObj self(basic);
    if (self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr)
        return OverrideGroupsWindowResult::notRun;
    OverrideDataValue value;
    const std::int32_t sourceType = ReadEffectValue(basic, self.Effect(), value);
    OverrideNode::FilterValue(value, sourceType);

    // The window's script file defines the window; without it nothing runs.
    char folder[QRV_FOLDER_TEXT_SIZE] = {};
    {
        QuorvaleSuiteHandler companion(basic);
        if (companion->QRV_GetResourceFolder(folder) != A_Err(0))
            return OverrideGroupsWindowResult::notRun;
    }
    folder[sizeof folder - 1] = 0;
    GRFX_ReadTextFromFile script(std::string(folder) + OverrideNodeUI::kGroupsWindowScript);
    if (script.GetText() == nullptr)
        return OverrideGroupsWindowResult::notRun;
    if (script.GetText()[0] != 0) {
        GR_AE_Javascript definitions;
        definitions.Run(script.GetText(), basic);
    }
    GR_AE_Javascript window;
    window.Run(OverrideGroupsWindowCall(value, list).c_str(), basic);

    // A cancelled window ("", "null") keeps the data; so does an answer that is not a whole override
    // value, which is reported.
    const std::string answer = window.Result();
    if (answer.empty() || answer == "null")
        return OverrideGroupsWindowResult::cancelled;
    GRFX_JsonItem parsed;
    OverrideDataValue edited;
    if (!parsed.Parse(answer) || parsed.type != GRFX_JSON_OBJECT || !OverrideDataFromJson(&parsed, &edited)) {
        GRFX_Report("the groups window answered no override data; the groups are kept");
        return OverrideGroupsWindowResult::refused;
    }
    // The value, the parameters it shows and the render request are one undo step.
    QuorvaleGlobalData message;
    message.host.in_data = in_data;
    message.host.pica_basicP = basic;
    OpenUndoGroup(&message, kQuorvaleChangeValueUndoName);
    struct CloseGroup {
        QuorvaleGlobalData* data;
        ~CloseGroup() { CloseUndoGroup(data); }
    } close{&message};
    if (WriteEffectValue(basic, self.Effect(), edited) != A_Err(0)) {
        GRFX_Report("the edited groups could not be stored");
        return OverrideGroupsWindowResult::failed;
    }
    message.graph.treeHouse = std::make_unique<TreeHouse>(&message);
    TalkToControlsEffect(self.Effect(), 15, nullptr, 0, &message);
    ExternalControlsParamHandler::RenderMainAgain(in_data);
    return OverrideGroupsWindowResult::stored;
}

void OverrideNodeUI::NonEventCall(void* data) {
    try {
        RunOverrideGroupsWindow(static_cast<PF_InData*>(data), OverrideGroupsList::params);
    } catch (...) {
        GRFX_Report("the groups window could not be run");
    }
}
