#pragma once

// The lighting record of one bundle run: the composition lights that light the bundle's newborn
// particles, their material values from the bundle's first active shading node, and the frame of
// the reflection layer. Every per-light list is indexed by the light's position in the
// composition light list; a light that is not selected keeps zero entries.

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/types/vec.h"
#include "framework/math/GR_ARGB.h"

class SimForceData;
struct SimRenderData;

namespace particles {

// Material values of a light when the bundle has no shading node.
inline constexpr float kDefaultDiffuse = 1.0f;
inline constexpr float kDefaultAmbient = 0.0f;
inline constexpr float kDefaultSpecular = 0.15f;
inline constexpr float kDefaultShininess = 100.0f;

struct bundle_lights {
    bundle_lights() = default;
    bundle_lights(const bundle_lights&) = delete;
    bundle_lights& operator=(const bundle_lights&) = delete;
    // Gives the reflection frame back to the host.
    ~bundle_lights();

    float camera_matrix[16] = {};                        // the frame's camera, host matrix transposed
    float time = 0.0f;                                   // seconds, without the motion-blur offset
    const std::vector<Quorvale_Light>* lights = nullptr; // the composition's lights (borrowed)
    SimForceData* shading_node = nullptr;                // borrowed; null without a shading node
    std::vector<render::vec3> light_positions;
    std::vector<float> falloff_distances; // never below 1
    std::vector<GR_ARGB> light_colors;
    std::vector<render::vec3> aim_points;      // one unit along the light's local z axis
    std::vector<std::int32_t> selected_lights; // ascending light indices
    std::vector<float> diffuse;
    std::vector<float> ambient;
    std::vector<float> specular;
    std::vector<float> shininess;
    std::vector<bool> selected;
    TextureCacheData reflection_texture;
    bool reflection_present = false;      // reflection_texture holds a rendered frame
    std::int32_t reflection_layer = 0;    // layer id, 0 for none
    SimRenderData* render_data = nullptr; // borrowed
    float reflection_opacity = 0.0f;      // 0 .. 1
    bool has_shading_node = false;
    bool reflection_used = false; // set by the birth lighting
    std::int32_t light_count = 0;
    bool enabled = true; // the selected lights light the bundle

    // Gives the reflection frame back to the host (nothing without one); a failure to give it back
    // is not reported.
    void release_reflection() noexcept;
};

// Fills `out` for the composition lights, the bundle's manipulator records (in bundle order), the
// camera matrix (16 floats, already transposed) and the time. A reflection frame held from an
// earlier fill is given back first. With lights present but none selected, lighting is off; an
// empty light list switches lighting off as well (nothing would light the particles).
void setup_bundle_lights(bundle_lights& out, const std::vector<Quorvale_Light>& lights,
                         const std::vector<SimForceData*>& records, const float (&camera)[16],
                         SimRenderData& render, float time);

// The same into a new record, released with the bundle's run.
std::unique_ptr<bundle_lights> setup_bundle_lights(const std::vector<Quorvale_Light>& lights,
                                                   const std::vector<SimForceData*>& records,
                                                   const float (&camera)[16], SimRenderData& render,
                                                   float time);

} // namespace particles
