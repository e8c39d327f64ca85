// One life-list pass of the turbulence and the transform manipulators over 100,000 newborn particles
// (apply_all), each beside a plain loop that does the same arithmetic inline over the same particles:
// the ratio of the two is the cost of the manipulator's interface and parameter handling.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/manipulators/transform.h"
#include "simulation/manipulators/turbulence.h"
#include "simulation/noise/quorvale_noise.h"

namespace {

using namespace particles;

// Each benchmark times whole passes over one particle vector that keeps its changes from pass to
// pass, so positions and opacities evolve during a run. Both members of a pair fill that vector
// through make_particles. The manipulators are built with a null first argument and have their
// fields assigned directly. The transform baseline reads its values back from make_transform, but
// the turbulence baseline repeats the numbers of make_turbulence as locals, so those two must be
// changed together.
constexpr int particle_count = 100000;

using bench_support::lcg;

std::vector<particle_info> make_particles() {
    lcg rng;
    std::vector<particle_info> particles(particle_count);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        particle_info& p = particles[i];
        // Seeds count up from 1, so they all differ and none is zero.
        p.random_state = static_cast<std::uint32_t>(i + 1);
        p.position = {rng.next() * 640.0f, rng.next() * 360.0f, rng.next() * 200.0f - 100.0f};
        p.size = 4.0f;
        p.colour = {0.8f, 0.5f, 0.5f, 0.5f};
        // Kind 1 lies in the 1 to 3 range for which the transform baseline also turns
        // path_orientation, so that branch is taken for every particle.
        p.shape_kind = 1;
        p.life = 2.0;
        // Age is drawn on the same scale as life, which spreads age / life along the curve instead
        // of reading one sample.
        p.age = rng.next() * 2.0;
    }
    return particles;
}

// A rising over-life graph: 1001 samples.
std::shared_ptr<const cached_curve> ramp() {
    auto curve = std::make_shared<cached_curve>();
    curve->varying = 1;
    // Sample i holds i / 1000, so a particle at phase 0.25 reads sample 250 and gets 0.25.
    for (int i = 0; i < kCachedCurveEntries; ++i)
        curve->samples.push_back(static_cast<float>(i) / 1000.0f);
    return curve;
}

std::unique_ptr<turbulence_manipulator> make_turbulence() {
    auto m = std::make_unique<turbulence_manipulator>(nullptr, 1.0f);
    m->type = turbulence_manipulator::kNormal;
    m->affect = turbulence_manipulator::kInfinite;
    m->properties = turbulence_manipulator::kAll;
    m->randomize = 0.2f;
    m->position_offset = 50.0f;
    m->noise_scale = 10.0f;
    // This is the reciprocal of noise_scale, 1 / 10. Both fields are assigned by hand, so changing
    // one means changing the other.
    m->inverse_scale = 0.1f;
    m->octaves = 3.0f;
    m->persistence = 0.5f;
    m->frequency = 0.15f;
    m->evolution = 0.4f;
    m->use_over_life(ramp());
    return m;
}

