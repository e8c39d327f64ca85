/*
 * Gives an editor element its link to the stored parameter value, with the port's record supplying
 * the host input. Reads go from the parameter to a flat block and on to a callback; writes go
 * through the virtual WriteToStream and end in a change report. The unique number in the block's
 * header ties the two together, since it tells an element when its copy is out of date.
 */
#include "controls/ui/LineGraphParamElement.h"

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/ui/ControlsParamUIs.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/ParamValueAccess.h"

ElementWithSetParamValueFunction::ElementWithSetParamValueFunction(GR_UIGlobalData* globalDataP, int index)
    : SimpleBox(globalDataP), paramIndex(index) {}

QuorvaleGlobalData* ElementWithSetParamValueFunction::Data() const {
    return ControlsPortData(globalData);
}

PF_InData* ElementWithSetParamValueFunction::InData() const {
    const QuorvaleGlobalData* data = Data();
    return data != nullptr && data->host.in_data != nullptr && data->host.in_data->pica_basicP != nullptr
               ? data->host.in_data
               : nullptr;
}

// Takes the ID from the effect's global block, not from the port's record, so buttons that are no
// parameter elements can use it too.
AEGP_PluginID ControlsPluginID(PF_InData* in_data) {
    const ControlsEffectGlobals* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
    return globals != nullptr ? globals->pluginID : 0;
}

AEGP_PluginID ElementWithSetParamValueFunction::PluginID() const {
    return ControlsPluginID(InData());
}

// Reads the value at time 0 and takes the number only from a block that passes the header check. A
// failed read or an unsound block leaves the 0 set at the start.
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

// The derived class supplies the value through WriteToStream, which is called once the stream has
// been taken.
void ElementWithSetParamValueFunction::CommitValue() {
    WriteParamAndReport(InData(), Data(), paramIndex,
                        [this](AEGP_StreamRefH stream, const SPBasicSuite* basic) {
                            // Host errors of the write are not reported; the change is reported as made.
                            WriteToStream(stream, basic);
                            return true;
                        });
}

bool ElementWithSetParamValueFunction::ReadParamBlock(
    const std::function<void(const void*, std::size_t)>& read) const {
    return ReadParamValueBlock(InData(), paramIndex, PluginID(), [&](const void* block, std::size_t size) {
        read(block, size);
        return true;
    });
}

// lastUID is passed by address and updated by the call, so each element follows its own parameter
// separately.
void ElementWithSetParamValueFunction::ReloadIfChanged(
    const std::function<void(const GRFX_ArbBlockView&, const void*, std::size_t)>& decode) {
    ReloadParamValueIfChanged(InData(), paramIndex, PluginID(), &lastUID, decode);
}
