// Birth position, inherited velocity, start direction, colour at birth and the emitter layer's texel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/manipulator.h"
#include "tests/emission/birth_test_draws.h"
#include "tests/support/sim_params.h"

namespace {

// Feeds hand-built generators, particles and contexts to the birth functions and compares the
// results with values worked out by hand. Where a result depends on random numbers, the particle
// is copied before the call, the same draws are replayed on the copy, and the expectation is built
// from them. Comparing the two random states afterwards pins the number of draws, since one draw
// more or less would shift what a particle draws later. Positions add a local offset to the
// emitter or light origin, directions scale a unit vector by a speed, and colours come from cached
// curves, source lists or a frame's pixels.
constexpr float kPi = 3.14159265f;

// The generator points at the emitter inside the same object, so a copied rig would still refer to
// the first one's emitter; build a new rig per case instead. The pool comes first so that it is
// destroyed last, after the emitter that uses its parameters.
struct EmitterRig {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    emitter_generator generator;
    EmitterRig() { generator.emitter = &emitter; }
};

// Starts a particle at a known random state and leaves the other fields at their defaults, so a
// run can be repeated exactly from the seed.
particle_info seeded(std::uint32_t seed) {
    particle_info p;
    p.random_state = seed;
    return p;
}

using birth_test::state_before;

// Advances the state of the probe it is given, so the order and number of calls must match those
// of the code under test. The result may be ignored when a draw is only there to reach the next
// one.
float draw(particle_info& probe, float lo, float hi) {
    return particles::particle_random(probe, lo, hi);
}

// Compares per axis with an absolute tolerance, so the tolerance has to suit the size of the
// vector. The label tells which table row or seed failed.
void expect_near3(const render::vec3& actual, const render::vec3& expected, float tolerance,
                  const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

float length(const render::vec3& v) {
    return std::sqrt(render::dot(v, v));
}

// ---- Birth position and inherited velocity ----

struct InheritCase {
    std::string name;
    std::int32_t origin_sample;
    double inertia;                // "Inertia" / 100
    std::function<float(float)> x; // emitter origin x over time
    // Lies between step_start and the step's end for the normal cases; its place in the step sets
    // the weight of the two ends.
    double birth_time;
    double step_start;
    // Set only for the x10 case, as 10 samples x 25 frames = 250 per second, which puts the keys
    // 0.004 s apart.
    std::int32_t samples_per_second;
    // The origin's x alone; the check adds the 1.0 of the local offset.
    float position_x;
    float velocity_x;
};

// Normal inertia, traced: the step runs from 0.48 to 0.52, so the origins are 23.04, 27.04 and,
// one step on, 31.36. Half way the position is 25.04, not the curve's own 25.0, because it is
// interpolated between the ends. The displacements are 4.0 and 4.32, their mean 4.16, and times 10
// that gives 41.6.
TEST(BirthInherit, PositionAndVelocityFollowTheOriginSampling) {
    constexpr double rate = 25.0;
    const std::vector<InheritCase> cases = {
        // A still emitter inherits nothing, whatever the inertia.
        {"exact still", kOriginExact, 1.0, [](float) { return 5.0f; }, 0.5, 0.48, 0, 5.0f, 0.0f},
        // Inertia 100: ten times the displacement over the last frame (50 - 46).
        {"exact moving", kOriginExact, 1.0, [](float t) { return 100.0f * t; }, 0.5, 0.48, 0, 50.0f, 40.0f},
        {"exact half inertia", kOriginExact, 0.5, [](float t) { return 100.0f * t; }, 0.5, 0.48, 0, 50.0f,
         20.0f},
        // Inertia 0 keeps (0, 0, 0) however the emitter moves; the position is interpolated.
        {"normal no inertia", kOriginNormal, 0.0, [](float t) { return 100.0f * t; }, 0.5, 0.48, 0, 50.0f,
         0.0f},
        // Accelerating origin, half way through the step: the mean of both step displacements x 10.
        {"normal inertia", kOriginNormal, 1.0, [](float t) { return 100.0f * t * t; }, 0.5, 0.48, 0, 25.04f,
         41.6f},
        // At the step's start only the step's own displacement counts.
        {"normal at step start", kOriginNormal, 1.0, [](float t) { return 100.0f * t * t; }, 0.48, 0.48, 0,
         23.04f, 40.0f},
        // Ten samples per frame: keys at 0.1 and 0.104, phase 0.325 between them.
        {"x10", kOriginX10, 1.0, [](float t) { return 100.0f * t; }, 0.1013, 0.08, 250, 10.13f, 40.0f},
    };
    for (const InheritCase& c : cases) {
        EmitterRig rig;
        rig.emitter.originXY = rig.pool.PointOverTime(c.x, [](float) { return -2.0f; });
        rig.emitter.originZ = rig.pool.Number(3.0f);
        emitter_generator& g = rig.generator;
        g.origin_sample = c.origin_sample;
        g.origin_samples_per_second = c.samples_per_second;
        g.inertia = c.inertia;
        g.t0 = c.step_start;
        g.t1 = c.step_start + 1.0 / rate;
        // Only x moves; y = -2 and z = 3 stay fixed, so with the offset (1, 2, 3) the expected
        // position has y = 0 and z = 6 in every row, and the velocity has no y or z part.
        const auto origin = [&](double t) { return render::vec3{c.x(static_cast<float>(t)), -2.0f, 3.0f}; };
        g.origin_t0 = origin(g.t0);
        g.origin_t1 = origin(g.t1);
        // 2 x t1 - t0 is the end of the following step, 0.56 for a step from 0.48 to 0.52. Normal
        // sampling needs it for the second displacement.
        g.origin_next = origin(2.0 * g.t1 - g.t0);

        // Runs before the position call because both work on the generator's origin keys. With
        // normal sampling the keys set just above must survive this call, which the next test
        // checks by itself.
        sample_origin_keys(g, c.birth_time, rate);
        render::vec3 position;
        render::vec3 velocity;
        birth_position_and_inherit(g, c.birth_time, rate, position, render::vec3{1.0f, 2.0f, 3.0f}, velocity);
        expect_near3(position, {c.position_x + 1.0f, 0.0f, 6.0f}, 1e-3f, c.name);
        // The tolerance is wider than for the position because the velocity is a small difference
        // of two origins multiplied by ten, which enlarges float rounding.
        expect_near3(velocity, {c.velocity_x, 0.0f, 0.0f}, 2e-3f, c.name);
    }
}

TEST(BirthInherit, NormalSamplingLeavesTheOriginKeysAlone) {
    EmitterRig rig;
    rig.emitter.originXY = rig.pool.PointOverTime([](float t) { return t; }, [](float) { return 0.0f; });
    emitter_generator& g = rig.generator;
    g.origin_sample = kOriginNormal;
    // These keys are far from what the curve gives at 0.3, which has x = 0.3 and y = 0, so even a
    // single overwritten component would show.
    g.origin_t1 = {7.0f, 8.0f, 9.0f};
    g.origin_t0 = {1.0f, 2.0f, 3.0f};
    sample_origin_keys(g, 0.3, 25.0);
    EXPECT_EQ(g.origin_t1, (render::vec3{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(g.origin_t0, (render::vec3{1.0f, 2.0f, 3.0f}));
}

// A light's 4 x 4 matrix (row vectors, translation in the last row) as a parameter.
ExternalParam* matrix_param(test_support::SimParamPool& pool, std::function<void(double*, float)> at) {
    // The callback is captured by value so that it stays valid after this function returns. It
    // fills the parameter's matrix for the time it is asked about.
    return pool.Timed([at](ExternalParam& p, float t) { at(p.matrix, t); }, kExternalMatrix);
}

// Needs room for 16 doubles. Clearing them first makes the result independent of what the matrix
// held before, so a callback can run repeatedly on the same storage and then change single
// elements, as the spot light case does.
void set_identity(double* m, double tx, double ty, double tz) {
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = m[5] = m[10] = m[15] = 1.0;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
}

TEST(BirthInherit, LightEmittersTakeTheLightAsOrigin) {
    constexpr double rate = 25.0;
    // Normal: the generator's per-light positions of the step, for the particle's light.
    {
        EmitterRig rig;
        emitter_generator& g = rig.generator;
        g.origin_sample = kOriginNormal;
        g.inertia = 1.0;
        g.t0 = 1.0;
        g.t1 = 1.04;
        // Light 0 stands still at the origin, so using the wrong light would give x = 0 and no
        // velocity. Light 1 is at x = 10, 12 and 14: half way through the step that is 11, and
        // both displacements are 2, so the velocity is 2 x 10 = 20.
        g.light_positions_t0 = {{0, 0, 0}, {10, 0, 0}};
        g.light_positions_t1 = {{0, 0, 0}, {12, 0, 0}};
        g.light_positions_next = {{0, 0, 0}, {14, 0, 0}};
        particle_info p = seeded(5);
        p.source_index = 1;
        render::vec3 position;
        render::vec3 velocity;
        light_birth_position_and_inherit(g, position, {0, 1, 0}, p, velocity, 1.02, rate);
        expect_near3(position, {11.0f, 1.0f, 0.0f}, 1e-4f, "normal light position");
        expect_near3(velocity, {20.0f, 0.0f, 0.0f}, 1e-3f, "normal light velocity");
        // Placing a particle at a light must not draw, or the later random values of that particle
        // would change.
        EXPECT_EQ(p.random_state, 5u);
    }
    // Exact: the light's matrix at the birth time and one frame before.
    {
        EmitterRig rig;
        rig.emitter.lightMatrices.push_back(SimParamMatrix{
            matrix_param(rig.pool, [](double* m, float t) { set_identity(m, 0.0, 50.0 * t, 0.0); })});
        emitter_generator& g = rig.generator;
        g.origin_sample = kOriginExact;
        g.inertia = 1.0;
        particle_info p = seeded(5);
        p.source_index = 0;
        render::vec3 position;
        render::vec3 velocity;
        // The light is at y = 50 x 2.0 = 100 at birth and 50 x 1.96 = 98 one frame before, so the
        // inherited velocity is 2 x 10 = 20.
        light_birth_position_and_inherit(g, position, {1, 0, 0}, p, velocity, 2.0, rate);
        expect_near3(position, {1.0f, 100.0f, 0.0f}, 1e-3f, "exact light position");
        expect_near3(velocity, {0.0f, 20.0f, 0.0f}, 1e-3f, "exact light velocity");
        // The key holds the bare light position: x is 0 here, while the particle's x is 1 because
        // the local offset is added only to the particle.
        expect_near3(g.origin_t1, {0.0f, 100.0f, 0.0f}, 1e-3f, "light key written");
    }
}

// ---- Start direction ----

TEST(BirthDirection, DirectionalWithoutSpanGivesEveryParticleTheSameDirection) {
    EmitterRig rig;
    emitter_generator& g = rig.generator;
    g.direction = kDirectionDirectional;
    g.half_cone = 0.0f;
    g.orient_t0 = g.orient_t1 = {0.0f, kPi / 2.0f, 0.0f}; // turns the +X axis onto -Z
    for (std::uint32_t seed = 1; seed < 400; seed += 7) {
        particle_info p = seeded(seed);
        particle_info probe = p;
        const render::vec3 v = birth_direction(g, 10.0, {}, p, 0.0, 25.0);
        expect_near3(v, {0.0f, 0.0f, -10.0f}, 1e-4f, "seed " + std::to_string(seed));
        // The draws are spent even though a cone of zero width has no use for them, so the number
        // of draws does not depend on the span.
        for (int i = 0; i < 3; ++i)
            draw(probe, 0.0f, 1.0f);
        EXPECT_EQ(p.random_state, probe.random_state) << "three unit draws, seed " << seed;
    }
}

TEST(BirthDirection, BiDirectionalFlipsTheAxisWhenTheThirdDrawIsAtMostHalf) {
    EmitterRig rig;
    emitter_generator& g = rig.generator;
    g.direction = kDirectionBiDirectional;
    g.half_cone = 0.0f;
    int backwards = 0;
    int forwards = 0;
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        // The multiplier spreads neighbouring seeds far apart, so the third draws cover both
        // halves of the range.
        particle_info p = seeded(seed * 7919u);
        particle_info probe = p;
        draw(probe, 0.0f, 1.0f);
        draw(probe, 0.0f, 1.0f);
        // The first two draws belong to the cone and have no effect at zero width; only this third
        // one picks the sign.
        const float h = draw(probe, 0.0f, 1.0f);
        const render::vec3 v = birth_direction(g, 4.0, {}, p, 0.0, 25.0);
        const float expected = h <= 0.5f ? -4.0f : 4.0f;
        EXPECT_FLOAT_EQ(v.x, expected) << "seed " << seed;
        (h <= 0.5f ? backwards : forwards)++;
    }
    // The seeds reach both halves of the draw.
    EXPECT_GT(backwards, 0);
    EXPECT_GT(forwards, 0);

    // A third draw of exactly one half (state 2^30 + 1) still flips.
    particle_info half = seeded(state_before((1u << 30) + 1u, 3));
    particle_info probe = half;
    draw(probe, 0.0f, 1.0f);
    draw(probe, 0.0f, 1.0f);
    // Stops here if the state did not lead to exactly 0.5, since the check below would then say
    // nothing about the boundary.
    ASSERT_EQ(draw(probe, 0.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(birth_direction(g, 4.0, {}, half, 0.0, 25.0).x, -4.0f);
}

TEST(BirthDirection, DirectionalDrawsInsideTheCone) {
    EmitterRig rig;
    emitter_generator& g = rig.generator;
    g.direction = kDirectionDirectional;
    // Half of a 30 degree span in radians, about 0.2618, because the angle is measured from the
    // axis to the edge.
    g.half_cone = static_cast<float>(30.0 * 3.14159265358979 / 180.0 * 0.5);
    for (std::uint32_t seed = 3; seed < 3000; seed += 97) {
        particle_info p = seeded(seed);
        particle_info probe = p;
        draw(probe, 0.0f, 1.0f);
        // The second draw sets the angle off the axis. With g = 0.25 the root is 0.5, so the
        // direction lies 7.5 degrees off the axis in this 15 degree half cone. The root keeps
        // directions from crowding around the axis.
        const float gdraw = draw(probe, 0.0f, 1.0f);
        const render::vec3 v = birth_direction(g, 2.0, {}, p, 0.0, 25.0);
        EXPECT_NEAR(length(v), 2.0f, 1e-5f);
        // The angle off the +X axis is sqrt(g) x the half span.
        EXPECT_NEAR(std::acos(std::min(v.x / length(v), 1.0f)), std::sqrt(gdraw) * g.half_cone, 2e-3f)
            << "seed " << seed;
    }
}

TEST(BirthDirection, TheConeTurnsWithTheOrientationBetweenTheStepsEnds) {
    struct Case {
        double birth_time;
        render::vec3 expected;
    };
    // About 0.7071, both the sine and the cosine of 45 degrees. A birth at 1.02 is half way from
    // 1.0 to 1.04 and so gets half of the quarter turn.
    const float r = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {1.0, {1.0f, 0.0f, 0.0f}},  // step start: orientation at t0
        {1.02, {r, r, 0.0f}},       // half way: 45 degrees about Z
        {1.04, {0.0f, 1.0f, 0.0f}}, // step end: orientation at t1
        {1.2, {0.0f, 1.0f, 0.0f}},  // later births keep the end orientation
    };
    for (const Case& c : cases) {
        EmitterRig rig;
        emitter_generator& g = rig.generator;
        g.direction = kDirectionDirectional;
        g.t0 = 1.0;
        g.t1 = 1.04;
        g.orient_t0 = {0.0f, 0.0f, 0.0f};
        g.orient_t1 = {0.0f, 0.0f, kPi / 2.0f};
        particle_info p = seeded(11);
        expect_near3(birth_direction(g, 1.0, {}, p, c.birth_time, 25.0), c.expected, 1e-4f,
                     "t " + std::to_string(c.birth_time));
    }
}

// Replays rejection sampling: points are drawn in the cube from -1 to 1 and thrown away while they
// lie outside the unit ball, which keeps the directions even instead of favouring the corners. The
// number of draws therefore differs between seeds.
TEST(BirthDirection, UniformIgnoresTheEmitterOrientation) {
    for (std::uint32_t seed = 1; seed < 100; seed += 3) {
        EmitterRig rig;
        emitter_generator& g = rig.generator;
        g.direction = kDirectionUniform;
        particle_info p = seeded(seed * 48271u);
        particle_info probe = p;
        render::vec3 d;
        do {
            // The values in a braced list are evaluated from left to right, so x, y and z take the
            // draws in that order. Function arguments would not give this guarantee.
            d = {draw(probe, -1.0f, 1.0f), draw(probe, -1.0f, 1.0f), draw(probe, -1.0f, 1.0f)};
        } while (render::dot(d, d) > 1.0f);
        const render::vec3 plain = birth_direction(g, 3.0, {}, p, 0.0, 25.0);
        EXPECT_EQ(p.random_state, probe.random_state) << "triples drawn until one lies in the ball";
        expect_near3(plain, d * (3.0f / length(d)), 1e-4f, "seed " + std::to_string(seed));

        // Starts again from the same seed with a turned emitter. Equality is exact, so the
        // orientation may not enter the calculation at all.
        particle_info again = seeded(seed * 48271u);
        g.orient_t0 = g.orient_t1 = {0.3f, 1.1f, -0.7f};
        EXPECT_EQ(birth_direction(g, 3.0, {}, again, 0.0, 25.0), plain);
    }
}

// The reference vector is normalised and then scaled by the speed 10: offset (3, 4, 0) has length
// 5 and gives (6, 8, 0), and normal (0, 0, -0.5) gives (0, 0, -10). Sphere and box rows use the
// offset, object and text mask rows the normal. The rows fill in the unused vector or leave it
// empty to keep the two apart.
TEST(BirthDirection, OutwardsAndOtherModesDrawNothing) {
    struct Case {
        std::string name;
        std::int32_t direction;
        std::int32_t kind;
        render::vec3 offset;
        render::vec3 normal;
        render::vec3 expected;
    };
    const std::vector<Case> cases = {
        {"offset", kDirectionOutwards, kEmitterSphere, {3, 4, 0}, {0, 0, 9}, {6, 8, 0}},
        {"box offset", kDirectionOutwards, kEmitterBox, {0, 0, -2}, {}, {0, 0, -10}},
        {"object normal", kDirectionOutwards, kEmitterObject, {5, 0, 0}, {0, 2, 0}, {0, 10, 0}},
        {"mask normal", kDirectionOutwards, kEmitterTextMask, {5, 0, 0}, {0, 0, -0.5f}, {0, 0, -10}},
        // A reference without length (a Point emitter, a zero normal) gives no velocity.
        {"point", kDirectionOutwards, kEmitterPoint, {}, {1, 0, 0}, {}},
        {"zero normal", kDirectionOutwards, kEmitterObject, {5, 0, 0}, {}, {}},
        {"mask outward", kDirectionMaskOutward, kEmitterPoint, {1, 0, 0}, {}, {}},
        {"unknown", 0, kEmitterPoint, {1, 0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        EmitterRig rig;
        rig.generator.direction = c.direction;
        rig.generator.kind = c.kind;
        particle_info p = seeded(77);
        p.normal = c.normal;
        const render::vec3 v = birth_direction(rig.generator, 10.0, c.offset, p, 0.0, 25.0);
        expect_near3(v, c.expected, 1e-5f, c.name);
        // Normalising a zero reference without a guard would divide 0 by 0 and give NaN, which
        // would then spread into the particle's motion.
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) << c.name;
        EXPECT_EQ(p.random_state, 77u) << c.name;
    }
}

TEST(BirthDirection, SpotLightConeFollowsTheLightsRotation) {
    // Row-vector matrix of a quarter turn about X (local +Z goes to -Y), with a translation that
    // must not move a direction.
    const auto turned = [](double* m, float) {
        // With row vectors, row i says where local axis i goes. The elements set below send +Y to
        // +Z and +Z to -Y, so a local (x, y, z) becomes (x, -z, y), the same mapping used for the
        // expected world vector.
        set_identity(m, 100.0, 200.0, 300.0);
        m[5] = 0.0;
        m[6] = 1.0;
        m[9] = -1.0;
        m[10] = 0.0;
    };
    struct Case {
        std::string name;
        bool turn;
        float cone;
    };
    const std::vector<Case> cases = {{"no cone", false, 0.0f},
                                     {"turned", true, 0.0f},
                                     {"cone 90", false, 90.0f},
                                     {"turned cone 90", true, 90.0f}};
    for (const Case& c : cases) {
        EmitterRig rig;
        // Wrapping the first lambda in std::function gives both branches a common type; two
        // different lambda types alone have none.
        rig.emitter.lightMatrices.push_back(SimParamMatrix{matrix_param(
            rig.pool, c.turn ? std::function<void(double*, float)>(turned)
                             : [](double* m, float) { set_identity(m, 5.0, 5.0, 5.0); })});
        // The angle is the full cone in degrees. It sits at the same index as the light's matrix,
        // and source_index picks both.
        rig.emitter.lightConeAngles.push_back(rig.pool.Number(c.cone));
        particle_info p = seeded(1234);
        p.source_index = 0;
        particle_info probe = p;
        const float f = draw(probe, 0.0f, 1.0f);
        const float g = draw(probe, 0.0f, 1.0f);
        draw(probe, 0.0f, 1.0f);
        const render::vec3 v = light_cone_direction(rig.generator, &rig.emitter, p, 0.5, 6.0);
        // Around the light's +Z: theta off the axis, phi from the light's +Y towards its -X.
        const float theta = std::sqrt(g) * c.cone * kPi / 180.0f * 0.5f;
        const float phi = 2.0f * kPi * f;
        const render::vec3 local{-std::sin(theta) * std::sin(phi) * 6.0f,
                                 std::sin(theta) * std::cos(phi) * 6.0f, std::cos(theta) * 6.0f};
        const render::vec3 world = c.turn ? render::vec3{local.x, -local.z, local.y} : local;
        expect_near3(v, world, 1e-4f, c.name);
        EXPECT_EQ(p.random_state, probe.random_state) << c.name << ": three unit draws";
        EXPECT_NEAR(length(v), 6.0f, 1e-4f) << c.name;
        const render::vec3 axis = c.turn ? render::vec3{0, -1, 0} : render::vec3{0, 0, 1};
        // Measures the angle from the finished vector, independent of phi. The limit of 1 matters
        // because rounding can push the cosine slightly above 1, where acos returns NaN.
        const float angle = std::acos(std::min(render::dot(v, axis) / length(v), 1.0f));
        EXPECT_NEAR(angle, std::sqrt(g) * c.cone * kPi / 180.0f * 0.5f, 1e-3f) << c.name;
    }
}

// ---- Colour at birth ----

cached_color_curve gradient(std::function<GR_ARGB(int)> entry, bool varying) {
    cached_color_curve curve;
    curve.varying = varying ? 1 : 0;
    const int n = varying ? kCachedCurveEntries : 1;
    for (int i = 0; i < n; ++i)
        curve.samples.push_back(entry(i));
    return curve;
}

TEST(BirthColour, EveryModePicksItsEntryAfterOneDraw) {
    // The red channel stores the entry's index divided by 1000, so the colour that comes back
    // reveals which entry was read: phase 0.25 must give entry 250. The path curve does the same
    // in green, which keeps the two curves apart when they are mixed.
    const cached_color_curve life = gradient(
        [](int i) {
            return GR_ARGB{0.5f, i / 1000.0f, 0.0f, 1.0f};
        },
        true);
    const cached_color_curve path = gradient(
        [](int i) {
            return GR_ARGB{0.9f, 0.0f, i / 1000.0f, 0.0f};
        },
        true);
    const cached_color_curve constant = gradient([](int) { return GR_ARGB{1.0f, 0.2f, 0.3f, 0.4f}; }, false);
    cached_curve quarter;
    // The weight of the life colour in the mix. Path at 0.6 has green 0.6, life at 0.25 has red
    // 0.25 and blue 1, so the result is red 0.25 x 0.25 = 0.0625, green 0.75 x 0.6 = 0.45 and blue
    // 0.25.
    quarter.samples = {0.25f};
    const GR_ARGB solid{1.0f, 0.7f, 0.6f, 0.5f};

    struct Case {
        std::string name;
        std::int32_t mode;
        const cached_color_curve* gradient;
        // Goes into the particle's phase.x. The rows use -1 for a particle without a path, where
        // the path modes fall back to the life colour.
        float path_phase;
        // Place in the particle's life. Values outside 0 to 1 are held at the first or last entry,
        // so 1.7 reads entry 1000 and -0.5 reads entry 0.
        float phase;
        std::int32_t source_index;
        std::vector<GR_ARGB> sources;
        // The expected colour given the particle's unit draw u.
        std::function<GR_ARGB(float)> expected;
    };
    const std::vector<Case> cases = {
        {"solid", 1, &life, -1.0f, 0.5f, 0, {}, [&](float) { return solid; }},
        {"unknown mode", 9, &life, -1.0f, 0.5f, 0, {}, [&](float) { return solid; }},
        {"random constant gradient",
         3,
         &constant,
         -1.0f,
         0.5f,
         0,
         {},
         [](float) {
             return GR_ARGB{1.0f, 0.2f, 0.3f, 0.4f};
         }},
        {"random gradient",
         3,
         &life,
         -1.0f,
         0.5f,
         0,
         {},
         [](float u) {
             return GR_ARGB{0.5f, static_cast<int>(1000.0f * u) / 1000.0f, 0.0f, 1.0f};
         }},
        {"over life",
         2,
         &life,
         -1.0f,
         0.25f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.5f, 0.25f, 0.0f, 1.0f};
         }},
        {"over life past the end",
         2,
         &life,
         -1.0f,
         1.7f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.5f, 1.0f, 0.0f, 1.0f};
         }},
        {"over life before birth",
         4,
         &life,
         -1.0f,
         -0.5f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.5f, 0.0f, 0.0f, 1.0f};
         }},
        // Path phase 0.3 with the path offset 0.9 wraps to 0.2.
        {"over path",
         5,
         &life,
         0.3f,
         0.25f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.9f, 0.0f, 0.2f, 0.0f};
         }},
        {"over path without a path",
         5,
         &life,
         -1.0f,
         0.25f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.5f, 0.25f, 0.0f, 1.0f};
         }},
        // Path colour at 0.6 (no offset) three quarters, life colour at 0.25 one quarter; alpha of life.
        {"mix life and path",
         6,
         &life,
         0.6f,
         0.25f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.5f, 0.0625f, 0.45f, 0.25f};
         }},
        {"mix without a path",
         6,
         &life,
         -1.0f,
         0.25f,
         0,
         {},
         [](float) {
             return GR_ARGB{0.5f, 0.25f, 0.0f, 1.0f};
         }},
        {"from source",
         7,
         &life,
         -1.0f,
         0.25f,
         1,
         {{1, 0, 0, 0}, {0.3f, 0.1f, 0.2f, 0.3f}},
         [](float) {
             return GR_ARGB{0.3f, 0.1f, 0.2f, 0.3f};
         }},
        {"from source without colours", 7, &life, -1.0f, 0.25f, 1, {}, [&](float) { return solid; }},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {1u, 99u, 123456u}) {
            generation_context context;
            context.colour_mode = c.mode;
            context.colour = solid;
            context.colour_gradient = c.gradient;
            context.colour_over_path = &path;
            context.colour_mix = &quarter;
            context.spline_offset = 0.9f;
            context.source_colours = c.sources;
            particle_info p = seeded(seed);
            p.phase.x = c.path_phase;
            p.source_index = c.source_index;
            particle_info probe = p;
            // Only the random gradient uses this value: u = 0.2345 reads entry 234, cut off and
            // not rounded. The other modes still spend the draw, so switching the colour mode
            // leaves the particle's later random values unchanged.
            const float u = draw(probe, 0.0f, 1.0f);
            GR_ARGB colour;
            birth_color(context, colour, p, c.phase);
            const GR_ARGB want = c.expected(u);
            // Neighbouring entries differ by 0.001, so this tolerance is tight enough to catch an
            // index that is off by one.
            EXPECT_NEAR(colour.a, want.a, 1e-5f) << c.name;
            EXPECT_NEAR(colour.r, want.r, 1e-5f) << c.name;
            EXPECT_NEAR(colour.g, want.g, 1e-5f) << c.name;
            EXPECT_NEAR(colour.b, want.b, 1e-5f) << c.name;
            EXPECT_EQ(p.random_state, probe.random_state) << c.name << ": one draw";
        }
    }
}

