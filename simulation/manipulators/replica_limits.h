#pragma once

// Counts of the replica's shape builders: float counts truncated to integers that are safe to loop
// over and allocate for, whatever the node's values.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace particles {

// What the replica nodes of one frame may make together, shared by the frame's generation runs on
// every thread. The cap comes from the host's render memory budget: each particle a replica makes is
// held about kReplicaCopiesHeld times on the way to the picture (the node's working list, the frame's
// list, its sorted copy and the renderer's), so the cap is what the budget holds of those.
struct replica_budget {
    std::uint64_t cap = 0;    // particles
    std::uint64_t memory = 0; // bytes the cap was made from
    std::atomic<std::uint64_t> made{0};
};
constexpr std::uint64_t kReplicaCopiesHeld = 4;
// Without an answer from the host: the cap of a 2 GiB budget.
constexpr std::uint64_t kDefaultReplicaMemory = std::uint64_t{1} << 31;
// The cap of a budget of `bytes` for particles of `particle_bytes` each.
inline std::uint64_t replica_cap(std::uint64_t bytes, std::uint64_t particle_bytes) {
    const std::uint64_t per = particle_bytes * kReplicaCopiesHeld;
    return per == 0 ? 0 : bytes / per;
}

// The frame's replicas would make more particles than its budget allows: what() gives the count,
// `record` is the simulation record of the node that would make them.
class replica_budget_exceeded : public std::runtime_error {
public:
    replica_budget_exceeded(const std::string& what, const void* record_)
        : std::runtime_error(what), record(record_) {}
    const void* record;
};

// The largest group the node's controls allow: ("Replicates" 10,000 + 1) x "Density" 20,000 %.
constexpr std::int32_t kMaxReplicaGroup = 2000200;
// Corners drawn per group at most, far beyond the control's 100.
constexpr std::int32_t kMaxReplicaCorners = 10000;

// The integer part of v, limited to the int32 range; 0 for NaN.
inline std::int32_t replica_index(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// The integer part of a group size: 0 below 1 or for NaN, at most kMaxReplicaGroup.
inline std::int32_t replica_group_limit(float copies) {
    if (!(copies >= 1.0f))
        return 0;
    if (copies >= static_cast<float>(kMaxReplicaGroup))
        return kMaxReplicaGroup;
    return static_cast<std::int32_t>(copies);
}

} // namespace particles
