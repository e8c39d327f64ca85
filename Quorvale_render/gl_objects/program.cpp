/*
 * Compiles and links shaders into program handles and sets their uniforms. The program constructor
 * compiles each given stage through a temporary shader, attaches it, links and makes the program
 * current; failures become exceptions carrying the driver's log. The uniform setters look a
 * location up in the program they are given but write to the program in use, so the two have to be
 * the same.
 */
#include "Quorvale_render/gl_objects/program.h"

#include <cstring>
#include <vector>

namespace gl {

void shader_kind::destroy(GLuint name) noexcept {
    glDeleteShader(name);
}

void program_kind::destroy(GLuint name) noexcept {
    glDeleteProgram(name);
}

namespace {

// A driver log of `size` bytes (including its NUL), cut at the first NUL.
std::string log_text(std::vector<char>& buf) {
    // The bounded length keeps the read inside the buffer even if the driver wrote no NUL.
    return std::string(buf.data(), strnlen(buf.data(), buf.size()));
}

} // namespace

std::string shader_failure_text(std::string_view source, std::string_view info_log) {
    std::string text = "Shader compilation failed.\n";
    int number = 1;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        text += std::to_string(number++);
        text += "\t: ";
        text += source.substr(start, end - start);
        text += '\n';
        start = end + 1;
    }
    text += info_log;
    text += '\n';
    return text;
}

std::string link_failure_text(std::string_view info_log) {
    std::string text = "Program link failed.\n";
    text += info_log;
    text += '\n';
    return text;
}

shader::shader(GLenum type, std::string_view source) {
    // If a later step throws, the already built base object is still destroyed, and that deletes
    // this name.
    _name = glCreateShader(type);
    check("glCreateShader(type)");
    const GLchar* strings[1] = {source.data()};
    // The explicit length means the source view need not end in a NUL.
    const GLint lengths[1] = {static_cast<GLint>(source.size())};
    glShaderSource(_name, 1, strings, lengths);
    check("glShaderSource(_s, 1, strings, lengths)");
    glCompileShader(_name);
    check("glCompileShader(_s)");
    GLint ok = 0;
    glGetShaderiv(_name, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint size = 0;
        glGetShaderiv(_name, GL_INFO_LOG_LENGTH, &size);
        std::string log;
        if (size > 0) {
            std::vector<char> buf(static_cast<std::size_t>(size), '\0');
            glGetShaderInfoLog(_name, size, nullptr, buf.data());
            log = log_text(buf);
        }
        throw exception(shader_failure_text(source, log));
    }
}

program::program(const char* vertex, const char* geometry, const char* fragment) {
    _name = glCreateProgram();
    check("create()");
    const struct {
        GLenum type;
        const char* source;
    } stages[] = {{GL_VERTEX_SHADER, vertex}, {GL_GEOMETRY_SHADER, geometry}, {GL_FRAGMENT_SHADER, fragment}};
    for (const auto& stage : stages) {
        // A null source leaves its stage out, as with a program that has no geometry shader.
        if (!stage.source)
            continue;
        // The shader lives on as the program's attachment only.
        shader s(stage.type, stage.source);
        glAttachShader(_name, s.get());
        check("glAttachShader(_p, s)");
    }
    glLinkProgram(_name);
    check("glLinkProgram(_p)");
    GLint link_ok = 0;
    glGetProgramiv(_name, GL_LINK_STATUS, &link_ok);
    check("glGetProgramiv(_p, GL_LINK_STATUS, &link_ok)");
    if (!link_ok) {
        GLint size = 0;
        glGetProgramiv(_name, GL_INFO_LOG_LENGTH, &size);
        check("glGetProgramiv(_p, GL_INFO_LOG_LENGTH, &size)");
        std::string log;
        if (size > 0) {
            std::vector<char> buf(static_cast<std::size_t>(size), '\0');
            glGetProgramInfoLog(_name, size, nullptr, buf.data());
            check("glGetProgramInfoLog(_p, isize(buf), nullptr, &buf[0])");
            log = log_text(buf);
        }
        throw exception(link_failure_text(log));
    }
    // A new program is current straight away, so its uniforms can be set without another call to
    // use().
    use();
}

void program::use() const {
    glUseProgram(_name);
    check("glUseProgram(_p)");
}

GLint uniform_location(const program& p, const char* name, bool required) {
    const GLint location = glGetUniformLocation(p.get(), name);
    // A location of -1 also results when the linker dropped a uniform the shaders do not use, so
    // optional lookups just return it.
    if (location == -1 && required)
        throw exception(std::string("Could not bind attribute ") + name);
    return location;
}

void set_uniform_matrix(GLint location, const render::matrix& m) {
    if (location < 0)
        return;
    // OpenGL reads the sixteen values column by column, so the rows are swapped for columns here
    // and the transpose argument stays GL_FALSE.
    const render::matrix t = render::transpose(m);
    glUniformMatrix4fv(location, 1, GL_FALSE, &t.m[0][0]);
    check("glUniformMatrix4fv(attr, 1, 0, &M.m.m[0][0])");
}

void set_uniform_matrix(const program& p, const char* name, const render::matrix& m, bool required) {
    set_uniform_matrix(uniform_location(p, name, required), m);
}

void set_uniform(const program& p, const char* name, GLint value) {
    const GLint attr = uniform_location(p, name, false);
    if (attr < 0)
        return;
    glUniform1i(attr, value);
    check("glUniform1i(attr, i)");
}

void set_uniform(const program& p, const char* name, GLfloat value) {
    const GLint attr = uniform_location(p, name, false);
    if (attr < 0)
        return;
    glUniform1f(attr, value);
    check("glUniform1f(attr, f)");
}

void bind_texture_unit(const program& p, const char* name, GLenum unit, GLenum target, GLuint tex,
                       const sampler& samp) {
    active_texture(unit);
    bind_texture(target, tex);
    // The sampler uniform and glBindSampler want an index, not the enum: GL_TEXTURE3 becomes 3.
    const GLuint index = static_cast<GLuint>(unit) - static_cast<GLuint>(GL_TEXTURE0);
    // An unknown name gives location -1, which glUniform1i ignores without an error; the texture
    // and sampler are bound all the same.
    glUniform1i(glGetUniformLocation(p.get(), name), static_cast<GLint>(index));
    check("glUniform1i(attr, i)");
    samp.bind(index);
}

} // namespace gl
