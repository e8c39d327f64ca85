/*
 * Turns particle and model bundles into particles for the motion-blur samples, and carries rigid
 * bodies from one cached frame to the next. One loop generates particles bundle by bundle. The
 * physics loop runs it in collecting mode, turns the collected particles and the lone models into
 * engine records, has the engine step one frame, and hands the results back in host units. The
 * live loop repeats the physics loop from time zero, because a frame can be computed only when its
 * predecessor is cached under the same settings. Bodies have no identity across frames: a shared
 * cursor matches them to previous results by position, so their order matters.
 */
#include "simulation/physics/physics_loops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/maths/quaternion.h"
#include "simulation/models/model_bundle_object.h"
#include "simulation/physics/europa_engine.h"
#include "simulation/stepping/host_checks.h"
#include "simulation/studio/studio_camera.h"

using particles::bundle_active;
using particles::count_of;
using particles::model_active;

namespace {

constexpr int kDone = 0;
// Returned when a generation run aborts, when the host check reports an abort, or when the engine
// has raised abort_flag; callers stop at any value other than kDone.
constexpr int kCancelled = 2;

// An auxiliary emitter's particles come from its source bundle; they are no bodies of their own.
bool emitter_auxiliary(const SimBundle& bundle) {
    return bundle.emitter != nullptr && bundle.emitter->auxiliary != 0;
}

// The time shift of the clone node that made a bundle (seconds); 0 without a shift parameter.
float clone_time_shift(const SimFlowData& clone) {
    return SimParamNumberAt(clone.cloneTimeShift, 0.0f);
}

// Restores the render settings' motion shift when a generation run leaves early.
class motion_shift_scope {
public:
    motion_shift_scope(SimRenderData& settings, float shift) : render_(settings) {
        render_.motion_shift = shift;
    }
    // Not copyable, since the destructor of a copy would clear the shift while the original scope
    // is still running.
    motion_shift_scope(const motion_shift_scope&) = delete;
    motion_shift_scope& operator=(const motion_shift_scope&) = delete;
    // Writes 0 rather than the value found on entry, so scopes must not be nested: leaving the
    // inner one would also end the outer one's shift.
    ~motion_shift_scope() { render_.motion_shift = 0.0f; }

private:
    SimRenderData& render_;
};

// Copies the pointers, not what they point to. Samples built from the same physical_generate
// therefore advance one common body counter and append to one common record list.
particles::genrate_thread_data make_thread_data(const physical_generate& physical, int sample) {
    particles::genrate_thread_data thread;
    thread.sample_index = sample;
    thread.collect_physics = physical.collect;
    thread.results = physical.results;
    thread.physics_records = physical.records;
    thread.body_index = physical.body_counter;
    thread.engine = physical.engine;
    return thread;
}

// Generates one sample of one bundle, then shows the run to the optional observer, which sees the
// output list and thread data as generation left them. A sample of -1 marks the extra run for
// linear motion blur.
void run_generation(SimInfo& info, SimBundle& bundle, int sample, double time, const render::matrix& camera,
                    std::vector<particle_info>& out, particles::genrate_thread_data& thread,
                    const particles::generation_observer* observe) {
    generate_particles(time, camera, out, bundle, false, info.render_data, thread);
    if (observe != nullptr && *observe) {
        particles::generation_run run{info, bundle, sample, time, camera, out, thread};
        (*observe)(run);
    }
}

// A popup of a physics-parameters record at time 0.
std::int32_t physics_popup(ExternalParam* param) {
    return SimParamPopupAt(param, 0.0f);
}

// The render settings' times, layers and lights, put back when the live loop ends.
class render_time_scope {
public:
    // Takes copies of the lists, so it has to be constructed before the live loop changes the time
    // or reloads layers and lights.
    explicit render_time_scope(SimRenderData& render)
        : render_(render), time_(render.time), sim_time_(render.sim_time), host_time_(render.current_time),
          layers_(render.layers), lights_(render.lights) {}
    render_time_scope(const render_time_scope&) = delete;
    render_time_scope& operator=(const render_time_scope&) = delete;
    // Runs on each way out of the live loop, cancel included, so the render settings describe the
    // requested frame again.
    ~render_time_scope() {
        render_.time = time_;
        render_.sim_time = sim_time_;
        render_.current_time = host_time_;
        render_.layers = std::move(layers_);
        render_.lights = std::move(lights_);
    }

