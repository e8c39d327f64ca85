#version 330 core
// @import core::downsampling

uniform sampler2D u_tex;
uniform int u_samples;
uniform float u_factor;

in vec2 f_uv;
in vec2 f_ss_uv;
in vec2 f_window_uv;
out vec4 f_color;

void main() {
    f_color = downsample(u_tex, u_samples, f_window_uv) * u_factor;
}
