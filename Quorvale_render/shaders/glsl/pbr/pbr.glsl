// @import core::math_constants
// @import core::lights

// Physically based shading: the GGX microfacet model of direct light and the split-sum image-based
// terms. Uses posdot and transform_direction from the modules pasted before it.
uniform float u_diffuse_factor = 1.0;
uniform float u_specular_factor = 1.0;

float DistributionGGX(vec3 N, vec3 H, float roughness) {
    float a = roughness * roughness;
    float a2 = a * a;
    float n = max(dot(N, H), 0.0);
    float d = n * n * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

float GeometrySchlickGGX(float x, float roughness) {
    float r = roughness + 1.0;
    float k = r * r / 8.0;
    return x / (x * (1.0 - k) + k);
}

float GeometrySmith(vec3 N, vec3 V, vec3 L, float roughness) {
    return GeometrySchlickGGX(max(dot(N, V), 0.0), roughness) * GeometrySchlickGGX(max(dot(N, L), 0.0), roughness);
}

vec3 fresnelSchlick(float cos_theta, vec3 F0) {
    return F0 + (1.0 - F0) * pow(1.0 - cos_theta, 5.0);
}

vec3 fresnelSchlickRoughness(float cos_theta, vec3 F0, float roughness) {
    return F0 + (max(vec3(1.0 - roughness), F0) - F0) * pow(1.0 - cos_theta, 5.0);
}

// Direct light from direction L: the diffuse term is not divided by pi, the specular term is
// multiplied by it.
vec3 pbr_base_shade(vec3 L, vec3 pos, vec3 N, vec3 diffuse, float roughness, float metallic) {
    // Nothing from behind the surface; this also keeps a light straight behind it (L = -V, no
    // half vector) from producing an undefined value.
    if (posdot(N, L) <= 0.0)
        return vec3(0.0);
    vec3 V = normalize(-pos);
    vec3 H = normalize(L + V);
    vec3 F0 = mix(vec3(0.04), diffuse, metallic);

    float D = DistributionGGX(N, H, roughness);
    float G = GeometrySmith(N, V, L, roughness);
    vec3 F = fresnelSchlick(posdot(V, H), F0);
    vec3 specular = D * G * F / (4.0 * posdot(N, V) * posdot(N, L) + 0.001);

    vec3 kD = (1.0 - metallic) * (1.0 - F);
    return (kD * diffuse * u_diffuse_factor + PI * specular * u_specular_factor) * posdot(N, L);
}

vec3 pbr_shade_light(int i, float accept_shadow, float rotate, float light_intensity, vec3 pos, vec3 N,
                     vec3 diffuse, float roughness, float metallic) {
    light_radiance_info r = light_radiance(i, accept_shadow, rotate, pos, N);
    return pbr_base_shade(r.L, pos, N, diffuse, roughness, metallic) * r.radiance * light_intensity;
}

// The environment: irradiance, reflection and prefiltered specular cube maps, the BRDF table, and a
// constant colour that stands in for or adds to them.
struct ibl_component {
    sampler2D brdf;
    samplerCube irradiance;
    samplerCube reflection;
    samplerCube specular;
    int specular_levels;
    float mix_tex;
    vec4 value;
    float mix_value;
};

uniform ibl_component ibl;
uniform mat4 u_environment_matrix; // view-space directions to environment directions
uniform float u_ibl_diffuse_factor = 1.0;
uniform float u_ibl_specular_factor = 1.0;

vec3 ibl_sample_diffuse(ibl_component env, vec3 N, vec3 albedo) {
    vec3 t = texture(env.irradiance, transform_direction(u_environment_matrix, N)).rgb;
    return (t * env.mix_tex + env.value.rgb * env.mix_value * PI / 4.0) * albedo;
}

// Level k of the specular chain serves roughness (k + 1) / levels; below 1 / levels the unfiltered
// reflection blends into level 0.
vec3 ibl_sample_specular(ibl_component env, vec3 R, float roughness) {
    float lod = roughness * float(env.specular_levels);
    vec3 d = transform_direction(u_environment_matrix, R);
    // Sampled outside the branch, where implicit derivatives are defined.
    vec3 reflection = texture(env.reflection, d).rgb;
    vec3 c;
    if (lod < 1.0)
        c = mix(reflection, textureLod(env.specular, d, 0.0).rgb, lod);
    else
        c = textureLod(env.specular, d, lod - 1.0).rgb;
    return c * env.mix_tex + env.value.rgb * env.mix_value * 0.5;
}

vec3 pbr_shade_ibl(ibl_component env, vec3 V, vec3 N, vec3 albedo, float roughness, float metallic) {
    vec3 R = reflect(-V, N);
    vec3 F0 = mix(vec3(0.04), albedo, metallic);
    vec3 F = fresnelSchlickRoughness(posdot(N, V), F0, roughness);
    vec3 kD = (1.0 - metallic) * (1.0 - F);

    vec3 diffuse = ibl_sample_diffuse(env, N, albedo);
    vec3 prefiltered = ibl_sample_specular(env, R, roughness);
    vec2 brdf = texture(env.brdf, vec2(posdot(N, V), roughness)).rg;
    vec3 specular = prefiltered * (F * brdf.x + brdf.y);
    return kD * diffuse * u_ibl_diffuse_factor + specular * u_ibl_specular_factor;
}
