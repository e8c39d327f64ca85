#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_GeneralPlug.h"

class QuorvaleGlobalData;

// An element of a controls port that edits one arbitrary-data parameter of the calling effect: it
// reads the stored value again whenever its unique number changed, and writes every edit back as one
// new value, followed by the report that makes the main effect render again. The write and the report
// are one host undo step.
class ElementWithSetParamValueFunction : public SimpleBox {
public:
    ElementWithSetParamValueFunction(GR_UIGlobalData* globalDataP, int index);

    // Takes the parameter's stream, WriteToStream, then reports the change; one undo step.
    virtual void CommitValue();
    // Re-reads the parameter when its unique number changed.
    virtual void RefreshFromParam() {}
    // Builds the value from the elements and writes it into the stream.
    virtual A_Err WriteToStream(AEGP_StreamRefH stream, const SPBasicSuite* basic) {
        (void)stream;
        (void)basic;
        return A_Err(0);
    }

    // The port's record, and its host input for the event in hand (null outside one).
    QuorvaleGlobalData* Data() const;
    PF_InData* InData() const;
    // The calling build's plug-in ID (0 when unknown).
    AEGP_PluginID PluginID() const;

    // Hands the stored block of the parameter (its value at time 0) to `read`; false when the value
    // cannot be had. Host errors are not reported.
    bool ReadParamBlock(const std::function<void(const void* block, std::size_t size)>& read) const;
    // Hands the stored value, checked, to `decode` when its UID is not `lastUID`, which takes it first:
    // a value that cannot be decoded is not tried again until another one is stored.
    void ReloadIfChanged(const std::function<void(const GRFX_ArbBlockView& view, const void* block,
                                                  std::size_t size)>& decode);

    std::int32_t paramIndex = 0;
    // The UID of the stored value last handed to a decoder; 1 before any.
    std::uint64_t lastUID = 1;
};
// The unique number of the stream's stored value (its flat block's header); 0 when it has none.
std::uint64_t StreamUniqueNumber(AEGP_StreamRefH stream, const SPBasicSuite* basic, AEGP_PluginID pluginID);
// The calling build's plug-in ID (0 when unknown).
AEGP_PluginID ControlsPluginID(PF_InData* in_data);
