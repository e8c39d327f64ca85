#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "Quorvale_render/raster/raster_target.h"
#include "Quorvale_render/raster/simd.h"
#include "Quorvale_render/raster/transfer_modes.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

// Discs: soft round dots evaluated per pixel centre from the distance to the disc centre, with
// a smootherstep falloff between an inner radius and the outer radius. They do not depend on the
// number of sample rows of the target.

namespace particles {

namespace disc_detail {

// One disc, prepared for the per-pixel loop.
struct disc_setup {
    float x, y, z;
    float inner;         // inner radius (coverage 1 within it)
    float inner_squared; // its square, in single precision
    float falloff;       // radius - inner radius
    float reject;        // squared distance beyond which a pixel is skipped (radius > 5 only)
    bool use_reject;
    float alpha;
    double radius;                   // at least 2
    double top, bottom, left, right; // pixel box: rows top .. bottom - 1, columns left .. right - 1
};

// Coverage at squared distances d2 from the centre (0 to 1), lane by lane.
QUORVALE_SIMD_INLINE simd::vf coverage(const disc_setup& s, const simd::vf& d2) {
    using simd::vf;
    const vf one = simd::splat(1.0f);
    const vf zero = simd::splat(0.0f);
    vf t = one - (simd::sqrt(d2) - s.inner) / s.falloff;
    t = t < 0.0f ? zero : (1.0f < t ? one : t); // std::clamp(t, 0, 1)
    const vf smooth = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
    return d2 <= s.inner_squared ? one : smooth;
}

// The rows and columns of a disc's box inside the region, and what every pixel is tested with.
struct disc_span {
    int r0, r1, c0, c1;
    bool narrow;          // each row's columns bounded by the disc's reach
    double reach_squared; // no pixel farther than this squared distance from the centre is drawn
    float depth_limit;    // with the depth test, a pixel is drawn where the stored value is below it
};

// Columns of row py worth visiting: those within the disc's reach, with a column of margin.
inline void row_columns(const disc_setup& s, const disc_span& span, float dy2, int& a, int& b) {
    a = span.c0;
    b = span.c1;
    if (!span.narrow)
        return;
    const double h = std::sqrt(std::max(0.0, span.reach_squared - static_cast<double>(dy2)));
    const double centre = static_cast<double>(s.x) - 0.5;
    a = std::max(a, static_cast<int>(std::floor(centre - h)) - 1);
    b = std::min(b, static_cast<int>(std::ceil(centre + h)) + 1);
}

// The disc's rows, eight columns at a time; one routine per transfer mode, with or without the
// depth test. A pixel is blended where it lies within the reject distance (radius > 5 only), its
// coverage is at least 1e-5 and, with the depth test, the disc's 1/z is strictly greater than the
// stored value; every other pixel keeps its value.
template <class P, int Mode, bool Depth> struct disc_kernel {
    QUORVALE_SIMD_INLINE static void run(const raster_target<P>& raster, const disc_setup& s,
                                         const disc_paint<P>& paint, const disc_span& span) {
        using simd::vf;
        using simd::vi;
        const render::surface<P>& out = *raster.surface;
        const vi lane = simd::iota();
        const int region_x1 = out.rect.x1;
        const int depth_x1 = raster.depth_view.rect.x1;
        for (int py = span.r0; py <= span.r1; ++py) {
            const float dy = static_cast<float>(py) + 0.5f - s.y;
            const float dy2 = dy * dy;
            int a, b;
            row_columns(s, span, dy2, a, b);
            P* row = out.row(py);
            const float* depth_row = Depth ? raster.depth_view.row(py) : nullptr;
            for (int x = a; x <= b; x += simd::lanes) {
                const int n = std::min(simd::lanes, b - x + 1);
                const vf dx = simd::to_float(simd::splat_i(x) + lane) + 0.5f - s.x;
                const vf d2 = dx * dx + dy2;
                vi draw = lane < n;
                if (s.use_reject)
                    draw &= ~(d2 > s.reject);
                const vf cov = coverage(s, d2);
                draw &= ~(cov < 1e-5f);
                if constexpr (Depth) {
                    // Read in place where eight values lie inside the depth buffer's row.
                    float stored[simd::lanes] = {};
                    const float* depth_at = depth_row + x;
                    if (x + simd::lanes - 1 > depth_x1) {
                        std::copy_n(depth_at, n, stored);
                        depth_at = stored;
                    }
                    draw &= simd::load(depth_at) < span.depth_limit;
                }
                if (!simd::any(draw))
                    continue;
                // Eight pixels are read and written in place where they all lie inside the
                // region (the lanes not drawn get their own values back); a group reaching past
                // the region's edge goes through a copy, so no pixel outside it is touched.
                P tail[simd::lanes] = {};
                const bool whole = x + simd::lanes - 1 <= region_x1;
                P* const at = whole ? row + x : tail;
                if (!whole)
                    std::copy_n(row + x, n, tail);
                const simd::pixel_lanes before = simd::load_pixels(at);
                simd::pixel_lanes after = before;
                disc_blend<Mode>::apply(after, cov * s.alpha, paint);
                after.alpha = simd::select(draw, after.alpha, before.alpha);
                after.red = simd::select(draw, after.red, before.red);
                after.green = simd::select(draw, after.green, before.green);
                after.blue = simd::select(draw, after.blue, before.blue);
                simd::store_pixels(at, after);
                if (!whole)
                    std::copy_n(tail, n, row + x);
            }
        }
    }
};

// The smallest float at or above a disc's 1/z (in double): a stored depth d passes the test
// 1/z > d exactly when d is below it. A NaN 1/z passes nothing.
inline float depth_limit(double inv_z) {
    if (std::isnan(inv_z))
        return -std::numeric_limits<float>::infinity();
    float f = static_cast<float>(inv_z);
    if (static_cast<double>(f) < inv_z)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

template <class P, int Mode>
void disc_mode(raster_target<P>& raster, const disc_setup& s, const render::rgba<float>& colour) {
    const render::rectangle& region = raster.surface->rect;
    // The box clipped to the region; rows and columns outside it are never evaluated.
    if (region.empty() || s.bottom - 1.0 < region.y0 || s.top > region.y1 || s.right - 1.0 < region.x0 ||
        s.left > region.x1)
        return;
    disc_span span;
    span.r0 = static_cast<int>(std::max<double>(s.top, region.y0));
    span.r1 = static_cast<int>(std::min<double>(s.bottom - 1.0, region.y1));
    span.c0 = static_cast<int>(std::max<double>(s.left, region.x0));
    span.c1 = static_cast<int>(std::min<double>(s.right - 1.0, region.x1));
    // A drawn pixel's centre lies within the radius (coverage above 0 needs the distance below
    // inner + falloff); below 2^20 the float rounding of the distances stays far inside the two
    // pixels of margin. Farther out every column of the box is visited.
    constexpr double bounded = 1048576.0;
    span.narrow = std::abs(static_cast<double>(s.x)) < bounded &&
                  std::abs(static_cast<double>(s.y)) < bounded && s.radius < bounded;
    span.reach_squared = (s.radius + 2.0) * (s.radius + 2.0);
    const disc_paint<P> paint = make_disc_paint<P>(colour);
    if (raster.has_z_buffer) {
        span.depth_limit = depth_limit(1.0 / static_cast<double>(s.z));
        simd::run<disc_kernel<P, Mode, true>>(raster, s, paint, span);
    } else {
        span.depth_limit = 0.0f;
        simd::run<disc_kernel<P, Mode, false>>(raster, s, paint, span);
    }
}

} // namespace disc_detail

// Draws one disc: centre (position.x, position.y) in output pixels, depth position.z (tested as
// 1/z), radius in pixels, softness 0 (a falloff 2 pixels wide) to 1 (falloff from the centre).
// A radius below 2 is drawn at 2 with the alpha scaled by radius / 2.
template <class P>
void draw_disc(raster_target<P>& raster, const render::vec3& position, double radius, double softness,
               const render::rgba<float>& colour, int mode) {
    if (mode != 1 && mode != 2 && mode != 3 && mode != 4 && mode != 6)
        return;

    // Preparation: minimum radius, pixel box, inner radius.
    // A negative radius would turn the alpha negative: such a disc is not drawn.
    if (radius < 0.0)
        return;
    disc_detail::disc_setup s{};
    s.alpha = colour.alpha;
    double r = radius;
    if (r < 2.0) {
        s.alpha = static_cast<float>(static_cast<double>(s.alpha) * r * 0.5);
        r = 2.0;
    }
    const double x = position.x;
    const double y = position.y;
    const double top = std::floor(y - r);
    const double bottom = std::ceil(y + r);
    const double left = std::floor(x - r);
    const double right = std::ceil(x + r);
    if (!(bottom - top > 0.0) || !(right - left > 0.0))
        return;
    s.top = top;
    s.bottom = bottom;
    s.left = left;
    s.right = right;

    // Softness outside 0..1 (or NaN) is held to that range, so the falloff never collapses.
    const double soft = softness > 0.0 ? std::min(softness, 1.0) : 0.0;
    const double inner = std::max(0.0, (1.0 - soft) * r - 2.0);
    s.x = position.x;
    s.y = position.y;
    s.z = position.z;
    s.inner = static_cast<float>(inner);
    s.inner_squared = s.inner * s.inner;
    s.falloff = static_cast<float>(r - inner);
    s.radius = r;
    s.use_reject = r > 5.0;
    s.reject = static_cast<float>(r * r) + 2.0f;

    switch (mode) {
    case 1:
        disc_detail::disc_mode<P, 1>(raster, s, colour);
        break;
    case 2:
        disc_detail::disc_mode<P, 2>(raster, s, colour);
        break;
    case 3:
        disc_detail::disc_mode<P, 3>(raster, s, colour);
        break;
    case 4:
        disc_detail::disc_mode<P, 4>(raster, s, colour);
        break;
    case 6:
        disc_detail::disc_mode<P, 6>(raster, s, colour);
        break;
    }
}

} // namespace particles
