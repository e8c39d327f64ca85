// @import pbr::materials
// @import core::normal_mapping
// @import pbr::gbuf_entry

in vec3 f_pos;
in vec3 f_normal;
in vec2 f_uv;
in vec3 f_color;
in float f_opacity;
in float f_accept_shadow;

// The G-buffer record of this fragment: the material at f_uv with the particle colour (alpha 1)
// as the albedo's external value.
gbuf_out_entry gbuf_from_vertex_shader() {
    material_info m = material_sample(f_uv, vec4(f_color, 1.0));
    gbuf_out_entry e;
    e.should_discard = m.should_discard;
    e.pos = f_pos;
    e.normal = nm_perturb_normal(normalize(f_normal), f_pos, f_uv, m.bump);
    e.albedo = unpremultiply(m.k_albedo).rgb;
    e.ambient = m.k_ambient;
    e.diffuse = m.k_diffuse;
    e.roughness = clamp(m.k_roughness, 0.001, 0.999);
    e.metallic = clamp(m.k_metallic, 0.001, 0.999);
    e.accept_shadow = f_accept_shadow;
    return e;
}
