#include "Quorvale_render/raster/blur_bounds.h"
#include "Quorvale_render/raster/gaussian_blur.h"
#include "Quorvale_render/raster/vector_allocator.h"

#include "tests/render_raster/raster_test_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace render {
namespace {

TEST(BoxPass, FractionalRadiusGivesTheCentreThreeQuartersAndNeighboursAnEighth) {
    // Blur 0.5 gives the box radius 1/6: n = 0, frac = 1/6, D = 4/3.
    const float radius = 0.5f / 3.0f;
    std::vector<float> row(9, 0.0f), out(9, -1.0f);
    row[4] = 1.0f;
    blur_detail::box_pass(radius, row.data(), 9, 1, 9, out.data(), 1);
    for (int x = 0; x < 9; ++x)
        EXPECT_NEAR(out[x], x == 4 ? 0.75f : (x == 3 || x == 5) ? 0.125f : 0.0f, 1e-6f) << x;
}

TEST(BoxPass, EdgesRepeatAndOneElementRowsStay) {
    std::vector<float> row{2.0f, 0.0f, 0.0f, 0.0f}, out(4);
    blur_detail::box_pass(1.0f, row.data(), 4, 1, 4, out.data(), 1);
    // Radius 1, D = 3: the first window sees the first element twice.
    EXPECT_NEAR(out[0], 4.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(out[1], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
    std::vector<float> one{0.75f}, one_out(1);
    blur_detail::box_pass(2.5f, one.data(), 1, 1, 1, one_out.data(), 1);
    EXPECT_NEAR(one_out[0], 0.75f, 1e-6f);
}

// Three pairs of [1, 6, 1] / 8 passes: the separable kernel [1, 18, 111, 252, 111, 18, 1] / 512.
constexpr float kernel[7] = {1.0f / 512,   18.0f / 512, 111.0f / 512, 252.0f / 512,
                             111.0f / 512, 18.0f / 512, 1.0f / 512};

template <class T> class GaussianBlur : public ::testing::Test {};
using element_types = ::testing::Types<float, unsigned short, unsigned char, rgba<float>,
                                       uint_rgba<unsigned short>, uint_rgba<unsigned char>>;
TYPED_TEST_SUITE(GaussianBlur, element_types);

template <class T> using ch = blur_detail::channels<T>;

template <class T> float full_scale() {
    using C = typename ch<T>::type;
    if constexpr (std::is_floating_point_v<C>)
        return 1.0f;
    else if constexpr (sizeof(C) == 2)
        return 32768.0f;
    else
        return 255.0f;
}

TYPED_TEST(GaussianBlur, ImpulseSpreadsWithTheKernelWeights) {
    using T = TypeParam;
    using C = typename ch<T>::type;
    // An impulse of full value at (10, 10) of a 21 x 21 surface whose corner is (3, 5).
    const float full = full_scale<T>();
    std::vector<T> buffer(21 * 21);
    surface<T> s = surface_over(buffer.data(), rectangle{3, 5, 23, 25}, 21);
    for (int c = 0; c < ch<T>::count; ++c)
        ch<T>::set(s.at(13, 15), c, static_cast<C>(full));
    vector_allocator scratch;
    gaussian_blur(0.5f / 3.0f, s, scratch);
    EXPECT_GE(scratch.size(), buffer.size() * sizeof(T));
    // Truncation loses up to one unit per pass in the integer types.
    const float tolerance = std::is_floating_point_v<C> ? 1e-6f : 6.0f;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const float w = (std::abs(dx) <= 3 && std::abs(dy) <= 3) ? kernel[dx + 3] * kernel[dy + 3] : 0.0f;
            for (int c = 0; c < ch<T>::count; ++c)
                EXPECT_NEAR(static_cast<float>(ch<T>::get(s.at(13 + dx, 15 + dy), c)), w * full, tolerance)
                    << dx << " " << dy << " channel " << c;
        }
}

TYPED_TEST(GaussianBlur, UniformStaysUniformAndOneRowIsFilteredAlongItsLength) {
    using T = TypeParam;
    using C = typename ch<T>::type;
    const float full = full_scale<T>();
    std::vector<T> buffer(12 * 7);
    surface<T> s = surface_over(buffer.data(), rectangle{0, 0, 11, 6}, 12);
    for (T& e : buffer)
        for (int c = 0; c < ch<T>::count; ++c)
            ch<T>::set(e, c, static_cast<C>(full * 0.5f));
    vector_allocator scratch;
    gaussian_blur(1.7f, s, scratch);
    const T first = buffer[0];
    for (const T& e : buffer)
        for (int c = 0; c < ch<T>::count; ++c)
            EXPECT_EQ(ch<T>::get(e, c), ch<T>::get(first, c));

    // One row: the vertical passes see single elements and leave them as they are.
    std::vector<T> line(9);
    surface<T> l = surface_over(line.data(), rectangle{0, 0, 8, 0}, 9);
    for (int c = 0; c < ch<T>::count; ++c)
        ch<T>::set(line[4], c, static_cast<C>(full));
    gaussian_blur(0.5f / 3.0f, l, scratch);
    const float tolerance = std::is_floating_point_v<C> ? 1e-6f : 6.0f;
    for (int x = 1; x < 8; ++x)
        EXPECT_NEAR(static_cast<float>(ch<T>::get(line[x], 0)), kernel[x - 1] * full, tolerance) << x;
}

TEST(BlurBounds, MarginClipsToOutputAndEndsPastTheGrownRegion) {
    const rectangle bounds{0, 0, 99, 79};
    const rectangle region{20, 10, 39, 29};
    const particles::raster_vertex tri[3] = {
        {25.7f, 12.2f, 1, 0, 0}, {31.9f, 14.0f, 1, 0, 0}, {27.0f, 19.9f, 1, 0, 0}};
    // Blur 0.5: ceil gives 1, the margin is 3.
    EXPECT_EQ(particles::blur_margin(0.5f), 3);
    EXPECT_EQ(particles::blur_margin(2.0f), 6);
    auto b = particles::blur_bounds(bounds, region, tri, 0.5f);
    EXPECT_EQ(b.rect, (rectangle{22, 9, 34, 22}));
    EXPECT_TRUE(b.touches_region);
    // A triangle at the output's corner stops at the bounds.
    const particles::raster_vertex corner[3] = {{1, 1, 1, 0, 0}, {4, 1, 1, 0, 0}, {1, 4, 1, 0, 0}};
    b = particles::blur_bounds(bounds, rectangle{0, 0, 10, 10}, corner, 3.0f);
    EXPECT_EQ(b.rect, (rectangle{0, 0, 13, 13}));
    // Farther than the margin from the region: does not touch it.
    const particles::raster_vertex far[3] = {{44, 12, 1, 0, 0}, {50, 12, 1, 0, 0}, {44, 20, 1, 0, 0}};
    EXPECT_FALSE(particles::blur_bounds(bounds, region, far, 1.0f).touches_region);
    EXPECT_TRUE(particles::blur_bounds(bounds, region, far, 2.0f).touches_region);
    // Left and top ends do not depend on the region (the blur's sums start there for any region),
    // right and bottom ends stop a margin past it.
    const particles::raster_vertex tall[3] = {
        {2.5f, 1.0f, 1, 0, 0}, {70.0f, 1.0f, 1, 0, 0}, {2.5f, 60.0f, 1, 0, 0}};
    EXPECT_EQ(particles::blur_bounds(bounds, region, tall, 0.5f).rect, (rectangle{0, 0, 42, 32}));
    EXPECT_EQ(particles::blur_bounds(bounds, bounds, tall, 0.5f).rect, (rectangle{0, 0, 73, 63}));
}

} // namespace
} // namespace render
