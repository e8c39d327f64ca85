#pragma once

// Lighting of a newborn particle by the bundle's lights.

#include "Quorvale_render/particles/particle_info.h"

namespace particles {
struct bundle_lights;
}

void light_new_particle(particles::bundle_lights& lights, particle_info& particle);
