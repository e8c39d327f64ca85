/*
 * Finds the controls effects on a layer and detects how they changed between two looks.
 * GatherNodes fills `effects`; GetNodeStates and the two PF state functions then fill lists that
 * run parallel to it by position, so they must come after it. DiffStateList compares such lists,
 * and CatalogNodesStatus sorts the effects into kept, new and copied against an earlier set of
 * states. Those states travel as a record through Serialize and Deserialize. The static functions
 * need no gathered list and work directly on the layer or effect.
 */
#include "Quorvale_panel/AE/link/LayerContolEffects.h"

#include <cstring>
#include <unordered_map>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_RecordIO.h"

LayerContolEffects::LayerContolEffects(AEGP_LayerH layer, KM_GlobalData* globalData)
    : layer_(layer), globalData_(globalData) {}

LayerContolEffects::~LayerContolEffects() {
    ReleaseEffects();
}

// Only the two pointers change; effects and states gathered earlier stay in their lists.
void LayerContolEffects::SetFacilitiesData(AEGP_LayerH layer, KM_GlobalData* globalData) {
    layer_ = layer;
    globalData_ = globalData;
}

bool LayerContolEffects::IsControl(const GR_AE_EffectObj& effect) const {
    return IsControlsEffect(effect.Effect(), globalData_);
}

bool LayerContolEffects::IsControlsEffect(AEGP_EffectRefH effect, const KM_GlobalData* globalData) {
    if (globalData == nullptr)
        return false;
    return IsControlsEffect(effect, globalData->host.identity, globalData->host.pica_basicP);
}

// Decides by the effect's installed key, compared with the keys in `identity`. A missing argument,
// a failed host call or an effect without a key gives false.
bool LayerContolEffects::IsControlsEffect(AEGP_EffectRefH effect, const IdentityVariables& identity,
                                          const SPBasicSuite* basic) {
    if (effect == nullptr || basic == nullptr)
        return false;
    AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
    {
        AEGP_SuiteHandler suites(basic);
        if (suites.EffectSuite2()->AEGP_GetInstalledKeyFromLayerEffect(effect, &key) != A_Err(0))
            return false;
    }
    if (key == AEGP_InstalledEffectKey_NONE)
        return false;
    for (const IdentityControlsEntry& entry : identity.controls) {
        // A key of 0 marks an entry that has no installed effect, so it never matches.
        if (entry.installedKey != 0 && entry.installedKey == static_cast<int32_t>(key))
            return true;
    }
    return false;
}

