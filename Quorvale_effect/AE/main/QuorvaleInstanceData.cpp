#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"

#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/sequence/GR_AE_SeqDataHandler.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/GraphStore.h"

MainEffectGlobals* GlobalsOf(PF_InData* in_data) {
    return GlobalBlockOf<MainEffectGlobals>(in_data);
}

SequenceDataVars* CastSequenceData(PF_InData* in_data) {
    if (in_data == nullptr) {
        return nullptr;
    }
    // Only the main effect's handler makes session data in its sequence-data handles.
    return static_cast<SequenceDataVars*>(
        GR_AE_SeqDataHandler::SessionDataOf(in_data, in_data->sequence_data));
}

QuorvaleDataAccess::~QuorvaleDataAccess() {
    Release();
}

void QuorvaleDataAccess::Release() {
    if (data_ != nullptr) {
        data_->host.in_data = savedInData_;
        data_->host.pica_basicP = savedBasic_;
        data_->host.pluginID = savedPluginID_;
        data_ = nullptr;
    }
    session_ = nullptr;
    if (lock_.owns_lock())
        lock_.unlock();
}

void QuorvaleDataAccess::Bind(SequenceDataVars* session, PF_InData* in_data,
                              const IdentityVariables* identity) {
    // Prepared again: the earlier hold ends first.
    Release();
    session_ = session;
    lock_ = std::unique_lock<std::recursive_mutex>(session->instanceLock);

    in_data_ = in_data;
    basic_ = in_data->pica_basicP;
    if (identity != nullptr) {
        identity_ = *identity;
    }

    data_ = session->globalData;
    savedInData_ = data_->host.in_data;
    savedBasic_ = data_->host.pica_basicP;
    savedPluginID_ = data_->host.pluginID;
    data_->host.in_data = in_data_;
    data_->host.pica_basicP = basic_;
    data_->host.pluginID = 0;
    data_->host.identity = identity_;
}

QuorvaleGlobalData* GetMinimalQuorvaleData(PF_InData* in_data, QuorvaleDataAccess& access) {
    SequenceDataVars* session = CastSequenceData(in_data);
    if (session == nullptr || session->globalData == nullptr) {
        return nullptr;
    }
    const MainEffectGlobals* globals = GlobalsOf(in_data);
    access.Bind(session, in_data, globals != nullptr ? &globals->identity : nullptr);
    return access.Data();
}

QuorvaleGlobalData* GetQuorvaleData(PF_InData* in_data, QuorvaleDataAccess& access) {
    QuorvaleGlobalData* d = GetMinimalQuorvaleData(in_data, access);
    if (d == nullptr) {
        return nullptr;
    }
    SequenceDataVars* session = access.Session();
    MainUiContainer* container = session->uiContainer;

    // Host identification: the effect's index among the layer's effects, its layer and composition.
    // Fields stay as far as they were filled; both flags are set all the same.
    A_Err err = A_Err(0);
    {
        GR_AE_EffectObj self(in_data->pica_basicP);
        err = self.GetCurrent(in_data);
        if (err == A_Err(0)) {
            GR_AE_ParamObj parent(in_data->pica_basicP, self.Effect(), 0);
            err = parent.AquireEffectParent();
            if (err == A_Err(0)) {
                AEGP_SuiteHandler suites(in_data->pica_basicP);
                A_long index = 0;
                err = suites.DynamicStreamSuite2()->AEGP_GetStreamIndexInParent(parent.Stream(), &index);
                if (err == A_Err(0)) {
                    d->host.effectIndex = index;
                }
            }
        }
    }
    d->host.effectIndexPresent = 1;
    if (err == A_Err(0)) {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        AEGP_LayerH layer = nullptr;
        if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer) == A_Err(0)) {
            d->host.layer = layer;
            AEGP_CompH comp = nullptr;
            if (suites.LayerSuite5()->AEGP_GetLayerParentComp(layer, &comp) == A_Err(0)) {
                d->host.comp = comp;
            }
        }
    }
    d->host.layerInfoPresent = 1;
    // The graph may be saved once the instance's place on its layer is known.
    d->persist.canSave = err == A_Err(0) && d->host.layer != nullptr ? 1 : 0;

    // Load the graph when its stored records changed; the loader may leave another UI container.
    d->mainUiContainer = container;
    DeserializeData(d, &session->loadedGeneralState, true);
    session->uiContainer = static_cast<MainUiContainer*>(d->mainUiContainer);

    if (d->graph.treeHouse != nullptr) {
        d->graph.treeHouse->globalData = d;
        d->graph.treeHouse->GeneralSetup();
    }
    if (session->uiContainer != nullptr) {
        session->uiContainer->GeneralSetup();
    }
    return d;
}
