// The "Object" samplers on small hand-made scenes: vertices, face centres, volume and surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/scene/simple_scene.h"
#include "tests/emission/reference_stream.h"
#include "tests/support/sim_params.h"

namespace {

using render::vec3;

particle_info seeded(std::uint32_t state) {
    particle_info p;
    p.random_state = state;
    return p;
}

void expect_near(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const float kQuarter = 90.0f * kDegreesToRadians;

struct ModelSamplers : ::testing::Test {
    test_support::SimParamPool pool;
    SimEmitterData record;
    emitter_generator generator;
    std::vector<particle_info> no_sources;

    ModelSamplers() {
        generator.emitter = &record;
        generator.kind = kEmitterObject;
        record.modelSize = pool.Number(200.0f); // doubles every offset
        generator.scene = particles::MakeSimpleSceneBox(1, 2, 3);
        generator.scene.loaded = true;
    }

    vec3 sample(particle_info& p, std::int32_t index = 0) {
        return sample_emitter_shape(generator, p, index, no_sources, 0, 0, {});
    }
};

TEST_F(ModelSamplers, VerticesArePickedByDrawOrByIndexTurnedAndScaled) {
    generator.model_emit_type = 2;
    auto& scene = generator.scene;
    for (const vec3& v : scene.vertices)
        scene.vertex_normals.push_back(v * 0.5f);

    // "Default" and "Randomize": floor(h(s) x 8) after one draw.
    for (std::int32_t emitting : {kEmittingDefault, kEmittingRandomize}) {
        generator.emitting = emitting;
        for (std::uint32_t seed : {1u, 2024u, 80000u}) {
            reference_stream ref{seed};
            const auto i = static_cast<std::size_t>(ref.h() * 8.0f);
            particle_info p = seeded(seed);
            expect_near(sample(p, 5), scene.vertices[i] * 2.0f);
            EXPECT_EQ(p.normal, scene.vertices[i] * 0.5f);
            EXPECT_EQ(p.random_state, ref.state);
        }
    }

    // "Once" and "Sequence": the index, no draw; the emitter angles turn the point and the normal.
    generator.emitting = kEmittingSequence;
    generator.angles = {0, 0, kQuarter};
    particle_info p = seeded(9);
    expect_near(sample(p, 6), {-4, 2, 6}); // (1, 2, 3) turned to (-2, 1, 3), doubled
    expect_near(p.normal, {-1, 0.5f, 1.5f});
    EXPECT_EQ(p.random_state, 9u);

    // An index past the vertices places nothing.
    particle_info past = seeded(9);
    EXPECT_EQ(sample(past, 8), (vec3{0, 0, 0}));
    EXPECT_EQ(past.normal, (vec3{0, 0, 0}));

    // Fewer normals than vertices: the last normal serves the rest.
    scene.vertex_normals.resize(2);
    generator.angles = {};
    particle_info few = seeded(9);
    sample(few, 6);
    EXPECT_EQ(few.normal, scene.vertex_normals[1]);
}

TEST_F(ModelSamplers, FacesGiveTheirCentreIndexTextureAndFirstCornerNormal) {
    generator.model_emit_type = 4;
    generator.emitting = kEmittingOnce;
    auto& scene = generator.scene;
    // Centres of the faces z = -3, z = 3, y = -2, y = 2.
    scene.sample_points = {{0, 0, -3}, {0, 0, 3}, {0, -2, 0}, {0, 2, 0}};
    scene.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}};
    scene.texcoords = {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}};
    for (std::size_t f = 0; f < scene.faces.size(); ++f)
        scene.faces[f].normals.assign(4, static_cast<std::int32_t>(f + 1));
    scene.faces[1].texcoords = {3, 1, 1, 1};
    scene.faces[2].texcoords = {0, 0, 0, 0}; // no entry: the first texture coordinate

    struct row {
        std::int32_t index;
        vec3 offset;
        vec3 normal;
        float u;
        float v;
    };
    generator.angles = {kQuarter, 0, 0}; // about X: y to z
    const row rows[] = {
        {0, {0, 6, 0}, {0, 1, 0}, -1.0f, 0.0f},  // no texture indices on the face
        {1, {0, -6, 0}, {0, -1, 0}, 0.5f, 0.6f}, // texture index 3
        {2, {0, 0, -4}, {0, 0, -1}, 0.1f, 0.2f},
        {3, {0, 0, 4}, {0, 0, 1}, -1.0f, 0.0f},
    };
    for (const row& r : rows) {
        particle_info p = seeded(4);
        expect_near(sample(p, r.index), r.offset);
        EXPECT_EQ(p.layer_set_index, r.index);
        expect_near(p.normal, r.normal);
        EXPECT_FLOAT_EQ(p.phase.x, r.u) << r.index;
        EXPECT_FLOAT_EQ(p.phase.y, r.v) << r.index;
    }

    // Default emitting draws the face.
    generator.emitting = kEmittingDefault;
    generator.angles = {};
    reference_stream ref{4};
    const auto face = static_cast<std::int32_t>(ref.h() * 4.0f);
    particle_info drawn = seeded(4);
    sample(drawn, 0);
    EXPECT_EQ(drawn.layer_set_index, face);
}

