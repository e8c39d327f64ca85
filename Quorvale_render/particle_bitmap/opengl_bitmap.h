#pragma once

// The OpenGL front of a frame: the render target that model instances are drawn into, one
// motion-blur sample after the other, written into the host's output and the frame's depth buffer
// at the end.

#include <memory>

#include "Quorvale_render/renderer/texture_source.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

struct SimInfo;

namespace particles {

class z_buffer;

// The OpenGL render target of one frame. Any operation may throw std::runtime_error.
class opengl_bitmap {
public:
    virtual ~opengl_bitmap() = default;
    // Starts one motion-blur sample: the instances of the previous one are forgotten.
    virtual void begin_sample() = 0;
    // Renders the instances of the sample and adds them to the frame with `weight`.
    virtual void render_sample(float weight) = 0;
    // Takes the camera of that motion-blur sample for the next samples.
    virtual void set_camera(int index) = 0;
    // One particle of the sample, drawn as every model of bundle `bundle` (the bundle's number in the
    // frame) at `position`, turned by `rotation` (w, x, y, z), scaled by `size`, with the particle's
    // colour (A, R, G, B) and its instance value.
    virtual void add_particle(int bundle, const render::vec3& position, const float (&rotation)[4],
                              const render::rgba<float>& colour, float instance_value, float size) = 0;
    // Writes the frame into the output and its reciprocal depth into the depth buffer.
    virtual void finish() = 0;
};

// The OpenGL render target of the frame `sim` describes, over `output` (the host's output buffer),
// with the frame's depth buffer (overwritten by finish), its "Render Output:" choice (1 Render, 2
// Diffuse, 3 Depth, 4 Ambient Occlusion; 5 specular, 6 reflection and others the normals), the time
// at which models and materials are read and the texture sources of its layers. `sim` outlives the
// target. Throws std::runtime_error when the renderer cannot be made.
std::shared_ptr<opengl_bitmap> make_quorvale_opengl_bitmap(const bitmap_info& output,
                                                           std::shared_ptr<z_buffer> depth, int view_mode,
                                                           SimInfo& sim, float time,
                                                           texture_source_factory textures);

} // namespace particles
