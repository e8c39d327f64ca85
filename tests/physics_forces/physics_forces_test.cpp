// The Physics forces node's directional, spherical and path forces, built by the list builder from a
// Physics forces record. They add to the velocity only; each case checks the velocity change, the
// draws taken from the particle's stream and that the position stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/manipulators/physics_forces.h"
#include "tests/physics_forces/physics_node.h"

namespace {

using namespace physics_forces_test;

// A seed whose draw is within 5e-7 of 1.
const std::uint32_t kDrawNearOne = SeedBefore(static_cast<std::uint32_t>(kModulus - 1000u));

void ExpectVelocityChange(const particle_info& before, const particle_info& after, float x, float y, float z,
                          double tolerance = 1e-4) {
    EXPECT_NEAR(after.velocity.x - before.velocity.x, x, tolerance);
    EXPECT_NEAR(after.velocity.y - before.velocity.y, y, tolerance);
    EXPECT_NEAR(after.velocity.z - before.velocity.z, z, tolerance);
    EXPECT_EQ(after.position.x, before.position.x);
    EXPECT_EQ(after.position.y, before.position.y);
    EXPECT_EQ(after.position.z, before.position.z);
    EXPECT_EQ(after.size, before.size);
}

// Steps the generator once per draw and returns the resulting state; zero draws give the seed
// back. Comparing it with a particle's state shows how many draws a force took, which matters
// because an extra or missing draw would shift every later random value of that particle.
std::uint32_t StateAfter(std::uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i)
        seed = NextState(seed);
    return seed;
}

// ---- Directional ----

