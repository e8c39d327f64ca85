#version 330 core
// @import core::transform

// The full-screen quad of one tile (window) of a larger frame: f_uv relative to the target drawn,
// f_ss_uv relative to the whole frame, f_window_uv relative to the window.
uniform mat4 u_transform = mat4(1.0);
uniform mat4 u_transform_window = mat4(1.0);

in vec3 v_pos;
in vec2 v_uv;
out vec2 f_uv;
out vec2 f_ss_uv;
out vec2 f_window_uv;

// uv taken to -1..1, through the matrix, and back.
vec2 transform_uv(mat4 m, vec2 uv) {
    return transform(m, vec3(uv * 2.0 - 1.0, 1.0)).xy * 0.5 + 0.5;
}

void main() {
    gl_Position = u_transform * vec4(v_pos, 1.0);
    f_uv = v_uv;
    f_ss_uv = transform_uv(u_transform, v_uv);
    f_window_uv = transform_uv(u_transform_window, v_uv);
}