    const std::vector<Quorvale_Layer_generic>& layers() const { return layers_; }
    const std::vector<Quorvale_Light>& lights() const { return lights_; }

private:
    SimRenderData& render_;
    float time_;
    float sim_time_;
    A_long host_time_;
    std::vector<Quorvale_Layer_generic> layers_;
    std::vector<Quorvale_Light> lights_;
};

// The composition's 3D layers and lights at the host time; a list the host cannot give stays as it
// was at the frame time.
void reload_layers_and_lights(SimRenderData& render, const render_time_scope& saved) {
    PF_InData* in = render.key_info.in_data;
    if (in == nullptr || in->time_scale == 0)
        return;
    const A_Time now{render.current_time, in->time_scale};
    // The host fills a local list that is moved into the settings only on success, so a failed
    // call cannot leave a half-filled list there. The fallback is the saved list of the frame
    // time, not the list of the previous iteration.
    std::vector<Quorvale_Light> lights;
    if (GetLightData(in, lights, now) == PF_Err_NONE)
        render.lights = std::move(lights);
    else
        render.lights = saved.lights();
    std::vector<Quorvale_Layer_generic> layers;
    if (GetLayerGenericData(in, layers, now) == PF_Err_NONE)
        render.layers = std::move(layers);
    else
        render.layers = saved.layers();
}

} // namespace

// Appends the particles of the active bundles to `out`, sample by sample, and notes in `samples`
// which range belongs to which bundle. Those ranges are pushed in running order, so a skipped
// bundle leaves no entry and their index is not an index into info.bundles. Returns kDone or
// kCancelled; after a cancel the lists hold whatever was generated until then.
int Generate_main_loop(SimInfo& info, std::vector<particle_info>& out, std::vector<motion_idx>& samples,
                       std::vector<particle_info>& end_particles, int sample_count, float shutter_step,
                       float time, const std::vector<render::matrix>& matrices, bool& any_models,
                       const physical_generate& physical, const particles::generation_observer* observe) {
    SimRenderData& settings = info.render_data;
    // The loop below indexes the matrices with size() - 1 and calls back(), both of which need at
    // least one element.
    if (matrices.empty())
        return kDone;
    // Collecting makes one body per particle, so a second blur sample would add the same bodies
    // again.
    int samples_to_run = physical.collect ? 1 : sample_count;
    // Guards samples[i] below; a sample_count larger than the list is cut to its length.
    samples_to_run = std::min<int>(samples_to_run, static_cast<int>(samples.size()));
    int result = kDone;
    for (const std::unique_ptr<SimBundle>& bundle_entry : info.bundles) {
        SimBundle& bundle = *bundle_entry;
        if (!bundle_active(bundle))
            continue;
        // While collecting, bundles without physics are left out, and so are auxiliary emitters.
        if (physical.collect && (!is_bundle_physical(bundle) || emitter_auxiliary(bundle)))
            continue;
        // A bundle made by a clone node runs shifted by the clone's time shift, or not at all when
        // the clone is off.
        float offset = 0.0f;
        if (!bundle.data_nodes.empty()) {
            const SimFlowData* clone = bundle.data_nodes.back();
            if (clone == nullptr || !clone->active)
                continue;
            // Negated, so a positive shift delays the clone: at time 5 with a shift of 2 the
            // bundle is generated for time 3.
            offset = -clone_time_shift(*clone);
        }
        const float bundle_time = time + offset;
        // Every sample replays the same results.
        const std::int32_t cursor = physical.body_counter != nullptr ? *physical.body_counter : 0;
        // The first sample starts at the counter as the preceding bundle left it; later samples
        // rewind to that same point.
        for (int i = 0; i < samples_to_run; ++i) {
            if (i > 0 && physical.body_counter != nullptr)
                *physical.body_counter = cursor;
            motion_idx& sample = samples[static_cast<std::size_t>(i)];
            // Start and end are indices into `out`, the end being one past the last particle. An
            // abort breaks out between the two pushes, leaving a start without an end, so the
            // ranges are complete only when the loop returns kDone.
            sample.start.push_back(count_of(out));
            particles::genrate_thread_data thread = make_thread_data(physical, i);
            // With a bundle time of 1.0 and a shutter step of 0.01, sample 2 is generated for
            // 1.02.
            const float sample_time = bundle_time + static_cast<float>(i) * shutter_step;
            // When there are fewer matrices than samples, the remaining samples reuse the last
            // matrix.
            const render::matrix& camera =
                matrices[std::min(static_cast<std::size_t>(i), matrices.size() - 1)];
            run_generation(info, bundle, i, sample_time, camera, out, thread, observe);
            if (thread.abort) {
                result = kCancelled;
                break;
            }
            sample.end.push_back(count_of(out));
            sample.models.push_back(thread.model_particles ? 1 : 0);
            if (thread.model_particles)
                any_models = true;
        }
        // Linear motion: the same run once more, its manipulators a shutter length later. Bodies
        // are collected from the frame's own run only.
        if (result == kDone && settings.motion_blur_mode == 1 && !physical.collect) {
            particles::genrate_thread_data thread = make_thread_data(physical, 0);
            {
                // The shutter length in seconds: 180 degrees at 25 frames per second gives 180 /
                // 360 / 25 = 0.02.
                const float shift =
                    static_cast<float>(double(settings.shutter_angle) / 360.0 / double(settings.frame_rate));
                // The inner block ends the shift right after the run, before the next bundle is
                // generated with the same settings.
                motion_shift_scope scope(settings, shift);
                // Goes to end_particles instead of `out`, at the unshifted bundle time; the
                // difference from the frame's own run comes from the motion shift.
                run_generation(info, bundle, -1, bundle_time, matrices.back(), end_particles, thread,
                               observe);
            }
            settings.drop_clipped = 0;
            if (thread.abort)
                result = kCancelled;
        }
        if (result != kDone)
            break;
        // The host is asked once per bundle, so a long bundle is interrupted only through
        // thread.abort.
        if (Abort_Check(info) != 0) {
            result = kCancelled;
            break;
        }
    }
    return result;
}

