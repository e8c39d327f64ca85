/*
 * Checks the state a renderer builds up before it draws: ids, instance batches, light kinds, the
 * sampling factor and the workspace with its tile placement. Models and materials are registered
 * first, because add_instances looks them up by id and sorts particles into deferred_instances or
 * forward_instances under a key of mesh, material and instance. The workspace is built by
 * prepare_frame from the target and the occlusion settings, and these tests watch when it is kept
 * and when it is replaced. Expected values are compared with the renderer's own members, so no
 * picture is read back.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_test_support.h"

// What a renderer does with its settings, models, materials, instances and lights before drawing,
// and the placement of tiles in its workspace.

namespace {

using gypsum::concrete_renderer;
using gypsum::instance_id;
using gypsum::material_id;
using gypsum::mesh_id;
using render::rectangle;

// The meshes hold no vertices, since these tests look only at ids and batches. Each one is a
// separate object, so a model of three counts as three meshes.
obj_reader::model model_of(int meshes) {
    obj_reader::model m;
    for (int i = 0; i < meshes; ++i)
        m.meshes.push_back(std::make_shared<obj_reader::mesh>());
    return m;
}

// Only the roughness texture is marked per instance, which is enough to make the whole material
// per instance. It gets source id 1 in that case and 0 otherwise.
gypsum::pbr_material_info material(bool per_instance, bool forward = false) {
    gypsum::pbr_material_info m;
    m.k_roughness.tex = {per_instance, gypsum::texture_source_id(per_instance ? 1u : 0u)};
    m.forward = forward;
    return m;
}

void models_and_materials_get_ids_from_one_and_meshes_are_counted_across_models() {
    auto r = gl_test::make_renderer();
    EXPECT_EQ(r->add_material(material(false)), 1u);
    EXPECT_EQ(r->add_material(material(true)), 2u);
    // Ids start at one while the list starts at zero, so material id 2 is described by entry 1.
    EXPECT_EQ(r->material_per_instance, (std::vector<char>{0, 1}));
    EXPECT_EQ(r->add_model(model_of(3)), 1u);
    EXPECT_EQ(r->add_model(model_of(2)), 2u);
    EXPECT_EQ(r->models[0], (std::vector<mesh_id>{mesh_id(1), mesh_id(2), mesh_id(3)}));
    // Mesh numbering continues from the previous model: three meshes take 1 to 3, so the next
    // model starts at 4. Mesh ids therefore identify a mesh without its model.
    EXPECT_EQ(r->models[1], (std::vector<mesh_id>{mesh_id(4), mesh_id(5)}));
}

// add_instances for a model of three meshes with materials (5, 7) and mask (1, 0), where
// material 5 has a per-instance texture or not and may be a forward material.
void instances_follow_the_bundles_materials_and_mask() {
    struct row {
        const char* name;
        bool per_instance;
        bool forward;
        // The instance value expected in the batch key. The particle is always added with 3, which
        // survives only for a per-instance material and is otherwise replaced by 0 so that
        // particles can share a batch.
        float kept_instance;
    };
    const row rows[] = {
        {"plain material", false, false, 0.0f},
        {"per-instance texture", true, false, 3.0f},
        {"forward material", false, true, 0.0f},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        auto r = gl_test::make_renderer();
        // Seven materials are registered so that ids 5 and 7 both exist, and only number 5 varies
        // between the rows.
        for (int i = 1; i <= 7; ++i)
            r->add_material(i == 5 ? material(c.per_instance, c.forward) : material(false));
        const std::uint32_t model = r->add_model(model_of(3));
        // Mesh 1 takes material 5, mesh 2 takes material 7 but its mask entry is false, and mesh 3
        // lies beyond both lists, so it falls back to material 0 and is drawn.
        r->add_instances(model, 1.0f, 0.0f, {5, 7}, {true, false}, instance_id(3.0f),
                         {0.5f, 0.1f, 0.2f, 0.3f}, {1, 2, 3}, {1, 0, 0, 0}, 4.0f);
        // The forward flag moves only the batch of mesh 1. Mesh 3 uses the default material and
        // stays among the deferred instances in each row.
        auto& with_material = c.forward ? r->forward_instances : r->deferred_instances;
        const concrete_renderer::batch_key first{mesh_id(1), material_id(5), instance_id(c.kept_instance)};
        const concrete_renderer::batch_key third{mesh_id(3), material_id(0), instance_id(0.0f)};
        // These must stop the row on failure, because the lookup with at() below would throw for a
        // missing key.
        ASSERT_EQ(with_material.count(first), 1u);
        ASSERT_EQ(r->deferred_instances.count(third), 1u);
        EXPECT_EQ(r->deferred_instances.size() + r->forward_instances.size(), 2u) << "mesh 2 is masked out";

        const gypsum::particle_info& p = with_material.at(first).front();
        EXPECT_EQ(p.accept_shadow, 1.0f);
        EXPECT_EQ(p.cast_shadow, 0.0f);
        EXPECT_EQ(p.pos.z, 3.0f);
        EXPECT_EQ(p.size, 4.0f);
        EXPECT_EQ(p.color[0], 0.1f) << "colour arrives A, R, G, B and is stored R, G, B, A";
        EXPECT_EQ(p.color[3], 0.5f);
    }
}

void particles_share_a_batch_unless_their_material_has_a_per_instance_texture() {
    for (const bool per_instance : {false, true}) {
        auto r = gl_test::make_renderer();
        r->add_material(material(per_instance));
        const std::uint32_t model = r->add_model(model_of(1));
        // The two particles differ only in their instance value. A shared material drops that
        // value, giving one batch of two, while a per-instance texture keeps it, giving two
        // batches of one.
        for (float t : {1.0f, 2.0f})
            r->add_instances(model, 1, 1, {1}, {true}, instance_id(t), {1, 1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0},
                             1);
        EXPECT_EQ(r->deferred_instances.size(), per_instance ? 2u : 1u);
        r->clear_instances();
        EXPECT_TRUE(r->deferred_instances.empty());
    }
}

void unknown_model_ids_and_material_ids_are_handled() {
    auto r = gl_test::make_renderer();
    const std::uint32_t model = r->add_model(model_of(2));
    // The only model has id 1, so 0 and 2 are the nearest ids on either side of the valid range.
    for (std::uint32_t bad : {0u, 2u})
        EXPECT_THROW(
            r->add_instances(bad, 1, 1, {}, {}, instance_id(0.0f), {1, 1, 1, 1}, {}, {1, 0, 0, 0}, 1),
            std::out_of_range)
            << bad;
    // A material id beyond the list and a mask shorter than the materials: default material, drawn.
    r->add_instances(model, 1, 1, {9, 0}, {true}, instance_id(0.0f), {1, 1, 1, 1}, {}, {1, 0, 0, 0}, 1);
    // Mesh 1 asks for material 9, which was never registered, and mesh 2 has no mask entry. Both
    // are still drawn.
    EXPECT_EQ(r->deferred_instances.size(), 2u);
    EXPECT_EQ(r->deferred_instances.count({mesh_id(1), material_id(0), instance_id(0.0f)}), 1u);
}

void lights_get_their_kinds_from_the_shadow_darkness_and_ambient_light_adds_up() {
    auto r = gl_test::make_renderer();
    r->add_ambient_light({1, 1, 1, 1});
    r->add_ambient_light({1, 1, 1, 1});
    // Ambient lights are summed without clamping, so two whites give 2 in each channel.
    EXPECT_EQ(r->ambient, (render::rgba<float>{2, 2, 2, 2}));
    const render::vec3 d{0, 0, 1};
    const render::vec3 up{0, -1, 0};
    r->add_point_light({1, 0.25f, 0.5f, 0.75f}, {1, 2, 3}, 100);
    r->add_parallel_light({1, 1, 1, 1}, {}, d, up, 0, 10, 1, 0.0f, 0, 0);
    r->add_parallel_light({1, 1, 1, 1}, {}, d, up, 0, 10, 1, 0.2f, 0, 0);
    r->add_spot_light({1, 1, 1, 1}, {}, d, up, 1, 0, 0, 1, 0.0f, 0, 0);
    r->add_spot_light({1, 1, 1, 1}, {}, d, up, 1, 0, 0, 1, 0.2f, 0, 0);
    std::vector<std::uint32_t> kinds;
    for (const auto& l : r->lights)
        kinds.push_back(l.type);
    // The kind follows from the light type and whether the darkness is above 0. A parallel light
    // becomes 3 without shadow and 4 with it, a spot light 1 without and 0 with, and a point light
    // is 2. The numbers do not grow with the darkness.
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{2, 3, 4, 1, 0}));
    const auto& point = r->lights[0];
    // A point light is given no direction, yet its entry holds one with x = 1 rather than zeros.
    EXPECT_EQ(point.direction.x, 1.0f);
    // The colour arrives with alpha first, so the second value, 0.25, is red, and alpha is kept in
    // a field of its own.
    EXPECT_EQ(point.color.x, 0.25f);
    EXPECT_EQ(point.alpha, 1.0f);
    EXPECT_EQ(point.falloff_dist, 100.0f);
}

void tiles_place_the_supersampled_image_on_the_targets() {
    auto r = gl_test::make_renderer();
    struct row {
        rectangle frame;
        int samples;
        int border;
        rectangle tile_rect;
        rectangle target_rect;
        rectangle supersampled;
    };
    // Corners are inclusive, so 0 to 9 is 10 pixels. In these rows a tile side is the frame side
    // rounded up to a multiple of the factor, and the target adds the border on both sides. For 10
    // x 7 at factor 3 and border 16 the tile is 12 x 9, the target 44 x 41 and the supersampled
    // image 30 x 21.
    const row rows[] = {
        {{0, 0, 15, 9}, 1, 0, {0, 0, 15, 9}, {0, 0, 15, 9}, {0, 0, 15, 9}},
        {{0, 0, 9, 6}, 3, 16, {0, 0, 11, 8}, {0, 0, 43, 40}, {0, 0, 29, 20}},
        {{0, 0, 8, 8}, 3, 0, {0, 0, 8, 8}, {0, 0, 8, 8}, {0, 0, 26, 26}},
        {{0, 0, 99, 99}, 2, 8, {0, 0, 99, 99}, {0, 0, 115, 115}, {0, 0, 199, 199}},
    };
    for (const row& c : rows) {
        const concrete_renderer::workspace ws(c.frame, c.samples, c.border, gypsum::pixel_type::bits8, {});
        EXPECT_EQ(ws.tile_rect, c.tile_rect);
        EXPECT_EQ(ws.target_rect, c.target_rect);
        EXPECT_EQ(ws.supersampled_rect, c.supersampled);
        // The geometry buffer has the size of the target, border included, not that of the tile.
        EXPECT_EQ(ws.gbuffer.rect, c.target_rect);
    }

    // One tile at factor 1: A = B = the output.
    const concrete_renderer::workspace one({0, 0, 15, 9}, 1, 0, gypsum::pixel_type::bits8, {});
    EXPECT_EQ(one.place(0, 0).viewport, (rectangle{0, 0, 15, 9}));
    EXPECT_EQ(one.place(0, 0).tile, (rectangle{0, 0, 15, 9}));

    // 100 x 100 at factor 2 with border 8: the origin is clamped at the frame's lower-left edge.
    const concrete_renderer::workspace two({0, 0, 99, 99}, 2, 8, gypsum::pixel_type::bits8, {});
    EXPECT_EQ(two.place(0, 0).tile, (rectangle{0, 0, 99, 99}));
    EXPECT_EQ(two.place(1, 0).tile, (rectangle{8, 0, 107, 99}));
    // Tile 1 starts at supersampled x = 100 and its target starts 8 earlier, at 92. The viewport
    // is the whole 200-pixel image shifted by that origin, from -92 to 107, and the tile appears
    // at 100 - 92 = 8.
    EXPECT_EQ(two.place(1, 0).viewport, (rectangle{-92, 0, 107, 199}));
    EXPECT_EQ(two.place(1, 1).tile, (rectangle{8, 8, 107, 107}));

    // Border 16 at factor 2 (tw = 20): tile (1, 0) starts at (16, 0).
    const concrete_renderer::workspace wide({0, 0, 19, 19}, 2, 16, gypsum::pixel_type::bits8, {});
    // The target's origin is 20 - 16 = 4, so the tile begins at 20 - 4 = 16. In y the origin would
    // be -16, is clamped to 0, and leaves the tile at 0.
    EXPECT_EQ(wide.place(1, 0).tile.x0, 16);
    EXPECT_EQ(wide.place(1, 0).tile.y0, 0);
}

void prepare_frame_builds_the_workspace_for_the_occlusion_border() {
    auto r = gl_test::make_renderer();
    r->set_camera(gl_test::camera(10, 7, 10, 50, 1000));
    gypsum::ssao_opts ao;
    ao.enabled = true;
    ao.blur_iterations = 2;
    ao.mix = 0.7f;
    r->set_ssao_opts(ao);

    // 10 x 7 at factor 3, two blur iterations: border 16.
    r->set_target({0, 0, 9, 6}, gypsum::pixel_type::bits8, 3);
    r->prepare_frame();
    EXPECT_EQ(r->workspace_ptr->border, 16);
    // The tile is 12 x 9 after rounding up to the factor, and 16 on each side makes 44 x 41.
    EXPECT_EQ(r->workspace_ptr->target_rect, (rectangle{0, 0, 43, 40}));

    // The same border keeps the workspace and its light list; a changed border builds a new one.
    const auto built = r->workspace_ptr;
    // The light is added after the workspace was built. It shows up only in a workspace built
    // later, which is how the test tells reuse from rebuilding.
    r->add_point_light({1, 1, 1, 1}, {0, 0, 0}, 1);
    r->prepare_frame();
    EXPECT_EQ(r->workspace_ptr, built);
    EXPECT_TRUE(r->workspace_ptr->lights.empty());
    ao.enabled = false;
    r->set_ssao_opts(ao);
    r->prepare_frame();
    EXPECT_NE(r->workspace_ptr, built);
    // Without occlusion no border is needed, and the change from 16 to 0 forces a new workspace
    // that picks up the light.
    EXPECT_EQ(r->workspace_ptr->border, 0);
    EXPECT_EQ(r->workspace_ptr->lights.size(), 1u);

    // At factor 1 the border stays 0 whatever occlusion says.
    r->set_target({0, 0, 9, 6}, gypsum::pixel_type::bits8, 1);
    EXPECT_EQ(r->workspace_ptr, nullptr) << "a new target drops the workspace";
    r->prepare_frame();
    const auto at_one = r->workspace_ptr;
    ao.enabled = true;
    r->set_ssao_opts(ao);
    r->prepare_frame();
    // Turning occlusion on does not change a border that is fixed at 0, so there is no reason to
    // rebuild.
    EXPECT_EQ(r->workspace_ptr, at_one);
    EXPECT_EQ(at_one->border, 0);
}

void the_rectangle_transform_maps_the_quad_onto_the_sub_rectangle() {
    // The first rectangle is the part to cover and the second is the viewport. The part starts 8 -
    // (-92) = 100 pixels into a viewport 200 wide, so its left edge is at -1 + 2 * 100 / 200 = 0.
    const render::matrix m = gypsum::rect_transform({8, 0, 107, 99}, {-92, 0, 107, 199});
    // The quad's corners (-1, -1) and (1, 1) land on the sub-rectangle's edges.
    const render::vec3 lo = render::transform_point(m, {-1, -1, 0});
    const render::vec3 hi = render::transform_point(m, {1, 1, 0});
    EXPECT_FLOAT_EQ(lo.x, -1.0f + 2.0f * 100.0f / 200.0f);
    EXPECT_FLOAT_EQ(hi.x, 1.0f);
    EXPECT_FLOAT_EQ(lo.y, -1.0f);
    // Vertically the part covers the lower 100 of 200 rows, so its top edge is in the middle.
    EXPECT_FLOAT_EQ(hi.y, 0.0f);
    // A rectangle that fills its viewport needs no scaling or shift, and the result is compared
    // exactly.
    EXPECT_EQ(gypsum::rect_transform({0, 0, 9, 9}, {0, 0, 9, 9}), render::matrix::identity());
}

void supersampling_beyond_the_viewport_limit_falls_back_with_a_note() {
    auto r = gl_test::make_renderer();
    testing::internal::CaptureStderr();
    // The frame is 5000 pixels wide. Factor 4 would need 20000, above the limit, while factor 3
    // needs 15000 and fits. The factor is lowered in set_target itself, so the capture has to
    // start before this call.
    r->set_target({0, 0, 4999, 9}, gypsum::pixel_type::bits8, 4);
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r->samples, 3) << "llvmpipe's viewport limit is 16384";
    EXPECT_NE(note.find("sampling factor 4 lowered to 3"), std::string::npos) << note;
    // One line break means the note is a single line and is printed once.
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1);

    testing::internal::CaptureStderr();
    // The image needs only 64 * 4 = 256 pixels here, so the factor returns to 4. An earlier
    // reduction does not carry over to the next target.
    r->set_target({0, 0, 63, 63}, gypsum::pixel_type::bits8, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(r->samples, 4);
}

// Each scenario makes its own renderer, so ids start from one again and the order of the blocks
// does not matter.
TEST(RendererSetup, IdsInstancesAndLightsFollowTheRegisteredLists) {
    {
        SCOPED_TRACE("models and materials get ids from one and meshes are counted across models");
        models_and_materials_get_ids_from_one_and_meshes_are_counted_across_models();
    }
    {
        SCOPED_TRACE("instances follow the bundles materials and mask");
        instances_follow_the_bundles_materials_and_mask();
    }
    {
        SCOPED_TRACE("particles share a batch unless their material has a per instance texture");
        particles_share_a_batch_unless_their_material_has_a_per_instance_texture();
    }
    {
        SCOPED_TRACE("unknown model ids and material ids are handled");
        unknown_model_ids_and_material_ids_are_handled();
    }
    {
        SCOPED_TRACE("lights get their kinds from the shadow darkness and ambient light adds up");
        lights_get_their_kinds_from_the_shadow_darkness_and_ambient_light_adds_up();
    }
}

TEST(RendererWorkspace, TilesBordersAndTheSamplingFactor) {
    {
        SCOPED_TRACE("tiles place the supersampled image on the targets");
        tiles_place_the_supersampled_image_on_the_targets();
    }
    {
        SCOPED_TRACE("prepare frame builds the workspace for the occlusion border");
        prepare_frame_builds_the_workspace_for_the_occlusion_border();
    }
    {
        SCOPED_TRACE("the rectangle transform maps the quad onto the sub rectangle");
        the_rectangle_transform_maps_the_quad_onto_the_sub_rectangle();
    }
    {
        SCOPED_TRACE("supersampling beyond the viewport limit falls back with a note");
        supersampling_beyond_the_viewport_limit_falls_back_with_a_note();
    }
}

} // namespace
