#pragma once

// The stored rigid-body results of a run that replays physics instead of simulating it.

#include <vector>

#include "Quorvale_render/particles/particle_info.h"

struct SimRenderData;

namespace particles {

struct genrate_thread_data;

// Loads the results for `time` (seconds), interpolated between the cached frames around it, into
// `out`; false when none were loaded.
bool load_physics_results(SimRenderData& render, genrate_thread_data& thread, double time,
                          std::vector<sim_result>& out);

} // namespace particles
