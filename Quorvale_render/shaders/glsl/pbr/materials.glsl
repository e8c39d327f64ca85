// @import core::components

// The material of the batch being drawn, set member by member by the mesh programs.
uniform component4 material_k_albedo;
uniform float material_k_ambient;
uniform float material_k_diffuse;
uniform component1 material_k_roughness;
uniform component1 material_k_metallic;
uniform normal_map_component material_bump;

struct material_info {
    bool should_discard;
    vec4 k_albedo; // premultiplied
    float k_ambient;
    float k_diffuse;
    float k_roughness;
    float k_metallic;
    vec3 bump;
};

// The material at uv; z is the external colour that the albedo mixes in.
material_info material_sample(vec2 uv, vec4 z) {
    material_info m;
    m.should_discard = component_test_discard(material_k_albedo, uv);
    m.k_albedo = component_sample(material_k_albedo, uv, z);
    m.k_ambient = material_k_ambient;
    m.k_diffuse = material_k_diffuse;
    m.k_roughness = component_sample(material_k_roughness, uv);
    m.k_metallic = component_sample(material_k_metallic, uv);
    m.bump = component_sample(material_bump, uv);
    return m;
}
