// @import pbr::gbuf_entry

// Reading the G-buffer at the pixel's texture coordinate f_uv (from the full-screen vertex stage).
uniform sampler2D d_pos_accept_shadows;
uniform sampler2D d_normal;
uniform sampler2D d_albedo;
uniform sampler2D d_ambient_diffuse_roughness_metallic;
uniform sampler2D d_ao;

in vec2 f_uv;

vec3 pbr_pos(vec2 uv) {
    return texture(d_pos_accept_shadows, uv).xyz;
}
vec3 pbr_pos() {
    return pbr_pos(f_uv);
}
vec3 pbr_normal(vec2 uv) {
    return texture(d_normal, uv).xyz;
}
vec3 pbr_normal() {
    return pbr_normal(f_uv);
}
// The normal; a texel never written (normal shorter than 1e-4) discards the fragment.
vec3 pbr_normal_discard() {
    vec3 n = pbr_normal();
    if (length(n) < 1e-4)
        discard;
    return n;
}
vec3 pbr_albedo() {
    return texture(d_albedo, f_uv).rgb;
}
float pbr_ambient() {
    return texture(d_ambient_diffuse_roughness_metallic, f_uv).x;
}
float pbr_diffuse() {
    return texture(d_ambient_diffuse_roughness_metallic, f_uv).y;
}
float pbr_roughness() {
    return texture(d_ambient_diffuse_roughness_metallic, f_uv).z;
}
float pbr_metallic() {
    return texture(d_ambient_diffuse_roughness_metallic, f_uv).w;
}
float pbr_accept_shadow() {
    return texture(d_pos_accept_shadows, f_uv).w;
}
float pbr_ao() {
    return texture(d_ao, f_uv).x;
}

gbuf_out_entry gbuf_get_entry() {
    gbuf_out_entry e;
    e.should_discard = false;
    e.pos = pbr_pos();
    e.normal = pbr_normal_discard();
    e.albedo = pbr_albedo();
    e.ambient = pbr_ambient();
    e.diffuse = pbr_diffuse();
    e.roughness = pbr_roughness();
    e.metallic = pbr_metallic();
    e.accept_shadow = pbr_accept_shadow();
    return e;
}
