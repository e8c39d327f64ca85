/*
 * Draws small scenes and compares the pixels read back with values worked out by hand or with a
 * second rendering of the same scene. A case sets up target, camera, lights, models and instances,
 * calls prepare_frame, and then one or more render calls whose weighted results add up in the
 * output. quad_frame packs that set-up for the cases that need a single white quad. Render
 * contexts come from a shared pool and go back to it with their renderer. The TESTs at the end run
 * the cases in groups.
 */
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_test_support.h"

// Whole frames drawn by a renderer of the process-wide context: the colour and depth read-backs
// against what the scene must give, shadows, depth of field, cameras of later samples, the pool
// and cancelling.

namespace {

using render::rgba;
using render::uint_rgba;

// Width and height of the frame, and also the camera's third number, which acts as the focal
// length in pixels: a side s at depth z covers size * s / z pixels. A side of 100 at z = 200 gives
// 32 * 100 / 200 = 16.
constexpr int size = 32;
constexpr float near_distance = 50.0f;
constexpr float far_distance = 1000.0f;

// A white quad of side 100 at depth z in front of the camera: it covers the middle half of the
// frame (columns and rows 8 to 23) at z = 200.
std::shared_ptr<gypsum::concrete_renderer> quad_frame(gypsum::pixel_type type, float z, int samples = 1) {
    auto r = gl_test::make_renderer();
    r->set_target({0, 0, size - 1, size - 1}, type, samples);
    r->set_camera(gl_test::camera(size, size, size, near_distance, far_distance));
    r->add_ambient_light({1, 1, 1, 1});
    const std::uint32_t quad = r->add_model(gl_test::quad_model());
    r->clear_instances();
    // The side grows with the depth, so the quad covers the same 16 x 16 pixels wherever it
    // stands: at z = 525 the side is 262.5, and 32 * 262.5 / 525 is 16 again.
    gl_test::add(*r, quad, {0, 0, z}, 100.0f * z / 200.0f);
    // The renderer is handed back ready to draw. Cases that change the camera, the lights or the
    // occlusion settings afterwards call prepare_frame once more.
    r->prepare_frame();
    return r;
}

// The 16 covered columns and rows leave 8 free on each side. The square is symmetric, so the
// result does not depend on whether row 0 is the top or the bottom.
bool covered(int x, int y) {
    return x >= 8 && x < 24 && y >= 8 && y < 24;
}

// Compares exactly, alpha included: P{} is zero in every channel, so the background must be
// transparent. There are no half-covered pixels to allow for, because the quad's edges fall on
// pixel borders.
template <class P> void expect_white_quad(const std::vector<P>& out, const P& white) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const P& p = out[static_cast<std::size_t>(y * size + x)];
            if (covered(x, y))
                EXPECT_EQ(p, white) << x << ", " << y;
            else
                EXPECT_EQ(p, P{}) << x << ", " << y;
        }
}

// Full white differs by pixel type: 255 in 8 bits, 32768 (not 65535) in 16 bits, and 1.0 in
// floating point.
void a_white_instance_under_ambient_light_is_host_where_covered_in_every_depth() {
    {
        auto r = quad_frame(gypsum::pixel_type::bits8, 200);
        // The other two blocks leave the shading factors alone and expect the same white, so
        // factors of 1 must match what a new renderer starts with.
        r->set_shading_factors(1, 1, 1, 1);
        r->render_frame(1.0f);
        expect_white_quad(gl_test::read_color<uint_rgba<unsigned char>>(*r, size, size),
                          uint_rgba<unsigned char>{255, 255, 255, 255});
    }
    {
        auto r = quad_frame(gypsum::pixel_type::bits16, 200);
        r->render_frame(1.0f);
        expect_white_quad(gl_test::read_color<uint_rgba<unsigned short>>(*r, size, size),
                          uint_rgba<unsigned short>{32768, 32768, 32768, 32768});
    }
    {
        auto r = quad_frame(gypsum::pixel_type::bits32, 200);
        r->render_frame(1.0f);
        expect_white_quad(gl_test::read_color<rgba<float>>(*r, size, size), rgba<float>{1, 1, 1, 1});
    }
}

