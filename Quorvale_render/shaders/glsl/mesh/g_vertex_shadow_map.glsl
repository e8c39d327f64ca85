#version 330
// @import mesh::g_vertex_base

out vec2 f_uv;
out float f_cast_shadow;

void main() {
    g_vertex_info v = get_vertex_info();
    gl_Position = projection_matrix * v.view_pos;
    f_uv = v.uv;
    f_cast_shadow = v.cast_shadow;
}
