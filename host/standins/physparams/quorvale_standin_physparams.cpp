// Entry of the physics-parameters stand-in controls build.
#include "controls/entry/ControlsEntry.h"
#include "host/standins/physparams/PhysParamsControlsParams.h"

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    return ControlsEntry(kPhysParamsControlsBuild, cmd, in_data, out_data, params, output, extra);
}