void BM_TurbulenceApplyAll(benchmark::State& state) {
    std::vector<particle_info> particles = make_particles();
    const auto m = make_turbulence();
    for (auto _ : state) {
        m->apply_all(particles);
        // Makes the buffer count as used, so the compiler cannot drop the pass as work without a
        // result.
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}
BENCHMARK(BM_TurbulenceApplyAll)->Unit(benchmark::kMillisecond);

// The same draw, over-life read, three noise samples and displacement written out inline.
void BM_TurbulenceBaseline(benchmark::State& state) {
    std::vector<particle_info> particles = make_particles();
    const std::shared_ptr<const cached_curve> curve = ramp();
    const float* samples = curve->samples.data();
    const float randomize = 0.2f, offset = 50.0f, inverse = 0.1f, octaves = 3.0f, persistence = 0.5f,
                frequency = 0.15f, evolution = 0.4f;
    for (auto _ : state) {
        for (particle_info& p : particles) {
            // The cap at 1 keeps the index at 1000 or below, the last of the 1001 samples, even
            // when age has passed life.
            const double phase = std::min(p.age / p.life, 1.0);
            // Age 0.5 of life 2 gives phase 0.25 and sample 250; a phase of zero or less reads
            // sample 0.
            const float d = samples[phase > 0.0 ? static_cast<std::size_t>(phase * 1000.0) : 0u];
            const float l = particle_random(p, -1.0f, 1.0f) * randomize;
            // With draws from -1 to 1 and randomize at 0.2, l stays within 0.2 of zero and v runs
            // from 40 to 60.
            const float v = l * offset + offset;
            // The scaled coordinates are taken before any write, so the y and z samples do not see
            // the already moved x.
            const float x = p.position.x * inverse, y = p.position.y * inverse, z = p.position.z * inverse;
            const float n1 = quorvale_noise_xyzt(octaves, persistence, frequency, x, y, z, evolution);
            // The shifts of 1.242 and 2.983 read the noise at other places; without them all three
            // samples would be equal and particles would move only along the diagonal.
            const float n2 = quorvale_noise_xyzt(octaves, persistence, frequency, x + 1.242f, y + 1.242f,
                                                 z + 1.242f, evolution);
            const float n3 = quorvale_noise_xyzt(octaves, persistence, frequency, x + 2.983f, y + 2.983f,
                                                 z + 2.983f, evolution);
            p.position.x += v * n1 * d;
            p.position.y += v * n2 * d;
            p.position.z += v * n3 * d;
            // Copied after the displacement, so the previous position equals the new one and shows
            // no movement from this pass.
            p.previous_position = p.position;
            p.base_size = p.size;
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}
BENCHMARK(BM_TurbulenceBaseline)->Unit(benchmark::kMillisecond);

std::unique_ptr<transform_manipulator> make_transform() {
    const SimRenderData render;
    auto m = std::make_unique<transform_manipulator>(nullptr, render, 1.0f);
    // A small turn and scale about a point, so that positions stay bounded over many passes.
    m->placement = render::matrix::identity();
    // The four entries form a rotation by 0.001 radians in the xy plane. Since c * c + s * s is 1,
    // distance from the origin is kept, and 1000 passes add up to about one radian.
    const float c = std::cos(0.001f), s = std::sin(0.001f);
    m->placement.m[0][0] = c;
    m->placement.m[0][1] = -s;
    m->placement.m[1][0] = s;
    m->placement.m[1][1] = c;
    m->size_factor = 1.0f;
    // Being above 1, this raises alpha on each pass until the clamp holds it at 1.
    m->opacity_factor = 1.01f;
    // The quaternion has unit length, so multiplying it in again on every pass does not make the
    // orientations grow.
    m->turn = {c, 0.0f, 0.0f, s};
    return m;
}

void BM_TransformApplyAll(benchmark::State& state) {
    std::vector<particle_info> particles = make_particles();
    const auto m = make_transform();
    for (auto _ : state) {
        m->apply_all(particles);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}
BENCHMARK(BM_TransformApplyAll)->Unit(benchmark::kMicrosecond);

// The same matrix, size, opacity and quaternion product written out inline.
void BM_TransformBaseline(benchmark::State& state) {
    std::vector<particle_info> particles = make_particles();
    const auto m = make_transform();
    // Copied into locals before the loop, so the baseline uses the manipulator's own values
    // without reading them through the pointer for each particle.
    const render::matrix placement = m->placement;
    const quaternion turn = m->turn;
    const float size_factor = m->size_factor, opacity_factor = m->opacity_factor;
    for (auto _ : state) {
        for (particle_info& p : particles) {
            p.position = render::transform_point(placement, p.position);
            p.size = size_factor * p.size;
            p.colour.alpha = std::min(std::max(opacity_factor * p.colour.alpha, 0.0f), 1.0f);
            // The turn is the left factor, so it is applied after the orientation already stored.
            if (p.shape_kind >= 1 && p.shape_kind <= 3)
                store_quaternion(turn * load_quaternion(p.path_orientation), p.path_orientation);
            p.previous_position = p.position;
            p.base_size = p.size;
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}
BENCHMARK(BM_TransformBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
