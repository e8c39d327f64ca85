#include <stdexcept>
#include <string>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"
#include "models/obj/obj_model.h"

// Instanced drawing of the scene's batches, the tiled normals output and the depth read-backs.

namespace gypsum {

using namespace gl33core;

namespace {

constexpr std::size_t vertex_bytes = sizeof(obj_reader::mesh::vertex);
static_assert(vertex_bytes == 32);

// Face culling for one draw.
struct scoped_cull {
    explicit scoped_cull(bool on) : active(on) {
        if (active) {
            glEnable(GL_CULL_FACE);
            gl::check("glEnable(_cap)");
        }
    }
    ~scoped_cull() {
        if (active) {
            glDisable(GL_CULL_FACE);
            gl::discard_error();
        }
    }
    scoped_cull(const scoped_cull&) = delete;
    scoped_cull& operator=(const scoped_cull&) = delete;
    bool active;
};

} // namespace

void concrete_renderer::check_cancel() {
    if (abort())
        throw std::runtime_error("gypsum: render cancelled");
}

void concrete_renderer::draw_geometry(base_mesh_program& p, const render::matrix& projection,
                                      const render::matrix& view, const batch_map& batches) {
    const gl::scoped_enable depth_test(GL_DEPTH_TEST);
    p.program.use();
    glBindVertexArray(p.arrays.vao.get());
    gl::check("glBindVertexArray(_vao)");
    p.projection = projection;
    p.view = view;
    gl::set_uniform_matrix(p.program, "projection_matrix", projection, false);
    gl::set_uniform_matrix(p.program, "view_matrix", view, false);
    if (const GLint l = gl::uniform_location(p.program, "view_normal_matrix", false); l >= 0) {
        // Uploaded as it lies: the shader receives the transposed inverse.
        const render::matrix inv = render::inverse(view);
        glUniformMatrix4fv(l, 1, GL_FALSE, &inv.m[0][0]);
        gl::check("glUniformMatrix4fv(attr, 1, 0, &M.m.m[0][0])");
    }
    p.texture_lookup = make_texture_lookup(texture_cache, *this);

    std::uint32_t previous_mesh = 0;
    for (const auto& [key, instances] : batches) {
        const auto& [mesh, material, instance] = key;
        if (mesh.value != previous_mesh) {
            if (mesh.value == 0 || mesh.value > meshes.size())
                throw std::out_of_range("gypsum: mesh id " + std::to_string(mesh.value) + " out of range");
            const obj_reader::mesh& m = *meshes[mesh.value - 1];
            p.cull = m.mesh_flag;
            gl_prog::upload(p.arrays.vertices, m.vertices.data(), m.vertices.size() * vertex_bytes);
            p.arrays.vertex_count = static_cast<std::int32_t>(m.vertices.size());
            previous_mesh = mesh.value;
        }
        const pbr_material_info& mat = material.value != 0 && material.value <= materials.size()
                                           ? materials[material.value - 1]
                                           : default_material;
        p.bind_material(mat, instance, instances);
        gl_prog::upload(p.arrays.instances, instances.data(), instances.size() * sizeof(particle_info));
        p.arrays.instance_count = static_cast<std::int32_t>(instances.size());
        const scoped_cull cull(p.cull);
        glDrawArraysInstanced(GL_TRIANGLES, 0, p.arrays.vertex_count, p.arrays.instance_count);
        gl::check("gl::glDrawArraysInstanced(mode, 0, n_vertices, n_instances)");
    }
}

void concrete_renderer::geometry_pass(workspace& ws, const render::rectangle& viewport) {
    const gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(viewport);
    attach_gbuffer(ws.gbuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::check("glClearColor(c.r, c.g, c.b, c.a)");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::check("glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)");
    draw_geometry(context->mesh_gbuffer, camera.projection, camera.view, deferred_instances);
}

namespace {

// The G-buffer on units 0 to 4 with its own sampler.
void bind_gbuffer(const gl::program& p, const gbuffer& g) {
    gl::bind_texture_unit(p, "d_depth", GL_TEXTURE0, GL_TEXTURE_2D, g.depth.get(), g.sampler);
    gl::bind_texture_unit(p, "d_pos_accept_shadows", GL_TEXTURE1, GL_TEXTURE_2D, g.pos_accept_shadows.get(),
                          g.sampler);
    gl::bind_texture_unit(p, "d_normal", GL_TEXTURE2, GL_TEXTURE_2D, g.normal.get(), g.sampler);
    gl::bind_texture_unit(p, "d_albedo", GL_TEXTURE3, GL_TEXTURE_2D, g.albedo.get(), g.sampler);
    gl::bind_texture_unit(p, "d_ambient_diffuse_roughness_metallic", GL_TEXTURE4, GL_TEXTURE_2D,
                          g.ambient_diffuse_roughness_metallic.get(), g.sampler);
}

} // namespace

void concrete_renderer::reduce_tile(workspace& ws, const tile_placement& place, const gl::texture& source,
                                    float weight) {
    const gl::scoped_enable blend(GL_BLEND);
    const gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(output_rect);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_texture.get(), 0);
    gl::check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, attachments);
    gl::check("glDrawBuffers(sizeof(attachments)/sizeof(GLenum), attachments)");
    const gl_prog::screen_program& p = context->downsample_program;
    p.bind();
    gl::set_uniform(p.program, "u_samples", static_cast<GLint>(ws.samples));
    gl::set_uniform(p.program, "u_factor", weight);
    gl::bind_texture_unit(p.program, "u_tex", GL_TEXTURE10, GL_TEXTURE_2D, source.get(),
                          samplers[nearest_clamped]);
    gl::set_uniform_matrix(p.program, "u_transform", rect_transform(place.tile, place.viewport), false);
    gl::set_uniform_matrix(p.program, "u_transform_window", rect_transform(place.tile, ws.target_rect),
                           false);
    p.draw_quad();
}

