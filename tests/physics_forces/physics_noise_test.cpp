// The Physics forces node's noise forces: the turbulence rules applied to the velocity, and the
// curl-noise flow. Expected values come from the noise functions sampled where the Part says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "simulation/manipulators/physics_noise.h"
#include "simulation/noise/quorvale_noise.h"
#include "tests/physics_forces/physics_node.h"

namespace {

using namespace physics_forces_test;

// A Noise-type record with the turbulence's parameters.
struct NoiseNode : PhysicsNode {
    // Base type 3 with noise type 1 builds a physics_turb_manipulator, and with noise type 2 a
    // phys_curl_manipulator. The raw values are in the node's own units and the two manipulators
    // convert them differently: an amount of 40 stays 40 for the turbulence but becomes a strength
    // of 0.04 for the flow. Changing a number here moves the expected values in the tests below,
    // several of which repeat the converted values as literals.
    explicit NoiseNode(int noise_type) : PhysicsNode(3) {
        Popup(&SimForceData::noiseOrReplicaType, noise_type);
        Number(&SimForceData::turbulencePosition, 40.0f);
        Number(&SimForceData::turbulenceFractalScale, 500.0f); // noise scale 50
        Number(&SimForceData::turbulenceLevels, 3.0f);
        Number(&SimForceData::turbulenceAmplitude, 50.0f);
        Number(&SimForceData::turbulenceFrequency, 100.0f);
        Number(&SimForceData::turbulenceEvolutionSpeed, 10.0f);
        Number(&SimForceData::turbulenceEvolution, 2.0f);
        // The origin lies off zero, so a rule that ignored it would give a different result from
        // the expected one.
        record.turbulenceOriginXY = pool.Point(5, 0);
        record.turbulenceOriginZ = pool.Number(0);
    }
    // The popups count from 1. The type runs from 1 (normal) through spherical, spherical 2 and
    // axis to 5 (one side); the axis is X, Y, Z or, at 4, the particle's normal; an affect of 1
    // reaches everywhere and 2 stays inside the sphere.
    void Turbulence(int type, int axis, int affect) {
        Popup(&SimForceData::turbulenceType, type);
        Popup(&SimForceData::turbulenceAxisChoice, axis);
        Popup(&SimForceData::turbulenceAffect, affect);
    }
};

// The comparisons are exact because these fields must not be touched at all, not merely end up
// close. An equal random_state shows that applying the force drew nothing from the particle's
// stream, so forces applied later see the same random numbers. The velocity is left to the caller.
void ExpectOnlyVelocityChanged(const particle_info& before, const particle_info& after) {
    EXPECT_EQ(after.position.x, before.position.x);
    EXPECT_EQ(after.position.y, before.position.y);
    EXPECT_EQ(after.position.z, before.position.z);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.colour.alpha, before.colour.alpha);
    EXPECT_EQ(after.colour.red, before.colour.red);
    EXPECT_EQ(after.colour.green, before.colour.green);
    EXPECT_EQ(after.colour.blue, before.colour.blue);
    EXPECT_EQ(after.random_state, before.random_state);
}

// ---- Turbulence ----

TEST(PhysicsTurbulence, ParametersAreConverted) {
    NoiseNode node(1);
    node.Turbulence(1, 1, 1);
    node.Number(&SimForceData::turbulenceSphereFeather, 30.0f);
    node.Number(&SimForceData::turbulenceOffsetY, 7.0f);
    auto m = node.Build<physics_turb_manipulator>(2.0f);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->noise_scale, 50.0f);
    EXPECT_FLOAT_EQ(m->persistence, 0.5f);
    EXPECT_FLOAT_EQ(m->frequency, 1.0f);
    // A speed of 10 counts as 1 per unit of time, so at time 2 the evolution is 1 x 2 plus the
    // fixed 2, which is 4. The step test below samples its noise at that 4.
    EXPECT_FLOAT_EQ(m->evolution, 1.0f * 2.0f + 2.0f);
    EXPECT_FLOAT_EQ(m->sphere_feather, 0.3f);
    EXPECT_FLOAT_EQ(m->noise_offset.y, 7.0f);
    EXPECT_FLOAT_EQ(m->origin.x, 5.0f);
    // A noise scale of 0 samples at scale 1.
    node.Number(&SimForceData::turbulenceFractalScale, 0.0f);
    // The record keeps its other parameters between builds, so the second manipulator differs in
    // its scale and in its time, which falls back to 0.
    auto zero = node.Build<physics_turb_manipulator>();
    ASSERT_NE(zero, nullptr);
    EXPECT_FLOAT_EQ(zero->noise_scale, 1.0f);
}