// Tries the cheapest place first: the caller's hint, then the position remembered from an earlier
// scan, then every effect on the layer. Finding nothing is not an error: the result is still
// success, with *index at -1 and `effect` released, so callers must test the index. The effect at
// `skip` is never returned, which lets a caller look for another effect with the same uid.
A_Err LayerContolEffects::FindByUID(KM_GlobalData* globalData, AEGP_LayerH layer, std::uint64_t uid,
                                    A_long hint, A_long skip, GR_AE_EffectObj& effect, A_long* index) {
    *index = -1;
    if (globalData == nullptr || globalData->host.pica_basicP == nullptr || layer == nullptr)
        return GR_AE_ERR_NOT_FOUND;
    A_long count = 0;
    {
        AEGP_SuiteHandler suites(globalData->host.pica_basicP);
        if (const A_Err err = suites.EffectSuite3()->AEGP_GetLayerNumEffects(layer, &count))
            return err;
    }
    effect.SetFacilities(globalData->host.pica_basicP);
    // Both tests are needed, in this order: the uid is asked only of an effect already known to be
    // a controls effect.
    const auto holdsIt = [&]() {
        return IsControlsEffect(effect.Effect(), globalData) &&
               GetControlsEffectUID(effect.Effect(), globalData) == uid;
    };
    if (hint >= 0 && hint < count && hint != skip) {
        if (const A_Err err = effect.GetFromLayer(layer, hint)) {
            effect.Release();
            return err;
        }
        if (holdsIt()) {
            *index = hint;
            return A_Err(0);
        }
    }
    // The remembered positions live in the global data and outlast this call. They belong to one
    // layer at a time, so a different layer empties them.
    std::unordered_map<std::uint64_t, std::int32_t>& seen = globalData->host.controlsEffectIndex;
    if (globalData->host.controlsEffectIndexLayer != layer) {
        seen.clear();
        globalData->host.controlsEffectIndexLayer = layer;
    }
    const auto noted = seen.find(uid);
    // A remembered position is only a guess, as effects can be moved or deleted since the scan. It
    // must lie within the current count and pass holdsIt again; a position equal to the hint is
    // not tried twice.
    if (noted != seen.end() && noted->second != hint && noted->second < count && noted->second != skip &&
        effect.GetFromLayer(layer, noted->second) == A_Err(0) && holdsIt()) {
        *index = noted->second;
        return A_Err(0);
    }

    // The scan rebuilds the whole map and does not stop at the match, so that later searches for
    // other uids on this layer can use it.
    seen.clear();
    A_long found = -1;
    for (A_long i = 0; i < count; ++i) {
        if (i == skip || effect.GetFromLayer(layer, i) != A_Err(0) ||
            !IsControlsEffect(effect.Effect(), globalData))
            continue;
        const std::uint64_t seenUid = GetControlsEffectUID(effect.Effect(), globalData);
        // emplace keeps the first position of a repeated uid. With controls effects of uids 7, 9,
        // 9, 5, a search for 9 with skip 1 finds position 2 and remembers 7 at 0, 9 at 2 and 5 at
        // 3.
        seen.emplace(seenUid, static_cast<std::int32_t>(i));
        if (found < 0 && seenUid == uid)
            found = i;
    }
    // After the loop `effect` no longer stands for the match but for a later position, so the
    // match is fetched again.
    if (found >= 0 && effect.GetFromLayer(layer, found) == A_Err(0)) {
        *index = found;
        return A_Err(0);
    }
    effect.Release();
    return A_Err(0);
}

// Appends in layer order and does not clear, so gathering again needs ReleaseEffects first. If the
// host cannot give the number of effects, the list stays as it was.
void LayerContolEffects::GatherNodes() {
    if (layer_ == nullptr || globalData_ == nullptr || globalData_->host.pica_basicP == nullptr)
        return;
    A_long count = 0;
    {
        AEGP_SuiteHandler suites(globalData_->host.pica_basicP);
        if (suites.EffectSuite3()->AEGP_GetLayerNumEffects(layer_, &count) != A_Err(0))
            return;
    }
    for (A_long i = 0; i < count; ++i) {
        auto* effect = new GR_AE_EffectObj(globalData_->host.pica_basicP);
        if (effect->GetFromLayer(layer_, i) == A_Err(0) && IsControl(*effect)) {
            // The list takes ownership of the wrapper, which ReleaseEffects deletes later; a
            // wrapper for any other effect is deleted at once.
            effects.push_back(effect);
        } else {
            delete effect;
        }
    }
}

void LayerContolEffects::GetNodeStates() {
    // Starts from blank entries, one for each effect, so that position i here always describes
    // effects[i].
    knownStates.assign(effects.size(), LayerEffectIndexes{});
    for (std::size_t i = 0; i < effects.size(); ++i) {
        AEGP_EffectRefH effect = effects[i]->Effect();
        knownStates[i].uid = GetControlsEffectUID(effect, globalData_);
        knownStates[i].dataState = GetControlsEffectDataState(effect, globalData_);
        knownStates[i].uiState = GetControlsEffectUIDataState(effect, globalData_);
    }
}

void LayerContolEffects::GetNodePFStates() {
    pfStates.assign(effects.size(), PF_State{});
    for (std::size_t i = 0; i < effects.size(); ++i)
        pfStates[i] = GetControlsEffectPFState(effects[i]->Effect(), globalData_);
}

// Fills the same pfStates list as GetNodePFStates, but through the cached getter; whichever of the
// two ran last determines what DiffStateList compares.
void LayerContolEffects::GetNodePFStatesCached() {
    pfStates.assign(effects.size(), PF_State{});
    for (std::size_t i = 0; i < effects.size(); ++i)
        pfStates[i] = GetControlsEffectPFStateCached(effects[i]->Effect(), globalData_);
}

