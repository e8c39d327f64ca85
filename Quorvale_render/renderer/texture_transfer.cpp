/*
 * Uploads host pixel blocks into mipmapped textures and reads textures back into host blocks.
 * kind_of() reduces a block's bits and channels to a texture_kind; switches over it pick a
 * template instance for uploads and render targets, or a set of values from info_of() for
 * read-backs. An upload goes through a raw texture, a transform draw into a new target and then
 * mipmap generation. finalize() goes the other way, drawing into a temporary target that copy()
 * reads into the block. No state is kept here between calls, but copy() leaves its texture binding
 * and pack settings in place.
 */
#include "Quorvale_render/renderer/texture_transfer.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace gypsum {

using namespace gl33core;

namespace {

// What a read-back needs to know of a kind at run time. `bytes` is the size of a whole pixel, such
// as 4 channels of 2 bytes = 8 for rgba16; 0 marks an unsupported kind, and callers must test for
// it before dividing by it.
struct kind_info {
    std::int32_t bytes;
    GLenum format;
    GLenum type;
    float scale_factor;
};

kind_info info_of(texture_kind kind) {
    switch (kind) {
    case texture_kind::rgba8:
        return {4, GL_RGBA, GL_UNSIGNED_BYTE, gl::scale_factor<render::uint_rgba<unsigned char>>};
    case texture_kind::gray8:
        return {1, GL_RED, GL_UNSIGNED_BYTE, gl::scale_factor<unsigned char>};
    case texture_kind::rgba16:
        return {8, GL_RGBA, GL_UNSIGNED_SHORT, gl::scale_factor<render::uint_rgba<unsigned short>>};
    case texture_kind::gray16:
        return {2, GL_RED, GL_UNSIGNED_SHORT, gl::scale_factor<unsigned short>};
    case texture_kind::rgba32f:
        return {16, GL_RGBA, GL_FLOAT, gl::scale_factor<render::rgba<float>>};
    case texture_kind::gray32f:
        return {4, GL_RED, GL_FLOAT, gl::scale_factor<float>};
    case texture_kind::unsupported:
        break;
    }
    return {0, GL_NONE, GL_NONE, 1.0f};
}

// The rectangle of a texture made for `rect`: same size, at the origin.
render::rectangle at_origin(const render::rectangle& rect) {
    // Rectangles include their last row and column, hence the - 1: a block 4 wide and 3 high gives
    // {0, 0, 3, 2}, wherever it lay before.
    return {0, 0, rect.width() - 1, rect.height() - 1};
}

// A block's stride must be a whole number of pixels, at least one row of `width` pixels.
void check_block(const texture& desc, std::int32_t bytes, std::int32_t width, const char* what) {
    if (!desc.data)
        throw std::invalid_argument(std::string(what) + ": no pixel data");
    // Strides are later handed on in pixels, so a remainder would be lost and shift each following
    // row. For rows of 5 pixels of 4 bytes, strides of 20 and 24 pass, 22 is no whole number of
    // pixels and 16 holds only 4. A negative stride fails as well.
    if (desc.stride % bytes != 0 || desc.stride / bytes < width)
        throw std::invalid_argument(std::string(what) + ": row stride of " + std::to_string(desc.stride) +
                                    " bytes does not hold rows of " + std::to_string(width) + " pixels of " +
                                    std::to_string(bytes) + " bytes");
}

} // namespace

texture_kind kind_of(pixel_type type, std::int32_t channels) {
    if (channels != 1 && channels != 4)
        return texture_kind::unsupported;
    const bool four = channels == 4;
    switch (type) {
    case pixel_type::bits8:
        return four ? texture_kind::rgba8 : texture_kind::gray8;
    case pixel_type::bits16:
        return four ? texture_kind::rgba16 : texture_kind::gray16;
    case pixel_type::bits32:
        return four ? texture_kind::rgba32f : texture_kind::gray32f;
    }
    // Reached when `type` holds a number that is none of the enumerators.
    return texture_kind::unsupported;
}

std::int32_t bytes_per_pixel(texture_kind kind) {
    return info_of(kind).bytes;
}

std::shared_ptr<texture> create_texture(pixel_type type, const render::rectangle& rect, int stride,
                                        void* data, int channels) {
    // The values go in by position, so this line depends on the field order of `texture`; stride
    // and channels are both integers and could be swapped unnoticed.
    return std::make_shared<texture>(texture{type, channels, rect, stride, data});
}

std::shared_ptr<gl::texture> make_texture_ptr(gl::texture&& t) {
    return std::make_shared<gl::texture>(std::move(t));
}

