#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"

#include <memory>
#include <new>
#include <string>

#include "Quorvale_effect/AE/main/HandleEvent.h"
#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectVersion.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/RespondtoAEGP.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/AE/main/SimulationSwitch.h"
#include "Quorvale_effect/AE/main/SmartRenderJob.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "Quorvale_render/opengl_context/global_context.h"
#include "editor/presets/GeneralPresets.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/host_sdk/GR_ErrorMapping.h"
#include "framework/memory/GR_GlobalBlock.h"
#include "framework/memory/GR_GlobalMem.h"
#include "nodes/NodeKinds.h"
#include "plugin_shell/AeRamCheckThrower.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/GraphStore.h"
#include "plugin_shell/MainEffectAccess.h"
#include "plugin_shell/SmartRenderCopy.h"

class QuorvaleGlobalData;

namespace {

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s, v%d.%d.%d\r%s", kQuorvaleProductName,
                                          kQuorvaleAboutMajor, kQuorvaleAboutMinor, kQuorvaleAboutFix,
                                          kQuorvaleMakerAddress);
    return PF_Err_NONE;
}

// The main effect's block owns its editor images.
void ReleaseMainMembers(MainEffectGlobals& globals) {
    ReleaseImageArray(globals.images);
}

// The editor images from the folder the companion names (function 7). Without the companion (or
// its folder) the table stays empty: the effect works without pictures.
void LoadEditorImages(MainEffectGlobals& globals, PF_InData* in_data) {
    char folder[QRV_FOLDER_TEXT_SIZE] = {};
    try {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        if (companion.Suite() == nullptr || companion->QRV_GetResourceFolder == nullptr ||
            companion->QRV_GetResourceFolder(folder) != A_Err(0))
            return;
    } catch (...) {
        return;
    }
    folder[sizeof folder - 1] = '\0';
    GR_UIGlobalData imageLoading;
    LoadImageArray(&imageLoading, globals.images, folder);
}

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
    particles::create_global_gypsum_context();

    out_data->my_version = kQuorvaleEffectVersion;
    out_data->out_flags = kQuorvaleEffectOutFlags;
    out_data->out_flags2 = kQuorvaleEffectOutFlags2;

    GRFX_SetupGlobalMemory(in_data->pica_basicP);
    // The node kinds, which the stored node records name, in this plug-in's class registry.
    RegisterNodeKindClasses();
    SetQuorvaleResponder(&RespondtoAEGP);
    // The editor's preset actions store the graph through the effect's own save and load.
    SetQuorvaleGraphStoreCalls(QuorvaleGraphStoreCalls{&SerializeData, &DeserializeData});

    return SetupEffectGlobalBlock<MainEffectGlobals, QorvaleEffectSeqDataHandler>(
        in_data, out_data, kQuorvaleProductName,
        [in_data](MainEffectGlobals& globals) {
            globals.guidMixing = HostMixesGuids(in_data) ? 1 : 0;
            LoadEditorImages(globals, in_data);
        },
        ReleaseMainMembers);
}

PF_Err GlobalSetdown(PF_InData* in_data, PF_OutData* out_data) {
    particles::destroy_global_gypsum_context();
    SetQuorvaleResponder(nullptr);
    SetQuorvaleGraphStoreCalls(QuorvaleGraphStoreCalls{});
    return GR_SetdownGlobalBlock<MainEffectGlobals>(
        in_data, out_data, [in_data](PF_HandleSuite1* handles, PF_Handle handle, MainEffectGlobals* globals) {
            DestroyEffectGlobals(in_data, handles, handle, globals, true, ReleaseMainMembers);
        });
}

PF_Err SequenceSetup(PF_InData* in_data, PF_Err handlerErr) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    AEGP_LayerIDVal layerID = 0;
    if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer) == A_Err(0) &&
        layer != nullptr) {
        if (suites.LayerSuite5()->AEGP_GetLayerID(layer, &layerID) != A_Err(0)) {
            layerID = 0;
        }
    }
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    companion->QRV_SequenceSetup();
    companion->QRV_LayerNotify(&layerID);
    companion->QRV_Notify(1);
    // A session that could not be made is reported, not hidden behind the notifications.
    return handlerErr;
}

