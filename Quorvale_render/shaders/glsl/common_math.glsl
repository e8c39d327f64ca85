// The rotation that carries the tangent-space z axis onto `forward`, `up` fixing the roll: the
// matrix with columns (side, up2, forward).
mat3 look_at(vec3 forward, vec3 up) {
    vec3 f = normalize(forward);
    vec3 side = normalize(cross(f, up));
    vec3 up2 = cross(side, f);
    return mat3(side, up2, f);
}
