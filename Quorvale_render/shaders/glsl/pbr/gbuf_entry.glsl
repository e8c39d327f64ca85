// What the geometry pass produces for one fragment, and what a reading pass reconstructs from one
// G-buffer texel.
struct gbuf_out_entry {
    bool should_discard;
    vec3 pos;
    vec3 normal;
    vec3 albedo;
    float ambient;
    float diffuse;
    float roughness;
    float metallic;
    float accept_shadow;
};

// The shading input.
struct gbuf_entry {
    vec3 pos;
    vec3 normal;
    float ambient;
    vec3 albedo;
    vec3 diffuse;
    float roughness;
    float metallic;
    float accept_shadow;
};

// diffuse = albedo times the diffuse factor.
gbuf_entry gbuf_get_entry(gbuf_out_entry e) {
    gbuf_entry g;
    g.pos = e.pos;
    g.normal = e.normal;
    g.ambient = e.ambient;
    g.albedo = e.albedo;
    g.diffuse = e.albedo * e.diffuse;
    g.roughness = e.roughness;
    g.metallic = e.metallic;
    g.accept_shadow = e.accept_shadow;
    return g;
}
