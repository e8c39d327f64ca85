// Front caps, walls, bevels and back caps of prepared contours.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/extrude/extrude_support.h"

namespace {

using namespace extrude_test;

// Half the absolute cross product of the first three corners, in x and y only. Ignoring z lets the
// same function measure the front cap and the back cap at another depth. The absolute value drops
// the winding, so overlapping triangles add up and do not cancel. The first operand of each
// subtraction is widened to double so that the sums keep their precision.
double triangle_area(const obj_reader::object& o, const std::vector<obj_reader::triplet>& f) {
    const render::vec3 &a = o.positions[std::size_t(f[0].position)],
                       &b = o.positions[std::size_t(f[1].position)],
                       &c = o.positions[std::size_t(f[2].position)];
    return std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) /
           2;
}

// The 100 by 100 square comes back moved by half its size: point (0, 0) lands at (-50, -50) and
// (100, 100) at (50, 50). Texture u follows x, while v runs against y, so the points at y = 0 have
// v = 1 and those at y = 100 have v = 0.
TEST(Caps, ASquareCapIsCentredWithItsTextureCoordinatesAndTwoTriangles) {
    Rig rig;
    rig.contour(square(0, 0, 100), true);
    rig.caps();
    const obj_reader::object& o = rig.obj();
    ASSERT_EQ(o.positions.size(), 4u);
    const float px[] = {-50, 50, 50, -50}, py[] = {-50, -50, 50, 50};
    const float u[] = {0, 1, 1, 0}, v[] = {1, 1, 0, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(o.positions[i].x, px[i]);
        EXPECT_FLOAT_EQ(o.positions[i].y, py[i]);
        EXPECT_FLOAT_EQ(o.positions[i].z, 0);
        EXPECT_FLOAT_EQ(o.texcoords[i].x, u[i]);
        EXPECT_FLOAT_EQ(o.texcoords[i].y, v[i]);
    }
    // Two normals for each of the four points. The cap itself indexes only the first four, as the
    // corner checks below show.
    ASSERT_EQ(o.normals.size(), 8u);
    for (const auto& n : o.normals)
        EXPECT_EQ(n.z, -1.0f);
    const auto f = faces(o);
    ASSERT_EQ(f.size(), 2u);
    // The winding check looks at each triangle alone. The sum shows that the two triangles
    // together fill the square, because 2 x 5000 is 10000.
    double area = 0;
    for (const auto& t : f) {
        ASSERT_EQ(t.size(), 3u);
        area += triangle_area(o, t);
        // Reversed from the triangulator's counter-clockwise order; normal index = position index.
        const render::vec3 &a = o.positions[std::size_t(t[0].position)],
                           &b = o.positions[std::size_t(t[1].position)],
                           &c = o.positions[std::size_t(t[2].position)];
        // A negative cross product means clockwise in x and y, which goes with normals that point
        // to -z.
        EXPECT_LT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0);
        for (const auto& corner : t) {
            EXPECT_EQ(corner.texcoord, corner.position);
            EXPECT_EQ(corner.normal, corner.position);
        }
    }
    EXPECT_DOUBLE_EQ(area, 10000);
}

// Points on one line (or a single point) make no face: an empty cap, never a walk off the triangulation.
TEST(Caps, PointsOnOneLineGiveNoTriangles) {
    // Three kinds of degenerate input: a straight run, a diagonal that doubles back over its own
    // point (20, 20), and one point given three times.
    const std::vector<std::vector<render::vec2>> contours = {
        {{0, 0}, {50, 0}, {100, 0}}, {{10, 10}, {20, 20}, {30, 30}, {20, 20}}, {{5, 5}, {5, 5}, {5, 5}}};
    for (const auto& contour : contours) {
        Rig rig;
        rig.contour(contour, true);
        rig.caps();
        EXPECT_TRUE(faces(rig.obj()).empty());
    }
}

TEST(Caps, PointsOutsideTheSourceClampTheirTextureCoordinates) {
    Rig rig;
    // The x values -20 and 150 lie to either side of the 0 .. 100 range, so u must stop at 0 and
    // at 1 and not run to -0.2 and 1.5.
    rig.contour({{-20, 10}, {150, 10}, {150, 50}, {-20, 50}}, true);
    rig.caps();
    EXPECT_FLOAT_EQ(rig.obj().texcoords[0].x, 0);
    EXPECT_FLOAT_EQ(rig.obj().texcoords[1].x, 1);
}

