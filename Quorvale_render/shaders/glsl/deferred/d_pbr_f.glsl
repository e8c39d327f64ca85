#version 330 core
// @import pbr::pbr_fragment
// @import pbr::gbuf_in

out vec4 f_color;

// Shades one G-buffer texel; texels no surface wrote are discarded.
void main() {
    gbuf_out_entry e0 = gbuf_get_entry();
    gbuf_entry e1 = gbuf_get_entry(e0);
    f_color = pbr_fragment(e1, random(f_uv), pbr_ao());
}
