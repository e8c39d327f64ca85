#pragma once

// Single-precision rotation, translation and scaling matrices for column vectors, which the
// manipulators and the model deformers chain and apply to points with render::transform_point.

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"

namespace particles {

// Rotation by `a` radians about one axis.
render::matrix rotation_x(float a);
render::matrix rotation_y(float a);
render::matrix rotation_z(float a);
// Rz(z) Ry(y) Rx(x): x turns first, z last.
render::matrix euler_rotation(const render::vec3& angles);
// Translation by t.
render::matrix translation(const render::vec3& t);
// Scaling by s on the three axes.
render::matrix scaling(const render::vec3& s);

} // namespace particles
