// The finishing steps of a newborn particle: blur and depth-of-field discs, texture frames and
// layer-set textures, sub-frame opacity, cloud circles and shadows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/birth_finish.h"
#include "simulation/emission/emitter_generator.h"
#include "tests/emission/birth_test_draws.h"
#include "tests/emission/reference_stream.h"

namespace {

using birth_test::state_before;

// Colours are alpha first, so opacity fills the first slot. The three other channels differ, so
// one that is changed or swapped shows.
particle_info disc(float size, float opacity, float feather) {
    particle_info p;
    p.shape_kind = 0;
    p.size = size;
    p.colour = {opacity, 0.2f, 0.4f, 0.6f};
    p.softness = feather;
    return p;
}

// A state whose next unit draw is close to `u`.
std::uint32_t state_for_unit_draw(double u) {
    // The unit draw of a state is (state - 1) / 2^31, so 0.5 needs state 2^30 + 1. u has to stay
    // below 1: at 1 the result would lie past the generator's modulus of 2^31 - 1.
    const auto target = static_cast<std::uint32_t>(u * 2147483648.0) + 1u;
    return state_before(target, 1);
}

// ---- Blur and depth of field ----

struct BlurCase {
    std::string name;
    std::int32_t shape_kind;
    // blur goes into blur_margin and radius into blur_radius. In the notes beside the cases, a is
    // the size and h half the blur or radius: 8 gives h = 4, and size 2 grows to 6.
    float size, opacity, feather, blur, radius;
    float want_size, want_opacity, want_feather, want_blur;
};

// The two sources fade a disc by different rules: the radius scales opacity by e squared, the blur
// by a smooth curve. Blur runs before radius, and the order matters because the second starts from
// the size and feather the first has left.
TEST(FinishBlur, DiscsGrowSoftenAndFadeQuadsKeepTheBlurAsAmount) {
    // Smootherstep of 5/7: 6 x^5 - 15 x^4 + 10 x^3.
    const double x = 5.0 / 7.0;
    // For x = 5/7 this is about 0.855, which takes opacity 0.8 to 0.684. A blur of 40 has h = 20
    // and t = 1 - 19/7, below 0, and is held there, so its opacity ends at 0.
    const double smooth = ((6.0 * x - 15.0) * x + 10.0) * x * x * x;
    const std::vector<BlurCase> cases = {
        {"no blur, no depth of field", 0, 2.0f, 0.5f, 0.3f, 0.0f, 0.0f, 2.0f, 0.5f, 0.3f, 0.0f},
        {"below the blur threshold", 0, 2.0f, 0.5f, 0.3f, 0.0009f, 0.0009f, 2.0f, 0.5f, 0.3f, 0.0009f},
        // h = 4, e = 2 x 2 / (4 + 2); size h + a; opacity e^2 x b.
        {"radius 8 on size 2", 0, 2.0f, 0.5f, 0.2f, 0.0f, 8.0f, 6.0f, 0.5f * 4.0f / 9.0f, 2.0f / 3.0f, 0.0f},
        {"radius 8 clamps the opacity", 0, 2.0f, 1.0f, 0.2f, 0.0f, 8.0f, 6.0f, 4.0f / 9.0f, 2.0f / 3.0f,
         0.0f},
        // h = 1 < a: feather min(min(8, 0.5 x 4 + 2) / 5, 1), opacity kept.
        {"radius 2 on size 4", 0, 4.0f, 0.5f, 0.5f, 0.0f, 2.0f, 5.0f, 0.5f, 0.8f, 0.0f},
        // h = 1, e = 5: feather min((0.5 x 4 + 2) / 5, 1); h <= a / 2 keeps the opacity.
        {"blur 2 on size 4", 0, 4.0f, 0.5f, 0.5f, 2.0f, 0.0f, 5.0f, 0.5f, 0.8f, 2.0f},
        // h = 3 >= a: feather 1; t = 1 - (3 - 1) / (8 - 1) = 5/7.
        {"blur 6 on size 2", 0, 2.0f, 0.8f, 0.5f, 6.0f, 0.0f, 5.0f, static_cast<float>(0.8 * smooth), 1.0f,
         6.0f},
        {"blur far beyond the size", 0, 2.0f, 0.8f, 0.5f, 40.0f, 0.0f, 22.0f, 0.0f, 1.0f, 40.0f},
        {"a feather of 1 is kept", 0, 4.0f, 0.5f, 1.0f, 2.0f, 0.0f, 5.0f, 0.5f, 1.0f, 2.0f},
        // Blur first (h = 1: size 3, feather 2/3), then the radius on size 3 (h = 2: size 5,
        // feather min(min(6, 2/3 x 3 + 4) / 5, 1)).
        {"blur then radius", 0, 2.0f, 0.5f, 0.0f, 2.0f, 4.0f, 5.0f, 0.5f, 1.0f, 2.0f},
        {"flat quad adds the radius to the blur", 3, 2.0f, 0.5f, 0.3f, 1.0f, 2.0f, 2.0f, 0.5f, 0.3f, 3.0f},
        {"model instance untouched", 4, 2.0f, 0.5f, 0.3f, 1.0f, 2.0f, 2.0f, 0.5f, 0.3f, 1.0f},
    };
    for (const BlurCase& c : cases) {
        generation_context context;
        particle_info p = disc(c.size, c.opacity, c.feather);
        // Replaces the disc kind: kind 3 only collects the radius in blur_margin, 1 + 2 = 3, and
        // kind 4 changes nothing.
        p.shape_kind = c.shape_kind;
        p.blur_margin = c.blur;
        p.blur_radius = c.radius;
        finish_particle_blur(context, p);
        EXPECT_NEAR(p.size, c.want_size, 1e-5f) << c.name;
        EXPECT_NEAR(p.colour.alpha, c.want_opacity, 1e-5f) << c.name;
        EXPECT_NEAR(p.softness, c.want_feather, 1e-5f) << c.name;
        EXPECT_NEAR(p.blur_margin, c.want_blur, 1e-6f) << c.name;
        // Even the disc blurred down to opacity 0 is not discarded, because the test for an
        // invisible particle looks at the values from before the blur.
        EXPECT_EQ(p.discard, 0) << c.name;
        EXPECT_FLOAT_EQ(p.colour.red, 0.2f) << c.name;
    }
}

TEST(FinishBlur, ParticlesWithoutSizeOrOpacityAreDiscarded) {
    struct Case {
        std::string name;
        float size, opacity;
        std::uint8_t discard;
    };
    const std::vector<Case> cases = {
        {"zero size", 0.0f, 1.0f, 1},         {"tiny size", 1e-8f, 1.0f, 1}, {"zero opacity", 2.0f, 0.0f, 1},
        {"negative opacity", 2.0f, -0.5f, 1}, {"visible", 2.0f, 0.01f, 0},
    };
    for (const Case& c : cases) {
        generation_context context;
        particle_info p = disc(c.size, c.opacity, 0.5f);
        // Would grow the disc by 4. A discarded particle keeps its size, which shows that the
        // discard test comes before the blur and skips it.
        p.blur_radius = 8.0f;
        finish_particle_blur(context, p);
        EXPECT_EQ(p.discard, c.discard) << c.name;
        if (c.discard) {
            EXPECT_FLOAT_EQ(p.size, c.size) << c.name;
        }
    }
}

// ---- Texture frames ----

struct FrameCase {
    std::string name;
    std::int32_t mode;
    double sim_time, offset, age, life, random_value;
    std::int32_t frame_offset;
    std::int32_t want;
};

// Looping takes age x rate mod 10: 0.44 s is frame 11, so 1. The once modes hold at 9 instead. A
// random start of 3 plus five frames of age gives 8; offset -3 on frame 1 gives -2, which wraps to
// 8.
TEST(FinishTexture, TimeModesPickTheFrame) {
    // Ten frames at 25 frames per second; r = (nearest(10 x random value), at most 9, + offset) mod 10.
    const std::vector<FrameCase> cases = {
        {"current time", kTextureCurrentTime, 0.2, 0.0, 0.0, 1.0, 0.0, 0, 5},
        {"current time past the layer", kTextureCurrentTime, 2.0, 0.0, 0.0, 1.0, 0.0, 0, 9},
        {"freeze frame reads the current time", kTextureFreezeFrame, 0.12, 0.0, 0.0, 1.0, 0.0, 0, 3},
        {"unknown mode reads the current time", 99, 0.12, 0.0, 0.0, 1.0, 0.0, 0, 3},
        {"play once", kTexturePlayOnce, 5.0, 0.2, 0.2, 1.0, 0.0, 0, 5},
        {"play once holds the last frame", kTexturePlayOnce, 5.0, 1.0, 1.0, 2.0, 0.0, 0, 9},
        {"loop", kTextureLoop, 5.0, 0.0, 0.2, 1.0, 0.0, 0, 5},
        {"loop wraps", kTextureLoop, 5.0, 0.0, 0.44, 1.0, 0.0, 0, 1},
        {"loop wraps twice", kTextureLoop, 5.0, 0.0, 0.84, 1.0, 0.0, 0, 1},
        // nearest(10 x 1 / 4) = nearest(2.5) = 3.
        {"stretch rounds halves up", kTextureStretch, 5.0, 0.0, 1.0, 4.0, 0.0, 0, 3},
        {"stretch at the end of life", kTextureStretch, 5.0, 0.0, 4.0, 4.0, 0.0, 0, 9},
        {"stretch without life", kTextureStretch, 5.0, 0.0, 0.0, 0.0, 0.0, 0, 9},
        {"random still", kTextureRandomStill, 5.0, 0.0, 0.3, 1.0, 0.34, 0, 3},
        {"random still with an offset wraps", kTextureRandomStill, 5.0, 0.0, 0.3, 1.0, 0.34, 8, 1},
        {"random still stays below the count", kTextureRandomStill, 5.0, 0.0, 0.3, 1.0, 0.97, 0, 9},
        {"random still with a negative offset", kTextureRandomStill, 5.0, 0.0, 0.3, 1.0, 0.1, -3, 8},
        {"random once", kTextureRandomOnce, 5.0, 0.2, 0.2, 1.0, 0.34, 0, 8},
        {"random once holds the last frame", kTextureRandomOnce, 5.0, 0.4, 0.4, 1.0, 0.34, 0, 9},
        {"random loop wraps", kTextureRandomLoop, 5.0, 0.4, 0.4, 1.0, 0.34, 0, 3},
    };
    for (const FrameCase& c : cases) {
        generation_context context;
        context.texture_frames = 10;
        context.texture_layer = 4;
        context.frame_rate = 25.0f;
        context.texture_time_mode = c.mode;
        context.sim_time = static_cast<float>(c.sim_time);
        // Not added to the age a second time: play once at 0.2 s has to give 0.2 x 25 = 5, whereas
        // adding the offset of 0.2 again would run to 10 and hold at 9.
        context.texture_time_offset = c.offset;
        particle_info p;
        p.shape_kind = 1;
        p.texture_layer = 4;
        p.age_with_offset = c.age;
        p.age = c.age;
        p.life = c.life;
        p.random_value = c.random_value;
        p.texture_frame_offset = c.frame_offset;
        choose_texture_frame(context, p);
        EXPECT_EQ(p.texture_frame, c.want) << c.name;
        EXPECT_EQ(p.texture_layer, 4) << c.name;
    }
}

// The winding byte decides: kind 2 with mirror 1 swaps both the layer and the frame count. The
// wrap has to use the dark side's own 4 frames, since frame 5 does not exist there. The corners,
// which set that byte, must therefore be computed before this step.
TEST(FinishTexture, BackOfATwoSidedQuadUsesTheDarkSide) {
    struct Case {
        std::string name;
        std::int32_t shape_kind;
        std::uint8_t mirror;
        std::int32_t want_layer, want_frame;
    };
    // Loop at age 0.2 and 25 fps is frame 5: 5 of ten front frames, 5 mod 4 of the dark side's.
    const std::vector<Case> cases = {
        {"front seen", 2, 0, 3, 5},
        {"back seen", 2, 1, 7, 1},
        {"one-sided quad ignores the winding", 1, 1, 3, 5},
    };
    for (const Case& c : cases) {
        generation_context context;
        context.single_layer_texture = 1;
        context.texture_frames = 10;
        context.dark_side_layer = 7;
        context.dark_side_frames = 4;
        context.frame_rate = 25.0f;
        context.texture_time_mode = kTextureLoop;
        particle_info p = disc(2.0f, 1.0f, 0.0f);
        p.shape_kind = c.shape_kind;
        p.mirror = c.mirror;
        p.texture_layer = 3;
        p.age_with_offset = 0.2;
        // Set beforehand so that the check for 0 proves it is cleared when a single layer supplies
        // the texture.
        p.layer_set_texture = 1;
        finish_particle_blur(context, p);
        EXPECT_EQ(p.texture_layer, c.want_layer) << c.name;
        EXPECT_EQ(p.texture_frame, c.want_frame) << c.name;
        EXPECT_EQ(p.layer_set_texture, 0) << c.name;
    }
}

// The draw times the set's length, cut to a whole number, picks the entry: 0.1 x 2 gives 0, 0.5 x
// 2 gives 1, and 0.99 x 2 still gives 1. Entry values are positions in the caches, so entry 0 of
// {2, 0} is position 2.
TEST(FinishTexture, LayerSetPicksALayerAndItsFrame) {
    // Cache positions: 0 is 0.5 s at 4 fps (2 frames, 100 x 50), 2 is 2 s at 5 fps (10 frames,
    // 200 x 100); 1 is never named. Random still with birth value 0.75: nearest(7.5) = 8 of ten,
    // nearest(1.5) = 2, at most 1, of two.
    struct Case {
        std::string name;
        std::vector<std::int32_t> set;
        double draw;
        std::uint8_t ratio;
        // want_set_frame is checked against layer_set_index, which here holds the frame within the
        // chosen layer, not a position in the set.
        std::int32_t want_layer, want_set_frame;
        float want_aspect;
    };
    const std::vector<Case> cases = {
        {"low draw takes the first entry", {2, 0}, 0.1, 0, 2, 8, 0.7f},
        {"middle draw takes the second", {2, 0}, 0.5, 0, 0, 1, 0.7f},
        {"top draw stays in the set", {2, 0}, 0.99, 0, 0, 1, 0.7f},
        {"texture ratio takes the layer's", {2, 0}, 0.1, 1, 2, 8, 0.5f},
        {"position outside the caches has one frame", {9}, 0.5, 1, 9, 0, 0.7f},
    };
    for (const Case& c : cases) {
        SimRenderData render;
        render.particle_texture_caches.resize(3);
        render.particle_texture_caches[0].duration = {1, 2};
        render.particle_texture_caches[0].frame_rate = 4.0f;
        render.particle_texture_caches[0].width = 100;
        render.particle_texture_caches[0].height = 50;
        render.particle_texture_caches[2].duration = {2, 1};
        render.particle_texture_caches[2].frame_rate = 5.0f;
        render.particle_texture_caches[2].width = 200;
        render.particle_texture_caches[2].height = 100;
        SimParticleData particle;
        particle.textureLayerSet.assign(c.set.begin(), c.set.end());
        generation_context context;
        context.particle = &particle;
        context.render = &render;
        context.single_layer_texture = 0;
        context.texture_ratio = c.ratio;
        context.texture_frames = 1;
        context.texture_time_mode = kTextureRandomStill;
        particle_info p = disc(2.0f, 1.0f, 0.0f);
        p.shape_kind = 1;
        // Kept unless the ratio switch is on and the position exists: both named caches give 0.5,
        // while position 9 leaves 0.7.
        p.aspect = 0.7f;
        p.random_value = 0.75;
        // The frame number of a single layer does not apply to a layer-set texture, so the
        // leftover 5 has to be reset to 0.
        p.texture_frame = 5;
        p.random_state = state_for_unit_draw(c.draw);
        finish_particle_blur(context, p);
        EXPECT_EQ(p.texture_layer, c.want_layer) << c.name;
        EXPECT_EQ(p.layer_set_index, c.want_set_frame) << c.name;
        EXPECT_EQ(p.texture_frame, 0) << c.name;
        EXPECT_EQ(p.layer_set_texture, 1) << c.name;
        EXPECT_FLOAT_EQ(p.aspect, c.want_aspect) << c.name;
    }
}

// An empty set offers nothing to pick, so no draw is spent and the particle keeps layer 6. The
// frame follows the context's ten frames, nearest(3.4) = 3. The context gets no render data here,
// so the fallback has to do without it.
TEST(FinishTexture, EmptyLayerSetFallsBackToTheContextFrames) {
    SimParticleData particle;
    generation_context context;
    context.particle = &particle;
    context.single_layer_texture = 0;
    context.texture_frames = 10;
    context.texture_time_mode = kTextureRandomStill;
    particle_info p = disc(2.0f, 1.0f, 0.0f);
    p.shape_kind = 1;
    p.texture_layer = 6;
    p.random_value = 0.34;
    const std::uint32_t state = p.random_state = 12345;
    finish_particle_blur(context, p);
    EXPECT_EQ(p.texture_frame, 3);
    EXPECT_EQ(p.texture_layer, 6);
    EXPECT_EQ(p.layer_set_texture, 0);
    EXPECT_EQ(p.random_state, state);
}

// ---- Sub-frame opacity and the size without perspective ----

TEST(FinishCloudAndShadows, SubFrameSamplesShareTheOpacityAmongTheSamplesDrawn) {
    // The result is opacity x (1 + gain) / samples drawn, at most 1: 0.8 x 2 / 4 = 0.4, and 0.8 x
    // 4 / 1 = 3.2 is held at 1. The divisor is the whole number drawn, not samples_per_frame:
    // dividing by 2.5 would let two samples add up to only 0.64.
    struct Case {
        std::string name;
        std::uint8_t on;
        // Mode 2 with the switch on shares the opacity, mode 1 does not. A drawn count of 0 is
        // taken as 1, which avoids a division by zero.
        std::int32_t mode, drawn;
        float samples_per_frame, gain, opacity, want;
    };
    const std::vector<Case> cases = {
        // The driver draws two samples for 2.5 and one for 0.5: each carries its share of those.
        {"2.5 per frame draws two", 1, 2, 2, 2.5f, 0.0f, 0.8f, 0.4f},
        {"0.5 per frame draws one", 1, 2, 1, 0.5f, 0.0f, 0.8f, 0.8f},
        {"four samples with gain 1", 1, 2, 4, 4.0f, 1.0f, 0.8f, 0.4f},
        {"gain clamps to 1", 1, 2, 1, 1.0f, 3.0f, 0.8f, 1.0f},
        {"no count written counts as one", 1, 2, 0, 1.0f, 0.0f, 0.8f, 0.8f},
        {"linear motion keeps the opacity", 1, 1, 1, 4.0f, 0.0f, 0.8f, 0.8f},
        {"motion blur off keeps the opacity", 0, 2, 4, 4.0f, 0.0f, 0.8f, 0.8f},
    };
    for (const Case& c : cases) {
        SimRenderData render;
        render.motion_blur_on = c.on;
        render.samples_per_frame = c.samples_per_frame;
        render.motion_blur_gain = c.gain;
        render.motion_blur_mode = c.mode;
        render.motion_blur_samples = c.drawn;
        generation_context context;
        std::vector<particle_info> list = {disc(2.0f, c.opacity, 0.0f)};
        add_cloud_and_shadows(context, list, render, 0, {}, render::matrix::identity());
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_NEAR(list[0].colour.alpha, c.want, 1e-6f) << c.name;
    }
}

TEST(FinishCloudAndShadows, IgnorePerspectiveRestoresTheSizeBeforeProjection) {
    for (const std::uint8_t ignore : {std::uint8_t{0}, std::uint8_t{1}}) {
        SimRenderData render;
        generation_context context;
        context.ignore_perspective = ignore;
        particle_info p = disc(12.0f, 1.0f, 0.0f);
        // The size before projection. With the switch on it replaces the projected 12; otherwise
        // 12 stays.
        p.base_size = 3.0f;
        std::vector<particle_info> list = {p};
        add_cloud_and_shadows(context, list, render, 0, {}, render::matrix::identity());
        EXPECT_FLOAT_EQ(list[0].size, ignore ? 3.0f : 12.0f);
    }
}

// ---- Cloud circles ----

TEST(FinishCloudAndShadows, CloudCirclesFollowTheParticle) {
    struct Case {
        std::string name;
        std::int32_t shape, circles;
        float aspect, density;
    };
    const std::vector<Case> cases = {
        {"five circles", kShapeCloud, 5, 1.0f, 1.0f}, {"wide and dense", kShapeCloud, 5, 2.0f, 0.5f},
        {"no circles", kShapeCloud, 0, 1.0f, 1.0f},   {"negative count", kShapeCloud, -3, 1.0f, 1.0f},
        {"not a cloud", kShapeCircle, 5, 1.0f, 1.0f},
    };
    constexpr float b = 4.0f;
    const render::vec3 centre{100.0f, 50.0f, 7.0f};
    constexpr std::uint32_t seed = 987654321u;
    for (const Case& c : cases) {
        SimRenderData render;
        generation_context context;
        context.shape = c.shape;
        context.cloud_circles = c.circles;
        context.cloud_aspect = c.aspect;
        context.cloud_density = c.density;
        particle_info p = disc(b, 0.6f, 0.3f);
        p.position = centre;
        p.random_state = seed;
        // Sits before the start index 1 passed below, so its size of 9 has to survive.
        particle_info before = disc(9.0f, 1.0f, 0.0f);
        std::vector<particle_info> list = {before, p};
        add_cloud_and_shadows(context, list, render, 1, {}, render::matrix::identity());
        const std::size_t added =
            c.shape == kShapeCloud ? static_cast<std::size_t>(std::max(c.circles, 0)) : 0;
        ASSERT_EQ(list.size(), 2u + added) << c.name;
        // The circles draw on states of their own, so the particle's later random numbers do not
        // depend on how many circles it has.
        EXPECT_EQ(list[1].random_state, seed) << c.name;
        EXPECT_FLOAT_EQ(list[1].size, b) << c.name;
        EXPECT_FLOAT_EQ(list[0].size, 9.0f) << c.name;

        std::uint64_t x = seed;
        for (std::size_t i = 0; i < added; ++i) {
            const particle_info& q = list[2 + i];
            const std::string at = c.name + " circle " + std::to_string(i);
            // One Park-Miller step from the parent's state per circle; each circle then draws from
            // a stream that starts there. The product can reach about 3.6e13, hence the 64-bit x.
            x = x * 16807u % 2147483647u;
            reference_stream stream{x};
            // The order of the draws counts: size first, then radius, then angle. Exchanging two
            // of them would change the circles.
            const float s = stream.s();
            // The root spreads the points evenly over the disc's area; a plain draw would crowd
            // them at the centre.
            const float rho = std::sqrt(stream.u());
            const float theta = 2.0f * 3.14159265f * stream.u();
            // s runs from -1 to 1, so a parent of size 4 gets circles from 2.67 to 5.33, the
            // limits checked below.
            EXPECT_NEAR(q.size, (s / 3.0f + 1.0f) * b, 1e-5f) << at;
            EXPECT_NEAR(q.position.x, centre.x + std::cos(theta) * rho * c.aspect * b * c.density, 1e-3f)
                << at;
            EXPECT_NEAR(q.position.y, centre.y + std::sin(theta) * rho * b * c.density, 1e-3f) << at;
            EXPECT_FLOAT_EQ(q.position.z, centre.z) << at;
            // Within B x density, x scaled by the aspect.
            const float dx = (q.position.x - centre.x) / (c.aspect * b * c.density);
            const float dy = (q.position.y - centre.y) / (b * c.density);
            EXPECT_LE(dx * dx + dy * dy, 1.0f + 1e-4f) << at;
            EXPECT_GE(q.size, b * 2.0f / 3.0f - 1e-5f) << at;
            EXPECT_LE(q.size, b * 4.0f / 3.0f + 1e-5f) << at;
            EXPECT_FLOAT_EQ(q.colour.alpha, 0.6f) << at;
            EXPECT_EQ(q.random_state, static_cast<std::uint32_t>(stream.state)) << at;
        }
    }
}

// ---- Shadows ----

generation_context shadow_context(std::uint8_t only, std::uint8_t preserve) {
    // The distance, size, blur and opacities all differ, so a mixed-up field shows in the
    // products. The colour's alpha of 1 is not the shadow's opacity: without lights that is
    // shadow_opacity times the particle's.
    generation_context context;
    context.shadows_on = 1;
    context.shadows_only = only;
    context.preserve_transparency = preserve;
    context.shadow_distance = 3.0f;
    context.shadow_size = 1.5f;
    context.shadow_blur = 0.25f;
    context.shadow_opacity = 0.5f;
    context.shadow_front_opacity = 0.8f;
    context.shadow_colour = {1.0f, 0.1f, 0.2f, 0.3f};
    return context;
}

// Expects a parent of size 4: 4 x 1.5 = 6. A shadow is a disc even when the particle is a quad,
// and takes its colour and softness from the context.
void expect_shadow_look(const particle_info& s, std::int32_t transfer, const std::string& what) {
    EXPECT_EQ(s.shape_kind, 0) << what;
    EXPECT_FLOAT_EQ(s.colour.red, 0.1f) << what;
    EXPECT_FLOAT_EQ(s.colour.green, 0.2f) << what;
    EXPECT_FLOAT_EQ(s.colour.blue, 0.3f) << what;
    EXPECT_FLOAT_EQ(s.softness, 0.25f) << what;
    EXPECT_FLOAT_EQ(s.size, 6.0f) << what;
    EXPECT_EQ(s.shadow_copy, 1) << what;
    EXPECT_EQ(s.transfer_mode, transfer) << what;
}

// The shadow is moved by the distance 3 along both x and y, and by 0.001 in depth, putting it
// behind the particle. Its opacity is 0.6 x 0.5 = 0.3 even with shadows only, so it is taken
// before the particle itself is set to 0.
TEST(FinishCloudAndShadows, WithoutLightsTheShadowIsDrawnBeforeItsParticle) {
    struct Case {
        std::string name;
        std::uint8_t only, preserve;
        std::int32_t transfer;
        float particle_opacity;
    };
    const std::vector<Case> cases = {
        {"shadow and particle", 0, 0, 1, 0.6f},
        {"preserve transparency", 0, 1, 6, 0.6f},
        {"shadows only", 1, 0, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SimRenderData render;
        generation_context context = shadow_context(c.only, c.preserve);
        particle_info p = disc(4.0f, 0.6f, 0.1f);
        p.shape_kind = 3;
        p.position = {10.0f, 20.0f, 5.0f};
        p.transfer_mode = 2;
        std::vector<particle_info> list = {disc(1.0f, 1.0f, 0.0f), p};
        // The shadow goes in at index 1 and pushes the particle to index 2, so an index or
        // reference to it taken before the call is no longer right.
        add_cloud_and_shadows(context, list, render, 1, {}, render::matrix::identity());
        ASSERT_EQ(list.size(), 3u) << c.name;
        const particle_info& shadow = list[1];
        expect_shadow_look(shadow, c.transfer, c.name);
        EXPECT_FLOAT_EQ(shadow.position.x, 13.0f) << c.name;
        EXPECT_FLOAT_EQ(shadow.position.y, 23.0f) << c.name;
        EXPECT_FLOAT_EQ(shadow.position.z, 5.001f) << c.name;
        EXPECT_FLOAT_EQ(shadow.colour.alpha, 0.3f) << c.name;
        const particle_info& moved = list[2];
        EXPECT_EQ(moved.shape_kind, 3) << c.name;
        EXPECT_FLOAT_EQ(moved.position.x, 10.0f) << c.name;
        EXPECT_FLOAT_EQ(moved.size, 4.0f) << c.name;
        EXPECT_EQ(moved.transfer_mode, 2) << c.name;
        EXPECT_EQ(moved.shadow_copy, 0) << c.name;
        EXPECT_FLOAT_EQ(moved.colour.alpha, c.particle_opacity) << c.name;
    }
}

Quorvale_Light light_at(float x, float y, float z) {
    Quorvale_Light light;
    light.active = true;
    // The position sits in the last row, the layout for row vectors; render::matrix as used here
    // takes column vectors and has its w terms in that row.
    light.matrix.mat[3][0] = x;
    light.matrix.mat[3][1] = y;
    light.matrix.mat[3][2] = z;
    return light;
}

// Back opacity is k x shadow_opacity x o: 0.5 x 0.5 x 0.6 = 0.15 from the side. Front opacity is
// (1 - k) x 0.8 x o = 0.24. k has no lower limit, so a light straight behind the particle gives
// 2.5 x 0.8 x 0.6 = 1.2, above 1.
TEST(FinishCloudAndShadows, LightShadowsSplitIntoBackAndFront) {
    // Particle at the world origin, camera at (0, 0, -10); the identity camera matrix puts a point's
    // x, y on screen. k = (pi/8 - asin(U . V)) / (pi/4), at most 1, with U from the light through
    // the particle and V from the particle to the camera.
    struct Shadow {
        // The shadow lies 3 units along U from the particle's world position: a light at x = 10
        // throws it to x = -3. Depth is the particle's 5 plus 0.001 for the back shadow and minus
        // 0.001 for a visible front one.
        float x, y, opacity, depth;
    };
    struct Case {
        std::string name;
        render::vec3 light;
        std::uint8_t drop_clipped;
        std::vector<Shadow> want;
    };
    constexpr float o = 0.6f;
    const std::vector<Case> cases = {
        // U = (-1, 0, 0), U . V = 0: k = 0.5.
        {"light to the side",
         {10.0f, 0.0f, 0.0f},
         1,
         {{-3.0f, 0.0f, o * 0.5f * 0.5f, 5.001f}, {-3.0f, 0.0f, 0.5f * 0.8f * o, 4.999f}}},
        // Light behind the camera: U . V = -1, k = 2.5 held at 1, no front shadow.
        {"light behind the camera", {0.0f, 0.0f, -20.0f}, 1, {{0.0f, 0.0f, o * 0.5f, 5.001f}}},
        {"light behind the camera, clipped kept",
         {0.0f, 0.0f, -20.0f},
         0,
         {{0.0f, 0.0f, o * 0.5f, 5.001f}, {0.0f, 0.0f, 0.0f, 5.001f}}},
        // Light behind the particle: U . V = 1, k = -1.5: only the front shadow, (1 - k) = 2.5.
        {"light behind the particle", {0.0f, 0.0f, 20.0f}, 1, {{0.0f, 0.0f, 2.5f * 0.8f * o, 4.999f}}},
        {"light behind the particle, clipped kept",
         {0.0f, 0.0f, 20.0f},
         0,
         {{0.0f, 0.0f, 0.0f, 5.001f}, {0.0f, 0.0f, 2.5f * 0.8f * o, 4.999f}}},
    };
    for (const Case& c : cases) {
        SimRenderData render;
        // With 1 a shadow of opacity 0 is not stored; with 0 it stays in the list, so both records
        // appear.
        render.drop_clipped = c.drop_clipped;
        render.camera_matrix = kIdentityMatrix4;
        // The camera's place is read from row 3 divided by its last element: -20 / 2 = -10.
        // Without the division the camera would stand at -20.
        render.camera_matrix.mat[3][2] = -20.0;
        render.camera_matrix.mat[3][3] = 2.0;
        generation_context context = shadow_context(0, 0);
        context.shadow_lights.bits = {1};
        particle_info p = disc(4.0f, o, 0.1f);
        p.world_position = {0.0f, 0.0f, 0.0f};
        p.position = {0.0f, 0.0f, 5.0f};
        std::vector<particle_info> list = {p};
        const std::vector<Quorvale_Light> lights = {light_at(c.light.x, c.light.y, c.light.z)};
        add_cloud_and_shadows(context, list, render, 0, lights, render::matrix::identity());
        // With lights the shadows go after the particle, which keeps index 0, unlike the shadow
        // without lights.
        ASSERT_EQ(list.size(), 1u + c.want.size()) << c.name;
        EXPECT_FLOAT_EQ(list[0].colour.alpha, o) << c.name;
        EXPECT_EQ(list[0].shadow_copy, 0) << c.name;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const std::string at = c.name + " shadow " + std::to_string(i);
            const particle_info& s = list[1 + i];
            expect_shadow_look(s, 1, at);
            EXPECT_NEAR(s.position.x, c.want[i].x, 1e-5f) << at;
            EXPECT_NEAR(s.position.y, c.want[i].y, 1e-5f) << at;
            EXPECT_NEAR(s.position.z, c.want[i].depth, 1e-5f) << at;
            EXPECT_NEAR(s.colour.alpha, c.want[i].opacity, 1e-5f) << at;
        }
    }
}

// Both lights stand at right angles to the line to the camera, so k is 0.5 and each selected one
// adds a back and a front shadow: two lights make 1 + 2 x 2 = 5 records, in the order of the
// lights.
TEST(FinishCloudAndShadows, OnlySelectedLightsCastShadows) {
    struct Case {
        std::string name;
        // One entry per light. Lights past the end count as not selected, and with none selected
        // there is no shadow at all, not even the kind cast without lights.
        std::vector<std::uint8_t> bits;
        std::uint8_t only;
        std::size_t want_records;
        std::vector<float> want_x;
    };
    // Lights at x = +10 and y = +10 throw shadows to x = -3 and y = -3 (seen from x).
    const std::vector<Case> cases = {
        {"both lights", {1, 1}, 0, 5, {-3.0f, -3.0f, 0.0f, 0.0f}},
        {"second light only", {0, 1}, 0, 3, {0.0f, 0.0f}},
        {"bit set shorter than the lights", {1}, 0, 3, {-3.0f, -3.0f}},
        {"no bits", {}, 0, 1, {}},
        {"shadows only hide the particle", {1, 0}, 1, 3, {-3.0f, -3.0f}},
    };
    for (const Case& c : cases) {
        SimRenderData render;
        render.camera_matrix = kIdentityMatrix4;
        render.camera_matrix.mat[3][2] = -10.0;
        generation_context context = shadow_context(c.only, 0);
        context.shadow_lights.bits = c.bits;
        particle_info p = disc(4.0f, 0.6f, 0.1f);
        p.position = {0.0f, 0.0f, 5.0f};
        std::vector<particle_info> list = {p};
        const std::vector<Quorvale_Light> lights = {light_at(10.0f, 0.0f, 0.0f), light_at(0.0f, 10.0f, 0.0f)};
        add_cloud_and_shadows(context, list, render, 0, lights, render::matrix::identity());
        ASSERT_EQ(list.size(), c.want_records) << c.name;
        for (std::size_t i = 0; i < c.want_x.size(); ++i)
            EXPECT_NEAR(list[1 + i].position.x, c.want_x[i], 1e-5f) << c.name << " shadow " << i;
        // A hidden particle stays in the list with opacity 0, so the shadows keep the same indices
        // in both modes.
        EXPECT_FLOAT_EQ(list[0].colour.alpha, c.only ? 0.0f : 0.6f) << c.name;
    }
}

TEST(FinishCloudAndShadows, ShadowPointBehindTheCameraIsNotDrawn) {
    // A camera matrix whose w is the world z: the shadow point (0, 0, -3) has w < 0.
    render::matrix camera = render::matrix::identity();
    camera.m[3][2] = 1.0f;
    camera.m[3][3] = 0.0f;
    SimRenderData render;
    // Gives the camera's position for the angle to the light; the projection uses the separate
    // camera argument.
    render.camera_matrix = kIdentityMatrix4;
    render.camera_matrix.mat[3][2] = -10.0;
    generation_context context = shadow_context(0, 0);
    context.shadow_lights.bits = {1};
    particle_info p = disc(4.0f, 0.6f, 0.1f);
    std::vector<particle_info> list = {p};
    add_cloud_and_shadows(context, list, render, 0, {light_at(0.0f, 0.0f, 20.0f)}, camera);
    ASSERT_EQ(list.size(), 2u);
    // The record stays in the list and is only marked, so code that reads the list has to check
    // the flag.
    EXPECT_EQ(list[1].discard, 1);
    EXPECT_TRUE(std::isfinite(list[1].position.x));
}

} // namespace
