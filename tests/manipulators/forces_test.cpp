// The Forces node's manipulators (gravity, wind, air density, spin), built from a Forces record by
// the list builder and checked against closed forms at known ages. Expected values come from a
// double-precision computation of the forces and a separate copy of the particle's random stream.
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
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "tests/support/sim_params.h"

namespace {

using namespace particles;

constexpr double kPi = 3.14159265358979323846;

// The Park-Miller stream of a particle, kept apart from the code under test: the next state and
// its value in [-1, 1).
struct Stream {
    // Must start between 1 and 2147483646, since 0 would stay 0 for good. It needs 64 bits because
    // the product reaches about 3.6e13 before the remainder is taken.
    std::uint64_t state;
    // State 1 becomes 16807 and gives 16806 / 2^31 x 2 - 1, about -0.99998. Subtracting 1 first
    // makes the smallest state map to exactly -1.
    double Next() {
        state = state * 16807u % 2147483647u;
        return static_cast<double>(state - 1) / 2147483648.0 * 2.0 - 1.0;
    }
};

struct Vec {
    double x, y, z;
};

// A Forces record with its parameters; every parameter not set stays without one (reads 0).
struct ForcesNode {
    // Marks the record as an active Forces node before a test builds from it.
    ForcesNode() {
        record.active = 1;
        record.subKind = kSubKindForces;
    }

    // The "Wind and Spin Over Life" graph, linear through the points.
    void OverLife(std::vector<GR_PointTemplate<float>> points) {
        // The points are packed into a payload, the payload into a block owned by `graph`, and the
        // record gets the bare pointer to that parameter. `graph` must therefore live as long as
        // the record is read. A second call replaces the parameter and points the record at the
        // new one.
        LineGraphValue value;
        value.mode = 0;
        value.points = std::move(points);
        const std::vector<unsigned char> payload = LineGraphPayload(value);
        graph = std::make_unique<ExternalParam>(nullptr, 30);
        graph->kind = kExternalArb;
        graph->cache.varies = 0;
        // The block is larger than its payload by what the header needs, so it is sized with the
        // library's own function before anything is written into it.
        graph->arb.resize(GRFX_ArbBlockSize(payload.size()));
        // The id is raised first, so the first block gets 101 and a later curve of the same node
        // gets a different one.
        GRFX_WriteArbBlock(graph->arb.data(), 0, ++graph_uid, payload.data(), payload.size());
        record.windAndSpinOverLife.param = graph.get();
    }
    // Equal values at both ends make the linear curve flat over the whole life.
    void Constant(float v) { OverLife({{0.0f, v}, {1.0f, v}}); }
    // The value equals the phase, so a quarter of the life gives 0.25 and the mean over the life
    // is 1/2.
    void Ramp() { OverLife({{0.0f, 0.0f}, {1.0f, 1.0f}}); }

    // The four manipulators of the record, as the list builder makes them at `time`.
    manipulator_list Build(float time = 0.0f) {
        // The record is passed by address, and building can write to it: the curve cache is stored
        // there when it is missing.
        manipulator_list list;
        make_manipulators(list, {&record}, render, nullptr, nullptr, nullptr, time);
        return list;
    }
    // Builds a new list and returns its first manipulator of type T, or null when there is none,
    // which callers must check. The shared pointer keeps it alive after the list is gone.
    template <class T> std::shared_ptr<T> Make(float time = 0.0f) {
        for (const auto& m : Build(time))
            if (auto t = std::dynamic_pointer_cast<T>(m))
                return t;
        return nullptr;
    }