void concrete_renderer::render_normals(workspace& ws, float weight) {
    for (int i = 0; i < ws.samples; ++i)
        for (int j = 0; j < ws.samples; ++j) {
            const tile_placement place = ws.place(i, j);
            check_cancel();
            geometry_pass(ws, place.viewport);
            {
                const gl::framebuffer fbo =
                    gl::bind_render_target(ws.target_rect, ws.color, GL_TEXTURE_2D, 0);
                const gl_prog::screen_program& p = context->normals_program;
                p.bind();
                bind_gbuffer(p.program, ws.gbuffer);
                p.draw_quad();
            }
            reduce_tile(ws, place, ws.color, weight);
        }
}

void concrete_renderer::read_back_depth(const gl_prog::screen_program& p,
                                        const std::shared_ptr<texture>& target, float near, float far,
                                        float scale) {
    if (!target || kind_of(*target) == texture_kind::unsupported)
        return;
    const gl::texture rt = make_render_target(target);
    {
        const gl::framebuffer fbo = gl::bind_render_target(target->rect, rt, GL_TEXTURE_2D, 0);
        p.bind();
        gl::bind_texture_unit(p.program, "d_depth", GL_TEXTURE0, GL_TEXTURE_2D, depth_texture.get(),
                              samplers[nearest_clamped]);
        if (const GLint l = gl::uniform_location(p.program, "inverse_projection_matrix", false); l >= 0)
            gl::set_uniform_matrix(l, render::inverse(camera.projection));
        gl::set_uniform(p.program, "u_near", near);
        gl::set_uniform(p.program, "u_far", far);
        if (scale != 1.0f) {
            // Scales what the program writes: a 16-bit target gets the host's white (32768) at 1.
            glBlendColor(scale, scale, scale, scale);
            gl::check("glBlendColor(c.r, c.g, c.b, c.a)");
            glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO);
            gl::check("glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO)");
            struct restore_blend {
                ~restore_blend() {
                    glBlendFunc(GL_ONE, GL_ONE);
                    gl::discard_error();
                }
            } restore;
            const gl::scoped_enable blend(GL_BLEND);
            p.draw_quad();
        } else {
            p.draw_quad();
        }
    }
    copy(rt, target);
}

} // namespace gypsum
