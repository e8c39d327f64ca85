// Value converters for parameter mapping and the plane geometry of the node code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeHelpers.h"

namespace {

TEST(NodeHelpers, ValueConverters) {
    QuorvaleGlobalData data;
    data.graph.pixelDivisor = 4.0f;
    EXPECT_FLOAT_EQ(ParamDevideBy10(25.0f, &data), 2.5f);
    EXPECT_FLOAT_EQ(ParamDevidePixels(10.0f, &data), 2.5f);
    EXPECT_FLOAT_EQ(ParamDevidePixels(10.0f, nullptr), 10.0f);
    // With a divisor of 0 the value comes back unchanged, as it does without global data, so a
    // mapping never divides by zero.
    data.graph.pixelDivisor = 0.0f;
    EXPECT_FLOAT_EQ(ParamDevidePixels(10.0f, &data), 10.0f);

    struct Case {
        float value;
        int expected;
    };
    // Conversion drops the fraction towards zero, so -2.9 gives -2, not -3. NaN gives 0 and values
    // beyond int stop at its limits; a bare cast of either would be undefined behaviour.
    const Case cases[] = {{2.9f, 2},
                          {-2.9f, -2},
                          {0.0f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {1e20f, std::numeric_limits<int>::max()},
                          {-1e20f, std::numeric_limits<int>::min()}};
    for (const Case& c : cases)
        EXPECT_EQ(ParamFloatToInt(c.value, &data), c.expected) << c.value;

    const QuorvaleRGBA colour = MakeRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(colour.r, 0.1f);
    EXPECT_FLOAT_EQ(colour.g, 0.2f);
    EXPECT_FLOAT_EQ(colour.b, 0.3f);
    EXPECT_FLOAT_EQ(colour.a, 0.4f);
}

TEST(NodeHelpers, PointGeometry) {
    EXPECT_FLOAT_EQ(length(FPoint{3, 4}), 5.0f);
    // The second argument is the wanted length: (3, 4) has length 5, so each part is scaled by 10
    // / 5 = 2.
    const FPoint n = normalize(FPoint{3, 4}, 10.0f);
    EXPECT_FLOAT_EQ(n.x, 6.0f);
    EXPECT_FLOAT_EQ(n.y, 8.0f);
    // A zero vector has no direction and must stay zero instead of becoming NaN.
    const FPoint zero = normalize(FPoint{0, 0}, 10.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    // The result has x = 1 and y = -2 / 4, which makes the dot product 2 - 2 = 0. A y of 0 would
    // divide by zero, hence the fixed (0, 1) below.
    const FPoint p = perpendicular(FPoint{2, 4});
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, -0.5f);
    const FPoint flat = perpendicular(FPoint{2, 0});
    EXPECT_EQ(flat.x, 0.0f);
    EXPECT_EQ(flat.y, 1.0f);
    const FPoint pl = perpendicular_of_length(FPoint{0, 3}, 2.0f);
    EXPECT_FLOAT_EQ(pl.x, 2.0f);
    EXPECT_FLOAT_EQ(pl.y, 0.0f);
}

TEST(NodeHelpers, SegmentIntersection) {
    struct Case {
        FPoint a, b, c, d;
        bool inside;
        bool written;
        FPoint at;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, {1, 1}},      // crossing
        {{0, 0}, {2, 0}, {2, 0}, {2, 2}, true, true, {2, 0}},      // meeting at end points
        {{0, 0}, {1, 1}, {3, 0}, {0, 3}, false, true, {1.5, 1.5}}, // lines meet beyond one segment
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, false, {-7, -7}},  // parallel
    };
    for (const Case& c : cases) {
        // The start value (-7, -7) shows whether the point was written: parallel lines leave it,
        // while lines meeting outside a segment return false yet still write it.
        FPoint out{-7, -7};
        EXPECT_EQ(segmentIntersection(c.a, c.b, c.c, c.d, out), c.inside);
        EXPECT_FLOAT_EQ(out.x, c.at.x);
        EXPECT_FLOAT_EQ(out.y, c.at.y);
    }
    FPoint out{};
    EXPECT_EQ(parallelIntersction(FPoint{}, FPoint{}, FPoint{}, FPoint{}, out), 0);
}

} // namespace
