#version 330 core
// @import pbr::materials

in vec2 f_uv;
in float f_cast_shadow;

void main() {
    if (f_cast_shadow < 0.5 || component_test_discard(material_k_albedo, f_uv))
        discard;
}
