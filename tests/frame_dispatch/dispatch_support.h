#pragma once

// Frames, particles and a software pass run the way the frame driver runs it: sort records of the
// particles that reach the frame, the region table, one worker per thread on a thread manager.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/raster/quorvale_bitmap.h"
#include "Quorvale_render/types/pixel.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/render_dispatch.h"
#include "simulation/frame/thread_manager.h"

namespace dispatch_test {

using u8 = render::uint_rgba<unsigned char>;
using u16 = render::uint_rgba<unsigned short>;
using f32 = render::rgba<float>;

template <class P> struct frame {
    int width;
    int height;
    std::vector<P> pixels;

    frame(int w, int h, P fill = P{}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    particles::bitmap_info info() {
        return {width, height, pixels.data(), static_cast<std::int32_t>(width * sizeof(P)),
                render::pixel_traits<P>::bits};
    }
    const P& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The host frame of a texture or layer frame held in `pixels`, with the world flags of its depth.
template <class P> PF_LayerDef layer_def(std::vector<P>& pixels, int width, int height) {
    PF_LayerDef d{};
    d.data = pixels.data();
    d.width = width;
    d.height = height;
    d.rowbytes = static_cast<A_long>(width * sizeof(P));
    if constexpr (render::pixel_traits<P>::bits == 16)
        d.world_flags = PF_WorldFlag_DEEP;
    else if constexpr (render::pixel_traits<P>::bits == 32)
        d.world_flags = PF_WorldFlag_FLOAT;
    return d;
}

template <class P> P opaque(float r, float g, float b) {
    using traits = render::pixel_traits<P>;
    using ch = typename traits::channel;
    const auto scale = [](float v) { return static_cast<ch>(v * static_cast<float>(traits::white)); };
    return P{scale(1.0f), scale(r), scale(g), scale(b)};
}

inline particle_info disc(float x, float y, float z, float radius, render::rgba<float> colour,
                          float softness = 0.0f) {
    particle_info p;
    p.shape_kind = 0;
    p.position = {x, y, z};
    p.size = radius;
    p.softness = softness;
    p.colour = colour;
    p.transfer_mode = 1;
    return p;
}

// A quad of shape kind `kind` (1, 2 textured, 3 flat) with corners (x0, y0), (x1, y0), (x1, y1),
// (x0, y1) at w = 1, drawn at depth z.
inline particle_info quad(int kind, float x0, float y0, float x1, float y1, float z,
                          render::rgba<float> colour) {
    particle_info p;
    p.shape_kind = kind;
    p.position = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z};
    p.corners[0] = {x0, y0, 1.0f};
    p.corners[1] = {x1, y0, 1.0f};
    p.corners[2] = {x1, y1, 1.0f};
    p.corners[3] = {x0, y1, 1.0f};
    p.colour = colour;
    p.base_colour = colour;
    p.transfer_mode = 1;
    p.texture_colour_use = 1;
    return p;
}

// Sort records of the particles whose rectangles reach a width x height frame, as the driver
// makes them.
inline std::vector<particle_info_sort> sort_records(const std::vector<particle_info>& ps, int width,
                                                    int height) {
    std::vector<particle_info_sort> out;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        particle_info_sort s(ps[i], static_cast<std::int32_t>(i));
        if (s.top <= height && s.left <= width && s.bottom >= 0 && s.right >= 0)
            out.push_back(s);
    }
    return out;
}

struct pass_result {
    bool aborted = false;
    std::vector<particle_info_sort> records;
    std::vector<std::int32_t> states;
};

// One software pass over `out` on `threads` workers.
inline pass_result software_pass(SimInfo& info, particles::bitmap_info out,
                                 const std::vector<particle_info>& ps, int threads,
                                 std::shared_ptr<particles::z_buffer> depth = nullptr) {
    pass_result r;
    r.records = sort_records(ps, out.width, out.height);
    particles::render_thread_data regions;
    particles::make_render_regions(regions, out.width, out.height, threads);
    particles::thread_manager manager;
    for (int t = 0; t < threads; ++t)
        manager.launch([&] { particle_thread_manager(info, out, depth, ps, r.records, regions, manager); });
    manager.wait();
    r.aborted = manager.aborted();
    r.states = regions.states;
    return r;
}

// The same particles drawn through one target over the whole frame, without the tiles: far to
// near, equal depths in list order.
inline void whole_frame(SimInfo& info, particles::bitmap_info out, const std::vector<particle_info>& ps,
                        std::shared_ptr<particles::z_buffer> depth = nullptr) {
    std::vector<particle_info_compact> list;
    for (const particle_info_sort& s : sort_records(ps, out.width, out.height))
        list.push_back(
            {&ps[static_cast<std::size_t>(s.index)], ps[static_cast<std::size_t>(s.index)].position.z});
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.depth > b.depth; });
    particle_thread_render(info,
                           particles::make_quorvale_bitmap(out, {0, 0, out.width - 1, out.height - 1}, depth,
                                                           info.render_data.quality_samples),
                           list, nullptr);
}

} // namespace dispatch_test
