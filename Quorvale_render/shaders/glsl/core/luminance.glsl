// The plain mean of the three channels.
float luminance_tolmey(vec3 c) {
    return (c.r + c.g + c.b) / 3.0;
}