// ---- The emitter layer's texel ----

TEST(BirthTexel, ReadsTheTexelUnderTheTextureCoordinatesAtEveryDepth) {
    // A 4 x 2 frame with padded rows; the texel at (2, 1) is the one under (0.6, 0.5).
    struct Case {
        std::string name;
        PF_WorldFlags flags;
        int channel_bytes;
        std::function<void(std::uint8_t*)> write; // writes the texel's four channels
        GR_ARGB expected;
    };
    // Channels are stored alpha first. Eight bits divide by 255, so 51 gives 0.2; sixteen bits
    // divide by 32768, so 16384 gives 0.5. Float values pass through unscaled and unlimited, which
    // is why one lies above 1 and one below 0.
    const std::vector<Case> cases = {
        {"8 bit",
         PF_WorldFlags(0),
         1,
         [](std::uint8_t* px) {
             const std::uint8_t v[4] = {255, 51, 102, 204};
             std::memcpy(px, v, 4);
         },
         {1.0f, 0.2f, 0.4f, 0.8f}},
        {"16 bit",
         PF_WorldFlag_DEEP,
         2,
         [](std::uint8_t* px) {
             const std::uint16_t v[4] = {32768, 16384, 8192, 0};
             std::memcpy(px, v, sizeof v);
         },
         {1.0f, 0.5f, 0.25f, 0.0f}},
        {"32 bit",
         PF_WorldFlag_FLOAT,
         4,
         [](std::uint8_t* px) {
             const float v[4] = {0.75f, 1.5f, -0.25f, 0.125f};
             std::memcpy(px, v, sizeof v);
         },
         {0.75f, 1.5f, -0.25f, 0.125f}},
    };
    for (const Case& c : cases) {
        const int pixel = 4 * c.channel_bytes;
        // The 8 extra bytes make the row longer than four pixels. At 8 bits a row is 24 bytes and
        // the texel starts at 24 + 2 x 4 = 32; stepping by the width alone would read another,
        // zero-filled texel.
        const int rowbytes = 4 * pixel + 8;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowbytes) * 2, 0);
        c.write(pixels.data() + rowbytes + 2 * pixel);
        generation_context context;
        PF_LayerDef view{};
        view.world_flags = c.flags;
        // The view stores only a pointer, so the pixel buffer has to outlive the context.
        view.data = pixels.data();
        view.rowbytes = rowbytes;
        view.width = 4;
        view.height = 2;
        context.layer_frame.views.push_back(view);

        particle_info p;
        p.phase = {0.6f, 0.5f};
        // A colour that none of the rows expects, so a call that writes nothing cannot pass
        // unnoticed.
        GR_ARGB colour{9, 9, 9, 9};
        sample_layer_texel(context, colour, p);
        EXPECT_NEAR(colour.a, c.expected.a, 1e-6f) << c.name;
        EXPECT_NEAR(colour.r, c.expected.r, 1e-6f) << c.name;
        EXPECT_NEAR(colour.g, c.expected.g, 1e-6f) << c.name;
        EXPECT_NEAR(colour.b, c.expected.b, 1e-6f) << c.name;

        // Without texture coordinates nothing is read.
        particle_info none;
        // The default particle carries no usable phase. The read must report false and leave the
        // colour as it was, so the caller's earlier colour survives.
        GR_ARGB kept{9, 9, 9, 9};
        EXPECT_FALSE(read_layer_texel(context, kept, none)) << c.name;
        EXPECT_EQ(kept, (GR_ARGB{9, 9, 9, 9})) << c.name;
    }
}

TEST(BirthTexel, AFrameWithoutPixelsLeavesTheColour) {
    generation_context context;
    particle_info p;
    p.phase = {0.5f, 0.5f};
    GR_ARGB colour{1, 2, 3, 4};
    sample_layer_texel(context, colour, p);
    EXPECT_EQ(colour, (GR_ARGB{1, 2, 3, 4}));
    // The first call had no view at all; this one has a view whose pixel pointer is null and whose
    // sizes are zero. Both must leave the colour as it was.
    context.layer_frame.views.push_back(PF_LayerDef{});
    sample_layer_texel(context, colour, p);
    EXPECT_EQ(colour, (GR_ARGB{1, 2, 3, 4}));
}

} // namespace
