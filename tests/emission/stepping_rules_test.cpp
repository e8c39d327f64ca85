// The arithmetic of a bundle run on its own: seeds, the instance triple, sub-step counts, the birth
// clock, the spawn decision table, the too-early bound and the depth-of-field radius. Expected values
// were worked out by hand or by a separate short computation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "simulation/stepping/stepping_rules.h"

namespace {

using namespace particles;

TEST(SteppingSeeds, BundleSeedSumsTruncatesAndReduces) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float clone, emitter, particle;
        std::uint32_t expected;
    } cases[] = {
        {"emitter seed alone", 0, 12345, 0, 12345},
        {"all three shifts add", 3, 100, 20, 123},
        {"fractions truncate toward zero", 0.5f, 10.0f, 0.7f, 11},
        {"zero becomes one", 0, 0, 0, 1},
        {"the modulus itself becomes one", 0, 2147483648.0f, 0, 1},     // 2^31 mod (2^31 - 1)
        {"negative sums keep their low 32 bits", 0, -5, 0, 2147483644}, // (2^32 - 5) mod (2^31 - 1)
        {"negative fractions truncate toward zero", 0, -0.9f, 0, 1},
        {"not a number counts as zero", nan, 1, 1, 1},
        {"beyond the 64-bit range counts as zero", 0, 1e30f, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundle_seed(c.clone, c.emitter, c.particle), c.expected);
    }
}

TEST(SteppingSeeds, MinstdAdvance) {
    // Each step multiplies by 48271 modulo 2^31 - 1. 48271 squared is 2330089441, which less
    // 2147483647 leaves 182605794. The last seed is the modulus less one, so it acts as -1 and
    // gives the modulus less 48271; the product needs more than 32 bits.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {1, 48271}, {48271, 182605794}, {2147483646, 2147435376}};
    for (const auto& [seed, next] : cases)
        EXPECT_EQ(minstd_next(seed), next) << seed;
}

TEST(SteppingSeeds, InstanceTripleFromTheSeedAndItsStates) {
    const struct {
        std::uint32_t seed;
        // Small seeds are raised word by word: 1 becomes 1 + 2, 1 + 8 and 1 + 16, 7 is raised only
        // in the last two words, and 12 only in the third. 48271 is used unchanged for all three.
        instance_triple derived;
        std::uint32_t states[3];
    } cases[] = {
        {1, {3, 9, 17}, {2105472, 33565824, 1208516706}},
        {48271, {48271, 48271, 48271}, {1925393113, 264604403, 971428268}},
        {2147483646, {2147483646, 2147483646, 2147483646}, {2146439105, 16773695, 1677475824}},
        {7, {7, 15, 23}, {}},
        {12, {12, 12, 28}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        instance_triple t = derive_triple(c.seed);
        // The words must be compared before any state is drawn, since each draw advances t in
        // place.
        EXPECT_EQ(t.s1, c.derived.s1);
        EXPECT_EQ(t.s2, c.derived.s2);
        EXPECT_EQ(t.s3, c.derived.s3);
        // An empty list of states is filled with zeros, and a generated state is at least 1, so a
        // leading zero marks a row that checks only the derived triple.
        if (c.states[0] == 0)
            continue;
        for (std::uint32_t expected : c.states)
            EXPECT_EQ(next_instance_state(t), expected);
    }
}

TEST(SteppingSeeds, InstanceStatesStayInTheParkMillerRange) {
    instance_triple t = derive_triple(1);
    // Zero has to stay out of the range because a multiplicative generator maps it to itself. The
    // assertions are fatal, so one bad state ends the test instead of reporting up to 100000
    // failures.
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t s = next_instance_state(t);
        ASSERT_GE(s, 1u);
        ASSERT_LT(s, kMinstdModulus);
    }
}

// Rounds a time to single precision; passing the result to sub_steps widens it again but keeps the
// rounding error, which is what the bounds below have to tolerate.
float as_float(double v) {
    return static_cast<float>(v);
}

// Asks about step 0, 1, 2 and so on until the first refusal, so the result is the number of
// consecutive steps that run, and it ends only because a finite time refuses some step.
int sub_steps(double t, double dt) {
    int n = 0;
    while (runs_sub_step(t, dt, n))
        ++n;
    return n;
}

