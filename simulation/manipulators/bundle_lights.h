#pragma once

// The lighting record of one bundle run: what lights newborn particles.

#include <memory>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"

class SimForceData;
struct SimRenderData;

namespace particles {

struct bundle_lights {
    float camera_matrix[16] = {}; // the frame's camera, row by row (host matrix transposed)
    float time = 0.0f;            // seconds
};

// The record for the lights of `render`, the bundle's manipulator records, the camera matrix (16
// floats) and the time. Released with the run.
std::unique_ptr<bundle_lights> setup_bundle_lights(const std::vector<Quorvale_Light>& lights,
                                                   const std::vector<SimForceData*>& records,
                                                   const float (&camera)[16], SimRenderData& render, float time);

} // namespace particles
