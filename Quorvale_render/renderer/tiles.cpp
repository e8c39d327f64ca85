/*
 * Shades a supersampled frame as a grid of samples by samples tiles that take turns in one
 * workspace, so its textures need to hold only a tile and its border. For a tile the geometry pass
 * fills the G-buffer, occlusion ends up in ws.ao, lighting writes ws.color, the forward pass
 * blends over it, and reduce_tile folds it into the output by weight. Later passes read what
 * earlier ones wrote, so their order is fixed, and a tile must be reduced before the next
 * overwrites the workspace. Depth of field instead works on the whole-frame colour and depth
 * textures.
 */
#include <utility>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"

// The deferred shading of a frame tile by tile: G-buffer, ambient occlusion with its blur and mix,
// lighting, forward pass and the weighted reduction into the output; depth of field over the
// accumulated output.

namespace gypsum {

using namespace gl33core;

namespace {

// The G-buffer on units 0 to 4 with its own sampler.
void bind_gbuffer_units(const gl::program& p, const gbuffer& g) {
    gl::bind_texture_unit(p, "d_depth", GL_TEXTURE0, GL_TEXTURE_2D, g.depth.get(), g.sampler);
    gl::bind_texture_unit(p, "d_pos_accept_shadows", GL_TEXTURE1, GL_TEXTURE_2D, g.pos_accept_shadows.get(),
                          g.sampler);
    gl::bind_texture_unit(p, "d_normal", GL_TEXTURE2, GL_TEXTURE_2D, g.normal.get(), g.sampler);
    gl::bind_texture_unit(p, "d_albedo", GL_TEXTURE3, GL_TEXTURE_2D, g.albedo.get(), g.sampler);
    gl::bind_texture_unit(p, "d_ambient_diffuse_roughness_metallic", GL_TEXTURE4, GL_TEXTURE_2D,
                          g.ambient_diffuse_roughness_metallic.get(), g.sampler);
}

void set_projection(const gl::program& p, const render::matrix& projection) {
    gl::set_uniform_matrix(p, "projection_matrix", projection, false);
    gl::set_uniform_matrix(p, "inverse_projection_matrix", render::inverse(projection), false);
}

// glUniform2f writes to the program currently in use, so p must be bound first. A location of -1
// means p has no such uniform, and the call is skipped.
void set_direction(const gl::program& p, float x, float y) {
    if (const GLint l = gl::uniform_location(p, "u_blur_direction", false); l >= 0) {
        glUniform2f(l, x, y);
        gl::check("glUniform2f(attr, v.x, v.y)");
    }
}

// Sets no sampler, so callers bind one to the same unit themselves. The sampler uniform takes a
// unit index rather than the enum: GL_TEXTURE10 minus GL_TEXTURE0 gives 10. As with set_direction,
// p must be the program in use.
void bind_source(const gl::program& p, const char* name, GLenum unit, const gl::texture& tex) {
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_2D, tex.get());
    glUniform1i(gl::uniform_location(p, name, false),
                static_cast<GLint>(static_cast<unsigned>(unit) - static_cast<unsigned>(GL_TEXTURE0)));
    gl::check("glUniform1i(attr, i)");
}

} // namespace

void concrete_renderer::render_tiles(workspace& ws, const shadow_info* shadow, float weight) {
    for (int i = 0; i < ws.samples; ++i)
        for (int j = 0; j < ws.samples; ++j)
            render_tile(ws, ws.place(i, j), shadow, weight);
}

void concrete_renderer::render_tile(workspace& ws, const tile_placement& place, const shadow_info* shadow,
                                    float weight) {
    check_cancel();
    geometry_pass(ws, place.viewport);
    // With occlusion switched off, lighting_pass still needs a texture for d_ao, so the shared
    // white one stands in and the shader needs no second variant.
    const gl::texture* ao = &context->white_texture;
    if (ssao_opts.enabled) {
        ambient_occlusion(ws, place.viewport);
        // Points at the workspace member, not at a particular GL texture: ambient_occlusion swaps
        // textures between members, and its result is in ws.ao when it returns.
        ao = &ws.ao;
    }
    lighting_pass(ws, *ao, shadow);
    forward_pass(place.viewport, ws.gbuffer, ws.color, shadow);
    reduce_tile(ws, place, ws.color, weight);
}

