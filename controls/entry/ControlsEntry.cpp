#include "controls/entry/ControlsEntry.h"

#include <cstring>
#include <new>

#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/entry/ControlsParamCommands.h"
#include "controls/messages/ControlsRespondtoAEGP.h"
#include "controls/params/ControlsArbHandlers.h"
#include "controls/params/ControlsParamsSetup.h"
#include "controls/ui/ControlsPorts.h"
#include "controls/ui/ControlsUIEventHandler.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/host_sdk/GR_ErrorMapping.h"
#include "framework/memory/GR_GlobalBlock.h"
#include "framework/memory/GR_GlobalMem.h"
#include "framework/serialize/GR_UIGlobalData.h"
#include "nodes/NodeKinds.h"
#include "plugin_shell/AeRamCheckThrower.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/MainEffectAccess.h"
#include "plugin_shell/SmartRenderCopy.h"

namespace {

constexpr const char* kControlsRegistrationName = "quorvale controls";

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s, v%d.%d.%d", "Quorvale", 1, 2, 1);
    return PF_Err_NONE;
}

// What a controls build releases of its block: the handler objects and the images.
void ReleaseControlsMembers(ControlsEffectGlobals& globals) {
    ControlsArbHandlers& arb = globals.arbHandlers;
    delete arb.lineGraph;
    delete arb.colorGraph;
    delete arb.text;
    delete arb.mapTo;
    arb = ControlsArbHandlers{};
    ReleaseImageArray(globals.images);
}

// What a controls build adds to the shared block: its table, the arbitrary-data parameters' handler
// objects, the editor images and the presets root.
void FillGlobals(const ControlsBuild& build, PF_InData* in_data, ControlsEffectGlobals& globals) {
    globals.build = &build;

    // The arbitrary-data parameters' handler objects, in this order.
    globals.arbHandlers.lineGraph = new LineGraphParamArbHandler();
    globals.arbHandlers.colorGraph = new ColorGraphParamArbHandler();
    globals.arbHandlers.text = new TextParamArbHandler();
    globals.arbHandlers.mapTo = new MapToGraphParamArbHandler();

    // The companion names the folder of the editor images (function 7), which are loaded from
    // there, then the presets root (function 8, into the same buffer), which the block keeps.
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    char folder[QRV_FOLDER_TEXT_SIZE] = {};
    companion->QRV_GetResourceFolder(folder);
    folder[sizeof folder - 1] = '\0';
    {
        GR_UIGlobalData imageLoading;
        LoadImageArray(&imageLoading, globals.images, folder);
    }
    companion->QRV_GetPresetsRoot(folder);
    folder[sizeof folder - 1] = '\0';
    std::memcpy(globals.keptFolder, folder, sizeof folder);

    globals.hostApiFlag = HostMixesGuids(in_data) ? 1 : 0;
}

PF_Err GlobalSetup(const ControlsBuild& build, PF_InData* in_data, PF_OutData* out_data) {
    // The node kinds' handlers make the main effect render again through the access functions.
    ExternalControlsParamHandler::SetRenderAgain(&InvalidateMainEffectBuffer);
    // The node kinds' handlers place the ports of this build's custom-UI areas.
    SetControlsPortMaker(&MakeControlsPort);
    // The node kinds, which the stored node records name, in this plug-in's class registry.
    RegisterNodeKindClasses();
    SetQuorvaleResponder(&ControlsRespondtoAEGP);
    out_data->my_version = kControlsVersion;
    out_data->out_flags = kControlsOutFlags;
    out_data->out_flags2 = kControlsOutFlags2;
    GRFX_SetupGlobalMemory(in_data->pica_basicP);

    return SetupEffectGlobalBlock<ControlsEffectGlobals, QorvaleControlsSeqDataHandler>(
        in_data, out_data, kControlsRegistrationName,
        [&build, in_data](ControlsEffectGlobals& globals) { FillGlobals(build, in_data, globals); },
        ReleaseControlsMembers);
}

PF_Err GlobalSetdown(PF_InData* in_data, PF_OutData* out_data) {
    SetQuorvaleResponder(nullptr);
    return GR_SetdownGlobalBlock<ControlsEffectGlobals>(
        in_data, out_data,
        [in_data](PF_HandleSuite1* handles, PF_Handle handle, ControlsEffectGlobals* globals) {
            DestroyEffectGlobals(in_data, handles, handle, globals, true, ReleaseControlsMembers);
        });
}

