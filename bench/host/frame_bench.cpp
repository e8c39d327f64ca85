// The host's share of a 1920 x 1080 frame: the background filled, one layer composited over it and
// the frame encoded as a PNG, by the frame workers (New) and by the per-pixel path with lround and a
// one-thread libpng encode (Old), against a plain copy of the frame's bytes (Baseline). Wall time;
// the Old/New and New/Baseline ratios are read from one run.
#include <benchmark/benchmark.h>

#include "host/src/host.h"
#include "host/src/renderer.h"
#include "host/src/world_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
const float kBackground[4] = {1.f, 0.05f, 0.07f, 0.12f};

// A layer like a particle frame: transparent but for soft discs of colour.
host::Image layerImage(int depth) {
    host::Image img;
    img.allocate(kWidth, kHeight, depth);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = float(x % 97) - 48.f, dy = float(y % 89) - 44.f;
            const float a = std::max(0.f, 1.f - (dx * dx + dy * dy) / 1600.f);
            if (a > 0) {
                const float px[4] = {a, 0.9f, 0.6f * a + 0.2f, float(x) / kWidth};
                img.set(x, y, px);
            }
        }
    return img;
}

// The per-pixel path: a rounding library call per channel, pixel access through the world.
uint8_t oldQ8(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
uint16_t oldQ16(float v) {
    return uint16_t(std::lround(std::clamp(v, 0.f, 1.f) * 32768.f));
}

void oldGet(const host::Image& img, int x, int y, float o[4]) {
    if (img.depth == 8) {
        const uint8_t* p = &img.bytes[(size_t(y) * kWidth + size_t(x)) * 4];
        for (int k = 0; k < 4; ++k)
            o[k] = p[k] / 255.f;
    } else {
        const uint16_t* p =
            reinterpret_cast<const uint16_t*>(img.bytes.data()) + (size_t(y) * kWidth + size_t(x)) * 4;
        for (int k = 0; k < 4; ++k)
            o[k] = p[k] / 32768.f;
    }
}

void oldSet(host::Image& img, int x, int y, const float v[4]) {
    if (img.depth == 8) {
        uint8_t* p = &img.bytes[(size_t(y) * kWidth + size_t(x)) * 4];
        for (int k = 0; k < 4; ++k)
            p[k] = oldQ8(v[k]);
    } else {
        uint16_t* p = reinterpret_cast<uint16_t*>(img.bytes.data()) + (size_t(y) * kWidth + size_t(x)) * 4;
        for (int k = 0; k < 4; ++k)
            p[k] = oldQ16(v[k]);
    }
}

size_t oldFrame(const host::Image& layer, host::Image& frame) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            oldSet(frame, x, y, kBackground);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float s[4], d[4], o[4];
            oldGet(layer, x, y, s);
            oldGet(frame, x, y, d);
            const float sa = std::clamp(s[0], 0.f, 1.f);
            const float oa = sa + d[0] * (1 - sa);
            o[0] = oa;
            for (int k = 1; k < 4; ++k)
                o[k] = oa > 0 ? (s[k] * sa + d[k] * d[0] * (1 - sa)) / oa : 0;
            oldSet(frame, x, y, o);
        }
    // libpng on one thread: 8-bit through the simplified writer, 16-bit converted then written.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    const size_t n = size_t(kWidth) * kHeight;
    png_alloc_size_t size = 0;
    if (frame.depth == 8) {
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(n * 4);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &frame.bytes[i * 4];
            rgba[i * 4] = p[1], rgba[i * 4 + 1] = p[2], rgba[i * 4 + 2] = p[3], rgba[i * 4 + 3] = p[0];
        }
        png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    } else {
        image.format = PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_LINEAR;
        std::vector<png_uint_16> rgba(n * 4);
        const uint16_t* p = reinterpret_cast<const uint16_t*>(frame.bytes.data());
        for (size_t i = 0; i < n * 4; ++i)
            rgba[i / 4 * 4 + (i + 3) % 4] =
                png_uint_16(std::min<uint32_t>(65535, (uint32_t(p[i]) * 65535u + 16384u) / 32768u));
        png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    }
    return size;
}

size_t newFrame(const host::Image& layer, host::Image& frame) {
    PF_EffectWorld w = frame.world();
    host::worldFill(&w, kBackground, nullptr);
    host::compositeOver(layer, frame, 0, 0, 1.f);
    std::vector<uint8_t> out;
    host::encodeFramePng(frame, out, nullptr);
    return out.size();
}

void BM_Baseline_CopyFrame(benchmark::State& state) {
    const int depth = int(state.range(0));
    host::Image a, b;
    a.allocate(kWidth, kHeight, depth);
    b.allocate(kWidth, kHeight, depth);
    for (auto _ : state) {
        std::memcpy(b.bytes.data(), a.bytes.data(), a.bytes.size());
        benchmark::DoNotOptimize(b.bytes.data());
        benchmark::ClobberMemory();
    }
}

void BM_Old_ComposeEncode(benchmark::State& state) {
    const int depth = int(state.range(0));
    const host::Image layer = layerImage(depth);
    host::Image frame;
    frame.allocate(kWidth, kHeight, depth);
    for (auto _ : state)
        benchmark::DoNotOptimize(oldFrame(layer, frame));
}

void BM_New_ComposeEncode(benchmark::State& state) {
    const int depth = int(state.range(0));
    const host::Image layer = layerImage(depth);
    host::Image frame;
    frame.allocate(kWidth, kHeight, depth);
    for (auto _ : state)
        benchmark::DoNotOptimize(newFrame(layer, frame));
    state.counters["png_bytes"] = double(newFrame(layer, frame));
}

BENCHMARK(BM_Baseline_CopyFrame)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Old_ComposeEncode)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_New_ComposeEncode)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
