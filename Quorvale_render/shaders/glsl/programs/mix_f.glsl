#version 330 core
// u_mix 1 gives the first source, 0 the second.
uniform float u_mix;
uniform sampler2D u_src1;
uniform sampler2D u_src2;

in vec2 f_uv;
out vec4 f_color;

void main() {
    f_color = mix(texture(u_src2, f_uv), texture(u_src1, f_uv), u_mix);
}
