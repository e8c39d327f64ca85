#version 330 core
// @import core::math
// @import core::sampling

// The split-sum BRDF table over (N.V, roughness): x the scale on F0, y the bias.
uniform int u_samples = 1024;

in vec2 f_uv;
out vec2 f_color;

float IBL_GeometrySchlickGGX(float x, float roughness) {
    float k = roughness * roughness / 2.0;
    return x / (x * (1.0 - k) + k);
}

float IBL_GeometrySmith(vec3 N, vec3 V, vec3 L, float roughness) {
    return IBL_GeometrySchlickGGX(posdot(N, V), roughness) * IBL_GeometrySchlickGGX(posdot(N, L), roughness);
}

vec2 IntegrateBRDF(float NdotV, float roughness) {
    vec3 N = vec3(0.0, 0.0, 1.0);
    vec3 V = vec3(sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
    vec2 sum = vec2(0.0);
    FOREACH_HEMISPHERE_GGX(u_samples, 0.0, roughness, s) {
        vec3 H = s;
        vec3 L = 2.0 * dot(V, H) * H - V;
        float NdotL = posdot(L, N);
        float NdotH = posdot(H, N);
        float VdotH = posdot(V, H);
        if (NdotL > 0.0) {
            float G = IBL_GeometrySmith(N, V, L, roughness);
            float G_vis = G * VdotH / (NdotH * NdotV);
            float Fc = pow(1.0 - VdotH, 5.0);
            sum += vec2(1.0 - Fc, Fc) * G_vis;
        }
    }
    // Every sample counts in the divisor, also those below the horizon.
    return sum / float(u_samples);
}

void main() {
    f_color = IntegrateBRDF(f_uv.x, f_uv.y);
}