TEST(SteppingSubSteps, TheLastSubStepEndsAtTheLastMultipleWithinAQuarterStep) {
    // At 25 frames a second dt is 0.04, so the first sub-step needs a time of 0.03 and the second
    // 0.07. Most of the other rates give a dt that has no exact binary form, which puts rounding
    // error on the bounds.
    for (const float rate : {25.0f, 24.0f, 29.97f, 30.0f, 60.0f}) {
        SCOPED_TRACE(rate);
        const double dt = 1.0 / rate;
        EXPECT_EQ(sub_steps(0.0, dt), 0);
        // Limits the tolerance from the other side: a time short of the first bound by one part in
        // 100000 must still run nothing, while plain single rounding, under one part in ten
        // million, must be absorbed.
        EXPECT_EQ(sub_steps(as_float(0.75 * dt) * (1.0 - 1e-5), dt), 0);
        EXPECT_EQ(sub_steps(as_float(0.75 * dt), dt), 1);
        for (int k = 1; k <= 3000; ++k) {
            // This is (k - 0.25) dt, the earliest time with k sub-steps. At k = 3000 single
            // rounding can move it by about 0.0002 dt, well inside the 0.01 dt used below to step
            // clearly before the bound.
            const double exact = k * dt - 0.25 * dt;
            // The time as double and as the float the frame driver hands over: exactly k sub-steps.
            ASSERT_EQ(sub_steps(exact, dt), k) << k;
            ASSERT_EQ(sub_steps(as_float(exact), dt), k) << k;
            // Visibly earlier: one fewer.
            ASSERT_EQ(sub_steps(exact - 0.01 * dt, dt), k - 1) << k;
            // At the frame itself and up to just before the next bound: k.
            ASSERT_EQ(sub_steps(k * dt, dt), k) << k;
            ASSERT_EQ(sub_steps(exact + 0.99 * dt, dt), k) << k;
        }
    }
}

TEST(SteppingSubSteps, OnlyTheLastSubStepIsFlaggedLast) {
    const double dt = 1.0 / 25.0;
    // With dt = 0.04 these times run 1, 1, 2, 25 and 50 sub-steps. 0.03 and 1.99 lie right on a
    // bound, where the last-step flag could most easily disagree with the count.
    for (const double t : {0.03, 0.04, 0.1, 1.0, 2.0 - 0.01}) {
        const int n = sub_steps(t, dt);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(is_last_sub_step(t, dt, i), i == n - 1) << t << " step " << i;
    }
}

// The clock's births of `steps` sub-steps at the rate of each step.
std::vector<std::pair<std::int64_t, double>>
clock_births(birth_clock& clock, const std::vector<double>& rates, std::vector<int>* per_step = nullptr) {
    std::vector<std::pair<std::int64_t, double>> births;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        // Both ends come from the index rather than from repeated addition, so they do not drift
        // and each step starts exactly where the one before ended. The caller sets dt; the
        // accumulator and counter carry over from step to step.
        clock.t0 = static_cast<double>(i) * clock.dt;
        clock.t1 = static_cast<double>(i + 1) * clock.dt;
        const std::size_t before = births.size();
        // Returning true lets the clock go on; false would end the step.
        run_births(clock, rates[i], [&](std::int64_t n, double b) {
            births.push_back({n, b});
            return true;
        });
        if (per_step)
            per_step->push_back(static_cast<int>(births.size() - before));
    }
    return births;
}

