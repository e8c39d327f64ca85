#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class KM_GlobalData;

// Reads and writes of one arbitrary-data parameter of the calling effect, as the custom-UI editors of
// both kinds of effect make them (text fields, graph editors). Host errors are not reported: an
// editor keeps what it shows.

// Runs `use` with the calling effect's stream of parameter `index` and answers what it answers; false
// when the stream cannot be had.
bool WithParamStream(PF_InData* in_data, PF_ParamIndex index,
                     const std::function<bool(AEGP_StreamRefH stream)>& use);

// Hands the stored block of parameter `index` (its value at time 0) to `read`. False when the value
// cannot be had or `read` answers false.
bool ReadParamValueBlock(PF_InData* in_data, PF_ParamIndex index, AEGP_PluginID pluginID,
                         const std::function<bool(const void* block, std::size_t size)>& read);

// Hands the stored block, checked, to `decode` when its UID is not `*lastUID`. The UID is remembered
// first: a value that cannot be decoded is not tried again until another one is stored.
void ReloadParamValueIfChanged(
    PF_InData* in_data, PF_ParamIndex index, AEGP_PluginID pluginID, std::uint64_t* lastUID,
    const std::function<void(const GRFX_ArbBlockView& view, const void* block, std::size_t size)>& decode);

// Runs `write` on the stream of parameter `index` inside one undo group (the one open on `data`
// joined, else one of its own); when `write` answers that the value changed, reports the change,
// which makes the main effect render again. False when the stream could not be had or nothing
// changed.
bool WriteParamAndReport(PF_InData* in_data, KM_GlobalData* data, PF_ParamIndex index,
                         const std::function<bool(AEGP_StreamRefH stream, const SPBasicSuite* basic)>& write);
