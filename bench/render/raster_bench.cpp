// Software rasteriser throughput at 1920 x 1080, single-threaded: one raster target over the
// whole frame, as one render worker would hold it.
//
// Every shape is measured against a floor timed in the same benchmark run: a plain loop that
// blends one constant colour at the shape's opacity, with the normal transfer mode's own
// arithmetic (blend_normal) and no coverage, depth or texture, into the same pixels the shape
// covers (its covered spans, at the same positions). Counters:
//   px        covered pixels per shape (pixels the shape writes, averaged over sub-pixel positions)
//   ns/px     time per covered pixel
//   ns/row    time per covered pixel and sample row (textured quads)
//   floor     the floor's time per pixel
//   ratio     ns/px (discs) or ns/row (textured quads) over the floor

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_render/raster/flat_fill.h"
#include "Quorvale_render/raster/quorvale_bitmap.h"
#include "Quorvale_render/raster/transfer_modes.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/types/pixel.h"

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

using clock_type = std::chrono::steady_clock;

// Deterministic positions spread over the frame.
using bench_support::lcg;

template <class P> particles::bitmap_info frame_info(std::vector<P>& pixels, int w, int h) {
    return {w, h, pixels.data(), static_cast<std::int32_t>(w * sizeof(P)), render::pixel_traits<P>::bits};
}

// A 64 x 64 checkerboard texture, opaque, red on and off.
template <class P> std::vector<P> checker_texture() {
    using C = typename render::pixel_traits<P>::channel;
    const auto white = static_cast<C>(render::pixel_traits<P>::white);
    std::vector<P> texture(64 * 64);
    for (std::size_t i = 0; i < texture.size(); ++i) {
        const bool on = ((i % 64) / 8 + (i / 64) / 8) % 2 == 0;
        texture[i] = P{white, on ? white : C{}, white, white};
    }
    return texture;
}

// One shape kind: how to draw it at a position, how far it reaches from that position, its
// colour (whose alpha is the opacity the floor blends with) and its sample rows.
struct shape {
    // Draws the shape at (x, y) through a target whose pixels are `bits` deep; texture is a
    // bitmap_info of the target's pixel type.
    std::function<void(particles::bitmap&, float x, float y, const particles::bitmap_info& texture)> draw;
    int extent;      // the shape lies within [x - extent, x + extent] x [y - extent, y + extent]
    int sample_rows; // per pixel row (1 for discs, which do not depend on it)
    render::rgba<float> colour;
};

// The pixels a shape covers, as spans relative to the integer part of its position.
struct span {
    int dy, x0, x1;
};
struct footprint {
    std::vector<span> spans;
    double pixels = 0.0;  // covered pixels of this footprint
    double average = 0.0; // covered pixels per shape, averaged over sub-pixel positions
};

// Draws the shape at several sub-pixel positions into a float scratch frame and counts the
// pixels it writes; the spans are those of the first position.
footprint measure_footprint(const shape& s) {
    using F = render::rgba<float>;
    const int size = 2 * s.extent + 8;
    const int origin = s.extent + 4;
    std::vector<F> texture = checker_texture<F>();
    const particles::bitmap_info tex{64, 64, texture.data(), 64 * sizeof(F), 32};
    footprint fp;
    lcg rng;
    constexpr int positions = 32;
    double total = 0.0;
    for (int i = 0; i < positions; ++i) {
        std::vector<F> pixels(static_cast<std::size_t>(size) * size);
        auto target = particles::make_quorvale_bitmap(frame_info(pixels, size, size),
                                                      {0, 0, size - 1, size - 1}, nullptr, s.sample_rows);
        const float fx = i == 0 ? 0.5f : rng.next();
        const float fy = i == 0 ? 0.5f : rng.next();
        s.draw(*target, static_cast<float>(origin) + fx, static_cast<float>(origin) + fy, tex);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (!(pixels[static_cast<std::size_t>(y) * size + x].alpha > 0.0f))
                    continue;
                total += 1.0;
                if (i != 0)
                    continue;
                fp.pixels += 1.0;
                if (!fp.spans.empty() && fp.spans.back().dy == y - origin &&
                    fp.spans.back().x1 == x - origin - 1)
                    ++fp.spans.back().x1;
                else
                    fp.spans.push_back({y - origin, x - origin, x - origin});
            }
    }
    fp.average = total / positions;
    return fp;
}

// Positions that keep the whole shape inside the frame.
struct positions {
    lcg rng;
    int extent;
    float x() {
        return static_cast<float>(extent + 1) + rng.next() * static_cast<float>(width - 2 * extent - 3);
    }
    float y() {
        return static_cast<float>(extent + 1) + rng.next() * static_cast<float>(height - 2 * extent - 3);
    }
};

