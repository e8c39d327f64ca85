#include "models/mesh/smooth_mesh.h"
#include "models/mesh/spatial_sort.h"
#include "models/obj/obj_reader.h"
#include "obj_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using obj_reader::mesh;
using render::vec3;

const char* const cube_text = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 0 0 2\nv 2 0 2\nv 2 2 2\nv 0 2 2\n"
                              "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The cube as 12 triangles with flat face normals.
mesh cube() {
    const std::string text = cube_text;
    obj_reader::object obj = obj_reader::decode_obj(text.data(), text.data() + text.size());
    return mesh(obj, 0, obj.face_count(), true);
}

vec3 unit(const vec3& v) {
    return v * (1.0f / std::sqrt(render::dot(v, v)));
}

void expect_near(const vec3& a, const vec3& b, float tolerance = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SpatialSort, FindNearIsStrictAndOrderedByProjection) {
    const std::vector<vec3> points = {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.25f}, {3, 3, 3}};
    model_utils::SpatialSort sort;
    sort.append_points(points.data(), 2, sizeof(vec3), false);
    sort.append_points(points.data() + 2, 3, sizeof(vec3), true);
    std::vector<std::uint32_t> out = {99};
    sort.find_near({0, 0, 0}, 1.0f, out);
    // (1, 0, 0) lies exactly at the radius and is left out.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 3, 2}));
    sort.find_near({10, 10, 10}, 1.0f, out);
    EXPECT_TRUE(out.empty());
}

TEST(SpatialSort, UniquePositions) {
    const std::vector<vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0.00001f, 0}, {0, 1, 0}};
    model_utils::SpatialSort sort;
    sort.append_points(points.data(), points.size(), sizeof(vec3), true);
    std::vector<std::uint32_t> map;
    EXPECT_EQ(sort.map_unique_positions(map, 0.001f), 3u);
    ASSERT_EQ(map.size(), 5u);
    EXPECT_EQ(map[0], map[2]);
    EXPECT_EQ(map[1], map[3]);
    EXPECT_NE(map[0], map[1]);
    EXPECT_NE(map[4], map[0]);
    EXPECT_NE(map[4], map[1]);
}

TEST(SmoothMesh, WideAngleSumsEveryNormalAtACorner) {
    mesh m = cube();
    const mesh before = m;
    const mesh copy = model_utils::smooth_mesh_a(m, 3.1f);
    ASSERT_EQ(m.vertices.size(), 36u);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        vec3 sum{};
        for (const auto& v : before.vertices) {
            if (v.position == m.vertices[i].position) {
                sum = sum + v.normal;
            }
        }
        expect_near(m.vertices[i].normal, unit(sum));
        EXPECT_EQ(copy.vertices[i].normal, m.vertices[i].normal);
    }
    // At (0, 0, 0) both triangles of the bottom (z = 0) and front (y = 0) faces touch the corner,
    // one of the left (x = 0) face; the face normals of this winding point inwards.
    EXPECT_EQ(m.vertices[0].position, (vec3{0, 0, 0}));
    expect_near(m.vertices[0].normal, {1.0f / 3, 2.0f / 3, 2.0f / 3});
    EXPECT_TRUE(copy.mesh_flag);
}

TEST(SmoothMesh, NarrowAngleKeepsFlatFaces) {
    mesh m = cube();
    const mesh before = m;
    model_utils::smooth_mesh_a(m, 0.5f);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        expect_near(m.vertices[i].normal, before.vertices[i].normal);
    }
}

TEST(SmoothMesh, UnnormalisedNormalsAreComparedByDirection) {
    // Two corners at one place: normals (0, 0, 5) and (0, 3, 3) are 45 degrees apart.
    mesh m(false);
    m.vertices.resize(2);
    m.vertices[0].normal = {0, 0, 5};
    m.vertices[1].normal = {0, 3, 3};
    mesh wide = m;
    model_utils::smooth_mesh_a(wide, 0.8f); // 45.8 degrees
    expect_near(wide.vertices[0].normal, unit({0, 3, 8}));
    expect_near(wide.vertices[1].normal, unit({0, 3, 8}));
    model_utils::smooth_mesh_a(m, 0.7f); // 40.1 degrees
    expect_near(m.vertices[0].normal, {0, 0, 1});
    expect_near(m.vertices[1].normal, unit({0, 1, 1}));
}

