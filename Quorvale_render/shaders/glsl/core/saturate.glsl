float saturate(float x) {
    return clamp(x, 0.0, 1.0);
}
vec2 saturate(vec2 x) {
    return clamp(x, 0.0, 1.0);
}
vec3 saturate(vec3 x) {
    return clamp(x, 0.0, 1.0);
}
vec4 saturate(vec4 x) {
    return clamp(x, 0.0, 1.0);
}