TEST(Caps, HolesAreLeftUncoveredAndNumberedAfterTheOuterContour) {
    Rig rig;
    rig.contour(square(0, 0, 100), true);
    // Holes go in with the opposite winding to the outer contour and with the outer flag off.
    rig.contour(reversed(square(10, 10, 20)), false);
    rig.contour(reversed(square(60, 60, 20)), false);
    rig.contour(square(200, 0, 10), true); // a second outer contour: a cap of its own
    rig.caps();
    const obj_reader::object& o = rig.obj();
    // Four contours of four points: the outer one has 0 .. 3, its holes 4 .. 7 and 8 .. 11, and
    // the second outer contour 12 .. 15.
    ASSERT_EQ(o.positions.size(), 16u);
    double area = 0, second = 0;
    std::set<int> used;
    for (const auto& t : faces(o)) {
        // The first corner decides which cap a triangle belongs to. The loop below then checks
        // that the other corners agree, so no triangle joins the two caps.
        const bool in_second = t[0].position >= 12;
        (in_second ? second : area) += triangle_area(o, t);
        for (const auto& c : t) {
            used.insert(c.position);
            EXPECT_EQ(in_second, c.position >= 12); // the second cap starts after the first
        }
    }
    EXPECT_NEAR(area, 10000 - 400 - 400, 1e-6);
    EXPECT_NEAR(second, 100, 1e-6);
    EXPECT_EQ(used.size(), 16u); // hole points are numbered 4 .. 11 and all take part
}

// The front cap must be built before the walls, since the walls and back cap are appended to the
// same object. Positions are 4 for the cap and 4 for each of two rings, 12 in all. The back cap
// adds no positions and reuses the far ring. Normals are 8 for the front cap, 16 for the rings and
// 8 for the back cap, 32 in all.
TEST(Walls, ASquareWithDepthHasTwoRingsFlatWallsAndABackCap) {
    Rig rig;
    rig.contour(square(0, 0, 100), true);
    rig.caps();
    rig.extrude.profile.assign(1000, 0.0f);
    particles::add_extrusion_walls(rig.extrude, 2, 10, 0, 0);
    const obj_reader::object& o = rig.obj();
    ASSERT_EQ(o.positions.size(), 12u);
    ASSERT_EQ(o.normals.size(), 32u);
    // The near ring repeats the cap's positions at z = 0 under its own indices 4 .. 7.
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_EQ(o.positions[i].z, 0);
    for (std::size_t i = 8; i < 12; ++i)
        EXPECT_EQ(o.positions[i].z, 10);
    // Entries are the first face of each material: cap triangles 0 and 1, wall quads 2 .. 5, back
    // triangles 6 and 7.
    EXPECT_EQ(o.material_starts, (std::vector<std::int32_t>{0, 2, 6}));
    const auto f = faces(o);
    ASSERT_EQ(f.size(), 2u + 4u + 2u);
    for (std::size_t w = 2; w < 6; ++w) {
        ASSERT_EQ(f[w].size(), 4u);
        const render::vec3& n0 = o.normals[std::size_t(f[w][0].normal)];
        for (const auto& c : f[w]) {
            const render::vec3& n = o.normals[std::size_t(c.normal)];
            EXPECT_FLOAT_EQ(n.x, n0.x); // all four corners are sharp: one flat normal per wall
            EXPECT_FLOAT_EQ(n.y, n0.y);
            EXPECT_FLOAT_EQ(n.z, 0);
        }
        // Equal normals could still all be zero or badly scaled, so the length is checked too.
        EXPECT_FLOAT_EQ(std::hypot(n0.x, n0.y), 1);
    }
    for (std::size_t b = 6; b < 8; ++b)
        for (const auto& c : f[b]) {
            EXPECT_GE(c.position, 8); // on the far ring
            EXPECT_EQ(o.normals[std::size_t(c.normal)].z, 1.0f);
        }
}

