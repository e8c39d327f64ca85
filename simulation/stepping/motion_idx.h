#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The particle ranges of one motion-blur sample: per bundle that ran, in the order they ran, the
// frame list's count before the run (start), after it (end, exclusive) and whether the run made
// model instances. A run cut short by an abort has a start and no end.
struct motion_idx {
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> end;
    std::vector<std::uint8_t> models;

    // The number of complete ranges.
    std::size_t range_count() const { return std::min({start.size(), end.size(), models.size()}); }
};
