// Flattening of the main effect's session data: the version-3 writer and the readers of every
// payload and tree-image version. Readers never read past the payload; a damaged payload changes
// nothing in the session data.
#include "Quorvale_effect/AE/main/SequenceDataFlatten.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "framework/memory/GR_Exception.h"
#include "framework/serialize/GRFX_RecordIO.h"

namespace {

constexpr std::size_t kStateSize = sizeof(PF_State);
static_assert(kStateSize == 16, "remembered states are 16 bytes each");

template <class T> T At(const char* p, std::size_t offset) {
    T value;
    std::memcpy(&value, p + offset, sizeof value);
    return value;
}

template <class T> void Put(char* p, std::size_t offset, const T& value) {
    std::memcpy(p + offset, &value, sizeof value);
}

bool Fits(const char* from, const char* end, std::size_t bytes) {
    return from != nullptr && from <= end && static_cast<std::size_t>(end - from) >= bytes;
}

// Offsets of one tree-image layout, from the layout's own base.
struct TreeLayout {
    std::size_t generalState, provisionalGeneralState, generalStateAtProvisional, provisionalFlag,
        mainEffectUID, nodeState, nodeLength, uiState, uiLength, knownLength, provisionalKnownLength, runs;
};

// Current (tree version 2): offsets equal the record's field positions; runs after the image.
constexpr TreeLayout kTreeV2{16, 24, 32, 40, 48, 56, 64, 112, 120, 176, 224, kSeqTreeImageEnd};
constexpr TreeLayout kTreeV1{8, 16, 24, 32, 40, 48, 56, 72, 80, 104, 120, 136};
constexpr TreeLayout kTreeV0{0, 8, 16, 24, 32, 40, 48, 64, 72, 88, 104, 120};

// Everything a payload holds, read before anything of the session data changes.
struct ReadPayload {
    bool header = false;
    int32_t cachingCounter = 0;
    double cachingRefValue = 0;
    uint8_t cachingValid = 0;
    bool hasShy = false;
    uint8_t shy = 0;
    std::vector<PF_State> states;

    uint64_t generalState = 0, provisionalGeneralState = 0, generalStateAtProvisional = 0;
    uint8_t provisionalFlag = 0;
    uint64_t mainEffectUID = 0, nodeState = 0, uiState = 0;
    const char* runs[4] = {};
    int32_t lengths[4] = {};
};

// Reads the tree image whose base is `base`; returns the address after its last run, or null.
const char* ReadTreeImage(const char* base, const char* end, ReadPayload& out) {
    const TreeLayout* layout = &kTreeV0;
    if (Fits(base, end, 16) && At<int32_t>(base, 8) == MainEffectTreeData::kTag &&
        At<int32_t>(base, 12) >= 2) {
        layout = &kTreeV2;
    } else if (Fits(base, end, 8) && At<int32_t>(base, 0) == MainEffectTreeData::kTag &&
               At<int32_t>(base, 4) == 1) {
        layout = &kTreeV1;
    }
    if (!Fits(base, end, layout->runs)) {
        GRFX_SetRecordError("tree data image ends early", base);
        return nullptr;
    }
    out.generalState = At<uint64_t>(base, layout->generalState);
    out.provisionalGeneralState = At<uint64_t>(base, layout->provisionalGeneralState);
    out.generalStateAtProvisional = At<uint64_t>(base, layout->generalStateAtProvisional);
    out.provisionalFlag = At<uint8_t>(base, layout->provisionalFlag);
    out.mainEffectUID = At<uint64_t>(base, layout->mainEffectUID);
    out.nodeState = At<uint64_t>(base, layout->nodeState);
    out.uiState = At<uint64_t>(base, layout->uiState);
    out.lengths[0] = At<int32_t>(base, layout->nodeLength);
    out.lengths[1] = At<int32_t>(base, layout->uiLength);
    out.lengths[2] = At<int32_t>(base, layout->knownLength);
    out.lengths[3] = At<int32_t>(base, layout->provisionalKnownLength);

    const char* p = base + layout->runs;
    for (int i = 0; i < 4; ++i) {
        if (out.lengths[i] < 0 || !Fits(p, end, static_cast<std::size_t>(out.lengths[i]))) {
            GRFX_SetRecordError("tree data run is longer than the payload", p);
            return nullptr;
        }
        out.runs[i] = p;
        p += out.lengths[i];
    }
    return p;
}

// Reads the payload by the layout `validity` names (as CheckIncomingStructValidity gives it).
const char* ReadPayloadBytes(const char* source, const char* end, int validity, ReadPayload& out) {
    const char* base = source;
    if (validity != 3) {
        out.header = true;
        if (validity == 2) {
            return source; // a newer version: nothing is read
        }
        const bool v3 = validity == 0;
        const std::size_t countAt = v3 ? 88 : 80;
        const std::size_t statesAt = v3 ? 92 : 84;
        if (!Fits(source, end, statesAt)) {
            GRFX_SetRecordError("sequence payload header ends early", source);
            return nullptr;
        }
        out.cachingCounter = At<int32_t>(source, 64);
        out.cachingRefValue = At<double>(source, 72);
        out.cachingValid = 1;
        if (v3) {
            out.hasShy = true;
            out.shy = At<uint8_t>(source, 80);
        }
        const int32_t n = At<int32_t>(source, countAt);
        const std::size_t room = static_cast<std::size_t>(end - source) - statesAt;
        if (n < 0 || static_cast<std::size_t>(n) > room / kStateSize) {
            GRFX_SetRecordError("remembered state count runs past the payload", source + countAt);
            return nullptr;
        }
        out.states.resize(static_cast<std::size_t>(n));
        if (n > 0) {
            std::memcpy(out.states.data(), source + statesAt, static_cast<std::size_t>(n) * kStateSize);
        }
        base = source + statesAt + static_cast<std::size_t>(n) * kStateSize;
    }
    return ReadTreeImage(base, end, out);
}

} // namespace

