#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "Quorvale_render/raster/vector_allocator.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/surface.h"

namespace particles {

// The depth buffer for an output of pixel type P. The depth values are float for every P; P only
// decides how the layers handed to it are read.
template <class P> class z_buffer_impl final : public z_buffer {
public:
    z_buffer_impl(std::int32_t width, std::int32_t height) {
        if (width < 0 || height < 0)
            throw std::invalid_argument("z_buffer_impl: negative size");
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        storage_ = std::make_unique<float[]>(count);
        surface_ = {render::rectangle{0, 0, width - 1, height - 1}, width, storage_.get()};
        std::fill_n(storage_.get(), count, -std::numeric_limits<float>::infinity());
    }

    void load_external_depth(const bitmap_info& layer, float depth_at_0, float depth_at_1) override;
    void draw_depth_quad(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                         const render::vec3& c3, const bitmap_info& layer) override;
    render::surface<float> depth_surface() const override { return surface_; }

private:
    render::vector_allocator extent_buffer_;
    render::vector_allocator row_buffer_;
    std::unique_ptr<float[]> storage_;
    render::surface<float> surface_;
};

namespace z_buffer_detail {

// The green channel of a layer pixel on the 0..1 scale.
template <class P> float normalised_green(const P& p) {
    return static_cast<float>(p.green) / static_cast<float>(render::pixel_traits<P>::white);
}

} // namespace z_buffer_detail

template <class P>
void z_buffer_impl<P>::load_external_depth(const bitmap_info& layer, float depth_at_0, float depth_at_1) {
    // Every element is replaced: from the layer where layer and buffer overlap, with "nothing
    // obstructs" elsewhere. A layer of another pixel depth, or without pixels, is not read.
    const render::rectangle& rect = surface_.rect;
    std::int32_t w = 0;
    std::int32_t h = 0;
    const std::int64_t min_rowbytes = static_cast<std::int64_t>(std::max(layer.width, 0))
                                      << render::pixel_traits<P>::size_shift;
    if (layer.data && holds_pixels_of<P>(layer) && layer.rowbytes >= min_rowbytes) {
        w = std::clamp(layer.width, 0, rect.width());
        h = std::clamp(layer.height, 0, rect.height());
    }
    const float range = depth_at_1 - depth_at_0;
    for (std::int32_t y = 0; y <= rect.y1; ++y) {
        float* out = surface_.row(y);
        std::int32_t x = 0;
        if (y < h) {
            const auto* src = reinterpret_cast<const P*>(static_cast<const unsigned char*>(layer.data) +
                                                         static_cast<std::ptrdiff_t>(y) * layer.rowbytes);
            for (; x < w; ++x) {
                const float c = z_buffer_detail::normalised_green(src[x]);
                out[x] = 1.0f / (depth_at_0 + c * range);
            }
        }
        for (; x <= rect.x1; ++x)
            out[x] = -std::numeric_limits<float>::infinity();
    }
}

} // namespace particles

#include "Quorvale_render/raster/z_buffer_quad.h"
