// The spline emission points: control points collected from the selected lights, the dense B-spline
// samples, the arc-length table and the points resampled evenly by arc length, and a spline emitter
// sampled through them. Expected points come from the geometry of the light layouts (a clamped cubic
// spline over collinear control points stays on their line and ends on the first and last), never
// from the routines themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/emission/spline_points.h"
#include "tests/support/sim_params.h"

namespace {

using render::vec3;

struct light_spec {
    vec3 at;
    std::int32_t weight = 1;
    std::uint8_t selected = 1;
    double w = 1.0; // the matrix's homogeneous weight
};

float distance(const vec3& a, const vec3& b) {
    const vec3 d = a - b;
    return std::sqrt(render::dot(d, d));
}

void expect_near(const vec3& got, const vec3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// An emitter whose light matrices hold the given positions (host row-vector matrices, translation
// times w in the last row), with the spline record's selection set per light.
struct SplineRig {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    particles::spline_record record;

    explicit SplineRig(const std::vector<light_spec>& lights) {
        for (const light_spec& l : lights) {
            add_matrix(l.at, l.w);
            record.selection.weights.push_back(l.weight);
            record.selection.bits.push_back(l.selected);
        }
        record.emitter = &emitter;
    }

    void add_matrix(const vec3& at, double w) {
        const std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x * w, at.y * w, at.z * w, w};
        SimParamMatrix matrix;
        matrix.param =
            pool.Timed([m](ExternalParam& p, float) { std::memcpy(p.matrix, m.data(), sizeof p.matrix); },
                       kExternalMatrix);
        emitter.lightMatrices.push_back(matrix);
    }

    // The calling order every user makes: collect, point at the collected list, ten dense samples
    // per point (at least 100), the table, the resampling.
    const std::vector<vec3>& run(std::int32_t count, float time = 0.0f) {
        particles::collect_spline_points(record, time);
        record.control_points = &record.collected;
        particles::sample_spline_points(record, record.samples, std::max(10 * count, 100));
        particles::build_arc_length_table(record);
        particles::resample_by_arc_length(record, count);
        return record.resampled;
    }
};

// Four collinear lights at unequal spacing along a slanted line: 0, 1, 5 and 10 units from `start`.
const vec3 kStart{2.0f, -1.0f, 3.0f};
const vec3 kDirection{1.0f / 3.0f, 2.0f / 3.0f, -2.0f / 3.0f};
vec3 along(float s) {
    return kStart + kDirection * s;
}
std::vector<light_spec> line_lights() {
    return {{along(0.0f)}, {along(1.0f)}, {along(5.0f)}, {along(10.0f)}};
}

// ---- Collecting ----

TEST(SplinePoints, CollectsTheSelectedLightsRepeatedByTheirWeights) {
    const vec3 a{1, 2, 3}, b{-4, 5, 6}, c{7, -8, 9};
    struct Case {
        const char* name;
        std::vector<light_spec> lights;
        std::vector<vec3> want;
    };
    const Case cases[] = {
        {"all selected, weight 1, in light order", {{a}, {b}, {c}}, {a, b, c}},
        {"weight 0 adds no point", {{a}, {b, 0}, {c}}, {a, c}},
        {"negative weight adds no point", {{a, -2}, {b}, {c}}, {b, c}},
        {"weights repeat the point", {{a, 2}, {b, 1}, {c, 3}}, {a, a, b, c, c, c}},
        {"unselected lights are skipped", {{a, 1, 0}, {b, 2, 1}, {c, 1, 0}}, {b, b}},
        {"the translation is divided by the homogeneous weight", {{a, 1, 1, 2.0}, {b, 1, 1, 0.5}}, {a, b}},
        {"nothing selected", {{a, 1, 0}, {b, 1, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplineRig rig(c.lights);
        rig.record.collected = {{99, 99, 99}}; // a previous run's points are dropped
        particles::collect_spline_points(rig.record, 0.5f);
        EXPECT_EQ(rig.record.control_count, static_cast<std::int32_t>(c.want.size()));
        ASSERT_EQ(rig.record.collected.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i)
            expect_near(rig.record.collected[i], c.want[i], 1e-5f);
    }
}

TEST(SplinePoints, CollectsAtTheGivenTimeAndSkipsLightsWithoutAMatrix) {
    SplineRig rig({{{0, 0, 0}}, {{1, 1, 1}}});
    // The first light moves along x with time; the second has no matrix parameter.
    rig.emitter.lightMatrices[0].param = rig.pool.Timed(
        [](ExternalParam& p, float t) {
            const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.0 * t, 0, 0, 1};
            std::memcpy(p.matrix, m, sizeof p.matrix);
        },
        kExternalMatrix);
    rig.emitter.lightMatrices[1].param = nullptr;
    particles::collect_spline_points(rig.record, 0.25f);
    ASSERT_EQ(rig.record.collected.size(), 1u);
    EXPECT_EQ(rig.record.control_count, 1);
    expect_near(rig.record.collected[0], {2.5f, 0, 0}, 1e-6f);
}

// ---- Sampling, table and resampling ----

TEST(SplinePoints, FewerThanFourControlPointsGiveNoPoints) {
    // Three lights of weight 1: no curve, nothing to emit from (particles stay on the origin).
    SplineRig rig({{{0, 0, 0}}, {{1, 0, 0}}, {{2, 1, 0}}});
    const auto& points = rig.run(10);
    EXPECT_EQ(rig.record.control_count, 3);
    EXPECT_TRUE(rig.record.samples.empty());
    EXPECT_EQ(rig.record.arc_lengths, (std::vector<float>{0.0f}));
    EXPECT_TRUE(points.empty());

    // Sampling with too few points leaves what the list holds.
    std::vector<vec3> kept{{1, 2, 3}};
    particles::sample_spline_points(rig.record, kept, 100);
    EXPECT_EQ(kept, (std::vector<vec3>{{1, 2, 3}}));
}

TEST(SplinePoints, DenseSamplesRunFromTheFirstToTheLastControlPoint) {
    SplineRig rig({{{0, 0, 0}}, {{1, 2, 0}}, {{3, 2, 1}}, {{4, 0, 2}}, {{6, -1, 0}}});
    particles::collect_spline_points(rig.record, 0.0f);
    rig.record.control_points = &rig.record.collected;
    for (std::int32_t n : {100, 250, 2}) {
        SCOPED_TRACE(n);
        rig.record.samples = {{9, 9, 9}};
        particles::sample_spline_points(rig.record, rig.record.samples, n);
        ASSERT_EQ(rig.record.samples.size(), static_cast<std::size_t>(n));
        expect_near(rig.record.samples.front(), {0, 0, 0}, 1e-6f);
        expect_near(rig.record.samples.back(), {6, -1, 0}, 1e-5f);
    }
    // One sample is the start of the curve; none clears the list.
    particles::sample_spline_points(rig.record, rig.record.samples, 1);
    ASSERT_EQ(rig.record.samples.size(), 1u);
    expect_near(rig.record.samples[0], {0, 0, 0}, 1e-6f);
    particles::sample_spline_points(rig.record, rig.record.samples, 0);
    EXPECT_TRUE(rig.record.samples.empty());
}

TEST(SplinePoints, ArcLengthTableSumsTheSegmentLengths) {
    particles::spline_record record;
    struct Case {
        std::vector<vec3> samples;
        std::vector<float> want;
    };
    const Case cases[] = {
        {{}, {0.0f}},
        {{{4, 4, 4}}, {0.0f}},
        {{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}, {3, 4, 12}}, {0.0f, 5.0f, 17.0f, 17.0f}},
    };
    for (const Case& c : cases) {
        record.samples = c.samples;
        record.arc_lengths = {42.0f};
        particles::build_arc_length_table(record);
        EXPECT_EQ(record.arc_lengths, c.want);
    }
}

TEST(SplinePoints, FourLightsOnALineGiveEvenlySpacedPointsFromFirstToLast) {
    // The lights sit at 0, 1, 5 and 10 along the line: spacing by the spline parameter would bunch
    // the points; spacing by arc length puts them 2.5 apart.
    SplineRig rig(line_lights());
    const auto& points = rig.run(5);
    ASSERT_EQ(points.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        expect_near(points[static_cast<std::size_t>(i)], along(2.5f * static_cast<float>(i)), 2e-4f);
    }
    EXPECT_EQ(rig.record.samples.size(), 100u);
    EXPECT_NEAR(rig.record.arc_lengths.back(), 10.0f, 1e-4f);
}

TEST(SplinePoints, ResampledPointsAreEvenlySpacedAlongTheDensePolyline) {
    // A curved spline: each point lies on the dense polyline at i x L / (count - 1) of its length,
    // found here by walking the polyline.
    SplineRig rig({{{0, 0, 0}}, {{0, 4, 0}}, {{4, 4, 2}}, {{4, 0, 0}}, {{8, 0, -3}}, {{9, 5, 1}}});
    const std::int32_t count = 17;
    const auto& points = rig.run(count);
    const std::vector<vec3>& s = rig.record.samples;
    ASSERT_EQ(s.size(), 170u);
    double total = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i)
        total += distance(s[i], s[i - 1]);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const double target = total * i / (count - 1);
        double walked = 0.0;
        vec3 want = s.back();
        for (std::size_t k = 1; k < s.size(); ++k) {
            const double seg = distance(s[k], s[k - 1]);
            if (walked + seg >= target) {
                const auto f = static_cast<float>((target - walked) / seg);
                want = s[k - 1] * (1.0f - f) + s[k] * f;
                break;
            }
            walked += seg;
        }
        SCOPED_TRACE(i);
        expect_near(points[static_cast<std::size_t>(i)], want, 1e-3f);
    }
}