TEST(Walls, DepthsBevelsAndOffsets) {
    struct Case {
        const char* name;
        int n;
        // Passed on in this order after n. The far z is D + c, so 10 and 3 give 13, and 20 and 5
        // give 25. A positive d moves the outline outwards: 5 takes the corner from -50 to -55,
        // and -2 takes it inwards to -48.
        float D, d, c;
        // Four cap points plus four per ring: 12 is the cap and two rings, 20 is the cap and four
        // rings, and 4 is the cap alone.
        std::size_t positions;
        std::size_t ring_first; // first position of the ring looked at
        float z, corner_x;      // its z and its first point's x (centred: the square runs -50 .. 50)
    };
    const Case cases[] = {
        {"far ring at D + c without a bevel", 2, 10, 0, 3, 12, 8, 13, -50},
        {"no depth, no bevel: the front cap alone", 2, 0, 0, 0, 4, 0, 0, -50},
        {"bevel ring 1 five units out", 2, 20, 5, 5, 20, 8, 0, -55},
        {"inset bevel keeps its edges 2 units in", 2, 20, -2, 5, 20, 8, 0, -48},
        {"wall after the bevel to D + c", 2, 20, 5, 5, 20, 16, 25, -55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.contour(square(0, 0, 100), true);
        rig.caps();
        rig.extrude.profile.assign(1000, 0.5f);
        particles::add_extrusion_walls(rig.extrude, c.n, c.D, c.d, c.c);
        const obj_reader::object& o = rig.obj();
        // Stops the test on a wrong count, because the lines below index with ring_first.
        ASSERT_EQ(o.positions.size(), c.positions);
        EXPECT_FLOAT_EQ(o.positions[c.ring_first].z, c.z);
        EXPECT_NEAR(o.positions[c.ring_first].x, c.corner_x, 1e-4);
        // The first corner lies on the diagonal of the centred square, so x and y share one
        // expected value.
        EXPECT_NEAR(o.positions[c.ring_first].y, c.corner_x, 1e-4);
        // The position checks would not notice a NaN or infinite normal, which a division by a
        // zero length would produce.
        for (const auto& n : o.normals)
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    }
}

// The outline is filled in by hand so that the dot product of its two unit edge normals is exactly
// the value under test. The first value is the cosine of 45 degrees as a float and must count as
// sharp. The second, 0.7072, is an angle of about 44.99 degrees and must count as smooth.
TEST(Walls, ACornerOfExactlyFortyFiveDegreesIsSharp) {
    for (float dot : {0.70710677f, 0.7072f}) {
        SCOPED_TRACE(dot);
        Rig rig;
        particles::Quorvale_host_path_extrude::compound_path_data c;
        c.points = {{0, 0}, {10, 0}};
        c.edge_normals = {{1, 0, 0}, {dot, std::sqrt(1 - dot * dot), 0}};
        // Differs from both edge normals, so the result shows which of them was used.
        c.corner_normals = {{0, 1, 0}, {0, 1, 0}};
        c.is_outer = c.flip_normals = true;
        rig.extrude.outlines.push_back(c);
        particles::add_ring_normals(rig.extrude, 1, 0);
        const auto& n = rig.obj().normals;
        // Two normals per point: indices 2 and 3 belong to the second point, first for the edge
        // that arrives and then for the edge that leaves.
        ASSERT_EQ(n.size(), 4u);
        if (dot <= 0.70710677f) {
            EXPECT_FLOAT_EQ(n[2].x, 1); // arriving side: the previous edge's normal
            EXPECT_FLOAT_EQ(n[3].x, dot);
        } else {
            EXPECT_FLOAT_EQ(n[2].y, 1); // smooth: the corner normal
            EXPECT_FLOAT_EQ(n[3].y, 1);
        }
    }
}

TEST(Walls, WithoutQuadsEachCellIsTwoTrianglesWithTheQuadsNormals) {
    Rig quads, triangles;
    triangles.extrude.use_quads = false;
    for (Rig* r : {&quads, &triangles}) {
        r->contour(square(0, 0, 100), true);
        r->contour(reversed(square(25, 25, 50)), false);
        r->caps();
        r->extrude.profile.assign(1000, 0.0f);
        particles::add_extrusion_walls(r->extrude, 2, 10, 0, 0);
    }
    // The first wall face, read from the quad rig and used for both, since use_quads concerns the
    // walls and the front caps have equally many faces.
    const std::size_t cap = std::size_t(quads.obj().material_starts[1]);
    const auto q = faces(quads.obj(), cap), t = faces(triangles.obj(), cap);
    // Outer contour and hole have eight edges, so there are 8 quads against 16 triangles. The back
    // cap is 8 triangles in both rigs.
    ASSERT_EQ(t.size() - 8 /* back cap */, 2 * (q.size() - 8));
    for (std::size_t i = 0; i < 8; ++i) {
        // Sets make corner order and the choice of diagonal irrelevant. The six corners of two
        // triangles collapse to the quad's four only if the shared corners use the same position
        // and the same normal.
        std::set<std::pair<int, int>> quad_corners, tri_corners;
        for (const auto& c : q[i])
            quad_corners.insert({c.position, c.normal});
        for (const auto& face : {t[2 * i], t[2 * i + 1]})
            for (const auto& c : face)
                tri_corners.insert({c.position, c.normal});
        EXPECT_EQ(quad_corners, tri_corners);
    }
}

TEST(Walls, ASelfIntersectingMaskStillExtrudes) {
    Rig rig;
    rig.outline({{0, 0}, {100, 100}, {100, 0}, {0, 100}}); // a bow tie
    // A false result means there are outlines to work on. Normals are computed from them next,
    // before the caps and walls.
    ASSERT_FALSE(particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, 0));
    for (auto& o : rig.extrude.outlines)
        particles::compute_outline_normals(o.points, o.corner_normals, o.flip_normals, o.edge_normals);
    rig.caps();
    rig.extrude.profile.assign(1000, 0.0f);
    // Taken before the walls are added to the same object. Afterwards the total is the cap plus
    // two rings of the same size, hence three times this number.
    const std::size_t cap_positions = rig.obj().positions.size();
    particles::add_extrusion_walls(rig.extrude, 2, 10, 0, 0);
    EXPECT_EQ(rig.obj().positions.size(), 3 * cap_positions);
    EXPECT_GE(rig.obj().face_starts.size(), cap_positions); // at least the walls
}

