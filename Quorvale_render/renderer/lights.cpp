/*
 * Moves the lights into view space, renders a depth layer for each shadow-casting one and hands
 * lights and layers to a lighting program. render_shadow_maps reorders the workspace's light list
 * and writes the map matrices into it, and bind_lights uploads that same list, so shadows have to
 * be rendered before lights are bound. A light's place in the list is also its layer in the shadow
 * array.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"

// Lights in view space, the shadow-casting lights' projections and shadow maps, and the binding of
// lights and shadow maps to a lighting program.

namespace gypsum {

using namespace gl33core;

namespace {

using render::cross;
using render::dot;

render::vec3 neg(const render::vec3& a) {
    return {-a.x, -a.y, -a.z};
}
render::vec3 normalize(const render::vec3& a) {
    // The vector must not have zero length, or the divisions yield NaN.
    const float l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
// The upper 3 x 3 of m times d.
render::vec3 rotate(const render::matrix& m, const render::vec3& d) {
    // The fourth column is left out because a translation must not move a direction.
    return {m.m[0][0] * d.x + m.m[0][1] * d.y + m.m[0][2] * d.z,
            m.m[1][0] * d.x + m.m[1][1] * d.y + m.m[1][2] * d.z,
            m.m[2][0] * d.x + m.m[2][1] * d.y + m.m[2][2] * d.z};
}
render::matrix rows(std::initializer_list<float> r) {
    render::matrix m;
    int i = 0;
    for (float e : r) {
        // Values fill row by row: the eighth, i = 7, goes to m[1][3]. More than 16 would run past
        // the matrix.
        m.m[i / 4][i % 4] = e;
        ++i;
    }
    return m;
}
// Column by column, the order the shaders read.
void store_transposed(float (&out)[16], const render::matrix& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m.m[r][c];
}

// Both the partition and the count in render_shadow_maps use this test, so the counted lights are
// exactly those at the front.
bool casts_shadow(const concrete_renderer::light_info& l) {
    return l.type == SPOT_LIGHT_SHADOW || l.type == PARALLEL_LIGHT_SHADOW;
}

} // namespace

std::vector<concrete_renderer::light_info> concrete_renderer::view_space_lights() const {
    std::vector<light_info> out;
    out.reserve(lights.size());
    const render::matrix& v = camera.view;
    for (const light_info& l : lights) {
        // Works on a copy, so the scene's own lights stay as given and can be transformed again
        // for another camera.
        light_info c = l;
        c.position = render::transform_point(v, l.position);
        c.direction = normalize(rotate(v, l.direction));
        // Left at its own length: render_shadow_maps normalises the cross product made from it.
        c.up = rotate(v, l.up);
        out.push_back(c);
    }
    return out;
}

// Bounds the camera's view volume in light space. The eight corners of the clip cube go back
// through the inverse projection into view space, then through light_view. The caller uses the
// largest z to place the far plane.
box shadow_frustrum(render::matrix light_view, const render::matrix& projection) {
    const render::matrix m = light_view * render::inverse(projection);
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first usable corner sets both limits.
    box b{{inf, inf, inf}, {-inf, -inf, -inf}};
    auto widen = [](float v, float& lo, float& hi) {
        if (std::isnan(v))
            return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs: i = 5 is binary 101 and gives (1, -1, 1).
        const render::vec4 c{(i & 4) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f, 1.0f};
        const render::vec4 q = m * c;
        // The inverse of a perspective projection leaves w other than 1, so the corner is divided
        // by it before measuring.
        widen(q.x / q.w, b.min.x, b.max.x);
        widen(q.y / q.w, b.min.y, b.max.y);
        widen(q.z / q.w, b.min.z, b.max.z);
    }
    return b;
}

gl::framebuffer bind_shadow_layer(const render::rectangle& rect, const gl::texture& array, int layer,
                                  const render::vec4& clear) {
    gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(rect);
    // The framebuffer has only a depth attachment, and without this call its default colour draw
    // buffer would leave it incomplete.
    glDrawBuffers(0, nullptr);
    gl::check("gl::glDrawBuffers(0, nullptr)");
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, array.get(), 0, layer);
    gl::check("gl::glFramebufferTextureLayer( GL_FRAMEBUFFER, attachment, _tex, 0, layer )");
    glClearColor(clear.x, clear.y, clear.z, clear.w);
    gl::check("glClearColor(c.r, c.g, c.b, c.a)");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::check("glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)");
    return fbo;
}

std::shared_ptr<shadow_info> concrete_renderer::render_shadow_maps() {
    std::vector<light_info>& list = workspace_ptr->lights;
    // Casters move to the front and keep their order. A plain light followed by two casters
    // becomes caster, caster, plain: count is 2, and the casters take layers 0 and 1.
    std::stable_partition(list.begin(), list.end(), casts_shadow);
    const auto count = static_cast<int>(std::count_if(list.begin(), list.end(), casts_shadow));
    if (count == 0)
        return nullptr;
    auto shadow = std::make_shared<shadow_info>();
    shadow->array = gl::create_texture_array(shadow_opts.rect, count);
    for (int i = 0; i < count; ++i) {
        light_info& l = list[static_cast<std::size_t>(i)];
        const render::vec3 p = l.position;
        const render::vec3 f = normalize(l.direction);
        const render::vec3 b = neg(f);
        // The direction and up must not be parallel, or the cross product is zero and cannot be
        // normalised. y needs no normalising, being the product of two perpendicular unit vectors.
        const render::vec3 x = normalize(cross(b, l.up));
        const render::vec3 y = cross(x, b);
        // The third row is the light's direction itself, so z grows away from the light, and the
        // last column puts the light at the origin.
        const render::matrix light_view = rows(
            {x.x, x.y, x.z, -dot(x, p), y.x, y.y, y.z, -dot(y, p), f.x, f.y, f.z, -dot(f, p), 0, 0, 0, 1});
        const box frustum = shadow_frustrum(light_view, camera.projection);
        const float n = shadow_opts.near;
        // The far plane reaches the farthest corner of the view volume. If that lies behind the
        // near plane, the small step keeps far - n above zero, provided n is small enough for a
        // float to hold the difference.
        const float far = std::max(frustum.max.z, static_cast<float>(static_cast<double>(n) + 0.00001));
        render::matrix proj;
        if (l.type == SPOT_LIGHT_SHADOW) {
            // The angle is the full opening in radians. At 90 degrees t is 1 and k is 0.5; after
            // the division by k, x scales by 2 and w is 2z, so the cone's edge x = z lands on 1.
            const float t = std::tan(l.angle / 2.0f);
            const float k = 0.5f / t;
            proj = rows({2 * k, 0, 0, 0, 0, 2 * k, 0, 0, 0, 0, (far + n) / (far - n),
                         -2 * far * n / (far - n), 0, 0, 1, 0});
            for (auto& r : proj.m)
                for (float& e : r)
                    e /= k;
        } else {
            // For a parallel light the angle field serves as the width of the lit square: with 10,
            // x = 5 lands on 1.
            const float s = l.angle;
            proj = rows(
                {2 / s, 0, 0, 0, 0, 2 / s, 0, 0, 0, 0, 2 / (far - n), -(far + n) / (far - n), 0, 0, 0, 1});
        }
        // Takes -1..1 to the 0..1 of texture coordinates and depth.
        const render::matrix bias = rows({0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1});
        store_transposed(l.view_to_map_matrix, bias * proj * light_view);
        // Leaves light_view out, so this leads from the map back to light space, not to view
        // space.
        store_transposed(l.map_to_light_matrix, render::inverse(bias * proj));
        l.near = n;
        l.far = far;

        const gl::framebuffer fbo = bind_shadow_layer(shadow_opts.rect, shadow->array, i, {1, 1, 1, 1});
        glPolygonOffset(shadow_opts.slope_offset, shadow_opts.const_offset);
        gl::check("gl::glPolygonOffset(shadow_opts.slope_offset, shadow_opts.const_offset)");
        const gl::scoped_enable offset(GL_POLYGON_OFFSET_FILL);
        // The lights are in view space but the instances in world space, so the camera's view has
        // to be applied first.
        const render::matrix view = light_view * camera.view;
        const render::rectangle& r = shadow_opts.rect;
        draw_geometry(context->mesh_shadow_map, proj, view,
                      batches_reaching(proj, view, r, {0, 0, r.width() - 1, r.height() - 1}));
    }
    return shadow;
}

// Needs the program to be in use already, since glUniform calls act on the current one. The caller
// has to keep the returned buffer until its draw is done, because it holds the light data.
gl::buffer_texture concrete_renderer::bind_lights(const gl::program& program, const shadow_info* shadow) {
    if (const GLint l = gl::uniform_location(program, "light_ambient", false); l >= 0) {
        glUniform4f(l, ambient.red, ambient.green, ambient.blue, ambient.alpha);
        gl::check("glUniform4f(attr, c.r, c.g, c.b, c.a)");
    }
    const std::vector<light_info>& list = workspace_ptr->lights;
    gl::set_uniform(program, "n_lights", static_cast<GLint>(list.size()));
    // The records are read as texels of four floats, so the layout of light_info is part of the
    // shader's interface.
    gl::buffer_texture buffer(program, "lights", list, GL_RGBA32F, GL_TEXTURE11);
    gl::set_uniform(program, "u_light_intensity", environment_settings.light_intensity);
    gl::set_uniform(program, "u_diffuse_factor", shading_factors[0]);
    gl::set_uniform(program, "u_specular_factor", shading_factors[1]);
    // Selects unit 10 for the texture bindings below, which act on the active unit.
    gl::active_texture(GL_TEXTURE10);
    if (shadow) {
        gl::set_uniform(program, "shadow_radius", shadow_opts.radius);
        gl::set_uniform(program, "shadow_min_radius", shadow_opts.min_radius);
        gl::set_uniform(program, "shadow_samples", static_cast<GLint>(shadow_opts.samples));
        gl::bind_texture(GL_TEXTURE_2D_ARRAY, shadow->array.get());
    } else {
        gl::bind_texture(GL_TEXTURE_2D, context->black_texture.get());
    }
    // Set with or without shadows; GL ignores a location of -1, so a program lacking the uniform
    // is no problem.
    glUniform1i(gl::uniform_location(program, "shadow_map", false), 10);
    gl::check("glUniform1i(attr, i)");
    samplers[shadow_sampler].bind(10);
    return buffer;
}

} // namespace gypsum