// Same tile walk as render_tiles, but the occlusion itself is the image: lighting and forward
// passes are skipped and ws.ao is reduced in place of ws.color. It does not look at
// ssao_opts.enabled.
void concrete_renderer::render_ao(workspace& ws, float weight) {
    for (int i = 0; i < ws.samples; ++i)
        for (int j = 0; j < ws.samples; ++j) {
            const tile_placement place = ws.place(i, j);
            check_cancel();
            geometry_pass(ws, place.viewport);
            ambient_occlusion(ws, place.viewport);
            reduce_tile(ws, place, ws.ao, weight);
        }
}

// Leaves the final occlusion in ws.ao, whichever path is taken. The raw pass draws with the
// frame-sized viewport, while the blur and mix passes work in the tile target's own rectangle. The
// three occlusion textures share size and format, so they can trade places by swapping, and the
// next tile overwrites them.
void concrete_renderer::ambient_occlusion(workspace& ws, const render::rectangle& viewport) {
    const render::rectangle& r = ws.target_rect;
    {
        const gl::framebuffer fbo = gl::bind_render_target(viewport, ws.ao, GL_TEXTURE_2D, 0);
        const gl_prog::screen_program& p = context->ssao_program;
        p.bind();
        bind_gbuffer_units(p.program, ws.gbuffer);
        // The frame's own depth (output resolution) replaces the tile's.
        gl::bind_texture_unit(p.program, "d_depth", GL_TEXTURE10, GL_TEXTURE_2D, depth_texture.get(),
                              samplers[nearest_clamped]);
        set_projection(p.program, camera.projection);
        gl::set_uniform(p.program, "ssao_radius", ssao_opts.radius);
        gl::set_uniform(p.program, "ssao_bias", ssao_opts.bias);
        gl::set_uniform(p.program, "ssao_kernel_size", static_cast<GLint>(ssao_opts.kernel_size));
        gl::set_uniform(p.program, "ssao_exponent", ssao_opts.exponent);
        gl::set_uniform(p.program, "ssao_factor", ssao_opts.factor);
        // The quad covers the target exactly; f_ss_uv addresses the whole frame.
        const render::rectangle target_in_viewport{0, 0, r.x1, r.y1};
        gl::set_uniform_matrix(p.program, "u_transform", rect_transform(target_in_viewport, viewport), false);
        gl::set_uniform_matrix(p.program, "u_transform_window", render::matrix::identity(), false);
        p.draw_quad();
    }
    // Without blur passes, or with a mix of 0, the blurred image would contribute nothing, so the
    // raw occlusion stays as the result. The negated comparison also sends a NaN mix this way.
    if (ssao_opts.blur_iterations <= 0 || !(ssao_opts.mix > 0.0f))
        return;

    const gl_prog::pixel_transform& blur = context->bilateral_blur_transform;
    for (int n = 0; n < ssao_opts.blur_iterations; ++n) {
        // The first pass reads the raw occlusion and later ones the previous blurred result. ws.ao
        // itself is never a blur target, because the mix below still needs it. With two iterations
        // the path is ao, ao_temp, ao_blurred, ao_temp, ao_blurred.
        const gl::texture& source = n == 0 ? ws.ao : ws.ao_blurred;
        blur.program.bind();
        bind_gbuffer_units(blur.program.program, ws.gbuffer);
        set_projection(blur.program.program, camera.projection);
        // Unit 10 is where both directions bind u_tex; bind_source leaves the sampler alone, so
        // one bind serves the pair.
        blur.sampler.bind(10);
        set_direction(blur.program.program, 1.0f, 0.0f);
        {
            const gl::framebuffer fbo = gl::bind_render_target(r, ws.ao_temp, GL_TEXTURE_2D, 0);
            bind_source(blur.program.program, "u_tex", GL_TEXTURE10, source);
            blur.program.draw_quad();
        }
        // The blur is split into a horizontal and a vertical draw. The second reads ao_temp and
        // writes ao_blurred, so neither draw samples the texture it renders to.
        set_direction(blur.program.program, 0.0f, 1.0f);
        {
            const gl::framebuffer fbo = gl::bind_render_target(r, ws.ao_blurred, GL_TEXTURE_2D, 0);
            bind_source(blur.program.program, "u_tex", GL_TEXTURE10, ws.ao_temp);
            blur.program.draw_quad();
        }
    }
    if (ssao_opts.mix < 1.0f) {
        const gl_prog::pixel_transform& mix = context->mix_transform;
        mix.program.bind();
        {
            // ao_temp is free to overwrite here, since the last vertical pass has already moved
            // its content on to ao_blurred. Both inputs stay intact during the draw.
            const gl::framebuffer fbo = gl::bind_render_target(r, ws.ao_temp, GL_TEXTURE_2D, 0);
            bind_source(mix.program.program, "u_src1", GL_TEXTURE0, ws.ao_blurred);
            bind_source(mix.program.program, "u_src2", GL_TEXTURE1, ws.ao);
            mix.sampler.bind(0);
            mix.sampler.bind(1);
            gl::set_uniform(mix.program.program, "u_mix", ssao_opts.mix);
            mix.program.draw_quad();
        }
        std::swap(ws.ao, ws.ao_temp);
    } else {
        // At a mix of 1 or more the blurred image is the whole result, so a swap replaces the mix
        // draw.
        std::swap(ws.ao, ws.ao_blurred);
    }
}