// Compares position by position, so a mere change of order counts as a difference: uids 1, 2
// against 2, 1 give true.
bool LayerContolEffects::DiffStateList(const std::vector<LayerEffectIndexes>& other) const {
    if (other.size() != knownStates.size())
        return true;
    for (std::size_t i = 0; i < other.size(); ++i) {
        const LayerEffectIndexes& a = knownStates[i];
        const LayerEffectIndexes& b = other[i];
        if (a.uid != b.uid || a.dataState != b.dataState || a.uiState != b.uiState)
            return true;
    }
    return false;
}

bool LayerContolEffects::DiffStateList(const LayerContolEffects& other) const {
    return DiffStateList(other.knownStates);
}

// PF_State values are compared by the host, not byte by byte. Two empty lists are equal without
// asking it.
bool LayerContolEffects::DiffStateList(const std::vector<PF_State>& other) const {
    if (other.size() != pfStates.size())
        return true;
    if (other.empty())
        return false;
    const SPBasicSuite* basic = globalData_ != nullptr ? globalData_->host.pica_basicP : nullptr;
    AEGP_SuiteHandler suites(basic);
    // The lines below dereference globalData_, so this relies on MissingSuiteError leaving by an
    // exception.
    if (basic == nullptr)
        suites.MissingSuiteError();
    PF_ParamUtilsSuite3* utils = suites.ParamUtilsSuite3();
    PF_ProgPtr effectRef =
        globalData_->host.in_data != nullptr ? globalData_->host.in_data->effect_ref : nullptr;
    for (std::size_t i = 0; i < other.size(); ++i) {
        A_Boolean identical = 0;
        // A comparison that fails counts as a difference, so an unknown result leads to an update
        // rather than to a missed change.
        if (utils->PF_AreStatesIdentical(effectRef, &pfStates[i], &other[i], &identical) != PF_Err_NONE ||
            !identical)
            return true;
    }
    return false;
}

// Positions come out in ascending order, which CatalogNodesStatus depends on; earlier contents of
// the list are discarded.
void LayerContolEffects::FindAllWithUID(std::uint64_t uid, std::vector<int>& positions) const {
    positions.clear();
    for (std::size_t i = 0; i < knownStates.size(); ++i) {
        if (knownStates[i].uid == uid)
            positions.push_back(static_cast<int>(i));
    }
}

int LayerContolEffects::FindWithUID(std::uint64_t uid) const {
    for (std::size_t i = 0; i < knownStates.size(); ++i) {
        if (knownStates[i].uid == uid)
            return static_cast<int>(i);
    }
    return -1;
}

