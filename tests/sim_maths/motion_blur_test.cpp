// Motion-blur samples: render matrices per camera matrix, and the copies of linear motion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulation/SimInfo.h"
#include "simulation/frame/motion_blur.h"
#include "simulation/maths/camera.h"
#include "simulation/maths/quaternion.h"

namespace {

// An unrotated camera: identity axes, with the translation in row 3 as the row-vector layout
// requires.
A_Matrix4 camera_at(double x, double y, double z) {
    A_Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        m.mat[i][i] = 1.0;
    m.mat[3][0] = x;
    m.mat[3][1] = y;
    m.mat[3][2] = z;
    return m;
}

TEST(CreateMotionBlurMatrices, OneMatrixPerCameraFromTheMatchingBuilder) {
    enum builder { perspective, ortho, par };
    // The stretched flag is decided first and overrides the camera type. Without it only type 1
    // selects the orthographic builder, and a type such as 2 falls back to perspective.
    const struct {
        const char* what;
        bool stretched;
        int camera_type;
        builder expected;
    } cases[] = {
        {"square pixels", false, 0, perspective},
        {"orthographic camera", false, 1, ortho},
        {"stretched", true, 0, par},
        {"stretched orthographic", true, 1, par},
        {"other camera type", false, 2, perspective},
    };
    for (const auto& c : cases) {
        SimInfo info;
        SimRenderData& rd = info.render_data;
        rd.out_width = 1280;
        rd.out_height = 720;
        rd.camera_distance = 1500.0f;
        rd.plane_height = 1080.0f;
        rd.stretched = c.stretched ? 1 : 0;
        // The factor differs from 1 only in the stretched rows, where it is passed on to the
        // expected matrix.
        rd.stretch_factor = c.stretched ? 2.0f : 1.0f;
        rd.camera.type = c.camera_type;
        // Neighbouring cameras differ, so using the same one for each sample, or taking them out
        // of order, would show up below.
        rd.camera_matrices = {camera_at(0, 0, -1000), camera_at(10, 0, -1000), camera_at(20, 5, -900)};

        // One entry is already present, so three cameras must give a size of 4 with the first
        // entry untouched.
        std::vector<render::matrix> out{render::matrix::identity()}; // appended to
        CreateMotionBlurMatrices(info, out, rd);
        ASSERT_EQ(out.size(), 4u) << c.what;
        EXPECT_EQ(out[0], render::matrix::identity()) << c.what;
        for (std::size_t i = 0; i < 3; ++i) {
            const A_Matrix4& cam = rd.camera_matrices[i];
            // The expected matrices come from calling the builders directly with the camera
            // distance as zoom, and must match exactly. The orthographic builder ignores zoom, so
            // the 0 passed to it makes no difference.
            const render::matrix want =
                c.expected == par     ? build_matrix_par(1280, 720, cam, 1500.0, 1080.0, rd.stretch_factor)
                : c.expected == ortho ? build_matrix_ortho(1280, 720, cam, 0.0, 1080.0)
                                      : build_matrix(1280, 720, cam, 1500.0, 1080.0);
            EXPECT_EQ(out[i + 1], want) << c.what << " " << i;
        }
        // The samples differ as their cameras do.
        EXPECT_NE(out[1], out[2]) << c.what;
    }
}

// The default render data has no camera matrices; the output must stay empty instead of receiving
// a default matrix.
TEST(CreateMotionBlurMatrices, EmptyCameraListAppendsNothing) {
    SimInfo info;
    std::vector<render::matrix> out;
    CreateMotionBlurMatrices(info, out, info.render_data);
    EXPECT_TRUE(out.empty());
}

// Linear motion.

particle_info disc(float x, float y, float depth, float size, float alpha) {
    // Builds shape kind 0. The fixed colour channels and random state act as markers, by which
    // later checks tell that a copy carries its start particle's fields.
    particle_info p;
    p.shape_kind = 0;
    p.position = {x, y, depth};
    p.size = size;
    p.colour = {alpha, 0.5f, 0.25f, 1.0f};
    p.random_state = 12345;
    return p;
}

SimRenderData with_gain(float gain) {
    SimRenderData rd;
    // The gain is in percent: 100 adds a full 1.0 to the alpha.
    rd.motion_blur_gain = gain;
    return rd;
}

// The disc tests interpolate the given position values directly, so they need no real camera.
const render::matrix kIdentity = render::matrix::identity();

// The two lists pair up by index, so they must have equal lengths, and the sample count must be
// positive. Otherwise the call has to leave the list as it was, with no copies, no alpha divided
// and nothing discarded.
TEST(LinearMotion, NothingHappensWithoutMatchingLists) {
    const std::vector<particle_info> start = {disc(0, 0, 10, 2, 0.5f), disc(5, 5, 10, 2, 0.5f)};
    const struct {
        const char* what;
        std::vector<particle_info> particles;
        std::vector<particle_info> end;
        int n;
    } cases[] = {
        {"end list shorter", start, {disc(1, 1, 10, 2, 0.5f)}, 4},
        {"end list longer", start, {start[0], start[1], start[0]}, 4},
        {"both empty", {}, {}, 4},
        {"no samples", start, start, 0},
        {"negative samples", start, start, -3},
    };
    for (const auto& c : cases) {
        // The call changes its list in place, so each case works on its own copy and keeps the
        // original for comparison.
        std::vector<particle_info> particles = c.particles;
        add_linear_motion_particles(particles, c.end, c.n, kIdentity, with_gain(50));
        ASSERT_EQ(particles.size(), c.particles.size()) << c.what;
        for (std::size_t i = 0; i < particles.size(); ++i) {
            EXPECT_EQ(particles[i].colour.alpha, c.particles[i].colour.alpha) << c.what;
            EXPECT_EQ(particles[i].discard, 0) << c.what;
        }
    }
}

TEST(LinearMotion, CopiesStepFromStartToEndState) {
    // The shared alpha is alpha / n + gain / 100, clamped to 0 .. 1. "gain adds" gives 0.6 / 4 +
    // 0.2 = 0.35; "gain 100 is opaque" would give about 1.07 and stops at 1; "negative gain stops
    // at 0" would give 0.4 - 1 = -0.6 and stops at 0.
    const struct {
        const char* what;
        int n;
        float gain;
        float alpha;
        float copy_alpha; // every copy and the particle itself
    } cases[] = {
        {"one copy", 1, 0, 0.6f, 0.6f},
        {"four copies", 4, 0, 0.6f, 0.15f},
        {"gain adds", 4, 20, 0.6f, 0.35f},
        {"gain 100 is opaque", 3, 100, 0.2f, 1.0f},
        {"negative gain stops at 0", 2, -100, 0.8f, 0.0f},
    };
    for (const auto& c : cases) {
        std::vector<particle_info> particles = {disc(0, 0, 100, 2, c.alpha), disc(50, 50, 200, 4, c.alpha)};
        // The end alpha of 0.1 is deliberately different: the expected values use only the start's
        // alpha.
        const std::vector<particle_info> end = {disc(40, -20, 120, 6, 0.1f), disc(50, 90, 200, 4, 0.1f)};
        add_linear_motion_particles(particles, end, c.n, kIdentity, with_gain(c.gain));
        // Both originals stay in the list and each one gains n copies.
        ASSERT_EQ(particles.size(), 2u + 2u * c.n) << c.what;
        // The particles stay at their start state.
        EXPECT_EQ(particles[0].position, (render::vec3{0, 0, 100})) << c.what;
        EXPECT_EQ(particles[1].position, (render::vec3{50, 50, 200})) << c.what;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(particles[i].colour.alpha, c.copy_alpha, 1e-6f) << c.what;
            EXPECT_EQ(particles[i].discard, 0) << c.what;
        }
        // Copies follow, particle by particle, at d = j / n.
        for (std::size_t i = 0; i < 2; ++i) {
            // The start states are built again here because the call has already replaced the
            // alpha of the originals; the alpha of 0 is not read.
            const particle_info s = i == 0 ? disc(0, 0, 100, 2, 0) : disc(50, 50, 200, 4, 0);
            for (int j = 1; j <= c.n; ++j) {
                // The originals come first, then one block of n copies per particle. With n = 4,
                // the first copy of particle 1 is at 2 + 1 * 4 + 0 = 6.
                const particle_info& copy = particles[2 + i * c.n + (j - 1)];
                // The steps run from 1 / n to 1 and leave out 0, since the original already stands
                // at the start. With n = 4, particle 0 has copies at x = 10, 20, 30 and 40.
                const float d = static_cast<float>(j) / c.n;
                const std::string what =
                    std::string(c.what) + " particle " + std::to_string(i) + " copy " + std::to_string(j);
                EXPECT_NEAR(copy.position.x, s.position.x + (end[i].position.x - s.position.x) * d, 1e-4f)
                    << what;
                EXPECT_NEAR(copy.position.y, s.position.y + (end[i].position.y - s.position.y) * d, 1e-4f)
                    << what;
                EXPECT_NEAR(copy.position.z, s.position.z + (end[i].position.z - s.position.z) * d, 1e-4f)
                    << what;
                EXPECT_NEAR(copy.size, s.size + (end[i].size - s.size) * d, 1e-5f) << what;
                EXPECT_NEAR(copy.colour.alpha, c.copy_alpha, 1e-6f) << what;
                // Everything else is the start's.
                EXPECT_EQ(copy.colour.red, 0.5f) << what;
                EXPECT_EQ(copy.random_state, 12345u) << what;
            }
            // The last copy sits at the end state.
            const particle_info& last = particles[2 + i * c.n + (c.n - 1)];
            // At d = 1 the end state must be met exactly, so there is no tolerance here.
            EXPECT_EQ(last.position, end[i].position) << c.what;
            EXPECT_EQ(last.size, end[i].size) << c.what;
        }
    }
}

