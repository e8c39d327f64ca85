#include "simulation/physics/physics_loops.h"

int Generate_physical_live(SimInfo&, std::vector<particle_info>&, std::vector<motion_idx>, std::vector<particle_info>,
                           int, float, std::vector<render::matrix>&, bool&, particles::europa_engine&,
                           std::vector<particles::sim_result>&) {
    return 0;
}

int Generate_physical_main_loop(SimInfo&, std::vector<particle_info>&, std::vector<motion_idx>,
                                std::vector<particle_info>, int, float, float, std::vector<render::matrix>&, bool&,
                                particles::europa_engine&, std::vector<particles::sim_result>&) {
    return 0;
}
