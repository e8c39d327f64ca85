// The tiled software render: the region table, the claim, the per-region selection and order, the
// drawing by shape kind, the depth layer, the abort poll and the host abort check.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/frame_dispatch/dispatch_support.h"

namespace {

using namespace dispatch_test;
using particles::rect_q;

constexpr render::rgba<float> kRed{1.0f, 1.0f, 0.0f, 0.0f};
constexpr render::rgba<float> kGreen{1.0f, 0.0f, 1.0f, 0.0f};
constexpr render::rgba<float> kBlue{1.0f, 0.0f, 0.0f, 1.0f};

// ---- Region table ----

TEST(RenderRegions, HundredByTenOnFourThreads) {
    particles::render_thread_data table;
    particles::make_render_regions(table, 100, 10, 4);
    ASSERT_EQ(table.regions.size(), 16u);
    const int band_top[] = {0, 2, 4, 6};
    const int band_bottom[] = {1, 3, 5, 9};
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 4; ++c) {
            const rect_q& r = table.regions[static_cast<std::size_t>(b * 4 + c)];
            SCOPED_TRACE(testing::Message() << "band " << b << " column " << c);
            EXPECT_EQ(r.top, band_top[b]);
            EXPECT_EQ(r.bottom, band_bottom[b]);
            EXPECT_EQ(r.left, c * 25);
            EXPECT_EQ(r.right, c * 25 + 24);
        }
    EXPECT_EQ(table.states, std::vector<std::int32_t>(16, 0));
}

// Whatever the size and thread count, 4 regions a band and every pixel in exactly one region.
TEST(RenderRegions, CoverEveryPixelOnce) {
    struct Case {
        int width, height, threads, bands;
    };
    const Case cases[] = {{1920, 1080, 8, 8}, {101, 13, 3, 3}, {3, 2, 4, 4}, {5, 7, 0, 1},
                          {7, 5, -3, 1},      {0, 0, 2, 2},    {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " on " << c.threads);
        particles::render_thread_data table;
        table.states = {1, 1}; // a table used before is made anew
        particles::make_render_regions(table, c.width, c.height, c.threads);
        ASSERT_EQ(table.regions.size(), static_cast<std::size_t>(4 * c.bands));
        EXPECT_EQ(table.states, std::vector<std::int32_t>(table.regions.size(), 0));
        std::vector<int> hits(static_cast<std::size_t>(c.width) * c.height, 0);
        for (const rect_q& r : table.regions) {
            if (r.empty())
                continue;
            ASSERT_GE(r.top, 0);
            ASSERT_GE(r.left, 0);
            ASSERT_LT(r.bottom, c.height);
            ASSERT_LT(r.right, c.width);
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x)
                    ++hits[static_cast<std::size_t>(y) * c.width + x];
        }
        for (std::size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i], 1) << "pixel " << i;
    }
}

TEST(RenderRegions, EachRegionIsClaimedOnceAcrossThreads) {
    SimInfo info;
    particles::render_thread_data table;
    particles::make_render_regions(table, 640, 480, 16);
    const int n = static_cast<int>(table.regions.size());
    std::vector<std::vector<int>> claimed(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int r = find_free_render_region(table, info); r < n;
                 r = find_free_render_region(table, info))
                claimed[static_cast<std::size_t>(t)].push_back(r);
        });
    for (std::thread& t : threads)
        t.join();
    std::multiset<int> all;
    for (const auto& c : claimed) {
        all.insert(c.begin(), c.end());
        for (std::size_t i = 1; i < c.size(); ++i)
            EXPECT_LT(c[i - 1], c[i]); // first free first
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        EXPECT_EQ(all.count(r), 1u) << r;
    EXPECT_EQ(find_free_render_region(table, info), n);
}

// ---- Selection and order ----

