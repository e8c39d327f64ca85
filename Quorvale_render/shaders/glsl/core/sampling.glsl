// @import core::math_constants

// Hammersley point sets and their mappings onto the hemisphere around +z and the unit disc. Each
// mapping takes an azimuth shift d, a fraction of a turn.

// The 32 bits of i in reverse order (bit 0 becomes bit 31).
uint hammersley_invert(uint bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    return bits;
}

// The base-2 radical inverse of i: its reversed bits divided by 2^32.
float hammersley_van_der_corput(uint i) {
    return float(hammersley_invert(i)) * 2.3283064365386963e-10;
}

// Point i of a set of n: (i / n, radical inverse of i).
vec2 hammersley_2d(uint i, uint n) {
    return vec2(float(i) / float(n), hammersley_van_der_corput(i));
}

vec3 hemisphere_direction(float phi, float cos_theta) {
    float sin_theta = sqrt(max(1.0 - cos_theta * cos_theta, 0.0));
    return vec3(cos(phi) * sin_theta, sin(phi) * sin_theta, cos_theta);
}

// Uniform over the hemisphere around +z.
vec3 hemisphere_sample_uniform(vec2 uv, float d) {
    return hemisphere_direction((uv.y + d) * 2.0 * PI, 1.0 - uv.x);
}

// A half vector distributed by the GGX normal distribution of the roughness around +z.
vec3 hemisphere_sample_ggx(vec2 uv, float d, float roughness) {
    float alpha = roughness * roughness;
    float cos_theta = sqrt((1.0 - uv.x) / (1.0 + (alpha * alpha - 1.0) * uv.x));
    return hemisphere_direction((uv.y + d) * 2.0 * PI, cos_theta);
}

// Uniform over the unit disc.
vec2 disc_sample_uniform(vec2 uv, float d) {
    float phi = (uv.y + d) * 2.0 * PI;
    float r = sqrt(uv.x);
    return vec2(r * cos(phi), r * sin(phi));
}

vec3 hammersley_hemisphere_uniform(uint i, uint n, float d) {
    return hemisphere_sample_uniform(hammersley_2d(i, n), d);
}
vec3 hammersley_hemisphere_ggx(uint i, uint n, float d, float roughness) {
    return hemisphere_sample_ggx(hammersley_2d(i, n), d, roughness);
}
vec2 hammersley_disc_uniform(uint i, uint n, float d) {
    return disc_sample_uniform(hammersley_2d(i, n), d);
}

// Loops over the n points of a set; the statement that follows sees the point as s and its index
// as s_i. Points of the hemisphere forms are vec3, of the disc form vec2. A break in the body ends
// only the current point.
// Indices skip .. skip + n - 1 of a set of n + skip points (skip 0 includes the pole).
#define FOREACH_HEMISPHERE_UNIFORM_SHIFT_SKIP(n, skip, d, s) for (uint s##_i = uint(skip); s##_i < uint(skip) + uint(n); ++s##_i) for (bool s##_once = true; s##_once; s##_once = false) for (vec3 s = hammersley_hemisphere_uniform(s##_i, uint(n) + uint(skip), (d)); s##_once; s##_once = false)
// Indices 1 .. n of a set of n + 1 points.
#define FOREACH_HEMISPHERE_GGX(n, d, roughness, s) for (uint s##_i = 1u; s##_i <= uint(n); ++s##_i) for (bool s##_once = true; s##_once; s##_once = false) for (vec3 s = hammersley_hemisphere_ggx(s##_i, uint(n) + 1u, (d), (roughness)); s##_once; s##_once = false)
// Indices 1 .. n of a set of n points: the last lies on the rim.
#define FOREACH_DISC_UNIFORM(n, d, s) for (uint s##_i = 1u; s##_i <= uint(n); ++s##_i) for (bool s##_once = true; s##_once; s##_once = false) for (vec2 s = hammersley_disc_uniform(s##_i, uint(n), (d)); s##_once; s##_once = false)
