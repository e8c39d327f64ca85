// The Turbulence node's manipulator, built from a Turbulence record by the list builder. Most cases
// replace the noise by a stub that returns a fixed value per channel, so that the displacement,
// size, colour, opacity and rotation rules can be checked against values worked out by hand; the
// particle's random stream is followed by a separate copy of the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/turbulence.h"
#include "simulation/noise/quorvale_noise.h"
#include "tests/support/sim_params.h"

namespace {

using namespace particles;

constexpr double kPi = 3.14159265358979323846;

// The particle's stream, apart from the code under test: the next state and its value in [-1, 1).
struct Stream {
    std::uint64_t state;
    double Next() {
        state = state * 16807u % 2147483647u;
        return static_cast<double>(state - 1) / 2147483648.0 * 2.0 - 1.0;
    }
};

std::uint32_t StateAfterOneDraw(std::uint32_t seed) {
    return static_cast<std::uint32_t>(std::uint64_t{seed} * 16807u % 2147483647u);
}

// A noise that returns a fixed value per channel. With the manipulator's inverse scale and noise
// offset at 0 the x coordinate is the channel's offset (0, 1.242, 2.983, 4.523, 34.3423).
struct StubNoise {
    static inline float values[5] = {};
    static inline std::vector<std::vector<float>> calls;
    static float Noise(float octaves, float persistence, float scale, float x, float y, float z, float t) {
        calls.push_back({octaves, persistence, scale, x, y, z, t});
        static constexpr float offsets[5] = {0.0f, 1.242f, 2.983f, 4.523f, 34.3423f};
        for (int i = 0; i < 5; ++i)
            if (std::fabs(x - offsets[i]) < 1e-3f)
                return values[i];
        ADD_FAILURE() << "noise sampled off the channel offsets at x = " << x;
        return 0.0f;
    }
    static void Set(float n1, float n2, float n3, float n4 = 0.0f, float n5 = 0.0f) {
        values[0] = n1;
        values[1] = n2;
        values[2] = n3;
        values[3] = n4;
        values[4] = n5;
        calls.clear();
    }
};

// A Turbulence record; every parameter not set stays without one (reads 0).
struct TurbulenceNode {
    TurbulenceNode() {
        record.active = 1;
        record.subKind = kSubKindTurbulence;
    }

