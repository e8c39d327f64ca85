// The Transform node's manipulator, in single precision.

#include "simulation/manipulators/transform.h"
#include "simulation/manipulators/manipulator_kinds.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"

namespace particles {

namespace {

// Works in single precision: the second factor is 1/180, so 90 degrees gives about 1.5708.
float radians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

} // namespace

transform_manipulator::transform_manipulator(SimForceData* record_, const SimRenderData&, float time_)
    : record_manipulator(record_, time_), scale{1.0f, 1.0f, 1.0f} {
    // Without a record, scale keeps the 1 set in the initialiser list and both factors keep 1, so
    // size passes through unchanged.
    if (record != nullptr) {
        const float t = time;
        anchor = SimParamPos3D{record->anchorXY, record->anchorZ}.GetValueAtTime(t);
        position = {SimParamNumberAt(record->transformX, t), SimParamNumberAt(record->transformY, t),
                    SimParamNumberAt(record->transformZ, t)};
        rotation = {radians(SimParamNumberAt(record->transformRotateX, t)),
                    radians(SimParamNumberAt(record->transformRotateY, t)),
                    radians(SimParamNumberAt(record->transformRotateZ, t))};
        scale = {SimParamNumberAt(record->transformScaleX, t) * 0.01f,
                 SimParamNumberAt(record->transformScaleY, t) * 0.01f,
                 SimParamNumberAt(record->transformScaleZ, t) * 0.01f};
        size_factor = SimParamNumberAt(record->scaleParticles, t) / 100.0f;
        opacity_factor = SimParamNumberAt(record->opacityParticles, t) / 100.0f;
    }
    // Matrices act on column vectors, so the rightmost factor runs first: the anchor goes to the
    // origin, then rotation, position, scale, and the way back. Position is therefore scaled too:
    // Position X 10 with Scale X 50 moves a particle by 5.
    placement = translation(anchor) * scaling(scale) * translation(position) * euler_rotation(rotation) *
                translation({-anchor.x, -anchor.y, -anchor.z});
    turn = quaternion_from_euler(rotation);
}

void transform_manipulator::apply(particle_info& particle) {
    particle.position = render::transform_point(placement, particle.position);
    particle.size = size_factor * particle.size;
    // Alpha is held to 0..1, while size has no limit: alpha 0.8 with a factor of 2 gives 1, not
    // 1.6.
    particle.colour.alpha = std::min(std::max(opacity_factor * particle.colour.alpha, 0.0f), 1.0f);
    // Shape kinds 1 to 3 alone carry the turn; it is multiplied on the left of the orientation
    // already there.
    if (particle.shape_kind >= 1 && particle.shape_kind <= 3)
        store_quaternion(turn * load_quaternion(particle.path_orientation), particle.path_orientation);
}

} // namespace particles
