// Rotation quaternions: Euler angles (X first, Z last), the Hamilton product and vector rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/maths/quaternion.h"

namespace {

// A quarter turn in radians. The nearest float is not exactly half of pi, so turned vectors miss
// whole numbers slightly and are compared with a tolerance.
constexpr float kQuarter = 1.5707963f;

void expect_near(const render::vec3& got, const render::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6f) << what;
}

TEST(QuaternionFromEuler, TurnsXFirstThenYThenZ) {
    const struct {
        const char* what;
        render::vec3 angles;
        render::vec3 in;
        render::vec3 out;
    } cases[] = {
        {"x quarter", {kQuarter, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y quarter", {0, kQuarter, 0}, {0, 0, 1}, {1, 0, 0}},
        {"z quarter", {0, 0, kQuarter}, {1, 0, 0}, {0, 1, 0}},
        // X first takes y to z, which Z leaves; Z first would give -x.
        {"x then z", {kQuarter, 0, kQuarter}, {0, 1, 0}, {0, 0, 1}},
        // X leaves x; Y takes it to -z, which Z leaves.
        {"x, y then z", {kQuarter, kQuarter, kQuarter}, {1, 0, 0}, {0, 0, -1}},
        {"y then z", {0, kQuarter, kQuarter}, {0, 0, 1}, {0, 1, 0}},
    };
    // With all three quarter turns, (0, 1, 0) would go to z by X and then to x by Y, so each row
    // follows one axis through the turns in order.
    for (const auto& c : cases)
        expect_near(rotate(quaternion_from_euler(c.angles), c.in), c.out, c.what);
}

TEST(QuaternionFromEuler, ZeroAnglesGiveTheIdentity) {
    // Exact comparison works here because the sine and cosine of 0 are exactly 0 and 1.
    EXPECT_EQ(quaternion_from_euler(0, 0, 0), (quaternion{1, 0, 0, 0}));
}

TEST(QuaternionProduct, RightFactorTurnsFirst) {
    const quaternion x = quaternion_from_euler(kQuarter, 0, 0);
    const quaternion z = quaternion_from_euler(0, 0, kQuarter);
    expect_near(rotate(z * x, {0, 1, 0}), {0, 0, 1}, "x, then z");
    // Z takes y to -x, which lies on the X axis, so the X turn leaves it there. The swapped
    // product above ends at z instead.
    expect_near(rotate(x * z, {0, 1, 0}), {-1, 0, 0}, "z, then x");
    const quaternion both = z * x;
    const render::vec3 v{0.3f, -0.2f, 0.9f};
    // A vector off the axes catches errors that cancel out for unit axes.
    expect_near(rotate(both, v), rotate(z, rotate(x, v)), "product is composition");
}

TEST(QuaternionStorage, LoadsAndStoresWFirst) {
    float stored[4] = {};
    // Four different values expose a swapped component, and all are exact in binary, so plain
    // equality holds.
    store_quaternion({0.5f, -0.5f, 0.25f, 0.75f}, stored);
    EXPECT_EQ(stored[0], 0.5f);
    EXPECT_EQ(stored[1], -0.5f);
    EXPECT_EQ(stored[2], 0.25f);
    EXPECT_EQ(stored[3], 0.75f);
    EXPECT_EQ(load_quaternion(stored), (quaternion{0.5f, -0.5f, 0.25f, 0.75f}));
}

} // namespace