    // "Turbulence Over Life (Percent)", linear through the points.
    void OverLife(std::vector<GR_PointTemplate<float>> points) {
        LineGraphValue value;
        value.mode = 0;
        value.points = std::move(points);
        const std::vector<unsigned char> payload = LineGraphPayload(value);
        graph = std::make_unique<ExternalParam>(nullptr, 31);
        graph->kind = kExternalArb;
        graph->cache.varies = 0;
        graph->arb.resize(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(graph->arb.data(), 0, ++graph_uid, payload.data(), payload.size());
        record.turbulenceOverLife.param = graph.get();
    }
    void Popups(int type, int axis, int affect, int properties) {
        record.turbulenceType = pool.Popup(type);
        record.turbulenceAxisChoice = pool.Popup(axis);
        record.turbulenceAffect = pool.Popup(affect);
        record.turbulenceApplyType = pool.Popup(properties);
    }
    void Origin(float x, float y, float z) {
        record.turbulenceOriginXY = pool.Point(x, y);
        record.turbulenceOriginZ = pool.Number(z);
    }

    // The manipulator the list builder makes at `time`.
    std::shared_ptr<turbulence_manipulator> Build(float time = 0.0f) {
        manipulator_list list;
        make_manipulators(list, {&record}, render, nullptr, nullptr, nullptr, time);
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<turbulence_manipulator>(list[0]);
    }
    // As Build, with the stub noise sampled at the channel offsets.
    std::shared_ptr<turbulence_manipulator> BuildStubbed(float time = 0.0f) {
        auto m = Build(time);
        if (m) {
            m->noise = &StubNoise::Noise;
            m->inverse_scale = 0.0f;
            m->noise_offset = {};
        }
        return m;
    }

    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
    std::unique_ptr<ExternalParam> graph;
    std::uint64_t graph_uid = 300;
};

particle_info Particle(float x, float y, float z, std::uint32_t seed = 12345, std::int32_t shape = 0) {
    particle_info p;
    p.random_state = seed;
    p.position = {x, y, z};
    p.size = 2.0f;
    p.colour = {0.8f, 0.5f, 0.95f, 0.0f};
    p.shape_kind = shape;
    p.age = 0.5;
    p.life = 1.0;
    return p;
}

void ExpectPosition(const particle_info& p, double x, double y, double z, double tolerance = 1e-4) {
    EXPECT_NEAR(p.position.x, x, tolerance);
    EXPECT_NEAR(p.position.y, y, tolerance);
    EXPECT_NEAR(p.position.z, z, tolerance);
}

// ---- Parameters ----

TEST(TurbulenceParameters, ReadOnceAtTheBuildTimeWithTheirConversions) {
    TurbulenceNode node;
    node.Popups(4, 2, 2, 1);
    node.Origin(1.0f, 2.0f, 3.0f);
    node.record.turbulenceRandomize = node.pool.Number(25.0f);
    node.record.turbulencePosition = node.pool.NumberOverTime([](float t) { return 10.0f * t; });
    node.record.turbulenceScale = node.pool.Number(50.0f);
    node.record.turbulenceColour = node.pool.Number(30.0f);
    node.record.turbulenceOpacity = node.pool.Number(40.0f);
    node.record.turbulenceRotation = node.pool.Number(20.0f);
    node.record.turbulenceFractalScale = node.pool.Number(250.0f);
    node.record.turbulenceLevels = node.pool.Number(3.0f);
    node.record.turbulenceAmplitude = node.pool.Number(50.0f);
    node.record.turbulenceFrequency = node.pool.Number(15.0f);
    node.record.turbulenceEvolutionSpeed = node.pool.Number(10.0f);
    node.record.turbulenceEvolution = node.pool.Number(3.0f);
    node.record.turbulenceOffsetX = node.pool.Number(7.0f);
    node.record.turbulenceOffsetY = node.pool.Number(8.0f);
    node.record.turbulenceOffsetZ = node.pool.Number(9.0f);
    node.record.turbulenceSphereSize = node.pool.Number(120.0f);
    node.record.turbulenceSphereFeather = node.pool.Number(75.0f);
    auto m = node.Build(2.0f);
    ASSERT_TRUE(m);
    // Later sub-steps change nothing.
    m->set_step_time(5.0f);
    m->begin_step();

    EXPECT_EQ(m->type, 4);
    EXPECT_EQ(m->axis, 2);
    EXPECT_EQ(m->affect, 2);
    EXPECT_EQ(m->properties, 1);
    EXPECT_EQ(m->random_min, -1.0f);
    EXPECT_EQ(m->random_max, 1.0f);
    EXPECT_FLOAT_EQ(m->randomize, 0.25f);
    EXPECT_EQ(m->origin.x, 1.0f);
    EXPECT_EQ(m->origin.y, 2.0f);
    EXPECT_EQ(m->origin.z, 3.0f);
    EXPECT_FLOAT_EQ(m->position_offset, 20.0f);
    EXPECT_FLOAT_EQ(m->scale_offset, 0.5f);
    EXPECT_FLOAT_EQ(m->color_offset, 0.6f);
    EXPECT_FLOAT_EQ(m->opacity_offset, 0.4f);
    EXPECT_FLOAT_EQ(m->rotation_offset, 0.2f);
    EXPECT_FLOAT_EQ(m->noise_scale, 25.0f);
    EXPECT_FLOAT_EQ(m->inverse_scale, 0.04f);
    EXPECT_EQ(m->octaves, 3.0f);
    EXPECT_FLOAT_EQ(m->persistence, 0.5f);
    EXPECT_FLOAT_EQ(m->frequency, 0.15f);
    EXPECT_FLOAT_EQ(m->evolution, 5.0f); // 10 / 10 x 2 + 3
    EXPECT_EQ(m->noise_offset.x, 7.0f);
    EXPECT_EQ(m->noise_offset.y, 8.0f);
    EXPECT_EQ(m->noise_offset.z, 9.0f);
    EXPECT_EQ(m->sphere_size, 120.0f);
    EXPECT_FLOAT_EQ(m->sphere_feather, 0.75f);
    EXPECT_EQ(m->noise, &quorvale_noise_xyzt);
}

TEST(TurbulenceParameters, NoiseIsSampledAtThePositionOverTheScalePlusOffsetPerChannel) {
    TurbulenceNode node;
    node.Popups(1, 1, 1, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(10.0f);
    node.record.turbulenceScale = node.pool.Number(10.0f);
    node.record.turbulenceOpacity = node.pool.Number(10.0f);
    node.record.turbulenceFractalScale = node.pool.Number(40.0f); // 4
    node.record.turbulenceLevels = node.pool.Number(2.5f);
    node.record.turbulenceAmplitude = node.pool.Number(60.0f);
    node.record.turbulenceFrequency = node.pool.Number(20.0f);
    node.record.turbulenceEvolution = node.pool.Number(1.5f);
    node.record.turbulenceOffsetX = node.pool.Number(100.0f);
    node.record.turbulenceOffsetY = node.pool.Number(200.0f);
    node.record.turbulenceOffsetZ = node.pool.Number(300.0f);
    auto m = node.Build();
    ASSERT_TRUE(m);
    static std::vector<std::vector<float>> seen;
    seen.clear();
    m->noise = [](float o, float p, float s, float x, float y, float z, float t) {
        seen.push_back({o, p, s, x, y, z, t});
        return 0.0f;
    };
    particle_info p = Particle(8.0f, -4.0f, 2.0f);
    m->apply(p);
    // Position x / 4 + offset + k, for the three displacement channels, size and opacity.
    const float ks[] = {0.0f, 1.242f, 2.983f, 4.523f, 34.3423f};
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i][0], 2.5f);
        EXPECT_FLOAT_EQ(seen[i][1], 0.6f);
        EXPECT_FLOAT_EQ(seen[i][2], 0.2f);
        EXPECT_NEAR(seen[i][3], 102.0f + ks[i], 1e-4);
        EXPECT_NEAR(seen[i][4], 199.0f + ks[i], 1e-4);
        EXPECT_NEAR(seen[i][5], 300.5f + ks[i], 1e-4);
        EXPECT_EQ(seen[i][6], 1.5f);
    }
}