int CheckIncomingStructValidity(const char* payload, const char* end) {
    if (!Fits(payload, end, 20) || At<int32_t>(payload, 8) != 1 ||
        At<int32_t>(payload, 16) != kSeqPayloadMarker) {
        return 3;
    }
    const uint32_t version = At<uint32_t>(payload, 12);
    if (version < static_cast<uint32_t>(kSeqPayloadVersion)) {
        return 1;
    }
    return version == static_cast<uint32_t>(kSeqPayloadVersion) ? 0 : 2;
}

std::size_t SequenceDataVars::SerializeGetSize(PF_InData*) {
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    std::size_t size = 372 + kStateSize * rememberedStates.size();
    if (treeData != nullptr) {
        for (const MainEffectTreeRun* run : {&treeData->nodeData, &treeData->uiData, &treeData->knownStates,
                                             &treeData->provisionalKnownStates}) {
            size += static_cast<std::size_t>(run->length > 0 ? run->length : 0);
        }
    }
    return size;
}

char* SequenceDataVars::Serialize(char* destination, char* end, PF_InData*) {
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    const MainEffectTreeData empty;
    const MainEffectTreeData& tree = treeData != nullptr ? *treeData : empty;
    const MainEffectTreeRun* runs[4] = {&tree.nodeData, &tree.uiData, &tree.knownStates,
                                        &tree.provisionalKnownStates};
    std::size_t runBytes = 0;
    for (const MainEffectTreeRun* run : runs) {
        runBytes += static_cast<std::size_t>(run->length > 0 ? run->length : 0);
    }
    const std::size_t n = rememberedStates.size();
    const std::size_t base = kSeqPayloadHeaderSize + kStateSize * n;
    const std::size_t total = base + kSeqTreeImageEnd + runBytes;
    if (!Fits(destination, end, total)) {
        return nullptr;
    }

    // Header: version, marker, caching values, shy switch and the remembered states.
    std::memset(destination, 0, base + kSeqTreeImageEnd);
    char* d = destination;
    Put<int32_t>(d, 8, 1);
    Put<int32_t>(d, 12, kSeqPayloadVersion);
    Put<int32_t>(d, 16, kSeqPayloadMarker);
    Put<uint8_t>(d, 44, 1);
    Put<int32_t>(d, 64, cachingCounter);
    Put<double>(d, 72, cachingRefValue);
    Put<uint8_t>(d, 80, shySwitch);
    Put<int32_t>(d, 88, static_cast<int32_t>(n));
    if (n > 0) {
        std::memcpy(d + kSeqPayloadHeaderSize, rememberedStates.data(), n * kStateSize);
    }

    // Tree image at its base (8 bytes before its first byte); run addresses are not stored.
    char* t = d + base;
    Put<int32_t>(t, 8, MainEffectTreeData::kTag);
    Put<int32_t>(t, 12, MainEffectTreeData::kVersion);
    Put<uint64_t>(t, 16, tree.generalState);
    Put<uint64_t>(t, 24, tree.provisionalGeneralState);
    Put<uint64_t>(t, 32, tree.generalStateAtProvisional);
    Put<uint8_t>(t, 40, tree.provisionalFlag);
    Put<uint64_t>(t, 48, tree.mainEffectUID);
    Put<uint64_t>(t, 56, tree.nodeData.state);
    Put<int32_t>(t, 64, tree.nodeData.length);
    Put<uint64_t>(t, 112, tree.uiData.state);
    Put<int32_t>(t, 120, tree.uiData.length);
    Put<uint64_t>(t, 168, tree.knownStates.state);
    Put<int32_t>(t, 176, tree.knownStates.length);
    Put<int32_t>(t, 224, tree.provisionalKnownStates.length);

    char* out = t + kSeqTreeImageEnd;
    for (const MainEffectTreeRun* run : runs) {
        if (run->length > 0 && run->bytes != nullptr) {
            std::memcpy(out, run->bytes, static_cast<std::size_t>(run->length));
            out += run->length;
        }
    }
    return out;
}

