#pragma once

#include <cstdint>
#include <memory>

#include "Quorvale_render/raster/bitmap.h"
#include "Quorvale_render/raster/disc.h"
#include "Quorvale_render/raster/flat_fill.h"
#include "Quorvale_render/raster/raster_target.h"
#include "Quorvale_render/raster/textured_quad_draw.h"
#include "Quorvale_render/raster/vector_allocator.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/surface.h"

namespace particles {

// The raster target of one render region for pixel type P. N (sample_rows) is the number of
// rows per pixel row at which the edges of quads and triangles are sampled (1, 2, 4 or 8); S
// (subpixel_shift) is log2 of the coverage sub-rows per pixel row. One worker draws through one
// target; the target owns only its scratch buffers, never the output or the depth buffer.
template <class P, int N, int S> class quorvale_bitmap final : public bitmap {
public:
    static constexpr int sample_rows = N;
    static constexpr int subpixel_shift = S;
    using pixel_type = P;

    // `depth` may be null; when given, its surface is copied (not owned) and every draw is
    // depth-tested against it. The caller keeps the depth buffer alive while the target draws.
    quorvale_bitmap(const bitmap_info& output, const render::rectangle& region, const z_buffer* depth)
        : info(output) {
        // The region is clipped to the output (and below to the depth buffer), so that no draw
        // can reach outside the memory it was given.
        raster.bounds = {0, 0, output.width - 1, output.height - 1};
        target.rect = render::intersect(region, raster.bounds);
        target.stride = output.rowbytes >> render::pixel_traits<P>::size_shift;
        target.data = static_cast<P*>(output.data);
        raster.surface = &target;
        raster.extent_buffer = &extent_buffer;
        raster.row_buffer = &row_buffer;
        raster.coverage_buffer = &coverage_buffer;
        raster.blur_buffer = &blur_buffer;
        raster.blur_scratch = &blur_scratch;
        if (depth) {
            raster.depth_view = depth->depth_surface();
            raster.has_z_buffer = true;
            target.rect = render::intersect(target.rect, raster.depth_view.rect);
        }
    }
    quorvale_bitmap(const quorvale_bitmap&) = delete;
    quorvale_bitmap& operator=(const quorvale_bitmap&) = delete;

    void draw_disc(const render::vec3* position, const double* radius, const double* softness,
                   const render::rgba<float>* colour, const int* mode) override {
        particles::draw_disc(raster, *position, *radius, *softness, *colour, *mode);
    }

    void draw_flat_quad(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                        const render::vec3& c3, render::rgba<float> colour, double blur, int mode, bool lit,
                        float light_level) override {
        (void)lit, (void)light_level;
        particles::draw_flat_quad<N>(raster, c0, c1, c2, c3, colour, blur, mode);
    }

    void draw_flat_triangle(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                            render::rgba<float> colour, double blur, int mode, bool lit,
                            float light_level) override {
        (void)lit, (void)light_level;
        particles::draw_flat_triangle<N>(raster, c0, c1, c2, colour, blur, mode);
    }

    void draw_textured_quad(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                            const render::vec3& c3, const bitmap_info& texture, double blur,
                            render::rgba<float> colour, float light_level, int mode, bool lit,
                            std::int32_t texture_colour_use, const render::rgba<float>& base_colour,
                            const render::rgba<float>& added_colour) override {
        // Texture frames carry their real pixel depth; one of another depth, or of none, is
        // never read as this target's pixels.
        if (!holds_pixels_of<P>(texture))
            return;
        particles::draw_textured_quad<N>(raster, c0, c1, c2, c3, texture, blur, colour, light_level, mode,
                                         lit, texture_colour_use, base_colour, added_colour);
    }

    bitmap_info info;
    render::vector_allocator extent_buffer;
    render::vector_allocator row_buffer;
    render::vector_allocator coverage_buffer;
    render::vector_allocator blur_buffer;
    render::vector_allocator blur_scratch;
    render::surface<P> target;
    raster_target<P> raster;
};

// The raster target of one render region of the output `info`: 8 and 16 bits per channel give
// the integer pixel types, any other depth (0 included) float; sampling 1, 4 and 8 give that many
// sample rows, any other value 2. `depth` may be empty (no depth test). Throws std::bad_alloc when
// the target cannot be had.
std::shared_ptr<bitmap> make_quorvale_bitmap(const bitmap_info& info, const render::rectangle& region,
                                             const std::shared_ptr<z_buffer>& depth, int sampling);

} // namespace particles
