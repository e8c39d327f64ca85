#version 330 core
// @import core::saturate
// @import pbr::depth_buffer
// @import pbr::gbuf_in

// A 13-tap Gaussian along one direction that does not mix across edges: taps whose normal or depth
// differ much from the centre's count less or not at all.
uniform sampler2D u_tex;
uniform vec2 u_blur_direction = vec2(1.0, 0.0);
uniform float blur_gaussian_weights_7[7] = float[7](0.199675627498, 0.176213122789, 0.121109390075,
                                                     0.0648251851385, 0.0270231576029, 0.00877313479159,
                                                     0.00221819585465);

const int blur_size = 7;
const float blur_normal_factor = 1.2;
const float blur_depth_factor = 0.9;

out float f_color;

void main() {
    vec2 tap_step = u_blur_direction * vec2(dFdx(f_uv.x), dFdy(f_uv.y));
    vec3 n = pbr_normal();
    float z = depth_buffer_z(f_uv);
    float sum = 0.0;
    float weight = 0.0;
    for (int i = -(blur_size - 1); i <= blur_size - 1; ++i) {
        vec2 s_uv = f_uv + tap_step * float(i);
        float z_i = depth_buffer_z(s_uv);
        vec3 n_i = pbr_normal(s_uv);
        float v = texture(u_tex, s_uv).x;
        float w = blur_gaussian_weights_7[abs(i)] * (1.0 - saturate(blur_normal_factor * length(n - n_i))) *
                  (1.0 - saturate(blur_depth_factor * 3.0 * abs(z - z_i)));
        sum += w * v;
        weight += w;
    }
    f_color = sum / weight;
}
