#pragma once

#include <vector>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/include/AE_Effect.h"

// Undo entries of the main effect: the tree data's general state, node data, UI data and known states
// mirrored into the hidden arbitrary-data parameters 1 to 4, so that the host's undo brings them back.
// Each works on the live session data that in_data's sequence-data handle names and does nothing
// without one.
// The counter wraps to 0 here.
inline constexpr int kCachingCounterWrap = 100000;

void SetGeneralStateUndoEntry(PF_InData* in_data);
void SetDataUndoEntry(PF_InData* in_data);
void SetUIUndoEntry(PF_InData* in_data);
void SetKnownStatesUndoEntry(PF_InData* in_data);

// Take back the parameter's value when it carries a non-zero state number that differs from the
// tree data's; the general state takes only the number.
void GetGeneralStateUndoEntry(PF_InData* in_data);
void GetDataUndoEntry(PF_InData* in_data);
void GetUIUndoEntry(PF_InData* in_data);
void GetKnownStatesUndoEntry(PF_InData* in_data);

// Cache busting. The reference value is what the invalidate parameter held when the remembered states
// were taken; a new reference makes the next call take the states again.
void UpdateCachingRefValue(PF_InData* in_data, double value);
// When the controls effects' states differ from the remembered ones (and the invalidate parameter still
// holds the reference value), the caching-counter parameter and the caching counter step by one,
// wrapping at 100,000.
void ChangeCachingParamValue(PF_InData* in_data, const std::vector<PF_State>& states);
