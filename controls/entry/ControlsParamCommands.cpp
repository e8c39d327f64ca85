#include "controls/entry/ControlsParamCommands.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "controls/entry/ControlsVisibility.h"
#include "controls/params/ControlsHeaderParams.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

constexpr std::size_t kListSize = NodeWithExternalControls::kAppearenceListSize;

// The first word of a parameter value union.
A_long FirstWord(const PF_ParamDefUnion& u) {
    A_long word = 0;
    std::memcpy(&word, &u, sizeof word);
    return word;
}

// The main effect on the layer, held in `main`; false when the layer has none.
bool TakeMainEffect(AEGP_SuiteHandler& suites, PF_InData* in_data, AEGP_LayerH layer, GR_AE_EffectObj& main) {
    const IdentityVariables* ids = CallingEffectIdentity(in_data);
    if (ids == nullptr || layer == nullptr)
        return false;
    const A_long index = FindQuorvale_effectEffectOnLayer(suites, *ids, layer);
    return index >= 0 && main.GetFromLayer(layer, index) == A_Err(0) && main.Effect() != nullptr;
}

} // namespace

PF_Err ControlsUserChangedParam(PF_InData* in_data, PF_ParamDef* params[],
                                const PF_UserChangedParamExtra* extra, A_long paramCount) {
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr || !session->committed.HasData() || extra == nullptr)
        return PF_Err_NONE;
    const PF_ParamIndex changed = extra->param_index;

    // A node of the stored class and its kind's handler.
    auto globalData = TemporaryGlobalData(in_data);
    std::unique_ptr<NodeWithExternalControls> node(CreateNodeOfStoredClass(globalData.get(), *session));
    if (node == nullptr)
        return PF_Err_NONE;
    std::unique_ptr<ExternalControlsParamHandler> handler(node->CreateParamHandler());

    // This effect and the main effect on its layer (none when missing).
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    GR_AE_EffectObj self(in_data->pica_basicP);
    A_Err err = self.GetCurrent(in_data);
    AEGP_LayerH layer = err == A_Err(0) ? self.Identifier().layerH : nullptr;
    GR_AE_EffectObj main(in_data->pica_basicP);
    TakeMainEffect(suites, in_data, layer, main);

    const bool visibilityMayChange =
        handler != nullptr && handler->HandleParamChange(changed, params, main.Effect(), self.Effect(),
                                                         in_data->pica_basicP, in_data);

    // The companion learns the layer that changed.
    A_long layerID = 0;
    if (layer != nullptr)
        err = suites.LayerSuite5()->AEGP_GetLayerID(layer, &layerID);
    {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        companion->QRV_LayerNotify(&layerID);
    }
    handler.reset();
    if (!visibilityMayChange || self.Effect() == nullptr)
        return err;

    // The node's lists for the new value; show wins over hide.
    std::unique_ptr<NodeWithExternalControls> fresh(CreateNodeOfStoredClass(globalData.get(), *session));
    if (fresh == nullptr)
        return err;
    A_long value = 0;
    if (params != nullptr && changed > 0 && changed < paramCount && params[changed] != nullptr)
        value = FirstWord(params[changed]->u);
    std::vector<A_long> show(kListSize + 1, 0), hide(kListSize + 1, 0);
    fresh->AppearenceGroup(changed, value, show.data(), hide.data());
    ControlsIndexMarks toShow(paramCount), toHide(paramCount);
    toShow.MarkList(show.data(), kListSize);
    toHide.MarkList(hide.data(), kListSize);
    for (A_long index = 1; index < paramCount; ++index) {
        if (index == kControlsParamSwitchesArea || !(toShow.Has(index) || toHide.Has(index)))
            continue;
        PF_ParamType type = PF_Param_RESERVED;
        if (ControlsParamType(suites, self.Effect(), index, &type) != A_Err(0) || type == PF_Param_GROUP_END)
            continue;
        ControlsSetParamHidden(suites, self.Effect(), index, !toShow.Has(index), true);
    }
    return err;
}

