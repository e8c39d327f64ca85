/*
 * Small blocks of host pixels are turned into OpenGL textures, read back by sampling or texel by
 * texel, and compared with values worked out by hand. Some tests take the path through a
 * descriptor and a pair of pixel transforms; others call the gl creation functions directly,
 * without transforms. Size checks query whatever texture is bound to the target, so they rely on
 * creation leaving the new texture bound and must run before another one replaces it. The tests
 * run on the context_test fixture.
 */
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/texture_transfer.h"
#include "gl_test_support.h"

namespace {

using namespace gl33core;
using gl_test::context_test;

// The renderer's upload transforms, for a test.
struct transforms {
    // Thresholds alpha, premultiplies and flips the rows; the other transform only flips. pair()
    // passes them in this order, and swapping them would threshold the wrong kind of pixel.
    gl_prog::pixel_transform four = gypsum::make_premultiply_threshold_and_flip_uv_transform();
    gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    gypsum::upload_transforms pair() const { return {four, one}; }
};

// Asks about the texture currently bound to `target`. The start value -1 survives a failed query,
// so an error cannot be mistaken for the 0 that an undefined level reports.
GLint level_size(GLenum target, GLint level, GLenum which) {
    GLint v = -1;
    glGetTexLevelParameteriv(target, level, which, &v);
    return v;
}

// Uploads `pixels` (w x h, rows top-down as host memory holds them) and samples the result.
template <class T>
std::vector<render::vec4> upload_and_sample(const transforms& t, std::vector<T> pixels, int w, int h) {
    // Rectangles hold inclusive corners, hence w - 1 and h - 1; the last argument is the row pitch
    // in pixels. `pixels` is taken by value and so outlives the upload below.
    auto desc = gypsum::create_texture(render::surface_over(pixels.data(), {0, 0, w - 1, h - 1}, w));
    const auto tex = gypsum::upload_texture<T>(t.pair(), *desc, GL_TEXTURE3);
    return gl_test::sample_texture(tex->get(), w, h);
}

using Textures = context_test;

TEST_F(Textures, WhiteHostPixelsOfEveryDepthSampleAsOne) {
    const transforms t;
    using u8 = render::uint_rgba<unsigned char>;
    using u16 = render::uint_rgba<unsigned short>;
    using f32 = render::rgba<float>;
    const render::vec4 white{1, 1, 1, 1};
    EXPECT_TRUE(gl_test::near(upload_and_sample<u8>(t, {u8{255, 255, 255, 255}}, 1, 1)[0], white))
        << "8 bits";
    // Full scale for 16-bit host pixels is 32768, not 65535.
    EXPECT_TRUE(gl_test::near(upload_and_sample<u16>(t, {u16{32768, 32768, 32768, 32768}}, 1, 1)[0], white))
        << "16 bits";
    EXPECT_TRUE(gl_test::near(upload_and_sample<f32>(t, {f32{1, 1, 1, 1}}, 1, 1)[0], white)) << "float";
    // 65535 / 32768 = 1.999969482421875. OpenGL normalises 32768 to 32768 / 65535, and this factor
    // brings it back to 1. For 8 bits 255 already normalises to 1, so the factor is 1.
    EXPECT_EQ(gl::scale_factor<render::uint_rgba<unsigned short>>, 1.999969482421875f);
    EXPECT_EQ(gl::scale_factor<render::uint_rgba<unsigned char>>, 1.0f);
}

TEST_F(Textures, AlphaIsThresholdedAtOneHalfAndPremultiplied) {
    const transforms t;
    using f32 = render::rgba<float>;
    const struct {
        // Host pixels list alpha first, sampled vectors list it last.
        f32 host;
        render::vec4 sampled;
    } cases[] = {
        {{0.49f, 0.2f, 0.4f, 0.6f}, {0, 0, 0, 0}},
        {{0.5f, 0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f, 1}},
        {{1.0f, 0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f, 1}},
        {{0.0f, 1.0f, 1.0f, 1.0f}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(gl_test::near(upload_and_sample<f32>(t, {c.host}, 1, 1)[0], c.sampled))
            << "alpha " << c.host.alpha;
}

TEST_F(Textures, TheFirstHostRowBecomesTheLastTexelRow) {
    const transforms t;
    // Host memory, top row first: 0.1, 0.2, 0.3.
    const auto px = upload_and_sample<float>(t, {0.1f, 0.2f, 0.3f}, 1, 3);
    // Sampling returns texel row 0 first, which holds the host's bottom row, 0.3.
    EXPECT_TRUE(gl_test::near(px[0], {0.3f, 0.3f, 0.3f, 1}));
    EXPECT_TRUE(gl_test::near(px[1], {0.2f, 0.2f, 0.2f, 1}));
    EXPECT_TRUE(gl_test::near(px[2], {0.1f, 0.1f, 0.1f, 1}));
}

TEST_F(Textures, OneChannelHostPixelsSampleGreyAndOpaque) {
    const transforms t;
    // 51 / 255 = 0.2, spread over red, green and blue, with alpha filled in as 1.
    EXPECT_TRUE(
        gl_test::near(upload_and_sample<unsigned char>(t, {51}, 1, 1)[0], {0.2f, 0.2f, 0.2f, 1}, 1e-6f));
    // 16384 is half of the 16-bit full scale of 32768. The tolerance is wider than for 8 bits.
    EXPECT_TRUE(
        gl_test::near(upload_and_sample<unsigned short>(t, {16384}, 1, 1)[0], {0.5f, 0.5f, 0.5f, 1}, 1e-4f));
    // Rows of an odd byte length are read where they lie.
    const auto odd = upload_and_sample<unsigned char>(t, {0, 51, 102, 153, 204, 255}, 3, 2);
    // With OpenGL's default unpack alignment of 4, the second 3-byte row would be read from byte 4
    // instead of 3. Properly read and flipped, texel 0 is host pixel 3 (153 / 255 = 0.6) and texel
    // 5 is host pixel 2 (102 / 255 = 0.4).
    EXPECT_TRUE(gl_test::near(odd[0], {0.6f, 0.6f, 0.6f, 1}));
    EXPECT_TRUE(gl_test::near(odd[5], {0.4f, 0.4f, 0.4f, 1}));
}

TEST_F(Textures, HostChannelOrderIsSwizzledToRedGreenBlueAlpha) {
    using u8 = render::uint_rgba<unsigned char>;
    // In host order this is alpha 255, red 51, green 102, blue 153, that is 0.2, 0.4, 0.6 once
    // divided by 255.
    std::vector<u8> pixels{u8{255, 51, 102, 153}};
    const gl::texture tex = gl::create_texture(render::surface_over(pixels.data(), {0, 0, 0, 0}, 1), false);
    EXPECT_TRUE(gl_test::near(gl_test::sample_texture(tex.get(), 1, 1)[0], {0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(Textures, ASurfaceUploadsOnlyItsRectangle) {
    // A 6 x 4 block holding x + 10 y; the surface covers columns 2 to 4 of rows 1 and 2.
    std::vector<float> block(24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            block[static_cast<std::size_t>(y * 6 + x)] = static_cast<float>(x + 10 * y);
    // The pointer is to the start of the block, not to the rectangle's corner; the corner (2, 1)
    // and the pitch of 6 lead to element 8, which holds 12.
    const render::surface<float> s{{2, 1, 4, 2}, 6, block.data()};
    const gl::texture tex = gl::create_texture(s, false);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 3);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 2);
    // No transform runs here, so the rows come back in host order, row 1 before row 2.
    const auto px = gl_test::read_texture(GL_TEXTURE_2D, tex.get(), 3, 2);
    const float expected[6] = {12, 13, 14, 22, 23, 24};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px[static_cast<std::size_t>(i)].x, expected[i]) << i;
}

TEST_F(Textures, MipmapsOnlyWhenAsked) {
    std::vector<float> pixels(16, 0.5f);
    const render::surface<float> s{{0, 0, 3, 3}, 4, pixels.data()};
    const gl::texture plain = gl::create_texture(s, false);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
    // A level that was never defined reports width 0.
    EXPECT_EQ(level_size(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 0);
    // Creating this texture makes it the bound one, so the queries below no longer see `plain`.
    const gl::texture mipmapped = gl::create_texture(s, true);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH), 1);
}

TEST_F(Textures, AHostBlockWhoseRowsDoNotFitIsRefused) {
    std::vector<float> pixels(4);
    // Four columns are asked for, but the pitch is only 2.
    const render::surface<float> short_rows{{0, 0, 3, 0}, 2, pixels.data()};
    EXPECT_THROW(gl::create_texture(short_rows, false), std::invalid_argument);
    // With inclusive corners, x1 = -1 means a width of 0.
    const render::surface<float> empty{{0, 0, -1, 0}, 4, pixels.data()};
    EXPECT_THROW(gl::create_texture(empty, false), std::invalid_argument);
    // The refusals must not leave an OpenGL error pending either.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(Textures, ACrossIsCutIntoSixFacesOfTruncatedSize) {
    using f32 = render::rgba<float>;
    // A cross is 4 cells wide and 3 high: 1030 / 4 and 773 / 3 both truncate to 257, which leaves
    // two columns and two rows over.
    const int w = 1030;
    const int h = 773;
    // Each pixel holds the number of its cell (column + 4 row) in red.
    std::vector<f32> cross(static_cast<std::size_t>(w) * h);
    // The leftover pixels get numbers too: column 1028 counts as cell column 4. A face cut with
    // the wrong size or offset would therefore pick up a foreign number at a corner.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cross[static_cast<std::size_t>(y) * w + x] = {1.0f, static_cast<float>(x / 257 + 4 * (y / 257)),
                                                          0, 0};
    const gl::texture cube =
        gl::create_cubemap_texture(render::surface<f32>{{0, 0, w - 1, h - 1}, w, cross.data()}, false);
    // Written as column + 4 x row: +X is column 2 of row 1, so 6, and -Y is column 1 of row 2, so
    // 9.
    const float cells[6] = {2 + 4, 0 + 4, 1, 1 + 8, 1 + 4, 3 + 4}; // +X, -X, +Y, -Y, +Z, -Z
    for (int i = 0; i < 6; ++i) {
        const auto face = static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + i);
        EXPECT_EQ(level_size(face, 0, GL_TEXTURE_WIDTH), 257);
        EXPECT_EQ(level_size(face, 0, GL_TEXTURE_HEIGHT), 257);
        // Stored as OpenGL's R, G, B, A from host A, R, G, B: the cell number is in green.
        const auto px = gl_test::read_texture(face, cube.get(), 257, 257);
        // First and last texel are opposite corners, so a shift along either axis shows up.
        EXPECT_EQ(px.front().y, cells[i]) << "face " << i;
        EXPECT_EQ(px.back().y, cells[i]) << "face " << i;
    }
    // Starting at column 1 still leaves 1029 / 4 = 257 per cell, so the refusal is about the
    // rectangle not covering its rows, not about the face size.
    EXPECT_THROW(
        gl::create_cubemap_texture(render::surface<f32>{{1, 0, w - 1, h - 1}, w, cross.data()}, false),
        std::invalid_argument);
}

TEST_F(Textures, RenderTargetsAndArraysHaveTheirShape) {
    const gl::texture depth_layers = gl::create_texture_array({0, 0, 63, 31}, 3);
    EXPECT_EQ(level_size(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(level_size(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_HEIGHT), 32);
    EXPECT_EQ(level_size(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH), 3);
    EXPECT_EQ(static_cast<GLenum>(level_size(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_INTERNAL_FORMAT)),
              GL_DEPTH_COMPONENT32F);

    const gl::texture cube = gl::make_render_target_cubemap({0, 0, 15, 15});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(level_size(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + i),
                             0, GL_TEXTURE_WIDTH),
                  16);

    // Single-channel targets read as opaque grey, two-channel ones as (r, g, 1, 1).
    const gl::texture half = gl::make_render_target<gl::float16_tag>({0, 0, 1, 0});
    const gl::texture rg = gl::make_render_target<render::vec2>({0, 0, 1, 0});
    for (const gl::texture* t : {&half, &rg}) {
        const gl::framebuffer f = gl::bind_render_target({0, 0, 1, 0}, *t, GL_TEXTURE_2D, 0);
        // Blue and alpha are cleared to 0 on purpose: a sampled 1 there must come from the
        // texture's channel mapping, not from stored data.
        glClearColor(0.5f, 0.25f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    EXPECT_TRUE(gl_test::near(gl_test::sample_texture(half.get(), 2, 1)[0], {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(gl_test::near(gl_test::sample_texture(rg.get(), 2, 1)[1], {0.5f, 0.25f, 1, 1}));
}

} // namespace
