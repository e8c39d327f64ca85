#include <algorithm>
#include <cmath>
#include <limits>

#include "Quorvale_render/particles/particle_info.h"

namespace {

// Float to int, truncating toward zero; values beyond the int range are held at its ends.
std::int32_t to_int(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), lo, hi));
}

// How far a blurred quad or triangle reaches beyond its corners: the rasteriser draws and blurs it
// in the corners' bounds grown by 3 ceil(blur), the blur held to 0 .. 65536 (NaN and negative
// blurs draw unblurred). Growing by the blur alone would cut off the blur's tail in the
// regions next to the one that holds the corners.
double blurred_draw_margin(float blur) {
    if (!(blur > 0.0f))
        return 0.0;
    return 3.0 * std::ceil(std::min(static_cast<double>(blur), 65536.0));
}

} // namespace

particle_info_sort::particle_info_sort(const particle_info& particle, std::int32_t particle_index)
    : flag(0), index(particle_index) {
    switch (particle.shape_kind) {
    case 0: {
        // Disc: the radius is at least 2, rounded outward.
        const float r = std::max(particle.size, 2.0f);
        top = to_int(std::floor(particle.position.y - r));
        left = to_int(std::floor(particle.position.x - r));
        bottom = to_int(std::ceil(particle.position.y + r));
        right = to_int(std::ceil(particle.position.x + r));
        break;
    }
    case 1:
    case 2:
    case 3: {
        // Quads and triangles: corner bounds truncated toward zero, then the margin of a blurred
        // draw.
        const render::vec3* c = particle.corners;
        const std::int32_t l = std::min(to_int(std::min(c[0].x, c[1].x)), to_int(std::min(c[2].x, c[3].x)));
        const std::int32_t r = std::max(to_int(std::max(c[0].x, c[1].x)), to_int(std::max(c[2].x, c[3].x)));
        const std::int32_t t = std::min(to_int(std::min(c[0].y, c[1].y)), to_int(std::min(c[2].y, c[3].y)));
        const std::int32_t b = std::max(to_int(std::max(c[0].y, c[1].y)), to_int(std::max(c[2].y, c[3].y)));
        const double m = blurred_draw_margin(particle.blur_margin);
        top = to_int(t - m);
        left = to_int(l - m);
        bottom = to_int(b + m);
        right = to_int(r + m);
        break;
    }
    default:
        // No screen extent: an empty rectangle, culled by every region.
        top = 0;
        left = 0;
        bottom = -1;
        right = -1;
        break;
    }
}
