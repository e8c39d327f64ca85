#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_render/renderer/concrete_renderer.h"
#include "Quorvale_render/renderer/renderer.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/pixel.h"
#include "models/obj/obj_model.h"

// Renderers of the process-wide context (one pooled render context serves the whole binary), small
// scenes and the read-backs the renderer tests compare.

namespace gl_test {

// Host pictures the renderer's texture callbacks hand out, with the calls counted.
struct picture_source {
    std::vector<render::uint_rgba<unsigned char>> pixels; // row by row
    int width = 0;
    int height = 0;
    int gets = 0;
    int releases = 0;
    bool give_null = false;

    // A picture of `width` x `height` of one opaque colour.
    void fill(int w, int h, render::uint_rgba<unsigned char> colour);
};

// A renderer of the process-wide context whose texture callbacks serve `source` (may be null)
// and whose abort callback returns `*abort_flag` (false when null).
std::shared_ptr<gypsum::concrete_renderer> make_renderer(picture_source* source = nullptr,
                                                         const bool* abort_flag = nullptr);

// The idle render contexts of the process-wide context's pool.
std::size_t pooled_render_contexts();

// The camera as the particle bitmap builds it: frame width x height pixels, zoom in pixels,
// near and far distances, looking along +z from `eye` (no rotation).
gypsum::camera_info camera(int width, int height, float zoom, float near, float far,
                           const render::vec3& eye = {0.0f, 0.0f, 0.0f});

// A unit quad in the plane z = 0 facing -z, and a unit cube centred on the origin, one mesh each.
obj_reader::model quad_model();
obj_reader::model cube_model();

// One particle of model `model` at `position` with size `size`, white, unrotated.
void add(gypsum::renderer& r, std::uint32_t model, const render::vec3& position, float size,
         float accept = 1.0f, float cast = 1.0f, const std::vector<std::uint32_t>& materials = {},
         const std::vector<bool>& mask = {});

// The colour target read through the final transform into a host picture of pixel type P.
template <class P> std::vector<P> read_color(gypsum::renderer& r, int width, int height) {
    std::vector<P> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    r.read_color(gypsum::create_texture(gypsum::host_pixel<P>::type, {0, 0, width - 1, height - 1},
                                        static_cast<int>(width * sizeof(P)), out.data(),
                                        gypsum::host_pixel<P>::channels));
    return out;
}

// The reciprocal view-space depth of the frame.
std::vector<float> read_zbuffer(gypsum::renderer& r, int width, int height);

} // namespace gl_test