namespace particles {

// Sizes above the int32 maximum are reported as that maximum instead of wrapping to a negative
// index.
std::int32_t count_of(const std::vector<particle_info>& list) {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(list.size(), std::size_t(std::numeric_limits<std::int32_t>::max())));
}

bool bundle_active(const SimBundle& bundle) {
    return bundle.emitter != nullptr && bundle.particle != nullptr && bundle.emitter->active &&
           bundle.particle->active;
}

bool model_active(const SimModelBundleData& model) {
    return model.model != nullptr && model.model->active;
}

// Converts seconds to a frame number. The small addition of 0.25 / frame_rate absorbs float
// rounding before truncation: at 25 frames per second a product of 2.9999998 becomes 3.0099998 and
// gives frame 3, not 2. A frame rate of 0 makes the value infinite or NaN, which yields frame 0.
std::int32_t get_frame_for_simulation(float time, float frame_rate) {
    const float frames = frame_rate * time;
    const double value = 0.25 / static_cast<double>(frame_rate) + static_cast<double>(frames);
    if (!std::isfinite(value))
        return 0;
    // Clamping happens while the value is still a double, because casting an out-of-range double
    // to an integer is undefined.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lo, hi));
}

std::int32_t get_frame_for_simulation(const SimRenderData& render) {
    return get_frame_for_simulation(render.time, render.frame_rate);
}

bool is_model_bundle_physical(const SimModelBundleData& model) {
    return model.physics_params != nullptr;
}

// Takes results from engine units to host units in place, so it must be applied exactly once to a
// list. With a unit scale of 0.01, a position of 0.5 becomes 50 and a velocity of 2 becomes 200. A
// scale of zero or one that is not finite leaves the list untouched.
void rescale_physics_results(const europa_engine& engine, std::vector<sim_result>& results) {
    const float scale = engine.unit_scale;
    if (!(std::isfinite(scale) && scale != 0.0f))
        return;
    engine.rescale_results(results);
    // The velocity is rescaled too: the results move their positions, now in host units, along it
    // (extrapolated bodies, motion-blur copies), so engine units here would misplace them by the scale.
    for (sim_result& r : results)
        r.linear_velocity = r.linear_velocity * (1.0f / scale);
}