// Moves the active item back to time 0 and stretches the work area to start there, then asks the
// host to run the cache command.
PF_Err CacheInOut(PF_InData* in_data) {
    PF_Err err = PF_Err_NONE;
    {
        AEGP_SuiteHandler adv(in_data->pica_basicP);
        try {
            PF_AdvItemSuite1* items = adv.AdvItemSuite1();
            const A_long steps =
                in_data->local_time_step != 0 ? in_data->current_time / in_data->local_time_step : 0;
            if (steps > 0) {
                err = items->PF_MoveTimeStepActiveItem(PF_Step_BACKWARD, steps);
            }
        } catch (int missing) {
            err = missing;
        }
    }

    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    AEGP_CompH comp = nullptr;
    A_Time start{0, 1};
    A_Time duration{0, 1};
    if (!err) {
        err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
    }
    if (!err) {
        err = suites.LayerSuite5()->AEGP_GetLayerParentComp(layer, &comp);
    }
    if (!err) {
        err = suites.CompSuite14()->AEGP_GetCompWorkAreaStart(comp, &start);
    }
    if (!err) {
        err = suites.CompSuite14()->AEGP_GetCompWorkAreaDuration(comp, &duration);
    }
    if (!err) {
        // The work area keeps its end and starts at 0.
        if (start.scale == duration.scale || start.scale == 0) {
            duration.value += start.value;
        } else {
            duration.value +=
                static_cast<A_long>(static_cast<long long>(start.value) * duration.scale / start.scale);
        }
        start.value = 0;
        err = suites.CompSuite14()->AEGP_SetCompWorkAreaStartAndDuration(comp, &start, &duration);
    }
    if (!err) {
        err = suites.CommandSuite1()->AEGP_DoCommand(kQuorvaleCacheCommand);
    }
    // The re-render request is not reported: the host renders again at the next change anyway.
    InvalidateMainEffectBuffer(in_data, true);
    return err;
}

PF_Err UserChangedParam(PF_InData* in_data, PF_ParamDef* params[], const MainEffectGlobals& globals,
                        PF_UserChangedParamExtra* extra) {
    if (extra == nullptr) {
        return PF_Err_NONE;
    }
    const PF_ParamIndex index = extra->param_index;
    if (index == kMainParamPresetsSave) {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        companion->QRV_SaveButton();
        return PF_Err_NONE;
    }
    if (index >= kMainParamSimulationQuality && index <= kMainParamMarginThreshold) {
        InvalidateMainEffectBuffer(in_data, true);
        return PF_Err_NONE;
    }
    if (index == kMainParamCacheInOut) {
        return CacheInOut(in_data);
    }
    // The parameter array holds in_data's count of parameters; a higher index is not read.
    if (index == kMainParamSimulation && params != nullptr && index < in_data->num_params &&
        params[index] != nullptr && params[index]->u.pd.value == kQuorvaleSimulationOn) {
        SimulationSwitchedOn(in_data, globals.pluginID);
    }
    return PF_Err_NONE;
}

// Hides the effect's own "Solo" and "Shy" parameters and mirrors the instance's shy switch into
// "Shy"; the companion hears of a switch that changed.
PF_Err UpdateParamsUI(PF_InData* in_data, const QuorvaleEffectDescription& effect,
                      const MainEffectGlobals& globals) {
    if (effect.params.size() < static_cast<std::size_t>(kMainParamSolo)) {
        return PF_Err_NONE;
    }
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    suites.UtilitySuite6()->AEGP_StartUndoGroup("");
    bool switchChanged = false;
    AEGP_EffectRefH self = nullptr;
    if (suites.PFInterfaceSuite1()->AEGP_GetNewEffectForEffect(globals.pluginID, in_data->effect_ref,
                                                               &self) == A_Err(0) &&
        self != nullptr) {
        for (PF_ParamIndex index : {kMainParamSolo, kMainParamShy}) {
            AEGP_StreamRefH stream = nullptr;
            if (suites.StreamSuite7()->AEGP_GetNewEffectStreamByIndex(globals.pluginID, self, index,
                                                                      &stream) == A_Err(0) &&
                stream != nullptr) {
                suites.DynamicStreamSuite2()->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, 0,
                                                                        1);
                suites.StreamSuite7()->AEGP_DisposeStream(stream);
            }
        }

        // Without live instance data there is no switch to mirror.
        int instanceShy = -1;
        {
            QuorvaleDataAccess access;
            if (GetMinimalQuorvaleData(in_data, access) != nullptr) {
                instanceShy = access.Session()->shySwitch != 0 ? 1 : 0;
            }
        }
        if (instanceShy >= 0) {
            const bool shy = instanceShy == 1;
            if (GetMainEffectUISwitches(suites, self).shy != shy) {
                // The instance already holds the switch: only the parameter follows it.
                GR_AE_ParamObj shyParam(in_data->pica_basicP, self, kMainParamShy);
                if (shyParam.Aquire() == A_Err(0) && shyParam.GetValue() == A_Err(0)) {
                    shyParam.Value().one_d = shy ? 1 : 0;
                    shyParam.SetValue();
                }
                switchChanged = true;
            }
        }
        suites.EffectSuite2()->AEGP_DisposeEffect(self);
    }
    suites.UtilitySuite6()->AEGP_EndUndoGroup();
    if (switchChanged) {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        companion->QRV_SwitchChanged();
    }
    return PF_Err_NONE;
}

