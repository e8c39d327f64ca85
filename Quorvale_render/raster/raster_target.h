#pragma once

#include "Quorvale_render/raster/vector_allocator.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/surface.h"

namespace particles {

// What every drawing routine of a raster target receives: the output, the depth view and the
// target's scratch buffers (growable byte arrays). The pointers refer to members of the owning
// quorvale_bitmap.
template <class P> struct raster_target {
    render::rectangle bounds;              // the whole output, {0, 0, width - 1, height - 1}
    render::surface<P>* surface = nullptr; // the output; its rect is the render region
    bool has_z_buffer = false;
    render::surface<float> depth_view; // copy of the depth buffer's surface, when has_z_buffer
    render::vector_allocator* extent_buffer = nullptr;
    render::vector_allocator* row_buffer = nullptr;
    render::vector_allocator* coverage_buffer = nullptr;
    render::vector_allocator* blur_buffer = nullptr;
    render::vector_allocator* blur_scratch = nullptr;
};

} // namespace particles
