// Normal mapping without stored tangents: the tangent frame is rebuilt per pixel from the
// screen-space derivatives of the view-space position p and the texture coordinate uv (a cotangent
// frame). Where the texture coordinate does not change across the pixel (a mesh without texture
// coordinates) there is no tangent frame: its first two columns are zero.
mat3 nm_cotangent_frame(vec3 N, vec3 p, vec2 uv) {
    vec3 dp1 = dFdx(p);
    vec3 dp2 = dFdy(p);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);

    vec3 dp2perp = cross(dp2, N);
    vec3 dp1perp = cross(N, dp1);
    vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;

    float m = max(dot(T, T), dot(B, B));
    float invmax = m > 0.0 ? inversesqrt(m) : 0.0;
    return mat3(T * invmax, B * invmax, N);
}

// N turned by the tangent-space normal `bump`; a flat bump (0, 0, 1) returns N, and so does a
// pixel without a tangent frame.
vec3 nm_perturb_normal(vec3 N, vec3 p, vec2 uv, vec3 bump) {
    vec3 n = nm_cotangent_frame(N, p, uv) * normalize(bump);
    return dot(n, n) > 0.0 ? normalize(n) : N;
}
