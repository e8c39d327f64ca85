#pragma once

#include <cstdint>
#include <memory>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/surface.h"

// The bridge between host pixel blocks and the renderer's textures: the plain description of a
// block, its upload into a mipmapped texture through a rescaling transform, and the read-backs.
// Everything runs with the renderer's context current on the calling thread.

namespace gypsum {

// Bits per channel of a host pixel block; 32 is float.
enum class pixel_type : std::int32_t {
    bits8 = 8,
    bits16 = 16,
    bits32 = 32,
};

// A block of host pixels, not owned: whoever made it keeps the pixels alive while it is used.
struct texture {
    gypsum::pixel_type pixel_type = gypsum::pixel_type::bits8;
    std::int32_t channels = 4; // 1 or 4
    render::rectangle rect;    // inclusive
    std::int32_t stride = 0;   // bytes from one row to the next
    void* data = nullptr;      // the pixel at (rect.x0, rect.y0)
};

// The six supported (bits, channels) pairs.
enum class texture_kind { unsupported, rgba8, gray8, rgba16, gray16, rgba32f, gray32f };

texture_kind kind_of(pixel_type type, std::int32_t channels);
inline texture_kind kind_of(const texture& t) {
    return kind_of(t.pixel_type, t.channels);
}

// Bytes per pixel of a kind (0 when unsupported).
std::int32_t bytes_per_pixel(texture_kind kind);

// Stores the five values; checks nothing and makes no OpenGL call.
std::shared_ptr<texture> create_texture(pixel_type type, const render::rectangle& rect, int stride,
                                        void* data, int channels);

template <class T> struct host_pixel;
template <> struct host_pixel<render::uint_rgba<unsigned char>> {
    static constexpr pixel_type type = pixel_type::bits8;
    static constexpr int channels = 4;
};
template <> struct host_pixel<unsigned char> {
    static constexpr pixel_type type = pixel_type::bits8;
    static constexpr int channels = 1;
};
template <> struct host_pixel<render::uint_rgba<unsigned short>> {
    static constexpr pixel_type type = pixel_type::bits16;
    static constexpr int channels = 4;
};
template <> struct host_pixel<unsigned short> {
    static constexpr pixel_type type = pixel_type::bits16;
    static constexpr int channels = 1;
};
template <> struct host_pixel<render::rgba<float>> {
    static constexpr pixel_type type = pixel_type::bits32;
    static constexpr int channels = 4;
};
template <> struct host_pixel<float> {
    static constexpr pixel_type type = pixel_type::bits32;
    static constexpr int channels = 1;
};

// The description of a surface's rectangle.
template <class T> std::shared_ptr<texture> create_texture(const render::surface<T>& s) {
    return create_texture(host_pixel<T>::type, s.rect, static_cast<int>(s.stride * sizeof(T)),
                          &s.at(s.rect.x0, s.rect.y0), host_pixel<T>::channels);
}

// Takes the texture name over; the moved-from handle is left empty.
std::shared_ptr<gl::texture> make_texture_ptr(gl::texture&& t);

// The texture pipeline's pair of upload transforms: premultiply, threshold and flip for
// four-channel blocks, flip for one-channel blocks.
struct upload_transforms {
    const gl_prog::pixel_transform& premultiply_threshold_flip;
    const gl_prog::pixel_transform& flip_uv;
};

// The two upload transforms (sampler flag word 16: nearest filtering).
gl_prog::pixel_transform make_premultiply_threshold_and_flip_uv_transform();
gl_prog::pixel_transform make_flip_uv_transform();

// The renderer's mipmapped copy of a host block of pixel type T: uploaded as it lies, drawn through
// the transform for its channel count (value range, vertical flip, alpha threshold) into a target of
// the same type on `unit`. Program, vertex array, draw framebuffer and viewport are restored.
// Throws std::invalid_argument for a block whose rectangle is empty or whose stride is not a whole
// number of pixels at least one row long.
template <class T>
std::shared_ptr<gl::texture> upload_texture(const upload_transforms& transforms, const texture& desc,
                                            gl::GLenum unit);

// Dispatches on the block's kind; an unsupported kind gives an empty pointer and no OpenGL call.
std::shared_ptr<gl::texture> upload_texture(const upload_transforms& transforms, const texture& desc,
                                            gl::GLenum unit);

// An empty render target of the kind's pixel type; for an unsupported pair a texture name without
// storage.
gl::texture make_render_target(pixel_type type, int channels, const render::rectangle& rect);
gl::texture make_render_target(const std::shared_ptr<texture>& desc);

// Reads level 0 of `tex` into the block, converted only by OpenGL's format conversion; texture row
// 0 lands in the block's first row. An unsupported kind writes nothing. Throws
// std::invalid_argument when the texture is larger than the block or the stride does not fit.
void copy(const gl::texture& tex, const std::shared_ptr<texture>& desc);

// Draws `tex` through `transform` (unit 0, u_scale_factor of the block's kind) into a render target
// of the block's kind and size, and reads the result into the block. An unsupported kind writes
// nothing.
void finalize(const gl_prog::pixel_transform& transform, const gl::texture& tex,
              const std::shared_ptr<texture>& desc);

} // namespace gypsum