TEST(PhysicsDirectional, VelocityScaledByRandomizeFactorAndClampedOverLife) {
    // One row per rule of the factor. The wind is the same in all rows, so the expected change is
    // simply (10, -20, 30) times the factor.
    struct Case {
        const char* name;
        float randomize; // percent
        std::uint32_t seed;
        float over_life;
        float factor; // expected (1 - randomize x draw) x over-life; < 0: work out from the draw
    };
    // The clamping rows use the draw near 1 because there a missing clamp shows most: 250 percent
    // would give 1 - 2.5 = -1.5 instead of 0, and -50 percent would give 1.5 instead of 1.
    const Case cases[] = {
        {"randomize 100, draw near 1: factor near 0", 100.0f, kDrawNearOne, 1.0f, 0.0f},
        {"randomize 0: factor 1", 0.0f, kDrawNearOne, 1.0f, 1.0f},
        {"randomize above 100 counts as 100", 250.0f, kDrawNearOne, 1.0f, 0.0f},
        {"randomize below 0 counts as 0", -50.0f, kDrawNearOne, 1.0f, 1.0f},
        {"randomize 50 with an ordinary draw", 50.0f, 12345u, 1.0f, -1.0f},
        {"over-life above 1 is clamped to 1", 0.0f, 12345u, 3.0f, 1.0f},
        {"over-life 0.5 halves", 0.0f, 12345u, 0.5f, 0.5f},
        {"over-life below 0 is clamped to 0", 0.0f, 12345u, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsNode node(1);
        node.Number(&SimForceData::windX, 10.0f);
        node.Number(&SimForceData::windY, -20.0f);
        node.Number(&SimForceData::windZ, 30.0f);
        node.Number(&SimForceData::randomize, c.randomize);
        auto m = node.Build<physics_directional_force_manipulator>();
        // A failed ASSERT leaves the whole test, so the rows after it do not run; it is needed
        // because the pointer is dereferenced next.
        ASSERT_NE(m, nullptr);
        // Replaces the curve after the build, so the result depends on the row's value alone.
        m->over_life = ConstantCurve(c.over_life);

        const particle_info before = Particle(5.0f, 6.0f, 7.0f, c.seed);
        particle_info p = before;
        m->apply(p);
        float f = c.factor;
        // A negative factor is a marker, not an expected value, since clamping keeps real factors
        // in 0 to 1. For 50 percent the factor is 1 - 0.5 x draw, so it lies between 0.5 and 1.
        // Draw advances the state it is given, hence the copy of the seed.
        if (f < 0.0f) {
            std::uint32_t s = c.seed;
            f = 1.0f - c.randomize / 100.0f * Draw(s);
        }
        ExpectVelocityChange(before, p, 10.0f * f, -20.0f * f, 30.0f * f);
        // One draw, whatever the randomize.
        EXPECT_EQ(p.random_state, StateAfter(c.seed, 1));
    }
}

// Age 0.25 of life 1 is phase 0.25, where the ramp curve reads 0.25, so a wind of 10 adds 2.5. A
// curve read at the wrong phase would give a different number.
TEST(PhysicsDirectional, OverLifeFollowsTheParticlesPhase) {
    PhysicsNode node(1);
    node.Number(&SimForceData::windX, 10.0f);
    auto m = node.Build<physics_directional_force_manipulator>();
    ASSERT_NE(m, nullptr);
    auto curve = std::make_shared<cached_curve>();
    curve->varying = 1;
    curve->samples.resize(1001);
    // A straight ramp where sample i holds i / 1000. It takes 1001 samples for both ends, 0 and 1,
    // to have one of their own.
    for (int i = 0; i <= 1000; ++i)
        curve->samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / 1000.0f;
    m->over_life = curve;

    particle_info p = Particle(0, 0, 0);
    p.age = 0.25;
    p.life = 1.0;
    // Copied after age and life are set, so the two particles differ just by what the force does.
    const particle_info before = p;
    m->apply(p);
    ExpectVelocityChange(before, p, 2.5f, 0.0f, 0.0f);
}

// ---- Spherical ----

TEST(PhysicsSphere, PullAndSwirlByOriginAndAffect) {
    // The fields from lights on have defaults, so rows that use the node's own origin can stop
    // after the expected change.
    struct Case {
        const char* name;
        int origin_use;
        int affect;
        float amount, swirl;
        int axis;
        float sphere_size;
        render::vec3 position;
        render::vec3 change;
        std::vector<Quorvale_Light> lights = {};
        const char* filter = "";
        float randomize = 0.0f;
        std::uint32_t seed = 12345u;
    };
    // Pull is amount / 10 along the unit direction to the origin, whatever the distance: 50 gives
    // 5 from both 10 and 5 units away. Swirl is swirl / 10 along the outward direction crossed
    // with the axis, so x crossed with Y gives +z. In a sphere both are scaled by s = 1 - distance
    // / size, here 1 - 10 / 20 = 0.5. For the lights, Fill 1 adds 5 x 0.5 on x and Fill 2 adds 5
    // on y.
    const Case cases[] = {
        {"infinite: pulls towards the point", 1, 1, 50, 0, 2, 0, {10, 0, 0}, {-5, 0, 0}},
        {"infinite at the point: no direction", 1, 1, 50, 0, 2, 0, {0, 0, 0}, {0, 0, 0}},
        {"infinite: swirl about Y", 1, 1, 0, 30, 2, 0, {10, 0, 0}, {0, 0, 3}},
        {"infinite: swirl about X", 1, 1, 0, 30, 1, 0, {0, 10, 0}, {0, 0, -3}},
        {"on the swirl axis: pull only, no swirl", 1, 1, 50, 30, 2, 0, {0, 5, 0}, {0, -5, 0}},
        {"swirl with an axis out of range: none", 1, 1, 0, 30, 4, 0, {10, 0, 0}, {0, 0, 0}},
        {"sphere: half way in, s = 0.5", 1, 2, 50, 0, 2, 20, {10, 0, 0}, {-2.5f, 0, 0}},
        {"sphere: swirl about Z scaled by s", 1, 2, 0, 30, 3, 20, {10, 0, 0}, {0, -1.5f, 0}},
        {"sphere: on the surface gets nothing", 1, 2, 50, 30, 2, 20, {20, 0, 0}, {0, 0, 0}},
        {"sphere: outside gets nothing", 1, 2, 50, 30, 2, 20, {30, 0, 0}, {0, 0, 0}},
        {"sphere of size 0: nothing", 1, 2, 50, 30, 2, 0, {10, 0, 0}, {0, 0, 0}},
        {"sphere: at the centre no direction", 1, 2, 50, 30, 2, 20, {0, 0, 0}, {0, 0, 0}},
        {"affect out of range: nothing", 1, 3, 50, 30, 2, 20, {10, 0, 0}, {0, 0, 0}},
        {"lights without a match: the node's origin",
         2,
         1,
         50,
         0,
         2,
         0,
         {10, 0, 0},
         {-5, 0, 0},
         {Light("Key", 100, 0, 0)},
         "Fill"},
        {"each matching light pulls by its intensity",
         2,
         1,
         50,
         0,
         2,
         0,
         {10, 0, 0},
         {2.5f, 5, 0},
         {Light("Fill 1", 20, 0, 0, 0.5), Light("Key", 0, 100, 0), Light("Fill 2", 10, 10, 0)},
         "Fill"},
        {"randomize 100, draw near 1: factor near 0",
         1,
         1,
         50,
         30,
         2,
         0,
         {10, 0, 0},
         {0, 0, 0},
         {},
         "",
         100.0f,
         kDrawNearOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsNode node(2);
        // Origin 1 uses the node's point and 2 the lights that match the filter. Affect 1 is the
        // infinite reach and 2 the sphere; other values must give no push.
        node.Popup(&SimForceData::originType, c.origin_use);
        node.Popup(&SimForceData::affectOrOffsetUsing, c.affect);
        // The origin is set to zero explicitly, so a particle's position is also its offset from
        // the origin in the table.
        node.record.positionXY = node.pool.Point(0, 0);
        node.record.positionZ = node.pool.Number(0);
        node.Number(&SimForceData::amount, c.amount);
        node.Number(&SimForceData::rotationAmountOrSpiralAmount, c.swirl);
        node.Popup(&SimForceData::rotationAxisOrSpiralType, c.axis);
        node.Number(&SimForceData::sphereSize, c.sphere_size);
        node.Number(&SimForceData::randomize, c.randomize);
        node.Filter(c.filter);
        node.render.lights = c.lights;
        auto m = node.Build<physics_sphere_manipulator>();
        ASSERT_NE(m, nullptr);
        m->over_life = ConstantCurve(1.0f);

        const particle_info before = Particle(c.position.x, c.position.y, c.position.z, c.seed);
        particle_info p = before;
        m->apply(p);
        ExpectVelocityChange(before, p, c.change.x, c.change.y, c.change.z);
        // Guards the rows where a length or the sphere size is zero, since a division there would
        // put NaN or infinity into the velocity and spread to the position later.
        EXPECT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) &&
                    std::isfinite(p.velocity.z));
        // The draw is taken even when the particle gets no push, as at the centre or outside the
        // sphere, so the stream does not depend on where the particle is.
        EXPECT_EQ(p.random_state, StateAfter(c.seed, 1));
    }
}

