#include "Quorvale_effect/AE/main/HandleEvent.h"

#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

PF_Err HandleEvent(PF_InData* in_data, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, PF_EventExtra* extra) {
    PF_Err err = PF_Err_NONE;
    if (extra != nullptr && extra->e_type == PF_Event_NEW_CONTEXT) {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        AEGP_LayerH layer = nullptr;
        AEGP_LayerIDVal layerID = 0;
        err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
        if (err == PF_Err_NONE && layer != nullptr) {
            err = suites.LayerSuite5()->AEGP_GetLayerID(layer, &layerID);
        }
        if (err == PF_Err_NONE) {
            QuorvaleSuiteHandler companion(in_data->pica_basicP);
            companion->QRV_NewContext(&layerID);
        }
    }
    return err;
}
