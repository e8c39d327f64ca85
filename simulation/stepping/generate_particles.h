#pragma once

// Bundle stepping: one render bundle simulated from time 0 up to a time, its particles appended to
// the frame's list, projected through the camera of the motion-blur sample.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

class SimBundle;
struct SimRenderData;

namespace particles {

class europa_engine;

// What one bundle run shares with its caller; the caller starts every run from a fresh one.
struct genrate_thread_data {
    std::vector<std::int32_t> reserved_list;   // not read by the stepping
    std::vector<std::int32_t> iteration_slots; // 0 free, 1 taken
    bool abort = false;                        // the host asked to stop, or memory ran out
    std::uint8_t reserved = 0;
    bool model_particles = false;              // the run made model instances
    bool collect_physics = false;              // the run feeds a live rigid-body simulation
    std::int32_t* body_index = nullptr;        // cursor into `results`
    std::vector<sim_result>* results = nullptr;
    std::vector<particle_info_physics>* physics_records = nullptr;
    europa_engine* engine = nullptr;
    std::int32_t sample_index = 0;             // motion-blur sample of the run
};

} // namespace particles

// Appends the particles of `bundle` at `time` (seconds) to `out`, projected through `camera`
// (nested runs, those of an auxiliary emitter's source, stay in world space). Every run simulates
// the bundle again from time 0 in sub-steps of one frame of the render data's frame rate. When the
// host asks to stop (or cannot give memory) the run sets `thread.abort` and returns early; the
// particles appended so far stay. `render` is changed during a nested run and restored.
void generate_particles(double time, const render::matrix& camera, std::vector<particle_info>& out,
                        SimBundle& bundle, bool nested, SimRenderData& render,
                        particles::genrate_thread_data& thread);

// Does nothing.
void multiple_generate_particles(double time, const render::matrix& camera, std::vector<particle_info>& out,
                                 SimBundle& bundle, bool nested, SimRenderData& render,
                                 particles::genrate_thread_data& thread);

// Whether the bundle carries a physics-parameters record.
bool is_bundle_physical(const SimBundle& bundle);

// Takes the first free iteration slot and returns its index; the number of slots when none is free.
std::int32_t find_free_iter_number(particles::genrate_thread_data& thread);
