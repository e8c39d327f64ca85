/*
 * Turns a unit direction into sphere map coordinates, longitude about y as u and latitude as v; +x
 * gives (0.5, 0.5).
 */
#include "Quorvale_render/types/map_projection.h"

#include <algorithm>
#include <cmath>

namespace particles {

render::vec2 sphere_map_uv(const render::vec3& n) {
    constexpr double kPi = 3.141592653589793;
    constexpr double kTwoPi = 6.283185307179586;
    // Rounding can push y slightly past 1, where asin returns NaN.
    const double y = std::clamp(static_cast<double>(n.y), -1.0, 1.0);
    return {static_cast<float>(std::atan2(static_cast<double>(n.z), static_cast<double>(n.x)) / kTwoPi + 0.5),
            static_cast<float>(std::asin(y) / kPi + 0.5)};
}

} // namespace particles
