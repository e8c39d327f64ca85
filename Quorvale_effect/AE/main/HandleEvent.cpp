/*
 * Passes the host's custom-UI events on to a handler built for each call, and hands the ports
 * pointers to the plug-in's loaded images. Both functions read the one shared global block through
 * GlobalsOf and cope without it: the handler then gets a null UI setup, and the image table is
 * filled with nulls.
 */
#include "Quorvale_effect/AE/main/HandleEvent.h"

#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectUIEventHandler.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

PF_Err HandleEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                   PF_EventExtra* extra) {
    PF_Err err = PF_Err_NONE;
    if (in_data == nullptr || extra == nullptr)
        return err;
    // 1. A new context: the companion hears which layer the effect is on, also when that cannot be
    //    found out (ID 0); the lookup's error is the result.
    if (extra->e_type == PF_Event_NEW_CONTEXT) {
        AEGP_LayerIDVal layerID = 0;
        {
            AEGP_SuiteHandler suites(in_data->pica_basicP);
            AEGP_LayerH layer = nullptr;
            err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
            if (err == PF_Err_NONE && layer != nullptr) {
                err = suites.LayerSuite5()->AEGP_GetLayerID(layer, &layerID);
                // A failed call may have left something in layerID, so 0 is restored before the
                // companion is told.
                if (err != PF_Err_NONE)
                    layerID = 0;
            }
        }
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        companion->QRV_NewContext(&layerID);
    }
    // 2. Every event goes to the effect's UI event handler.
    MainEffectGlobals* globals = GlobalsOf(in_data);
    QuorvaleEffectUIEventHandler handler;
    // err is not touched here, so a lookup error from step 1 still reaches the return.
    handler.Process(in_data, out_data, params, output, extra,
                    globals != nullptr ? &globals->uiSetup : nullptr, nullptr);
    return err;
}

MainEffectGlobals* CopyImageArray(PF_InData* in_data, GRFX_ImageFile* images[kEditorImageCount]) {
    MainEffectGlobals* globals = in_data != nullptr ? GlobalsOf(in_data) : nullptr;
    // A null array is allowed: the caller then gets only the block.
    if (images != nullptr)
        for (int i = 0; i < kEditorImageCount; ++i)
            images[i] = globals != nullptr ? globals->images[i] : nullptr;
    return globals;
}
