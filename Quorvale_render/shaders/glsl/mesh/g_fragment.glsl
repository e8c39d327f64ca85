#version 330 core
// @import mesh::g_fragment_base
// @import pbr::gbuf_out

void main() {
    gbuf_out_entry e = gbuf_from_vertex_shader();
    if (e.should_discard)
        discard;
    d_pos_accept_shadows = vec4(e.pos, e.accept_shadow);
    d_normal = e.normal;
    d_albedo = e.albedo;
    d_ambient_diffuse_roughness_metallic = vec4(e.ambient, e.diffuse, e.roughness, e.metallic);
}