TEST_F(ModelSamplers, VolumeTriesThreeTimesInsideTheModel) {
    generator.model_emit_type = 3;
    auto& scene = generator.scene;
    scene.triangulate();
    scene.bbox_min = {-2, -4, -6}; // twice the box: inside with a chance of 1/8
    scene.bbox_max = {2, 4, 6};
    scene.bbox_valid = true;

    int born = 0;
    int lost = 0;
    for (std::uint32_t seed = 1; seed < 300; ++seed) {
        reference_stream ref{seed * 48271u};
        vec3 expected;
        int draws_taken = 0;
        bool inside = false;
        for (int attempt = 0; attempt < 3 && !inside; ++attempt) {
            expected = {-2 + 4 * ref.h(), -4 + 8 * ref.h(), -6 + 12 * ref.h()};
            draws_taken += 3;
            inside = std::fabs(expected.x) < 1 && std::fabs(expected.y) < 2 && std::fabs(expected.z) < 3;
        }
        generator.skip = 0;
        particle_info p = seeded(seed * 48271u);
        const vec3 o = sample(p);
        EXPECT_EQ(p.random_state, ref.state) << draws_taken << " draws";
        if (inside) {
            EXPECT_EQ(generator.skip, 0);
            expect_near(o, expected * 2.0f);
            ++born;
        } else {
            EXPECT_EQ(generator.skip, 1);
            EXPECT_EQ(o, (vec3{0, 0, 0}));
            ++lost;
        }
    }
    EXPECT_GT(born, 60);
    EXPECT_GT(lost, 60);

    // A model that is not closed (the bottom face only) loses every particle after three tries.
    scene.faces.resize(1);
    scene.triangles.clear();
    scene.triangulate();
    scene.bbox_min = {-1, -2, -3};
    scene.bbox_max = {1, 2, 3};
    generator.skip = 0;
    particle_info open = seeded(3);
    sample(open);
    EXPECT_EQ(generator.skip, 1);
}

struct SurfaceSampler : ModelSamplers {
    SurfaceSampler() {
        generator.model_emit_type = 5;
        // The unit square in the XY plane as two triangles; texture coordinates equal to x and y.
        particles::simple_scene scene;
        scene.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        scene.texcoords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        scene.normals = {{0, 0, 1}, {0, 0, 2}};
        particles::simple_scene::triangle a;
        a.vertices = {1, 2, 3};
        a.normals = {1, 1, 2};
        a.texcoords = {1, 2, 3};
        particles::simple_scene::triangle b;
        b.vertices = {1, 3, 4};
        b.normals = {2, 1, 1};
        b.texcoords = {1, 3, 4};
        scene.triangles = {a, b};
        scene.loaded = true;
        generator.scene = std::move(scene);
    }
};

