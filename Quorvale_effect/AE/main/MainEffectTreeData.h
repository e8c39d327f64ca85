#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/memory/GRFX_CrossMem.h"
#include "framework/memory/GR_MemManagedClass.h"

// One stored record of the tree data: a state number, a length and a block of its own.
struct MainEffectTreeRun {
    uint64_t state = 0;
    int32_t length = 0;
    char* bytes = nullptr;
    GRFX_CrossMem mem;

    // Frees the block; length and address become 0, the state number stays.
    void Free() noexcept;
    // A new block holding `length` bytes of `source` replaces the old one (GR_EXCEPTION 1 when no
    // memory is had; the run is then unchanged).
    void Assign(const void* source, int32_t length);
};

// The main effect instance's tree data: the node graph's stored records (node data, UI data, known
// states and their provisional copy) with the general-state numbers that name them. Owned by the
// instance's session data, flattened inside it and mirrored into the hidden undo parameters.
class MainEffectTreeData : public GR_MemManagedClass {
public:
    static constexpr int32_t kTag = 426144;
    static constexpr int32_t kVersion = 2;

    MainEffectTreeData() = default;
    virtual ~MainEffectTreeData();

    MainEffectTreeData(const MainEffectTreeData&) = delete;
    MainEffectTreeData& operator=(const MainEffectTreeData&) = delete;

    int32_t tag = kTag;
    int32_t version = kVersion;
    uint64_t generalState = 0;
    uint64_t provisionalGeneralState = 0;
    uint64_t generalStateAtProvisional = 0;
    uint8_t provisionalFlag = 0;
    uint64_t mainEffectUID = 0;
    MainEffectTreeRun nodeData;
    MainEffectTreeRun uiData;
    MainEffectTreeRun knownStates;
    MainEffectTreeRun provisionalKnownStates; // its state number is not used
};
