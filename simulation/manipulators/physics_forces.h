#pragma once

// The Physics forces node's velocity forces (sub-kind 10, types "Directional", "Spherical" and
// "Path"). They never move a particle: each adds to its velocity, which becomes the initial linear
// velocity of the rigid body made from it. Every parameter is read once, at the list's build time.
// Each draws from the particle's stream for its "Randomize" factor, 1 - randomize x draw, and scales
// its push by the "Affect Over Life" graph at the particle's phase, clamped to [0, 1].

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_render/types/vec.h"
// The kinds' header defines physics_record_manipulator before it includes this header, so either
// may be included first.
#include "simulation/manipulators/manipulator_kinds.h"

struct cached_curve;

namespace particles {

// The node's "Affect Over Life" table (the record's physics cache, made when the record has none).
std::shared_ptr<const cached_curve> physics_over_life(SimForceData* record);
// The graph at the particle's life phase, clamped to [0, 1]; 0 without a table.
float physics_over_life_at(const cached_curve* curve, const particle_info& particle);

// velocity += velocity parameter x (1 - randomize x draw) x over-life. One draw.
class physics_directional_force_manipulator : public physics_record_manipulator {
public:
    physics_directional_force_manipulator(SimForceData* record, const SimRenderData&, float time);
    void apply(particle_info& particle) override;

    render::vec3 velocity;  // "Velocity X", "Velocity Y", "Velocity Z"
    float randomize = 0.0f; // "Randomize" / 100, clamped to [0, 1]
    std::shared_ptr<const cached_curve> over_life;
};

// Pulls towards a point (or towards each selected light, weighted by its intensity) and swirls
// about an axis through it, everywhere or inside a sphere with a smooth fall-off. One draw.
class physics_sphere_manipulator : public physics_record_manipulator {
public:
    // "Origin Use:", "Sphere Affect:", "Rotation Axis:".
    enum : std::int32_t { kOriginPoint = 1, kOriginLights = 2 };
    enum : std::int32_t { kInfinite = 1, kSphere = 2 };
    enum : std::int32_t { kAxisX = 1, kAxisY = 2, kAxisZ = 3 };

    physics_sphere_manipulator(SimForceData* record, const SimRenderData& render_data, float time);
    void apply(particle_info& particle) override;
    // The pull and swirl towards `origin` with `weight`, `factor` and over-life value k.
    void apply_at_origin(particle_info& particle, float k);

    float amount = 0.0f;
    float weight = 1.0f; // 1 for the node's point; each light's intensity fraction in light mode
    float swirl = 0.0f;
    std::int32_t rotation_axis = 0;
    render::vec3 origin; // "Origin XY", "Origin Z"; each light's position in turn in light mode
    std::int32_t affect = 0;
    float sphere_size = 0.0f;
    std::int32_t origin_use = 0;
    float randomize = 0.0f; // / 100, clamped to [0, 1]
    float factor = 1.0f;    // 1 - randomize x the particle's draw
    std::shared_ptr<const cached_curve> over_life;
    std::vector<render::vec3> light_positions;
    std::vector<float> light_intensities;
    bool use_lights = false; // light mode with at least one light selected

private:
    render::vec3 node_origin_;
};

// Pulls towards the first selected light's position along its animated path, at a time that runs
// with the particle's age at a random speed after a random delay. Three draws, also without a light.
class physics_path_manipulator : public physics_record_manipulator {
public:
    physics_path_manipulator(SimForceData* record, const SimRenderData& render_data, float time);
    void apply(particle_info& particle) override;

    float amount = 0.0f;
    float weight = 1.0f;
    float randomize = 0.0f; // / 100, clamped to [0, 1]
    float factor = 1.0f;
    std::shared_ptr<const cached_curve> over_life;
    std::vector<int> lights; // indices into the render data's lights
    const SimRenderData* render_data = nullptr;
    float speed = 0.0f;        // "Speed Along Path" / 100
    float speed_random = 0.0f; // "Speed Random" / 100
    float max_delay = 0.0f;    // "Max Delay (Seconds)"
    float delay_random = 0.0f; // "Delay Random" / 100
};

} // namespace particles
