// @import core::transform
// @import core::quaternion

// Instanced mesh input: the mesh's vertices once per particle, each instance carrying the
// particle's position, size, rotation (unit quaternion, scalar first), colour and shadow flags.
layout(location = 0) in vec3 v_pos;
layout(location = 1) in vec2 v_uv;
layout(location = 2) in vec3 v_normal;
layout(location = 3) in vec3 p_pos;
layout(location = 4) in float p_size;
layout(location = 5) in vec4 p_rot;
layout(location = 6) in vec4 p_color;
layout(location = 7) in float p_accept_shadow;
layout(location = 8) in float p_cast_shadow;

uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform mat4 view_normal_matrix;

struct g_vertex_info {
    vec3 world_pos;
    vec4 view_pos;
    vec3 normal; // view space, not normalised
    vec2 uv;
    vec4 color;
    float accept_shadow;
    float cast_shadow;
};

// Rotation about the model origin, then uniform scale, then translation.
g_vertex_info get_vertex_info() {
    g_vertex_info v;
    v.world_pos = p_pos + p_size * quaternion_rotate(p_rot, v_pos);
    vec3 world_normal = quaternion_rotate(p_rot, v_normal);
    v.view_pos = view_matrix * vec4(v.world_pos, 1.0);
    v.normal = transform_direction(view_normal_matrix, world_normal);
    v.uv = v_uv;
    v.color = p_color;
    v.accept_shadow = p_accept_shadow;
    v.cast_shadow = p_cast_shadow;
    return v;
}