// The expected change is worked out apart from the manipulator: the noise function is sampled at
// the same coordinates, and the case's own formula turns the three channels into a velocity
// change.
TEST(PhysicsTurbulence, InfiniteStepByTypeAndAxis) {
    // Amount 40, noise scale 50, three levels, persistence 0.5, frequency 1, evolution 4 at time 2.
    struct Case {
        const char* name;
        int type, axis;
        // Copied to the particle before the force is applied. It matters for axis choice 4; the
        // other rows leave it at its default.
        render::vec3 normal;
        // The change from the three channels n1, n2, n3 at the position (p) and the origin o = (5, 0, 0).
        render::vec3 (*change)(float n1, float n2, float n3, render::vec3 p, render::vec3 normal);
    };
    const Case cases[] = {
        {"Normal",
         1,
         1,
         {},
         [](float n1, float n2, float n3, render::vec3, render::vec3) {
             return render::vec3{n1 * 40.0f, n2 * 40.0f, n3 * 40.0f};
         }},
        {"Spherical adds the move to its point",
         2,
         1,
         {},
         [](float n1, float, float, render::vec3 p, render::vec3) {
             const render::vec3 D{p.x - 5.0f, p.y, p.z};
             const float r = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
             // Written as a scaling of the point about the origin, D x f - D comes down to D / r x
             // n1 x 40: a push of n1 x 40 along the ray from the origin, whatever the distance.
             // The division by r is why a particle exactly at the origin has a test of its own.
             const float f = (n1 * 40.0f + r) / r;
             return render::vec3{D.x * f - D.x, D.y * f - D.y, D.z * f - D.z};
         }},
        {"Spherical 2 adds the move to its point",
         3,
         1,
         {},
         [](float n1, float, float, render::vec3 p, render::vec3) {
             const render::vec3 D{p.x - 5.0f, p.y, p.z};
             // The 0.4 is the amount as a fraction, 40 / 100. Unlike the spherical type above, the
             // change grows with the distance: for D = (12, -4, 9) and n1 = 0.1 the factor is 0.5
             // and the change (-6, 2, -4.5). A factor of 1, at n1 = 0.6, changes nothing.
             const float f = n1 + 0.4f;
             return render::vec3{D.x * f - D.x, D.y * f - D.y, D.z * f - D.z};
         }},
        {"Axis X",
         4,
         1,
         {},
         [](float, float n2, float, render::vec3, render::vec3) {
             // The axis types read the second channel alone, so taking n1 or n3 by mistake would
             // show here.
             return render::vec3{n2 * 40.0f, 0, 0};
         }},
        {"Axis Z",
         4,
         3,
         {},
         [](float, float n2, float, render::vec3, render::vec3) {
             return render::vec3{0, 0, n2 * 40.0f};
         }},
        {"Axis along the normal",
         4,
         4,
         {0, 0, 2},
         [](float, float n2, float, render::vec3, render::vec3) {
             // The normal has length 2, yet the push is n2 x 40 and not n2 x 80: the direction is
             // normalised first.
             return render::vec3{0, 0, n2 * 40.0f};
         }},
        {"Axis with a zero normal adds nothing",
         4,
         4,
         {},
         [](float, float, float, render::vec3, render::vec3) { return render::vec3{}; }},
        {"One Side Y",
         5,
         2,
         {},
         [](float, float n2, float, render::vec3, render::vec3) {
             // The noise is centred on 0.5 before scaling: n2 = 0.75 pushes by +10 and n2 = 0.25
             // by -10.
             return render::vec3{0, 40.0f * (n2 - 0.5f), 0};
         }},
        {"One Side against the normal",
         5,
         4,
         {3, 0, 0},
         [](float, float n2, float, render::vec3, render::vec3) {
             // Along a normal the one-sided push has its sign turned, so a channel above 0.5
             // pushes against the normal. The length 3 drops out as it does for the axis type.
             return render::vec3{-40.0f * (n2 - 0.5f), 0, 0};
         }},
        {"One Side with a zero normal adds nothing",
         5,
         4,
         {},
         [](float, float, float, render::vec3, render::vec3) { return render::vec3{}; }},
        {"type out of range: nothing",
         6,
         1,
         {},
         [](float, float, float, render::vec3, render::vec3) { return render::vec3{}; }},
    };
    // Neither point is the origin, so the spherical formulas never divide by zero here.
    const render::vec3 positions[] = {{17.0f, -4.0f, 9.0f}, {-31.0f, 12.5f, 60.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseNode node(1);
        node.Turbulence(c.type, c.axis, 1);
        auto m = node.Build<physics_turb_manipulator>(2.0f);
        ASSERT_NE(m, nullptr);
        for (const render::vec3& at : positions) {
            // One channel of the noise at evolution 4. The position is divided by the noise scale
            // of 50 without subtracting the origin, which enters through the spherical formulas
            // alone; k shifts all three coordinates alike.
            const auto N = [&](float k) {
                return quorvale_noise_xyzt(3.0f, 0.5f, 1.0f, at.x / 50.0f + k, at.y / 50.0f + k,
                                           at.z / 50.0f + k, 4.0f);
            };
            // The three channels are the same noise read at three shifted places. The shifts have
            // to match the manipulator's, or the second and third channels disagree in the cases
            // that use them.
            const render::vec3 want = c.change(N(0.0f), N(1.242f), N(2.983f), at, c.normal);
            particle_info before = Particle(at.x, at.y, at.z);
            before.normal = c.normal;
            particle_info p = before;
            m->apply(p);
            // The change is recovered by subtracting the starting velocity, which costs some
            // single-precision digits, hence a tolerance instead of equality.
            EXPECT_NEAR(p.velocity.x - before.velocity.x, want.x, 1e-4);
            EXPECT_NEAR(p.velocity.y - before.velocity.y, want.y, 1e-4);
            EXPECT_NEAR(p.velocity.z - before.velocity.z, want.z, 1e-4);
            ExpectOnlyVelocityChanged(before, p);
        }
    }
}

// The distance to the origin is 0 here, and the spherical rule divides by it. Exact equality also
// catches a NaN, since a NaN compares unequal to everything.
TEST(PhysicsTurbulence, SphericalTypeAtItsOriginAddsNothing) {
    NoiseNode node(1);
    node.Turbulence(2, 1, 1);
    auto m = node.Build<physics_turb_manipulator>();
    ASSERT_NE(m, nullptr);
    const particle_info before = Particle(5, 0, 0);
    particle_info p = before;
    m->apply(p);
    EXPECT_EQ(p.velocity.x, before.velocity.x);
    EXPECT_EQ(p.velocity.y, before.velocity.y);
    EXPECT_EQ(p.velocity.z, before.velocity.z);
}

TEST(PhysicsTurbulence, SphereAffectInsideOnlyFadedByTheFeather) {
    struct Case {
        const char* name;
        float x;       // position (x, 0, 0); the origin is (5, 0, 0), the sphere size 20
        float feather; // percent
        float amount;
        // The part of the old velocity that survives: 0 means the full effect and 1 would mean
        // none.
        float weight_of_saved; // expected w of the blend; < 0: untouched
    };
    // The quintic ease 6c^5 - 15c^4 + 10c^3, which runs from 0 at the centre to 1 at the surface,
    // with c the distance over the sphere size.
    const auto smooth = [](float c) { return ((6.0f * c - 15.0f) * c + 10.0f) * c * c * c; };
    const float s_at_15 = smooth(15.0f / 20.0f);
    // The blended row sits at x = 20, a distance of 15 from the origin, so c = 0.75 and the ease
    // gives about 0.896. With a feather of 0.5 the weight is (0.896 - 0.5) / 0.5, about 0.793:
    // some 79 % of the old velocity stays. At x = 6 the distance is 1 and the ease is far below
    // 0.5, so nothing is faded. At x = 25 the distance equals the size, which already counts as
    // outside.
    const Case cases[] = {
        {"outside: untouched", 40.0f, 0.0f, 40.0f, -1.0f},
        {"on the surface: untouched", 25.0f, 0.0f, 40.0f, -1.0f},
        {"feather 0: the full effect inside", 22.0f, 0.0f, 40.0f, 0.0f},
        {"inside the feathered rim: blended", 20.0f, 50.0f, 40.0f, (s_at_15 - 0.5f) / 0.5f},
        {"inside, short of the feather: full", 6.0f, 50.0f, 40.0f, 0.0f},
        {"negative amount: no fade", 20.0f, 50.0f, -40.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseNode node(1);
        node.Turbulence(1, 1, 2);
        node.Number(&SimForceData::turbulenceSphereSize, 20.0f);
        node.Number(&SimForceData::turbulenceSphereFeather, c.feather);
        node.Number(&SimForceData::turbulencePosition, c.amount);
        auto m = node.Build<physics_turb_manipulator>();
        ASSERT_NE(m, nullptr);
        const particle_info before = Particle(c.x, 0, 0);
        particle_info p = before;
        m->apply(p);
        ExpectOnlyVelocityChanged(before, p);
        if (c.weight_of_saved < 0.0f) {
            EXPECT_EQ(p.velocity.x, before.velocity.x);
            EXPECT_EQ(p.velocity.y, before.velocity.y);
            EXPECT_EQ(p.velocity.z, before.velocity.z);
            continue;
        }
        // The unfaded result, from the same starting particle, is the other end of the blend. The
        // infinite rule itself is checked above, so what is tested here is the weight.
        particle_info full = before;
        m->apply_infinite(full);
        const float w = c.weight_of_saved;
        EXPECT_NEAR(p.velocity.x, before.velocity.x * w + full.velocity.x * (1 - w), 1e-4);
        EXPECT_NEAR(p.velocity.y, before.velocity.y * w + full.velocity.y * (1 - w), 1e-4);
        EXPECT_NEAR(p.velocity.z, before.velocity.z * w + full.velocity.z * (1 - w), 1e-4);
        // If the full effect were nothing, any weight would pass the three checks above.
        EXPECT_NE(full.velocity.x, before.velocity.x);
    }
}

// ---- Flow ----

TEST(PhysicsFlow, ParametersAreConverted) {
    NoiseNode node(2);
    auto m = node.Build<phys_curl_manipulator>(2.0f);
    ASSERT_NE(m, nullptr);
    // The flow has its own conversions: the amount is divided by 1000, the fractal scale
    // multiplied by 200, and the frequency of 100 becomes a period of 0.1.
    EXPECT_FLOAT_EQ(m->strength, 0.04f);
    EXPECT_FLOAT_EQ(m->flow_scale, 200.0f * 500.0f);
    EXPECT_EQ(m->octave_count, 3);
    EXPECT_FLOAT_EQ(m->weight0, 0.5f);
    EXPECT_FLOAT_EQ(m->period0, 0.1f);
    // Speed and evolution are both taken as hundredths: 0.1 x 2 + 0.02 = 0.22.
    EXPECT_FLOAT_EQ(m->flow_time, 0.1f * 2.0f + 0.02f);
    node.Number(&SimForceData::turbulenceFractalScale, 0.0f);
    // The level count is cut, not rounded, so 2.9 gives two octaves. The same rule turns 0.9 into
    // none in the next test.
    node.Number(&SimForceData::turbulenceLevels, 2.9f);
    auto other = node.Build<phys_curl_manipulator>();
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->flow_scale, 200.0f);
    EXPECT_EQ(other->octave_count, 2);
}

TEST(PhysicsFlow, AddsTheCurlOnlyWithOctavesAndAFrequency) {
    struct Case {
        const char* name;
        float levels, frequency;
        bool flows;
    };
    const Case cases[] = {
        {"three levels", 3.0f, 100.0f, true},        {"levels below 1: no flow", 0.9f, 100.0f, false},
        {"levels 0: no flow", 0.0f, 100.0f, false},  {"negative levels: no flow", -2.0f, 100.0f, false},
        {"frequency 0: no flow", 3.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseNode node(2);
        // A scale of 20 keeps the scaled position near 1; the constructor's 500 would squeeze this
        // particle's coordinates almost to zero.
        node.Number(&SimForceData::turbulenceFractalScale, 0.1f); // flow scale 20
        node.Number(&SimForceData::turbulenceLevels, c.levels);
        node.Number(&SimForceData::turbulenceFrequency, c.frequency);
        auto m = node.Build<phys_curl_manipulator>();
        ASSERT_NE(m, nullptr);
        const particle_info before = Particle(13.0f, -7.0f, 29.0f);
        particle_info p = before;
        m->apply(p);
        ExpectOnlyVelocityChanged(before, p);
        EXPECT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) &&
                    std::isfinite(p.velocity.z));
        // The sum of absolute changes is 0 only if no component moved, so opposite changes cannot
        // cancel out.
        const float moved = std::fabs(p.velocity.x - before.velocity.x) +
                            std::fabs(p.velocity.y - before.velocity.y) +
                            std::fabs(p.velocity.z - before.velocity.z);
        if (c.flows) {
            EXPECT_GT(moved, 0.0f);
            // flow() takes a position already divided by the flow scale, and its result times the
            // strength of 0.04 is what the velocity gains.
            const render::vec3 f = m->flow({13.0f / 20.0f, -7.0f / 20.0f, 29.0f / 20.0f});
            EXPECT_NEAR(p.velocity.x - before.velocity.x, f.x * 0.04f, 1e-5);
            EXPECT_NEAR(p.velocity.y - before.velocity.y, f.y * 0.04f, 1e-5);
            EXPECT_NEAR(p.velocity.z - before.velocity.z, f.z * 0.04f, 1e-5);
        } else {
            EXPECT_EQ(moved, 0.0f);
        }
    }
}

