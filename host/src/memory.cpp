/*
 * Hands out heap blocks and keeps a set of the live ones, so a pointer that is not in the set is
 * turned away without being read. Allocation and growth first ask refuse, which applies planned
 * failures and a byte budget. The byte total follows each allocation, resize and disposal. The
 * mutex guards this state; refuse does not take it and relies on its caller holding it.
 */
#include "host/src/memory.h"

#include <cstdlib>
#include <cstring>

namespace host {

HandleStore::~HandleStore() {
    for (const Block* b : live_) {
        std::free(b->data);
        delete b;
    }
}

// Planned failures come first: failAllocations(2, 3) lets three requests go on to the budget
// check, then refuses two.
bool HandleStore::refuse(size_t extra) {
    if (fail_count_ > 0) {
        if (fail_skip_ > 0) {
            --fail_skip_;
        } else {
            --fail_count_;
            ++refusals_;
            return true;
        }
    }
    // With a budget of 1000 and 900 bytes live, 100 more pass and 101 are refused.
    if (budget_ && live_bytes_ + extra > *budget_) {
        ++refusals_;
        return true;
    }
    return false;
}

Block* HandleStore::allocate(size_t size, bool clear, bool aegp, const char* what) {
    std::lock_guard lock(mutex_);
    if (refuse(size))
        return nullptr;
    // A cleared block comes zeroed from the allocator (a large one as fresh zero pages, which cost
    // nothing until written); an AEGP block's pattern waits for its first lock. Asking for a block
    // without using it touches no memory.
    void* data = clear ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    if (!data)
        return nullptr;
    const bool pending = !clear && aegp;
    if (!clear && !aegp)
        std::memset(data, kUninitialisedPattern, size);
    auto* b = new Block;
    b->pattern_pending = pending;
    b->aegp = aegp;
    b->data = data;
    b->size = size;
    b->what = what ? what : "";
    live_.insert(b);
    live_bytes_ += size;
    return b;
}

bool HandleStore::resize(Block* b, size_t size) {
    std::lock_guard lock(mutex_);
    if (!live_.count(b))
        return false;
    // Only growth is checked, and only for the added bytes; shrinking uses up no planned failure.
    if (size > b->size && refuse(size - b->size))
        return false;
    // If this fails, the old memory and the recorded size stay valid. On success the data may have
    // moved, so addresses from an earlier lock are stale.
    void* data = std::realloc(b->data, size ? size : 1);
    if (!data)
        return false;
    // A block whose pattern is pending gets it whole at its first lock.
    if (size > b->size && !b->pattern_pending)
        std::memset(static_cast<uint8_t*>(data) + b->size, b->aegp ? kUninitialisedPattern : 0,
                    size - b->size);
    live_bytes_ = live_bytes_ - b->size + size;
    b->data = data;
    b->size = size;
    return true;
}

void* HandleStore::lock(Block* b) {
    std::lock_guard lock(mutex_);
    if (!live_.count(b))
        return nullptr;
    if (b->pattern_pending) {
        std::memset(b->data, kUninitialisedPattern, b->size);
        b->pattern_pending = false;
    }
    return b->data;
}

void HandleStore::dispose(Block* b) {
    std::lock_guard lock(mutex_);
    // The pointer is looked up before it is read, so disposing of a block twice does nothing.
    if (!b || !live_.erase(b))
        return;
    live_bytes_ -= b->size;
    std::free(b->data);
    delete b;
}

bool HandleStore::valid(const void* b) const {
    std::lock_guard lock(mutex_);
    return b && live_.count(static_cast<const Block*>(b));
}

void HandleStore::setBudget(std::optional<size_t> bytes) {
    std::lock_guard lock(mutex_);
    budget_ = bytes;
}

void HandleStore::failAllocations(int count, int skip) {
    std::lock_guard lock(mutex_);
    fail_count_ = count;
    fail_skip_ = skip;
}

size_t HandleStore::liveBytes() const {
    std::lock_guard lock(mutex_);
    return live_bytes_;
}

size_t HandleStore::liveCount() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

} // namespace host
