// For now no physics results are stored for a run to replay: nothing is ever loaded.
#include "simulation/stepping/physics_results.h"

namespace particles {

bool load_physics_results(SimRenderData&, genrate_thread_data&, double, std::vector<sim_result>&) {
    return false;
}

} // namespace particles
