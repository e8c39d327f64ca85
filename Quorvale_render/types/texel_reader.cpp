#include "Quorvale_render/types/texel_reader.h"

#include <algorithm>
#include <cstddef>

namespace particles {

namespace {

// trunc(extent x c) limited to [0, limit]; NaN reads as 0, so no index is made from it.
std::int32_t scaled_index(std::int32_t extent, float c, std::int32_t limit) {
    const float s = static_cast<float>(extent) * c;
    if (!(s > 0.0f))
        return 0;
    if (s >= static_cast<float>(limit))
        return limit;
    return static_cast<std::int32_t>(s);
}

} // namespace

map_texel fetch_map_pixel(const bitmap_info& frame, std::int32_t x, std::int32_t y) {
    if (!has_texels(frame))
        return {};
    x = std::clamp(x, 0, frame.width - 1);
    y = std::clamp(y, 0, frame.height - 1);
    const auto* row =
        static_cast<const std::uint8_t*>(frame.data) + static_cast<std::ptrdiff_t>(y) * frame.rowbytes;
    switch (pixel_kind_of(frame.bits)) {
    case pixel_kind::f32: {
        const float* p = reinterpret_cast<const float*>(row) + static_cast<std::ptrdiff_t>(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    case pixel_kind::u16: {
        const std::uint16_t* p =
            reinterpret_cast<const std::uint16_t*>(row) + static_cast<std::ptrdiff_t>(x) * 4;
        constexpr float s = 0.000030517578f;
        return {p[0] * s, p[1] * s, p[2] * s, p[3] * s};
    }
    default: {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
        constexpr float s = 0.003921569f;
        return {p[0] * s, p[1] * s, p[2] * s, p[3] * s};
    }
    }
}

map_texel sample_map_nearest(const bitmap_info& frame, float u, float v) {
    if (!has_texels(frame))
        return {};
    return fetch_map_pixel(frame, scaled_index(frame.width, u, frame.width - 1),
                           scaled_index(frame.height, v, frame.height - 1));
}

map_texel sample_map_bilinear(const bitmap_info& frame, float u, float v) {
    if (!has_texels(frame))
        return {};
    // Coordinates in [0, 1] give x0 in [0, width]; the fetch limits the far edge.
    const std::int32_t x0 = scaled_index(frame.width, u, frame.width);
    const std::int32_t y0 = scaled_index(frame.height, v, frame.height);
    const float fx = static_cast<float>(frame.width) * u - static_cast<float>(x0);
    const float fy = static_cast<float>(frame.height) * v - static_cast<float>(y0);
    const map_texel a = fetch_map_pixel(frame, x0, y0);
    const map_texel b = fetch_map_pixel(frame, x0 + 1, y0);
    const map_texel c = fetch_map_pixel(frame, x0, y0 + 1);
    const map_texel d = fetch_map_pixel(frame, x0 + 1, y0 + 1);
    const auto mix = [fx, fy](float p00, float p10, float p01, float p11) {
        return (p00 * (1.0f - fx) + p10 * fx) * (1.0f - fy) + (p01 * (1.0f - fx) + p11 * fx) * fy;
    };
    return {mix(a.alpha, b.alpha, c.alpha, d.alpha), mix(a.red, b.red, c.red, d.red),
            mix(a.green, b.green, c.green, d.green), mix(a.blue, b.blue, c.blue, d.blue)};
}

} // namespace particles
