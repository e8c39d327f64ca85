// @import core::math_constants
// @import core::math
// @import core::sampling
// @import core::random
// @import core::latlon
// @import pbr::pbr

// The environment prefiltered with the GGX lobe of a roughness around N, view and reflection taken
// equal to the normal. The stage source defines SAMPLER_TYPE and SAMPLE(env, L) for its environment.
uniform int u_samples = 1024;
uniform float u_factor = 1.0;

vec3 shade(SAMPLER_TYPE env, float shift, vec3 N, float roughness) {
    vec3 V = N;
    mat3 TBN = look_at(N, major_axis_up(N));
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    FOREACH_HEMISPHERE_GGX(u_samples, shift, roughness, s) {
        vec3 H = TBN * s;
        vec3 L = 2.0 * dot(V, H) * H - V;
        float w = posdot(N, L);
        if (w > 0.0) {
            sum += SAMPLE(env, L).rgb * w;
            weight += w;
        }
    }
    return sum / weight * u_factor;
}
