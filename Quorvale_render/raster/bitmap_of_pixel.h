// The software bitmaps of one pixel type, one source file per type so that the three compile apart.
#pragma once

#include <memory>

#include "Quorvale_render/raster/quorvale_bitmap.h"

namespace particles::detail {

// A bitmap of pixel type P at the given sampling (1, 4, 8; anything else 2).
template <class P>
std::shared_ptr<bitmap> make_for_pixel(const bitmap_info& info, const render::rectangle& region,
                                       const z_buffer* depth, int sampling);

} // namespace particles::detail