TEST(SplinePoints, CountsBelowTwoStillGiveTheTwoEnds) {
    for (std::int32_t count : {-3, 0, 1, 2}) {
        SCOPED_TRACE(count);
        SplineRig rig(line_lights());
        const auto& points = rig.run(count);
        ASSERT_EQ(points.size(), 2u);
        expect_near(points[0], along(0.0f), 1e-5f);
        expect_near(points[1], along(10.0f), 1e-4f);
    }
}

TEST(SplinePoints, ACurveOfZeroLengthGivesEveryPointAtItsPlace) {
    const vec3 at{3, -2, 7};
    struct Case {
        const char* name;
        std::vector<light_spec> lights;
    };
    const Case cases[] = {
        {"four lights at one place", {{at}, {at}, {at}, {at}}},
        {"one light of weight 3 and one of weight 1", {{at, 3}, {at, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplineRig rig(c.lights);
        const auto& points = rig.run(7);
        ASSERT_EQ(points.size(), 7u);
        for (const vec3& p : points)
            EXPECT_EQ(p, at);
    }
}

TEST(SplinePoints, ARunRefillsTheListsInsteadOfAppending) {
    SplineRig rig(line_lights());
    rig.run(20, 0.0f);
    const std::vector<vec3> first = rig.record.resampled;
    const auto& again = rig.run(20, 0.0f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(rig.record.collected.size(), 4u);
    EXPECT_EQ(rig.record.samples.size(), 200u);
    EXPECT_EQ(rig.record.arc_lengths.size(), 200u);
}

// ---- Through the emitter ----

Quorvale_Light light_named(const char* name) {
    Quorvale_Light light;
    std::strncpy(light.name, name, sizeof light.name - 1);
    light.intensity = 1.0;
    return light;
}

// A spline emitter over the four line lights with 10 points, built and stepped as a run does, and
// sampled for particle index 0.
TEST(SplinePoints, SplineEmitterStartsParticlesAtTheOffsetPoint) {
    struct Case {
        float offset;
        std::int32_t point;
    };
    // Path offset o moves index 0 to int(0 + o x 10) + 1 modulo 10.
    const Case cases[] = {{0.0f, 0}, {0.5f, 6}, {50.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        SplineRig rig(line_lights());
        rig.emitter.emitterType = rig.pool.Popup(kEmitterSpline);
        rig.emitter.emittingType = rig.pool.Popup(kEmittingDefault);
        rig.emitter.shapeSamples = rig.pool.Number(10.0f);
        rig.emitter.layerPathEmittingOffset = rig.pool.Number(c.offset);
        rig.emitter.pathSpeed = rig.pool.Number(0.0f);
        SimRenderData render;
        render.frame_rate = 25.0f;
        render.lights = {light_named("A"), light_named("B"), light_named("C"), light_named("D")};
        SimParticleData particle;
        emitter_generator generator(&rig.emitter, &render.lights, &render, &particle, 1.0f);
        ASSERT_EQ(generator.spline_points_target.size(), 10u);
        generator.generate(1.0f, 0.96f);
        ASSERT_EQ(generator.spline_points.size(), 10u);

        particle_info p;
        p.random_state = 7;
        std::vector<particle_info> no_sources;
        const vec3 o = sample_emitter_shape(generator, p, 0, no_sources, 0, 0, {});
        // Ten points 10/9 apart along the line.
        expect_near(o, along(10.0f / 9.0f * static_cast<float>(c.point)), 2e-4f);
        EXPECT_FLOAT_EQ(p.phase.x, static_cast<float>(c.point) / 10.0f);
    }
}

TEST(SplinePoints, SplineEmitterOverThreeLightsKeepsParticlesOnTheOrigin) {
    SplineRig rig({{{1, 0, 0}}, {{2, 0, 0}}, {{3, 1, 0}}});
    rig.emitter.emitterType = rig.pool.Popup(kEmitterSpline);
    rig.emitter.emittingType = rig.pool.Popup(kEmittingDefault);
    rig.emitter.shapeSamples = rig.pool.Number(10.0f);
    SimRenderData render;
    render.lights = {light_named("A"), light_named("B"), light_named("C")};
    SimParticleData particle;
    emitter_generator generator(&rig.emitter, &render.lights, &render, &particle, 1.0f);
    generator.generate(1.0f, 0.96f);
    EXPECT_TRUE(generator.spline_points.empty());
    particle_info p;
    p.random_state = 7;
    std::vector<particle_info> no_sources;
    for (std::int32_t index : {0, 4, 9})
        EXPECT_EQ(sample_emitter_shape(generator, p, index, no_sources, 0, 0, {}), (vec3{0, 0, 0}));
}

} // namespace
