#pragma once

#include <cstddef>
#include <cstdint>

#include "Quorvale_render/renderer/index.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

// The plain records the particle-bitmap front, the renderer, its passes and its shaders exchange,
// and the typed ids that name meshes, materials, texture sources and instances.

namespace gypsum {

struct mesh_id_tag {};
struct material_id_tag {};
struct texture_source_id_tag {};
struct instance_id_tag {};
struct instance_cache_key_id_tag {};

// A registered mesh, counted from 1.
using mesh_id = indices::index_t<mesh_id_tag, std::uint32_t>;
// A registered material, counted from 1; 0 selects the renderer's default material.
using material_id = indices::index_t<material_id_tag, std::uint32_t>;
// A texture source registered by the bitmap, counted from 1; 0 means no texture.
using texture_source_id = indices::index_t<texture_source_id_tag, std::uint32_t>;
// A particle's instance value, which chooses the image of a per-instance texture.
using instance_id = indices::index_t<instance_id_tag, float>;
// The key under which a texture source's image for one instance value is cached.
using instance_cache_key = indices::index_t<instance_cache_key_id_tag, std::int32_t>;

// A material's texture: two 32-bit words.
struct texture_source {
    bool per_instance = false; // the image depends on the particle's instance value
    texture_source_id id;      // 0: no texture, whatever per_instance says

    constexpr bool has_texture() const { return id.value != 0; }
};

// The per-instance record the mesh programs read as instanced vertex attributes (stride 56).
struct particle_info {
    float accept_shadow = 0.0f; // p_accept_shadow: how strongly shadows darken the instance, 0 or 1
    float cast_shadow = 0.0f;   // p_cast_shadow: 1 when the instance casts shadows
    render::vec3 pos;           // p_pos: world position
    float size = 0.0f;          // p_size: uniform scale of the mesh
    float rot[4] = {1.0f, 0.0f, 0.0f, 0.0f};   // p_rot: rotation quaternion (w, x, y, z)
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // p_color: R, G, B, A
};

// One component of a material: a constant and an image mixed with the particle's own value.
template <class V> struct material_component {
    V value{};
    float mix_value = 0.0f;    // weight of the constant
    texture_source tex;        // the image
    float mix_tex = 0.0f;      // weight of the image
    float mix_external = 0.0f; // weight of the particle's own value
};

struct bump_info {
    texture_source tex; // normal map
    float intensity = 0.0f;
};

struct opacity_info {
    float value = 0.0f;        // opacity factor
    float mix_external = 0.0f; // weight of the particle's own opacity
};

// The renderer's material record; the mesh programs upload it under uniform names formed from the
// field names.
struct pbr_material_info {
    material_component<render::rgba<float>> k_albedo; // value stored A, R, G, B
    float k_ambient = 0.0f;
    float k_diffuse = 0.0f;
    material_component<float> k_roughness;
    material_component<float> k_metallic;
    bump_info bump;
    bool forward = false; // drawn in the forward pass instead of the G-buffer pass
    opacity_info opacity;
};

// Light kinds, as the shaders number them.
enum light_kind : std::uint32_t {
    SPOT_LIGHT_SHADOW = 0,
    SPOT_LIGHT = 1,
    POINT_LIGHT = 2,
    PARALLEL_LIGHT = 3,
    PARALLEL_LIGHT_SHADOW = 4,
};

static_assert(sizeof(texture_source) == 8 && offsetof(texture_source, id) == 4);
static_assert(sizeof(particle_info) == 56);
static_assert(offsetof(particle_info, cast_shadow) == 4);
static_assert(offsetof(particle_info, pos) == 8);
static_assert(offsetof(particle_info, size) == 20);
static_assert(offsetof(particle_info, rot) == 24);
static_assert(offsetof(particle_info, color) == 40);

} // namespace gypsum
