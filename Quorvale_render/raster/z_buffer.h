#pragma once

#include <memory>

#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/surface.h"
#include "Quorvale_render/types/vec.h"

namespace particles {

// The frame's depth buffer: per output pixel, 1/w of the nearest obstruction (larger is nearer),
// minus infinity where nothing obstructs. Filled once per frame before any raster target
// draws, then only read. Made by make_z_buffer, held through std::shared_ptr.
class z_buffer {
public:
    virtual ~z_buffer() = default;

    // Replaces the buffer with the depth layer: green 0 stands for depth_at_0, green 1 (white)
    // for depth_at_1; each element becomes 1 / depth.
    virtual void load_external_depth(const bitmap_info& layer, float depth_at_0, float depth_at_1) = 0;

    // Scan-converts the layer as a quad with corners {x, y, w}; where the layer is at least half
    // opaque the element keeps the larger of its value and the quad's 1/w.
    virtual void draw_depth_quad(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                                 const render::vec3& c3, const bitmap_info& layer) = 0;

    // The depth surface over the whole frame, {0, 0, width - 1, height - 1}, stride width.
    virtual render::surface<float> depth_surface() const = 0;
};

// A depth buffer for the output described by info (width and height; the bits per channel
// decide how it reads layers: 8 and 16 their integer pixels, any other depth float). Throws
// std::invalid_argument for a negative size, std::bad_alloc when the storage cannot be had.
std::shared_ptr<z_buffer> make_z_buffer(const bitmap_info& info);

} // namespace particles