// The particle shares x and y with the origin and sits 30 above it in z, so the pull is purely
// along z: 10 / 10 = 1 towards -30. A wrong x or y would tilt the direction and show up in the
// other components.
TEST(PhysicsSphere, OriginIsReadFromTheNode) {
    PhysicsNode node(2);
    node.Popup(&SimForceData::originType, 1);
    node.Popup(&SimForceData::affectOrOffsetUsing, 1);
    node.record.positionXY = node.pool.Point(10, 20);
    node.record.positionZ = node.pool.Number(-30);
    node.Number(&SimForceData::amount, 10);
    auto m = node.Build<physics_sphere_manipulator>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->use_lights);
    m->over_life = ConstantCurve(1.0f);
    const particle_info before = Particle(10, 20, 0);
    particle_info p = before;
    m->apply(p);
    ExpectVelocityChange(before, p, 0, 0, -1);
}

// ---- Path ----

// A light-matrix parameter at translation (10 t, 5, 0) for time t.
ExternalParam* MovingLight(test_support::SimParamPool& pool) {
    // The callback fills the matrix for whatever time it is asked for, so the light's position
    // reveals the path time the force used.
    return pool.Timed(
        [](ExternalParam& param, float t) {
            // Everything not set below must be zero to leave an identity matrix with a
            // translation; entry 14 stays zero, which keeps the light at z = 0.
            for (double& v : param.matrix)
                v = 0.0;
            param.matrix[0] = param.matrix[5] = param.matrix[10] = param.matrix[15] = 1.0;
            param.matrix[12] = 10.0 * t;
            param.matrix[13] = 5.0;
        },
        kExternalMatrix);
}

