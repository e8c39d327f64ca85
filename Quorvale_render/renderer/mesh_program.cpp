/*
 * Prepares the mesh shaders for drawing: it builds a program together with a vertex array laid out
 * for it, and turns a material record into bound textures, samplers and uniforms. When a batch is
 * set up, bind_material of a concrete class passes a material image to bind_texture, which asks
 * texture_lookup for the GL texture, and then writes the matching uniforms through the small
 * helpers. Uniform writes go to whichever program is in use, so that must be this object's own.
 * texture_lookup has to be set before a material with an image is bound, since calling an empty
 * std::function throws.
 */
#include "Quorvale_render/renderer/mesh_program.h"

#include <array>
#include <cstdio>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/surface.h"

namespace gypsum {

using namespace gl33core;

namespace {

// Bytes of one mesh vertex (position, normal, texture coordinate) and of one instance record.
constexpr GLsizei vertex_stride = 32;
constexpr GLsizei instance_stride = sizeof(particle_info);

// The attributes are unnormalised 32-bit floats, so the last entry is the attribute's size in
// bytes: 3 components give 12, 4 give 16.
gl_prog::attribute_binding float_binding(GLint location, GLint components, std::int64_t offset) {
    return {location, components, GL_FLOAT, false, offset, 1, components * 4};
}

// The vertex array with its two buffers and the mesh and instance layouts. On failure the instance
// buffer, the vertex buffer and the vertex array go in this order (reverse declaration order).
mesh_arrays make_arrays(const gl::program& program) {
    // glGetAttribLocation gives -1 for an attribute the linked program does not use. That can
    // happen because programs with different vertex shaders share this function, and the -1 is
    // passed on in the binding.
    auto location = [&](const char* name) { return glGetAttribLocation(program.get(), name); };
    const GLint v_pos = location("v_pos");
    const GLint v_normal = location("v_normal");
    const GLint v_uv = location("v_uv");
    const GLint p_accept_shadow = location("p_accept_shadow");
    const GLint p_cast_shadow = location("p_cast_shadow");
    const GLint p_pos = location("p_pos");
    const GLint p_size = location("p_size");
    const GLint p_rot = location("p_rot");
    const GLint p_color = location("p_color");

    mesh_arrays a;
    a.vao = gl::vertex_array::create();
    a.vertices = gl::buffer::create();
    a.instances = gl::buffer::create();

    // An attribute pointer records the buffer bound to GL_ARRAY_BUFFER when it is set, so each
    // buffer is bound just before its own layout. With the instance buffer bound here, the mesh
    // attributes would read instance records.
    glBindBuffer(GL_ARRAY_BUFFER, a.vertices.get());
    gl::check("glBindBuffer(target, _buf)");
    // Position takes bytes 0 to 11, normal 12 to 23 and texture coordinate 24 to 31, which fills
    // the 32-byte stride exactly.
    const std::array<gl_prog::attribute_binding, 3> per_vertex = {
        float_binding(v_pos, 3, 0), float_binding(v_normal, 3, 12), float_binding(v_uv, 2, 24)};
    gl_prog::setup_attributes(per_vertex.data(), static_cast<int>(per_vertex.size()), vertex_stride, false);

    glBindBuffer(GL_ARRAY_BUFFER, a.instances.get());
    gl::check("glBindBuffer(target, _buf)");
    // Offsets and stride come from the struct itself, so a moved field is followed here, but a
    // changed component count has to be edited by hand.
    const std::array<gl_prog::attribute_binding, 6> per_instance = {
        float_binding(p_accept_shadow, 1, offsetof(particle_info, accept_shadow)),
        float_binding(p_cast_shadow, 1, offsetof(particle_info, cast_shadow)),
        float_binding(p_pos, 3, offsetof(particle_info, pos)),
        float_binding(p_size, 1, offsetof(particle_info, size)),
        float_binding(p_rot, 4, offsetof(particle_info, rot)),
        float_binding(p_color, 4, offsetof(particle_info, color))};
    gl_prog::setup_attributes(per_instance.data(), static_cast<int>(per_instance.size()), instance_stride,
                              true);
    return a;
}

// The colour is stored alpha first, so the numbers mean A 1, R 0.5, G 0.5, B 1. In the usual
// normal-map encoding, 2c - 1, that is the vector (0, 0, 1), which leaves the surface normal
// unchanged.
gl::texture make_flat_normal() {
    render::rgba<float> pixel{1.0f, 0.5f, 0.5f, 1.0f};
    return gl::create_texture(render::surface_over(&pixel, {0, 0, 0, 0}, 1), true);
}

// "<uniform>.<member>", at most 255 characters.
struct member_name {
    char text[256];
    member_name(const char* uniform, const char* member) {
        std::snprintf(text, sizeof text, "%s.%s", uniform, member);
    }
};

GLint member_location(const gl::program& p, const char* uniform, const char* member) {
    // The temporary lives until the end of the full expression, so its text is valid during the
    // lookup. A pointer kept beyond this statement would dangle.
    return gl::uniform_location(p, member_name(uniform, member).text, false);
}

void set_float(GLint location, float f) {
    // A negative location means the linked program has no such active uniform, which is expected
    // because programs with different shaders share these helpers.
    if (location < 0)
        return;
    glUniform1f(location, f);
    gl::check("glUniform1f(attr, f)");
}

void set_member(const gl::program& p, const char* uniform, const char* member, float f) {
    set_float(member_location(p, uniform, member), f);
}

// The ".tex" member is set whatever its location: a missing uniform makes the call a no-op.
void set_unit(const gl::program& p, const char* uniform, int unit) {
    // A sampler uniform takes the plain unit index: 1 here pairs with GL_TEXTURE1 in the
    // bind_texture call.
    glUniform1i(member_location(p, uniform, "tex"), unit);
    gl::check("glUniform1i(attr, i)");
}

void set_colour_component(const gl::program& p, const char* uniform,
                          const material_component<render::rgba<float>>& c, int unit) {
    if (const GLint location = member_location(p, uniform, "value"); location >= 0) {
        // Channels are passed by name because the struct stores alpha first; handing its memory to
        // GL as a vec4 would put alpha into red.
        glUniform4f(location, c.value.red, c.value.green, c.value.blue, c.value.alpha);
        gl::check("glUniform4f(attr, c.r, c.g, c.b, c.a)");
    }
    set_member(p, uniform, "mix_value", c.mix_value);
    set_member(p, uniform, "mix_tex", c.mix_tex);
    set_member(p, uniform, "mix_external", c.mix_external);
    set_unit(p, uniform, unit);
}

void set_scalar_component(const gl::program& p, const char* uniform, const material_component<float>& c,
                          int unit) {
    set_member(p, uniform, "value", c.value);
    set_member(p, uniform, "mix_value", c.mix_value);
    set_member(p, uniform, "mix_tex", c.mix_tex);
    set_member(p, uniform, "mix_external", c.mix_external);
    set_unit(p, uniform, unit);
}

void set_plain_float(const gl::program& p, const char* name, float f) {
    // Ambient and diffuse are bare floats and not members of a uniform struct, so the name is
    // looked up without a ".member" part.
    set_float(glGetUniformLocation(p.get(), name), f);
}

// The albedo image on unit 0 and its component, shared by every mesh program.
void bind_albedo(base_mesh_program& m, const pbr_material_info& material, instance_id instance) {
    m.bind_texture(material.k_albedo.tex, GL_TEXTURE0, instance);
    set_colour_component(m.program, "material_k_albedo", material.k_albedo, 0);
}

} // namespace

// Members are initialised in declaration order, where program precedes arrays; make_arrays reads
// attribute locations from the program, so that order must stay. Front face and culled face are
// context state, so they apply to later draws of other programs too.
base_mesh_program::base_mesh_program(const char* vertex, const char* geometry, const char* fragment)
    : program(vertex, geometry, fragment), arrays(make_arrays(program)),
      sampler(gl::sampler::create(gl::sampler_linear_mipmap_linear)), flat_normal(make_flat_normal()) {
    glFrontFace(GL_CCW);
    gl::check("gl::glFrontFace(gl::GL_CCW)");
    glCullFace(GL_BACK);
    gl::check("gl::glCullFace(gl::GL_BACK)");
}

void base_mesh_program::bind_texture(const texture_source& source, GLenum unit, instance_id instance) {
    if (!source.has_texture()) {
        gl::active_texture(unit);
        // Binding 0 removes what an earlier material left on the unit, so this batch cannot sample
        // the previous one's image.
        glBindTexture(GL_TEXTURE_2D, 0);
        gl::check("glBindTexture(textarget, 0)");
        return;
    }
    // The lookup may create and upload the texture on the unit, so it comes first.
    const std::shared_ptr<gl::texture> t = texture_lookup(source, instance, unit);
    // The unit is selected again so that the bind does not depend on which unit the lookup left
    // active.
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_2D, texture_name(t));
}

