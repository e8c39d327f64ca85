/*
 * Draws batches of instanced meshes, sums tiled normals into the output and turns the finished
 * depth texture into host textures. For each tile, geometry_pass refills the G-buffer through
 * batches_reaching and draw_geometry, a screen program shades it into the workspace colour
 * texture, and reduce_tile blends that into color_texture. The workspace textures are reused by
 * every tile, so a tile has to be reduced before the next one is drawn. The draws lean on shared
 * GL state: culling and blending are off between scopes, and the blend function rests at GL_ONE,
 * GL_ONE.
 */
#include <algorithm>
#include <array>
#include <cmath>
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
// Vertices are uploaded as raw memory with this stride, so a change to the struct's size has to
// stop the build here.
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
            // A destructor is noexcept by default, so an error is dropped here instead of being
            // checked as in the constructor.
            gl::discard_error();
        }
    }
    // A copy would switch culling off when it died, while the first object's draw might still need
    // it.
    scoped_cull(const scoped_cull&) = delete;
    scoped_cull& operator=(const scoped_cull&) = delete;
    bool active;
};

} // namespace

// Cancellation works by unwinding: the exception leaves the render loop, and the scoped GL objects
// on the stack are released on the way out.
void concrete_renderer::check_cancel() {
    if (abort())
        throw std::runtime_error("gypsum: render cancelled");
}

// Draws into whatever framebuffer and viewport the caller has set, so the G-buffer and the shadow
// maps share this code. Each batch is one instanced draw. Neighbouring batches of the same mesh
// share one vertex upload: meshes 1, 1, 2 cost two vertex uploads and three draws.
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
    // A negative location means the program has no such uniform, so the matrix inverse is not
    // computed for it.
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
            // Ids count from one: id 1 is meshes[0], and id meshes.size() is the last one.
            const obj_reader::mesh& m = *meshes[mesh.value - 1];
            // Kept on the program because later batches of the same mesh skip this block and still
            // need the flag for scoped_cull.
            p.cull = m.mesh_flag;
            gl_prog::upload(p.arrays.vertices, m.vertices.data(), m.vertices.size() * vertex_bytes);
            p.arrays.vertex_count = static_cast<std::int32_t>(m.vertices.size());
            previous_mesh = mesh.value;
        }
        // An unknown material is not an error: id 0, or one past the end of the list, draws with
        // default_material.
        const pbr_material_info& mat = material.value != 0 && material.value <= materials.size()
                                           ? materials[material.value - 1]
                                           : default_material;
        p.bind_material(mat, instance, instances);
        gl_prog::upload(p.arrays.instances, instances.data(), instances.size() * sizeof(particle_info));
        p.arrays.instance_count = static_cast<std::int32_t>(instances.size());
        // Lives for one iteration, so a mesh that wants culling does not pass it on to the next
        // batch.
        const scoped_cull cull(p.cull);
        glDrawArraysInstanced(GL_TRIANGLES, 0, p.arrays.vertex_count, p.arrays.instance_count);
        gl::check("gl::glDrawArraysInstanced(mode, 0, n_vertices, n_instances)");
    }
}

namespace {

// The distance from the model origin beyond which no vertex of the mesh lies.
double mesh_radius(const obj_reader::mesh& m) {
    // Compares squared lengths and takes a single root at the end: a farthest vertex at (3, 4, 0)
    // gives 25, then 5. A mesh without vertices gives 0.
    double r2 = 0.0;
    for (const obj_reader::mesh::vertex& v : m.vertices) {
        const double x = v.position.x, y = v.position.y, z = v.position.z;
        r2 = std::max(r2, x * x + y * y + z * z);
    }
    return std::sqrt(r2);
}

// How far the vertex shader's quaternion rotation v + 2 s (u x v) + 2 u x (u x v) can stretch a
// vector: 1 along u, and across u the norm of (1 - 2 |u|^2) I + 2 s |u| J (J a quarter turn); 1 for
// a unit quaternion.
double rotation_stretch(const float (&q)[4]) {
    // The scalar part comes first in q, followed by the three components of u.
    const double s = q[0];
    const double u2 = double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3];
    const double a = 1.0 - 2.0 * u2;
    // For q = (1, 1, 0, 0), a is -1 and the root is sqrt(1 + 4), about 2.24. The lower limit of 1
    // covers vectors along u, which the rotation leaves as they are.
    return std::max(1.0, std::sqrt(a * a + 4.0 * s * s * u2));
}

} // namespace

