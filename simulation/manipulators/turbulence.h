#pragma once

// The Turbulence node's manipulator: displaces a newborn particle by fractal 4D noise sampled at its
// position, and varies its size, colour, opacity and rotation by the same noise, everywhere or
// inside a sphere with a soft edge. The noise's fourth coordinate is fixed when the list is built,
// so the field changes from frame to frame while a particle's displacement follows the over-life
// graph. Every parameter is read once, at the list's build time.

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/manipulators/manipulator_kinds.h"

struct cached_curve;

namespace particles {

class turbulence_manipulator : public record_manipulator {
public:
    // The noise: (octaves, persistence, frequency, x, y, z, t); quorvale_noise_xyzt unless replaced.
    using noise_function = float (*)(float, float, float, float, float, float, float);

    // "Turbulence Type:".
    enum : std::int32_t { kNormal = 1, kSpherical = 2, kSpherical2 = 3, kAxis = 4, kOneSide = 5 };
    // "Choose axis:".
    enum : std::int32_t { kAxisX = 1, kAxisY = 2, kAxisZ = 3, kAxisNormal = 4 };
    // "Turbulence affect:".
    enum : std::int32_t { kInfinite = 1, kSphere = 2 };
    // "Affected Properties:".
    enum : std::int32_t { kAll = 1, kNoiseOnly = 2 };

    turbulence_manipulator(SimForceData* record, float time);

    void apply(particle_info& particle) override;
    // Axis markers through the origin bent by the field, and the sphere in sphere mode; only with
    // the node's display switch on.
    void apply_emitter_display(std::vector<particle_info>& display, const render::matrix& camera,
                               double size_factor) override;

    // The turbulence everywhere, whatever `affect` says (one draw per particle).
    void apply_infinite(particle_info& particle);
    // The turbulence inside the sphere, faded by the feather towards its edge (one draw).
    void apply_sphere(particle_info& particle);

    // Replaces the over-life table (the record's is taken when the manipulator is built).
    void use_over_life(std::shared_ptr<const cached_curve> curve);
    // The over-life graph's value at the particle's phase (0 without a table).
    float over_life_at(const particle_info& particle) const;
    // The noise channel with coordinate offset k at the position.
    float channel(const render::vec3& position, float k) const {
        return noise(octaves, persistence, frequency, position.x * inverse_scale + noise_offset.x + k,
                     position.y * inverse_scale + noise_offset.y + k,
                     position.z * inverse_scale + noise_offset.z + k, evolution);
    }

    // The record's "Turbulence Over Life (Percent)" table (shared with the record's cache).
    std::shared_ptr<const cached_curve> over_life;
    float random_min = -1.0f;
    float random_max = 1.0f;

    std::int32_t type = 0;
    std::int32_t axis = 0;
    std::int32_t affect = 0;
    std::int32_t properties = 0;
    float randomize = 0.0f;       // / 100
    render::vec3 origin;          // "Turbulence Origin XY", "Turbulence Origin Z"
    float position_offset = 0.0f; // as is
    float scale_offset = 0.0f;    // / 100
    float color_offset = 0.0f;    // x 2 / 100
    float opacity_offset = 0.0f;  // / 100
    float rotation_offset = 0.0f; // / 100
    float noise_scale = 0.0f;     // "Noise Scale" / 10
    float octaves = 0.0f;         // "Noise Levels"
    float persistence = 0.0f;     // "Noise Amplitude" / 100
    float frequency = 0.0f;       // "Noise frequency" / 100
    float evolution = 0.0f;       // "Fractal Speed" / 10 x build time + "Fractal Evolution"
    render::vec3 noise_offset;    // "Fractal Offset X", "Y", "Z"
    float sphere_size = 0.0f;     // as is
    float sphere_feather = 0.0f;  // / 100

    // 1 / noise_scale; a scale of 0 samples as the finest scale the control offers (0.1).
    float inverse_scale = 0.0f;
    noise_function noise;

private:
    const float* samples_ = nullptr; // over_life's samples
    std::size_t sample_count_ = 0;
    bool varying_ = false;
};

} // namespace particles