void mesh_program::bind_material(const pbr_material_info& m, instance_id instance,
                                 const std::vector<particle_info>&) {
    // Colour, factors, roughness and metallic.
    bind_albedo(*this, m, instance);
    set_plain_float(program, "material_k_ambient", m.k_ambient);
    set_plain_float(program, "material_k_diffuse", m.k_diffuse);
    bind_texture(m.k_roughness.tex, GL_TEXTURE1, instance);
    set_scalar_component(program, "material_k_roughness", m.k_roughness, 1);
    bind_texture(m.k_metallic.tex, GL_TEXTURE2, instance);
    set_scalar_component(program, "material_k_metallic", m.k_metallic, 2);

    // The bump map, or the flat normal map when there is none or its intensity is not positive.
    float intensity = 1.0f;
    // A bump image with intensity 0 takes the else branch: the flat map is bound, the shader gets
    // intensity 1.0 and the image is not looked up.
    if (m.bump.tex.has_texture() && m.bump.intensity > 0.0f) {
        bind_texture(m.bump.tex, GL_TEXTURE3, instance);
        intensity = m.bump.intensity;
    } else {
        gl::active_texture(GL_TEXTURE3);
        gl::bind_texture(GL_TEXTURE_2D, flat_normal.get());
    }
    set_unit(program, "material_bump", 3);
    set_member(program, "material_bump", "intensity", intensity);

    // Opacity (the forward program's only).
    set_member(program, "material_opacity", "value", m.opacity.value);
    set_member(program, "material_opacity", "mix_external", m.opacity.mix_external);

    // A bound sampler object overrides the filter and wrap settings of the texture on its unit.
    // The range covers units 0 to 3 used above, so a further image needs a higher limit.
    for (GLuint n = 0; n < 4; ++n)
        sampler.bind(n);
}

void mesh_program_depth::bind_material(const pbr_material_info& m, instance_id instance,
                                       const std::vector<particle_info>&) {
    // Units 1 to 3 are not touched and keep whatever was bound there before.
    bind_albedo(*this, m, instance);
    sampler.bind(0);
}

void mesh_program_shadow_map::bind_material(const pbr_material_info& m, instance_id instance,
                                            const std::vector<particle_info>&) {
    bind_albedo(*this, m, instance);
    sampler.bind(0);
}

} // namespace gypsum
