// A pixel in the host's channel order: x alpha, y red, z green, w blue, each clamped to [0, 1].
vec4 rgba(float r, float g, float b, float a) {
    return clamp(vec4(a, r, g, b), 0.0, 1.0);
}
vec4 rgba(vec4 c) {
    return rgba(c.r, c.g, c.b, c.a);
}
vec4 rgba(vec3 c, float a) {
    return rgba(c.r, c.g, c.b, a);
}
vec4 rgba(vec3 c) {
    return rgba(c.r, c.g, c.b, 1.0);
}