namespace {

const char* const premultiply_threshold_flip_f = R"glsl(#version 330 core
uniform sampler2D u_tex;
uniform float u_scale_factor = 1.0;
in vec2 f_uv;
out vec4 f_color;
void main() {
    vec4 c = texture(u_tex, vec2(f_uv.x, 1.0 - f_uv.y)) * u_scale_factor;
    c.a = step(0.5, c.a);
    f_color = vec4(c.rgb * c.a, c.a);
}
)glsl";

// The same scaling and flip without the threshold, as a one-channel block stores no alpha.
const char* const flip_uv_f = R"glsl(#version 330 core
uniform sampler2D u_tex;
uniform float u_scale_factor = 1.0;
in vec2 f_uv;
out vec4 f_color;
void main() {
    f_color = texture(u_tex, vec2(f_uv.x, 1.0 - f_uv.y)) * u_scale_factor;
}
)glsl";

} // namespace

gl_prog::pixel_transform make_premultiply_threshold_and_flip_uv_transform() {
    // upload_texture() draws into a target of the source's size, so nearest sampling hands each
    // output pixel one unmixed texel and the threshold sees a stored alpha value.
    return gl_prog::pixel_transform(premultiply_threshold_flip_f, gl::sampler_nearest);
}

gl_prog::pixel_transform make_flip_uv_transform() {
    return gl_prog::pixel_transform(flip_uv_f, gl::sampler_nearest);
}

// T must be the type that the block's kind stands for: the pixels come as an untyped pointer and
// the kind is not compared with T here. The dispatching overload below picks the matching T.
template <class T>
std::shared_ptr<gl::texture> upload_texture(const upload_transforms& transforms, const texture& desc,
                                            GLenum unit) {
    constexpr auto bytes = static_cast<std::int32_t>(sizeof(T));
    // Both checks come before the first OpenGL call, so a refused block leaves the context as it
    // was.
    if (desc.rect.empty())
        throw std::invalid_argument("gypsum::upload_texture: empty rectangle");
    check_block(desc, bytes, desc.rect.width(), "gypsum::upload_texture");
    gl::saved_state saved;
    gl::active_texture(unit);
    // A surface counts its stride in pixels, not bytes; check_block() has made sure that the
    // division is exact.
    const render::surface<T> s =
        render::surface_over(static_cast<T*>(desc.data), desc.rect, desc.stride / bytes);
    const gl::texture upload = gl::create_texture(s, false);
    gl::texture target = gl::make_render_target<T>(desc.rect);
    // Chosen by the channel count of T, so blocks of 8, 16 and 32 bits share the same two
    // transforms.
    const gl_prog::pixel_transform& transform =
        host_pixel<T>::channels == 4 ? transforms.premultiply_threshold_flip : transforms.flip_uv;
    gl_prog::run_pixel_transform<T>(transform, at_origin(desc.rect), upload, target, unit, 0);
    // glGenerateMipmap works on the texture bound to the active unit, so both are set here. It has
    // to follow the draw, because the smaller levels are computed from level 0.
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_2D, target.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    gl::check("glGenerateMipmap(GL_TEXTURE_2D)");
    saved.restore();
    return make_texture_ptr(std::move(target));
}

// The template's body is in this source file, so other files can link only to the instances listed
// here. A new pixel type needs an entry here, a host_pixel specialization and a case in each
// switch over texture_kind.
template std::shared_ptr<gl::texture>
upload_texture<render::uint_rgba<unsigned char>>(const upload_transforms&, const texture&, GLenum);
template std::shared_ptr<gl::texture> upload_texture<unsigned char>(const upload_transforms&, const texture&,
                                                                    GLenum);
template std::shared_ptr<gl::texture>
upload_texture<render::uint_rgba<unsigned short>>(const upload_transforms&, const texture&, GLenum);
template std::shared_ptr<gl::texture> upload_texture<unsigned short>(const upload_transforms&, const texture&,
                                                                     GLenum);
template std::shared_ptr<gl::texture> upload_texture<render::rgba<float>>(const upload_transforms&,
                                                                          const texture&, GLenum);
template std::shared_ptr<gl::texture> upload_texture<float>(const upload_transforms&, const texture&, GLenum);