const char* SequenceDataVars::Deserialize(const char* source, const char* end, PF_InData*) {
    return DeserializeAs(CheckIncomingStructValidity(source, end), source, end);
}

const char* SequenceDataVars::DeserializeVer0(const char* source, const char* end, PF_InData*) {
    return DeserializeAs(3, source, end);
}

const char* SequenceDataVars::DeserializeVer2(const char* source, const char* end, PF_InData*) {
    return DeserializeAs(1, source, end);
}

const char* SequenceDataVars::DeserializeAs(int validity, const char* source, const char* end) {
    GRFX_ClearRecordError();
    ReadPayload in;
    const char* after = ReadPayloadBytes(source, end, validity, in);
    if (after == nullptr) {
        return nullptr;
    }
    if (in.header && after == source) {
        return source; // newer version: defaults stay
    }

    // The runs get blocks of their own before anything changes, so that a failure changes nothing.
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (treeData == nullptr) {
        treeData = new MainEffectTreeData();
    }
    MainEffectTreeData fresh;
    MainEffectTreeRun* runs[4] = {&fresh.nodeData, &fresh.uiData, &fresh.knownStates,
                                  &fresh.provisionalKnownStates};
    for (int i = 0; i < 4; ++i) {
        if (in.lengths[i] > 0) {
            runs[i]->Assign(in.runs[i], in.lengths[i]);
        }
    }

    cachingCounter = in.cachingCounter;
    cachingRefValue = in.cachingRefValue;
    cachingValuesValid = in.cachingValid;
    rememberedStates = std::move(in.states);
    if (in.hasShy) {
        shySwitch = in.shy;
    }

    MainEffectTreeData& tree = *treeData;
    tree.generalState = in.generalState;
    tree.provisionalGeneralState = in.provisionalGeneralState;
    tree.generalStateAtProvisional = in.generalStateAtProvisional;
    tree.provisionalFlag = in.provisionalFlag;
    tree.mainEffectUID = in.mainEffectUID;
    tree.nodeData.state = in.nodeState;
    tree.uiData.state = in.uiState;
    tree.knownStates.state = 0; // the next known-states undo entry is always taken over
    MainEffectTreeRun* target[4] = {&tree.nodeData, &tree.uiData, &tree.knownStates,
                                    &tree.provisionalKnownStates};
    for (int i = 0; i < 4; ++i) {
        if (in.lengths[i] == 0) {
            target[i]->length = 0; // the record's block, if any, stays
        } else {
            target[i]->Free();
            std::swap(target[i]->bytes, runs[i]->bytes);
            std::swap(target[i]->mem, runs[i]->mem);
            std::swap(target[i]->length, runs[i]->length);
        }
    }
    return after;
}