// Converts a collected record to engine units and appends it to engine.records; the Bullet body
// itself is made later, during simulation. The record is taken by value, so the caller's copy
// keeps host units. Records of shape 2 need model_cache_ids to be filled first, since without an
// entry they become boxes.
void add_rigid_body(europa_engine& engine, particle_info_physics record) {
    const float scale = engine.unit_scale;
    record.position = record.position * scale;
    record.size = record.size * scale;
    record.cache_id = -1;
    if (record.shape == 2) {
        // Without a mesh of its own the body is a box.
        record.shape = 1;
        const std::vector<engine_model_cache_id>& table = engine.model_cache_ids;
        // The first entry with a matching id decides, even when it has no mesh. cache_id is the
        // position in model_cache_ids, not the mesh index stored in that entry.
        for (std::size_t k = 0; k < table.size(); ++k)
            if (table[k].model_id == record.body_id) {
                if (table[k].mesh_index >= 0) {
                    record.shape = 2;
                    record.cache_id = static_cast<std::int32_t>(k);
                }
                break;
            }
    }
    engine.records.push_back(record);
}

// Fetches the state the new frame starts from. False means the previous frame is not cached or was
// made with other settings, and the caller must not simulate. True with `results` unchanged means
// there is nothing to carry over: either this is the first frame or the previous one had no
// bodies.
bool resume_from_previous_frame(europa_engine& engine, std::int32_t frame, std::vector<sim_result>& results) {
    if (frame < 1)
        return true;
    cached_frame previous;
    if (!engine.load_cached_frame(frame - 1, previous))
        return false;
    // load_cached_frame accepts any key, so the comparison has to be made here.
    if (previous.settings_key != engine.settings_key())
        return false;
    if (engine.results.empty())
        return true;
    // Works on a copy, so engine.results stays in engine units and keeps its flagged entries,
    // while the caller gets host units without them.
    std::vector<sim_result> loaded = engine.results;
    rescale_physics_results(engine, loaded);
    remove_flagged_results(loaded);
    results = std::move(loaded);
    return true;
}

// Fills model_cache_ids, which add_rigid_body searches by physics index; it therefore has to run
// before the records are added. Meshes are built at the render time, so an animated model collides
// in its current form.
void register_physics_meshes(SimInfo& info, europa_engine& engine) {
    const float time = info.render_data.time;
    for (const std::unique_ptr<SimBundle>& bundle : info.bundles) {
        if (bundle->emitter == nullptr || !bundle->emitter->active || bundle->particle == nullptr ||
            !bundle->particle->active || !is_bundle_physical(*bundle))
            continue;
        std::vector<SimModelBundleData*> models;
        for (const void* entry : bundle->particle->modelRenderBundles)
            if (SimModelBundleData* model = frame_model_bundle(info, entry))
                models.push_back(model);
        // A physical bundle without models still gets an entry, with mesh index -1, so the lookup
        // finds it and settles on a box.
        if (models.empty()) {
            engine_model_cache_id entry;
            entry.model_id = bundle->physics_index;
            entry.mesh_index = -1;
            engine.model_cache_ids.push_back(entry);
        }
        for (SimModelBundleData* model : models)
            engine.cache_model_mesh(build_model_bundle_object(info, *model, time), bundle->physics_index);
    }
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (is_model_bundle_physical(*model) && model->physics_index >= 0)
            engine.cache_model_mesh(build_model_bundle_object(info, *model, time), model->physics_index);
}

// Moves a lone model's particle to where its body ended in the previous frame and steps the cursor
// past that result. With the cursor out of range, as for a body that has no earlier result,
// neither the particle nor the cursor changes.
void add_lone_model_physical_prop(const std::vector<sim_result>& results, std::int32_t& cursor,
                                  particle_info& particle) {
    if (cursor < 0 || static_cast<std::size_t>(cursor) >= results.size())
        return;
    const sim_result& result = results[static_cast<std::size_t>(cursor)];
    particle.position = result.position;
    std::copy(std::begin(result.orientation), std::end(result.orientation),
              std::begin(particle.path_orientation));
    // The body's whole rotation now sits in path_orientation, so the particle's own orientation is
    // reset; otherwise it would be applied on top a second time.
    store_quaternion(quaternion{}, particle.orientation);
    ++cursor;
}

