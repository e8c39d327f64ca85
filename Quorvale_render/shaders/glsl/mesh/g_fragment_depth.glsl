#version 330 core
// @import pbr::materials
// @import pbr::gbuf_in

void main() {
    if (component_test_discard(material_k_albedo, f_uv))
        discard;
}