// A disc across the border of two columns is drawn by both regions, each clipped to its own, and
// stays unmarked; a disc inside one region is marked done there.
TEST(TiledDispatch, ParticleSpanningTwoRegionsIsDrawnInBoth) {
    SimInfo info;
    // 100 x 40 on 4 threads: bands of 10 rows, columns of 25.
    const std::vector<particle_info> ps = {disc(25.0f, 5.0f, 10.0f, 3.0f, kRed),
                                           disc(60.0f, 15.0f, 10.0f, 2.0f, kBlue)};
    frame<u8> tiled(100, 40), whole(100, 40);
    const pass_result r = software_pass(info, tiled.info(), ps, 4);
    whole_frame(info, whole.info(), ps);

    EXPECT_EQ(tiled.pixels, whole.pixels);
    // Both sides of the border at x = 25 are painted.
    EXPECT_EQ(tiled.at(24, 5).red, 255);
    EXPECT_EQ(tiled.at(25, 5).red, 255);
    EXPECT_EQ(tiled.at(60, 15).blue, 255);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].flag, 0);
    EXPECT_EQ(r.records[1].flag, 1);
    EXPECT_EQ(r.states, std::vector<std::int32_t>(16, 1));
}

// Far particles first; equal depths in the order of their sort records.
TEST(TiledDispatch, DrawsFarToNearAndKeepsSortOrderAtEqualDepth) {
    struct Case {
        const char* name;
        float first_depth, second_depth;
        render::rgba<float> expected;
    };
    const Case cases[] = {{"equal depths: the later record on top", 50.0f, 50.0f, kGreen},
                          {"the nearer second on top", 50.0f, 20.0f, kGreen},
                          {"the nearer first on top", 20.0f, 50.0f, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int threads : {1, 3}) {
            SimInfo info;
            const std::vector<particle_info> ps = {disc(40.0f, 30.0f, c.first_depth, 6.0f, kRed),
                                                   disc(40.0f, 30.0f, c.second_depth, 6.0f, kGreen)};
            frame<u8> out(80, 60);
            software_pass(info, out.info(), ps, threads);
            const u8 centre = out.at(40, 30);
            EXPECT_EQ(centre.red, c.expected.red > 0 ? 255 : 0) << threads;
            EXPECT_EQ(centre.green, c.expected.green > 0 ? 255 : 0) << threads;
        }
    }
}

TEST(TiledDispatch, FrameWithoutParticlesClaimsEveryRegionAndDrawsNothing) {
    SimInfo info;
    const u8 fill{17, 34, 51, 68};
    frame<u8> out(64, 32, fill);
    const pass_result r = software_pass(info, out.info(), {}, 3);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.states, std::vector<std::int32_t>(12, 1));
    for (const u8& p : out.pixels)
        ASSERT_EQ(p, fill);
}

// Records naming no particle of the list, and depths that are not numbers, are passed over.
TEST(TiledDispatch, BadRecordsAndDepthsAreHarmless) {
    SimInfo info;
    std::vector<particle_info> ps = {
        disc(10.0f, 10.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f, kRed),
        disc(30.0f, 10.0f, 5.0f, 4.0f, kGreen),
        disc(20.0f, 10.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f, kBlue)};
    std::vector<particle_info_sort> records = sort_records(ps, 40, 20);
    records.push_back(records[1]);
    records.back().index = 7;
    records.push_back(records[1]);
    records.back().index = -1;
    frame<u8> out(40, 20);
    particles::render_thread_data regions;
    particles::make_render_regions(regions, 40, 20, 2);
    particles::thread_manager manager;
    for (int t = 0; t < 2; ++t)
        manager.launch(
            [&] { particle_thread_manager(info, out.info(), nullptr, ps, records, regions, manager); });
    manager.wait();
    EXPECT_EQ(out.at(30, 10).green, 255);
    EXPECT_EQ(out.at(10, 10).red, 255);
    EXPECT_EQ(out.at(20, 10).blue, 255);
}