TEST_F(SurfaceSampler, PointsLieOnTheirTriangleWithBlendedNormalAndTexture) {
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        reference_stream ref{seed * 7777u};
        const auto triangle = static_cast<std::size_t>(ref.h() * 2.0f);
        float a = ref.h();
        float b = ref.h();
        if (a + b > 1.0f) {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        // Triangle 0 spans (0,0) (1,0) (1,1); triangle 1 spans (0,0) (1,1) (0,1).
        const vec3 point = triangle == 0 ? vec3{a + b, b, 0} : vec3{a, a + b, 0};
        particle_info p = seeded(seed * 7777u);
        const vec3 o = sample(p);
        EXPECT_EQ(p.random_state, ref.state);
        expect_near(o, point * 2.0f, 1e-5f);
        // The texture follows the point exactly when the weights are right.
        EXPECT_NEAR(p.phase.x, point.x, 1e-5f);
        EXPECT_NEAR(p.phase.y, point.y, 1e-5f);
        expect_near(p.normal, {0, 0, 1}, 1e-6f);
    }
}

TEST_F(SurfaceSampler, UniformDensityPicksByTheAreaTable) {
    generator.surface_density = 2;
    generator.scene.area_table = {0.9f, 1.0f};
    generator.scene.normals.clear(); // the path phase keeps the triangle index
    for (std::uint32_t seed = 1; seed < 100; ++seed) {
        reference_stream ref{seed * 31u};
        const float u = ref.h();
        particle_info p = seeded(seed * 31u);
        sample(p);
        EXPECT_EQ(p.phase.x, u < 0.9f ? 0.0f : 1.0f) << u;
        EXPECT_EQ(p.normal, (vec3{0, 0, 0}));
    }
}

TEST_F(SurfaceSampler, NormalsAreBlendedByTheBarycentricWeightsAndNormalised) {
    // Corner normals that differ: (1, 0, 0) at the first corner, (0, 1, 0) at the other two.
    generator.scene.normals = {{1, 0, 0}, {0, 1, 0}};
    generator.scene.triangles[0].normals = {1, 2, 2};
    generator.scene.triangles[1].normals = {1, 2, 2};
    for (std::uint32_t seed = 1; seed < 100; ++seed) {
        particle_info p = seeded(seed * 17u);
        const vec3 o = sample(p) * 0.5f;
        // The weight of the first corner (0, 0) is 1 - max(x, y) on both triangles.
        const float w0 = 1.0f - std::max(o.x, o.y);
        const vec3 blended{w0, 1.0f - w0, 0};
        const float length = std::sqrt(render::dot(blended, blended));
        expect_near(p.normal, blended * (1.0f / length), 1e-4f);
    }
}

TEST_F(ModelSamplers, WithoutAModelNothingIsPlaced) {
    generator.emitting = kEmittingDefault;
    for (std::int32_t type : {1, 2, 3, 4, 5, 6}) {
        generator.model_emit_type = type;
        generator.scene.loaded = false;
        particle_info p = seeded(12);
        EXPECT_EQ(sample(p, 0), (vec3{0, 0, 0}));
        EXPECT_EQ(p.random_state, 12u);
    }
    // A loaded scene without triangles has no surface.
    generator.scene.loaded = true;
    generator.model_emit_type = 5;
    particle_info p = seeded(12);
    EXPECT_EQ(sample(p, 0), (vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(p.phase.x, -1.0f);
}

TEST_F(ModelSamplers, EmitTypeFallsBackToTheEmitterValueBeforeTheSetUpStoresIt) {
    generator.model_emit_type = 0;
    record.modelEmitType = pool.Popup(2);
    generator.emitting = kEmittingSequence;
    particle_info p = seeded(12);
    expect_near(sample(p, 1), {2, -4, -6});
}

} // namespace