    // Declared before the record and so destroyed after it: the record does not outlive the pool
    // its parameters came from.
    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
    std::unique_ptr<ExternalParam> graph;
    std::uint64_t graph_uid = 100;
};

// The seed becomes the random state unchanged, so a Stream started with the same seed predicts the
// draws. Positions and velocities are rounded to single precision here, which is part of the error
// that the tolerances allow.
particle_info Particle(std::uint32_t seed, Vec position, double age, double life, Vec velocity = {}) {
    particle_info p;
    p.random_state = seed;
    p.position = {static_cast<float>(position.x), static_cast<float>(position.y),
                  static_cast<float>(position.z)};
    p.velocity = {static_cast<float>(velocity.x), static_cast<float>(velocity.y),
                  static_cast<float>(velocity.z)};
    p.age = age;
    p.life = life;
    return p;
}

// The tolerance is absolute and applies to each axis by itself.
void ExpectNear(const particle_info& p, Vec expected, double tolerance) {
    EXPECT_NEAR(p.position.x, expected.x, tolerance);
    EXPECT_NEAR(p.position.y, expected.y, tolerance);
    EXPECT_NEAR(p.position.z, expected.z, tolerance);
}

// Compares exactly and includes the random state, so a manipulator that draws without moving the
// particle counts as having changed it.
void ExpectUnchanged(const particle_info& after, const particle_info& before) {
    EXPECT_EQ(after.position.x, before.position.x);
    EXPECT_EQ(after.position.y, before.position.y);
    EXPECT_EQ(after.position.z, before.position.z);
    EXPECT_EQ(after.random_state, before.random_state);
}

// ---- The node's four manipulators ----

TEST(ForcesNode, BuildsFourManipulatorsReadingTheirParameters) {
    ForcesNode node;
    node.record.gravity = node.pool.Number(9.5f);
    node.record.gravityRandomness = node.pool.Number(25.0f);
    node.record.windX = node.pool.Number(1.0f);
    node.record.windY = node.pool.Number(-2.0f);
    node.record.windZ = node.pool.Number(3.0f);
    node.record.airDensity = node.pool.Number(50.0f);
    node.record.spin = node.pool.Number(4.0f);
    node.record.spinFrequency = node.pool.Number(2.5f);
    node.record.spinResistance = node.pool.Number(0.5f);
    const manipulator_list list = node.Build();
    // The size is checked before indexing. The order gravity, wind, air density, spin is part of
    // the contract: it decides which manipulator takes the first random draw.
    ASSERT_EQ(list.size(), 4u);
    const auto* gravity = dynamic_cast<gravity_manipulator*>(list[0].get());
    const auto* wind = dynamic_cast<wind_manipulator*>(list[1].get());
    const auto* air = dynamic_cast<air_density_manipulator*>(list[2].get());
    const auto* spin = dynamic_cast<spin_manipulator*>(list[3].get());
    // A failed cast gives null, so all four are checked before they are read.
    ASSERT_TRUE(gravity && wind && air && spin);
    EXPECT_EQ(gravity->gravity, 9.5f);
    // The randomness is entered in percent: 25 / 100 = 0.25.
    EXPECT_EQ(gravity->randomize, 0.25f);
    EXPECT_EQ(gravity->random_min, -1.0f);
    EXPECT_EQ(gravity->random_max, 1.0f);
    EXPECT_EQ(wind->wind.x, 1.0f);
    EXPECT_EQ(wind->wind.y, -2.0f);
    EXPECT_EQ(wind->wind.z, 3.0f);
    // The entered density is divided by 10000: 50 gives 0.005.
    EXPECT_FLOAT_EQ(air->density, 0.005f);
    EXPECT_EQ(spin->spin, 4.0f);
    EXPECT_EQ(spin->frequency, 2.5f);
    EXPECT_EQ(spin->resist, 0.5f);
}

TEST(ForcesNode, AnimatedParametersFollowTheSubStepExceptGravityRandomAndSpin) {
    ForcesNode node;
    // Gives scale x (t + 1), so the value read tells the time it was read at: once the scale at
    // time 0, twice at the build time 1 and four times at the step time 3. Each parameter has its
    // own scale within its manipulator, so a mix-up shows too.
    const auto linear = [](float scale) { return [scale](float t) { return scale * (t + 1.0f); }; };
    node.record.gravity = node.pool.NumberOverTime(linear(1.0f));
    node.record.gravityRandomness = node.pool.NumberOverTime(linear(10.0f));
    node.record.windX = node.pool.NumberOverTime(linear(2.0f));
    node.record.windY = node.pool.NumberOverTime(linear(3.0f));
    node.record.windZ = node.pool.NumberOverTime(linear(4.0f));
    node.record.airDensity = node.pool.NumberOverTime(linear(100.0f));
    node.record.spin = node.pool.NumberOverTime(linear(5.0f));
    node.record.spinFrequency = node.pool.NumberOverTime(linear(6.0f));
    node.record.spinResistance = node.pool.NumberOverTime(linear(7.0f));
    const manipulator_list list = node.Build(1.0f);
    // The step time must differ from the build time, or a value that is read again could not be
    // told from one that was kept.
    for (const auto& m : list)
        m->set_step_time(3.0f);
    const auto* gravity = dynamic_cast<gravity_manipulator*>(list[0].get());
    const auto* wind = dynamic_cast<wind_manipulator*>(list[1].get());
    const auto* air = dynamic_cast<air_density_manipulator*>(list[2].get());
    const auto* spin = dynamic_cast<spin_manipulator*>(list[3].get());
    ASSERT_TRUE(gravity && wind && air && spin);
    // 1 x (3 + 1): read again at the step time.
    EXPECT_EQ(gravity->gravity, 4.0f);
    EXPECT_EQ(gravity->randomize, 0.1f); // at time 0, whatever the build and step times
    EXPECT_EQ(wind->wind.x, 8.0f);
    EXPECT_EQ(wind->wind.y, 12.0f);
    EXPECT_EQ(wind->wind.z, 16.0f);
    // 100 x (3 + 1) / 10000.
    EXPECT_FLOAT_EQ(air->density, 0.04f);
    // Spin keeps the values of the build time (1).
    EXPECT_EQ(spin->spin, 10.0f);
    // 6 x (1 + 1); read at the step time it would be 24.
    EXPECT_EQ(spin->frequency, 12.0f);
    EXPECT_EQ(spin->resist, 14.0f);
}

// ---- Gravity ----

struct GravityCase {
    const char* name;
    float gravity;
    float randomize; // percent
    double age;
    std::uint32_t seed;
};

class Gravity : public testing::TestWithParam<GravityCase> {};

// Recomputes the fall in double precision from the particle's own random stream: g x (1 + r x
// percent / 100) x age^2 / 2, added to the starting height.
TEST_P(Gravity, FallsHalfGTimesAgeSquaredWithOneDrawPerParticle) {
    const GravityCase& c = GetParam();
    ForcesNode node;
    node.record.gravity = node.pool.Number(c.gravity);
    node.record.gravityRandomness = node.pool.Number(c.randomize);
    auto gravity = node.Make<gravity_manipulator>();
    ASSERT_TRUE(gravity);

    // The start is off the origin on all axes, so writing a position instead of adding to it would
    // be noticed.
    particle_info p = Particle(c.seed, {1.5, -2.0, 7.0}, c.age, 4.0);
    gravity->apply(p);

    Stream stream{c.seed};
    const double r = stream.Next();
    const double g = c.gravity * (1.0 + r * c.randomize / 100.0);
    const double y = -2.0 + g * c.age * c.age / 2.0;
    // Gravity must leave x and z exactly as they were. Both numbers are exact in single precision,
    // so no tolerance is needed.
    EXPECT_EQ(p.position.x, 1.5f);
    EXPECT_EQ(p.position.z, 7.0f);
    // The tolerance grows with the height, because single-precision error is relative to the size
    // of the number.
    EXPECT_NEAR(p.position.y, y, 1e-5 * (1.0 + std::fabs(y)));
    // Equal states prove that exactly one number was drawn, even at age zero or with no
    // randomness.
    EXPECT_EQ(p.random_state, stream.state);
}

// HalfRandom and OtherSeed differ in the seed alone, so the result must depend on the particle.
// The names become part of the test names and have to be unique, with letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Gravity,
                         testing::Values(GravityCase{"NoRandom", 9.81f, 0.0f, 1.5, 12345},
                                         GravityCase{"HalfRandom", 10.0f, 50.0f, 2.0, 12345},
                                         GravityCase{"FullRandom", -3.0f, 100.0f, 0.75, 987654321},
                                         GravityCase{"OtherSeed", 10.0f, 50.0f, 2.0, 424242},
                                         GravityCase{"AgeZero", 10.0f, 50.0f, 0.0, 777}),
                         [](const auto& info) { return std::string(info.param.name); });

