// The frame's settings in the renderer's terms: quality presets, the camera against the software
// rasteriser's projection, lights, occlusion, the environment and the angle comparator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Quorvale_render/particle_bitmap/bitmap_settings.h"
#include "simulation/SimInfo.h"
#include "simulation/maths/camera.h"

namespace {

using render::vec3;

// At 100 % both shadow settings are neutral, so the tests see the preset's own values.
SimRenderData Frame() {
    SimRenderData f;
    f.shadow_threshold = 100;
    f.shadow_softness = 100;
    return f;
}

// Settings 2 and 3 share one level, while 1, 4 and 8 have their own. The shadow options derived
// from the preset change with the level only in their map size; offsets and radius come from the
// frame's percentages.
TEST(QualityPreset, SamplingSettingPicksTheLevel) {
    struct Case {
        int sampling, supersampling, kernel, blur, irradiance, specular, map, samples;
    };
    const Case cases[] = {
        {8, 4, 512, 3, 2048, 512, 8192, 64}, {4, 3, 128, 3, 2048, 256, 4096, 64},
        {1, 1, 8, 1, 512, 64, 1024, 16},     {2, 2, 64, 3, 2048, 128, 2048, 32},
        {3, 2, 64, 3, 2048, 128, 2048, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampling);
        const particles::quality_preset q = particles::quality_preset_for(c.sampling, Frame());
        EXPECT_EQ(q.supersampling, c.supersampling);
        EXPECT_EQ(q.ao_kernel_size, c.kernel);
        EXPECT_EQ(q.ao_blur_passes, c.blur);
        EXPECT_EQ(q.irradiance_samples, c.irradiance);
        EXPECT_EQ(q.specular_samples, c.specular);
        EXPECT_EQ(q.shadow_map_size, c.map);
        EXPECT_EQ(q.shadow_samples, c.samples);
        const gypsum::shadow_opts s = particles::shadow_opts_for(q);
        // The rectangle is inclusive, so a map of 8192 ends at 8191.
        EXPECT_EQ(s.rect.x1, c.map - 1);
        EXPECT_EQ(s.rect.y1, c.map - 1);
        EXPECT_EQ(s.const_offset, 128.0f);
        EXPECT_EQ(s.slope_offset, 0.5f);
        EXPECT_EQ(s.radius, 25.0f);
        EXPECT_EQ(s.min_radius, 2.0f);
        EXPECT_EQ(s.near, 50.0f);
    }
    // Threshold 50 % halves the offsets; softness 200 % doubles the radius.
    SimRenderData f = Frame();
    f.shadow_threshold = 50;
    f.shadow_softness = 200;
    const particles::quality_preset q = particles::quality_preset_for(1, f);
    // 128 x 0.5 = 64. The last offset comes to 1, so it is 2 at 100 %.
    EXPECT_FLOAT_EQ(q.shadow_offsets[0], 64.0f);
    EXPECT_FLOAT_EQ(q.shadow_offsets[3], 1.0f);
    EXPECT_FLOAT_EQ(q.shadow_radius, 50.0f);
}

// The projection places a point where the software rasteriser's camera does, for a full-size and
// a half-size output, and maps near to -1 and far to +1.
TEST(Camera, ProjectsAsTheSoftwareCamera) {
    // The plane is 100 high in both rounds, so the second one renders at half scale; a projection
    // that confused plane size with output size would pass only the first.
    for (const int height : {100, 50}) {
        SCOPED_TRACE(height);
        SimInfo sim;
        SimRenderData& f = sim.render_data;
        f.out_width = 2 * height;
        f.out_height = height;
        f.plane_height = 100;
        f.plane_width = 200;
        f.camera_distance = 150;
        f.min_distance = 50;
        f.max_distance = 1000;
        // Starts from zero, gets a unit diagonal, and then the position in row 3. The camera sits
        // over the middle of the 200 x 100 plane, 150 in front of it.
        A_Matrix4 cam{};
        for (int i = 0; i < 4; ++i)
            cam.mat[i][i] = 1;
        cam.mat[3][0] = 100;
        cam.mat[3][1] = 50;
        cam.mat[3][2] = -150;
        f.camera_matrices = {cam};
        const gypsum::camera_info c = particles::camera_for(sim, 0);
        // 150 and 100 repeat the camera distance and plane height set above; they must stay equal
        // to them for the comparison to mean anything.
        const render::matrix software = build_matrix(f.out_width, f.out_height, cam, 150, 100);
        for (const vec3& p : {vec3{100, 50, 0}, vec3{130, 20, 100}, vec3{-40, 90, 400}}) {
            const render::vec4 clip = c.projection * (c.view * render::vec4{p.x, p.y, p.z, 1});
            const vec3 s = project_point(software, p);
            // Maps -1..1 to 0..width, so clip 0 is pixel 100 on an output 200 wide. Y is mapped
            // the same way without a flip, so both cameras must agree on its direction.
            EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * float(f.out_width), s.x, 1e-3f);
            EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * float(f.out_height), s.y, 1e-3f);
        }
        for (const auto& [depth, ndc] : {std::pair{50.0f, -1.0f}, std::pair{1000.0f, 1.0f}}) {
            // The camera stands at z = -150, so a point at depth 50 has world z -100 and one at
            // depth 1000 has world z 850.
            const render::vec4 clip = c.projection * (c.view * render::vec4{100, 50, depth - 150, 1});
            EXPECT_NEAR(clip.z / clip.w, ndc, 1e-5f);
        }
        EXPECT_EQ(c.near, 50.0f);
        EXPECT_EQ(c.far, 1000.0f);
    }
}

