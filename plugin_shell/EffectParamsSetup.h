#pragma once

// The parameter-setup steps every effect of the system takes: its parameters in order, then the
// custom UI and the parameter count.

#include <cstring>

#include "host/include/AE_Effect.h"

// Adds one parameter. An arbitrary-data definition first gets its default into
// def.u.arb_d.dephault from `makeDefault(slot)` while `defaultErr` is clear, which keeps the first
// failure: the later arbitrary-data parameters keep an empty default and the setup then fails, so
// the host never creates values from them. A refused parameter leaves its default with the plug-in,
// which disposes it here. Returns the add's error.
template <class MakeDefault>
PF_Err AddEffectParam(PF_InData* in_data, PF_ParamDef& def, PF_Err& defaultErr, MakeDefault makeDefault) {
    if (def.param_type == PF_Param_ARBITRARY_DATA && defaultErr == PF_Err_NONE) {
        defaultErr = makeDefault(&def.u.arb_d.dephault);
    }
    const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
    if (err != PF_Err_NONE && def.param_type == PF_Param_ARBITRARY_DATA && def.u.arb_d.dephault != nullptr &&
        in_data->utils != nullptr && in_data->utils->host_dispose_handle != nullptr) {
        in_data->utils->host_dispose_handle(def.u.arb_d.dephault);
    }
    return err;
}

// After the parameters: registers the custom UI (composition, layer and effect windows) when every
// default was made and sets the parameter count. Returns the failed default's error, else the
// registration's.
inline PF_Err FinishEffectParams(PF_InData* in_data, PF_OutData* out_data, PF_Err defaultErr,
                                 A_long numParams) {
    PF_Err result = defaultErr;
    if (defaultErr == PF_Err_NONE) {
        PF_CustomUIInfo ui;
        std::memset(&ui, 0, sizeof ui);
        ui.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
        result = in_data->inter.register_ui(in_data->effect_ref, &ui);
    }
    out_data->num_params = numParams;
    return result;
}
