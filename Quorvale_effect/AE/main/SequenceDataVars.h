#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/sequence/GR_AE_SessionData.h"
#include "host/include/AE_Effect.h"

class MainEffectTreeData;
class QuorvaleGlobalData;
class MainUiContainer;
namespace particles {
class sequence_cache;
}

// The main effect's session data: one per effect instance, made in session memory by
// QorvaleEffectSeqDataHandler at sequence setup and at resetup of a flat handle, and disposed when its
// retain count falls to 0. It owns the tree data, the instance's global data and the editor's UI
// container. Serialize / Deserialize move the flattened payload (version 3).
class SequenceDataVars : public GR_AE_SessionData {
public:
    SequenceDataVars() = default;
    ~SequenceDataVars() override = default;

    void Create(PF_InData* in_data) override;
    void Dispose(PF_InData* in_data) override;
    // The flattened payload, version 3 (SequenceDataFlatten.cpp).
    std::size_t SerializeGetSize(PF_InData* in_data) override;
    char* Serialize(char* destination, char* end, PF_InData* in_data) override;
    const char* Deserialize(const char* source, const char* end, PF_InData* in_data) override;
    // The older branches of Deserialize on their own: a payload without header (a bare tree image),
    // and a payload of version 2 or below.
    const char* DeserializeVer0(const char* source, const char* end, PF_InData* in_data);
    const char* DeserializeVer2(const char* source, const char* end, PF_InData* in_data);

    MainEffectTreeData* treeData = nullptr;   // owned
    uint64_t loadedGeneralState = 0;          // general state of the graph last loaded into the instance
    QuorvaleGlobalData* globalData = nullptr; // owned
    MainUiContainer* uiContainer = nullptr;   // owned
    int32_t cachingCounter = 0;
    double cachingRefValue = 0;
    uint8_t cachingValuesValid = 0;
    std::vector<PF_State> rememberedStates; // one per controls effect
    uint8_t shySwitch = 0;                  // the editor's shy switch, mirrored into "Shy"
    // What the simulation keeps between renders of the instance (not flattened): the particle count
    // of the last frame, which sizes the next one's particle list, and the studio model choice.
    int32_t lastParticleCount = 0;
    int32_t studioModelChoice = 0;
    // The births carried from one frame to the next; a render holds it while it runs, so it outlives
    // the instance until that render ends.
    std::shared_ptr<particles::sequence_cache> sequenceCache;

    // Held by QuorvaleDataAccess around every preparation and use of the instance data.
    std::recursive_mutex instanceLock;

private:
    // Reads the payload by the layout that `validity` names (CheckIncomingStructValidity); null, with
    // nothing changed, when the bytes are damaged.
    const char* DeserializeAs(int validity, const char* source, const char* end);
};
