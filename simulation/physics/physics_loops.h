#pragma once

// The generation loop of a frame over its bundles and motion-blur samples, which the frame driver
// runs to make the frame's particles and the physics step runs to collect rigid bodies; the physics
// step of one frame; and the live caching loop from frame 0 up to the frame.

#include <cstdint>
#include <functional>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "simulation/stepping/generate_particles.h"
#include "simulation/stepping/motion_idx.h"

class SimBundle;
class SimModelBundleData;
struct SimInfo;
struct SimRenderData;

namespace particles {

class europa_engine;

// One generation run of a bundle, as the generation loop made it.
struct generation_run {
    SimInfo& info;
    SimBundle& bundle;
    int sample;                   // motion-blur sample; -1 for the end-state run of linear motion
    double time;                  // seconds
    const render::matrix& camera; // the sample's camera
    std::vector<particle_info>& out;
    genrate_thread_data& thread;
};

// Called after every generation run; may append to run.out and set the thread data's flags and
// lists (tests stand in for emitters with it).
using generation_observer = std::function<void(generation_run& run)>;

// The list's length as the 32-bit counts of the sample records take it.
std::int32_t count_of(const std::vector<particle_info>& list);
// A bundle generates when its emitter and particle node are there and on.
bool bundle_active(const SimBundle& bundle);
bool model_active(const SimModelBundleData& model);

} // namespace particles

// What the generation loop hands every run of a bundle.
struct physical_generate {
    std::vector<particles::sim_result>* results = nullptr;            // the physics results to replay
    std::vector<particles::particle_info_physics>* records = nullptr; // rigid-body records collected
    std::int32_t* body_counter = nullptr;                             // cursor into `results`
    bool collect = false; // feed the physics engine: physics bundles only, one sample
    particles::europa_engine* engine = nullptr;
};

// Every bundle whose emitter and particle records are active (with `physical.collect`, only those
// with a physics-parameters record and an emitter that is not auxiliary), shifted by its clone's
// time shift and skipped when its clone is off, is generated into `out` once per motion-blur sample
// (one sample when collecting), each sample's range and model bit recorded in `samples`; in linear
// motion (motion_blur_mode 1, not when collecting) once more a shutter length later into
// `end_particles`. The host is asked to abort after every bundle. 0 done, 2 aborted.
int Generate_main_loop(SimInfo& info, std::vector<particle_info>& out, std::vector<motion_idx>& samples,
                       std::vector<particle_info>& end_particles, int sample_count, float shutter_step,
                       float time, const std::vector<render::matrix>& matrices, bool& any_models,
                       const physical_generate& physical,
                       const particles::generation_observer* observe = nullptr);

// Makes `results` hold the physics results of the frame of the render settings' time, in host units:
// the cached frame (Freeze trusts any stored frame; otherwise its key must match), else, when the
// previous frame is cached with the same key (or for frame 0), the frame simulated from the
// collected particle bodies and the lone model bundles and cached. `time` is not read. 0 done,
// 2 aborted (generation, the host, or the engine).
int Generate_physical_main_loop(SimInfo& info, std::vector<particle_info>& out,
                                std::vector<motion_idx> samples, std::vector<particle_info> end_particles,
                                int sample_count, float shutter_step, float time,
                                std::vector<render::matrix>& matrices, bool& any_models,
                                particles::europa_engine& engine, std::vector<particles::sim_result>& results,
                                const particles::generation_observer* observe = nullptr);

// Simulates and caches the physics frames from 0 up to the frame before the render settings' time
// (up to that frame with time remapping, up to the frames the shutter covers with sub-frame
// samples), with the settings' times, layers and lights moved to each frame and restored at the end.
// Shows "Quorvale Caching Physics Frame:  %i " every fifth frame. 0 done, 2 cancelled (the host or
// the engine aborted: the frame must not render).
int Generate_physical_live(SimInfo& info, std::vector<particle_info>& out, std::vector<motion_idx> samples,
                           std::vector<particle_info> end_particles, int sample_count, float shutter_step,
                           std::vector<render::matrix>& matrices, bool& any_models,
                           particles::europa_engine& engine, std::vector<particles::sim_result>& results,
                           const particles::generation_observer* observe = nullptr);

namespace particles {

// The status text of the live caching loop.
inline constexpr char kCachingStatusFormat[] = "Quorvale Caching Physics Frame:  %i ";

// The frame of the render settings' time: trunc(0.25 / r + float(r x t)), r the frame rate; 0 when
// that is not finite, clamped to the 32-bit range.
std::int32_t get_frame_for_simulation(const SimRenderData& render);
std::int32_t get_frame_for_simulation(float time, float frame_rate);

// Whether the model bundle carries a physics-parameters record.
bool is_model_bundle_physical(const SimModelBundleData& model);

// The engine's results in host units: positions (as the engine rescales them) and linear velocities
// divided by the unit scale; left as they are for a scale that is 0 or not finite.
void rescale_physics_results(const europa_engine& engine, std::vector<sim_result>& results);

// Appends a body record to the engine: position and half extents times the unit scale; a mesh body
// takes its shape from the model-mesh table entry of its body id (a box when the entry has no mesh
// or there is none).
void add_rigid_body(europa_engine& engine, particle_info_physics record);

// True for frame 0; else when the cached frame f - 1 holds the run's key: its results, without those
// flagged to be removed, in host units, replace `results`.
bool resume_from_previous_frame(europa_engine& engine, std::int32_t frame, std::vector<sim_result>& results);

// The model-mesh table of the frame: an entry without a mesh for every physics bundle whose particle
// node uses no model, the meshes of the models it uses, then those of the lone physics models.
void register_physics_meshes(SimInfo& info, europa_engine& engine);

// The body of a lone model bundle whose display particle is particles[index], placed by its control
// layer; a dynamic one starts from its previous result (after the first frame) and takes the velocity
// its physics forces give. A static one only advances the body counter.
void add_lone_model_to_physics(SimInfo& info, SimModelBundleData& model, europa_engine& engine,
                               std::vector<particle_info>& particles, std::size_t index,
                               const physical_generate& physical);

// Puts results[cursor]'s position and orientation on the particle (its own rotation reset) and
// advances the cursor, when the cursor names a result.
void add_lone_model_physical_prop(const std::vector<sim_result>& results, std::int32_t& cursor,
                                  particle_info& particle);

} // namespace particles
