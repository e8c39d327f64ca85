#pragma once

// Over-life graphs read by the closed-form manipulators: the particle's life phase, the graph's
// value there and its integral from birth to the particle's age.

#include "Quorvale_render/particles/particle_info.h"

struct cached_curve;

namespace particles {

// The particle's life phase float(age / life); a particle without life span is at the end of it.
float life_phase(const particle_info& particle);

// The integral of the graph over the particle's life up to its age, in seconds: the running sums
// interpolated at 1000 x min(phase, 1) (each sum / 1001), times the life span. 0 for a curve without
// its 1001 running sums.
float over_life_integral(const cached_curve& curve, const particle_info& particle);

} // namespace particles
