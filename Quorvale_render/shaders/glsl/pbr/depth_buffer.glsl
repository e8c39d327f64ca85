// @import core::transform

// The depth attachment of the geometry pass (window depth, 1.0 where nothing was drawn) read back as
// view-space depth, positive in front of the camera.
uniform sampler2D d_depth;
uniform mat4 projection_matrix;
uniform mat4 inverse_projection_matrix;

float depth_buffer_z(vec2 uv) {
    float d = texture(d_depth, uv).x;
    return transform(inverse_projection_matrix, vec3(0.0, 0.0, 2.0 * d - 1.0)).z;
}

// As depth_buffer_z; a pixel where nothing was drawn is discarded.
float depth_buffer_z_discard(vec2 uv) {
    float d = texture(d_depth, uv).x;
    if (d == 1.0)
        discard;
    return transform(inverse_projection_matrix, vec3(0.0, 0.0, 2.0 * d - 1.0)).z;
}

// The view-space depth of the surface stored at the pixel onto which the view-space point p
// projects.
float depth_buffer_z(vec3 p) {
    vec3 c = transform(projection_matrix, p);
    return depth_buffer_z(c.xy * 0.5 + 0.5);
}
