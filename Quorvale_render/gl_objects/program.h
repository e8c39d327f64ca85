#pragma once

#include <string>
#include <string_view>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/types/matrix.h"

// Shaders and programs built from GLSL text, with numbered listings in their failure reports, and
// the uniform helpers of the passes.

namespace gl {

struct shader_kind {
    static void destroy(GLuint name) noexcept;
};
struct program_kind {
    static void destroy(GLuint name) noexcept;
};

// One compiled shader stage. Throws gl::exception with shader_failure_text when compilation fails.
class shader : public object<shader_kind> {
public:
    shader() = default;
    shader(GLenum type, std::string_view source);
};

// A linked program made from up to three stages (a null source is absent), made current on success.
// Throws gl::exception ("Shader compilation failed." or "Program link failed." reports, or a failed
// call) and deletes what it made.
class program : public object<program_kind> {
public:
    program() = default;
    program(const char* vertex, const char* geometry, const char* fragment);

    // glUseProgram(_p), checked.
    void use() const;
};

// "Shader compilation failed.", the source listed line by line ("<n>\t: <line>", numbered from 1)
// and the info log, each followed by a newline.
std::string shader_failure_text(std::string_view source, std::string_view info_log);
// "Program link failed." and the info log, each followed by a newline.
std::string link_failure_text(std::string_view info_log);

// The uniform's location; -1 when the program has none, which throws "Could not bind attribute
// <name>" when `required`.
GLint uniform_location(const program& p, const char* name, bool required);

// Uploads `m` (row by row) so that the shader sees the same matrix; nothing when the program has no
// such uniform and it is not required.
void set_uniform_matrix(const program& p, const char* name, const render::matrix& m, bool required);
// Uploads the matrix at `location` through a transposed copy (nothing for a negative location).
void set_uniform_matrix(GLint location, const render::matrix& m);

// Scalars set only when the program has the uniform.
void set_uniform(const program& p, const char* name, GLint value);
void set_uniform(const program& p, const char* name, GLfloat value);

// Binds `tex` on `unit` of `target`, sets the sampler uniform `name` to the unit index (a missing
// uniform is a silent no-op) and binds `samp` on the unit.
void bind_texture_unit(const program& p, const char* name, GLenum unit, GLenum target, GLuint tex,
                       const sampler& samp);

} // namespace gl
