// The four G-buffer outputs of the geometry pass (view space). The normal target is cleared to
// zero: a normal shorter than 1e-4 marks an empty texel.
layout(location = 0) out vec4 d_pos_accept_shadows;                 // position, accept-shadow factor
layout(location = 1) out vec3 d_normal;                             // unit normal after normal mapping
layout(location = 2) out vec3 d_albedo;                             // not premultiplied
layout(location = 3) out vec4 d_ambient_diffuse_roughness_metallic; // roughness, metallic in [0.001, 0.999]
