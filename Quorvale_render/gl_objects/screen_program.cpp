/*
 * Draws textured quads into textures. Constructing a program record compiles its shaders, asks for
 * the locations of v_pos and v_uv, records them in a vertex array and uploads four vertices. A
 * pass then makes that program and vertex array current, attaches the destination through a
 * framebuffer object, binds the source and its sampler, sets uniforms and draws a strip. The
 * program has to be current before uniforms are written, and the framebuffer object has to stay in
 * scope until the draw call. The cube variant repeats the draw for six faces, changing only the
 * attachment and per-face uniforms.
 */
#include "Quorvale_render/gl_objects/screen_program.h"

#include <cmath>

#include "Quorvale_render/shaders/catalogue.h"

namespace gl_prog {

using namespace gl33core;

// The pointers are recorded in the bound vertex array and refer to whatever buffer is bound to
// GL_ARRAY_BUFFER at that moment, so both must be bound before this runs.
void setup_attributes(const attribute_binding* bindings, int n, GLsizei stride, bool instanced) {
    for (int b = 0; b < n; ++b) {
        const attribute_binding& a = bindings[b];
        if (a.attr == -1)
            continue;
        // A matrix spans several locations: with attr 5, offset 16 and element_size 16, step i = 2
        // sets location 7 at byte 16 + 2 * 16 = 48.
        for (GLint i = 0; i < a.count; ++i) {
            const GLuint location = static_cast<GLuint>(a.attr + i);
            const void* pointer =
                reinterpret_cast<const void*>(static_cast<std::intptr_t>(a.offset + i * a.element_size));
            glEnableVertexAttribArray(location);
            gl::check("glEnableVertexAttribArray(attr + i)");
            // GL_INT data takes the integer call, so the shader must declare an int or ivec input
            // and `normalized` has no effect. Every other format, other integer types included,
            // reaches the shader as floats.
            if (a.format == GL_INT) {
                glVertexAttribIPointer(location, a.size, GL_INT, stride, pointer);
                gl::check("glVertexAttribIPointer( attr + i, size, format, sizeof(S), static_cast<void*>( "
                          "static_cast<char*>(nullptr) + offset + i*element_size ) )");
            } else {
                glVertexAttribPointer(location, a.size, a.format, a.normalized ? GL_TRUE : GL_FALSE, stride,
                                      pointer);
                gl::check("glVertexAttribPointer( attr + i, size, format, normalized, sizeof(S), "
                          "static_cast<void*>( "
                          "static_cast<char*>(nullptr) + offset + i*element_size ) )");
            }
            if (instanced) {
                glVertexAttribDivisor(location, 1);
                gl::check("glVertexAttribDivisor(attr + i, 1)");
            }
        }
    }
}

// glBufferData replaces the whole store, so a second upload discards the first. The buffer stays
// bound to GL_ARRAY_BUFFER afterwards.
void upload(const gl::buffer& buf, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buf.get());
    gl::check("glBindBuffer(target, _buf)");
    if (bytes == 0)
        glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    else
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    gl::check("glBufferData(target, size, pdata, GL_STATIC_DRAW)");
}

// The vertex array is initialised before the buffer because the members are declared in that
// order. The count stays 0, so nothing can be drawn until upload has run.
vertex_array_buffer::vertex_array_buffer(const attribute_binding* bindings, int n, GLsizei stride)
    : vao(gl::vertex_array::create()), buf(gl::buffer::create()), count(0) {
    setup_attributes(bindings, n, stride, false);
}

// Three floats take 12 bytes and two take 8, which together fill the 20-byte screen_vertex used as
// the stride. A location of -1 passes through here and is skipped by setup_attributes.
std::array<attribute_binding, 2> screen_layout(GLint v_pos, GLint v_uv) {
    return {{{v_pos, 3, GL_FLOAT, false, 0, 1, 12}, {v_uv, 2, GL_FLOAT, false, 12, 1, 8}}};
}

// The order matters for a strip: vertices 0, 1, 2 form one triangle and 1, 2, 3 the other, sharing
// the diagonal from (1, -1) to (-1, 1).
std::vector<screen_vertex> full_screen_quad(float z) {
    return {{-1.0f, -1.0f, z, 0.0f, 0.0f},
            {1.0f, -1.0f, z, 1.0f, 0.0f},
            {-1.0f, 1.0f, z, 0.0f, 1.0f},
            {1.0f, 1.0f, z, 1.0f, 1.0f}};
}

screen_program::screen_program(const char* vertex, const char* geometry, const char* fragment)
    : program(vertex, geometry, fragment) {
    // glGetAttribLocation returns -1 for an input the linker dropped, for example v_uv in a shader
    // that doesn't read it.
    const auto layout = screen_layout(glGetAttribLocation(program.get(), "v_pos"),
                                      glGetAttribLocation(program.get(), "v_uv"));
    vab = vertex_array_buffer(layout.data(), static_cast<int>(layout.size()), sizeof(screen_vertex));
    vertices = full_screen_quad(0.0f);
    vab.upload(vertices);
}

