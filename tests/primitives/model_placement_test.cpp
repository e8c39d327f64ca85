#include "mesh_checks.h"
#include "models/prepare/model_prepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using model_utils::model_properties;
using obj_reader::object;
using obj_reader::triplet;
using primitive_checks::expect_near;
using render::vec3;

constexpr float kQuarterTurn = 1.5707964f;

// Three positions spanning the box (0, 0, 0) to (2, 4, 6); normals of length 2, 1 and 0; a
// triangle, a quad and a pentagon whose corners carry distinct index triples.
object placement_object() {
    object obj;
    obj.positions = {{0, 0, 0}, {0, 1, 0}, {2, 4, 6}};
    obj.normals = {{0, 0, 2}, {1, 0, 0}, {0, 0, 0}};
    obj.texcoords = {{0.25f, 0.5f}};
    obj.triplets = {{0, 0, 0}, {1, -1, 1}, {2, 0, 2},                           // triangle
                    {0, 0, 1}, {1, 0, 0},  {2, -1, 2}, {1, 0, 1},               // quad
                    {0, 0, 0}, {1, 0, 1},  {2, 0, 2},  {0, -1, 1}, {1, -1, 0}}; // pentagon
    obj.face_starts = {0, 3, 7, 12};
    obj.materials = {"m"};
    obj.material_starts = {0, 3};
    return obj;
}

std::vector<triplet> reversed_faces(const object& obj) {
    std::vector<triplet> result = obj.triplets;
    for (std::size_t f = 0; f + 1 < obj.face_starts.size(); ++f) {
        std::reverse(result.begin() + obj.face_starts[f], result.begin() + obj.face_starts[f + 1]);
    }
    return result;
}

