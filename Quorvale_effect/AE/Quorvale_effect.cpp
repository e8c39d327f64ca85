// Entry of the main effect, Quorvale_effect.
#include "Quorvale_effect/AE/main/EditorPanelEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"

namespace {

PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

QUORVALE_EXPORT PF_Err EditorPanelEntryFunc(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            QRV_EditorPanelOp* op) {
    return QuorvaleEditorPanelEntry(in_data, out_data, params, op);
}