PF_Err SmartPreRender(PF_InData* in_data, const MainEffectGlobals& globals, PF_PreRenderExtra* extra) {
    AeRamCheckThrower(kAeRamCheckRenderBytes, in_data->pica_basicP, globals.pluginID);
    PF_Err err = PreRenderCheckoutInput(in_data, extra);
    if (globals.guidMixing == 0 || err != PF_Err_NONE) {
        return err;
    }
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
    if (err != PF_Err_NONE || layer == nullptr) {
        return err;
    }
    // The controls effects on the layer at or after this one mix their cached parameter states into
    // the cache key.
    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) != A_Err(0) ||
        self.Identifier().GetShallowIdentification(self.Effect(), layer, in_data->pica_basicP) != A_Err(0)) {
        return err;
    }
    QuorvaleDataAccess access;
    QuorvaleGlobalData* data = GetMinimalQuorvaleData(in_data, access);
    if (data == nullptr) {
        return err;
    }
    LayerContolEffects catalogue(layer, data);
    catalogue.GatherNodes();
    catalogue.GetNodePFStatesCached();
    for (std::size_t i = 0; i < catalogue.effects.size(); ++i) {
        GR_AE_EffectObj* effect = catalogue.effects[i];
        if (effect->Identifier().GetShallowIdentification(effect->Effect(), layer, in_data->pica_basicP) ==
                A_Err(0) &&
            effect->Identifier().effectIndex >= self.Identifier().effectIndex) {
            extra->cb->GuidMixInPtr(in_data->effect_ref, sizeof(PF_State), &catalogue.pfStates[i]);
        }
    }
    return err;
}

PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, const MainEffectGlobals& globals,
                   PF_SmartRenderExtra* extra) {
    AeRamCheckThrower(kAeRamCheckRenderBytes, in_data->pica_basicP, globals.pluginID);
    // The job prepares the instance itself and holds it only while it copies what the frame reads.
    std::unique_ptr<SmartRenderJob> job(new SmartRenderJob(in_data, out_data, extra));
    job->Run();
    // Taken before the job is destroyed: errors of its teardown do not reach the host.
    return job->GetErrorCode();
}

PF_Err Dispatch(const QuorvaleEffectDescription& effect, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    switch (cmd) {
    case PF_Cmd_ABOUT:
        return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
        return GlobalSetup(in_data, out_data);
    case PF_Cmd_GLOBAL_SETDOWN:
        return GlobalSetdown(in_data, out_data);
    case PF_Cmd_ARBITRARY_CALLBACK:
        return effect.handleArbitrary != nullptr
                   ? effect.handleArbitrary(in_data, out_data, params, output, extra)
                   : PF_Err_NONE;
    default:
        break;
    }

    MainEffectGlobals* globals = GlobalsOf(in_data);
    if (globals == nullptr || globals->seqHandler == nullptr) {
        // Only parameter setup can do without the global block.
        return cmd == PF_Cmd_PARAMS_SETUP
                   ? QuorvaleParamsSetupFrame(in_data, out_data, effect.params, effect.makeDefaultArb)
                   : PF_Err_INTERNAL_STRUCT_DAMAGED;
    }

    PF_Err err = globals->seqHandler->AECall(cmd, in_data, out_data, extra);
    if (cmd > PF_Cmd_SMART_RENDER) {
        return err;
    }
    switch (cmd) {
    case PF_Cmd_PARAMS_SETUP:
        return QuorvaleParamsSetupFrame(in_data, out_data, effect.params, effect.makeDefaultArb);
    case PF_Cmd_SEQUENCE_SETUP:
        return SequenceSetup(in_data, err);
    case PF_Cmd_USER_CHANGED_PARAM:
        return UserChangedParam(in_data, params, *globals, static_cast<PF_UserChangedParamExtra*>(extra));
    case PF_Cmd_UPDATE_PARAMS_UI:
        return UpdateParamsUI(in_data, effect, *globals);
    case PF_Cmd_EVENT:
        AeRamCheckThrower(kAeRamCheckEventBytes, in_data->pica_basicP, globals->pluginID);
        return HandleEvent(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
    case PF_Cmd_COMPLETELY_GENERAL:
        RespondtoAEGP(in_data, out_data, params, output, extra);
        return PF_Err_NONE;
    case PF_Cmd_SMART_PRE_RENDER:
        return SmartPreRender(in_data, *globals, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
        return SmartRender(in_data, out_data, *globals, static_cast<PF_SmartRenderExtra*>(extra));
    default:
        return err;
    }
}

} // namespace

PF_Err QuorvaleEffectEntry(const QuorvaleEffectDescription& effect, PF_Cmd cmd, PF_InData* in_data,
                           PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                           void* extra) noexcept {
    return GR_RunGuarded([&] { return Dispatch(effect, cmd, in_data, out_data, params, output, extra); });
}
