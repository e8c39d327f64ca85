// v rotated by the unit quaternion q, stored scalar first (q.x the scalar, q.yzw the vector part).
vec3 quaternion_rotate(vec4 q, vec3 v) {
    float s = q.x;
    vec3 u = q.yzw;
    vec3 t = 2.0 * cross(u, v);
    return v + s * t + cross(u, t);
}
