#pragma once

// Flat (single-colour) triangles and quads, sharp or blurred. The sharp path blends the
// colour with each pixel's coverage straight into the target; the blurred path renders
// the coverage into a scratch surface around the primitive, blurs it and composites the
// blurred coverage as the colour's alpha.

#include "Quorvale_render/raster/blur_bounds.h"
#include "Quorvale_render/raster/edge_scan.h"
#include "Quorvale_render/raster/gaussian_blur.h"
#include "Quorvale_render/raster/raster_target.h"
#include "Quorvale_render/raster/raster_vertex.h"
#include "Quorvale_render/raster/transfer_modes.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/surface.h"
#include "Quorvale_render/types/vec.h"

#include <algorithm>
#include <cstdint>

namespace particles {

// The colour of a flat draw in the target's pixel type and the blend of its transfer mode.
template <class P> struct flat_paint {
    P colour;
    blend_function<P> blend = nullptr;
};

// A 0..1 colour channel (clamped from above only) on the scale of P, truncated for integers.
template <class P> typename render::pixel_traits<P>::channel flat_channel(float c) {
    const float v = std::min(c, 1.0f);
    if constexpr (render::is_float_pixel<P>) {
        return v;
    } else {
        using C = typename render::pixel_traits<P>::channel;
        const float scaled = v * static_cast<float>(render::pixel_traits<P>::white);
        return scaled > 0.0f ? static_cast<C>(scaled) : C{0}; // channels below 0 are outside the contract
    }
}

template <class P> P flat_colour(const render::rgba<float>& c) {
    P p;
    p.alpha = flat_channel<P>(c.alpha);
    p.red = flat_channel<P>(c.red);
    p.green = flat_channel<P>(c.green);
    p.blue = flat_channel<P>(c.blue);
    return p;
}

// The paint for a colour and transfer mode; its blend is null for a mode outside 1..4.
template <class P> flat_paint<P> make_flat_paint(const render::rgba<float>& colour, int mode) {
    return {flat_colour<P>(colour), blend_for_mode<P>(mode)};
}

// Blends the paint's colour, its alpha scaled by the coverage, into dst.
template <class P> void shade_flat_pixel(const flat_paint<P>& paint, P& dst, float coverage) {
    P src = paint.colour;
    if constexpr (render::is_float_pixel<P>) {
        src.alpha = src.alpha * coverage;
    } else {
        using C = typename render::pixel_traits<P>::channel;
        src.alpha = static_cast<C>(static_cast<float>(src.alpha) * coverage);
    }
    paint.blend(src, dst);
}

namespace flat_detail {

// Element of the coverage surface of a blurred flat draw, and its full value.
template <class P> using coverage_element = typename render::pixel_traits<P>::channel;

template <class P> coverage_element<P> coverage_value(float c) {
    if constexpr (render::is_float_pixel<P>)
        return c;
    else
        return static_cast<coverage_element<P>>(c * static_cast<float>(render::pixel_traits<P>::white));
}

// The paint's alpha scaled by a blurred coverage m.
template <class P> coverage_element<P> blurred_alpha(coverage_element<P> m, coverage_element<P> a) {
    if constexpr (render::is_float_pixel<P>)
        return m * a;
    else if constexpr (render::pixel_traits<P>::white == 32768)
        return static_cast<coverage_element<P>>((uint32_t(m) * uint32_t(a)) >> 15);
    else
        return static_cast<coverage_element<P>>((uint32_t(m) * uint32_t(a)) / 255u);
}

// Scan with the fill form the target needs: depth-tested when it has a depth buffer,
// otherwise coverage only.
template <int N, class P, int V, class Op>
void fill_flat(raster_target<P>& t, raster_context<N>& ctx, const raster_vertex (&v)[V], Op&& op) {
    if (t.has_z_buffer)
        fill_convex_polygon<span_mode::depth_tested>(
            ctx, v,
            [&](int32_t x, int32_t r, float c, const raster_vertex*, const raster_vertex*) { op(x, r, c); },
            t.depth_view);
    else
        fill_convex_polygon<span_mode::coverage_only>(ctx, v, op, t.depth_view);
}

} // namespace flat_detail

// Blurred flat triangle or quad: coverage into the blur rectangle, Gaussian blur of
// radius blur / 3, then the colour with the blurred coverage as alpha blended into the
// region. The radius is bounded by bounded_blur.
template <int N, class P, int V>
void draw_blurred_flat_polygon(raster_target<P>& t, const raster_vertex (&v)[V], const flat_paint<P>& paint,
                               float blur) {
    using E = flat_detail::coverage_element<P>;
    blur = bounded_blur(blur);
    const render::rectangle& region = t.surface->rect;
    const blur_rectangle br = blur_bounds(t.bounds, region, v, blur);
    if (!br.touches_region)
        return;
    const render::rectangle& rect = br.rect;

    render::surface<E> coverage = cleared_blur_surface<E>(t, rect);

    // Coverage fill, clipped to the blur rectangle rather than the region.
    {
        raster_context<N> ctx(rect.x0, rect.y0, rect.x1, rect.y1, *t.extent_buffer, *t.row_buffer);
        flat_detail::fill_flat(t, ctx, v, [&](int32_t x, int32_t r, float c) {
            coverage.at(x, r) = flat_detail::coverage_value<P>(c);
        });
    }

    render::gaussian_blur(blur / 3.0f, coverage, *t.blur_scratch);

    // Composite every pixel of the blur rectangle inside the region.
    const render::rectangle out = render::intersect(rect, region);
    P src = paint.colour;
    for (int32_t r = out.y0; r <= out.y1; ++r)
        for (int32_t x = out.x0; x <= out.x1; ++x) {
            src.alpha = flat_detail::blurred_alpha<P>(coverage.at(x, r), paint.colour.alpha);
            paint.blend(src, t.surface->at(x, r));
        }
}

template <int N, class P>
void draw_blurred_flat_triangle(raster_target<P>& t, const raster_vertex (&v)[3], const flat_paint<P>& paint,
                                float blur) {
    draw_blurred_flat_polygon<N>(t, v, paint, blur);
}

template <int N, class P>
void draw_blurred_flat_quad(raster_target<P>& t, const raster_vertex (&v)[4], const flat_paint<P>& paint,
                            float blur) {
    draw_blurred_flat_polygon<N>(t, v, paint, blur);
}

// Shared tail of the flat draws: mode check, blurred or direct fill.
template <int N, class P, int V>
void draw_flat_polygon(raster_target<P>& t, const raster_vertex (&v)[V], const render::rgba<float>& colour,
                       double blur, int mode) {
    const flat_paint<P> paint = make_flat_paint<P>(colour, mode);
    if (!paint.blend)
        return;
    if (blur != 0.0) {
        draw_blurred_flat_polygon<N>(t, v, paint, bounded_blur(blur));
        return;
    }
    raster_context<N> ctx(t.surface->rect.x0, t.surface->rect.y0, t.surface->rect.x1, t.surface->rect.y1,
                          *t.extent_buffer, *t.row_buffer);
    render::surface<P>& target = *t.surface;
    flat_detail::fill_flat(
        t, ctx, v, [&](int32_t x, int32_t r, float c) { shade_flat_pixel(paint, target.at(x, r), c); });
}

// A single-colour triangle; only x and y of the corners are read, so it is depth-tested
// at 1/w = 1.
template <int N, class P>
void draw_flat_triangle(raster_target<P>& t, const render::vec3& c0, const render::vec3& c1,
                        const render::vec3& c2, const render::rgba<float>& colour, double blur, int mode) {
    const raster_vertex v[3] = {
        {c0.x, c0.y, 1.0f, 0.0f, 0.0f}, {c1.x, c1.y, 1.0f, 0.0f, 0.0f}, {c2.x, c2.y, 1.0f, 0.0f, 0.0f}};
    draw_flat_polygon<N>(t, v, colour, blur, mode);
}

// A single-colour quad, corners in order around it; its 1/w is interpolated across it and
// is what the depth test compares.
template <int N, class P>
void draw_flat_quad(raster_target<P>& t, const render::vec3& c0, const render::vec3& c1,
                    const render::vec3& c2, const render::vec3& c3, const render::rgba<float>& colour,
                    double blur, int mode) {
    const raster_vertex v[4] = {quad_corner_vertex(c0, 0), quad_corner_vertex(c1, 1),
                                quad_corner_vertex(c2, 2), quad_corner_vertex(c3, 3)};
    draw_flat_polygon<N>(t, v, colour, blur, mode);
}

} // namespace particles
