#include "Quorvale_effect/AE/main/MainEffectTreeData.h"

#include <cstring>

#include "framework/memory/GR_GlobalMem.h"

void MainEffectTreeRun::Free() noexcept {
    if (mem.memP != nullptr) {
        GR_Free(mem);
    }
    mem = GRFX_CrossMem{};
    bytes = nullptr;
    length = 0;
}

void MainEffectTreeRun::Assign(const void* source, int32_t newLength) {
    GRFX_CrossMem block = GR_Alloc(newLength > 0 ? static_cast<std::size_t>(newLength) : 1);
    if (newLength > 0) {
        std::memcpy(block.memP, source, static_cast<std::size_t>(newLength));
    }
    Free();
    mem = block;
    bytes = static_cast<char*>(block.memP);
    length = newLength;
}

MainEffectTreeData::~MainEffectTreeData() {
    nodeData.Free();
    uiData.Free();
    knownStates.Free();
    provisionalKnownStates.Free();
}
