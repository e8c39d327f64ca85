// The change of the texture coordinate per pixel along x and y.
vec2 pixel_size(vec2 uv) {
    return vec2(dFdx(uv.x), dFdy(uv.y));
}
