// Compound outlines: cleaning, combining, offsetting and orienting sampled outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/extrude/extrude_support.h"

namespace {

using namespace extrude_test;

// Feeds hand-made squares to build_compound_outlines and compares the contours it stores by
// extent, signed area and point count, then checks the normals from compute_outline_normals
// directly. Outlines go into a Rig's path object and the result is read from its outlines list,
// where is_outer tells solids from holes. The build returns true on failure, so good cases assert
// false. A lone outline and several combined ones follow different offset rules, which is why many
// cases come in both forms.
struct Box {
    float x0, y0, x1, y1;
};
Box bounds(const Points& p) {
    // Starts inside out so that the first point sets all four sides; an empty list returns this
    // inverted box. NaN coordinates are passed over, since both min and max keep their first
    // argument when the comparison is false.
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const render::vec2& q : p) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

// For a lone outline the sign of its area decides the direction: an offset of 5 takes 0..100 to
// 5..95 when the area is positive and to -5..105 when it is negative. Either way the stored
// contour is outer and has positive area. Shrinking a square of side 10 by 10 would leave nothing,
// so its contour stays as it was.
TEST(CompoundOutlines, ASingleMaskIsOffsetByItsOrientationAndStoredOuter) {
    struct Case {
        const char* name;
        Points points;
        float offset;
        Box expected;
    };
    const Case cases[] = {
        {"positive area, shrinks", square(0, 0, 100), 5, {5, 5, 95, 95}},
        {"negative area, grows", reversed(square(0, 0, 100)), 5, {-5, -5, 105, 105}},
        {"no offset", reversed(square(0, 0, 100)), 0, {0, 0, 100, 100}},
        {"vanishing offset keeps the contour", square(0, 0, 10), 10, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.outline(c.points);
        ASSERT_FALSE(particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, c.offset));
        ASSERT_EQ(rig.extrude.outlines.size(), 1u);
        const auto& o = rig.extrude.outlines[0];
        EXPECT_TRUE(o.is_outer);
        EXPECT_TRUE(o.flip_normals);
        EXPECT_GT(signed_area(o.points), 0);
        const Box b = bounds(o.points);
        EXPECT_NEAR(b.x0, c.expected.x0, 0.01);
        EXPECT_NEAR(b.y0, c.expected.y0, 0.01);
        EXPECT_NEAR(b.x1, c.expected.x1, 0.01);
        EXPECT_NEAR(b.y1, c.expected.y1, 0.01);
    }
}

TEST(CompoundOutlines, OverlappingMasksGiveTheirExclusiveOr) {
    Rig rig;
    rig.outline(square(0, 0, 100));
    rig.outline(square(50, 50, 100));
    ASSERT_FALSE(particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, 0));
    double area = 0;
    int crossings_at_overlap = 0; // contours around (75, 75)
    for (const auto& o : rig.extrude.outlines) {
        // The squares cover 10000 each and share 50 x 50 = 2500, so the exclusive or is 20000 - 2
        // x 2500 = 15000. The way it is split into contours is left open; two L shapes of 7500
        // would do.
        area += o.is_outer ? signed_area(o.points) : -signed_area(o.points);
        bool inside = false;
        for (std::size_t i = 0, j = o.points.size() - 1; i < o.points.size(); j = i++) {
            const render::vec2 &a = o.points[i], &b = o.points[j];
            // Even-odd test with a ray from (75, 75) towards larger x. The first condition also
            // ensures that b.y and a.y differ, so the division is never by zero.
            if ((a.y > 75) != (b.y > 75) && 75 < (b.x - a.x) * (75 - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        crossings_at_overlap += inside ? 1 : 0;
    }
    EXPECT_NEAR(area, 15000, 1);
    // An even number of contours around the point means that the overlap is left unfilled.
    EXPECT_EQ(crossings_at_overlap % 2, 0);
}

TEST(CompoundOutlines, NestedMasksGiveAnOuterContourAndAHoleMovedOffItsPoints) {
    Rig rig;
    rig.outline(square(0, 0, 100));
    rig.outline(square(25, 25, 50));
    ASSERT_FALSE(particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, 0));
    ASSERT_EQ(rig.extrude.outlines.size(), 2u);
    EXPECT_TRUE(rig.extrude.outlines[0].is_outer);
    const auto& hole = rig.extrude.outlines[1];
    EXPECT_FALSE(hole.is_outer);
    EXPECT_FALSE(hole.flip_normals);
    ASSERT_EQ(hole.points.size(), 4u);
    for (const render::vec2& p : hole.points) {
        // Without an offset the hole's corners lie 0.001 off the whole numbers they were given at,
        // in both x and y.
        EXPECT_NEAR(std::fabs(p.x - std::round(p.x)), 0.001, 1e-5) << p.x;
        EXPECT_NEAR(std::fabs(p.y - std::round(p.y)), 0.001, 1e-5) << p.y;
    }
    // With an offset the solid grows on both sides: the outer contour out, the hole in.
    Rig grown;
    // Both squares have positive area, yet here the outer one grows, to -5, while the hole shrinks
    // from 25 to 30. With several outlines the offset follows the role of a contour, not the sign
    // of its source.
    grown.outline(square(0, 0, 100));
    grown.outline(square(25, 25, 50));
    ASSERT_FALSE(particles::build_compound_outlines(grown.extrude, grown.extrude.path_object, 5));
    ASSERT_EQ(grown.extrude.outlines.size(), 2u);
    EXPECT_TRUE(grown.extrude.outlines[0].is_outer);
    EXPECT_FALSE(grown.extrude.outlines[1].is_outer);
    EXPECT_NEAR(bounds(grown.extrude.outlines[0].points).x0, -5, 0.01);
    EXPECT_NEAR(bounds(grown.extrude.outlines[1].points).x0, 30, 0.01);
}

TEST(CompoundOutlines, RepeatedPointsAreStoredOnce) {
    Rig rig;
    Points twice = square(0, 0, 10);
    twice.insert(twice.begin() + 1, twice[1]);
    // The outline now has six points for four corners. The second square starts at x = 50, clear
    // of the first, so the two are stored as separate contours.
    twice.push_back(twice.front()); // a closing duplicate
    rig.outline(twice);
    rig.outline(square(50, 0, 10));
    ASSERT_FALSE(particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, 0));
    ASSERT_EQ(rig.extrude.outlines.size(), 2u);
    for (const auto& o : rig.extrude.outlines)
        EXPECT_EQ(o.points.size(), 4u);
}

TEST(CompoundOutlines, PointsBeyondTheRangeOrNotFiniteFailTheOutline) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        render::vec2 bad;
        bool second_outline;
        float offset;
    };
    const Case cases[] = {
        {"huge", {1e30f, 0}, false, 0},
        {"huge, several", {0, 1e30f}, true, 0},
        {"NaN", {nan, 0}, false, 0},
        {"NaN, several", {0, nan}, true, 0},
        {"infinite", {inf, 0}, false, 0},
        {"offset out of range", {10, 10}, false, 1e15f},
        {"offset out of range, several", {10, 10}, true, 1e15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Points p = square(0, 0, 10);
        // The bad point joins a valid square, so a single coordinate is enough to fail the build.
        // In the offset rows (10, 10) is harmless and the offset of 1e15 is what goes out of
        // range.
        p.push_back(c.bad);
        rig.outline(p);
        if (c.second_outline)
            rig.outline(square(50, 0, 10));
        EXPECT_TRUE(particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, c.offset));
    }
    // No outlines at all counts as a failure too, not as an empty success.
    Rig none;
    EXPECT_TRUE(particles::build_compound_outlines(none.extrude, none.extrude.path_object, 0));
}

TEST(CompoundOutlines, NormalsFollowTheEdgesAndStayFiniteOnRepeatedPoints) {
    std::vector<render::vec3> corner, edge;
    particles::compute_outline_normals(square(0, 0, 10), corner, true, edge);
    ASSERT_EQ(edge.size(), 4u);
    // Edge 0 runs (0,0) -> (10,0): (0, 10) / 10 negated.
    EXPECT_FLOAT_EQ(edge[0].x, 0);
    EXPECT_FLOAT_EQ(edge[0].y, -1);
    // Corner 1 lies between edge normals (0, -1) and (1, 0); their sum (1, -1) scaled to length
    // one is (0.7071, -0.7071).
    EXPECT_NEAR(corner[1].x, 0.70710677f, 1e-6);
    EXPECT_NEAR(corner[1].y, -0.70710677f, 1e-6);
    // Edge 0 has no length, so dividing by it would give NaN. Edges 1 and 2 run opposite ways, so
    // their normals cancel at corner 2 and that sum cannot be scaled to length one either.
    Points repeated = {{0, 0}, {0, 0}, {10, 0}};
    particles::compute_outline_normals(repeated, corner, false, edge);
    for (const auto& v : corner)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    for (const auto& v : edge)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

} // namespace