TEST(PhysicsFlow, CurlIsTheDerivativeOfThePotential) {
    NoiseNode node(2);
    auto m = node.Build<phys_curl_manipulator>();
    ASSERT_NE(m, nullptr);
    // The curl's x component from the potential's derivatives by wide central differences.
    const render::vec3 q{0.31f, -0.42f, 0.77f};
    // The offsets are added in double and then narrowed to float for the potential. A much smaller
    // step would be lost in that rounding, and a much larger one would smear the noise's finer
    // octaves.
    const double h = 1e-3;
    const auto P = [&](double dx, double dy, double dz) {
        return m->potential(
            {static_cast<float>(q.x + dx), static_cast<float>(q.y + dy), static_cast<float>(q.z + dz)});
    };
    const double dPz_dy = (P(0, h, 0).z - P(0, -h, 0).z) / (2 * h);
    const double dPy_dz = (P(0, 0, h).y - P(0, 0, -h).y) / (2 * h);
    const double dPx_dz = (P(0, 0, h).x - P(0, 0, -h).x) / (2 * h);
    const double dPz_dx = (P(h, 0, 0).z - P(-h, 0, 0).z) / (2 * h);
    const render::vec3 f = m->flow(q);
    // The tolerance follows the size of the derivatives and not of the curl, because two large
    // derivatives may nearly cancel and leave a small component that no relative tolerance would
    // fit.
    const double scale = std::fabs(dPz_dy) + std::fabs(dPy_dz) + std::fabs(dPx_dz) + std::fabs(dPz_dx);
    EXPECT_GT(scale, 0.0);
    EXPECT_NEAR(f.x, dPz_dy - dPy_dz, 0.02 * scale);
    EXPECT_NEAR(f.y, dPx_dz - dPz_dx, 0.02 * scale);
}

