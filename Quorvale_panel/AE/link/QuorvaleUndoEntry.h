#pragma once

#include <cstdint>

#include "framework/memory/GRFX_CrossMem.h"
#include "host/include/AE_Effect.h"

// Undo entries: each effect mirrors its stored records into hidden arbitrary-data parameters, one per
// record, so that the host's undo brings an older record back. A value is one flat data block whose
// unique number is the record's state number, with the record inline.

// Writes the record into the calling effect's parameter `paramIndex`. A handle that cannot be had or
// locked records nothing.
void SetUndoEntry(PF_InData* in_data, PF_ParamIndex paramIndex, const void* data, std::int32_t length,
                  std::uint64_t state);

// Takes back the parameter's current value when its state number is non-zero and differs from
// `*state`: `*state` and `*length` are taken over and, when `data` is given, the caller's previous
// block (`*memory`) is freed and the payload copied into a new one. A value that is no intact inline
// flat data block is ignored. Returns true when the value was taken over.
bool GetUndoEntry(PF_InData* in_data, PF_ParamIndex paramIndex, void** data, std::int32_t* length,
                  GRFX_CrossMem* memory, std::uint64_t* state);
