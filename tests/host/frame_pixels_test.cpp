// The host's frame pixels: channel quantization, compositing and PNG writing give the values of the
// plain per-pixel formulas (lround of the clamped, scaled float; division by the alpha), whatever the
// number of frame workers, and the PNG's decoded samples are exactly the image's.
#include "host/src/host.h"
#include "host/src/renderer.h"
#include "host/src/world_ops.h"
#include "tests/support/png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The formula the quantizers replace.
uint32_t lroundQuantize(float v, float white) {
    if (std::isnan(v))
        return 0;
    return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * white));
}

// Floats where rounding can go wrong: zero of both signs, each code's half step and its neighbours,
// values out of range, NaN and the infinities.
std::vector<float> edgeFloats(float white) {
    std::vector<float> v = {0.f,
                            -0.f,
                            -1e-30f,
                            -1.f,
                            1.f,
                            1.0000001f,
                            2.f,
                            FLT_MAX,
                            -FLT_MAX,
                            FLT_MIN,
                            std::numeric_limits<float>::denorm_min(),
                            0.49999997f / white,
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const int codes = int(white);
    for (int k = 0; k <= codes; ++k) {
        float half = float((double(k) + 0.5) / double(white));
        for (int step = 0; step < 3; ++step)
            half = std::nextafter(half, 0.f);
        for (int step = 0; step < 7; ++step, half = std::nextafter(half, 2.f))
            v.push_back(half);
    }
    return v;
}

TEST(FramePixels, QuantizersMatchTheRoundedFormula) {
    struct Case {
        const char* name;
        float white;
        uint32_t (*quantize)(float);
    };
    const Case cases[] = {
        {"8-bit", 255.f, [](float v) { return uint32_t(host::quantize8(v)); }},
        {"16-bit host", 32768.f, [](float v) { return uint32_t(host::quantize16(v)); }},
        {"16-bit PNG", 65535.f, [](float v) { return host::quantize(v, 65535.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every code's own value comes back as the code.
        for (int k = 0; k <= int(c.white); ++k) {
            const float v = float(k) / c.white;
            ASSERT_EQ(c.quantize(v), uint32_t(k)) << v;
            ASSERT_EQ(c.quantize(v), lroundQuantize(v, c.white)) << v;
        }
        for (const float v : edgeFloats(c.white))
            ASSERT_EQ(c.quantize(v), lroundQuantize(v, c.white)) << v;
    }
}

TEST(FramePixels, EightBitCodesReadAsTheirQuotient) {
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(host::unit8(A_u_char(k)), float(k) / 255.f) << k;
}

// The compositing of one pixel as worldGet/worldSet and the formula give it.
void referenceOver(const host::Image& img, host::Image& frame, int ox, int oy, float opacity) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int fx = x + ox, fy = y + oy;
            if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height)
                continue;
            float s[4], d[4], o[4];
            img.get(x, y, s);
            frame.get(fx, fy, d);
            const float sa = std::clamp(s[0], 0.f, 1.f) * opacity;
            const float oa = sa + d[0] * (1 - sa);
            o[0] = oa;
            for (int k = 1; k < 4; ++k)
                o[k] = oa > 0 ? (s[k] * sa + d[k] * d[0] * (1 - sa)) / oa : 0;
            frame.set(fx, fy, o);
        }
}

// A deterministic picture of awkward values: partial, zero and full alpha, out-of-range and NaN
// channels (which only float keeps), in a pattern that differs from row to row.
void fillPattern(host::Image& img, uint32_t seed) {
    const float values[] = {0.f,
                            1.f,
                            0.5f,
                            0.25f,
                            0.75f,
                            1.f / 3,
                            0.999f,
                            0.001f,
                            1.5f,
                            -0.25f,
                            std::numeric_limits<float>::quiet_NaN()};
    const size_t n = sizeof values / sizeof values[0];
    uint32_t r = seed;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float px[4];
            for (float& c : px) {
                r = r * 1664525u + 1013904223u;
                c = (r >> 28) < n ? values[r >> 28] : float(r >> 8 & 0xffff) / 65535.f;
            }
            img.set(x, y, px);
        }
}

class WorkerCount {
public:
    explicit WorkerCount(int n) { setenv("QUORVALE_RENDER_THREADS", std::to_string(n).c_str(), 1); }
    ~WorkerCount() { unsetenv("QUORVALE_RENDER_THREADS"); }
};

TEST(FramePixels, CompositingMatchesThePixelFormula) {
    struct Case {
        int src_depth, dst_depth, ox, oy;
        float opacity;
    };
    // Placements inside, across every edge and outside; same and mixed depths.
    const Case cases[] = {
        {8, 8, 0, 0, 1.f},    {8, 8, -7, 5, 0.6f},    {16, 16, 13, -9, 1.f}, {16, 16, 0, 0, 0.35f},
        {32, 32, 3, 4, 1.f},  {32, 32, -40, 0, 0.9f}, {8, 32, 2, 2, 0.5f},   {32, 8, -1, -1, 1.f},
        {16, 8, 500, 0, 1.f}, {8, 16, 0, -500, 1.f},
    };
    for (const int workers : {1, 3, 8}) {
        const WorkerCount count(workers);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.src_depth) + " over " + std::to_string(c.dst_depth) + " at " +
                         std::to_string(c.ox) + "," + std::to_string(c.oy) + ", workers " +
                         std::to_string(workers));
            host::Image src, want, got;
            src.allocate(300, 260, c.src_depth);
            want.allocate(280, 300, c.dst_depth);
            fillPattern(src, 1);
            fillPattern(want, 2);
            got = want;
            referenceOver(src, want, c.ox, c.oy, c.opacity);
            host::compositeOver(src, got, c.ox, c.oy, c.opacity);
            ASSERT_TRUE(got.bytes == want.bytes);
        }
    }
}

