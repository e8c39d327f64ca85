// The first example scene (a point emitter, a Forces node with gravity, a particle node) at
// 1920 x 1080, its rate raised so that about 100,000 or 1,000,000 particles live at the frame drawn
// (its last, when the first particles have long died). The scene builder writes the project; the host
// layer opens and renders it with the main effect's entry in this process and the real controls
// builds.
//
// The reference scene ("reference": 250,000 births a second living on, about 1,000,000 particles
// at its last frame, 1920 x 1080) is reported row by row, each row measured over the same frames as
// two floors timed inside them: "floor positions", a plain loop computing as many positions as the
// frame's list holds in closed form from their birth times (no draws), and "floor blend", a constant
// colour blended with the normal transfer mode into every drawn particle's screen rectangle. Each
// row's "ratio" is its time over the sum of the floors; "peak_MB" is the process's peak resident size;
// "gen_ms" the generation run made again inside each frame, by the row's workers. Those rows compute
// every frame alone; "reference_range" renders the reference's frames in order, each continuing from
// the births of the frames before, against its last frame alone.
//
// "reference/scaling" renders the reference frame with one worker and with all, side by side, and
// reports one worker's times over all workers' for the generation, the raster and the frame.
//
// "reference_animated" is the reference scene with its emission rate keyframed from half to one and a
// half times the scene's over the comp (an animated run, its births split across workers like a
// constant one's): its 1-worker and all-workers frames. "generation_split" rows (constant and
// animated) generate the frame's bundle again inside each frame, with one worker and with all of them
// in turn, three times each: "gen_1_ms" and "gen_all_ms" are the medians, "speedup" their ratio and
// "parts" the parts the all-workers run was split into (1: serial).
//
// Per frame of the fountain it reports:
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
#include <sys/resource.h>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/raster/flat_fill.h"
#include "Quorvale_render/raster/transfer_modes.h"
#include "Quorvale_render/types/pixel.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "host/src/host.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/frame_plan.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/frame/render_dispatch.h"
#include "simulation/frame/thread_manager.h"
#include "simulation/stepping/generate_particles.h"
#include "simulation/stepping/sequence_cache.h"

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
    double floor_position_seconds = 0;
    double floor_blend_seconds = 0;
    double inside_seconds = 0; // all of the measuring, taken out of the frame's time
    std::size_t particles = 0;
    std::size_t drawn = 0;
    int workers = 0;
};
frame_measure g_measure;

