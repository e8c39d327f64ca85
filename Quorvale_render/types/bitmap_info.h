#pragma once

#include <cstdint>

#include "Quorvale_render/types/pixel.h"

namespace particles {

// An output buffer or a layer frame as it is handed to the renderers. Row 0 is the top row.
struct bitmap_info {
    std::int32_t width = 0;
    std::int32_t height = 0;
    void* data = nullptr;      // first pixel of the top row
    std::int32_t rowbytes = 0; // bytes from one row to the next
    std::int32_t bits = 0;     // bits per channel: 8, 16, 32 (float); 0 is no pixel depth at all
};

// The pixel type a frame of `bits` per channel holds: 8 and 16 are the integer types, 0 is
// none at all (a frame that does not say its depth), any other value is float.
enum class pixel_kind { none, u8, u16, f32 };

constexpr pixel_kind pixel_kind_of(std::int32_t bits) {
    switch (bits) {
    case 0:
        return pixel_kind::none;
    case 8:
        return pixel_kind::u8;
    case 16:
        return pixel_kind::u16;
    default:
        return pixel_kind::f32;
    }
}

template <class P> constexpr pixel_kind pixel_kind_of_type() {
    if constexpr (render::pixel_traits<P>::bits == 8)
        return pixel_kind::u8;
    else if constexpr (render::pixel_traits<P>::bits == 16)
        return pixel_kind::u16;
    else
        return pixel_kind::f32;
}

// True when `frame` says it holds pixels of type P. Frames carry their real depth, so a frame
// of another depth, or of none, is never read as P.
template <class P> constexpr bool holds_pixels_of(const bitmap_info& frame) {
    return pixel_kind_of(frame.bits) == pixel_kind_of_type<P>();
}

} // namespace particles
