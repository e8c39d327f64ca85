#pragma once

// The physics loops of a frame: the live caching loop from frame 0 up to the frame, and the physics
// step of the frame itself. Both run only while the frame's engine is active.

#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "simulation/stepping/motion_idx.h"

struct SimInfo;

namespace particles {
class europa_engine;
}

// Simulates and caches the physics frames up to the frame of the render settings' time. 0 done,
// any other value ends the frame with that result. Nothing to do without rigid bodies.
int Generate_physical_live(SimInfo& info, std::vector<particle_info>& out, std::vector<motion_idx> samples,
                           std::vector<particle_info> end_particles, int sample_count, float shutter_step,
                           std::vector<render::matrix>& matrices, bool& any_models, particles::europa_engine& engine,
                           std::vector<particles::sim_result>& results);

// Makes `results` hold the physics results of the frame at `time`. 0 done, 2 aborted. Nothing to do
// without rigid bodies.
int Generate_physical_main_loop(SimInfo& info, std::vector<particle_info>& out, std::vector<motion_idx> samples,
                                std::vector<particle_info> end_particles, int sample_count, float shutter_step,
                                float time, std::vector<render::matrix>& matrices, bool& any_models,
                                particles::europa_engine& engine, std::vector<particles::sim_result>& results);