// The drawable particles' sort records, by the frame's own rule.
std::vector<particle_info_sort> sort_records(const std::vector<particle_info>& list,
                                             const SimRenderData& settings) {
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

// The position floor: `count` positions at time t in closed form from births spread evenly over
// [0, t], each with a velocity of its own (no draws) under gravity.
double floor_positions(std::size_t count, double t) {
    std::vector<render::vec3> positions(count);
    const steady::time_point start = steady::now();
    const float time = static_cast<float>(t);
    const float period = count > 0 ? time / static_cast<float>(count) : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float age = time - static_cast<float>(i) * period;
        const float spread = 1.0f + 0.001f * static_cast<float>(i & 1023u);
        const float vx = 30.0f * spread - 45.0f, vy = -840.0f * spread, vz = 10.0f * spread;
        positions[i] = {960.0f + vx * age, 918.0f + vy * age + 330.0f * age * age, vz * age};
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::ClobberMemory();
    return seconds_since(start);
}

// The blend floor: a constant colour blended with the normal transfer mode into each drawn
// particle's screen rectangle, clipped to the frame.
template <class P>
double floor_blend(const std::vector<particle_info_sort>& records, std::vector<P>& pixels, int width,
                   int height) {
    const P src = particles::flat_colour<P>(render::rgba<float>{0.5f, 1.0f, 0.72f, 0.32f});
    const steady::time_point start = steady::now();
    for (const particle_info_sort& r : records) {
        const int top = std::max(r.top, 0), bottom = std::min(r.bottom, height - 1);
        const int left = std::max(r.left, 0), right = std::min(r.right, width - 1);
        for (int y = top; y <= bottom; ++y) {
            P* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
            for (int x = left; x <= right; ++x)
                particles::blend_normal(src, row[x]);
        }
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
    return seconds_since(start);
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
        manager.launch(
            [&] { particle_thread_manager(run.info, out, nullptr, list, records, regions, manager); });
    manager.wait();
    g_measure.raster_seconds += seconds_since(raster);
    g_measure.drawn += records.size();
    g_measure.floor_position_seconds += floor_positions(list.size(), run.time);
    g_measure.floor_blend_seconds += floor_blend(records, pixels, settings.out_width, settings.out_height);
    g_measure.workers = workers;
    benchmark::DoNotOptimize(pixels.data());
    g_measure.inside_seconds += seconds_since(start);
}

// A scene's project at 1920 x 1080, for `live` particles (0: the scene's own rate), written once
// per run of the benchmark program.
std::string scene_project(const std::string& scene, long live) {
    static std::map<std::string, std::string> written;
    const std::string key = scene + "-" + std::to_string(live);
    if (const auto it = written.find(key); it != written.end())
        return it->second;
    const fs::path dir = fs::path(QUORVALE_BENCH_OUTPUT_DIR) / key;
    fs::create_directories(dir);
    std::string command = std::string("'") + QUORVALE_SCENES_TOOL + "' '" + dir.string() + "' --scene " +
                          scene + " --size 1920,1080";
    if (live > 0)
        command += " --particles " + std::to_string(live);
    if (std::system(command.c_str()) != 0)
        return {};
    return written[key] = (dir / (scene + ".json")).string();
}

// The host with the scene's project open, the main effect's entry in this process.
struct open_scene {
    host::Host h;
    host::Comp* comp = nullptr;
    double last_frame = 0;
    std::string error;

    explicit open_scene(const std::string& project) {
        if (project.empty()) {
            error = "the scene builder failed";
            return;
        }
        h.loadPlugins(QUORVALE_PLUGIN_DIR, &error);
        host::Plugin* main = h.findPlugin(kMainMatch);
        if (main == nullptr) {
            error = "no main effect in " QUORVALE_PLUGIN_DIR ": " + error;
            return;
        }
        main->entry = &in_process_main_entry;
        if (h.open(project, &error) != PF_Err_NONE || h.firstComp() == nullptr) {
            error = "cannot open the scene: " + error;
            return;
        }
        error.clear();
        comp = h.firstComp();
        last_frame = (std::round(comp->item->duration * comp->fps) - 1) / comp->fps;
    }
    open_scene(const open_scene&) = delete;
    open_scene& operator=(const open_scene&) = delete;
    ~open_scene() { h.exit(); }

    // Renders the frame at `time` (seconds); its wall-clock time, or a negative number when it failed.
    double render_at(double time) {
        host::Image image;
        const steady::time_point start = steady::now();
        const PF_Err err = h.renderFrame(*comp, time, image);
        const double wall = seconds_since(start);
        if (err != PF_Err_NONE) {
            error = "the frame failed: " + h.renderer().lastError();
            return -1;
        }
        return wall;
    }

    // Renders the last frame with the measuring seam; the frame's wall-clock time, or a negative
    // number when it failed.
    double render(frame_measure& measured) {
        g_measure = {};
        host::Image image;
        particles::set_frame_test_seams({measure, {}});
        const steady::time_point start = steady::now();
        const PF_Err err = h.renderFrame(*comp, last_frame, image);
        const double wall = seconds_since(start);
        particles::set_frame_test_seams({});
        measured = g_measure;
        if (err != PF_Err_NONE) {
            error = "the frame failed: " + h.renderer().lastError();
            return -1;
        }
        return wall;
    }
};

double peak_megabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Whether frames continue from the births of the frames before, for a scope.
class carrying_scope {
public:
    explicit carrying_scope(bool on) : saved_(particles::set_carrying(on)) {}
    carrying_scope(const carrying_scope&) = delete;
    carrying_scope& operator=(const carrying_scope&) = delete;
    ~carrying_scope() { particles::set_carrying(saved_); }

private:
    bool saved_;
};

// Argument: the particles alive at the frame.
void scene_frame(benchmark::State& state) {
    carrying_scope alone(false);
    open_scene scene(scene_project("fountain", static_cast<long>(state.range(0))));
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    frame_measure total;
    for (auto _ : state) {
        frame_measure m;
        const double wall = scene.render(m);
        if (wall < 0) {
            state.SkipWithError(scene.error.c_str());
            break;
        }
        state.SetIterationTime(std::max(wall - m.inside_seconds, 0.0));
        total.generation_seconds += m.generation_seconds;
        total.raster_seconds += m.raster_seconds;
        total.particles += m.particles;
        total.drawn += m.drawn;
        total.workers = m.workers;
    }

    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["particles"] = static_cast<double>(total.particles) / frames;
    state.counters["drawn"] = static_cast<double>(total.drawn) / frames;
    state.counters["workers"] = total.workers;
    state.counters["sim/s"] =
        total.generation_seconds > 0 ? static_cast<double>(total.particles) / total.generation_seconds : 0;
    state.counters["raster/s"] =
        total.raster_seconds > 0 ? static_cast<double>(total.drawn) / total.raster_seconds : 0;
}

// The rows of the reference frame.
enum reference_row { kFrameOneWorker, kFrameAllWorkers, kGeneration, kRaster, kFloorPositions, kFloorBlend };

// Sets the main effect's render workers for a row: one, or the machine's (the variable unset).
class worker_scope {
public:
    explicit worker_scope(bool one) {
        if (const char* v = std::getenv(kVariable))
            saved_ = v, had_ = true;
        if (one)
            setenv(kVariable, "1", 1);
        else
            unsetenv(kVariable);
    }
    worker_scope(const worker_scope&) = delete;
    worker_scope& operator=(const worker_scope&) = delete;
    ~worker_scope() {
        if (had_)
            setenv(kVariable, saved_.c_str(), 1);
        else
            unsetenv(kVariable);
    }

private:
    static constexpr const char* kVariable = "QUORVALE_RENDER_THREADS";
    std::string saved_;
    bool had_ = false;
};

// Generation with one worker and with all of them in turn, inside the same frames.
struct split_measure {
    std::vector<double> one, all;
    int parts = 0;
    int workers = 0;
};
split_measure g_split;

void measure_split(particles::generation_run& run) {
    for (int round = 0; round < 3; ++round)
        for (const bool one : {true, false}) {
            worker_scope workers(one);
            std::vector<particle_info> list;
            list.reserve(run.out.size());
            particles::genrate_thread_data thread;
            thread.sample_index = run.thread.sample_index;
            thread.engine = run.thread.engine;
            thread.results = run.thread.results;
            std::int32_t cursor = run.thread.body_index != nullptr ? *run.thread.body_index : 0;
            thread.body_index = &cursor;
            const steady::time_point start = steady::now();
            generate_particles(run.time, run.camera, list, run.bundle, false, run.info.render_data, thread);
            (one ? g_split.one : g_split.all).push_back(seconds_since(start));
            benchmark::DoNotOptimize(list.data());
            if (!one) {
                g_split.parts = thread.generation_parts;
                g_split.workers = std::max(particles::render_worker_count(), 1);
            }
        }
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Keyframes the emission rate of every emitter controls effect of the scene from half its value at
// the comp's start to one and a half times it at its end. False when the scene has none.
bool animate_rate(open_scene& scene) {
    bool found = false;
    const double end = scene.comp->item->duration;
    for (const std::unique_ptr<host::Layer>& layer : scene.comp->layers)
        for (const std::unique_ptr<host::EffectInstance>& effect : layer->effects) {
            if (effect->plugin == nullptr || effect->plugin->match_name != emitter_controls::kMatchName)
                continue;
            const auto index = static_cast<std::size_t>(kEmitterParamParticlesPerSecond);
            if (index >= effect->streams.size())
                continue;
            const double rate = effect->streams[index].value.v[0];
            if (scene.h.setParam(*effect, kEmitterParamParticlesPerSecond, host::Value{{0.5 * rate, 0, 0, 0}},
                                 0.0) != PF_Err_NONE ||
                scene.h.setParam(*effect, kEmitterParamParticlesPerSecond, host::Value{{1.5 * rate, 0, 0, 0}},
                                 end) != PF_Err_NONE)
                return false;
            found = true;
        }
    return found;
}

// The reference scene, constant or with its rate animated; each opened once, kept for every row.
open_scene* reference_scene(bool animated) {
    if (!animated) {
        static open_scene* scene = new open_scene(scene_project("reference", 0));
        return scene;
    }
    static open_scene* scene = [] {
        auto* s = new open_scene(scene_project("reference", 0));
        if (s->error.empty() && !animate_rate(*s))
            s->error = "the reference scene's emission rate cannot be keyframed";
        return s;
    }();
    return scene;
}

// Arguments: the row and whether the rate is animated. The time of the row's part of each frame;
// every row renders the whole frame and times both floors inside it.
void reference_frame(benchmark::State& state) {
    const auto row = static_cast<reference_row>(state.range(0));
    worker_scope workers(row == kFrameOneWorker);
    carrying_scope alone(false);
    open_scene* scene = reference_scene(state.range(1) != 0);
    if (!scene->error.empty()) {
        state.SkipWithError(scene->error.c_str());
        return;
    }
    double row_seconds = 0, floor_seconds = 0, generation_seconds = 0;
    frame_measure last;
    for (auto _ : state) {
        frame_measure m;
        const double wall = scene->render(m);
        if (wall < 0) {
            state.SkipWithError(scene->error.c_str());
            return;
        }
        const double frame = std::max(wall - m.inside_seconds, 0.0);
        const double seconds[] = {frame,
                                  frame,
                                  m.generation_seconds,
                                  m.raster_seconds,
                                  m.floor_position_seconds,
                                  m.floor_blend_seconds};
        state.SetIterationTime(seconds[row]);
        row_seconds += seconds[row];
        floor_seconds += m.floor_position_seconds + m.floor_blend_seconds;
        generation_seconds += m.generation_seconds;
        last = m;
    }
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ratio"] = floor_seconds > 0 ? row_seconds / floor_seconds : 0;
    state.counters["floors_ms"] = 1000.0 * floor_seconds / frames;
    state.counters["gen_ms"] = 1000.0 * generation_seconds / frames;
    state.counters["particles"] = static_cast<double>(last.particles);
    state.counters["drawn"] = static_cast<double>(last.drawn);
    state.counters["workers"] = row == kFrameOneWorker ? 1 : last.workers;
    state.counters["peak_MB"] = peak_megabytes();
}

// Argument: whether the rate is animated. The frame's time; the generation runs are the counters.
void generation_split(benchmark::State& state) {
    carrying_scope alone(false);
    open_scene* scene = reference_scene(state.range(0) != 0);
    if (!scene->error.empty()) {
        state.SkipWithError(scene->error.c_str());
        return;
    }
    g_split = {};
    for (auto _ : state) {
        host::Image image;
        particles::set_frame_test_seams({measure_split, {}});
        const steady::time_point start = steady::now();
        const PF_Err err = scene->h.renderFrame(*scene->comp, scene->last_frame, image);
        state.SetIterationTime(seconds_since(start));
        particles::set_frame_test_seams({});
        if (err != PF_Err_NONE) {
            state.SkipWithError(("the frame failed: " + scene->h.renderer().lastError()).c_str());
            return;
        }
    }
    const double one = median(g_split.one), all = median(g_split.all);
    state.counters["gen_1_ms"] = 1000.0 * one;
    state.counters["gen_all_ms"] = 1000.0 * all;
    state.counters["speedup"] = all > 0 ? one / all : 0;
    state.counters["parts"] = g_split.parts;
    state.counters["workers"] = g_split.workers;
}

// A sequence of the reference: its frames 0 to the last rendered in order, each continuing from the
// births of the frames before, against the same frames each computed alone, with the machine's
// workers. The two are measured side by side, frame by frame (the frame alone first: it leaves the
// carried births as they are), so that both see the same load. "ratio" is the carried range's time
// over the last frame's alone, "ratio_alone" the range's computed alone, "speedup" the one range's
// time over the other's; "peak_MB" is the process's peak resident size after the range.
void reference_range(benchmark::State& state) {
    open_scene* scene = reference_scene(false);
    if (!scene->error.empty()) {
        state.SkipWithError(scene->error.c_str());
        return;
    }
    const int last = static_cast<int>(std::lround(scene->last_frame * scene->comp->fps));
    double carried_seconds = 0, alone_seconds = 0, last_alone_seconds = 0;
    for (auto _ : state) {
        double carried = 0, alone = 0, last_alone = 0;
        for (int frame = 0; frame <= last; ++frame) {
            const double time = frame / scene->comp->fps;
            double wall = 0;
            {
                carrying_scope off(false);
                wall = scene->render_at(time);
            }
            if (wall < 0)
                break;
            alone += wall;
            last_alone = wall;
            carrying_scope on(true);
            wall = scene->render_at(time);
            if (wall < 0)
                break;
            carried += wall;
        }
        if (!scene->error.empty()) {
            state.SkipWithError(scene->error.c_str());
            return;
        }
        state.SetIterationTime(carried);
        carried_seconds += carried;
        alone_seconds += alone;
        last_alone_seconds += last_alone;
    }
    state.counters["frames"] = last + 1;
    state.counters["ratio"] = last_alone_seconds > 0 ? carried_seconds / last_alone_seconds : 0;
    state.counters["ratio_alone"] = last_alone_seconds > 0 ? alone_seconds / last_alone_seconds : 0;
    state.counters["speedup"] = carried_seconds > 0 ? alone_seconds / carried_seconds : 0;
    state.counters["peak_MB"] = peak_megabytes();
}

// The reference frame's scaling: each iteration renders it with one worker and then with the
// workers the environment gives (QUORVALE_RENDER_THREADS, or the machine's), side by side in one
// run. The reported time is the generation and raster of the second; the counters are one worker's
// times over the second's (medians of the iterations): "generation_x", "raster_x", their sum
// "phase_x", and the whole frame's "frame_x".
void reference_scaling(benchmark::State& state) {
    carrying_scope alone(false);
    open_scene* scene = reference_scene(false);
    if (!scene->error.empty()) {
        state.SkipWithError(scene->error.c_str());
        return;
    }
    const int workers = std::max(particles::render_worker_count(), 1);
    std::vector<double> generation, raster, phase, frame;
    for (auto _ : state) {
        frame_measure m[2];
        double wall[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            worker_scope scope(k == 0);
            if (k == 1)
                setenv("QUORVALE_RENDER_THREADS", std::to_string(workers).c_str(), 1);
            wall[k] = scene->render(m[k]);
            if (wall[k] < 0) {
                state.SkipWithError(scene->error.c_str());
                return;
            }
        }
        state.SetIterationTime(m[1].generation_seconds + m[1].raster_seconds);
        const auto ratio = [](double one, double many) { return many > 0 ? one / many : 0.0; };
        generation.push_back(ratio(m[0].generation_seconds, m[1].generation_seconds));
        raster.push_back(ratio(m[0].raster_seconds, m[1].raster_seconds));
        phase.push_back(ratio(m[0].generation_seconds + m[0].raster_seconds,
                              m[1].generation_seconds + m[1].raster_seconds));
        frame.push_back(ratio(wall[0] - m[0].inside_seconds, wall[1] - m[1].inside_seconds));
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["workers"] = workers;
    state.counters["generation_x"] = median(generation);
    state.counters["raster_x"] = median(raster);
    state.counters["phase_x"] = median(phase);
    state.counters["frame_x"] = median(frame);
}

// The reference rows first, so that their peak resident size is the reference frame's own.
const bool g_reference_rows = [] {
    const std::pair<const char*, reference_row> rows[] = {
        {"reference/frame_1_worker", kFrameOneWorker},  {"reference/frame_all_workers", kFrameAllWorkers},
        {"reference/generation", kGeneration},          {"reference/raster", kRaster},
        {"reference/floor_positions", kFloorPositions}, {"reference/floor_blend", kFloorBlend},
    };
    for (const auto& [name, row] : rows)
        benchmark::RegisterBenchmark(name, reference_frame)
            ->Args({row, 0})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    const std::pair<const char*, reference_row> animated_rows[] = {
        {"reference_animated/frame_1_worker", kFrameOneWorker},
        {"reference_animated/frame_all_workers", kFrameAllWorkers},
    };
    for (const auto& [name, row] : animated_rows)
        benchmark::RegisterBenchmark(name, reference_frame)
            ->Args({row, 1})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    for (const auto& [name, animated] :
         {std::pair{"reference/generation_split", 0}, std::pair{"reference_animated/generation_split", 1}})
        benchmark::RegisterBenchmark(name, generation_split)
            ->Arg(animated)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RegisterBenchmark("reference/scaling", reference_scaling)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    return true;
}();

BENCHMARK(reference_range)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(scene_frame)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
