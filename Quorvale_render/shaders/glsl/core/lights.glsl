// @import core::light_info
// @import core::shadow_mapping

// Incoming light at a view-space point, per light kind.
uniform vec4 light_ambient;

struct light_radiance_info {
    vec3 L;        // unit vector towards the light
    vec3 radiance; // incoming light colour
};

// Full strength within the falloff distance, inverse-square beyond it. A falloff distance of 0 or
// less counts as 1.
float light_attenuation(light_info ll, vec3 pos) {
    vec3 d = ll.position - pos;
    float falloff = ll.falloff_dist > 0.0 ? ll.falloff_dist : 1.0;
    return 1.0 / max(1.0, dot(d, d) / (falloff * falloff));
}

light_radiance_info light_radiance_point(light_info ll, vec3 pos) {
    light_radiance_info r;
    r.L = normalize(ll.position - pos);
    r.radiance = ll.color * light_attenuation(ll, pos);
    return r;
}

// The attenuation is measured from the light's position, as for the other kinds.
light_radiance_info light_radiance_parallel(light_info ll, vec3 pos) {
    light_radiance_info r;
    r.L = normalize(-ll.direction);
    r.radiance = ll.color * light_attenuation(ll, pos);
    return r;
}

// Hard edge at half the cone angle; the outer `exponent` percent of the cone fades smoothly; inside
// the inner cone the light still falls off with the cosine to the axis.
light_radiance_info light_radiance_spot(light_info ll, vec3 pos) {
    light_radiance_info r;
    r.L = normalize(ll.position - pos);
    float F = dot(-ll.direction, r.L);
    if (F < cos(ll.angle * 0.5)) {
        r.radiance = vec3(0.0);
        return r;
    }
    float inner = ll.angle * (1.0 - ll.exponent / 100.0);
    if (F < cos(inner * 0.5)) {
        float t = 1.0 - (2.0 * acos(clamp(F, -1.0, 1.0)) - inner) / (ll.angle - inner);
        F *= smoothstep(0.0, 1.0, t);
    }
    r.radiance = ll.color * light_attenuation(ll, pos) * F;
    return r;
}

light_radiance_info light_radiance(int i, float accept_shadow, float rotate, vec3 pos, vec3 normal) {
    light_info ll = get_light(i);
    light_radiance_info r;
    if (ll.type == POINT_LIGHT) {
        r = light_radiance_point(ll, pos);
    } else if (ll.type == SPOT_LIGHT) {
        r = light_radiance_spot(ll, pos);
    } else if (ll.type == SPOT_LIGHT_SHADOW) {
        r = light_radiance_spot(ll, pos);
        if (r.radiance != vec3(0.0))
            r.radiance *= shadow_test(i, ll, rotate, accept_shadow, pos, normal);
    } else if (ll.type == PARALLEL_LIGHT_SHADOW) {
        r = light_radiance_parallel(ll, pos);
        r.radiance *= shadow_test(i, ll, rotate, accept_shadow, pos, normal);
    } else {
        r = light_radiance_parallel(ll, pos);
    }
    return r;
}
