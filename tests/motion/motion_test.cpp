// The Motion node's manipulator, built from a Motion record by the list builder and checked
// against closed forms derived by hand at chosen ages. Draws are counted through a separate copy of
// the particle's random stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "simulation/manipulators/motion.h"
#include "tests/emission/reference_stream.h"
#include "tests/support/sim_params.h"

namespace {

using namespace particles;

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kSeed = 48271;

using Member = ExternalParam* SimForceData::*;

struct Vec {
    double x, y, z;
};

struct Quat {
    double w, x, y, z;
};

// A light's matrix (row vectors, translation in the last row) as a function of time.
using MatrixAt = std::function<void(double*, float)>;

void SetTranslation(double* m, double x, double y, double z) {
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = m[5] = m[10] = m[15] = 1.0;
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

// A Motion record with its parameters, the frame's lights and the emitter's light transforms. A
// parameter not set stays without one (reads 0); "Motion Over Life" is 1 unless set.
struct MotionNode {
    MotionNode() {
        record.active = 1;
        record.subKind = kSubKindMotion;
        context.up = {0.0f, -1.0f, 0.0f};
    }

    void Set(Member member, float value) { record.*member = pool.Number(value); }
    void Popup(Member member, int value) { record.*member = pool.Popup(value); }
    void Mode(int type) { Popup(&SimForceData::motionType, type); }
    void Origin(float x, float y, float z) {
        record.motionOriginXY = pool.Point(x, y);
        record.motionOriginZ = pool.Number(z);
    }
    void Angles(float x, float y, float z) {
        Set(&SimForceData::motionOrientX, x);
        Set(&SimForceData::motionOrientY, y);
        Set(&SimForceData::motionOrientZ, z);
    }
    void Offset(float x, float y, float z) {
        Set(&SimForceData::motionOffsetX, x);
        Set(&SimForceData::motionOffsetY, y);
        Set(&SimForceData::motionOffsetZ, z);
    }

    // "Motion Over Life", linear through the points.
    void OverLife(std::vector<GR_PointTemplate<float>> points) {
        LineGraphValue value;
        value.mode = 0;
        value.points = std::move(points);
        const std::vector<unsigned char> payload = LineGraphPayload(value);
        graph = std::make_unique<ExternalParam>(nullptr, 108);
        graph->kind = kExternalArb;
        graph->cache.varies = 0;
        graph->arb.resize(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(graph->arb.data(), 0, 200, payload.data(), payload.size());
        record.motionOverLife.param = graph.get();
    }

    // A composition light and its transform on the emitter.
    void AddLight(const char* name, double intensity, MatrixAt at) {
        Quorvale_Light light;
        std::strncpy(light.name, name, sizeof light.name - 1);
        light.intensity = intensity;
        light.active = true;
        render.lights.push_back(light);
        emitter.lightMatrices.push_back(SimParamMatrix{
            pool.Timed([at](ExternalParam& p, float t) { at(p.matrix, t); }, kExternalMatrix)});
    }
    // A light that stands still at (x, y, z).
    void AddLightAt(const char* name, double intensity, Vec at) {
        AddLight(name, intensity, [at](double* m, float) { SetTranslation(m, at.x, at.y, at.z); });
    }

    std::shared_ptr<motion_manipulator> Build(float time = 0.0f) {
        if (record.motionOverLife.param == nullptr)
            OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
        manipulator_list list;
        make_manipulators(list, {&record}, render, nullptr, &emitter, &context, time);
        return list.size() == 1 ? std::dynamic_pointer_cast<motion_manipulator>(list[0]) : nullptr;
    }

    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
    SimEmitterData emitter;
    generation_context context;
    std::unique_ptr<ExternalParam> graph;
};

particle_info Particle(Vec position, double age, double life = 10.0, int shape = 0) {
    particle_info p;
    p.random_state = kSeed;
    p.position = {static_cast<float>(position.x), static_cast<float>(position.y),
                  static_cast<float>(position.z)};
    p.birth_position = p.position;
    p.size = 10.0f;
    p.age = age;
    p.life = life;
    p.shape_kind = shape;
    return p;
}

// The stream state after n draws from kSeed.
std::uint32_t StateAfter(int n) {
    reference_stream s{kSeed};
    for (int i = 0; i < n; ++i)
        s.u();
    return static_cast<std::uint32_t>(s.state);
}

// The first n unit draws from kSeed.
std::vector<double> Draws(int n) {
    reference_stream s{kSeed};
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(s.u());
    return out;
}

void ExpectPosition(const particle_info& p, Vec expected, double tolerance) {
    EXPECT_NEAR(p.position.x, expected.x, tolerance);
    EXPECT_NEAR(p.position.y, expected.y, tolerance);
    EXPECT_NEAR(p.position.z, expected.z, tolerance);
}

void ExpectSamePosition(const particle_info& after, const particle_info& before) {
    EXPECT_EQ(after.position.x, before.position.x);
    EXPECT_EQ(after.position.y, before.position.y);
    EXPECT_EQ(after.position.z, before.position.z);
}

// Quaternions equal up to sign (both stand for the same rotation).
void ExpectRotation(const float (&q)[4], Quat expected, double tolerance) {
    const double dot = q[0] * expected.w + q[1] * expected.x + q[2] * expected.y + q[3] * expected.z;
    const double s = dot < 0.0 ? -1.0 : 1.0;
    EXPECT_NEAR(q[0], s * expected.w, tolerance);
    EXPECT_NEAR(q[1], s * expected.x, tolerance);
    EXPECT_NEAR(q[2], s * expected.y, tolerance);
    EXPECT_NEAR(q[3], s * expected.z, tolerance);
}

Quat AboutZ(double angle) {
    return {std::cos(angle / 2.0), 0.0, 0.0, std::sin(angle / 2.0)};
}

// ---- Parameters and light selection ----

TEST(MotionNode, ReadsItsParametersInTheirUnitsWhenBuilt) {
    MotionNode node;
    node.Mode(3);
    node.Popup(&SimForceData::motionSetting80, 2);
    node.Popup(&SimForceData::motionSetting81, 2);
    node.Popup(&SimForceData::motionSetting82, 3);
    node.Origin(1.0f, 2.0f, 3.0f);
    node.Angles(90.0f, -180.0f, 45.0f);
    node.Offset(4.0f, 5.0f, 6.0f);
    node.Set(&SimForceData::pathSpeed, 150.0f);
    node.Set(&SimForceData::pathSpeedRandom, 20.0f);
    node.Set(&SimForceData::motionAmplitude, 10.0f);
    node.Set(&SimForceData::motionRandomness, 30.0f);
    node.Set(&SimForceData::motionFrequency, 200.0f);
    node.Set(&SimForceData::motionDecay, 400.0f);
    node.Set(&SimForceData::bounceTime, 0.2f);
    node.Set(&SimForceData::maximumDelay, 0.5f);
    node.Set(&SimForceData::maximumDelayPercent, 30.0f);
    node.Set(&SimForceData::delayRandomness, 40.0f);
    node.Set(&SimForceData::bounceRandomness, 60.0f);
    node.Set(&SimForceData::bounceSetPosition, 70.0f);
    node.Set(&SimForceData::bounceSetScale, 80.0f);
    node.record.pathOrientation = node.pool.Checkbox(true);
    node.context.up = {0.0f, 0.0f, -1.0f};
    auto m = node.Build(1.5f);
    ASSERT_NE(m, nullptr);

    EXPECT_EQ(m->motion_type, 3);
    EXPECT_EQ(m->origin_type, 2);
    EXPECT_EQ(m->bounce_origin_type, 2);
    EXPECT_EQ(m->aim_type, 3);
    EXPECT_EQ(m->origin, (render::vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR(m->angles.x, kPi / 2.0, 1e-6);
    EXPECT_NEAR(m->angles.y, -kPi, 1e-6);
    EXPECT_NEAR(m->angles.z, kPi / 4.0, 1e-6);
    EXPECT_EQ(m->offset, (render::vec3{4.0f, 5.0f, 6.0f}));
    const struct {
        const char* name;
        float value;
        double expected;
    } numbers[] = {
        {"speed", m->speed, 1.5},
        {"speed_random", m->speed_random, 0.2},
        {"amplitude", m->amplitude, 0.1},
        {"amplitude_random", m->amplitude_random, 0.3},
        {"frequency", m->frequency, 2.0},
        {"decay", m->decay, 4.0},
        {"bounce_time", m->bounce_time, 0.2},
        {"max_delay", m->max_delay, 0.5},
        {"max_delay_percent", m->max_delay_percent, 0.3},
        {"delay_random", m->delay_random, 0.4},
        {"bounce_random", m->bounce_random, 0.6},
        {"bounce_position", m->bounce_position, 0.7},
        {"bounce_scale", m->bounce_scale, 0.8},
    };
    for (const auto& n : numbers)
        EXPECT_NEAR(n.value, n.expected, 1e-6) << n.name;
    EXPECT_TRUE(m->orient_to_path);
    EXPECT_EQ(m->up, (render::vec3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(m->build_time, 1.5f);
    EXPECT_EQ(m->emitter, &node.emitter);
}

TEST(MotionNode, BuildsWithoutEmitterContextOrParameters) {
    SimForceData record;
    record.active = 1;
    record.subKind = kSubKindMotion;
    SimRenderData render;
    manipulator_list list;
    make_manipulators(list, {&record}, render, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_EQ(list.size(), 1u);
    auto m = std::dynamic_pointer_cast<motion_manipulator>(list[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->up, (render::vec3{0.0f, -1.0f, 0.0f}));
    // No motion type: every particle passes untouched, without a draw.
    for (int type : {1, 2, 3, 4, 5}) {
        m->motion_type = type;
        particle_info p = Particle({1, 2, 3}, 0.5);
        m->apply(p);
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z))
            << "type " << type;
    }
}

TEST(MotionNode, SelectsTheFirstLightTheFilterNamesElseTheFirst) {
    const struct {
        const char* filter;
        int index;
    } cases[] = {
        {"", 0},   {"All", 0},     {"All of them", 0}, {"Fi", 1},     {"Back", 2},
        {"Ba", 2}, {"Nothing", 0}, {"fill", 0},        {"Fill 2", 3}, {"Fill 2 and more", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter '" << c.filter << "'");
        MotionNode node;
        node.Mode(1);
        node.record.motionNameFilter.text = c.filter;
        node.AddLightAt("Key", 1.0, {10, 0, 0});
        node.AddLightAt("Fill", 1.0, {20, 0, 0});
        node.AddLightAt("Back", 1.0, {30, 0, 0});
        node.AddLightAt("Fill 2", 1.0, {40, 0, 0});
        auto m = node.Build();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->light_index, c.index);
        EXPECT_EQ(m->light_start.x, 10.0f * static_cast<float>(c.index + 1));
    }
}

TEST(MotionNode, TakesTheLightAtTimeZeroAndAtTheBuildTime) {
    MotionNode node;
    node.AddLight("Key", 0.75, [](double* m, float t) {
        SetTranslation(m, 2.0 * t, 4.0 * t, 6.0 * t);
        m[15] = 2.0; // homogeneous weight
    });
    auto m = node.Build(3.0f);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->light_present);
    EXPECT_EQ(m->light_start, (render::vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m->light_at_build, (render::vec3{3.0f, 6.0f, 9.0f}));
    EXPECT_FLOAT_EQ(m->light_fraction, 0.75f);
}

// ---- Draws ----

struct DrawCase {
    const char* name;
    std::function<void(MotionNode&)> setup;
    int shape;
    int draws;
};

std::ostream& operator<<(std::ostream& os, const DrawCase& c) {
    return os << c.name;
}

class MotionDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(MotionDraws, EveryModeDrawsItsNumbersEvenWhenItsEffectIsNil) {
    const DrawCase& c = GetParam();
    MotionNode node;
    c.setup(node);
    auto m = node.Build();
    ASSERT_NE(m, nullptr);
    for (double age : {0.0, 0.1, 0.7, 3.0}) {
        particle_info p = Particle({5, 6, 7}, age, 2.0, c.shape);
        m->apply(p);
        EXPECT_EQ(p.random_state, StateAfter(c.draws)) << "age " << age;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MotionDraws,
    testing::Values(DrawCase{"LightPathWithoutLights", [](MotionNode& n) { n.Mode(1); }, 1, 2},
                    DrawCase{"LightPathWithALight",
                             [](MotionNode& n) {
                                 n.Mode(1);
                                 n.AddLightAt("Key", 1.0, {1, 2, 3});
                             },
                             1, 2},
                    DrawCase{"CircleStill", [](MotionNode& n) { n.Mode(2); }, 0, 1},
                    DrawCase{"CircleTurning",
                             [](MotionNode& n) {
                                 n.Mode(2);
                                 n.Set(&SimForceData::pathSpeed, 100.0f);
                             },
                             3, 1},
                    DrawCase{"SineWithoutAmplitudeOrSpeed", [](MotionNode& n) { n.Mode(3); }, 0, 2},
                    DrawCase{"SineTowardsItsOwnPosition",
                             [](MotionNode& n) {
                                 n.Mode(3);
                                 n.Popup(&SimForceData::motionSetting82, 3);
                             },
                             0, 2},
                    DrawCase{"BounceWithoutEffect",
                             [](MotionNode& n) {
                                 n.Mode(4);
                                 n.Set(&SimForceData::bounceTime, 0.5f);
                                 n.Set(&SimForceData::bounceSetScale, 100.0f);
                             },
                             0, 1},
                    DrawCase{"BounceWithoutTime", [](MotionNode& n) { n.Mode(4); }, 0, 1},
                    DrawCase{"LookAtNeverDraws",
                             [](MotionNode& n) {
                                 n.Mode(5);
                                 n.AddLightAt("Key", 1.0, {0, 0, -100});
                             },
                             1, 0},
                    DrawCase{"UnknownModeNeverDraws", [](MotionNode& n) { n.Mode(6); }, 1, 0}));

// ---- Light Path ----

TEST(MotionLightPath, WithoutLightsLeavesTheParticleAsItIs) {
    MotionNode node;
    node.Mode(1);
    node.Set(&SimForceData::pathSpeed, 100.0f);
    node.record.pathOrientation = node.pool.Checkbox(true);
    auto m = node.Build();
    particle_info p = Particle({5, 6, 7}, 1.0, 2.0, 1);
    p.path_orientation[0] = 0.5f;
    const particle_info before = p;
    m->apply(p);
    ExpectSamePosition(p, before);
    EXPECT_EQ(p.path_orientation[0], 0.5f);
}

TEST(MotionLightPath, FollowsTheLightFromTimeZeroByTheParticlesTravelTime) {
    // The light moves from (100, 0, 0) along (10, -20, 5) per second.
    const auto moving = [](double* m, float t) { SetTranslation(m, 100.0 + 10.0 * t, -20.0 * t, 5.0 * t); };
    const std::vector<double> draws = Draws(2); // e, f
    const struct {
        const char* name;
        float speed, speed_random, delay_random, max_delay;
        bool half_graph;
        double age;
        double travel; // seconds along the light's path
    } cases[] = {
        {"full speed", 100, 0, 0, 0, false, 1.5, 1.5},
        {"half speed", 50, 0, 0, 0, false, 2.0, 1.0},
        {"graph at one half", 100, 0, 0, 0, true, 1.5, 0.75},
        {"random speed", 100, 50, 0, 0, false, 2.0, (1.0 - draws[1] * 0.5) * 2.0},
        {"random delay", 100, 0, 100, 0.5, false, 2.0, 2.0 - draws[0] * 0.5},
        {"delay longer than the age", 100, 0, 100, 1.0, false, 0.001, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(1);
        node.Set(&SimForceData::pathSpeed, c.speed);
        node.Set(&SimForceData::pathSpeedRandom, c.speed_random);
        node.Set(&SimForceData::delayRandomness, c.delay_random);
        node.Set(&SimForceData::maximumDelay, c.max_delay);
        if (c.half_graph)
            node.OverLife({{0.0f, 0.5f}, {1.0f, 0.5f}});
        node.AddLight("Key", 1.0, moving);
        auto m = node.Build(2.0f);
        particle_info p = Particle({1, 2, 3}, c.age, 4.0);
        m->apply(p);
        ExpectPosition(p, {1 + 10 * c.travel, 2 - 20 * c.travel, 3 + 5 * c.travel}, 2e-4);
        EXPECT_EQ(p.random_state, StateAfter(2));
    }
}

TEST(MotionLightPath, OrientsQuadsAlongTheLight) {
    // Light axes as rows: x, y, z images. Forward is minus the light's z axis, up the image of -y.
    const struct {
        const char* name;
        double rows[3][3];
        bool orient;
        int shape;
        Quat expected;
    } cases[] = {
        // Forward (0, 0, -1), up (0, -1, 0): columns (-1, 0, 0), (0, -1, 0), (0, 0, 1), a half turn
        // about z.
        {"unturned light", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, 1, {0, 0, 0, 1}},
        // Forward (-1, 0, 0), up (0, -1, 0): columns (0, 0, 1), (0, -1, 0), (1, 0, 0), a half turn
        // about (1, 0, 1) / sqrt 2.
        {"light facing +x", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, true, 3, {0, 0.70710678, 0, 0.70710678}},
        {"disc keeps its orientation", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, 0, {1, 0, 0, 0}},
        {"model keeps its orientation", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, 4, {1, 0, 0, 0}},
        {"switch off", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, 2, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(1);
        node.Set(&SimForceData::pathSpeed, 100.0f);
        node.record.pathOrientation = node.pool.Checkbox(c.orient);
        node.AddLight("Key", 1.0, [c](double* m, float t) {
            SetTranslation(m, 3.0 * t, 0.0, 0.0);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    m[r * 4 + k] = c.rows[r][k];
        });
        auto m = node.Build();
        particle_info p = Particle({0, 0, 0}, 1.0, 2.0, c.shape);
        m->apply(p);
        ExpectPosition(p, {3, 0, 0}, 1e-5);
        ExpectRotation(p.path_orientation, c.expected, 1e-5);
    }
}

// ---- Circle ----

TEST(MotionCircle, TurnsAboutTheCentreThenByTheAnglesWhileTheCentreDrifts) {
    const double r = Draws(1)[0];
    // Ramp graph at phase 0.5 (age 2 of 4): sums[500] / 1001 x 4 = (500 x 501 / 2000) / 1001 x 4.
    const double ramp_integral = 500.0 * 501.0 / 2000.0 / 1001.0 * 4.0;
    const struct {
        const char* name;
        float speed, speed_random;
        Vec angles, offset;
        int origin_type;
        bool ramp;
        Vec expected;
    } cases[] = {
        // p = (20, 0, 5) about O = (10, 0, 0): theta = a S pi.
        {"still", 0, 0, {0, 0, 0}, {0, 0, 0}, 1, false, {20, 0, 5}},
        {"quarter turn", 25, 0, {0, 0, 0}, {0, 0, 0}, 1, false, {10, 10, 5}},
        {"quarter turn then about x", 25, 0, {90, 0, 0}, {0, 0, 0}, 1, false, {10, -5, 10}},
        {"quarter turn with drift", 25, 0, {0, 0, 0}, {4, 0, -2}, 1, false, {12, 10, 4}},
        {"emitter origin counts as a point", 25, 0, {0, 0, 0}, {0, 0, 0}, 3, false, {10, 10, 5}},
        // About the birth position (20, -10, 5): the particle is 10 above it.
        {"about the particle origin", 25, 0, {0, 0, 0}, {0, 0, 0}, 2, false, {10, -10, 5}},
        {"random speed",
         50,
         50,
         {0, 0, 0},
         {0, 0, 0},
         1,
         false,
         {10 + 10 * std::cos((0.5 - r * 0.25) * 2 * kPi), 10 * std::sin((0.5 - r * 0.25) * 2 * kPi), 5}},
        {"over-life graph",
         25,
         0,
         {0, 0, 0},
         {0, 0, 0},
         1,
         true,
         {10 + 10 * std::cos(0.25 * kPi * ramp_integral), 10 * std::sin(0.25 * kPi * ramp_integral), 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(2);
        node.Popup(&SimForceData::motionSetting80, c.origin_type);
        node.Origin(10, 0, 0);
        node.Set(&SimForceData::pathSpeed, c.speed);
        node.Set(&SimForceData::pathSpeedRandom, c.speed_random);
        node.Angles(static_cast<float>(c.angles.x), static_cast<float>(c.angles.y),
                    static_cast<float>(c.angles.z));
        node.Offset(static_cast<float>(c.offset.x), static_cast<float>(c.offset.y),
                    static_cast<float>(c.offset.z));
        if (c.ramp)
            node.OverLife({{0.0f, 0.0f}, {1.0f, 1.0f}});
        auto m = node.Build();
        particle_info p = Particle({20, 0, 5}, 2.0, 4.0);
        if (c.origin_type == 2)
            p.birth_position = {20.0f, -10.0f, 5.0f};
        const particle_info before = p;
        m->apply(p);
        if (c.speed == 0.0f)
            ExpectSamePosition(p, before); // exactly in place
        else
            ExpectPosition(p, c.expected, 1e-4);
    }
}

TEST(MotionCircle, QuadsTurnWithThePathDiscsDoNot) {
    for (int shape : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape);
        MotionNode node;
        node.Mode(2);
        node.Set(&SimForceData::pathSpeed, 25.0f); // a quarter turn at age 2
        auto m = node.Build();
        particle_info p = Particle({20, 0, 5}, 2.0, 4.0, shape);
        p.rotation = {0.1f, 0.2f, 0.3f};
        // A path orientation of a quarter turn about x.
        p.path_orientation[0] = p.path_orientation[1] = static_cast<float>(std::sqrt(0.5));
        m->apply(p);
        const bool quad = shape >= 1 && shape <= 3;
        EXPECT_NEAR(p.rotation.z, quad ? 0.3 + kPi / 2 : 0.3, 1e-6);
        EXPECT_EQ(p.rotation.x, 0.1f);
        // (cos pi/4, 0, 0, sin pi/4) x (cos pi/4, sin pi/4, 0, 0) = (1/2, 1/2, 1/2, 1/2).
        const Quat expected = quad ? Quat{0.5, 0.5, 0.5, 0.5} : Quat{std::sqrt(0.5), std::sqrt(0.5), 0, 0};
        EXPECT_NEAR(p.path_orientation[0], expected.w, 1e-6);
        EXPECT_NEAR(p.path_orientation[1], expected.x, 1e-6);
        EXPECT_NEAR(p.path_orientation[2], expected.y, 1e-6);
        EXPECT_NEAR(p.path_orientation[3], expected.z, 1e-6);
    }
}

// ---- Sine ----

TEST(MotionSine, TravelsAndWavesInThePlaneOfItsAim) {
    const std::vector<double> d = Draws(2); // r1 (amplitude), r2 (speed)
    // Speed 100 %, amplitude 10 %, frequency 200 % at age 0.5: m = 50, w = 10 sin(1).
    const double m = 50.0;
    const double w = 10.0 * std::sin(1.0);
    const struct {
        const char* name;
        int aim;
        Vec angles;
        float amplitude_random, speed_random;
        Vec position, birth;
        Vec expected; // displacement
    } cases[] = {
        {"angle, none", 1, {0, 0, 0}, 0, 0, {10, 0, 0}, {10, 0, 0}, {m, w, 0}},
        {"angle, a quarter turn about z", 1, {0, 0, 90}, 0, 0, {10, 0, 0}, {10, 0, 0}, {-w, m, 0}},
        {"angle, a quarter turn about x", 1, {90, 0, 0}, 0, 0, {10, 0, 0}, {10, 0, 0}, {m, 0, w}},
        // Towards the origin from (10, 0, 0): F = (-1, 0, 0), X = (0, 1, 0), Y = (0, 0, 1).
        {"point", 2, {0, 0, 0}, 0, 0, {10, 0, 0}, {10, 0, 0}, {0, m, w}},
        // Towards the birth position (0, 5, 0) from (0, -5, 0): F = (0, 1, 0), X = (1, 0, 0), Y = (0, 0, 1).
        {"particle", 3, {0, 0, 0}, 0, 0, {0, -5, 0}, {0, 5, 0}, {m, 0, w}},
        {"any other aim", 7, {0, 0, 90}, 0, 0, {10, 0, 0}, {10, 0, 0}, {m, w, 0}},
        {"random amplitude and speed",
         1,
         {0, 0, 0},
         40,
         50,
         {10, 0, 0},
         {10, 0, 0},
         {(1.0 - d[1] * 0.5) * 50.0, w * (1.0 - d[0] * 0.4), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(3);
        node.Popup(&SimForceData::motionSetting82, c.aim);
        node.Origin(0, 0, 0);
        node.Angles(static_cast<float>(c.angles.x), static_cast<float>(c.angles.y),
                    static_cast<float>(c.angles.z));
        node.Set(&SimForceData::pathSpeed, 100.0f);
        node.Set(&SimForceData::pathSpeedRandom, c.speed_random);
        node.Set(&SimForceData::motionAmplitude, 10.0f);
        node.Set(&SimForceData::motionRandomness, c.amplitude_random);
        node.Set(&SimForceData::motionFrequency, 200.0f);
        auto mm = node.Build();
        particle_info p = Particle(c.position, 0.5);
        p.birth_position = {static_cast<float>(c.birth.x), static_cast<float>(c.birth.y),
                            static_cast<float>(c.birth.z)};
        mm->apply(p);
        ExpectPosition(
            p, {c.position.x + c.expected.x, c.position.y + c.expected.y, c.position.z + c.expected.z}, 1e-4);
    }
}

TEST(MotionSine, ATargetWithoutAPlaneLeavesTheParticleAsItIs) {
    const struct {
        const char* name;
        int aim;
        Vec origin, position, birth;
    } cases[] = {
        {"point at the particle", 2, {3, 4, 5}, {3, 4, 5}, {0, 0, 0}},
        {"point straight above", 2, {3, 4, 50}, {3, 4, 5}, {0, 0, 0}},
        {"point straight below", 2, {3, 4, -50}, {3, 4, 5}, {0, 0, 0}},
        {"particle origin at the particle", 3, {0, 0, 0}, {3, 4, 5}, {3, 4, 5}},
        {"particle origin straight below", 3, {0, 0, 0}, {3, 4, 5}, {3, 4, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(3);
        node.Popup(&SimForceData::motionSetting82, c.aim);
        node.Origin(static_cast<float>(c.origin.x), static_cast<float>(c.origin.y),
                    static_cast<float>(c.origin.z));
        node.Set(&SimForceData::pathSpeed, 100.0f);
        node.Set(&SimForceData::motionAmplitude, 10.0f);
        node.Set(&SimForceData::motionFrequency, 200.0f);
        auto m = node.Build();
        particle_info p = Particle(c.position, 0.5);
        p.birth_position = {static_cast<float>(c.birth.x), static_cast<float>(c.birth.y),
                            static_cast<float>(c.birth.z)};
        const particle_info before = p;
        m->apply(p);
        ExpectSamePosition(p, before);
        EXPECT_EQ(p.random_state, StateAfter(2));
    }
}

// ---- Bounce ----

struct BounceCase {
    const char* name;
    float position_percent, scale_percent, bounce_random, max_delay_percent;
    int origin_type; // 1 point (100, 0, 0), 2 offset (0, 40, 0)
    Vec angles;      // degrees
    double age;
    Vec expected;
    double size; // from 10
};

TEST(MotionBounce, FliesInFromTheBouncePointThenOscillatesAboutItsPosition) {
    // Bounce time 0.2, amplitude 10 %, frequency 100 %, decay 400 %; the particle is at the origin.
    const double r = Draws(1)[0];
    const double reduced = 0.2 - r * 0.5 * 0.3 * 0.2;                       // random 50 %, max delay 30 %
    const double osc = 0.5 * std::sin(2 * kPi * 0.25) / std::exp(0.25 * 4); // e = 0.25: (1/T) amp sin / exp
    const BounceCase cases[] = {
        {"starts at the bounce point", 100, 100, 0, 0, 1, {0, 0, 0}, 0.0, {100, 0, 0}, 10},
        {"a quarter of the way in", 100, 100, 0, 0, 1, {0, 0, 0}, 0.05, {75, 0, 0}, 10},
        {"back at the bounce time", 100, 100, 0, 0, 1, {0, 0, 0}, 0.2, {0, 0, 0}, 10},
        {"half the distance", 50, 100, 0, 0, 1, {0, 0, 0}, 0.0, {50, 0, 0}, 10},
        {"no position bounce", 0, 100, 0, 0, 1, {0, 0, 0}, 0.05, {0, 0, 0}, 10},
        {"from the offset", 100, 100, 0, 0, 2, {0, 0, 0}, 0.1, {0, 20, 0}, 10},
        {"oscillating after arrival", 100, 100, 0, 0, 1, {0, 0, 0}, 0.45, {-100 * osc, 0, 0}, 10},
        {"random bounce time", 100, 100, 50, 30, 1, {0, 0, 0}, 0.05, {100 * (1 - 0.05 / reduced), 0, 0}, 10},
        {"size grows from its share", 0, 50, 0, 0, 1, {0, 0, 0}, 0.1, {0, 0, 0}, 7.5},
        {"size oscillating",
         0,
         50,
         0,
         0,
         1,
         {0, 0, 0},
         0.3,
         {0, 0, 0},
         10 + std::sin(2 * kPi * 0.1) * (5 / 0.2 * 0.1) / std::exp(0.4)},
    };
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(4);
        node.Popup(&SimForceData::motionSetting81, c.origin_type);
        node.Origin(100, 0, 0);
        node.Offset(0, 40, 0);
        node.Angles(static_cast<float>(c.angles.x), static_cast<float>(c.angles.y),
                    static_cast<float>(c.angles.z));
        node.Set(&SimForceData::bounceTime, 0.2f);
        node.Set(&SimForceData::motionAmplitude, 10.0f);
        node.Set(&SimForceData::motionFrequency, 100.0f);
        node.Set(&SimForceData::motionDecay, 400.0f);
        node.Set(&SimForceData::bounceSetPosition, c.position_percent);
        node.Set(&SimForceData::bounceSetScale, c.scale_percent);
        node.Set(&SimForceData::bounceRandomness, c.bounce_random);
        node.Set(&SimForceData::maximumDelayPercent, c.max_delay_percent);
        auto m = node.Build();
        particle_info p = Particle({0, 0, 0}, c.age);
        m->apply(p);
        ExpectPosition(p, c.expected, 1e-4);
        EXPECT_NEAR(p.size, c.size, 1e-5);
    }
}

TEST(MotionBounce, StartsExactlyAtTheBouncePointAndEndsExactlyAtItsPosition) {
    MotionNode node;
    node.Mode(4);
    node.Origin(123.25f, -7.5f, 40.125f);
    node.Set(&SimForceData::bounceTime, 0.3f);
    node.Set(&SimForceData::motionAmplitude, 10.0f);
    node.Set(&SimForceData::motionFrequency, 100.0f);
    node.Set(&SimForceData::motionDecay, 400.0f);
    node.Set(&SimForceData::bounceSetPosition, 100.0f);
    node.Set(&SimForceData::bounceSetScale, 100.0f);
    auto m = node.Build();
    particle_info start = Particle({0.1, 0.2, 0.3}, 0.0);
    m->apply(start);
    EXPECT_EQ(start.position, (render::vec3{123.25f, -7.5f, 40.125f}));
    particle_info end = Particle({0.1, 0.2, 0.3}, static_cast<double>(0.3f));
    const particle_info before = end;
    m->apply(end);
    ExpectSamePosition(end, before);
    EXPECT_EQ(end.size, before.size);
}

TEST(MotionBounce, TurnsByItsAnglesAboutTheBouncePoint) {
    // Position bounce off; the particle at (110, 0, 0) turns about the point (100, 0, 0) by the
    // angles, fading in: 90 degrees about z x (1 - a / T), then the damped swing after T.
    const double swing = -kPi / 2 * (1 / 0.2) * 0.1 * std::sin(2 * kPi * 0.1) / std::exp(0.1 * 4);
    const struct {
        const char* name;
        double age;
        double angle; // about z
    } cases[] = {
        {"full angle at birth", 0.0, kPi / 2},
        {"half way", 0.1, kPi / 4},
        {"none at the bounce time", 0.2, 0.0},
        {"swinging back", 0.3, swing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(4);
        node.Origin(100, 0, 0);
        node.Angles(0, 0, 90);
        node.Set(&SimForceData::bounceTime, 0.2f);
        node.Set(&SimForceData::motionAmplitude, 10.0f);
        node.Set(&SimForceData::motionFrequency, 100.0f);
        node.Set(&SimForceData::motionDecay, 400.0f);
        node.Set(&SimForceData::bounceSetScale, 100.0f);
        auto m = node.Build();
        particle_info p = Particle({110, 0, 0}, c.age);
        m->apply(p);
        ExpectPosition(p, {100 + 10 * std::cos(c.angle), 10 * std::sin(c.angle), 0}, 1e-4);
    }
}

TEST(MotionBounce, FullScaleLeavesTheSizeAtEveryAge) {
    for (float scale : {100.0f, 99.995f}) {
        MotionNode node;
        node.Mode(4);
        node.Set(&SimForceData::bounceTime, 0.2f);
        node.Set(&SimForceData::motionAmplitude, 50.0f);
        node.Set(&SimForceData::motionFrequency, 100.0f);
        node.Set(&SimForceData::bounceSetScale, scale);
        auto m = node.Build();
        for (double age : {0.0, 0.1, 0.2, 0.33, 5.0}) {
            particle_info p = Particle({1, 2, 3}, age);
            p.size = 7.25f;
            m->apply(p);
            EXPECT_EQ(p.size, 7.25f) << "scale " << scale << ", age " << age;
        }
    }
}

TEST(MotionBounce, WithoutBounceTimeTheParticleStaysWhole) {
    MotionNode node;
    node.Mode(4);
    node.Origin(100, 0, 0);
    node.Angles(0, 0, 90);
    node.Set(&SimForceData::bounceTime, 0.0f);
    node.Set(&SimForceData::motionAmplitude, 10.0f);
    node.Set(&SimForceData::motionFrequency, 100.0f);
    node.Set(&SimForceData::bounceSetPosition, 100.0f);
    node.Set(&SimForceData::bounceSetScale, 50.0f);
    auto m = node.Build();
    for (double age : {0.0, 0.5}) {
        particle_info p = Particle({1, 2, 3}, age);
        const particle_info before = p;
        m->apply(p);
        ExpectSamePosition(p, before);
        EXPECT_EQ(p.size, before.size);
        EXPECT_EQ(p.random_state, StateAfter(1));
    }
}

// ---- Look At ----

TEST(MotionLookAt, TurnsThePathOrientationTowardsTheLight) {
    // From the origin towards (0, 0, -100) with up (0, -1, 0) the look rotation is a half turn
    // about z.
    const Quat quarter_z = AboutZ(kPi / 2);
    const struct {
        const char* name;
        double intensity;
        float graph;
        int shape;
        Quat start;
        Quat expected;
    } cases[] = {
        {"full", 1.0, 1.0f, 1, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"intensity one half", 0.5, 1.0f, 3, {1, 0, 0, 0}, AboutZ(kPi / 2)},
        {"intensity above one", 2.5, 1.0f, 2, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"intensity below zero", -1.0, 1.0f, 1, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"graph one half", 1.0, 0.5f, 1, {1, 0, 0, 0}, AboutZ(kPi / 2)},
        {"graph zero", 1.0, 0.0f, 1, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"models turn too", 1.0, 1.0f, 4, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"discs do not", 1.0, 1.0f, 0, {1, 0, 0, 0}, {1, 0, 0, 0}},
        // From a quarter turn P: G = slerp(P, look, 1) = look, then P' = G x P, three quarter turns.
        {"from a turned start", 1.0, 1.0f, 1, quarter_z, AboutZ(3 * kPi / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionNode node;
        node.Mode(5);
        node.OverLife({{0.0f, c.graph}, {1.0f, c.graph}});
        node.AddLightAt("Key", c.intensity, {0, 0, -100});
        auto m = node.Build();
        particle_info p = Particle({0, 0, 0}, 1.0, 2.0, c.shape);
        p.path_orientation[0] = static_cast<float>(c.start.w);
        p.path_orientation[1] = static_cast<float>(c.start.x);
        p.path_orientation[2] = static_cast<float>(c.start.y);
        p.path_orientation[3] = static_cast<float>(c.start.z);
        m->apply(p);
        ExpectRotation(p.path_orientation, c.expected, 1e-5);
        ExpectSamePosition(p, Particle({0, 0, 0}, 1.0));
    }
}

TEST(MotionLookAt, LooksAtTheLightWhereItIsAtTheBuildTime) {
    MotionNode node;
    node.Mode(5);
    // At time 0 the light is in front (-z), at time 2 behind (+z).
    node.AddLight("Key", 1.0,
                  [](double* m, float t) { SetTranslation(m, 0.0, 0.0, t < 1.0f ? -100.0 : 100.0); });
    auto m = node.Build(2.0f);
    particle_info p = Particle({0, 0, 0}, 1.0, 2.0, 1);
    m->apply(p);
    // Towards (0, 0, 1) with up (0, -1, 0): columns (1, 0, 0), (0, -1, 0), (0, 0, -1), a half turn
    // about x.
    ExpectRotation(p.path_orientation, {0, 1, 0, 0}, 1e-5);
}

TEST(MotionLookAt, WithoutLightsLeavesTheParticleAsItIs) {
    MotionNode node;
    node.Mode(5);
    auto m = node.Build();
    particle_info p = Particle({1, 2, 3}, 1.0, 2.0, 1);
    p.path_orientation[0] = 0.6f;
    p.path_orientation[3] = 0.8f;
    const particle_info before = p;
    m->apply(p);
    ExpectSamePosition(p, before);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.path_orientation[i], before.path_orientation[i]);
    EXPECT_EQ(p.random_state, before.random_state);
}

} // namespace