// A region's list sorted far to near as std::stable_sort sorts it, at any length: 100 opaque discs
// at one place, the top one the nearest, the last record among equal depths; zeros of both signs
// are equal, a depth that is not a number is the nearest of all, as near as minus infinity.
TEST(TiledDispatch, LongRegionListsKeepTheStableFarToNearOrder) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> depths; // index and depth; the others at 50 + index
        int top;
    };
    const Case cases[] = {
        {"all equal: the last record", {}, 99},
        {"one near disc", {{40, 1.0f}}, 40},
        {"minus zero and zero are equal", {{10, 0.0f}, {60, -0.0f}, {30, tiny}}, 60},
        {"zero after minus zero", {{10, -0.0f}, {60, 0.0f}}, 60},
        {"negative depths are nearer", {{10, -1.0f}, {20, -2.0f}, {70, -1.5f}}, 20},
        {"not a number is the nearest", {{5, nan}, {20, -1e30f}}, 5},
        {"not a number ties with minus infinity", {{5, nan}, {20, -inf}, {15, nan}}, 20},
        {"plus infinity is the farthest", {{0, inf}, {1, 1e38f}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<particle_info> ps;
        for (int i = 0; i < 100; ++i) {
            const float red = static_cast<float>(i) / 99.0f;
            ps.push_back(disc(20.0f, 10.0f, c.depths.empty() ? 7.0f : 50.0f + static_cast<float>(i), 4.0f,
                              {1.0f, red, 1.0f - red, 0.5f}));
        }
        for (const auto& [index, depth] : c.depths)
            ps[static_cast<std::size_t>(index)].position.z = depth;
        for (const int threads : {1, 3}) {
            SimInfo info;
            frame<u8> out(40, 20), expected(40, 20);
            software_pass(info, out.info(), ps, threads);
            whole_frame(info, expected.info(), {ps[static_cast<std::size_t>(c.top)]});
            EXPECT_EQ(out.at(20, 10), expected.at(20, 10)) << threads << " threads";
        }
    }
}

// ---- Drawing by shape kind ----

// A texture of four quadrants: red top left, green top right, blue bottom right, white bottom left.
template <class P> std::vector<P> quadrant_texture(int n) {
    std::vector<P> t(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool right = x >= n / 2, bottom = y >= n / 2;
            t[static_cast<std::size_t>(y) * n + x] = !bottom
                                                         ? (right ? opaque<P>(0, 1, 0) : opaque<P>(1, 0, 0))
                                                         : (right ? opaque<P>(0, 0, 1) : opaque<P>(1, 1, 1));
        }
    return t;
}

// A held texture entry (no check-out) over `pixels`.
template <class P> TextureCacheData held_entry(std::vector<P>& pixels, int n) {
    TextureCacheData e;
    e.valid = true;
    e.no_checkout = true;
    e.width = n;
    e.height = n;
    e.views = {layer_def(pixels, n, n)};
    e.times = {A_Time{0, 25}};
    e.frame_rate = 25.0f;
    return e;
}

// A two-sided quad seen from its back is drawn with corners 0/1 and 2/3 swapped; a one-sided
// quad, or one seen from its front, as given.
TEST(ShapeKinds, TwoSidedQuadSeenFromItsBackSwapsCorners) {
    struct Case {
        int kind;
        std::uint8_t winding;
        bool swapped;
    };
    const Case cases[] = {{2, 1, true}, {2, 0, false}, {1, 1, false}, {1, 0, false}};
    std::vector<u8> texture = quadrant_texture<u8>(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " winding " << int(c.winding));
        SimInfo info;
        info.render_data.layer_texture_caches = {held_entry(texture, 8)};
        particle_info p = quad(c.kind, 4.0f, 4.0f, 28.0f, 28.0f, 10.0f, {1, 1, 1, 1});
        p.mirror = c.winding;
        // 128 pixels wide: the quad lies inside the first column of regions.
        frame<u8> drawn(128, 32);
        software_pass(info, drawn.info(), {p}, 2);

        frame<u8> expected(128, 32);
        render::vec3 k[4] = {p.corners[0], p.corners[1], p.corners[2], p.corners[3]};
        if (c.swapped) {
            std::swap(k[0], k[1]);
            std::swap(k[2], k[3]);
        }
        particles::make_quorvale_bitmap(expected.info(), {0, 0, 127, 31}, nullptr, 2)
            ->draw_textured_quad(
                k[0], k[1], k[2], k[3],
                particles::layer_frame_info(info.render_data.layer_texture_caches[0].views[0]), 0.0, p.colour,
                0.0f, 1, false, 1, p.base_colour, p.added_colour);
        EXPECT_EQ(drawn.pixels, expected.pixels);
        // Top left of the quad: red as given, green when swapped.
        EXPECT_EQ(drawn.at(8, 8).green, c.swapped ? 255 : 0);
        EXPECT_EQ(drawn.at(8, 8).red, c.swapped ? 0 : 255);
    }
}

