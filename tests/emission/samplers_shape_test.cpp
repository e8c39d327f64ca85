// The emission shape samplers of the simple kinds (point, box, sphere, layer, grid, light, ring,
// spline, layer path), the emitter rotation and transform, and the dispatcher's auxiliary rule.
// Expected values come from hand arithmetic or from the short reference draw below, never from the
// samplers themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "tests/emission/reference_stream.h"
#include "tests/support/sim_params.h"

namespace {

using render::vec3;

// Sets nothing but the random state, so a test can compare that state afterwards with the
// reference stream and so learn how many draws the sampler made.
particle_info seeded(std::uint32_t state) {
    particle_info p;
    p.random_state = state;
    return p;
}

// Compares per component with an absolute tolerance, so far-off points need a wider one. A
// tolerance of 0 asks for exact equality.
void expect_near(const vec3& actual, const vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float length(const vec3& v) {
    return std::sqrt(render::dot(v, v));
}

constexpr float kPi = 3.14159265f;

// A generator over an emitter record, with the parameters in a pool.
struct ShapeSamplers : ::testing::Test {
    // Declared before the record and the generator, so it is destroyed after both. The record
    // keeps raw pointers to the parameters the pool hands out.
    test_support::SimParamPool pool;
    SimEmitterData record;
    emitter_generator generator;
    // Stays empty. sample() passes it together with source index 0, so tests that need parent
    // particles call sample_emitter_shape directly.
    std::vector<particle_info> no_sources;

    // The generator holds a pointer to the record, not a copy, so a test can change the record
    // between two samples and the next sample sees the change.
    ShapeSamplers() { generator.emitter = &record; }

    // The defaults describe a first birth: list index 0, repetition 0 and no motion. The index
    // picks grid cells, lights and spline points, the repetition picks the place on a ring, and
    // the motion gives the ring its axis.
    vec3 sample(particle_info& p, std::int32_t index = 0, std::int32_t repetition = 0, vec3 motion = {}) {
        return sample_emitter_shape(generator, p, index, no_sources, 0, repetition, motion);
    }

    // A layer matrix parameter (row-vector form, 16 doubles) that `at` fills for the time.
    ExternalParam* matrix_param(std::function<void(double*, float)> at) {
        // The lambda takes `at` by value because the parameter runs it later, when a sampler reads
        // the matrix, after this function's argument is gone.
        return pool.Timed([at](ExternalParam& p, float t) { at(p.matrix, t); }, kExternalMatrix);
    }
};

// ---- Emitter rotation and transform ----

TEST(EmitterRotation, TurnsColumnVectorsZAfterYAfterX) {
    const float q = 90.0f * kDegreesToRadians;
    struct row {
        vec3 angles;
        vec3 v;
        vec3 expected;
    };
    // The rows with two angles pin down the order. With {q, 0, q}, y goes to z under X and Z
    // leaves it there. Turning about Z first would send y to -x, which X keeps, giving (-1, 0, 0)
    // instead of (0, 0, 1).
    const row rows[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{0, 0, q}, {1, 0, 0}, {0, 1, 0}},  // about Z: x to y
        {{0, q, 0}, {1, 0, 0}, {0, 0, -1}}, // about Y: x to -z
        {{0, q, 0}, {0, 0, 1}, {1, 0, 0}},  // about Y: z to x
        {{q, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // about X: y to z
        // X first, then Z: y goes to z by X and stays there under Z.
        {{q, 0, q}, {0, 1, 0}, {0, 0, 1}},
        // X first, then Z: x is kept by X and goes to y by Z.
        {{q, 0, q}, {1, 0, 0}, {0, 1, 0}},
        // Y first, then Z: z goes to x, then to y.
        {{0, q, q}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const row& r : rows)
        expect_near(rotate_emitter(r.angles, r.v), r.expected, 1e-6f);
}

TEST(EmitterTransform, AppliesTheRowMajorMatrixToColumnVectorsAndDividesByW) {
    emitter_generator g;
    // A fresh generator must carry the identity transform. The zero tolerance means that not even
    // a rounding error is accepted here.
    expect_near(apply_emitter_transform(g, {1, 2, 3}), {1, 2, 3}, 0.0f);
    // Rotation about Z by 90 degrees with a translation in the last column.
    const float m[4][4] = {{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1}};
    // Copies the 16 floats in row order, so m[r][c] lands in transform[r][c] and the translation
    // sits in transform[0..2][3].
    std::copy(&m[0][0], &m[0][0] + 16, &g.transform[0][0]);
    // Each row is multiplied with (1, 2, 3, 1): x = -2 + 10 = 8, y = 1 + 20 = 21, z = 3 + 30 = 33.
    expect_near(apply_emitter_transform(g, {1, 2, 3}), {8, 21, 33}, 1e-6f);
    // The bottom row now yields w = 2, so each component of the previous result is halved.
    g.transform[3][3] = 2.0f;
    expect_near(apply_emitter_transform(g, {1, 2, 3}), {4, 10.5f, 16.5f}, 1e-6f);
}

// ---- Point, box and sphere ----

TEST_F(ShapeSamplers, PointEmitterStaysOnTheOriginWithoutDrawing) {
    generator.kind = kEmitterPoint;
    // A size that is not zero shows that the point emitter ignores it; the index 3 passed below
    // must have no effect either.
    generator.size = {10, 20, 30};
    for (std::uint32_t seed : {1u, 12345u, 2147483646u}) {
        particle_info p = seeded(seed);
        EXPECT_EQ(sample(p, 3), (vec3{0, 0, 0}));
        EXPECT_EQ(p.random_state, seed);
    }
}

TEST_F(ShapeSamplers, BoxFillsPlusMinusSizeTurnedByTheEmitterAngles) {
    generator.kind = kEmitterBox;
    generator.size = {10, 20, 30};
    // Golden values: three signed draws scale the size.
    for (std::uint32_t seed : {1u, 777u, 99991u}) {
        reference_stream ref{seed};
        // Declarators in one declaration are evaluated from left to right, so a, b and c take the
        // draws in x, y, z order. As arguments of a single call their order would be unspecified.
        const float a = ref.s(), b = ref.s(), c = ref.s();
        particle_info p = seeded(seed);
        expect_near(sample(p), {a * 10, b * 20, c * 30});
        EXPECT_EQ(p.random_state, ref.state);

        // A quarter turn about Z maps (x, y) to (-y, x). The size is applied before the turn, so
        // the y extent of 20 ends up on the x axis.
        generator.angles = {0, 0, 90.0f * kDegreesToRadians};
        particle_info turned = seeded(seed);
        expect_near(sample(turned), {-b * 20, a * 10, c * 30});
        // Clears the turn, so that the next seed and the bounds check below see an unturned box.
        generator.angles = {};
    }
    // Every particle within the box, and the box reached on every side.
    vec3 lo{0, 0, 0}, hi{0, 0, 0};
    // Takes one particle from each of 2000 seeds, so the spread comes from the first three draws
    // of many streams and not from one long stream.
    for (std::uint32_t seed = 1; seed < 2001; ++seed) {
        particle_info p = seeded(seed * 7919u);
        const vec3 o = sample(p);
        ASSERT_LE(std::fabs(o.x), 10.0f);
        ASSERT_LE(std::fabs(o.y), 20.0f);
        ASSERT_LE(std::fabs(o.z), 30.0f);
        lo = {std::min(lo.x, o.x), std::min(lo.y, o.y), std::min(lo.z, o.z)};
        hi = {std::max(hi.x, o.x), std::max(hi.y, o.y), std::max(hi.z, o.z)};
    }
    // The outermost samples must pass 90 % of the half size, 9 of 10 in x and 27 of 30 in z. A box
    // that used the size as its full width would stop at 5 and 15 and fail here.
    EXPECT_LT(lo.x, -9.0f);
    EXPECT_GT(hi.x, 9.0f);
    EXPECT_LT(lo.z, -27.0f);
    EXPECT_GT(hi.z, 27.0f);
}

TEST_F(ShapeSamplers, SphereLiesOnTheEllipsoidSurfaceAndIgnoresTheAngles) {
    generator.kind = kEmitterSphere;
    generator.size = {10, 20, 40};
    // Golden value: triples are drawn again until they fall inside the unit ball.
    for (std::uint32_t seed : {1u, 4242u, 31337u}) {
        reference_stream ref{seed};
        float a, b, c;
        // The reference has to reject the same triples as the sampler. One rejected triple more or
        // less would shift the stream by three draws, which the state comparison below detects.
        do {
            a = ref.s();
            b = ref.s();
            c = ref.s();
        } while (a * a + b * b + c * c > 1.0f);
        const float r = std::sqrt(a * a + b * b + c * c);
        particle_info p = seeded(seed);
        // The accepted triple is first brought to length 1 and then scaled per axis, so the point
        // lies on the surface of the ellipsoid and not inside it.
        expect_near(sample(p), {a / r * 10, b / r * 20, c / r * 40});
        EXPECT_EQ(p.random_state, ref.state);
    }
    for (std::uint32_t seed = 1; seed < 500; ++seed) {
        generator.angles = {};
        particle_info p = seeded(seed * 104729u);
        const vec3 o = sample(p);
        // Dividing by the size turns the ellipsoid back into the unit sphere, where one length
        // check covers all three axes.
        const vec3 unit{o.x / 10, o.y / 20, o.z / 40};
        ASSERT_NEAR(length(unit), 1.0f, 1e-5f);
        generator.angles = {0.3f, 1.1f, -2.0f};
        particle_info q = seeded(seed * 104729u);
        // The same seed must give exactly the same point with the angles set, so no tolerance is
        // used.
        ASSERT_EQ(sample(q), o);
    }
}

// ---- Layer ----

TEST_F(ShapeSamplers, LayerPointGoesThroughTheLayerMatrixInRowVectorForm) {
    generator.kind = kEmitterLayer;
    generator.size = {0, 0, 8};
    // The layer matrix has to be read at this time; read_at below records the time the sampler
    // really asked for.
    generator.t1 = 0.5;
    record.layerSourceWidth = 100;
    record.layerSourceHeight = 50;
    // Starts at a time the test never uses, so a matrix that was not read would show. The lambda
    // refers to this local, so the parameter may be evaluated only while the test body runs.
    float read_at = -1.0f;
    // Swaps x and y and carries its translation in the last row.
    record.layerMatrix = matrix_param([&read_at](double* m, float t) {
        read_at = t;
        const double values[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1000, 2000, 3000, 1};
        std::copy(values, values + 16, m);
    });

    // The record has no layer ID yet. The sampler must leave before its first draw, although the
    // size and a matrix are already in place.
    particle_info none = seeded(5);
    EXPECT_EQ(sample(none), (vec3{0, 0, 0})) << "without a layer";
    EXPECT_EQ(none.random_state, 5u);

    record.layerID = 7;
    reference_stream ref{5};
    // The draws come in the order x fraction, y fraction, signed depth.
    const float u = ref.h(), v = ref.h(), c = ref.s();
    particle_info p = seeded(5);
    // The layer point is (u x 100, v x 50, c x 4), since the depth spans plus or minus half of
    // size z. The matrix then swaps x and y before it adds its last row, so the height ends up in
    // x and the width in y.
    expect_near(sample(p), {v * 50 + 1000, u * 100 + 2000, c * 8 * 0.5f + 3000}, 1e-3f);
    EXPECT_FLOAT_EQ(read_at, 0.5f);
    // The phase keeps the raw fractions, before the scaling by the source size and before the
    // matrix.
    EXPECT_FLOAT_EQ(p.phase.x, u);
    EXPECT_FLOAT_EQ(p.phase.y, v);
}

// ---- Grid ----

TEST_F(ShapeSamplers, GridShiftsOddRowsInXAndOddLayersInY) {
    generator.kind = kEmitterGrid;
    generator.grid_type = 1;
    generator.emitting = kEmittingSequence;
    generator.size = {30, 30, 10};
    generator.grid_shift_x = 5;
    generator.grid_shift_y = 7;
    struct row {
        float gz;
        std::int32_t k;
        vec3 expected;
    };
    // Cells 10 wide: x = (c + 0.5) x 10 - 15 (+5 on row 1), y = (g + 0.5) x 10 - 15 (+7 on layer 1).
    const row rows[] = {
        {1, 0, {-10, -10, 0}},
        {1, 1, {0, -10, 0}},
        {1, 2, {10, -10, 0}},
        {1, 3, {-5, 0, 0}},
        {1, 4, {5, 0, 0}},
        {1, 5, {15, 0, 0}},
        {1, 6, {-10, 10, 0}},
        {1, 7, {0, 10, 0}},
        {1, 8, {10, 10, 0}},
        // Two layers 5 deep: z = (f + 0.5) x 5 - 5; layer 1 is shifted in y, its row 1 also in x.
        {2, 0, {-10, -10, -2.5f}},
        {2, 9, {-10, -3, 2.5f}},
        {2, 13, {5, 7, 2.5f}},
    };
    // The index runs through columns first, then rows, then layers. For k = 13 in a 3 x 3 x 2
    // grid: 13 - 9 = 4 is row 1, column 1 of layer 1, so x = 15 - 15 + 5 = 5, y = 15 - 15 + 7 = 7
    // and z = 7.5 - 5 = 2.5.
    for (const row& r : rows) {
        generator.grid_x = 3;
        generator.grid_y = 3;
        generator.grid_z = r.gz;
        particle_info p = seeded(11);
        expect_near(sample(p, r.k), r.expected, 1e-5f);
        EXPECT_EQ(p.random_state, 11u) << "an indexed grid point draws nothing";
    }
}

TEST_F(ShapeSamplers, GridPointsGoThroughTheEmitterTransformAndRandomizeDrawsTheIndex) {
    generator.kind = kEmitterGrid;
    generator.grid_type = 1;
    generator.grid_x = 3;
    generator.grid_y = 3;
    generator.grid_z = 1;
    generator.count = 9;
    generator.size = {30, 30, 10};
    // Moves the grid by 100 in x, because the translation stands in the last column.
    generator.transform[0][3] = 100.0f;
    generator.emitting = kEmittingOnce;
    particle_info once = seeded(3);
    // Cell 4 is the middle of the 3 x 3 grid and lies on the origin, so what remains is the
    // translation alone.
    expect_near(sample(once, 4), {100, 0, 0}, 1e-5f);

    generator.emitting = kEmittingRandomize;
    for (std::uint32_t seed : {3u, 17u, 65537u, 1000003u}) {
        reference_stream ref{seed};
        // A draw in [0, 1) times the count of 9, cut to an integer, gives a cell from 0 to 8.
        const auto k = static_cast<std::int32_t>(ref.h() * 9.0f);
        particle_info expected_p = seeded(1);
        // The expected point comes from the sequence mode, which the test above checks against
        // hand arithmetic. The mode is switched back before the randomized sample is taken.
        generator.emitting = kEmittingSequence;
        const vec3 expected = sample(expected_p, k);
        generator.emitting = kEmittingRandomize;
        particle_info p = seeded(seed);
        // Passes index 0 whatever cell was drawn, so a sampler that still used the passed index
        // would miss the expected point whenever k is not 0.
        EXPECT_EQ(sample(p, 0), expected) << "seed " << seed;
        EXPECT_EQ(p.random_state, ref.state);
    }
}

TEST_F(ShapeSamplers, GridWithoutCellsPlacesNothing) {
    generator.kind = kEmitterGrid;
    generator.grid_type = 1;
    generator.size = {30, 30, 10};
    // One axis without cells is enough to empty the grid, and 0.5 counts as no cell. Index 2 must
    // not lead to a division by one of these counts.
    const vec3 grids[] = {{0, 3, 1}, {3, 0, 1}, {3, 3, 0}, {0.5f, 0.5f, 1}};
    for (const vec3& grid : grids) {
        generator.grid_x = grid.x;
        generator.grid_y = grid.y;
        generator.grid_z = grid.z;
        particle_info p = seeded(9);
        EXPECT_EQ(sample(p, 2), (vec3{0, 0, 0}));
    }
}

TEST_F(ShapeSamplers, SphereGridScalesItsPointsAndSetsTheOutwardNormal) {
    generator.kind = kEmitterGrid;
    generator.grid_type = 2;
    generator.emitting = kEmittingSequence;
    generator.sphere_grid = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    generator.count = 4;
    generator.size = {2, 3, 4};
    generator.transform[2][3] = 1.0f; // moves up in z
    struct row {
        std::int32_t k;
        vec3 point;
        vec3 normal;
    };
    // The unit point is scaled by the size and then transformed: (0, -1, 0) becomes (0, -3, 0) and
    // then (0, -3, 1). The normal is the direction from the origin to that final point, so the
    // translation tilts it: length sqrt(10), y part -3 / sqrt(10).
    const row rows[] = {
        {0, {0, -3, 1}, {0, -3 / std::sqrt(10.0f), 1 / std::sqrt(10.0f)}},
        {1, {2, 0, 1}, {2 / std::sqrt(5.0f), 0, 1 / std::sqrt(5.0f)}},
        {2, {0, 0, 5}, {0, 0, 1}},
    };
    for (const row& r : rows) {
        particle_info p = seeded(2);
        expect_near(sample(p, r.k), r.point, 1e-6f);
        expect_near(p.normal, r.normal, 1e-6f);
    }
    // Index 4 is one past the last of the four points. The result is the plain origin, without the
    // translation by 1 in z, and the normal stays zero.
    particle_info outside = seeded(2);
    EXPECT_EQ(sample(outside, 4), (vec3{0, 0, 0}));
    EXPECT_EQ(outside.normal, (vec3{0, 0, 0}));
}

// ---- Light ----

TEST_F(ShapeSamplers, LightEmitterPicksFromTheSelectedLights) {
    generator.kind = kEmitterLight;
    record.lightMatrices.resize(4);
    // The list holds light numbers, while the bits are looked up by light number: position 1 means
    // light 2, whose bit is bits[2].
    generator.light_indices = {0, 2, 3};
    generator.selected_lights.bits = {1, 0, 1, 1};
    generator.emitting = kEmittingRandomize;
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        reference_stream ref{seed * 48271u};
        const auto position = static_cast<std::int32_t>(ref.h() * 3.0f);
        particle_info p = seeded(seed * 48271u);
        // 9 is no valid light here, so a source index that the sampler failed to write would be
        // noticed.
        p.source_index = 9;
        // The sampler adds no offset of its own; its result is the light number left in
        // source_index.
        EXPECT_EQ(sample(p), (vec3{0, 0, 0}));
        EXPECT_EQ(p.source_index, generator.light_indices[static_cast<std::size_t>(position)])
            << "seed " << seed;
        EXPECT_EQ(p.random_state, ref.state) << "one draw";
    }

    // Other emitting types take the list position the birth passes, and still draw once.
    generator.emitting = kEmittingSequence;
    struct row {
        std::int32_t index;
        std::int32_t source;
    };
    // Positions 0 to 2 give lights 0, 2 and 3. The positions 3 and -1 lie outside the list and
    // fall back to light 0.
    for (const row& r : {row{0, 0}, row{1, 2}, row{2, 3}, row{3, 0}, row{-1, 0}}) {
        particle_info p = seeded(77);
        p.source_index = 9;
        sample(p, r.index);
        EXPECT_EQ(p.source_index, r.source) << "index " << r.index;
        EXPECT_NE(p.random_state, 77u);
    }

    // A listed light whose bit is clear is not taken.
    generator.selected_lights.bits = {1, 0, 0, 1};
    particle_info cleared = seeded(77);
    cleared.source_index = 9;
    sample(cleared, 1);
    EXPECT_EQ(cleared.source_index, 0);

    // Without lights in the composition the sampler does nothing at all.
    record.lightMatrices.clear();
    particle_info none = seeded(77);
    none.source_index = 9;
    sample(none, 1);
    EXPECT_EQ(none.source_index, 9);
    EXPECT_EQ(none.random_state, 77u);
}

// ---- Ring ----

TEST_F(ShapeSamplers, RingOfFourWithoutMotionLiesInTheXYPlane) {
    generator.kind = kEmitterRing;
    generator.size = {5, 0, 0};
    record.ringCount = pool.Number(4);
    // Axis -Z: the ring is turned half round Y, so its first point lies on -X.
    const vec3 expected[] = {{-5, 0, 0}, {0, 5, 0}, {5, 0, 0}, {0, -5, 0}};
    const float phases[] = {0.0f, 0.25f, 0.5f, 0.75f};
    // The repetition k picks the place on the ring: phase k / 4, and a point that starts on -X and
    // passes +Y at k = 1.
    for (std::int32_t k = 0; k < 4; ++k) {
        particle_info p = seeded(8);
        const vec3 o = sample(p, 0, k, {});
        expect_near(o, expected[k], 1e-5f);
        EXPECT_FLOAT_EQ(p.phase.x, phases[k]);
        // The points are 5 away from the centre, so a factor of 0.2 turns each into the outward
        // unit normal.
        expect_near(p.normal, expected[k] * 0.2f, 1e-5f);
        EXPECT_EQ(p.random_state, 8u);
    }
}

TEST_F(ShapeSamplers, RingIsPerpendicularToItsAxis) {
    generator.kind = kEmitterRing;
    generator.size = {3, 0, 0};
    record.ringCount = pool.Number(6);
    struct row {
        vec3 motion;
        vec3 first_change;
        vec3 axis;
        vec3 first_point;
    };
    // The axis is the unit direction of the motion. An empty first_point marks a row where only
    // the perpendicular plane and the radius are checked.
    const row rows[] = {
        {{0, 0, 2}, {}, {0, 0, 1}, {3, 0, 0}},
        {{4, 0, 0}, {}, {1, 0, 0}, {0, 0, -3}},
        // Motion below 1e-3 falls back to the origin's first change.
        {{0, 0, 1e-4f}, {0, 2, 0}, {0, 1, 0}, {3, 0, 0}},
        {{1, 2, 3}, {}, {1 / std::sqrt(14.0f), 2 / std::sqrt(14.0f), 3 / std::sqrt(14.0f)}, {}},
    };
    for (const row& r : rows) {
        // Set for each row, so that the fallback direction of one row does not reach the next.
        generator.origin_first_change = r.first_change;
        for (std::int32_t k = 0; k < 6; ++k) {
            particle_info p = seeded(1);
            const vec3 o = sample(p, 0, k, r.motion);
            EXPECT_NEAR(render::dot(o, r.axis), 0.0f, 1e-5f);
            EXPECT_NEAR(length(o), 3.0f, 1e-5f);
            if (k == 0 && length(r.first_point) > 0.0f)
                expect_near(o, r.first_point, 1e-5f);
        }
    }
}

TEST_F(ShapeSamplers, RingWithoutParticlesPlacesNothing) {
    generator.kind = kEmitterRing;
    generator.size = {3, 0, 0};
    // 0.5 is cut to zero particles and a negative count is treated the same way. The motion gives
    // a valid axis, so the count alone is what stops the ring.
    for (float count : {0.0f, -2.0f, 0.5f}) {
        record.ringCount = pool.Number(count);
        particle_info p = seeded(1);
        EXPECT_EQ(sample(p, 0, 0, {0, 0, 1}), (vec3{0, 0, 0}));
        EXPECT_FLOAT_EQ(p.phase.x, -1.0f);
    }
}

// ---- Auxiliary emitters ----

TEST_F(ShapeSamplers, AuxiliaryEmitterStartsOnItsParentParticle) {
    record.auxiliary = 1;
    std::vector<particle_info> parents(2);
    parents[1].position = {1, 2, 3};
    // Position minus previous position gives the direction (0, 0, 2), which the ring below uses as
    // its axis.
    parents[1].previous_position = {1, 2, 1}; // moving along +Z
    generator.size = {4, 4, 4};

    for (std::int32_t kind : {kEmitterPoint, kEmitterBox, kEmitterSphere, kEmitterGrid}) {
        generator.kind = kind;
        particle_info p = seeded(21);
        // Source indices count from 1, so 2 means parents[1]. The size of 4 would move a box or
        // sphere sample off the parent if the shape were still applied.
        EXPECT_EQ(sample_emitter_shape(generator, p, 0, parents, 2, 0, {}), (vec3{1, 2, 3}));
        EXPECT_EQ(p.random_state, 21u) << "no shape is sampled";
    }

    // A ring round the parent's motion, centred on the parent.
    generator.kind = kEmitterRing;
    record.ringCount = pool.Number(4);
    particle_info ring = seeded(21);
    // Repetition 1 of 4 about +Z is a quarter turn from +X: (0, 4, 0) added to the parent's (1, 2,
    // 3) gives (1, 6, 3). The motion (9, 9, 9) must be ignored in favour of the parent's own.
    expect_near(sample_emitter_shape(generator, ring, 0, parents, 2, 1, {9, 9, 9}), {1, 6, 3}, 1e-5f);
    EXPECT_FLOAT_EQ(ring.phase.x, 0.25f);

    // A source index outside the list places nothing.
    generator.kind = kEmitterBox;
    // With two parents the valid source indices are 1 and 2, so 0 means no parent and 3 is one
    // past the end.
    for (std::int32_t source : {0, 3, -1}) {
        particle_info p = seeded(21);
        EXPECT_EQ(sample_emitter_shape(generator, p, 0, parents, source, 0, {}), (vec3{0, 0, 0}));
    }
}

// ---- Spline ----

struct SplineSampler : ShapeSamplers {
    // Kept in the fixture because the generator stores only a pointer to it, which must stay valid
    // while samples are taken.
    cached_curve move_curve;

    SplineSampler() {
        generator.kind = kEmitterSpline;
        generator.emitting = kEmittingDefault;
        // Point i lies at x = i on both splines, so the x of a result tells which point was
        // chosen. The target spline differs only by y = 100.
        for (int i = 0; i < 10; ++i) {
            generator.spline_points.push_back({static_cast<float>(i), 0, 0});
            generator.spline_points_target.push_back({static_cast<float>(i), 100, 0});
        }
    }

    std::int32_t point_of(const vec3& offset) { return static_cast<std::int32_t>(std::lround(offset.x)); }
};

TEST_F(SplineSampler, PathOffsetAndSpeedWrapToAPointOfTheSpline) {
    struct row {
        const char* name;
        float offset;
        float speed;
        double age;
        std::int32_t index;
        std::int32_t point;
    };
    // Speed and offset each apply as int(point + share x 10) + 1, and the sum then wraps over the
    // ten points. Without either, the index is used as it is and clamped: 25 gives 9, not 5. The
    // wrap must also hold for negative sums, where the C++ % operator alone would turn -29 into -9
    // instead of 1.
    const row rows[] = {
        {"no offset", 0.0f, 0.0f, 0.0, 0, 0},
        {"no offset, index 4", 0.0f, 0.0f, 0.0, 4, 4},
        {"index past the end", 0.0f, 0.0f, 0.0, 25, 9},
        {"offset 0.5: int(0 + 5) + 1", 0.5f, 0.0f, 0.0, 0, 6},
        {"offset 50: int(0 + 500) + 1 = 501", 50.0f, 0.0f, 0.0, 0, 1},
        {"offset 0.5, index 7: 13 wraps to 3", 0.5f, 0.0f, 0.0, 7, 3},
        // Negative sums wrap to a point of the spline: int(-2.5) + 1 = -1 is point 9.
        {"offset -0.25", -0.25f, 0.0f, 0.0, 0, 9},
        {"offset -3.05: int(-30.5) + 1 = -29", -3.05f, 0.0f, 0.0, 0, 1},
        // Speed 100 for 0.35 s: int(0 + 1 x 0.35 x 10) + 1 = 4.
        {"speed forward", 0.0f, 100.0f, 0.35, 0, 4},
        // Speed -100: int(-3.5) + 1 = -2, point 8.
        {"speed backward", 0.0f, -100.0f, 0.35, 0, 8},
        // Speed first (index 4), then the offset: int(4 + 5) + 1 = 10, point 0.
        {"speed then offset", 0.5f, 100.0f, 0.35, 0, 0},
    };
    for (const row& r : rows) {
        generator.path_offset = r.offset;
        generator.path_speed = r.speed;
        particle_info p = seeded(13);
        p.age = r.age;
        // With a life of 1 the age and the life phase are the same number, so the arithmetic in
        // the rows can use the age directly.
        p.life = 1.0;
        const vec3 o = sample(p, r.index);
        EXPECT_EQ(point_of(o), r.point) << r.name;
        EXPECT_FLOAT_EQ(p.phase.x, static_cast<float>(r.point) / 10.0f) << r.name;
        EXPECT_EQ(p.discard, 0) << r.name;
    }
}

TEST_F(SplineSampler, SpeedRandomnessSlowsTheAdvanceByTheUnitDraw) {
    generator.path_speed = 100.0f;
    generator.path_speed_random = 1.0f;
    reference_stream ref{13};
    const float d = ref.u();
    particle_info p = seeded(13);
    p.age = 0.5;
    p.life = 1.0;
    // The randomness reduces the advance by the drawn share. For d = 0.25 it is int(0.5 x 0.75 x
    // 10) + 1 = int(3.75) + 1 = 4.
    const auto expected = static_cast<std::int32_t>(0.5 * (1.0f - d) * 10.0) + 1;
    EXPECT_EQ(point_of(sample(p, 0)), expected % 10);
    EXPECT_EQ(p.random_state, ref.state) << "one unit draw";
}

TEST_F(SplineSampler, RandomizeDrawsThePointBeforeTheUnitDraw) {
    generator.emitting = kEmittingRandomize;
    for (std::uint32_t seed : {1u, 500u, 123457u}) {
        reference_stream ref{seed};
        const auto b = static_cast<std::int32_t>(ref.h() * 10.0f);
        // The value is not needed, since the speed is zero, but the sampler makes this draw anyway
        // and the reference state has to keep step.
        ref.u();
        particle_info p = seeded(seed);
        EXPECT_EQ(point_of(sample(p, 3)), b);
        EXPECT_EQ(p.random_state, ref.state);
    }
}

TEST_F(SplineSampler, TrimsDiscardTheEndsButKeepSampling) {
    struct row {
        float far;
        float start;
        std::int32_t index;
        bool discarded;
    };
    // Far trim 0.2 of 10 points: b > 8 is cut; start trim 0.25: b < 2.5 is cut.
    const row rows[] = {
        {0.2f, 0.0f, 9, true},   {0.2f, 0.0f, 8, false}, {0.0f, 0.25f, 2, true},
        {0.0f, 0.25f, 3, false}, {0.0f, 0.0f, 9, false}, {0.2f, 0.25f, 5, false},
    };
    for (const row& r : rows) {
        generator.trim_far = r.far;
        generator.trim_start = r.start;
        particle_info p = seeded(4);
        // The index is used directly as the point, as neither speed nor offset is set. The limits
        // are not rounded to whole points: with a start of 2.5, point 2 is cut and point 3 stays.
        const vec3 o = sample(p, r.index);
        EXPECT_EQ(p.discard != 0, r.discarded) << r.index;
        // A trimmed particle is only marked in discard; its offset is still the regular point.
        EXPECT_EQ(point_of(o), r.index);
        EXPECT_NE(p.random_state, 4u) << "the unit draw is still made";
    }
}

TEST_F(SplineSampler, MoveWithEmitterBlendsTheTargetPointsAndTheNormalFollowsTheTangent) {
    generator.up = {0, -1, 0};
    move_curve.varying = 1;
    move_curve.samples.assign(1001, 0.0f);
    // Fills the curve as a ramp from 0 to 1 over 1001 samples, so reading it at a life phase
    // returns that phase.
    for (int i = 0; i < 1001; ++i)
        move_curve.samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / 1000.0f;
    generator.move_with_emitter = &move_curve;
    struct row {
        double age;
        double life;
        float y;
    };
    // The curve equals the life phase: y = 100 x age / life, clamped at 1; a life of 0 counts as ended.
    for (const row& r :
         {row{0.0, 2.0, 0.0f}, row{0.5, 2.0, 25.0f}, row{3.0, 2.0, 100.0f}, row{1.0, 0.0, 100.0f}}) {
        particle_info p = seeded(4);
        p.age = r.age;
        p.life = r.life;
        const vec3 o = sample(p, 5);
        EXPECT_NEAR(o.x, 5.0f, 1e-5f);
        EXPECT_NEAR(o.y, r.y, 1e-3f);
        // Tangent (1, 0, 0) x up (0, -1, 0).
        EXPECT_EQ(p.normal, (vec3{0, 0, -1}));
    }
    particle_info first = seeded(4);
    sample(first, 0);
    EXPECT_EQ(first.normal, (vec3{0, 0, -1})) << "point 0 takes the first segment";
}

TEST_F(SplineSampler, EmptySplineKeepsTheOrigin) {
    generator.spline_points.clear();
    generator.spline_points_target.clear();
    // With no points there is nothing to wrap the offset over, so the sampler must leave before it
    // takes a remainder by the point count.
    generator.path_offset = 0.5f;
    particle_info p = seeded(4);
    EXPECT_EQ(sample(p, 3), (vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(p.phase.x, -1.0f);

    // A single point has no tangent.
    generator.spline_points = {{1, 2, 3}};
    particle_info one = seeded(4);
    EXPECT_EQ(sample(one, 0), (vec3{1, 2, 3}));
    EXPECT_EQ(one.normal, (vec3{0, 0, 0}));
}

// ---- Layer path ----

struct LayerPathSampler : ShapeSamplers {
    LayerPathSampler() {
        generator.kind = kEmitterLayerPath;
        // Differs from most of the path times below, so a matrix read at t1 instead of the path
        // time would give the wrong place.
        generator.t1 = 1.0;
        record.layerID = 3;
        record.shapeOutTime = pool.Number(2.0f);
        record.shapeSamples = pool.Number(4.0f);
        // The layer moves by (10, 20, -5) per second; the matrix's weight is 2.
        record.layerMatrix = matrix_param([](double* m, float t) {
            const double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20.0 * t, 40.0 * t, -10.0 * t, 2};
            std::copy(values, values + 16, m);
        });
    }
};

TEST_F(LayerPathSampler, PointsFollowTheLayerAlongItsPath) {
    struct row {
        std::int32_t index;
        float time;
    };
    // time = out time x (index mod 4) / 4; negative indices wrap to 0 .. 3.
    for (const row& r :
         {row{0, 0.0f}, row{1, 0.5f}, row{3, 1.5f}, row{6, 1.0f}, row{-1, 1.5f}, row{-4, 0.0f}}) {
        particle_info p = seeded(6);
        expect_near(sample(p, r.index), {10 * r.time, 20 * r.time, -5 * r.time}, 1e-5f);
        EXPECT_EQ(p.random_state, 6u);
    }
}

TEST_F(LayerPathSampler, RandomPointDrawsTheTime) {
    generator.random_point = 1;
    reference_stream ref{6};
    // The drawn time is anywhere in the span from 0 to the out time and is not tied to the four
    // samples; the index 2 passed below has no influence.
    const float time = 2.0f * ref.h();
    particle_info p = seeded(6);
    expect_near(sample(p, 2), {10 * time, 20 * time, -5 * time}, 1e-4f);
    EXPECT_EQ(p.random_state, ref.state);
}

TEST_F(LayerPathSampler, NoSamplesOrNoLayerPlacesNothing) {
    // 0.5 is cut to zero samples. The index is wrapped by the sample count, so a count of zero or
    // less has to be caught before the remainder is taken.
    for (float samples : {0.0f, 0.5f, -3.0f}) {
        record.shapeSamples = pool.Number(samples);
        for (std::int32_t index : {0, 5, -1}) {
            particle_info p = seeded(6);
            EXPECT_EQ(sample(p, index), (vec3{0, 0, 0})) << samples << " " << index;
        }
    }
    // Restores a valid sample count, so that the missing layer is the one reason left for placing
    // nothing.
    record.shapeSamples = pool.Number(4.0f);
    record.layerID = 0;
    particle_info p = seeded(6);
    EXPECT_EQ(sample(p, 1), (vec3{0, 0, 0}));
}

} // namespace
