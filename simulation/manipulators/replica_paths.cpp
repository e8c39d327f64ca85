// The replica's light paths: one light's motion over time, or a B-spline through the lights that
// the node's name filter selects.

#include "simulation/manipulators/replicate_emitter.h"

namespace particles {

void replicate_emitter_manipulator::choose_path_layer(SimForceData*, const SimRenderData&) {
    path_layer_index = 0;
}

void replicate_emitter_manipulator::sample_layer_path() {
    path_points.clear();
}

void replicate_emitter_manipulator::sample_spline_path() {
    path_points.clear();
}

} // namespace particles
