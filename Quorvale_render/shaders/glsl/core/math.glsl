// @import common_math

// An axis never parallel to p: y where x dominates, z where y dominates, x otherwise (ties go to
// the earlier test).
vec3 major_axis_up(vec3 p) {
    vec3 n = abs(normalize(p));
    if (n.x >= n.y && n.x >= n.z)
        return vec3(0.0, 1.0, 0.0);
    if (n.y >= n.x && n.y >= n.z)
        return vec3(0.0, 0.0, 1.0);
    return vec3(1.0, 0.0, 0.0);
}

mat3 look_at(vec3 forward) {
    return look_at(forward, major_axis_up(forward));
}

float posdot(vec2 u, vec2 v) {
    return max(dot(u, v), 0.0);
}
float posdot(vec3 u, vec3 v) {
    return max(dot(u, v), 0.0);
}
float posdot(vec4 u, vec4 v) {
    return max(dot(u, v), 0.0);
}
