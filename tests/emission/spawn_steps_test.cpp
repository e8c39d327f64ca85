// The spawn steps of one particle instance: the spawn decision, placement, appearance and the
// advance to the target time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/spawn.h"
#include "simulation/manipulators/manipulator.h"
#include "tests/emission/birth_test_draws.h"
#include "tests/support/sim_params.h"

namespace {

// Compares by component, so a failure names the axis that is off.
void expect_near3(const render::vec3& actual, const render::vec3& expected, float tolerance,
                  const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A particle with default values and a known random state, which makes the draws of a step
// repeatable.
particle_info seeded(std::uint32_t seed) {
    particle_info p;
    p.random_state = seed;
    return p;
}

using birth_test::state_before;

// Advances a copy of the particle's stream by the draws a step is expected to make.
struct Probe {
    particle_info p;
    // Build the probe before the step under test runs: it copies the random state, and a later
    // copy would already include the draws it is meant to predict.
    explicit Probe(const particle_info& from) : p(from) {}
    float s() { return particles::particle_random(p, -1.0f, 1.0f); }
    float u() { return particles::particle_random(p, 0.0f, 1.0f); }
};

// ---- spawn_particle ----

struct SpawnRig {
    SimRenderData render;
    SimEmitterData emitter;
    emitter_generator generator;
    generation_context context;
    // Life 2 and target time 5 make 3.0 the earliest birth that is still alive. The context points
    // at this rig's own members, so a copied rig would still refer to the original's; the tests
    // build a fresh one for each case instead.
    SpawnRig() {
        context.render = &render;
        context.emitter = &emitter;
        context.generator = &generator;
        context.life = 2.0;
        context.target_time = 5.0f;
        context.feather = 0.25f;
        context.transfer_mode = 3;
        context.shape_kind = 1;
        context.texture_layer = 7;
        context.texture_colour_use = 2;
        render.motion_shift = 0.01f;
    }
};

// The lower limit is inclusive: a birth at 3.0 has age 2.0, equal to its life, and is made, while
// 2.999 has age 2.001 and is not.
TEST(SpawnDecision, OnlyParticlesAliveAtTheTargetTimeAreMade) {
    struct Case {
        std::string name;
        double birth_time;
        bool made;
        double age;
    };
    const std::vector<Case> cases = {
        {"born at exactly T - life", 3.0, true, 2.0},
        {"dies just before T", 2.999, false, 0.0},
        {"half way", 4.0, true, 1.0},
        // Possible in the last sub-step: age 0, never negative.
        {"born after T", 5.5, true, 0.0},
    };
    for (const Case& c : cases) {
        SpawnRig rig;
        particle_info p = seeded(2024);
        // Set to 1 beforehand so that the reset to 0 on a made particle can be seen.
        p.shadow_copy = 1;
        Probe probe(p);
        double birth = c.birth_time;
        std::int32_t source = 0;
        ASSERT_EQ(spawn_particle(rig.context, birth, p, {}, source), c.made) << c.name;
        // The life draw comes first because the life decides whether the particle reaches the
        // target time, so even a particle that is not made uses up one draw.
        probe.s();
        if (!c.made) {
            EXPECT_EQ(p.random_state, probe.p.random_state) << c.name << ": one draw, then no particle";
            continue;
        }
        // The second draw belongs to the birth chance and is made even at full chance. The third,
        // a unit draw, is stored as the random value.
        probe.s();
        const float random_value = probe.u();
        EXPECT_EQ(p.random_state, probe.p.random_state) << c.name;
        EXPECT_DOUBLE_EQ(p.age, c.age) << c.name;
        // The float literal matters: the rig's shift is 0.01f, and widened to double that differs
        // from 0.01 by far more than this comparison tolerates.
        EXPECT_DOUBLE_EQ(p.age_with_offset, c.age + 0.01f) << c.name;
        EXPECT_DOUBLE_EQ(p.life, 2.0) << c.name;
        EXPECT_DOUBLE_EQ(p.random_value, random_value) << c.name;
        EXPECT_EQ(p.softness, 0.25f) << c.name;
        EXPECT_EQ(p.transfer_mode, 3) << c.name;
        EXPECT_EQ(p.shape_kind, 1) << c.name;
        EXPECT_EQ(p.texture_layer, 7) << c.name;
        EXPECT_EQ(p.texture_colour_use, 2) << c.name;
        EXPECT_EQ(p.shadow_copy, 0) << c.name;
    }
}

TEST(SpawnDecision, LifeComesFromTheFirstDrawAndFromTheSource) {
    struct Case {
        std::string name;
        bool auxiliary;
        double birth_time;
    };
    // With its random share of 0.5 the own life lies between 1 and 3 seconds. A birth at 4.5 needs
    // half a second, so it survives with any seed. A birth at 2.5 needs 2.5 seconds, and the
    // inherited mix gives at least 0.5 + 3 = 3.5.
    for (const Case& c : std::vector<Case>{{"own life", false, 4.5}, {"inherited life", true, 2.5}}) {
        for (std::uint32_t seed : {1u, 777u, 65537u}) {
            SpawnRig rig;
            rig.context.life_random = 0.5;
            rig.emitter.auxiliary = c.auxiliary ? 1 : 0;
            rig.generator.inherited_life = 0.5f;
            std::vector<particle_info> sources(2);
            sources[1].life = 6.0;
            particle_info p = seeded(seed);
            Probe probe(p);
            const double own = 2.0 * (probe.s() * 0.5 + 1.0);
            // Half of the life comes from the second source (6 s), enough to reach T from 2.5.
            const double expected = c.auxiliary ? own * 0.5 + 0.5 * 6.0 : own;
            double birth = c.birth_time;
            // The source number counts from 1: 2 selects sources[1], the entry whose life was set
            // to 6.
            std::int32_t source = 2;
            ASSERT_TRUE(spawn_particle(rig.context, birth, p, sources, source)) << c.name << " seed " << seed;
            EXPECT_NEAR(p.life, expected, 1e-9) << c.name << " seed " << seed;
        }
    }
}

// The draw from -1 to 1 is mapped to 0 to 1 and compared with the chance. A draw of 0.2 becomes
// 0.6, which drops the particle at a chance of 0.5.
TEST(SpawnDecision, TheBirthChanceDropsByTheSecondDrawButAlwaysMakesIt) {
    struct Case {
        std::string name;
        float chance;
    };
    for (const Case& c :
         std::vector<Case>{{"99.999 %", 0.99999f}, {"100 %", 1.0f}, {"half", 0.5f}, {"none", 0.0f}}) {
        int dropped = 0;
        for (std::uint32_t seed = 1; seed < 4000; seed += 37) {
            SpawnRig rig;
            rig.context.birth_chance = c.chance;
            particle_info p = seeded(seed);
            Probe probe(p);
            probe.s();
            const float m = probe.s();
            // From 0.99999 upwards the comparison is skipped altogether, so even the highest draw
            // cannot drop a particle.
            const bool drop = c.chance < 0.99999f && (m + 1.0f) * 0.5f > c.chance;
            double birth = 4.0;
            std::int32_t source = 0;
            EXPECT_EQ(spawn_particle(rig.context, birth, p, {}, source), !drop) << c.name << " seed " << seed;
            if (!drop)
                probe.u();
            // A dropped particle stops after two draws and a made one after three, so the expected
            // state depends on the outcome.
            EXPECT_EQ(p.random_state, probe.p.random_state) << c.name << " seed " << seed;
            dropped += drop ? 1 : 0;
        }
        if (c.chance >= 0.99999f)
            EXPECT_EQ(dropped, 0) << c.name;
        else
            EXPECT_GT(dropped, 0) << c.name;
    }
}

TEST(SpawnDecision, ADrawInTheTopHundredThousandthDropsOnlyBelow99999Thousandths) {
    // The second draw's state 2^31 - 2 gives (m + 1) / 2 = 0.9999999995.
    const std::uint32_t seed = state_before(2147483646u, 2);
    struct Case {
        float chance;
        bool made;
    };
    // At 0.99999 the draw of 0.9999999995 is above the chance, yet the particle is made because
    // the comparison does not apply. At 0.9999 it does apply, and the same draw drops the
    // particle.
    for (const Case& c : std::vector<Case>{{0.99999f, true}, {1.0f, true}, {0.9999f, false}}) {
        SpawnRig rig;
        rig.context.birth_chance = c.chance;
        particle_info p = seeded(seed);
        double birth = 4.0;
        std::int32_t source = 0;
        EXPECT_EQ(spawn_particle(rig.context, birth, p, {}, source), c.made) << "chance " << c.chance;
    }
}

// ---- place_particle ----

struct PlaceRig {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    emitter_generator generator;
    // The step from 1.0 to 1.04 is one frame at 25 per second, in which the origin moves from 0 to
    // 2 along X, so a birth at 1.02 falls at 1. The random share of 0.5 spreads the speed of 10
    // over 5 to 15.
    PlaceRig() {
        generator.emitter = &emitter;
        generator.kind = kEmitterPoint;
        generator.origin_sample = kOriginNormal;
        generator.direction = kDirectionDirectional;
        generator.speed = 10.0;
        generator.speed_random = 0.5;
        generator.t0 = 1.0;
        generator.t1 = 1.04;
        generator.origin_t0 = {0, 0, 0};
        generator.origin_t1 = {2, 0, 0};
        generator.origin_next = {4, 0, 0};
    }
};

// Supplies locals for the arguments most tests do not care about and drops what the call leaves in
// them. The point is fixed at 0, so a test that picks another point calls place_particle itself.
void place(emitter_generator& g, particle_info& p, double birth,
           const std::vector<particle_info>& sources = {}, std::int32_t source = 0) {
    double rate = 25.0;
    std::int32_t point = 0;
    std::int32_t repetition = 0;
    place_particle(g, birth, rate, p, point, sources, source, repetition);
}

TEST(SpawnPlacement, APointParticleStartsOnTheOriginWithItsSpeed) {
    for (std::uint32_t seed : {3u, 4096u, 99991u}) {
        PlaceRig rig;
        rig.generator.skip = 1; // left from an earlier birth
        particle_info p = seeded(seed);
        Probe probe(p);
        // The first draw sets the speed: s = 0.4 gives 10 x 1.2 = 12. The four unit draws after it
        // are made just to bring the probe to the same state.
        const float s = probe.s();
        probe.u();
        for (int i = 0; i < 3; ++i)
            probe.u();
        place(rig.generator, p, 1.02);
        EXPECT_EQ(p.discard, 0);
        EXPECT_EQ(rig.generator.skip, 0);
        EXPECT_EQ(p.random_state, probe.p.random_state) << "speed, sampler, chance and direction draws";
        expect_near3(p.position, {1, 0, 0}, 1e-6f, "half way along the step");
        // Placement leaves both positions equal. The later advance measures the distance covered
        // from birth_position, so it has to be filled here.
        EXPECT_EQ(p.birth_position, p.position);
        // Span 0 along +X; no inertia.
        expect_near3(p.velocity, {10.0f * (1.0f + s * 0.5f), 0, 0}, 1e-5f, "speed");
    }
}

TEST(SpawnPlacement, WorldPointKindsKeepTheSampleAndTheInheritedVelocity) {
    for (std::int32_t kind :
         std::vector<std::int32_t>{kEmitterLayer, kEmitterSpline, kEmitterLayerPath, kEmitterPoint}) {
        PlaceRig rig;
        rig.generator.kind = kind;
        // With no speed of its own, the particle's velocity is purely the inherited part: a
        // displacement of 2 times 10 gives 20.
        rig.generator.speed = 0.0;
        rig.generator.inertia = 1.0; // inherits 10 x the displacement of the step
        rig.generator.origin_t0 = {5, 5, 5};
        rig.generator.origin_t1 = {7, 5, 5};
        rig.generator.origin_next = {9, 5, 5};
        particle_info p = seeded(8);
        place(rig.generator, p, 1.0);
        // The birth is at the start of the step, so the point kind lands on origin_t0. The other
        // kinds do not add the origin and stay at zero here, yet the inherited velocity is the
        // same for all four.
        const render::vec3 expected = kind == kEmitterPoint ? render::vec3{5, 5, 5} : render::vec3{};
        expect_near3(p.position, expected, 1e-6f, "kind " + std::to_string(kind));
        expect_near3(p.velocity, {20, 0, 0}, 1e-4f, "kind " + std::to_string(kind));
    }
}

TEST(SpawnPlacement, AnAuxiliaryEmitterEmitsOnlyInsideTheSourcesEmitLife) {
    struct Case {
        double phase; // the source's age with offset over its life
        bool emits;
    };
    // Both limits are inclusive. The row at 0.2 also needs the phase compared as a float: widened
    // to double, 0.2f is slightly above 0.2, and the boundary would be rejected.
    const std::vector<Case> cases = {{0.0, false}, {0.1, false}, {0.19, false}, {0.2, true},
                                     {0.5, true},  {0.8, true},  {0.81, false}, {1.0, false}};
    for (const Case& c : cases) {
        PlaceRig rig;
        rig.emitter.auxiliary = 1;
        rig.generator.emit_life_start = 0.2f;
        rig.generator.emit_life_end = 0.8f;
        rig.generator.inherited_velocity = 0.5f;
        rig.generator.speed = 0.0;
        std::vector<particle_info> sources(1);
        sources[0].life = 2.0;
        // The window is a share of the source's life, not seconds: phase 0.2 of a 2 second life is
        // an age of 0.4.
        sources[0].age_with_offset = c.phase * 2.0;
        sources[0].position = {3, 4, 5};
        sources[0].velocity = {0, 8, 0};
        particle_info p = seeded(12345);
        place(rig.generator, p, 1.02, sources, 1);
        EXPECT_EQ(p.discard, c.emits ? 0 : 1) << "phase " << c.phase;
        if (c.emits) {
            // The source replaces the generator's origin, which at birth 1.02 would have given (1,
            // 0, 0).
            expect_near3(p.position, {3, 4, 5}, 1e-6f, "on the source");
            expect_near3(p.velocity, {0, 4, 0}, 1e-5f, "half the source's velocity");
        }
    }
}

TEST(SpawnPlacement, TheAuxiliaryEmitChanceUsesTheUnitDraw) {
    int emitted = 0;
    int skipped = 0;
    for (std::uint32_t seed = 1; seed < 2000; seed += 41) {
        PlaceRig rig;
        rig.emitter.auxiliary = 1;
        rig.generator.emit_chance = 0.3f;
        std::vector<particle_info> sources(1);
        sources[0].life = 1.0;
        // Half way through the source's life, inside the emit window the generator starts with,
        // which leaves the chance alone to decide.
        sources[0].age_with_offset = 0.5;
        particle_info p = seeded(seed);
        Probe probe(p);
        probe.s();
        const float u = probe.u();
        place(rig.generator, p, 1.0, sources, 1);
        // A unit draw above the chance discards, so about 30 in 100 particles remain. The draw
        // follows the speed draw.
        EXPECT_EQ(p.discard, u > 0.3f ? 1 : 0) << "seed " << seed;
        (p.discard ? skipped : emitted)++;
    }
    // Both outcomes must occur, or the check in the loop would have tested one side of the
    // comparison only.
    EXPECT_GT(emitted, 0);
    EXPECT_GT(skipped, 0);
}

// Two lights: a point light at (10, 0, 0) and a spot light at (0, 10, 0) pointing along +Z.
struct LightRig : PlaceRig {
    std::vector<Quorvale_Light> lights = std::vector<Quorvale_Light>(2);
    explicit LightRig(float emit0, float emit1) {
        generator.kind = kEmitterLight;
        generator.direction = 0;
        // Without a random share the speed is exactly 10, which the spot light case compares
        // against.
        generator.speed_random = 0.0;
        generator.lights = &lights;
        lights[1].type = 1;
        const render::vec3 at[2] = {{10, 0, 0}, {0, 10, 0}};
        const float emit[2] = {emit0, emit1};
        for (int i = 0; i < 2; ++i) {
            // Captured by value, so the callback does not depend on the local array once the
            // constructor has returned.
            const render::vec3 position = at[i];
            emitter.lightMatrices.push_back(SimParamMatrix{pool.Timed(
                [position](ExternalParam& param, float) {
                    std::memset(param.matrix, 0, sizeof param.matrix);
                    // An identity matrix with the translation in elements 12 to 14. Leaving out
                    // any rotation is what keeps the spot light's axis on +Z.
                    param.matrix[0] = param.matrix[5] = param.matrix[10] = param.matrix[15] = 1.0;
                    param.matrix[12] = position.x;
                    param.matrix[13] = position.y;
                    param.matrix[14] = position.z;
                },
                kExternalMatrix)});
            // A cone angle of 0 leaves no spread around the axis, so the expected velocity is
            // exact and independent of the seed.
            emitter.lightConeAngles.push_back(pool.Number(0.0f));
            // The value is a percentage: 100 lets every draw through, and 50 discards unit draws
            // above 0.5.
            emitter.lightIntensities.push_back(pool.Number(emit[i]));
        }
        generator.light_indices = {0, 1};
        generator.selected_lights.bits = {1, 1};
        // The same positions at the start, the end and the next step, so the lights stand still
        // and add no inherited velocity.
        generator.light_positions_t0 = generator.light_positions_t1 =
            generator.light_positions_next = {at[0], at[1]};
    }
};

TEST(SpawnPlacement, LightEmittersStartOnTheirLightAndSpotLightsAimAlongTheirCone) {
    struct Case {
        std::string name;
        std::int32_t point;
        float emit0;
        float emit1;
        bool discarded;
        render::vec3 position;
        render::vec3 velocity;
    };
    // The last two rows use the same pair of values, 100 and 0, and differ in the chosen light:
    // the result follows the value of that light and ignores the other's.
    const std::vector<Case> cases = {
        {"point light", 0, 100.0f, 100.0f, false, {10, 0, 0}, {0, 0, 0}},
        {"spot light", 1, 100.0f, 100.0f, false, {0, 10, 0}, {0, 0, 10}},
        {"spot light emits nothing", 1, 100.0f, 0.0f, true, {}, {}},
        {"the other light emits nothing", 0, 100.0f, 0.0f, false, {10, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        LightRig rig(c.emit0, c.emit1);
        particle_info p = seeded(4711);
        double birth = 1.0;
        double rate = 25.0;
        std::int32_t point = c.point;
        std::int32_t source = 0;
        std::int32_t repetition = 0;
        place_particle(rig.generator, birth, rate, p, point, {}, source, repetition);
        // The source index is recorded before the outcome is known to the caller, so it is checked
        // for the discarded particle too.
        EXPECT_EQ(p.source_index, c.point) << c.name;
        EXPECT_EQ(p.discard, c.discarded ? 1 : 0) << c.name;
        // A light that emits nothing marks the generator as well as the particle. The flag stays
        // on the generator until a later placement clears it.
        EXPECT_EQ(rig.generator.skip, c.discarded ? 1 : 0) << c.name;
        if (c.discarded)
            continue;
        expect_near3(p.position, c.position, 1e-5f, c.name);
        expect_near3(p.velocity, c.velocity, 1e-5f, c.name);
    }
}

TEST(SpawnPlacement, ALightsEmitValueDropsByTheUnitDraw) {
    int dropped = 0;
    for (std::uint32_t seed = 1; seed < 3000; seed += 53) {
        LightRig rig(50.0f, 50.0f);
        particle_info p = seeded(seed);
        Probe probe(p);
        probe.s(); // speed
        probe.s(); // the light sampler's draw
        // The emit value is tested against the third draw, after the speed and the light sampler.
        // Another draw placed in between would shift which seeds are dropped.
        const float u = probe.u();
        place(rig.generator, p, 1.0);
        EXPECT_EQ(p.discard, u > 0.5f ? 1 : 0) << "seed " << seed;
        dropped += p.discard;
    }
    EXPECT_GT(dropped, 0);
}

// ---- set_particle_appearance ----

cached_curve ramp() {
    cached_curve curve;
    curve.varying = 1;
    for (int i = 0; i < kCachedCurveEntries; ++i)
        curve.samples.push_back(static_cast<float>(i) / 1000.0f);
    return curve;
}

// Holds a single sample and leaves varying unset, so a lookup must return that sample for any
// phase and must not index further.
cached_curve constant(float v) {
    cached_curve curve;
    curve.samples = {v};
    return curve;
}

struct AppearanceRig {
    SimEmitterData emitter;
    emitter_generator generator;
    generation_context context;
    // The context keeps pointers to the curves, so they are members and live as long as the rig.
    cached_curve size_curve = ramp();
    cached_curve opacity_curve = constant(0.5f);
    std::vector<std::uint8_t> pixels;
    AppearanceRig() {
        generator.emitter = &emitter;
        context.generator = &generator;
        context.emitter = &emitter;
        context.size = 10.0;
        context.size_random = 0.5;
        context.opacity = 0.8;
        context.opacity_random = 0.5;
        context.colour_mode = 1;
        // The order is alpha, red, green, blue: opaque green.
        context.colour = {1.0f, 0.0f, 1.0f, 0.0f};
        context.size_over_life = &size_curve;
        context.opacity_over_life = &opacity_curve;
    }
    // A 1 x 1 8-bit emitter layer frame of the texel (A, R, G, B).
    void layer_frame(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t use) {
        pixels = {a, r, g, b};
        PF_LayerDef view{};
        // The view points into pixels without owning it, so it is set after the assignment above,
        // which can move the buffer, and pixels must stay unchanged while the frame is in use.
        view.data = pixels.data();
        view.rowbytes = 4;
        view.width = 1;
        view.height = 1;
        context.layer_frame.views = {view};
        context.layer_frame_present = 1;
        context.emitter_kind = kEmitterLayer;
        context.layer_use = use;
    }
};

// The curves are looked up by age_with_offset over life, 1 / 4 = 0.25. The plain age is left
// alone.
particle_info quarter_life(std::uint32_t seed) {
    particle_info p = seeded(seed);
    p.age_with_offset = 1.0;
    p.life = 4.0;
    return p;
}

TEST(SpawnAppearance, SizeAndOpacityFollowTheirDrawsAndCurves) {
    for (std::uint32_t seed : {5u, 5000u, 500000u}) {
        AppearanceRig rig;
        particle_info p = quarter_life(seed);
        Probe probe(p);
        const float s1 = probe.s();
        probe.u(); // colour
        const float s2 = probe.s();
        std::int32_t source = 0;
        set_particle_appearance(rig.context, p, {}, source);
        // Three draws in fixed order: size, colour, opacity. The colour draw is made although this
        // mode uses the fixed colour, which keeps the opacity draw in its place.
        EXPECT_EQ(p.random_state, probe.p.random_state);
        // Size curve at phase 0.25, opacity curve 0.5.
        EXPECT_NEAR(p.size, 10.0f * (1.0f + s1 * 0.5f) * 0.25f, 1e-5f);
        // The cap at 1 comes before the curve. A draw of 1 gives 1.2, capped to 1, then 0.5;
        // capping after the curve would give 0.6.
        EXPECT_NEAR(p.colour.alpha, std::min((1.0f + s2 * 0.5f) * 0.8f, 1.0f) * 0.5f, 1e-6f);
        EXPECT_EQ(p.colour.red, 0.0f);
        EXPECT_EQ(p.colour.green, 1.0f);
        EXPECT_EQ(p.colour.blue, 0.0f);
    }
}

TEST(SpawnAppearance, AParticleWithoutLifeIsAtTheEndOfItsCurves) {
    AppearanceRig rig;
    particle_info p = seeded(5);
    // Age over life would be 0 / 0 here, a NaN that would spread into size and opacity, so a
    // particle without life is looked up at phase 1.
    p.life = 0.0;
    p.age_with_offset = 0.0;
    Probe probe(p);
    const float s1 = probe.s();
    std::int32_t source = 0;
    set_particle_appearance(rig.context, p, {}, source);
    // The size ramp's last entry is 1.
    EXPECT_NEAR(p.size, 10.0f * (1.0f + s1 * 0.5f), 1e-5f);
    EXPECT_FALSE(std::isnan(p.colour.alpha));
}

TEST(SpawnAppearance, TheEmitterLayerGivesSizeOrColourButNeverOpacity) {
    struct Case {
        std::string name;
        // What the layer's texel drives: 5 the colour, 2 the size, 3 the speed and 1 nothing.
        // Speed is not an appearance value, so that row expects no change.
        std::int32_t use;
        bool present;
        float size_factor;
        render::vec3 rgb;
    };
    // The texel: alpha 0, red 1, green 1, blue 0.2 (lightness 0.7333).
    const std::vector<Case> cases = {
        {"colour", 5, true, 1.0f, {1.0f, 1.0f, 0.2f}},
        {"size from lightness", 2, true, 2.2f / 3.0f, {0.0f, 1.0f, 0.0f}},
        {"speed from lightness", 3, true, 1.0f, {0.0f, 1.0f, 0.0f}},
        {"nothing", 1, true, 1.0f, {0.0f, 1.0f, 0.0f}},
        {"frame not present", 5, false, 1.0f, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        AppearanceRig plain;
        // The same seed without a layer frame gives the same draws, so any difference from this
        // reference is due to the layer.
        particle_info reference = quarter_life(77);
        std::int32_t source = 0;
        set_particle_appearance(plain.context, reference, {}, source);

        AppearanceRig rig;
        // The byte 51 is 51 / 255 = 0.2. The alpha of 0 would make the particle invisible if the
        // layer's opacity were used, which the alpha check below would catch.
        rig.layer_frame(0, 255, 255, 51, c.use);
        rig.context.layer_frame_present = c.present ? 1 : 0;
        particle_info p = quarter_life(77);
        p.phase = {0.5f, 0.5f};
        set_particle_appearance(rig.context, p, {}, source);
        EXPECT_NEAR(p.size, reference.size * c.size_factor, 1e-5f) << c.name;
        EXPECT_EQ(p.colour.alpha, reference.colour.alpha) << c.name << ": opacity from the particle node";
        EXPECT_NEAR(p.colour.red, c.rgb.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.colour.green, c.rgb.y, 1e-6f) << c.name;
        EXPECT_NEAR(p.colour.blue, c.rgb.z, 1e-6f) << c.name;
    }
}

TEST(SpawnAppearance, AnAuxiliaryEmitterMixesInTheSourcesColourAndSize) {
    AppearanceRig plain;
    particle_info reference = quarter_life(31);
    std::int32_t source = 1;
    set_particle_appearance(plain.context, reference, {}, source);

    AppearanceRig rig;
    // The inherited share of the colour is a curve, so it can change over the life, while the
    // share of the size is a plain number. The generator keeps a pointer to this local.
    const cached_curve quarter = constant(0.25f);
    rig.emitter.auxiliary = 1;
    rig.generator.inherited_colour = &quarter;
    rig.generator.inherited_size = 0.5f;
    std::vector<particle_info> sources(1);
    // An alpha of 0.1, different from the particle's own, shows whether the source's alpha leaks
    // into the mix.
    sources[0].colour = {0.1f, 1.0f, 0.0f, 0.0f};
    sources[0].size = 30.0f;
    particle_info p = quarter_life(31);
    set_particle_appearance(rig.context, p, sources, source);
    // Own colour (0, 1, 0) three quarters, the source's (1, 0, 0) one quarter; alpha stays own.
    EXPECT_NEAR(p.colour.red, 0.25f, 1e-6f);
    EXPECT_NEAR(p.colour.green, 0.75f, 1e-6f);
    EXPECT_NEAR(p.colour.blue, 0.0f, 1e-6f);
    EXPECT_EQ(p.colour.alpha, reference.colour.alpha);
    // Half the own size before the curve, half the source's size; then the size curve (0.25).
    const float own = reference.size / 0.25f;
    // An own size of 12 before the curve would give (6 + 15) x 0.25 = 5.25. Mixing after the curve
    // would leave the source's 15 unscaled.
    EXPECT_NEAR(p.size, (own * 0.5f + 15.0f) * 0.25f, 1e-4f);
}

TEST(SpawnAppearance, PathKindsScaleByTheirPathCurves) {
    const cached_curve path_size = ramp();
    const cached_curve path_opacity = constant(0.5f);
    struct Case {
        std::string name;
        std::int32_t kind;
        // The position along the path, from 0 to 1. A negative value means the particle has none,
        // and the path curves are then skipped even for a path kind.
        float phase;
        bool scaled;
    };
    // Phase 0.7 with the path offset 0.5 wraps to 0.2.
    const std::vector<Case> cases = {
        {"spline", kEmitterSpline, 0.7f, true},
        {"text / mask", kEmitterTextMask, 0.7f, true},
        {"layer path", kEmitterLayerPath, 0.7f, true},
        {"no path phase", kEmitterSpline, -1.0f, false},
        {"box", kEmitterBox, 0.7f, false},
    };
    for (const Case& c : cases) {
        AppearanceRig plain;
        particle_info reference = quarter_life(64);
        std::int32_t source = 0;
        set_particle_appearance(plain.context, reference, {}, source);

        AppearanceRig rig;
        rig.context.emitter_kind = c.kind;
        rig.context.spline_offset = 0.5f;
        rig.context.size_over_path = &path_size;
        rig.context.opacity_over_path = &path_opacity;
        particle_info p = quarter_life(64);
        p.phase.x = c.phase;
        set_particle_appearance(rig.context, p, {}, source);
        // The path curves multiply on top of the curves over life: the ramp at the wrapped phase
        // 0.2 leaves a fifth of the reference size.
        EXPECT_NEAR(p.size, reference.size * (c.scaled ? 0.2f : 1.0f), 1e-5f) << c.name;
        EXPECT_NEAR(p.colour.alpha, reference.colour.alpha * (c.scaled ? 0.5f : 1.0f), 1e-6f) << c.name;
    }
}

// ---- advance_to_target ----

TEST(SpawnAdvance, PositionsAtTheTargetTimeAndOneStepEarlier) {
    struct Case {
        std::string name;
        double birth_time;
        // From birth 4.0 the age is 5 - 4 + 0.01 = 1.01, and one step of 0.04 earlier it is 0.97.
        // From 5.2 it would be negative and is held at 0; the step is subtracted after that, which
        // gives -0.04 and a previous position behind the birth point.
        float age;
        float earlier;
    };
    // Target 5, motion shift 0.01, 25 steps per second.
    const std::vector<Case> cases = {
        {"one second old", 4.0, 1.01f, 0.97f},
        // Born after the target: stays at its birth position, one dt behind before.
        {"born after the target", 5.2, 0.0f, -0.04f},
    };
    for (const Case& c : cases) {
        SimRenderData render;
        render.motion_shift = 0.01f;
        emitter_generator g;
        g.render = &render;
        g.target_time = 5.0;
        particle_info p;
        p.birth_position = {1, 2, 3};
        p.velocity = {10, 0, -2};
        p.life = 3.0;
        double birth = c.birth_time;
        double rate = 25.0;
        advance_to_target(g, birth, rate, p);
        expect_near3(p.position, render::vec3{1, 2, 3} + render::vec3{10, 0, -2} * c.age, 1e-5f, c.name);
        expect_near3(p.previous_position, render::vec3{1, 2, 3} + render::vec3{10, 0, -2} * c.earlier, 1e-5f,
                     c.name);
    }
}

TEST(SpawnAdvance, TheSpeedCurveGivesTheDistanceCovered) {
    // Both curves hold running sums: full speed everywhere (i + 1), or full speed until half way.
    cached_curve full;
    full.varying = 1;
    cached_curve stops;
    stops.varying = 1;
    for (int i = 0; i < kCachedCurveEntries; ++i) {
        full.samples.push_back(1.0f);
        // Entry i is the sum of samples 0 to i, so the last one is 1001. The distance is the sum
        // at the phase over 1001, times the life.
        full.sums.push_back(static_cast<float>(i + 1));
        stops.samples.push_back(i < 500 ? 1.0f : 0.0f);
        // The sum stops growing at 500, so a particle past half way stays at 500 / 1001 x 2 =
        // 0.999 in both the current and the earlier position.
        stops.sums.push_back(static_cast<float>(std::min(i + 1, 500)));
    }
    cached_curve still = constant(1.0f);
    // The sums are filled in but varying stays unset. Reading them anyway would give 1 / 1001 x 2
    // instead of the full distance of 1.
    still.sums.assign(kCachedCurveEntries, 1.0f);

    struct Case {
        std::string name;
        const cached_curve* curve;
        double birth_time; // target 3, life 2, 25 steps per second
        float distance;
        float earlier_distance;
        // Defaults to 2 so that just the row without life has to name it. That row expects no
        // movement at all, where a straight line would have covered 1.
        double life = 2.0;
    };
    const std::vector<Case> cases = {
        // Phase 0.5: 501 / 1001 x 2; one step earlier phase 0.48: 481 / 1001 x 2.
        {"half way", &full, 2.0, 1.001f, 0.961039f},
        // Phase 0.50025 (entries 500 and 501 weighted 0.75 and 0.25).
        {"between entries", &full, 1.9995, 1.001499f, 0.961538f},
        {"past the life", &full, 0.0, 2.0f, 2.0f},
        {"stopped half way", &stops, 1.0, 0.999001f, 0.999001f},
        // Not varying: the straight line.
        {"constant curve", &still, 2.0, 1.0f, 0.96f},
        // Before its first phase the running sum already holds entry 0: 1 / 1001 x 2, both times.
        {"born after the target", &full, 3.5, 0.001998f, 0.001998f},
        // Without life the curve covers no distance.
        {"no life", &full, 2.0, 0.0f, 0.0f, 0.0},
        {"no curve", nullptr, 2.0, 1.0f, 0.96f},
    };
    for (const Case& c : cases) {
        emitter_generator g;
        // No render data is set here, so no motion shift enters the age: a birth at 2.0 has age 1
        // and phase exactly 0.5.
        g.target_time = 3.0;
        g.speed_over_life = c.curve;
        particle_info p;
        p.birth_position = {0, 1, 0};
        p.velocity = {4, 0, 0};
        p.life = c.life;
        double birth = c.birth_time;
        double rate = 25.0;
        advance_to_target(g, birth, rate, p);
        // The curve gives a time-like distance that the velocity of 4 scales: 1.001 puts the
        // particle at x = 4.004.
        EXPECT_NEAR(p.position.x, 4.0f * c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(p.previous_position.x, 4.0f * c.earlier_distance, 1e-4f) << c.name;
        EXPECT_EQ(p.position.y, 1.0f) << c.name;
    }
}

} // namespace
