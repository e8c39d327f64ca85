/*
 * Connects a graph editor to its parameter through the host's stream of the calling effect. Both
 * functions go the same way: effect, then parameter stream, then value, giving up at the first
 * step that fails. The read lends out a locked block for the length of one callback; the write
 * wraps a callback and the change report in a single undo group.
 */
#include "controls/ui/GraphParamAccess.h"

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "plugin_shell/MainEffectAccess.h"

bool ReadGraphParamBlock(PF_InData* in_data, PF_ParamIndex index,
                         const std::function<void(const GRFX_ArbBlockView&)>& read) {
    if (in_data == nullptr)
        return false;
    GR_AE_EffectObj effect(in_data->pica_basicP);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return false;
    GR_AE_ParamObj param(in_data->pica_basicP, effect.Effect(), index);
    if (param.Aquire() != A_Err(0) || param.GetValue() != A_Err(0))
        return false;
    PF_Handle handle = param.Value().arbH;
    if (handle == nullptr)
        return false;

    AEGP_SuiteHandler suites(in_data->pica_basicP);
    PF_HandleSuite2* handles = suites.HandleSuite2();
    const void* bytes = handles->host_lock_handle(handle);
    // A failed lock returns before any unlock, so below this point each way out has to unlock
    // exactly once.
    if (bytes == nullptr)
        return false;
    GRFX_ArbBlockView view;
    const bool sound = GRFX_ReadArbBlock(bytes, static_cast<std::size_t>(handles->host_get_handle_size(handle)),
                                         &view) == GRFX_ArbCheck::ok;
    if (sound) {
        try {
            read(view);
        } catch (...) {
            // The handle belongs to the host, so it is unlocked even when the callback throws; the
            // exception then carries on to the caller.
            handles->host_unlock_handle(handle);
            throw;
        }
    }
    handles->host_unlock_handle(handle);
    return sound;
}

A_Err WriteGraphParam(KM_GlobalData* data, PF_InData* in_data, PF_ParamIndex index, const GraphParamWriter& write) {
    if (in_data == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    GR_AE_EffectObj effect(in_data->pica_basicP);
    A_Err err = effect.GetCurrent(in_data);
    if (err != A_Err(0))
        return err;
    if (effect.Effect() == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    GR_AE_ParamObj param(in_data->pica_basicP, effect.Effect(), index);
    if ((err = param.Aquire()) != A_Err(0))
        return err;

    // 1. One undo step for the value and the cache-busting write the report makes.
    const bool ownGroup = data != nullptr && data->undoGroupOpen == 0;
    if (ownGroup) {
        data->pica_basicP = in_data->pica_basicP;
        OpenUndoGroup(data, kQuorvaleChangeValueUndoName);
    }
    // Closes the group on every way out, including an exception from the writer, but only when it
    // was opened here. It is declared after the parameter object, so the group closes before that
    // object is destroyed, and after the report has run.
    struct CloseGroup {
        KM_GlobalData* data;
        bool own;
        ~CloseGroup() {
            if (own)
                CloseUndoGroup(data);
        }
    } close{data, ownGroup};

    // 2. The value, then the report.
    err = write(param.Stream(), data != nullptr ? data->pluginID : 0, in_data->pica_basicP);
    if (err == A_Err(0))
        ReportParamChange(in_data, index);
    return err;
}
