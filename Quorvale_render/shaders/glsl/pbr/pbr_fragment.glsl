// @import core::math
// @import core::transform
// @import core::lights
// @import core::alpha
// @import core::rgba
// @import core::luminance
// @import pbr::pbr
// @import pbr::gbuf_entry

uniform float u_light_intensity;
uniform float pbr_ibl_shading_factor; // how far image-based light follows the direct light

// Ambient, direct and image-based light times the occlusion ao; rotate turns the shadow sample
// pattern. Opaque, clamped to [0, 1].
vec4 pbr_fragment(gbuf_entry e, float rotate, float ao) {
    vec3 c_ambient = e.ambient * light_ambient.rgb * e.albedo;

    vec3 c_lights = vec3(0.0);
    for (int i = 0; i < n_lights; ++i)
        c_lights += pbr_shade_light(i, e.accept_shadow, rotate, u_light_intensity, e.pos, e.normal, e.diffuse,
                                    e.roughness, e.metallic);

    float lightness = clamp(luminance_tolmey(c_lights), 0.0, 1.0);
    float ibl_factor = (1.0 - pbr_ibl_shading_factor) + lightness * pbr_ibl_shading_factor;
    vec3 c_ibl = ibl_factor * pbr_shade_ibl(ibl, normalize(-e.pos), e.normal, e.diffuse, e.roughness, e.metallic);

    vec3 c = (c_ambient + c_lights + c_ibl) * ao;
    return vec4(clamp(c, 0.0, 1.0), 1.0);
}
