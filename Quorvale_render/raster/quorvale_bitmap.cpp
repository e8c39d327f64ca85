#include "Quorvale_render/raster/quorvale_bitmap.h"

#include "Quorvale_render/raster/bitmap_of_pixel.h"

#include "Quorvale_render/raster/z_buffer_impl.h"

namespace particles {

using detail::make_for_pixel;

std::shared_ptr<bitmap> make_quorvale_bitmap(const bitmap_info& info, const render::rectangle& region,
                                             const std::shared_ptr<z_buffer>& depth, int sampling) {
    // Any depth but 8 and 16 bits, 0 included, draws float pixels.
    switch (pixel_kind_of(info.bits)) {
    case pixel_kind::u8:
        return make_for_pixel<render::uint_rgba<unsigned char>>(info, region, depth.get(), sampling);
    case pixel_kind::u16:
        return make_for_pixel<render::uint_rgba<unsigned short>>(info, region, depth.get(), sampling);
    case pixel_kind::none:
    case pixel_kind::f32:
        break;
    }
    return make_for_pixel<render::rgba<float>>(info, region, depth.get(), sampling);
}

std::shared_ptr<z_buffer> make_z_buffer(const bitmap_info& info) {
    switch (pixel_kind_of(info.bits)) {
    case pixel_kind::u8:
        return std::make_shared<z_buffer_impl<render::uint_rgba<unsigned char>>>(info.width, info.height);
    case pixel_kind::u16:
        return std::make_shared<z_buffer_impl<render::uint_rgba<unsigned short>>>(info.width, info.height);
    case pixel_kind::none:
    case pixel_kind::f32:
        break;
    }
    return std::make_shared<z_buffer_impl<render::rgba<float>>>(info.width, info.height);
}

} // namespace particles
