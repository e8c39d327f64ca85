// Degenerate and non-finite geometry must never write outside the render region or read
// outside the buffers (run under the sanitizers), nor write NaN inside it; beyond that, what it
// draws inside is unspecified. A blur radius far wider than the frame spreads a small shape to
// nothing.

#include "tests/render_raster/raster_test_frame.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace particles {
namespace {

using testing::test_frame;

template <class P> bool has_nan(const P& p) {
    if constexpr (render::is_float_pixel<P>)
        return std::isnan(p.alpha) || std::isnan(p.red) || std::isnan(p.green) || std::isnan(p.blue);
    else
        return false;
}

// Equal for integer pixels; within `tolerance` on every channel for float pixels (a blur that
// spreads a shape over far more than the frame leaves float traces of the order of 1e-7).
template <class P> bool nearly_equal(const P& a, const P& b, float tolerance = 1e-4f) {
    if constexpr (render::is_float_pixel<P>)
        return std::fabs(a.alpha - b.alpha) <= tolerance && std::fabs(a.red - b.red) <= tolerance &&
               std::fabs(a.green - b.green) <= tolerance && std::fabs(a.blue - b.blue) <= tolerance;
    else
        return a == b;
}

template <class P> class BadInput : public ::testing::Test {};
using pixel_types = ::testing::Types<render::rgba<float>, render::uint_rgba<unsigned short>,
                                     render::uint_rgba<unsigned char>>;
TYPED_TEST_SUITE(BadInput, pixel_types);

TYPED_TEST(BadInput, NonFiniteAndHugeCornersStayInsideTheRegion) {
    using P = TypeParam;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    const float coords[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f, 3.5f, 40.25f, -7.0f, 1e-30f, 20.0f, 33.3f};
    const float ws[] = {0.0f, -1.0f, nan, inf, 1e-30f, 1.0f, 2.5f};
    const double blurs[] = {0.0, 0.0, 0.0, -1.0, 0.3, 2.0, static_cast<double>(nan), 1e30};
    const render::rgba<float> colour{0.9f, 0.5f, 0.25f, 1.0f};
    test_frame<P> tex(3, 2);
    for (P& t : tex.pixels)
        t.alpha = t.red = static_cast<decltype(t.alpha)>(render::pixel_traits<P>::white);
    bitmap_info empty_texture{};

    P marker{};
    marker.green = 1;
    uint32_t state = 7;
    auto pick = [&](auto const& table) {
        state = static_cast<uint32_t>(uint64_t(state) * 16807u % 2147483647u);
        return table[state % (sizeof(table) / sizeof(table[0]))];
    };
    for (int sampling : {2, 8}) {
        test_frame<P> f(64, 48, 2);
        for (P& p : f.pixels)
            p = marker;
        auto z = make_z_buffer(f.info());
        const render::rectangle region{8, 10, 50, 37};
        auto t = f.target(sampling, region, z);
        for (int i = 0; i < 60; ++i) {
            render::vec3 c[4];
            for (auto& v : c)
                v = {pick(coords), pick(coords), pick(ws)};
            // Half of the shapes get one sane corner pair so that something is drawn.
            if (i % 2 == 0)
                c[0] = {12, 14, 1}, c[2] = {40, 30, 1};
            const double blur = pick(blurs);
            const int mode = 1 + i % 4;
            t->draw_flat_triangle(c[0], c[1], c[2], colour, blur, mode, false, 0.0f);
            t->draw_flat_quad(c[0], c[1], c[2], c[3], colour, blur, mode, false, 0.0f);
            t->draw_textured_quad(c[0], c[1], c[2], c[3], i % 3 ? tex.info() : empty_texture, blur, colour,
                                  0.5f, mode, i % 2 == 0, 1 + i % 3, colour, colour);
        }
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.stride; ++x)
                if (!(x >= region.x0 && x <= region.x1 && y >= region.y0 && y <= region.y1)) {
                    ASSERT_EQ(f.at(x, y), marker) << x << " " << y;
                } else {
                    ASSERT_FALSE(has_nan(f.at(x, y))) << x << " " << y;
                }
    }
}

// A shape well inside the frame blurred with an unbounded radius: its colour spreads over
// far more than the frame, so no pixel, inside the region or outside it, visibly changes.
TYPED_TEST(BadInput, UnboundedBlurDrawsNothing) {
    using P = TypeParam;
    constexpr auto white = render::pixel_traits<P>::white;
    using C = typename render::pixel_traits<P>::channel;
    P grey{};
    grey.alpha = static_cast<C>(white);
    grey.red = grey.green = grey.blue = static_cast<C>(white / 2);
    test_frame<P> tex(3, 2);
    for (P& t : tex.pixels)
        t.alpha = t.red = static_cast<C>(white);
    const render::rgba<float> colour{1.0f, 1.0f, 0.5f, 0.25f};
    const render::vec3 c[4] = {{20, 16, 1}, {36, 18, 1}, {34, 30, 1}, {22, 28, 1}};
    const double blurs[] = {static_cast<double>(FLT_MAX), std::numeric_limits<double>::infinity(), 1e30};
    const char* shapes[] = {"flat triangle", "flat quad", "textured quad"};
    for (double blur : blurs)
        for (int shape = 0; shape < 3; ++shape)
            for (int mode = 1; mode <= 4; ++mode)
                for (bool depth : {false, true}) {
                    test_frame<P> f(64, 48, 2);
                    for (P& p : f.pixels)
                        p = grey;
                    const render::rectangle region{8, 10, 50, 37};
                    // The target does not own the depth buffer.
                    const std::shared_ptr<z_buffer> z = depth ? make_z_buffer(f.info()) : nullptr;
                    auto t = f.target(4, region, z);
                    if (shape == 0)
                        t->draw_flat_triangle(c[0], c[1], c[2], colour, blur, mode, false, 0.0f);
                    else if (shape == 1)
                        t->draw_flat_quad(c[0], c[1], c[2], c[3], colour, blur, mode, false, 0.0f);
                    else
                        t->draw_textured_quad(c[0], c[1], c[2], c[3], tex.info(), blur, colour, 0.5f, mode,
                                              false, 1, colour, colour);
                    for (int y = 0; y < f.height; ++y)
                        for (int x = 0; x < f.width; ++x)
                            ASSERT_TRUE(nearly_equal(f.at(x, y), grey))
                                << shapes[shape] << " blur " << blur << " mode " << mode << " at " << x << " "
                                << y << ": " << f.at(x, y);
                }
}

} // namespace
} // namespace particles