TEST(SteppingBirthClock, HundredPerSecondAtTwentyFiveFramesGivesFourPerStep) {
    birth_clock clock;
    clock.rate = 25.0;
    clock.dt = 1.0 / 25.0;
    std::vector<int> per_step;
    // 100 births a second over 0.04 s is exactly 4 a step, so without care every fourth birth
    // would fall on a step boundary, where rounding decides which step gets it.
    const auto births = clock_births(clock, std::vector<double>(50, 100.0), &per_step);
    for (int n : per_step)
        EXPECT_EQ(n, 4);
    ASSERT_EQ(births.size(), 200u);
    // The first birth comes 1e-9 of a period after time 0, here 1e-11 s. The same offset puts
    // birth 4 just after 0.04 s, inside the second step.
    EXPECT_NEAR(births[0].second, 1e-9 / 100.0, 1e-18);
    for (std::size_t k = 0; k < births.size(); ++k) {
        EXPECT_EQ(births[k].first, static_cast<std::int64_t>(k));
        EXPECT_NEAR(births[k].second, static_cast<double>(k) / 100.0, 1e-9) << k;
    }
    EXPECT_EQ(clock.counter, 200);
}

TEST(SteppingBirthClock, ARateOfZeroKeepsTheFraction) {
    const double dt = 1.0 / 25.0;
    // 30 per second: 1.2 births per step, so the fraction carried matters.
    birth_clock steady;
    steady.dt = dt;
    // The steady births fall near 0, 0.0333, 0.0667 and 0.1 s.
    const auto reference = clock_births(steady, {30, 30, 30});
    birth_clock paused;
    paused.dt = dt;
    const auto with_pause = clock_births(paused, {30, 0, 0, 30, 30});
    // The births after the pause are those of the third and fourth steps of the steady clock moved
    // on by the two paused steps.
    std::vector<double> after, expected;
    // The paused clock resumes at 0.12 s and gives births near 0.1467 and 0.18 s. Less the 0.08 s
    // of pause these are 0.0667 and 0.1, the steady births later than the first step. Had the
    // pause cleared the fraction, they would not line up.
    for (const auto& b : with_pause)
        if (b.second > 3 * dt)
            after.push_back(b.second - 2 * dt);
    for (const auto& b : reference)
        if (b.second > dt)
            expected.push_back(b.second);
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR(after[k], expected[k], 1e-12) << k;
    // Negative, NaN and infinite rates give nothing and keep the fraction too.
    for (const double bad : {-5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        birth_clock clock;
        clock.dt = dt;
        clock.t1 = dt;
        // A fraction other than zero shows up both a reset and an unwanted addition.
        clock.accumulator = 0.25;
        bool born = false;
        // The single equals sign is meant: the callback records that a birth took place and
        // returns true.
        run_births(clock, bad, [&](std::int64_t, double) { return born = true; });
        EXPECT_FALSE(born) << bad;
        EXPECT_DOUBLE_EQ(clock.accumulator, 0.25) << bad;
    }
}

TEST(SteppingBirthClock, SlowRatesAccumulateAcrossSteps) {
    birth_clock clock;
    clock.dt = 1.0 / 25.0;
    std::vector<int> per_step;
    // One birth every 4 steps; the first 1e-9 periods after time 0.
    const auto births = clock_births(clock, std::vector<double>(12, 6.25), &per_step);
    // 6.25 a second times 0.04 s adds a quarter of a birth per step, so births come 0.16 s apart,
    // in steps 0, 4 and 8.
    const std::vector<int> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(per_step, expected);
    ASSERT_EQ(births.size(), 3u);
    EXPECT_NEAR(births[1].second, 0.16, 1e-9);
    EXPECT_NEAR(births[2].second, 0.32, 1e-9);
}

TEST(SteppingBirthClock, AStopEndsTheStepAndAPeriodBelowTheTimesResolutionEndsIt) {
    birth_clock clock;
    clock.dt = 0.04;
    clock.t1 = 0.04;
    int calls = 0;
    // The second call refuses its birth. The counter ends at 1, not 2, so a refused birth does not
    // use up its number.
    run_births(clock, 100.0, [&](std::int64_t, double) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(clock.counter, 1);

    birth_clock tiny;
    tiny.dt = 0.04;
    tiny.t0 = 1000.0;
    tiny.t1 = 1000.04;
    calls = 0;
    // A period of 1e-300 s added to a time of 1000 s leaves it unchanged, so the loop would never
    // reach the end of the step by itself. The limit of ten calls turns such a loop into a failed
    // count instead of a hang.
    run_births(tiny, 1e300, [&](std::int64_t, double) { return ++calls < 10; });
    EXPECT_EQ(calls, 1);
}

TEST(SteppingBirthEvents, SpawnDecisionTable) {
    const struct {
        const char* name;
        // With emitting type 2 two different tests apply. Single-point kinds and the light emit
        // for every birth of sub-step 0, whereas grid, weighted text and object faces emit only at
        // birth 0, whatever the sub-step: object faces at sub-step 3, birth 0 still emit.
        spawn_inputs in;
        // The count is the number of points to choose from, not the number emitted: a grid
        // sequence keeps 6 with all_points false. Text and object volumes have no list of points
        // to step through, so their 9 or 12 becomes 1.
        spawn_plan expected;
    } cases[] = {
        // kind, emitting, count, path type, model type, randomize, sub-step, birth
        {"point default", {1, 1, 1, 0, 0, false, 3, 7}, {true, 1, false}},
        {"point once, first step", {1, 2, 1, 0, 0, false, 0, 7}, {true, 1, false}},
        {"point once, later step", {1, 2, 1, 0, 0, false, 1, 0}, {false, 1, false}},
        {"grid default: all points", {6, 1, 6, 0, 0, false, 5, 9}, {true, 6, true}},
        {"grid once: first birth only", {6, 2, 6, 0, 0, false, 0, 0}, {true, 6, true}},
        {"grid once: second birth", {6, 2, 6, 0, 0, false, 0, 1}, {false, 6, true}},
        {"grid sequence", {6, 3, 6, 0, 0, false, 4, 9}, {true, 6, false}},
        {"grid randomize", {6, 4, 6, 0, 0, false, 4, 9}, {true, 6, false}},
        {"grid pattern", {6, 5, 6, 0, 0, false, 4, 9}, {true, 6, true}},
        {"grid repeated", {6, 6, 6, 0, 0, false, 4, 9}, {true, 6, true}},
        {"spline default", {10, 1, 4, 0, 0, false, 4, 9}, {true, 4, true}},
        {"light once at step 0", {7, 2, 3, 0, 0, false, 0, 5}, {true, 3, true}},
        {"light once later", {7, 2, 3, 0, 0, false, 2, 5}, {false, 3, true}},
        {"light default", {7, 1, 3, 0, 0, false, 2, 5}, {true, 3, false}},
        {"ring once later", {8, 2, 1, 0, 0, false, 1, 0}, {false, 1, false}},
        {"text volume once", {5, 2, 9, 1, 0, false, 0, 4}, {true, 1, false}},
        {"text edge once later", {5, 2, 9, 2, 0, false, 1, 0}, {false, 1, false}},
        {"text weighted once", {5, 2, 9, 3, 0, false, 3, 0}, {true, 9, true}},
        {"text weighted once later birth", {5, 2, 9, 3, 0, false, 0, 1}, {false, 9, true}},
        {"text weighted default", {5, 1, 9, 3, 0, false, 0, 1}, {true, 9, false}},
        {"text other type once", {5, 2, 9, 7, 0, false, 4, 4}, {true, 1, false}},
        {"object faces once", {9, 2, 12, 0, 4, false, 3, 0}, {true, 12, true}},
        {"object vertices once later", {9, 2, 12, 0, 2, false, 0, 1}, {false, 12, true}},
        {"object outline sequence", {9, 3, 12, 0, 1, false, 0, 1}, {true, 12, false}},
        {"object volume once later", {9, 2, 12, 0, 3, false, 1, 0}, {false, 1, false}},
        {"object surface default", {9, 1, 12, 0, 5, false, 1, 0}, {true, 1, false}},
        {"object no type once", {9, 2, 12, 0, 0, false, 8, 8}, {true, 1, false}},
        {"layer path once, not randomized", {11, 2, 5, 0, 0, false, 2, 0}, {true, 5, true}},
        {"layer path once, randomized", {11, 2, 5, 0, 0, true, 2, 0}, {false, 5, true}},
        {"layer path sequence", {11, 3, 0, 0, 0, false, 2, 3}, {true, 0, false}},
        {"file once", {12, 2, 1, 0, 0, false, 1, 0}, {false, 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const spawn_plan plan = plan_birth_event(c.in);
        EXPECT_EQ(plan.emits, c.expected.emits);
        EXPECT_EQ(plan.count, c.expected.count);
        EXPECT_EQ(plan.all_points, c.expected.all_points);
        // The separate predicate must agree with the plan. It is not given the sub-step, birth
        // number or randomize flag, so whether all points are emitted cannot depend on them.
        EXPECT_EQ(emits_all_points(c.in.kind, c.in.emitting, c.in.path_emit_type, c.in.model_emit_type),
                  c.expected.all_points);
    }
}

TEST(SteppingBirthEvents, SinglePointIndexIsNModCountAndNoneWithoutPoints) {
    // The birth number has to be reduced in 64 bits: 2^40 + 5 modulo 6 is 3, but its low 32 bits
    // alone would give 5. Birth -1 wraps to 3 of 4 points, since a negative remainder would look
    // like the -1 that means no point. A count of zero or less gives -1 without dividing.
    const struct {
        std::int64_t n;
        std::int32_t count, expected;
    } cases[] = {{0, 1, 0},  {5, 1, 0},  {7, 3, 1},   {9, 3, 0},  {(std::int64_t(1) << 40) + 5, 6, 3},
                 {-1, 4, 3}, {0, 0, -1}, {12, 0, -1}, {3, -2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(single_point_index(c.n, c.count), c.expected) << c.n << " mod " << c.count;
}

TEST(SteppingTooEarly, TheBoundCoversEveryDrawnLife) {
    // Lives are drawn as L (s Lr / 100 + 1) with s in [-1, 1); the bound is never below one.
    const float draws[] = {-1.0f, -0.5f, 0.0f, 0.5f, 0.99999994f};
    // A bound that is too low would let a step be skipped while its particles still live. Negative
    // randomness is included because the longest life then comes from s = -1: life 1 with -30
    // reaches 1.3.
    for (const double life : {0.0, 0.1, 1.0, 3.7, 1000.0})
        for (const double random : {0.0, 10.0, 50.0, 100.0, 250.0, -30.0})
            for (const float s : draws) {
                const double drawn = life * (s * (random / 100.0) + 1.0);
                // Single precision can round above the double result: 0.1 as a float is slightly
                // more than 0.1, even with no randomness. The bound has to cover that too, hence
                // the small tolerance on the two exact values below.
                const float drawn_single =
                    static_cast<float>(life) * (s * static_cast<float>(random / 100.0) + 1.0f);
                EXPECT_GE(longest_life(life, random), drawn) << life << " " << random << " " << s;
                EXPECT_GE(longest_life(life, random), drawn_single) << life << " " << random << " " << s;
            }
    EXPECT_NEAR(longest_life(2.0, 50.0), 3.0, 1e-5);
    EXPECT_NEAR(longest_life(2.0, -50.0), 3.0, 1e-5);
}

TEST(SteppingDepthOfField, RadiusFromDepthFocusAndAperture) {
    // The expected radius is 2 x scale x c. Behind the focus c is 250000 / 450000, about 0.556, so
    // the radius is about 1.111. The threshold row has c near 1.01e-5, and its doubled value of
    // 2.02e-5 would fail the 1e-5 tolerance unless cut to zero. The last two rows make a factor of
    // the divisor zero and expect 0 rather than infinity.
    const struct {
        const char* name;
        double depth, focus, focal, aperture, scale;
        float expected;
    } cases[] = {
        // c = |(D - S) f A / ((S - f) D)|
        {"in focus", 500, 500, 50, 10, 1, 0},
        {"behind the focus", 1000, 500, 50, 10, 1, 2.0f * 500 * 50 * 10 / (450.0f * 1000)},
        {"in front, scaled", 250, 500, 50, 10, 0.5, 2.0f * 0.5f * 250 * 50 * 10 / (450.0f * 250)},
        {"just below the threshold", 1000, 999, 10, 1, 1, 0},
        {"depth zero", 0, 500, 50, 10, 1, 0},
        {"focus at the focal length", 1000, 50, 50, 10, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(depth_of_field_radius(c.depth, c.focus, c.focal, c.aperture, c.scale), c.expected, 1e-5)
            << c.name;
}

} // namespace
