#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/raster/z_buffer_impl.h"
#include "raster_frame.h"

namespace {

using namespace render_test;
constexpr float minus_inf = -std::numeric_limits<float>::infinity();

template <class P> class render_core_z_buffer : public ::testing::Test {};
using pixel_types = ::testing::Types<f32, u16, u8>;
TYPED_TEST_SUITE(render_core_z_buffer, pixel_types);

template <class P> std::shared_ptr<particles::z_buffer> make_depth(int w, int h) {
    return particles::make_z_buffer({w, h, nullptr, 0, render::pixel_traits<P>::bits});
}

TYPED_TEST(render_core_z_buffer, NewBufferObstructsNothing) {
    auto z = make_depth<TypeParam>(7, 5);
    const render::surface<float> s = z->depth_surface();
    EXPECT_EQ(s.rect, (render::rectangle{0, 0, 6, 4}));
    EXPECT_EQ(s.stride, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(s.at(x, y), minus_inf);
    EXPECT_TRUE(dynamic_cast<particles::z_buffer_impl<TypeParam>*>(z.get()));
}

TYPED_TEST(render_core_z_buffer, ExternalDepthMapsGreenToReciprocalDepth) {
    using P = TypeParam;
    frame<P> layer(4, 3, 2); // padded rows: addressing follows rowbytes
    layer.at(0, 0).green = 0;
    layer.at(1, 0).green = scale<P>(1.0);
    layer.at(2, 0).green = scale<P>(0.5);
    layer.at(3, 2).green = scale<P>(1.0);
    auto z = make_depth<P>(4, 3);
    // An earlier value is replaced too.
    z->depth_surface().at(0, 1) = 123.0f;
    z->load_external_depth(layer.info(), 10.0f, 100.0f);
    const render::surface<float> s = z->depth_surface();
    EXPECT_FLOAT_EQ(s.at(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(s.at(1, 0), 0.01f);
    EXPECT_NEAR(s.at(2, 0), 1.0f / 55.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.at(0, 1), 0.1f);
    EXPECT_FLOAT_EQ(s.at(3, 2), 0.01f);
}

TYPED_TEST(render_core_z_buffer, ExternalDepthReadsOnlyTheOverlap) {
    using P = TypeParam;
    frame<P> small(3, 2);
    auto z = make_depth<P>(5, 4);
    z->load_external_depth(small.info(), 2.0f, 4.0f);
    const render::surface<float> s = z->depth_surface();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            if (x < 3 && y < 2) {
                EXPECT_FLOAT_EQ(s.at(x, y), 0.5f) << x << "," << y;
            } else {
                EXPECT_EQ(s.at(x, y), minus_inf) << x << "," << y;
            }
        }
    // A larger layer is read only over the buffer.
    frame<P> big(9, 9);
    auto z2 = make_depth<P>(2, 2);
    z2->load_external_depth(big.info(), 4.0f, 8.0f);
    EXPECT_FLOAT_EQ(z2->depth_surface().at(1, 1), 0.25f);
}

TYPED_TEST(render_core_z_buffer, ExternalDepthOfAnotherPixelDepthIsNotRead) {
    using P = TypeParam;
    frame<P> layer(3, 3);
    for (int bits : {0, 8, 16, 32}) {
        if (particles::pixel_kind_of(bits) == particles::pixel_kind_of_type<P>())
            continue;
        auto info = layer.info();
        info.bits = bits;
        auto z = make_depth<P>(3, 3);
        z->load_external_depth(info, 1.0f, 2.0f);
        EXPECT_EQ(z->depth_surface().at(1, 1), minus_inf) << bits;
    }
    // A frame whose rows are shorter than its width is not read either.
    auto info = layer.info();
    info.rowbytes = 4;
    auto z = make_depth<P>(3, 3);
    z->load_external_depth(info, 1.0f, 2.0f);
    EXPECT_EQ(z->depth_surface().at(0, 0), minus_inf);
}

TYPED_TEST(render_core_z_buffer, ZeroDenominatorStoresInfinity) {
    using P = TypeParam;
    frame<P> layer(1, 1);
    auto z = make_depth<P>(1, 1);
    z->load_external_depth(layer.info(), 0.0f, 5.0f);
    EXPECT_EQ(z->depth_surface().at(0, 0), std::numeric_limits<float>::infinity());
}

TEST(render_core_factories, PixelTypeAndSampleRows) {
    std::vector<f32> pixels(16);
    particles::bitmap_info info{4, 4, pixels.data(), 4 * 16, 32};
    auto rows_of = [&](int bits, int sampling) -> int {
        info.bits = bits;
        auto b = particles::make_quorvale_bitmap(info, {0, 0, 3, 3}, nullptr, sampling);
        using namespace particles;
        if (bits == 8) {
            if (dynamic_cast<quorvale_bitmap<u8, 1, 5>*>(b.get()))
                return 1;
            if (dynamic_cast<quorvale_bitmap<u8, 2, 5>*>(b.get()))
                return 2;
            if (dynamic_cast<quorvale_bitmap<u8, 4, 5>*>(b.get()))
                return 4;
            if (dynamic_cast<quorvale_bitmap<u8, 8, 5>*>(b.get()))
                return 8;
        } else if (bits == 16) {
            if (dynamic_cast<quorvale_bitmap<u16, 1, 5>*>(b.get()))
                return 1;
            if (dynamic_cast<quorvale_bitmap<u16, 2, 5>*>(b.get()))
                return 2;
            if (dynamic_cast<quorvale_bitmap<u16, 4, 5>*>(b.get()))
                return 4;
            if (dynamic_cast<quorvale_bitmap<u16, 8, 5>*>(b.get()))
                return 8;
        } else {
            if (dynamic_cast<quorvale_bitmap<f32, 1, 5>*>(b.get()))
                return 1;
            if (dynamic_cast<quorvale_bitmap<f32, 2, 5>*>(b.get()))
                return 2;
            if (dynamic_cast<quorvale_bitmap<f32, 4, 5>*>(b.get()))
                return 4;
            if (dynamic_cast<quorvale_bitmap<f32, 8, 5>*>(b.get()))
                return 8;
        }
        return -1;
    };
    for (int bits : {8, 16, 32, 0, 31, -4}) {
        EXPECT_EQ(rows_of(bits, 1), 1) << bits;
        EXPECT_EQ(rows_of(bits, 4), 4) << bits;
        EXPECT_EQ(rows_of(bits, 8), 8) << bits;
        for (int other : {0, 2, 3, 16, -1})
            EXPECT_EQ(rows_of(bits, other), 2) << bits << " " << other;
    }
}

// An output of 0 bits per channel is drawn as float pixels, with a float depth buffer.
TEST(render_core_factories, ZeroBitsDrawFloatPixels) {
    std::vector<f32> pixels(16);
    const particles::bitmap_info info{4, 4, pixels.data(), 64, 0};
    auto depth = particles::make_z_buffer(info);
    EXPECT_TRUE(dynamic_cast<particles::z_buffer_impl<f32>*>(depth.get()));
    auto b = particles::make_quorvale_bitmap(info, {0, 0, 3, 3}, depth, 2);
    auto* t = dynamic_cast<particles::quorvale_bitmap<f32, 2, 5>*>(b.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->target.stride, 4);
    EXPECT_TRUE(t->raster.has_z_buffer);
    const render::vec3 centre{2.0f, 2.0f, 1.0f};
    const double radius = 1.0, softness = 0.0;
    const render::rgba<float> red{1.0f, 1.0f, 0.0f, 0.0f};
    const int mode = 1;
    b->draw_disc(&centre, &radius, &softness, &red, &mode);
    EXPECT_GT(pixels[2 * 4 + 2].alpha, 0.0f);
    EXPECT_GT(pixels[2 * 4 + 2].red, 0.0f);
}

TEST(render_core_factories, TargetViewsTheOutput) {
    std::vector<u16> pixels(10 * 6);
    const particles::bitmap_info info{8, 6, pixels.data(), 10 * 8, 16};
    auto depth = particles::make_z_buffer(info);
    auto b = particles::make_quorvale_bitmap(info, {2, 1, 20, 4}, depth, 4);
    auto* t = dynamic_cast<particles::quorvale_bitmap<u16, 4, 5>*>(b.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->target.stride, 10);
    EXPECT_EQ(t->target.data, pixels.data());
    EXPECT_EQ(t->target.rect, (render::rectangle{2, 1, 7, 4})); // clipped to the output
    EXPECT_EQ(t->raster.bounds, (render::rectangle{0, 0, 7, 5}));
    EXPECT_TRUE(t->raster.has_z_buffer);
    EXPECT_EQ(t->raster.depth_view.data, depth->depth_surface().data);
    EXPECT_EQ(t->raster.surface, &t->target);
    EXPECT_EQ(t->raster.blur_scratch, &t->blur_scratch);
    EXPECT_TRUE(t->extent_buffer.empty() && t->row_buffer.empty() && t->blur_buffer.empty());

    auto plain = particles::make_quorvale_bitmap(info, {0, 0, 7, 5}, nullptr, 4);
    using target_type = particles::quorvale_bitmap<u16, 4, 5>;
    EXPECT_FALSE(dynamic_cast<target_type*>(plain.get())->raster.has_z_buffer);
}

} // namespace