TEST(PhysicsFlow, FlowIsDivergenceFree) {
    NoiseNode node(2);
    // Period 1: the finest octave's features span about a third of a unit, well above the step.
    node.Number(&SimForceData::turbulenceFrequency, 1000.0f);
    auto m = node.Build<phys_curl_manipulator>();
    ASSERT_NE(m, nullptr);
    const render::vec3 points[] = {{0.31f, -0.42f, 0.77f}, {0.55f, 0.25f, -0.6f}, {-0.9f, 0.05f, 0.6f}};
    const float h = 5e-3f;
    for (const render::vec3& q : points) {
        SCOPED_TRACE(q.x);
        const render::vec3 fx1 = m->flow({q.x + h, q.y, q.z}), fx0 = m->flow({q.x - h, q.y, q.z});
        const render::vec3 fy1 = m->flow({q.x, q.y + h, q.z}), fy0 = m->flow({q.x, q.y - h, q.z});
        const render::vec3 fz1 = m->flow({q.x, q.y, q.z + h}), fz0 = m->flow({q.x, q.y, q.z - h});
        // The divergence takes the change of x along x, of y along y and of z along z. Each may be
        // large alone; for a curl the three must cancel.
        const double dx = (fx1.x - fx0.x) / (2.0 * h);
        const double dy = (fy1.y - fy0.y) / (2.0 * h);
        const double dz = (fz1.z - fz0.z) / (2.0 * h);
        // Against the size of the flow's own derivatives, which a field with divergence would match.
        // What remains is rounding: q +- 0.0001 in single precision is not exactly 0.0002 apart.
        const double gradient = std::fabs(dx) + std::fabs(dy) + std::fabs(dz);
        EXPECT_GT(gradient, 0.0);
        EXPECT_LT(std::fabs(dx + dy + dz), 0.05 * gradient) << dx << ' ' << dy << ' ' << dz;
    }
}