// The draw has to happen even when its value is multiplied by zero. Otherwise setting the
// randomness to 0 would shift the stream and change what later manipulators do to the same
// particle.
TEST(Gravity, WithoutRandomEveryParticleFallsAlikeAndStillDraws) {
    ForcesNode node;
    node.record.gravity = node.pool.Number(8.0f);
    auto gravity = node.Make<gravity_manipulator>();
    ASSERT_TRUE(gravity);
    for (std::uint32_t seed : {1u, 99u, 123456789u, 2000000000u}) {
        particle_info p = Particle(seed, {0.0, 1.0, 0.0}, 0.5, 1.0);
        gravity->apply(p);
        EXPECT_EQ(p.position.y, 2.0f) << seed; // 1 + 8 x 0.25 / 2, exact
        Stream stream{seed};
        stream.Next();
        EXPECT_EQ(p.random_state, stream.state) << seed;
    }
}

// Unlike the AgeZero case above, this compares exactly and on all axes: a fall of zero must not
// even round the position.
TEST(Gravity, AgeZeroStaysInPlace) {
    ForcesNode node;
    node.record.gravity = node.pool.Number(9.81f);
    node.record.gravityRandomness = node.pool.Number(30.0f);
    auto gravity = node.Make<gravity_manipulator>();
    ASSERT_TRUE(gravity);
    particle_info p = Particle(5, {3.0, 4.0, 5.0}, 0.0, 2.0);
    gravity->apply(p);
    EXPECT_EQ(p.position.x, 3.0f);
    EXPECT_EQ(p.position.y, 4.0f);
    EXPECT_EQ(p.position.z, 5.0f);
}

