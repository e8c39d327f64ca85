#include "simulation/frame/frame_driver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/particle_bitmap/opengl_bitmap.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/matrix.h"
#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/frame/frame_plan.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/frame/motion_blur.h"
#include "simulation/frame/render_dispatch.h"
#include "simulation/frame/texture_source.h"
#include "simulation/frame/thread_manager.h"
#include "simulation/maths/camera.h"
#include "simulation/maths/quaternion.h"
#include "simulation/physics/europa_engine.h"
#include "simulation/physics/physics_loops.h"
#include "simulation/stepping/generate_particles.h"
#include "simulation/stepping/host_checks.h"
#include "simulation/stepping/motion_idx.h"
#include "simulation/stepping/sequence_cache.h"
#include "simulation/studio/studio_camera.h"
#include "simulation/textures/layer_frame_reader.h"
#include "simulation/textures/preflight_source_nodes.h"

using particles::bundle_active;
using particles::count_of;
using particles::model_active;

namespace particles {
namespace {

std::atomic<frame_test_hook> g_frame_test_hook{nullptr};

std::mutex g_seams_mutex;
std::shared_ptr<const frame_test_seams> g_seams;

std::shared_ptr<const frame_test_seams> current_seams() {
    std::lock_guard lock(g_seams_mutex);
    return g_seams;
}

} // namespace

void set_frame_test_hook(frame_test_hook hook) {
    g_frame_test_hook.store(hook);
}

void set_frame_test_seams(frame_test_seams seams) {
    std::shared_ptr<const frame_test_seams> next;
    if (seams.after_generation || seams.make_opengl_bitmap)
        next = std::make_shared<const frame_test_seams>(std::move(seams));
    std::lock_guard lock(g_seams_mutex);
    g_seams = std::move(next);
}

} // namespace particles

namespace {

constexpr int kRendered = 0;
constexpr int kCancelled = 2;

constexpr char kStatusFormat[] = "Quorvale: %i Particles";

// The frame's lease on the births its instance carries between frames: the generation runs use them
// while the frame holds it; a frame that does not end rendered (cancelled, out of memory, failed)
// drops them. Another frame of the instance rendering at the same time gets no lease and computes
// its births in full.
class carried_lease {
public:
    explicit carried_lease(SimRenderData& settings) : settings_(settings) {
        particles::sequence_cache* cache = settings.sequence_cache.get();
        if (cache != nullptr && particles::carrying() && cache->try_lock()) {
            held_ = cache;
            settings.carried = cache;
        }
    }
    carried_lease(const carried_lease&) = delete;
    carried_lease& operator=(const carried_lease&) = delete;
    ~carried_lease() {
        settings_.carried = nullptr;
        if (held_ == nullptr)
            return;
        if (!kept_)
            held_->drop();
        held_->unlock();
    }

    // The frame rendered: what it recorded stays.
    void keep() { kept_ = true; }

private:
    SimRenderData& settings_;
    particles::sequence_cache* held_ = nullptr;
    bool kept_ = false;
};

// Refuses a frame that has nothing to project with or nothing valid to draw into.
void check_frame_input(const SimRenderData& settings) {
    if (settings.camera_matrices.empty())
        throw std::invalid_argument("frame: no camera matrix");
    if (settings.out_bits != 8 && settings.out_bits != 16 && settings.out_bits != 32)
        throw std::invalid_argument("frame: the output is not of 8, 16 or 32 bits per channel");
    if (settings.out_width < 0 || settings.out_height < 0)
        throw std::invalid_argument("frame: negative output size");
    if (settings.out_width == 0 || settings.out_height == 0)
        return;
    if (settings.out_data == nullptr)
        throw std::invalid_argument("frame: the output has no pixels");
    const std::int64_t pixel_bytes = 4 * (settings.out_bits / 8);
    if (std::int64_t(settings.out_rowbytes) < std::int64_t(settings.out_width) * pixel_bytes)
        throw std::invalid_argument("frame: the output's rows are shorter than its width");
}

// True when the frame's cameras give finite screen positions: every matrix finite, and for a
// perspective camera (the stretched buffer's included) a zoom whose reciprocal is a float other than 0.
bool cameras_project(const SimRenderData& settings, const std::vector<render::matrix>& matrices) {
    const bool perspective = settings.stretched || settings.camera.type != 1;
    if (perspective && !perspective_zoom_usable(settings.camera_distance))
        return false;
    return std::all_of(matrices.begin(), matrices.end(), finite_matrix);
}

// One line for the process, however many frames see such a camera.
void report_unusable_camera(const SimRenderData& settings) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        std::fprintf(
            stderr,
            "Quorvale: warning: the camera (zoom %g) gives no finite screen position; no particle is "
            "drawn through it\n",
            static_cast<double>(settings.camera_distance));
}

