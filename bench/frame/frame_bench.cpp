// The tiled software render of one frame: 1,000,000 discs of radius 2 to 8 pixels scattered over
// 1920 x 1080, drawn by the region workers as the frame driver starts them (sort records made
// beforehand, the region table and the workers made per frame), 8-bit and float, on 1, 2 and all
// hardware workers. The reported time is the wall-clock time of one frame.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/pixel.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/render_dispatch.h"
#include "simulation/frame/thread_manager.h"

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int particle_count = 1000000;

using bench_support::lcg;

struct scene {
    std::vector<particle_info> particles;
    std::vector<particle_info_sort> records;

    scene() {
        lcg rng;
        particles.reserve(particle_count);
        for (int i = 0; i < particle_count; ++i) {
            particle_info p;
            p.shape_kind = 0;
            p.position = {rng.next() * width, rng.next() * height, 1.0f + rng.next() * 999.0f};
            p.size = 2.0f + rng.next() * 6.0f;
            p.softness = 0.5f;
            p.colour = {0.5f + 0.5f * rng.next(), rng.next(), rng.next(), rng.next()};
            p.transfer_mode = 1;
            particles.push_back(p);
        }
        records.reserve(particles.size());
        for (std::size_t i = 0; i < particles.size(); ++i)
            records.emplace_back(particles[i], static_cast<std::int32_t>(i));
    }
};

const scene& shared_scene() {
    static const scene s;
    return s;
}

// Argument: workers, 0 for the hardware thread count.
template <class P> void tiled_frame(benchmark::State& state) {
    const scene& s = shared_scene();
    const int workers = state.range(0) > 0
                            ? static_cast<int>(state.range(0))
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<P> pixels(static_cast<std::size_t>(width) * height);
    const particles::bitmap_info out{width, height, pixels.data(),
                                     static_cast<std::int32_t>(width * sizeof(P)),
                                     render::pixel_traits<P>::bits};
    SimInfo info;
    info.render_data.quality_samples = 2;
    std::vector<particle_info_sort> records;
    for (auto _ : state) {
        state.PauseTiming();
        records = s.records;
        state.ResumeTiming();
        particles::render_thread_data regions;
        particles::make_render_regions(regions, width, height, workers);
        particles::thread_manager manager;
        for (int t = 0; t < workers; ++t)
            manager.launch(
                [&] { particle_thread_manager(info, out, nullptr, s.particles, records, regions, manager); });
        manager.wait();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["workers"] = workers;
    state.counters["particles/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * particle_count, benchmark::Counter::kIsRate);
}

using u8 = render::uint_rgba<unsigned char>;
using f32 = render::rgba<float>;

BENCHMARK(tiled_frame<u8>)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tiled_frame<f32>)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