// ---- The flow field's XY mode ----

particles::curl_noise_field Field(std::int32_t axis, std::int32_t octaves, float period, float time) {
    // Built directly, without a node, so the axis mode can be chosen and no parameter conversion
    // enters. With a flow scale of 1, scaled and unscaled positions are the same.
    particles::curl_noise_field f;
    f.flow_scale = 1.0f;
    f.octave_count = octaves;
    f.weight0 = 0.5f;
    f.period0 = period;
    f.flow_time = time;
    f.axis = axis;
    return f;
}

TEST(FlowField, XyModeReadsTheTimeAsItsThirdCoordinate) {
    // One octave of period 1: the XY potential at (x, y, any z) with time t is the XYZ potential at
    // (x, y, t) with time 0.001.
    const auto xy = Field(particles::curl_noise_field::kAxisXY, 1, 1.0f, 0.7f);
    const auto xyz = Field(particles::curl_noise_field::kAxisXYZ, 1, 1.0f, 0.001f);
    const render::vec3 points[] = {{0.31f, -0.42f, 5.0f}, {1.5f, 0.25f, -60.0f}, {-0.9f, 2.05f, 0.0f}};
    for (const render::vec3& q : points) {
        SCOPED_TRACE(q.x);
        const render::vec3 a = xy.potential(q);
        // The z of the point is replaced by the XY field's time of 0.7. The points' own z values
        // of 5, -60 and 0 must therefore have no influence on the left-hand side.
        const render::vec3 b = xyz.potential({q.x, q.y, 0.7f});
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
        EXPECT_NEAR(a.z, b.z, 1e-6);
    }
}

