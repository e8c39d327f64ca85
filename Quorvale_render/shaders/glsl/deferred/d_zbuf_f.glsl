#version 330 core
// @import pbr::depth_buffer

// The reciprocal view-space depth; where nothing was drawn, that of the far plane.
in vec2 f_uv;
out float f_z;

void main() {
    f_z = 1.0 / depth_buffer_z(f_uv);
}