TEST(TransformModelVertices, PlacementTable) {
    struct Case {
        const char* name;
        std::function<void(model_properties&)> set;
        std::vector<vec3> positions;
        std::vector<vec3> normals; // the zero normal stays zero in every case
        bool reversed;
    };
    const Case cases[] = {
        {"defaults",
         [](model_properties&) {},
         {{0, 0, 0}, {0, 1, 0}, {2, 4, 6}},
         {{0, 0, 1}, {1, 0, 0}, {}},
         true},
        {"flip x",
         [](model_properties& p) { p.flip_x = true; },
         {{0, 0, 0}, {0, 1, 0}, {-2, 4, 6}},
         {{0, 0, 1}, {-1, 0, 0}, {}},
         false},
        {"flip x and y",
         [](model_properties& p) {
             p.flip_x = true;
             p.flip_y = true;
         },
         {{0, 0, 0}, {0, -1, 0}, {-2, -4, 6}},
         {{0, 0, 1}, {-1, 0, 0}, {}},
         true},
        {"flip x, y and z",
         [](model_properties& p) {
             p.flip_x = true;
             p.flip_y = true;
             p.flip_z = true;
         },
         {{0, 0, 0}, {0, -1, 0}, {-2, -4, -6}},
         {{0, 0, -1}, {-1, 0, 0}, {}},
         false},
        {"invert normals",
         [](model_properties& p) { p.invert_normals = true; },
         {{0, 0, 0}, {0, 1, 0}, {2, 4, 6}},
         {{0, 0, -1}, {-1, 0, 0}, {}},
         false},
        {"invert normals and flip z",
         [](model_properties& p) {
             p.invert_normals = true;
             p.flip_z = true;
         },
         {{0, 0, 0}, {0, 1, 0}, {2, 4, -6}},
         {{0, 0, 1}, {-1, 0, 0}, {}},
         true},
        {"offset and scale",
         [](model_properties& p) {
             p.offset = {10, 0, 0};
             p.scale = 2.0f;
         },
         {{20, 0, 0}, {20, 2, 0}, {24, 8, 12}},
         {{0, 0, 1}, {1, 0, 0}, {}},
         true},
        {"offset turned about z",
         [](model_properties& p) {
             p.offset = {10, 0, 0};
             p.rotation = {0, 0, kQuarterTurn};
         },
         {{0, 10, 0}, {-1, 10, 0}, {-4, 12, 6}},
         {{0, 0, 1}, {0, 1, 0}, {}},
         true},
        {"offset mirrored first",
         [](model_properties& p) {
             p.offset = {10, 0, 0};
             p.flip_x = true;
         },
         {{10, 0, 0}, {10, 1, 0}, {8, 4, 6}},
         {{0, 0, 1}, {-1, 0, 0}, {}},
         false},
        {"x before z",
         [](model_properties& p) {
             p.rotation = {kQuarterTurn, 0, kQuarterTurn};
         },
         {{0, 0, 0}, {0, 0, 1}, {6, 2, 4}},
         {{1, 0, 0}, {0, 1, 0}, {}},
         true},
        {"y alone",
         [](model_properties& p) {
             p.rotation = {0, kQuarterTurn, 0};
         },
         {{0, 0, 0}, {0, 1, 0}, {6, 4, -2}},
         {{1, 0, 0}, {0, 0, -1}, {}},
         true},
        {"centred",
         [](model_properties& p) { p.snap_center = true; },
         {{-1, -2, -3}, {-1, -1, -3}, {1, 2, 3}},
         {{0, 0, 1}, {1, 0, 0}, {}},
         true},
        {"centred after scaling",
         [](model_properties& p) {
             p.snap_center = true;
             p.scale = 2.0f;
         },
         {{-2, -4, -6}, {-2, -2, -6}, {2, 4, 6}},
         {{0, 0, 1}, {1, 0, 0}, {}},
         true},
        {"scale 0",
         [](model_properties& p) { p.scale = 0.0f; },
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {{}, {}, {}},
         true},
        {"negative scale",
         [](model_properties& p) { p.scale = -1.0f; },
         {{0, 0, 0}, {0, -1, 0}, {-2, -4, -6}},
         {{0, 0, -1}, {-1, 0, 0}, {}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_properties props;
        props.smooth_normals = true; // fields outside the placement are not read
        props.use_matrix = true;
        props.matrix(0, 3) = 100.0f;
        props.normalize_to_size = true;
        props.normalize_size = 0.001f;
        props.uv_map_type = 2;
        c.set(props);

        object obj = placement_object();
        const object before = obj;
        model_utils::transform_model_vertices(obj, props);

        ASSERT_EQ(obj.positions.size(), c.positions.size());
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            expect_near(obj.positions[i], c.positions[i]);
        }
        ASSERT_EQ(obj.normals.size(), c.normals.size());
        for (std::size_t i = 0; i < c.normals.size(); ++i) {
            expect_near(obj.normals[i], c.normals[i]);
            EXPECT_FALSE(std::isnan(obj.normals[i].x) || std::isnan(obj.normals[i].y) ||
                         std::isnan(obj.normals[i].z));
        }
        EXPECT_EQ(obj.triplets, c.reversed ? reversed_faces(before) : before.triplets);
        EXPECT_EQ(obj.texcoords, before.texcoords);
        EXPECT_EQ(obj.face_starts, before.face_starts);
        EXPECT_EQ(obj.material_starts, before.material_starts);
        EXPECT_EQ(obj.materials, before.materials);
    }
}

TEST(TransformModelVertices, DefaultsReverseEveryCornerList) {
    object obj = placement_object();
    model_utils::transform_model_vertices(obj, model_properties{});
    // (a, b, c) -> (c, b, a), (a, b, c, d) -> (d, c, b, a), the pentagon's middle corner stays.
    EXPECT_EQ(obj.triplets, (std::vector<triplet>{{2, 0, 2},
                                                  {1, -1, 1},
                                                  {0, 0, 0},
                                                  {1, 0, 1},
                                                  {2, -1, 2},
                                                  {1, 0, 0},
                                                  {0, 0, 1},
                                                  {1, -1, 0},
                                                  {0, -1, 1},
                                                  {2, 0, 2},
                                                  {1, 0, 1},
                                                  {0, 0, 0}}));
}

TEST(TransformModelVertices, NormalsLeaveWithUnitLength) {
    object obj;
    obj.normals = {{3, 4, 0}, {0, 0, 0.001f}, {-7, 1, 2}, {1e-6f, 0, 0}};
    model_properties props;
    props.scale = 3.0f;
    props.rotation = {0.3f, -1.1f, 2.0f};
    props.flip_y = true;
    model_utils::transform_model_vertices(obj, props);
    for (const vec3& n : obj.normals) {
        EXPECT_NEAR(primitive_checks::length(n), 1.0f, 1e-6f);
    }
}

TEST(TransformModelVertices, EmptyAndDamagedObjects) {
    // No positions: centring has no box to use.
    object empty;
    model_properties centred;
    centred.snap_center = true;
    model_utils::transform_model_vertices(empty, centred);
    EXPECT_TRUE(empty.positions.empty());

    // Face starts that leave the corner list: the faces that fit turn, the others stay.
    object damaged;
    damaged.positions = {{0, 0, 0}};
    damaged.triplets = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    damaged.face_starts = {0, 3, 99, -5, 4};
    model_utils::transform_model_vertices(damaged, model_properties{});
    EXPECT_EQ(damaged.triplets, (std::vector<triplet>{{2, 2, 2}, {1, 1, 1}, {0, 0, 0}, {3, 3, 3}}));
}

} // namespace
