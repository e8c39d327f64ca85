#include "Quorvale_effect/AE/main/SequenceDataUndo.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/QuorvaleUndoEntry.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

// The live session data with its tree data, or null.
SequenceDataVars* LiveSession(PF_InData* in_data) {
    SequenceDataVars* session = in_data != nullptr ? CastSequenceData(in_data) : nullptr;
    return session != nullptr && session->treeData != nullptr ? session : nullptr;
}

void SetRunEntry(PF_InData* in_data, PF_ParamIndex index, MainEffectTreeRun MainEffectTreeData::*which) {
    SequenceDataVars* session = LiveSession(in_data);
    if (session == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(session->instanceLock);
    const MainEffectTreeRun& run = session->treeData->*which;
    SetUndoEntry(in_data, index, run.bytes, run.bytes != nullptr ? run.length : 0, run.state);
}

void GetRunEntry(PF_InData* in_data, PF_ParamIndex index, MainEffectTreeRun MainEffectTreeData::*which) {
    SequenceDataVars* session = LiveSession(in_data);
    if (session == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(session->instanceLock);
    MainEffectTreeRun& run = session->treeData->*which;
    void* bytes = run.bytes;
    if (GetUndoEntry(in_data, index, &bytes, &run.length, &run.mem, &run.state)) {
        run.bytes = static_cast<char*>(bytes);
    }
}

// A parameter of the calling effect as a double; false when it cannot be read.
bool ReadOwnParam(PF_InData* in_data, AEGP_EffectRefH self, PF_ParamIndex index, double* value) {
    GR_AE_ParamObj param(in_data->pica_basicP, self, index);
    if (param.Aquire() != A_Err(0) || param.GetValue() != A_Err(0)) {
        return false;
    }
    *value = param.Value().one_d;
    return true;
}

void WriteOwnParam(PF_InData* in_data, AEGP_EffectRefH self, PF_ParamIndex index, double value) {
    GR_AE_ParamObj param(in_data->pica_basicP, self, index);
    if (param.Aquire() != A_Err(0) || param.GetValue() != A_Err(0)) {
        return;
    }
    param.Value().one_d = value;
    param.SetValue();
}

} // namespace

void SetGeneralStateUndoEntry(PF_InData* in_data) {
    SequenceDataVars* session = LiveSession(in_data);
    if (session != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(session->instanceLock);
        SetUndoEntry(in_data, kMainParamUndoGeneralState, nullptr, 0, session->treeData->generalState);
    }
}

void SetDataUndoEntry(PF_InData* in_data) {
    SetRunEntry(in_data, kMainParamUndoData, &MainEffectTreeData::nodeData);
}
void SetUIUndoEntry(PF_InData* in_data) {
    SetRunEntry(in_data, kMainParamUndoUI, &MainEffectTreeData::uiData);
}
void SetKnownStatesUndoEntry(PF_InData* in_data) {
    SetRunEntry(in_data, kMainParamUndoKnownStates, &MainEffectTreeData::knownStates);
}

void GetGeneralStateUndoEntry(PF_InData* in_data) {
    SequenceDataVars* session = LiveSession(in_data);
    if (session != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(session->instanceLock);
        GetUndoEntry(in_data, kMainParamUndoGeneralState, nullptr, nullptr, nullptr,
                     &session->treeData->generalState);
    }
}

void GetDataUndoEntry(PF_InData* in_data) {
    GetRunEntry(in_data, kMainParamUndoData, &MainEffectTreeData::nodeData);
}
void GetUIUndoEntry(PF_InData* in_data) {
    GetRunEntry(in_data, kMainParamUndoUI, &MainEffectTreeData::uiData);
}
void GetKnownStatesUndoEntry(PF_InData* in_data) {
    GetRunEntry(in_data, kMainParamUndoKnownStates, &MainEffectTreeData::knownStates);
}

void UpdateCachingRefValue(PF_InData* in_data, double value) {
    SequenceDataVars* session = in_data != nullptr ? CastSequenceData(in_data) : nullptr;
    if (session == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(session->instanceLock);
    session->cachingRefValue = value;
    session->cachingValuesValid = 0;
}

void ChangeCachingParamValue(PF_InData* in_data, const std::vector<PF_State>& states) {
    SequenceDataVars* s = in_data != nullptr ? CastSequenceData(in_data) : nullptr;
    if (s == nullptr) {
        return;
    }
    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(s->instanceLock);

    // 1. The invalidate parameter must still hold the reference value (another path changing it wins).
    double x = 0;
    if (!ReadOwnParam(in_data, self.Effect(), kMainParamInvalidate, &x)) {
        return;
    }
    double r = x;
    if (s->cachingValuesValid) {
        r = s->cachingRefValue;
    } else {
        s->cachingRefValue = x;
    }
    if (!(r == x)) {
        return; // includes either value not being a number
    }

    // 2. The counter in force: the remembered one, or the counter parameter when the states are taken now.
    double y = 0;
    if (!ReadOwnParam(in_data, self.Effect(), kMainParamCachingCounter, &y) || !std::isfinite(y)) {
        return;
    }
    int64_t c = 0;
    if (s->cachingValuesValid && !s->rememberedStates.empty()) {
        c = s->cachingCounter;
    } else {
        s->rememberedStates = states;
        c = static_cast<int64_t>(y);
        s->cachingCounter = static_cast<int32_t>(c);
        s->cachingValuesValid = 1;
    }

    // 3. The counter parameter must lie within [c - 1, c + 10,000]. Signed arithmetic, so that a counter that
    //    wrapped to 0 goes on counting.
    if (!(static_cast<double>(c - 1) <= y && y - static_cast<double>(c) <= 10000.0)) {
        return;
    }

    // 4. A difference from the remembered states steps the counter. The comparison is the catalogue's,
    //    on a catalogue of the layer made for this call whose states are the given ones.
    AEGP_LayerH layer = nullptr;
    {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
    }
    std::unique_ptr<QuorvaleGlobalData> data(new QuorvaleGlobalData());
    data->host.in_data = in_data;
    data->host.pica_basicP = in_data->pica_basicP;
    if (const MainEffectGlobals* globals = GlobalsOf(in_data)) {
        data->host.identity = globals->identity;
    }
    LayerContolEffects catalogue(layer, data.get());
    catalogue.pfStates = states;
    if (catalogue.DiffStateList(s->rememberedStates)) {
        const int32_t g = static_cast<int32_t>(static_cast<int64_t>(y + 1) % kCachingCounterWrap);
        s->cachingCounter = g;
        WriteOwnParam(in_data, self.Effect(), kMainParamCachingCounter, g);
    }
}
