#pragma once

#include "host/include/AE_Effect.h"

// The controls effects' answer to QuorvaleTalkToEffect messages: commands 0-9 about the instance's
// unique number, node data and UI data, 15 and 16 (parameter visibility), 17 and 18 (parameter
// state). Committed writes are mirrored into the hidden undo parameters; reads of a state number
// first take back what a host undo put there. A record with another signature is left untouched.
// Always returns no error.
PF_Err ControlsRespondtoAEGP(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra);
