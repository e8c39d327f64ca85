#include "mesh_checks.h"
#include "models/prepare/primitive_object.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "tests/support/sim_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using model_utils::generated_object;
using primitive_checks::expect_near;
using primitive_checks::faces_of;
using render::vec3;

struct Primitive {
    int type = 1;
    vec3 size{1, 1, 1};
    vec3 segments{5, 5, 5};
    float bevel = 0.0f;
    float bevel_segments = 2.0f;
};

class PrimitiveRecord {
public:
    explicit PrimitiveRecord(const Primitive& p) {
        data.primitiveType = pool.Popup(p.type);
        data.primitiveSizeX = pool.Number(p.size.x);
        data.primitiveSizeY = pool.Number(p.size.y);
        data.primitiveSizeZ = pool.Number(p.size.z);
        data.primitiveSegmentsX = pool.Number(p.segments.x);
        data.primitiveSegmentsY = pool.Number(p.segments.y);
        data.primitiveSegmentsZ = pool.Number(p.segments.z);
        data.primitiveBevelSize = pool.Number(p.bevel);
        data.primitiveBevelSegments = pool.Number(p.bevel_segments);
    }

    test_support::SimParamPool pool;
    SimModelData data;
};

TEST(BuildPrimitiveObject, TypesPickTheirGenerators) {
    struct Case {
        const char* name;
        Primitive primitive;
        std::size_t vertices;
        std::int32_t faces;
        bool normals;
    };
    const Case cases[] = {
        {"box", {1, {1, 1, 1}, {5, 5, 5}, 0.0f}, 216, 300, true},
        {"box below the bevel", {1, {1, 1, 1}, {5, 5, 5}, 0.0099f}, 216, 300, true},
        // Grids 216, corners 8 x 9, edges 12 x 6 x 3; triangles 300 + 8 x 8 + 12 x 20.
        {"bevelled box", {1, {1, 1, 1}, {5, 5, 5}, 0.01f}, 504, 604, false},
        {"sphere", {2, {1, 1, 1}, {5, 5, 5}}, 36, 50, true},
        {"plane", {3, {4, 6, 1}, {2, 3, 7}}, 12, 12, true},
        {"plane, counts truncated", {3, {4, 6, 1}, {2.9f, 3.99f, 7}}, 12, 12, true},
        {"torus", {4, {2, 0.5f, 1}, {5, 5, 5}}, 36, 60, true},
        {"cylinder", {5, {1, 2, 1}, {5, 5, 5}}, 36 + 14, 60 + 10, true},
        {"type 0", {0}, 0, 0, true},
        {"type 6", {6}, 0, 0, true},
        {"type -1", {-1}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrimitiveRecord record(c.primitive);
        generated_object gen;
        model_utils::build_primitive_object(gen, record.data, 0.0f);
        const obj_reader::object& obj = gen.object;
        EXPECT_EQ(obj.positions.size(), c.vertices);
        EXPECT_EQ(obj.normals.size(), c.normals ? c.vertices : 0u);
        // Closed in every case.
        EXPECT_EQ(obj.face_count(), c.faces);
        EXPECT_EQ(obj.material_starts, (std::vector<std::int32_t>{0, c.faces}));
        EXPECT_EQ(obj.materials, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(obj.mtllibs, std::vector<std::string>{"B"});
        EXPECT_EQ(obj.face_starts.back(), static_cast<std::int32_t>(obj.triplets.size()));
        EXPECT_EQ(obj.texcoords.size(), c.vertices == 0 ? 3u : c.vertices);
    }
}

TEST(BuildPrimitiveObject, PlaneIsTheFirstBoxSideAtZeroFacingDown) {
    for (const bool quads : {false, true}) {
        SCOPED_TRACE(quads ? "quads" : "triangles");
        PrimitiveRecord record({3, {4, 6, 9}, {2, 3, 9}});
        generated_object gen;
        gen.use_quads = quads;
        model_utils::build_primitive_object(gen, record.data, 0.0f);
        const obj_reader::object& obj = gen.object;
        ASSERT_EQ(obj.positions.size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            const vec3 p = obj.positions[i];
            EXPECT_LE(std::abs(p.x), 2.0f + 1e-6f);
            EXPECT_LE(std::abs(p.y), 3.0f + 1e-6f);
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_EQ(obj.normals[i], (vec3{0, 0, -1}));
        }
        // u runs along -y over 6 units in 3 cells, v along -x over 4 units in 2 cells.
        expect_near(obj.positions[0], {2, 3, 0});
        expect_near(obj.positions[1], {0, 3, 0});
        expect_near(obj.positions[3], {2, 1, 0});
        expect_near(obj.positions[11], {-2, -3, 0});
        const auto faces = faces_of(obj);
        ASSERT_EQ(faces.size(), quads ? 6u : 12u);
        for (const auto& face : faces) {
            EXPECT_EQ(face.size(), quads ? 4u : 3u);
            EXPECT_LT(primitive_checks::area_normal(obj, face).z, 0.0f);
        }
    }
}

TEST(BuildPrimitiveObject, TypeAtTimeZeroTheRestAtTheTimeAsked) {
    test_support::SimParamPool pool;
    SimModelData data;
    // A plane at time 0, a sphere later; sizes and counts grow with time.
    data.primitiveType =
        pool.Timed([](ExternalParam& p, float t) { p.popup = t == 0.0f ? 3 : 2; }, kExternalPopup);
    data.primitiveSizeX = pool.NumberOverTime([](float t) { return 4.0f * t; });
    data.primitiveSizeY = pool.NumberOverTime([](float t) { return 6.0f * t; });
    data.primitiveSizeZ = pool.Number(1.0f);
    data.primitiveSegmentsX = pool.NumberOverTime([](float t) { return 2.0f * t; });
    data.primitiveSegmentsY = pool.NumberOverTime([](float t) { return 3.0f * t; });
    data.primitiveSegmentsZ = pool.Number(1.0f);

    generated_object gen;
    model_utils::build_primitive_object(gen, data, 1.0f);
    ASSERT_EQ(gen.object.positions.size(), 12u); // the plane, 2 x 3 cells
    expect_near(gen.object.positions[0], {2, 3, 0});
    expect_near(gen.object.positions[11], {-2, -3, 0});
}

TEST(BuildPrimitiveObject, BevelSizeAndSegmentsAreReadAtTheTime) {
    test_support::SimParamPool pool;
    PrimitiveRecord record({1, {2, 2, 2}, {1, 1, 1}});
    record.data.primitiveBevelSize = pool.NumberOverTime([](float t) { return t > 0.5f ? 0.5f : 0.0f; });
    record.data.primitiveBevelSegments = pool.NumberOverTime([](float t) { return 1.0f + t; });

    generated_object plain;
    model_utils::build_primitive_object(plain, record.data, 0.0f);
    EXPECT_EQ(plain.object.positions.size(), 24u);

    generated_object rounded;
    model_utils::build_primitive_object(rounded, record.data, 1.0f);
    // n = 2: grids 24, corners 8 x 9, edges 12 x 6; all within the outer size 2 + 2 x 0.5.
    EXPECT_EQ(rounded.object.positions.size(), 24u + 72u + 72u);
    for (const vec3& p : rounded.object.positions) {
        EXPECT_LE(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 1.5f + 1e-6f);
    }
}

TEST(BuildPrimitiveObject, RecordWithoutParametersGivesAnEmptyClosedObject) {
    SimModelData data;
    generated_object gen;
    model_utils::build_primitive_object(gen, data, 0.0f);
    EXPECT_TRUE(gen.object.positions.empty());
    EXPECT_EQ(gen.object.face_starts, std::vector<std::int32_t>{0});
    EXPECT_EQ(gen.object.material_starts, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(gen.object.texcoords.size(), 3u);
}

} // namespace
