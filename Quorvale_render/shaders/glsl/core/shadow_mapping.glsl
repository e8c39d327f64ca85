// @import core::random
// @import core::sampling
// @import core::transform
// @import core::saturate
// @import core::light_info

// Percentage-closer soft shadows against the shadow-map array (layer i for light i, plain depth
// values): a blocker search sets the penumbra width, then percentage-closer filtering over a disc of
// that width, both over the same rotated Hammersley disc set.
uniform sampler2DArray shadow_map;
uniform float shadow_radius;     // largest penumbra, light-space units
uniform float shadow_min_radius; // smallest filter radius, shadow-map texels
uniform int shadow_samples;

struct shadow_bias_info {
    mat4 M;  // view to map
    vec3 p;  // the surface point
    vec3 dp; // bias offset per unit of radius
};

shadow_bias_info shadow_bias_init(light_info ll, shadow_info ss, vec3 p, vec3 n) {
    vec3 l = (ll.type == SPOT_LIGHT_SHADOW || ll.type == SPOT_LIGHT) ? normalize(ll.position - p) : -ll.direction;
    float cos_a = saturate(dot(n, l));
    float sin_a = sqrt(saturate(1.0 - cos_a * cos_a));
    float tan_a = cos_a > 0.0 ? min(2.0, sin_a / cos_a) : 2.0;
    shadow_bias_info b;
    b.M = ss.view_to_map_matrix;
    b.p = p;
    b.dp = n * ss.normal_bias * sin_a + l * ss.slope_bias * tan_a;
    return b;
}

vec3 shadow_biased_map_position(shadow_bias_info b, float r) {
    return transform(b.M, b.p + b.dp * r);
}

// Light-space depth of a map depth.
float shadow_linear_depth(shadow_info ss, float d) {
    return transform(ss.map_to_light_matrix, vec3(0.0, 0.0, d)).z;
}

// Size in map coordinates of one light-space unit at light-space depth lz.
vec2 shadow_scale(shadow_info ss, float lz) {
    mat4 light_to_map = inverse(ss.map_to_light_matrix);
    return abs(transform(light_to_map, vec3(1.0, 1.0, lz)).xy - transform(light_to_map, vec3(0.0, 0.0, lz)).xy);
}

vec2 shadow_penumbra_size(shadow_info ss, float lz, float b, vec2 scale) {
    vec2 min_size = shadow_min_radius / vec2(textureSize(shadow_map, 0).xy);
    return max(min_size, min(shadow_radius, ss.size * (lz - b) / b) * scale);
}

float shadow_depth(shadow_info ss, vec2 uv) {
    return textureLod(shadow_map, vec3(uv, float(ss.layer)), 0.0).x;
}

// Mean light-space depth of the blockers in front of z over the disc; 0 when there is none.
float shadow_find_avg_blocker(shadow_info ss, vec3 z, vec2 penumbra, float rotation) {
    float sum = 0.0;
    int count = 0;
    FOREACH_DISC_UNIFORM(shadow_samples, rotation, s) {
        float d = shadow_depth(ss, z.xy + s * penumbra);
        if (d < z.z) {
            sum += shadow_linear_depth(ss, d);
            count++;
        }
    }
    return count == 0 ? 0.0 : sum / float(count);
}

// Share of the disc that is lit.
float shadow_pcf_filter(shadow_info ss, vec3 z, vec2 penumbra, float rotation) {
    float lit = 0.0;
    FOREACH_DISC_UNIFORM(shadow_samples, rotation, s) {
        lit += step(z.z, shadow_depth(ss, z.xy + s * penumbra));
    }
    return lit / float(shadow_samples);
}

// The light's visibility at p, in [1 - darkness x accept, 1].
float shadow_test(int layer, light_info ll, float rotation, float accept, vec3 p, vec3 n) {
    shadow_info ss = get_shadow(layer);
    shadow_bias_info bias = shadow_bias_init(ll, ss, p, n);

    // Light-space depth of the point and the map size of one light-space unit there.
    vec3 z = transform(ss.view_to_map_matrix, p);
    float lz = shadow_linear_depth(ss, z.z);
    vec2 scale = shadow_scale(ss, lz);

    // Blocker search over the widest region: blockers at the near plane.
    vec2 penumbra0 = shadow_penumbra_size(ss, lz, ss.near, scale);
    vec3 z0 = shadow_biased_map_position(bias, length(penumbra0));
    float blocker = shadow_find_avg_blocker(ss, z0, penumbra0, rotation);
    if (blocker == 0.0)
        return 1.0;

    // Filter over the penumbra of the blockers found.
    vec2 penumbra = shadow_penumbra_size(ss, lz, blocker, scale);
    vec3 z1 = shadow_biased_map_position(bias, 1.0 + length(penumbra));
    float f = shadow_pcf_filter(ss, z1, penumbra, rotation);
    return 1.0 - ss.shadow_darkness * accept * (1.0 - f);
}