// ---- Wind ----

enum class Curve { Constant, Ramp };

// One point on an over-life curve and the integral expected there.
struct WindCase {
    const char* name;
    Curve curve;
    // Not used with the ramp.
    float value; // the constant curve's value
    // May lie beyond the life; the integral then stays at its end value.
    double age;
    double life;
    // For RampQuarterLife the phase 1 / 4 gives entry 250 with the sum 250 x 251 / 2000 = 31.375,
    // so D = 4 x 31.375 / 1001, about 0.1254. The exact integral would be 0.125: the expected
    // value follows the table, not the ideal curve.
    double expected_d; // integral of the graph over the particle's life so far, in seconds
};

class Wind : public testing::TestWithParam<WindCase> {};

// The three wind components differ in size and one is negative, so swapped axes or a lost sign
// show up.
TEST_P(Wind, MovesByTheWindTimesTheIntegralOfTheOverLifeGraph) {
    const WindCase& c = GetParam();
    ForcesNode node;
    node.record.windX = node.pool.Number(2.0f);
    node.record.windY = node.pool.Number(-4.0f);
    node.record.windZ = node.pool.Number(0.5f);
    if (c.curve == Curve::Constant)
        node.Constant(c.value);
    else
        node.Ramp();
    auto wind = node.Make<wind_manipulator>();
    ASSERT_TRUE(wind);

    particle_info p = Particle(31, {1.0, 2.0, 3.0}, c.age, c.life);
    wind->apply(p);
    // The factor 4 is the largest wind component, so the tolerance follows the longest move.
    const double tolerance = 1e-5 * (1.0 + std::fabs(c.expected_d) * 4.0);
    ExpectNear(p, {1.0 + 2.0 * c.expected_d, 2.0 - 4.0 * c.expected_d, 3.0 + 0.5 * c.expected_d}, tolerance);
    EXPECT_EQ(p.random_state, 31u); // no draws
}