// A textured particle whose texture cannot be had is skipped; the particle after it is drawn.
TEST(ShapeKinds, TexturedParticleWithoutUsableFrameIsSkipped) {
    std::vector<u8> texture = quadrant_texture<u8>(8);
    struct Case {
        const char* name;
        void (*spoil)(TextureCacheData& entry, particle_info& p);
    };
    const Case cases[] = {
        {"usable (control)", [](TextureCacheData&, particle_info&) {}},
        {"entry not valid", [](TextureCacheData& e, particle_info&) { e.valid = false; }},
        {"texture layer beyond the list", [](TextureCacheData&, particle_info& p) { p.texture_layer = 3; }},
        {"negative texture layer", [](TextureCacheData&, particle_info& p) { p.texture_layer = -1; }},
        {"texture frame beyond the frames", [](TextureCacheData&, particle_info& p) { p.texture_frame = 1; }},
        {"negative texture frame", [](TextureCacheData&, particle_info& p) { p.texture_frame = -1; }},
        {"frame without pixels", [](TextureCacheData& e, particle_info&) { e.views[0].data = nullptr; }},
        {"rows shorter than the frame", [](TextureCacheData& e, particle_info&) { e.views[0].rowbytes = 8; }},
        {"frame of another depth",
         [](TextureCacheData& e, particle_info&) { e.views[0].world_flags = PF_WorldFlag_FLOAT; }},
        {"layer-set texture from the empty set list",
         [](TextureCacheData&, particle_info& p) { p.layer_set_texture = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool control = &c == &cases[0];
        SimInfo info;
        TextureCacheData entry = held_entry(texture, 8);
        particle_info textured = quad(1, 2.0f, 2.0f, 14.0f, 14.0f, 20.0f, {1, 1, 1, 1});
        c.spoil(entry, textured);
        info.render_data.layer_texture_caches = {entry};
        const std::vector<particle_info> ps = {textured, disc(24.0f, 8.0f, 10.0f, 3.0f, kBlue)};
        for (int threads : {1, 4}) {
            frame<u8> out(32, 16);
            software_pass(info, out.info(), ps, threads);
            EXPECT_EQ(out.at(4, 4).alpha, control ? 255 : 0) << threads;
            EXPECT_EQ(out.at(24, 8).blue, 255) << threads;
        }
    }
}

// Layer-set particles take their texture from the layer-set list.
TEST(ShapeKinds, LayerSetParticlesReadTheLayerSetList) {
    std::vector<u8> texture = quadrant_texture<u8>(8);
    SimInfo info;
    info.render_data.particle_texture_caches = {held_entry(texture, 8)};
    particle_info p = quad(1, 2.0f, 2.0f, 14.0f, 14.0f, 20.0f, {1, 1, 1, 1});
    p.layer_set_texture = 1;
    p.layer_set_index = 3;
    frame<u8> out(16, 16);
    software_pass(info, out.info(), {p}, 1);
    EXPECT_EQ(out.at(4, 4), opaque<u8>(1, 0, 0));
    EXPECT_EQ(out.at(11, 11), opaque<u8>(0, 0, 1));
}

TEST(ShapeKinds, FlatQuadsTrianglesAndModelInstances) {
    struct Case {
        const char* name;
        int kind;
        std::uint8_t triangle;
        bool centre_drawn, below_diagonal_drawn;
    };
    // The quad spans (4, 4)-(28, 28); as a triangle (corners 0, 1, 2) it keeps the upper right half.
    const Case cases[] = {{"flat quad", 3, 0, true, true},
                          {"flat triangle", 3, 1, true, false},
                          {"model instance", 4, 0, false, false},
                          {"unknown kind", 9, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimInfo info;
        particle_info p = quad(c.kind, 4.0f, 4.0f, 28.0f, 28.0f, 10.0f, kGreen);
        p.triangle = c.triangle;
        frame<u8> out(32, 32);
        software_pass(info, out.info(), {p}, 2);
        EXPECT_EQ(out.at(20, 12).green, c.centre_drawn ? 255 : 0);
        EXPECT_EQ(out.at(8, 24).green, c.below_diagonal_drawn ? 255 : 0);
    }
}

// ---- Same pixels whatever the worker count ----

struct lcg {
    std::uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
    float in(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// Discs, flat quads and triangles, one- and two-sided textured quads, in all transfer modes,
// scattered over and past the frame; one in eight quads and triangles blurred.
std::vector<particle_info> mixed_scene(int width, int height, int count) {
    lcg rng{2024};
    std::vector<particle_info> ps;
    for (int i = 0; i < count; ++i) {
        const float x = rng.in(-12.0f, width + 12.0f), y = rng.in(-12.0f, height + 12.0f);
        const float z = rng.in(1.0f, 100.0f);
        const render::rgba<float> colour{rng.in(0.2f, 1.0f), rng.next(), rng.next(), rng.next()};
        const int kinds[] = {0, 3, 1, 2}; // disc, flat, textured, two-sided textured
        const int kind = kinds[static_cast<int>(rng.next() * 4.0f) & 3];
        particle_info p;
        if (kind == 0) {
            p = disc(x, y, z, rng.in(0.5f, 14.0f), colour, rng.next());
        } else {
            p = quad(kind, 0, 0, 0, 0, z, colour);
            const float s = rng.in(2.0f, 20.0f), a = rng.in(0.0f, 6.2831853f);
            for (int k = 0; k < 4; ++k) {
                const float t = a + 1.5707964f * static_cast<float>(k);
                p.corners[k] = {x + s * std::cos(t), y + s * std::sin(t), rng.in(0.5f, 2.0f)};
            }
            p.triangle = kind == 3 && rng.next() < 0.3f;
            p.mirror = rng.next() < 0.5f;
            if (rng.next() < 0.125f)
                p.blur_margin = rng.in(0.3f, 6.0f);
        }
        p.transfer_mode = 1 + static_cast<int>(rng.next() * 4.0f); // 1 normal .. 4 stencil
        ps.push_back(p);
    }
    return ps;
}

// Regions differ in their bands from one worker count to the next, never in their columns; blurred
// quads and triangles across a band border come out as they do in one region.
template <class P> void expect_same_pixels_for_any_worker_count() {
    // 96 x 54: at eight workers, bands of about seven rows, which most particles cross.
    constexpr int w = 96, h = 54;
    std::vector<P> texture = quadrant_texture<P>(16);
    const std::vector<particle_info> ps = mixed_scene(w, h, 540);
    for (const int sample_rows : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "sample rows " << sample_rows);
        SimInfo info;
        info.render_data.quality_samples = sample_rows;
        info.render_data.layer_texture_caches = {held_entry(texture, 16)};
        frame<P> one(w, h);
        EXPECT_FALSE(software_pass(info, one.info(), ps, 1).aborted);
        // The scene covers much of the frame.
        const std::size_t untouched =
            static_cast<std::size_t>(std::count(one.pixels.begin(), one.pixels.end(), P{}));
        EXPECT_LT(untouched, one.pixels.size() / 4);
        for (const int workers : {2, 8}) {
            frame<P> out(w, h);
            const pass_result r = software_pass(info, out.info(), ps, workers);
            EXPECT_FALSE(r.aborted);
            EXPECT_TRUE(out.pixels == one.pixels) << workers << " workers";
        }
    }
}

TEST(TiledDispatch, SamePixelsForOneTwoAndEightWorkers8Bit) {
    expect_same_pixels_for_any_worker_count<u8>();
}
TEST(TiledDispatch, SamePixelsForOneTwoAndEightWorkers16Bit) {
    expect_same_pixels_for_any_worker_count<u16>();
}
TEST(TiledDispatch, SamePixelsForOneTwoAndEightWorkersFloat) {
    expect_same_pixels_for_any_worker_count<f32>();
}

// Regions that are not bands of columns (bands cut at other rows in the left and the right half,
// an empty region) still draw each particle in every region it touches: the pixels of the bands of
// columns one worker draws.
TEST(TiledDispatch, RegionsOffTheGridDrawAsTheGridDoes) {
    constexpr int w = 96, h = 54;
    std::vector<u8> texture = quadrant_texture<u8>(16);
    const std::vector<particle_info> ps = mixed_scene(w, h, 400);
    SimInfo info;
    info.render_data.layer_texture_caches = {held_entry(texture, 16)};
    frame<u8> grid(w, h);
    software_pass(info, grid.info(), ps, 1);
    for (const int threads : {1, 3}) {
        frame<u8> tiled(w, h);
        std::vector<particle_info_sort> records = sort_records(ps, w, h);
        particles::render_thread_data regions;
        regions.regions = {{0, 0, 19, 23},  {0, 24, 19, 47}, {20, 0, 53, 23},  {20, 24, 53, 47}, {5, 5, 4, 4},
                           {0, 48, 29, 71}, {0, 72, 29, 95}, {30, 48, 53, 71}, {30, 72, 53, 95}};
        regions.states.assign(regions.regions.size(), 0);
        particles::thread_manager manager;
        for (int t = 0; t < threads; ++t)
            manager.launch(
                [&] { particle_thread_manager(info, tiled.info(), nullptr, ps, records, regions, manager); });
        manager.wait();
        EXPECT_TRUE(tiled.pixels == grid.pixels) << threads << " threads";
        EXPECT_EQ(regions.states, std::vector<std::int32_t>(9, 1));
    }
}

// A blurred quad whose corners lie inside one region still reaches the next one with its blur.
TEST(TiledDispatch, BlurredQuadReachesIntoNeighbouringRegions) {
    for (const int kind : {3, 1}) {
        SCOPED_TRACE(kind == 3 ? "flat" : "textured");
        std::vector<u8> texture = quadrant_texture<u8>(8);
        SimInfo info;
        info.render_data.layer_texture_caches = {held_entry(texture, 8)};
        // 100 x 72 on 4 threads: the first band holds rows 0 to 17. The corners cover rows 12 to 15;
        // grown by the blur alone the quad would end at row 17, but its blur reaches row 18.
        particle_info p = quad(kind, 30.0f, 12.0f, 40.0f, 15.9f, 10.0f, kGreen);
        p.blur_margin = 2.1f;
        frame<u8> tiled(100, 72), whole(100, 72);
        software_pass(info, tiled.info(), {p}, 4);
        whole_frame(info, whole.info(), {p});
        ASSERT_GT(whole.at(35, 18).alpha, 0);
        EXPECT_EQ(tiled.at(35, 18).alpha, whole.at(35, 18).alpha);
        EXPECT_TRUE(tiled.pixels == whole.pixels);
    }
}

// ---- Depth layer ----

// The depth layer is loaded with its own pixel depth: green c is stored as
// 1 / ("Z map to white" + c ("Z map to black" - "Z map to white")).
template <class P> void expect_depth_layer_loaded() {
    using traits = render::pixel_traits<P>;
    constexpr int w = 8, h = 2;
    frame<P> out(w, h);
    std::vector<P> layer(static_cast<std::size_t>(w) * h);
    for (int x = 0; x < w; ++x) {
        const float c = static_cast<float>(x) / static_cast<float>(w - 1);
        for (int y = 0; y < h; ++y)
            layer[static_cast<std::size_t>(y) * w + x].green =
                static_cast<typename traits::channel>(std::lround(c * static_cast<float>(traits::white)));
    }
    SimInfo info;
    info.render_data.z_map_white = 100.0f;
    info.render_data.z_map_black = 500.0f;
    TextureCacheData entry;
    entry.valid = true;
    entry.views = {layer_def(layer, w, h)};
    info.render_data.zbuffer_caches = {entry};
    std::shared_ptr<particles::z_buffer> depth = particles::make_z_buffer(out.info());
    particle_draw_external_z_buffer(info, depth);
    const render::surface<float> s = depth->depth_surface();
    for (int x = 0; x < w; ++x) {
        const float c =
            static_cast<float>(layer[static_cast<std::size_t>(x)].green) / static_cast<float>(traits::white);
        EXPECT_FLOAT_EQ(s.row(1)[x], 1.0f / (100.0f + c * 400.0f)) << x;
    }

    // The loaded depth hides what lies behind it: a disc at depth 50 shows, one at 1000 does not.
    const std::vector<particle_info> ps = {disc(2.0f, 1.0f, 1000.0f, 1.0f, kRed),
                                           disc(6.0f, 1.0f, 50.0f, 1.0f, kRed)};
    software_pass(info, out.info(), ps, 2, depth);
    EXPECT_EQ(out.at(2, 1).alpha, typename traits::channel{});
    EXPECT_GT(out.at(6, 1).alpha, typename traits::channel{});
}

TEST(DepthLayer, LoadsWithItsOwnPixelDepth) {
    {
        SCOPED_TRACE("8-bit");
        expect_depth_layer_loaded<u8>();
    }
    {
        SCOPED_TRACE("16-bit");
        expect_depth_layer_loaded<u16>();
    }
    {
        SCOPED_TRACE("float");
        expect_depth_layer_loaded<f32>();
    }
}

// The obstruction layer is placed by its matrix and seen through the output's camera: a 64 x 64
// layer moved to (-32, -32, 200) covers the middle half of a 64 x 64 output at zoom 100, and hides
// what lies behind it at the depth particles are tested at. Its transparent right half hides
// nothing.
template <class P> void expect_obstruction_layer_drawn() {
    constexpr int n = 64;
    std::vector<P> layer(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n / 2; ++x)
            layer[static_cast<std::size_t>(y) * n + x] = opaque<P>(1, 1, 1);
    SimInfo info;
    SimRenderData& rd = info.render_data;
    rd.out_width = n;
    rd.out_height = n;
    rd.camera_matrix = kIdentityMatrix4;
    rd.camera_distance = 100.0f;
    rd.plane_height = static_cast<float>(n);
    rd.obstruction_record.matrix = kIdentityMatrix4;
    rd.obstruction_record.matrix.mat[3][0] = -32.0;
    rd.obstruction_record.matrix.mat[3][1] = -32.0;
    rd.obstruction_record.matrix.mat[3][2] = 200.0;
    TextureCacheData entry;
    entry.valid = true;
    entry.views = {layer_def(layer, n, n)};
    rd.obstruction_caches = {entry};

    frame<P> out(n, n);
    std::shared_ptr<particles::z_buffer> depth = particles::make_z_buffer(out.info());
    particle_draw_z_buffer(info, depth);
    const render::surface<float> s = depth->depth_surface();
    EXPECT_NEAR(s.row(24)[24], 1.0f / 200.0f, 1e-6f);
    EXPECT_EQ(s.row(8)[8], -std::numeric_limits<float>::infinity());   // beside the layer
    EXPECT_EQ(s.row(24)[40], -std::numeric_limits<float>::infinity()); // its transparent half

    const std::vector<particle_info> ps = {disc(24.5f, 24.5f, 300.0f, 5.0f, kRed),
                                           disc(24.5f, 40.5f, 150.0f, 5.0f, kGreen),
                                           disc(40.5f, 24.5f, 300.0f, 5.0f, kBlue)};
    software_pass(info, out.info(), ps, 2, depth);
    EXPECT_EQ(out.at(24, 24), P{});
    EXPECT_EQ(out.at(24, 40), opaque<P>(0, 1, 0));
    EXPECT_EQ(out.at(40, 24), opaque<P>(0, 0, 1));
}

TEST(DepthLayer, ObstructionLayerHidesWhatLiesBehindIt) {
    {
        SCOPED_TRACE("8-bit");
        expect_obstruction_layer_drawn<u8>();
    }
    {
        SCOPED_TRACE("16-bit");
        expect_obstruction_layer_drawn<u16>();
    }
    {
        SCOPED_TRACE("float");
        expect_obstruction_layer_drawn<f32>();
    }
}

TEST(DepthLayer, NothingToLoadLeavesTheBufferEmpty) {
    std::vector<u8> layer(4, opaque<u8>(1, 1, 1));
    struct Case {
        const char* name;
        bool add_entry, valid, add_view, pixels;
    };
    const Case cases[] = {{"no entry", false, false, false, false},
                          {"entry not valid", true, false, true, true},
                          {"no frame", true, true, false, false},
                          {"frame without pixels", true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame<u8> out(2, 2);
        SimInfo info;
        info.render_data.z_map_white = 1.0f;
        info.render_data.z_map_black = 2.0f;
        if (c.add_entry) {
            TextureCacheData e;
            e.valid = c.valid;
            if (c.add_view)
                e.views = {layer_def(layer, 2, 2)};
            if (c.add_view && !c.pixels)
                e.views[0].data = nullptr;
            info.render_data.zbuffer_caches = {e};
        }
        info.render_data.obstruction_caches = info.render_data.zbuffer_caches;
        info.render_data.out_width = info.render_data.out_height = 2;
        info.render_data.camera_distance = 1.0f;
        info.render_data.obstruction_record.matrix.mat[3][2] = 1.0;
        std::shared_ptr<particles::z_buffer> depth = particles::make_z_buffer(out.info());
        particle_draw_external_z_buffer(info, depth);
        particle_draw_z_buffer(info, depth);
        const render::surface<float> s = depth->depth_surface();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(s.row(y)[x], -std::numeric_limits<float>::infinity());
        particle_draw_external_z_buffer(info, nullptr);
        particle_draw_z_buffer(info, nullptr);
    }
}

// ---- Abort ----

// A host abort callback that records the threads it was called on.
struct abort_recorder {
    static inline std::mutex mutex;
    static inline std::vector<std::thread::id> threads;
    static inline std::atomic<PF_Err> answer{PF_Err_NONE};
    static inline std::atomic<PF_ProgPtr> last_ref{nullptr};

    static PF_Err callback(PF_ProgPtr ref) {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::this_thread::get_id());
        last_ref = ref;
        return answer.load();
    }
    static void reset(PF_Err a) {
        std::lock_guard<std::mutex> lock(mutex);
        threads.clear();
        answer = a;
        last_ref = nullptr;
    }
};

TEST(AbortCheck, AsksTheHostAbortCallback) {
    int effect = 0, other = 0;
    PF_InData in{};
    in.inter.abort = abort_recorder::callback;
    in.effect_ref = reinterpret_cast<PF_ProgPtr>(&other);
    struct Case {
        const char* name;
        bool with_in_data, with_callback;
        PF_Err answer;
        int expected;
    };
    const Case cases[] = {{"no input record", false, false, PF_Interrupt_CANCEL, 0},
                          {"no callback", true, false, PF_Interrupt_CANCEL, 0},
                          {"not cancelled", true, true, PF_Err_NONE, 0},
                          {"cancelled", true, true, PF_Interrupt_CANCEL, 2},
                          {"any other answer", true, true, PF_Err_OUT_OF_MEMORY, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        abort_recorder::reset(c.answer);
        in.inter.abort = c.with_callback ? abort_recorder::callback : nullptr;
        SimInfo info;
        info.render_data.key_info.in_data = c.with_in_data ? &in : nullptr;
        info.render_data.key_info.effect_ref = reinterpret_cast<PF_ProgPtr>(&effect);
        EXPECT_EQ(Abort_Check(info), c.expected);
        if (c.with_callback) {
            EXPECT_EQ(abort_recorder::last_ref.load(), reinterpret_cast<PF_ProgPtr>(&effect));
        }
    }
}

// Every worker polls the host once per region, through the starting thread; a cancel stops them.
TEST(TiledDispatch, AbortIsPolledPerRegionOnTheStartingThread) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
        abort_recorder::reset(cancel ? PF_Interrupt_CANCEL : PF_Err_NONE);
        PF_InData in{};
        in.inter.abort = abort_recorder::callback;
        SimInfo info;
        info.render_data.key_info.in_data = &in;
        frame<u8> out(120, 80);
        const pass_result r = software_pass(info, out.info(), mixed_scene(120, 80, 300), 4);
        EXPECT_EQ(r.aborted, cancel);
        std::lock_guard<std::mutex> lock(abort_recorder::mutex);
        for (const std::thread::id& id : abort_recorder::threads)
            EXPECT_EQ(id, std::this_thread::get_id());
        if (cancel) {
            EXPECT_GE(abort_recorder::threads.size(), 1u);
        } else {
            EXPECT_EQ(abort_recorder::threads.size(), 16u);
        }
    }
}

// A region's list stops at every 10000th particle once the manager is aborted.
TEST(TiledDispatch, AbortedManagerStopsTheRegionList) {
    std::vector<particle_info> ps;
    for (int i = 0; i < 10; ++i)
        ps.push_back(disc(5.0f + 10.0f * i, 5.0f, 1.0f, 3.0f, kRed));
    std::vector<particle_info_compact> list;
    for (const particle_info& p : ps)
        list.push_back({&p, p.position.z});
    for (const bool aborted : {false, true}) {
        SCOPED_TRACE(aborted ? "aborted" : "running");
        SimInfo info;
        frame<u8> out(100, 10);
        particles::thread_manager manager;
        if (aborted)
            manager.abort();
        particle_thread_render(info, particles::make_quorvale_bitmap(out.info(), {0, 0, 99, 9}, nullptr, 2),
                               list, &manager);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(out.at(5 + 10 * i, 5).red, aborted ? 0 : 255) << i;
        // Without a manager nothing stops the list.
        frame<u8> plain(100, 10);
        particle_thread_render(info, particles::make_quorvale_bitmap(plain.info(), {0, 0, 99, 9}, nullptr, 2),
                               list, nullptr);
        EXPECT_EQ(plain.at(95, 5).red, 255);
    }
}

} // namespace
