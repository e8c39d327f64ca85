#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/memory/GRFX_CrossMem.h"
#include "framework/sequence/GR_AE_SessionData.h"
#include "host/include/AE_Effect.h"

// One set of a controls instance's records: unique number, node data and UI data with their state
// numbers. The committed set leaves the "new" fields 0; the temporary set keeps in uid, data state
// and UI state the committed values current at its write, and in the "new" fields what was written.
struct ControlsDataSet {
    std::uint64_t uid = 0;
    std::uint64_t newUid = 0;
    std::uint64_t dataState = 0;
    std::uint64_t newDataState = 0;
    std::int32_t dataLength = 0;
    GRFX_CrossMem data; // owned; memP is the block
    std::uint64_t uiState = 0;
    std::uint64_t newUiState = 0;
    std::int32_t uiLength = 0;
    GRFX_CrossMem ui; // owned

    bool HasData() const { return data.memP != nullptr && dataLength != 0; }
    bool HasUI() const { return ui.memP != nullptr && uiLength != 0; }
};

// Layout of the flattened form (little-endian): u32 1, u32 1, u32 31415926, u8 new-context flag, the
// committed head (64 bytes), its data and UI bytes, the temporary head, its data and UI bytes. An
// older layout lacks the 13-byte header and starts with the committed head.
inline constexpr std::size_t kControlsSeqHeaderSize = 13;
inline constexpr std::size_t kControlsSeqSetHeadSize = 64;
inline constexpr std::uint32_t kControlsSeqMarker = 31415926;

// The per-instance record of a controls effect: the committed and temporary sets, the parameter
// state cached at the last smart pre-render (not flattened) and the new-context flag. It lives in
// the framework's session memory, made by QorvaleControlsSeqDataHandler at sequence setup.
class ControlsEffectSequenceData : public GR_AE_SessionData {
public:
    ControlsEffectSequenceData() = default;
    ~ControlsEffectSequenceData() override;

    void Create(PF_InData* in_data) override;
    void Dispose(PF_InData* in_data) override;
    // The four lengths plus 192, a bound of what Serialize writes (the lengths plus 141).
    std::size_t SerializeGetSize(PF_InData* in_data) override;
    char* Serialize(char* destination, char* end, PF_InData* in_data) override;
    // Reads either layout. Every length is checked against the bytes that remain: a damaged block
    // gives null and leaves the record as it was.
    const char* Deserialize(const char* source, const char* end, PF_InData* in_data) override;

    // ---- Undo entries: the committed set mirrored into the hidden parameters 1 to 3 ----
    void SetUIDEntry(PF_InData* in_data);
    void GetUIDEntry(PF_InData* in_data);
    void SetDataUndoEntry(PF_InData* in_data);
    void GetDataUndoEntry(PF_InData* in_data);
    void SetUIUndoEntry(PF_InData* in_data);
    void GetUIUndoEntry(PF_InData* in_data);
    // True while the temporary node data applies: present and based on the committed data state.
    bool UseTempData() const;
    // The UID that message 0 answers: the temporary UID while it is based on the committed one,
    // otherwise the committed UID.
    std::uint64_t AnsweredUID() const {
        return temporary.uid != 0 && temporary.uid == committed.uid ? temporary.newUid : committed.uid;
    }

    // Replaces a block of a set by a copy of `length` bytes (none for 0).
    static void StoreBlock(GRFX_CrossMem& block, std::int32_t& blockLength, const void* bytes,
                           std::int32_t length);

    ControlsDataSet committed;
    ControlsDataSet temporary;
    PF_State cachedParamState{};
    std::uint8_t newContext = 0;
};
