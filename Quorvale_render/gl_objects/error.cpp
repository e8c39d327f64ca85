/*
 * Turns a pending OpenGL error into an exception that names the failed call, or drops it where
 * throwing is not possible.
 */
#include "Quorvale_render/gl_objects/error.h"

#include <glbinding/Meta.h>

namespace gl {

std::string error_text(const char* call, GLenum error) {
    std::string text = call;
    text += ':';
    switch (error) {
    case GL_INVALID_ENUM:
        return text + "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return text + "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return text + "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
        return text + "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return text + "GL_INVALID_FRAMEBUFFER_OPERATION";
    default:
        return text + "Other OpenGL Error (" + glbinding::Meta::getString(error) + ")";
    }
}

void check(const char* call) {
    // Reading the error also clears it, so a later check does not blame it on another call.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw exception(error_text(call, error));
}

void discard_error() noexcept {
    glGetError();
}

} // namespace gl