// The physics switch of a physics-parameters record (1 = on).
std::int32_t physics_switch(const SimPhysicsParamsData& params) {
    return SimParamPopupAt(params.physicsType, 0.0f);
}

// The drawable particles' sort records: neither discarded, clipped nor drawn by the model pass,
// passing the preview filter, with a screen rectangle that reaches the frame. The list is cut into
// slices that the render's workers and this thread make side by side, each into a list of its own;
// the records follow in list order.
std::vector<particle_info_sort> make_sort_records(const std::vector<particle_info>& particle_list,
                                                  const SimRenderData& settings) {
    constexpr std::size_t kSliceParticles = 65536;
    const std::size_t count =
        std::min<std::size_t>(particle_list.size(), std::numeric_limits<std::int32_t>::max());
    const std::size_t slices = (count + kSliceParticles - 1) / kSliceParticles;
    std::vector<std::vector<particle_info_sort>> parts(slices);
    std::atomic<std::size_t> next_slice{0};
    const auto make_slices = [&] {
        for (std::size_t s = next_slice.fetch_add(1); s < slices; s = next_slice.fetch_add(1)) {
            std::vector<particle_info_sort>& records = parts[s];
            const std::size_t end = std::min(count, (s + 1) * kSliceParticles);
            for (std::size_t i = s * kSliceParticles; i < end; ++i) {
                const particle_info& p = particle_list[i];
                if (p.discard || p.clipped || p.drawn_as_model ||
                    !particles::passes_preview_filter(p, settings))
                    continue;
                particle_info_sort record(p, static_cast<std::int32_t>(i));
                if (record.top <= settings.out_height && record.left <= settings.out_width &&
                    record.bottom >= 0 && record.right >= 0)
                    records.push_back(record);
            }
        }
    };

    // 1. The slices, on as many threads as the render has workers; a worker that cannot be
    // started leaves its share to the others.
    {
        particles::thread_manager manager;
        const std::size_t helpers = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(particles::render_worker_count(), 1)), slices);
        try {
            for (std::size_t k = 1; k < helpers; ++k)
                manager.launch(make_slices);
        } catch (const std::system_error&) {
        }
        make_slices();
        manager.wait();
    }

    // 2. The slices' records in order, each slice's memory given back once copied.
    std::size_t total = 0;
    for (const std::vector<particle_info_sort>& part : parts)
        total += part.size();
    std::vector<particle_info_sort> records;
    records.reserve(total);
    for (std::vector<particle_info_sort>& part : parts) {
        records.insert(records.end(), part.begin(), part.end());
        std::vector<particle_info_sort>().swap(part);
    }
    return records;
}

// Appends the frame's cache entry of a depth layer and fills it when a layer is chosen.
TextureCacheData& add_layer_cache(std::vector<TextureCacheData>& caches, std::int32_t layer_id,
                                  const SimRenderData& settings, float time) {
    TextureCacheData& entry = caches.emplace_back();
    entry.frame_rate = settings.frame_rate;
    entry.layer_id = layer_id;
    if (layer_id != 0)
        FillTextureCacheData(settings.key_info, layer_id, entry, time, settings.frame_rate);
    return entry;
}

