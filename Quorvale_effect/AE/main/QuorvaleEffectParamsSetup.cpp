#include "Quorvale_effect/AE/main/QuorvaleEffectParamsSetup.h"

#include "plugin_shell/EffectParamsSetup.h"

PF_Err QuorvaleParamsSetupFrame(PF_InData* in_data, PF_OutData* out_data, std::span<const PF_ParamDef> table,
                                QuorvaleDefaultArbMaker makeDefault) {
    PF_Err defaultErr = PF_Err_NONE;
    for (const PF_ParamDef& row : table) {
        PF_ParamDef def = row;
        if (def.param_type == PF_Param_ARBITRARY_DATA) {
            def.u.arb_d.dephault = nullptr;
        }
        const PF_Err err = AddEffectParam(in_data, def, defaultErr, [&](PF_ArbitraryH* slot) {
            return makeDefault != nullptr ? makeDefault(in_data, out_data, slot) : PF_Err_NONE;
        });
        if (err != PF_Err_NONE) {
            return err;
        }
    }
    return FinishEffectParams(in_data, out_data, defaultErr, static_cast<A_long>(table.size() + 1));
}