// Gives the light kinds one common set of values, so that differences in the resulting calls come
// from `type` alone. Types 0 to 3 are parallel, spot, point and ambient.
Quorvale_Light Light(int type) {
    Quorvale_Light l;
    l.type = type;
    l.colour = {1, 0.5f, 0.25f, 1};
    l.intensity = 2;
    l.shadow_diffusion = 30;
    l.shadow_darkness = 0.5;
    l.cone_angle = 90;
    l.cone_feather = 40;
    l.falloff_distance = 300;
    l.falloff_radius = 20;
    l.casts_shadows = true;
    l.active = true;
    // At (10, 20, 30), looking along +x: its z axis is world x, its y axis world y.
    l.matrix = {};
    // The rows hold the axes and the position. X has to be -z here so that x cross y gives the z
    // axis (1, 0, 0) and the matrix stays a pure rotation.
    l.matrix.mat[0][2] = -1;
    l.matrix.mat[1][1] = 1;
    l.matrix.mat[2][0] = 1;
    l.matrix.mat[3][0] = 10;
    l.matrix.mat[3][1] = 20;
    l.matrix.mat[3][2] = 30;
    l.matrix.mat[3][3] = 1;
    return l;
}

TEST(Lights, HostLightsAsRendererCalls) {
    SimRenderData f = Frame();
    f.shadows_on = 1;
    const particles::quality_preset q = particles::quality_preset_for(1, f);

    // A parallel light at radius 100 %: size 6.25, e = 1, the bias bases unchanged.
    auto call = particles::light_call_for(Light(0), f, q);
    // The result is an optional; stopping here keeps the lines below from dereferencing an empty
    // one.
    ASSERT_TRUE(call);
    EXPECT_EQ(call->kind, particles::light_call::parallel);
    EXPECT_FLOAT_EQ(call->size, 6.25f);
    EXPECT_FLOAT_EQ(call->slope_bias, q.shadow_offsets[2]);
    EXPECT_FLOAT_EQ(call->normal_bias, q.shadow_offsets[3]);
    // 40 is the number Light() gives cone_feather. The spot light below has it as its exponent,
    // and its angle comes from the cone.
    EXPECT_FLOAT_EQ(call->angle, 40.0f);
    EXPECT_FLOAT_EQ(call->darkness, 0.5f);
    // The host colour lists alpha first, so it reads alpha 1, red 0.5, green 0.25, blue 1.
    // Multiplied by the intensity 2, alpha included, it becomes 2, 1, 0.5, 2.
    EXPECT_FLOAT_EQ(call->colour.alpha, 2.0f);
    EXPECT_FLOAT_EQ(call->colour.red, 1.0f);
    EXPECT_FLOAT_EQ(call->colour.green, 0.5f);
    EXPECT_FLOAT_EQ(call->colour.blue, 2.0f);
    EXPECT_EQ(call->position, (vec3{10, 20, 30}));
    // The matrix's z axis gives the direction, and its y axis, negated, gives up.
    EXPECT_EQ(call->direction, (vec3{1, 0, 0}));
    EXPECT_EQ(call->up, (vec3{0, -1, 0}));

    // A spot light of cone 90: angle pi / 2; diffusion 30: e = 3.
    call = particles::light_call_for(Light(1), f, q);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->kind, particles::light_call::spot);
    EXPECT_FLOAT_EQ(call->angle, float(M_PI / 2));
    EXPECT_FLOAT_EQ(call->exponent, 40.0f);
    EXPECT_FLOAT_EQ(call->size, 30.0f);
    EXPECT_FLOAT_EQ(call->slope_bias, q.shadow_offsets[2]);
    // Only the normal bias grows with e; the slope bias stays at the preset's value.
    EXPECT_FLOAT_EQ(call->normal_bias, 3.0f * q.shadow_offsets[3]);
    EXPECT_FLOAT_EQ(call->darkness, 0.5f);
    // No shadow when the light or the frame casts none.
    SimRenderData off = f;
    // Switching shadows off sets the darkness to 0 but still yields a call, so the light keeps
    // shining.
    off.shadows_on = 0;
    EXPECT_EQ(particles::light_call_for(Light(1), off, q)->darkness, 0.0f);
    Quorvale_Light plain = Light(1);
    plain.casts_shadows = false;
    EXPECT_EQ(particles::light_call_for(plain, f, q)->darkness, 0.0f);

    EXPECT_EQ(particles::light_call_for(Light(2), f, q)->kind, particles::light_call::point);
    EXPECT_EQ(particles::light_call_for(Light(3), f, q)->kind, particles::light_call::ambient);
    // Types outside 0 to 3 yield no call at all.
    EXPECT_FALSE(particles::light_call_for(Light(4), f, q));
    EXPECT_FALSE(particles::light_call_for(Light(-1), f, q));
}

