#include "Quorvale_render/renderer/buffer_texture.h"

#include "Quorvale_render/gl_objects/screen_program.h"

namespace gl {

using namespace gl33core;

buffer_texture::buffer_texture(const program& p, const char* name, const void* records, std::size_t bytes,
                               GLenum internal_format, GLenum unit)
    : buffer(buffer::create()), texture(texture::generate()) {
    gl_prog::upload(buffer, records, bytes);
    active_texture(unit);
    glBindTexture(GL_TEXTURE_BUFFER, texture.get());
    check("glBindTexture(target, _tex)");
    glTexBuffer(GL_TEXTURE_BUFFER, internal_format, buffer.get());
    check("glTexBuffer(GL_TEXTURE_BUFFER, internalformat, _buf)");
    const GLint location = glGetUniformLocation(p.get(), name);
    if (location >= 0) {
        glUniform1i(location,
                    static_cast<GLint>(static_cast<unsigned>(unit) - static_cast<unsigned>(GL_TEXTURE0)));
        check("glUniform1i(attr, i)");
    }
}

} // namespace gl
