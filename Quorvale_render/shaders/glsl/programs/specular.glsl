#version 330 core
#define SAMPLER_TYPE sampler2D
#define SAMPLE(env, L) texture(env, d_to_uv(L))
// @import pbr::gbuf_in
// @import pbr::ibl_specular_base

// One face of a prefiltered specular level: f_pos is the texel's direction, f_uv seeds the turn of
// the sample set.
uniform SAMPLER_TYPE u_tex;
uniform float u_roughness;

in vec3 f_pos;
out vec4 f_color;

void main() {
    vec3 N = normalize(f_pos);
    f_color = vec4(shade(u_tex, random(f_uv), N, u_roughness), 1.0);
}
