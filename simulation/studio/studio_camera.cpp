#include "simulation/studio/studio_camera.h"

#include <cstring>

#include "simulation/SimInfo.h"

bool is_render_cam(SimCamera& camera) {
    constexpr std::size_t length = sizeof kStudioCameraName - 1;
    static_assert(length <= sizeof camera.name);
    const bool render = std::strncmp(camera.name, kStudioCameraName, length) != 0;
    camera.is_render_camera = render ? 1 : 0;
    return render;
}

void search_studio_cam_model(SimInfo&, std::vector<particle_info>&, std::vector<motion_idx>&,
                             const std::vector<render::matrix>&, bool&) {}

void add_model_particle(SimInfo&, std::vector<particle_info>&, std::vector<motion_idx>&, const render::matrix&, int,
                        int) {}
