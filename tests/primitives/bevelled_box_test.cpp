#include "mesh_checks.h"
#include "models/primitives/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using model_utils::generated_object;
using primitive_checks::area_normal;
using primitive_checks::centroid;
using primitive_checks::expect_near;
using primitive_checks::faces_of;
using primitive_checks::length;
using render::vec3;

// Sizes (2, 2, 2), one segment per axis, n = 2, r = 0.5: the inner box is [-1, 1] on every axis.
generated_object unit_bevelled_box(bool quads = false) {
    generated_object gen;
    gen.use_quads = quads;
    model_utils::make_bevelled_box_object(gen, 2, 2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.5f);
    return gen;
}

vec3 clamp_to_inner_box(const vec3& p) {
    return {std::clamp(p.x, -1.0f, 1.0f), std::clamp(p.y, -1.0f, 1.0f), std::clamp(p.z, -1.0f, 1.0f)};
}

constexpr std::size_t kGridVertices = 6 * 4;
constexpr std::size_t kCornerVertices = 9;
constexpr std::size_t kEdgeVertices = 6;

TEST(BevelledBox, PiecesCountsAndNoNormals) {
    const generated_object gen = unit_bevelled_box();
    const obj_reader::object& obj = gen.object;
    EXPECT_EQ(obj.positions.size(), kGridVertices + 8 * kCornerVertices + 12 * kEdgeVertices);
    EXPECT_EQ(obj.texcoords.size(), obj.positions.size());
    EXPECT_TRUE(obj.normals.empty());
    for (const obj_reader::triplet& t : obj.triplets) {
        EXPECT_EQ(t.normal, -1);
        EXPECT_EQ(t.texcoord, t.position);
    }
    // Six grids of 2 triangles, eight corners of 8, twelve edges of 4.
    const auto faces = faces_of(obj);
    EXPECT_EQ(faces.size(), 6u * 2u + 8u * 8u + 12u * 4u);

    // The grids sit at 1.5 from the centre, in the plain box's order of sides.
    const vec3 grid_centres[6] = {{0, 0, -1.5f}, {0, 0, 1.5f},  {0, -1.5f, 0},
                                  {0, 1.5f, 0},  {-1.5f, 0, 0}, {1.5f, 0, 0}};
    for (std::size_t g = 0; g < 6; ++g) {
        vec3 sum{};
        for (std::size_t i = 0; i < 4; ++i) {
            sum = sum + obj.positions[4 * g + i];
        }
        expect_near(sum * 0.25f, grid_centres[g]);
    }
}

TEST(BevelledBox, EveryVertexLiesOnTheRoundedSurfaceAndFacesPointOut) {
    for (const bool quads : {false, true}) {
        SCOPED_TRACE(quads ? "quads" : "triangles");
        const generated_object gen = unit_bevelled_box(quads);
        const obj_reader::object& obj = gen.object;
        for (const vec3& p : obj.positions) {
            EXPECT_LE(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 1.5f + 1e-6f);
            EXPECT_NEAR(length(p - clamp_to_inner_box(p)), 0.5f, 1e-5f);
        }
        const auto faces = faces_of(obj);
        // Only the six flat grids follow the quad switch.
        ASSERT_EQ(faces.size(), quads ? 6u + 112u : 12u + 112u);
        int degenerate = 0;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            EXPECT_EQ(faces[f].size(), quads && f < 6 ? 4u : 3u) << f;
            const vec3 n = area_normal(obj, faces[f]);
            if (length(n) < 1e-6f) {
                ++degenerate; // the corners' pole rows
                continue;
            }
            const vec3 c = centroid(obj, faces[f]);
            EXPECT_GT(render::dot(n, c - clamp_to_inner_box(c)), 0.0f) << f;
        }
        EXPECT_EQ(degenerate, 8 * 2);
    }
}

