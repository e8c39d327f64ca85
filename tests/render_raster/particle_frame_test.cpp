// A frame of a few hundred particles of every shape kind, drawn the way the render workers
// draw them (one raster target per render region, a shared depth buffer), written as a PNG
// for a person to look at, and pinned by a checksum of its pixels.

#include "Quorvale_render/raster/quorvale_bitmap.h"
#include "Quorvale_render/raster/z_buffer.h"

#include "tests/render_raster/raster_test_frame.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace particles {
namespace {

using P = render::uint_rgba<unsigned char>;
constexpr int frame_w = 320;
constexpr int frame_h = 240;

// Park-Miller stream, so the scene is the same on every platform.
struct random_stream {
    uint32_t state = 12345;
    float next() {
        state = static_cast<uint32_t>(uint64_t(state) * 16807u % 2147483647u);
        return static_cast<float>(state) / 2147483647.0f;
    }
    float in(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// A quad of half-size s around (x, y), rotated by a, with the far side at depth w_far.
struct quad {
    render::vec3 c[4];
};
quad make_quad(float x, float y, float s, float a, float w_near, float w_far) {
    quad q;
    const float ca = std::cos(a) * s, sa = std::sin(a) * s;
    const float dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        // Perspective foreshortening: the top pair of corners lies farther away.
        const float w = dy[k] < 0 ? w_far : w_near;
        const float shrink = w_near / w;
        q.c[k] = {x + (dx[k] * ca - dy[k] * sa) * shrink, y + (dx[k] * sa + dy[k] * ca) * shrink, w};
    }
    return q;
}

void draw_particles(bitmap& t, const bitmap_info& texture) {
    random_stream rnd;
    for (int i = 0; i < 600; ++i) {
        const int kind = i % 6;
        const float x = rnd.in(-20.0f, frame_w + 20.0f), y = rnd.in(-20.0f, frame_h + 20.0f);
        const render::rgba<float> colour{rnd.in(0.3f, 1.0f), rnd.in(0.0f, 1.0f), rnd.in(0.0f, 1.0f),
                                         rnd.in(0.0f, 1.0f)};
        const int mode = 1 + static_cast<int>(rnd.next() * 3.99f); // 1..4
        const float size = rnd.in(1.0f, 14.0f);
        const double blur = rnd.next() < 0.25f ? rnd.in(0.5f, 4.0f) : 0.0;
        const float angle = rnd.in(0.0f, 6.2831855f);
        const float w = rnd.in(0.5f, 4.0f);
        switch (kind) {
        case 0:
        case 1: { // discs, colour only among their modes
            const render::vec3 p{x, y, w};
            const double radius = size, softness = rnd.next();
            const int disc_mode = kind == 1 && mode == 4 ? 6 : mode;
            t.draw_disc(&p, &radius, &softness, &colour, &disc_mode);
            break;
        }
        case 2: { // flat triangles
            const quad q = make_quad(x, y, size, angle, w, w);
            t.draw_flat_triangle(q.c[0], q.c[1], q.c[2], colour, blur, mode, false, 0.0f);
            break;
        }
        case 3: { // flat quads in perspective
            const quad q = make_quad(x, y, size, angle, w, w * 1.5f);
            t.draw_flat_quad(q.c[0], q.c[1], q.c[2], q.c[3], colour, blur, mode, false, 0.0f);
            break;
        }
        default: { // textured quads, every texture colour use, some lit
            const quad q = make_quad(x, y, size * 1.5f, angle, w, w * 2.0f);
            const int use = 1 + i % 3;
            const bool lit = (i / 6) % 2 == 0;
            const render::rgba<float> base{1.0f, rnd.in(0.0f, 1.0f), rnd.in(0.0f, 1.0f), rnd.in(0.0f, 1.0f)};
            const render::rgba<float> added{0.0f, 0.05f, 0.05f, 0.1f};
            t.draw_textured_quad(q.c[0], q.c[1], q.c[2], q.c[3], texture, blur, colour, 0.2f, mode, lit, use,
                                 base, added);
            break;
        }
        }
    }
}

uint64_t fnv1a(const std::vector<P>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (const P& p : pixels)
        for (unsigned char b : {p.alpha, p.red, p.green, p.blue}) {
            h ^= b;
            h *= 1099511628211ull;
        }
    return h;
}

bool write_png(const std::string& path, const testing::test_frame<P>& f) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, f.width, f.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(f.width) * 4);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const P& p = f.at(x, y);
            row[x * 4 + 0] = p.red;
            row[x * 4 + 1] = p.green;
            row[x * 4 + 2] = p.blue;
            row[x * 4 + 3] = p.alpha;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

TEST(ParticleFrame, EveryShapeKindInOneEightBitFrame) {
    // Texture: a soft-edged ring over a colour gradient.
    testing::test_frame<P> texture(32, 32);
    for (int j = 0; j < 32; ++j)
        for (int k = 0; k < 32; ++k) {
            const float d = std::hypot(k - 15.5f, j - 15.5f) / 16.0f;
            const float a = std::clamp(1.0f - std::abs(d - 0.7f) * 4.0f, 0.0f, 1.0f);
            texture.at(k, j) = {static_cast<unsigned char>(a * 255), static_cast<unsigned char>(k * 8),
                                static_cast<unsigned char>(j * 8), 200};
        }

    testing::test_frame<P> f(frame_w, frame_h), whole(frame_w, frame_h);
    for (P& p : f.pixels)
        p = {255, 24, 24, 32};
    whole.pixels = f.pixels;
    // An obstruction at 1/z = 0.5 over the right third: nearer particles still cover it.
    auto depth = make_z_buffer(f.info());
    render::surface<float> d = depth->depth_surface();
    for (int y = 0; y < frame_h; ++y)
        for (int x = 2 * frame_w / 3; x < frame_w; ++x)
            d.at(x, y) = 0.5f;
    // Four render regions, as four workers would claim them: the same bytes as one region.
    for (int band = 0; band < 4; ++band) {
        const render::rectangle region{0, band * frame_h / 4, frame_w - 1, (band + 1) * frame_h / 4 - 1};
        auto t = make_quorvale_bitmap(f.info(), region, depth, 2);
        draw_particles(*t, texture.info());
    }
    draw_particles(*make_quorvale_bitmap(whole.info(), {0, 0, frame_w - 1, frame_h - 1}, depth, 2),
                   texture.info());
    EXPECT_TRUE(f.pixels == whole.pixels);

    const std::filesystem::path dir = QUORVALE_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "render_raster_particles.png").string();
    EXPECT_TRUE(write_png(path, f)) << path;

    // Pinned once the picture was checked by eye (again once blurred particles across band borders
    // came out as one region draws them).
    EXPECT_EQ(fnv1a(f.pixels), 0x7218f4ff0e3a2c75ull)
        << std::hex << fnv1a(f.pixels) << " (picture: " << path << ")";
}

} // namespace
} // namespace particles
