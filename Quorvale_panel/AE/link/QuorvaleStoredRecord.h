#pragma once

#include <cstdint>

#include "framework/memory/GRFX_CrossMem.h"

// A record that an effect stores for the controls link (node data, box data), with its state number
// and an optional provisional copy. A provisional copy is answered in place of the committed record
// for as long as the committed state it was based on stays unchanged.
struct QuorvaleStoredRecord {
    std::uint64_t state = 0;
    std::int32_t length = 0;
    void* bytes = nullptr;
    GRFX_CrossMem memory;

    std::uint64_t tempBaseState = 0; // committed state when the provisional copy was made
    std::uint64_t tempState = 0;
    std::int32_t tempLength = 0;
    void* tempBytes = nullptr;
    GRFX_CrossMem tempMemory;
};

// True when a provisional copy exists and is based on the committed state.
bool UseTempData(const QuorvaleStoredRecord& record);
// Stores a copy of `length` bytes: as the provisional copy (temporary) or as the committed record.
void StoreRecordCopy(QuorvaleStoredRecord& record, const void* data, std::int32_t length, std::uint64_t state,
                     bool temporary);
// The record that get commands answer with: the provisional copy while in force, else the committed.
std::uint64_t AnsweredState(const QuorvaleStoredRecord& record);
std::int32_t AnsweredLength(const QuorvaleStoredRecord& record);
const void* AnsweredBytes(const QuorvaleStoredRecord& record);
void FreeStoredRecord(QuorvaleStoredRecord& record);
