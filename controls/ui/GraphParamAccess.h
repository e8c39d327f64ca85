#pragma once

#include <functional>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "host/include/AE_GeneralPlug.h"

class KM_GlobalData;

// How the graph editors of a controls effect reach the parameter they show: the calling effect's
// stream of the parameter index, read as a flat data block and written as one undoable change that
// also makes the main effect render again.

// Reads the current value of parameter `index` of the effect the event is for and hands its checked
// block to `read` while the handle is locked. False (and `read` not called) when there is no event,
// the stream or value cannot be had, or the value is not a sound flat data block. A missing handle
// suite ends in the suite handler's missing-suite error.
bool ReadGraphParamBlock(PF_InData* in_data, PF_ParamIndex index,
                         const std::function<void(const GRFX_ArbBlockView&)>& read);

using GraphParamWriter = std::function<A_Err(AEGP_StreamRefH, AEGP_PluginID, const SPBasicSuite*)>;

// Takes the stream of parameter `index` of the calling effect, hands it to `write` and, when the
// write succeeded, reports the change (ReportParamChange). The write and the report form one host
// undo step: an undo group is opened unless the instance already has one open. Gives the write's
// error, or the host error that kept the stream from being taken.
A_Err WriteGraphParam(KM_GlobalData* data, PF_InData* in_data, PF_ParamIndex index, const GraphParamWriter& write);