TEST(BevelledBox, CornerPatchesTakeTheirOctants) {
    // In the order they are added: the flags and the first vertex (theta0, phi0): the pole
    // c + (0, r, 0) above, a point of the equator c + (r sin phi0, 0, r cos phi0) below.
    struct Corner {
        bool fx, fy, fz;
        vec3 first;
    };
    const Corner corners[8] = {
        {true, true, true, {1, 1.5f, 1}},     {true, true, false, {1, 1.5f, -1}},
        {true, false, true, {1, -1, 1.5f}},   {true, false, false, {1.5f, -1, -1}},
        {false, true, true, {-1, 1.5f, 1}},   {false, true, false, {-1, 1.5f, -1}},
        {false, false, true, {-1.5f, -1, 1}}, {false, false, false, {-1, -1, -1.5f}},
    };
    const generated_object gen = unit_bevelled_box();
    const obj_reader::object& obj = gen.object;
    for (std::size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const Corner& corner = corners[k];
        const vec3 sign{corner.fx ? 1.0f : -1.0f, corner.fy ? 1.0f : -1.0f, corner.fz ? 1.0f : -1.0f};
        const std::size_t first = kGridVertices + k * kCornerVertices;
        for (std::size_t i = first; i < first + kCornerVertices; ++i) {
            const vec3 p = obj.positions[i];
            // Outside the corner of the inner box on each axis's side, within r.
            EXPECT_GE(p.x * sign.x, 1.0f - 1e-6f);
            EXPECT_GE(p.y * sign.y, 1.0f - 1e-6f);
            EXPECT_GE(p.z * sign.z, 1.0f - 1e-6f);
        }
        expect_near(obj.positions[first], corner.first);
    }

    // Corner (1, 1, 1): its last row is the equator c + (r sin phi, 0, r cos phi).
    const std::size_t equator = kGridVertices + 2 * 3;
    const float h = 0.5f * std::sqrt(0.5f);
    expect_near(obj.positions[equator + 0], {1.0f, 1.0f, 1.5f});
    expect_near(obj.positions[equator + 1], {1.0f + h, 1.0f, 1.0f + h});
    expect_near(obj.positions[equator + 2], {1.5f, 1.0f, 1.0f});
    expect_near(obj.texcoords[equator + 1], {0.5f, 1.0f});
}

TEST(BevelledBox, EdgePatchesRunAlongTheirEdges) {
    const int edges[12][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 0, -1}, {-1, 0, 1},
                              {1, 0, -1},  {1, 0, 1},  {0, -1, -1}, {0, -1, 1}, {0, 1, -1},  {0, 1, 1}};
    const generated_object gen = unit_bevelled_box();
    const obj_reader::object& obj = gen.object;
    const std::size_t start = kGridVertices + 8 * kCornerVertices;
    for (std::size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const float d[3] = {static_cast<float>(edges[k][0]), static_cast<float>(edges[k][1]),
                            static_cast<float>(edges[k][2])};
        const std::size_t first = start + k * kEdgeVertices;
        for (std::size_t i = first; i < first + kEdgeVertices; ++i) {
            const float p[3] = {obj.positions[i].x, obj.positions[i].y, obj.positions[i].z};
            for (int axis = 0; axis < 3; ++axis) {
                if (d[axis] == 0.0f) {
                    EXPECT_LE(std::abs(p[axis]), 1.0f + 1e-6f); // along the edge
                } else {
                    EXPECT_GE(p[axis] * d[axis], 1.0f - 1e-6f); // on the edge's side
                }
            }
        }
    }

    // Edge (-1, -1, 0): along z from -1 to 1, u = (0, -1, 0), w = (-1, 0, 0).
    expect_near(obj.positions[start + 0], {-1.0f, -1.5f, -1.0f}); // k = 0, phi = 0: + r u
    expect_near(obj.positions[start + 2], {-1.5f, -1.0f, -1.0f}); // k = 0, phi = pi / 2: + r w
    expect_near(obj.positions[start + 3], {-1.0f, -1.5f, 1.0f});  // k = 1
    expect_near(obj.texcoords[start + 4], {0.5f, 1.0f});
}

TEST(BevelledBox, CountsFollowTheAxisOfEachEdge) {
    // Sizes (2, 4, 6) with segments (1, 2, 3) and n = 3: x edges have 1 segment, y edges 2, z edges 3.
    generated_object gen;
    model_utils::make_bevelled_box_object(gen, 3, 2.0f, 4.0f, 6.0f, 1.9f, 2.5f, 3.0f, 0.25f);
    const std::size_t grids = 2 * (3 * 2) + 2 * (4 * 2) + 2 * (4 * 3); // 52
    const std::size_t corners = 8 * 16;
    const std::size_t edges = 4 * (4 * 4) + 4 * (3 * 4) + 4 * (2 * 4); // z, y, x edges
    EXPECT_EQ(gen.object.positions.size(), grids + corners + edges);
    for (const vec3& p : gen.object.positions) {
        const vec3 inner{std::clamp(p.x, -1.0f, 1.0f), std::clamp(p.y, -2.0f, 2.0f),
                         std::clamp(p.z, -3.0f, 3.0f)};
        EXPECT_NEAR(length(p - inner), 0.25f, 1e-5f);
    }
}

TEST(BevelledBox, EdgePatchRefusesAnAxisTriple) {
    struct Case {
        int dx, dy, dz;
    };
    const Case cases[] = {{0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 1}, {-1, 0, -2}};
    for (const Case& c : cases) {
        generated_object gen;
        model_utils::add_box_edge_patch(gen, c.dx, c.dy, c.dz, 2, 2, 2, 2, 1, 1, 1, 0.5f);
        EXPECT_TRUE(gen.object.positions.empty()) << c.dx << " " << c.dy << " " << c.dz;
        EXPECT_TRUE(gen.object.face_starts.empty());
    }
}

} // namespace
