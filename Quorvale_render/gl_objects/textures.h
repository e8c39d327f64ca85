#pragma once

#include <array>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/surface.h"
#include "Quorvale_render/types/vec.h"

// Textures by pixel type: the host's pixels (8-bit, 16-bit, float; four channels or one) and the
// renderer's own targets. Every function leaves its new texture bound on the active unit.

namespace gl {

// Tag types that only select traits.
struct float16_tag {};
struct depth32_tag {};

// Per pixel type: storage format, pixel format, component type, and the swizzles given by
// create_texture (host memory A, R, G, B read back as red, green, blue, alpha) and by
// make_render_target (single channels read as opaque grey); `no_swizzle` sets none.
inline constexpr std::array<GLenum, 4> no_swizzle = {GLenum::GL_RED, GLenum::GL_GREEN, GLenum::GL_BLUE,
                                                     GLenum::GL_ALPHA};
inline constexpr std::array<GLenum, 4> host_order_swizzle = {GLenum::GL_GREEN, GLenum::GL_BLUE,
                                                             GLenum::GL_ALPHA, GLenum::GL_RED};
inline constexpr std::array<GLenum, 4> grey_swizzle = {GLenum::GL_RED, GLenum::GL_RED, GLenum::GL_RED,
                                                       GLenum::GL_ONE};
inline constexpr std::array<GLenum, 4> rg_swizzle = {GLenum::GL_RED, GLenum::GL_GREEN, GLenum::GL_ONE,
                                                     GLenum::GL_ONE};

template <class T> struct texture_traits;

template <> struct texture_traits<render::rgba<float>> {
    static constexpr GLenum internalFormat = GLenum::GL_RGBA32F;
    static constexpr GLenum format = GLenum::GL_RGBA;
    static constexpr GLenum type = GLenum::GL_FLOAT;
    static constexpr bool upload = true;
    static constexpr std::array<GLenum, 4> texture_swizzle = host_order_swizzle;
    static constexpr std::array<GLenum, 4> target_swizzle = no_swizzle;
};
template <> struct texture_traits<float> {
    static constexpr GLenum internalFormat = GLenum::GL_R32F;
    static constexpr GLenum format = GLenum::GL_RED;
    static constexpr GLenum type = GLenum::GL_FLOAT;
    static constexpr bool upload = true;
    static constexpr std::array<GLenum, 4> texture_swizzle = no_swizzle;
    static constexpr std::array<GLenum, 4> target_swizzle = grey_swizzle;
};
template <> struct texture_traits<render::uint_rgba<unsigned short>> {
    static constexpr GLenum internalFormat = GLenum::GL_RGBA16;
    static constexpr GLenum format = GLenum::GL_RGBA;
    static constexpr GLenum type = GLenum::GL_UNSIGNED_SHORT;
    static constexpr bool upload = true;
    static constexpr std::array<GLenum, 4> texture_swizzle = host_order_swizzle;
    static constexpr std::array<GLenum, 4> target_swizzle = no_swizzle;
};
template <> struct texture_traits<unsigned short> {
    static constexpr GLenum internalFormat = GLenum::GL_R16;
    static constexpr GLenum format = GLenum::GL_RED;
    static constexpr GLenum type = GLenum::GL_UNSIGNED_SHORT;
    static constexpr bool upload = true;
    static constexpr std::array<GLenum, 4> texture_swizzle = no_swizzle;
    static constexpr std::array<GLenum, 4> target_swizzle = grey_swizzle;
};
template <> struct texture_traits<render::uint_rgba<unsigned char>> {
    static constexpr GLenum internalFormat = GLenum::GL_RGBA8;
    static constexpr GLenum format = GLenum::GL_RGBA;
    static constexpr GLenum type = GLenum::GL_UNSIGNED_BYTE;
    static constexpr bool upload = true;
    static constexpr std::array<GLenum, 4> texture_swizzle = host_order_swizzle;
    static constexpr std::array<GLenum, 4> target_swizzle = no_swizzle;
};
template <> struct texture_traits<unsigned char> {
    static constexpr GLenum internalFormat = GLenum::GL_R8;
    static constexpr GLenum format = GLenum::GL_RED;
    static constexpr GLenum type = GLenum::GL_UNSIGNED_BYTE;
    static constexpr bool upload = true;
    static constexpr std::array<GLenum, 4> texture_swizzle = no_swizzle;
    static constexpr std::array<GLenum, 4> target_swizzle = grey_swizzle;
};
template <> struct texture_traits<float16_tag> {
    static constexpr GLenum internalFormat = GLenum::GL_R16F;
    static constexpr GLenum format = GLenum::GL_RED;
    static constexpr GLenum type = GLenum::GL_FLOAT;
    static constexpr bool upload = false;
    static constexpr std::array<GLenum, 4> target_swizzle = grey_swizzle;
};
template <> struct texture_traits<render::vec2> {
    static constexpr GLenum internalFormat = GLenum::GL_RG32F;
    static constexpr GLenum format = GLenum::GL_RG;
    static constexpr GLenum type = GLenum::GL_FLOAT;
    static constexpr bool upload = false;
    static constexpr std::array<GLenum, 4> target_swizzle = rg_swizzle;
};
template <> struct texture_traits<render::vec4> {
    static constexpr GLenum internalFormat = GLenum::GL_RGBA32F;
    static constexpr GLenum format = GLenum::GL_RGBA;
    static constexpr GLenum type = GLenum::GL_FLOAT;
    static constexpr bool upload = false;
    static constexpr std::array<GLenum, 4> target_swizzle = no_swizzle;
};
template <> struct texture_traits<depth32_tag> {
    static constexpr GLenum internalFormat = GLenum::GL_DEPTH_COMPONENT32F;
    static constexpr GLenum format = GLenum::GL_DEPTH_COMPONENT;
    static constexpr GLenum type = GLenum::GL_FLOAT;
    static constexpr bool upload = false;
    static constexpr std::array<GLenum, 4> target_swizzle = grey_swizzle;
};

// The factor the pixel transforms multiply host values by, u_scale_factor: OpenGL normalises a
// 16-bit channel by 65535, and 65535/32768 maps the host's white 32768 back to 1.0.
template <class T> inline constexpr float scale_factor = 1.0f;
template <> inline constexpr float scale_factor<unsigned short> = 65535.0f / 32768.0f;
template <> inline constexpr float scale_factor<render::uint_rgba<unsigned short>> = 65535.0f / 32768.0f;
static_assert(scale_factor<unsigned short> == 1.999969482421875f);

// Sets the swizzle of the texture bound to `target`.
void set_swizzle(GLenum target, const std::array<GLenum, 4>& swizzle);

// glTexImage2D of `level` of `textarget` with the traits' formats; `pixels` may be null.
void tex_image_2d(GLenum textarget, GLint level, GLenum internal_format, GLenum format, GLenum type,
                  const render::rectangle& rect, const void* pixels);

// Reads rows of `row_length` pixels in place: unpack row length, and byte alignment so that rows
// of any byte length are read where they lie.
void set_unpack_row_length(GLint row_length);

// Throws std::invalid_argument for an empty rectangle or a stride shorter than a row.
void check_surface_shape(const render::rectangle& rect, std::int32_t stride);

// A 2D texture holding the surface's rectangle, read in place through the unpack row length; with
// `mipmaps` the full mipmap chain is generated.
template <class T> texture create_texture(const render::surface<T>& s, bool mipmaps) {
    static_assert(texture_traits<T>::upload, "no upload for this pixel type");
    using traits = texture_traits<T>;
    check_surface_shape(s.rect, s.stride);
    texture t = texture::create(GLenum::GL_TEXTURE_2D);
    if constexpr (traits::texture_swizzle != no_swizzle)
        set_swizzle(GLenum::GL_TEXTURE_2D, traits::texture_swizzle);
    set_unpack_row_length(s.stride);
    tex_image_2d(GLenum::GL_TEXTURE_2D, 0, traits::internalFormat, traits::format, traits::type, s.rect,
                 &s.at(s.rect.x0, s.rect.y0));
    if (mipmaps) {
        glGenerateMipmap(GLenum::GL_TEXTURE_2D);
        check("glGenerateMipmap(textarget)");
    }
    return t;
}

// An empty 2D texture of the rectangle's size, level 0 only.
template <class T> texture make_render_target(const render::rectangle& rect) {
    using traits = texture_traits<T>;
    texture t = texture::create(GLenum::GL_TEXTURE_2D);
    tex_image_2d(GLenum::GL_TEXTURE_2D, 0, traits::internalFormat, traits::format, traits::type, rect,
                 nullptr);
    if constexpr (traits::target_swizzle != no_swizzle)
        set_swizzle(GLenum::GL_TEXTURE_2D, traits::target_swizzle);
    return t;
}

// A 2D array texture of float depth with one level and `layers` layers (immutable storage).
texture create_texture_array(render::rectangle rect, GLsizei layers);

// An empty float RGBA cube map whose six faces have the rectangle's size.
texture make_render_target_cubemap(const render::rectangle& rect);

// A float RGBA cube map from six face surfaces in the order +X, -X, +Y, -Y, +Z, -Z.
texture create_cubemap_texture(const std::array<render::surface<render::rgba<float>>, 6>& faces,
                               bool mipmaps);

// The six face views of a horizontal cross (4 x 3 faces, truncated sizes; the cross's rectangle
// must start at (0, 0)): +X (2, 1), -X (0, 1), +Y (1, 0), -Y (1, 2), +Z (1, 1), -Z (3, 1).
std::array<render::surface<render::rgba<float>>, 6>
cross_faces(const render::surface<render::rgba<float>>& cross);

// A float RGBA cube map cut from a horizontal cross.
texture create_cubemap_texture(const render::surface<render::rgba<float>>& cross, bool mipmaps);

} // namespace gl

namespace gl_prog {

// Draws `source` through `transform` into `level` of `target` with the scale factor of T.
template <class T>
void run_pixel_transform(const pixel_transform& transform, const render::rectangle& rect,
                         const gl::texture& source, const gl::texture& target, gl::GLenum unit,
                         gl::GLint level) {
    run_pixel_transform(transform, rect, source.get(), target.get(), unit, level, gl::scale_factor<T>);
}

} // namespace gl_prog
