// The Maps field's apply_all over 100,000 particles spread through and around its box: a graph map
// on opacity, and layer maps on colour from an 8-bit frame held in memory (nearest and bilinear).
// The baseline is a plain loop over the same particles doing apply_all's own bookkeeping and one
// multiply, so the ratio shows what the field's arithmetic costs per particle.

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/maps_deform.h"
#include "tests/support/sim_params.h"

namespace {

// run_maps drives the field benchmarks: maps_setup builds a node record from pooled parameters,
// make() turns it into a manipulator with a frame installed by hand, and apply_all is timed on a
// copy of one particle set. The copy is made with the timer paused, because apply_all changes its
// input. BM_PlainLoop follows the same pause-and-copy pattern, so that its figure can be compared
// with the others.
constexpr int particle_count = 100000;
constexpr int frame_width = 256;
constexpr int frame_height = 128;

using bench_support::lcg;

std::vector<particle_info> make_particles() {
    lcg rng;
    std::vector<particle_info> out(particle_count);
    for (particle_info& p : out) {
        // The remainder plus 1 lies between 1 and 2147483646, so the seed is never zero. Reading
        // state does not advance the generator.
        p.random_state = 1 + (rng.state % 2147483646u);
        p.position = {rng.next() * 300.0f - 150.0f, rng.next() * 300.0f - 150.0f,
                      rng.next() * 300.0f - 150.0f};
        p.size = 4.0f;
        p.colour = {1.0f, rng.next(), rng.next(), rng.next()};
        // This discarded draw moves the generator on, so the next particle's random_state is not
        // taken from the state left by this one's last colour value.
        rng.next();
    }
    return out;
}

// One object keeps the pool, record, curves and pixels together. It must outlive the manipulator
// from make(), which is given the record's address and a view that points into pixels without
// owning them.
struct maps_setup {
    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
    std::shared_ptr<deform_cached_params> curves = std::make_shared<deform_cached_params>();
    std::vector<std::uint8_t> pixels;

    maps_setup(int map_type, int project, int affect, int quality) {
        record.active = 1;
        record.subKind = particles::kSubKindFields;
        record.typeValue = 11;
        record.type = pool.Popup(11);
        record.originType = pool.Popup(1);
        record.size = pool.Number(200);
        record.sizeY = pool.Number(200);
        record.sizeZ = pool.Number(200);
        record.amount = pool.Number(80);
        record.randomize = pool.Number(20);
        record.particleSizeAmount = pool.Number(100);
        record.particlePositionAmount = pool.Number(100);
        record.mapType = pool.Popup(map_type);
        record.mapSizeType = pool.Popup(2);
        record.mapProjectionType = pool.Popup(project);
        record.mapProjectionApply = pool.Popup(8);
        record.mapUseSelection = pool.Popup(affect);
        record.mapAffectType = pool.Popup(1);
        record.mapTimeSample = pool.Popup(1);
        record.mapSampleQuality = pool.Popup(quality);
        record.mapAffectOffset = pool.Number(0);
        // Only map type 3 names a source layer; the graph map gets 0.
        record.mapSourceLayer = pool.Layer(map_type == 3 ? 7 : 0);
        curves->over_length.varying = 1;
        // A straight ramp, with sample 500 holding 0.5, so different positions on the graph give
        // different values.
        for (int i = 0; i < kCachedCurveEntries; ++i)
            curves->over_length.samples.push_back(static_cast<float>(i) / 1000.0f);
        record.cachedParams = curves;
        render.key_info.pixel_kind = 1;
        lcg rng;
        // 256 * 128 * 4 is 131,072 bytes. Widening the first factor makes the whole product
        // std::size_t.
        pixels.resize(std::size_t(frame_width) * frame_height * 4);
        for (std::uint8_t& b : pixels)
            b = static_cast<std::uint8_t>(rng.next() * 255.0f);
    }

    std::unique_ptr<particles::maps_deform_manipulator> make() {
        auto maps = std::make_unique<particles::maps_deform_manipulator>(&record, render, nullptr, 0.0f);
        PF_LayerDef view{};
        view.data = pixels.data();
        view.width = frame_width;
        view.height = frame_height;
        // Rows are packed without padding, 1024 bytes each, matching the way pixels was sized.
        view.rowbytes = frame_width * 4;
        // The cache is marked valid and given its view by hand, since no host supplies a layer
        // here. take_frame comes last so that it finds the view in place.
        maps->texture_cache.valid = true;
        maps->texture_cache.views = {view};
        maps->take_frame();
        return maps;
    }
};

void run_maps(benchmark::State& state, int map_type, int project, int affect, int quality) {
    maps_setup setup(map_type, project, affect, quality);
    auto maps = setup.make();
    const std::vector<particle_info> source = make_particles();
    std::vector<particle_info> particles;
    for (auto _ : state) {
        state.PauseTiming();
        // Restoring the source gives every iteration the same input; otherwise later passes would
        // work on particles the field had already changed.
        particles = source;
        state.ResumeTiming();
        maps->apply_all(particles);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}

void BM_MapsGraphOpacity(benchmark::State& state) {
    run_maps(state, 1, 1, 1, 1);
}
void BM_MapsLayerColorNearest(benchmark::State& state) {
    run_maps(state, 3, 4, 3, 1);
}
void BM_MapsLayerColorBilinear(benchmark::State& state) {
    // Differs from the nearest variant only in the last argument, quality 2 instead of 1, so the
    // gap between the two is the cost of the filtering.
    run_maps(state, 3, 4, 3, 2);
}

// apply_all's bookkeeping (previous position and size) and one multiply per particle.
void BM_PlainLoop(benchmark::State& state) {
    const std::vector<particle_info> source = make_particles();
    std::vector<particle_info> particles;
    for (auto _ : state) {
        state.PauseTiming();
        particles = source;
        state.ResumeTiming();
        for (particle_info& p : particles) {
            // Each copy is halved once, so alpha does not shrink towards zero over a long run.
            p.colour.alpha *= 0.5f;
            p.previous_position = p.position;
            p.base_size = p.size;
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}

// Benchmarks run in the order they are registered, which puts the baseline first in the results.
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapsGraphOpacity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapsLayerColorNearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapsLayerColorBilinear)->Unit(benchmark::kMicrosecond);

} // namespace
