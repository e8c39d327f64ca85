#pragma once

// Rotation quaternions (w, x, y, z) of the simulation: the Euler-angle conversion used for particle
// rotations, the Hamilton product and the rotation of a vector. The particle record stores its
// quaternions as four floats; load and store convert.

#include "Quorvale_render/types/vec.h"

struct quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

constexpr bool operator==(const quaternion& a, const quaternion& b) {
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}

// Hamilton product a ⊗ b (b's rotation first, then a's).
constexpr quaternion operator*(const quaternion& a, const quaternion& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

constexpr quaternion load_quaternion(const float (&q)[4]) {
    return {q[0], q[1], q[2], q[3]};
}
constexpr void store_quaternion(const quaternion& q, float (&out)[4]) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}

// The rotation by the Euler angles (radians): qz ⊗ qy ⊗ qx, qa being the rotation by a about its
// axis, (cos a/2, sin a/2 on the axis). X turns first, Z last.
quaternion quaternion_from_euler(float x, float y, float z);
inline quaternion quaternion_from_euler(const render::vec3& angles) {
    return quaternion_from_euler(angles.x, angles.y, angles.z);
}

// v turned by the rotation matrix of the unit quaternion q, rows
// (1 - 2(y² + z²), 2(xy - wz), 2(xz + wy)), (2(xy + wz), 1 - 2(x² + z²), 2(yz - wx)),
// (2(xz - wy), 2(yz + wx), 1 - 2(x² + y²)).
constexpr render::vec3 rotate(const quaternion& q, const render::vec3& v) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {(1.0f - 2.0f * (yy + zz)) * v.x + 2.0f * (xy - wz) * v.y + 2.0f * (xz + wy) * v.z,
            2.0f * (xy + wz) * v.x + (1.0f - 2.0f * (xx + zz)) * v.y + 2.0f * (yz - wx) * v.z,
            2.0f * (xz - wy) * v.x + 2.0f * (yz + wx) * v.y + (1.0f - 2.0f * (xx + yy)) * v.z};
}
