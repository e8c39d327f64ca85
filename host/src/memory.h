// The host's memory: PF handles (zero-filled) and AEGP memory handles (pattern-filled unless CLEAR,
// the pattern written at the first lock),
// one store with an optional byte budget and per-call failure injection, so tests can make the host
// refuse memory.
#pragma once

#include "host/include/AE_GeneralPlug.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace host {

// Filled into new AEGP blocks that were not asked to be cleared.
constexpr uint8_t kUninitialisedPattern = 0xA5;

struct Block {
    uint32_t magic = 0x51424c4b; // 'QBLK'
    bool aegp = false;
    void* data = nullptr;
    size_t size = 0;
    int locks = 0;
    // An AEGP block not asked to be cleared gets the pattern when first locked: a block asked for and
    // disposed of unlocked (a memory probe) is never written, so costs no memory traffic.
    bool pattern_pending = false;
    std::string what;
};

class HandleStore {
public:
    ~HandleStore();

    // A new block, or null when refused (budget, injected failure, allocation failure).
    Block* allocate(size_t size, bool clear, bool aegp, const char* what);
    bool resize(Block* b, size_t size);
    // The block's contents for a lock: the pattern is written first when it is still pending.
    void* lock(Block* b);
    void dispose(Block* b);
    bool valid(const void* b) const;

    // Budget of live bytes; nullopt = unlimited.
    void setBudget(std::optional<size_t> bytes);
    // The next `count` allocations after `skip` successful ones fail.
    void failAllocations(int count, int skip = 0);
    size_t liveBytes() const;
    size_t liveCount() const;
    size_t refusals() const { return refusals_; }

private:
    bool refuse(size_t extra);
    mutable std::recursive_mutex mutex_;
    std::unordered_set<const Block*> live_;
    size_t live_bytes_ = 0;
    std::optional<size_t> budget_;
    int fail_skip_ = 0, fail_count_ = 0;
    size_t refusals_ = 0;
};

inline PF_Handle toPF(Block* b) {
    return reinterpret_cast<PF_Handle>(b);
}
inline Block* fromPF(PF_Handle h) {
    return reinterpret_cast<Block*>(h);
}
inline AEGP_MemHandle toMem(Block* b) {
    return reinterpret_cast<AEGP_MemHandle>(b);
}
inline Block* fromMem(AEGP_MemHandle h) {
    return reinterpret_cast<Block*>(h);
}

} // namespace host
