// For now the finishing steps leave particles as they are and add none.
#include "simulation/emission/birth_finish.h"

void finish_particle_blur(generation_context&, particle_info&) {}

void add_cloud_and_shadows(generation_context&, std::vector<particle_info>&, SimRenderData&, std::int32_t,
                           const std::vector<Quorvale_Light>&, const render::matrix&) {}