// Returns either deferred_instances itself or culled_instances, which the next culling call
// refills. Use the result before calling again, as geometry_pass and render_shadow_maps do by
// handing it straight to draw_geometry. The test is conservative: it may keep an instance that
// draws nothing, and near and far are not tested.
const concrete_renderer::batch_map& concrete_renderer::batches_reaching(const render::matrix& projection,
                                                                        const render::matrix& view,
                                                                        const render::rectangle& viewport,
                                                                        const render::rectangle& target) {
    if (!instance_culling)
        return deferred_instances;
    // The pixels drawn: the framebuffer's (0, 0) to (target.x1, target.y1) inside the viewport, with
    // two pixels to spare on every side; in the viewport's normalised device coordinates:
    const double w = viewport.width(), h = viewport.height();
    const double spare = 2.0;
    // Example: a viewport of width 200 starting at x0 = -100, with target.x1 = 49, gives left = 2
    // * 98 / 200 - 1 = -0.02 and right = 2 * 152 / 200 - 1 = 0.52.
    const double left = 2.0 * (std::max(0, viewport.x0) - viewport.x0 - spare) / w - 1.0;
    // x1 is the last pixel inside the rectangle, so its far edge lies at x1 + 1.
    const double right = 2.0 * (std::min(target.x1, viewport.x1) + 1 - viewport.x0 + spare) / w - 1.0;
    const double bottom = 2.0 * (std::max(0, viewport.y0) - viewport.y0 - spare) / h - 1.0;
    const double top = 2.0 * (std::min(target.y1, viewport.y1) + 1 - viewport.y0 + spare) / h - 1.0;

    // The four side planes in world space (a x + b y + c z + d >= 0 inside), from the rows of
    // projection x view.
    std::array<std::array<double, 4>, 4> pv{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                pv[i][j] += double(projection.m[i][k]) * double(view.m[k][j]);
    std::array<std::array<double, 4>, 4> planes{};
    std::size_t count = 0;
    const auto add_plane = [&](int row, double edge, double sign) {
        std::array<double, 4> p{};
        // A point is right of the left edge when clip x >= left * clip w. Moving everything to one
        // side gives row 0 minus left times row 3. A sign of -1 turns the inequality round for the
        // right and top edges.
        for (int j = 0; j < 4; ++j)
            p[j] = sign * (pv[row][j] - edge * pv[3][j]);
        // With a unit normal the plane value is a distance in world units, which can be compared
        // with a sphere's radius.
        const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Written as !(n > 0.0) so that NaN is caught too. A plane left out only means that fewer
        // instances are culled.
        if (!(n > 0.0) || !std::isfinite(n) || !std::isfinite(p[3]))
            return;
        for (double& e : p)
            e /= n;
        planes[count++] = p;
    };
    add_plane(0, left, 1.0);
    add_plane(0, right, -1.0);
    add_plane(1, bottom, 1.0);
    add_plane(1, top, -1.0);
    // Without a usable plane nothing can be ruled out, so every instance is drawn.
    if (count == 0)
        return deferred_instances;

    // Instances whose bounding sphere lies wholly outside one of the planes draw no pixel; the
    // others keep their order.
    culled_instances.clear();
    for (const auto& [key, instances] : deferred_instances) {
        const std::uint32_t mesh = std::get<0>(key).value;
        // Tested before the lookup below, where mesh - 1 would wrap round for id 0.
        if (mesh == 0 || mesh > meshes.size()) {
            culled_instances.emplace(key, instances); // draw_geometry reports it
            continue;
        }
        const double radius = mesh_radius(*meshes[mesh - 1]);
        std::vector<particle_info> kept;
        for (const particle_info& p : instances) {
            // The size is taken without its sign because a negative one still spans the same
            // sphere. The factor and the small addend absorb rounding: radius 5, size 2 and a unit
            // quaternion give 10.010001.
            const double r = radius * std::fabs(double(p.size)) * rotation_stretch(p.rot) * 1.001 + 1e-6;
            bool outside = false;
            for (std::size_t k = 0; k < count && !outside; ++k) {
                const std::array<double, 4>& e = planes[k];
                const double d = e[0] * p.pos.x + e[1] * p.pos.y + e[2] * p.pos.z + e[3];
                outside = std::isfinite(d) && d < -r; // one not at a finite place is drawn
            }
            if (!outside)
                kept.push_back(p);
        }
        // A batch that lost all its instances is left out, which saves its uploads and an empty
        // draw.
        if (!kept.empty())
            culled_instances.emplace(key, std::move(kept));
    }
    return culled_instances;
}

// Fills the workspace's G-buffer for one tile. The viewport may reach beyond the textures, which
// is how a tile shows its part of a larger frame; ws.target_rect tells the culling which pixels
// exist.
void concrete_renderer::geometry_pass(workspace& ws, const render::rectangle& viewport) {
    const gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(viewport);
    attach_gbuffer(ws.gbuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::check("glClearColor(c.r, c.g, c.b, c.a)");
    // glClear is not limited by the viewport, so the pixels left by the previous tile go even
    // where this viewport does not reach.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::check("glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)");
    // A tile of a supersampled frame draws only the instances that reach it.
    draw_geometry(context->mesh_gbuffer, camera.projection, camera.view,
                  batches_reaching(camera.projection, camera.view, viewport, ws.target_rect));
}

namespace {

// The G-buffer on units 0 to 4 with its own sampler.
void bind_gbuffer(const gl::program& p, const gbuffer& g) {
    // These units stay clear of 10 and 11, which reduce_tile and bind_lights use.
    gl::bind_texture_unit(p, "d_depth", GL_TEXTURE0, GL_TEXTURE_2D, g.depth.get(), g.sampler);
    gl::bind_texture_unit(p, "d_pos_accept_shadows", GL_TEXTURE1, GL_TEXTURE_2D, g.pos_accept_shadows.get(),
                          g.sampler);
    gl::bind_texture_unit(p, "d_normal", GL_TEXTURE2, GL_TEXTURE_2D, g.normal.get(), g.sampler);
    gl::bind_texture_unit(p, "d_albedo", GL_TEXTURE3, GL_TEXTURE_2D, g.albedo.get(), g.sampler);
    gl::bind_texture_unit(p, "d_ambient_diffuse_roughness_metallic", GL_TEXTURE4, GL_TEXTURE_2D,
                          g.ambient_diffuse_roughness_metallic.get(), g.sampler);
}

} // namespace

// Adds one tile, scaled by weight, to color_texture. Only blending is enabled here; the sum
// depends on the GL_ONE, GL_ONE function that read_back_depth puts back after changing it.
void concrete_renderer::reduce_tile(workspace& ws, const tile_placement& place, const gl::texture& source,
                                    float weight) {
    const gl::scoped_enable blend(GL_BLEND);
    const gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(output_rect);
    // Attached without a clear, since the texture holds the sum of the tiles reduced so far.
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

// Runs samples x samples tiles, so 3 gives nine geometry passes, each added to the output with the
// same weight.
void concrete_renderer::render_normals(workspace& ws, float weight) {
    for (int i = 0; i < ws.samples; ++i)
        for (int j = 0; j < ws.samples; ++j) {
            const tile_placement place = ws.place(i, j);
            // Asked once per tile, so a cancelled render stops before the next geometry pass;
            // tiles already reduced stay in color_texture.
            check_cancel();
            geometry_pass(ws, place.viewport);
            {
                // The inner scope ends this framebuffer before reduce_tile samples ws.color; a
                // texture must not be read while it is being drawn to.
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
    // A missing target or one of an unsupported kind means there is nothing to deliver, so no GL
    // work is done.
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
            // The result is source * scale + destination * 0, so old contents of the target do not
            // leak in: with scale 0.5, a written 0.8 is stored as 0.4.
            glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO);
            gl::check("glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO)");
            // Declared before the blend scope and so destroyed after it: blending goes off first,
            // then the function is reset, even if the draw throws.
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
    // Runs after the framebuffer's scope has closed, when the drawing into rt has been issued in
    // full.
    copy(rt, target);
}

} // namespace gypsum
