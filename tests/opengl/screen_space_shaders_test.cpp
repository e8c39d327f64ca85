/*
 * Runs the screen-space shaders one at a time on small hand-made float textures and compares the
 * pixels with values worked out by hand. Most tests go through a probe that builds the program,
 * calls a lambda to bind textures and set uniforms, and returns the output pixels row by row.
 * Shaders that rebuild positions from depth also need set_projection, whose matrices must match
 * the ones used to make the depth texture. The 13-tap blur is run through gl_prog::blur_program
 * instead, with its own target and sampler.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/shaders/catalogue.h"
#include "Quorvale_render/types/matrix.h"
#include "gl_test_support.h"
#include "shader_probes.h"

namespace {

using namespace gl33core;
using gl_test::context_test;
using render::vec4;

// The camera's near and far distances; the projection's far plane lies beyond, so that the far
// distance is a depth that something was drawn at (window depth 1.0 means nothing was).
constexpr float near_distance = 1.0f;
constexpr float far_distance = 10.0f;
constexpr float far_plane = 100.0f;

// The depth-buffer uniforms of a probe: the test projection and its inverse.
void set_projection(const gl::program& p) {
    // The same near distance and far plane are used by depth_texture. If the two differed, the
    // shaders would recover other view depths than the tests put in.
    const render::matrix proj = gl_test::perspective(near_distance, far_plane);
    gl::set_uniform_matrix(p, "projection_matrix", proj, false);
    gl::set_uniform_matrix(p, "inverse_projection_matrix", render::inverse(proj), false);
}

// A depth texture (x channel) of window depths for the view-space depths given.
gl::texture depth_texture(int width, int height, const std::vector<float>& z) {
    std::vector<vec4> texels;
    // A negative depth stands for a pixel where nothing was drawn and is stored as window depth
    // 1.0.
    for (float v : z)
        texels.push_back({v < 0.0f ? 1.0f : gl_test::window_depth(near_distance, far_plane, v), 0, 0, 0});
    return gl_test::float_texture(width, height, texels);
}

using ScreenSpace = context_test;

TEST_F(ScreenSpace, DepthOutputIsGreyBetweenNearAndFarAndSkipsEmptyPixels) {
    // Depths: near, far, beyond far, nothing drawn (1.0), and just short of 1.0.
    std::vector<vec4> d = {{gl_test::window_depth(near_distance, far_plane, 1), 0, 0, 0},
                           {gl_test::window_depth(near_distance, far_plane, 10), 0, 0, 0},
                           {gl_test::window_depth(near_distance, far_plane, 20), 0, 0, 0},
                           {1.0f, 0, 0, 0},
                           {0.99999f, 0, 0, 0}};
    const gl::texture depth = gl_test::float_texture(5, 1, d);
    const auto out = gl_test::probe(gypsum::glsl::deferred::d_depth_f, 5, 1, [&](const gl::program& p) {
        gl_test::bind_textures(p, {{"d_depth", depth.get()}});
        set_projection(p);
        gl::set_uniform(p, "u_near", near_distance);
        gl::set_uniform(p, "u_far", far_distance);
    });
    // The output is alpha first, then grey = (z - near) / (far - near). The near distance gives 0
    // and the far distance 1.
    EXPECT_TRUE(gl_test::near(out[0], {1, 0, 0, 0}, 1e-4f));
    EXPECT_TRUE(gl_test::near(out[1], {1, 1, 1, 1}, 1e-4f));
    // Depth 20 gives (20 - 1) / (10 - 1) = 19 / 9, above 1.
    EXPECT_TRUE(gl_test::near(out[2], {1, 19.0f / 9, 19.0f / 9, 19.0f / 9}, 1e-3f)) << "not clamped";
    EXPECT_TRUE(gl_test::near(out[3], {0, 0, 0, 0})) << "nothing drawn: discarded";
    // Only a depth of exactly 1.0 counts as empty. A looser comparison would drop very distant
    // surfaces like this one.
    EXPECT_EQ(out[4].x, 1.0f) << "0.99999 is kept";
}

TEST_F(ScreenSpace, ZBufferOutputIsTheReciprocalDepth) {
    const gl::texture depth = depth_texture(2, 1, {4.0f, -1.0f});
    const auto out = gl_test::probe(gypsum::glsl::deferred::d_zbuf_f, 2, 1, [&](const gl::program& p) {
        gl_test::bind_textures(p, {{"d_depth", depth.get()}});
        set_projection(p);
    });
    // Depth 4 gives 1 / 4. The second pixel has window depth 1.0, which unprojects to the far
    // plane and gives 1 / 100 instead of being discarded.
    EXPECT_NEAR(out[0].x, 0.25f, 1e-5f);
    EXPECT_NEAR(out[1].x, 1.0f / far_plane, 1e-5f) << "nothing drawn: the far plane";
}

TEST_F(ScreenSpace, DownsampleAveragesItsFootprint) {
    // 4 x 2 texels into 4 x 2 (n = 1) and 2 x 1 (n = 2) pixels.
    const std::vector<vec4> texels = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0},
                                      {5, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}, {8, 0, 0, 0}};
    const gl::texture tex = gl_test::float_texture(4, 2, texels);
    // n is the side of the square of texels averaged for one output pixel, so the output shrinks
    // by n in both directions. The factor 2 multiplies the average.
    auto run = [&](int n, int width, int height) {
        return gl_test::probe_stages(gl_prog::glsl::programs::screenspace_window_v,
                                     gypsum::glsl::deferred::d_downsample_f, width, height,
                                     [&](const gl::program& p) {
                                         gl_test::bind_textures(p, {{"u_tex", tex.get()}});
                                         gl::set_uniform(p, "u_samples", n);
                                         gl::set_uniform(p, "u_factor", 2.0f);
                                     });
    };
    const auto same = run(1, 4, 2);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(same[i].x, 2.0f * texels[i].x, 1e-6f) << i;
    const auto half = run(2, 2, 1);
    // The footprint spans both rows: 1 + 2 + 5 + 6 = 14, averaged to 3.5 and doubled to 7. The
    // second pixel gets 22 / 4 * 2 = 11.
    EXPECT_NEAR(half[0].x, 2.0f * (1 + 2 + 5 + 6) / 4.0f, 1e-5f);
    EXPECT_NEAR(half[1].x, 2.0f * (3 + 4 + 7 + 8) / 4.0f, 1e-5f);
}

TEST_F(ScreenSpace, FinalCompositionIsStraightColourAlphaFirst) {
    // The inputs are colours already multiplied by alpha, with alpha last. The second has alpha 0,
    // where dividing by alpha has no meaning, and the third has a red larger than its alpha.
    const gl::texture tex = gl_test::float_texture(
        3, 1, {{0.2f, 0.1f, 0.05f, 0.5f}, {0.3f, 0.2f, 0.1f, 0.0f}, {0.8f, 0.1f, 0.1f, 0.5f}});
    const auto out = gl_test::probe(gypsum::glsl::deferred::d_final_f, 3, 1, [&](const gl::program& p) {
        gl_test::bind_textures(p, {{"u_tex", tex.get()}});
    });
    // Dividing by alpha 0.5 turns 0.2, 0.1, 0.05 into 0.4, 0.2, 0.1, and alpha moves to the front.
    EXPECT_TRUE(gl_test::near(out[0], {0.5f, 0.4f, 0.2f, 0.1f}, 1e-6f));
    EXPECT_TRUE(gl_test::near(out[1], {0, 0, 0, 0}));
    // Red would be 0.8 / 0.5 = 1.6 and is cut to 1.
    EXPECT_TRUE(gl_test::near(out[2], {0.5f, 1.0f, 0.2f, 0.2f}, 1e-6f)) << "straight colour clamped";
    const gl::texture first = gl_test::float_texture(1, 1, {{0.2f, 0.1f, 0.05f, 0.5f}});
    const auto scaled = gl_test::probe(gypsum::glsl::deferred::d_final_f, 1, 1, [&](const gl::program& p) {
        gl_test::bind_textures(p, {{"u_tex", first.get()}});
        gl::set_uniform(p, "u_scale_factor", 2.0f);
    });
    // A scale factor of 2 halves all four channels of the result above, alpha included. The first
    // probe never sets the uniform and comes out unscaled.
    EXPECT_TRUE(gl_test::near(scaled[0], {0.25f, 0.2f, 0.1f, 0.05f}, 1e-6f));
}

TEST_F(ScreenSpace, NormalsBecomeColoursAndEmptyTexelsAreSkipped) {
    const gl::texture normal = gl_test::float_texture(2, 1, {{0, 0, -1, 0}, {0, 0, 0, 0}});
    const auto out = gl_test::probe(gypsum::glsl::deferred::d_normals_f, 2, 1, [&](const gl::program& p) {
        // OpenGL rejects a draw when samplers of different types refer to the same texture unit,
        // and samplers that were never set all refer to unit 0.
        gl_test::separate_sampler_units(p);
        gl_test::bind_textures(p, {{"d_normal", normal.get()}});
    });
    // Each component n becomes n * 0.5 + 0.5, so (0, 0, -1) turns into (0.5, 0.5, 0) with alpha 1.
    // A normal of length zero marks an empty texel and writes nothing.
    EXPECT_TRUE(gl_test::near(out[0], {0.5f, 0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(gl_test::near(out[1], {0, 0, 0, 0}));
}

TEST_F(ScreenSpace, MixWeightsTheFirstSource) {
    const gl::texture a = gl_test::float_texture(1, 1, {{1, 2, 3, 4}});
    const gl::texture b = gl_test::float_texture(1, 1, {{5, 6, 7, 8}});
    const auto out = gl_test::probe(gl_prog::glsl::programs::mix_f, 1, 1, [&](const gl::program& p) {
        gl_test::bind_textures(p, {{"u_src1", a.get()}, {"u_src2", b.get()}});
        gl::set_uniform(p, "u_mix", 0.25f);
    });
    // The weight 0.25 belongs to the first source: 0.25 * 1 + 0.75 * 5 = 4.
    EXPECT_TRUE(gl_test::near(out[0], {4, 5, 6, 7}, 1e-6f));
}

TEST_F(ScreenSpace, IdentityWindowMatricesGiveEqualCoordinates) {
    // The fragment stage multiplies the differences between the coordinate sets by 1000 before
    // adding the plain coordinates. A mismatch of one millionth thus shifts the result by 0.001,
    // well beyond the tolerance.
    const auto out = gl_test::probe_stages(gl_prog::glsl::programs::screenspace_window_v, R"(#version 330 core
in vec2 f_uv;
in vec2 f_ss_uv;
in vec2 f_window_uv;
out vec4 f_color;
void main() {
    f_color = vec4(f_ss_uv - f_uv, f_window_uv - f_uv) * 1000.0 + vec4(f_uv, f_uv);
}
)",
                                           4, 2, {});
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Interpolated coordinates are taken at pixel centres. Pixel 5 of the 4 x 2 image is x =
        // 1, y = 1, so u = 1.5 / 4 = 0.375 and v = 1.5 / 2 = 0.75.
        const float u = (static_cast<float>(i % 4) + 0.5f) / 4.0f;
        const float v = (static_cast<float>(i / 4) + 0.5f) / 2.0f;
        EXPECT_TRUE(gl_test::near(out[i], {u, v, u, v}, 1e-4f)) << i;
    }
}

// Occlusion: a plane at view depth 5 filling a 4 x 4 frame, normal towards the camera unless the
// case says otherwise.
struct occlusion_scene {
    static constexpr int size = 4;
    static constexpr float plane_z = 5.0f;
    gl::texture pos;
    gl::texture normal;
    gl::texture depth;

    // The position texture always describes the plane at depth 5, while depth_z fills the depth
    // buffer on its own. A smaller depth_z therefore acts as a surface in front of the plane that
    // hides the samples taken around it.
    occlusion_scene(render::vec3 n, float depth_z, bool empty_normal = false) {
        std::vector<vec4> p;
        std::vector<vec4> nn;
        std::vector<float> z;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Pixel centres are mapped to -1..1 and multiplied by the depth, which puts each
                // point on the view ray of its pixel. The first pixel has u = 0.125 * 2 - 1 =
                // -0.75 and x = -3.75.
                const float u = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
                p.push_back({u * plane_z, v * plane_z, plane_z, 1.0f});
                nn.push_back(empty_normal ? vec4{0, 0, 0, 0} : vec4{n.x, n.y, n.z, 0});
                z.push_back(depth_z);
            }
        pos = gl_test::float_texture(size, size, p);
        normal = gl_test::float_texture(size, size, nn);
        depth = depth_texture(size, size, z);
    }
    void bind(const gl::program& p) const {
        gl_test::separate_sampler_units(p);
        gl_test::bind_textures(
            p, {{"d_pos_accept_shadows", pos.get()}, {"d_normal", normal.get()}, {"d_depth", depth.get()}});
        set_projection(p);
    }
};

// The radius is not set here, so the shader works with its own initial value. run_occlusion takes
// the radius as an argument.
std::vector<vec4> run_ssao(const occlusion_scene& scene, float factor, float exponent) {
    return gl_test::probe_stages(gl_prog::glsl::programs::screenspace_window_v,
                                 gypsum::glsl::deferred::d_ssao_pos_f, occlusion_scene::size,
                                 occlusion_scene::size, [&](const gl::program& p) {
                                     scene.bind(p);
                                     gl::set_uniform(p, "ssao_factor", factor);
                                     gl::set_uniform(p, "ssao_exponent", exponent);
                                 });
}

// ssao_occlusion itself at the scene's pixels.
std::vector<vec4> run_occlusion(const occlusion_scene& scene, float radius) {
    return gl_test::probe(R"(#version 330 core
// @import pbr::ssao
// @import pbr::gbuf_in
out vec4 f_color;
void main() {
    f_color = vec4(ssao_occlusion(pbr_pos(), pbr_normal(), f_uv));
}
)",
                          occlusion_scene::size, occlusion_scene::size, [&](const gl::program& p) {
                              scene.bind(p);
                              gl::set_uniform(p, "ssao_radius", radius);
                          });
}

TEST_F(ScreenSpace, OcclusionOfOpenAndEmptySurfacesIsOne) {
    for (const bool empty : {false, true}) {
        const occlusion_scene scene({0, 0, -1}, occlusion_scene::plane_z, empty);
        // The depth buffer agrees with the plane, and the normal faces the camera, so the samples
        // lie in open space in front of it. For an empty normal the result must be 1 as well.
        for (const vec4& v : run_ssao(scene, 1.0f, 2.0f))
            EXPECT_EQ(v.x, 1.0f) << (empty ? "empty texel" : "open plane");
    }
    // Factor 0 ignores an occluder just in front of the plane.
    const occlusion_scene covered({0, 0, 1}, occlusion_scene::plane_z - 0.1f);
    for (const vec4& v : run_ssao(covered, 0.0f, 2.0f))
        EXPECT_EQ(v.x, 1.0f) << "factor 0";
}

TEST_F(ScreenSpace, OcclusionFollowsFactorAndExponent) {
    // The normal points away from the camera, so every sample lies behind the plane and the depth
    // buffer's surface 0.1 in front of it hides them.
    const occlusion_scene scene({0, 0, 1}, occlusion_scene::plane_z - 0.1f);
    // The radius has to equal the one run_ssao uses without being told, otherwise the two results
    // could not be compared pixel by pixel.
    const auto occlusion = run_occlusion(scene, 0.5f);
    const auto linear = run_ssao(scene, 1.0f, 1.0f);
    const auto squared = run_ssao(scene, 1.0f, 2.0f);
    for (std::size_t i = 0; i < occlusion.size(); ++i) {
        // An occlusion of exactly 0 or 1 would make the linear and the squared result equal, and
        // the exponent would go untested.
        EXPECT_GT(occlusion[i].x, 0.1f);
        EXPECT_LT(occlusion[i].x, 1.0f);
        // At factor 1 the output is (1 - occlusion) raised to the exponent. An occlusion of 0.3
        // gives 0.7 with exponent 1 and 0.49 with exponent 2.
        EXPECT_NEAR(linear[i].x, 1.0f - occlusion[i].x, 1e-5f);
        EXPECT_NEAR(squared[i].x, (1.0f - occlusion[i].x) * (1.0f - occlusion[i].x), 1e-5f);
    }
}

TEST_F(ScreenSpace, ASampleCountsWhenTheSurfaceLiesAtLeastTheBiasInFrontOfIt) {
    // Samples lie between 0 and the radius 0.01 behind the plane at 5. A surface exactly the bias
    // 0.025 in front of the plane hides them all; one 0.02 nearer to them hides none.
    const float bias = 0.025f;
    const auto at_bias = run_occlusion(occlusion_scene({0, 0, 1}, occlusion_scene::plane_z - bias), 0.01f);
    // The samples lie between 5 and 5.01, so a surface must be no deeper than 4.975 to 4.985 to
    // hide them. This one is at 4.995 and hides none, while the one above at 4.975 is in front of
    // the whole range.
    const auto short_of_bias =
        run_occlusion(occlusion_scene({0, 0, 1}, occlusion_scene::plane_z - bias + 0.02f), 0.01f);
    for (std::size_t i = 0; i < at_bias.size(); ++i) {
        EXPECT_GT(at_bias[i].x, 0.05f) << i;
        // Compared exactly, since no sample at all may count.
        EXPECT_EQ(short_of_bias[i].x, 0.0f) << i;
    }
}

// Bilateral blur over a row of 16 pixels: two halves at depths 2 and 3, or one depth.
std::vector<vec4> run_bilateral(const std::vector<vec4>& image, float right_depth, float dx, float dy) {
    const int n = static_cast<int>(image.size());
    std::vector<float> z(image.size(), 2.0f);
    // Only the right half changes depth. The normals are equal everywhere, so a difference between
    // the halves can come from depth alone.
    for (int i = n / 2; i < n; ++i)
        z[static_cast<std::size_t>(i)] = right_depth;
    const gl::texture tex = gl_test::float_texture(n, 1, image);
    const gl::texture normal =
        gl_test::float_texture(n, 1, std::vector<vec4>(image.size(), vec4{0, 0, -1, 0}));
    const gl::texture depth = depth_texture(n, 1, z);
    return gl_test::probe(gl_prog::glsl::programs::bilateral_blur_f, n, 1, [&](const gl::program& p) {
        gl_test::separate_sampler_units(p);
        gl_test::bind_textures(p,
                               {{"u_tex", tex.get()}, {"d_normal", normal.get()}, {"d_depth", depth.get()}});
        set_projection(p);
        gl_test::set_vec2(p, "u_blur_direction", dx, dy);
    });
}

TEST_F(ScreenSpace, BilateralBlurKeepsConstantsAndEdges) {
    const auto constant = run_bilateral(std::vector<vec4>(16, vec4{0.7f, 0, 0, 0}), 2.0f, 1.0f, 0.0f);
    // A constant survives only if the weights are normalised for each pixel, also near the ends of
    // the row where the kernel reaches outside the image.
    for (const vec4& v : constant)
        EXPECT_NEAR(v.x, 0.7f, 1e-5f);

    std::vector<vec4> step(16, vec4{0, 0, 0, 0});
    for (std::size_t i = 8; i < 16; ++i)
        step[i].x = 1.0f;
    const auto across_depth = run_bilateral(step, 3.0f, 1.0f, 0.0f);
    // The brightness step and the depth step are both between pixels 7 and 8, so nothing may leak
    // from one half into the other.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(across_depth[i].x, i < 8 ? 0.0f : 1.0f, 1e-6f) << i;
    // One depth: the step is blurred across.
    const auto same_depth = run_bilateral(step, 2.0f, 1.0f, 0.0f);
    // With equal depths the same image must mix on both sides of the step. This shows that the
    // sharp edge above was kept by the depth difference and not by a blur that does nothing.
    EXPECT_GT(same_depth[7].x, 0.1f);
    EXPECT_LT(same_depth[8].x, 0.9f);
}

// The 13-tap blur through the pipeline's record, over an 8 x 8 image.
std::vector<vec4> run_blur_13(const std::vector<vec4>& image, float dx, float dy) {
    const gl_prog::blur_program blur(9);
    const gl::texture tex = gl_test::float_texture(8, 8, image);
    const gl::texture target = gl::make_render_target<vec4>({0, 0, 7, 7});
    blur.program.bind();
    {
        // The inner scope ends the framebuffer's lifetime before the target is read back.
        const gl::framebuffer fbo = gl::bind_render_target({0, 0, 7, 7}, target, GL_TEXTURE_2D, 0);
        // The texture is bound together with the blur's own linear sampler, so a fetch between two
        // texels blends both.
        gl::bind_texture_unit(blur.program.program, "u_tex", GL_TEXTURE0, GL_TEXTURE_2D, tex.get(),
                              blur.sampler_linear);
        gl_test::set_vec2(blur.program.program, "u_blur_direction", dx, dy);
        gl::set_uniform(blur.program.program, "u_lod", 0);
        blur.program.draw_quad();
    }
    return gl_test::read_texture(GL_TEXTURE_2D, target.get(), 8, 8);
}

TEST_F(ScreenSpace, ThirteenTapBlurPreservesConstantsAndItsCentre) {
    // One centre weight and three weights used on both sides must add up to 1, or the blur would
    // brighten or darken the image. With linear filtering each of the six outer fetches covers two
    // texels, which makes 1 + 6 * 2 = 13.
    const double sum =
        0.1964825501511404 + 2 * (0.2969069646728344 + 0.09447039785044732 + 0.010381362401148057);
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // Both blur directions are run, because the pipeline blurs along one axis at a time.
    for (const auto& [dx, dy] : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}})
        for (const vec4& v : run_blur_13(std::vector<vec4>(64, vec4{0.3f, 0.6f, 0.9f, 1.0f}), dx, dy))
            EXPECT_TRUE(gl_test::near(v, {0.3f, 0.6f, 0.9f, 1.0f}, 1e-5f));

    std::vector<vec4> ramp;
    for (int i = 0; i < 64; ++i)
        ramp.push_back({static_cast<float>(i), static_cast<float>(i % 3), 0, 1});
    // With direction (0, 0) every tap falls on the centre of its own pixel. The output then equals
    // the input, and a half-texel offset in the coordinates would show up as a mix of neighbours
    // in the ramp.
    const auto still = run_blur_13(ramp, 0.0f, 0.0f);
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_TRUE(gl_test::near(still[i], ramp[i], 1e-4f)) << i;
}

// Depth of field over a 13 x 13 frame, read at the centre pixel.
struct dof_case {
    float depth;
    float focal_depth;
    float focal_length;
    float fstop;
    float far_clip;
};

std::vector<vec4> run_dof(const std::vector<vec4>& image, const dof_case& c) {
    const gl::texture tex = gl_test::float_texture(13, 13, image);
    // One depth for all 13 * 13 = 169 pixels, so the amount of blur is the same across the frame.
    const gl::texture depth = depth_texture(13, 13, std::vector<float>(169, c.depth));
    return gl_test::probe(gypsum::glsl::d_dof_f_tolmey, 13, 13, [&](const gl::program& p) {
        gl_test::separate_sampler_units(p);
        gl_test::bind_textures(p, {{"u_tex", tex.get()}, {"d_depth", depth.get()}});
        set_projection(p);
        gl::set_uniform(p, "focalDepth", c.focal_depth);
        gl::set_uniform(p, "focalLength", c.focal_length);
        gl::set_uniform(p, "fstop", c.fstop);
        gl::set_uniform(p, "far_clip", c.far_clip);
    });
}

// Direct neighbours differ in each channel, so even a small blur changes the image visibly.
std::vector<vec4> checker() {
    std::vector<vec4> image;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            image.push_back((x + y) % 2 ? vec4{0.8f, 0.2f, 0.4f, 1.0f} : vec4{0.1f, 0.3f, 0.2f, 0.5f});
    return image;
}

TEST_F(ScreenSpace, DepthOfFieldWithoutBlurPassesTheImage) {
    const std::vector<vec4> image = checker();
    // Each case switches the blur off for a different reason. In the thin-lens formula the f-stop
    // and the difference between focal depth and focal length are divisors, so the last two cases
    // would divide by zero without special treatment.
    const dof_case cases[] = {
        {4.0f, 4.0f, 0.5f, 8.0f, 10.0f}, // on the focal plane
        {8.0f, 4.0f, 0.5f, 0.0f, 10.0f}, // f-stop 0
        {8.0f, 4.0f, 4.0f, 8.0f, 10.0f}, // focal depth equal to the focal length
    };
    for (const dof_case& c : cases) {
        const auto out = run_dof(image, c);
        // ASSERT stops at the first wrong pixel instead of reporting up to 169 of them.
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(gl_test::near(out[i], image[i], 1e-5f))
                << i << " depth " << c.depth << " fstop " << c.fstop;
    }
}

TEST_F(ScreenSpace, DepthOfFieldIgnoresTheFarClipAndBoostsHighlights) {
    const std::vector<vec4> image = checker();
    const auto reference = run_dof(image, {8.0f, 4.0f, 0.5f, 5.0f, 10.0f});
    // The far clip is moved far out and then to 0 while the other settings stay the same, and the
    // image must not change.
    for (const float far_clip : {1000.0f, 0.0f}) {
        const auto out = run_dof(image, {8.0f, 4.0f, 0.5f, 5.0f, far_clip});
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(gl_test::near(out[i], reference[i])) << i << " far clip " << far_clip;
    }
    // Pixel 84 is the centre, 6 * 13 + 6. Without this check the comparison above would also pass
    // if no blur took place, since then both images would simply equal the input.
    EXPECT_FALSE(gl_test::near(reference[84], image[84], 1e-3f)) << "blurred";

    // A highlight of luminance 1.4 at full blur: the 48 ring samples (weights 45.8 - 1) are
    // amplified by 1.5, the centre is not.
    const std::vector<vec4> bright(169, vec4{1.4f, 1.4f, 1.4f, 1.0f});
    const auto out = run_dof(bright, {9.0f, 2.0f, 1.0f, 16.0f, 10.0f});
    // The centre has weight 1 and the ring 44.8: (1.4 + 2.1 * 44.8) / 45.8 is about 2.085. Alpha
    // is not amplified and stays 1.
    const float expected = (1.4f + 1.4f * 1.5f * 44.8f) / 45.8f;
    EXPECT_TRUE(gl_test::near(out[84], {expected, expected, expected, 1.0f}, 1e-4f)) << out[84];
}

} // namespace
