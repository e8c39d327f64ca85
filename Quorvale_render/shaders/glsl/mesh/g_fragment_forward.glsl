#version 330 core
// @import mesh::g_fragment_base
// @import pbr::pbr_fragment

struct opacity_component {
    float value;
    float mix_external;
};
uniform opacity_component material_opacity;

out vec4 frag_color;

// Lit and premultiplied by the opacity; where the albedo image is transparent the fragment stays
// (its depth is still written) with transparent black.
void main() {
    gbuf_out_entry e0 = gbuf_from_vertex_shader();
    gbuf_entry e1 = gbuf_get_entry(e0);
    if (e0.should_discard) {
        frag_color = vec4(0.0);
        return;
    }
    float o = material_opacity.value + material_opacity.mix_external * f_opacity;
    frag_color = pbr_fragment(e1, 0.0, 1.0) * o;
}
