/*
 * Combines three half-angle rotations into one quaternion; x = pi alone gives (0, 1, 0, 0) up to
 * rounding.
 */
#include "simulation/maths/quaternion.h"

#include <cmath>

quaternion quaternion_from_euler(float x, float y, float z) {
    const float hx = x * 0.5f, hy = y * 0.5f, hz = z * 0.5f;
    const quaternion qx{std::cos(hx), std::sin(hx), 0.0f, 0.0f};
    const quaternion qy{std::cos(hy), 0.0f, std::sin(hy), 0.0f};
    const quaternion qz{std::cos(hz), 0.0f, 0.0f, std::sin(hz)};
    return qz * qy * qx;
}
