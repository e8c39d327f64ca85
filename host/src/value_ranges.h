// The ranges of the values a project holds: the project reader refuses a value outside them, and
// every writer of the project (suites, scripts, effects through the suites) keeps to them, so
// whatever is written reads back.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace host::ranges {

// lo to hi; `whole` ones hold whole numbers only.
struct Range {
    double lo, hi;
    bool whole = false;
    bool holds(double v) const {
        return std::isfinite(v) && v >= lo && v <= hi && (!whole || v == std::trunc(v));
    }
    // v kept within the range: NaN becomes `fallback` (itself kept within), whole ones are truncated.
    double clamp(double v, double fallback = 0) const {
        if (v != v)
            v = fallback;
        v = v < lo ? lo : v > hi ? hi : v;
        return whole ? std::trunc(v) : v;
    }
};

// Numbers of layer, mask and effect streams and mask vertices: finite and far inside float.
constexpr Range kStreamValue{-1e9, 1e9};
// Colours of solids, backgrounds and texts, each channel.
constexpr Range kColour{0, 1};
// Width and height of a composition, a solid or footage.
constexpr Range kSide{1, 30000, true};
constexpr Range kFps{0.01, 1000};
constexpr Range kPixelAspect{0.01, 100};
// A text layer's size, pixels per em.
constexpr Range kTextSize{0, 100000};
// Layer and mask ids, and layer parameter values (0 = none); far from the top of A_long, so the
// next id never overflows.
constexpr Range kId{1, 0x3FFFFFFF, true};
constexpr Range kLayerRef{0, 0x3FFFFFFF, true};
// Flags and dynamic flags: A_long bit sets.
constexpr Range kFlags{double(INT32_MIN), double(INT32_MAX), true};

// Times of a composition at `fps` (seconds): every time fits an A_Time of the comp's time scale
// (100 units a frame); durations are not negative.
Range time(double fps);
Range duration(double fps);

// A number as the ranges and their warnings write it.
std::string text(double v);
// "<what>: <v> set as <kept> (valid range <lo> to <hi>)", the warning of a value kept within a range.
std::string clampNote(const std::string& what, double v, double kept, const Range& r);

} // namespace host::ranges
