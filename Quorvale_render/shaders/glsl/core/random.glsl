// @import core::math_constants

// Pseudo-random values in [0, 1) that vary from pixel to pixel.
float random(vec2 co) {
    float t = dot(co, vec2(12.9898, 78.233));
    return fract(sin(mod(t, 3.14)) * 43758.5453);
}
float random2(vec2 co) {
    float t = dot(co, vec2(72.4562, 16.9898));
    return fract(sin(mod(t, 3.14)) * 44189.3631);
}
