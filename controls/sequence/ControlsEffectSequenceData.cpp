#include "controls/sequence/ControlsEffectSequenceData.h"

#include <cstring>

#include "Quorvale_panel/AE/link/QuorvaleUndoEntry.h"
#include "controls/params/ControlsHeaderParams.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/memory/GR_GlobalMem.h"
#include "framework/sequence/GR_AE_SeqDataHandler.h"
#include "framework/serialize/GRFX_RecordIO.h"

namespace {

template <typename V> V Get(const char* at) {
    V value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The 64-byte head of a set; the reserved words are written as zeros.
char* PutHead(char* at, const ControlsDataSet& set) {
    std::memset(at, 0, kControlsSeqSetHeadSize);
    GRFX_WriteRecord(at + 0, set.uid);
    GRFX_WriteRecord(at + 8, set.newUid);
    GRFX_WriteRecord(at + 16, set.dataState);
    GRFX_WriteRecord(at + 24, set.newDataState);
    GRFX_WriteRecord(at + 32, set.dataLength);
    GRFX_WriteRecord(at + 40, set.uiState);
    GRFX_WriteRecord(at + 48, set.newUiState);
    GRFX_WriteRecord(at + 56, set.uiLength);
    return at + kControlsSeqSetHeadSize;
}

// A set as read from a flattened block, its blocks still pointing into that block.
struct SetView {
    ControlsDataSet head;
    const char* data = nullptr;
    const char* ui = nullptr;
};

// Reads a head and its two blocks from [at, end); null when a length is negative or runs past the end.
const char* ReadSet(const char* at, const char* end, SetView& view) {
    if (end - at < static_cast<std::ptrdiff_t>(kControlsSeqSetHeadSize))
        return nullptr;
    ControlsDataSet& h = view.head;
    h.uid = Get<std::uint64_t>(at + 0);
    h.newUid = Get<std::uint64_t>(at + 8);
    h.dataState = Get<std::uint64_t>(at + 16);
    h.newDataState = Get<std::uint64_t>(at + 24);
    h.dataLength = Get<std::int32_t>(at + 32);
    h.uiState = Get<std::uint64_t>(at + 40);
    h.newUiState = Get<std::uint64_t>(at + 48);
    h.uiLength = Get<std::int32_t>(at + 56);
    at += kControlsSeqSetHeadSize;
    if (h.dataLength < 0 || h.uiLength < 0 || end - at < static_cast<std::ptrdiff_t>(h.dataLength))
        return nullptr;
    view.data = at;
    at += h.dataLength;
    if (end - at < static_cast<std::ptrdiff_t>(h.uiLength))
        return nullptr;
    view.ui = at;
    return at + h.uiLength;
}

void FreeSet(ControlsDataSet& set) {
    GR_Free(set.data);
    GR_Free(set.ui);
    set = ControlsDataSet{};
}

// Copies a read set's blocks into memory of its own.
ControlsDataSet OwnSet(const SetView& view) {
    ControlsDataSet set = view.head;
    set.data = GRFX_CrossMem{};
    set.ui = GRFX_CrossMem{};
    set.dataLength = 0;
    set.uiLength = 0;
    try {
        ControlsEffectSequenceData::StoreBlock(set.data, set.dataLength, view.data, view.head.dataLength);
        ControlsEffectSequenceData::StoreBlock(set.ui, set.uiLength, view.ui, view.head.uiLength);
    } catch (...) {
        FreeSet(set);
        throw;
    }
    return set;
}

} // namespace

ControlsEffectSequenceData::~ControlsEffectSequenceData() {
    FreeSet(committed);
    FreeSet(temporary);
}

void ControlsEffectSequenceData::StoreBlock(GRFX_CrossMem& block, std::int32_t& blockLength,
                                            const void* bytes, std::int32_t length) {
    GRFX_CrossMem fresh;
    if (length > 0 && bytes != nullptr) {
        fresh = GR_Alloc(static_cast<std::size_t>(length));
        std::memcpy(fresh.memP, bytes, static_cast<std::size_t>(length));
    } else {
        length = 0;
    }
    GR_Free(block);
    block = fresh;
    blockLength = length;
}

void ControlsEffectSequenceData::Create(PF_InData*) {
    cachedParamState = PF_State{};
    newContext = 0;
}

void ControlsEffectSequenceData::Dispose(PF_InData*) {
    FreeSet(committed);
    FreeSet(temporary);
}

std::size_t ControlsEffectSequenceData::SerializeGetSize(PF_InData*) {
    return static_cast<std::size_t>(committed.dataLength) + static_cast<std::size_t>(committed.uiLength) +
           static_cast<std::size_t>(temporary.dataLength) + static_cast<std::size_t>(temporary.uiLength) +
           192;
}

char* ControlsEffectSequenceData::Serialize(char* destination, char* end, PF_InData*) {
    const std::size_t exact = static_cast<std::size_t>(committed.dataLength) + committed.uiLength +
                              temporary.dataLength + temporary.uiLength + kControlsSeqHeaderSize +
                              2 * kControlsSeqSetHeadSize;
    if (destination == nullptr || end < destination || static_cast<std::size_t>(end - destination) < exact)
        return nullptr;
    char* at = GRFX_WriteRecord(destination, std::uint32_t{1});
    at = GRFX_WriteRecord(at, std::uint32_t{1});
    at = GRFX_WriteRecord(at, kControlsSeqMarker);
    at = GRFX_WriteRecord(at, newContext);
    for (const ControlsDataSet* set : {&committed, &temporary}) {
        at = PutHead(at, *set);
        if (set->dataLength > 0)
            std::memcpy(at, set->data.memP, static_cast<std::size_t>(set->dataLength));
        at += set->dataLength;
        if (set->uiLength > 0)
            std::memcpy(at, set->ui.memP, static_cast<std::size_t>(set->uiLength));
        at += set->uiLength;
    }
    return at;
}

const char* ControlsEffectSequenceData::Deserialize(const char* source, const char* end, PF_InData*) {
    if (source == nullptr || end < source)
        return nullptr;
    // The current layout opens with 1, 1 and the marker; the older one with the committed head.
    const char* at = source;
    std::uint8_t flag = 0;
    if (end - source >= static_cast<std::ptrdiff_t>(kControlsSeqHeaderSize) &&
        Get<std::uint32_t>(source) == 1 && Get<std::uint32_t>(source + 8) == kControlsSeqMarker) {
        flag = Get<std::uint8_t>(source + 12);
        at = source + kControlsSeqHeaderSize;
    }
    SetView read[2];
    at = ReadSet(at, end, read[0]);
    if (at != nullptr)
        at = ReadSet(at, end, read[1]);
    if (at == nullptr)
        return nullptr;

    // Every length fits: take the sets over.
    ControlsDataSet sets[2];
    sets[0] = OwnSet(read[0]);
    try {
        sets[1] = OwnSet(read[1]);
    } catch (...) {
        FreeSet(sets[0]);
        throw;
    }
    FreeSet(committed);
    FreeSet(temporary);
    committed = sets[0];
    temporary = sets[1];
    newContext = flag;
    return at;
}

void ControlsEffectSequenceData::SetUIDEntry(PF_InData* in_data) {
    SetUndoEntry(in_data, kControlsParamUid, nullptr, 0, committed.uid);
}

void ControlsEffectSequenceData::GetUIDEntry(PF_InData* in_data) {
    GetUndoEntry(in_data, kControlsParamUid, nullptr, nullptr, nullptr, &committed.uid);
}

void ControlsEffectSequenceData::SetDataUndoEntry(PF_InData* in_data) {
    SetUndoEntry(in_data, kControlsParamUndoData, committed.data.memP, committed.dataLength,
                 committed.dataState);
}

void ControlsEffectSequenceData::GetDataUndoEntry(PF_InData* in_data) {
    void* bytes = committed.data.memP;
    GetUndoEntry(in_data, kControlsParamUndoData, &bytes, &committed.dataLength, &committed.data,
                 &committed.dataState);
}

void ControlsEffectSequenceData::SetUIUndoEntry(PF_InData* in_data) {
    SetUndoEntry(in_data, kControlsParamUndoUI, committed.ui.memP, committed.uiLength, committed.uiState);
}

void ControlsEffectSequenceData::GetUIUndoEntry(PF_InData* in_data) {
    void* bytes = committed.ui.memP;
    GetUndoEntry(in_data, kControlsParamUndoUI, &bytes, &committed.uiLength, &committed.ui,
                 &committed.uiState);
}

bool ControlsEffectSequenceData::UseTempData() const {
    return temporary.HasData() && temporary.dataState == committed.dataState;
}

ControlsEffectSequenceData* CastControlsSequenceData(PF_InData* in_data) {
    if (in_data == nullptr)
        return nullptr;
    // Only the controls handler makes session data in a controls effect's sequence-data handles.
    return static_cast<ControlsEffectSequenceData*>(
        GR_AE_SeqDataHandler::SessionDataOf(in_data, in_data->sequence_data));
}
