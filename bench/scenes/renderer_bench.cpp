// OpenGL against software on one scene, in one run: the frame-speed reference scene (the fountain at
// 250,000 births a second living on, about 1,000,000 particles at its last frame, 1920 x 1080, as
// scene_bench builds it) rendered by the main effect in the host layer, once as it is (discs, the
// software rasteriser) and then with the particle node's "Shape:" "Model", drawn by the OpenGL
// renderer: the default box of 300 triangles, and a plane primitive of one quad from a model node
// (the scene "reference_plane": the same emitter, seed and camera). The OpenGL rows run at sampling
// settings 1 ("Quality Settings:" Medium) and 4 (Very High), with the main effect's Shadows and
// Ambient Occlusion off, then on. A spot light that casts shadows is added to the composition.
//
// Each row reports the frame's render time apart from the simulation (from the end of the last
// generation run to the end of the frame), "particles" (those the generation runs made), "part/s"
// (particles per second of that render time) and "ratio" (the row's render time over the software
// row's). "lp_threads" is LP_NUM_THREADS (0: unset, llvmpipe then uses every core) and "workers" the
// main effect's software render workers.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "host/src/host.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/frame/thread_manager.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kParticleMatch = "KM_Qorvle_cntrls_particle_1";
constexpr int kQuality = 15, kOcclusion = 33, kShadows = 48; // main effect
constexpr int kShape = 7;                                    // particle node
constexpr double kShapeDisc = 1, kShapeModel = 6;
constexpr double kMedium = 1, kHigh = 2, kVeryHigh = 3; // "Quality Settings:": sampling settings 1, 2, 4

PF_Err make_default_arb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

PF_Err in_process_main_entry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra) {
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), make_default_arb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

// Written on the frame's render thread, read once the frame has been joined.
steady::time_point g_generated;
std::size_t g_particles = 0;

void after_generation(particles::generation_run& run) {
    g_particles += run.out.size();
    g_generated = steady::now();
}

struct reference_scene {
    host::Host h;
    host::Comp* comp = nullptr;
    host::EffectInstance* main = nullptr;
    host::EffectInstance* particle = nullptr;
    double last_frame = 0;
    std::string error;

    // `name`: "reference" or "reference_plane" (whose model node needs the stand-ins).
    explicit reference_scene(const std::string& name) {
        const fs::path dir = fs::path(QUORVALE_BENCH_OUTPUT_DIR) / "renderer";
        fs::create_directories(dir);
        const std::string command = std::string("'") + QUORVALE_SCENES_TOOL + "' '" + dir.string() +
                                    "' --scene " + name + " --size 1920,1080 --standins '" +
                                    QUORVALE_STANDIN_DIR + "'";
        if (std::system(command.c_str()) != 0) {
            error = "the scene builder failed";
            return;
        }
        h.loadPlugins(QUORVALE_STANDIN_DIR, &error);
        h.loadPlugins(QUORVALE_PLUGIN_DIR, &error);
        host::Plugin* plugin = h.findPlugin(kMainMatch);
        if (plugin == nullptr) {
            error = "no main effect in " QUORVALE_PLUGIN_DIR ": " + error;
            return;
        }
        plugin->entry = &in_process_main_entry;
        if (h.open((dir / (name + ".json")).string(), &error) != PF_Err_NONE || h.firstComp() == nullptr) {
            error = "cannot open the scene: " + error;
            return;
        }
        error.clear();
        comp = h.firstComp();
        last_frame = (std::round(comp->item->duration * comp->fps) - 1) / comp->fps;
        for (const auto& layer : comp->layers)
            for (const auto& e : layer->effects) {
                if (e->plugin != nullptr && e->plugin->match_name == kMainMatch)
                    main = e.get();
                if (e->plugin != nullptr && e->plugin->match_name == kParticleMatch)
                    particle = e.get();
            }
        if (main == nullptr || particle == nullptr) {
            error = "the scene has no main effect or particle node";
            return;
        }
        // A spot light at the upper left that casts shadows.
        host::Layer* light = h.addLayer(*comp, AEGP_ObjectType_LIGHT, "Key");
        light->light_type = AEGP_LightType_SPOT;
        light->stream(AEGP_LayerStream_POSITION)->value.v = {300, 100, -1500, 0};
        light->stream(AEGP_LayerStream_POINT_OF_INTEREST)->value.v = {960, 540, 0, 0};
        light->stream(AEGP_LayerStream_CASTS_SHADOWS)->value.v[0] = 1;
        light->stream(AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE)->value.v[0] = 5000;
    }
    reference_scene(const reference_scene&) = delete;
    reference_scene& operator=(const reference_scene&) = delete;
    ~reference_scene() { h.exit(); }

    void set(host::EffectInstance& e, int index, double value) {
        host::Value v;
        v.v[0] = value;
        if (h.setParam(e, index, v) != PF_Err_NONE)
            error = "cannot set parameter " + std::to_string(index);
    }

    // The render time of the last frame apart from the simulation; negative when it failed.
    double render() {
        g_particles = 0;
        g_generated = steady::now();
        particles::frame_test_seams seams;
        seams.after_generation = after_generation;
        particles::set_frame_test_seams(seams);
        host::Image image;
        const PF_Err err = h.renderFrame(*comp, last_frame, image);
        const steady::time_point end = steady::now();
        particles::set_frame_test_seams({});
        if (err != PF_Err_NONE) {
            error = "the frame failed: " + h.renderer().lastError();
            return -1;
        }
        return std::chrono::duration<double>(end - g_generated).count();
    }
};

// The scene of the discs and the box, and the scene of the plane; each kept for every row.
reference_scene& scene(bool plane) {
    if (plane) {
        static reference_scene* s = new reference_scene("reference_plane");
        return *s;
    }
    static reference_scene* s = new reference_scene("reference");
    return *s;
}

enum shape { discs = 0, box = 1, plane = 2 };

double g_software_seconds = 0; // the software row's render time, for the ratios

// Arguments: the shape (discs: the software row), the sampling setting (1 or 4; the software row
// keeps the default, High), shadows and occlusion (0 or 1).
void renderer_frame(benchmark::State& state) {
    const auto drawn = static_cast<shape>(state.range(0));
    reference_scene& s = scene(drawn == plane);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const bool software = drawn == discs;
    s.set(*s.particle, kShape, software ? kShapeDisc : kShapeModel);
    s.set(*s.main, kQuality, software ? kHigh : state.range(1) == 4 ? kVeryHigh : kMedium);
    s.set(*s.main, kShadows, double(state.range(2)));
    s.set(*s.main, kOcclusion, double(state.range(2)));
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = s.render();
        if (seconds < 0) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (software)
        g_software_seconds = mean;
    state.counters["particles"] = double(g_particles);
    state.counters["part/s"] = mean > 0 ? double(g_particles) / mean : 0;
    state.counters["ratio"] = g_software_seconds > 0 ? mean / g_software_seconds : 0;
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = lp != nullptr ? std::atof(lp) : 0;
    state.counters["workers"] = std::max(particles::render_worker_count(), 1);
}

// The software row first: the others' ratios are to it. One frame a row: the slowest rows take
// minutes.
BENCHMARK(renderer_frame)
    ->ArgNames({"shape", "sampling", "shadows_ao"})
    ->Args({discs, 0, 0})
    ->Args({box, 1, 0})
    ->Args({box, 4, 0})
    ->Args({box, 1, 1})
    ->Args({box, 4, 1})
    ->Args({plane, 1, 0})
    ->Args({plane, 4, 0})
    ->Args({plane, 1, 1})
    ->Args({plane, 4, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
