#pragma once

#include "host/include/AE_Effect.h"

// Smart pre-render steps shared by every effect of the system: checks out the input layer over the
// output request (all four channels) at the current time and widens the output rectangles to the
// checkout's, or sets them to the request when the checkout gave an empty rectangle.
// Returns the checkout's error.
PF_Err PreRenderCheckoutInput(PF_InData* in_data, PF_PreRenderExtra* extra);

// Copies the checked-out input into the output with the host's copy callback; no input leaves the
// output transparent. Returns the first failing host call's error.
PF_Err CopyInputToOutput(PF_InData* in_data, PF_SmartRenderExtra* extra);

// True when the host's effect API is 13.9 or later: only then is anything mixed into the cache key.
inline bool HostMixesGuids(const PF_InData* in_data) {
    return in_data->version.major > 13 || (in_data->version.major == 13 && in_data->version.minor >= 9);
}
