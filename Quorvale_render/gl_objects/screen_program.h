#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/program.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/rectangle.h"

// Vertex layouts, vertex buffers and the program records of the screen-space passes: a program
// drawn over a full-screen quad, and the pixel transform (such a program with a source texture
// target and a sampler).

namespace gl_prog {

// One vertex attribute of a layout.
struct attribute_binding {
    gl::GLint attr = -1;                      // location; -1 when the program does not use it
    gl::GLint size = 0;                       // components per location, 1 to 4
    gl::GLenum format = gl::GLenum::GL_FLOAT; // component type
    bool normalized = false;
    std::int64_t offset = 0;    // byte offset inside one vertex
    gl::GLint count = 1;        // consecutive locations (4 for a matrix)
    gl::GLint element_size = 0; // bytes one location covers
};

// Enables and points the attributes of `bindings` into the bound array buffer; a binding whose
// location is -1 is skipped. With `instanced`, each advances once per instance.
void setup_attributes(const attribute_binding* bindings, int n, gl::GLsizei stride, bool instanced);

// Stores `bytes` from `data` in the buffer (bound to GL_ARRAY_BUFFER) for static drawing; an empty
// list gets a 4-byte store without data.
void upload(const gl::buffer& buf, const void* data, std::size_t bytes);

// A vertex array with its vertex buffer and the number of vertices uploaded.
struct vertex_array_buffer {
    gl::vertex_array vao;
    gl::buffer buf;
    gl::GLsizei count = 0;

    vertex_array_buffer() = default;
    // Creates and binds both, then sets up the layout (not instanced) for records of `stride` bytes.
    vertex_array_buffer(const attribute_binding* bindings, int n, gl::GLsizei stride);

    // Uploads the records; count = number of records.
    template <class S> void upload(const std::vector<S>& records) {
        gl_prog::upload(buf, records.data(), records.size() * sizeof(S));
        count = static_cast<gl::GLsizei>(records.size());
    }
};

// Screen vertex: position x, y, z and texture coordinate u, v.
struct screen_vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(screen_vertex) == 20);

// The screen layout: v_pos (3 floats at 0) and v_uv (2 floats at 12).
std::array<attribute_binding, 2> screen_layout(gl::GLint v_pos, gl::GLint v_uv);

// The full-screen quad as a triangle strip: (-1, -1), (1, -1), (-1, 1), (1, 1) at depth z, with
// texture coordinates from (0, 0) to (1, 1).
std::vector<screen_vertex> full_screen_quad(float z);

// A program drawn over the full-screen quad.
struct screen_program {
    gl::program program;
    vertex_array_buffer vab;
    std::vector<screen_vertex> vertices;

    screen_program() = default;
    // Builds the program (a null source is absent), its screen layout and the uploaded quad at z = 0.
    screen_program(const char* vertex, const char* geometry, const char* fragment);

    // glUseProgram and glBindVertexArray.
    void bind() const;
    // glDrawArrays(GL_TRIANGLE_STRIP) over the quad.
    void draw_quad() const;
};

// A screen program with the target of its source texture and its sampler.
struct pixel_transform {
    screen_program program;
    gl::GLenum target = gl::GLenum::GL_TEXTURE_2D;
    gl::sampler sampler;

    pixel_transform() = default;
    // A screen program from programs::screenspace_v and `fragment`, source target GL_TEXTURE_2D,
    // and a sampler made from `sampler_flags`.
    pixel_transform(const char* fragment, int sampler_flags);
};

// The 13-tap blur along one direction (programs::blur_13) with its two samplers: the first with
// the caller's flags plus 0x100 (linear with nearest mipmap), the second plus 0x40 (linear).
struct blur_program {
    screen_program program;
    gl::sampler sampler_mipmap;
    gl::sampler sampler_linear;

    blur_program() = default;
    explicit blur_program(int sampler_flags);

    // One pass: `source` (on GL_TEXTURE_2D, bound on `unit`, uniform u_tex) drawn over `rect` into
    // `target`, with the program in use and its uniforms set. The framebuffer is deleted on return.
    void pass(const render::rectangle& rect, gl::GLuint source, gl::GLuint target, gl::GLenum unit) const;
    // Horizontal then vertical pass of level `source_level` of `source` through `scratch` into
    // `target` (both of `rect`).
    void blur(const render::rectangle& rect, gl::GLuint source, gl::GLuint scratch, gl::GLuint target,
              gl::GLenum unit, int source_level) const;
};

// A program that draws one cube-map face at a time: its own vertex stage passes the quad at depth 1
// through and hands the fragments f_pos = transform(u_mat, v_pos) with y negated (u_mat picks the
// face) and f_uv.
struct cube_face_program {
    const char* vertex_source = nullptr;
    gl::program program;
    vertex_array_buffer vab;
    gl::sampler sampler; // flags 0x20
    std::vector<screen_vertex> vertices;

    cube_face_program() = default;
    explicit cube_face_program(const char* fragment);

    // glUseProgram and glBindVertexArray.
    void bind() const;

    // Draws the quad into `level` of each of the six faces of the cube map `target` (face size
    // `rect`), with u_mat the face's matrix, u_cube_size and u_cube_face where the program has them.
    void draw_faces(const render::rectangle& rect, gl::GLuint target, int level) const;
};

// The rotation of cube face i (GL_TEXTURE_CUBE_MAP_POSITIVE_X + i) from the +Z face, in single
// precision.
const render::matrix& cube_face_matrix(int face);

// A cube-face program with the target of its source texture (GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP)
// and the sampler the cube passes bind.
struct cube_face_transform {
    gl::GLenum target = gl::GLenum::GL_TEXTURE_2D;
    cube_face_program program;
    gl::sampler sampler;

    cube_face_transform() = default;
    cube_face_transform(const char* fragment, gl::GLenum source_target, int sampler_flags);

    // Draws `source` (on the transform's target, bound on `unit` with the transform's sampler,
    // uniform u_tex) into `level` of every face of the cube map `target`.
    void apply(const render::rectangle& rect, gl::GLuint target, gl::GLuint source, gl::GLenum unit,
               int level) const;
};

// Draws `source` (on the transform's target, bound on `unit`, uniform u_tex) through the transform
// into `level` of `target` over `rect`, with u_scale_factor = `scale_factor` when the program has
// it. Program and vertex array stay bound; the framebuffer is deleted on return.
void run_pixel_transform(const pixel_transform& transform, const render::rectangle& rect, gl::GLuint source,
                         gl::GLuint target, gl::GLenum unit, gl::GLint level, float scale_factor);

} // namespace gl_prog
