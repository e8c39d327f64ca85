#pragma once

// The frame's settings in the renderer's terms: the quality preset chosen by the sampling setting,
// the camera of a motion-blur sample, the lights, the occlusion and the environment. Plain values,
// no GL.

#include <cstdint>
#include <memory>
#include <optional>

#include "Quorvale_render/renderer/renderer.h"
#include "Quorvale_render/types/bitmap_info.h"

struct SimInfo;
struct SimRenderData;
struct Quorvale_Light;

namespace particles {

// Constants of a quality level; the shadow fields are then scaled by the frame's shadow settings.
struct quality_preset {
    int supersampling = 2;
    int ao_kernel_size = 64;
    int ao_blur_passes = 3;
    int irradiance_samples = 2048;
    int specular_samples = 128;
    int shadow_map_size = 2048;
    int shadow_samples = 32;
    // Polygon offset units, polygon offset factor, slope-bias base, normal-bias base.
    float shadow_offsets[4] = {128.0f, 0.5f, 1.0f, 2.0f};
    float shadow_radius = 25.0f;
    float shadow_near = 50.0f;
    float shadow_min_radius = 2.0f;
    float shadow_scale = 1.0f;
};

// The preset of a sampling setting (8, 4, 1; any other value the middle level), its shadow fields
// scaled by the frame's shadow scale ("Threshold") and radius ("Softness") percentages.
quality_preset quality_preset_for(int sampling, const SimRenderData& frame);

// The camera of motion-blur sample `sample` (clamped to the frame's camera matrices): the inverse
// of the camera matrix as the view and a projection that places points as the software
// rasteriser's camera does, looking along +z, near ("Min Distance") to -1, far ("Max Distance") to +1.
gypsum::camera_info camera_for(const SimInfo& sim, int sample);

// A host light as the renderer's add-light call takes it.
struct light_call {
    enum kind_t { parallel, spot, point, ambient } kind = point;
    render::rgba<float> colour;
    render::vec3 position, direction, up;
    float falloff = 0.0f, angle = 0.0f, exponent = 0.0f, size = 0.0f;
    float darkness = 0.0f, slope_bias = 0.0f, normal_bias = 0.0f;
};
// None for a light of another kind; darkness 0 unless the light and the frame cast shadows.
std::optional<light_call> light_call_for(const Quorvale_Light& light, const SimRenderData& frame,
                                         const quality_preset& quality);

gypsum::shadow_opts shadow_opts_for(const quality_preset& quality);
gypsum::ssao_opts ssao_opts_for(const SimRenderData& frame, const quality_preset& quality);
// The environment settings but the picture's source (the caller registers the layer).
gypsum::environment_settings environment_settings_for(const SimRenderData& frame,
                                                      const quality_preset& quality);
// Rz(z) Ry(y) Rx(x) of the angles in degrees.
render::matrix environment_rotation(float x_degrees, float y_degrees, float z_degrees);

// The output buffer as a four-channel texture description of its own pixel type.
std::shared_ptr<gypsum::texture> create_gypsum_texture(const bitmap_info& b);

// atan2(y, x) of the vector (radians, -pi to pi); z is ignored.
float angle_signed(render::vec3& v);
// A sort comparator of render::vec3 by angle_signed.
int compare_vec(const void* a, const void* b);

} // namespace particles
