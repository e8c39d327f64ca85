// The Replica node's manipulator over 100,000 newborn particles, one run per mode (Offset, Grid,
// Sphere, Flow, Spline), each making 10 copies at most per particle. Every newborn particle goes
// through the replica alone in a working list, as the simulation hands it over, and the list is
// read afterwards. In the same run a plain loop makes the same number of copies of the same
// particles by appending each one with a constant offset; counters:
//   copies   copies made per pass
//   base_ms  the plain loop's time per pass
//   ratio    the replica's time over the plain loop's
// Both are the benchmark thread's processor time, so a loaded machine does not skew the ratio.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/replicate_emitter.h"

namespace {

using namespace particles;

using clock_type = bench_support::thread_cpu_clock;

constexpr int particle_count = 100000;
constexpr float group = 10.0f; // the source and its copies

using bench_support::lcg;

std::vector<particle_info> make_particles() {
    lcg rng;
    std::vector<particle_info> out(particle_count);
    std::uint32_t seed = 1;
    for (particle_info& p : out) {
        p.random_state = seed++;
        p.position = {rng.next() * 640.0f, rng.next() * 360.0f, rng.next() * 200.0f - 100.0f};
        p.previous_position = p.position;
        p.birth_position = p.position;
        p.size = 4.0f;
        p.colour = {1.0f, 0.8f, 0.5f, 0.5f};
        p.shape_kind = 1;
        p.life = 2.0;
        p.age = 0.0;
    }
    return out;
}

std::shared_ptr<const cached_curve> flat(float v) {
    auto curve = std::make_shared<cached_curve>();
    curve->samples = {v};
    return curve;
}

// A replica of one mode with the node's defaults where the mode does not set its own values: flat
// curves at 1, scale 100 %, growth 100 %, four lights on a slanted line for the spline.
struct replica_rig {
    explicit replica_rig(std::int32_t type) {
        for (int k = 0; k < 4; ++k) {
            Quorvale_Light light;
            std::strncpy(light.name, "Light", sizeof light.name - 1);
            render.lights.push_back(light);
            auto matrix = std::make_unique<ExternalParam>(nullptr, 1);
            matrix->kind = kExternalMatrix;
            matrix->cache.varies = 0;
            // Host matrices by rows: the translation is the fourth row.
            const double x = 100.0 * k, y = 40.0 * k * k, z = 10.0 * k;
            const std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
            std::memcpy(matrix->matrix, m.data(), sizeof matrix->matrix);
            emitter.lightMatrices.push_back(SimParamMatrix{matrix.get()});
            params.push_back(std::move(matrix));
        }

        replica = std::make_unique<replicate_emitter_manipulator>(nullptr, render, &emitter, nullptr, nullptr,
                                                                  1.0f);
        replicate_emitter_manipulator& m = *replica;
        m.type = type;
        m.copies = group;
        m.density = 1.0f;
        m.scale = {1.0f, 1.0f, 1.0f};
        m.offset_position = 1.0f;
        m.offset_angle = 1.0f;
        m.offset_opacity = 0.9f;
        m.original_opacity = 1.0f;
        m.average_distances = true;
        for (auto* curve : {&m.size_over_path, &m.opacity_over_path, &m.color_mix_over_path,
                            &m.emitter_size_over_path, &m.copies_over_life})
            *curve = flat(1.0f);
        m.trim_over_life = flat(0.0f);
        auto colour = std::make_shared<cached_color_curve>();
        colour->samples.resize(1);
        m.color_over_path = colour;

        m.offset = {8.0f, 0.0f, 2.0f};
        m.angle = {0.0f, 0.0f, 0.17453292f}; // 10 degrees a copy
        m.grid_counts = {10.0f, 1.0f, 1.0f};
        m.grid_size = {100.0f, 0.0f, 0.0f};
        m.sphere_lat_step = 0.78539819f;
        m.sphere_lon_step = 1.5707964f;
        m.sphere_size = {50.0f, 50.0f, 50.0f};
        m.flow_axis = replicate_emitter_manipulator::kFlowXYZ;
        m.flow_step = 0.01f;
        m.flow_scale = 200.0f;
        m.flow_amplitude = 1.0f;
        m.flow_levels = 3.0f;
        m.flow_frequency = 0.04f;
        m.build_replica_shape();
    }

    std::vector<std::unique_ptr<ExternalParam>> params;
    SimRenderData render;
    SimEmitterData emitter;
    std::unique_ptr<replicate_emitter_manipulator> replica;
};

// Each particle alone in the working list, then what the list holds is read.
template <class Pass>
double one_pass(const std::vector<particle_info>& newborn, std::vector<particle_info>& working, Pass&& pass) {
    double sum = 0.0;
    for (const particle_info& p : newborn) {
        working.clear();
        working.push_back(p);
        pass(working);
        sum += working.back().position.x + static_cast<double>(working.size());
    }
    return sum;
}

void replica(benchmark::State& state) {
    replica_rig rig(static_cast<std::int32_t>(state.range(0)));
    const std::vector<particle_info> newborn = make_particles();
    std::vector<particle_info> working;
    working.reserve(64);

    // The copies each particle gets, for the plain loop.
    std::vector<std::int32_t> made;
    made.reserve(newborn.size());
    std::int64_t copies = 0;
    for (const particle_info& p : newborn) {
        working.assign(1, p);
        rig.replica->apply_all(working);
        made.push_back(static_cast<std::int32_t>(working.size()) - 1);
        copies += made.back();
    }

    const auto start = clock_type::now();
    for (auto _ : state) {
        double sum = one_pass(newborn, working,
                              [&](std::vector<particle_info>& list) { rig.replica->apply_all(list); });
        benchmark::DoNotOptimize(sum);
    }
    const double replica_seconds = std::chrono::duration<double>(clock_type::now() - start).count();

    const render::vec3 step{8.0f, 0.0f, 2.0f};
    const auto iterations = static_cast<std::int64_t>(state.iterations());
    const auto base_start = clock_type::now();
    for (std::int64_t n = 0; n < iterations; ++n) {
        std::size_t k = 0;
        double sum = one_pass(newborn, working, [&](std::vector<particle_info>& list) {
            const std::int32_t count = made[k++];
            for (std::int32_t i = 0; i < count; ++i) {
                particle_info copy = list.back();
                copy.position = copy.position + step;
                list.push_back(copy);
            }
        });
        benchmark::DoNotOptimize(sum);
    }
    const double base_seconds = std::chrono::duration<double>(clock_type::now() - base_start).count();

    state.SetItemsProcessed(iterations * particle_count);
    state.counters["copies"] = static_cast<double>(copies);
    state.counters["base_ms"] = base_seconds * 1e3 / static_cast<double>(iterations);
    state.counters["ratio"] = replica_seconds / base_seconds;
}
// 1 Offset, 2 Grid, 3 Sphere, 9 Flow, 7 Spline.
BENCHMARK(replica)
    ->Arg(kReplicaOffset)
    ->Arg(kReplicaGrid)
    ->Arg(kReplicaSphere)
    ->Arg(kReplicaFlow)
    ->Arg(kReplicaSpline)
    ->Unit(benchmark::kMillisecond);

} // namespace
