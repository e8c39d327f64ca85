/*
 * Checks simplex noise in two, three and four dimensions from the bottom up: lookup tables, cell
 * index and gradient product first, then the noise itself, then the octave sums and range mapping
 * built on it. Fixed sample values catch any change in output, while the other tests check
 * properties such as zeros at lattice vertices, range, continuity and a zero average. Most of
 * these draw their points from one seeded generator, so a failure can be repeated. The octave
 * tests rebuild the expected sum from single-octave calls, so they depend on the base noise being
 * right.
 */
#include "simulation/noise/noise_tables.h"
#include "simulation/noise/quorvale_noise.h"
#include "simulation/noise/simplex_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using namespace particles;

// Points spread over several lattice cells, negative coordinates included.
std::vector<std::array<float, 4>> sample_points(int count, float extent, std::uint32_t seed) {
    // A fixed seed gives the same points on each run with the same standard library. Each test
    // passes its own seed, so changing one test's sample leaves the others alone.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-extent, extent);
    std::vector<std::array<float, 4>> points(static_cast<std::size_t>(count));
    for (auto& p : points)
        p = {coord(rng), coord(rng), coord(rng), coord(rng)};
    return points;
}

// The second half of the table lets a sum of two values from 0 to 255, at most 510, be used as an
// index without wrapping it first.
TEST(NoiseTables, PermutationRepeatsAfter256) {
    EXPECT_EQ(noise_tables::perm[0], 151);
    EXPECT_EQ(noise_tables::perm[7], 13);
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(noise_tables::perm[i], noise_tables::perm[i + 256]) << i;
}

// With 1 or -1 in the other three places, there are 4 places for the zero and 8 sign patterns,
// which makes 32 vectors. If all 32 differ, none is missing.
TEST(NoiseTables, Grad4HoldsEveryVectorWithOneZeroOnce) {
    for (std::size_t a = 0; a < 32; ++a) {
        const auto& g = noise_tables::grad4[a];
        EXPECT_EQ(std::count(g.begin(), g.end(), 0), 1) << a;
        // The vectors come in groups of eight by the place of their zero: vector 10 has it at
        // index 1, and vectors 24 to 31 at index 3.
        EXPECT_EQ(g[a / 8], 0) << a;
        for (std::size_t b = a + 1; b < 32; ++b)
            EXPECT_NE(g, noise_tables::grad4[b]) << a << " " << b;
    }
}