// A pair is dropped when the start is discarded or when either end is clipped. A discard flag on
// the end state alone does not count, so that particle still gets its trail.
TEST(LinearMotion, DroppedParticlesAreDiscardedWithTheirTrail) {
    const struct {
        const char* what;
        std::uint8_t start_discard, start_clipped, end_clipped, end_discard;
        bool dropped;
    } cases[] = {
        {"drawn", 0, 0, 0, 0, false},
        {"discarded at the start", 1, 0, 0, 0, true},
        {"clipped at the start", 0, 1, 0, 0, true},
        {"clipped only at the end", 0, 0, 1, 0, true},
        {"discarded only at the end", 0, 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        particle_info first = disc(0, 0, 10, 2, 0.8f);
        first.discard = c.start_discard;
        first.clipped = c.start_clipped;
        particle_info first_end = disc(10, 0, 10, 2, 0.8f);
        first_end.clipped = c.end_clipped;
        first_end.discard = c.end_discard;
        // The second particle is plain in every case, so it shows that dropping its neighbour does
        // not disturb its own trail.
        std::vector<particle_info> particles = {first, disc(100, 0, 10, 2, 0.8f)};
        const std::vector<particle_info> end = {first_end, disc(110, 0, 10, 2, 0.8f)};
        add_linear_motion_particles(particles, end, 2, kIdentity, with_gain(0));

        EXPECT_EQ(particles[0].discard, c.dropped ? 1 : 0) << c.what;
        // A dropped particle is skipped before its alpha is shared out, so it keeps 0.8; a drawn
        // one gets 0.8 / 2 = 0.4.
        EXPECT_NEAR(particles[0].colour.alpha, c.dropped ? 0.8f : 0.4f, 1e-6f) << c.what;
        // Only the other particle's trail when the first is dropped.
        ASSERT_EQ(particles.size(), c.dropped ? 4u : 6u) << c.what;
        // The last entry is the second particle's final copy in either case. With the first one
        // dropped the list holds 2 + 2 = 4 entries, otherwise 2 + 4 = 6.
        EXPECT_EQ(particles.back().position.x, 110.0f) << c.what;
        EXPECT_EQ(particles[1].discard, 0) << c.what;
    }
}

TEST(LinearMotion, DiscCopiesInterpolateOnlyPositionAndSize) {
    // Each extra field gets a start value that differs from the end's, so a copy that took or
    // blended the end's value would be caught.
    particle_info s = disc(0, 0, 100, 2, 1.0f);
    s.world_position = {1, 2, 3};
    s.rotation = {0.1f, 0.2f, 0.3f};
    s.base_size = 7;
    s.aspect = 0.5f;
    s.corners[1] = {4, 5, 6};
    s.mirror = 1;
    particle_info e = disc(10, 10, 110, 4, 1.0f);
    e.world_position = {9, 9, 9};
    e.rotation = {1, 1, 1};
    e.base_size = 70;
    e.corners[1] = {40, 50, 60};
    e.mirror = 0;
    // Gives the end a path orientation other than the identity; the copies must keep the start's
    // default one.
    e.path_orientation[0] = 0.0f;
    e.path_orientation[1] = 1.0f;

    std::vector<particle_info> particles = {s};
    add_linear_motion_particles(particles, {e}, 2, kIdentity, with_gain(0));
    ASSERT_EQ(particles.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        const particle_info& copy = particles[i];
        // For a disc these fields, including the corners and the winding in mirror, are carried
        // over from the start as they are.
        EXPECT_EQ(copy.world_position, s.world_position) << i;
        EXPECT_EQ(copy.rotation, s.rotation) << i;
        EXPECT_EQ(copy.base_size, 7.0f) << i;
        EXPECT_EQ(copy.corners[1], s.corners[1]) << i;
        EXPECT_EQ(copy.mirror, 1) << i;
        EXPECT_EQ(load_quaternion(copy.path_orientation), quaternion{}) << i;
    }
    // The first of two copies is halfway: x goes from 0 to 10, depth from 100 to 110 and size from
    // 2 to 4, which gives 5, 105 and 3.
    EXPECT_EQ(particles[1].position, (render::vec3{5, 5, 105}));
    EXPECT_EQ(particles[1].size, 3.0f);
}

// A quad of world width w (base size) and aspect 0.5 at the world position, facing the camera.
particle_info quad(render::vec3 world, float w, render::vec3 angles) {
    // Shape kind 1 has its corners rebuilt for each copy from the world position, base size,
    // aspect and rotation, so those fields matter here, unlike for a disc.
    particle_info p;
    p.shape_kind = 1;
    p.world_position = world;
    p.position = world;
    p.base_size = w;
    p.size = w;
    p.aspect = 0.5f;
    p.rotation = angles;
    p.colour.alpha = 1.0f;
    return p;
}

void expect_near(const render::vec3& got, const render::vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(LinearMotion, QuadCopiesRebuildTheirCorners) {
    // Camera at the origin, 200 × 100 pixels, zoom = plane height = 100: at depth 100 one world unit
    // is one pixel, the origin at (100, 50).
    A_Matrix4 identity{};
    for (int i = 0; i < 4; ++i)
        identity.mat[i][i] = 1.0;
    const render::matrix camera = build_matrix(200, 100, identity, 100, 100);

    const particle_info s = quad({0, 0, 100}, 20, {0, 0, 0});
    // The end is moved, twice as wide and turned a quarter about Z, so that translation, scale and
    // rotation all have to be interpolated together.
    particle_info e = quad({10, 0, 100}, 40, {0, 0, 1.5707964f});
    e.aspect = 3.0f; // not read: the aspect stays the start's

    std::vector<particle_info> particles = {s};
    add_linear_motion_particles(particles, {e}, 2, camera, with_gain(0));
    ASSERT_EQ(particles.size(), 3u);

    // Halfway: width 30, height 15, turned 45 degrees about Z, centred at world (5, 0, 100).
    const particle_info& half = particles[1];
    // World position and base size are interpolated for a quad, whereas a disc keeps its start
    // values for both.
    EXPECT_EQ(half.world_position, (render::vec3{5, 0, 100}));
    EXPECT_EQ(half.base_size, 30.0f);
    EXPECT_EQ(half.aspect, 0.5f);
    EXPECT_NEAR(half.rotation.z, 0.7853982f, 1e-6f);
    const float c = std::cos(0.7853982f), sn = std::sin(0.7853982f);
    // Half extents of the halfway quad: 30 / 2 = 15 across, and 30 * 0.5 / 2 = 7.5 down, using the
    // start's aspect.
    const render::vec3 offsets[4] = {{-15, -7.5f, 0}, {15, -7.5f, 0}, {15, 7.5f, 0}, {-15, 7.5f, 0}};
    for (int k = 0; k < 4; ++k) {
        const render::vec3 o = offsets[k];
        // The offset is turned about Z and then moved to the projected centre, world x = 5 landing
        // on pixel 105. The turn keeps the depth at 100, so one unit is still one pixel.
        expect_near(half.corners[k], {105 + c * o.x - sn * o.y, 50 + sn * o.x + c * o.y, 100},
                    "half corner " + std::to_string(k));
    }

    // At the end: width 40, height 20, turned a quarter, centred at (10, 0, 100).
    const particle_info& last = particles[2];
    // Corner 0 has the offset (-20, -10); a quarter turn takes it to (10, -20), and from the
    // centre (110, 50) that is (120, 30).
    const render::vec3 end_corners[4] = {{120, 30, 100}, {120, 70, 100}, {100, 70, 100}, {100, 30, 100}};
    for (int k = 0; k < 4; ++k)
        expect_near(last.corners[k], end_corners[k], "end corner " + std::to_string(k));
    EXPECT_EQ(last.mirror, 0);
}

TEST(LinearMotion, QuadCopiesTurnAfterTheStartOrientationAndTheSpin) {
    A_Matrix4 identity{};
    for (int i = 0; i < 4; ++i)
        identity.mat[i][i] = 1.0;
    const render::matrix camera = build_matrix(200, 100, identity, 100, 100);
    const float quarter = 1.5707964f;

    // Start orientation a quarter turn about X, the end half a turn about Y further: the turn applies
    // after the start orientation. Corner 0's offset (-10, -5, 0) becomes (-10, 0, -5), then (10, 0, 5).
    particle_info s = quad({0, 0, 100}, 20, {0, 0, 0});
    store_quaternion(quaternion_from_euler(quarter, 0, 0), s.path_orientation);
    std::vector<particle_info> particles = {s};
    // With a single copy d is 1, so the copy has made the full turn and can be checked without
    // interpolated angles.
    add_linear_motion_particles(particles, {quad({0, 0, 100}, 20, {0, 3.1415927f, 0})}, 1, camera,
                                with_gain(0));
    ASSERT_EQ(particles.size(), 2u);
    const quaternion q = load_quaternion(particles[1].path_orientation);
    // The quarter turn about X leaves the x axis alone and the half turn about Y then flips it.
    // The y axis goes to +z first, then to -z.
    expect_near(rotate(q, {1, 0, 0}), {-1, 0, 0}, "x axis");
    expect_near(rotate(q, {0, 1, 0}), {0, 0, -1}, "y axis");
    // The turned offset (10, 0, 5) puts the corner at depth 105, where zoom 100 gives 100 * 10 /
    // 105, about 9.52 pixels right of the centre.
    expect_near(particles[1].corners[0], {100 + 1000.0f / 105.0f, 50, 105}, "corner 0");
    expect_near(particles[1].corners[1], {100 - 1000.0f / 105.0f, 50, 105}, "corner 1");
    // The original keeps its own orientation; only the copy takes on the combined turn.
    EXPECT_EQ(load_quaternion(particles[0].path_orientation), load_quaternion(s.path_orientation));

    // The spin turns a corner before the orientation: a quarter spin about X, then a quarter turn
    // about Y, takes (-10, -5, 0) to (-10, 0, -5), then to (-5, 0, 10).
    particle_info spun = quad({0, 0, 100}, 20, {0, 0, 0});
    store_quaternion(quaternion_from_euler(quarter, 0, 0), spun.orientation);
    particles = {spun};
    add_linear_motion_particles(particles, {quad({0, 0, 100}, 20, {0, quarter, 0})}, 1, camera, with_gain(0));
    ASSERT_EQ(particles.size(), 2u);
    // The offset (-5, 0, 10) lies at depth 110, so x is 100 - 100 * 5 / 110, about 95.45. In the
    // opposite order the offset would end as (0, -10, -5), at depth 95 and with x = 100.
    expect_near(particles[1].corners[0], {100 - 500.0f / 110.0f, 50, 110}, "spun corner 0");
    // The spin itself is carried over unchanged, because the turn goes into the other orientation.
    EXPECT_EQ(load_quaternion(particles[1].orientation), load_quaternion(spun.orientation));
}

TEST(LinearMotion, QuadWindingFollowsTheCopy) {
    A_Matrix4 identity{};
    for (int i = 0; i < 4; ++i)
        identity.mat[i][i] = 1.0;
    const render::matrix camera = build_matrix(200, 100, identity, 100, 100);
    // A turn within the image plane keeps the order of the corners, so the winding stays 0. Half a
    // turn about X or Y shows the back and reverses that order, which gives 1.
    const struct {
        const char* what;
        render::vec3 end_angles;
        std::uint8_t winding;
    } cases[] = {
        {"facing", {0, 0, 0}, 0},
        {"turned in the image plane", {0, 0, 1.0f}, 0},
        {"turned to its back about Y", {0, 3.1415927f, 0}, 1},
        {"turned to its back about X", {3.1415927f, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        particle_info s = quad({0, 0, 100}, 20, {0, 0, 0});
        s.mirror = 1; // recomputed, not copied
        std::vector<particle_info> particles = {s};
        add_linear_motion_particles(particles, {quad({0, 0, 100}, 20, c.end_angles)}, 1, camera,
                                    with_gain(0));
        ASSERT_EQ(particles.size(), 2u);
        EXPECT_EQ(particles[1].mirror, c.winding) << c.what;
        // The original keeps the value it was given, even where its copy works out a different
        // one.
        EXPECT_EQ(particles[0].mirror, 1) << c.what;
    }
}

} // namespace