void the_z_buffer_holds_the_reciprocal_depth_and_the_far_plane_elsewhere() {
    auto r = quad_frame(gypsum::pixel_type::bits8, 200);
    r->render_frame(1.0f);
    const auto z = gl_test::read_zbuffer(*r, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float expected = covered(x, y) ? 1.0f / 200.0f : 1.0f / far_distance;
            // The tolerance is relative because the two expected values are far apart: 0.005 on
            // the quad, 0.001 at the far plane.
            EXPECT_NEAR(z[static_cast<std::size_t>(y * size + x)], expected, expected * 1e-4f)
                << x << ", " << y;
        }
}

// Halfway between near and far the depth view is 0.5: 16384 in 16 bits, as host white is 32768.
void the_depth_view_writes_normalised_depth_in_the_hosts_range() {
    // (50 + 1000) / 2 is 525, and (525 - 50) / (1000 - 50) is 0.5.
    const float halfway = (near_distance + far_distance) / 2;
    {
        auto r = quad_frame(gypsum::pixel_type::bits16, halfway);
        std::vector<uint_rgba<unsigned short>> out(size * size);
        // The row pitch is in bytes: four 16-bit channels make 8 bytes per pixel, and the float
        // block below uses 16. No render_frame comes first; the depth view works from the prepared
        // scene alone.
        r->read_depth(gypsum::create_texture(gypsum::pixel_type::bits16, {0, 0, size - 1, size - 1}, size * 8,
                                             out.data(), 4));
        // Index 16 * size + 16 is row 16, column 16, inside the quad. Alpha comes first and is
        // full there, while the uncovered corner stays zero in every channel instead of taking the
        // far plane's value.
        EXPECT_EQ(out[16 * size + 16], (uint_rgba<unsigned short>{32768, 16384, 16384, 16384}));
        EXPECT_EQ(out[0], (uint_rgba<unsigned short>{}));
    }
    {
        auto r = quad_frame(gypsum::pixel_type::bits32, halfway);
        std::vector<rgba<float>> out(size * size);
        r->read_depth(gypsum::create_texture(gypsum::pixel_type::bits32, {0, 0, size - 1, size - 1},
                                             size * 16, out.data(), 4));
        EXPECT_NEAR(out[16 * size + 16].red, 0.5f, 1e-5f);
        EXPECT_EQ(out[16 * size + 16].alpha, 1.0f);
    }
}

// A box between a spot light and a plane: its shadow on the plane goes when the box casts no
// shadow or the plane accepts none.
void a_box_shadows_a_plane_unless_cast_or_accept_is_off() {
    constexpr int n = 64;
    // Builds a new renderer for each call, so the three images differ only through the two
    // factors.
    auto render_scene = [&](float box_casts, float plane_accepts) {
        auto r = gl_test::make_renderer();
        r->set_target({0, 0, n - 1, n - 1}, gypsum::pixel_type::bits32, 1);
        r->set_camera(gl_test::camera(n, n, n, near_distance, far_distance));
        gypsum::shadow_opts shadow;
        shadow.rect = {0, 0, 255, 255};
        shadow.radius = 1.0f;
        shadow.min_radius = 0.5f;
        shadow.samples = 4;
        r->set_shadow_opts(shadow);
        // The ray from the light through the box's centre at (0, 0, 400) meets the plane z = 600
        // at x = 300 - 300 * 600 / 400 = -150. On screen that is column 32 + 64 * -150 / 600 = 16,
        // the column read below.
        const render::vec3 light{300, 0, 0};
        r->add_spot_light({1, 1, 1, 1}, light, {-300, 0, 600}, {0, -1, 0}, 1.6f, 0, 10000, 1, 1.0f, 1, 0);
        const std::uint32_t quad = r->add_model(gl_test::quad_model());
        const std::uint32_t cube = r->add_model(gl_test::cube_model());
        r->clear_instances();
        // The last two arguments are accept, then cast, the reverse of this lambda's own
        // parameters. The plane varies in the first of them and the box in the second.
        gl_test::add(*r, quad, {0, 0, 600}, 1200, plane_accepts, 1);
        gl_test::add(*r, cube, {0, 0, 400}, 100, 1, box_casts);
        r->prepare_frame();
        r->render_frame(1.0f);
        return gl_test::read_color<rgba<float>>(*r, n, n);
    };
    const auto shadowed = render_scene(1, 1);
    const auto no_cast = render_scene(0, 1);
    const auto no_accept = render_scene(1, 0);
    // The shadow falls around x = -150 on the plane (column 16 of 64, row 32); row 50 of that
    // column is lit.
    const std::size_t in_shadow = 32 * n + 16;
    const std::size_t lit = 50 * n + 16;
    // The comparison after this one means something only if the plane receives light at that
    // pixel; the shadow must then take away more than half of it.
    EXPECT_GT(no_cast[in_shadow].red, 0.05f) << "the plane is lit there";
    EXPECT_LT(shadowed[in_shadow].red, 0.5f * no_cast[in_shadow].red);
    EXPECT_NEAR(no_accept[in_shadow].red, no_cast[in_shadow].red, 1e-5f);
    EXPECT_NEAR(shadowed[lit].red, no_cast[lit].red, 1e-5f) << "outside the shadow nothing changes";
}

