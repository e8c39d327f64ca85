// The "Text / Mask" samplers on hand-made outlines: the even-odd inside test, the two outline
// walkers, and the volume, edge and ordered samplers with their trims.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/prepare/host_path_object.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "tests/emission/reference_stream.h"
#include "tests/support/sim_params.h"

namespace {

using particles::Quorvale_host_path_object;
using render::vec2;
using render::vec3;

// Checks how points are placed on and inside outlines, first through the inside test and the two
// walkers, then through sample_emitter_shape with a hand-filled generator. The measured helper
// turns point lists into the segment, length and count tables that all of these read, so no host
// is needed. Where a sampler draws random numbers, a reference_stream with the same seed repeats
// the draws in the same order. Comparing the final states catches an extra or missing draw even
// when the position is right.
particle_info seeded(std::uint32_t state) {
    particle_info p;
    p.random_state = state;
    return p;
}

// The sample count is given by hand, not derived from the length, so a test can choose phases that
// are easy to compute.
struct outline {
    std::vector<vec2> points; // closed: the last point repeats the first
    std::int32_t samples;
};

// The measured lists of a set of outlines, as the path set-up leaves them: segments between
// consecutive points, cumulative lengths per outline, running totals, sample counts and bounds.
std::unique_ptr<Quorvale_host_path_object> measured(const std::vector<outline>& outlines) {
    auto paths = std::make_unique<Quorvale_host_path_object>(KeyInfo{}, 0);
    // Stored as min x, min y, max x, max y. They start inside out so that the first point replaces
    // all four; with no outlines they stay inverted.
    paths->bounds = {100000, 100000, -100000, -100000};
    float total = 0.0f;
    for (const outline& o : outlines) {
        std::vector<Quorvale_host_path_object::path_line> lines;
        std::vector<float> lengths;
        float along = 0.0f;
        for (std::size_t i = 0; i < o.points.size(); ++i) {
            const vec2& a = o.points[i];
            paths->bounds = {std::min(paths->bounds[0], a.x), std::min(paths->bounds[1], a.y),
                             std::max(paths->bounds[2], a.x), std::max(paths->bounds[3], a.y)};
            // The last point counts for the bounds but starts no segment: the square's five points
            // give four segments.
            if (i + 1 == o.points.size())
                break;
            const vec2& b = o.points[i + 1];
            lines.push_back({a.x, a.y, b.x, b.y});
            // Each entry is the distance from the outline's start to the end of that segment: 100,
            // 200, 300, 400 for the square.
            along += std::hypot(b.x - a.x, b.y - a.y);
            lengths.push_back(along);
        }
        total += along;
        paths->lines.push_back(lines);
        paths->lengths.push_back(lengths);
        // The total up to and including this outline, 400 then 480 for the square and hole. A
        // walker compares a distance with these to choose the outline.
        paths->running_totals.push_back(total);
        paths->sample_counts.push_back(o.samples);
    }
    paths->total_length = total;
    return paths;
}

// A 100 x 100 square (8 samples) with a 20 x 20 hole in its middle (4 samples).
const outline kSquare{{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 8};
// Runs in the same direction as the square. A winding-number rule would therefore fill it, and
// only the even-odd rule leaves a hole.
const outline kHole{{{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}}, 4};

void expect_point(const vec2& actual, const vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// ---- Inside test ----

TEST(OutlineInside, EvenOddRuleAcrossAllOutlines) {
    const auto paths = measured({kSquare, kHole});
    struct row {
        vec2 point;
        bool inside;
    };
    // A horizontal ray from (50, 50) crosses the hole once and the square once, two in all, so the
    // point is outside. From (35, 50) it crosses one edge or three, depending on its direction,
    // and both are odd.
    const row rows[] = {
        {{20, 30}, true},
        {{90, 90}, true},
        {{50, 10}, true},
        {{50, 50}, false}, // in the hole
        {{55, 45}, false}, // in the hole
        {{150, 50}, false},
        {{-5, 50}, false},
        {{50, 120}, false},
        {{35, 50}, true}, // beside the hole
        // Level with a corner of an outline the point's ray crosses: outside at once.
        {{20, 40}, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(check_value2(*paths, r.point.x, r.point.y), r.inside) << r.point.x << ", " << r.point.y;

    const auto empty = measured({});
    EXPECT_FALSE(check_value2(*empty, 50, 50));
}

// ---- Walkers ----

TEST(OutlineWalkers, RandomPointFollowsChoicePositionAdvanceAndOffset) {
    const auto paths = measured({kSquare, kHole}); // lengths 400 and 80, total 480
    struct row {
        const char* name;
        float choice;
        float position;
        float advance;
        float offset;
        bool continuous;
        vec2 point;
        vec3 normal;
        float phase;
    };
    // The normal is the edge vector turned a quarter, (-dy, dx), and keeps the edge's length: edge
    // (0, 100) gives (-100, 0). In the last row the distance 40 is exactly where the hole's second
    // edge ends, and the normal (-20, 0) shows that the ending edge wins over the one that starts
    // there.
    const row rows[] = {
        // 0.3 of 400 = 120: 20 along the second edge, (100, 0) to (100, 100).
        {"continuous", 0.0f, 0.3f, 0.0f, 0.0f, true, {100, 20}, {-100, 0, 0}, 0.3f},
        // Snapped to 8 samples: round(2.64) / 8 = 0.375, 150 along.
        {"snapped", 0.0f, 0.33f, 0.0f, 0.0f, false, {100, 50}, {-100, 0, 0}, 0.375f},
        // Advance and offset add and wrap: 0.6 + 0.3 + 0.2 = 1.1, phase 0.1, 40 along the first edge.
        {"wrapped", 0.0f, 0.6f, 0.3f, 0.2f, true, {40, 0}, {0, 100, 0}, 0.1f},
        // A negative sum wraps too: -0.275 is 0.725, 290 along, 90 along the third edge.
        {"negative", 0.0f, 0.025f, -0.3f, 0.0f, true, {10, 100}, {0, -100, 0}, 0.725f},
        // 0.9 of 480 = 432 passes the square's 400: the hole. 0.5 of 80 = 40, the third corner.
        {"second outline", 0.9f, 0.5f, 0.0f, 0.0f, true, {60, 60}, {-20, 0, 0}, 0.5f},
    };
    for (const row& r : rows) {
        // Starts at values no row expects, so an output that was never written fails the checks.
        vec2 point{-1, -1};
        vec3 normal;
        float phase = -1.0f;
        ASSERT_TRUE(outline_point_random(*paths, r.choice, r.position, r.advance, r.offset, r.continuous,
                                         point, normal, phase))
            << r.name;
        expect_point(point, r.point);
        EXPECT_NEAR(phase, r.phase, 1e-5f) << r.name;
        EXPECT_NEAR(normal.x, r.normal.x, 1e-3f) << r.name;
        EXPECT_NEAR(normal.y, r.normal.y, 1e-3f) << r.name;
        EXPECT_EQ(normal.z, 0.0f) << r.name;
    }

    const auto empty = measured({});
    // Distinct starting values show what a failed walk touches: the point is reset to (0, 0),
    // while normal and phase stay as the caller left them.
    vec2 point{5, 5};
    vec3 normal{7, 7, 7};
    float phase = 3.0f;
    EXPECT_FALSE(outline_point_random(*empty, 0.5f, 0.5f, 0.0f, 0.0f, true, point, normal, phase));
    EXPECT_EQ(point, (vec2{0, 0}));
    EXPECT_EQ(normal, (vec3{7, 7, 7}));
    EXPECT_EQ(phase, 3.0f);
}

TEST(OutlineWalkers, PointByIndexWalksTheSamplesOfEveryOutline) {
    const auto paths = measured({kSquare, kHole}); // 8 + 4 samples
    struct row {
        std::int32_t index;
        float advance;
        float offset;
        vec2 point;
        float phase;
    };
    // The index runs through the outlines one after another. Index 10 passes the square's 8
    // samples, leaving sample 2 of the hole: 2 / 4 of 80 is 40, the corner (60, 60).
    const row rows[] = {
        {0, 0.0f, 0.0f, {0, 0}, 0.0f},
        {3, 0.0f, 0.0f, {100, 50}, 0.375f}, // 3 / 8 of 400 = 150
        {7, 0.0f, 0.0f, {0, 50}, 0.875f},   // 350
        {10, 0.0f, 0.0f, {60, 60}, 0.5f},   // hole sample 2 of 4
        {11, 0.0f, 0.0f, {40, 60}, 0.75f},  // hole sample 3 of 4
        {12, 0.0f, 0.0f, {40, 40}, 0.0f},   // past every sample: the last outline's start
        {500, 0.0f, 0.0f, {40, 40}, 0.0f},
        {1, 0.1f, 0.05f, {100, 10}, 0.275f}, // 0.125 + 0.05 + 0.1 of 400 = 110
    };
    for (const row& r : rows) {
        vec2 point;
        vec3 normal;
        float phase = -1.0f;
        ASSERT_TRUE(outline_point_by_index(*paths, r.index, r.advance, r.offset, point, normal, phase));
        expect_point(point, r.point);
        EXPECT_NEAR(phase, r.phase, 1e-5f) << r.index;
    }

    // Outlines of no length give (0, 0) with the normal (1, 1, 1).
    const auto flat = measured({{{{5, 5}, {5, 5}}, 3}});
    vec2 point{9, 9};
    vec3 normal;
    float phase = -1.0f;
    // An outline exists, so the walk succeeds even though it has no length to divide by. Only an
    // empty set returns false.
    EXPECT_TRUE(outline_point_by_index(*flat, 1, 0.0f, 0.0f, point, normal, phase));
    EXPECT_EQ(point, (vec2{0, 0}));
    EXPECT_EQ(normal, (vec3{1, 1, 1}));

    const auto empty = measured({});
    EXPECT_FALSE(outline_point_by_index(*empty, 1, 0.0f, 0.0f, point, normal, phase));
}

// ---- Samplers ----

struct OutlineSamplers : ::testing::Test {
    test_support::SimParamPool pool;
    SimEmitterData record;
    emitter_generator generator;
    std::vector<particle_info> no_sources;

    OutlineSamplers() {
        // Must not be 0: without a layer the sampler places nothing and draws nothing.
        record.layerID = 4;
        generator.emitter = &record;
        generator.kind = kEmitterTextMask;
        generator.emitting = kEmittingDefault;
        // Only the depth matters here; z is drawn from 0 to 10, not centred on the outline's
        // plane.
        generator.size = {0, 0, 10};
        generator.paths = measured({kSquare, kHole});
    }

    vec3 sample(particle_info& p, std::int32_t index = 0) {
        return sample_emitter_shape(generator, p, index, no_sources, 0, 0, {});
    }
};

TEST_F(OutlineSamplers, VolumeKeepsPointsInsideTheOutlinesAndSkipsTheOthers) {
    generator.path_emit_type = 1;
    // Moves the result far outside the bounds. Points are still born, which shows that the inside
    // test uses the position before the transform.
    generator.transform[0][3] = 1000.0f;
    int born = 0;
    int skipped = 0;
    for (std::uint32_t seed = 1; seed < 400; ++seed) {
        reference_stream ref{seed * 69069u};
        // Separate statements fix the draw order x, y, z. The range is the bounds of the outlines,
        // 0 to 100 on both axes.
        const float x = 100.0f * ref.h();
        const float y = 100.0f * ref.h();
        const float z = 10.0f * ref.h();
        const bool in_hole = x > 40 && x < 60 && y > 40 && y < 60;
        // Cleared for each seed, so that the flag read below belongs to this sample and not to an
        // earlier one.
        generator.skip = 0;
        particle_info p = seeded(seed * 69069u);
        const vec3 o = sample(p);
        EXPECT_EQ(p.random_state, ref.state) << "one try of three draws";
        if (in_hole) {
            EXPECT_EQ(generator.skip, 1) << x << ", " << y;
            ++skipped;
        } else if (generator.skip == 0) {
            // A skip outside the hole is not an error here, since a point level with a corner may
            // be rejected. The born count below catches too many of them.
            EXPECT_NEAR(o.x, x + 1000.0f, 1e-3f);
            EXPECT_NEAR(o.y, y, 1e-4f);
            EXPECT_NEAR(o.z, z, 1e-5f);
            ++born;
        }
    }
    // The hole covers 400 of 10000, about 4 percent, so some 16 of the 399 seeds should land in it
    // and the rest be born.
    EXPECT_GT(born, 300);
    EXPECT_GT(skipped, 5);

    // No outlines: every particle is skipped.
    generator.paths = measured({});
    generator.skip = 0;
    particle_info p = seeded(1);
    sample(p);
    EXPECT_EQ(generator.skip, 1);
}

TEST_F(OutlineSamplers, EdgePlacesParticlesOnTheOutlineAtTheDrawnPhase) {
    generator.path_emit_type = 2;
    // The speed is in percent of the outline per second: at age 0.25 the particle has moved on by
    // 0.25 of the length.
    generator.path_speed = 100.0f; // a whole outline per second
    for (std::uint32_t seed : {1u, 99u, 4567u, 1234567u}) {
        reference_stream ref{seed};
        ref.h(); // outline choice
        const float position = ref.h();
        const float z = 10.0f * ref.h();
        // The sampler makes a fourth draw that changes nothing checked here. Leaving it out would
        // make the state comparison fail.
        ref.u();
        particle_info p = seeded(seed);
        p.age = 0.25;
        const vec3 o = sample(p);
        EXPECT_EQ(p.random_state, ref.state);
        // Both terms are positive, so fmod is enough to wrap: a position of 0.9 becomes 0.15.
        const float phase = std::fmod(position + 0.25f, 1.0f);
        EXPECT_NEAR(p.phase.x, phase, 1e-5f);
        EXPECT_NEAR(o.z, z, 1e-5f);
        // On one of the two squares' edges.
        const auto on_square = [&](float lo, float hi) {
            // On a vertical side x equals one of the two limits and y lies between them; the next
            // test swaps the axes for the horizontal sides.
            const bool x_edge = (std::fabs(o.x - lo) < 1e-3f || std::fabs(o.x - hi) < 1e-3f) &&
                                o.y >= lo - 1e-3f && o.y <= hi + 1e-3f;
            const bool y_edge = (std::fabs(o.y - lo) < 1e-3f || std::fabs(o.y - hi) < 1e-3f) &&
                                o.x >= lo - 1e-3f && o.x <= hi + 1e-3f;
            return x_edge || y_edge;
        };
        EXPECT_TRUE(on_square(0, 100) || on_square(40, 60)) << o.x << ", " << o.y;
    }
}

TEST_F(OutlineSamplers, EdgeWeightedSnapsToSamplesOrWalksThemInOrder) {
    generator.path_emit_type = 3;
    // "Default" emitting: a random point snapped to the outline's samples.
    generator.emitting = kEmittingDefault;
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        particle_info p = seeded(seed * 7u);
        sample(p);
        // A snapped phase times the sample count is a whole number, such as 0.375 x 8 = 3. The
        // test does not know which outline was drawn, so it accepts the steps of either.
        const float steps = p.phase.x * 8.0f;
        const float hole_steps = p.phase.x * 4.0f;
        EXPECT_TRUE(std::fabs(steps - std::round(steps)) < 1e-4f ||
                    std::fabs(hole_steps - std::round(hole_steps)) < 1e-4f)
            << p.phase.x;
    }

    // "Sequence": sample k of the 12, two draws.
    generator.emitting = kEmittingSequence;
    // Half a step of the square. Index 2 gives 2 / 8 + 0.0625 = 0.3125, or 125 of 400, the point
    // (100, 25). Index 9 is hole sample 1: 1 / 4 + 0.0625 = 0.3125, or 25 of 80, the point (60,
    // 45).
    generator.path_offset = 0.0625f;
    struct row {
        std::int32_t index;
        vec3 point;
        float phase;
    };
    for (const row& r :
         {row{0, {25, 0, 0}, 0.0625f}, row{2, {100, 25, 0}, 0.3125f}, row{9, {60, 45, 0}, 0.3125f}}) {
        reference_stream ref{31};
        // The index replaces the draws for outline and position, so z comes first in the stream.
        const float z = 10.0f * ref.h();
        ref.u();
        particle_info p = seeded(31);
        const vec3 o = sample(p, r.index);
        EXPECT_NEAR(o.x, r.point.x, 1e-3f) << r.index;
        EXPECT_NEAR(o.y, r.point.y, 1e-3f) << r.index;
        EXPECT_NEAR(o.z, z, 1e-5f);
        EXPECT_NEAR(p.phase.x, r.phase, 1e-6f);
        EXPECT_EQ(p.random_state, ref.state);
    }
}

TEST_F(OutlineSamplers, NormalsTurnWithTheTransformWithoutItsTranslation) {
    generator.path_emit_type = 3;
    generator.emitting = kEmittingOnce;
    // 90 degrees about Z, moved by (5, 6, 7).
    const float m[4][4] = {{0, -1, 0, 5}, {1, 0, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
    // The matrix is stored by rows with the translation in the last column, so a point (x, y)
    // becomes (-y + 5, x + 6).
    std::copy(&m[0][0], &m[0][0] + 16, &generator.transform[0][0]);
    generator.path_offset = 0.0625f;
    reference_stream ref{31};
    const float z = 10.0f * ref.h();
    particle_info p = seeded(31);
    const vec3 o = sample(p, 2); // (100, 25) on the edge going +Y, normal (-100, 0, 0)
    EXPECT_NEAR(o.x, -25.0f + 5.0f, 1e-3f);
    EXPECT_NEAR(o.y, 100.0f + 6.0f, 1e-3f);
    EXPECT_NEAR(o.z, z + 7.0f, 1e-4f);
    EXPECT_NEAR(p.normal.x, 0.0f, 1e-4f);
    // Turning (-100, 0) gives (0, -100), its length unchanged. Had the translation been added, the
    // normal would be (5, -94, 7).
    EXPECT_NEAR(p.normal.y, -100.0f, 1e-4f);
    EXPECT_EQ(p.normal.z, 0.0f);
}

TEST_F(OutlineSamplers, TrimsCutTheEndsOfThePathMeasuredFromTheOffset) {
    generator.path_emit_type = 3;
    generator.emitting = kEmittingSequence;
    generator.paths = measured({kSquare}); // phases k / 8
    struct row {
        float far;
        float start;
        float offset;
        std::vector<std::int32_t> discarded;
    };
    // Both limits are strict: phase 0.75 survives a far trim of 0.25 and phase 0.25 a start trim
    // of 0.25. In the last row the offset also shifts the samples: k = 0 has phase 0.5 and q = 0,
    // k = 1 has q = 0.125, and k = 7 wraps to 0.375, again q = 0.125. All three are below 0.2,
    // while k = 6 at q = 0.25 stays.
    const row rows[] = {
        {0.0f, 0.0f, 0.0f, {}},
        {0.25f, 0.0f, 0.0f, {7}},    // q > 0.75
        {0.0f, 0.25f, 0.0f, {0, 1}}, // q < 0.25
        {0.3f, 0.3f, 0.0f, {0, 1, 2, 6, 7}},
        // q = frac(|phase - offset|): with offset 0.5 the phase 0.5 is the start.
        {0.0f, 0.2f, 0.5f, {0, 1, 7}},
    };
    for (const row& r : rows) {
        generator.trim_far = r.far;
        generator.trim_start = r.start;
        generator.path_offset = r.offset;
        std::vector<std::int32_t> discarded;
        for (std::int32_t k = 0; k < 8; ++k) {
            // A fresh particle for each sample, because the trim result is a flag on the particle
            // itself.
            particle_info p = seeded(3);
            sample(p, k);
            if (p.discard)
                discarded.push_back(k);
        }
        EXPECT_EQ(discarded, r.discarded) << r.far << " " << r.start << " " << r.offset;
    }
}

TEST_F(OutlineSamplers, WithoutALayerOrOutlinesNothingIsPlaced) {
    generator.path_emit_type = 2;
    record.layerID = 0;
    particle_info none = seeded(5);
    EXPECT_EQ(sample(none), (vec3{0, 0, 0}));
    // The sampler returns before its first draw, so the stream does not advance.
    EXPECT_EQ(none.random_state, 5u);

    record.layerID = 4;
    generator.paths = measured({});
    for (std::int32_t type : {2, 3}) {
        generator.path_emit_type = type;
        generator.emitting = kEmittingSequence;
        particle_info p = seeded(5);
        EXPECT_EQ(sample(p, 3), (vec3{0, 0, 0}));
        // No point was found, so the particle has no path position, and the trims do not discard
        // it either.
        EXPECT_FLOAT_EQ(p.phase.x, -1.0f);
        EXPECT_EQ(p.discard, 0);
    }
}

TEST_F(OutlineSamplers, EmitTypeFallsBackToTheEmitterValueBeforeTheSetUpStoresIt) {
    // Zero stands for a type not stored yet, which makes the sampler read the popup in the record
    // instead.
    generator.path_emit_type = 0;
    record.layerPathEmittingType = pool.Popup(3);
    generator.emitting = kEmittingSequence;
    particle_info p = seeded(5);
    const vec3 o = sample(p, 2); // sample 2 of 8: the end of the first edge
    // Sample 2 of 8 is 0.25 of 400, or 100 along. Only the ordered walk of type 3 gives this exact
    // point from the index; type 2 would draw its position.
    EXPECT_NEAR(o.x, 100.0f, 1e-3f);
    EXPECT_NEAR(o.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.phase.x, 0.25f);
}

} // namespace
