#pragma once

#include <stdexcept>
#include <string>

#include <glbinding/gl33core/gl.h>

// The error check that follows every OpenGL call: one glGetError, and a gl::exception naming the
// call and the error when there is one.

namespace gl {

class exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<call>:<name>" for the five common errors, "<call>:Other OpenGL Error (<enum name>)" otherwise
// (the enum name empty when glbinding knows none).
std::string error_text(const char* call, GLenum error);

// Reads the first pending error; throws gl::exception for any but GL_NO_ERROR.
void check(const char* call);

// Reads and drops the first pending error, after calls whose failure has no consequence (deletes,
// restores in destructors).
void discard_error() noexcept;

} // namespace gl
