#pragma once

// The choices a frame makes from its render settings before anything is simulated: the motion-blur
// scheme, the room reserved for the particle list, and the preview filter.

#include <cstddef>
#include <cstdint>

#include "Quorvale_render/particles/particle_info.h"

struct SimRenderData;

namespace particles {

// How a frame samples motion blur.
struct motion_blur_scheme {
    std::int32_t mode = 0;       // 0 none, 1 linear motion, 2 sub-frame samples
    std::int32_t samples = 1;    // generation runs per bundle, one per camera sample
    std::int32_t copies = 0;     // linear motion: in-between copies per particle ("Samples Per Frame"
                                 // truncated, none below 1)
    float shutter_length = 0.0f; // seconds: "Shutter Angle" / 360 / frame rate
    float shutter_step = 0.0f;   // seconds between two samples
    bool drop_clipped = true;    // clipped particles are dropped during generation
};

// Motion blur off: mode 0, one sample. On with "Subframe Sample": mode 2 with n samples. On without
// it: linear motion, one sample, clipped particles kept. n is "Samples Per Frame" truncated when
// above 1, else 1; the shutter step is the shutter length / n whatever the mode.
motion_blur_scheme frame_motion_blur_scheme(const SimRenderData& render);

// The most particle records a frame reserves up front.
inline constexpr std::size_t kMaxReservedParticles = 10'000'000;

// The records reserved for a frame whose previous frame had `last_particle_count` particles:
// three times as many, at most kMaxReservedParticles; none for a count of 0 or below.
std::size_t frame_particle_reserve(std::int32_t last_particle_count);

// With "Preview" on, a particle is drawn only when its random value x 100, truncated, is at most
// "Particle chance" truncated; with it off, every particle passes.
bool passes_preview_filter(const particle_info& particle, const SimRenderData& render);

} // namespace particles