// The OpenGL pass of the model instances. Returns false when it failed (the frame is cancelled).
bool draw_model_instances(SimInfo& info, const particles::bitmap_info& out_info,
                          std::shared_ptr<particles::z_buffer>& depth,
                          std::vector<particle_info>& particle_list, const std::vector<motion_idx>& samples,
                          const std::vector<render::matrix>& matrices, float sim_time,
                          const particles::frame_test_seams* seams) {
    SimRenderData& settings = info.render_data;
    try {
        if (!depth)
            depth = particles::make_z_buffer(out_info);
        // Layer textures of models come from texture sources of their own, one per layer ID.
        particles::texture_source_factory textures =
            make_layer_texture_factory(settings.out_bits, settings.key_info, sim_time, settings.frame_rate);
        std::shared_ptr<particles::opengl_bitmap> target =
            seams != nullptr && seams->make_opengl_bitmap
                ? seams->make_opengl_bitmap(out_info, depth, settings.render_output, info, sim_time,
                                            std::move(textures))
                : particles::make_quorvale_opengl_bitmap(out_info, depth, settings.render_output, info,
                                                         sim_time, std::move(textures));
        if (!target)
            throw std::runtime_error("no OpenGL target");
        // The samples are averaged over those drawn, so models keep their brightness whatever
        // "Samples Per Frame" says.
        const float weight = settings.motion_blur_on
                                 ? (settings.motion_blur_gain + 1.0f) / static_cast<float>(samples.size())
                                 : 1.0f;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            if (k > 0)
                target->set_camera(static_cast<int>(std::min(k, matrices.size() - 1)));
            target->begin_sample();
            const motion_idx& sample = samples[k];
            for (std::size_t b = 0; b < sample.range_count(); ++b) {
                const std::size_t end =
                    std::min<std::size_t>(std::max(sample.end[b], 0), particle_list.size());
                for (std::size_t i = static_cast<std::size_t>(std::max(sample.start[b], 0)); i < end; ++i) {
                    particle_info& p = particle_list[i];
                    if (p.shape_kind != 4 || p.discard || !particles::passes_preview_filter(p, settings))
                        continue;
                    p.drawn_as_model = 1;
                    // The orientation (target or physics) turns the particle after its own spin.
                    float rotation[4];
                    store_quaternion(load_quaternion(p.path_orientation) * load_quaternion(p.orientation),
                                     rotation);
                    target->add_particle(p.texture_layer, p.position, rotation, p.colour,
                                         static_cast<float>(p.random_value), p.size);
                }
            }
            target->render_sample(weight);
        }
        target->finish();
        return true;
    } catch (const std::runtime_error& e) {
        std::cerr << "GL? Error:" << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unknown error" << std::endl;
    }
    return false;
}

} // namespace

