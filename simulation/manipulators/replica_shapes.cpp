// Per-copy geometry of the replica modes: the transforms of the chained and placed modes, the
// corner lists, and the grid and sphere points.

#include "simulation/manipulators/replicate_emitter.h"

namespace particles {

void replicate_emitter_manipulator::build_offset_transforms() {
    transforms.clear();
    copy_angles.clear();
}

void replicate_emitter_manipulator::build_linear_transforms() {
    transforms.clear();
    copy_angles.clear();
}

void replicate_emitter_manipulator::build_scatter_transforms() {
    transforms.clear();
    copy_angles.clear();
}

void replicate_emitter_manipulator::build_flow_transforms() {
    transforms.clear();
    copy_angles.clear();
}

void replicate_emitter_manipulator::build_corner_transforms(const replica_corners&) {
    transforms.clear();
    copy_angles.clear();
}

void replicate_emitter_manipulator::make_corner_list(particle_info&, std::int32_t,
                                                     replica_corners& corners) const {
    corners.indices.clear();
    corners.turns.clear();
}

void replicate_emitter_manipulator::build_grid_points() {
    shape_points.clear();
}

void replicate_emitter_manipulator::make_sphere_points(float, float) {
    shape_points.clear();
}

void replicate_emitter_manipulator::build_path_transforms() {}

} // namespace particles