// The amount is a percentage clamped to 1, so 150 gives 1. An amount of 0 disables occlusion even
// with the switch on, whereas the switch alone leaves the factor at 0.5.
TEST(Occlusion, SwitchAmountAndBlur) {
    struct Case {
        bool on;
        float amount;
        bool blur;
        bool enabled;
        float factor;
        int blur_passes;
    };
    const Case cases[] = {
        {true, 50, true, true, 0.5f, 1},
        {true, 0, true, false, 0, 1},
        {true, 150, false, true, 1, 0},
        {false, 50, true, false, 0.5f, 1},
    };
    const particles::quality_preset q = particles::quality_preset_for(1, Frame());
    for (const Case& c : cases) {
        SimRenderData f = Frame();
        f.ao_on = c.on;
        f.ao_intensity = c.amount;
        f.ao_blur = c.blur;
        f.ao_radius = 7;
        f.ao_gamma = 2;
        const gypsum::ssao_opts o = particles::ssao_opts_for(f, q);
        EXPECT_EQ(o.enabled, c.enabled);
        EXPECT_FLOAT_EQ(o.factor, c.factor);
        // With blur on, the pass count is the preset's, 1 at sampling 1; with blur off it is 0.
        // The kernel size of 8 is likewise the preset's.
        EXPECT_EQ(o.blur_iterations, c.blur_passes);
        EXPECT_EQ(o.kernel_size, 8);
        EXPECT_FLOAT_EQ(o.radius, 7);
        EXPECT_FLOAT_EQ(o.exponent, 2);
        // Bias and mix do not depend on the settings varied here.
        EXPECT_FLOAT_EQ(o.bias, 0.033f);
        EXPECT_FLOAT_EQ(o.mix, 0.7f);
    }
}

TEST(Environment, ColourLayerWeightsAndRotation) {
    SimRenderData f = Frame();
    // Alpha comes first, as in the other host colours.
    f.environment_colour = {0.5f, 0.1f, 0.2f, 0.3f};
    f.lights_mix = 40;
    f.environment_intensity = 100;
    const particles::quality_preset q = particles::quality_preset_for(4, f);
    gypsum::environment_settings e = particles::environment_settings_for(f, q);
    EXPECT_FLOAT_EQ(e.value.alpha, 0.5f);
    EXPECT_FLOAT_EQ(e.value.red, 0.1f);
    // Frame() names no environment layer, so the plain colour has the full weight.
    EXPECT_EQ(e.mix_value, 1.0f);
    EXPECT_EQ(e.mix_tex, 0.0f);
    EXPECT_FLOAT_EQ(e.light_intensity, 1.0f);
    // The 40 % lights mix as a fraction. It is independent of the environment intensity, whose 100
    // % becomes 1.
    EXPECT_FLOAT_EQ(e.ibl_shading_factor, 0.4f);
    EXPECT_EQ(e.specular_samples, 256);
    EXPECT_EQ(e.specular_samples_later, 256);
    EXPECT_EQ(e.irradiance_samples, 2048);
    // Naming a layer swaps the weights completely; colour and texture are not blended.
    f.environment_layer = 5;
    e = particles::environment_settings_for(f, q);
    EXPECT_EQ(e.mix_value, 0.0f);
    EXPECT_EQ(e.mix_tex, 1.0f);

    // Angles are in degrees. A quarter turn about x leaves x alone and exchanges y and z with one
    // sign change; the tolerance absorbs a cosine that is not exactly 0 in floating point.
    const render::matrix r = particles::environment_rotation(90, 0, 0);
    const float expected[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r.m[i][j], expected[i][j], 1e-6f) << i << j;
}

TEST(Angles, CompareVecOrdersByAngle) {
    // The angles are 0, 90 and just under 180 degrees. The small positive y keeps `c` on the upper
    // side of the negative x axis, where a signed angle would otherwise jump to -180.
    const vec3 a{1, 0, 0}, b{0, 1, 0}, c{-1, 0.001f, 0};
    EXPECT_LT(particles::compare_vec(&a, &b), 0);
    EXPECT_LT(particles::compare_vec(&b, &c), 0);
    EXPECT_EQ(particles::compare_vec(&b, &b), 0);
    EXPECT_GT(particles::compare_vec(&c, &a), 0);
    vec3 d{0, -2, 5};
    // The z of 5 plays no part: in the xy plane the vector points along -y, which is -90 degrees.
    EXPECT_FLOAT_EQ(particles::angle_signed(d), float(-M_PI / 2));
}

} // namespace
