/*
 * Keeps a committed and a provisional copy of a record and picks the one that get commands see.
 * Storing a provisional copy notes the committed state of that moment, and the copy answers only
 * while the two still match, so a commit under a new state retires it without touching its memory.
 */
#include "Quorvale_panel/AE/link/QuorvaleStoredRecord.h"

#include <cstring>

#include "framework/memory/GR_GlobalMem.h"

namespace {

void Replace(GRFX_CrossMem& memory, void*& bytes, std::int32_t& length, const void* data,
             std::int32_t newLength) {
    // The new block is filled before the old one is freed, so `data` may point into the old
    // record.
    GRFX_CrossMem fresh;
    if (newLength > 0 && data != nullptr) {
        fresh = GR_Alloc(static_cast<std::size_t>(newLength));
        std::memcpy(fresh.memP, data, static_cast<std::size_t>(newLength));
    } else {
        newLength = 0;
    }
    GR_Free(memory);
    memory = fresh;
    bytes = fresh.memP;
    length = newLength;
}

} // namespace

bool UseTempData(const QuorvaleStoredRecord& record) {
    // A copy made at state 7 is used until a commit moves the state to, say, 8.
    return record.tempBytes != nullptr && record.tempLength != 0 && record.tempBaseState == record.state;
}

void StoreRecordCopy(QuorvaleStoredRecord& record, const void* data, std::int32_t length, std::uint64_t state,
                     bool temporary) {
    if (temporary) {
        Replace(record.tempMemory, record.tempBytes, record.tempLength, data, length);
        record.tempBaseState = record.state;
        record.tempState = state;
    } else {
        Replace(record.memory, record.bytes, record.length, data, length);
        record.state = state;
    }
}

std::uint64_t AnsweredState(const QuorvaleStoredRecord& record) {
    return UseTempData(record) ? record.tempState : record.state;
}

std::int32_t AnsweredLength(const QuorvaleStoredRecord& record) {
    return UseTempData(record) ? record.tempLength : record.length;
}

const void* AnsweredBytes(const QuorvaleStoredRecord& record) {
    return UseTempData(record) ? record.tempBytes : record.bytes;
}

void FreeStoredRecord(QuorvaleStoredRecord& record) {
    GR_Free(record.memory);
    GR_Free(record.tempMemory);
    record = QuorvaleStoredRecord{};
}