// Unlike the spherical pull, this one grows with distance: the change is (light - particle) x
// amount / 10. At speed 100 percent and age 2 the path time is 2, the light is at (20, 5, 0), and
// from (10, 0, 0) that gives (10, 5, 0) x 5 = (50, 25, 0).
TEST(PhysicsPath, PullsTowardsTheLightAtTheParticlesPathTime) {
    struct Case {
        const char* name;
        std::vector<Quorvale_Light> lights;
        bool moving;                                        // a light-matrix parameter for the first light
        float speed, speed_random, max_delay, delay_random; // percent, percent, seconds, percent
        double age;
        render::vec3 change; // with amount 50 from (10, 0, 0); NaN x: worked out from the draws
        float randomize = 0.0f;
        std::uint32_t seed = 12345u;
    };
    // NaN marks the rows to work out because, unlike a negative number, it cannot be mistaken for
    // a real expected change.
    const float kWorkOut = std::nanf("");
    // In the row with two matching lights the expected change comes from the first alone; a pull
    // from the second, at the origin, would add -50 on x.
    const Case cases[] = {
        {"no light: no change", {}, false, 100, 0, 0, 0, 2.0, {0, 0, 0}},
        {"no matching light: no change", {Light("Key", 20, 0, 0)}, false, 100, 0, 0, 0, 2.0, {0, 0, 0}},
        {"without its matrix parameter the light's own position",
         {Light("Path", 20, 0, 0)},
         false,
         100,
         0,
         0,
         0,
         2.0,
         {50, 0, 0}},
        {"the light's position at speed x age",
         {Light("Path", 0, 0, 0)},
         true,
         100,
         0,
         0,
         0,
         2.0,
         {50, 25, 0}},
        {"half speed", {Light("Path", 0, 0, 0)}, true, 50, 0, 0, 0, 2.0, {0, 25, 0}},
        {"a delay past the age holds the path at time 0",
         {Light("Path", 0, 0, 0)},
         true,
         100,
         0,
         5,
         100,
         0.5,
         {kWorkOut, 0, 0}},
        {"random speed and delay",
         {Light("Path", 0, 0, 0), Light("Path 2", 0, 0, 0)},
         true,
         100,
         60,
         0.5f,
         80,
         2.0,
         {kWorkOut, 0, 0}},
        {"randomize 100, draw near 1: factor near 0",
         {Light("Path", 0, 0, 0)},
         true,
         100,
         0,
         0,
         0,
         2.0,
         {0, 0, 0},
         100.0f,
         kDrawNearOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsNode node(4);
        node.Number(&SimForceData::amount, 50);
        node.Number(&SimForceData::randomize, c.randomize);
        node.Number(&SimForceData::pathSpeed, c.speed);
        node.Number(&SimForceData::pathSpeedRandom, c.speed_random);
        node.Number(&SimForceData::maximumDelayPercent, c.max_delay);
        node.Number(&SimForceData::delayRandomness, c.delay_random);
        node.Filter("Path");
        node.render.lights = c.lights;
        // The matrices run parallel to the lights by index, so lights after the first get a null
        // entry to keep the places aligned. Rows without movement leave the list empty.
        if (c.moving)
            for (std::size_t i = 0; i < c.lights.size(); ++i)
                node.render.light_matrices.push_back(i == 0 ? MovingLight(node.pool) : nullptr);
        auto m = node.Build<physics_path_manipulator>();
        ASSERT_NE(m, nullptr);
        m->over_life = ConstantCurve(1.0f);

        particle_info before = Particle(10, 0, 0, c.seed);
        before.age = c.age;
        // Age stays below life in every row; the over-life curve is constant, so the phase itself
        // has no effect on the result.
        before.life = 10.0;
        particle_info p = before;
        m->apply(p);

        render::vec3 change = c.change;
        // The order of draws is part of what is checked: the first belongs to the randomize factor
        // and is dropped, as randomize is 0 in these rows, the second sets the delay and the third
        // the speed. Swapping them would change the expected time.
        if (std::isnan(change.x)) {
            std::uint32_t s = c.seed;
            Draw(s);
            const float g = Draw(s);
            const float r = Draw(s);
            const float speed = c.speed / 100.0f;
            // Path time is the reduced speed times age, minus the delay, held at 0 or above. With
            // speed 100, random 60, delay 0.5 and delay random 80 at age 2 it is (1 - 0.6 r) x 2 -
            // 0.4 g. When the delay exceeds the age the time is 0 and x becomes (0 - 10) x 5 =
            // -50.
            const double t = std::max(0.0, double(speed - r * (c.speed_random / 100.0f) * speed) * c.age -
                                               double(g * (c.delay_random / 100.0f) * c.max_delay));
            // Replaces the whole vector, so the zeros in the marked rows are not used. The light's
            // y is 5 at any time, hence 5 x 5 = 25.
            change = {static_cast<float>((10.0 * t - 10.0) * 5.0), 25.0f, 0.0f};
        }
        ExpectVelocityChange(before, p, change.x, change.y, change.z);
        // Three draws, also without a light.
        EXPECT_EQ(p.random_state, StateAfter(c.seed, 3));
    }
}

} // namespace

