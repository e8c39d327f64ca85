#version 330 core
// Full-screen quad pass-through: the position unchanged, f_uv from (0, 0) at the lower left to
// (1, 1) at the upper right.
in vec3 v_pos;
in vec2 v_uv;
out vec2 f_uv;

void main() {
    f_uv = v_uv;
    gl_Position = vec4(v_pos, 1.0);
}