TEST(TurbulenceParameters, AZeroNoiseScaleStillGivesFiniteResults) {
    TurbulenceNode node;
    node.Popups(1, 1, 1, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(50.0f);
    node.record.turbulenceLevels = node.pool.Number(2.0f);
    node.record.turbulenceAmplitude = node.pool.Number(50.0f);
    node.record.turbulenceFrequency = node.pool.Number(15.0f);
    node.record.turbulenceFractalScale = node.pool.Number(0.0f);
    auto m = node.Build();
    ASSERT_TRUE(m);
    EXPECT_TRUE(std::isfinite(m->inverse_scale));
    for (const float x : {0.0f, -3.0f, 12.5f}) {
        particle_info p = Particle(x, 0.0f, 0.0f);
        m->apply(p);
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z))
            << "at x = " << x;
    }
}

// ---- Over-life graph ----

TEST(TurbulenceOverLife, ScalesTheDisplacementByTheGraphAtTheLifePhase) {
    TurbulenceNode node;
    node.Popups(1, 1, 1, 1);
    node.OverLife({{0.0f, 0.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(100.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(1.0f, 0.0f, 0.0f);
    struct Case {
        double age, life, d;
    };
    // The entry floor(1000 x min(age / life, 1)); entry 0 for a phase not above 0.
    for (const Case c : {Case{0.25, 1.0, 0.25}, Case{0.3337, 1.0, 0.333}, Case{3.0, 2.0, 1.0},
                         Case{0.0, 0.0, 0.0}, Case{1.0, 0.0, 1.0}}) {
        particle_info p = Particle(0.0f, 0.0f, 0.0f);
        p.age = c.age;
        p.life = c.life;
        m->apply(p);
        EXPECT_NEAR(p.position.x, 100.0 * c.d, 0.15) << "age " << c.age << " life " << c.life;
    }
}

// ---- Types and axes ----

struct AxisCase {
    const char* name;
    int type;
    int axis;
    float normal[3];
    double x, y, z;    // expected position
    double rx, ry, rz; // expected rotation angles, in units of pi x Q x d
};

std::ostream& operator<<(std::ostream& os, const AxisCase& c) {
    return os << c.name;
}

class TurbulenceTypes : public testing::TestWithParam<AxisCase> {};

// Particle (10, 20, 30), origin (1, 2, 3), "Position offset" 40 with no randomness (V = 40),
// over-life 0.5, N1 0.5, N2 0.25, N3 -0.75, "Rotation offset" 50 on a quad.
TEST_P(TurbulenceTypes, DisplaceAndTurnByTypeAndAxis) {
    const AxisCase& c = GetParam();
    TurbulenceNode node;
    node.Popups(c.type, c.axis, 1, 1);
    node.Origin(1.0f, 2.0f, 3.0f);
    node.OverLife({{0.0f, 0.5f}, {1.0f, 0.5f}});
    node.record.turbulencePosition = node.pool.Number(40.0f);
    node.record.turbulenceRotation = node.pool.Number(50.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(0.5f, 0.25f, -0.75f);
    particle_info p = Particle(10.0f, 20.0f, 30.0f, 777, 3);
    p.normal = {c.normal[0], c.normal[1], c.normal[2]};
    m->apply(p);
    ExpectPosition(p, c.x, c.y, c.z);
    EXPECT_EQ(p.random_state, StateAfterOneDraw(777));
    const double unit = kPi * 0.5 * 0.5;
    EXPECT_NEAR(p.rotation.x, c.rx * unit, 1e-5);
    EXPECT_NEAR(p.rotation.y, c.ry * unit, 1e-5);
    EXPECT_NEAR(p.rotation.z, c.rz * unit, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurbulenceTypes,
    testing::Values(
        // V x (N1, N2, N3) x d = (10, 5, -15).
        AxisCase{"Normal", 1, 1, {}, 20, 25, 15, 0.5, 0.25, -0.75},
        // Along the origin's ray by V N1 d = 10 (|D| = sqrt(1134)).
        AxisCase{"Spherical", 2, 1, {}, 12.672612, 25.345225, 38.017837, 0.5, 0.25, -0.75},
        // origin + D x (40 / 100 + 0.5).
        AxisCase{"Spherical2", 3, 1, {}, 9.1, 18.2, 27.3, 0.5, 0.25, -0.75},
        // V N2 d = 5 on one axis; the rotation keeps only that axis.
        AxisCase{"AxisX", 4, 1, {}, 15, 20, 30, 0.5, 0, 0},
        AxisCase{"AxisY", 4, 2, {}, 10, 25, 30, 0, 0.25, 0},
        AxisCase{"AxisZ", 4, 3, {}, 10, 20, 35, 0, 0, -0.75},
        AxisCase{"AxisNormal", 4, 4, {0, 3, 4}, 10, 23, 34, 0.5, 0.25, -0.75},
        AxisCase{"AxisZeroNormal", 4, 4, {0, 0, 0}, 10, 20, 30, 0.5, 0.25, -0.75},
        AxisCase{"AxisUnknown", 4, 7, {}, 10, 20, 30, 0.5, 0.25, -0.75},
        // s = d (V (N2 - 0.5)) = -5; the normal axis moves by -s along the normal.
        AxisCase{"OneSideX", 5, 1, {}, 5, 20, 30, 0.5, 0, 0},
        AxisCase{"OneSideY", 5, 2, {}, 10, 15, 30, 0, 0.25, 0},
        AxisCase{"OneSideZ", 5, 3, {}, 10, 20, 25, 0, 0, -0.75},
        AxisCase{"OneSideNormal", 5, 4, {0, 3, 4}, 10, 23, 34, 0.5, 0.25, -0.75},
        AxisCase{"OneSideZeroNormal", 5, 4, {0, 0, 0}, 10, 20, 30, 0.5, 0.25, -0.75},
        AxisCase{"UnknownType", 6, 1, {}, 10, 20, 30, 0.5, 0.25, -0.75}),
    [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST(TurbulenceTypes, SphericalLeavesAParticleAtTheOriginInPlace) {
    TurbulenceNode node;
    node.Popups(2, 1, 1, 1);
    node.Origin(1.0f, 2.0f, 3.0f);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(40.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(0.5f, 0.25f, -0.75f);
    particle_info p = Particle(1.0f, 2.0f, 3.0f, 99);
    m->apply(p);
    ExpectPosition(p, 1.0, 2.0, 3.0, 0.0);
    EXPECT_EQ(p.random_state, StateAfterOneDraw(99));
}

TEST(TurbulenceTypes, RandomizeScalesTheOffsetPerParticle) {
    TurbulenceNode node;
    node.Popups(1, 1, 1, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(10.0f);
    node.record.turbulenceRandomize = node.pool.Number(50.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(1.0f, 0.0f, 0.0f);
    Stream stream{12345};
    const double l = stream.Next() * 0.5;
    particle_info p = Particle(0.0f, 0.0f, 0.0f, 12345);
    m->apply(p);
    EXPECT_NEAR(p.position.x, l * 10.0 + 10.0, 1e-4);
    EXPECT_EQ(p.random_state, stream.state);
}

TEST(TurbulenceTypes, Spherical2WithOffset100AndNoNoiseStaysInPlace) {
    TurbulenceNode node;
    node.Popups(3, 1, 1, 1);
    node.Origin(-4.0f, 6.0f, 2.5f);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(100.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(0.0f, 0.7f, -0.3f);
    particle_info p = Particle(13.0f, -7.5f, 40.25f);
    m->apply(p);
    ExpectPosition(p, 13.0, -7.5, 40.25, 1e-5);
}

// ---- Properties ----

TEST(TurbulenceProperties, AllOffsetsZeroChangeNothingButTakeOneDraw) {
    for (const int affect : {1, 2}) {
        for (const int type : {1, 2, 3, 4, 5}) {
            TurbulenceNode node;
            node.Popups(type, 4, affect, 1);
            node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
            node.record.turbulenceSphereSize = node.pool.Number(1000.0f);
            node.record.turbulenceSphereFeather = node.pool.Number(50.0f);
            auto m = node.BuildStubbed();
            ASSERT_TRUE(m);
            StubNoise::Set(0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
            const particle_info before = Particle(3.0f, 4.0f, 5.0f, 4242, 1);
            particle_info p = before;
            m->apply(p);
            SCOPED_TRACE(testing::Message() << "affect " << affect << " type " << type);
            EXPECT_EQ(p.random_state, StateAfterOneDraw(4242));
            ExpectPosition(p, 3.0, 4.0, 5.0, 0.0);
            EXPECT_EQ(p.size, before.size);
            EXPECT_EQ(p.colour.alpha, before.colour.alpha);
            EXPECT_EQ(p.colour.red, before.colour.red);
            EXPECT_EQ(p.colour.green, before.colour.green);
            EXPECT_EQ(p.colour.blue, before.colour.blue);
            EXPECT_EQ(p.rotation.x, 0.0f);
            EXPECT_EQ(p.noise[0], 0.0f);
            EXPECT_TRUE(StubNoise::calls.empty());
        }
    }
}

TEST(TurbulenceProperties, AnAffectOtherThanInfiniteOrSphereDoesNothing) {
    for (const int affect : {0, 3}) {
        TurbulenceNode node;
        node.Popups(1, 1, affect, 1);
        node.record.turbulencePosition = node.pool.Number(40.0f);
        auto m = node.BuildStubbed();
        ASSERT_TRUE(m);
        particle_info p = Particle(3.0f, 4.0f, 5.0f, 4242);
        m->apply(p);
        EXPECT_EQ(p.random_state, 4242u);
        ExpectPosition(p, 3.0, 4.0, 5.0, 0.0);
    }
}

TEST(TurbulenceProperties, SizeColourAndOpacityFollowTheirChannels) {
    struct Case {
        const char* name;
        float randomize; // percent
        float scale;     // "Scale offset", percent
        double size;     // expected, from size 2
    };
    // N4 0.2, N5 -0.4, over-life 0.5: f = 1 - 0.5 d (1 - l) (N4 + 1) S, never below 0.
    for (const Case c : {Case{"Plain", 0.0f, 50.0f, 2.0 * 0.85}, Case{"Randomized", 100.0f, 50.0f, -1.0},
                         Case{"Clamped", 0.0f, 1000.0f, 0.0}}) {
        SCOPED_TRACE(c.name);
        TurbulenceNode node;
        node.Popups(1, 1, 1, 1);
        node.OverLife({{0.0f, 0.5f}, {1.0f, 0.5f}});
        node.record.turbulenceRandomize = node.pool.Number(c.randomize);
        node.record.turbulenceScale = node.pool.Number(c.scale);
        node.record.turbulenceColour = node.pool.Number(30.0f); // K = 0.6
        node.record.turbulenceOpacity = node.pool.Number(60.0f);
        auto m = node.BuildStubbed();
        ASSERT_TRUE(m);
        StubNoise::Set(0.5f, 0.25f, -0.75f, 0.2f, -0.4f);
        particle_info p = Particle(1.0f, 2.0f, 3.0f, 12345);
        m->apply(p);
        Stream stream{12345};
        const double l = stream.Next() * c.randomize / 100.0;
        const double size = c.size >= 0.0 ? c.size : 2.0 * (1.0 - 0.5 * 0.5 * (1.0 - l) * 1.2 * 0.5);
        EXPECT_NEAR(p.size, size, 1e-5);
        // No position offset: the particle stays.
        ExpectPosition(p, 1.0, 2.0, 3.0, 0.0);
        // A = N4 K d + 1 = 1.06, each channel clamped to 0 .. 1.
        EXPECT_NEAR(p.colour.red, 0.53, 1e-6);
        EXPECT_EQ(p.colour.green, 1.0f);
        EXPECT_EQ(p.colour.blue, 0.0f);
        // f = 1 - 0.5 (N5 + 1) O d = 0.91.
        EXPECT_NEAR(p.colour.alpha, 0.8 * 0.91, 1e-6);
    }
}

TEST(TurbulenceProperties, RotationTurnsQuadsOnlyAndComposesTheOrientation) {
    TurbulenceNode node;
    node.Popups(4, 1, 1, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulenceRotation = node.pool.Number(50.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(0.5f, 0.25f, -0.75f);
    // Axis X keeps the x angle only: a = 0.5 pi x 0.5; the turn is about x by a.
    const double a = 0.5 * kPi * 0.5;
    for (const std::int32_t shape : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(shape);
        particle_info p = Particle(0.0f, 0.0f, 0.0f, 12345, shape);
        // Start at a quarter turn about z.
        const double h = kPi / 4.0;
        p.orientation[0] = static_cast<float>(std::cos(h));
        p.orientation[3] = static_cast<float>(std::sin(h));
        m->apply(p);
        const bool quad = shape >= 1 && shape <= 3;
        EXPECT_NEAR(p.rotation.x, quad ? a : 0.0, 1e-6);
        EXPECT_EQ(p.rotation.y, 0.0f);
        EXPECT_EQ(p.rotation.z, 0.0f);
        // (cos a/2, sin a/2, 0, 0) x (cos h, 0, 0, sin h), Hamilton product.
        const double c = quad ? std::cos(a / 2) : 1.0;
        const double s = quad ? std::sin(a / 2) : 0.0;
        EXPECT_NEAR(p.orientation[0], c * std::cos(h), 1e-6);
        EXPECT_NEAR(p.orientation[1], s * std::cos(h), 1e-6);
        EXPECT_NEAR(p.orientation[2], -s * std::sin(h), 1e-6);
        EXPECT_NEAR(p.orientation[3], c * std::sin(h), 1e-6);
        EXPECT_EQ(p.path_orientation[0], 1.0f);
    }
}

TEST(TurbulenceProperties, NoiseModeAccumulatesNoiseValuesAndNeverMovesParticles) {
    struct Case {
        const char* name;
        int type;
        float position;   // "Position offset"
        float randomize;  // percent
        bool accumulates; // the noise values grow
    };
    for (const Case c : {Case{"Normal", 1, 40.0f, 0.0f, true}, Case{"Spherical", 2, 40.0f, 50.0f, true},
                         Case{"Spherical2", 3, 40.0f, 0.0f, true}, Case{"OneSide", 5, 40.0f, 100.0f, true},
                         Case{"Negative", 1, -40.0f, 0.0f, false}, Case{"Tiny", 3, 5e-7f, 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        TurbulenceNode node;
        node.Popups(c.type, 1, 1, 2);
        node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
        node.record.turbulencePosition = node.pool.Number(c.position);
        node.record.turbulenceRandomize = node.pool.Number(c.randomize);
        // Offsets that the "All" mode would apply stay unused.
        node.record.turbulenceScale = node.pool.Number(50.0f);
        node.record.turbulenceColour = node.pool.Number(50.0f);
        node.record.turbulenceOpacity = node.pool.Number(50.0f);
        node.record.turbulenceRotation = node.pool.Number(50.0f);
        auto m = node.BuildStubbed();
        ASSERT_TRUE(m);
        StubNoise::Set(0.5f, 0.25f, -0.75f, 0.3f, 0.3f);
        particle_info p = Particle(10.0f, 20.0f, 30.0f, 12345, 1);
        p.noise[0] = 1.0f;
        const particle_info before = p;
        m->apply(p);
        Stream stream{12345};
        const double base = 0.5 - std::fabs(stream.Next() * c.randomize / 100.0);
        ExpectPosition(p, 10.0, 20.0, 30.0, 0.0);
        EXPECT_EQ(p.random_state, stream.state);
        EXPECT_EQ(p.size, before.size);
        EXPECT_EQ(p.colour.alpha, before.colour.alpha);
        EXPECT_EQ(p.colour.red, before.colour.red);
        EXPECT_EQ(p.rotation.x, 0.0f);
        EXPECT_EQ(p.orientation[0], 1.0f);
        if (c.accumulates) {
            EXPECT_NEAR(p.noise[0], 1.0 + 0.25 + base, 1e-6);
            EXPECT_NEAR(p.noise[1], 0.125 + base, 1e-6);
            EXPECT_NEAR(p.noise[2], -0.375 + base, 1e-6);
        } else {
            EXPECT_EQ(p.noise[0], 1.0f);
            EXPECT_EQ(p.noise[1], 0.0f);
            EXPECT_EQ(p.noise[2], 0.0f);
        }
    }
}

// ---- Sphere ----

// Normal type with a displacement of (10, 0, 0), colour and opacity and scale offsets, in a sphere of
// size 100 about the origin. `kept` is the share of the unfaded change that remains.
struct SphereCase {
    const char* name;
    float feather; // percent
    float distance;
    double kept;
    bool drawn_only; // on or outside the sphere: only the draw
};

std::ostream& operator<<(std::ostream& os, const SphereCase& c) {
    return os << c.name;
}

class TurbulenceSphere : public testing::TestWithParam<SphereCase> {};

TEST_P(TurbulenceSphere, FadesTowardsTheEdgeBySmootherstep) {
    const SphereCase& c = GetParam();
    TurbulenceNode node;
    node.Popups(1, 1, 2, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(20.0f);
    node.record.turbulenceScale = node.pool.Number(100.0f);
    node.record.turbulenceOpacity = node.pool.Number(100.0f);
    node.record.turbulenceColour = node.pool.Number(50.0f);
    node.record.turbulenceSphereSize = node.pool.Number(100.0f);
    node.record.turbulenceSphereFeather = node.pool.Number(c.feather);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    // Displacement 20 x (0.5, 0, 0); size x 0.5 (N4 0); opacity x 0.5 (N5 0); colour x 1.
    StubNoise::Set(0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Along y, so the displacement in x does not change the distance.
    particle_info p = Particle(0.0f, c.distance, 0.0f, 555);
    p.colour = {0.8f, 0.4f, 0.6f, 0.2f};
    m->apply(p);
    EXPECT_EQ(p.random_state, StateAfterOneDraw(555));
    const double k = c.drawn_only ? 0.0 : c.kept;
    ExpectPosition(p, 10.0 * k, c.distance, 0.0, 1e-5);
    EXPECT_NEAR(p.size, 2.0 - 1.0 * k, 1e-5);
    EXPECT_NEAR(p.colour.alpha, 0.8 - 0.4 * k, 1e-6);
    EXPECT_NEAR(p.colour.red, 0.4, 1e-6);
}

// s = ((6 b - 15) b + 10) b^3 for b = distance / size; faded when s > 1 - F by w = (s - (1 - F)) / F.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurbulenceSphere,
    testing::Values(SphereCase{"Outside", 0.0f, 150.0f, 0.0, true},
                    SphereCase{"OnTheSurface", 100.0f, 100.0f, 0.0, true},
                    SphereCase{"Feather0NearTheEdge", 0.0f, 99.0f, 1.0, false},
                    SphereCase{"Feather0AtTheCentre", 0.0f, 0.0f, 1.0, false},
                    SphereCase{"Feather100AtTheCentre", 100.0f, 0.0f, 1.0, false},
                    SphereCase{"Feather100Quarter", 100.0f, 25.0f, 1.0 - 0.103515625, false},
                    SphereCase{"Feather100Half", 100.0f, 50.0f, 0.5, false},
                    SphereCase{"Feather50Half", 50.0f, 50.0f, 1.0, false},
                    SphereCase{"Feather50ThreeQuarters", 50.0f, 75.0f, 1.0 - 0.79296875, false}),
    [](const testing::TestParamInfo<SphereCase>& info) { return std::string(info.param.name); });

TEST(TurbulenceSphereColour, ColourFadesWithTheFeather) {
    TurbulenceNode node;
    node.Popups(1, 1, 2, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulenceColour = node.pool.Number(50.0f); // K = 1
    node.record.turbulenceSphereSize = node.pool.Number(100.0f);
    node.record.turbulenceSphereFeather = node.pool.Number(100.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(0.0f, 0.0f, 0.0f, -0.5f);
    // A = 0.5 inside; half faded at b = 0.5.
    particle_info p = Particle(0.0f, 0.0f, 50.0f);
    p.colour = {0.8f, 0.4f, 0.6f, 0.2f};
    m->apply(p);
    EXPECT_NEAR(p.colour.red, 0.4 * 0.75, 1e-6);
    EXPECT_NEAR(p.colour.green, 0.6 * 0.75, 1e-6);
    EXPECT_NEAR(p.colour.blue, 0.2 * 0.75, 1e-6);
}

TEST(TurbulenceSphereColour, ANegativeOffsetFadesThePositionToo) {
    TurbulenceNode node;
    node.Popups(1, 1, 2, 1);
    node.OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(-20.0f);
    node.record.turbulenceSphereSize = node.pool.Number(100.0f);
    node.record.turbulenceSphereFeather = node.pool.Number(100.0f);
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    StubNoise::Set(0.5f, 0.0f, 0.0f);
    particle_info p = Particle(0.0f, 50.0f, 0.0f);
    m->apply(p);
    ExpectPosition(p, -5.0, 50.0, 0.0, 1e-5);
}

// ---- Emitter display ----

TEST(TurbulenceDisplay, ShowsTheFieldOnAxisMarkersAndTheSphere) {
    TurbulenceNode node;
    node.Popups(1, 1, 1, 1);
    node.Origin(5.0f, 6.0f, 7.0f);
    // 0 at birth, 1 from phase 0.45 on.
    node.OverLife({{0.0f, 0.0f}, {0.45f, 1.0f}, {1.0f, 1.0f}});
    node.record.turbulencePosition = node.pool.Number(10.0f);
    node.record.turbulenceSphereSize = node.pool.Number(1e6f);
    const render::matrix camera = render::matrix::identity();
    std::vector<particle_info> display(2);

    // Display switch off: nothing.
    node.record.showHelpers = 0;
    auto m = node.BuildStubbed();
    ASSERT_TRUE(m);
    m->apply_emitter_display(display, camera, 3.0);
    EXPECT_EQ(display.size(), 2u);

    node.record.showHelpers = 1;
    StubNoise::Set(1.0f, 2.0f, 3.0f);
    for (const int affect : {1, 2}) {
        SCOPED_TRACE(affect);
        m->affect = affect;
        display.assign(2, particle_info{});
        m->apply_emitter_display(display, camera, 3.0);
        ASSERT_EQ(display.size(), 2u + 3u * 1001u + (affect == 2 ? 1u : 0u));
        // Markers at age 0.5 of a 1 s life read the graph at 0.5: moved by 10 x (1, 2, 3).
        const auto marker = [&](int axis, int k) {
            return display[2u + static_cast<std::size_t>(axis * 1001 + k + 500)];
        };
        ExpectPosition(marker(0, -500), 5.0 - 1000.0 + 10.0, 6.0 + 20.0, 7.0 + 30.0);
        ExpectPosition(marker(1, 0), 5.0 + 10.0, 6.0 + 20.0, 7.0 + 30.0);
        ExpectPosition(marker(2, 250), 5.0 + 10.0, 6.0 + 20.0, 7.0 + 500.0 + 30.0);
        EXPECT_EQ(marker(2, 250).size, 2.5f);
        EXPECT_EQ(marker(2, 250).shape_kind, 0);
        if (affect == 2) {
            const particle_info& sphere = display.back();
            EXPECT_EQ(sphere.shape_kind, 0);
            ExpectPosition(sphere, 5.0, 6.0, 7.0, 0.0);
            EXPECT_FLOAT_EQ(sphere.size, 3e6f);
            EXPECT_FLOAT_EQ(sphere.colour.alpha, 0.105f);
            EXPECT_EQ(sphere.colour.red, 0.5f);
            EXPECT_EQ(sphere.colour.green, 0.5f);
            EXPECT_EQ(sphere.colour.blue, 1.0f);
        }
    }
}

} // namespace