// The floor: the constant colour blended with the normal transfer mode into the footprint's
// spans at `count` positions of the same sequence the shape was drawn at.
template <class P>
double floor_seconds(std::vector<P>& pixels, const footprint& fp, const shape& s, std::int64_t count) {
    const P src = particles::flat_colour<P>(s.colour);
    positions pos{lcg{}, s.extent};
    const auto start = clock_type::now();
    for (std::int64_t i = 0; i < count; ++i) {
        const int x = static_cast<int>(pos.x());
        const int y = static_cast<int>(pos.y());
        for (const span& sp : fp.spans) {
            P* row = pixels.data() + static_cast<std::ptrdiff_t>(y + sp.dy) * width;
            for (int px = x + sp.x0; px <= x + sp.x1; ++px)
                particles::blend_normal(src, row[px]);
        }
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

template <class P> void run_shape(benchmark::State& state, const shape& s, bool depth) {
    std::vector<P> pixels(static_cast<std::size_t>(width) * height);
    std::vector<P> texture = checker_texture<P>();
    const particles::bitmap_info info = frame_info(pixels, width, height);
    const particles::bitmap_info tex{64, 64, texture.data(), static_cast<std::int32_t>(64 * sizeof(P)),
                                     render::pixel_traits<P>::bits};
    std::shared_ptr<particles::z_buffer> z = depth ? particles::make_z_buffer(info) : nullptr;
    auto target = particles::make_quorvale_bitmap(info, {0, 0, width - 1, height - 1}, z, s.sample_rows);
    const footprint fp = measure_footprint(s);

    positions pos{lcg{}, s.extent};
    const auto start = clock_type::now();
    for (auto _ : state) {
        const float x = pos.x();
        const float y = pos.y();
        s.draw(*target, x, y, tex);
    }
    benchmark::ClobberMemory();
    const double shape_seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    const auto n = static_cast<std::int64_t>(state.iterations());
    const double floor_ns = floor_seconds(pixels, fp, s, n) * 1e9 / (static_cast<double>(n) * fp.pixels);
    const double ns_px = shape_seconds * 1e9 / (static_cast<double>(n) * fp.average);
    const double ns_row = ns_px / s.sample_rows;

    state.counters["px"] = fp.average;
    state.counters["ns/px"] = ns_px;
    if (s.sample_rows > 1)
        state.counters["ns/row"] = ns_row;
    state.counters["floor"] = floor_ns;
    state.counters["ratio"] = ns_row / floor_ns;
}

shape disc_shape(double radius) {
    shape s;
    s.extent = static_cast<int>(std::ceil(std::max(radius, 2.0))) + 1;
    s.sample_rows = 1;
    s.colour = {0.6f, 0.9f, 0.5f, 0.2f};
    s.draw = [radius, colour = s.colour](particles::bitmap& t, float x, float y,
                                         const particles::bitmap_info&) {
        const double softness = 0.5;
        const int mode = 1;
        const render::vec3 p{x, y, 10.0f};
        t.draw_disc(&p, &radius, &softness, &colour, &mode);
    };
    return s;
}

// A quad of the given edge length, slightly rotated, with a slight perspective.
shape quad_shape(float size, int sample_rows) {
    shape s;
    s.extent = static_cast<int>(std::ceil(size)) + 1;
    s.sample_rows = sample_rows;
    s.colour = {0.8f, 1.0f, 1.0f, 1.0f};
    s.draw = [size, colour = s.colour](particles::bitmap& t, float x, float y,
                                       const particles::bitmap_info& tex) {
        const render::rgba<float> base{1.0f, 1.0f, 1.0f, 1.0f};
        const render::rgba<float> added{0.0f, 0.0f, 0.0f, 0.0f};
        const float h = size * 0.5f;
        const float d = size * 0.2f;
        const render::vec3 c0{x - h, y - h + d, 10.0f}, c1{x + h - d, y - h, 10.0f},
            c2{x + h, y + h - d, 12.0f}, c3{x - h + d, y + h, 12.0f};
        t.draw_textured_quad(c0, c1, c2, c3, tex, 0.0, colour, 0.0f, 1, false, 1, base, added);
    };
    return s;
}

// Arguments: radius in pixels, depth test (0 or 1).
template <class P> void discs(benchmark::State& state) {
    run_shape<P>(state, disc_shape(static_cast<double>(state.range(0))), state.range(1) != 0);
}

// Arguments: edge length in pixels, sample rows.
template <class P> void textured_quads(benchmark::State& state) {
    run_shape<P>(state, quad_shape(static_cast<float>(state.range(0)), static_cast<int>(state.range(1))),
                 false);
}

using u8 = render::uint_rgba<unsigned char>;
using f32 = render::rgba<float>;

BENCHMARK(discs<u8>)->ArgsProduct({{2, 8, 32}, {0, 1}});
BENCHMARK(discs<f32>)->ArgsProduct({{2, 8, 32}, {0, 1}});
BENCHMARK(textured_quads<u8>)->ArgsProduct({{8, 32, 128}, {2, 4}});
BENCHMARK(textured_quads<f32>)->ArgsProduct({{8, 32, 128}, {2, 4}});

} // namespace
