#pragma once

// The OpenGL front of a frame: the render target that model instances are drawn into, one
// motion-blur sample after the other, and the sources of the layer frames it textures them with.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

namespace gypsum {
struct texture;
}

namespace particles {

class z_buffer;

// A source of layer frames for the renderer's textures.
class texture_source {
public:
    virtual ~texture_source() = default;
    // Selects the frame for a phase of the particle's life; the result keys the texture's cache.
    virtual int frame_for_phase(int mode, float phase) = 0;
    // The pixels of the selected frame (kept alive by the source until release), or none.
    virtual std::shared_ptr<gypsum::texture> texture() = 0;
    // Gives the frame that texture() took back.
    virtual void release() = 0;
};

// Makes the texture source of a layer ID; none when the layer cannot serve textures.
using texture_source_factory = std::function<std::shared_ptr<texture_source>(std::int32_t layer_id)>;

// The OpenGL render target of one frame. Any operation may throw std::runtime_error.
class opengl_bitmap {
public:
    virtual ~opengl_bitmap() = default;
    // Starts one motion-blur sample.
    virtual void begin_sample() = 0;
    // Ends the sample and accumulates it into the output with `weight`.
    virtual void end_sample(float weight) = 0;
    // Selects the camera matrix of that index for the next sample.
    virtual void select_camera(int index) = 0;
    // Draws one instance of model `model`: every mesh of it at `position`, turned by `rotation`
    // (w, x, y, z), scaled by `size`, tinted by `colour`; `random` is the instance's random value.
    virtual void draw_model(int model, const render::vec3& position, const float (&rotation)[4],
                            const render::rgba<float>& colour, float random, float size) = 0;
    // Reads the rendered image back into the output and hands the depth buffer to the renderer.
    virtual void finish() = 0;
};

// The OpenGL render target of a frame over `output` (the host's output buffer), with the frame's
// depth buffer, its "Render Output:" choice (1 Render, 2 Diffuse, 3 Depth, 4 Ambient Occlusion),
// its camera matrices (one per motion-blur sample), its simulated time and the texture sources of
// its layers. Throws std::runtime_error on OpenGL failures.
//
// The OpenGL renderer is not part of this build yet: the target accepts every call and draws
// nothing, so a frame with model instances still renders all its other particles.
std::shared_ptr<opengl_bitmap> make_quorvale_opengl_bitmap(const bitmap_info& output, std::shared_ptr<z_buffer> depth,
                                                           int render_output,
                                                           const std::vector<render::matrix>& cameras, float time,
                                                           texture_source_factory textures);

} // namespace particles