// Builds the body record of one model bundle, whose display particle the caller has already put at
// `index`. A dynamic body continues from its previous result and takes up the forces' velocity; a
// static one follows its placement. The counter must arrive pointing at this model's result, which
// is why models are added in a fixed order after the bundles.
void add_lone_model_to_physics(SimInfo& info, SimModelBundleData& model, europa_engine& engine,
                               std::vector<particle_info>& particles, std::size_t index,
                               const physical_generate& physical) {
    if (index >= particles.size() || model.physics_params == nullptr)
        return;
    SimRenderData& render = info.render_data;
    SimPhysicsParamsData& params = *model.physics_params;
    particle_info& p = particles[index];
    const float time = render.time;

    const model_physics_info placement = fill_model_physics_info(info, model, time);
    p.position = p.position + placement.offset;

    particle_info_physics record;
    record.body_id = model.physics_index;
    record.body_tag_a = 0;
    record.body_tag_b = 0;
    record.particle_index =
        static_cast<std::int32_t>(std::min<std::size_t>(index, std::numeric_limits<std::int32_t>::max()));
    record.keep_new = false;
    record.extrapolate = false;
    record.mesh_object = -1;
    record.cache_id = -1;
    // Popup value 1 is the dynamic type; any other value makes the body static, with type 1 and
    // mass 0, which Bullet treats as immovable.
    const bool is_static = physics_popup(params.physicsType) != 1;
    record.type = is_static ? 1 : 0;
    // Popups count from 1 and shapes from 0: entry 2 gives shape 1, the box, and entry 3 gives
    // shape 2, the mesh.
    record.shape = physics_popup(params.simulatedObjectType) - 1;
    record.size = {1.0f, 1.0f, 1.0f};
    obj_reader::object mesh;
    if (record.shape == 2)
        mesh = build_model_bundle_object(info, model, time);
    // Parameters are percentages, so a mass factor of 250 gives a mass of 2.5.
    record.mass = is_static ? 0.0f : SimParamNumberAt(params.massFactor, time) / 100.0f;
    record.bounce = SimParamNumberAt(params.bounce, time) / 100.0f;
    record.friction = SimParamNumberAt(params.friction, time) / 100.0f;
    record.damp = SimParamNumberAt(params.damping, time) / 100.0f;
    record.damp_forces = SimParamNumberAt(params.dampingOfForces, time) / 100.0f;
    record.group = physics_popup(params.group);
    record.axis = physics_popup(params.axis);
    record.sleep_until_hit = SimParamCheckboxAt(params.sleepUntilHit, 0.0f);
    record.position = p.position;
    // The body turns with its control layer, as the model is drawn.
    store_quaternion(placement.orientation, record.orientation);

    std::int32_t* counter = physical.body_counter;
    if (is_static) {
        // A static body ignores its previous result but still occupies a place in the list.
        // Without this step the next dynamic model would pick up the static body's position.
        if (counter != nullptr)
            ++*counter;
    } else {
        store_quaternion(quaternion{}, p.orientation);
        store_quaternion(placement.orientation, p.path_orientation);
        p.velocity = {};
        p.age = 0.0;
        p.life = 1.0;
        // At host time 0 there is no earlier frame to continue from, so the body starts at its
        // placement.
        if (render.current_time > 0 && counter != nullptr && physical.results != nullptr)
            add_lone_model_physical_prop(*physical.results, *counter, p);
        manipulator_list forces;
        make_physics_manipulators(forces, model.physics_forces, render, time);
        // Forces work on a list, so a copy of the particle is passed in one. Only the velocity is
        // taken back; anything else the forces change in the copy is dropped.
        std::vector<particle_info> one{p};
        for (const std::shared_ptr<manipulator>& force : forces)
            force->apply_all(one);
        p.velocity = one.front().velocity;
        record.velocity = p.velocity;
        record.position = p.position;
        // path_orientation holds the previous body's rotation if a result was taken over, and the
        // placement's rotation otherwise.
        std::copy(std::begin(p.path_orientation), std::end(p.path_orientation),
                  std::begin(record.orientation));
    }

    const float scale = engine.unit_scale;
    record.position = record.position * scale;
    record.size = record.size * scale;
    // Called for any shape, because it also settles mesh_object. It must follow the scaling of the
    // size: for shape 2 it resets the size to 1 and scales the vertices instead, so the unit scale
    // is applied once.
    engine.register_mesh_shape(record, std::move(mesh), true);
    engine.records.push_back(record);
}

} // namespace particles

