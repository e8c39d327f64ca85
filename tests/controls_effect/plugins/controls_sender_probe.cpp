// A plug-in that sends QuorvaleTalkToEffect messages with the main effect's sender code, for the
// controls tests. It answers no message itself.
#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "tests/controls_effect/plugins/controls_probe.h"

namespace {

void Drive(PF_InData* in, ControlsProbeDrive& d) {
    QuorvaleGlobalData globals;
    globals.host.in_data = in;
    globals.host.pica_basicP = in->pica_basicP;
    GR_AE_EffectObj self(in->pica_basicP);
    if ((d.error = self.GetCurrent(in)) != 0)
        return;
    globals.host.layer = self.Identifier().layerH;
    if (d.op == kControlsProbeAddControls) {
        GR_AE_EffectObj added(in->pica_basicP);
        d.error = AddControlsEffect(reinterpret_cast<const char*>(d.buffer), "Probe Node", d.value,
                                    static_cast<AEGP_InstalledEffectKey>(d.target), &globals, &added);
        d.done = 1;
        return;
    }
    GR_AE_EffectObj target(in->pica_basicP);
    if ((d.error = target.GetFromLayer(globals.host.layer, d.target)) != 0)
        return;

    switch (d.op) {
    case kControlsProbeRecord: {
        QuorvaleTalkToEffect m = MakeTalkRecord(d.command, d.bufferBytes > 0 ? d.buffer : nullptr, d.size,
                                                d.value, d.temporary != 0);
        FetchControlsData(target.Effect(), &globals, m);
        d.handled = m.handled;
        d.resultValue = m.value;
        d.resultSize = m.size;
        break;
    }
    case kControlsProbeGetData:
    case kControlsProbeGetUIData: {
        GRFX_ScopedMem block;
        d.resultSize = d.op == kControlsProbeGetData
                           ? GetControlsEffectData(target.Effect(), &globals, block, &d.resultValue)
                           : GetControlsEffectUIData(target.Effect(), &globals, block, &d.resultValue);
        if (d.resultSize > 0)
            std::memcpy(d.buffer, block.GetMem(),
                        std::min<std::size_t>(sizeof d.buffer, std::size_t(d.resultSize)));
        break;
    }
    default:
        break;
    }
    d.done = 1;
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef*[],
                                      PF_LayerDef*, void* extra) {
    try {
        switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            out->my_version = PF_VERSION(1, 0, 0, PF_Stage_DEVELOP, 1);
            out->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            out->num_params = 1;
            return PF_Err_NONE;
        case PF_Cmd_COMPLETELY_GENERAL:
            if (extra != nullptr && std::memcmp(extra, "CtrlDrive", 10) == 0)
                Drive(in, *static_cast<ControlsProbeDrive*>(extra));
            return PF_Err_NONE;
        default:
            return PF_Err_NONE;
        }
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