TEST(FlowField, XyFlowIsTheSameOnEveryPlaneAndTurnsTheGradientOfOneChannel) {
    const auto field = Field(particles::curl_noise_field::kAxisXY, 3, 1.0f, 0.4f);
    const auto later = Field(particles::curl_noise_field::kAxisXY, 3, 1.0f, 0.9f);
    const render::vec3 points[] = {{0.31f, -0.42f, 0.77f}, {0.55f, 0.25f, -0.6f}, {-0.9f, 0.05f, 0.6f}};
    const double h = 1e-3;
    for (const render::vec3& q : points) {
        SCOPED_TRACE(q.x);
        const render::vec3 f = field.flow(q);
        // The planes are compared exactly: z must not enter the calculation at all, so not even
        // rounding may differ.
        const render::vec3 other_plane = field.flow({q.x, q.y, q.z + 37.0f});
        EXPECT_EQ(f.x, other_plane.x);
        EXPECT_EQ(f.y, other_plane.y);
        EXPECT_EQ(f.z, other_plane.z);
        // The time moves the field.
        EXPECT_NE(f.x, later.flow(q).x);
        // The potential has no z dependence: the flow is (dPz/dy, -dPz/dx, dPy/dx - dPx/dy), by wide
        // central differences here.
        const auto P = [&](double dx, double dy) {
            return field.potential({static_cast<float>(q.x + dx), static_cast<float>(q.y + dy), q.z});
        };
        const double dPz_dy = (P(0, h).z - P(0, -h).z) / (2 * h);
        const double dPz_dx = (P(h, 0).z - P(-h, 0).z) / (2 * h);
        const double dPy_dx = (P(h, 0).y - P(-h, 0).y) / (2 * h);
        const double dPx_dy = (P(0, h).x - P(0, -h).x) / (2 * h);
        // All four derivatives go into the tolerance because the z component uses the two that x
        // and y leave out.
        const double scale = std::fabs(dPz_dy) + std::fabs(dPz_dx) + std::fabs(dPy_dx) + std::fabs(dPx_dy);
        EXPECT_GT(scale, 0.0);
        EXPECT_NEAR(f.x, dPz_dy, 0.02 * scale);
        EXPECT_NEAR(f.y, -dPz_dx, 0.02 * scale);
        EXPECT_NEAR(f.z, dPy_dx - dPx_dy, 0.02 * scale);
    }
}

TEST(FlowField, PointsThatAreNotFiniteHaveNoFlow) {
    auto field = Field(particles::curl_noise_field::kAxisXYZ, 3, 1.0f, 0.4f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const render::vec3 points[] = {{inf, 0.0f, 0.0f}, {0.0f, nan, 0.0f}, {0.0f, 0.0f, -inf}};
    for (const render::vec3& q : points) {
        // The result must be exactly zero in all components, even when a single coordinate is bad;
        // otherwise a NaN would pass into the particle's velocity.
        const render::vec3 f = field.flow(q);
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.y, 0.0f);
        EXPECT_EQ(f.z, 0.0f);
    }
    // A scale of 0 divides every position to infinity (or NaN at 0).
    field.flow_scale = 0.0f;
    // flow_at() takes the unscaled position and divides it itself, so the zero scale is met here
    // and not in flow().
    for (const render::vec3& p : {render::vec3{1.0f, 2.0f, 3.0f}, render::vec3{}}) {
        const render::vec3 f = field.flow_at(p);
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.y, 0.0f);
        EXPECT_EQ(f.z, 0.0f);
    }
}

} // namespace
