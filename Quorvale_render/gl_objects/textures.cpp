/*
 * Creates textures, either filled from host pixels or left empty as render targets. The helpers
 * act on the texture currently bound to a target, so a creator first makes its texture and then
 * sets swizzle, unpack state and images. Surfaces are checked before any texture exists, and a
 * cross-shaped image is cut into six views that go through the same path as separate faces.
 */
#include "Quorvale_render/gl_objects/textures.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace gl {

// The swizzle changes what a shader reads, not the stored data, and belongs to the whole texture,
// so one setting covers all cube faces.
void set_swizzle(GLenum target, const std::array<GLenum, 4>& swizzle) {
    const GLint values[4] = {static_cast<GLint>(swizzle[0]), static_cast<GLint>(swizzle[1]),
                             static_cast<GLint>(swizzle[2]), static_cast<GLint>(swizzle[3])};
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, values);
    check("glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swizzle)");
}

void tex_image_2d(GLenum textarget, GLint level, GLenum internal_format, GLenum format, GLenum type,
                  const render::rectangle& rect, const void* pixels) {
    glTexImage2D(textarget, level, static_cast<GLint>(internal_format), rect.width(), rect.height(), 0,
                 format, type, pixels);
    check("glTexImage2D( textarget, level, traits::internalFormat, rect.width(), rect.height(), 0, "
          "traits::format, "
          "traits::type, p )");
}

// Both settings belong to the context and persist, so each upload with another stride must set
// them again. With the default alignment of 4, tightly packed 5-byte rows would be read as 8 bytes
// apart.
void set_unpack_row_length(GLint row_length) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    check("glPixelStorei(GL_UNPACK_ROW_LENGTH, s.stride())");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    check("glPixelStorei(GL_UNPACK_ALIGNMENT, 1)");
}

void check_surface_shape(const render::rectangle& rect, std::int32_t stride) {
    if (rect.empty())
        throw std::invalid_argument("texture upload: empty rectangle");
    if (stride < rect.width())
        throw std::invalid_argument("texture upload: row stride " + std::to_string(stride) +
                                    " is shorter than a row of " + std::to_string(rect.width()) + " pixels");
}

texture create_texture_array(render::rectangle rect, GLsizei layers) {
    using traits = texture_traits<depth32_tag>;
    texture t = texture::create(GL_TEXTURE_2D_ARRAY);
    // Immutable storage can't be resized later. The call isn't part of OpenGL 3.3 core, so the
    // context must offer ARB_texture_storage or version 4.2.
    gl::glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, traits::internalFormat, rect.width(), rect.height(), layers);
    check("gl::glTexStorage3D( GL_TEXTURE_2D_ARRAY, 1, traits::internalFormat, rect.width(), rect.height(), "
          "layers )");
    return t;
}

namespace {

GLenum cube_face(int i) {
    return static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) +
                               static_cast<unsigned>(i));
}

} // namespace

// OpenGL rejects cube faces whose width and height differ, so the rectangle must be square.
texture make_render_target_cubemap(const render::rectangle& rect) {
    texture t = texture::create(GL_TEXTURE_CUBE_MAP);
    for (int i = 0; i < 6; ++i)
        tex_image_2d(cube_face(i), 0, GL_RGBA32F, GL_RGBA, GL_FLOAT, rect, nullptr);
    return t;
}

texture create_cubemap_texture(const std::array<render::surface<render::rgba<float>>, 6>& faces,
                               bool mipmaps) {
    for (const auto& face : faces)
        check_surface_shape(face.rect, face.stride);
    texture t = texture::create(GL_TEXTURE_CUBE_MAP);
    for (int i = 0; i < 6; ++i) {
        const auto& face = faces[static_cast<std::size_t>(i)];
        set_swizzle(GL_TEXTURE_CUBE_MAP, host_order_swizzle);
        // Set per face, since each surface may have its own stride.
        set_unpack_row_length(face.stride);
        tex_image_2d(cube_face(i), 0, GL_RGBA32F, GL_RGBA, GL_FLOAT, face.rect,
                     &face.at(face.rect.x0, face.rect.y0));
    }
    // Generation has to wait for all six faces, because it fails on a cube map that is not
    // complete with equal face sizes.
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        check("glGenerateMipmap(textarget)");
    }
    return t;
}

std::array<render::surface<render::rgba<float>>, 6>
cross_faces(const render::surface<render::rgba<float>>& cross) {
    // A width of 1026 gives w = 256 and leaves the last two columns unused.
    const std::int32_t w = cross.rect.width() / 4;
    const std::int32_t h = cross.rect.height() / 3;
    const int cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    std::array<render::surface<render::rgba<float>>, 6> faces;
    for (std::size_t i = 0; i < 6; ++i) {
        // Widening before multiplying keeps large images from overflowing 32 bits. For a 1024 x
        // 768 cross with stride 1024, +Z at cell (1, 1) starts at 256 + 256 * 1024 = 262400
        // pixels.
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(cells[i][0]) * w +
                                      static_cast<std::ptrdiff_t>(cells[i][1]) * h * cross.stride;
        // The view keeps the stride of the cross and points into its pixels, which must outlive
        // it.
        faces[i] = {{0, 0, w - 1, h - 1}, cross.stride, cross.data + offset};
    }
    return faces;
}

texture create_cubemap_texture(const render::surface<render::rgba<float>>& cross, bool mipmaps) {
    // cross_faces counts its offsets from the start of the data, which would be wrong for a
    // rectangle with another origin.
    if (cross.rect.x0 != 0 || cross.rect.y0 != 0)
        throw std::invalid_argument("cube map cross: the rectangle must start at (0, 0)");
    return create_cubemap_texture(cross_faces(cross), mipmaps);
}

} // namespace gl
