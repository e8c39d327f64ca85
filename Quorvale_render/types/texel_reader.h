#pragma once

// Reading a layer frame as a map: one texel, the nearest texel or the bilinear mix at texture
// coordinates. The maps field and the model map deformer both sample their layer frames here.

#include <cstdint>

#include "Quorvale_render/types/bitmap_info.h"

namespace particles {

// One texel of a map layer: alpha, red, green, blue, white 1.
struct map_texel {
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

// True when the frame has pixels to read: data, a positive size and a pixel depth.
constexpr bool has_texels(const bitmap_info& frame) {
    return frame.data != nullptr && frame.width > 0 && frame.height > 0 && frame.bits != 0;
}

// The texel at (x, y), each coordinate clamped to the frame: float channels as stored, 16-bit
// channels x 2^-15, 8-bit channels x 0.003921569. A frame without texels reads (0, 0, 0, 0).
map_texel fetch_map_pixel(const bitmap_info& frame, std::int32_t x, std::int32_t y);

// The texel under (u, v) in [0, 1]: column min(trunc(width u), width - 1), a coordinate that is not
// positive (or NaN) reading column 0; rows likewise.
map_texel sample_map_nearest(const bitmap_info& frame, float u, float v);

// The mix of the four texels around (width u, height v) by their fractions, each channel alone; the
// far edge repeats the last column and row.
map_texel sample_map_bilinear(const bitmap_info& frame, float u, float v);

// Nearest for quality 1 (and any value but 2), bilinear for quality 2.
inline map_texel sample_map(const bitmap_info& frame, float u, float v, std::int32_t quality) {
    return quality == 2 ? sample_map_bilinear(frame, u, v) : sample_map_nearest(frame, u, v);
}

} // namespace particles
