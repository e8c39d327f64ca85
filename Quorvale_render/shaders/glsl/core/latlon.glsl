// @import core::math_constants

// Longitude-latitude mapping: u = 0.5 at +z, growing towards +x; v = 0 straight up (+y), 0.5 at
// the horizon, 1 straight down.
vec2 ll_to_uv(vec2 ll) {
    return ll * vec2(PI_inv_2, PI_inv) + 0.5;
}
vec2 d_to_ll(vec3 d) {
    return vec2(atan(d.x, d.z), atan(-d.y, length(d.xz)));
}
vec2 d_to_uv(vec3 d) {
    return ll_to_uv(d_to_ll(d));
}
