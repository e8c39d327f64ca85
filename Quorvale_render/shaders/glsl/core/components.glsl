// @import core::alpha

// Material components: a constant, an image and the particle's own (external) value, each with its
// own weight. Images are taken as premultiplied; constant colours are premultiplied here.
struct component4 {
    vec4 value;
    float mix_value;
    sampler2D tex;
    float mix_tex;
    float mix_external;
};

struct component1 {
    float value;
    float mix_value;
    sampler2D tex;
    float mix_tex;
    float mix_external;
};

// A tangent-space normal map; a larger intensity flattens z and so strengthens the bump.
struct normal_map_component {
    sampler2D tex;
    float intensity;
};

vec4 component_sample(component4 c, vec2 uv, vec4 ext) {
    return c.mix_value * premultiply(c.value) + c.mix_tex * texture(c.tex, uv) + ext * c.mix_external;
}

float component_sample(component1 c, vec2 uv) {
    return c.mix_value * c.value + c.mix_tex * texture(c.tex, uv).x;
}

float component_sample(component1 c, vec2 uv, float ext) {
    return component_sample(c, uv) + ext * c.mix_external;
}

vec3 component_sample(normal_map_component c, vec2 uv) {
    vec3 t = texture(c.tex, uv).xyz;
    return normalize((2.0 * t - 1.0) * vec3(1.0, 1.0, 1.0 / c.intensity));
}

// Only the image's alpha decides: a material without an albedo image binds one whose alpha is at
// least 0.5.
bool component_test_discard(component4 c, vec2 uv) {
    return texture(c.tex, uv).a < 0.5;
}
