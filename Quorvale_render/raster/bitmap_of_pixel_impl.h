// The definition of make_for_pixel, for the three sources that instantiate it.
#pragma once

#include "Quorvale_render/raster/bitmap_of_pixel.h"
#include "Quorvale_render/raster/z_buffer_impl.h"

namespace particles::detail {

template <class P>
std::shared_ptr<bitmap> make_for_pixel(const bitmap_info& info, const render::rectangle& region,
                                       const z_buffer* depth, int sampling) {
    switch (sampling) {
    case 1:
        return std::make_shared<quorvale_bitmap<P, 1, 5>>(info, region, depth);
    case 4:
        return std::make_shared<quorvale_bitmap<P, 4, 5>>(info, region, depth);
    case 8:
        return std::make_shared<quorvale_bitmap<P, 8, 5>>(info, region, depth);
    default:
        return std::make_shared<quorvale_bitmap<P, 2, 5>>(info, region, depth);
    }
}

} // namespace particles::detail
