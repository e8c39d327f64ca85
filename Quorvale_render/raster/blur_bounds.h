#pragma once

#include "Quorvale_render/raster/raster_target.h"
#include "Quorvale_render/raster/raster_vertex.h"
#include "Quorvale_render/raster/scratch_growth.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace particles {

// The rectangle that a blurred triangle or quad is drawn and blurred in: its corners'
// bounding box grown by the margin trunc(3 ceil(blur)), clipped to the output, and its right
// and bottom ends also to the render region grown by the same margin, so that coverage just
// outside the region still blurs into it. The left and top ends do not depend on the region:
// the blur's running sums start there for every region alike, so a primitive blurs to the
// same bytes whatever the regions the frame is cut into (the three box passes of radius blur / 3
// reach less than the margin, so the region's own pixels never see the cut ends).
struct blur_rectangle {
    render::rectangle rect;
    bool touches_region = false;
};

// The largest blur radius in pixels, far beyond any frame; larger radii blur as this one.
inline constexpr float max_blur_radius = 65536.0f;

// The radius every blurred path works with: NaN and negative radii are 0, radii above
// max_blur_radius (infinity included) are max_blur_radius, so that margins and box sums stay finite.
inline float bounded_blur(double blur) {
    if (!(blur > 0.0))
        return 0.0f;
    return blur < static_cast<double>(max_blur_radius) ? static_cast<float>(blur) : max_blur_radius;
}

inline int32_t blur_margin(float blur) {
    return truncate_to_int(3.0 * static_cast<double>(std::ceil(blur)));
}

template <int V>
blur_rectangle blur_bounds(const render::rectangle& bounds, const render::rectangle& region,
                           const raster_vertex (&v)[V], float blur) {
    const int64_t m = blur_margin(blur);
    float x_min = v[0].x, x_max = v[0].x, y_min = v[0].y, y_max = v[0].y;
    for (int i = 1; i < V; ++i) {
        x_min = std::min(x_min, v[i].x);
        x_max = std::max(x_max, v[i].x);
        y_min = std::min(y_min, v[i].y);
        y_max = std::max(y_max, v[i].y);
    }
    // 64-bit sums, then back into the output's range.
    auto lower = [&](int32_t outer, float corner) {
        return static_cast<int32_t>(std::max<int64_t>(outer, int64_t(truncate_to_int(corner)) - m));
    };
    auto upper = [&](int32_t outer, int32_t reg, float corner) {
        return static_cast<int32_t>(
            std::min<int64_t>({outer, int64_t(reg) + m, int64_t(truncate_to_int(corner)) + m}));
    };
    blur_rectangle out;
    out.rect = {lower(bounds.x0, x_min), lower(bounds.y0, y_min), upper(bounds.x1, region.x1, x_max),
                upper(bounds.y1, region.y1, y_max)};
    out.touches_region = std::max(out.rect.x0, region.x0) <= std::min(out.rect.x1, region.x1) &&
                         std::max(out.rect.y0, region.y0) <= std::min(out.rect.y1, region.y1);
    return out;
}

// A cleared surface of E over the blur rectangle, held in the target's blur buffer.
template <class E, class P>
render::surface<E> cleared_blur_surface(raster_target<P>& t, const render::rectangle& rect) {
    const std::size_t count =
        static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
    E* buffer = reinterpret_cast<E*>(grow_scratch(*t.blur_buffer, count * sizeof(E)));
    std::fill_n(buffer, count, E{});
    return render::surface_over(buffer, rect, rect.width());
}

} // namespace particles
