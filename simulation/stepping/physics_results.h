#pragma once

// Physics results at any time of a frame: the cached frames around the time, interpolated.

#include <vector>

#include "Quorvale_render/particles/particle_info.h"

struct SimRenderData;

namespace particles {

class europa_engine;
struct genrate_thread_data;

// The results at `time` (seconds) from the run's engine (`thread.engine`), interpolated between the
// cached frames around it, into `out`; false (and `out` empty) when there is no engine or either
// frame is not cached.
bool load_physics_results(SimRenderData& render, genrate_thread_data& thread, double time,
                          std::vector<sim_result>& out);

// The results at time t in host units: the cached frames a = trunc(t x frame rate) and a + 1, taken
// whatever settings they were made with, interpolated with weight w = 1 - (t x frame rate - a) for
// frame a (1 at a frame's exact time). False, and `results` empty, when either is missing.
bool load_physics_results_at_time(europa_engine& engine, std::vector<sim_result>& results, double time);

// Two frames' results walked together by body: a body in both is blended (weight w for `a`); a body
// of `a` flagged to be removed is moved along its velocity by w frames; a body only in `b` is moved
// back along its velocity by w frames. Stops at the end of either list. Velocities are per second.
void interpolate_physics_frames(const std::vector<sim_result>& a, const std::vector<sim_result>& b, float w,
                                float frame_rate, std::vector<sim_result>& out);

// a with position w a + (1 - w) b and the spherical interpolation of the two orientations (a's for
// nearly equal ones).
sim_result interpolate_sim_result(const sim_result& a, const sim_result& b, float w);

} // namespace particles