// Produces the results of the frame at render.time, from the cache or by one simulation step, and
// returns them in host units. The unnamed time argument is not used. `samples` and `end_particles`
// are by-value copies that serve the collecting run, so the caller's lists stay as they were.
// kDone does not promise a simulated frame: a missing predecessor also ends that way.
int Generate_physical_main_loop(SimInfo& info, std::vector<particle_info>& out,
                                std::vector<motion_idx> samples, std::vector<particle_info> end_particles,
                                int sample_count, float shutter_step, float,
                                std::vector<render::matrix>& matrices, bool& any_models,
                                particles::europa_engine& engine, std::vector<particles::sim_result>& results,
                                const particles::generation_observer* observe) {
    using namespace particles;
    SimRenderData& render = info.render_data;
    const std::int32_t frame = get_frame_for_simulation(render);

    // The live loop passes the same engine for successive frames, so records and meshes of the
    // last one must be gone before new ones are added.
    engine.reset();

    // Freeze only reads the cache, whatever settings its frames were made with.
    if (render.simulation_mode == 3) {
        results.clear();
        // Without a cached file the results stay empty and the call still ends with kDone.
        if (engine.has_valid_cached_frame(frame, false, true)) {
            results = engine.results;
            rescale_physics_results(engine, results);
        }
        return kDone;
    }
    // A frame of these settings is cached already.
    if (engine.has_valid_cached_frame(frame, false, false)) {
        // Copied before rescaling, which leaves the engine's own list in engine units.
        results = engine.results;
        rescale_physics_results(engine, results);
        return kDone;
    }
    // On success `results` holds the previous frame's bodies in host units, and the generation run
    // below reads them through physical.results.
    if (!resume_from_previous_frame(engine, frame, results))
        return kDone;

    // The physics bundles' particles of this frame, each with its body record.
    std::vector<particle_info> bodies;
    std::vector<particle_info_physics> records;
    std::int32_t counter = 0;
    physical_generate physical;
    physical.results = &results;
    physical.records = &records;
    physical.body_counter = &counter;
    physical.collect = true;
    physical.engine = &engine;
    const int generated = Generate_main_loop(info, bodies, samples, end_particles, sample_count, shutter_step,
                                             render.time, matrices, any_models, physical, observe);
    if (generated != kDone) {
        // The list still holds the previous frame's bodies here, which must not pass for this
        // frame's.
        results.clear();
        return generated;
    }

    register_physics_meshes(info, engine);

    // Particles and records are paired by index, so only the length common to both lists is used.
    const std::size_t collected = std::min(bodies.size(), records.size());
    for (std::size_t k = 0; k < collected; ++k) {
        const particle_info& p = bodies[k];
        particle_info_physics& record = records[k];
        record.particle_index =
            static_cast<std::int32_t>(std::min<std::size_t>(k, std::numeric_limits<std::int32_t>::max()));
        record.position = p.position;
        // A body has a single rotation, so both particle rotations are combined. Quaternion
        // products depend on the order: the particle's own orientation is applied first, then that
        // of the path.
        store_quaternion(load_quaternion(p.path_orientation) * load_quaternion(p.orientation),
                         record.orientation);
        record.velocity = p.velocity;
        // A box is described by its half extents: a particle of size 10 gives 5 on each axis,
        // while other shapes receive the full 10.
        record.size = record.shape == 1 ? render::vec3{p.size * 0.5f, p.size * 0.5f, p.size * 0.5f}
                                        : render::vec3{p.size, p.size, p.size};
        add_rigid_body(engine, record);
    }
    // Bodies without a record of their own are not simulated.
    bodies.resize(collected);

    // Models follow the bundles' bodies, in list order. The results come out in the same order,
    // and the next frame's counter relies on it.
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles) {
        if (model->physics_index < 0 || !model_active(*model) || !is_model_bundle_physical(*model))
            continue;
        bodies.push_back(model_display_particle(info, model->physics_index));
        any_models = true;
        add_lone_model_to_physics(info, *model, engine, bodies, bodies.size() - 1, physical);
    }

    if (bodies.empty()) {
        // Nothing to simulate: an empty frame, so that the next frame finds its previous one.
        engine.cache_frame(frame);
        return engine.abort_flag ? kCancelled : kDone;
    }
    engine.simulate_to_frame(frame, true);
    results = engine.results;
    rescale_physics_results(engine, results);
    // The frame is delivered through `results`; particles in `out` would be stale.
    out.clear();
    return engine.abort_flag ? kCancelled : kDone;
}

