/*
 * Turns a time in seconds into a fractional frame number and blends the two cached frames around
 * it, body by body. Both loaders lead to the same path: each frame is copied out of the engine and
 * rescaled, then the two lists are merged in one pass. If either frame is missing, the load fails
 * and no partial result is returned. The merge relies on both lists holding their shared bodies in
 * the same order.
 */
#include "simulation/stepping/physics_results.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "simulation/SimInfo.h"
#include "simulation/physics/europa_engine.h"
#include "simulation/physics/physics_loops.h"
#include "simulation/stepping/generate_particles.h"

namespace particles {
namespace {

// The frame's results in host units, or false when it is not cached.
bool cached_results(europa_engine& engine, std::int32_t frame, std::vector<sim_result>& out) {
    if (!engine.has_valid_cached_frame(frame, false, true))
        return false;
    // Both frames are read through this one member, so each is copied before the next lookup, and
    // the rescaling gets the copy.
    out = engine.results;
    rescale_physics_results(engine, out);
    return true;
}

sim_result moved(const sim_result& r, float frames, float frame_rate) {
    sim_result copy = r;
    // Frames become seconds before the velocity is applied: half a frame at 25 frames per second
    // is 0.02 s, so a velocity of 100 moves the body by 2. The orientation is not advanced.
    copy.position = copy.position + copy.linear_velocity * (frames / frame_rate);
    return copy;
}

} // namespace

bool load_physics_results(SimRenderData&, genrate_thread_data& thread, double time,
                          std::vector<sim_result>& out) {
    out.clear();
    if (thread.engine == nullptr)
        return false;
    return load_physics_results_at_time(*thread.engine, out, time);
}

bool load_physics_results_at_time(europa_engine& engine, std::vector<sim_result>& results, double time) {
    results.clear();
    if (engine.sim_info == nullptr)
        return false;
    const float frame_rate = engine.sim_info->render_data.frame_rate;
    const double x = time * static_cast<double>(frame_rate);
    // Writing the rate test as a negation also rejects a NaN rate.
    if (!std::isfinite(x) || !(frame_rate > 0.0f))
        return false;
    const double whole = std::trunc(x);
    // Checked before the cast, since converting an out-of-range double is undefined. The upper
    // bound is exclusive so that a + 1 still fits.
    if (whole < double(std::numeric_limits<std::int32_t>::min()) ||
        whole >= double(std::numeric_limits<std::int32_t>::max()))
        return false;
    const std::int32_t a = static_cast<std::int32_t>(whole);
    std::vector<sim_result> first;
    std::vector<sim_result> second;
    const bool have_first = cached_results(engine, a, first);
    const bool have_second = cached_results(engine, a + 1, second);
    if (!have_first || !have_second)
        return false;
    const double d = std::min(x - whole, 1.0);
    // At x = 10.25 frame 10 gets weight 0.75. A negative x truncates towards zero, so -0.25 gives
    // d = -0.25 and frame 0 is used with full weight.
    const float w = d > 0.0 ? static_cast<float>(1.0 - d) : 1.0f;
    interpolate_physics_frames(first, second, w, frame_rate, results);
    return true;
}

void interpolate_physics_frames(const std::vector<sim_result>& a, const std::vector<sim_result>& b, float w,
                                float frame_rate, std::vector<sim_result>& out) {
    out.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].extrapolate != 0) {
            out.push_back(moved(a[i], w, frame_rate));
            ++i;
        } else if (a[i].body_id == b[j].body_id) {
            out.push_back(interpolate_sim_result(a[i], b[j], w));
            ++i;
            ++j;
        } else {
            // A differing id is taken as a body new in b, and a's entry waits for its match. This
            // needs every unflagged body of a to appear in b, in the same order.
            out.push_back(moved(b[j], -w, frame_rate));
            ++j;
        }
    }
}

sim_result interpolate_sim_result(const sim_result& a, const sim_result& b, float w) {
    // Fields other than position and orientation keep a's values.
    sim_result out = a;
    out.position = a.position * w + b.position * (1.0f - w);
    const float* qa = a.orientation;
    const float* qb = b.orientation;
    const double dot =
        double(qa[0]) * qb[0] + double(qa[1]) * qb[1] + double(qa[2]) * qb[2] + double(qa[3]) * qb[3];
    const double na =
        double(qa[0]) * qa[0] + double(qa[1]) * qa[1] + double(qa[2]) * qa[2] + double(qa[3]) * qa[3];
    const double nb =
        double(qb[0]) * qb[0] + double(qb[1]) * qb[1] + double(qb[2]) * qb[2] + double(qb[3]) * qb[3];
    // Dividing by both lengths gives the cosine even for quaternions that are not unit length. A
    // zero quaternion gives NaN, which fails the negated test below.
    const double c = dot / std::sqrt(na * nb);
    // Nearly equal (or unusable) orientations keep a's.
    if (!(std::fabs(c) < 0.9999999))
        return out;
    const double theta = std::acos(std::min(std::fabs(c), 1.0));
    // A quaternion and its negative are the same rotation, so flipping b's weight when the cosine
    // is negative takes the shorter arc.
    const double s = c < 0.0 ? -1.0 : 1.0;
    const double sin_theta = std::sin(theta);
    const double ka = std::sin(w * theta) / sin_theta;
    const double kb = std::sin(s * (1.0 - w) * theta) / sin_theta;
    for (int k = 0; k < 4; ++k)
        out.orientation[k] = static_cast<float>(qa[k] * ka + qb[k] * kb);
    return out;
}

} // namespace particles