std::shared_ptr<gl::texture> upload_texture(const upload_transforms& transforms, const texture& desc,
                                            GLenum unit) {
    // Each case must name the type whose size and channels info_of() gives for that kind: 16 bits
    // with one channel is gray16, read as unsigned short, 2 bytes per pixel.
    switch (kind_of(desc)) {
    case texture_kind::rgba8:
        return upload_texture<render::uint_rgba<unsigned char>>(transforms, desc, unit);
    case texture_kind::gray8:
        return upload_texture<unsigned char>(transforms, desc, unit);
    case texture_kind::rgba16:
        return upload_texture<render::uint_rgba<unsigned short>>(transforms, desc, unit);
    case texture_kind::gray16:
        return upload_texture<unsigned short>(transforms, desc, unit);
    case texture_kind::rgba32f:
        return upload_texture<render::rgba<float>>(transforms, desc, unit);
    case texture_kind::gray32f:
        return upload_texture<float>(transforms, desc, unit);
    case texture_kind::unsupported:
        break;
    }
    return nullptr;
}

gl::texture make_render_target(pixel_type type, int channels, const render::rectangle& rect) {
    switch (kind_of(type, channels)) {
    case texture_kind::rgba8:
        return gl::make_render_target<render::uint_rgba<unsigned char>>(rect);
    case texture_kind::gray8:
        return gl::make_render_target<unsigned char>(rect);
    case texture_kind::rgba16:
        return gl::make_render_target<render::uint_rgba<unsigned short>>(rect);
    case texture_kind::gray16:
        return gl::make_render_target<unsigned short>(rect);
    case texture_kind::rgba32f:
        return gl::make_render_target<render::rgba<float>>(rect);
    case texture_kind::gray32f:
        return gl::make_render_target<float>(rect);
    case texture_kind::unsupported:
        break;
    }
    // finalize() tests the kind beforehand and does not get here.
    return gl::texture::generate();
}

gl::texture make_render_target(const std::shared_ptr<texture>& desc) {
    // `desc` must not be null; its data pointer and stride are not read.
    return make_render_target(desc->pixel_type, desc->channels, desc->rect);
}

void copy(const gl::texture& tex, const std::shared_ptr<texture>& desc) {
    const kind_info info = info_of(kind_of(*desc));
    if (info.bytes == 0)
        return;
    // Binds on whichever unit is active, and the texture stays bound there afterwards.
    gl::bind_texture(GL_TEXTURE_2D, tex.get());
    // glGetTexImage writes the whole level: it must fit the block.
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl::check("glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width)");
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    gl::check("glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height)");
    // A smaller texture is accepted and the rest of the block keeps its pixels: 3 x 2 texels in a
    // 4 x 4 block fill the first 3 pixels of the first 2 rows.
    if (width > desc->rect.width() || height > desc->rect.height())
        throw std::invalid_argument("gypsum::copy: a texture of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " does not fit a block of " +
                                    std::to_string(std::max(desc->rect.width(), 0)) + " x " +
                                    std::to_string(std::max(desc->rect.height(), 0)));
    // A texture without storage reports size 0 and has nothing to read. This comes before
    // check_block(), so the block's data and stride do not matter then.
    if (width == 0 || height == 0)
        return;
    // Checked against the texture's width, since that is how many pixels each row receives.
    check_block(*desc, info.bytes, width, "gypsum::copy");
    // The row length is in pixels: a stride of 24 bytes at 4 bytes per pixel gives 6, so rows of 5
    // texels skip one pixel each.
    glPixelStorei(GL_PACK_ROW_LENGTH, desc->stride / info.bytes);
    gl::check("glPixelStorei(GL_PACK_ROW_LENGTH, dst.stride())");
    // A larger alignment could pad rows beyond the block's stride: one-byte pixels with a stride
    // of 5 would advance by 8 under an alignment of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::check("glPixelStorei(GL_PACK_ALIGNMENT, 1)");
    glGetTexImage(GL_TEXTURE_2D, 0, info.format, info.type, desc->data);
    gl::check("glGetTexImage(textarget, level, traits::format, traits::type, &dst(0, 0))");
}

void finalize(const gl_prog::pixel_transform& transform, const gl::texture& tex,
              const std::shared_ptr<texture>& desc) {
    const kind_info info = info_of(kind_of(*desc));
    if (info.bytes == 0)
        return;
    if (desc->rect.empty())
        throw std::invalid_argument("gypsum::finalize: empty rectangle");
    check_block(*desc, info.bytes, desc->rect.width(), "gypsum::finalize");
    const gl::texture target = make_render_target(desc);
    // The scale factor is passed as a value because the pixel type is known only at run time here;
    // upload_texture() names it as a template argument instead.
    gl_prog::run_pixel_transform(transform, at_origin(desc->rect), tex.get(), target.get(), GL_TEXTURE0, 0,
                                 info.scale_factor);
    // copy() keeps the row order of the target, so any vertical flip has to be done by
    // `transform`.
    copy(target, desc);
}

} // namespace gypsum
