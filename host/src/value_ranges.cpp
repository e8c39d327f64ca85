/*
 * Computes the time limits that follow from a frame rate and formats numbers for the warning about
 * a clamped value.
 */
#include "host/src/value_ranges.h"

#include "host/src/model.h"

#include <climits>
#include <cstdio>

namespace host::ranges {

Range time(double fps) {
    // At a scale of 3000 units a second the limit is 2147483647 / 3000, about 715827.88 seconds.
    const double max = double(INT32_MAX) / double(timeScaleOf(fps));
    return {-max, max};
}

Range duration(double fps) {
    return {0, time(fps).hi};
}

std::string text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string clampNote(const std::string& what, double v, double kept, const Range& r) {
    return what + ": " + text(v) + " set as " + text(kept) + " (valid range " + text(r.lo) + " to " +
           text(r.hi) + ")";
}

} // namespace host::ranges
