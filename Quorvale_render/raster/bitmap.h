#pragma once

#include <cstdint>

#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

namespace particles {

// The raster target of one render region, held through std::shared_ptr and made by
// make_quorvale_bitmap. Coordinates are output pixels, x right and y down; pixel (px, py) covers
// [px, px + 1) x [py, py + 1). Colours are rgba<float> on the 0..1 scale whatever the pixel type.
// Transfer modes: 1 normal, 2 add, 3 screen, 4 stencil (discs also 6, colour only); any other
// mode draws nothing. Quad and triangle corners are {x, y, w}: the projected pixel position and
// the homogeneous w (held in the z member). Nothing outside the region is written, and with a
// depth buffer a pixel is drawn only where the primitive's 1/w is strictly greater than the
// stored value. The operations report nothing.
class bitmap {
public:
    virtual ~bitmap() = default;

    // A soft round dot: centre {x, y} and depth z, radius in pixels, softness 0 (hard edge) to 1.
    virtual void draw_disc(const render::vec3* position, const double* radius, const double* softness,
                           const render::rgba<float>* colour, const int* mode) = 0;

    // A flat quad, corners in order around it; blur 0 draws directly, any other value blurs.
    // lit and light_level are accepted for symmetry with textured quads and ignored.
    virtual void draw_flat_quad(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                                const render::vec3& c3, render::rgba<float> colour, double blur, int mode,
                                bool lit, float light_level) = 0;

    // A flat triangle: only x and y of the corners are read; it is depth-tested at 1/w = 1.
    virtual void draw_flat_triangle(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                                    render::rgba<float> colour, double blur, int mode, bool lit,
                                    float light_level) = 0;

    // A quad textured with `texture` (pixels of the target's type), corners carrying the texture
    // coordinates (0, 0), (1, 0), (1, 1), (0, 1) in order. blur > 0 takes the blurred path.
    // texture_colour_use: 1 the texel unchanged, 2 alpha only, 3 lightness.
    virtual void draw_textured_quad(const render::vec3& c0, const render::vec3& c1, const render::vec3& c2,
                                    const render::vec3& c3, const bitmap_info& texture, double blur,
                                    render::rgba<float> colour, float light_level, int mode, bool lit,
                                    std::int32_t texture_colour_use, const render::rgba<float>& base_colour,
                                    const render::rgba<float>& added_colour) = 0;
};

} // namespace particles