TEST(SmoothMesh, DegenerateTrianglesGiveNonFiniteNormals) {
    const std::string text = "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n";
    obj_reader::object obj = obj_reader::decode_obj(text.data(), text.data() + text.size());
    mesh m(obj, 0, 1, false);
    model_utils::smooth_mesh_a(m, 3.1f);
    for (const auto& v : m.vertices) {
        EXPECT_FALSE(std::isfinite(v.normal.x));
    }

    // Beside a sound corner, an undefined normal is left out of the sum.
    mesh mixed(false);
    mixed.vertices.resize(2);
    mixed.vertices[0].normal = {NAN, NAN, NAN};
    mixed.vertices[1].normal = {0, 2, 0};
    model_utils::smooth_mesh_a(mixed, 3.1f);
    expect_near(mixed.vertices[0].normal, {0, 1, 0});
    expect_near(mixed.vertices[1].normal, {0, 1, 0});
}

// Each corner's sum taken straight from the definition, one neighbourhood per corner.
std::vector<vec3> smoothed_one_by_one(const mesh& m, float angle) {
    model_utils::SpatialSort sort;
    sort.append_points(&m.vertices[0].position, m.vertices.size(), sizeof(mesh::vertex), true);
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    std::vector<vec3> out(m.vertices.size());
    std::vector<std::uint32_t> near;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const vec3 ni = m.vertices[i].normal;
        const float length_i = std::sqrt(render::dot(ni, ni));
        sort.find_near(m.vertices[i].position, 0.01f, near);
        vec3 sum{};
        for (const std::uint32_t j : near) {
            const vec3 nj = m.vertices[j].normal;
            if (j == i || render::dot(ni, nj) >= c * length_i * std::sqrt(render::dot(nj, nj))) {
                sum = sum + nj;
            }
        }
        out[i] = sum * (1.0f / std::sqrt(render::dot(sum, sum)));
    }
    return out;
}

bool same_bits(const vec3& a, const vec3& b) {
    return std::memcmp(&a, &b, sizeof(vec3)) == 0;
}

// `triangles` triangles whose corners are taken from `points`; every corner gets the normal of the
// triangle's corner pattern, scaled by a length that changes along the triangles.
mesh triangles_on(const std::vector<vec3>& points, std::size_t triangles, bool varied_lengths) {
    mesh m(false);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::size_t a = t % points.size(), b = (t / points.size() + a + 1) % points.size();
        const std::size_t c = (a + b + 1 + t / 7) % points.size();
        for (const std::size_t k : {a, b, c}) {
            mesh::vertex v{};
            v.position = points[k];
            const float scale = varied_lengths ? 0.5f + float(t % 5) * 0.37f : 1.0f;
            v.normal = render::vec3{float(int(a) - 1), float(int(b) - 2), float(int(c) + 1)} * scale;
            m.vertices.push_back(v);
        }
    }
    return m;
}

TEST(SmoothMesh, CornersAtOnePlaceAreSmoothedOncePerPositionAndNormal) {
    const std::vector<vec3> four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Near but not coincident positions, -0 beside 0, and a position that is not finite.
    const std::vector<vec3> mixed = {{0, 0, 0}, {-0.0f, 0, 0}, {0.004f, 0, 0}, {1, 1, 1}, {INFINITY, 0, 0}};
    mesh fan = triangles_on({{0, 0, 0}}, 40, false);
    for (std::size_t i = 0; i < fan.vertices.size(); ++i) {
        const float a = float(i) * 0.05f;
        fan.vertices[i].normal = {std::cos(a), std::sin(a), 0.3f};
    }
    mesh undefined = triangles_on(four, 30, false);
    undefined.vertices[4].normal = {NAN, NAN, NAN};
    undefined.vertices[9].normal = {NAN, NAN, NAN};
    struct Case {
        const char* name;
        mesh m;
        float angle;
    };
    const Case cases[] = {
        {"four points", triangles_on(four, 200, false), 1.0f},
        {"four points, lengths vary", triangles_on(four, 200, true), 0.6f},
        // cos(0) is 1: a corner may fail the test against a copy of its own normal.
        {"angle zero", triangles_on(four, 200, true), 0.0f},
        {"near positions", triangles_on(mixed, 120, true), 1.2f},
        {"fan of normals", fan, 0.3f},
        {"undefined normals", undefined, 0.8f},
        {"cube", cube(), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<vec3> expected = smoothed_one_by_one(c.m, c.angle);
        mesh m = c.m;
        model_utils::smooth_mesh_a(m, c.angle);
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(same_bits(m.vertices[i].normal, expected[i]) ||
                        (std::isnan(m.vertices[i].normal.x) && std::isnan(expected[i].x)));
        }
    }
}

