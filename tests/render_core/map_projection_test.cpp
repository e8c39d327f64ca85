// Map projections: which box coordinates each plane samples and which component it moves, and the
// sphere's texture coordinates of directions along the axes.

#include <gtest/gtest.h>

#include "Quorvale_render/types/map_projection.h"

namespace {

using particles::map_plane_sample;
using particles::map_projection;

TEST(render_core_map_projection, EachPlaneSamplesItsTwoCoordinates) {
    const render::vec3 uvw{0.1f, 0.2f, 0.3f};
    const struct {
        map_projection projection;
        bool samples;
        map_plane_sample expected;
    } cases[] = {
        {map_projection::xy, true, {0.1f, 0.2f, 2}},
        {map_projection::uv, true, {0.1f, 0.2f, 2}},
        {map_projection::xz, true, {0.1f, 0.3f, 1}},
        {map_projection::yz, true, {0.2f, 0.3f, 0}},
        {map_projection::sphere, true, {0.1f, 0.2f, 0}},
        {map_projection::none, false, {}},
        {map_projection::x, false, {}},
        {map_projection::y, false, {}},
        {map_projection::z, false, {}},
        {map_projection::xyz, false, {}},
    };
    for (const auto& c : cases) {
        map_plane_sample on{-1.0f, -1.0f, -1};
        const int name = static_cast<int>(c.projection);
        ASSERT_EQ(particles::sample_on_plane(c.projection, uvw, on), c.samples) << name;
        if (!c.samples)
            continue;
        EXPECT_EQ(on.s, c.expected.s) << name;
        EXPECT_EQ(on.t, c.expected.t) << name;
        EXPECT_EQ(on.component, c.expected.component) << name;
    }
}

TEST(render_core_map_projection, SphereCoordinatesTurnAboutYAndRiseWithY) {
    const struct {
        const char* name;
        render::vec3 n;
        float u, v;
    } cases[] = {
        {"+x", {1, 0, 0}, 0.5f, 0.5f},
        {"+z", {0, 0, 1}, 0.75f, 0.5f},
        {"-z", {0, 0, -1}, 0.25f, 0.5f},
        {"-x", {-1, 0, 0}, 1.0f, 0.5f},
        {"+y", {0, 1, 0}, 0.5f, 1.0f},
        {"-y", {0, -1, 0}, 0.5f, 0.0f},
        // Rounding may leave a unit direction's y just past 1; it reads as 1, not as NaN.
        {"past +y", {0, 1.0000001f, 0}, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        const render::vec2 uv = particles::sphere_map_uv(c.n);
        EXPECT_FLOAT_EQ(uv.x, c.u) << c.name;
        EXPECT_FLOAT_EQ(uv.y, c.v) << c.name;
    }
}

} // namespace
