/*
 * Prepares what a shader probe draws with: float textures, sampler units, uniforms, and a
 * projection with its matching depth formula. glUniform writes to the program in use, not to p, so
 * p must be current before separate_sampler_units, bind_textures or a setter runs.
 * separate_sampler_units goes before bind_textures, since it would move the named samplers off the
 * units given there.
 */
#include "shader_probes.h"

#include <string>

#include "Quorvale_render/gl_objects/textures.h"

namespace gl_test {

using namespace gl33core;

// texels must hold at least width * height entries, as OpenGL reads that many through the bare
// pointer. The upload goes to the bound texture, so it relies on make_render_target leaving t
// bound.
gl::texture float_texture(int width, int height, const std::vector<render::vec4>& texels) {
    gl::texture t = gl::make_render_target<render::vec4>({0, 0, width - 1, height - 1});
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
    gl::check("glTexSubImage2D");
    return t;
}

void separate_sampler_units(const gl::program& p) {
    GLint count = 0;
    glGetProgramiv(p.get(), GL_ACTIVE_UNIFORMS, &count);
    GLint unit = 16;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = GL_NONE;
        glGetActiveUniform(p.get(), static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_BUFFER:
            // Samplers start on unit 0, and a draw fails when two of different types share a unit.
            glUniform1i(glGetUniformLocation(p.get(), name), unit++);
            break;
        default:
            break;
        }
    }
    gl::check("separate_sampler_units");
}

namespace {

// A new nearest, clamped sampler object of the current context.
GLuint make_nearest_sampler() {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GL_NEAREST));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GL_NEAREST));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(GL_CLAMP_TO_EDGE));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(GL_CLAMP_TO_EDGE));
    gl::check("make_nearest_sampler");
    return s;
}

} // namespace

void bind_textures(const gl::program& p, std::initializer_list<std::pair<const char*, GLuint>> textures) {
    // The sampler must outlast the probe's draw, which follows the set-up: it is left to the test's
    // context, which deletes it at the end of the test.
    const GLuint nearest = make_nearest_sampler();
    unsigned unit = 0;
    for (const auto& [name, tex] : textures) {
        const GLenum u = static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE0) + unit);
        gl::active_texture(u);
        gl::bind_texture(GL_TEXTURE_2D, tex);
        glUniform1i(glGetUniformLocation(p.get(), name), static_cast<GLint>(unit));
        // The sampler object overrides the filter and wrap modes stored in the texture itself.
        glBindSampler(unit, nearest);
        gl::check("glBindSampler");
        ++unit;
    }
}

void set_vec2(const gl::program& p, const char* name, float x, float y) {
    glUniform2f(glGetUniformLocation(p.get(), name), x, y);
    gl::check("glUniform2f");
}

void set_vec3(const gl::program& p, const char* name, const render::vec3& v) {
    glUniform3f(glGetUniformLocation(p.get(), name), v.x, v.y, v.z);
    gl::check("glUniform3f");
}

void set_vec4(const gl::program& p, const char* name, const render::vec4& v) {
    glUniform4f(glGetUniformLocation(p.get(), name), v.x, v.y, v.z, v.w);
    gl::check("glUniform4f");
}

render::matrix perspective(float near, float far) {
    render::matrix m;
    m(0, 0) = 1.0f;
    m(1, 1) = 1.0f;
    // With near 1 and far 3 the row is 2z - 3, divided by w = z: z = 1 gives -1 and z = 3 gives 1.
    // near and far must differ.
    m(2, 2) = (far + near) / (far - near);
    m(2, 3) = -2.0f * far * near / (far - near);
    m(3, 2) = 1.0f;
    return m;
}

// Must stay in step with perspective(). With near 1 and far 3, z = 1.5 gives ndc 2 - 6 / 3 = 0, so
// depth 0.5. z must not be 0.
float window_depth(float near, float far, float z) {
    const float ndc = (far + near) / (far - near) - 2.0f * far * near / ((far - near) * z);
    return ndc * 0.5f + 0.5f;
}

} // namespace gl_test