void concrete_renderer::lighting_pass(workspace& ws, const gl::texture& ao, const shadow_info* shadow) {
    const gl::framebuffer fbo = gl::bind_render_target(ws.target_rect, ws.color, GL_TEXTURE_2D, 0);
    const gl_prog::screen_program& p = context->pbr_program;
    p.bind();
    bind_gbuffer_units(p.program, ws.gbuffer);
    gl::bind_texture_unit(p.program, "d_ao", GL_TEXTURE9, GL_TEXTURE_2D, ao.get(), samplers[nearest_clamped]);
    set_ibl_uniforms(p.program, *environment);
    // The returned buffer must stay in a named local: a discarded temporary would be destroyed
    // before draw_quad reads the lights.
    const gl::buffer_texture light_buffer = bind_lights(p.program, shadow);
    p.draw_quad();
}

// Takes the same viewport as the geometry pass, so forward fragments land on the pixels whose
// depth is already in g.depth. That depth is attached but not written, which leaves the G-buffer
// depth as the geometry pass made it.
void concrete_renderer::forward_pass(const render::rectangle& viewport, const gypsum::gbuffer& g,
                                     const gl::texture& color, const shadow_info* shadow) {
    if (forward_instances.empty())
        return;
    glDepthMask(GL_FALSE);
    gl::check("gl::glDepthMask(gl::GL_FALSE)");
    // The depth mask is context state that would leak into later passes and also block depth
    // clears. The guard restores it on every exit from the scope, including an exception, and
    // drops a GL error instead of raising one from a destructor. Declared before the framebuffer,
    // it runs after that is released.
    struct restore_depth_writes {
        ~restore_depth_writes() {
            glDepthMask(GL_TRUE);
            gl::discard_error();
        }
    } restore;
    const gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(viewport);
    // For attachment calls GL_FRAMEBUFFER means the draw framebuffer, so this matches the target
    // passed to create above.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.get(), 0);
    gl::check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, attachments);
    gl::check("glDrawBuffers(sizeof(attachments)/sizeof(GLenum), attachments)");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.depth.get(), 0);
    gl::check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
    const gl::scoped_enable blend(GL_BLEND);
    mesh_program& p = context->mesh_forward;
    p.program.use();
    glBindVertexArray(p.arrays.vao.get());
    gl::check("glBindVertexArray(_vao)");
    set_ibl_uniforms(p.program, *environment);
    const gl::buffer_texture light_buffer = bind_lights(p.program, shadow);
    draw_geometry(p, camera.projection, camera.view, forward_instances);
}

void concrete_renderer::depth_of_field() {
    // Rendering goes to a fresh texture because the shader samples color_texture, and sampling the
    // texture being drawn to is undefined in GL.
    gl::texture blurred = make_render_target(pixel_type, 4, output_rect);
    {
        const gl::framebuffer fbo = gl::bind_render_target(output_rect, blurred, GL_TEXTURE_2D, 0);
        const gl_prog::screen_program& p = context->dof_program;
        p.bind();
        gl::bind_texture_unit(p.program, "d_depth", GL_TEXTURE0, GL_TEXTURE_2D, depth_texture.get(),
                              samplers[linear_sampler]);
        set_projection(p.program, camera.projection);
        gl::set_uniform(p.program, "fstop", camera.fstop);
        gl::set_uniform(p.program, "focalLength", camera.focal_length);
        gl::set_uniform(p.program, "focalDepth", camera.focal_depth);
        gl::set_uniform(p.program, "far_clip", camera.far);
        gl::bind_texture_unit(p.program, "u_tex", GL_TEXTURE10, GL_TEXTURE_2D, color_texture.get(),
                              samplers[dof_color_sampler]);
        p.draw_quad();
    }
    // Done after the inner scope ends, so the framebuffer that refers to the new texture is gone
    // before it takes over as the frame's colour.
    color_texture = std::move(blurred);
}

} // namespace gypsum
