#version 330 core
// @import core::sampling
// @import core::math
// @import core::random
// @import pbr::gbuf_in
// @import pbr::depth_buffer

// Bokeh-style depth of field: each pixel averages the image over three rings of samples whose
// radius grows with its thin-lens blur amount, brightening highlights inside the blur.
uniform sampler2D u_tex;
uniform float focalDepth;
uniform float focalLength;
uniform float fstop;
uniform float far_clip; // cancels out of the blur ratio

int samples = 8;      // samples on the first ring; ring i has i x samples
int rings = 3;
float maxblur = 2.0;  // radius of ring 1 at full blur, pixels
float threshold = 0.9;
float gain = 1.0;
float bias = 0.3;     // weights the inner rings down
float namount = 0.00001;

out vec4 f_color;

// The circle-of-confusion ratio |N f (d - s) / (d (s - f))|, clamped to 1. Dividing d, f and s by
// the far distance would cancel, so it is left out; where the denominator is 0 (focal depth equal
// to the focal length, or depth 0) there is no blur.
float calc_blur_v2(float z) {
    float denominator = z * (focalDepth - focalLength);
    if (denominator == 0.0)
        return 0.0;
    float radius = abs(fstop * focalLength * (z - focalDepth) / denominator);
    return clamp(radius, 0.0, 1.0);
}

float noise_component(float t) {
    return clamp(fract(sin(t) * 43758.5453), 0.0, 1.0) * 2.0 - 1.0;
}

vec2 rand(vec2 q) {
    return vec2(noise_component(dot(q, vec2(12.9898, 78.233))), noise_component(dot(q, vec2(25.9796, 156.466))));
}

// A sample, amplified in proportion to how far its luminance exceeds the threshold and to the
// pixel's blur; alpha unchanged.
vec4 color(vec2 q, float blur) {
    vec4 t = texture(u_tex, q);
    float lum = dot(t.rgb, vec3(0.299, 0.587, 0.114));
    float k = max((lum - threshold) * gain, 0.0);
    return vec4(t.rgb * (1.0 + k * blur), t.a);
}

void main() {
    vec2 texel = vec2(dFdx(f_uv.x), dFdy(f_uv.y));
    float z = depth_buffer_z(f_uv);
    float blur = calc_blur_v2(z);

    // Step sizes of the rings, dithered.
    vec2 noise = rand(f_uv) * namount * blur;
    float w = texel.x * blur * maxblur + noise.x;
    float h = texel.y * blur * maxblur + noise.y;

    vec4 col = texture(u_tex, f_uv);
    float total = 1.0;
    for (int i = 1; i <= rings; ++i) {
        int n = i * samples;
        float angle_step = PI * 2.0 / float(n);
        for (int j = 0; j < n; ++j) {
            vec2 offset = vec2(cos(float(j) * angle_step) * float(i) * w, sin(float(j) * angle_step) * float(i) * h);
            float weight = mix(1.0, float(i) / float(rings), bias);
            col += color(f_uv + offset, blur) * weight;
            total += weight;
        }
    }
    f_color = col / total;
}
