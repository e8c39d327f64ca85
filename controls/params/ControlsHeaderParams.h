#pragma once

#include <span>

#include "controls/rows/ControlsParamRow.h"

// Parameter indices of the header that every controls build opens with.
enum ControlsHeaderParamIndex : PF_ParamIndex {
    kControlsParamUid = 1,
    kControlsParamUndoData = 2,
    kControlsParamUndoUI = 3,
    kControlsParamStateArea = 4,
    kControlsParamSwitchesArea = 5,
    kControlsParamDummy = 6,
};

// The six header rows (indices 1 to 6), the same in every build.
std::span<const ControlsParamRow> ControlsHeaderParams();
