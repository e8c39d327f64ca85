/*
 * Gives the custom-UI editors access to the value stream of one parameter of the calling effect.
 * WithParamStream builds the effect object, the parameter object and its stream on its own stack
 * and lends the stream to a callback; the reads and the write all pass through it, so a callback
 * must not keep the stream. A read goes from ReloadParamValueIfChanged through ReadParamValueBlock
 * to the block stored at time 0. A write runs inside a ValueUndoGroup that also spans the change
 * report.
 */
#include "plugin_shell/ParamValueAccess.h"

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

constexpr A_Time kTimeZero{0, 1};

// Joins the undo group open on the instance, or opens one of its own (on the instance when there is
// one, so that writes inside join it) and ends it on every way out.
class ValueUndoGroup {
public:
    // Ownership is decided once here and kept in own_, so the destructor closes exactly what was
    // opened. With undoGroupOpen at 1 both ends do nothing; without an instance there is no count
    // to consult, so a group is started directly on the host.
    ValueUndoGroup(const SPBasicSuite* basic, KM_GlobalData* data)
        : suites_(basic), data_(data), own_(data == nullptr || data->editor.undoGroupOpen == 0) {
        if (!own_)
            return;
        if (data_ == nullptr) {
            suites_.UtilitySuite6()->AEGP_StartUndoGroup(kQuorvaleChangeValueUndoName);
            return;
        }
        // OpenUndoGroup receives only the instance, so this call's suite pointer is stored there
        // first.
        data_->host.pica_basicP = basic;
        OpenUndoGroup(data_, kQuorvaleChangeValueUndoName);
    }
    ~ValueUndoGroup() {
        if (!own_)
            return;
        if (data_ != nullptr) {
            CloseUndoGroup(data_);
            return;
        }
        // An exception leaving a destructor would end the program, so a failing suite call is
        // swallowed.
        try {
            suites_.UtilitySuite6()->AEGP_EndUndoGroup();
        } catch (...) {
        }
    }
    ValueUndoGroup(const ValueUndoGroup&) = delete;
    ValueUndoGroup& operator=(const ValueUndoGroup&) = delete;

private:
    AEGP_SuiteHandler suites_;
    KM_GlobalData* data_;
    bool own_;
};

} // namespace

bool WithParamStream(PF_InData* in_data, PF_ParamIndex index,
                     const std::function<bool(AEGP_StreamRefH)>& use) {
    if (in_data == nullptr || in_data->pica_basicP == nullptr)
        return false;
    GR_AE_EffectObj effect(in_data->pica_basicP);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return false;
    // Built from the effect's handle, and declared after it so that it is destroyed first.
    GR_AE_ParamObj param(in_data->pica_basicP, effect.Effect(), index);
    if (param.Aquire() != A_Err(0) || param.Stream() == nullptr)
        return false;
    return use(param.Stream());
}

bool ReadParamValueBlock(PF_InData* in_data, PF_ParamIndex index, AEGP_PluginID pluginID,
                         const std::function<bool(const void*, std::size_t)>& read) {
    return WithParamStream(in_data, index, [&](AEGP_StreamRefH stream) {
        return ReadStreamArbBlock(stream, kTimeZero, pluginID, in_data->pica_basicP, true, read) == A_Err(0);
    });
}

void ReloadParamValueIfChanged(
    PF_InData* in_data, PF_ParamIndex index, AEGP_PluginID pluginID, std::uint64_t* lastUID,
    const std::function<void(const GRFX_ArbBlockView&, const void*, std::size_t)>& decode) {
    ReadParamValueBlock(in_data, index, pluginID, [&](const void* block, std::size_t size) {
        GRFX_ArbBlockView view;
        // The header is looked at only after the check succeeded. With *lastUID at 7, a block with
        // UID 7 ends here and `decode` does not run.
        if (GRFX_ReadArbBlock(block, size, &view) != GRFX_ArbCheck::ok || view.header.uid == *lastUID)
            return false;
        *lastUID = view.header.uid;
        decode(view, block, size);
        return true;
    });
}

bool WriteParamAndReport(PF_InData* in_data, KM_GlobalData* data, PF_ParamIndex index,
                         const std::function<bool(AEGP_StreamRefH, const SPBasicSuite*)>& write) {
    return WithParamStream(in_data, index, [&](AEGP_StreamRefH stream) {
        // The value and the report that follows it are one undo step.
        ValueUndoGroup group(in_data->pica_basicP, data);
        // A false skips the report, but the group is still closed on the way out.
        if (!write(stream, in_data->pica_basicP))
            return false;
        ReportParamChange(in_data, index);
        return true;
    });
}