TEST(SmoothMesh, WorkGrowsWithTheCornersNotTheirSquare) {
    // 600 triangles on the four faces of a tetrahedron: 1800 corners, 450 at each point, carrying
    // the normals of the three faces there.
    const vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh tetrahedra(false);
    for (int t = 0; t < 600; ++t) {
        const int skipped = t % 4;
        vec3 corners[3];
        for (int k = 0, n = 0; k < 4; ++k)
            if (k != skipped)
                corners[n++] = p[k];
        const vec3 u = corners[1] - corners[0], v = corners[2] - corners[0];
        const vec3 normal{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        for (const vec3& corner : corners)
            tetrahedra.vertices.push_back(mesh::vertex{corner, normal, {}});
    }
    for (const float angle : {0.0f, 1.0f, 3.1f}) {
        SCOPED_TRACE(angle);
        mesh m = tetrahedra;
        std::size_t visits = 0;
        model_utils::smooth_mesh_a(m, angle, &visits);
        // One walk per corner over its neighbours would be about 1800 * 450.
        EXPECT_LE(visits, 16 * m.vertices.size());
    }
}

TEST(SmoothMesh, GroupedVariantSharesOneNormalPerPosition) {
    mesh m = cube();
    const mesh before = m;
    model_utils::smooth_mesh(m, 0.5f, 0.001f);
    // Every corner of a group takes the normal of the group's first corner, whose own face is
    // the only one within the angle.
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        std::size_t first = 0;
        while (!(before.vertices[first].position == m.vertices[i].position)) {
            ++first;
        }
        expect_near(m.vertices[i].normal, before.vertices[first].normal);
    }
}

TEST(SmoothMesh, ModelSharesItsSmoothedMeshes) {
    const std::string text = cube_text;
    obj_reader::object obj = obj_reader::decode_obj(text.data(), text.data() + text.size());
    obj_reader::model model(obj, true);
    const obj_reader::model smoothed = model_utils::smooth_model(model, 3.1f, 0.0f);
    ASSERT_EQ(smoothed.meshes.size(), 1u);
    EXPECT_EQ(smoothed.meshes[0].get(), model.meshes[0].get());
    expect_near(smoothed.meshes[0]->vertices[0].normal, {1.0f / 3, 2.0f / 3, 2.0f / 3});
}

TEST(SmoothMesh, CloseAndEpsilon) {
    mesh m = cube();
    std::vector<std::uint32_t> out = {7};
    model_utils::find_close_positions(m, {2, 2, 2}, 0.0f, out);
    ASSERT_FALSE(out.empty());
    for (const std::uint32_t i : out) {
        EXPECT_EQ(m.vertices[i].position, (vec3{2, 2, 2}));
    }
    std::size_t count = 0;
    for (const auto& v : m.vertices) {
        count += v.position == vec3{2, 2, 2} ? 1 : 0;
    }
    EXPECT_EQ(out.size(), count);
    model_utils::find_close_positions(m, {2, 2, 1}, 1.0f, out); // squared distance 1 counts
    EXPECT_EQ(out.size(), 2 * count);

    model_utils::aiMesh a;
    a.points = {{0, 0, 0}, {3, 0, 0}};
    model_utils::aiMesh b;
    b.points = {{0, 4, 0}};
    const model_utils::aiMesh meshes[] = {a, b};
    EXPECT_EQ(model_utils::ComputePositionEpsilon(meshes, 2), 0.01f);
    EXPECT_FLOAT_EQ(model_utils::ComputePositionEpsilon(meshes, 2, true), 0.0005f);
}

} // namespace
