// Straight and premultiplied colour. Below an alpha of 1e-6 there is no colour to recover.
vec4 premultiply(vec3 rgb, float a) {
    return vec4(rgb * a, a);
}
vec4 premultiply(vec4 q) {
    return premultiply(q.rgb, q.a);
}
vec4 unpremultiply(vec4 q) {
    if (q.a < 1e-6)
        return vec4(0.0);
    return vec4(q.rgb / q.a, q.a);
}
vec4 unpremultiply(vec3 rgb, float a) {
    return unpremultiply(vec4(rgb, a));
}
