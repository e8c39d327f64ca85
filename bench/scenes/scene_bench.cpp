// The first example scene (a point emitter, a Forces node with gravity, a particle node) at
// 1920 x 1080, its rate raised so that about 100,000 or 1,000,000 particles live at the frame drawn
// (its last, when the first particles have long died). The scene builder writes the project; the host
// layer opens and renders it with the main effect's entry in this process and the real controls
// builds.
//
// Per frame it reports:
// - the whole frame's wall-clock time (the reported time), without the measurements below;
// - "sim/s": particles per second of the simulation, generation and forces: the frame's bundle is
//   generated once more, at the frame's time and with the frame's caches, from inside the frame
//   (after its own generation run) into a list of its own;
// - "raster/s": drawn particles per second of the tiled software render of that list into a frame of
//   the output's size, by as many workers as the frame uses ("workers");
// - "particles": the particles that list holds; "drawn": those the render draws (on screen,
//   neither clipped nor discarded).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/pixel.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "host/src/host.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/frame_plan.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/frame/render_dispatch.h"
#include "simulation/frame/thread_manager.h"
#include "simulation/stepping/generate_particles.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";

double seconds_since(steady::time_point start) {
    return std::chrono::duration<double>(steady::now() - start).count();
}

PF_Err make_default_arb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

// The main effect's entry as its plug-in defines it, in this process.
PF_Err in_process_main_entry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra) {
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), make_default_arb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

// What the measurements inside one frame found. Written on the frame's render thread, read once the
// frame has been joined.
struct frame_measure {
    double generation_seconds = 0;
    double raster_seconds = 0;
    double inside_seconds = 0; // all of the measuring, taken out of the frame's time
    std::size_t particles = 0;
    std::size_t drawn = 0;
    int workers = 0;
};
frame_measure g_measure;

// The drawable particles' sort records, by the frame's own rule.
std::vector<particle_info_sort> sort_records(const std::vector<particle_info>& list, const SimRenderData& settings) {
    std::vector<particle_info_sort> records;
    records.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const particle_info& p = list[i];
        if (p.discard || p.clipped || p.drawn_as_model || !particles::passes_preview_filter(p, settings))
            continue;
        particle_info_sort record(p, static_cast<std::int32_t>(i));
        if (record.top <= settings.out_height && record.left <= settings.out_width && record.bottom >= 0 &&
            record.right >= 0)
            records.push_back(record);
    }
    return records;
}

void measure(particles::generation_run& run) {
    const steady::time_point start = steady::now();
    SimRenderData& settings = run.info.render_data;

    std::vector<particle_info> list;
    list.reserve(run.out.size());
    particles::genrate_thread_data thread;
    thread.sample_index = run.thread.sample_index;
    thread.engine = run.thread.engine;
    thread.results = run.thread.results;
    std::int32_t cursor = run.thread.body_index != nullptr ? *run.thread.body_index : 0;
    thread.body_index = &cursor;
    const steady::time_point generation = steady::now();
    generate_particles(run.time, run.camera, list, run.bundle, false, settings, thread);
    g_measure.generation_seconds += seconds_since(generation);
    g_measure.particles += list.size();

    std::vector<particle_info_sort> records = sort_records(list, settings);
    using pixel = render::uint_rgba<unsigned char>;
    std::vector<pixel> pixels(static_cast<std::size_t>(settings.out_width) * settings.out_height);
    const particles::bitmap_info out{settings.out_width, settings.out_height, pixels.data(),
                                     static_cast<std::int32_t>(settings.out_width * sizeof(pixel)),
                                     render::pixel_traits<pixel>::bits};
    const int workers = std::max(particles::render_worker_count(), 1);
    const steady::time_point raster = steady::now();
    particles::render_thread_data regions;
    particles::make_render_regions(regions, settings.out_width, settings.out_height, workers);
    particles::thread_manager manager;
    for (int i = 0; i < workers; ++i)
        manager.launch([&] { particle_thread_manager(run.info, out, nullptr, list, records, regions, manager); });
    manager.wait();
    g_measure.raster_seconds += seconds_since(raster);
    g_measure.drawn += records.size();
    g_measure.workers = workers;
    benchmark::DoNotOptimize(pixels.data());
    g_measure.inside_seconds += seconds_since(start);
}

// The scene's project for `live` particles, written once per run of the benchmark program.
std::string scene_project(long live) {
    static std::map<long, std::string> written;
    if (const auto it = written.find(live); it != written.end())
        return it->second;
    const fs::path dir = fs::path(QUORVALE_BENCH_OUTPUT_DIR) / std::to_string(live);
    fs::create_directories(dir);
    const std::string command = std::string("'") + QUORVALE_SCENES_TOOL + "' '" + dir.string() +
                                "' --scene fountain --size 1920,1080 --particles " + std::to_string(live);
    if (std::system(command.c_str()) != 0)
        return {};
    return written[live] = (dir / "fountain.json").string();
}

// Argument: the particles alive at the frame.
void scene_frame(benchmark::State& state) {
    const std::string project = scene_project(static_cast<long>(state.range(0)));
    if (project.empty()) {
        state.SkipWithError("the scene builder failed");
        return;
    }
    host::Host h;
    std::string error;
    h.loadPlugins(QUORVALE_PLUGIN_DIR, &error);
    host::Plugin* main = h.findPlugin(kMainMatch);
    if (main == nullptr) {
        state.SkipWithError(("no main effect in " QUORVALE_PLUGIN_DIR ": " + error).c_str());
        return;
    }
    main->entry = &in_process_main_entry;
    if (h.open(project, &error) != PF_Err_NONE || h.firstComp() == nullptr) {
        state.SkipWithError(("cannot open the scene: " + error).c_str());
        return;
    }
    host::Comp& comp = *h.firstComp();
    const double last_frame = (std::round(comp.item->duration * comp.fps) - 1) / comp.fps;
    particles::set_frame_test_seams({measure, {}});

    frame_measure total;
    for (auto _ : state) {
        g_measure = {};
        host::Image image;
        const steady::time_point start = steady::now();
        const PF_Err err = h.renderFrame(comp, last_frame, image);
        const double wall = seconds_since(start);
        if (err != PF_Err_NONE) {
            state.SkipWithError(("the frame failed: " + h.renderer().lastError()).c_str());
            break;
        }
        state.SetIterationTime(std::max(wall - g_measure.inside_seconds, 0.0));
        total.generation_seconds += g_measure.generation_seconds;
        total.raster_seconds += g_measure.raster_seconds;
        total.particles += g_measure.particles;
        total.drawn += g_measure.drawn;
        total.workers = g_measure.workers;
    }
    particles::set_frame_test_seams({});
    h.exit();

    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["particles"] = static_cast<double>(total.particles) / frames;
    state.counters["drawn"] = static_cast<double>(total.drawn) / frames;
    state.counters["workers"] = total.workers;
    state.counters["sim/s"] =
        total.generation_seconds > 0 ? static_cast<double>(total.particles) / total.generation_seconds : 0;
    state.counters["raster/s"] =
        total.raster_seconds > 0 ? static_cast<double>(total.drawn) / total.raster_seconds : 0;
}

BENCHMARK(scene_frame)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
