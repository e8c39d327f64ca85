// Model surfaces: points loaded from an object and stored back with flat face normals; the falloff
// and feathering the deformers share.
#include <gtest/gtest.h>

#include <cmath>

#include "models/prepare/model_surface.h"
#include "tests/model_deform/deform_record.h"

namespace {

using deform_test::ExpectNear;
using particles::quorvale_surface;
using particles::surface_manipulator;
using particles::surface_point;

// Two triangles sharing the edge 0-1 and a two-corner face: A (0, 1, 2) faces -z, B (0, 3, 1) faces
// -y; the line (2, 3) has no normal.
obj_reader::object TwoTrianglesAndALine() {
    obj_reader::object o;
    o.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    o.triplets = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {0, -1, -1},
                  {3, -1, -1}, {1, -1, -1}, {2, -1, 0},  {3, -1, 0}};
    // Face i covers the corners from entry i up to entry i + 1, so three faces need four entries
    // and the last, 8, equals the number of triplets. DamagedOrDegenerateFaces overwrites that
    // last entry to break the rule.
    o.face_starts = {0, 3, 6, 8};
    o.material_starts = {0, 3};
    return o;
}

TEST(ModelSurface, FlatNormalsOfAnObjectWithoutNormals) {
    obj_reader::object o = TwoTrianglesAndALine();
    quorvale_surface s;
    s.load_points(o);
    // The object arrives without normals, so load_normals has to compute them. It writes them into
    // the object as well as into the points, which is why o.normals is checked too.
    s.load_normals(o);
    EXPECT_TRUE(s.has_normals);
    ASSERT_EQ(o.normals.size(), 2u) << "one per face of three or more corners";
    ExpectNear(o.normals[0], {0, 0, -1}, 1e-6f);
    ExpectNear(o.normals[1], {0, -1, 0}, 1e-6f);
    // Points 0 and 1 are in both faces and take the last one's; 2 only in A, 3 only in B.
    const render::vec3 expected[] = {{0, -1, 0}, {0, -1, 0}, {0, 0, -1}, {0, -1, 0}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(s.points[std::size_t(i)].normal, expected[i], 1e-6f);
}

TEST(ModelSurface, QuadNormalSumsTwoCornerCrossProducts) {
    // Non-planar: (p3 - p0) x (p1 - p0) = (0, 0, -1), (p1 - p2) x (p3 - p2) = (1, 1, -1).
    obj_reader::object o;
    o.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    o.triplets = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}};
    o.face_starts = {0, 4};
    quorvale_surface s;
    s.load_points(o);
    s.store_points(o);
    ASSERT_EQ(o.normals.size(), 1u);
    // The two products add up to (1, 1, -2), whose length is sqrt(6). The first product alone
    // would give (0, 0, -1), so the result shows that both corners count.
    const float r6 = 1.0f / std::sqrt(6.0f);
    ExpectNear(o.normals[0], {r6, r6, -2.0f * r6}, 1e-6f);
}

TEST(ModelSurface, StorePointsReplacesEveryNormal) {
    obj_reader::object o = TwoTrianglesAndALine();
    // Three stale normals, with the corners pointing at the third: storing must cut the list to
    // two and renumber the corners, or index 2 would lie past its end.
    o.normals = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    for (obj_reader::triplet& t : o.triplets)
        t.normal = 2;
    quorvale_surface s;
    s.load_points(o);
    // The move stays in the plane of A, so the position changes while the face normal does not.
    s.points[2].position = {0, 2, 0};
    s.store_points(o);
    ExpectNear(o.positions[2], {0, 2, 0}, 0.0f);
    ASSERT_EQ(o.normals.size(), 2u);
    ExpectNear(o.normals[0], {0, 0, -1}, 1e-6f);
    ExpectNear(o.normals[1], {0, -1, 0}, 1e-6f);
    const int expected[] = {0, 0, 0, 1, 1, 1, -1, -1};
    for (std::size_t i = 0; i < o.triplets.size(); ++i)
        EXPECT_EQ(o.triplets[i].normal, expected[i]) << "corner " << i;
}

TEST(ModelSurface, DamagedOrDegenerateFaces) {
    {
        SCOPED_TRACE("a face of no area gets a zero normal, not NaN");
        obj_reader::object o;
        // The corners lie on one line, so the cross product is (0, 0, 0) and dividing it by its
        // length would give NaN.
        o.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        o.triplets = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}};
        o.face_starts = {0, 3};
        quorvale_surface s;
        s.load_points(o);
        s.store_points(o);
        ASSERT_EQ(o.normals.size(), 1u);
        ExpectNear(o.normals[0], {0, 0, 0}, 0.0f);
    }
    {
        SCOPED_TRACE("face starts beyond the corners: refused, positions kept");
        obj_reader::object o = TwoTrianglesAndALine();
        o.face_starts.back() = 99;
        quorvale_surface s;
        s.load_points(o);
        // The moved point makes a partial store visible: if positions were written before the face
        // starts are checked, (5, 5, 5) would be in the object after the throw.
        s.points[0].position = {5, 5, 5};
        EXPECT_THROW(s.store_points(o), std::out_of_range);
        ExpectNear(o.positions[0], {0, 0, 0}, 0.0f);
    }
}

TEST(ModelSurface, LoadPointsLosesUnstoredMoves) {
    obj_reader::object o = TwoTrianglesAndALine();
    quorvale_surface s;
    s.load_points(o);
    ASSERT_EQ(s.points.size(), 4u);
    EXPECT_EQ(s.points[3].index, 3);
    EXPECT_EQ(s.points[3].uv.x, 1.0f);
    // This move is not stored, so the object still holds (1, 0, 0) and the second load brings that
    // back.
    s.points[1].position = {7, 7, 7};
    s.load_points(o);
    ExpectNear(s.points[1].position, {1, 0, 0}, 0.0f);
}

TEST(ModelSurface, FalloffAndFeather) {
    // Inputs outside 0 to 1 give the value at the nearer end, and NaN comes out as 0 instead of
    // spreading into positions.
    const struct {
        float x, falloff;
    } falloff[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& c : falloff)
        EXPECT_NEAR(surface_manipulator::smooth_falloff(c.x), c.falloff, 1e-6f) << c.x;

    const struct {
        const char* name;
        float t, width, gate;
        render::vec3 expected;
    } feather[] = {
        {"width 0 never fades", 0.99f, 0.0f, 1.0f, {10, 0, 0}},
        {"below 1 - width", 0.7f, 0.25f, 1.0f, {10, 0, 0}},
        {"t = 0.875 in width 0.25: halfway back", 0.875f, 0.25f, 1.0f, {6, 0, 0}},
        {"t = 1: all the way back", 1.0f, 0.25f, 1.0f, {2, 0, 0}},
        {"gate 0", 0.875f, 0.25f, 0.0f, {10, 0, 0}},
    };
    for (const auto& c : feather) {
        SCOPED_TRACE(c.name);
        surface_point before, point;
        before.position = {2, 0, 0};
        point.position = {10, 0, 0};
        // The fade starts at t = 1 - width. For t = 0.875 and width 0.25 that is (0.875 - 0.75) /
        // 0.25 = 0.5, whose falloff is 0.5, so x = 10 + (2 - 10) * 0.5 = 6. The deformed point is
        // changed in place; before is the position it fades back to.
        surface_manipulator::feather_gated(before, point, c.t, c.width, c.gate);
        ExpectNear(point.position, c.expected, 1e-5f);
    }
}

} // namespace