TEST(FramePixels, FillMatchesSettingEachPixel) {
    const float colours[][4] = {{1.f, 0.2f, 0.5f, 0.9999f}, {0.5f, -1.f, 2.f, 0.001f}};
    const PF_Rect rects[] = {{0, 0, 37, 21}, {5, 3, 30, 19}, {-4, -4, 100, 100}, {10, 10, 10, 15}};
    for (const int depth : {8, 16, 32})
        for (const auto& colour : colours)
            for (const PF_Rect& r : rects) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", rect " + std::to_string(r.left) + "," +
                             std::to_string(r.top));
                host::Image want, got;
                want.allocate(37, 21, depth);
                fillPattern(want, 3);
                got = want;
                for (int y = std::max(0, r.top); y < std::min(21, r.bottom); ++y)
                    for (int x = std::max(0, r.left); x < std::min(37, r.right); ++x)
                        want.set(x, y, colour);
                PF_EffectWorld w = got.world();
                ASSERT_EQ(host::worldFill(&w, colour, &r), PF_Err_NONE);
                ASSERT_TRUE(got.bytes == want.bytes);
            }
}

std::string scratch(const std::string& name) {
    const fs::path dir =
        fs::path(QUORVALE_TEST_OUTPUT_DIR) / ("host-frame-pixels-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

// Every 8-bit code in every channel, every 16-bit host code and beyond, and the edge floats: the
// decoded PNG holds the old conversion's sample for each, written by 1 and by several workers in
// bands, and across several IDAT chunks.
TEST(FramePixels, PngSamplesAreTheConvertedChannels) {
    struct Case {
        int depth, width, height;
    };
    const Case cases[] = {{8, 256, 300}, {16, 256, 512}, {32, 64, 80}, {8, 1, 1}, {16, 3, 1}};
    for (const int workers : {1, 4, 8}) {
        const WorkerCount count(workers);
        for (const Case& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(c.depth) + ", " + std::to_string(c.width) + " x " +
                         std::to_string(c.height) + ", workers " + std::to_string(workers));
            host::Image img;
            img.allocate(c.width, c.height, c.depth);
            const size_t samples = size_t(c.width) * size_t(c.height) * 4;
            std::vector<uint16_t> want(samples); // RGBA as the PNG stores it
            const std::vector<float> edges = edgeFloats(65535.f);
            for (size_t i = 0; i < samples; ++i) {
                const size_t pixel = i / 4, channel = i % 4; // ARGB in the image
                const size_t rgba = pixel * 4 + (channel + 3) % 4;
                if (c.depth == 8) {
                    const uint8_t v = uint8_t(i * 7 + i / 1024);
                    img.bytes[i] = v;
                    want[rgba] = v;
                } else if (c.depth == 16) {
                    const uint16_t v = uint16_t(i); // every code, 0 to 65535
                    reinterpret_cast<uint16_t*>(img.bytes.data())[i] = v;
                    want[rgba] =
                        uint16_t(std::min<uint32_t>(65535, (uint32_t(v) * 65535u + 16384u) / 32768u));
                } else {
                    const float v = edges[i % edges.size()];
                    reinterpret_cast<float*>(img.bytes.data())[i] = v;
                    want[rgba] = uint16_t(!(v > 0) ? 0 : std::lround(std::min(v, 1.0f) * 65535.0f));
                }
            }
            const std::string path = scratch("frame" + std::to_string(c.depth) + ".png");
            std::string error;
            ASSERT_TRUE(host::writePng(path, img, &error)) << error;
            const test_support::Png png = test_support::readPng(path);
            ASSERT_EQ(png.width, c.width);
            ASSERT_EQ(png.height, c.height);
            EXPECT_EQ(png.bits, c.depth == 8 ? 8 : 16);
            EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGBA);
            ASSERT_TRUE(png.rgba == want);
        }
    }
    // Every 16-bit code reached: the 16-bit case covers 0 to 65535.
    static_assert(256 * 256 * 4 >= 65536);
}

// A larger frame with a busy picture, which every filter type gets to choose, read back whole.
TEST(FramePixels, PngOfABusyFrameDecodesToItsPixels) {
    const WorkerCount count(6);
    host::Image img;
    img.allocate(640, 480, 8);
    uint32_t r = 7;
    for (size_t i = 0; i < img.bytes.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        // Smooth gradients with noise in some rows, flat in others.
        const size_t y = i / img.rowbytes(), x = i % img.rowbytes();
        img.bytes[i] = y % 3 == 0 ? uint8_t(x / 4) : y % 3 == 1 ? uint8_t(r >> 24) : uint8_t(200);
    }
    const std::string path = scratch("busy.png");
    std::string error;
    ASSERT_TRUE(host::writePng(path, img, &error)) << error;
    const test_support::Png png = test_support::readPng(path);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    bool same = png.rgba.size() == img.bytes.size();
    for (size_t p = 0; same && p < img.bytes.size() / 4; ++p)
        for (size_t k = 0; k < 4; ++k)
            same = same && png.rgba[p * 4 + (k + 3) % 4] == img.bytes[p * 4 + k];
    EXPECT_TRUE(same);
}

} // namespace