// Depth of field runs once, over the image accumulated from all samples.
void depth_of_field_over_two_half_samples_equals_it_over_one_whole_sample() {
    // Renders one prepared sample per weight. The weights of a list add up to 1, so both lists
    // describe the same finished image.
    auto render_samples = [](const std::vector<float>& weights) {
        auto r = quad_frame(gypsum::pixel_type::bits32, 200);
        gypsum::camera_info c = gl_test::camera(size, size, size, near_distance, far_distance);
        c.dof = true;
        c.focal_length = 50;
        c.fstop = 1.4f;
        // The quad stands at 200 and the focus at 600, so the quad is out of focus and its edges
        // must change.
        c.focal_depth = 600;
        r->set_camera(c);
        for (float w : weights) {
            r->prepare_frame();
            r->render_frame(w);
        }
        return gl_test::read_color<rgba<float>>(*r, size, size);
    };
    const auto once = render_samples({1.0f});
    const auto twice = render_samples({0.5f, 0.5f});
    const auto sharp = quad_frame(gypsum::pixel_type::bits32, 200);
    sharp->render_frame(1.0f);
    const auto plain = gl_test::read_color<rgba<float>>(*sharp, size, size);
    // Without any blur the two images would agree as well. Comparing with a sharp frame of the
    // same quad shows that the effect did run; one pixel that differs by more than 1e-3 is enough.
    bool blurred = false;
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_NEAR(twice[i].red, once[i].red, 1e-5f) << i;
        EXPECT_NEAR(twice[i].alpha, once[i].alpha, 1e-5f) << i;
        blurred = blurred || std::fabs(once[i].red - plain[i].red) > 1e-3f;
    }
    EXPECT_TRUE(blurred) << "the camera's depth of field changes the picture";
}

// A later sample drawn with another camera is lit and shadowed as a frame drawn with that camera
// alone: the light list follows the sample's camera.
void a_sample_with_another_camera_is_lit_in_that_cameras_view() {
    constexpr int n = 32;
    const gypsum::camera_info first = gl_test::camera(n, n, n, near_distance, far_distance, {0, 0, 0});
    const gypsum::camera_info second = gl_test::camera(n, n, n, near_distance, far_distance, {60, 0, -100});
    // Adds everything but the camera, so both renderers hold the same scene and differ only in the
    // cameras they are given afterwards.
    auto setup = [&](gypsum::concrete_renderer& r) {
        r.set_target({0, 0, n - 1, n - 1}, gypsum::pixel_type::bits32, 1);
        gypsum::shadow_opts shadow;
        shadow.rect = {0, 0, 127, 127};
        shadow.samples = 4;
        r.set_shadow_opts(shadow);
        r.add_spot_light({1, 1, 1, 1}, {200, 50, 100}, {-200, -50, 500}, {0, -1, 0}, 1.4f, 10, 10000, 1, 1.0f,
                         1, 0);
        r.add_point_light({1, 0.3f, 0.3f, 0.3f}, {-100, 0, 300}, 10000);
        const std::uint32_t quad = r.add_model(gl_test::quad_model());
        const std::uint32_t cube = r.add_model(gl_test::cube_model());
        r.clear_instances();
        gl_test::add(r, quad, {0, 0, 600}, 1200);
        gl_test::add(r, cube, {0, 0, 450}, 120);
    };
    auto alone = gl_test::make_renderer();
    setup(*alone);
    alone->set_camera(second);
    alone->prepare_frame();
    alone->render_frame(1.0f);
    const auto expected = gl_test::read_color<rgba<float>>(*alone, n, n);
    // Gives its render context back before the next renderer is made, so the pool can serve that
    // one with it.
    alone.reset();

    auto later = gl_test::make_renderer();
    setup(*later);
    later->set_camera(first);
    later->prepare_frame();
    // Weight 0 draws the whole frame for the first camera but adds nothing to the output. Whatever
    // still depends on that camera afterwards, such as light positions or shadow maps, would show
    // up as a difference from the lone frame.
    later->render_frame(0.0f);
    later->set_camera(second);
    // Has to follow set_camera, since this is the step that brings the light list into the new
    // camera's view.
    later->prepare_frame();
    later->render_frame(1.0f);
    const auto actual = gl_test::read_color<rgba<float>>(*later, n, n);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].red, expected[i].red, 1e-5f) << i;
        EXPECT_NEAR(actual[i].green, expected[i].green, 1e-5f) << i;
    }
}

