#version 330 core
// @import core::math_constants
// @import core::math
// @import core::sampling
// @import core::random
// @import core::latlon

// One face of the irradiance cube map: the cosine-weighted environment over the hemisphere around
// each direction, from the lat-long picture.
uniform sampler2D u_tex;
uniform int u_samples = 256;
uniform float u_factor = 1.0;

in vec3 f_pos;
in vec2 f_uv;
out vec4 f_color;

vec3 shade(sampler2D env, float shift, vec3 N) {
    mat3 TBN = look_at(N, major_axis_up(N));
    vec3 sum = vec3(0.0);
    FOREACH_HEMISPHERE_UNIFORM_SHIFT_SKIP(u_samples, 0, shift, s) {
        vec3 L = TBN * s;
        sum += texture(env, d_to_uv(L)).rgb * dot(L, N);
    }
    return u_factor * sum / float(u_samples) * PI;
}

void main() {
    vec3 N = normalize(f_pos);
    f_color = vec4(shade(u_tex, random(f_uv), N), 1.0);
}