// Puts each position into exactly one of the four lists. With uids A, A, B, C, C here and A, B in
// `known`, the first A and B are kept, the second A is a first copy, the first C is added and the
// second C is a further copy. The lists are appended to, and their pointers still belong to this
// object, so they are dead after ReleaseEffects.
void LayerContolEffects::CatalogNodesStatus(const LayerContolEffects& known,
                                            std::vector<GR_AE_EffectObj*>& kept,
                                            std::vector<GR_AE_EffectObj*>& added,
                                            std::vector<GR_AE_EffectObj*>& firstCopies,
                                            std::vector<GR_AE_EffectObj*>& furtherCopies) const {
    // Only positions with both an effect and its triple take part.
    const std::size_t n = effects.size() < knownStates.size() ? effects.size() : knownStates.size();
    std::vector<char> done(n, 0);
    std::vector<int> group;
    for (std::size_t i = 0; i < n; ++i) {
        if (done[i])
            continue;
        const LayerEffectIndexes& self = knownStates[i];
        // A group is finished in one pass, so i is always its lowest position and the first one
        // the loops below meet.
        FindAllWithUID(self.uid, group);
        if (known.FindWithUID(self.uid) < 0) {
            // Never seen by the main effect: the first is new, the others copies of it.
            added.push_back(effects[i]);
            done[i] = 1;
            for (int p : group) {
                if (static_cast<std::size_t>(p) != i && static_cast<std::size_t>(p) < n && !done[p]) {
                    furtherCopies.push_back(effects[p]);
                    done[p] = 1;
                }
            }
            continue;
        }
        if (group.size() == 1) {
            kept.push_back(effects[i]);
            done[i] = 1;
            continue;
        }
        // Duplicated: the member that stores exactly what position i stores (i itself) is kept; of
        // the others, the first is the first copy and every later one a further copy.
        bool keptOne = false;
        bool firstGiven = false;
        for (int p : group) {
            if (static_cast<std::size_t>(p) >= n || done[p])
                continue;
            const LayerEffectIndexes& e = knownStates[p];
            // Position i matches itself, so it is the one kept. A later member with the same three
            // values fails on keptOne and goes to the copies.
            if (!keptOne && e.uid == self.uid && e.dataState == self.dataState && e.uiState == self.uiState) {
                kept.push_back(effects[p]);
                keptOne = true;
            } else if (!firstGiven) {
                firstCopies.push_back(effects[p]);
                firstGiven = true;
            } else {
                furtherCopies.push_back(effects[p]);
            }
            done[p] = 1;
        }
    }
}

// Stores the current knownStates, not freshly read ones, so GetNodeStates or Deserialize has to
// have filled them before.
void LayerContolEffects::StoreStatesInEffect(AEGP_EffectRefH effect, std::uint64_t state, bool temporary) {
    const std::size_t size = SerializeGetSize();
    GRFX_ScopedMem block(size);
    Serialize(static_cast<char*>(block.GetMem()));
    SetControlsEffectKnownStates(effect, globalData_, block.GetMem(), static_cast<std::int32_t>(size), state,
                                 temporary);
}

// Frees the wrappers only. The state lists keep their entries, so a comparison of states still
// works afterwards.
void LayerContolEffects::ReleaseEffects() {
    for (GR_AE_EffectObj* effect : effects)
        delete effect;
    effects.clear();
}

// kEntrySize must equal the bytes that Serialize writes for one entry, because the buffer in
// StoreStatesInEffect is sized from it.
std::size_t LayerContolEffects::SerializeGetSize() {
    return sizeof(std::int32_t) + kEntrySize * knownStates.size();
}

char* LayerContolEffects::Serialize(char* out) {
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(knownStates.size()));
    // The order uid, data state, UI state is the record's layout; Deserialize reads the fields in
    // the same order.
    for (const LayerEffectIndexes& e : knownStates) {
        out = GRFX_WriteRecord(out, e.uid);
        out = GRFX_WriteRecord(out, e.dataState);
        out = GRFX_WriteRecord(out, e.uiState);
    }
    return out;
}

// Reads into a separate list and swaps it in at the end, so a refused record leaves knownStates
// untouched. `effects` is not filled, so the result serves as the `known` side of a comparison.
const char* LayerContolEffects::Deserialize(const char* in, const char* end) {
    std::int32_t count = 0;
    const char* p = GRFX_ReadRecord(in, end, count);
    if (p == nullptr)
        return nullptr;
    if (count < 0) {
        GRFX_SetRecordError("known-states count is negative", in);
        return nullptr;
    }
    // Checked before the list is allocated, so a damaged count cannot ask for a huge amount of
    // memory.
    if (static_cast<std::size_t>(end - p) / kEntrySize < static_cast<std::size_t>(count)) {
        GRFX_SetRecordError("known-states record ends early", p);
        return nullptr;
    }
    std::vector<LayerEffectIndexes> read(static_cast<std::size_t>(count));
    for (LayerEffectIndexes& e : read) {
        // These reads go without a null check because the test above has shown that all entries
        // fit before `end`.
        p = GRFX_ReadRecord(p, end, e.uid);
        p = GRFX_ReadRecord(p, end, e.dataState);
        p = GRFX_ReadRecord(p, end, e.uiState);
    }
    knownStates.swap(read);
    return p;
}