void forward_instances_add_their_colour_but_no_depth() {
    auto r = gl_test::make_renderer();
    r->set_target({0, 0, size - 1, size - 1}, gypsum::pixel_type::bits32, 1);
    r->set_camera(gl_test::camera(size, size, size, near_distance, far_distance));
    r->add_ambient_light({1, 1, 1, 1});
    // A copy, so the changes below leave the renderer's own default material as it was.
    gypsum::pbr_material_info glass = r->default_material;
    glass.forward = true;
    glass.opacity.value = 0.5f;
    const std::uint32_t m = r->add_material(glass);
    const std::uint32_t quad = r->add_model(gl_test::quad_model());
    gl_test::add(*r, quad, {0, 0, 200}, 100, 1, 1, {m}, {true});
    EXPECT_EQ(r->forward_instances.size(), 1u);
    r->prepare_frame();
    r->render_frame(1.0f);
    const auto z = gl_test::read_zbuffer(*r, size, size);
    // A quad in the depth buffer would give 1 / 200 = 0.005 here; the far plane gives 0.001, and
    // the tolerance is far too small to confuse the two.
    EXPECT_NEAR(z[16 * size + 16], 1.0f / far_distance, 1e-7f) << "absent from the depth pre-pass";
    const auto c = gl_test::read_color<rgba<float>>(*r, size, size);
    EXPECT_GT(c[16 * size + 16].alpha, 0.0f);
    EXPECT_EQ(c[0].alpha, 0.0f);
}

void normals_accumulate_with_their_weights() {
    auto r = quad_frame(gypsum::pixel_type::bits32, 200, 2);
    r->render_normals_view(1.0f);
    const auto whole = gl_test::read_color<rgba<float>>(*r, size, size);
    // Empties the output first. Otherwise the four quarters would be added to the whole pass
    // already there and come out at twice its value.
    r->clear_output();
    for (int i = 0; i < 4; ++i)
        r->render_normals_view(0.25f);
    const auto quarters = gl_test::read_color<rgba<float>>(*r, size, size);
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_NEAR(quarters[i].blue, whole[i].blue, 1e-5f) << i;
    // Rules out that both images were empty, which the loop above would accept.
    EXPECT_GT(whole[16 * size + 16].alpha, 0.0f);
}

void occlusion_view_of_an_open_quad_is_unoccluded() {
    auto r = quad_frame(gypsum::pixel_type::bits32, 200, 2);
    gypsum::ssao_opts ao;
    ao.kernel_size = 8;
    ao.radius = 10;
    ao.bias = 0.033f;
    ao.exponent = 1;
    ao.factor = 1;
    ao.blur_iterations = 1;
    ao.mix = 0.7f;
    r->set_ssao_opts(ao); // off for the lit frame, computed by the occlusion view all the same
    // Needed again because the occlusion settings changed after quad_frame had prepared the scene.
    r->prepare_frame();
    r->render_ao_view(1.0f);
    const auto out = gl_test::read_color<rgba<float>>(*r, size, size);
    // Nothing stands in front of the quad or beside it, so its middle must read as fully open,
    // which is 1.
    EXPECT_NEAR(out[16 * size + 16].red, 1.0f, 1e-3f);
}

