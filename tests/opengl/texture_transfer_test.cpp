/*
 * Moves small images with known values between host memory and OpenGL textures and checks
 * orientation, strides, white levels and refusals. A description from gypsum::create_texture names
 * the host block; upload_texture reads from it, while copy and finalize write to it, finalize
 * after applying a pixel transform. Descriptions only point at the block, so the vector behind one
 * must outlive its use. Rectangles include their far edges, and strides count pixels in a surface
 * but bytes in a description.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/texture_transfer.h"
#include "gl_test_support.h"

namespace {

using namespace gl33core;
using gl_test::context_test;
using u8 = render::uint_rgba<unsigned char>;
using u16 = render::uint_rgba<unsigned short>;
using f32 = render::rgba<float>;

// The renderer's final read-back transform divides by the scale factor, mapping 1.0 to the host's
// white of the output's depth.
const char* const divide_by_scale_f = R"(#version 330 core
uniform sampler2D u_tex;
uniform float u_scale_factor = 1.0;
in vec2 f_uv;
out vec4 f_color;
void main() {
    f_color = texture(u_tex, f_uv) / u_scale_factor;
}
)";

// A float RGBA texture of w x h texels, all `value`.
gl::texture filled(int w, int h, float value) {
    gl::texture t = gl::make_render_target<render::vec4>({0, 0, w - 1, h - 1});
    // The clear writes to whichever framebuffer is bound at that moment, so f is held in a
    // variable until the clear is done.
    const gl::framebuffer f = gl::bind_render_target({0, 0, w - 1, h - 1}, t, GL_TEXTURE_2D, 0);
    glClearColor(value, value, value, value);
    glClear(GL_COLOR_BUFFER_BIT);
    return t;
}

using TextureTransfer = context_test;

TEST_F(TextureTransfer, DescriptionsOfSurfacesCarryTheirShape) {
    std::vector<u16> block(40);
    // The surface pointer stands for pixel (0, 0), while the description points at the rectangle's
    // first pixel: row 2 times 10 plus column 1 is index 21. The stride of 10 pixels of 8 bytes
    // becomes 80 bytes.
    const render::surface<u16> s{{1, 2, 3, 3}, 10, block.data()};
    const auto desc = gypsum::create_texture(s);
    EXPECT_EQ(desc->pixel_type, gypsum::pixel_type::bits16);
    EXPECT_EQ(desc->channels, 4);
    EXPECT_TRUE(desc->rect == s.rect);
    EXPECT_EQ(desc->stride, 80);
    EXPECT_EQ(desc->data, &block[21]);
    EXPECT_EQ(gypsum::kind_of(gypsum::pixel_type::bits8, 3), gypsum::texture_kind::unsupported);
    // A pixel type outside the known values must also come out as unsupported, even with a channel
    // count that is fine.
    EXPECT_EQ(gypsum::kind_of(static_cast<gypsum::pixel_type>(12), 4), gypsum::texture_kind::unsupported);
}

TEST_F(TextureTransfer, AnUploadReadBackWithCopyIsVerticallyFlipped) {
    const gl_prog::pixel_transform four = gypsum::make_premultiply_threshold_and_flip_uv_transform();
    const gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    std::vector<float> host{1, 2, 3, 4, 5, 6}; // 2 x 3, top row first
    const auto desc = gypsum::create_texture(render::surface_over(host.data(), {0, 0, 1, 2}, 2));
    // The upload flips the rows because OpenGL stores the bottom row first, while the host's first
    // row is the top.
    const auto tex = gypsum::upload_texture({four, one}, *desc, GL_TEXTURE0);
    ASSERT_TRUE(tex);
    std::vector<float> back(6, -1.0f);
    // copy does not flip back: it writes the texture's rows as stored, so the host's last row, 5
    // and 6, comes first.
    gypsum::copy(*tex, gypsum::create_texture(render::surface_over(back.data(), {0, 0, 1, 2}, 2)));
    EXPECT_EQ(back, (std::vector<float>{5, 6, 3, 4, 1, 2}));
}

TEST_F(TextureTransfer, AnUploadOfARectangleAwayFromTheOriginFillsItsTexture) {
    const gl_prog::pixel_transform four = gypsum::make_premultiply_threshold_and_flip_uv_transform();
    const gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    std::vector<float> host{7, 8, 9, 10};
    // The data pointer is already at pixel (5, 5), so only the size of the rectangle, 2 x 2, may
    // matter. Adding the offset again would read past the four floats.
    const auto desc = gypsum::create_texture(gypsum::pixel_type::bits32, {5, 5, 6, 6}, 8, host.data(), 1);
    const auto tex = gypsum::upload_texture({four, one}, *desc, GL_TEXTURE0);
    std::vector<float> back(4, -1.0f);
    gypsum::copy(*tex, gypsum::create_texture(gypsum::pixel_type::bits32, {0, 0, 1, 1}, 8, back.data(), 1));
    // The two rows are swapped by the upload's flip, and no texel is left blank by the rectangle's
    // offset.
    EXPECT_EQ(back, (std::vector<float>{9, 10, 7, 8}));
}

TEST_F(TextureTransfer, FinalizeWritesRenderedWhiteAsTheHostsWhite) {
    const gl_prog::pixel_transform final_transform(divide_by_scale_f, gl::sampler_nearest);
    const gl::texture rendered = filled(3, 2, 1.0f);
    const render::rectangle rect{0, 0, 2, 1};
    {
        // The host's 16-bit white is 32768, but a normalized 16-bit channel stores 1.0 as 65535.
        // The transform therefore has to divide by 65535 / 32768, about 2, before the read-back.
        std::vector<u16> out(6);
        gypsum::finalize(final_transform, rendered,
                         gypsum::create_texture(render::surface_over(out.data(), rect, 3)));
        for (const u16& p : out)
            EXPECT_TRUE(p == (u16{32768, 32768, 32768, 32768})) << p.alpha;
    }
    {
        // For 8 bits the host's white is the full range, 255, so 1.0 needs no scaling.
        std::vector<u8> out(6);
        gypsum::finalize(final_transform, rendered,
                         gypsum::create_texture(render::surface_over(out.data(), rect, 3)));
        for (const u8& p : out)
            EXPECT_TRUE(p == (u8{255, 255, 255, 255}));
    }
    {
        // Float output keeps 1.0 as it is.
        std::vector<f32> out(6);
        gypsum::finalize(final_transform, rendered,
                         gypsum::create_texture(render::surface_over(out.data(), rect, 3)));
        for (const f32& p : out)
            EXPECT_TRUE(p == (f32{1, 1, 1, 1}));
    }
    {
        // One-channel 16-bit output has the same white as the four-channel kind, so the scale
        // follows the depth and not the channel count.
        std::vector<unsigned short> out(6);
        gypsum::finalize(final_transform, rendered,
                         gypsum::create_texture(render::surface_over(out.data(), rect, 3)));
        for (unsigned short v : out)
            EXPECT_EQ(v, 32768);
    }
}

TEST_F(TextureTransfer, CopyIntoOneChannelFloatUsesTheStrideInPixels) {
    std::vector<float> source{1, 2, 3, 4, 5, 6};
    const gl::texture tex = gl::create_texture(render::surface_over(source.data(), {0, 0, 2, 1}, 3), false);
    // Rows of 5 floats, 2 of them padding that must stay untouched.
    std::vector<float> block(10, -7.0f);
    // The stride of 20 bytes is 5 floats, and OpenGL's row length counts pixels, so it must be
    // divided by the pixel size. Row 0 fills indices 0 to 2 and row 1 starts at index 5; using 20
    // as the row length would put row 1 outside the block.
    gypsum::copy(tex, gypsum::create_texture(gypsum::pixel_type::bits32, {0, 0, 2, 1}, 20, block.data(), 1));
    EXPECT_EQ(block, (std::vector<float>{1, 2, 3, -7, -7, 4, 5, 6, -7, -7}));
}

TEST_F(TextureTransfer, AnUnsupportedKindIsLeftUntouched) {
    const gl_prog::pixel_transform final_transform(divide_by_scale_f, gl::sampler_nearest);
    const gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    const gl::texture rendered = filled(2, 2, 1.0f);
    // Two rows of two 3-byte pixels make 12 bytes; the value 9 would show up a write by finalize
    // or copy.
    std::vector<unsigned char> block(12, 9);
    const auto three_channels =
        gypsum::create_texture(gypsum::pixel_type::bits8, {0, 0, 1, 1}, 6, block.data(), 3);
    gypsum::finalize(final_transform, rendered, three_channels);
    gypsum::copy(rendered, three_channels);
    EXPECT_EQ(block, std::vector<unsigned char>(12, 9));
    // An unsupported description gives a null texture instead of an exception, which is what lets
    // the texture cache store the result.
    EXPECT_FALSE(gypsum::upload_texture({one, one}, *three_channels, GL_TEXTURE0));

    // The render target still gets a texture name, but no storage is allocated for it.
    const gl::texture no_storage = gypsum::make_render_target(three_channels);
    EXPECT_NE(no_storage.get(), 0u);
    gl::bind_texture(GL_TEXTURE_2D, no_storage.get());
    // Starting at -1 tells a query that wrote nothing apart from a real width of 0.
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
}

TEST_F(TextureTransfer, BlocksThatCannotHoldTheImageAreRefused) {
    const gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    const gl::texture rendered = filled(4, 4, 0.5f);
    std::vector<f32> small(4, f32{-1, -1, -1, -1});
    // glGetTexImage writes the whole level: a 4 x 4 texture does not fit a 2 x 2 block.
    EXPECT_THROW(
        gypsum::copy(rendered, gypsum::create_texture(render::surface_over(small.data(), {0, 0, 1, 1}, 2))),
        std::invalid_argument);
    // The refusal has to come before the read-back: 16 RGBA texels written into room for 4 would
    // overrun the vector.
    EXPECT_TRUE(small[3] == (f32{-1, -1, -1, -1}));

    std::vector<float> host(8);
    const struct {
        int stride;
        const char* what;
    } bad[] = {{4, "stride shorter than a row"}, {10, "stride not a whole number of pixels"}};
    // A row of two floats takes 8 bytes, so 4 is too short; 10 is long enough but is not a
    // multiple of the 4-byte pixel.
    for (const auto& b : bad) {
        const auto desc =
            gypsum::create_texture(gypsum::pixel_type::bits32, {0, 0, 1, 1}, b.stride, host.data(), 1);
        EXPECT_THROW(gypsum::upload_texture({one, one}, *desc, GL_TEXTURE0), std::invalid_argument) << b.what;
    }
    // The refusals come from checks on the arguments, so no OpenGL error is left behind for a
    // later check to report.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(TextureTransfer, MakeTexturePtrTakesTheNameOver) {
    gl::texture t = gl::texture::create(GL_TEXTURE_2D);
    // The name is read before the move, because t holds 0 afterwards.
    const GLuint name = t.get();
    const auto shared = gypsum::make_texture_ptr(std::move(t));
    // With t emptied, the shared pointer is the one owner left, so the texture is not deleted
    // twice.
    EXPECT_EQ(t.get(), 0u);
    EXPECT_EQ(shared->get(), name);
}

} // namespace
