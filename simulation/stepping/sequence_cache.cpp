/*
 * Keeps each bundle's births between frames under a shared byte budget, along with one spare
 * particle list. A run first sets up its entry, which empties records that no longer apply and
 * refunds their bytes; recording then reserves bytes before it adds births.
 */
#include "simulation/stepping/sequence_cache.h"

#include <algorithm>
#include <utility>

namespace particles {

namespace {
std::atomic<bool> g_carrying{true};
} // namespace

bool set_carrying(bool on) {
    return g_carrying.exchange(on);
}

bool carrying() {
    return g_carrying.load();
}

carried_bundle& sequence_cache::bundle(std::int32_t id, std::uint64_t key, double time, std::size_t steps) {
    carried_bundle& entry = bundles_[id];
    // Must be worked out before seen, key and time are overwritten below.
    entry.follows = entry.seen && entry.key == key && time >= entry.time;
    entry.seen = 1;
    if (entry.key != key || time < entry.time) {
        std::size_t freed = 0;
        // Refunds capacity, not size; the minimum keeps the unsigned counter from wrapping.
        for (const carried_step& step : entry.steps)
            freed += step.births.capacity() * sizeof(carried_birth);
        bytes_ -= std::min(freed, bytes_.load());
        entry.steps.clear();
        entry.key = key;
    }
    entry.time = time;
    if (entry.steps.size() < steps)
        entry.steps.resize(steps);
    return entry;
}

carried_bundle* sequence_cache::find(std::int32_t id) {
    const auto it = bundles_.find(id);
    return it == bundles_.end() ? nullptr : &it->second;
}

bool sequence_cache::take_bytes(std::size_t bytes) {
    std::size_t now = bytes_.load();
    do {
        if (now + bytes > cap_)
            return false;
    } while (!bytes_.compare_exchange_weak(now, now + bytes));
    return true;
}

void sequence_cache::drop() {
    bundles_.clear();
    bytes_ = 0;
    // Swapping with a temporary releases the memory, which clear() would keep.
    std::vector<particle_info>().swap(list_);
}

std::vector<particle_info> sequence_cache::take_list() {
    std::vector<particle_info> list;
    list.swap(list_);
    list.clear();
    return list;
}

void sequence_cache::keep_list(std::vector<particle_info>&& list) {
    list_ = std::move(list);
    list_.clear();
}

} // namespace particles
