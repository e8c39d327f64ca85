#pragma once

// Single-precision rotation, translation and scaling matrices for column vectors, which the
// manipulators and the model deformers chain and apply to points with render::transform_point.

#include <cmath>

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

// Writes those elements into the upper 3x3 of `r` (any matrix with m[row][column]) in precision T;
// the sines and cosines are taken of the single-precision angles.
template <class T, class Matrix> void write_euler_rotation(Matrix& r, const render::vec3& angles) {
    const T sx = std::sin(angles.x), cx = std::cos(angles.x);
    const T sy = std::sin(angles.y), cy = std::cos(angles.y);
    const T sz = std::sin(angles.z), cz = std::cos(angles.z);
    r.m[0][0] = cy * cz;
    r.m[0][1] = sx * sy * cz - cx * sz;
    r.m[0][2] = cx * sy * cz + sx * sz;
    r.m[1][0] = cy * sz;
    r.m[1][1] = sx * sy * sz + cx * cz;
    r.m[1][2] = cx * sy * sz - sx * cz;
    r.m[2][0] = -sy;
    r.m[2][1] = sx * cy;
    r.m[2][2] = cx * cy;
}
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
