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

// The flow field: the curl of a three-channel noise vector potential, sampled at a position divided
// by `flow_scale`. The physics flow force adds it to velocities; the replica's Flow mode steps its
// copies along it. In the XY mode the potential reads (x, y, time) as its three space coordinates
// with a fixed fourth one, so the field is the same on every plane of constant z.
struct curl_noise_field {
    // Octaves past this add less than 2^-32 of the first; more are not summed.
    static constexpr std::int32_t kMaxOctaves = 32;
    // The replica's "Axis:" popup.
    enum : std::int32_t { kAxisXY = 1, kAxisXYZ = 2 };

    // A level count truncated towards 0 and limited to kMaxOctaves; below 1 (or not a number) it is 0.
    static std::int32_t octaves_from(float levels);

    // The vector potential at u (noise coordinates).
    render::vec3 potential(const render::vec3& u) const;
    // The curl of the potential at q by central differences; the zero vector without octaves, with a
    // period of 0 or at a point that is not finite.
    render::vec3 flow(const render::vec3& q) const;
    // The flow at a position: flow(position / flow_scale).
    render::vec3 flow_at(const render::vec3& position) const;

    float flow_scale = 200.0f;
    std::int32_t octave_count = 0; // at most kMaxOctaves
    float weight0 = 0.0f;          // weight of the first octave; each next one has half
    float period0 = 0.0f;          // cell size of the first octave; octave k has period0 / (k + 1)
    float flow_time = 0.0f;        // noise time (XYZ) or third coordinate (XY)
    std::int32_t axis = kAxisXYZ;
};

// "Noise Type:" any other value: velocity += the flow at the position x strength.
class phys_curl_manipulator : public physics_record_manipulator, public curl_noise_field {
public:
    // flow_scale = 200 x "Noise Scale" (200 when that is 0), octave_count = "Noise Levels",
    // weight0 = "Noise Amplitude" / 100, period0 = "Noise frequency" / 1000,
    // flow_time = "Noise Speed" / 100 x build time + "Noise Evolution" / 100; always XYZ.
    phys_curl_manipulator(SimForceData* record, const SimRenderData&, float time);
    void apply(particle_info& particle) override;

    float strength = 0.0f; // "Amount" / 1000
};

} // namespace particles