// Fills the cache up to the requested frame by running the physics loop from time zero. Frames
// already cached under these settings return early, so a repeated call costs little. It delivers
// no results itself: the list is empty on return, and the render settings are restored by the
// scope object.
int Generate_physical_live(SimInfo& info, std::vector<particle_info>& out, std::vector<motion_idx> samples,
                           std::vector<particle_info> end_particles, int sample_count, float shutter_step,
                           std::vector<render::matrix>& matrices, bool& any_models,
                           particles::europa_engine& engine, std::vector<particles::sim_result>& results,
                           const particles::generation_observer* observe) {
    using namespace particles;
    SimRenderData& render = info.render_data;
    const render_time_scope saved(render);

    // Extra frames beyond those before the current one. For frame 10 with time remapping, 11
    // iterations cover frames 0 to 10. With several samples, a shutter angle of 180 gives 1.5, cut
    // to 1, and 360 gives 2, which also covers frame 11. Otherwise the run stops at frame 9.
    std::int64_t extra = 0;
    if (render.time_remapping_on) {
        extra = 1;
    } else if (sample_count >= 2) {
        const double covered = double(render.shutter_angle) / 360.0 + 1.0;
        extra = std::isfinite(covered) ? static_cast<std::int64_t>(std::clamp(covered, 0.0, 1e6)) : 0;
    }
    const std::int64_t count = std::int64_t(get_frame_for_simulation(render)) + extra;

    const PF_InData* in = render.key_info.in_data;
    const A_u_long time_scale = in != nullptr ? in->time_scale : 0;
    const A_long step = render.local_time_step;
    std::int64_t host_time = 0;
    const auto set_time = [&render, time_scale](std::int64_t host) {
        // The sum is kept in 64 bits and clamped to the host's type, so a long run cannot overflow
        // into a negative time.
        render.current_time = static_cast<A_long>(std::clamp<std::int64_t>(
            host, std::numeric_limits<A_long>::min(), std::numeric_limits<A_long>::max()));
        // Without a host time scale the frames are counted at the frame rate.
        const double seconds = time_scale != 0 ? double(host) / double(time_scale) : 0.0;
        render.time = std::max(0.0f, static_cast<float>(seconds));
        render.sim_time = render.time;
    };
    set_time(0);

    int result = kDone;
    for (std::int64_t i = 0; i < count; ++i) {
        reload_layers_and_lights(render, saved);
        result = Generate_physical_main_loop(info, out, samples, end_particles, sample_count, shutter_step,
                                             render.time, matrices, any_models, engine, results, observe);
        if (result != kDone)
            break;
        if (engine.abort_flag) {
            // A cancel while caching is never a rendered frame.
            result = kCancelled;
            break;
        }
        // The host's own step keeps layer and light lookups on its time grid: a step of 512 at a
        // time scale of 12800 advances 0.04 seconds.
        if (time_scale != 0 && step > 0) {
            host_time += step;
            set_time(host_time);
        } else {
            // No host clock: one frame of the frame rate.
            const float next = static_cast<float>(double(i + 1) / double(render.frame_rate));
            render.current_time =
                static_cast<A_long>(std::min<std::int64_t>(i + 1, std::numeric_limits<A_long>::max()));
            render.time = std::max(0.0f, next);
            render.sim_time = render.time;
        }
        // resume_from_previous_frame leaves the list alone when the previous frame had no bodies,
        // so leftovers here would be taken for that frame's state.
        results.clear();
        // The status text is refreshed at iterations 0, 5, 10 and so on, rather than for each
        // frame.
        if (i % 5 == 0)
            Print_Status_Text(render, kCachingStatusFormat,
                              static_cast<int>(std::min<std::int64_t>(i, std::numeric_limits<int>::max())));
    }
    results.clear();
    return result;
}
