#pragma once

// Counts of the replica's shape builders: float counts truncated to integers that are safe to loop
// over and allocate for, whatever the node's values.

#include <cmath>
#include <cstdint>

namespace particles {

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
