// A box filter of n x n samples spread evenly over the footprint of one output pixel.
vec4 downsample(sampler2D tex, int n, vec2 uv) {
    vec2 p = vec2(dFdx(uv.x), dFdy(uv.y));
    vec2 s = p / float(n);
    vec2 start = uv - s * float(n - 1) * 0.5;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            sum += texture(tex, start + s * vec2(i, j));
    return sum / float(n * n);
}
