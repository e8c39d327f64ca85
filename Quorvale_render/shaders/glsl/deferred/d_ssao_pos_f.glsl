#version 330 core
// @import pbr::ssao
// @import pbr::gbuf_in

// Occlusion of the G-buffer texel, 1 meaning unoccluded. Texels no surface wrote are unoccluded.
// The sample set turns with the coordinate in the whole frame, so tiles continue one pattern.
in vec2 f_ss_uv;
out float f_ao;

void main() {
    vec3 p = pbr_pos();
    vec3 n = pbr_normal();
    if (length(n) < 1e-4) {
        f_ao = 1.0;
        return;
    }
    f_ao = clamp(pow(1.0 - ssao_factor * ssao_occlusion(p, n, f_ss_uv), ssao_exponent), 0.0, 1.0);
}
