/*
 * Supplies an opengl_bitmap whose operations have empty bodies, so a caller can go through its
 * samples, draws and finish without any GL call.
 */
#include "Quorvale_render/renderer/opengl_bitmap.h"

namespace particles {
namespace {

class null_opengl_bitmap final : public opengl_bitmap {
public:
    void begin_sample() override {}
    void end_sample(float) override {}
    void select_camera(int) override {}
    void draw_model(int, const render::vec3&, const float (&)[4], const render::rgba<float>&, float, float) override {}
    void finish() override {}
};

} // namespace

// The arguments are ignored and none is stored, so the target does not extend the depth buffer's
// lifetime.
std::shared_ptr<opengl_bitmap> make_quorvale_opengl_bitmap(const bitmap_info&, std::shared_ptr<z_buffer>, int,
                                                           const std::vector<render::matrix>&, float,
                                                           texture_source_factory) {
    return std::make_shared<null_opengl_bitmap>();
}

} // namespace particles
