/*
 * Creates the concrete OpenGL target behind the opengl_bitmap interface, so callers need not see
 * its class; the depth buffer's shared pointer and the texture factory are moved in, while the
 * simulation is only referenced.
 */
#include "Quorvale_render/particle_bitmap/opengl_bitmap.h"

#include "Quorvale_render/particle_bitmap/quorvale_opengl_bitmap.h"

namespace particles {

std::shared_ptr<opengl_bitmap> make_quorvale_opengl_bitmap(const bitmap_info& output,
                                                           std::shared_ptr<z_buffer> depth, int view_mode,
                                                           SimInfo& sim, float time,
                                                           texture_source_factory textures) {
    return std::make_shared<quorvale_opengl_bitmap>(output, std::move(depth), view_mode, sim, time,
                                                    std::move(textures));
}

} // namespace particles
