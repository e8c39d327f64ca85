/*
 * Checks the lighting shaders by computing the same formulas on the CPU and comparing pixels
 * within a tolerance. A surface and a set of lighting values go two ways: through the reference
 * functions, and as uniforms and textures into a probe that renders one or two pixels. The
 * direct-light tests vary light kind, distance, cone and shadow, and a deferred test feeds the
 * surface through textures instead. The image-based tests use constant environments, whose
 * filtered result is known in advance. A formula changed in the shaders has to change in the
 * reference as well.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/buffer_texture.h"
#include "Quorvale_render/renderer/concrete_renderer.h"
#include "Quorvale_render/shaders/catalogue.h"
#include "Quorvale_render/types/matrix.h"
#include "gl_test_support.h"
#include "shader_probes.h"

namespace {

using namespace gl33core;
using gl_test::context_test;
using gypsum::concrete_renderer;
using render::vec3;
using render::vec4;

constexpr float pi = 3.14159265358979f;

// Vector helpers of the CPU reference beside those of render::vec3.
using render::dot;
vec3 operator*(vec3 a, vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
vec3 normalize(vec3 a) {
    return a * (1.0f / std::sqrt(dot(a, a)));
}
float posdot(vec3 a, vec3 b) {
    return std::max(dot(a, b), 0.0f);
}
vec3 mix(vec3 a, vec3 b, float t) {
    return a * (1.0f - t) + b * t;
}
vec3 splat(float f) {
    return {f, f, f};
}
// Clamps to the edges, then eases with a cubic: a third of the way gives 1/9 x (3 - 2/3), about
// 0.26.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A surface point as the lighting reads it.
struct surface {
    // The eye is at the origin, so this point lies straight ahead and its normal faces the eye:
    // the view vector equals the normal and their dot product is 1.
    vec3 pos{0, 0, 5};
    vec3 normal{0, 0, -1};
    vec3 albedo{0.8f, 0.6f, 0.4f};
    float ambient = 0.5f;
    float diffuse = 0.9f;
    float roughness = 0.5f;
    float metallic = 0.2f;
    // Goes to the shader but is not read by the reference; a test that changes it passes the
    // matching visibility itself.
    float accept = 1.0f;
    // Scales the whole sum of ambient, direct and image-based light, not the ambient part alone.
    float ao = 1.0f;
};

// The frame's lighting uniforms; the image-based light is a constant colour with a constant BRDF
// texel.
struct lighting {
    vec3 ambient{0.2f, 0.3f, 0.4f};
    float intensity = 1.0f;
    float ibl_shading = 0.0f;
    // Black with a mix of 0 makes the image-based term vanish, so tests of direct light need not
    // account for it.
    vec3 ibl_value{0, 0, 0};
    float ibl_mix_value = 0.0f;
    float brdf_scale = 0.7f;
    float brdf_bias = 0.1f;
    std::vector<concrete_renderer::light_info> lights;
};

// --- CPU reference of the lighting formulas ---

vec3 base_shade(vec3 L, vec3 pos, vec3 N, vec3 diffuse, float roughness, float metallic) {
    // Besides skipping unlit points, this keeps a light exactly opposite the eye from giving NaN:
    // there L + V is the zero vector and normalizing it divides by zero, which the final factor of
    // 0 would not cancel.
    if (posdot(N, L) <= 0.0f)
        return splat(0.0f);
    const vec3 V = normalize(pos * -1.0f);
    const vec3 H = normalize(L + V);
    // Reflectance at normal incidence runs from 0.04 for a non-metal to the surface colour for a
    // metal. The default surface has red 0.8 x 0.9 = 0.72 and metallic 0.2, so 0.04 x 0.8 + 0.72 x
    // 0.2 = 0.176.
    const vec3 F0 = mix(splat(0.04f), diffuse, metallic);
    // Roughness is squared twice before it enters the distribution: 0.5 gives a = 0.25 and a2 =
    // 0.0625.
    const float a = roughness * roughness;
    const float a2 = a * a;
    const float nh = std::max(dot(N, H), 0.0f);
    const float d = nh * nh * (a2 - 1.0f) + 1.0f;
    const float D = a2 / (pi * d * d);
    const float k = (roughness + 1.0f) * (roughness + 1.0f) / 8.0f;
    auto g = [&](float x) { return x / (x * (1.0f - k) + k); };
    const float G = g(std::max(dot(N, V), 0.0f)) * g(std::max(dot(N, L), 0.0f));
    const vec3 F = F0 + (splat(1.0f) - F0) * std::pow(1.0f - posdot(V, H), 5.0f);
    // The added 0.001 keeps the quotient finite when the eye or the light grazes the surface. It
    // also shifts the result slightly, so the shader must agree on it.
    const vec3 specular = F * (D * G / (4.0f * posdot(N, V) * posdot(N, L) + 0.001f));
    const vec3 kD = (splat(1.0f) - F) * (1.0f - metallic);
    // The diffuse part is not divided by pi and the specular part is multiplied by it, so both
    // carry the same extra factor of pi.
    return (kD * diffuse + pi * specular) * posdot(N, L);
}

float attenuation(const concrete_renderer::light_info& l, vec3 pos) {
    // Zero and negative distances count as 1, which also avoids a division by zero below.
    const float falloff = l.falloff_dist > 0.0f ? l.falloff_dist : 1.0f;
    const vec3 d = l.position - pos;
    // Strength stays at 1 up to the falloff distance and then drops with the square: distance 4
    // with falloff 2 gives 16 / 4, so a quarter.
    return 1.0f / std::max(1.0f, dot(d, d) / (falloff * falloff));
}

// Direction towards the light and incoming colour, unshadowed.
std::pair<vec3, vec3> radiance(const concrete_renderer::light_info& l, vec3 pos) {
    // Applies to parallel lights as well, so their position matters for brightness though not for
    // direction.
    const float a = attenuation(l, pos);
    if (l.type == gypsum::POINT_LIGHT)
        return {normalize(l.position - pos), l.color * a};
    if (l.type == gypsum::SPOT_LIGHT || l.type == gypsum::SPOT_LIGHT_SHADOW) {
        const vec3 L = normalize(l.position - pos);
        // Cosine of the angle between the spot's axis and the ray to the point. `angle` is the
        // full opening of the cone, hence the halves in the comparisons.
        float F = dot(l.direction * -1.0f, L);
        if (F < std::cos(l.angle / 2.0f))
            return {L, splat(0)};
        // Exponent 0 makes the inner cone equal the outer one. Points outside have already
        // returned, so the penumbra branch is not entered and its division by angle - inner = 0
        // does not happen.
        const float inner = l.angle * (1.0f - l.exponent / 100.0f);
        // With a 60 degree cone, exponent 100 and a point 20 degrees off the axis, inner is 0, the
        // smoothstep argument is 1 - 40 / 60 = 1/3, and F becomes cos 20 x 0.26, about 0.24.
        if (F < std::cos(inner / 2.0f))
            F *= smoothstep(0, 1, 1.0f - (2.0f * std::acos(F) - inner) / (l.angle - inner));
        // The cosine stays in the factor even inside the inner cone, so a spot is dimmer off its
        // axis without any penumbra.
        return {L, l.color * (a * F)};
    }
    // Whatever is neither a point nor a spot ends here, including shadowed parallel lights and
    // unknown kinds.
    return {normalize(l.direction * -1.0f), l.color * a};
}

vec3 shade_ibl(const lighting& li, vec3 V, vec3 N, vec3 albedo, float roughness, float metallic) {
    const vec3 F0 = mix(splat(0.04f), albedo, metallic);
    // Fresnel weight from the view angle, as no single light direction exists here. Roughness caps
    // the rise: the reflectance climbs towards 1 - roughness, or stays at F0 where that is larger.
    const float c = std::pow(1.0f - posdot(N, V), 5.0f);
    const vec3 F = F0 + (vec3{std::max(1 - roughness, F0.x), std::max(1 - roughness, F0.y),
                              std::max(1 - roughness, F0.z)} -
                         F0) *
                            c;
    const vec3 kD = (splat(1.0f) - F) * (1.0f - metallic);
    const vec3 diffuse = li.ibl_value * (li.ibl_mix_value * pi / 4.0f) * albedo;
    const vec3 prefiltered = li.ibl_value * (li.ibl_mix_value * 0.5f);
    const vec3 specular = prefiltered * (F * li.brdf_scale + splat(li.brdf_bias));
    return kD * diffuse + specular;
}

// pbr_fragment of an unshadowed scene (visibility per light given).
vec4 reference(const surface& s, const lighting& li, const std::vector<float>& visibility = {}) {
    // The scaled colour feeds both the direct and the image-based term, while the ambient term
    // below uses the unscaled albedo with its own factor.
    const vec3 diffuse = s.albedo * s.diffuse;
    const vec3 c_ambient = li.ambient * s.albedo * s.ambient;
    vec3 c_lights{0, 0, 0};
    for (std::size_t i = 0; i < li.lights.size(); ++i) {
        const auto [L, rad] = radiance(li.lights[i], s.pos);
        // Lights beyond the end of the list count as fully visible, so an empty list means no
        // shadows.
        const float v = i < visibility.size() ? visibility[i] : 1.0f;
        c_lights = c_lights + base_shade(L, s.pos, s.normal, diffuse, s.roughness, s.metallic) * rad *
                                  (li.intensity * v);
    }
    // The mean of the direct light decides how much of the image-based light remains. With shading
    // 0.25 and no lights the factor is 0.75; at a lightness of 1 it is 1 again.
    const float lightness = std::clamp((c_lights.x + c_lights.y + c_lights.z) / 3.0f, 0.0f, 1.0f);
    const float ibl_factor = (1.0f - li.ibl_shading) + lightness * li.ibl_shading;
    const vec3 c_ibl =
        shade_ibl(li, normalize(s.pos * -1.0f), s.normal, diffuse, s.roughness, s.metallic) * ibl_factor;
    const vec3 c = (c_ambient + c_lights + c_ibl) * s.ao;
    // The probe's float target can hold values above 1, so the limit belongs to the formula and is
    // not left to the framebuffer.
    return {std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f), 1.0f};
}

// --- GPU side ---

// Binds the frame's lighting: the light buffer on unit 11, the constant BRDF texel on unit 1, the
// shadow map on unit 5 when given.
struct lighting_inputs {
    // Owned here because `bind` passes on only the raw handle; the object must outlive the draw.
    gl::texture brdf;
    gl::texture shadow;

    explicit lighting_inputs(const lighting& li)
        : brdf(gl_test::float_texture(1, 1, {{li.brdf_scale, li.brdf_bias, 0, 0}})) {}

    void bind(const gl::program& p, const lighting& li) const {
        // Samplers start out on unit 0, and GL rejects a draw in which samplers of different types
        // share a unit. This comes before the explicit unit choices below, so those have the last
        // word.
        gl_test::separate_sampler_units(p);
        // The placeholder entry takes the first place in the list so that the BRDF texel lands on
        // unit 1.
        gl_test::bind_textures(p, {{"unused", 0}, {"ibl.brdf", brdf.get()}});
        gl::set_uniform(p, "n_lights", static_cast<GLint>(li.lights.size()));
        gl_test::set_vec4(p, "light_ambient", {li.ambient.x, li.ambient.y, li.ambient.z, 1});
        gl::set_uniform(p, "u_light_intensity", li.intensity);
        gl::set_uniform(p, "pbr_ibl_shading_factor", li.ibl_shading);
        // Weight 0 for the environment textures leaves the constant `ibl.value` as the source, so
        // no cube map needs to be bound.
        gl::set_uniform(p, "ibl.mix_tex", 0.0f);
        gl::set_uniform(p, "ibl.mix_value", li.ibl_mix_value);
        gl::set_uniform(p, "ibl.specular_levels", 5);
        gl_test::set_vec4(p, "ibl.value", {li.ibl_value.x, li.ibl_value.y, li.ibl_value.z, 1});
        gl::set_uniform_matrix(p, "u_environment_matrix", render::matrix::identity(), false);
        if (shadow) {
            gl::active_texture(GL_TEXTURE5);
            gl::bind_texture(GL_TEXTURE_2D_ARRAY, shadow.get());
            gl::set_uniform(p, "shadow_map", 5);
        }
    }
};

// Turns uniforms into a surface entry and calls the shading function directly, so the formulas can
// be tested without a G-buffer. Occlusion is a separate argument and not part of the entry.
const char* const shade_source = R"(#version 330 core
// @import pbr::pbr_fragment
uniform vec3 t_pos;
uniform vec3 t_normal;
uniform vec3 t_albedo;
uniform vec4 t_factors; // ambient, diffuse, roughness, metallic
uniform vec2 t_accept_ao;
out vec4 f_color;
void main() {
    gbuf_out_entry o;
    o.should_discard = false;
    o.pos = t_pos;
    o.normal = t_normal;
    o.albedo = t_albedo;
    o.ambient = t_factors.x;
    o.diffuse = t_factors.y;
    o.roughness = t_factors.z;
    o.metallic = t_factors.w;
    o.accept_shadow = t_accept_ao.x;
    f_color = pbr_fragment(gbuf_get_entry(o), 0.0, t_accept_ao.y);
}
)";

vec4 shade(const surface& s, const lighting& li, const lighting_inputs& inputs) {
    std::vector<concrete_renderer::light_info> records = li.lights;
    // Keeps the light buffer from being empty. The extra record is not shaded, because `n_lights`
    // is taken from `li.lights` and stays 0.
    if (records.empty())
        records.resize(1);
    // Declared outside the callback because the probe draws after the callback returns; a local
    // buffer would be destroyed before the shader reads it.
    std::unique_ptr<gl::buffer_texture> lights;
    const auto out = gl_test::probe(shade_source, 1, 1, [&](const gl::program& p) {
        inputs.bind(p, li);
        lights = std::make_unique<gl::buffer_texture>(p, "lights", records, GL_RGBA32F, GL_TEXTURE11);
        gl_test::set_vec3(p, "t_pos", s.pos);
        gl_test::set_vec3(p, "t_normal", s.normal);
        gl_test::set_vec3(p, "t_albedo", s.albedo);
        gl_test::set_vec4(p, "t_factors", {s.ambient, s.diffuse, s.roughness, s.metallic});
        gl_test::set_vec2(p, "t_accept_ao", s.accept, s.ao);
    });
    return out[0];
}

concrete_renderer::light_info light(std::uint32_t kind, vec3 position, vec3 direction, float falloff) {
    concrete_renderer::light_info l;
    l.type = kind;
    l.color = {0.9f, 0.7f, 0.5f};
    l.position = position;
    l.direction = direction;
    l.falloff_dist = falloff;
    return l;
}

// A spot light along +z whose axis misses the surface point: the point lies in direction
// `towards` from the light.
concrete_renderer::light_info spot(vec3 towards, float angle, float exponent) {
    // Placed 3 units back from the default surface point. With falloff 100 the attenuation is 1,
    // so the cone alone shapes the result.
    concrete_renderer::light_info l =
        light(gypsum::SPOT_LIGHT, surface{}.pos - normalize(towards) * 3.0f, {0, 0, 1}, 100.0f);
    l.angle = angle;
    l.exponent = exponent;
    return l;
}

using Lighting = context_test;

TEST_F(Lighting, LightsAgreeWithTheReference) {
    const float deg = pi / 180.0f;
    struct light_case {
        const char* what;
        std::vector<concrete_renderer::light_info> lights;
    };
    const vec3 p = surface{}.pos;
    // The cases sit on both sides of each branch: distances at and beyond the falloff, lights
    // behind the surface, and spots at 29 and 31 degrees around the 30 degree half-angle of a 60
    // degree cone. Kind 9 checks the fallback to parallel.
    const light_case cases[] = {
        {"no lights", {}},
        {"point inside its falloff", {light(gypsum::POINT_LIGHT, p + vec3{1, 1, -2}, {1, 0, 0}, 4.0f)}},
        {"point at its falloff", {light(gypsum::POINT_LIGHT, p + vec3{0, 0, -2}, {1, 0, 0}, 2.0f)}},
        {"point at twice its falloff", {light(gypsum::POINT_LIGHT, p + vec3{0, 0, -4}, {1, 0, 0}, 2.0f)}},
        {"point behind the surface", {light(gypsum::POINT_LIGHT, p + vec3{1, 0, 2}, {1, 0, 0}, 2.0f)}},
        {"point straight behind the surface",
         {light(gypsum::POINT_LIGHT, p + vec3{0, 0, 2}, {1, 0, 0}, 2.0f)}},
        {"parallel", {light(gypsum::PARALLEL_LIGHT, p + vec3{0, 0, -1}, normalize({0.3f, -0.2f, 1}), 10.0f)}},
        {"parallel, falloff 0, distance 0", {light(gypsum::PARALLEL_LIGHT, p, {0, 0, 1}, 0.0f)}},
        {"parallel, falloff 0, distance 1",
         {light(gypsum::PARALLEL_LIGHT, p + vec3{0, 0, -1}, {0, 0, 1}, 0.0f)}},
        {"parallel, falloff 0, distance 2",
         {light(gypsum::PARALLEL_LIGHT, p + vec3{0, 0, -2}, {0, 0, 1}, -1.0f)}},
        {"unknown kind lit as parallel", {light(9, p + vec3{0, 0, -1}, {0, 0, 1}, 10.0f)}},
        {"spot, exponent 0, inside the edge",
         {spot({std::sin(29 * deg), 0, std::cos(29 * deg)}, 60 * deg, 0)}},
        {"spot, exponent 0, outside the edge",
         {spot({std::sin(31 * deg), 0, std::cos(31 * deg)}, 60 * deg, 0)}},
        {"spot, exponent 100, in the penumbra",
         {spot({std::sin(20 * deg), 0, std::cos(20 * deg)}, 60 * deg, 100)}},
        {"two lights",
         {light(gypsum::POINT_LIGHT, p + vec3{1, 0, -2}, {1, 0, 0}, 4.0f),
          light(gypsum::PARALLEL_LIGHT, p, {0, 0, 1}, 10.0f)}},
    };
    for (const light_case& c : cases) {
        lighting li;
        li.lights = c.lights;
        const lighting_inputs inputs(li);
        surface s;
        // A value other than 1 makes a missing or misplaced occlusion factor show up.
        s.ao = 0.8f;
        EXPECT_TRUE(gl_test::near(shade(s, li, inputs), reference(s, li), 1e-3f)) << c.what;
    }
}

TEST_F(Lighting, AttenuationEdgesAreExact) {
    // Shaded with no ambient light, a brighter light is a brighter result; compare ratios of the
    // direct term. A quarter at twice the falloff distance, full strength within.
    lighting li;
    li.ambient = {0, 0, 0};
    // Keeps the result below the clamp at 1. At intensity 1 the red channel would be about 1.06
    // and be cut off, which would spoil the ratios; at 0.3 it is about 0.32.
    li.intensity = 0.3f;
    const surface s;
    // A parallel light moved along its own axis keeps its direction, so distance changes nothing
    // but the attenuation.
    auto direct = [&](float falloff, float distance) {
        li.lights = {light(gypsum::PARALLEL_LIGHT, s.pos + vec3{0, 0, -distance}, {0, 0, 1}, falloff)};
        const lighting_inputs inputs(li);
        return shade(s, li, inputs).x;
    };
    const float full = direct(2.0f, 0.0f);
    // Without this lower bound a black result would satisfy all the ratio checks below.
    EXPECT_GT(full, 0.05f);
    EXPECT_NEAR(direct(2.0f, 2.0f), full, 1e-5f);
    EXPECT_NEAR(direct(2.0f, 4.0f), full / 4.0f, 1e-5f);
    EXPECT_NEAR(direct(0.0f, 0.0f), full, 1e-5f) << "falloff 0 counts as 1";
    EXPECT_NEAR(direct(0.0f, 1.0f), full, 1e-5f);
    EXPECT_NEAR(direct(0.0f, 2.0f), full / 4.0f, 1e-5f);
}

TEST_F(Lighting, ImageBasedLightOfAConstantEnvironment) {
    lighting li;
    li.ibl_value = {0.6f, 0.5f, 0.4f};
    li.ibl_mix_value = 1.0f;
    li.ibl_shading = 0.25f;
    // Built once for the whole test: it stores just the BRDF texel, while `bind` takes the other
    // values from `li` at each call, so later changes to `li` still count.
    const lighting_inputs inputs(li);
    for (const float metallic : {0.0f, 0.7f}) {
        surface s;
        s.metallic = metallic;
        s.normal = normalize({0.3f, 0, -1});
        EXPECT_TRUE(gl_test::near(shade(s, li, inputs), reference(s, li), 1e-3f)) << metallic;
    }
    // Full shading factor without direct light removes it.
    li.ibl_shading = 1.0f;
    li.ambient = {0, 0, 0};
    EXPECT_TRUE(gl_test::near(shade(surface{}, li, inputs), {0, 0, 0, 1}, 1e-6f));
}

// Shadowed lights over a 4 x 4 shadow map. Map space: xy = view xy / 4 + 0.5, z = view z / 10;
// light space is view space.
struct shadow_scene {
    lighting li;
    surface s;

    shadow_scene(std::uint32_t kind, float darkness) {
        // The light sits 3 units in front of the surface and points straight at it, so both
        // attenuation and spot factor are 1 and only the shadow can change the result.
        concrete_renderer::light_info l = light(kind, s.pos + vec3{0, 0, -3}, {0, 0, 1}, 100.0f);
        l.angle = 1.0f;
        l.exponent = 0.0f;
        l.shadow_darkness = darkness;
        l.near = 1.0f;
        l.size = 1.0f;
        // The surface at (0, 0, 5) maps to (0.5, 0.5, 0.5): the middle of the map at half depth.
        render::matrix to_map;
        to_map(0, 0) = 0.25f;
        to_map(0, 3) = 0.5f;
        to_map(1, 1) = 0.25f;
        to_map(1, 3) = 0.5f;
        to_map(2, 2) = 0.1f;
        to_map(3, 3) = 1.0f;
        const render::matrix to_light = render::inverse(to_map);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // Stored column by column: the 0.5 offset at row 0, column 3 goes to index 12.
                l.view_to_map_matrix[c * 4 + r] = to_map(r, c);
                l.map_to_light_matrix[c * 4 + r] = to_light(r, c);
            }
        li.lights = {l};
        // Without ambient light a fully shadowed surface is black, so leftover light is noticed.
        li.ambient = {0, 0, 0};
    }
};

vec4 shade_shadowed(const shadow_scene& scene, float map_depth) {
    lighting_inputs inputs(scene.li);
    inputs.shadow = gl::texture::create(GL_TEXTURE_2D_ARRAY);
    // One depth for all 4 x 4 texels makes the taps agree wherever they fall, so partial
    // visibility can come only from darkness and accept.
    const std::vector<float> depths(16, map_depth);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R32F, 4, 4, 1, 0, GL_RED, GL_FLOAT, depths.data());
    gl::check("glTexImage3D");
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not give its stored depths.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::unique_ptr<gl::buffer_texture> lights;
    const auto out = gl_test::probe(shade_source, 1, 1, [&](const gl::program& p) {
        inputs.bind(p, scene.li);
        lights = std::make_unique<gl::buffer_texture>(p, "lights", scene.li.lights, GL_RGBA32F, GL_TEXTURE11);
        gl::set_uniform(p, "shadow_samples", 8);
        gl::set_uniform(p, "shadow_radius", 1.0f);
        gl::set_uniform(p, "shadow_min_radius", 1.0f);
        gl_test::set_vec3(p, "t_pos", scene.s.pos);
        gl_test::set_vec3(p, "t_normal", scene.s.normal);
        gl_test::set_vec3(p, "t_albedo", scene.s.albedo);
        gl_test::set_vec4(p, "t_factors",
                          {scene.s.ambient, scene.s.diffuse, scene.s.roughness, scene.s.metallic});
        gl_test::set_vec2(p, "t_accept_ao", scene.s.accept, scene.s.ao);
    });
    return out[0];
}

TEST_F(Lighting, ShadowsDarkenByDarknessTimesAccept) {
    // The surface lies at map depth 0.5; a blocker at map depth 0.2 covers the whole map, a map of
    // 1.0 holds none.
    struct shadow_case {
        std::uint32_t kind;
        float darkness;
        float accept;
        float map_depth;
        // For a blocked light with a shadow kind this is 1 - darkness x accept, so darkness 0.5
        // with accept 1 gives 0.5. In the other cases it is 1.
        float visibility;
    };
    const shadow_case cases[] = {
        {gypsum::PARALLEL_LIGHT_SHADOW, 1.0f, 1.0f, 1.0f, 1.0f}, // no blocker found
        {gypsum::PARALLEL_LIGHT_SHADOW, 1.0f, 1.0f, 0.2f, 0.0f}, // fully blocked
        {gypsum::PARALLEL_LIGHT_SHADOW, 0.5f, 1.0f, 0.2f, 0.5f},
        {gypsum::PARALLEL_LIGHT_SHADOW, 0.0f, 1.0f, 0.2f, 1.0f}, // darkness 0
        {gypsum::PARALLEL_LIGHT_SHADOW, 1.0f, 0.0f, 0.2f, 1.0f}, // accept 0
        {gypsum::SPOT_LIGHT_SHADOW, 1.0f, 1.0f, 0.2f, 0.0f},
        {gypsum::SPOT_LIGHT_SHADOW, 1.0f, 1.0f, 1.0f, 1.0f},
        {gypsum::SPOT_LIGHT, 1.0f, 1.0f, 0.2f, 1.0f}, // kinds without shadows
        {gypsum::PARALLEL_LIGHT, 1.0f, 1.0f, 0.2f, 1.0f},
        {7, 1.0f, 1.0f, 0.2f, 1.0f},
    };
    for (const shadow_case& c : cases) {
        shadow_scene scene(c.kind, c.darkness);
        scene.s.accept = c.accept;
        const vec4 expected = reference(scene.s, scene.li, {c.visibility});
        // Confirms that the light reaches the surface when unshadowed, so that a black expectation
        // means shadow and not a scene that was dark anyway.
        EXPECT_GT(reference(scene.s, scene.li).x, 0.05f);
        EXPECT_TRUE(gl_test::near(shade_shadowed(scene, c.map_depth), expected, 1e-3f))
            << "kind " << c.kind << " darkness " << c.darkness << " accept " << c.accept << " depth "
            << c.map_depth;
    }
}

TEST_F(Lighting, TheDeferredProgramShadesWrittenTexelsOnly) {
    lighting li;
    li.lights = {light(gypsum::POINT_LIGHT, {1, 1, 2}, {1, 0, 0}, 4.0f)};
    const lighting_inputs inputs(li);
    surface s;
    s.ao = 0.75f;
    auto tex = [](vec4 a, vec4 b) { return gl_test::float_texture(2, 1, {a, b}); };
    const gl::texture pos = tex({s.pos.x, s.pos.y, s.pos.z, s.accept}, {s.pos.x, s.pos.y, s.pos.z, s.accept});
    // The two texels differ in the normal alone: a zero normal marks the second as unwritten,
    // although its position, colour and factors are valid.
    const gl::texture normal = tex({s.normal.x, s.normal.y, s.normal.z, 0}, {0, 0, 0, 0});
    const gl::texture albedo =
        tex({s.albedo.x, s.albedo.y, s.albedo.z, 0}, {s.albedo.x, s.albedo.y, s.albedo.z, 0});
    const gl::texture adrm =
        tex({s.ambient, s.diffuse, s.roughness, s.metallic}, {s.ambient, s.diffuse, s.roughness, s.metallic});
    const gl::texture ao = tex({s.ao, 0, 0, 0}, {s.ao, 0, 0, 0});
    std::unique_ptr<gl::buffer_texture> lights;
    const auto out = gl_test::probe(gypsum::glsl::deferred::d_pbr_f, 2, 1, [&](const gl::program& p) {
        inputs.bind(p, li);
        // Repeats the first two entries so that the BRDF texel keeps its unit while the surface
        // textures follow it.
        gl_test::bind_textures(p, {{"unused", 0},
                                   {"ibl.brdf", inputs.brdf.get()},
                                   {"d_pos_accept_shadows", pos.get()},
                                   {"d_normal", normal.get()},
                                   {"d_albedo", albedo.get()},
                                   {"d_ambient_diffuse_roughness_metallic", adrm.get()},
                                   {"d_ao", ao.get()}});
        lights = std::make_unique<gl::buffer_texture>(p, "lights", li.lights, GL_RGBA32F, GL_TEXTURE11);
    });
    EXPECT_TRUE(gl_test::near(out[0], reference(s, li), 1e-3f));
    EXPECT_TRUE(gl_test::near(out[1], {0, 0, 0, 0})) << "unwritten texel: the target keeps its clear";
}

// --- Image-based lighting programs ---

// One face (u_mat identity: directions (x, -y, 1)) of a cube-face program, 4 x 4 texels.
std::vector<vec4> draw_face(const gl_prog::cube_face_transform& t, GLenum source_target, GLuint source,
                            const std::function<void(const gl::program&)>& setup) {
    const gl::texture target = gl::make_render_target<vec4>({0, 0, 3, 3});
    t.program.bind();
    {
        // The inner scope ends the framebuffer's life before the target is read back.
        const gl::framebuffer fbo = gl::bind_render_target({0, 0, 3, 3}, target, GL_TEXTURE_2D, 0);
        gl::bind_texture_unit(t.program.program, "u_tex", GL_TEXTURE0, source_target, source, t.sampler);
        gl::set_uniform_matrix(t.program.program, "u_mat", render::matrix::identity(), false);
        if (setup)
            setup(t.program.program);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, t.program.vab.count);
        gl::check("glDrawArrays");
    }
    return gl_test::read_texture(GL_TEXTURE_2D, target.get(), 4, 4);
}

using ImageBasedLighting = context_test;

TEST_F(ImageBasedLighting, AUniformEnvironmentGivesItsIrradianceAndPrefilteredValue) {
    const vec4 c{0.6f, 0.3f, 0.1f, 1.0f};
    const gl::texture latlong = gl_test::float_texture(8, 4, std::vector<vec4>(32, c));
    const gl_prog::cube_face_transform irradiance(gl_prog::glsl::programs::irradiance, GL_TEXTURE_2D, 0x49);
    // The program gives pi / 2 times the colour for factor 1, so factor 2 gives pi times: red 0.6
    // becomes about 1.885, which also needs a target that does not clamp.
    for (const vec4& v : draw_face(irradiance, GL_TEXTURE_2D, latlong.get(),
                                   [](const gl::program& p) { gl::set_uniform(p, "u_factor", 2.0f); }))
        EXPECT_TRUE(gl_test::near(v, {c.x * pi, c.y * pi, c.z * pi, 1.0f}, 0.01f)) << "2 x pi / 2";

    const gl_prog::cube_face_transform specular(gl_prog::glsl::programs::specular, GL_TEXTURE_2D, 0x49);
    std::array<render::rgba<float>, 12> cross;
    // This pixel type takes alpha first, hence w before x, y and z.
    cross.fill({c.w, c.x, c.y, c.z});
    // The 12 pixels form a cross 4 wide and 3 high, so each cube face is a single texel.
    const gl::texture cube =
        gl::create_cubemap_texture(render::surface_over(cross.data(), {0, 0, 3, 2}, 4), true);
    const gl_prog::cube_face_transform specular_cubemap(gl_prog::glsl::programs::specular_cubemap,
                                                        GL_TEXTURE_CUBE_MAP, 0x4c);
    // Averaging a constant environment returns the constant whatever the lobe's width, so one
    // expected value serves all roughnesses and both sources.
    for (const float roughness : {0.0f, 0.3f, 1.0f}) {
        auto setup = [&](const gl::program& p) {
            gl::set_uniform(p, "u_roughness", roughness);
            gl::set_uniform(p, "u_samples", 64);
        };
        for (const vec4& v : draw_face(specular, GL_TEXTURE_2D, latlong.get(), setup))
            EXPECT_TRUE(gl_test::near(v, {c.x, c.y, c.z, 1.0f}, 1e-4f)) << "picture, roughness " << roughness;
        for (const vec4& v : draw_face(specular_cubemap, GL_TEXTURE_CUBE_MAP, cube.get(), setup))
            EXPECT_TRUE(gl_test::near(v, {c.x, c.y, c.z, 1.0f}, 1e-4f))
                << "cube map, roughness " << roughness;
    }
}

TEST_F(ImageBasedLighting, RoughnessChoosesBetweenReflectionAndTheSpecularChain) {
    auto constant_cube = [](float value) {
        std::array<render::rgba<float>, 12> cross;
        cross.fill({1.0f, value, value, value});
        return gl::create_cubemap_texture(render::surface_over(cross.data(), {0, 0, 3, 2}, 4), true);
    };
    // The two cubes have different values so that the result tells which was read: 0.2 is the
    // reflection, 0.6 the chain, and 0.4 an equal blend.
    const gl::texture reflection = constant_cube(0.2f);
    const gl::texture specular = constant_cube(0.6f);
    const gl::sampler trilinear = gl::sampler::create(gl::sampler_linear_mipmap_linear);
    // specular_levels 5: roughness 0 reads the reflection, 0.1 half of each, 0.2 and above only
    // the chain.
    const auto out = gl_test::probe(
        R"(#version 330 core
// @import core::math
// @import pbr::pbr
const float roughness[4] = float[4](0.0, 0.1, 0.2, 0.9);
out vec4 f_color;
void main() {
    f_color = vec4(ibl_sample_specular(ibl, vec3(0.3, 0.2, 1.0), roughness[int(gl_FragCoord.x)]), 1.0);
}
)",
        4, 1, [&](const gl::program& p) {
            gl_test::separate_sampler_units(p);
            gl::bind_texture_unit(p, "ibl.reflection", GL_TEXTURE0, GL_TEXTURE_CUBE_MAP, reflection.get(),
                                  trilinear);
            gl::bind_texture_unit(p, "ibl.specular", GL_TEXTURE1, GL_TEXTURE_CUBE_MAP, specular.get(),
                                  trilinear);
            gl::set_uniform(p, "ibl.specular_levels", 5);
            // The reverse of the constant-light set-up: textures count fully and the constant
            // value not at all.
            gl::set_uniform(p, "ibl.mix_tex", 1.0f);
            gl::set_uniform(p, "ibl.mix_value", 0.0f);
            gl::set_uniform_matrix(p, "u_environment_matrix", render::matrix::identity(), false);
        });
    // The blend weight is roughness x 5, capped at 1: 0.1 gives 0.5 and so 0.4, while 0.2 already
    // reaches 1 and 0.9 stays there.
    const float expected[4] = {0.2f, 0.4f, 0.6f, 0.6f};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(gl_test::near(out[static_cast<std::size_t>(i)],
                                  {expected[i], expected[i], expected[i], 1.0f}, 1e-5f))
            << i;
}

} // namespace
