/*
 * Derives a frame's motion-blur numbers, particle reserve and preview choice from the render
 * settings alone, changing no state, with the float settings truncated through one clamped
 * conversion.
 */
#include "simulation/frame/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/SimInfo.h"

namespace particles {
namespace {

// Truncation toward zero held at the ends of the int range; NaN gives 0.
std::int32_t truncate_to_int(double v) {
    // NaN has to leave first: std::clamp would hand it through, and converting it to an integer is
    // undefined.
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), lo, hi));
}

} // namespace

motion_blur_scheme frame_motion_blur_scheme(const SimRenderData& render) {
    motion_blur_scheme scheme;
    const std::int32_t n = render.samples_per_frame > 1.0f ? truncate_to_int(render.samples_per_frame) : 1;
    scheme.copies = std::max(truncate_to_int(render.samples_per_frame), 0);
    // A 180 degree shutter at 25 frames per second gives 180 / 360 / 25 = 0.02 s; with n = 4 the
    // step is 0.005 s.
    scheme.shutter_length =
        static_cast<float>(double(render.shutter_angle) / 360.0 / double(render.frame_rate));
    scheme.shutter_step = scheme.shutter_length / static_cast<float>(n);
    if (!render.motion_blur_on) {
        scheme.mode = 0;
    } else if (render.subframe_sample) {
        scheme.mode = 2;
        scheme.samples = n;
    } else {
        scheme.mode = 1;
        scheme.drop_clipped = false;
    }
    return scheme;
}

std::size_t frame_particle_reserve(std::int32_t last_particle_count) {
    if (last_particle_count <= 0)
        return 0;
    // Widened before the multiplication, which could overflow 32 bits.
    return std::min(std::size_t(3) * static_cast<std::size_t>(last_particle_count), kMaxReservedParticles);
}

bool passes_preview_filter(const particle_info& particle, const SimRenderData& render) {
    if (!render.preview_on)
        return true;
    // Both sides are truncated, so a random value of 0.509 becomes 50 and passes at a chance of
    // 50.
    return truncate_to_int(particle.random_value * 100.0) <= truncate_to_int(render.particle_chance);
}

} // namespace particles
