#pragma once

// A host-like output buffer for the raster tests: pixels of type P with optional padding
// after each row, handed to the raster targets as a bitmap_info.

#include "Quorvale_render/raster/quorvale_bitmap.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace render {

template <class T> std::ostream& operator<<(std::ostream& os, const rgba<T>& p) {
    return os << "{" << +p.alpha << ", " << +p.red << ", " << +p.green << ", " << +p.blue << "}";
}
template <class T> std::ostream& operator<<(std::ostream& os, const uint_rgba<T>& p) {
    return os << "{" << +p.alpha << ", " << +p.red << ", " << +p.green << ", " << +p.blue << "}";
}

} // namespace render

namespace particles::testing {

template <class P> struct test_frame {
    test_frame(int32_t w, int32_t h, int32_t pad = 0)
        : width(w), height(h), stride(w + pad), pixels(stride * h) {}

    bitmap_info info() {
        return {width, height, pixels.data(), static_cast<int32_t>(stride * sizeof(P)),
                render::pixel_traits<P>::bits};
    }
    P& at(int32_t x, int32_t y) { return pixels[static_cast<std::size_t>(x + y * stride)]; }
    const P& at(int32_t x, int32_t y) const { return pixels[static_cast<std::size_t>(x + y * stride)]; }

    // A raster target over the whole frame (or `region`), with sampling N.
    std::shared_ptr<bitmap> target(int sampling, const std::shared_ptr<z_buffer>& depth = {}) {
        return make_quorvale_bitmap(info(), {0, 0, width - 1, height - 1}, depth, sampling);
    }
    std::shared_ptr<bitmap> target(int sampling, render::rectangle region,
                                   const std::shared_ptr<z_buffer>& depth = {}) {
        return make_quorvale_bitmap(info(), region, depth, sampling);
    }

    int32_t width, height, stride;
    std::vector<P> pixels;
};

// A depth buffer for a frame of P whose every value is `value`.
template <class P> std::shared_ptr<z_buffer> filled_depth(int32_t w, int32_t h, float value) {
    bitmap_info info{w, h, nullptr, 0, render::pixel_traits<P>::bits};
    auto z = make_z_buffer(info);
    render::surface<float> s = z->depth_surface();
    for (int32_t y = 0; y <= s.rect.y1; ++y)
        for (int32_t x = 0; x <= s.rect.x1; ++x)
            s.at(x, y) = value;
    return z;
}

// The channel value of coverage c on a transparent destination after a normal blend of
// an opaque white paint: the paint alpha times the coverage, truncated for integers.
template <class P> typename render::pixel_traits<P>::channel coverage_alpha(float c) {
    if constexpr (render::is_float_pixel<P>)
        return c;
    else
        return static_cast<typename render::pixel_traits<P>::channel>(
            static_cast<float>(render::pixel_traits<P>::white) * c);
}

} // namespace particles::testing
