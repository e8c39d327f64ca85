#version 330 core
// @import core::alpha
// @import core::rgba

// The last step before read-back: straight colour in the host order A, R, G, B, clamped, divided
// by the read-back's scale factor.
uniform sampler2D u_tex;
uniform float u_scale_factor = 1.0;

in vec2 f_uv;
out vec4 f_color;

void main() {
    f_color = rgba(unpremultiply(texture(u_tex, f_uv))) / u_scale_factor;
}
