#pragma once

#include <cstddef>
#include <cstdint>

#include "Quorvale_render/renderer/records.h"
#include "Quorvale_render/types/vec.h"

namespace gypsum {

class concrete_renderer {
public:
    // One light as the lighting programs read it: 56 32-bit fields uploaded unchanged into the light
    // buffer, 14 RGBA float texels per light (light i starts at texel 14 i).
    struct light_info {
        std::uint32_t type = 0;      // light_kind
        render::vec3 color;          // red, green, blue
        float alpha = 0.0f;          // carried, read by no shader
        render::vec3 position;       // world space in the renderer's list, view space in the frame's
        render::vec3 direction;      // where spot and parallel lights shine; (1, 0, 0) for point lights
        float angle = 0.0f;          // spot: full cone angle (radians); parallel: side of the shadow area
        float exponent = 0.0f;       // spot: penumbra share of the cone in percent
        float falloff_dist = 0.0f;   // distance of full strength
        float shadow_darkness = 0.0f; // 0 to 1; positive makes spot and parallel lights cast shadows
        float near = 0.0f;           // shadow projection, written by the shadow step
        float far = 0.0f;
        render::vec3 up;             // the light's own up axis (shadow-map roll); read by no shader
        float view_to_map_matrix[16] = {}; // view space to shadow-map coordinates, column by column
        float map_to_light_matrix[16] = {}; // shadow-map coordinates to light space, column by column
        float size = 0.0f;           // light size for the penumbra
        float slope_bias = 0.0f;     // shadow bias along the light direction
        float normal_bias = 0.0f;    // shadow bias along the surface normal
        float reserved = 0.0f;
    };
};

static_assert(sizeof(concrete_renderer::light_info) == 224);
static_assert(offsetof(concrete_renderer::light_info, color) == 4);
static_assert(offsetof(concrete_renderer::light_info, position) == 20);
static_assert(offsetof(concrete_renderer::light_info, direction) == 32);
static_assert(offsetof(concrete_renderer::light_info, exponent) == 48);
static_assert(offsetof(concrete_renderer::light_info, far) == 64);
static_assert(offsetof(concrete_renderer::light_info, view_to_map_matrix) == 80);
static_assert(offsetof(concrete_renderer::light_info, map_to_light_matrix) == 144);
static_assert(offsetof(concrete_renderer::light_info, size) == 208);

} // namespace gypsum
