// The choices a frame makes from its render settings alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "simulation/SimInfo.h"
#include "simulation/frame/frame_plan.h"

namespace {

// One row of the scheme table: the inputs from on to rate go into the render settings, and the
// fields from mode on are the results expected back. A row's name serves only as its label in
// failure output.
struct SchemeCase {
    const char* name;
    bool on;
    bool subframe;
    float samples_per_frame;
    float angle;
    float rate;
    // The rows give 0 with blur off, whatever subframe says, 2 for blur with subframe sampling and
    // 1 for blur without it.
    std::int32_t mode;
    // Above 1 only in mode 2, where 3.9 truncates to 3; a count of 0 or 0.5 still gives one
    // sample.
    std::int32_t samples;
    // The truncated count with a floor of 0, not 1, and filled in for each mode: 0.5 and -2 give
    // 0, and the blur-off rows still give 3.
    std::int32_t copies;
    bool drop_clipped;
    // At 180 degrees and 25 frames a second the shutter is open 180 / 360 / 25 = 0.02 s, so four
    // copies are 0.005 s apart.
    float step; // seconds between samples
};

TEST(MotionBlurScheme, ModeSamplesAndShutterStepFollowTheSettings) {
    const SchemeCase cases[] = {
        {"off", false, true, 3.0f, 180.0f, 25.0f, 0, 1, 3, true, 0.02f / 3.0f},
        {"off without subframe", false, false, 3.0f, 180.0f, 25.0f, 0, 1, 3, true, 0.02f / 3.0f},
        {"subframe, three samples", true, true, 3.0f, 180.0f, 25.0f, 2, 3, 3, true, 0.02f / 3.0f},
        {"subframe, samples truncated", true, true, 3.9f, 90.0f, 24.0f, 2, 3, 3, true, 0.0104166667f / 3.0f},
        {"subframe, half a sample", true, true, 0.5f, 180.0f, 25.0f, 2, 1, 0, true, 0.02f},
        {"subframe, one sample", true, true, 1.0f, 180.0f, 25.0f, 2, 1, 1, true, 0.02f},
        {"subframe, none", true, true, 0.0f, 180.0f, 25.0f, 2, 1, 0, true, 0.02f},
        {"linear motion", true, false, 4.0f, 180.0f, 25.0f, 1, 1, 4, false, 0.005f},
        {"linear motion, half a copy", true, false, 0.5f, 180.0f, 25.0f, 1, 1, 0, false, 0.02f},
        {"linear motion, negative count", true, false, -2.0f, 180.0f, 25.0f, 1, 1, 0, false, 0.02f},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimRenderData render;
        render.motion_blur_on = c.on;
        render.subframe_sample = c.subframe;
        render.samples_per_frame = c.samples_per_frame;
        render.shutter_angle = c.angle;
        render.frame_rate = c.rate;
        const particles::motion_blur_scheme s = particles::frame_motion_blur_scheme(render);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.samples, c.samples);
        EXPECT_EQ(s.copies, c.copies);
        EXPECT_EQ(s.drop_clipped, c.drop_clipped);
        // The shutter length is angle / 360 / rate; the step divides it by n (the truncated count,
        // at least 1) whatever the mode.
        EXPECT_FLOAT_EQ(s.shutter_length, c.angle / 360.0f / c.rate);
        // The expected steps are rounded decimals divided in another order than the settings, so
        // the comparison has to allow a few units in the last place.
        EXPECT_FLOAT_EQ(s.shutter_step, c.step);
    }
}

// Negative counts reserve nothing. 3'333'334 is the first count the cap changes, since three times
// it is 10'000'002; the largest int32 shows that tripling must not wrap in 32 bits.
TEST(ParticleReserve, ThreeTimesTheLastCountAtMostTenMillion) {
    const struct {
        std::int32_t last;
        std::size_t reserved;
    } cases[] = {
        {0, 0},
        {-1, 0},
        {std::numeric_limits<std::int32_t>::min(), 0},
        {1, 3},
        {100, 300},
        {3'333'333, 9'999'999},
        {3'333'334, 10'000'000},
        {4'000'000, 10'000'000},
        {std::numeric_limits<std::int32_t>::max(), 10'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(particles::frame_particle_reserve(c.last), c.reserved);
    }
}

// With preview on, a particle passes when its random value in whole percent is not above the
// chance in whole percent. Chance 50.9 becomes 50, so 0.509 (50) passes and 0.51 (51) does not.
// Equality passes, so chance 0 still lets through values below 0.01, while -5 rejects even 0.
TEST(PreviewFilter, ChanceComparesTruncatedPercentages) {
    const struct {
        bool preview;
        float chance;
        double random;
        bool passes;
    } cases[] = {
        {false, 0.0f, 0.999, true}, {true, 100.0f, 0.0, true},  {true, 100.0f, 0.999, true},
        {true, 0.0f, 0.0, true},    {true, 0.0f, 0.0099, true}, {true, 0.0f, 0.01, false},
        {true, 0.0f, 0.5, false},   {true, 50.0f, 0.5, true},   {true, 50.0f, 0.51, false},
        {true, 50.9f, 0.509, true}, {true, 50.9f, 0.51, false}, {true, -5.0f, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "preview " << c.preview << " chance " << c.chance << " random " << c.random);
        SimRenderData render;
        render.preview_on = c.preview;
        render.particle_chance = c.chance;
        particle_info p;
        p.random_value = c.random;
        EXPECT_EQ(particles::passes_preview_filter(p, render), c.passes);
    }
}

} // namespace
