#include "controls/ui/LineGraphParamElement.h"

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/ui/ControlsParamUIs.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

// Ends the undo group on every way out.
class ValueUndoGroup {
public:
    explicit ValueUndoGroup(const SPBasicSuite* basic) : suites_(basic) {
        suites_.UtilitySuite6()->AEGP_StartUndoGroup(kQuorvaleChangeValueUndoName);
    }
    ~ValueUndoGroup() {
        try {
            suites_.UtilitySuite6()->AEGP_EndUndoGroup();
        } catch (...) {
        }
    }
    ValueUndoGroup(const ValueUndoGroup&) = delete;
    ValueUndoGroup& operator=(const ValueUndoGroup&) = delete;

private:
    AEGP_SuiteHandler suites_;
};

} // namespace

bool WriteParamAndReport(PF_InData* in_data, int index,
                         const std::function<bool(AEGP_StreamRefH, const SPBasicSuite*)>& write) {
    if (in_data == nullptr || in_data->pica_basicP == nullptr)
        return false;
    const SPBasicSuite* basic = in_data->pica_basicP;
    GR_AE_EffectObj effect(basic);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return false;
    GR_AE_ParamObj param(basic, effect.Effect(), index);
    if (param.Aquire() != A_Err(0) || param.Stream() == nullptr)
        return false;
    ValueUndoGroup group(basic);
    if (!write(param.Stream(), basic))
        return false;
    ReportParamChange(in_data, index);
    return true;
}

ElementWithSetParamValueFunction::ElementWithSetParamValueFunction(GR_UIGlobalData* globalDataP, int index)
    : SimpleBox(globalDataP), paramIndex(index) {}

QuorvaleGlobalData* ElementWithSetParamValueFunction::Data() const {
    return ControlsPortData(globalData);
}

PF_InData* ElementWithSetParamValueFunction::InData() const {
    const QuorvaleGlobalData* data = Data();
    return data != nullptr && data->host.in_data != nullptr && data->host.in_data->pica_basicP != nullptr ? data->host.in_data
                                                                                                 : nullptr;
}

AEGP_PluginID ControlsPluginID(PF_InData* in_data) {
    const ControlsEffectGlobals* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
    return globals != nullptr ? globals->pluginID : 0;
}

AEGP_PluginID ElementWithSetParamValueFunction::PluginID() const {
    return ControlsPluginID(InData());
}

std::uint64_t StreamUniqueNumber(AEGP_StreamRefH stream, const SPBasicSuite* basic, AEGP_PluginID pluginID) {
    std::uint64_t uid = 0;
    const A_Time zero{0, 1};
    ReadStreamArbBlock(stream, zero, pluginID, basic, false, [&](const void* bytes, std::size_t size) {
        GRFX_ArbBlockView view;
        if (GRFX_ReadArbBlock(bytes, size, &view) != GRFX_ArbCheck::ok)
            return false;
        uid = view.header.uid;
        return true;
    });
    return uid;
}

void ElementWithSetParamValueFunction::CommitValue() {
    WriteParamAndReport(InData(), paramIndex,
                        [this](AEGP_StreamRefH stream, const SPBasicSuite* basic) {
                            // Host errors of the write are not reported; the change is reported as made.
                            WriteToStream(stream, basic);
                            return true;
                        });
}

bool ElementWithSetParamValueFunction::ReadParamBlock(
    const std::function<void(const void*, std::size_t)>& read) const {
    PF_InData* in_data = InData();
    if (in_data == nullptr)
        return false;
    const SPBasicSuite* basic = in_data->pica_basicP;
    GR_AE_EffectObj effect(basic);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return false;
    GR_AE_ParamObj param(basic, effect.Effect(), paramIndex);
    if (param.Aquire() != A_Err(0) || param.GetValue() != A_Err(0))
        return false;
    PF_Handle handle = param.Value().arbH;
    if (handle == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    PF_HandleSuite2* handles = suites.HandleSuite2();
    const void* bytes = handles->host_lock_handle(handle);
    if (bytes == nullptr)
        return false;
    read(bytes, static_cast<std::size_t>(handles->host_get_handle_size(handle)));
    handles->host_unlock_handle(handle);
    return true;
}
