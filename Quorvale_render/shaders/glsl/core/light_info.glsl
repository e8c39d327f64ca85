// The light list: n_lights records of 14 RGBA float texels each in the buffer texture `lights`
// (light i at texels 14 i to 14 i + 13). The kind is an unsigned integer stored as the bits of
// the first float.

const uint SPOT_LIGHT_SHADOW = 0u;
const uint SPOT_LIGHT = 1u;
const uint POINT_LIGHT = 2u;
const uint PARALLEL_LIGHT = 3u;
const uint PARALLEL_LIGHT_SHADOW = 4u;

uniform int n_lights;
uniform samplerBuffer lights;

struct light_info {
    uint type;
    vec3 color;
    vec3 position;
    vec3 direction;
    float angle;
    float exponent;
    float falloff_dist;
};

light_info get_light(int i) {
    int base = 14 * i;
    vec4 t0 = texelFetch(lights, base);
    vec4 t1 = texelFetch(lights, base + 1);
    vec4 t2 = texelFetch(lights, base + 2);
    vec4 t3 = texelFetch(lights, base + 3);
    light_info l;
    l.type = floatBitsToUint(t0.x);
    l.color = t0.yzw;
    l.position = t1.yzw;
    l.direction = t2.xyz;
    l.angle = t2.w;
    l.exponent = t3.x;
    l.falloff_dist = t3.y;
    return l;
}

// The light's index is also its layer in the shadow-map array.
struct shadow_info {
    int layer;
    float shadow_darkness;
    float near;
    float far;
    mat4 view_to_map_matrix;
    mat4 map_to_light_matrix;
    float size;
    float slope_bias;
    float normal_bias;
};

shadow_info get_shadow(int i) {
    int base = 14 * i;
    vec4 t3 = texelFetch(lights, base + 3);
    vec4 t4 = texelFetch(lights, base + 4);
    vec4 t13 = texelFetch(lights, base + 13);
    shadow_info s;
    s.layer = i;
    s.shadow_darkness = t3.z;
    s.near = t3.w;
    s.far = t4.x;
    s.view_to_map_matrix = mat4(texelFetch(lights, base + 5), texelFetch(lights, base + 6),
                                texelFetch(lights, base + 7), texelFetch(lights, base + 8));
    s.map_to_light_matrix = mat4(texelFetch(lights, base + 9), texelFetch(lights, base + 10),
                                 texelFetch(lights, base + 11), texelFetch(lights, base + 12));
    s.size = t13.x;
    s.slope_bias = t13.y;
    s.normal_bias = t13.z;
    return s;
}
