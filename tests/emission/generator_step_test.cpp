// The per-sub-step work of the emitter generator (generate, evaluate_param), the context's refresh
// (update_generation_context) and the sub-step's exit guard.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "nodes/records/SimPhysicsParamsData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/emitter_transform.h"
#include "simulation/emission/sub_step_guard.h"
#include "tests/support/sim_params.h"

namespace {

// Checks what one sub-step of the particle emitter computes from its time-dependent parameters,
// and that manipulators are released however the step ends. Tests that run a step build a StepRig,
// fill the emitter or particle record with parameters from its pool, call generate(t1, t0) or
// update_generation_context(context, t1, t0), and read the results from public fields. Parameters
// that vary with time give different values at t1 and t0, so a result shows which time was read.
// Rotation, text-mask transform and texture offset are also called directly. The last tests drive
// sub_step_exit_guard with manipulators that log their calls or throw.
constexpr double kPi = 3.14159265358979323846;

// The generator and the context hold raw pointers to the rig's own members, so both work on the
// same records. Copying a rig would leave the copy's pointers aimed at the original; each test or
// loop pass therefore builds its own.
struct StepRig {
    StepRig() {
        // The output size gives the text-mask tests their centre: 640 / 2 = 320 and 480 / 2 = 240.
        render.frame_rate = 25.0f;
        render.out_width = 640;
        render.out_height = 480;
        generator.emitter = &emitter;
        generator.particle = &particle;
        generator.render = &render;
        context.particle = &particle;
        context.emitter = &emitter;
        context.render = &render;
        // The bundle starts without a physics record from the rig; the physics test puts one in
        // before refreshing the context.
        context.bundle = &bundle;
        context.generator = &generator;
    }

    // A host layer matrix (row vectors, translation in the last row) that is `m(time)` at every read.
    ExternalParam* matrix_over_time(std::function<std::array<double, 16>(float)> m) {
        // The lambda captures the function by copy, so it stays callable after this method returns
        // and its argument is gone.
        return pool.Timed(
            [m](ExternalParam& p, float t) {
                // The copy length comes from sizeof p.matrix, which requires that member to be a
                // real array and no larger than the 16 doubles held in v.
                const std::array<double, 16> v = m(t);
                std::memcpy(p.matrix, v.data(), sizeof p.matrix);
            },
            kExternalMatrix);
    }

    // Declared first, so it is destroyed last, after the records that were given its parameters.
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimRenderData render;
    SimBundle bundle;
    emitter_generator generator;
    generation_context context;
};

// The translation sits in elements 12 to 14 and the weight in element 15. A weight other than 1
// scales the position: (4, 8, 12) with w = 2 stands for the point (2, 4, 6).
std::array<double, 16> host_translation(double x, double y, double z, double w = 1.0) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, w};
}