void screen_program::bind() const {
    program.use();
    glBindVertexArray(vab.vao.get());
    gl::check("glBindVertexArray(_vao)");
}

// The vertices come from the vertex array bound at the time, and vab supplies only the count, so
// bind must come first.
void screen_program::draw_quad() const {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vab.count);
    gl::check("gl::glDrawArrays(mode, 0, n_vertices)");
}

pixel_transform::pixel_transform(const char* fragment, int sampler_flags)
    : program(glsl::programs::screenspace_v, nullptr, fragment), target(GL_TEXTURE_2D),
      sampler(gl::sampler::create(sampler_flags)) {}

// The mipmap sampler serves a first pass that reads a non-zero level; the linear one serves level
// 0 and the scratch texture.
blur_program::blur_program(int sampler_flags)
    : program(glsl::programs::screenspace_v, nullptr, glsl::programs::blur_13),
      sampler_mipmap(gl::sampler::create(sampler_flags | gl::sampler_linear_mipmap_nearest)),
      sampler_linear(gl::sampler::create(sampler_flags | gl::sampler_linear)) {}

namespace {

// The y flip matches cube-map storage, where the first row of a side face lies towards +y: with
// the identity matrix, corner (-1, -1, 1) gives f_pos (-1, 1, 1). The flip comes after u_mat, so
// it also affects which way the rotated faces point.
const char* const cube_face_v = R"glsl(#version 330 core
in vec3 v_pos;
in vec2 v_uv;
uniform mat4 u_mat = mat4(1.0);
out vec3 f_pos;
out vec2 f_uv;

vec3 transform(mat4 m, vec3 p) {
    vec4 x = m * vec4(p, 1.0);
    return x.xyz / x.w;
}

void main() {
    gl_Position = vec4(v_pos, 1.0);
    f_pos = transform(u_mat, v_pos) * vec3(1.0, -1.0, 1.0);
    f_uv = v_uv;
}
)glsl";

} // namespace

// vertex_source must stay declared before program, because members are initialised in declaration
// order and program reads it.
cube_face_program::cube_face_program(const char* fragment)
    : vertex_source(cube_face_v), program(vertex_source, nullptr, fragment) {
    const auto layout = screen_layout(glGetAttribLocation(program.get(), "v_pos"),
                                      glGetAttribLocation(program.get(), "v_uv"));
    vab = vertex_array_buffer(layout.data(), static_cast<int>(layout.size()), sizeof(screen_vertex));
    sampler = gl::sampler::create(gl::sampler_linear_mipmap_linear);
    // Depth 1 puts the quad on the +Z side of the cube from -1 to 1, so that rotating its
    // positions gives points on the other sides.
    vertices = full_screen_quad(1.0f);
    vab.upload(vertices);
}

void cube_face_program::bind() const {
    program.use();
    glBindVertexArray(vab.vao.get());
    gl::check("glBindVertexArray(_vao)");
}

cube_face_transform::cube_face_transform(const char* fragment, GLenum source_target, int sampler_flags)
    : target(source_target), program(fragment), sampler(gl::sampler::create(sampler_flags)) {}

void blur_program::pass(const render::rectangle& rect, GLuint source, GLuint target, GLenum unit) const {
    // This local keeps the framebuffer alive until the draw below; as a temporary it would be
    // destroyed before anything was drawn.
    const gl::framebuffer fbo = gl::bind_render_target(rect, target, GL_TEXTURE_2D, 0);
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_2D, source);
    // A sampler uniform takes an index, not the enum: GL_TEXTURE3 becomes 3. A location of -1 is
    // ignored by glUniform1i.
    glUniform1i(gl::uniform_location(program.program, "u_tex", false),
                static_cast<GLint>(static_cast<unsigned>(unit) - static_cast<unsigned>(GL_TEXTURE0)));
    gl::check("glUniform1i(attr, i)");
    program.draw_quad();
}

// The two-dimensional blur is split into two one-dimensional passes. The scratch texture must
// differ from both source and target, since it is written by the first pass and read by the
// second, and sampling a texture level while drawing into it is undefined.
void blur_program::blur(const render::rectangle& rect, GLuint source, GLuint scratch, GLuint target,
                        GLenum unit, int source_level) const {
    const GLuint unit_index = static_cast<unsigned>(unit) - static_cast<unsigned>(GL_TEXTURE0);
    program.bind();
    if (const GLint l = gl::uniform_location(program.program, "u_blur_direction", false); l >= 0) {
        glUniform2f(l, 1.0f, 0.0f);
        gl::check("glUniform2f(attr, v.x, v.y)");
    }
    // A plain linear filter reads only the base level, so a non-zero level needs the sampler with
    // a mipmap filter as well as u_lod.
    gl::set_uniform(program.program, "u_lod", static_cast<GLint>(source_level));
    (source_level != 0 ? sampler_mipmap : sampler_linear).bind(unit_index);
    pass(rect, source, scratch, unit);
    if (const GLint l = gl::uniform_location(program.program, "u_blur_direction", false); l >= 0) {
        glUniform2f(l, 0.0f, 1.0f);
        gl::check("glUniform2f(attr, v.x, v.y)");
    }
    // The first pass wrote level 0 of scratch, so the level goes back to 0 whatever source_level
    // was.
    gl::set_uniform(program.program, "u_lod", static_cast<GLint>(0));
    sampler_linear.bind(unit_index);
    pass(rect, scratch, target, unit);
}