PF_Err ControlsUpdateParamsUI(PF_InData* in_data, PF_ParamDef* params[], A_long paramCount) {
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr)
        return PF_Err_NONE;
    // An undo or redo since the last read reaches the records first, so the refresh shows the
    // restored node and box records, not the ones the undone change left.
    session->GetUIDEntry(in_data);
    session->GetDataUndoEntry(in_data);
    session->GetUIUndoEntry(in_data);
    if (!session->committed.HasData() || !session->committed.HasUI())
        return PF_Err_NONE;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        companion->QRV_ControlsUpdateParamsUI();
    }
    ControlsEffectNodeDataHandler loaded(in_data);
    AEGP_EffectRefH self = loaded.Effect().Effect();
    if (self == nullptr)
        return PF_Err_NONE;
    A_Err firstErr = A_Err(0);
    auto note = [&firstErr](A_Err err) {
        if (firstErr == A_Err(0))
            firstErr = err;
        return err;
    };

    // The whole effect: hidden for a shy, unselected node while the main effect's "Shy" is on.
    if (auto* box = dynamic_cast<BasicNodeUI*>(loaded.NodeUI())) {
        AEGP_StreamRefH effectStream = nullptr;
        if (note(suites.DynamicStreamSuite2()->AEGP_GetNewStreamRefForEffect(0, self, &effectStream)) ==
                A_Err(0) &&
            effectStream != nullptr) {
            GR_AE_EffectObj main(in_data->pica_basicP);
            const bool hideEffect =
                box->shy != 0 && box->selected == 0 &&
                TakeMainEffect(suites, in_data, loaded.Effect().Identifier().layerH, main) &&
                GetMainEffectUISwitches(suites, main.Effect()).shy;
            AEGP_DynStreamFlags flags = 0;
            note(suites.DynamicStreamSuite2()->AEGP_GetDynamicStreamFlags(effectStream, &flags));
            const bool hidden = (flags & AEGP_DynStreamFlag_HIDDEN) != 0;
            auto setEffectHidden = [&](bool value) {
                note(suites.DynamicStreamSuite2()->AEGP_SetDynamicStreamFlag(
                    effectStream, AEGP_DynStreamFlag_HIDDEN, 0, value ? 1 : 0));
            };
            if (hideEffect) {
                if (session->newContext != 0) {
                    setEffectHidden(false);
                    setEffectHidden(true);
                    session->newContext = 0;
                } else if (!hidden) {
                    setEffectHidden(true);
                }
                suites.StreamSuite7()->AEGP_DisposeStream(effectStream);
                return firstErr;
            }
            if (hidden)
                setEffectHidden(false);
            // The switches row's area is refreshed by flipping its flag twice; it ends as it was.
            bool areaHidden = false;
            if (note(ControlsParamHidden(suites, self, kControlsParamSwitchesArea, &areaHidden)) ==
                A_Err(0)) {
                note(ControlsSetParamHidden(suites, self, kControlsParamSwitchesArea, !areaHidden, false));
                note(ControlsSetParamHidden(suites, self, kControlsParamSwitchesArea, areaHidden, false));
            }
            suites.StreamSuite7()->AEGP_DisposeStream(effectStream);
        }
    }

    // The node kind's handler: its refresh in an undo group, then the values that decide visibility.
    auto globalData = TemporaryGlobalData(in_data);
    std::unique_ptr<NodeWithExternalControls> classNode;
    auto* node = dynamic_cast<NodeWithExternalControls*>(loaded.NodeData());
    if (node == nullptr) {
        classNode.reset(CreateNodeOfStoredClass(globalData.get(), *session));
        node = classNode.get();
    }
    if (node == nullptr)
        return firstErr;
    std::vector<A_long> updateList(ExternalControlsParamHandler::kParamUIUpdateListSize + 1, 0);
    std::vector<A_long> updateValues(updateList.size(), 0);
    bool applyUpdate = false;
    if (std::unique_ptr<ExternalControlsParamHandler> handler(node->CreateParamHandler());
        handler != nullptr) {
        note(suites.UtilitySuite6()->AEGP_StartUndoGroup(""));
        handler->HandleUpdateParamUI(in_data, params);
        note(suites.UtilitySuite6()->AEGP_EndUndoGroup());
        applyUpdate = handler->GetParamUIUpdate(updateList.data());
        for (std::size_t i = 0;
             i < ExternalControlsParamHandler::kParamUIUpdateListSize && updateList[i] != 0; ++i) {
            PF_ParamType type = PF_Param_RESERVED;
            PF_ParamDefUnion value;
            std::memset(&value, 0, sizeof value);
            if (note(suites.EffectSuite3()->AEGP_GetEffectParamUnionByIndex(0, self, updateList[i], &type,
                                                                            &value)) != A_Err(0))
                break;
            updateValues[i] = FirstWord(value);
        }
    }
    std::vector<A_long> show(kListSize + 1, 0), hide(kListSize + 1, 0);
    if (applyUpdate && updateList[0] != 0)
        node->AppearenceGroup(updateList[0], updateValues[0], show.data(), hide.data());

    // Parameters the node does not read end hidden unless its show list names them.
    ControlsIndexMarks registered(paramCount), toShow(paramCount);
    std::vector<A_long> readList(static_cast<std::size_t>(paramCount), 0);
    node->externalControls.ListParamIndices(readList.data(), readList.size());
    registered.MarkList(readList.data(), readList.size());
    toShow.MarkList(show.data(), kListSize);
    for (A_long index = 1; index < paramCount; ++index) {
        if (index == kControlsParamStateArea || index == kControlsParamSwitchesArea || registered.Has(index))
            continue;
        PF_ParamType type = PF_Param_RESERVED;
        if (ControlsParamType(suites, self, index, &type) != A_Err(0) || type == PF_Param_GROUP_END)
            continue;
        note(ControlsSetParamHidden(suites, self, index, true, false));
        if (toShow.Has(index))
            note(ControlsSetParamHidden(suites, self, index, false, false));
    }
    return firstErr;
}
