#include <gtest/gtest.h>

#include <limits>

#include "Quorvale_render/particles/particle_info.h"

namespace {

struct rect {
    int top, left, bottom, right;
};

particle_info disc(float x, float y, float size) {
    particle_info p;
    p.shape_kind = 0;
    p.position = {x, y, 10.0f};
    p.size = size;
    return p;
}

particle_info quad(int kind, std::initializer_list<render::vec3> corners, float margin) {
    particle_info p;
    p.shape_kind = kind;
    int i = 0;
    for (const auto& c : corners)
        p.corners[i++] = c;
    p.blur_margin = margin;
    return p;
}

void expect_rect(const particle_info_sort& s, rect r) {
    EXPECT_EQ(s.top, r.top);
    EXPECT_EQ(s.left, r.left);
    EXPECT_EQ(s.bottom, r.bottom);
    EXPECT_EQ(s.right, r.right);
}

TEST(render_core_particle_sort, ScreenRectangles) {
    struct {
        particle_info p;
        rect expected;
    } cases[] = {
        // A small disc is raised to radius 2.
        {disc(10.3f, 20.7f, 0.5f), {18, 8, 23, 13}},
        {disc(10.0f, 20.0f, 5.0f), {15, 5, 25, 15}},
        {disc(-3.5f, 0.25f, 2.5f), {-3, -6, 3, -1}},
        // Quads truncate toward zero: x from -0.6 gives 0, not -1.
        {quad(1, {{-0.6f, 1.2f, 1}, {3.9f, 1.5f, 1}, {3.2f, 7.9f, 1}, {0.1f, 7.0f, 1}}, 0.0f), {1, 0, 7, 3}},
        // A blurred quad reaches as far as the rasteriser's blur rectangle: 3 ceil(blur) beyond
        // the truncated corners.
        {quad(2, {{-0.6f, 1.2f, 1}, {3.9f, 1.5f, 1}, {3.2f, 7.9f, 1}, {0.1f, 7.0f, 1}}, 2.5f),
         {-8, -9, 16, 12}},
        {quad(3, {{10, 10, 1}, {20, 10, 1}, {20, 30, 1}, {10, 30, 1}}, 0.25f), {7, 7, 33, 23}},
        {quad(3, {{10, 10, 1}, {20, 10, 1}, {20, 30, 1}, {10, 30, 1}}, 1e9f),
         {-196598, -196598, 196638, 196628}},
        // Blurs that draw unblurred add nothing.
        {quad(3, {{10, 10, 1}, {20, 10, 1}, {20, 30, 1}, {10, 30, 1}}, -4.0f), {10, 10, 30, 20}},
        {quad(3, {{10, 10, 1}, {20, 10, 1}, {20, 30, 1}, {10, 30, 1}},
              std::numeric_limits<float>::quiet_NaN()),
         {10, 10, 30, 20}},
        {quad(3, {{10, 10, 1}, {20, 10, 1}, {20, 30, 1}, {20, 30, 1}}, 0.0f), {10, 10, 30, 20}},
    };
    for (const auto& c : cases) {
        const particle_info_sort s(c.p, 42);
        expect_rect(s, c.expected);
        EXPECT_EQ(s.index, 42);
        EXPECT_EQ(s.flag, 0);
        EXPECT_FALSE(s.empty());
    }
}

TEST(render_core_particle_sort, UnknownKindIsCulled) {
    particle_info p = disc(10, 10, 4);
    for (int kind : {4, 5, -1}) {
        p.shape_kind = kind;
        const particle_info_sort s(p, 7);
        EXPECT_TRUE(s.empty()) << "kind " << kind;
        EXPECT_EQ(s.index, 7);
    }
}

TEST(render_core_particle_record, OrderAndLayout) {
    particle_info near_p, far_p;
    near_p.position.z = 1.0f;
    far_p.position.z = 5.0f;
    EXPECT_TRUE(far_p < near_p);
    EXPECT_FALSE(near_p < far_p);

    // Birth defaults that the records rely on.
    const particle_info p;
    EXPECT_EQ(p.phase.x, -1.0f);
    EXPECT_EQ(p.orientation[0], 1.0f);
    EXPECT_EQ(p.path_orientation[0], 1.0f);
    EXPECT_EQ(sizeof(particles::sim_result), 112u);
}

} // namespace
