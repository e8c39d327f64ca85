#pragma once

// The Physics forces node's noise forces (sub-kind 10, type "Noise"): the turbulence rules of the
// Turbulence node applied to the velocity, and a divergence-free flow, the curl of a noise vector
// potential. Both only add to the particle's velocity, draw nothing from its stream and use no
// over-life graph. Every parameter is read once, at the list's build time.

#include <cstdint>

#include "Quorvale_render/types/vec.h"
// The kinds' header defines physics_record_manipulator before it includes this header, so either
// may be included first.
#include "simulation/manipulators/manipulator_kinds.h"

namespace particles {

// "Noise Type:" 1 "Default".
class physics_turb_manipulator : public physics_record_manipulator {
public:
    // "Turbulence Type:", "Choose axis:", "Turbulence affect:".
    enum : std::int32_t { kNormal = 1, kSpherical = 2, kSpherical2 = 3, kAxis = 4, kOneSide = 5 };
    enum : std::int32_t { kAxisX = 1, kAxisY = 2, kAxisZ = 3, kAxisNormal = 4 };
    enum : std::int32_t { kInfinite = 1, kSphere = 2 };

    physics_turb_manipulator(SimForceData* record, const SimRenderData&, float time);
    void apply(particle_info& particle) override;
    // The turbulence everywhere, whatever `affect` says.
    void apply_infinite(particle_info& particle);
    // The turbulence inside the sphere, faded by the feather towards its edge.
    void apply_sphere(particle_info& particle);

    std::int32_t type = 0;
    std::int32_t axis = 0;
    std::int32_t affect = 0;
    render::vec3 origin;
    float amount = 0.0f;
    float noise_scale = 1.0f; // "Noise Scale" / 10, or 1 when that is 0
    float octaves = 0.0f;
    float persistence = 0.0f; // "Noise Amplitude" / 100
    float frequency = 0.0f;   // "Noise frequency" / 100
    float evolution = 0.0f;   // "Noise Speed" / 10 x build time + "Noise Evolution"
    render::vec3 noise_offset;
    float sphere_size = 0.0f;
    float sphere_feather = 0.0f; // / 100
};

// "Noise Type:" any other value: velocity += curl of the potential at position / flow_scale x strength.
class phys_curl_manipulator : public physics_record_manipulator {
public:
    // Octaves past this add less than 2^-32 of the first; more are not summed.
    static constexpr std::int32_t kMaxOctaves = 32;

    phys_curl_manipulator(SimForceData* record, const SimRenderData&, float time);
    void apply(particle_info& particle) override;
    // The vector potential at u (noise coordinates).
    render::vec3 potential(const render::vec3& u) const;
    // The curl of the potential at q by central differences (twelve potential evaluations); the zero
    // vector without octaves or with a period of 0.
    render::vec3 flow(const render::vec3& q) const;

    float strength = 0.0f;        // "Amount" / 1000
    float flow_scale = 200.0f;    // 200 x "Noise Scale", or 200 when that is 0
    std::int32_t octave_count = 0; // "Noise Levels" truncated (at most kMaxOctaves)
    float weight0 = 0.0f;         // "Noise Amplitude" / 100
    float period0 = 0.0f;         // "Noise frequency" / 1000
    float flow_time = 0.0f;       // "Noise Speed" / 100 x build time + "Noise Evolution" / 100
};

} // namespace particles
