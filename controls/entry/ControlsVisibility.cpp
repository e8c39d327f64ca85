#include "controls/entry/ControlsVisibility.h"

#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "controls/params/ControlsHeaderParams.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"

namespace {

// Takes the parameter's stream; a call that gives no stream is an error.
A_Err TakeStream(GR_AE_ParamObj& param) {
    const A_Err err = param.Aquire();
    return err == A_Err(0) && param.Stream() == nullptr ? A_Err(PF_Err_BAD_CALLBACK_PARAM) : err;
}

} // namespace

std::unique_ptr<QuorvaleGlobalData> TemporaryGlobalData(PF_InData* in_data) {
    auto globalData = std::make_unique<QuorvaleGlobalData>();
    globalData->host.in_data = in_data;
    globalData->host.pica_basicP = in_data->pica_basicP;
    return globalData;
}

NodeWithExternalControls* CreateNodeOfStoredClass(QuorvaleGlobalData* globalData,
                                                  const ControlsEffectSequenceData& session) {
    if (!session.committed.HasData())
        return nullptr;
    const char* bytes = static_cast<const char*>(session.committed.data.memP);
    const std::size_t length = static_cast<std::size_t>(session.committed.dataLength);
    if (std::memchr(bytes, '\0', length) == nullptr)
        return nullptr;
    GRFX_SerializingClass* object = GRFX_CreateClass(globalData, bytes);
    auto* node = dynamic_cast<NodeWithExternalControls*>(object);
    if (node == nullptr)
        delete object;
    return node;
}

void ControlsIndexMarks::MarkList(const A_long* list, std::size_t room) {
    for (std::size_t i = 0; list != nullptr && i < room && list[i] != 0; ++i) {
        if (list[i] > 0 && static_cast<std::size_t>(list[i]) < marks.size())
            marks[static_cast<std::size_t>(list[i])] = 1;
    }
}

A_Err ControlsParamType(AEGP_SuiteHandler& suites, AEGP_EffectRefH effect, PF_ParamIndex index,
                        PF_ParamType* type) {
    PF_ParamDefUnion value;
    std::memset(&value, 0, sizeof value);
    return suites.EffectSuite3()->AEGP_GetEffectParamUnionByIndex(0, effect, index, type, &value);
}

A_Err ControlsParamHidden(AEGP_SuiteHandler& suites, AEGP_EffectRefH effect, PF_ParamIndex index,
                          bool* hidden) {
    GR_AE_ParamObj param(suites.Pica(), effect, index);
    if (const A_Err err = TakeStream(param); err != A_Err(0))
        return err;
    AEGP_DynStreamFlags flags = 0;
    const A_Err err = suites.DynamicStreamSuite2()->AEGP_GetDynamicStreamFlags(param.Stream(), &flags);
    *hidden = (flags & AEGP_DynStreamFlag_HIDDEN) != 0;
    return err;
}

A_Err ControlsSetParamHidden(AEGP_SuiteHandler& suites, AEGP_EffectRefH effect, PF_ParamIndex index,
                             bool hidden, bool undoable) {
    GR_AE_ParamObj param(suites.Pica(), effect, index);
    if (const A_Err err = TakeStream(param); err != A_Err(0))
        return err;
    return suites.DynamicStreamSuite2()->AEGP_SetDynamicStreamFlag(param.Stream(), AEGP_DynStreamFlag_HIDDEN,
                                                                   undoable ? 1 : 0, hidden ? 1 : 0);
}

void RefreshParamVisibility(PF_InData* in_data, A_long paramCount) {
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr || !session->committed.HasData())
        return;
    auto globalData = TemporaryGlobalData(in_data);
    std::unique_ptr<NodeWithExternalControls> node(CreateNodeOfStoredClass(globalData.get(), *session));
    if (node == nullptr)
        return;

    // The node's complete hide list and the indices it reads.
    std::vector<A_long> show(NodeWithExternalControls::kAppearenceListSize + 1, 0);
    std::vector<A_long> hide(NodeWithExternalControls::kAppearenceListSize + 1, 0);
    node->AppearenceGroup(-100, 0, show.data(), hide.data());
    ControlsIndexMarks hidden(paramCount), read(paramCount);
    hidden.MarkList(hide.data(), NodeWithExternalControls::kAppearenceListSize);
    std::vector<A_long> readList(static_cast<std::size_t>(paramCount), 0);
    node->externalControls.ListParamIndices(readList.data(), readList.size());
    read.MarkList(readList.data(), readList.size());

    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr)
        return;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    for (A_long index = 1; index < paramCount; ++index) {
        if (index == kControlsParamSwitchesArea)
            continue;
        PF_ParamType type = PF_Param_RESERVED;
        if (ControlsParamType(suites, self.Effect(), index, &type) != A_Err(0) || type == PF_Param_GROUP_END)
            continue;
        const bool wanted = read.Has(index) && !hidden.Has(index);
        bool isHidden = false;
        if (ControlsParamHidden(suites, self.Effect(), index, &isHidden) != A_Err(0))
            continue;
        if (!isHidden && wanted)
            continue;
        ControlsSetParamHidden(suites, self.Effect(), index, !wanted, false);
    }
}
