// Rotation at birth: angles, spin, the orientation target and the quaternion conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/maths/quaternion.h"

namespace {

// Each test fills a generation context and a particle by hand, lets birth code write to both, and
// compares the angles, the quaternions and the random state it leaves. Expected rotations are
// built separately, from an axis and an angle or from Euler angles, and directions are checked by
// rotating local axes with the result. Where randomness matters, a second particle with the same
// random state is stepped alongside to predict the draws. The last tests call the quaternion
// conversions alone, since the orientation target's look rotation depends on the same conventions.
constexpr float kPi = 3.14159265f;

// The tolerance is absolute and applies to each component separately, so it has to suit the size
// of the values compared.
void expect_near3(const render::vec3& actual, const render::vec3& expected, float tolerance,
                  const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The vector must not be zero: the factor would be infinite and every component would become NaN.
render::vec3 normalised(const render::vec3& v) {
    return v * (1.0f / std::sqrt(render::dot(v, v)));
}

// q and -q are the same rotation: compare after aligning the signs.
void expect_same_rotation(const quaternion& actual, const quaternion& expected, const std::string& what) {
    // For actual (-1, 0, 0, 0) and expected (1, 0, 0, 0) the product is -1, so s is -1 and the two
    // forms of the identity match.
    const float d =
        actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z;
    const float s = d < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.w, s * expected.w, 1e-5f) << what;
    EXPECT_NEAR(actual.x, s * expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, s * expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, s * expected.z, 1e-5f) << what;
}

// The axis may have any length but zero. The result is in the order w, x, y, z and uses half the
// angle: a quarter turn about Z gives (0.7071, 0, 0, 0.7071).
quaternion axis_angle(render::vec3 axis, float angle) {
    axis = normalised(axis);
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
}

// The comparison is exact on purpose: it accepts values that were set to the identity, not a
// computed rotation that comes close to it.
bool identity(const float (&q)[4]) {
    return q[0] == 1.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 0.0f;
}

// ---- init_particle_rotation ----

generation_context busy_context(std::int32_t shape) {
    // Every rotation input is nonzero here, so a result of zero can only mean that the inputs were
    // passed over. Orientation type 7 reads the particle's normal and so works without a
    // generator.
    generation_context context;
    context.shape = shape;
    context.start_rotation = {0.1f, 0.2f, 0.3f};
    context.rotation_random = 0.5f;
    context.rotation_speed = {100.0f, 20.0f, -50.0f};
    context.rotation_speed_random = 10.0f;
    context.orient_type = 7;
    return context;
}

TEST(BirthRotation, CirclesAndCloudsKeepZeroAnglesAndIdentityQuaternions) {
    // The braces around each constant give the list one element type, which a range-for over a
    // braced list needs.
    for (std::int32_t shape : {std::int32_t{kShapeCircle}, std::int32_t{kShapeCloud}, std::int32_t{0}}) {
        generation_context context = busy_context(shape);
        particle_info p;
        p.random_state = 4242;
        p.position = {1, 2, 3};
        p.previous_position = {9, 9, 9};
        p.normal = {0, 0, 1};
        p.age = 0.7;
        p.life = 2.0;
        init_particle_rotation(context, p, {}, {});
        EXPECT_EQ(p.rotation, render::vec3{}) << "shape " << shape;
        EXPECT_TRUE(identity(p.orientation)) << "shape " << shape;
        EXPECT_TRUE(identity(p.path_orientation)) << "shape " << shape;
        // The previous position starts at (9, 9, 9), so this shows that it is reset to the birth
        // position even for shapes that get no rotation.
        EXPECT_EQ(p.previous_position, (render::vec3{1, 2, 3})) << "shape " << shape;
        EXPECT_EQ(p.random_state, 4242u) << "shape " << shape << ": no draws";
    }
}

TEST(BirthRotation, TurningShapesSpinFromTheirStartAngles) {
    for (std::int32_t shape :
         std::vector<std::int32_t>{kShapeRectangle, kShapeTexture, kShapeFace, kShapeModel}) {
        const std::string name = "shape " + std::to_string(shape);
        // No randomness: the spin 100 degrees per second x 0.1 over an age of 0.5 turns X by 5.
        generation_context context;
        context.shape = shape;
        context.start_rotation = {0.1f, 0.0f, 0.0f};
        context.rotation_speed = {100.0f, 0.0f, 0.0f};
        particle_info p;
        p.random_state = 99;
        p.age = 0.5;
        p.life = 3.0;
        p.position = {4, 5, 6};
        init_particle_rotation(context, p, {}, {});
        expect_near3(p.rotation, {5.1f, 0.0f, 0.0f}, 1e-5f, name);
        // The spin is an output written back into the context: the speed 100 times 0.1, before the
        // age is applied.
        expect_near3(context.spin_speed, {10.0f, 0.0f, 0.0f}, 1e-5f, name);
        // The start angle and the spin share the X axis, so their two rotations add up to a single
        // turn of 0.1 + 10 x 0.5 = 5.1.
        expect_same_rotation(load_quaternion(p.orientation), axis_angle({1, 0, 0}, 5.1f), name);
        EXPECT_TRUE(identity(p.path_orientation)) << name << ": no orientation target";
        EXPECT_EQ(p.previous_position, (render::vec3{4, 5, 6})) << name;
        // The draws are taken although both random amounts are left unset, so the particle's later
        // random values do not shift when those settings change. Three belong to the start angles
        // and three to the spin.
        particle_info probe;
        probe.random_state = 99;
        for (int i = 0; i < 6; ++i)
            particles::particle_random(probe, -1.0f, 1.0f);
        EXPECT_EQ(p.random_state, probe.random_state) << name << ": six signed draws";
    }
}

TEST(BirthRotation, RandomStartAnglesAndSpinsComeFromTheDrawsInOrder) {
    generation_context context = busy_context(kShapeRectangle);
    // Type 1 switches the orientation target off, replacing the 7 from the busy context, so that
    // the angles below come from the start angles and the spin alone.
    context.orient_type = 1;
    particle_info p;
    p.random_state = 31337;
    p.age = 0.25;
    p.life = 1.0;
    // The copy has to be made after the seed is set and before the call, because the call moves
    // the particle's random state on.
    particle_info probe = p;
    float s[6];
    for (float& v : s)
        v = particles::particle_random(probe, -1.0f, 1.0f);
    init_particle_rotation(context, p, {}, {});

    // A draw of -1 to 1 times 2 pi times the random amount 0.5 gives a start angle between -pi and
    // pi on each axis.
    const render::vec3 random_start = render::vec3{s[0], s[1], s[2]} * (2.0f * kPi * 0.5f);
    // The random part is added before the factor 0.1: the X speed lies between 90 and 110, so the
    // spin lies between 9 and 11.
    const render::vec3 spin{(100.0f + s[3] * 10.0f) * 0.1f, (20.0f + s[4] * 10.0f) * 0.1f,
                            (-50.0f + s[5] * 10.0f) * 0.1f};
    // The drawn start angles join the spin, while the fixed ones stay apart. For the angles the
    // split makes no difference, as they are summed, but the quaternion product below depends on
    // it.
    const render::vec3 turned = spin * 0.25f + random_start;
    expect_near3(context.spin_speed, spin, 1e-5f, "spin");
    expect_near3(p.rotation, turned + render::vec3{0.1f, 0.2f, 0.3f}, 1e-4f, "angles");
    // The start angles' rotation on the left of the turned one.
    const quaternion expected = quaternion_from_euler(0.1f, 0.2f, 0.3f) * quaternion_from_euler(turned);
    expect_same_rotation(load_quaternion(p.orientation), expected, "rotation quaternion");
}

// The phase is scaled by 1000 to find the entries (250.125), whereas the running sum is divided by
// 1001. The tolerance is tight enough to tell this from near misses: entry 250 without
// interpolation gives 5.01499, and a plain factor of 0.5 on the age gives 5.0025.
TEST(BirthRotation, RotationOverLifeIntegratesTheCurve) {
    // A varying curve of 0.5 everywhere: its running sums are 0.5 (i + 1).
    cached_curve half;
    half.varying = 1;
    half.samples.assign(kCachedCurveEntries, 0.5f);
    for (int i = 0; i < kCachedCurveEntries; ++i)
        half.sums.push_back(0.5f * static_cast<float>(i + 1));
    // Neither the sample nor the sums of a curve that does not vary may reach the result: the
    // sample as a factor would give 5.0025, the sums about 0.04, and the expected value is the
    // spin 10 times the age 1.0005.
    cached_curve constant;
    constant.samples = {0.5f};
    constant.sums.assign(kCachedCurveEntries, 1.0f);

    struct Case {
        std::string name;
        const cached_curve* curve;
        float expected_x;
    };
    // Age 1.0005 of life 4: phase 0.250125, entries 250 and 251 (125.5 and 126) weighted 0.875 and
    // 0.125, divided by 1001, times the life: 0.501748; times the spin 10.
    const std::vector<Case> cases = {
        {"animated curve", &half, 5.017483f},
        {"constant curve uses the age", &constant, 10.005f},
        {"no curve uses the age", nullptr, 10.005f},
    };
    for (const Case& c : cases) {
        generation_context context;
        context.shape = kShapeTexture;
        context.rotation_speed = {100.0f, 0.0f, 0.0f};
        context.rotation_over_life = c.curve;
        particle_info p;
        p.random_state = 5;
        p.age = 1.0005;
        p.life = 4.0;
        init_particle_rotation(context, p, {}, {});
        EXPECT_NEAR(p.rotation.x, c.expected_x, 1e-4f) << c.name;
    }
}

// ---- orientation_from_target ----

A_Matrix4 translation(double x, double y, double z, double w) {
    A_Matrix4 m = kIdentityMatrix4;
    m.mat[3][0] = x;
    m.mat[3][1] = y;
    m.mat[3][2] = z;
    m.mat[3][3] = w;
    return m;
}

// Directions point away from the target, towards the particle at (5, 0, -5). The light at (0, 0,
// -5) gives (5, 0, 0), the layer at (5, 5, 5) gives (0, -5, -10), and the birth position (0, -2,
// -2) gives (5, 2, -3). Motion runs from the older place to the newer one: (1, 4, 5) - (1, 1, 1) =
// (0, 3, 4).
TEST(BirthRotation, OrientationTargetsGiveTheirDirection) {
    emitter_generator generator;
    generator.origin_t0 = {1, 1, 1};
    generator.origin_t1 = {1, 4, 5};
    std::vector<Quorvale_Light> lights(2);
    lights[1].matrix = translation(0, 0, -10, 2); // (0, 0, -5)
    std::vector<Quorvale_Layer_generic> layers(1);
    layers[0].matrix = translation(5, 5, 5, 1);

    struct Case {
        std::string name;
        std::int32_t type;
        std::int32_t target;
        // When false, empty lists are passed, so a light or layer target has nothing to point from
        // and the call must return false.
        bool with_lists;
        render::vec3 normal;
        bool written;
        render::vec3 direction;
    };
    const std::vector<Case> cases = {
        {"nothing", 1, 0, true, {}, false, {}},
        {"motion", 2, 0, true, {}, true, {0, 3, 4}},
        {"light", 3, 1, true, {}, true, {5, 0, 0}},
        {"light without lights", 3, 0, false, {}, false, {}},
        {"null layer", 4, 0, true, {}, true, {0, -5, -10}},
        {"null without layers", 4, 0, false, {}, false, {}},
        {"emitter", 5, 0, true, {}, true, {5, 2, -3}},
        {"particle motion", 6, 0, true, {}, true, {1, 0, -5}},
        {"normal", 7, 0, true, {0, 0, -3}, true, {0, 0, -1}},
        {"zero normal", 7, 0, true, {0, 0, 0}, false, {}},
        {"unknown", 9, 0, true, {}, false, {}},
    };
    for (const Case& c : cases) {
        generation_context context;
        context.generator = &generator;
        context.orient_type = c.type;
        context.orient_target = c.target;
        context.up = {0, -1, 0};
        particle_info p;
        p.position = {5, 0, -5};
        p.birth_position = {0, -2, -2};
        p.previous_position = {4, 0, 0};
        p.normal = c.normal;
        // The angles and the look rotation start with values that no case expects as a whole, so a
        // true return has to replace them, including the Z angle, which must become 0.
        render::vec3 angles{7, 7, 7};
        quaternion look{0.5f, 0.5f, 0.5f, 0.5f};
        const bool written = orientation_from_target(
            context, p, c.with_lists ? lights : std::vector<Quorvale_Light>{},
            c.with_lists ? layers : std::vector<Quorvale_Layer_generic>{}, angles, look);
        // A mismatch ends the whole test, as the checks after it only make sense for a direction
        // that was written.
        ASSERT_EQ(written, c.written) << c.name;
        if (!written)
            continue;
        const render::vec3 d = c.direction;
        // The angles need only the ratios of the components, so the direction is not normalised.
        // For (0, 3, 4) the X angle is -atan2(3, 4) = -0.6435 and the Y angle is 0; for (5, 0, 0)
        // they are 0 and pi / 2.
        expect_near3(angles, {-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f},
                     1e-5f, c.name);
        // The look rotation turns local +Z onto the direction.
        expect_near3(rotate(look, {0, 0, 1}), normalised(d), 1e-5f, c.name);
    }
}

TEST(BirthRotation, AZeroNormalLeavesTheOrientationAlone) {
    generation_context context;
    context.shape = kShapeRectangle;
    context.orient_type = 7;
    particle_info p;
    // Nothing sets the normal, so there is no direction to take, and with no start angles or spin
    // the particle stays unturned.
    init_particle_rotation(context, p, {}, {});
    EXPECT_TRUE(identity(p.path_orientation));
    EXPECT_EQ(p.rotation, render::vec3{});
}

TEST(BirthRotation, TheTargetsAnglesAndLookRotationReachTheParticle) {
    generation_context context;
    context.shape = kShapeFace;
    context.orient_type = 7;
    context.up = {0, -1, 0};
    context.start_rotation = {0.0f, 0.0f, 0.25f};
    particle_info p;
    p.normal = {2, 0, 0};
    init_particle_rotation(context, p, {}, {});
    // The normal (2, 0, 0) gives a Y angle of atan2(2, 0) = pi / 2, and the start angle 0.25 is
    // added on Z. Only these angles mix the two; the quaternions below keep target and start
    // angles apart.
    expect_near3(p.rotation, {0.0f, kPi / 2.0f, 0.25f}, 1e-5f, "angles");
    const quaternion look = load_quaternion(p.path_orientation);
    expect_near3(rotate(look, {0, 0, 1}), {1, 0, 0}, 1e-5f, "+Z onto the normal");
    // +X onto up x D, normalised: (0, -1, 0) x (1, 0, 0) = (0, 0, 1).
    expect_near3(rotate(look, {1, 0, 0}), {0, 0, 1}, 1e-5f, "+X");
    // The start angles alone make the rotation quaternion.
    expect_same_rotation(load_quaternion(p.orientation), axis_angle({0, 0, 1}, 0.25f), "rotation");
}

TEST(BirthRotation, ParticleMotionIsReadBeforeThePreviousPositionIsReset) {
    generation_context context;
    context.shape = kShapeRectangle;
    context.orient_type = 6;
    particle_info p;
    p.position = {0, 0, 10};
    p.previous_position = {0, 0, 8}; // one step earlier, from the advance
    // The motion is (0, 0, 10) - (0, 0, 8) = (0, 0, 2). With the previous position reset first,
    // the difference would be zero and give no direction.
    init_particle_rotation(context, p, {}, {});
    expect_near3(rotate(load_quaternion(p.path_orientation), {0, 0, 1}), {0, 0, 1}, 1e-5f,
                 "along the motion");
    EXPECT_EQ(p.previous_position, (render::vec3{0, 0, 10}));
}

// ---- Quaternion conversions ----

TEST(BirthQuaternions, RotationMatricesConvertBackInEveryBranch) {
    struct Case {
        std::string name;
        quaternion q;
        int branch; // 0 positive trace, 1 m00 largest, 2 m11 largest, 3 m22 largest
    };
    // The trace of a rotation matrix is 1 + 2 cos(angle), positive below 120 degrees: 60 degrees
    // gives 2, 170 degrees about -0.97. Past that w gets small, 0.087 at 170 degrees and about 0
    // at a half turn, so the conversion must start from the largest diagonal entry, which belongs
    // to the largest axis component.
    const std::vector<Case> cases = {
        {"identity", {}, 0},
        {"60 degrees about (1, 1, 1)", axis_angle({1, 1, 1}, kPi / 3.0f), 0},
        {"quarter turn about Z", axis_angle({0, 0, 1}, kPi / 2.0f), 0},
        {"170 degrees about X", axis_angle({1, 0, 0}, 170.0f * kPi / 180.0f), 1},
        {"170 degrees about Y", axis_angle({0, 1, 0}, 170.0f * kPi / 180.0f), 2},
        {"170 degrees about Z", axis_angle({0, 0, 1}, 170.0f * kPi / 180.0f), 3},
        {"half turn about X", axis_angle({1, 0, 0}, kPi), 1},
        {"160 degrees about (1, 2, 0.5)", axis_angle({1, 2, 0.5f}, 160.0f * kPi / 180.0f), 2},
        {"150 degrees about (0.3, -0.2, 1)", axis_angle({0.3f, -0.2f, 1}, 150.0f * kPi / 180.0f), 3},
    };
    for (const Case& c : cases) {
        // Column j of the matrix is the image of the j-th axis.
        float m[3][3];
        const render::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int j = 0; j < 3; ++j) {
            // The matrix is built with rotate, so the conversion is held to the same handedness
            // and multiplication order as the rest of the quaternion code.
            const render::vec3 col = rotate(c.q, axes[j]);
            m[0][j] = col.x;
            m[1][j] = col.y;
            m[2][j] = col.z;
        }
        const float trace = m[0][0] + m[1][1] + m[2][2];
        // The comparisons are strict, so equal diagonal entries fall through to a later branch.
        const int branch = trace > 0.0f                               ? 0
                           : (m[0][0] > m[1][1] && m[0][0] > m[2][2]) ? 1
                           : m[1][1] > m[2][2]                        ? 2
                                                                      : 3;
        ASSERT_EQ(branch, c.branch) << c.name << ": the case covers its branch";
        const quaternion q = quaternion_from_rotation_matrix(m);
        expect_same_rotation(q, c.q, c.name);
        // The unit length is checked more tightly than the single components above.
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f) << c.name;
    }
}