// A constant curve v sums to v (k + 1) at entry k, and the sums are interpolated at s = 1000 x phase:
// D = L v (s + 1) / 1001. A ramp's samples are k / 1000, so its sums are k (k + 1) / 2000.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wind,
    testing::Values(WindCase{"ConstantEndOfLife", Curve::Constant, 0.5f, 3.0, 3.0, 1.5},
                    WindCase{"ConstantAgeZero", Curve::Constant, 0.5f, 0.0, 3.0, 1.5 / 1001.0},
                    WindCase{"ConstantHalfLife", Curve::Constant, 0.5f, 1.5, 3.0, 1.5 * 501.0 / 1001.0},
                    WindCase{"ConstantBetweenEntries", Curve::Constant, 2.0f, 0.2469, 2.0,
                             2.0 * 2.0 * (123.45 + 1.0) / 1001.0},
                    WindCase{"ConstantPastLifeStaysAtTheEnd", Curve::Constant, 0.5f, 5.0, 3.0, 1.5},
                    WindCase{"RampEndOfLife", Curve::Ramp, 0.0f, 4.0, 4.0, 4.0 * 0.5},
                    WindCase{"RampQuarterLife", Curve::Ramp, 0.0f, 1.0, 4.0,
                             4.0 * 250.0 * 251.0 / 2000.0 / 1001.0},
                    WindCase{"LifeZeroMovesNothing", Curve::Constant, 0.5f, 0.0, 0.0, 0.0},
                    WindCase{"LifeZeroWithAgeMovesNothing", Curve::Constant, 0.5f, 1.0, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wind, ReadsTheTableTheFrameCachedOnTheRecord) {
    ForcesNode node;
    node.record.windX = node.pool.Number(1.0f);
    node.Constant(0.5f);
    // A table made by the frame's caches wins over the record's graph.
    auto cache = std::make_shared<force_cached_params>();
    // The table is twice the running count, a curve held at 2. At the end of life this gives D = 3
    // x 2 = 6, while the record's own graph at 0.5 would give 1.5, so the result shows which one
    // was read.
    cache->wind_spin_over_life.samples = {2.0f};
    for (int k = 0; k < kCachedCurveEntries; ++k)
        cache->wind_spin_over_life.sums.push_back(2.0f * static_cast<float>(k + 1));
    node.record.cachedParams = cache;
    auto wind = node.Make<wind_manipulator>();
    ASSERT_TRUE(wind);
    particle_info p = Particle(1, {0.0, 0.0, 0.0}, 3.0, 3.0);
    wind->apply(p);
    EXPECT_EQ(p.position.x, 6.0f);
}

TEST(Wind, RecordWithoutCacheGetsItsTableMade) {
    ForcesNode node;
    node.record.windZ = node.pool.Number(1.0f);
    node.Ramp();
    // States the starting condition: without it, the check after the build would prove nothing.
    ASSERT_FALSE(node.record.cachedParams);
    auto wind = node.Make<wind_manipulator>();
    ASSERT_TRUE(wind);
    // Building the list has a side effect: the table it made stays on the record for later builds.
    EXPECT_TRUE(std::dynamic_pointer_cast<force_cached_params>(node.record.cachedParams));
    particle_info p = Particle(1, {0.0, 0.0, 0.0}, 2.0, 2.0);
    wind->apply(p);
    EXPECT_NEAR(p.position.z, 1.0, 5e-5); // L x the ramp's mean 1/2 (sums run in single precision)
    // A graph-less node integrates a zero graph.
    ForcesNode bare;
    bare.record.windX = bare.pool.Number(1.0f);
    auto still = bare.Make<wind_manipulator>();
    ASSERT_TRUE(still);
    particle_info q = Particle(1, {1.0, 1.0, 1.0}, 2.0, 2.0);
    still->apply(q);
    // With no graph the integral is exactly zero, so the wind of 1 moves nothing and the
    // comparison can be exact.
    EXPECT_EQ(q.position.x, 1.0f);
}

// ---- Air density ----

struct AirCase {
    const char* name;
    float density; // "Air Density" as entered
    Vec velocity;
    double age;
    // False where the manipulator must leave the particle alone. A density of 0.001 still acts and
    // 0.0009 does not; a speed of 2e-5 still acts and exactly 1e-5 does not. The two floors thus
    // treat their own limit differently.
    bool moves;
    // The single-precision logarithm of 1 + k s a is off by up to about 6e-8 / k.
    double tolerance = 2e-5;
};

class AirDensity : public testing::TestWithParam<AirCase> {};

// Air density corrects a position that already contains the straight flight. The test therefore
// puts the particle at birth + velocity x age and expects it to be pulled back along its path.
TEST_P(AirDensity, ShortensTheStraightFlightToTheDragDistance) {
    const AirCase& c = GetParam();
    ForcesNode node;
    node.record.airDensity = node.pool.Number(c.density);
    auto air = node.Make<air_density_manipulator>();
    ASSERT_TRUE(air);

    const Vec birth{10.0, -5.0, 2.0};
    const Vec v = c.velocity;
    // The velocity is passed as well, since speed and direction cannot be read from the position
    // alone.
    particle_info p =
        Particle(77, {birth.x + v.x * c.age, birth.y + v.y * c.age, birth.z + v.z * c.age}, c.age, 10.0, v);
    const particle_info before = p;
    air->apply(p);
    EXPECT_EQ(p.random_state, 77u);
    // The formula below divides by the density and by the speed, so the resting cases must leave
    // before it.
    if (!c.moves) {
        ExpectUnchanged(p, before);
        return;
    }
    // The particle ends at birth + the unit direction x ln(1 + k s a) / k.
    const double k = c.density / 10000.0;
    const double s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // For Dense, k = 0.01, s = 5 and age 2 give ln(1.1) / 0.01, about 9.53 instead of the straight
    // 10. log1p keeps its digits when k s a is tiny, where adding 1 first would lose them.
    const double distance = std::log1p(k * s * c.age) / k;
    const Vec expected{birth.x + v.x / s * distance, birth.y + v.y / s * distance,
                       birth.z + v.z / s * distance};
    // At the density floor, k = 1e-7 and a flight of 100000 end near 99503, and the error of the
    // logarithm is divided by that small k. This is why that case carries a tolerance of 1.
    ExpectNear(p, expected, c.tolerance);
    // Drag never lets a particle get as far as the straight flight.
    EXPECT_LT(distance, s * c.age);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AirDensity,
    testing::Values(AirCase{"Dense", 100.0f, {3.0, 4.0, 0.0}, 2.0, true},
                    AirCase{"Thick", 2000.0f, {-6.0, 1.0, 2.5}, 1.25, true},
                    AirCase{"SlowButAboveTheSpeedFloor", 1e7f, {0.0, 0.0, 2e-5}, 100.0, true, 2e-6},
                    AirCase{"AtTheDensityFloor", 0.001f, {600.0, 800.0, 0.0}, 100.0, true, 1.0},
                    AirCase{"BelowTheDensityFloor", 0.0009f, {3.0, 4.0, 0.0}, 2.0, false},
                    AirCase{"NoDensity", 0.0f, {3.0, 4.0, 0.0}, 2.0, false},
                    AirCase{"SpeedAtTheFloor", 100.0f, {0.0, 1e-5, 0.0}, 2.0, false},
                    AirCase{"AtRest", 100.0f, {0.0, 0.0, 0.0}, 2.0, false},
                    AirCase{"AgeZero", 100.0f, {3.0, 4.0, 0.0}, 0.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Spin ----

// The spun position in double precision: p - Rz(a3) Ry(a2) Rx(a1) T.
Vec SpinExpected(const particle_info& before, const double (&angles)[3], const Vec& offset) {
    // Turns about x first, then y, then z. Rotations do not commute, so the order must match the
    // manipulator's.
    Vec v = offset;
    // The braced value is complete before it is assigned, so both rows still use the old y and z.
    v = {v.x, v.y * std::cos(angles[0]) - v.z * std::sin(angles[0]),
         v.y * std::sin(angles[0]) + v.z * std::cos(angles[0])};
    v = {v.x * std::cos(angles[1]) + v.z * std::sin(angles[1]), v.y,
         -v.x * std::sin(angles[1]) + v.z * std::cos(angles[1])};
    v = {v.x * std::cos(angles[2]) - v.y * std::sin(angles[2]),
         v.x * std::sin(angles[2]) + v.y * std::cos(angles[2]), v.z};
    // The offset is subtracted, not added: the particle lies opposite the turned offset.
    return {before.position.x - v.x, before.position.y - v.y, before.position.z - v.z};
}

struct SpinCase {
    const char* name;
    Curve curve;
    float resist;
    double age;
    double life;
    // Taken at the phase age / life: 0.25 for the ramp at age 0.5 of 2.
    double graph; // the over-life value the radius takes
    // For ResistQuarterLife the phase is 0.25 and 1 / resist is 2, so e = 0.0625 and w = 0.0625 x
    // 1.9375, about 0.121. Without resist the life plays no part and the angles keep growing with
    // the age.
    double eased; // the angles' factor: w with resist, the age without
};

class Spin : public testing::TestWithParam<SpinCase> {};

// Checks the angles, the final position and the distance moved, each against its own calculation.
TEST_P(Spin, CirclesAtTheRadiusWithAnglesByAge) {
    const SpinCase& c = GetParam();
    const float radius = 3.0f;
    const float frequency = 1.5f;
    ForcesNode node;
    node.record.spin = node.pool.Number(radius);
    node.record.spinFrequency = node.pool.Number(frequency);
    node.record.spinResistance = node.pool.Number(c.resist);
    if (c.curve == Curve::Constant)
        node.Constant(0.5f);
    else
        node.Ramp();
    auto spin = node.Make<spin_manipulator>();
    ASSERT_TRUE(spin);

    // One manipulator serves all three particles in turn, so anything left over from one would
    // disturb the next.
    for (std::uint32_t seed : {2024u, 31337u, 1999999999u}) {
        particle_info p = Particle(seed, {4.0, -1.0, 2.5}, c.age, c.life);
        const particle_info before = p;
        spin->apply(p);

        Stream stream{seed};
        double angles[3];
        // The order of the draws is fixed: three angles about x, y and z, then the three parts of
        // the direction. Changing it would give each particle another path with the same seed.
        for (double& a : angles)
            a = stream.Next() * kPi * c.eased * frequency;
        const double m = stream.Next();
        const double o = stream.Next();
        const double r = stream.Next();
        // The drawn direction has a random length; dividing by it leaves the radius to the
        // parameter and the curve.
        const double length = std::sqrt(m * m + o * o + r * r);
        // The curve scales the radius, not the angles: 3 x 0.5 = 1.5 for the constant curve.
        const double scale = radius * c.graph / length;
        const Vec offset{m * scale, o * scale, r * scale};

        EXPECT_EQ(p.random_state, stream.state) << seed; // six draws
        // The manipulator keeps the angles of the last particle it was applied to, so they are
        // read before the next one. The tolerance grows with them, since at age 7 they can reach
        // about 33 radians.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(spin->angles[k], angles[k], 1e-5 * (1.0 + std::fabs(angles[k]))) << seed;
        ExpectNear(p, SpinExpected(before, angles, offset), 1e-4);
        const double dx = p.position.x - before.position.x;
        const double dy = p.position.y - before.position.y;
        const double dz = p.position.z - before.position.z;
        // A rotation keeps lengths, so this holds for any angles and does not depend on
        // SpinExpected being right.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), radius * c.graph, 1e-4) << seed;
    }
}

// With resist: w = e (2 - e), e = phase^(1 / resist), 1 at the end of life. Without: the age.
INSTANTIATE_TEST_SUITE_P(
    Cases, Spin,
    testing::Values(SpinCase{"ResistEndOfLife", Curve::Constant, 0.5f, 2.0, 2.0, 0.5, 1.0},
                    SpinCase{"ResistQuarterLife", Curve::Constant, 0.5f, 0.5, 2.0, 0.5, 0.0625 * 1.9375},
                    SpinCase{"ResistAgeZeroSitsAtTheOffset", Curve::Constant, 2.0f, 0.0, 2.0, 0.5, 0.0},
                    SpinCase{"ResistJustAboveTheFloor", Curve::Constant, 1.1e-5f, 2.0, 2.0, 0.5, 1.0},
                    // 1e-5 in single precision lies below 1e-5: the angles grow with the age.
                    SpinCase{"ResistAtTheFloorInSingle", Curve::Constant, 1e-5f, 2.0, 2.0, 0.5, 2.0},
                    SpinCase{"RampRadiusAtQuarterLife", Curve::Ramp, 1.0f, 0.5, 2.0, 0.25, 0.25 * 1.75},
                    SpinCase{"RampRadiusAtTheEnd", Curve::Ramp, 1.0f, 2.0, 2.0, 1.0, 1.0},
                    SpinCase{"NoResistAgeOne", Curve::Constant, 0.0f, 1.0, 10.0, 0.5, 1.0},
                    SpinCase{"NoResistAgeFour", Curve::Constant, 0.0f, 4.0, 10.0, 0.5, 4.0},
                    SpinCase{"TinyResistAgeSeven", Curve::Constant, 5e-6f, 7.0, 10.0, 0.5, 7.0},
                    SpinCase{"NoResistAgeZero", Curve::Constant, 0.0f, 0.0, 10.0, 0.5, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The spin amount is not set and reads 0, although frequency, resistance and curve are all there.
// The manipulator must then return before its draws; otherwise turning spin off would still change
// the random numbers of whatever follows it.
TEST(Spin, ZeroSpinChangesNothingAndLeavesTheStreamToLaterManipulators) {
    ForcesNode still;
    still.record.spinFrequency = still.pool.Number(2.0f);
    still.record.spinResistance = still.pool.Number(0.5f);
    still.Constant(1.0f);
    auto spin = still.Make<spin_manipulator>();
    ASSERT_TRUE(spin);

    // Gravity comes from a second node and serves as the later manipulator that needs a draw.
    ForcesNode falling;
    falling.record.gravity = falling.pool.Number(10.0f);
    falling.record.gravityRandomness = falling.pool.Number(80.0f);
    auto gravity = falling.Make<gravity_manipulator>();
    ASSERT_TRUE(gravity);

    for (std::uint32_t seed : {3u, 65537u, 1234567890u}) {
        particle_info with = Particle(seed, {1.0, 2.0, 3.0}, 1.0, 2.0);
        const particle_info before = with;
        spin->apply(with);
        ExpectUnchanged(with, before);
        gravity->apply(with);
        // The same particle without the spin step. Equal heights and states mean that gravity got
        // the same number both times.
        particle_info without = before;
        gravity->apply(without);
        EXPECT_EQ(with.position.y, without.position.y) << seed;
        EXPECT_EQ(with.random_state, without.random_state) << seed;
    }
}

// The resistance is left unset and reads 0. The same seed gives the same three draws at every age,
// so the angles are in proportion to the age and their absolute sum must rise at each step.
TEST(Spin, UnresistedAnglesGrowWithAge) {
    ForcesNode node;
    node.record.spin = node.pool.Number(1.0f);
    node.record.spinFrequency = node.pool.Number(0.25f);
    node.Constant(1.0f);
    auto spin = node.Make<spin_manipulator>();
    ASSERT_TRUE(spin);
    double previous = 0.0;
    for (double age : {0.5, 1.0, 2.0, 8.0, 40.0}) {
        particle_info p = Particle(4242, {0.0, 0.0, 0.0}, age, 50.0);
        spin->apply(p);
        const double size =
            std::fabs(spin->angles[0]) + std::fabs(spin->angles[1]) + std::fabs(spin->angles[2]);
        EXPECT_GT(size, previous) << age;
        previous = size;
    }
}

// A life of zero has no phase, and age 0 would even mean 0 / 0. The expected result is that of a
// particle at the end of its life, where the ramp stands at 1 and the easing is complete.
TEST(Spin, LifeZeroTakesTheEndOfLife) {
    ForcesNode node;
    node.record.spin = node.pool.Number(2.0f);
    node.record.spinFrequency = node.pool.Number(3.0f);
    node.record.spinResistance = node.pool.Number(0.25f);
    node.Ramp();
    auto spin = node.Make<spin_manipulator>();
    ASSERT_TRUE(spin);
    for (double age : {0.0, 1.0}) {
        particle_info zero = Particle(999, {1.0, 1.0, 1.0}, age, 0.0);
        // The reference has the same seed and start but a proper life that has just ended.
        particle_info ended = Particle(999, {1.0, 1.0, 1.0}, 2.0, 2.0);
        spin->apply(zero);
        spin->apply(ended);
        // Checked by itself, so that a division by zero is reported as such and not as a mere
        // difference.
        EXPECT_TRUE(std::isfinite(zero.position.x) && std::isfinite(zero.position.y) &&
                    std::isfinite(zero.position.z))
            << age;
        EXPECT_EQ(zero.position.x, ended.position.x) << age;
        EXPECT_EQ(zero.position.y, ended.position.y) << age;
        EXPECT_EQ(zero.position.z, ended.position.z) << age;
    }
}

// ---- The whole node through the life list ----

TEST(ForcesNode, SameInputsGiveIdenticalParticles) {
    ForcesNode node;
    node.record.gravity = node.pool.Number(-9.0f);
    node.record.gravityRandomness = node.pool.Number(40.0f);
    node.record.windX = node.pool.Number(1.0f);
    node.record.airDensity = node.pool.Number(300.0f);
    node.record.spin = node.pool.Number(2.0f);
    node.record.spinFrequency = node.pool.Number(1.0f);
    node.record.spinResistance = node.pool.Number(0.5f);
    node.Ramp();
    // Builds the lists anew for each run but from the same node, so the second run meets the curve
    // cache that the first left on the record. The results must not depend on which of the two
    // made it.
    const auto run = [&node] {
        manipulator_lists lists;
        lists.life = node.Build();
        lists.run_sub_step(0.04f, nullptr, nullptr);
        std::vector<particle_info> working;
        particle_info p = Particle(55555, {0.0, 0.0, 0.0}, 1.2, 3.0, {2.0, 1.0, -1.0});
        // The result is read from `working`, not from p, which is why its size is checked before
        // the first entry is used.
        lists.apply_life(p, false, false, working);
        return working;
    };
    const std::vector<particle_info> first = run();
    const std::vector<particle_info> second = run();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Compared without tolerance: the same inputs must give the same bits.
    EXPECT_EQ(first[0].position.x, second[0].position.x);
    EXPECT_EQ(first[0].position.y, second[0].position.y);
    EXPECT_EQ(first[0].position.z, second[0].position.z);
    EXPECT_EQ(first[0].random_state, second[0].random_state);
    // Gravity's draw and spin's six.
    Stream stream{55555};
    // Wind and air density draw nothing, so 1 + 6 = 7 steps bring the separate stream to the same
    // state.
    for (int i = 0; i < 7; ++i)
        stream.Next();
    EXPECT_EQ(first[0].random_state, stream.state);
}

} // namespace
