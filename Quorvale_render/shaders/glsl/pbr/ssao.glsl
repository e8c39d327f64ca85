// @import core::sampling
// @import core::math
// @import core::random
// @import pbr::depth_buffer

// Screen-space ambient occlusion over a cosine-weighted hemisphere of sample points around the
// normal, tested against the depth buffer.
uniform int ssao_kernel_size = 64;
uniform float ssao_radius = 0.5;
uniform float ssao_bias = 0.025;
uniform float ssao_exponent = 2.0;
uniform float ssao_factor = 1.0;

// Share of the hemisphere of view-space point p (unit normal n) that is hidden, 0 to 1; uv seeds
// the turn of the sample set.
float ssao_occlusion(vec3 p, vec3 n, vec2 uv) {
    mat3 TBN = look_at(n);
    float d = random(uv);
    float occlusion = 0.0;
    FOREACH_HEMISPHERE_GGX(ssao_kernel_size, d, 1.0, dx) {
        // A sample point between 0.1 and 1 radius away, weighted towards short distances.
        float f = random2(dx.xy);
        vec3 s = p + TBN * dx * ssao_radius * mix(0.1, 1.0, f * f);
        // Hidden when the surface drawn there lies at least the bias in front of it; occluders far
        // beyond the radius fade out.
        float z_s = depth_buffer_z(s);
        if (z_s <= s.z - ssao_bias)
            occlusion += dx.z * smoothstep(0.0, 1.0, ssao_radius / abs(p.z - z_s));
    }
    return occlusion / float(ssao_kernel_size);
}