TEST(BirthQuaternions, LookRotationTurnsZOntoTheDirection) {
    struct Case {
        std::string name;
        render::vec3 d; // the direction looked along; the function gets -d
        render::vec3 up;
    };
    const std::vector<Case> cases = {
        {"forward", {0, 0, 5}, {0, -1, 0}},   {"backward", {0, 0, -1}, {0, -1, 0}},
        {"sideways", {3, 0, 0}, {0, -1, 0}},  {"oblique", {1, 2, 3}, {-1, 0, 0}},
        {"up axis Z", {0, 4, 1}, {0, 0, -1}}, {"unnormalised up", {-2, 1, 0.5f}, {0, -7, 0}},
    };
    for (const Case& c : cases) {
        const quaternion q = quaternion_look_rotation(-c.d, c.up);
        const render::vec3 dn = normalised(c.d);
        expect_near3(rotate(q, {0, 0, 1}), dn, 1e-5f, c.name + ": +Z");
        // Up and the direction need not be perpendicular, so their cross product is normalised
        // again. For the direction (0, 4, 1) with up (0, 0, -1) it is a multiple of (1, 0, 0), so
        // local +X stays in place.
        expect_near3(rotate(q, {1, 0, 0}), normalised(render::cross(normalised(c.up), dn)), 1e-5f,
                     c.name + ": +X");
    }
}

// In each case the cross product of up and the direction is zero, which leaves no axis to build
// the rotation from. The result is compared exactly, so it has to be the identity itself and free
// of NaN.
TEST(BirthQuaternions, LookRotationWithoutAUsableDirectionIsTheIdentity) {
    struct Case {
        std::string name;
        render::vec3 v;
        render::vec3 up;
    };
    const std::vector<Case> cases = {
        {"parallel", {0, 3, 0}, {0, -1, 0}},
        {"zero direction", {0, 0, 0}, {0, -1, 0}},
        {"zero up", {1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quaternion_look_rotation(c.v, c.up), quaternion{}) << c.name;
}

} // namespace