// This is not the mathematical floor: 0 gives -1, and a negative whole number lands one lower, so
// -1.0 truncates to -1 and becomes -2. The value decides the lattice cell, so putting std::floor
// in its place would fail these rows.
TEST(CellIndex, TruncatesAboveZeroAndSubtractsOneOtherwise) {
    struct Case {
        float x;
        int cell;
    };
    const Case cases[] = {{0.0f, -1},   {-0.0f, -1}, {0.5f, 0},   {1.0f, 1},  {1.75f, 1},
                          {-0.25f, -1}, {-1.0f, -2}, {-1.5f, -2}, {1e-30f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(floor_f(c.x), c.cell) << c.x;
        EXPECT_EQ(fastfloor(c.x), c.cell) << c.x;
    }
}

// Converting NaN or a float beyond the range of int is undefined in C++, so such input has to be
// caught before the conversion. NaN is not above zero and ends up at -1 like 0 does. On the
// negative side one is still subtracted, so the limit there must leave room for it.
TEST(CellIndex, OutOfRangeAndNaNStayDefined) {
    EXPECT_EQ(floor_f(std::numeric_limits<float>::quiet_NaN()), -1);
    EXPECT_GT(floor_f(1e30f), 2'000'000'000);
    EXPECT_LT(floor_f(-1e30f), -2'000'000'000);
    EXPECT_GT(floor_f(std::numeric_limits<float>::infinity()), 2'000'000'000);
    // Far-away input still gives a number (no undefined conversion on the way).
    EXPECT_FALSE(std::isnan(quorvale_noise_base_xyzt(1e30f, -1e30f, 3e9f, -3e9f)));
}

// By hand: 0.5 - 0.25 = 0.25, then -2 + 0.5 = -1.5, then 1 - 2 + 4 = 3. The large 9 and 7 meet
// zero entries, so a shifted index would change the result clearly.
TEST(GradientDot, MatchesHandComputedProducts) {
    const int g2[] = {1, -1};
    const int g3[] = {-1, 0, 1};
    const int g4[] = {0, 1, -1, 1};
    EXPECT_FLOAT_EQ(quorvale_dot(g2, 0.5f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(quorvale_dot(g3, 2.0f, 9.0f, 0.5f), -1.5f);
    EXPECT_FLOAT_EQ(quorvale_dot(g4, 7.0f, 1.0f, 2.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(dot(g4, 7.0f, 1.0f, 2.0f, 4.0f), 3.0f);
}

// Known answers: values of this implementation, checked once against an independent evaluation of
// the same algorithm in double precision (agreement within 1e-6). They guard against change only;
// the properties below are what make the noise correct.
TEST(SimplexNoise, GoldenValues) {
    // The two-dimensional value uses x and y, the three-dimensional one x, y and z. The octave
    // value is for 4 octaves, persistence 0.5 and scale 0.35, as passed below.
    struct Case {
        float x, y, z, w;
        float base4, octave4, raw2, raw3;
    };
    const Case cases[] = {
        {0.5f, 0.25f, 0.125f, 0.0625f, 0.171991825f, 0.330499768f, -0.647148907f, 0.343454599f},
        {1.3f, -2.7f, 0.6f, 4.1f, 0.221822381f, 0.0314535163f, -0.420419514f, 0.787225008f},
        {-3.25f, 7.5f, -0.75f, 2.0f, 0.220981017f, 0.42450273f, 0.633869767f, -0.355639249f},
        {10.1f, 20.2f, -30.3f, 0.4f, 0.0102526573f, 0.203738838f, -0.568306029f, 0.00871412642f},
        {0.1f, 0.2f, 0.3f, 0.4f, 0.227629572f, 0.618152082f, -0.294107616f, 0.635890603f},
        {-0.9f, -0.8f, -0.7f, -0.6f, 0.162735969f, -0.279885381f, 0.263725817f, 0.290905356f},
    };
    constexpr float tolerance = 2e-6f;
    for (const Case& c : cases) {
        EXPECT_NEAR(quorvale_noise_base_xyzt(c.x, c.y, c.z, c.w), c.base4, tolerance) << c.x;
        EXPECT_NEAR(quorvale_noise_xyzt(4.0f, 0.5f, 0.35f, c.x, c.y, c.z, c.w), c.octave4, tolerance) << c.x;
        EXPECT_NEAR(raw_noise_2d(c.x, c.y), c.raw2, tolerance) << c.x;
        EXPECT_NEAR(raw_noise_3d(c.x, c.y, c.z), c.raw3, tolerance) << c.x;
    }
}

// Scaling the origin leaves it at the origin, so each octave samples the same zero and the octave
// sum is exactly 0 too.
TEST(SimplexNoise4D, OriginGivesZero) {
    EXPECT_EQ(quorvale_noise_base_xyzt(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(quorvale_noise_xyzt(3.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
}

// Every vertex of the skewed lattice sits on a simplex corner whose neighbours lie beyond the
// kernel radius, so the noise vanishes there (up to rounding of the unskew).
TEST(SimplexNoise4D, VanishesOnLatticeVertices) {
    constexpr float G4 = 0.1381966f;
    for (int i = -3; i <= 3; ++i) {
        for (int j = -2; j <= 2; ++j) {
            for (int l = -1; l <= 2; ++l) {
                // Tying k to i and j keeps the loop short while still varying all four
                // coordinates. For i = 1, j = 0, l = 0, k is 2 and the coordinate sum is 3, so t
                // is about 0.4146 and the point is about (0.585, -0.415, 1.585, -0.415).
                const int k = i - j + 1;
                const float t = static_cast<float>(i + j + k + l) * G4;
                const float v = quorvale_noise_base_xyzt(i - t, j - t, k - t, l - t);
                EXPECT_NEAR(v, 0.0f, 1e-4f) << i << " " << j << " " << k << " " << l;
            }
        }
    }
}

// The two functions are compared exactly, not within a tolerance, so choosing another corner or
// adding the contributions in another order can already fail the test.
TEST(SimplexNoise4D, RankOrderingGivesTheSameValues) {
    for (const auto& p : sample_points(20000, 40.0f, 1)) {
        EXPECT_EQ(quorvale_noise_base_xyzt(p[0], p[1], p[2], p[3]),
                  quorvale_noise_base_xyzt_v2(p[0], p[1], p[2], p[3]));
    }
    // Ties between the offsets: points on the diagonals of a cell.
    for (float a : {0.1f, 0.3f, 0.5f, 0.7f}) {
        for (float b : {0.1f, 0.3f, 0.5f}) {
            EXPECT_EQ(quorvale_noise_base_xyzt(a, a, b, b), quorvale_noise_base_xyzt_v2(a, a, b, b));
            EXPECT_EQ(quorvale_noise_base_xyzt(a, b, a, a), quorvale_noise_base_xyzt_v2(a, b, a, a));
        }
    }
}

TEST(SimplexNoise4D, StaysInRangeAndUsesIt) {
    float low = 0.0f;
    float high = 0.0f;
    for (const auto& p : sample_points(100000, 50.0f, 2)) {
        const float v = quorvale_noise_base_xyzt(p[0], p[1], p[2], p[3]);
        // Stops at the first point out of range instead of reporting each of the 100000 samples.
        ASSERT_LE(std::fabs(v), 1.0f) << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The upper limit alone would also pass for noise scaled far too small, so the extremes must
    // go beyond half of the range on both sides.
    EXPECT_LT(low, -0.5f);
    EXPECT_GT(high, 0.5f);
}

// Continuity: a step of 1e-4 along any axis changes the value by a bounded slope. A seam
// between simplices or cells would show as a jump far above the bound.
TEST(SimplexNoise4D, IsContinuousAcrossSimplexAndCellBorders) {
    // With this step the allowed change is 12 * 0.001 = 0.012 per axis.
    constexpr float step = 1e-3f;
    constexpr float max_slope = 12.0f;
    for (const auto& p : sample_points(20000, 8.0f, 3)) {
        const float v = quorvale_noise_base_xyzt(p[0], p[1], p[2], p[3]);
        for (int axis = 0; axis < 4; ++axis) {
            // A fresh copy for each axis keeps the step on that axis alone.
            auto q = p;
            q[static_cast<std::size_t>(axis)] += step;
            const float w = quorvale_noise_base_xyzt(q[0], q[1], q[2], q[3]);
            ASSERT_LE(std::fabs(w - v), max_slope * step) << axis << " " << p[0] << " " << p[1];
        }
    }
    // Straddling integer cell borders of the skewed coordinate (x + s crossing 1).
    for (float y : {0.0f, 0.2f, 0.9f}) {
        const float x = 1.0f - (y + 0.3f + 0.4f) * 0.309017f; // approximately on the border
        const float before = quorvale_noise_base_xyzt(x - 1e-4f, y, 0.3f, 0.4f);
        const float after = quorvale_noise_base_xyzt(x + 1e-4f, y, 0.3f, 0.4f);
        EXPECT_NEAR(before, after, 3e-3f) << y;
    }
}

// Gradients in every direction with equal weight: the noise has no bias, so its average over
// points spread across many cells is close to 0 (a wrong gradient or a sign slip shifts it).
TEST(SimplexNoise4D, AveragesToZero) {
    // Values within -1 and 1 have a standard deviation of at most 1, so the mean of 200000
    // independent samples has a standard error of at most about 0.0022. The limit of 0.005 stays
    // above twice that even in the worst case. Summing in double keeps rounding out of the result.
    const auto points = sample_points(200000, 100.0f, 4);
    double sum = 0.0, octave_sum = 0.0, square_sum = 0.0;
    for (const auto& p : points) {
        const double v = quorvale_noise_base_xyzt(p[0], p[1], p[2], p[3]);
        sum += v;
        square_sum += v * v;
        octave_sum += quorvale_noise_xyzt(4.0f, 0.5f, 0.7f, p[0], p[1], p[2], p[3]);
    }
    const double n = static_cast<double>(points.size());
    EXPECT_NEAR(sum / n, 0.0, 0.005);
    EXPECT_NEAR(octave_sum / n, 0.0, 0.005);
    // Not trivially so: the values spread well away from 0.
    EXPECT_GT(square_sum / n, 0.01);
}

// No octave runs for these counts, and a comparison with NaN is false, so NaN behaves like 0. The
// sum and the total weight are then both 0, and dividing them would give NaN instead of the
// expected 0.
TEST(OctaveNoise, ZeroOrNegativeOctavesGiveZero) {
    for (float octaves : {0.0f, -1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(quorvale_noise_xyzt(octaves, 0.5f, 1.0f, 0.3f, 0.2f, 0.1f, 0.7f), 0.0f) << octaves;
        EXPECT_EQ(octave_noise_2d(octaves, 0.5f, 1.0f, 0.3f, 0.2f), 0.0f) << octaves;
        EXPECT_EQ(octave_noise_3d(octaves, 0.5f, 1.0f, 0.3f, 0.2f, 0.1f), 0.0f) << octaves;
        EXPECT_EQ(octave_noise_4d(octaves, 0.5f, 1.0f, 0.3f, 0.2f, 0.1f, 0.7f), 0.0f) << octaves;
    }
}

TEST(OctaveNoise, AmplitudesThatCancelGiveZero) {
    // persistence -1: amplitudes 1 and -1 sum to 0.
    EXPECT_EQ(quorvale_noise_xyzt(2.0f, -1.0f, 1.0f, 0.3f, 0.2f, 0.1f, 0.7f), 0.0f);
}

TEST(OctaveNoise, OneOctaveIsTheBaseNoiseAtTheScale) {
    for (const auto& p : sample_points(200, 5.0f, 5)) {
        const float scale = 1.7f;
        const float base = quorvale_noise_base_xyzt(p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale);
        // The single weight is 1 and dividing by 1 changes nothing, so the results must match
        // exactly. This also needs the coordinates to be multiplied by the scale in the same way
        // as above.
        EXPECT_EQ(quorvale_noise_xyzt(1.0f, 0.5f, scale, p[0], p[1], p[2], p[3]), base);
        // Persistence 0: the later octaves have no weight and the amplitude sum stays 1.
        EXPECT_EQ(quorvale_noise_xyzt(5.0f, 0.0f, scale, p[0], p[1], p[2], p[3]), base);
    }
}

TEST(OctaveNoise, FractionalOctavesRoundUpAndSumsAreNormalised) {
    const float x = 0.37f, y = -1.2f, z = 2.5f, t = 0.8f;
    const float p = 0.6f;
    float expected = 0.0f;
    float frequency = 0.9f;
    float amplitude = 1.0f;
    // An octave runs while its index is below the count, so 2.5 runs 0, 1 and 2. The frequencies
    // are 0.9, 1.8 and 3.6, the weights 1, 0.6 and 0.36, and the sum is divided by 1.96.
    for (int i = 0; i < 3; ++i) {
        expected +=
            quorvale_noise_base_xyzt(x * frequency, y * frequency, z * frequency, t * frequency) * amplitude;
        frequency += frequency;
        amplitude *= p;
    }
    expected /= 1.0f + p + p * p;
    EXPECT_FLOAT_EQ(quorvale_noise_xyzt(2.5f, p, 0.9f, x, y, z, t), expected);
    EXPECT_FLOAT_EQ(quorvale_noise_xyzt(3.0f, p, 0.9f, x, y, z, t), expected);
    // Two octaves must differ, which shows that 2.5 is rounded up and not cut off.
    EXPECT_NE(quorvale_noise_xyzt(2.0f, p, 0.9f, x, y, z, t), expected);
}

// With positive persistence the result is a weighted average of values between -1 and 1, so it
// cannot leave that range. A negative persistence gives no such guarantee, because the divisor
// shrinks while the sum may not.
TEST(OctaveNoise, StaysInRange) {
    for (const auto& p : sample_points(20000, 20.0f, 6)) {
        ASSERT_LE(std::fabs(quorvale_noise_xyzt(6.0f, 0.7f, 0.3f, p[0], p[1], p[2], p[3])), 1.0f);
        ASSERT_LE(std::fabs(octave_noise_3d(6.0f, 0.7f, 0.3f, p[0], p[1], p[2])), 1.0f);
        ASSERT_LE(std::fabs(octave_noise_2d(6.0f, 0.7f, 0.3f, p[0], p[1])), 1.0f);
    }
}

// The same points serve both dimensions: the 2D noise is stepped along x and y, the 3D noise along
// x and z, each with the allowed change of 0.012. The extremes must pass 0.6 both ways, so noise
// that is scaled too small fails.
TEST(SimplexNoiseLowerDimensions, StayInRangeAndAreContinuous) {
    constexpr float step = 1e-3f;
    float low2 = 0.0f, high2 = 0.0f, low3 = 0.0f, high3 = 0.0f;
    for (const auto& p : sample_points(50000, 30.0f, 7)) {
        const float v2 = raw_noise_2d(p[0], p[1]);
        const float v3 = raw_noise_3d(p[0], p[1], p[2]);
        ASSERT_LE(std::fabs(v2), 1.0f);
        ASSERT_LE(std::fabs(v3), 1.0f);
        low2 = std::min(low2, v2), high2 = std::max(high2, v2);
        low3 = std::min(low3, v3), high3 = std::max(high3, v3);
        ASSERT_LE(std::fabs(raw_noise_2d(p[0] + step, p[1]) - v2), 12.0f * step);
        ASSERT_LE(std::fabs(raw_noise_2d(p[0], p[1] + step) - v2), 12.0f * step);
        ASSERT_LE(std::fabs(raw_noise_3d(p[0] + step, p[1], p[2]) - v3), 12.0f * step);
        ASSERT_LE(std::fabs(raw_noise_3d(p[0], p[1], p[2] + step) - v3), 12.0f * step);
    }
    EXPECT_LT(low2, -0.6f);
    EXPECT_GT(high2, 0.6f);
    EXPECT_LT(low3, -0.6f);
    EXPECT_GT(high3, 0.6f);
}

TEST(SimplexNoiseLowerDimensions, VanishOnLatticeVertices) {
    constexpr float G2 = 0.21132487f;
    constexpr float G3 = 0.16666667f;
    for (int i = -3; i <= 3; ++i) {
        for (int j = -3; j <= 3; ++j) {
            const float t2 = static_cast<float>(i + j) * G2;
            EXPECT_NEAR(raw_noise_2d(i - t2, j - t2), 0.0f, 1e-4f) << i << " " << j;
            // This choice of k makes the coordinate sum 2 * j. For i = 1, j = 2, k is 1 and t3 is
            // 4 / 6, which puts the vertex at about (0.333, 1.333, 0.333).
            const int k = j - i;
            const float t3 = static_cast<float>(i + j + k) * G3;
            EXPECT_NEAR(raw_noise_3d(i - t3, j - t3, k - t3), 0.0f, 1e-4f) << i << " " << j;
        }
    }
}

// Octave i samples at scale * 2^i with weight persistence^i, and the sum is divided by the sum of
// the weights: the fractal noise equals that sum written out over single octaves.
TEST(OctaveNoise, EqualsTheNormalisedWeightedSumOfScaledOctaves) {
    struct Case {
        float octaves, persistence, scale;
        int runs; // octaves counted as floats: fractions round up
    };
    // The rows cover falling weights, equal weights (persistence 1, a plain average), growing
    // weights and alternating signs. For persistence -0.5 the weights are 1, -0.5 and 0.25 with
    // the sum 0.75. No row may have weights that sum to 0, since the helper below divides by that
    // sum without a check.
    const Case cases[] = {{1.0f, 0.5f, 1.0f, 1}, {2.0f, 0.5f, 0.8f, 2},  {3.5f, 0.4f, 0.8f, 4},
                          {4.0f, 0.7f, 0.3f, 4}, {6.0f, 1.0f, 0.05f, 6}, {3.0f, 1.5f, 2.0f, 3},
                          {3.0f, -0.5f, 1.3f, 3}};
    // Takes a function from frequency to one octave's value, so the same sum serves every
    // dimension. It works in double and takes powers of two from ldexp, which are exact, so the
    // reference adds little rounding of its own.
    auto weighted = [](const Case& c, auto&& octave) {
        double total = 0.0, weights = 0.0, weight = 1.0;
        for (int i = 0; i < c.runs; ++i) {
            total += weight * octave(c.scale * std::ldexp(1.0f, i));
            weights += weight;
            weight *= c.persistence;
        }
        return total / weights;
    };
    for (const Case& c : cases) {
        for (const auto& p : sample_points(300, 10.0f, 8)) {
            const double four =
                weighted(c, [&](float f) { return raw_noise_4d(p[0] * f, p[1] * f, p[2] * f, p[3] * f); });
            const double three =
                weighted(c, [&](float f) { return raw_noise_3d(p[0] * f, p[1] * f, p[2] * f); });
            const double two = weighted(c, [&](float f) { return raw_noise_2d(p[0] * f, p[1] * f); });
            EXPECT_NEAR(octave_noise_4d(c.octaves, c.persistence, c.scale, p[0], p[1], p[2], p[3]), four,
                        1e-5)
                << c.octaves << " " << c.persistence;
            // Held to the same sum as the function above, so the two four-dimensional octave
            // functions must agree with each other as well.
            EXPECT_NEAR(quorvale_noise_xyzt(c.octaves, c.persistence, c.scale, p[0], p[1], p[2], p[3]), four,
                        1e-5)
                << c.octaves << " " << c.persistence;
            EXPECT_NEAR(octave_noise_3d(c.octaves, c.persistence, c.scale, p[0], p[1], p[2]), three, 1e-5)
                << c.octaves << " " << c.persistence;
            EXPECT_NEAR(octave_noise_2d(c.octaves, c.persistence, c.scale, p[0], p[1]), two, 1e-5)
                << c.octaves << " " << c.persistence;
        }
    }
}

// Noise r maps to the middle of the range plus r times half its width, so -1 gives the low end and
// 1 the high end. For 2 to 6 that is 4 + 2 * r, for -1 to 0 it is -0.5 + 0.5 * r, and for 0 to 255
// it is 127.5 + 127.5 * r.
TEST(SimplexNoiseUtilities, ScaledValuesMapOntoTheRange) {
    for (const auto& p : sample_points(500, 10.0f, 9)) {
        const float r2 = raw_noise_2d(p[0], p[1]);
        const float r3 = raw_noise_3d(p[0], p[1], p[2]);
        const float r4 = raw_noise_4d(p[0], p[1], p[2], p[3]);
        EXPECT_FLOAT_EQ(scaled_raw_noise_2d(2.0f, 6.0f, p[0], p[1]), 4.0f + 2.0f * r2);
        EXPECT_FLOAT_EQ(scaled_raw_noise_3d(-1.0f, 0.0f, p[0], p[1], p[2]), -0.5f + 0.5f * r3);
        EXPECT_FLOAT_EQ(scaled_raw_noise_4d(0.0f, 255.0f, p[0], p[1], p[2], p[3]), 127.5f + 127.5f * r4);

        const float o2 = octave_noise_2d(3.0f, 0.5f, 0.5f, p[0], p[1]);
        const float o3 = octave_noise_3d(3.0f, 0.5f, 0.5f, p[0], p[1], p[2]);
        const float o4 = octave_noise_4d(3.0f, 0.5f, 0.5f, p[0], p[1], p[2], p[3]);
        // The range is passed after octaves, persistence and scale and before the coordinates. All
        // are floats, so the compiler would not notice a mix-up.
        EXPECT_FLOAT_EQ(scaled_octave_noise_2d(3.0f, 0.5f, 0.5f, 2.0f, 6.0f, p[0], p[1]), 4.0f + 2.0f * o2);
        EXPECT_FLOAT_EQ(scaled_octave_noise_3d(3.0f, 0.5f, 0.5f, 2.0f, 6.0f, p[0], p[1], p[2]),
                        4.0f + 2.0f * o3);
        EXPECT_FLOAT_EQ(scaled_octave_noise_4d(3.0f, 0.5f, 0.5f, 2.0f, 6.0f, p[0], p[1], p[2], p[3]),
                        4.0f + 2.0f * o4);
    }
}

} // namespace
