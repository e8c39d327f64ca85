// The replica's per-copy geometry: the transforms of the chained and placed modes as the copies they
// make, the corner lists, the grid and sphere points, and the light paths and splines. Expected
// copies come from the geometry of each set-up (a pure offset, quarter turns, cell centres, lights on
// a line), not from the builders.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/physics_noise.h"
#include "simulation/manipulators/replicate_emitter.h"
#include "tests/support/sim_params.h"

namespace {

using namespace particles;
using render::vec3;

constexpr float kQuarter = 1.5707964f; // a quarter turn, radians
constexpr float kEighth = 0.78539819f;

std::shared_ptr<const cached_curve> constant_curve(float v) {
    auto curve = std::make_shared<cached_curve>();
    curve->samples = {v};
    return curve;
}

// A curve whose sample k is k: read at a phase it gives 1000 x phase, interpolated or not.
std::shared_ptr<const cached_curve> index_curve() {
    auto curve = std::make_shared<cached_curve>();
    curve->varying = 1;
    for (int k = 0; k < kCachedCurveEntries; ++k)
        curve->samples.push_back(static_cast<float>(k));
    return curve;
}

void expect_near(const vec3& got, const vec3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

void expect_all_near(const std::vector<vec3>& got, const std::vector<vec3>& want, float tolerance = 1e-3f) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        expect_near(got[i], want[i], tolerance);
    }
}

float length(const vec3& v) {
    return std::sqrt(render::dot(v, v));
}

// A replica of one mode with neutral settings (scale 1, no growth, every curve 1) built without a
// node record, so that each case sets only what it is about. Lights are added with their host
// matrices (row vectors) and names.
struct Replica {
    test_support::SimParamPool pool;
    SimRenderData render;
    SimEmitterData emitter;
    SimForceData force;
    std::unique_ptr<replicate_emitter_manipulator> m;

    Replica(std::int32_t type, float copies) {
        m = std::make_unique<replicate_emitter_manipulator>(nullptr, render, &emitter, nullptr, nullptr,
                                                            0.0f);
        m->type = type;
        m->copies = copies;
        m->scale = {1.0f, 1.0f, 1.0f};
        m->density = 1.0f;
        m->offset_position = 1.0f;
        m->offset_angle = 1.0f;
        m->offset_opacity = 1.0f;
        m->original_opacity = 1.0f;
        m->average_distances = true;
        for (auto* curve : {&m->size_over_path, &m->opacity_over_path, &m->color_mix_over_path,
                            &m->emitter_size_over_path, &m->copies_over_life})
            *curve = constant_curve(1.0f);
        m->trim_over_life = constant_curve(0.0f);
        auto colour = std::make_shared<cached_color_curve>();
        colour->samples.resize(1);
        m->color_over_path = colour;
    }

    // A light at a fixed place, or moving: its position at time t is at(t), stored times w.
    void add_light(const char* name, double intensity, std::function<vec3(float)> at, double w = 1.0) {
        SimParamMatrix matrix;
        matrix.param = pool.Timed(
            [at, w](ExternalParam& p, float t) {
                const vec3 v = at(t);
                const std::array<double, 16> m{1, 0, 0, 0, 0,       1,       0,       0,
                                               0, 0, 1, 0, v.x * w, v.y * w, v.z * w, w};
                std::memcpy(p.matrix, m.data(), sizeof p.matrix);
            },
            kExternalMatrix);
        emitter.lightMatrices.push_back(matrix);
        add_light_record(name, intensity);
    }
    void add_light(const char* name, double intensity, vec3 at) {
        add_light(name, intensity, [at](float) { return at; });
    }
    // A light the render data lists without a transform in the emitter record.
    void add_light_record(const char* name, double intensity) {
        Quorvale_Light light;
        std::strncpy(light.name, name, sizeof light.name - 1);
        light.intensity = intensity;
        render.lights.push_back(light);
    }
    // The node's "Starting With" text.
    void filter(const std::string& text) {
        force.pathNameFilter.param = pool.Number(0.0f);
        force.pathNameFilter.text = text;
        force.pathNameFilter.valid = 1;
        m->record = &force;
    }

