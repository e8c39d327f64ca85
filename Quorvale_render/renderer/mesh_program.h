#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/program.h"
#include "Quorvale_render/renderer/records.h"
#include "Quorvale_render/renderer/texture_cache.h"
#include "Quorvale_render/types/matrix.h"

// The mesh programs: a GL program of the mesh shaders with the vertex array that feeds it mesh
// vertices (an obj_reader::mesh vertex list, 32 bytes a vertex) and per-instance particle records
// (gypsum::particle_info, 56 bytes an instance), a sampler and a flat normal map, and the binding
// of a material's textures and uniforms for the next batch. The render context owns four of them;
// the geometry drawing fills the buffers, sets the matrices and the texture lookup, and draws.

namespace gypsum {

// How a mesh program finds the texture of a material image: (source, instance value, unit) to a
// texture, which the lookup may create and upload on that unit.
using texture_lookup_function =
    std::function<std::shared_ptr<gl::texture>(const texture_source&, instance_id, gl::GLenum unit)>;

// The lookup of a renderer: through its texture cache, keyed by the source and, for a per-instance
// source, the renderer's cache key of the instance value. Both must outlive the function.
template <texture_lookup_renderer R>
texture_lookup_function make_texture_lookup(texture_cache& cache, R& renderer) {
    return [&cache, &renderer](const texture_source& source, instance_id instance, gl::GLenum unit) {
        return lookup_texture(cache, renderer, source, instance, unit);
    };
}

// The vertex array of a mesh program with its vertex and instance buffers and what they hold.
struct mesh_arrays {
    gl::vertex_array vao;
    gl::buffer vertices;
    std::int32_t vertex_count = 0;
    gl::buffer instances;
    std::int32_t instance_count = 0;
};

class base_mesh_program {
public:
    // Builds the program from its sources (a null source is absent), the vertex array with the mesh
    // and instance layouts, the sampler (flags 0x20) and the flat normal map, and sets the context's
    // front face (counter-clockwise) and culled face (back).
    base_mesh_program(const char* vertex, const char* geometry, const char* fragment);

    // Binds the textures and sets the uniforms of the material for the next batch, with the program
    // in use and its vertex array bound. The instance list is not read.
    virtual void bind_material(const pbr_material_info& material, instance_id instance,
                               const std::vector<particle_info>& instances) = 0;

    // Binds the material image of `source` on `unit` (texture 0 when the source has none).
    void bind_texture(const texture_source& source, gl::GLenum unit, instance_id instance);

    bool cull = false;         // face culling for the next draw (single-sided meshes)
    render::matrix projection; // of the last draw
    render::matrix view;       // of the last draw
    texture_lookup_function texture_lookup;
    gl::program program;
    mesh_arrays arrays;
    gl::sampler sampler;     // bound on every material unit
    gl::texture flat_normal; // (0.5, 0.5, 1, 1): the normal map of a material without one

protected:
    // Not deleted through a base pointer: the programs are members of the render context.
    ~base_mesh_program() = default;
    base_mesh_program(base_mesh_program&&) = default;
};

// The G-buffer and forward program: albedo, roughness, metallic and bump on units 0 to 3.
class mesh_program final : public base_mesh_program {
public:
    using base_mesh_program::base_mesh_program;
    void bind_material(const pbr_material_info& material, instance_id instance,
                       const std::vector<particle_info>& instances) override;
};

// The depth program: only the albedo image, whose alpha decides what is drawn.
class mesh_program_depth final : public base_mesh_program {
public:
    using base_mesh_program::base_mesh_program;
    void bind_material(const pbr_material_info& material, instance_id instance,
                       const std::vector<particle_info>& instances) override;
};

// The shadow-map program: as the depth program.
class mesh_program_shadow_map final : public base_mesh_program {
public:
    using base_mesh_program::base_mesh_program;
    void bind_material(const pbr_material_info& material, instance_id instance,
                       const std::vector<particle_info>& instances) override;
};

} // namespace gypsum
