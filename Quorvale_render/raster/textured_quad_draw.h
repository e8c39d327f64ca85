#pragma once

// The textured quad draw, direct and blurred. The blurred path shades the quad into a
// colour surface around it, blurs that with premultiplied colour and composites it.

#include "Quorvale_render/raster/blur_bounds.h"
#include "Quorvale_render/raster/flat_fill.h"
#include "Quorvale_render/raster/gaussian_blur.h"
#include "Quorvale_render/raster/textured_quad.h"
#include "Quorvale_render/raster/textured_span.h"

namespace particles {

namespace texture_detail {

template <class P> void premultiply(P& p) {
    if constexpr (render::is_float_pixel<P>) {
        p.red *= p.alpha;
        p.green *= p.alpha;
        p.blue *= p.alpha;
    } else {
        using C = typename render::pixel_traits<P>::channel;
        using wide = typename render::pixel_traits<P>::wide;
        constexpr wide W = render::pixel_traits<P>::white;
        const wide a = p.alpha;
        p.red = static_cast<C>(wide(p.red) * a / W);
        p.green = static_cast<C>(wide(p.green) * a / W);
        p.blue = static_cast<C>(wide(p.blue) * a / W);
    }
}

template <class P> void unpremultiply(P& p) {
    if (p.alpha == 0) {
        p = P{};
        return;
    }
    if constexpr (render::is_float_pixel<P>) {
        p.red /= p.alpha;
        p.green /= p.alpha;
        p.blue /= p.alpha;
    } else {
        using C = typename render::pixel_traits<P>::channel;
        using wide = typename render::pixel_traits<P>::wide;
        constexpr wide W = render::pixel_traits<P>::white;
        const wide a = p.alpha;
        p.red = static_cast<C>(std::min<wide>(W, wide(p.red) * W / a));
        p.green = static_cast<C>(std::min<wide>(W, wide(p.green) * W / a));
        p.blue = static_cast<C>(std::min<wide>(W, wide(p.blue) * W / a));
    }
}

// Where shaded pixels go: blended into the target with transfer mode Mode, or stored into the
// colour surface of the blurred path.
template <class P, int Mode> struct blend_sink {
    const render::surface<P>& target;
    void put(int32_t x, int32_t r, const P& pixel) { blend_with_mode<Mode>(pixel, target.at(x, r)); }
};

template <class P> struct store_sink {
    const render::surface<P>& colour;
    void put(int32_t x, int32_t r, const P& pixel) { colour.at(x, r) = pixel; }
};

// Scans the quad within the context's clip rectangle and shades it a row at a time into sink,
// depth-tested when the target has a depth buffer.
template <int N, class P, class Sink>
void fill_textured(raster_target<P>& t, raster_context<N>& ctx, const raster_vertex (&v)[4],
                   const textured_shading<P>& sh, Sink& sink) {
    fill_convex_polygon_rows(ctx, v, *t.coverage_buffer, [&](const span_row<N>& row) {
        const float* depth_row = t.has_z_buffer ? t.depth_view.row(row.r) : nullptr;
        simd::run<textured_row_kernel<P, N, Sink>>(sh, row, depth_row, sink);
    });
}

template <int N, int Mode, class P>
void draw_direct(raster_target<P>& t, const raster_vertex (&v)[4], const textured_shading<P>& sh) {
    raster_context<N> ctx(t.surface->rect.x0, t.surface->rect.y0, t.surface->rect.x1, t.surface->rect.y1,
                          *t.extent_buffer, *t.row_buffer);
    blend_sink<P, Mode> sink{*t.surface};
    fill_textured(t, ctx, v, sh, sink);
}

} // namespace texture_detail

// Blurred textured quad: shaded colour into the blur rectangle (store_sink),
// premultiplied, blurred with radius blur / 3, un-premultiplied and blended into the
// region with `blend`. The radius is bounded by bounded_blur.
template <int N, class P>
void draw_blurred_textured_quad(raster_target<P>& t, blend_function<P> blend, const raster_vertex (&v)[4],
                                float blur, const textured_shading<P>& sh) {
    blur = bounded_blur(blur);
    const render::rectangle& region = t.surface->rect;
    const blur_rectangle br = blur_bounds(t.bounds, region, v, blur);
    if (!br.touches_region)
        return;
    const render::rectangle& rect = br.rect;

    render::surface<P> colour = cleared_blur_surface<P>(t, rect);

    // Colour fill, clipped to the blur rectangle.
    {
        raster_context<N> ctx(rect.x0, rect.y0, rect.x1, rect.y1, *t.extent_buffer, *t.row_buffer);
        texture_detail::store_sink<P> sink{colour};
        texture_detail::fill_textured(t, ctx, v, sh, sink);
    }

    // The surface's rows are contiguous: one run over all of them.
    P* const first = &colour.at(rect.x0, rect.y0);
    P* const end = first + static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
    std::for_each(first, end, texture_detail::premultiply<P>);
    render::gaussian_blur(blur / 3.0f, colour, *t.blur_scratch);
    std::for_each(first, end, texture_detail::unpremultiply<P>);

    // Composite every pixel of the blur rectangle inside the region.
    const render::rectangle out = render::intersect(rect, region);
    for (int32_t r = out.y0; r <= out.y1; ++r)
        for (int32_t x = out.x0; x <= out.x1; ++x)
            blend(colour.at(x, r), t.surface->at(x, r));
}

// A textured quad (corners {x, y, w} in order, carrying the texture coordinates (0, 0),
// (1, 0), (1, 1), (0, 1)); texture holds pixels of type P.
template <int N, class P>
void draw_textured_quad(raster_target<P>& t, const render::vec3& c0, const render::vec3& c1,
                        const render::vec3& c2, const render::vec3& c3, const bitmap_info& texture,
                        double blur, const render::rgba<float>& colour, float light_level, int mode, bool lit,
                        int32_t colour_use, const render::rgba<float>& base_colour,
                        const render::rgba<float>& added_colour) {
    const raster_vertex v[4] = {quad_corner_vertex(c0, 0), quad_corner_vertex(c1, 1),
                                quad_corner_vertex(c2, 2), quad_corner_vertex(c3, 3)};
    const textured_params<P> prm{
        texture_view<P>(texture), colour, light_level, lit, colour_use, base_colour, added_colour};
    const blend_function<P> blend = blend_for_mode<P>(mode);
    if (!blend)
        return;
    const textured_shading<P> sh = make_textured_shading(prm);
    if (blur > 0.0) {
        draw_blurred_textured_quad<N>(t, blend, v, bounded_blur(blur), sh);
        return;
    }
    switch (mode) {
    case 1:
        texture_detail::draw_direct<N, 1>(t, v, sh);
        break;
    case 2:
        texture_detail::draw_direct<N, 2>(t, v, sh);
        break;
    case 3:
        texture_detail::draw_direct<N, 3>(t, v, sh);
        break;
    default:
        texture_detail::draw_direct<N, 4>(t, v, sh);
        break;
    }
}

} // namespace particles