// Registers the build's table with the handler objects of the global block (none without one).
PF_Err ParamsSetup(const ControlsBuild& build, PF_InData* in_data, PF_OutData* out_data,
                   const ControlsEffectGlobals* globals) {
    return SetupControlsParams(in_data, out_data, build,
                               globals != nullptr ? globals->arbHandlers : ControlsArbHandlers{});
}

// From effect API 13.9 the parameter state is kept for the main effect's render cache (command 18),
// and four zero bytes go into the render's cache identifier.
PF_Err SmartPreRender(PF_InData* in_data, const ControlsEffectGlobals& globals, PF_PreRenderExtra* extra) {
    const PF_Err err = PreRenderCheckoutInput(in_data, extra);
    if (globals.hostApiFlag != 0) {
        if (ControlsEffectSequenceData* session = CastControlsSequenceData(in_data)) {
            AEGP_SuiteHandler suites(in_data->pica_basicP);
            PF_State state{};
            if (suites.ParamUtilsSuite3()->PF_GetCurrentState(in_data->effect_ref,
                                                              PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE, nullptr,
                                                              nullptr, &state) == PF_Err_NONE)
                session->cachedParamState = state;
        }
        const A_long zero = 0;
        extra->cb->GuidMixInPtr(in_data->effect_ref, sizeof zero, &zero);
    }
    return err;
}

PF_Err SmartRender(PF_InData* in_data, PF_SmartRenderExtra* extra) {
    // Only held: a missing companion suite fails the render (GR_EXCEPTION 2).
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    return CopyInputToOutput(in_data, extra);
}

PF_Err Dispatch(const ControlsBuild& build, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    switch (cmd) {
    case PF_Cmd_ABOUT:
        return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
        return GlobalSetup(build, in_data, out_data);
    case PF_Cmd_GLOBAL_SETDOWN:
        return GlobalSetdown(in_data, out_data);
    case PF_Cmd_ARBITRARY_CALLBACK:
        return HandleArbitrary(in_data, out_data, params, output, extra);
    default:
        break;
    }

    ControlsEffectGlobals* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
    if (globals == nullptr || globals->seqHandler == nullptr) {
        if (cmd == PF_Cmd_COMPLETELY_GENERAL) {
            // Answered empty, and never an error: there is no instance record to answer from.
            ControlsRespondtoAEGP(in_data, out_data, params, output, extra);
            return PF_Err_NONE;
        }
        return cmd == PF_Cmd_PARAMS_SETUP ? ParamsSetup(build, in_data, out_data, globals)
                                          : PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    const PF_Err err = globals->seqHandler->AECall(cmd, in_data, out_data, extra);
    switch (cmd) {
    case PF_Cmd_PARAMS_SETUP:
        return ParamsSetup(build, in_data, out_data, globals);
    case PF_Cmd_USER_CHANGED_PARAM:
        return ControlsUserChangedParam(in_data, params, static_cast<const PF_UserChangedParamExtra*>(extra),
                                        build.paramCount);
    case PF_Cmd_UPDATE_PARAMS_UI:
        return ControlsUpdateParamsUI(in_data, params, build.paramCount);
    case PF_Cmd_EVENT:
        AeRamCheckThrower(kAeRamCheckEventBytes, in_data->pica_basicP, globals->pluginID);
        return ControlsHandleEvent(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
    case PF_Cmd_COMPLETELY_GENERAL:
        ControlsRespondtoAEGP(in_data, out_data, params, output, extra);
        return PF_Err_NONE;
    case PF_Cmd_SMART_PRE_RENDER:
        return SmartPreRender(in_data, *globals, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
        return SmartRender(in_data, static_cast<PF_SmartRenderExtra*>(extra));
    default:
        return err;
    }
}

} // namespace

PF_Err ControlsEntry(const ControlsBuild& build, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                     PF_ParamDef* params[], PF_LayerDef* output, void* extra) noexcept {
    return GR_RunGuarded([&] { return Dispatch(build, cmd, in_data, out_data, params, output, extra); });
}
