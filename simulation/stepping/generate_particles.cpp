#include "simulation/stepping/generate_particles.h"

void generate_particles(double, const render::matrix&, std::vector<particle_info>&, SimBundle&, bool,
                        SimRenderData&, particles::genrate_thread_data&) {}
