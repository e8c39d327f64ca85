#pragma once

// The noise surface deformer (deform type 1, "Noise", and every turbulence node in a model's deform
// list): points displaced by the four-dimensional fractal noise.

#include <cstdint>

#include "models/prepare/model_surface.h"

namespace particles {

class surface_turb_manipulator final : public point_deformer<surface_turb_manipulator> {
public:
    // Reads the noise parameters of a model deform node or a turbulence node at `time`. With "Axis"
    // or "One Side" on the normal, loads the surface's normals when it has none yet.
    surface_turb_manipulator(SimForceData* node_, quorvale_surface& surface_, float time);
    void deform_point(surface_point& point) override;
    // One displacement of p by the noise at p.
    void noise_step(surface_point& point) const;

    std::int32_t kind = 0;     // 1 Normal, 2 Spherical, 3 Spherical 2, 4 Axis, 5 One Side
    std::int32_t axis = 0;     // 1 X, 2 Y, 3 Z, 4 the point's normal
    float displacement = 0.0f; // "Position offset"
    float noise_scale = 1.0f;  // "Noise Scale" / 10, 1 for 0
    float persistence = 0.0f;  // "Noise Amplitude" / 100
    float octaves = 0.0f;      // "Noise Levels"
    float frequency = 0.0f;    // "Noise frequency" / 100
    float evolution = 0.0f;    // "Noise Evolution"
    float speed = 0.0f;        // "Noise Speed" / 10
    render::vec3 noise_offset;
    float noise_time = 0.0f;     // speed x time + evolution
    render::vec3 centre;         // "Turbulence Origin XY" and "Turbulence Origin Z"
    float sphere_radius = 0.0f;  // "Sphere size"
    float feather_width = 0.0f;  // "Sphere feather" / 100
    std::int32_t affect = 0;     // 1 everywhere, 2 inside the sphere
    std::int32_t iterations = 1; // "Noise Iterations" of a deform node; 1 for a turbulence node

private:
    float inverse_scale = 1.0f;
};

} // namespace particles