int GetSimulationStateForTime(SimInfo& info, float time) {
    SimRenderData& settings = info.render_data;

    // Entry check: a host abort or a frame rate that cannot step the simulation cancels the frame.
    if (Abort_Check(info) != 0 || !(std::isfinite(settings.frame_rate) && settings.frame_rate > 0.0f))
        return kCancelled;
    if (particles::frame_test_hook hook = particles::g_frame_test_hook.load())
        hook(info, time);
    const std::shared_ptr<const particles::frame_test_seams> seams = particles::current_seams();
    check_frame_input(settings);
    carried_lease carried(settings);

    // Clipping: the fade distances lie inside the clipping range.
    settings.min_fade = std::max(settings.min_distance, settings.min_fade);
    settings.max_fade = std::min(settings.max_distance, settings.max_fade);
    settings.drop_clipped = 1;
    settings.motion_shift = 0.0f;

    const float sim_time = settings.time_remapping_on ? settings.remap_time : time;

    std::vector<render::matrix> matrices;
    CreateMotionBlurMatrices(info, matrices, settings);
    if (matrices.empty())
        throw std::invalid_argument("frame: no camera matrix");
    settings.sim_time = sim_time;
    if (!cameras_project(settings, matrices)) {
        // Nothing can be placed on the screen: the frame stays as the job cleared it.
        report_unusable_camera(settings);
        carried.keep();
        return kRendered;
    }
    const particles::bitmap_info out_info{settings.out_width, settings.out_height, settings.out_data,
                                          settings.out_rowbytes, settings.out_bits};

    std::vector<particle_info> particle_list;
    const std::size_t reserve = particles::frame_particle_reserve(settings.last_particle_count);
    if (settings.carried != nullptr) {
        // A frame of a sequence refills the list of the frame before; it takes new memory only
        // when the list has outgrown two thirds of what it holds, so that its pages are cleared by
        // the system a few times in a sequence rather than once a frame.
        particle_list = settings.carried->take_list();
        if (particle_list.capacity() < reserve - reserve / 3)
            std::vector<particle_info>().swap(particle_list);
    }
    if (particle_list.capacity() < reserve)
        particle_list.reserve(reserve);
    std::vector<particle_info> motion_end_particles;

    const particles::motion_blur_scheme scheme = particles::frame_motion_blur_scheme(settings);
    settings.motion_blur_mode = scheme.mode;
    settings.motion_blur_samples = scheme.samples;
    if (!scheme.drop_clipped)
        settings.drop_clipped = 0;
    const int sample_count = scheme.samples;
    std::vector<motion_idx> samples(static_cast<std::size_t>(sample_count));

    // Model numbering starts again; the particle nodes' layer sets are cached again.
    ClearModelNodesState(info);
    settings.particle_texture_caches.clear();

    // Per-node curve caches of the frame, released after generation and on every way out.
    std::optional<frame_param_caches> caches;
    caches.emplace(info);

    // Body numbers: generated bundles first, in bundle order; then the model bundles that no
    // particle node uses, whose physics forces get their caches. Model bundles attached to a particle
    // node are -1.
    std::int32_t next_number = 0;
    for (const std::unique_ptr<SimBundle>& bundle : info.bundles) {
        PreflightSourceNodes(info, bundle->particle);
        PreflightModelNodes(info, bundle->particle);
        if (bundle_active(*bundle))
            bundle->physics_index = next_number++;
    }
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (model->physics_index == 0) {
            model->physics_index = next_number++;
            model->physical = 0;
            cache_physics_forces_params(model->physics_forces);
        }

    const bool render_camera = is_render_cam(settings.camera);

    particles::europa_engine engine(info);
    std::vector<particles::sim_result> sim_results;
    std::int32_t result_cursor = 0;
    bool any_models = false;
    int result = kRendered;
    const particles::generation_observer* observe =
        seams && seams->after_generation ? &seams->after_generation : nullptr;
    if (engine.active()) {
        if (settings.simulation_mode == 2 && settings.auto_cache)
            result = Generate_physical_live(info, particle_list, samples, motion_end_particles, sample_count,
                                            scheme.shutter_step, matrices, any_models, engine, sim_results,
                                            observe);
        if (result == kRendered)
            result = Generate_physical_main_loop(info, particle_list, samples, motion_end_particles,
                                                 sample_count, scheme.shutter_step, sim_time, matrices,
                                                 any_models, engine, sim_results, observe);
    }

    // Generation.
    if (result == kRendered && render_camera) {
        result_cursor = 0;
        physical_generate replay;
        replay.results = &sim_results;
        replay.body_counter = &result_cursor;
        replay.engine = &engine;
        result = Generate_main_loop(info, particle_list, samples, motion_end_particles, sample_count,
                                    scheme.shutter_step, sim_time, matrices, any_models, replay, observe);
    } else if (result == kRendered) {
        search_studio_cam_model(info, particle_list, samples, matrices, any_models);
        result_cursor = 0;
    }

    caches.reset();
    if (result != kRendered)
        return result;

    // Display particles of the model bundles that stand on their own, one per sample; the range
    // each bundle added is kept for its physics result.
    std::vector<std::pair<SimModelBundleData*, std::pair<std::size_t, std::size_t>>> model_particles;
    if (render_camera)
        for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles) {
            if (model->physics_index < 0 || !model_active(*model))
                continue;
            const std::size_t first = particle_list.size();
            add_model_particle(info, particle_list, samples, matrices.front(), model->physics_index,
                               sample_count);
            model_particles.push_back({model.get(), {first, particle_list.size()}});
            if (particle_list.size() != first)
                any_models = true;
        }

    // Physics results of those models: the k-th result goes to the display particles of the k-th
    // model bundle with a physics record whose physics switch is on.
    if (engine.active() && !sim_results.empty()) {
        std::size_t k = static_cast<std::size_t>(std::max(result_cursor, 0));
        for (const auto& [model, range] : model_particles) {
            if (model->physics_params == nullptr)
                continue;
            if (k >= sim_results.size())
                break;
            if (physics_switch(*model->physics_params) == 1) {
                model->physical = 1;
                for (std::size_t j = range.first; j < range.second; ++j) {
                    particle_list[j].position = sim_results[k].position;
                    std::copy(std::begin(sim_results[k].orientation), std::end(sim_results[k].orientation),
                              particle_list[j].path_orientation);
                }
            }
            ++k;
        }
    }

    std::shared_ptr<particles::z_buffer> depth;
    if (any_models && settings.renderer_mode == 2 &&
        !draw_model_instances(info, out_info, depth, particle_list, samples, matrices, sim_time, seams.get()))
        return kCancelled;

    if (scheme.mode == 1)
        add_linear_motion_particles(particle_list, motion_end_particles, scheme.copies, matrices.back(),
                                    settings);

    std::vector<particle_info_sort> sort_records = make_sort_records(particle_list, settings);

    // Depth layers: their first frame is checked out for the length of the frame.
    TextureCacheData& obstruction =
        add_layer_cache(settings.obstruction_caches, settings.obstruction_layer, settings, sim_time);
    layer_frame_reader obstruction_frame(settings.key_info, obstruction);
    if (obstruction.valid)
        obstruction_frame.checkout(0);
    TextureCacheData& zbuffer =
        add_layer_cache(settings.zbuffer_caches, settings.zbuffer_layer, settings, sim_time);
    layer_frame_reader zbuffer_frame(settings.key_info, zbuffer);
    if (zbuffer.valid)
        zbuffer_frame.checkout(0);

    const int workers = std::max(particles::render_worker_count(), 1);
    particles::render_thread_data regions;
    particles::make_render_regions(regions, settings.out_width, settings.out_height, workers);

    // The depth layer replaces the buffer; the obstruction layer is drawn over it.
    if (zbuffer.valid) {
        if (!depth)
            depth = particles::make_z_buffer(out_info);
        particle_draw_external_z_buffer(info, depth);
    }
    if (obstruction.valid) {
        if (!depth)
            depth = particles::make_z_buffer(out_info);
        particle_draw_z_buffer(info, depth);
    }

    // Software pass.
    {
        particles::thread_manager manager;
        for (int i = 0; i < workers; ++i)
            manager.launch([&info, &out_info, depth, &particle_list, &sort_records, &regions, &manager] {
                particle_thread_manager(info, out_info, depth, particle_list, sort_records, regions, manager);
            });
        manager.wait();
        if (manager.aborted())
            return kCancelled;
    }

    // Best effort: a frame that rendered stays rendered when the status line cannot show it.
    const std::int32_t count = count_of(particle_list);
    PrintInfoRender(info, kStatusFormat, count);
    settings.last_particle_count = count;
    if (settings.carried != nullptr)
        settings.carried->keep_list(std::move(particle_list));
    carried.keep();
    return kRendered;
}

int PrepareSimulationStateForTime(SimInfo&, float) {
    return 0;
}
