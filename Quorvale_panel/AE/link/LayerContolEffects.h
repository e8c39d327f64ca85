#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleIdentityTable.h"
#include "framework/serialize/GRFX_SerializingClass.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

class GR_AE_EffectObj;
class KM_GlobalData;

// What one controls effect stores, as read by message: its UID and the state numbers of its node
// record and of its box record.
struct LayerEffectIndexes {
    std::uint64_t uid = 0;
    std::uint64_t dataState = 0;
    std::uint64_t uiState = 0;
};

// The catalogue of the controls effects on one layer, in the layer's effect order, with what each
// stores (known states) and the host's parameter-state token of each (PF states). Its record is the
// known-states record: int32 count, then 24 bytes {UID, data state, UI state} per entry.
class LayerContolEffects : public GRFX_SerializingClass {
public:
    static constexpr std::size_t kEntrySize = 24;

    LayerContolEffects(AEGP_LayerH layer, KM_GlobalData* globalData);
    ~LayerContolEffects() override;

    void SetFacilitiesData(AEGP_LayerH layer, KM_GlobalData* globalData);

    // Whether the effect's installed key is one of the fourteen controls keys of the table (the main
    // effect's own key does not count; keys of kinds not installed never match).
    bool IsControl(const GR_AE_EffectObj& effect) const;
    static bool IsControlsEffect(AEGP_EffectRefH effect, const KM_GlobalData* globalData);
    static bool IsControlsEffect(AEGP_EffectRefH effect, const IdentityVariables& identity,
                                 const SPBasicSuite* basic);

    // Sets *index to the index on `layer` of the first controls effect whose UID is `uid`, with
    // `effect` holding it; to -1 (and `effect` released) when there is none. The effect at `hint`,
    // then where the global data last saw the UID, are tried first and taken when they are that
    // effect; otherwise every effect from index 0 is asked (but `skip`, the main effect's index or
    // -1), and the global data notes where each controls effect was, so that the other lookups of the
    // layer ask one effect. Returns the host's error when the effects cannot be counted or the effect
    // at `hint` cannot be opened (nothing found then).
    static A_Err FindByUID(KM_GlobalData* globalData, AEGP_LayerH layer, std::uint64_t uid, A_long hint,
                           A_long skip, GR_AE_EffectObj& effect, A_long* index);

    // Appends every controls effect of the layer, in effect order; the list is not emptied first.
    // Host errors end the walk quietly; an effect that cannot be opened is not a controls effect.
    void GatherNodes();
    // Known state i from messages to effect i (unanswered messages leave zeros).
    void GetNodeStates();
    // PF state i: the effect's current token (message 17) or the one cached at its last smart
    // pre-render (message 18).
    void GetNodePFStates();
    void GetNodePFStatesCached();

    // True when the entry counts differ or any triple differs at the same position.
    bool DiffStateList(const std::vector<LayerEffectIndexes>& other) const;
    bool DiffStateList(const LayerContolEffects& other) const;
    // True when the counts differ or the host calls a pair of tokens at the same position not
    // identical (the catalogue's token first). A missing parameter-utilities suite throws 516.
    bool DiffStateList(const std::vector<PF_State>& other) const;

    // Positions whose known UID equals `uid`, ascending (the list is emptied first).
    void FindAllWithUID(std::uint64_t uid, std::vector<int>& positions) const;
    // The first such position, or -1.
    int FindWithUID(std::uint64_t uid) const;

    // Sorts this catalogue's effects (gathered, with known states) against the catalogue the main
    // effect stored at its last save. The lists receive borrowed effect objects owned by this
    // catalogue; they stay valid until it releases its effects.
    void CatalogNodesStatus(const LayerContolEffects& known, std::vector<GR_AE_EffectObj*>& kept,
                            std::vector<GR_AE_EffectObj*>& added, std::vector<GR_AE_EffectObj*>& firstCopies,
                            std::vector<GR_AE_EffectObj*>& furtherCopies) const;

    // Sends the catalogue's record to the effect as its known states (message 12).
    void StoreStatesInEffect(AEGP_EffectRefH effect, std::uint64_t state, bool temporary);

    // Destroys every effect object and empties the effect list.
    void ReleaseEffects();

    // The known-states record. Deserialize reads a whole record or nothing: a record whose count is
    // negative or runs past `end` gives null and leaves the known states as they were.
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;

    AEGP_LayerH Layer() const { return layer_; }
    KM_GlobalData* GlobalData() const { return globalData_; }
    std::size_t Count() const { return effects.size(); }

    std::vector<GR_AE_EffectObj*> effects; // owned
    std::vector<LayerEffectIndexes> knownStates;
    std::vector<PF_State> pfStates;

private:
    AEGP_LayerH layer_ = nullptr;
    KM_GlobalData* globalData_ = nullptr;
};
