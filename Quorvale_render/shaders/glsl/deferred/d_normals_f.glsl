#version 330 core
// @import pbr::gbuf_in

// The view-space normal as a colour (red, green, blue from -1..1 to 0..1), alpha 1; empty
// G-buffer texels are discarded.
out vec4 f_color;

void main() {
    vec3 n = pbr_normal_discard();
    f_color = vec4(n * 0.5 + 0.5, 1.0);
}