// Caps cover the area their outlines enclose (an odd number of times), also where an outline crosses
// itself, runs through points on one line or touches its hole; the back cap is the front cap again.
TEST(Caps, CapsCoverTheirOutlinesWhereTheyCrossOrRunStraight) {
    struct Case {
        const char* name;
        std::vector<Points> outlines;
        // Worked by hand. The bow tie is two triangles of base 100 and height 50, 2 x 2500. The
        // crossing loop is a block of 80 x 100 above y = 0 and one of 20 x 20 below it, 8000 +
        // 400. The touching hole takes 400 from 10000, and the O's hole takes 2500.
        double area;
    } cases[] = {
        {"square", {square(0, 0, 100)}, 10000},
        {"points along the edges",
         {{{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}}},
         10000},
        {"three points on a line first", {{{0, 0}, {50, 0}, {100, 0}, {100, 100}}}, 5000},
        {"a bow tie crossing itself", {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}}, 5000},
        {"a loop crossing one edge", {{{0, 0}, {100, 0}, {100, 100}, {20, 100}, {20, -20}, {0, -20}}}, 8400},
        {"a hole touching the outer edge", {square(0, 0, 100), reversed(square(0, 40, 20))}, 9600},
        {"an O: outer contour and hole", {square(0, 0, 100), reversed(square(25, 25, 50))}, 7500},
        {"all on one line", {{{0, 0}, {50, 0}, {100, 0}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(200, 200);
        for (const Points& p : c.outlines)
            rig.outline(p);
        // A true result means nothing is left to extrude, which is right only for a case of area
        // 0. Any other case that ends here fails the check before it is skipped.
        if (particles::build_compound_outlines(rig.extrude, rig.extrude.path_object, 0)) {
            EXPECT_EQ(c.area, 0);
            continue;
        }
        // Must come before the normals, which are computed from the points as they stand at that
        // moment.
        particles::split_crossing_edges(rig.extrude.outlines);
        for (auto& o : rig.extrude.outlines)
            particles::compute_outline_normals(o.points, o.corner_normals, o.flip_normals, o.edge_normals);
        rig.caps();
        rig.extrude.profile.assign(1000, 0.0f);
        // Counted while the object holds only the front cap, to compare with the back cap later.
        const std::size_t cap_faces = rig.obj().face_starts.size();
        // Gaps lower this sum and overlaps raise it. Moving the O's hole, with its perimeter of
        // 200, by 0.001 changes the area by about 0.2, which the tolerance of 0.5 allows.
        double front = 0;
        for (const auto& f : faces(rig.obj()))
            front += triangle_area(rig.obj(), f);
        // A hole's points sit 0.001 off its contour.
        EXPECT_NEAR(front, c.area, 0.5);
        particles::add_extrusion_walls(rig.extrude, 2, 10, 0, 0);
        const obj_reader::object& o = rig.obj();
        // The third entry is needed below as the first face of the back cap.
        ASSERT_EQ(o.material_starts.size(), 3u); // caps, wall, back cap
        double back = 0;
        for (const auto& f : faces(o, std::size_t(o.material_starts[2]))) {
            back += triangle_area(o, f);
            // Every back corner must lie at D + c, here 10 + 0, and so on the far ring and not on
            // the front cap.
            for (const auto& corner : f)
                EXPECT_FLOAT_EQ(o.positions[std::size_t(corner.position)].z, 10);
        }
        EXPECT_EQ(o.face_starts.size() - std::size_t(o.material_starts[2]), cap_faces);
        EXPECT_NEAR(back, front, 1e-3);
    }
}

} // namespace
