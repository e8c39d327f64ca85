#include "Quorvale_render/gl_objects/screen_program.h"

#include "Quorvale_render/shaders/catalogue.h"

namespace gl_prog {

using namespace gl33core;

void setup_attributes(const attribute_binding* bindings, int n, GLsizei stride, bool instanced) {
    for (int b = 0; b < n; ++b) {
        const attribute_binding& a = bindings[b];
        if (a.attr == -1)
            continue;
        for (GLint i = 0; i < a.count; ++i) {
            const GLuint location = static_cast<GLuint>(a.attr + i);
            const void* pointer = reinterpret_cast<const void*>(static_cast<std::intptr_t>(a.offset + i * a.element_size));
            glEnableVertexAttribArray(location);
            gl::check("glEnableVertexAttribArray(attr + i)");
            if (a.format == GL_INT) {
                glVertexAttribIPointer(location, a.size, GL_INT, stride, pointer);
                gl::check("glVertexAttribIPointer( attr + i, size, format, sizeof(S), static_cast<void*>( "
                          "static_cast<char*>(nullptr) + offset + i*element_size ) )");
            } else {
                glVertexAttribPointer(location, a.size, a.format, a.normalized ? GL_TRUE : GL_FALSE, stride, pointer);
                gl::check("glVertexAttribPointer( attr + i, size, format, normalized, sizeof(S), static_cast<void*>( "
                          "static_cast<char*>(nullptr) + offset + i*element_size ) )");
            }
            if (instanced) {
                glVertexAttribDivisor(location, 1);
                gl::check("glVertexAttribDivisor(attr + i, 1)");
            }
        }
    }
}

void upload(const gl::buffer& buf, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buf.get());
    gl::check("glBindBuffer(target, _buf)");
    if (bytes == 0)
        glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    else
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    gl::check("glBufferData(target, size, pdata, GL_STATIC_DRAW)");
}

vertex_array_buffer::vertex_array_buffer(const attribute_binding* bindings, int n, GLsizei stride)
    : vao(gl::vertex_array::create()), buf(gl::buffer::create()), count(0) {
    setup_attributes(bindings, n, stride, false);
}

std::array<attribute_binding, 2> screen_layout(GLint v_pos, GLint v_uv) {
    return {{{v_pos, 3, GL_FLOAT, false, 0, 1, 12}, {v_uv, 2, GL_FLOAT, false, 12, 1, 8}}};
}

std::vector<screen_vertex> full_screen_quad(float z) {
    return {{-1.0f, -1.0f, z, 0.0f, 0.0f}, {1.0f, -1.0f, z, 1.0f, 0.0f}, {-1.0f, 1.0f, z, 0.0f, 1.0f}, {1.0f, 1.0f, z, 1.0f, 1.0f}};
}

screen_program::screen_program(const char* vertex, const char* geometry, const char* fragment)
    : program(vertex, geometry, fragment) {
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

void screen_program::draw_quad() const {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vab.count);
    gl::check("gl::glDrawArrays(mode, 0, n_vertices)");
}

pixel_transform::pixel_transform(const char* fragment, int sampler_flags)
    : program(glsl::programs::screenspace_v, nullptr, fragment), target(GL_TEXTURE_2D),
      sampler(gl::sampler::create(sampler_flags)) {}

blur_program::blur_program(int sampler_flags)
    : program(glsl::programs::screenspace_v, nullptr, glsl::programs::blur_13),
      sampler_mipmap(gl::sampler::create(sampler_flags | gl::sampler_linear_mipmap_nearest)),
      sampler_linear(gl::sampler::create(sampler_flags | gl::sampler_linear)) {}

namespace {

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

cube_face_program::cube_face_program(const char* fragment)
    : vertex_source(cube_face_v), program(vertex_source, nullptr, fragment) {
    const auto layout = screen_layout(glGetAttribLocation(program.get(), "v_pos"),
                                      glGetAttribLocation(program.get(), "v_uv"));
    vab = vertex_array_buffer(layout.data(), static_cast<int>(layout.size()), sizeof(screen_vertex));
    sampler = gl::sampler::create(gl::sampler_linear_mipmap_linear);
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

void run_pixel_transform(const pixel_transform& transform, const render::rectangle& rect, GLuint source,
                         GLuint target, GLenum unit, GLint level, float scale_factor) {
    transform.program.bind();
    const gl::framebuffer fbo = gl::bind_render_target(rect, target, GL_TEXTURE_2D, level);
    gl::bind_texture_unit(transform.program.program, "u_tex", unit, transform.target, source, transform.sampler);
    gl::set_uniform(transform.program.program, "u_scale_factor", scale_factor);
    transform.program.draw_quad();
}

} // namespace gl_prog