namespace {

// ---- Through a bundle's lists ----

TEST(PhysicsForcesInBundle, PushOnlyWhenParticlesAreCollectedForPhysics) {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    emission_test::plain_emitter(pool, emitter);
    emission_test::plain_particle(pool, particle);
    PhysicsNode node(1);
    node.Number(&SimForceData::windY, -20.0f);
    SimBundle bundle;
    // The bundle holds pointers to these locals, so they have to stay alive while the lists are
    // built from it.
    bundle.emitter = &emitter;
    bundle.particle = &particle;
    bundle.physics_forces = {&node.record};

    manipulator_lists lists;
    lists.build(bundle, node.render, nullptr, nullptr, 1.0f);
    // Must hold before the first entry is indexed below.
    ASSERT_EQ(lists.physics.size(), 1u);
    std::dynamic_pointer_cast<physics_directional_force_manipulator>(lists.physics[0])->over_life =
        ConstantCurve(1.0f);

    struct Case {
        bool collect;
        float change_y;
    };
    for (const Case c : {Case{true, -20.0f}, Case{false, 0.0f}}) {
        SCOPED_TRACE(c.collect);
        particle_info p = Particle(1, 2, 3);
        std::vector<particle_info> working;
        lists.apply_life(p, true, c.collect, working);
        ASSERT_EQ(working.size(), 1u);
        // The change is measured against p, so the push has to land in the working copy and leave
        // p as it was. Without collecting, the copy is still made but its velocity equals p's.
        EXPECT_FLOAT_EQ(working[0].velocity.y - p.velocity.y, c.change_y);
        EXPECT_EQ(working[0].position.y, p.position.y);
    }
}

} // namespace