    // The copies the mode makes of one newborn particle at `at`, in order.
    std::vector<vec3> copies_of(const vec3& at) {
        m->build_replica_shape();
        particle_info p;
        p.position = at;
        p.previous_position = at;
        p.life = 10.0;
        p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        p.size = 1.0f;
        p.random_state = 12345;
        std::vector<particle_info> list{p};
        m->apply_all(list);
        std::vector<vec3> out;
        for (std::size_t i = 1; i < list.size(); ++i)
            out.push_back(list[i].position);
        return out;
    }
};

// ---- Transforms of the general modes ----

TEST(ReplicaShapes, CopiesOfTheGeneralModes) {
    struct Case {
        const char* name;
        std::int32_t type;
        float copies;
        vec3 offset, angle_degrees, scale, origin, source;
        float offset_position, offset_angle;
        std::vector<vec3> want;
        std::vector<float> want_angle_z; // copy_angles' z, when given
    };
    const Case cases[] = {
        {"offset: each copy one pure offset further",
         kReplicaOffset,
         4.0f,
         {3, -2, 1},
         {},
         {1, 1, 1},
         {},
         {10, 20, 30},
         1.0f,
         1.0f,
         {{13, 18, 31}, {16, 16, 32}, {19, 14, 33}},
         {}},
        {"offset: a position growth of 0 shrinks the step to nothing",
         kReplicaOffset,
         4.0f,
         {3, 0, 0},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0},
         0.0f,
         1.0f,
         {{0, 0, 0}, {-3, 0, 0}, {-9, 0, 0}},
         {}},
        {"offset: angle growth 0 turns by 1 - i quarter turns",
         kReplicaOffset,
         4.0f,
         {10, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {},
         {},
         1.0f,
         0.0f,
         {{10, 0, 0}, {10, -10, 0}, {0, -10, 0}},
         {0.0f, -2 * kQuarter, -6 * kQuarter}},
        {"offset: the chain turns about the pivot that travels with it",
         kReplicaOffset,
         3.0f,
         {10, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {},
         {},
         1.0f,
         1.0f,
         {{0, 10, 0}, {0, 20, 0}},
         {kQuarter, 2 * kQuarter}},
        {"offset: the scale acts about the pivot",
         kReplicaOffset,
         3.0f,
         {0, 0, 0},
         {},
         {2, 2, 2},
         {},
         {1, 0, 0},
         1.0f,
         1.0f,
         {{2, 0, 0}, {4, 0, 0}},
         {}},
        {"linear: copy i at i offsets, scaled by (s - 1) i + s about the origin",
         kReplicaLinear,
         4.0f,
         {0, 10, 0},
         {},
         {2, 2, 2},
         {},
         {1, 0, 0},
         1.0f,
         1.0f,
         {{3, 10, 0}, {4, 20, 0}, {5, 30, 0}},
         {}},
        {"linear: the origin is the pivot",
         kReplicaLinear,
         3.0f,
         {0, 0, 0},
         {},
         {2, 2, 2},
         {5, 5, 5},
         {6, 5, 5},
         1.0f,
         1.0f,
         {{8, 5, 5}, {9, 5, 5}},
         {}},
        {"linear: turns grow with the index",
         kReplicaLinear,
         3.0f,
         {},
         {0, 0, 90},
         {1, 1, 1},
         {},
         {1, 0, 0},
         1.0f,
         1.0f,
         {{0, 1, 0}, {-1, 0, 0}},
         {kQuarter, 2 * kQuarter}},
        {"fewer than two copy indices: no copies",
         kReplicaOffset,
         1.9f,
         {3, 0, 0},
         {},
         {1, 1, 1},
         {},
         {},
         1.0f,
         1.0f,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(c.type, c.copies);
        r.m->offset = c.offset;
        r.m->angle = c.angle_degrees * (kQuarter / 90.0f);
        r.m->scale = c.scale;
        r.m->origin = c.origin;
        r.m->offset_position = c.offset_position;
        r.m->offset_angle = c.offset_angle;
        expect_all_near(r.copies_of(c.source), c.want);
        if (!c.want_angle_z.empty()) {
            ASSERT_EQ(r.m->copy_angles.size(), c.want_angle_z.size());
            for (std::size_t i = 0; i < c.want_angle_z.size(); ++i)
                EXPECT_NEAR(r.m->copy_angles[i].z, c.want_angle_z[i], 1e-5f) << i;
        }
    }
}

TEST(ReplicaShapes, ScatterRepeatsItsPatternForEveryParticleAndBuild) {
    const auto scatter = [](float seed, const vec3& source) {
        Replica r(kReplicaScatter, 6.0f);
        r.m->random_seed = seed;
        r.m->offset = {100.0f, 50.0f, 20.0f};
        r.m->angle = {0.0f, 0.0f, kQuarter};
        r.m->origin = source;
        std::vector<vec3> steps;
        for (const vec3& p : r.copies_of(source))
            steps.push_back(p - source);
        return steps;
    };
    const std::vector<vec3> base = scatter(7.0f, {});
    ASSERT_EQ(base.size(), 5u);
    for (const vec3& s : base) {
        // The offset is not turned: each copy of a source on the origin lies within half the offset.
        EXPECT_LE(std::fabs(s.x), 50.0f);
        EXPECT_LE(std::fabs(s.y), 25.0f);
        EXPECT_LE(std::fabs(s.z), 10.0f);
    }
    EXPECT_NE(base[0].x, base[1].x);
    // The same pattern about another source, and from a second build.
    expect_all_near(scatter(7.0f, {300.0f, -40.0f, 8.0f}), base, 1e-2f);
    expect_all_near(scatter(7.7f, {}), base, 0.0f);
    // Seed 0 acts as 1; other seeds give other patterns.
    expect_all_near(scatter(0.0f, {}), scatter(1.0f, {}), 0.0f);
    EXPECT_NE(scatter(8.0f, {})[0].x, base[0].x);
}

TEST(ReplicaShapes, FlowStepsAlongTheFlowField) {
    const vec3 source{40.0f, -30.0f, 25.0f};
    const auto flow = [&](float step, std::int32_t axis, const vec3& shift) {
        Replica r(kReplicaFlow, 5.0f);
        r.m->flow_step = step;
        r.m->flow_axis = axis;
        r.m->flow_scale = 200.0f;
        r.m->flow_levels = 2.0f;
        r.m->flow_amplitude = 1.0f;
        r.m->flow_frequency = 0.4f;
        r.m->flow_speed = 0.5f;
        r.m->flow_evolution = 0.2f;
        r.m->flow_offset = {5.0f, 0.0f, 0.0f};
        r.m->offset = {1.0f, 0.0f, 0.0f};
        r.m->offset_position = 3.0f; // no growth in the flow mode
        r.m->origin = source + shift;
        return r.copies_of(source + shift);
    };
    // Step 0: the offset mode without growth.
    Replica offset(kReplicaOffset, 5.0f);
    offset.m->offset = {1.0f, 0.0f, 0.0f};
    expect_all_near(flow(0.0f, replicate_emitter_manipulator::kFlowXYZ, {}), offset.copies_of(source), 1e-4f);

    // The first step: the field at the origin plus the flow offset, at the noise time speed x time +
    // evolution (the replica was built at time 0).
    curl_noise_field field;
    field.octave_count = 2;
    field.weight0 = 1.0f;
    field.period0 = 0.4f;
    field.flow_scale = 200.0f;
    field.flow_time = 0.2f;
    const std::vector<vec3> moved = flow(40.0f, replicate_emitter_manipulator::kFlowXYZ, {});
    ASSERT_EQ(moved.size(), 4u);
    const vec3 v = field.flow_at(source + vec3{5.0f, 0.0f, 0.0f});
    EXPECT_GT(length(v), 0.0f);
    expect_near(moved[0], source + v * 40.0f + vec3{1.0f, 0.0f, 0.0f}, 1e-2f);
    // Each copy is a different step further along.
    EXPECT_GT(length((moved[2] - moved[1]) - (moved[1] - moved[0])), 1e-4f);

    // The XY field is the same on every plane: the whole group moves with the source along z.
    const vec3 up_z{0.0f, 0.0f, 50.0f};
    const std::vector<vec3> planar = flow(40.0f, replicate_emitter_manipulator::kFlowXY, {});
    std::vector<vec3> planar_lifted;
    for (const vec3& p : planar)
        planar_lifted.push_back(p + up_z);
    expect_all_near(flow(40.0f, replicate_emitter_manipulator::kFlowXY, up_z), planar_lifted, 1e-2f);
    EXPECT_GT(length(flow(40.0f, replicate_emitter_manipulator::kFlowXYZ, up_z)[3] - (moved[3] + up_z)),
              1e-1f);
}

// ---- Corners ----

// `n` draws of a particle's stream from `state`, as the corner list makes them.
std::uint32_t state_after(std::uint32_t state, int draws) {
    particle_info p;
    p.random_state = state;
    for (int i = 0; i < draws; ++i)
        particle_random(p, 0.0f, 1.0f);
    return p.random_state;
}

TEST(ReplicaShapes, CornerListsByType) {
    struct Case {
        const char* name;
        std::int32_t type;
        int draws_per_corner;
        // Whether the turns drawn (and their running sum) are those of the type.
        bool (*turns_ok)(const std::vector<vec3>& turns);
    };
    static const auto quarter_steps = +[](const std::vector<vec3>& turns) {
        for (const vec3& t : turns)
            for (float v : {t.x, t.y, t.z}) {
                const float k = v / kQuarter;
                if (std::fabs(k - std::round(k)) > 1e-4f || k < -0.01f || k > 3.01f)
                    return false;
            }
        return true;
    };
    const Case cases[] = {
        {"default: quarter turns 0 to 3 times about each axis, the first as drawn", 1, 4, quarter_steps},
        {"directional: the heading stays within a quarter turn of a start a quarter turn back", 2, 4,
         +[](const std::vector<vec3>& turns) {
             vec3 sum;
             for (const vec3& t : turns) {
                 if (t.x != 0.0f)
                     return false;
                 sum = sum + t;
                 const float y = sum.y / kQuarter, z = sum.z / kQuarter + 1.0f;
                 if (std::fabs(y - std::round(y)) > 1e-4f || std::fabs(y) > 1.0001f ||
                     std::fabs(z - std::round(z)) > 1e-4f || std::fabs(z) > 1.0001f)
                     return false;
             }
             return true;
         }},
        {"diagonal: an eighth turn either way, the first too", 3, 3,
         +[](const std::vector<vec3>& turns) {
             for (const vec3& t : turns)
                 if (t.x != 0.0f || t.y != 0.0f || std::fabs(std::fabs(t.z) - kEighth) > 1e-6f)
                     return false;
             return true;
         }},
        {"diagonal directional: eighth steps from a start a quarter turn back, within two of it", 4, 3,
         +[](const std::vector<vec3>& turns) {
             float z = kQuarter; // undo the first corner's quarter turn
             for (std::size_t i = 0; i < turns.size(); ++i) {
                 const vec3& t = turns[i];
                 const float step = t.z + (i == 0 ? kQuarter : 0.0f);
                 if (t.x != 0.0f || t.y != 0.0f || std::fabs(std::fabs(step) - kEighth) > 1e-5f)
                     return false;
                 z += t.z;
                 if (std::fabs(z) > 2 * kEighth + 1e-4f)
                     return false;
             }
             return true;
         }},
        {"another type: no turn", 7, 1,
         +[](const std::vector<vec3>& turns) {
             for (const vec3& t : turns)
                 if (!(t == vec3{}))
                     return false;
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaCorners, 50.0f);
        r.m->corners_type = c.type;
        // Several streams, so that both directions and the limits of the directional states occur.
        for (std::uint32_t seed : {1u, 99u, 4242u, 777777u}) {
            SCOPED_TRACE(seed);
            particle_info p;
            p.random_state = seed;
            replica_corners corners;
            r.m->make_corner_list(p, 12, corners);
            ASSERT_EQ(corners.indices.size(), 12u);
            ASSERT_EQ(corners.turns.size(), 12u);
            EXPECT_TRUE(std::is_sorted(corners.indices.begin(), corners.indices.end()));
            for (std::int32_t index : corners.indices) {
                EXPECT_GE(index, 0);
                EXPECT_LT(index, 50);
            }
            EXPECT_TRUE(c.turns_ok(corners.turns));
            EXPECT_EQ(p.random_state, state_after(seed, 12 * c.draws_per_corner));
        }
    }
}

TEST(ReplicaShapes, CornerTransformsTurnTheChainAfterEachCornerIndex) {
    const vec3 left{0.0f, 0.0f, kQuarter};
    struct Case {
        const char* name;
        replica_corners corners;
        std::vector<vec3> want;
    };
    const Case cases[] = {
        {"no corners: straight on", {}, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}},
        {"a turn after copy 1", {{1}, {left}}, {{10, 0, 0}, {10, 10, 0}, {10, 20, 0}, {10, 30, 0}}},
        {"two turns add up", {{1, 2}, {left, left}}, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-10, 10, 0}}},
        {"a repeated index is never reached, nor what follows it",
         {{1, 1, 2}, {left, left, left}},
         {{10, 0, 0}, {10, 10, 0}, {10, 20, 0}, {10, 30, 0}}},
        {"an index at or past the group's end: no turn",
         {{4}, {left}},
         {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaCorners, 5.0f);
        r.m->offset = {10.0f, 0.0f, 0.0f};
        r.m->origin = {};
        r.m->build_corner_transforms(c.corners);
        std::vector<vec3> chain;
        vec3 p{};
        for (const render::matrix& m : r.m->transforms) {
            p = render::transform_point(m, p);
            chain.push_back(p);
        }
        expect_all_near(chain, c.want);
        // The corner turns move the chain, not the copies' own rotation.
        for (const vec3& a : r.m->copy_angles)
            EXPECT_EQ(a, vec3{});
    }
}

// ---- Grid and sphere points ----

TEST(ReplicaShapes, GridPointsAreCellCentres) {
    struct Case {
        const char* name;
        vec3 counts, size;
        std::vector<vec3> want;
    };
    const Case cases[] = {
        {"three cells in a row", {3, 1, 1}, {30, 0, 0}, {{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"x fastest, then y, then z",
         {2, 2, 2},
         {10, 20, 30},
         {{-2.5f, -5, -7.5f},
          {2.5f, -5, -7.5f},
          {-2.5f, 5, -7.5f},
          {2.5f, 5, -7.5f},
          {-2.5f, -5, 7.5f},
          {2.5f, -5, 7.5f},
          {-2.5f, 5, 7.5f},
          {2.5f, 5, 7.5f}}},
        {"one cell: the centre", {1, 1, 1}, {40, 40, 40}, {{0, 0, 0}}},
        {"no cells along an axis: no points", {3, 0, 2}, {30, 30, 30}, {}},
        {"negative total: no points", {-3, 1, 1}, {30, 30, 30}, {}},
        {"a layer of less than one whole cell: no points", {0.5f, 0.5f, 8}, {30, 30, 30}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaGrid, 1.0f);
        r.m->grid_counts = c.counts;
        r.m->grid_size = c.size;
        r.m->build_grid_points();
        expect_all_near(r.m->shape_points, c.want, 1e-5f);
    }
}

TEST(ReplicaShapes, SpherePointsByLatitudeAndLongitude) {
    struct Case {
        const char* name;
        float lat_step, lon_step;
        std::size_t rings, per_ring;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"2 x 4 segments: three rings of four, pole points kept", pi / 2, pi / 2, 3, 4},
        {"4 x 4 segments", pi / 4, pi / 2, 5, 4},
        {"one longitude: the two poles", pi, 2 * pi, 2, 1},
        {"a step of nothing: no points", 0.0f, pi / 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaSphere, 1.0f);
        r.m->make_sphere_points(c.lat_step, c.lon_step);
        const std::vector<vec3>& points = r.m->shape_points;
        ASSERT_EQ(points.size(), c.rings * c.per_ring);
        for (std::size_t k = 0; k < points.size(); ++k) {
            SCOPED_TRACE(k);
            const vec3& p = points[k];
            EXPECT_NEAR(length(p), 1.0f, 1e-6f);
            // Rings from the south pole up, longitudes from 0 about z.
            const float lat = -pi / 2 + static_cast<float>(k / c.per_ring) * c.lat_step;
            const float lon = static_cast<float>(k % c.per_ring) * c.lon_step;
            EXPECT_NEAR(p.z, std::sin(lat), 1e-6f);
            if (std::cos(lat) > 1e-3f) {
                EXPECT_NEAR(std::remainder(std::atan2(p.y, p.x) - lon, 2 * pi), 0.0f, 1e-5f);
            }
        }
    }
}

TEST(ReplicaShapes, FullGridAndSphereSetTheGroupFromTheirPoints) {
    Replica grid(kReplicaGrid, 2.0f);
    grid.m->grid_counts = {3, 1, 1};
    grid.m->grid_size = {30, 0, 0};
    grid.m->full_grid = true;
    expect_all_near(grid.copies_of({1, 2, 3}), {{-9, 2, 3}, {1, 2, 3}, {11, 2, 3}});

    Replica sphere(kReplicaSphere, 2.0f);
    sphere.m->sphere_lat_step = 3.14159265f / 2;
    sphere.m->sphere_lon_step = 3.14159265f / 2;
    sphere.m->sphere_size = {10, 10, 10};
    sphere.m->full_sphere = true;
    // Point 0 makes no copy.
    EXPECT_EQ(sphere.copies_of({}).size(), 11u);
}

// ---- Path transforms ----

TEST(ReplicaShapes, PathTransformsCarryThePathToTheOrigin) {
    struct Case {
        const char* name;
        float copies;
        std::vector<vec3> path;
        bool lights;
        std::size_t want_transforms; // pre-filled lists keep their 7 entries when nothing is built
    };
    const std::vector<vec3> line{{100, 0, 0}, {110, 0, 0}, {120, 0, 0}, {130, 0, 0}};
    const Case cases[] = {
        {"one transform per point after the first", 4.0f, line, true, 3},
        {"a group shorter than the path", 3.0f, line, true, 2},
        {"a path shorter than the group", 9.0f, line, true, 3},
        {"no light transforms: nothing, not even cleared", 4.0f, line, false, 7},
        {"no path points: nothing, not even cleared", 4.0f, {}, true, 7},
        {"a group of one: cleared", 1.0f, line, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaPath, c.copies);
        if (c.lights)
            r.add_light("Key", 1.0, vec3{});
        r.m->transforms.assign(7, render::matrix::identity());
        r.m->copy_angles.assign(7, vec3{});
        r.m->path_points = c.path;
        r.m->origin = {5, 5, 5};
        r.m->build_path_transforms();
        ASSERT_EQ(r.m->transforms.size(), c.want_transforms);
        EXPECT_EQ(r.m->copy_angles.size(), c.want_transforms);
        if (c.want_transforms == 0 || c.want_transforms == 7)
            continue;
        // The origin goes where the path has moved from its first point.
        for (std::size_t i = 0; i < r.m->transforms.size(); ++i)
            expect_near(render::transform_point(r.m->transforms[i], {5, 5, 5}),
                        vec3{5.0f + 10.0f * static_cast<float>(i + 1), 5, 5});
    }
}

TEST(ReplicaShapes, PathCopiesFaceBackAlongThePathAndScaleByTheInterpolatedCurve) {
    Replica r(kReplicaPath, 3.0f);
    r.add_light("Key", 1.0, vec3{});
    r.m->path_points = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
    r.m->emitter_size_over_path = index_curve();
    r.m->build_path_transforms();
    ASSERT_EQ(r.m->transforms.size(), 2u);
    // Unit axes scaled by the curve between its samples: 1000 x 1/3 and 1000 x 2/3, not the samples
    // 333 and 666.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float e = 1000.0f * static_cast<float>(i + 1) / 3.0f;
        const vec3 base{0, 0, 10.0f * static_cast<float>(i + 1)};
        // Facing back along the path (-z) with the up vector -y: x and y are reversed, z is kept.
        expect_near(render::transform_point(r.m->transforms[i], {1, 0, 0}) - base, {-e, 0, 0}, 1e-2f);
        expect_near(render::transform_point(r.m->transforms[i], {0, 1, 0}) - base, {0, -e, 0}, 1e-2f);
        expect_near(render::transform_point(r.m->transforms[i], {0, 0, 1}) - base, {0, 0, e}, 1e-2f);
    }
}

// ---- Light paths and splines ----

TEST(ReplicaPaths, ChoosesTheFirstLightTheFilterSelects) {
    struct Case {
        const char* name;
        std::string filter;
        std::vector<const char*> lights;
        std::size_t with_transforms; // lights with a transform in the emitter record, from the first
        std::int32_t want;
    };
    const Case cases[] = {
        {"a prefix picks the first match", "Em", {"E", "Key", "Emitter 1", "Em"}, 4, 2},
        {"a name equal to the filter", "Em", {"E", "Em"}, 2, 1},
        {"All picks the first light", "All", {"Key", "Fill"}, 2, 0},
        {"an empty text is All", "", {"Key", "Fill"}, 2, 0},
        {"no match: light 0", "Rim", {"Key", "Fill"}, 2, 0},
        {"a match without a transform is not chosen", "Rim", {"Key", "Fill", "Rim"}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaPath, 3.0f);
        for (std::size_t i = 0; i < c.lights.size(); ++i) {
            if (i < c.with_transforms)
                r.add_light(c.lights[i], 1.0, vec3{});
            else
                r.add_light_record(c.lights[i], 1.0);
        }
        r.filter(c.filter);
        r.m->path_layer_index = 0;
        r.m->choose_path_layer(&r.force, r.render);
        EXPECT_EQ(r.m->path_layer_index, c.want);
    }
}

TEST(ReplicaPaths, LayerPathSamplesTheLightFromTimeZero) {
    struct Case {
        const char* name;
        float copies, time_step;
        std::int32_t layer;
        std::vector<vec3> want;
    };
    // Light 1 moves 10 units a second along x from (0, 2, 3); its matrix carries a weight of 2.
    const Case cases[] = {
        {"copies 3.5: four positions at 0, s, 2s, 3s",
         3.5f,
         0.5f,
         1,
         {{0, 2, 3}, {5, 2, 3}, {10, 2, 3}, {15, 2, 3}}},
        {"copies 3: three positions", 3.0f, 0.25f, 1, {{0, 2, 3}, {2.5f, 2, 3}, {5, 2, 3}}},
        {"the other light", 2.0f, 1.0f, 0, {{7, 7, 7}, {7, 7, 7}}},
        {"a light past the transform list: no points", 3.0f, 1.0f, 2, {}},
        {"a negative index: no points", 3.0f, 1.0f, -1, {}},
        {"no copies: no points", 0.0f, 1.0f, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replica r(kReplicaPath, c.copies);
        r.add_light("Still", 1.0, vec3{7, 7, 7});
        r.add_light(
            "Moving", 1.0,
            [](float t) {
                return vec3{10.0f * t, 2.0f, 3.0f};
            },
            2.0);
        r.add_light_record("Listed only", 1.0);
        r.m->path_time_step = c.time_step;
        r.m->path_layer_index = c.layer;
        r.m->sample_layer_path();
        expect_all_near(r.m->path_points, c.want, 1e-5f);
    }
}

TEST(ReplicaPaths, SplineThroughTheSelectedLights) {
    struct Light {
        const char* name;
        double intensity;
        vec3 at;
    };
    struct Case {
        const char* name;
        std::string filter;
        std::vector<Light> lights;
        float copies;
        std::size_t want_points;
        vec3 first, last; // the ends, when there are points
    };
    const vec3 a{0, 0, 0}, b{30, 0, 0}, c{0, 40, 0};
    const Case cases[] = {
        {"two lights at 300 %: six control points, through both",
         "All",
         {{"A", 3.0, a}, {"B", 3.0, b}},
         5.0f,
         5,
         a,
         b},
        {"two lights at 100 %: two control points, no curve",
         "All",
         {{"A", 1.0, a}, {"B", 1.0, b}},
         5.0f,
         0,
         {},
         {}},
        {"the filter leaves a light out",
         "Key",
         {{"Key 1", 3.0, a}, {"Fill", 3.0, c}, {"Key 2", 3.0, b}},
         4.0f,
         4,
         a,
         b},
        {"no match: the first light alone, one control point",
         "Rim",
         {{"A", 3.0, a}, {"B", 3.0, b}},
         5.0f,
         0,
         {},
         {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Replica r(kReplicaSpline, t.copies);
        for (const Light& l : t.lights)
            r.add_light(l.name, l.intensity, l.at);
        r.filter(t.filter);
        r.m->sample_spline_path();
        const std::vector<vec3>& points = r.m->path_points;
        ASSERT_EQ(points.size(), t.want_points);
        if (points.empty())
            continue;
        expect_near(points.front(), t.first);
        expect_near(points.back(), t.last);
        // Lights on a line: the curve stays on it, evenly spaced.
        const float step = length(t.last - t.first) / static_cast<float>(points.size() - 1);
        for (std::size_t i = 1; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].y, 0.0f, 1e-3f);
            EXPECT_NEAR(length(points[i] - points[i - 1]), step, 0.05f);
        }
    }
}

TEST(ReplicaPaths, LightsWithoutTransformsBuildNothing) {
    for (std::int32_t type : {kReplicaPath, kReplicaSpline}) {
        SCOPED_TRACE(type);
        Replica r(type, 5.0f);
        r.add_light_record("A", 3.0);
        r.add_light_record("B", 3.0);
        EXPECT_TRUE(r.copies_of({1, 2, 3}).empty());
        EXPECT_TRUE(r.m->path_points.empty());
        EXPECT_TRUE(r.m->transforms.empty());
    }
}

TEST(ReplicaPaths, CopiesAlongASplineThroughTwoLights) {
    Replica r(kReplicaSpline, 4.0f);
    r.add_light("A", 3.0, vec3{100, 50, 0});
    r.add_light("B", 3.0, vec3{130, 50, 0});
    r.m->origin = {1, 2, 3};
    // The source on the origin: its copies follow the spline's steps from its first point.
    expect_all_near(r.copies_of({1, 2, 3}), {{11, 2, 3}, {21, 2, 3}, {31, 2, 3}}, 1e-2f);
}

} // namespace
