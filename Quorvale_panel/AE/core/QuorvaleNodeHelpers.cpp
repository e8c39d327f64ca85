/*
 * Plain calculations on the arguments alone, with no state kept between calls. The three
 * converters share one signature, value and global data, even where the second argument is not
 * needed. The geometry functions build on each other: perpendicular_of_length hands the result of
 * perpendicular to normalize, which divides by length.
 */
#include "Quorvale_panel/AE/core/QuorvaleNodeHelpers.h"

#include <cmath>
#include <limits>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"

float ParamDevideBy10(float value, QuorvaleGlobalData*) {
    return value / 10.0f;
}

float ParamDevidePixels(float value, QuorvaleGlobalData* globalData) {
    // A zero, infinite or NaN divisor would spoil the result, so the value then passes through
    // unchanged.
    if (globalData == nullptr || globalData->graph.pixelDivisor == 0.0f ||
        !std::isfinite(globalData->graph.pixelDivisor))
        return value;
    return value / globalData->graph.pixelDivisor;
}

int ParamFloatToInt(float value, QuorvaleGlobalData*) {
    if (std::isnan(value))
        return 0;
    // The int maximum rounds up to 2147483648 as a float, so the test must be >=: casting that
    // value would be undefined. NaN is handled earlier because it fails both comparisons.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

QuorvaleRGBA MakeRGBA(float r, float g, float b, float a) {
    return QuorvaleRGBA{r, g, b, a};
}

float length(const FPoint& p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

FPoint normalize(const FPoint& p, float toLength) {
    const float l = length(p);
    if (l == 0.0f)
        return FPoint{0.0f, 0.0f};
    return FPoint{p.x * toLength / l, p.y * toLength / l};
}

FPoint perpendicular(const FPoint& p) {
    if (p.y == 0.0f)
        return FPoint{0.0f, 1.0f};
    return FPoint{1.0f, -p.x / p.y};
}

FPoint perpendicular_of_length(const FPoint& p, float toLength) {
    return normalize(perpendicular(p), toLength);
}

bool segmentIntersection(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d, FPoint& out) {
    const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
    const double sx = double(d.x) - c.x, sy = double(d.y) - c.y;
    const double denom = rx * sy - ry * sx;
    if (denom == 0.0)
        return false;
    const double qx = double(c.x) - a.x, qy = double(c.y) - a.y;
    // t is the position along ab and u along cd, each 0 to 1 inside its segment. With a (0,0), b
    // (4,0), c (1,-1), d (1,1), denom is 8, t 0.25, u 0.5 and the point (1,0).
    const double t = (qx * sy - qy * sx) / denom;
    const double u = (qx * ry - qy * rx) / denom;
    out.x = static_cast<float>(a.x + t * rx);
    out.y = static_cast<float>(a.y + t * ry);
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

int parallelIntersction(const FPoint&, const FPoint&, const FPoint&, const FPoint&, FPoint&) {
    return 0;
}