// A supersampled frame larger than the viewport limit still covers its whole width.
void a_frame_beyond_the_viewport_limit_renders_at_the_fitting_factor() {
    constexpr int w = 5000;
    constexpr int h = 10;
    auto r = gl_test::make_renderer();
    // Catches the message that set_target must log when it lowers the factor. Only one capture can
    // be active at a time, and GetCapturedStderr ends this one.
    testing::internal::CaptureStderr();
    r->set_target({0, 0, w - 1, h - 1}, gypsum::pixel_type::bits8, 4);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // Factor 4 would need 5000 * 4 = 20000 pixels across, factor 3 needs 15000. The expected 3
    // therefore assumes a viewport limit from 15000 up to 19999.
    ASSERT_EQ(r->samples, 3);
    r->set_camera(gl_test::camera(w, h, w, near_distance, far_distance));
    r->add_ambient_light({1, 1, 1, 1});
    const std::uint32_t quad = r->add_model(gl_test::quad_model());
    // A side of 1000 at z = 200 spans 5000 * 1000 / 200 = 25000 pixels, wider than the frame, so
    // both edges must be white. OpenGL clamps an oversized viewport silently, and a clamped frame
    // would not fill its width correctly.
    gl_test::add(*r, quad, {0, 0, 200}, 1000);
    r->prepare_frame();
    r->render_frame(1.0f);
    const auto out = gl_test::read_color<uint_rgba<unsigned char>>(*r, w, h);
    EXPECT_EQ(out[5 * w + 10].red, 255) << "left edge";
    EXPECT_EQ(out[5 * w + w - 10].red, 255) << "right edge";
}

void a_cancelled_frame_throws_and_leaves_the_output_untouched() {
    // Set before the renderer exists and handed over by address. prepare_frame is called outside
    // the try block, so it must get through with the flag set; the render calls are what has to
    // throw.
    bool cancel = true;
    auto r = gl_test::make_renderer(nullptr, &cancel);
    r->set_target({0, 0, size - 1, size - 1}, gypsum::pixel_type::bits8, 2);
    r->set_camera(gl_test::camera(size, size, size, near_distance, far_distance));
    r->add_ambient_light({1, 1, 1, 1});
    gl_test::add(*r, r->add_model(gl_test::quad_model()), {0, 0, 200}, 100);
    r->prepare_frame();
    // The three drawing calls share one signature, so member pointers let the same check run on
    // each. The output is read after all three, and none of them may have added to it.
    for (auto render : {&gypsum::renderer::render_frame, &gypsum::renderer::render_ao_view,
                        &gypsum::renderer::render_normals_view}) {
        try {
            ((*r).*render)(1.0f);
            ADD_FAILURE() << "not cancelled";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "gypsum: render cancelled");
        }
    }
    for (const auto& p : gl_test::read_color<uint_rgba<unsigned char>>(*r, size, size))
        EXPECT_EQ(p, (uint_rgba<unsigned char>{}));
}

// One render context serves frames one after the other, on any thread, with the same result.
void frames_reuse_the_pooled_render_context_on_any_thread() {
    // The renderer lives only as long as the call, so its render context is back in the pool
    // before the next one starts.
    auto frame_bytes = [] {
        auto r = quad_frame(gypsum::pixel_type::bits8, 300, 2);
        r->add_point_light({1, 1, 0.5f, 0.25f}, {100, 100, 0}, 1000);
        r->prepare_frame();
        r->render_frame(1.0f);
        return gl_test::read_color<uint_rgba<unsigned char>>(*r, size, size);
    };
    const auto here = frame_bytes();
    // Read after the first frame, whose context must have been returned by now; that makes the
    // count at least 1.
    const std::size_t pooled = gl_test::pooled_render_contexts();
    EXPECT_GE(pooled, 1u);

    std::vector<uint_rgba<unsigned char>> first;
    std::vector<uint_rgba<unsigned char>> second;
    // Joined at once, so the two threads run one after the other. If they overlapped, each would
    // need a context of its own and the pool could grow. The result goes into an outer variable
    // because std::thread drops return values.
    std::thread([&] { first = frame_bytes(); }).join();
    std::thread([&] { second = frame_bytes(); }).join();
    EXPECT_EQ(gl_test::pooled_render_contexts(), pooled) << "no render context was made for them";
    ASSERT_EQ(first.size(), here.size());
    for (std::size_t i = 0; i < here.size(); ++i) {
        EXPECT_EQ(first[i], here[i]) << i;
        EXPECT_EQ(second[i], here[i]) << i;
    }

    // While a renderer holds it, its render context is out of the pool.
    {
        auto r = gl_test::make_renderer();
        EXPECT_EQ(gl_test::pooled_render_contexts(), pooled - 1);
    }
    EXPECT_EQ(gl_test::pooled_render_contexts(), pooled);
}