namespace {

// R = c I + (1 - c) a a^T + s [a]x in single precision, about the unit axis a.
render::matrix axis_rotation(float x, float y, float z, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // The identity supplies the fourth row and column; only the upper 3 x 3 part is overwritten.
    render::matrix r = render::matrix::identity();
    r.m[0][0] = t * x * x + c;
    r.m[0][1] = t * x * y - s * z;
    r.m[0][2] = t * x * z + s * y;
    r.m[1][0] = t * x * y + s * z;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z - s * x;
    r.m[2][0] = t * x * z - s * y;
    r.m[2][1] = t * y * z + s * x;
    r.m[2][2] = t * z * z + c;
    return r;
}

} // namespace

// The table is built on the first call and shared afterwards. The index must be 0 to 5 and isn't
// checked. Face 2 turns +Z by 90 degrees about x to (0, -1, 0), which the y flip in the vertex
// stage makes +Y; changing the signs here or the flip alone would swap faces 2 and 3.
const render::matrix& cube_face_matrix(int face) {
    constexpr float half_pi = 3.14159265358979f / 2.0f;
    constexpr float pi = 3.14159265358979f;
    static const render::matrix faces[6] = {axis_rotation(0, 1, 0, half_pi), axis_rotation(0, 1, 0, -half_pi),
                                            axis_rotation(1, 0, 0, half_pi), axis_rotation(1, 0, 0, -half_pi),
                                            render::matrix::identity(),      axis_rotation(0, 1, 0, pi)};
    return faces[face];
}

// The caller must have called bind, as cube_face_transform::apply does. Only the width goes to
// u_cube_size, so the faces are taken to be square.
void cube_face_program::draw_faces(const render::rectangle& rect, GLuint target, int level) const {
    gl::set_uniform(program, "u_cube_size", static_cast<GLint>(rect.width()));
    const GLint face_direction = gl::uniform_location(program, "u_face_direction", false);
    for (int i = 0; i < 6; ++i) {
        const GLenum face = static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + i);
        // Each iteration attaches one face and releases its framebuffer at the end of the loop
        // body, after the draw.
        const gl::framebuffer fbo = gl::bind_render_target(rect, target, face, level);
        gl::set_uniform(program, "u_cube_face", static_cast<GLint>(i));
        const render::matrix& m = cube_face_matrix(i);
        gl::set_uniform_matrix(program, "u_mat", m, false);
        if (face_direction >= 0) {
            const render::vec3 d = render::transform_point(m, {0.0f, 0.0f, 1.0f});
            glUniform3f(face_direction, d.x, d.y, d.z);
            gl::check("glUniform3f(attr, v.x, v.y, v.z)");
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vab.count);
        gl::check("gl::glDrawArrays(mode, 0, n_vertices)");
    }
}

// The source, sampler and u_tex are set once because they hold for all six draws. The member
// `target` is the source's texture target, while target_cube is the destination.
void cube_face_transform::apply(const render::rectangle& rect, GLuint target_cube, GLuint source, GLenum unit,
                                int level) const {
    program.bind();
    gl::active_texture(unit);
    gl::bind_texture(target, source);
    const GLint unit_index =
        static_cast<GLint>(static_cast<unsigned>(unit) - static_cast<unsigned>(GL_TEXTURE0));
    glUniform1i(gl::uniform_location(program.program, "u_tex", false), unit_index);
    gl::check("glUniform1i(attr, i)");
    sampler.bind(static_cast<GLuint>(unit_index));
    program.draw_faces(rect, target_cube, level);
}

void run_pixel_transform(const pixel_transform& transform, const render::rectangle& rect, GLuint source,
                         GLuint target, GLenum unit, GLint level, float scale_factor) {
    // This comes first because glUniform calls write to the program in use.
    transform.program.bind();
    const gl::framebuffer fbo = gl::bind_render_target(rect, target, GL_TEXTURE_2D, level);
    gl::bind_texture_unit(transform.program.program, "u_tex", unit, transform.target, source,
                          transform.sampler);
    gl::set_uniform(transform.program.program, "u_scale_factor", scale_factor);
    transform.program.draw_quad();
}

} // namespace gl_prog
