#version 330 core
// @import core::pixel_size

// The 13-tap Gaussian along one direction, taken with 7 bilinear fetches (neighbouring taps merged
// into one fetch between them), reading level u_lod. Offsets are output pixels, so a blur of level
// L draws into a target of level L's size.
uniform sampler2D u_tex;
uniform vec2 u_blur_direction;
uniform int u_lod;

in vec2 f_uv;
out vec4 f_color;

vec4 read(vec2 uv) {
    return textureLod(u_tex, uv, float(u_lod));
}

vec4 symmetric(vec2 o) {
    return read(f_uv + o) + read(f_uv - o);
}

void main() {
    vec2 dir = u_blur_direction * pixel_size(f_uv);
    f_color = read(f_uv) * 0.1964825501511404 + symmetric(1.411764705882353 * dir) * 0.2969069646728344 +
              symmetric(3.2941176470588234 * dir) * 0.09447039785044732 +
              symmetric(5.176470588235294 * dir) * 0.010381362401148057;
}
