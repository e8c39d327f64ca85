#include "Quorvale_render/raster/bitmap_of_pixel_impl.h"

template std::shared_ptr<particles::bitmap>
particles::detail::make_for_pixel<render::uint_rgba<unsigned short>>(const bitmap_info&,
                                                                     const render::rectangle&,
                                                                     const z_buffer*, int);