// Every pass (depth, shadow map, the tiles of a supersampled frame) draws only the instances that
// can reach its pixels: a lit frame with its normals and occlusion views added is the one every pass
// drawing every instance gives, to the bit, while a corner tile leaves out most of them and the
// whole frame those past its edges.
void passes_draw_the_instances_that_reach_them_and_give_the_same_frame() {
    constexpr int w = 48;
    constexpr int h = 32;
    // Draws the scene with or without culling and returns the image with three instance counts:
    // those reaching a corner tile, those reaching the whole frame, and the total.
    auto frame = [](bool culling) {
        auto r = gl_test::make_renderer();
        r->instance_culling = culling;
        r->set_target({0, 0, w - 1, h - 1}, gypsum::pixel_type::bits32, 3);
        r->set_camera(gl_test::camera(w, h, w, near_distance, far_distance));
        r->add_ambient_light({1, 0.3f, 0.3f, 0.3f});
        r->add_point_light({1, 1, 0.9f, 0.8f}, {-60, 40, 50}, 1000);
        // A spot light that casts shadows, its map narrower than the scene.
        r->add_spot_light({1, 0.8f, 0.8f, 1}, {40, -30, -100}, {-0.1f, 0.1f, 1}, {0, 1, 0}, 0.4f, 20, 1000, 1,
                          0.8f, 0.5f, 0.5f);
        gypsum::shadow_opts shadow;
        shadow.rect = {0, 0, 63, 63};
        shadow.samples = 4;
        r->set_shadow_opts(shadow);
        gypsum::ssao_opts ao;
        ao.enabled = true;
        ao.kernel_size = 8;
        ao.radius = 10;
        ao.bias = 0.033f;
        ao.exponent = 1;
        ao.factor = 1;
        ao.blur_iterations = 1; // a tile border of 8 pixels
        ao.mix = 0.7f;
        r->set_ssao_opts(ao);
        const std::uint32_t cube = r->add_model(gl_test::cube_model());
        // Turned cubes of 2 to 6 pixels over the frame and past its edges, across the tile seams,
        // at several depths, some with a quaternion that is not of unit length.
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 24; ++i) {
                // The remainder runs from 0 to 8, so the depths go from 150 to 446, well between
                // the near and far planes.
                const float z = 150.0f + 37.0f * float((i * 7 + j * 3) % 9);
                const float a = 0.3f * float(i) + 0.7f * float(j);
                const float k = (i + j) % 5 == 0 ? 1.3f : 1.0f;
                const float c = std::cos(a) * k, s = std::sin(a) * k;
                // Multiplying by z / 200 cancels the perspective division, so the place on screen
                // depends only on i and j. Centres run from column 24 - 48 * 115 / 200 = -3.6 to
                // 51.6, and over rows from about -2.7 to 34.7, a little past every edge of the 48
                // x 32 frame.
                const render::vec3 at{(-115.0f + 10.0f * float(i)) * z / 200.0f,
                                      (-78.0f + 10.4f * float(j)) * z / 200.0f, z};
                r->add_instances(cube, 1, 1, {}, {}, gypsum::instance_id(0.0f),
                                 {1, 0.2f + 0.03f * float(i), 0.9f - 0.05f * float(j), 0.5f}, at,
                                 {c, 0.6f * s, s, 0.8f * s}, 10.0f + 2.0f * float((i + 2 * j) % 7));
            }
        r->prepare_frame();
        // The three weights add up to 1, and the views share one output, so a single comparison
        // covers the lit, normals and occlusion passes.
        r->render_frame(0.5f);
        r->render_normals_view(0.25f);
        r->render_ao_view(0.25f);
        // The instances a corner tile and the whole frame draw, of all of them.
        const auto count = [](const gypsum::concrete_renderer::batch_map& m) {
            // Sums the instances inside the batches, not the number of batches.
            std::size_t n = 0;
            for (const auto& batch : m)
                n += batch.second.size();
            return n;
        };
        const gypsum::concrete_renderer::workspace& ws = *r->workspace_ptr;
        const render::matrix& p = r->camera.projection;
        const render::matrix& v = r->camera.view;
        const gypsum::tile_placement corner = ws.place(0, 0);
        // Asks the same question for two rectangles, this corner tile and then the whole
        // supersampled frame, with the camera that was used for drawing.
        const std::size_t in_corner = count(r->batches_reaching(p, v, corner.viewport, ws.target_rect));
        const std::size_t in_frame =
            count(r->batches_reaching(p, v, ws.supersampled_rect, ws.supersampled_rect));
        const std::size_t total = count(r->deferred_instances);
        return std::make_tuple(gl_test::read_color<rgba<float>>(*r, w, h), in_corner, in_frame, total);
    };
    const auto [culled, in_corner, in_frame, total] = frame(true);
    // Only the image is taken from this run; the counts that are checked come from the culled one.
    const auto all = std::get<0>(frame(false));
    ASSERT_EQ(culled.size(), all.size());
    int drawn = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Exact equality, because an instance that reaches no pixel of a pass cannot change it.
        // ASSERT stops at the first difference and names its column and row.
        ASSERT_EQ(culled[i], all[i]) << "pixel " << i % w << ", " << i / w;
        drawn += all[i].alpha > 0.0f ? 1 : 0;
    }
    // More than 384 of the 1536 pixels must be covered, so the match above is not one between two
    // nearly empty images.
    EXPECT_GT(drawn, w * h / 4);
    EXPECT_EQ(total, 24u * 16u);
    // Of the 384 instances, the corner tile must draw between 1 and 191 and the whole frame
    // between 193 and 383, so even the full frame has to leave some out.
    EXPECT_GT(in_corner, 0u);
    EXPECT_LT(in_corner, total / 2);
    EXPECT_GT(in_frame, total / 2);
    EXPECT_LT(in_frame, total);
}

