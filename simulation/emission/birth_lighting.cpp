// For now a newborn particle is not lit: it keeps its colour.
#include "simulation/emission/birth_lighting.h"

void light_new_particle(particles::bundle_lights&, particle_info&) {}