// The generator's transform applied to a column vector (x, y, z, 1), divided by w.
render::vec3 apply(const float (&m)[4][4], float x, float y, float z) {
    float out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z + m[i][3];
    // The bottom row has to give a non-zero w. A transform left all zero would yield 0 / 0, and
    // the resulting NaN fails the comparison in expect_near.
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

// The tolerance is absolute and applies to each component separately, so a tolerance of 0 demands
// exact equality.
void expect_near(const render::vec3& got, const render::vec3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// ---- generate ----

TEST(GeneratorStep, RateIsTheEmitterRateAtTheTimeAsked) {
    StepRig rig;
    // The slope separates the two times of the step: at t1 = 0.08 the rate is 100 + 50 x 0.08 =
    // 104, at t0 = 0.04 it would be 102.
    rig.emitter.rate = rig.pool.NumberOverTime([](float t) { return 100.0f + 50.0f * t; });
    EXPECT_DOUBLE_EQ(rig.generator.evaluate_param(0.0f), 100.0);
    EXPECT_DOUBLE_EQ(rig.generator.evaluate_param(2.0f), 200.0);
    rig.generator.generate(0.08f, 0.04f);
    // The expected value is worked out in float, like the callback's, and only then widened to the
    // generator's double.
    EXPECT_DOUBLE_EQ(rig.generator.rate, double(100.0f + 50.0f * 0.08f));

    // With no emitter attached, evaluating the rate gives 0 instead of reading a record.
    emitter_generator empty;
    EXPECT_EQ(empty.evaluate_param(1.0f), 0.0);
}

TEST(GeneratorStep, CommonValuesOfTheStep) {
    StepRig rig;
    // generate fills the three origins only in this sampling mode; the next test covers two modes
    // that leave them at zero.
    rig.generator.origin_sample = kOriginNormal;
    rig.emitter.velocity = rig.pool.NumberOverTime([](float t) { return 10.0f * t; });
    rig.emitter.velocityRandom = rig.pool.Number(20.0f);
    rig.emitter.velocityFromMotion = rig.pool.Number(100.0f);
    rig.emitter.originXY =
        rig.pool.PointOverTime([](float t) { return 100.0f * t; }, [](float) { return 5.0f; });
    rig.emitter.originZ = rig.pool.NumberOverTime([](float t) { return -t; });
    rig.emitter.sizeX = rig.pool.Number(30.0f);
    rig.emitter.sizeY = rig.pool.Number(40.0f);
    rig.emitter.sizeZ = rig.pool.NumberOverTime([](float t) { return 50.0f * t; });
    rig.emitter.direction = rig.pool.Popup(kDirectionUniform);
    rig.emitter.angleZ = rig.pool.Number(90.0f);
    rig.emitter.orientationX = rig.pool.NumberOverTime([](float t) { return 180.0f * t; });

    // The step runs from 0.5 to 1.0, and its "next" time is one step length further on: 1.0 + (1.0
    // - 0.5) = 1.5.
    rig.generator.generate(1.0f, 0.5f);
    const emitter_generator& g = rig.generator;
    EXPECT_EQ(g.t1, 1.0);
    EXPECT_EQ(g.t0, 0.5);
    // Speed is taken unscaled at t1, 10 x 1.0 = 10, while its randomness and the share taken from
    // motion are percentages divided by 100.
    EXPECT_DOUBLE_EQ(g.speed, 10.0);
    // The division is done in double. Dividing in float would give about 0.200000003, too far from
    // 0.2 for EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(g.speed_random, double(20.0f) / 100.0);
    EXPECT_DOUBLE_EQ(g.inertia, 1.0);
    expect_near(g.origin_t1, {100.0f, 5.0f, -1.0f}, 1e-4f);
    expect_near(g.origin_t0, {50.0f, 5.0f, -0.5f}, 1e-4f);
    // X is 100 x 1.5 = 150 and Z is -1.5, so the parameters are really evaluated at the
    // extrapolated time.
    expect_near(g.origin_next, {150.0f, 5.0f, -1.5f}, 1e-4f);
    // Only the Z size varies, and 50 x 1.0 = 50 shows that sizes are read at t1.
    expect_near(g.size, {30.0f, 40.0f, 50.0f}, 1e-4f);
    EXPECT_EQ(g.direction, kDirectionUniform);
    // Angles are entered in degrees and stored in radians, so 90 becomes pi / 2.
    EXPECT_FLOAT_EQ(g.angles.z, static_cast<float>(kPi / 2));
    EXPECT_FLOAT_EQ(g.orient_t1.x, static_cast<float>(kPi));
    // The orientation is kept for both ends of the step: 180 x 0.5 = 90 degrees here, against 180
    // degrees at t1.
    EXPECT_FLOAT_EQ(g.orient_t0.x, static_cast<float>(kPi / 2));
    // Uniform emission has no cone.
    EXPECT_EQ(g.half_cone, 0.0f);
}

TEST(GeneratorStep, OriginIsLeftToTheSamplersUnlessSampledNormally) {
    for (int sample : {kOriginX10, kOriginExact}) {
        SCOPED_TRACE(sample);
        StepRig rig;
        rig.generator.origin_sample = sample;
        // A non-zero origin parameter is needed here; otherwise the zero result below would also
        // appear if the origin had been read.
        rig.emitter.originXY = rig.pool.Point(7.0f, 8.0f);
        rig.generator.generate(1.0f, 0.5f);
        expect_near(rig.generator.origin_t1, {0, 0, 0}, 0.0f);
    }
}

TEST(GeneratorStep, HalfConeOfDirectionalEmission) {
    struct Case {
        int direction;
        float cone;
        float want;
    };
    // The cone parameter is the full opening in degrees and the stored value is half of it in
    // radians: 30 gives 15 degrees, or 0.2617994, and 90 gives pi / 4. The outwards row sets a
    // cone of 30 and still expects 0, because only the directional and bi-directional modes use
    // it.
    const Case cases[] = {
        {kDirectionDirectional, 30.0f, 0.2617994f},
        {kDirectionBiDirectional, 90.0f, static_cast<float>(kPi / 4)},
        {kDirectionDirectional, 0.0f, 0.0f},
        {kDirectionOutwards, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " / " << c.cone);
        StepRig rig;
        rig.emitter.direction = rig.pool.Popup(c.direction);
        rig.emitter.directionCone = rig.pool.Number(c.cone);
        rig.generator.generate(0.04f, 0.0f);
        EXPECT_FLOAT_EQ(rig.generator.half_cone, c.want);
    }
}

TEST(GeneratorStep, GridStepTakesTheShiftAndTheRotation) {
    StepRig rig;
    rig.generator.kind = kEmitterGrid;
    rig.emitter.gridShiftX = rig.pool.Number(3.0f);
    // The shift equals the time, so the 0.5 expected below proves a read at t1; t0 would give
    // 0.25.
    rig.emitter.gridShiftY = rig.pool.NumberOverTime([](float t) { return t; });
    rig.emitter.angleZ = rig.pool.Number(90.0f);
    rig.emitter.angleX = rig.pool.Number(90.0f);
    rig.generator.generate(0.5f, 0.25f);
    EXPECT_EQ(rig.generator.grid_shift_x, 3.0f);
    EXPECT_EQ(rig.generator.grid_shift_y, 0.5f);
    // X first, then Z: y goes to z (about X), z stays; x goes to y (about Z).
    expect_near(apply(rig.generator.transform, 1, 0, 0), {0, 1, 0}, 1e-6f);
    // The two 90-degree turns do not commute, so these images also fix the order. Turning about Z
    // first would send the x axis to y and then on to z, instead of leaving it at y.
    expect_near(apply(rig.generator.transform, 0, 1, 0), {0, 0, 1}, 1e-6f);
    // The turn about X takes z to -y, and the turn about Z then takes -y to x.
    expect_near(apply(rig.generator.transform, 0, 0, 1), {1, 0, 0}, 1e-6f);
    // Translation belongs in the last column of this matrix, and a grid step adds none.
    EXPECT_EQ(rig.generator.transform[0][3], 0.0f);
    EXPECT_EQ(rig.generator.transform[3][3], 1.0f);
}

TEST(GeneratorStep, EmitterRotationAppliesXThenYThenZ) {
    // Rotating about Y by 90 degrees takes z to x; about X by 90 degrees y to z.
    struct Case {
        render::vec3 angles;
        render::vec3 in;
        render::vec3 want;
    };
    // The angles go to emitter_rotation directly, already in radians. As a float, pi / 2 is
    // slightly off, so its cosine is not exactly zero and the comparison needs a small tolerance.
    const float q = static_cast<float>(kPi / 2);
    // The rows with two angles tell the orders apart. With X and Y set, doing Y first would leave
    // y alone and then send it to z, giving (0, 0, 1) instead of (1, 0, 0).
    const Case cases[] = {
        {{0, q, 0}, {0, 0, 1}, {1, 0, 0}},
        {{q, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, q}, {1, 0, 0}, {0, 1, 0}},
        // X, then Y: y -> z -> x.
        {{q, q, 0}, {0, 1, 0}, {1, 0, 0}},
        // Y, then Z: z -> x -> y.
        {{0, q, q}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const particles::matrix4d m = particles::emitter_rotation(c.angles);
        render::vec3 got{};
        // The vector is multiplied as a column on the right, and only the 3 x 3 part is used
        // because a rotation carries no translation.
        got.x = static_cast<float>(m.m[0][0] * c.in.x + m.m[0][1] * c.in.y + m.m[0][2] * c.in.z);
        got.y = static_cast<float>(m.m[1][0] * c.in.x + m.m[1][1] * c.in.y + m.m[1][2] * c.in.z);
        got.z = static_cast<float>(m.m[2][0] * c.in.x + m.m[2][1] * c.in.y + m.m[2][2] * c.in.z);
        expect_near(got, c.want, 1e-6f);
    }
}

TEST(GeneratorStep, LightPositionsAtTheStepsThreeTimes) {
    StepRig rig;
    rig.generator.kind = kEmitterLight;
    // The position is 10 x t along x, which gives 10 at t1, 5 at t0 and 15 at the extrapolated
    // time 1.5.
    rig.emitter.lightMatrices.push_back(
        SimParamMatrix{rig.matrix_over_time([](float t) { return host_translation(10.0 * t, 0, 0); })});
    // A light whose matrix carries a homogeneous weight of 2.
    rig.emitter.lightMatrices.push_back(
        SimParamMatrix{rig.matrix_over_time([](float t) { return host_translation(4, 8, 12.0 * t, 2.0); })});
    // A light without a matrix parameter stays at the origin.
    rig.emitter.lightMatrices.push_back(SimParamMatrix{});
    // Each position comes from the translation row divided by its weight. For the second light at
    // time 1.5 that is (4, 8, 18) / 2 = (2, 4, 9).
    rig.generator.generate(1.0f, 0.5f);
    const emitter_generator& g = rig.generator;
    // The size checks use ASSERT because the lines below index the lists. The light without a
    // matrix still takes a slot, which keeps list index and light index in step.
    ASSERT_EQ(g.light_positions_t1.size(), 3u);
    ASSERT_EQ(g.light_positions_t0.size(), 3u);
    ASSERT_EQ(g.light_positions_next.size(), 3u);
    expect_near(g.light_positions_t1[0], {10, 0, 0}, 1e-5f);
    expect_near(g.light_positions_t0[0], {5, 0, 0}, 1e-5f);
    expect_near(g.light_positions_next[0], {15, 0, 0}, 1e-5f);
    expect_near(g.light_positions_t1[1], {2, 4, 6}, 1e-5f);
    expect_near(g.light_positions_t0[1], {2, 4, 3}, 1e-5f);
    expect_near(g.light_positions_next[1], {2, 4, 9}, 1e-5f);
    expect_near(g.light_positions_t1[2], {0, 0, 0}, 0.0f);
}

TEST(GeneratorStep, TextMaskPathTransformBySourceLayerType) {
    // Output 640 x 480 at full size: k = (320, 240, 0). The emitter rotates by 90 degrees about Z;
    // a layer with masks moves by (5, 6, 7) in the host's matrix.
    struct Case {
        const char* name;
        std::int32_t object_type;
        std::int32_t layer_id;
        render::vec3 in;
        render::vec3 want;
    };
    const Case cases[] = {
        // T(-k) R: rotate (10, 0, 0) to (0, 10, 0), then move by -k.
        {"text layer", 3, 4, {10, 0, 0}, {-320, -230, 0}},
        // T(-k) L T(k) R T(-k): (330, 240) -> (10, 0) -> (0, 10) -> (320, 250) -> (325, 256, 7) -> (5, 16,
        // 7).
        {"layer with masks", 0, 4, {330, 240, 0}, {5, 16, 7}},
        // Any other source leaves the transform as it was (identity here).
        {"no source layer found", -1, 4, {330, 240, 0}, {330, 240, 0}},
        {"emitter without a layer", 3, 0, {10, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepRig rig;
        rig.generator.kind = kEmitterTextMask;
        rig.emitter.layerID = c.layer_id;
        rig.emitter.angleZ = rig.pool.Number(90.0f);
        rig.emitter.pathSpeed = rig.pool.Number(3.0f);
        // Set for every row, yet only the layer with masks shows the (5, 6, 7) move; the text
        // layer's result contains none of it.
        rig.emitter.layerMatrix = rig.matrix_over_time([](float) { return host_translation(5, 6, 7); });
        rig.generator.paths = std::make_unique<particles::Quorvale_host_path_object>(KeyInfo{}, c.layer_id);
        // Assigning the source type directly lets each row choose its transform branch.
        rig.generator.paths->object_type = c.object_type;
        rig.generator.generate(1.0f, 0.5f);
        // The coordinates run into the hundreds and pass through several float products, so the
        // tolerance is wider than in the pure rotation tests.
        expect_near(apply(rig.generator.transform, c.in.x, c.in.y, c.in.z), c.want, 1e-3f);
        // The path speed depends on the emitter having a layer, not on the type of that layer: the
        // row with type -1 still reads 3, and the row with layer 0 keeps 0.
        EXPECT_EQ(rig.generator.path_speed, c.layer_id != 0 ? 3.0f : 0.0f);
    }
}

TEST(GeneratorStep, TextMaskTransformCentreFollowsOutputSizeAndDownsampling) {
    struct Case {
        std::int32_t width, height;
        float dx, dy;
        render::vec3 want; // image of the origin: -k
    };
    // The centre is half the output size brought back to full resolution by the down-sampling
    // factor: 320 / 2 / 0.5 = 320. The last row uses different factors for x and y, so mixing up
    // the two would fail.
    const Case cases[] = {
        {640, 480, 1.0f, 1.0f, {-320, -240, 0}},
        {641, 481, 1.0f, 1.0f, {-320, -240, 0}}, // halved with truncation
        {320, 240, 0.5f, 0.5f, {-320, -240, 0}},
        {320, 480, 0.5f, 1.0f, {-320, -240, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " / " << c.dx << "," << c.dy);
        particles::matrix4d m;
        // A text layer needs no host matrix, so null is passed. With no rotation either, the last
        // column of m is just -k.
        ASSERT_TRUE(particles::text_mask_transform(3, c.width, c.height, c.dx, c.dy, {}, nullptr, m));
        EXPECT_DOUBLE_EQ(m.m[0][3], c.want.x);
        EXPECT_DOUBLE_EQ(m.m[1][3], c.want.y);
        EXPECT_DOUBLE_EQ(m.m[2][3], c.want.z);
    }
    // A layer with masks whose layer carries a rotation: the host's rows become columns.
    // Host matrix rotating x to y about Z (row form: row 0 = (0, 1, 0)).
    const double host[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    particles::matrix4d m;
    // A width and height of 0 make k zero, so both centre moves vanish and only the layer's own
    // rotation is left in m.
    ASSERT_TRUE(particles::text_mask_transform(0, 0, 0, 1.0f, 1.0f, {}, host, m));
    // With k = 0 and no emitter rotation, M is the layer's rotation: (1, 0, 0) -> (0, 1, 0).
    EXPECT_DOUBLE_EQ(m.m[0][0], 0.0);
    // The host's row 0, column 1 lands in row 1, column 0, as the change from row vectors to
    // column vectors requires.
    EXPECT_DOUBLE_EQ(m.m[1][0], 1.0);
    EXPECT_DOUBLE_EQ(m.m[0][1], -1.0);
}

TEST(GeneratorStep, SplineStepResamplesAtTheStepEnd) {
    StepRig rig;
    rig.generator.kind = kEmitterSpline;
    rig.generator.count = 12;
    // One seeded point makes the old list differ from an empty resampled list, so the final size
    // check shows that the step replaced it.
    rig.generator.spline_points = {{1, 2, 3}};
    rig.emitter.pathSpeed = rig.pool.NumberOverTime([](float t) { return 4.0f * t; });
    rig.generator.generate(0.5f, 0.25f);
    // 4 x 0.5 = 2 is the value at t1; at t0 it would be 1.
    EXPECT_EQ(rig.generator.path_speed, 2.0f);
    EXPECT_EQ(rig.generator.spline.resample_count, 12);
    EXPECT_EQ(rig.generator.spline.emitter, &rig.emitter);
    // Without lights there is no curve: the step's list follows the record's (empty) resampled points.
    EXPECT_EQ(rig.generator.spline_points.size(), rig.generator.spline.resampled.size());
}

// ---- update_generation_context ----

TEST(GeneratorStep, TextureTimeOffset) {
    struct Case {
        float sim_time, t1, fps;
        double want;
    };
    // Each time is turned into a whole frame number before subtracting. In the 24 fps row, 24.3
    // and 2.688 round to 24 and 3, a difference of 21; subtracting first would give 21.612 and
    // round to 22. A negative difference is kept, and a rate of 0 must not lead to a division.
    const Case cases[] = {
        // N(2 x 25) - N(0.52 x 25) = 50 - 13 = 37 frames.
        {2.0f, 0.52f, 25.0f, 37.0 / 25.0 + 0.0001},
        {1.0f, 1.0f, 30.0f, 0.0001},
        // The step may lie after the simulation time.
        {0.0f, 0.4f, 25.0f, -10.0 / 25.0 + 0.0001},
        // Fractions of a frame round to the nearest frame: 24.3 -> 24, 2.8 -> 3.
        {1.0125f, 0.112f, 24.0f, 21.0 / 24.0 + 0.0001},
        // No frame rate: only the small offset.
        {2.0f, 0.5f, 0.0f, 0.0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sim_time << " " << c.t1 << " " << c.fps);
        EXPECT_NEAR(step_texture_time_offset(c.sim_time, c.t1, c.fps), c.want, 1e-9);
    }
}

TEST(GeneratorStep, ContextRefreshOfSizeColourOpacityAndQuadValues) {
    struct Case {
        const char* name;
        int shape_kind;
        bool quad_values;
    };
    // Shape kind 0 is the only one here that skips the step time, texture offset and rotation
    // values; kinds 1 to 3 get all of them.
    const Case cases[] = {
        {"disc", 0, false}, {"textured quad", 1, true}, {"dark side", 2, true}, {"flat quad", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepRig rig;
        rig.context.shape_kind = c.shape_kind;
        rig.context.frame_rate = 25.0f;
        // Together with 25 fps and t1 = 0.52 this repeats the first row of the texture offset
        // test, hence the same 37 frames below.
        rig.context.sim_time = 2.0f;
        rig.particle.sizeRandom = rig.pool.Number(30.0f);
        rig.particle.size = rig.pool.NumberOverTime([](float t) { return 10.0f * t; });
        rig.particle.sizeY = rig.pool.Number(8.0f);
        rig.particle.opacity = rig.pool.Number(90.0f);
        rig.particle.opacityRandom = rig.pool.Number(10.0f);
        rig.particle.colour = rig.pool.Timed(
            [](ExternalParam& p, float t) {
                // Red carries the time of the read, which lets the test tell t0 = 0.48 from t1 =
                // 0.52.
                p.colour[0] = t;
                p.colour[1] = 0.5f;
                p.colour[2] = 0.25f;
                p.colour[3] = 1.0f;
            },
            kExternalColour);
        rig.particle.rotationX = rig.pool.Number(180.0f);
        rig.particle.rotationZ = rig.pool.Number(90.0f);
        rig.particle.rotationRandom = rig.pool.Number(50.0f);
        rig.particle.rotationSpeedY = rig.pool.Number(45.0f);
        rig.particle.rotationSpeedRandom = rig.pool.Number(20.0f);
        update_generation_context(rig.context, 0.52f, 0.48f);
        const generation_context& x = rig.context;
        EXPECT_DOUBLE_EQ(x.size_random, double(30.0f) / 100.0);
        // Size follows t1, 10 x 0.52 = 5.2, unlike the colour below.
        EXPECT_DOUBLE_EQ(x.size, double(10.0f * 0.52f));
        EXPECT_DOUBLE_EQ(x.size_y, 8.0);
        EXPECT_DOUBLE_EQ(x.opacity, double(90.0f) / 100.0);
        EXPECT_DOUBLE_EQ(x.opacity_random, double(10.0f) / 100.0);
        // The colour is read at t0, alpha first.
        EXPECT_EQ(x.colour.a, 1.0f);
        EXPECT_EQ(x.colour.r, 0.48f);
        EXPECT_EQ(x.colour.g, 0.5f);
        EXPECT_EQ(x.colour.b, 0.25f);
        if (c.quad_values) {
            EXPECT_EQ(x.step_t1, double(0.52f));
            EXPECT_NEAR(x.texture_time_offset, 37.0 / 25.0 + 0.0001, 1e-9);
            // The start rotation is converted to radians, while the rotation speed further down
            // stays at the 45 that was entered.
            EXPECT_FLOAT_EQ(x.start_rotation.x, static_cast<float>(kPi));
            EXPECT_FLOAT_EQ(x.start_rotation.z, static_cast<float>(kPi / 2));
            EXPECT_FLOAT_EQ(x.rotation_random, 0.5f);
            EXPECT_FLOAT_EQ(x.rotation_speed_random, 0.2f);
            EXPECT_EQ(x.rotation_speed.y, 45.0f);
        } else {
            // The disc row sets the same rotation parameters as the others, so zeros here mean
            // they were not copied.
            EXPECT_EQ(x.step_t1, 0.0);
            EXPECT_EQ(x.texture_time_offset, 0.0);
            EXPECT_EQ(x.start_rotation.x, 0.0f);
            EXPECT_EQ(x.rotation_speed.y, 0.0f);
        }
    }
}

TEST(GeneratorStep, LightColoursBecomeSourceColoursOnlyForALightEmitterInSourceMode) {
    struct Case {
        const char* name;
        int kind;
        int colour_mode;
        std::size_t want;
    };
    // Both conditions have to hold: a light emitter and colour mode 7. The other two rows each
    // break one of them.
    const Case cases[] = {
        {"light emitter, from source", kEmitterLight, 7, 2},
        {"light emitter, other mode", kEmitterLight, 1, 0},
        {"grid emitter, from source", kEmitterGrid, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepRig rig;
        rig.context.emitter_kind = c.kind;
        rig.context.colour_mode = c.colour_mode;
        // Three filler entries against two lights show that the list is replaced, not appended to:
        // it ends with 2 entries, or stays at 3 when left alone.
        rig.context.source_colours = {GR_ARGB{9, 9, 9, 9}, GR_ARGB{9, 9, 9, 9}, GR_ARGB{9, 9, 9, 9}};
        rig.emitter.lightColours.push_back(SimParamARGB{rig.pool.Colour(1.0f, 0.0f, 0.0f)});
        rig.emitter.lightColours.push_back(SimParamARGB{rig.pool.Timed(
            [](ExternalParam& p, float t) {
                p.colour[0] = 0.0f;
                p.colour[1] = t;
                p.colour[2] = 0.0f;
                p.colour[3] = 0.5f;
            },
            kExternalColour)});
        update_generation_context(rig.context, 0.75f, 0.5f);
        if (c.want == 0) {
            EXPECT_EQ(rig.context.source_colours.size(), 3u) << "left as it was";
            continue;
        }
        // ASSERT stops the test before the two entries are indexed.
        ASSERT_EQ(rig.context.source_colours.size(), c.want);
        EXPECT_EQ(rig.context.source_colours[0].r, 1.0f);
        EXPECT_EQ(rig.context.source_colours[0].a, 1.0f);
        // Read at t1.
        EXPECT_EQ(rig.context.source_colours[1].g, 0.75f);
        EXPECT_EQ(rig.context.source_colours[1].a, 0.5f);
    }
}

TEST(GeneratorStep, CloudAndPhysicsValuesOfTheStep) {
    struct Case {
        const char* name;
        float randomize;
        float want_randomize;
    };
    // Randomize is a percentage limited to the range 0 to 1: 40 gives 0.4, 150 gives 1 and -20
    // gives 0.
    const Case cases[] = {{"inside", 40.0f, 0.4f}, {"above one", 150.0f, 1.0f}, {"negative", -20.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepRig rig;
        SimPhysicsParamsData physics;
        rig.bundle.physics_params = &physics;
        rig.context.physics_on = 1;
        rig.context.shape = kShapeCloud;
        // Both transient values start non-zero so that the reset to 0 at the refresh can be seen.
        rig.context.physics.transient_a = 5.0f;
        rig.context.physics.transient_b = 6.0f;
        rig.particle.cloudSizeX = rig.pool.Number(120.0f);
        rig.particle.cloudSizeY = rig.pool.Number(60.0f);
        physics.friction = rig.pool.Number(50.0f);
        physics.massFactor = rig.pool.Number(200.0f);
        physics.bounce = rig.pool.Number(25.0f);
        physics.damping = rig.pool.Number(10.0f);
        physics.dampingOfForces = rig.pool.Number(5.0f);
        physics.randomize = rig.pool.Number(c.randomize);
        physics.physicsType = rig.pool.Popup(2);
        physics.group = rig.pool.Popup(3);
        physics.axis = rig.pool.Popup(4);
        physics.sleepUntilHit = rig.pool.Checkbox(true);
        physics.simulatedObjectType = rig.pool.Popup(2);
        update_generation_context(rig.context, 1.0f, 0.96f);
        const generation_physics& p = rig.context.physics;
        EXPECT_FLOAT_EQ(rig.context.cloud_aspect, 1.2f);
        // The cloud's Y size feeds the density, 60 / 100 = 0.6, while its X size feeds the aspect,
        // 120 / 100 = 1.2.
        EXPECT_FLOAT_EQ(rig.context.cloud_density, 0.6f);
        EXPECT_FLOAT_EQ(p.friction, 0.5f);
        // The mass factor is a percentage too but is not capped at 1: 200 becomes 2.
        EXPECT_FLOAT_EQ(p.mass_factor, 2.0f);
        EXPECT_FLOAT_EQ(p.bounce, 0.25f);
        EXPECT_FLOAT_EQ(p.damping, 0.1f);
        EXPECT_FLOAT_EQ(p.damp_forces, 0.05f);
        EXPECT_FLOAT_EQ(p.randomize, c.want_randomize);
        EXPECT_EQ(p.type, 2);
        EXPECT_EQ(p.group, 3);
        EXPECT_EQ(p.axis, 4);
        EXPECT_EQ(p.sleep_until_hit, 1);
        // The object type is stored one below its popup entry, 2 becoming 1, whereas type, group
        // and axis keep the popup's number.
        EXPECT_EQ(p.object_type, 1);
        EXPECT_EQ(p.transient_a, 0.0f);
        EXPECT_EQ(p.transient_b, 0.0f);
    }
    // Physics off: the physics values stay as they were.
    StepRig rig;
    SimPhysicsParamsData physics;
    physics.friction = rig.pool.Number(50.0f);
    // The record is attached but physics_on is not set, so a friction of 50 must not turn into
    // 0.5.
    rig.bundle.physics_params = &physics;
    update_generation_context(rig.context, 1.0f, 0.96f);
    EXPECT_EQ(rig.context.physics.friction, 0.0f);
}

TEST(GeneratorStep, LayerEmitterWithoutAHostFetchesNoFrame) {
    for (int layer_id : {0, 3}) {
        SCOPED_TRACE(layer_id);
        StepRig rig;
        rig.context.emitter_kind = kEmitterLayer;
        rig.emitter.layerID = layer_id;
        rig.emitter.layerUse = rig.pool.Popup(3);
        rig.emitter.layerTime = rig.pool.Popup(2);
        update_generation_context(rig.context, 1.0f, 0.96f);
        // The texture use is read only for an emitter with a layer.
        EXPECT_EQ(rig.context.layer_use, layer_id != 0 ? 3 : 0);
        EXPECT_EQ(rig.context.layer_frame_present, 0);
        // Releasing when no frame was fetched has to be harmless and leave the flag at 0.
        release_emitter_layer_frame(rig.context);
        EXPECT_EQ(rig.context.layer_frame_present, 0);
    }
}

// ---- Exit guard ----

// Records the begin_step calls of every manipulator, in order, into a shared log.
class logging_manipulator : public particles::manipulator {
public:
    logging_manipulator(std::vector<std::string>& log_, std::string name_)
        : log(log_), name(std::move(name_)) {}
    void begin_step() override { log.push_back(name); }
    void apply(particle_info&) override {}

    // Held by reference so that several manipulators share one log; the log must outlive them all.
    std::vector<std::string>& log;
    std::string name;
};

TEST(GeneratorStep, ExitGuardReleasesEveryManipulatorOnEveryWayOut) {
    // Declared before the lists, so it is still alive when their manipulators are destroyed.
    std::vector<std::string> log;
    particles::manipulator_list first{std::make_shared<logging_manipulator>(log, "A1"),
                                      std::make_shared<logging_manipulator>(log, "A2")};
    particles::manipulator_list second{std::make_shared<logging_manipulator>(log, "B1")};
    generation_context context;

    {
        SCOPED_TRACE("normal end: the step's release, then the guard's");
        log.clear();
        {
            sub_step_exit_guard guard(context, first, second);
            // An explicit release does not disarm the guard. Leaving the scope releases everything
            // again, which is why the log holds the same three names twice after the block.
            guard.release();
            EXPECT_EQ(log, (std::vector<std::string>{"A1", "A2", "B1"}));
        }
        EXPECT_EQ(log, (std::vector<std::string>{"A1", "A2", "B1", "A1", "A2", "B1"}));
    }
    {
        SCOPED_TRACE("left by an exception");
        log.clear();
        // Stack unwinding destroys the guard before the exception reaches EXPECT_THROW, so its
        // release has already been logged by the time the check below runs.
        EXPECT_THROW(
            {
                sub_step_exit_guard guard(context, first, second);
                throw std::runtime_error("step failed");
            },
            std::runtime_error);
        // The first list is released before the second, each in its own order, and only once
        // because no explicit release took place.
        EXPECT_EQ(log, (std::vector<std::string>{"A1", "A2", "B1"}));
    }
}

// A manipulator whose release fails.
class failing_manipulator : public particles::manipulator {
public:
    explicit failing_manipulator(int& calls_) : calls(calls_) {}
    void begin_step() override {
        // Counted before the throw, so failed attempts are included.
        ++calls;
        throw std::runtime_error("release failed");
    }
    void apply(particle_info&) override {}
    int& calls;
};

TEST(GeneratorStep, ExitGuardReleasesTheRestWhenOneReleaseFails) {
    std::vector<std::string> log;
    int failures = 0;
    particles::manipulator_list first{std::make_shared<failing_manipulator>(failures)};
    particles::manipulator_list second{std::make_shared<logging_manipulator>(log, "B1")};
    generation_context context;
    {
        sub_step_exit_guard guard(context, first, second);
        // An explicit release lets the manipulator's exception through to the caller.
        EXPECT_THROW(guard.release(), std::runtime_error);
    }
    // One failure comes from the explicit call and one from the guard's destructor. The destructor
    // has to keep that second exception to itself, since one escaping a destructor would normally
    // end the program.
    EXPECT_EQ(failures, 2);
    // The explicit release stopped at the failure; the guard's own release reached the rest.
    EXPECT_EQ(log, std::vector<std::string>{"B1"});
}

} // namespace
