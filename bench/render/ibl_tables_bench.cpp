// The image-based lighting tables baked against loaded from the table cache, in one run. Each
// iteration builds the texture pipeline (its programs and the BRDF table) and the environment maps of
// a 2048 x 1024 picture at the Medium quality's sample counts, first in an empty cache folder (a
// bake, written to the folder) and then again (a load). Times are the process's processor time, so
// that the driver's own threads count: `bake_cpu_ms`, `load_cpu_ms` and `ratio` (bake over load), for
// the pipeline (`pipeline_*`) and the environment (`environment_*`) apart.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "Quorvale_render/opengl_context/context.h"
#include "Quorvale_render/renderer/render_context.h"
#include "Quorvale_render/renderer/table_cache.h"

namespace {

namespace fs = std::filesystem;

double process_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A lat-long picture with some structure: bands of colour over a gradient.
std::vector<render::uint_rgba<unsigned char>> picture_pixels(int width, int height) {
    std::vector<render::uint_rgba<unsigned char>> pixels(static_cast<std::size_t>(width) *
                                                         static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = {
                255, static_cast<unsigned char>(x * 255 / width),
                static_cast<unsigned char>(y * 255 / height),
                static_cast<unsigned char>((x / 64 + y / 64) % 2 ? 220 : 30)};
    return pixels;
}

void BM_ibl_tables_bake_vs_load(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "quorvale-ibl-tables-bench";
    setenv("QUORVALE_CACHE_DIR", dir.c_str(), 1);
    gl::global_context global;
    gl::context context(global);

    constexpr int width = 2048, height = 1024;
    auto pixels = picture_pixels(width, height);
    const gypsum::texture picture{
        gypsum::pixel_type::bits8, 4, {0, 0, width - 1, height - 1}, width * 4, pixels.data()};
    double pipeline_ms[2] = {0, 0}, environment_ms[2] = {0, 0};
    for (auto _ : state) {
        fs::remove_all(dir);
        for (int pass = 0; pass < 2; ++pass) {
            const double t0 = process_cpu_ms();
            gypsum::texture_pipeline pipeline;
            const double t1 = process_cpu_ms();
            const gypsum::texture_pipeline::environment env = gypsum::texture_pipeline::make_environment(
                pipeline, picture, {0, 0, 255, 255}, 512, 64, 64, gl33core::GL_TEXTURE0);
            gl33core::glFinish();
            const double t2 = process_cpu_ms();
            benchmark::DoNotOptimize(env.specular.get());
            pipeline_ms[pass] += t1 - t0;
            environment_ms[pass] += t2 - t1;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pipeline_bake_cpu_ms"] = pipeline_ms[0] / n;
    state.counters["pipeline_load_cpu_ms"] = pipeline_ms[1] / n;
    state.counters["pipeline_ratio"] = pipeline_ms[0] / pipeline_ms[1];
    state.counters["environment_bake_cpu_ms"] = environment_ms[0] / n;
    state.counters["environment_load_cpu_ms"] = environment_ms[1] / n;
    state.counters["environment_ratio"] = environment_ms[0] / environment_ms[1];
    state.counters["bakes"] = static_cast<double>(gypsum::table_cache::bakes()) / n;
    fs::remove_all(dir);
}
BENCHMARK(BM_ibl_tables_bake_vs_load)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
