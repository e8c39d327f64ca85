#version 330
// @import mesh::g_vertex_base

out vec3 f_pos;
out vec3 f_normal;
out vec2 f_uv;
out vec3 f_color;
out float f_opacity;
out float f_accept_shadow;

void main() {
    g_vertex_info v = get_vertex_info();
    gl_Position = projection_matrix * v.view_pos;
    f_pos = v.view_pos.xyz / v.view_pos.w;
    f_normal = v.normal;
    f_uv = v.uv;
    f_color = v.color.rgb;
    f_opacity = v.color.a;
    f_accept_shadow = v.accept_shadow;
}
