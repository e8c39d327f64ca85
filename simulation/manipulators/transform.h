#pragma once

// The Transform node's manipulator: a fixed affine transform about an anchor applied to each
// newborn particle's position, with its size and opacity scaled and its path orientation turned.
// Nothing depends on the particle's age and nothing is drawn. Every parameter is read once, at the
// list's build time.

#include "simulation/manipulators/manipulator_kinds.h"
#include "simulation/maths/quaternion.h"

namespace particles {

class transform_manipulator : public record_manipulator {
public:
    transform_manipulator(SimForceData* record, const SimRenderData&, float time);

    void apply(particle_info& particle) override;

    render::vec3 anchor;         // "Anchor XY", "Anchor Z"
    render::vec3 position;       // "Position X", "Y", "Z"
    render::vec3 rotation;       // "Rotation X", "Y", "Z" in radians
    render::vec3 scale;          // "Scale X", "Y", "Z" x 0.01
    float size_factor = 1.0f;    // "Particles Scale" / 100
    float opacity_factor = 1.0f; // "Particles Opacity" / 100

    // Translate(anchor) Scale(scale) Translate(position) Rz Ry Rx Translate(-anchor).
    render::matrix placement = render::matrix::identity();
    // The rotation as a quaternion; turns the path orientation of quads.
    quaternion turn;
};

} // namespace particles
