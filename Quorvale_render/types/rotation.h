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
// The same rotation with each element written out from the sines and cosines. It rounds otherwise
// than the chained product above; the fields and the model placement are built on its values.
render::matrix euler_rotation_expanded(const render::vec3& angles);
// Translation by t.
render::matrix translation(const render::vec3& t);
// Scaling by s on the three axes.
render::matrix scaling(const render::vec3& s);

// v turned by `a` radians about the y axis, x toward z: (x cos a - z sin a, y, z cos a + x sin a),
// written out rather than as a matrix product.
render::vec3 turn_about_y(const render::vec3& v, float a);

// Degrees to radians as node parameters are converted: degrees x 3.1415927 x 0.0055555557.
constexpr float degrees_to_radians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

// The linear part of m applied to v (no translation, no division).
constexpr render::vec3 rotate_vector(const render::matrix& m, const render::vec3& v) {
    return {(m.m[0][0] * v.x + m.m[0][1] * v.y) + m.m[0][2] * v.z,
            (m.m[1][0] * v.x + m.m[1][1] * v.y) + m.m[1][2] * v.z,
            (m.m[2][0] * v.x + m.m[2][1] * v.y) + m.m[2][2] * v.z};
}

} // namespace particles
