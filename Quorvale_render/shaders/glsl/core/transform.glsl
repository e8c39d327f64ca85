// A point through a matrix, divided by the resulting w.
vec3 transform(mat4 m, vec3 p) {
    vec4 x = m * vec4(p, 1.0);
    return x.xyz / x.w;
}

// A direction through a matrix (no translation).
vec3 transform_direction(mat4 m, vec3 p) {
    return (m * vec4(p, 0.0)).xyz;
}
