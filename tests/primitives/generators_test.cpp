/*
 * Checks the meshes that the generators in model_utils build: box, plane grid, sphere, torus and
 * cylinder, and for the segment rules the bevelled box too. Each shape test builds a small mesh
 * with hand-countable segments, compares a few vertices with worked positions, then walks the
 * faces to see that they wind outward. Faces without area, at the poles and seams, have no
 * direction, so they are counted or matched against a predicted set and left out of the winding
 * check. The last tests cover the step that closes an object and what happens to segment counts
 * below, at and beyond the limits.
 */
#include "mesh_checks.h"
#include "models/primitives/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using model_utils::generated_object;
using primitive_checks::area_normal;
using primitive_checks::centroid;
using primitive_checks::expect_near;
using primitive_checks::faces_of;
using primitive_checks::length;
using render::vec2;
using render::vec3;

constexpr float kHalfPi = 1.5707964f;

// Five segments on each axis give 6 grids of 5 x 5 = 25 cells, so 150 quads or 300 triangles. The
// mesh is closed before it is checked, because the materials and the last entries of the start
// lists exist only after that.
TEST(BoxObject, DefaultBoxCountsAndClosing) {
    for (const bool quads : {false, true}) {
        SCOPED_TRACE(quads ? "quads" : "triangles");
        generated_object gen;
        gen.use_quads = quads;
        model_utils::make_box_object(gen, 5, 5, 5, 1.0f, 1.0f, 1.0f);
        model_utils::finish_generated_object(gen);
        const obj_reader::object& obj = gen.object;

        EXPECT_EQ(obj.positions.size(), 216u); // six grids of 6 x 6
        primitive_checks::expect_shared_indices(obj);
        const std::int32_t faces = quads ? 150 : 300;
        EXPECT_EQ(obj.face_count(), faces);
        // Closing appends an end entry, so the last face start equals the triplet count: 150 x 4 =
        // 600 or 300 x 3 = 900.
        EXPECT_EQ(obj.face_starts.back(), quads ? 600 : 900);
        EXPECT_EQ(obj.triplets.size(), quads ? 600u : 900u);
        EXPECT_EQ(obj.materials, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(obj.mtllibs, std::vector<std::string>{"B"});
        EXPECT_EQ(obj.material_starts, (std::vector<std::int32_t>{0, faces}));
        EXPECT_EQ(obj.texcoords.size(), 216u); // the grids' own, no defaults added

        // Every vertex lies on the face of the unit cube that its normal points out of.
        for (std::size_t i = 0; i < obj.positions.size(); ++i) {
            const vec3 p = obj.positions[i];
            EXPECT_LE(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 0.5f + 1e-6f);
            // For an axis-aligned unit normal the dot product is the coordinate along that axis,
            // so 0.5 puts the vertex in the plane of its own side. The bound above keeps it inside
            // the square of that side.
            EXPECT_NEAR(render::dot(p, obj.normals[i]), 0.5f, 1e-6f);
        }
        // Every face winds counter-clockwise seen from outside; 50 triangles (25 quads) per side.
        std::vector<int> per_side(6, 0);
        for (const auto& face : faces_of(obj)) {
            ASSERT_EQ(face.size(), quads ? 4u : 3u);
            const vec3 normal = obj.normals[static_cast<std::size_t>(face[0].normal)];
            const vec3 winding = area_normal(obj, face);
            EXPECT_GT(render::dot(winding, normal), 0.0f);
            // The length of area_normal is twice the face's area. A cell is 0.2 x 0.2 = 1/25, so a
            // quad gives 2/25 and a triangle, half a cell, gives 1/25.
            EXPECT_NEAR(length(winding), quads ? 2.0f / 25.0f : 1.0f / 25.0f, 1e-6f);
            // These bins only serve the count and run x, y, z, whereas the generator adds its
            // sides in the order z, y, x. The exact comparisons with zero work because a box
            // normal has a single component that is not zero.
            const int side = normal.x != 0.0f   ? (normal.x < 0 ? 0 : 1)
                             : normal.y != 0.0f ? (normal.y < 0 ? 2 : 3)
                                                : (normal.z < 0 ? 4 : 5);
            ++per_side[static_cast<std::size_t>(side)];
        }
        EXPECT_EQ(per_side, std::vector<int>(6, quads ? 25 : 50));
    }
}

// Corners of each side of a box of size (2, 4, 6) with (1, 2, 3) segments, worked out from the
// side's axes: u = n x (1, 0, 0) (or n x (0, 1, 0)), v = n x u, first vertex at
// -u size_u / 2 - v size_v / 2 plus the side's offset.
TEST(BoxObject, SidesStartWhereTheirAxesSay) {
    struct Side {
        vec3 normal;
        std::size_t first;   // index of the side's first vertex
        std::size_t count;   // vertices of the side
        vec3 first_position; // vertex (0, 0)
        vec2 first_uv;
        vec3 last_position; // vertex (segs_u, segs_v)
        vec2 last_uv;
    };
    // Traced for the fifth row, normal (-1, 0, 0): n x (1, 0, 0) would be zero, so u = n x (0, 1,
    // 0) = (0, 0, -1) and v = n x u = (0, -1, 0). With size_u = 6 and size_v = 4 the first vertex
    // is (0, 0, 3) + (0, 2, 0) + (-1, 0, 0) = (-1, 2, 3). Its 12 vertices are (3 + 1) x (2 + 1).
    const Side sides[] = {
        {{0, 0, -1}, 0, 6, {1, 2, -3}, {1, 0}, {-1, -2, -3}, {0, 1}},
        {{0, 0, 1}, 6, 6, {1, -2, 3}, {0, 1}, {-1, 2, 3}, {1, 0}},
        {{0, -1, 0}, 12, 8, {1, -2, -3}, {0, 1}, {-1, -2, 3}, {1, 0}},
        {{0, 1, 0}, 20, 8, {1, 2, 3}, {0, 1}, {-1, 2, -3}, {1, 0}},
        {{-1, 0, 0}, 28, 12, {-1, 2, 3}, {0, 0}, {-1, -2, -3}, {1, 1}},
        {{1, 0, 0}, 40, 12, {1, 2, -3}, {0, 0}, {1, -2, 3}, {1, 1}},
    };
    generated_object gen;
    model_utils::make_box_object(gen, 1, 2, 3, 2.0f, 4.0f, 6.0f);
    const obj_reader::object& obj = gen.object;
    // Two sides each of 2 x 3, 2 x 4 and 3 x 4 vertices: 2 x (6 + 8 + 12) = 52. The first indices
    // in the table depend on this order and on sides sharing no vertices.
    ASSERT_EQ(obj.positions.size(), 52u);
    EXPECT_EQ(faces_of(obj).size(), 44u); // 2 x (2 + 3 + 6) cells, two triangles each
    for (const Side& side : sides) {
        SCOPED_TRACE(side.first);
        for (std::size_t i = side.first; i < side.first + side.count; ++i) {
            EXPECT_EQ(obj.normals[i], side.normal);
        }
        expect_near(obj.positions[side.first], side.first_position);
        expect_near(obj.texcoords[side.first], side.first_uv);
        const std::size_t last = side.first + side.count - 1;
        expect_near(obj.positions[last], side.last_position);
        expect_near(obj.texcoords[last], side.last_uv);
    }
}

// One negative size mirrors the grid and would turn its faces away from the normal if the corner
// order stayed the same. Two negative sizes amount to a half turn, which keeps the winding, so the
// generator has to tell the two situations apart.
TEST(PlaneGrid, WindsCounterClockwiseFromTheNormalWhateverTheSizesSign) {
    struct Case {
        const char* name;
        vec3 normal;
        float size_u;
        float size_v;
        bool quads;
    };
    const Case cases[] = {
        {"positive", {0, 0, 1}, 2.0f, 3.0f, false},    {"negative u", {0, 0, 1}, -2.0f, 3.0f, false},
        {"negative v", {0, 1, 0}, 2.0f, -3.0f, false}, {"both negative", {1, 0, 0}, -2.0f, -3.0f, false},
        {"quads", {0, 0, -1}, 2.0f, 3.0f, true},       {"quads negative", {0, 0, -1}, -2.0f, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        generated_object gen;
        gen.use_quads = c.quads;
        model_utils::add_plane_grid(gen, 2, 3, render::matrix::identity(), true, false, c.size_u, c.size_v,
                                    c.normal, true);
        const auto faces = faces_of(gen.object);
        // 2 x 3 segments make 6 cells, hence 6 quads or 12 triangles.
        ASSERT_EQ(faces.size(), c.quads ? 6u : 12u);
        for (const auto& face : faces) {
            EXPECT_GT(render::dot(area_normal(gen.object, face), c.normal), 0.0f);
        }
    }
}

TEST(PlaneGrid, MatrixAppliesWithItsHomogeneousDivideAndLeavesNormalsAlone) {
    render::matrix m = render::matrix::identity();
    m(0, 3) = 4.0f; // translation x
    m(3, 3) = 2.0f; // w = 2 halves everything
    generated_object gen;
    const vec3 normal{0.0f, 0.0f, 1.0f};
    model_utils::add_plane_grid(gen, 1, 1, m, true, false, 2.0f, 2.0f, normal, true);
    const obj_reader::object& obj = gen.object;
    ASSERT_EQ(obj.positions.size(), 4u);
    // u = (0, 0, 1) x (1, 0, 0) = (0, 1, 0), v = (-1, 0, 0); corner (0, 0) at (1, -1, 0).
    expect_near(obj.positions[0], {(1.0f + 4.0f) / 2.0f, -0.5f, 0.0f});
    // Index 3 is the last of the 2 x 2 vertices, opposite the first: (-1, 1, 0) before the matrix
    // and (1.5, 0.5, 0) after it.
    expect_near(obj.positions[3], {(-1.0f + 4.0f) / 2.0f, 0.5f, 0.0f});
    // Put through m like a point, the normal would come out as (2, 0, 0.5), so exact equality
    // shows that it was stored as passed in.
    for (const vec3& n : obj.normals) {
        EXPECT_EQ(n, normal);
    }
}

// The first grid leaves 4 vertices and 2 triangles. The second adds 2 x 3 = 6 vertices and 4
// triangles, whose indices must be offset by the 4 vertices already stored.
TEST(PlaneGrid, AppendsAfterWhatIsThere) {
    generated_object gen;
    model_utils::add_plane_grid(gen, 1, 1, render::matrix::identity(), true, false, 1, 1, {0, 0, 1}, true);
    model_utils::add_plane_grid(gen, 1, 2, render::matrix::identity(), true, false, 1, 1, {0, 1, 0}, true);
    const obj_reader::object& obj = gen.object;
    EXPECT_EQ(obj.positions.size(), 4u + 6u);
    primitive_checks::expect_shared_indices(obj);
    const auto faces = faces_of(obj);
    ASSERT_EQ(faces.size(), 2u + 4u);
    for (std::size_t f = 2; f < faces.size(); ++f) {
        for (const auto& t : faces[f]) {
            EXPECT_GE(t.position, 4); // the second grid's faces use only its own vertices
        }
    }
}

// With 4 rings and 6 sectors there are 5 x 7 vertices: both poles count as rows, and each row
// repeats its first position at 2 pi to close the circle.
TEST(SphereObject, RingsSectorsAndOutwardFaces) {
    generated_object gen;
    model_utils::make_sphere_object(gen, 4, 6, 2.0f);
    const obj_reader::object& obj = gen.object;
    ASSERT_EQ(obj.positions.size(), 35u); // 5 rings of 7
    primitive_checks::expect_shared_indices(obj);
    for (std::size_t i = 0; i < obj.positions.size(); ++i) {
        EXPECT_NEAR(length(obj.positions[i]), 2.0f, 1e-5f);
        // The sphere is centred on the origin, so the unit normal is the position divided by the
        // radius 2.
        expect_near(obj.normals[i], obj.positions[i] * 0.5f);
    }
    expect_near(obj.positions[0], {0, 2, 0});
    expect_near(obj.positions[34], {0, -2, 0});
    // Ring 2 (the equator), sector 3 (half way round): theta = pi / 2, phi = pi.
    expect_near(obj.positions[2 * 7 + 3], {-2, 0, 0});
    // Half of the 6 sectors and half of the 4 rings give (3/6, 2/4).
    expect_near(obj.texcoords[2 * 7 + 3], {0.5f, 0.5f});
    // Ring 1, sector 1: theta = pi / 4, phi = pi / 3.
    expect_near(obj.positions[1 * 7 + 1],
                {2 * 0.5f * std::sqrt(0.5f), 2 * std::sqrt(0.5f), 2 * std::sqrt(0.75f) * std::sqrt(0.5f)});

    const auto faces = faces_of(obj);
    ASSERT_EQ(faces.size(), 48u);
    // Vertices 0 and 1 both lie on the top pole and 7 is the first vertex of ring 1, so the very
    // first triangle is one of those without area. Each corner uses the same index for position,
    // normal and texcoord.
    EXPECT_EQ(faces[0], (std::vector<obj_reader::triplet>{{1, 1, 1}, {7, 7, 7}, {0, 0, 0}}));
    // The triangles touching a pole have no area: one per sector at each pole.
    int degenerate = 0;
    for (const auto& face : faces) {
        const vec3 n = area_normal(obj, face);
        if (length(n) < 1e-4f) {
            ++degenerate;
            continue;
        }
        // Seen from a centre at the origin, the centroid itself is the outward direction.
        EXPECT_GT(render::dot(n, centroid(obj, face)), 0.0f);
    }
    // Six sectors at each of the two poles; more would mean that faces elsewhere have collapsed.
    EXPECT_EQ(degenerate, 12);
}

// Every coordinate of a mesh is finite.
bool all_finite(const obj_reader::object& obj) {
    const auto finite3 = [](const vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    const auto finite2 = [](const vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    // An empty list counts as finite here, so a caller that needs a mesh must check for faces
    // separately.
    return std::all_of(obj.positions.begin(), obj.positions.end(), finite3) &&
           std::all_of(obj.normals.begin(), obj.normals.end(), finite3) &&
           std::all_of(obj.texcoords.begin(), obj.texcoords.end(), finite2);
}

// A count below the fewest that make the shape (0 and negative ones included) gives that fewest:
// the same mesh, never a non-finite coordinate.
TEST(SegmentLeast, CountsBelowTheLeastGiveTheLeast) {
    struct Case {
        const char* name;
        int least;
        void (*build)(generated_object&, int);
    };
    // Each entry varies the named count and holds the other counts at values that are large
    // enough, so a difference can only come from the count under test. The lambdas capture
    // nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"grid u", 1,
         [](generated_object& g, int n) {
             model_utils::add_plane_grid(g, n, 2, render::matrix::identity(), true, false, 1, 1, {0, 0, 1},
                                         true);
         }},
        {"grid v", 1,
         [](generated_object& g, int n) {
             model_utils::add_plane_grid(g, 2, n, render::matrix::identity(), true, false, 1, 1, {0, 0, 1},
                                         true);
         }},
        {"box", 1, [](generated_object& g, int n) { model_utils::make_box_object(g, n, 2, n, 1, 1, 1); }},
        {"sphere rings", 2,
         [](generated_object& g, int n) { model_utils::make_sphere_object(g, n, 4, 1.0f); }},
        {"sphere sectors", 3,
         [](generated_object& g, int n) { model_utils::make_sphere_object(g, 3, n, 1.0f); }},
        {"torus tube", 3, [](generated_object& g, int n) { model_utils::make_torus_object(g, 2, 1, n, 4); }},
        {"torus ring", 3, [](generated_object& g, int n) { model_utils::make_torus_object(g, 2, 1, 4, n); }},
        {"cylinder sides", 3,
         [](generated_object& g, int n) { model_utils::make_cylinder_object(g, 1, 2, n, 2); }},
        {"cylinder height", 1,
         [](generated_object& g, int n) { model_utils::make_cylinder_object(g, 1, 2, 4, n); }},
        {"bevel", 1,
         [](generated_object& g, int n) {
             model_utils::make_bevelled_box_object(g, n, 1, 1, 1, 2, 2, 2, 0.1f);
         }},
        {"bevelled box sides", 1,
         [](generated_object& g, int n) {
             // The side counts of the bevelled box are float parameters, hence the casts.
             model_utils::make_bevelled_box_object(g, 2, 1, 1, 1, float(n), 2, float(n), 0.1f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        generated_object least;
        c.build(least, c.least);
        // Without this check a generator that built nothing would pass, since empty meshes are
        // finite and compare equal to each other.
        ASSERT_FALSE(faces_of(least.object).empty());
        EXPECT_TRUE(all_finite(least.object));
        // Covers negative counts, zero and positive counts that are still too small: for a least
        // of 3 the loop runs from -3 to 2.
        for (int n = -3; n < c.least; ++n) {
            SCOPED_TRACE(n);
            generated_object gen;
            c.build(gen, n);
            EXPECT_TRUE(all_finite(gen.object));
            // Exact comparison is right here: a raised count must go through the same arithmetic
            // as the least count itself, not merely come close to it.
            EXPECT_EQ(gen.object.positions, least.object.positions);
            EXPECT_EQ(gen.object.triplets, least.object.triplets);
            EXPECT_EQ(gen.object.face_starts, least.object.face_starts);
        }
    }
}

// Which faces of rows of e + 1 vertex pairs have no area: the first and the last of every row.
std::set<std::size_t> degenerate_faces(const obj_reader::object& obj, std::size_t count, float scale) {
    std::set<std::size_t> result;
    const auto faces = faces_of(obj);
    // The count restricts the search to the leading faces, so a cylinder can be checked without
    // its caps. The tolerance grows with the scale passed in, for example 3e-5 for a torus of
    // major radius 3.
    for (std::size_t f = 0; f < count && f < faces.size(); ++f) {
        if (length(area_normal(obj, faces[f])) < 1e-5f * scale) {
            result.insert(f);
        }
    }
    return result;
}

// Predicts the face numbers that degenerate_faces should find. A row holds e + 1 pairs of
// triangles, so row i starts at face 2 x i x (e + 1) and ends 2e + 1 later. For 2 rows and e = 4
// the result is {0, 9, 10, 19}.
std::set<std::size_t> seam_faces(std::size_t rows, std::size_t e) {
    std::set<std::size_t> result;
    for (std::size_t i = 0; i < rows; ++i) {
        result.insert(2 * (i * (e + 1)));
        result.insert(2 * (i * (e + 1) + e) + 1);
    }
    return result;
}

TEST(TorusObject, ShapeSeamsAndOutwardFaces) {
    const float major = 3.0f, minor = 1.0f;
    const int tube = 4, ring = 8;
    generated_object gen;
    model_utils::make_torus_object(gen, major, minor, tube, ring);
    const obj_reader::object& obj = gen.object;
    ASSERT_EQ(obj.positions.size(), 45u); // 9 rows of 5
    primitive_checks::expect_shared_indices(obj);

    // Row 2 is turned by 2 x (2 pi / 8) / 2 x 2 = pi / 2 about +y: (x, y, 0) -> (0, y, -x).
    expect_near(obj.positions[2 * 5 + 0], {0, 0, -4});
    // In numbers, u = 1 - 2/8 = 0.75 for row 2 of 8, and v = 1 for the first tube vertex. One tube
    // step of 4 further on, v is 1 - 1/4 = 0.75.
    expect_near(obj.texcoords[2 * 5 + 0], {0.75f, 1.0f});
    expect_near(obj.positions[2 * 5 + 1], {0, 1, -3}); // phi = pi / 2
    expect_near(obj.normals[2 * 5 + 1], {0, 1, 0});
    expect_near(obj.texcoords[2 * 5 + 1], {0.75f, 0.75f});

    // Every vertex on the tube surface, its normal pointing away from the tube's centre line.
    for (std::size_t i = 0; i < obj.positions.size(); ++i) {
        // The nearest point of the centre line is found by scaling p's x and z to length major.
        // For p = (0, 1, -3) radial is 3, the centre is (0, 0, -3) and the distance is 1. Dividing
        // by radial is possible because it stays at or above major - minor = 2.
        const vec3 p = obj.positions[i];
        const float radial = std::sqrt(p.x * p.x + p.z * p.z);
        const vec3 centre{p.x / radial * major, 0.0f, p.z / radial * major};
        EXPECT_NEAR(length(p - centre), minor, 1e-5f);
        expect_near(obj.normals[i], (p - centre) * (1.0f / minor));
    }

    const auto faces = faces_of(obj);
    // Eight rows of cells with 5 pairs each, not 4: the pairs number one more than the tube
    // segments.
    ASSERT_EQ(faces.size(), 2u * 8u * 5u);
    // Comparing whole sets catches both a collapsed face elsewhere and a seam face that gained
    // area. Only after this may the loop below skip the seams.
    EXPECT_EQ(degenerate_faces(obj, faces.size(), major), seam_faces(8, 4));
    const std::set<std::size_t> seams = seam_faces(8, 4);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (seams.count(f) != 0) {
            continue;
        }
        const vec3 c = centroid(obj, faces[f]);
        const float radial = std::sqrt(c.x * c.x + c.z * c.z);
        const vec3 centre{c.x / radial * major, 0.0f, c.z / radial * major};
        EXPECT_GT(render::dot(area_normal(obj, faces[f]), c - centre), 0.0f) << f;
    }
}

// Four sides and two height segments. The axis is +y with the base at y = 0 and not centred on the
// origin, so the middle row lies at 1.5 and the top cap at 3.
TEST(CylinderObject, SideCapsSeamsAndOutwardFaces) {
    const float radius = 2.0f, height = 3.0f;
    generated_object gen;
    model_utils::make_cylinder_object(gen, radius, height, 4, 2);
    const obj_reader::object& obj = gen.object;
    // Side 3 rows of 5, then per cap a centre and 5 rim vertices.
    ASSERT_EQ(obj.positions.size(), 15u + 6u + 6u);
    primitive_checks::expect_shared_indices(obj);

    expect_near(obj.positions[1 * 5 + 2], {-2, 1.5f, 0}); // row 1, angle pi
    expect_near(obj.normals[1 * 5 + 2], {-1, 0, 0});
    // Angle pi is 2 of 4 sides and row 1 is 1 of 2 segments, giving (2/4, 1/2).
    expect_near(obj.texcoords[1 * 5 + 2], {0.5f, 0.5f});
    // Bottom cap from 15, top cap from 21.
    expect_near(obj.positions[15], {0, 0, 0});
    expect_near(obj.normals[15], {0, -1, 0});
    expect_near(obj.texcoords[15], {0, 0});
    expect_near(obj.positions[17], {0, 0, 2}); // rim 1, angle pi / 2
    expect_near(obj.texcoords[17], {0, 1});    // raw cosine and sine
    expect_near(obj.positions[21], {0, 3, 0});
    expect_near(obj.normals[22], {0, 1, 0});
    expect_near(obj.positions[26], {2, 3, 0}); // rim 4 closes the circle

    const auto faces = faces_of(obj);
    // The side has 2 rows x 5 pairs x 2 = 20 triangles, followed by 4 for the bottom cap and 4 for
    // the top one. The face numbers below rely on this order.
    ASSERT_EQ(faces.size(), 20u + 8u);
    EXPECT_EQ(faces[20], (std::vector<obj_reader::triplet>{{15, 15, 15}, {16, 16, 16}, {17, 17, 17}}));
    // The top cap swaps its two rim vertices compared with the bottom one. Centre, rim 0, rim 1
    // has the winding (2, 0, 0) x (0, 0, 2) = (0, -4, 0), which points down, so the top needs the
    // reverse order to face up.
    EXPECT_EQ(faces[24], (std::vector<obj_reader::triplet>{{21, 21, 21}, {23, 23, 23}, {22, 22, 22}}));
    EXPECT_EQ(degenerate_faces(obj, 20, radius), seam_faces(2, 4));
    const std::set<std::size_t> seams = seam_faces(2, 4);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (seams.count(f) != 0) {
            continue;
        }
        const vec3 n = area_normal(obj, faces[f]);
        const vec3 c = centroid(obj, faces[f]);
        // Side faces are judged by the direction away from the axis, with y dropped because the
        // centroid's height says nothing about it. The caps are judged by their fixed normals.
        const vec3 outward = f < 20 ? vec3{c.x, 0, c.z} : (f < 24 ? vec3{0, -1, 0} : vec3{0, 1, 0});
        EXPECT_GT(render::dot(n, outward), 0.0f) << f;
    }
}

// Closing works on an object without faces as well as on a built one. Three texcoords are supplied
// when the list is empty; a generator's own must survive unchanged.
TEST(FinishGeneratedObject, DefaultTexcoordsOnlyWhenThereAreNone) {
    generated_object empty;
    model_utils::finish_generated_object(empty);
    EXPECT_EQ(empty.object.texcoords.size(), 3u);
    expect_near(empty.object.texcoords[1], {0.5f, 0.5f});
    expect_near(empty.object.texcoords[2], {1.0f, 1.0f});
    // With no faces, the material range starts and ends at 0, and the face starts consist of the
    // end entry alone.
    EXPECT_EQ(empty.object.material_starts, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(empty.object.face_starts, std::vector<std::int32_t>{0});

    generated_object sphere;
    model_utils::make_sphere_object(sphere, 2, 3, 1.0f);
    // Closing changes the object in place, so the texcoords are copied first.
    const std::vector<vec2> before = sphere.object.texcoords;
    model_utils::finish_generated_object(sphere);
    EXPECT_EQ(sphere.object.texcoords, before);
    // 2 rings x 3 sectors x 2 triangles = 12 faces, and 12 x 3 = 36 triplets.
    EXPECT_EQ(sphere.object.material_starts, (std::vector<std::int32_t>{0, 12}));
    EXPECT_EQ(sphere.object.face_starts.back(), 36);

    // The closed object gives one mesh "A" with every triangle.
    obj_reader::model model(sphere.object, false);
    ASSERT_EQ(model.meshes.size(), 1u);
    // The sphere's 12 stored vertices become one vertex per triangle corner, 36, so the pole
    // triangles without area are kept too.
    EXPECT_EQ(model.meshes[0]->vertices.size(), 36u);
    EXPECT_EQ(model.materials.front(), "A");
}

// The fraction is cut towards zero and the result held between -1 and 65534. A float outside the
// range of int, an infinity or a NaN has no defined conversion to int in C++, so such values must
// be dealt with before the cast. Results of 0 and -1 are legitimate; the generators raise them to
// their least.
TEST(SegmentCount, TruncatesAndLimits) {
    struct Case {
        float value;
        int expected;
    };
    const Case cases[] = {
        {2.9f, 2},
        {-0.5f, 0},
        {-3.7f, -1},
        {65534.0f, 65534},
        {65535.0f, 65534},
        {1e30f, 65534},
        {std::numeric_limits<float>::infinity(), 65534},
        {-std::numeric_limits<float>::infinity(), -1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_utils::segment_count(c.value), c.expected) << c.value;
    }
}

TEST(SegmentLimit, CountsAboveTheLimitStopAtIt) {
    generated_object gen;
    model_utils::make_sphere_object(gen, 2, 65535, 1.0f);
    // The 65535 sectors asked for are cut to 65534. Each of the 3 rings then has 65535 vertices,
    // and 2 rings x 65534 sectors x 2 triangles make the face count.
    EXPECT_EQ(gen.object.positions.size(), 3u * 65535u);
    EXPECT_EQ(faces_of(gen.object).size(), 4u * 65534u);

    generated_object grid;
    model_utils::add_plane_grid(grid, 100000, 1, render::matrix::identity(), true, false, 1, 1, {0, 0, 1},
                                true);
    EXPECT_EQ(grid.object.positions.size(), 2u * 65535u);
    // The texture still spans the whole grid, so the step is derived from the limited count;
    // dividing by the requested 100000 would end near 0.655.
    expect_near(grid.object.texcoords.back(), {1.0f, 1.0f});
}

// Counts at the limit are accepted one by one, but 65535 x 65535 = 4294836225 vertices exceed
// 2147483647, the largest signed 32-bit value. The generator must throw and leave the object as it
// was, even when earlier pieces of the shape would have fitted.
TEST(SegmentLimit, MeshesBeyondThirtyTwoBitIndicesAreRefusedWhole) {
    struct Case {
        const char* name;
        void (*build)(generated_object&);
    };
    const Case cases[] = {
        {"grid",
         [](generated_object& g) {
             model_utils::add_plane_grid(g, 65534, 65534, render::matrix::identity(), true, false, 1, 1,
                                         {0, 0, 1}, true);
         }},
        {"sphere", [](generated_object& g) { model_utils::make_sphere_object(g, 65534, 65534, 1.0f); }},
        {"torus", [](generated_object& g) { model_utils::make_torus_object(g, 2, 1, 65534, 65534); }},
        {"cylinder", [](generated_object& g) { model_utils::make_cylinder_object(g, 1, 1, 65534, 65534); }},
        // The last side is too large; the first five must not stay behind.
        {"box", [](generated_object& g) { model_utils::make_box_object(g, 1, 65534, 65534, 1, 1, 1); }},
        // The grids fit, the corners do not.
        {"bevelled box",
         [](generated_object& g) {
             model_utils::make_bevelled_box_object(g, 65534, 1, 1, 1, 1, 1, 1, 0.1f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        generated_object gen;
        // One face and one vertex are put in beforehand, so that restoring the object can be told
        // apart from merely clearing it. All three corners refer to vertex 0.
        model_utils::add_triangle_face(gen.object, 0, 0, 0);
        gen.object.positions.push_back({});
        EXPECT_THROW(c.build(gen), std::length_error);
        // The counts are those of the seeded face: 1 position, 1 face start, 3 triplets. Normals
        // and texcoords began empty, so anything in them would be left over from the refused
        // shape.
        EXPECT_EQ(gen.object.positions.size(), 1u);
        EXPECT_EQ(gen.object.face_starts.size(), 1u);
        EXPECT_EQ(gen.object.triplets.size(), 3u);
        EXPECT_TRUE(gen.object.normals.empty());
        EXPECT_TRUE(gen.object.texcoords.empty());
    }
}

} // namespace
