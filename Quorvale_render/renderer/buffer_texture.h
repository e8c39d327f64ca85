#pragma once

#include <cstddef>
#include <vector>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/program.h"

// A list of records handed to a program as a buffer texture (the light list of the lighting
// programs).

namespace gl {

class buffer_texture {
public:
    // Uploads `bytes` from `records` into a new buffer (an empty list stores 4 bytes without data),
    // makes a texture of `internal_format` over it bound on `unit`, and sets the program's sampler
    // uniform `name` to the unit when the program has it.
    buffer_texture(const program& p, const char* name, const void* records, std::size_t bytes,
                   GLenum internal_format, GLenum unit);

    template <class T>
    buffer_texture(const program& p, const char* name, const std::vector<T>& records, GLenum internal_format,
                   GLenum unit)
        : buffer_texture(p, name, records.data(), records.size() * sizeof(T), internal_format, unit) {}

    // Destroyed in reverse order: the texture before the buffer it reads.
    gl::buffer buffer;
    gl::texture texture;
};

} // namespace gl