// Each case has its own block, so its trace text ends with it and does not show up in failures of
// the next one.
TEST(RendererFrame, ColourAndDepthReadBacks) {
    {
        SCOPED_TRACE("a white instance under ambient light is host where covered in every depth");
        a_white_instance_under_ambient_light_is_host_where_covered_in_every_depth();
    }
    {
        SCOPED_TRACE("the z buffer holds the reciprocal depth and the far plane elsewhere");
        the_z_buffer_holds_the_reciprocal_depth_and_the_far_plane_elsewhere();
    }
    {
        SCOPED_TRACE("the depth view writes normalised depth in the hosts range");
        the_depth_view_writes_normalised_depth_in_the_hosts_range();
    }
}

TEST(RendererFrame, ShadowsFollowCastAcceptAndTheSamplesCamera) {
    {
        SCOPED_TRACE("a box shadows a plane unless cast or accept is off");
        a_box_shadows_a_plane_unless_cast_or_accept_is_off();
    }
    {
        SCOPED_TRACE("a sample with another camera is lit in that cameras view");
        a_sample_with_another_camera_is_lit_in_that_cameras_view();
    }
}

TEST(RendererFrame, DepthOfFieldForwardNormalsAndOcclusion) {
    {
        SCOPED_TRACE("depth of field over two half samples equals it over one whole sample");
        depth_of_field_over_two_half_samples_equals_it_over_one_whole_sample();
    }
    {
        SCOPED_TRACE("forward instances add their colour but no depth");
        forward_instances_add_their_colour_but_no_depth();
    }
    {
        SCOPED_TRACE("normals accumulate with their weights");
        normals_accumulate_with_their_weights();
    }
    {
        SCOPED_TRACE("occlusion view of an open quad is unoccluded");
        occlusion_view_of_an_open_quad_is_unoccluded();
    }
}

TEST(RendererFrame, PassesDrawTheInstancesThatReachThem) {
    passes_draw_the_instances_that_reach_them_and_give_the_same_frame();
}

TEST(RendererFrame, ViewportLimitAndCancelling) {
    {
        SCOPED_TRACE("a frame beyond the viewport limit renders at the fitting factor");
        a_frame_beyond_the_viewport_limit_renders_at_the_fitting_factor();
    }
    {
        SCOPED_TRACE("a cancelled frame throws and leaves the output untouched");
        a_cancelled_frame_throws_and_leaves_the_output_untouched();
    }
}

TEST(RendererPool, FramesReuseThePooledRenderContextOnAnyThread) {
    frames_reuse_the_pooled_render_context_on_any_thread();
}

} // namespace
