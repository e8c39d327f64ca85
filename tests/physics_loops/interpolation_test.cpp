// Physics results between two cached frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/stepping/physics_results.h"

namespace {

using particles::sim_result;

// Setting remove raises the extrapolate flag, which marks a body as gone from the next frame.
sim_result Body(int id, render::vec3 position, render::vec3 velocity = {}, bool remove = false) {
    sim_result r;
    r.body_id = id;
    r.position = position;
    r.linear_velocity = velocity;
    r.extrapolate = remove ? 1 : 0;
    return r;
}

void ExpectNear(const render::vec3& got, const render::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// Frame a holds bodies 1, 2 (about to be removed) and 3; frame a + 1 holds 1, 4 (born between the
// frames) and 3. Velocities are per second at 25 frames a second.
TEST(PhysicsInterpolation, WalksBothFramesByBody) {
    const std::vector<sim_result> a = {Body(1, {0, 0, 0}), Body(2, {10, 0, 0}, {25, 0, 0}, true),
                                       Body(3, {0, 10, 0})};
    const std::vector<sim_result> b = {Body(1, {4, 0, 0}), Body(4, {0, 0, 8}, {0, 0, 50}),
                                       Body(3, {0, 14, 0})};
    struct Case {
        const char* what;
        float w;                        // weight of frame a
        std::vector<render::vec3> want; // positions in output order: 1, 2, 4, 3
    };
    // Bodies in both frames are blended: body 1 goes from 0 to 4 and stands at 2 half way. Body 4
    // exists in the later frame only and is carried back along its velocity: at 50 a second and 25
    // frames a second it moves 2 per frame, so it stands at 8 - 2 x 0.5 = 7 half way.
    const Case cases[] = {
        {"at frame a's time", 1.0f, {{0, 0, 0}, {11, 0, 0}, {0, 0, 6}, {0, 10, 0}}},
        {"half way", 0.5f, {{2, 0, 0}, {10.5f, 0, 0}, {0, 0, 7}, {0, 12, 0}}},
        {"at frame a + 1's time", 0.0f, {{4, 0, 0}, {10, 0, 0}, {0, 0, 8}, {0, 14, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sim_result> out;
        particles::interpolate_physics_frames(a, b, c.w, 25.0f, out);
        // The count must hold before the loop, which indexes both ids and the wanted positions by
        // k.
        ASSERT_EQ(out.size(), 4u);
        const int ids[] = {1, 2, 4, 3};
        for (std::size_t k = 0; k < out.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(out[k].body_id, ids[k]);
            ExpectNear(out[k].position, c.want[k]);
        }
    }
}

// Bodies 2 and 3 are not marked for removal, so their absence from the other frame ends the walk
// instead of extrapolating them. The same vector is passed to all three calls, which also shows
// that earlier results are dropped.
TEST(PhysicsInterpolation, StopsAtTheEndOfEitherFrame) {
    const std::vector<sim_result> a = {Body(1, {0, 0, 0}), Body(2, {1, 0, 0}), Body(3, {2, 0, 0})};
    const std::vector<sim_result> b = {Body(1, {0, 0, 0})};
    std::vector<sim_result> out;
    particles::interpolate_physics_frames(a, b, 0.5f, 25.0f, out);
    ASSERT_EQ(out.size(), 1u);
    particles::interpolate_physics_frames(b, a, 0.5f, 25.0f, out);
    ASSERT_EQ(out.size(), 1u);
    particles::interpolate_physics_frames({}, a, 0.5f, 25.0f, out);
    EXPECT_TRUE(out.empty());
}

// A quaternion with its scalar part first, built from half the angle; element 2 is the y part. The
// other two keep their defaults, which the test below expects to be near 0.
sim_result Turned(float angle_about_y) {
    sim_result r;
    r.orientation[0] = std::cos(angle_about_y / 2);
    r.orientation[2] = std::sin(angle_about_y / 2);
    return r;
}

TEST(PhysicsInterpolation, OrientationsTurnAlongTheShorterArc) {
    struct Case {
        const char* what;
        sim_result a, b;
        float w;
        float want_angle; // about y
    };
    sim_result flipped = Turned(1.0f);
    for (float& q : flipped.orientation)
        q = -q; // the same rotation as Turned(1)
    // The weight belongs to a, so 0.75 between angles 0 and 1 gives 0.25. The flipped row fails if
    // the signs are not aligned first, as the blend would then take the long way round.
    const Case cases[] = {
        {"weight 1 keeps a", Turned(0.2f), Turned(1.0f), 1.0f, 0.2f},
        {"weight 0 gives b", Turned(0.2f), Turned(1.0f), 0.0f, 1.0f},
        {"a quarter of the way", Turned(0.0f), Turned(1.0f), 0.75f, 0.25f},
        {"b given with the other sign", Turned(0.0f), flipped, 0.5f, 0.5f},
        {"nearly equal keeps a", Turned(0.3f), Turned(0.3f), 0.5f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sim_result r = particles::interpolate_sim_result(c.a, c.b, c.w);
        // Both signs describe the same rotation, so the result is brought to a positive scalar
        // part before comparing. The wanted angles are small enough for their cosine to be
        // positive.
        const float sign = r.orientation[0] < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * r.orientation[0], std::cos(c.want_angle / 2), 1e-5f);
        EXPECT_NEAR(sign * r.orientation[2], std::sin(c.want_angle / 2), 1e-5f);
        EXPECT_NEAR(r.orientation[1], 0.0f, 1e-6f);
        EXPECT_NEAR(r.orientation[3], 0.0f, 1e-6f);
    }
}

} // namespace
