// For now the record keeps only the camera matrix and the time; no light is read.
#include "simulation/manipulators/bundle_lights.h"

#include <algorithm>

namespace particles {

std::unique_ptr<bundle_lights> setup_bundle_lights(const std::vector<Quorvale_Light>&,
                                                   const std::vector<SimForceData*>&, const float (&camera)[16],
                                                   SimRenderData&, float time) {
    auto lights = std::make_unique<bundle_lights>();
    std::copy(std::begin(camera), std::end(camera), lights->camera_matrix);
    lights->time = time;
    return lights;
}

} // namespace particles
