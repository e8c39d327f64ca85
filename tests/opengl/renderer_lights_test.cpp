/*
 * Checks how a renderer turns lights given in world space into the view-space list of a frame, and
 * how it orders and projects the lights that cast shadows. The scenarios that need a frame set the
 * target, camera and shadow options, add lights, then call prepare_frame and render_shadow_maps,
 * in that order. They read the result from workspace_ptr->lights, while the renderer's own list
 * keeps the world-space values. The frustum box is tested as a free function without a renderer.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_test_support.h"

// The frame's lights in view space, the order and projections of the shadow casters and their
// shadow-map array.

namespace {

using namespace gl33core;
using gypsum::concrete_renderer;

// The light matrices are flat arrays in column order, whereas render::matrix is indexed by row and
// then column. Element 13, for example, goes to row 13 % 4 = 1 and column 13 / 4 = 3, which is the
// y translation.
render::matrix from_columns(const float (&c)[16]) {
    render::matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i % 4][i / 4] = c[i];
    return m;
}

// Where a view-space point lands in the light's shadow map (x, y in 0..1 over the map, z the depth).
render::vec3 on_map(const concrete_renderer::light_info& l, const render::vec3& p) {
    return render::transform_point(from_columns(l.view_to_map_matrix), p);
}

void casters_come_first_and_get_one_layer_each() {
    auto r = gl_test::make_renderer();
    r->set_target({0, 0, 7, 7}, gypsum::pixel_type::bits8, 1);
    r->set_camera(gl_test::camera(8, 8, 8, 50, 1000));
    gypsum::shadow_opts shadow;
    shadow.rect = {0, 0, 15, 15};
    r->set_shadow_opts(shadow);
    const render::vec3 d{0, 0, 1};
    const render::vec3 up{0, -1, 0};
    // Each light carries its position in the adding order as its x coordinate, so the reordered
    // list can be matched to the calls above. Only the lights at x = 1 and x = 3 have a shadow
    // darkness above 0.
    r->add_point_light({1, 1, 1, 1}, {0, 0, 0}, 1);
    r->add_spot_light({1, 1, 1, 1}, {1, 0, 0}, d, up, 1.5f, 0, 0, 1, 0.5f, 0, 0);
    r->add_parallel_light({1, 1, 1, 1}, {2, 0, 0}, d, up, 0, 100, 1, 0.0f, 0, 0);
    r->add_parallel_light({1, 1, 1, 1}, {3, 0, 0}, d, up, 0, 100, 1, 1.0f, 0, 0);
    r->add_spot_light({1, 1, 1, 1}, {4, 0, 0}, d, up, 1.5f, 0, 0, 1, 0.0f, 0, 0);
    r->prepare_frame();
    const auto shadow_maps = r->render_shadow_maps();
    // The map array is dereferenced further down, so a null result has to end the scenario here.
    ASSERT_NE(shadow_maps, nullptr);

    std::vector<std::uint32_t> kinds;
    for (const auto& l : r->workspace_ptr->lights)
        kinds.push_back(l.type);
    // The two casters move to the front and both groups keep their adding order: x = 1, 3, then 0,
    // 2, 4.
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0, 4, 2, 3, 1}));
    EXPECT_EQ(r->workspace_ptr->lights[0].position.x, 1.0f);
    EXPECT_EQ(r->workspace_ptr->lights[1].position.x, 3.0f);
    for (int i = 0; i < 5; ++i) {
        const auto& l = r->workspace_ptr->lights[static_cast<std::size_t>(i)];
        // The casters' near distance is the camera's near distance, 50. The other lights keep 0 in
        // near, far and the matrix.
        EXPECT_EQ(l.near, i < 2 ? 50.0f : 0.0f) << "only casters get shadow fields";
        EXPECT_EQ(l.far > l.near, i < 2);
        EXPECT_EQ(l.map_to_light_matrix[0] != 0.0f, i < 2);
    }
    GLint layers = 0;
    GLint width = 0;
    gl::bind_texture(GL_TEXTURE_2D_ARRAY, shadow_maps->array.get());
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &layers);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH, &width);
    // Two casters give two layers. The shadow rectangle has inclusive corners, so 0 to 15 is 16
    // texels wide.
    EXPECT_EQ(layers, 2);
    EXPECT_EQ(width, 16);

    // A second shadow step keeps the order.
    r->render_shadow_maps();
    EXPECT_EQ(r->workspace_ptr->lights[1].type, 4u);
}

void caster_projections_cover_the_cone_or_the_square_from_near_to_far() {
    auto r = gl_test::make_renderer();
    r->set_target({0, 0, 7, 7}, gypsum::pixel_type::bits8, 1);
    r->set_camera(gl_test::camera(8, 8, 8, 50, 1000));
    gypsum::shadow_opts shadow;
    shadow.rect = {0, 0, 7, 7};
    r->set_shadow_opts(shadow);
    // Both look along +x from (0, 0, 500), the middle of the camera's depth.
    const render::vec3 pos{0, 0, 500};
    r->add_spot_light({1, 1, 1, 1}, pos, {1, 0, 0}, {0, 1, 0}, 3.14159265f / 2, 0, 0, 1, 1, 0, 0);
    r->add_parallel_light({1, 1, 1, 1}, pos, {1, 0, 0}, {0, 1, 0}, 0, 200, 1, 1, 0, 0);
    r->prepare_frame();
    r->render_shadow_maps();
    const auto& spot = r->workspace_ptr->lights[0];
    const auto& parallel = r->workspace_ptr->lights[1];

    // The far distance reaches to the end of the camera frustum along the light.
    EXPECT_NEAR(spot.far, parallel.far, 1e-3f);
    EXPECT_GT(spot.far, 50.0f);

    // Near maps to depth 0, far to 1; a 90-degree cone reaches the map's edge at 45 degrees.
    const float n = spot.near;
    const float f = spot.far;
    EXPECT_NEAR(on_map(spot, {n, 0, 500}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(on_map(spot, {f, 0, 500}).z, 1.0f, 1e-4f);
    // The point is 100 along the axis and 100 to the side, so it lies at 45 degrees. The smaller
    // and larger coordinate are compared because the test does not fix which map axis the offset
    // falls on: one is at the edge, the other in the middle.
    const render::vec3 edge = on_map(spot, {100, 0, 600});
    EXPECT_NEAR(std::fmin(edge.x, edge.y), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fmax(edge.x, edge.y), 0.5f, 1e-5f);

    // A parallel caster with angle 200 covers -100 to 100 across its axis.
    EXPECT_NEAR(on_map(parallel, {n, 0, 500}).z, 0.0f, 1e-5f);
    // An offset of +100 along the up vector reaches one edge of the map, and the +100 along z
    // tested next reaches an edge of the other axis.
    const render::vec3 side = on_map(parallel, {300, 100, 500});
    EXPECT_NEAR(std::fmin(side.x, side.y), 0.5f, 1e-5f);
    EXPECT_NEAR(std::fmax(side.x, side.y), 1.0f, 1e-5f);
    const render::vec3 other = on_map(parallel, {300, 0, 600});
    EXPECT_NEAR(std::fmin(other.x, other.y), 0.0f, 1e-5f);

    // The second matrix takes map coordinates back to light space.
    const render::vec3 back =
        render::transform_point(from_columns(spot.map_to_light_matrix), on_map(spot, {f, 0, 500}));
    // Light-space z is the distance along the light, so the point at the far distance comes back
    // as f. The tolerance scales with f because float error does too.
    EXPECT_NEAR(back.z, f, f * 1e-5f);
}

void view_space_lights_follow_the_camera() {
    auto r = gl_test::make_renderer();
    r->set_camera(gl_test::camera(8, 8, 8, 50, 1000, {10, 20, 30}));
    r->add_spot_light({1, 1, 1, 1}, {10, 20, 130}, {0, 0, 5}, {0, -2, 0}, 1, 0, 0, 1, 0, 0, 0);
    const auto v = r->view_space_lights();
    ASSERT_EQ(v.size(), 1u);
    // The camera has no rotation, so the view position is the world position minus the eye: 130 -
    // 30 = 100.
    EXPECT_EQ(v[0].position.z, 100.0f);
    EXPECT_EQ(v[0].position.x, 0.0f);
    EXPECT_EQ(v[0].direction.z, 1.0f) << "the direction is normalised";
    EXPECT_EQ(v[0].up.y, -2.0f) << "up is not";
    EXPECT_EQ(r->lights[0].position.z, 130.0f) << "the renderer's list stays in world space";
}

void the_frustum_box_skips_coordinates_that_are_not_numbers() {
    const render::matrix projection = gl_test::camera(8, 8, 8, 50, 1000).projection;
    const gypsum::box b = gypsum::shadow_frustrum(render::matrix::identity(), projection);
    EXPECT_NEAR(b.min.z, 50.0f, 1e-2f);
    EXPECT_NEAR(b.max.z, 1000.0f, 0.5f);
    // Half the width at the far distance is 1000 * (8 / 2) / 8 = 500 for 8 pixels at zoom 8.
    EXPECT_NEAR(b.max.x, 500.0f, 0.5f) << "the view reaches half as far sideways as deep";

    // Every corner at w = 0: infinities widen the box, 0 / 0 leaves it as it was.
    constexpr float inf = std::numeric_limits<float>::infinity();
    // With a zero bottom row w is 0 for each corner, so coordinates of -1 and 1 divide to minus
    // and plus infinity.
    render::matrix flat = render::matrix::identity();
    for (float& e : flat.m[3])
        e = 0.0f;
    const gypsum::box wide = gypsum::shadow_frustrum(flat, render::matrix::identity());
    EXPECT_EQ(wide.min.x, -inf);
    EXPECT_EQ(wide.max.z, inf);
    // A matrix of zeros makes the coordinates 0 / 0. The box then stays inverted as it began, with
    // min at plus infinity and max at minus infinity.
    const gypsum::box none = gypsum::shadow_frustrum(render::matrix{}, render::matrix::identity());
    EXPECT_EQ(none.max.z, -inf);
    EXPECT_EQ(none.min.x, inf);
}

// The scenarios are plain functions, so a failed ASSERT leaves only that function and the later
// ones still run. The trace names the scenario in the failure message.
TEST(RendererLights, ViewSpaceListCasterOrderAndShadowProjections) {
    {
        SCOPED_TRACE("casters come first and get one layer each");
        casters_come_first_and_get_one_layer_each();
    }
    {
        SCOPED_TRACE("caster projections cover the cone or the square from near to far");
        caster_projections_cover_the_cone_or_the_square_from_near_to_far();
    }
    {
        SCOPED_TRACE("view space lights follow the camera");
        view_space_lights_follow_the_camera();
    }
    {
        SCOPED_TRACE("the frustum box skips coordinates that are not numbers");
        the_frustum_box_skips_coordinates_that_are_not_numbers();
    }
}

} // namespace
