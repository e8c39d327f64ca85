#version 330 core
// @import pbr::depth_buffer

// Depth as a grey image in the host order A, R, G, B: 0 at the near, 1 at the far distance, not
// clamped. Pixels where nothing was drawn keep the target's clear.
uniform float u_near;
uniform float u_far;

in vec2 f_uv;
out vec4 f_color;

void main() {
    float z = depth_buffer_z_discard(f_uv);
    float c = (z - u_near) / (u_far - u_near);
    f_color = vec4(1.0, c, c, c);
}
