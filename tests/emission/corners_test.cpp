// Screen corners of quads and model faces: oriented and screen-aligned quads with their anchors and
// aspect, stored world corners, model faces, the winding byte, and a whole run of a Rectangle
// particle node.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/quad_corners.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/emission/birth_test_draws.h"
#include "tests/emission/plain_bundle.h"
#include "tests/support/sim_params.h"

namespace {

// Relative to the expected value (at least 1): a few float steps of the largest term.
float tolerance(float expected) {
    // A depth of 1030 may be off by about 0.02, while an expected value between -1 and 1, zero
    // included, gets the fixed 2e-5.
    return 2e-5f * std::max(1.0f, std::fabs(expected));
}
// Cosine and sine of 45 degrees, about 0.7071. A quaternion holds half the turn's angle, so this
// is the component of a quarter turn.
const float kHalf = std::sqrt(0.5f);

// Screen x = world x, y = world y, depth = z + 1000, w = 1.
render::matrix flat_camera() {
    // Indices are [row][column], with points as column vectors: the last column of row 2 adds 1000
    // to the depth. Row 3 stays 0, 0, 0, 1, so the division by w changes nothing.
    render::matrix m = render::matrix::identity();
    m.m[2][3] = 1000.0f;
    return m;
}

// Screen x = x / w, y = y / w with w = z / 2; depth = z.
render::matrix half_depth_camera() {
    // Row 3 yields w. Clearing its last element drops the identity's constant 1; left in, a depth
    // of 10 would divide by 6 instead of 5.
    render::matrix m = render::matrix::identity();
    m.m[3][2] = 0.5f;
    m.m[3][3] = 0.0f;
    return m;
}

// Screen x = x / z, y = y / z; depth = z.
render::matrix depth_camera() {
    render::matrix m = render::matrix::identity();
    m.m[3][2] = 1.0f;
    m.m[3][3] = 0.0f;
    return m;
}

struct quat {
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};
const quat kIdentity{};
// The quarter turns are cos 45 and sin 45 times the axis. A positive turn about z takes +x to +y,
// so (-2, -3) becomes (3, -2).
const quat kQuarterZ{kHalf, 0.0f, 0.0f, kHalf};
const quat kQuarterX{kHalf, kHalf, 0.0f, 0.0f};
const quat kQuarterY{kHalf, 0.0f, kHalf, 0.0f};
const quat kHalfY{0.0f, 0.0f, 1.0f, 0.0f};
const quat kHalfZ{0.0f, 0.0f, 0.0f, 1.0f};

void set(float (&out)[4], const quat& q) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}

using corner_list = std::vector<render::vec3>;

// Compares corner by corner in order, so a right shape with a wrong starting corner or winding
// also fails.
void expect_corners(const particle_info& p, const corner_list& expected) {
    // A fatal assertion leaves only this helper, not the calling test; it keeps the loop from
    // reading past a short list.
    ASSERT_EQ(expected.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.corners[i].x, expected[i].x, tolerance(expected[i].x)) << "corner " << i;
        EXPECT_NEAR(p.corners[i].y, expected[i].y, tolerance(expected[i].y)) << "corner " << i;
        EXPECT_NEAR(p.corners[i].z, expected[i].z, tolerance(expected[i].z)) << "corner " << i;
    }
}

// Anchors are fractions of the quad's width and height, 0.5 being the middle. size and size_y
// supply the height-to-width ratio; the drawn width comes from the particle's own size.
generation_context quad_context(double size, double size_y, float anchor_x, float anchor_y) {
    generation_context c;
    c.size = size;
    c.size_y = size_y;
    c.anchor_x = anchor_x;
    c.anchor_y = anchor_y;
    c.shape_kind = 3;
    return c;
}

// The half extents are 2 and 3, so around (10, 20) the quad spans x 8 to 12 and y 17 to 23. Anchor
// Y 0 adds 3 to y before the turn; a quarter turn makes that shift (-3, 0), and x 13 and 7 become
// 10 and 4.
TEST(QuadCorners, OrientedQuadsTurnAboutTheirPivot) {
    // Position (10, 20, 30), size 4, Size Y 6: width 4 and height 1.5 x 4 = 6 in world units.
    const struct {
        const char* name;
        float anchor_x, anchor_y;
        // spin is stored in the particle's orientation and orientation in its path_orientation.
        // They are applied in that order, so swapping them fails the case that uses both.
        quat spin, orientation;
        render::matrix camera;
        corner_list corners;
        // Winding on screen: 0 while the corners run counter-clockwise with y up, 1 once the half
        // turn about y reverses them.
        int mirror;
        // clang-format off
    } cases[] = {
        {"no turn: the axis-aligned rectangle", 0.5f, 0.5f, kIdentity, kIdentity, flat_camera(),
         {{8, 17, 1030}, {12, 17, 1030}, {12, 23, 1030}, {8, 23, 1030}}, 0},
        {"anchor Y 0 moves it up half its height", 0.5f, 0.0f, kIdentity, kIdentity, flat_camera(),
         {{8, 20, 1030}, {12, 20, 1030}, {12, 26, 1030}, {8, 26, 1030}}, 0},
        {"anchor Y 100 % moves it down half its height", 0.5f, 1.0f, kIdentity, kIdentity, flat_camera(),
         {{8, 14, 1030}, {12, 14, 1030}, {12, 20, 1030}, {8, 20, 1030}}, 0},
        {"anchor X 0 moves it right half its width", 0.0f, 0.5f, kIdentity, kIdentity, flat_camera(),
         {{10, 17, 1030}, {14, 17, 1030}, {14, 23, 1030}, {10, 23, 1030}}, 0},
        {"spin a quarter about z", 0.5f, 0.5f, kQuarterZ, kIdentity, flat_camera(),
         {{13, 18, 1030}, {13, 22, 1030}, {7, 22, 1030}, {7, 18, 1030}}, 0},
        {"orientation a quarter about z", 0.5f, 0.5f, kIdentity, kQuarterZ, flat_camera(),
         {{13, 18, 1030}, {13, 22, 1030}, {7, 22, 1030}, {7, 18, 1030}}, 0},
        {"the anchor shift turns with the quad", 0.5f, 0.0f, kQuarterZ, kIdentity, flat_camera(),
         {{10, 18, 1030}, {10, 22, 1030}, {4, 22, 1030}, {4, 18, 1030}}, 0},
        // The spin turns first, then the orientation: (-2, -3, 0) -> (3, -2, 0) -> (3, 0, -2).
        {"spin before orientation", 0.5f, 0.5f, kQuarterZ, kQuarterX, flat_camera(),
         {{13, 20, 1028}, {13, 20, 1032}, {7, 20, 1032}, {7, 20, 1028}}, 0},
        {"seen from its back", 0.5f, 0.5f, kIdentity, kHalfY, flat_camera(),
         {{12, 17, 1030}, {8, 17, 1030}, {8, 23, 1030}, {12, 23, 1030}}, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generation_context context = quad_context(4.0, 6.0, c.anchor_x, c.anchor_y);
        particle_info p;
        p.shape_kind = 3;
        p.position = p.world_position = {10, 20, 30};
        p.size = 4.0f;
        set(p.orientation, c.spin);
        set(p.path_orientation, c.orientation);
        // Fills the particle's corners, aspect and mirror; the camera's result goes into the
        // corners, which the position check below confirms.
        oriented_quad_corners(context, c.camera, p);
        EXPECT_FLOAT_EQ(p.aspect, 1.5f);
        expect_corners(p, c.corners);
        EXPECT_EQ(p.mirror, c.mirror);
        EXPECT_FLOAT_EQ(p.position.x, 10.0f) << "the position is left to the stepping";
    }
}

// Corner (-2, -2, 0) turns to (0, -2, 2) and lands at depth 12, so its y is -2 / 12; its neighbour
// (2, -2, 0) lands at depth 8 and gets -2 / 8. Dividing by the centre's depth of 10 would give
// -0.2 for both.
TEST(QuadCorners, OrientedCornersAreDividedByTheirOwnDepth) {
    // Size 4 at (0, 0, 10), turned a quarter about y: (x, y, z) -> (z, y, -x), corners at depths 12 and 8.
    generation_context context = quad_context(4.0, 4.0, 0.5f, 0.5f);
    particle_info p;
    p.position = p.world_position = {0, 0, 10};
    p.size = 4.0f;
    set(p.orientation, kQuarterY);
    oriented_quad_corners(context, depth_camera(), p);
    expect_corners(p, {{0, -2.0f / 12, 12}, {0, -2.0f / 8, 8}, {0, 2.0f / 8, 8}, {0, 2.0f / 12, 12}});
}

// Applied to this quad, anchors of 0 would shift the corners by (2, 4) before the turn. None of
// that shows: (1, 0, 0) turns to (0, 1, 0) and is added to (10, 20, 30), giving (10, 21) at depth
// 1030.
TEST(QuadCorners, OwnCornersAreOffsetsFromThePosition) {
    // Offsets turned a quarter about z around the position; the anchors do not move them.
    generation_context context = quad_context(4.0, 8.0, 0.0f, 0.0f);
    particle_info p;
    // Tells the routine that the particle already holds its corners, which it then turns and
    // projects instead of building a rectangle from the sizes.
    p.face = 1;
    p.position = {10, 20, 30};
    p.world_position = {-50, -50, -50}; // not the pivot of own corners
    p.size = 4.0f;
    p.corners[0] = {1, 0, 0};
    p.corners[1] = {0, 1, 0};
    p.corners[2] = {0, 0, 1};
    p.corners[3] = {-1, -1, 0};
    set(p.orientation, kQuarterZ);
    oriented_quad_corners(context, flat_camera(), p);
    expect_corners(p, {{10, 21, 1030}, {9, 20, 1030}, {10, 20, 1031}, {11, 19, 1030}});
    EXPECT_FLOAT_EQ(p.aspect, 2.0f);
    EXPECT_EQ(p.mirror, 0);
}

// The unturned corner (-2, -1) from the centre gives (0.8 - 2, 1.2 - 1) = (-1.2, 0.2). Turned a
// quarter it is (1, -2), giving (1.8, -0.8). With anchor Y 0 the shift (0, 2.5) turns too, to
// (-2.5, 0), so x becomes -0.7.
TEST(QuadCorners, FlatQuadsFollowTheScreen) {
    // Position (4, 6, 10) through a camera with w = z / 2 = 5: centre (0.8, 1.2), depth 10. Output
    // height 200 over plane height 100: k = 2 / 5. Size 10, Size Y 5: half extents 2 and 1 on screen;
    // the anchor shifts are in world units (half the height is 2.5, half the width 5).
    const float quarter = 3.1415927f / 2.0f;
    const struct {
        const char* name;
        float anchor_x, anchor_y, angle;
        corner_list corners;
        // clang-format off
    } cases[] = {
        {"anchor at the centre", 0.5f, 0.5f, 0.0f,
         {{-1.2f, 0.2f, 10}, {2.8f, 0.2f, 10}, {2.8f, 2.2f, 10}, {-1.2f, 2.2f, 10}}},
        {"anchor Y 0", 0.5f, 0.0f, 0.0f,
         {{-1.2f, 2.7f, 10}, {2.8f, 2.7f, 10}, {2.8f, 4.7f, 10}, {-1.2f, 4.7f, 10}}},
        {"anchor Y 100 %", 0.5f, 1.0f, 0.0f,
         {{-1.2f, -2.3f, 10}, {2.8f, -2.3f, 10}, {2.8f, -0.3f, 10}, {-1.2f, -0.3f, 10}}},
        {"anchor X 0", 0.0f, 0.5f, 0.0f,
         {{3.8f, 0.2f, 10}, {7.8f, 0.2f, 10}, {7.8f, 2.2f, 10}, {3.8f, 2.2f, 10}}},
        {"turned a quarter", 0.5f, 0.5f, quarter,
         {{1.8f, -0.8f, 10}, {1.8f, 3.2f, 10}, {-0.2f, 3.2f, 10}, {-0.2f, -0.8f, 10}}},
        {"turned a quarter with anchor Y 0", 0.5f, 0.0f, quarter,
         {{-0.7f, -0.8f, 10}, {-0.7f, 3.2f, 10}, {-2.7f, 3.2f, 10}, {-2.7f, -0.8f, 10}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimRenderData render;
        render.out_height = 200;
        render.plane_height = 100.0f;
        generation_context context = quad_context(10.0, 5.0, c.anchor_x, c.anchor_y);
        context.render = &render;
        particle_info p;
        p.position = p.world_position = {4, 6, 10};
        p.size = 10.0f;
        p.rotation.z = c.angle;
        set(p.orientation, kQuarterX); // the quaternions play no part
        // Preset to 1 so that the check for 0 proves a write: a screen-aligned quad has no back to
        // show.
        p.mirror = 1;
        flat_quad_corners(context, half_depth_camera(), p);
        EXPECT_FLOAT_EQ(p.aspect, 0.5f);
        expect_corners(p, c.corners);
        EXPECT_EQ(p.mirror, 0);
    }
}

// The aspect is height over width. It comes from a texture for kinds 1 and 2 with the switch on
// and a layer that has a size; otherwise it is size_y / size, and 1 when size is 0.
TEST(QuadCorners, AspectFromTheSizesOrTheTexture) {
    const struct {
        const char* name;
        std::int32_t shape_kind;
        bool texture_ratio;
        std::vector<std::int32_t> layer_set;
        std::int32_t texture_layer;
        double size, size_y;
        float aspect;
        // clang-format off
    } cases[] = {
        {"Size Y over Size", 3, false, {}, 0, 8.0, 2.0, 0.25f},
        {"a flat quad ignores the texture ratio", 3, true, {}, 1, 8.0, 2.0, 0.25f},
        {"the texture layer's height over width", 1, true, {}, 1, 8.0, 2.0, 0.5f},
        {"the dark-side kind too", 2, true, {}, 1, 8.0, 2.0, 0.5f},
        {"without the ratio switch", 1, false, {}, 1, 8.0, 2.0, 0.25f},
        {"the first layer of a layer set", 1, true, {1, 0}, 0, 8.0, 2.0, 3.0f},
        {"an unknown layer falls back to the sizes", 1, true, {}, 7, 8.0, 2.0, 0.25f},
        {"an empty layer falls back to the sizes", 1, true, {}, 2, 8.0, 2.0, 0.25f},
        {"Size 0 gives a square, not an infinite height", 3, false, {}, 0, 0.0, 2.0, 1.0f},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimRenderData render;
        render.layer_texture_caches.resize(3);
        render.layer_texture_caches[0].width = 10; // 3 : 1, not the particle's layer
        render.layer_texture_caches[0].height = 30;
        render.layer_texture_caches[1].width = 200; // the particle's layer: 1 : 2
        render.layer_texture_caches[1].height = 100;
        render.particle_texture_caches.resize(2);
        render.particle_texture_caches[0].width = 50;
        render.particle_texture_caches[0].height = 50;
        render.particle_texture_caches[1].width = 100; // first of the set: 3 : 1
        render.particle_texture_caches[1].height = 300;
        SimParticleData node;
        node.textureLayerSet.assign(c.layer_set.begin(), c.layer_set.end());
        generation_context context = quad_context(c.size, c.size_y, 0.5f, 0.5f);
        context.render = &render;
        context.particle = &node;
        context.texture_ratio = c.texture_ratio ? 1 : 0;
        context.texture_layer = c.texture_layer;
        particle_info p;
        p.shape_kind = c.shape_kind;
        p.position = p.world_position = {0, 0, 0};
        // Differs from the context's size, so the height check, aspect x 4, shows that the context
        // sizes give only the ratio.
        p.size = 4.0f;
        oriented_quad_corners(context, flat_camera(), p);
        EXPECT_FLOAT_EQ(p.aspect, c.aspect);
        // Corners 1 and 2 are the ends of the right-hand edge, and with w = 1 and no turn their y
        // distance is the world height.
        EXPECT_NEAR(p.corners[2].y - p.corners[1].y, c.aspect * 4.0f, tolerance(c.aspect * 4.0f)) << "height";
        // The copy drops the aspect just computed, so the flat routine has to arrive at the same
        // number by itself.
        particle_info q = p;
        q.aspect = 0.0f;
        flat_quad_corners(context, flat_camera(), q);
        EXPECT_FLOAT_EQ(q.aspect, c.aspect);
    }
}

TEST(QuadCorners, StoredWorldCornersAreProjectedInPlace) {
    // w = z / 2: (0, 0, 10) -> (0, 0), (2, 0, 10) -> (0.4, 0), (2, 2, 20) -> (0.2, 0.2), (0, 2, 20) -> (0,
    // 0.2).
    const struct {
        const char* name;
        corner_list world, screen;
        int mirror;
        // clang-format off
    } cases[] = {
        {"counter-clockwise", {{0, 0, 10}, {2, 0, 10}, {2, 2, 20}, {0, 2, 20}},
         {{0, 0, 10}, {0.4f, 0, 10}, {0.2f, 0.2f, 20}, {0, 0.2f, 20}}, 0},
        {"clockwise", {{2, 0, 10}, {0, 0, 10}, {0, 2, 20}, {2, 2, 20}},
         {{0.4f, 0, 10}, {0, 0, 10}, {0, 0.2f, 20}, {0.2f, 0.2f, 20}}, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        particle_info p;
        p.face = 1;
        // Starts at the opposite of the expected value, so both outcomes need a write.
        p.mirror = c.mirror ? 0 : 1;
        for (int i = 0; i < 4; ++i)
            p.corners[i] = c.world[static_cast<std::size_t>(i)];
        // The corners are input and output at once: world points before the call, screen points
        // after it. A second call would project them again.
        project_stored_corners(half_depth_camera(), p);
        expect_corners(p, c.screen);
        EXPECT_EQ(p.mirror, c.mirror);
    }
}

// Unit square corners 1-4 and a fifth vertex; faces: a triangle, a quad, a pentagon and a quad that
// names a vertex the model does not have.
struct face_rig {
    // context points at this member, so a rig must stay where it was built; a copy's context would
    // still refer to the first rig's generator.
    emitter_generator generator;
    generation_context context;

    face_rig() {
        particles::simple_scene& scene = generator.scene;
        // Faces count vertices from 1, so the triangle 1, 2, 3 is (0, 0), (1, 0), (1, 1). The
        // number 9 exceeds the five present.
        scene.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}};
        scene.vertex_count = 5;
        for (const std::vector<std::int32_t>& v :
             std::vector<std::vector<std::int32_t>>{{1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 3, 9}}) {
            particles::simple_scene::face f;
            f.vertices = v;
            scene.add_face(f);
        }
        // The first component alone scales the model evenly, in percent; the two 7s would distort
        // the corners if they were used.
        generator.size = {200, 7, 7}; // Size X 200: the model doubled
        generator.origin_t1 = {10, 20, 30};
        context.generator = &generator;
    }
};

// The corners and mirror start at values that no successful case expects, so both a write and a
// missing write show: -7 lies outside the expected corners, and success clears mirror to 0.
particle_info sentinel_particle() {
    particle_info p;
    for (int i = 0; i < 4; ++i)
        p.corners[i] = {-7, -7, -7};
    p.mirror = 1;
    p.random_state = 12345;
    return p;
}

// Vertex (1, 1, 0) doubles to (2, 2, 0) and moves to (13, 23, 31), depth 1031. The half turn about
// (11, 21) takes it to (9, 19).
TEST(FaceCorners, TheParticlesFaceMovedWithTheParticle) {
    // Face centres present: the face is the particle's face index and the corners follow the particle's
    // displacement since birth, (1, 1, 1). Corner = 2 x vertex + (10, 20, 30) + (1, 1, 1).
    const struct {
        const char* name;
        std::int32_t face;
        quat spin;
        bool made;
        corner_list corners;
        int triangle;
        // clang-format off
    } cases[] = {
        {"a triangle repeats its third corner", 0, kIdentity, true,
         {{11, 21, 1031}, {13, 21, 1031}, {13, 23, 1031}, {13, 23, 1031}}, 1},
        {"a quad", 1, kIdentity, true, {{11, 21, 1031}, {13, 21, 1031}, {13, 23, 1031}, {11, 23, 1031}}, 0},
        {"turned half about z around the world position", 1, kHalfZ, true,
         {{11, 21, 1031}, {9, 21, 1031}, {9, 19, 1031}, {11, 19, 1031}}, 0},
        {"five corners give no corners", 2, kIdentity, false, {}, 0},
        {"an unknown vertex gives no corners", 3, kIdentity, false, {}, 0},
        {"an index past the faces gives no corners", 4, kIdentity, false, {}, 0},
        {"a negative index gives no corners", -1, kIdentity, false, {}, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        face_rig rig;
        rig.generator.scene.sample_points = {{0, 0, 0}};
        particle_info p = sentinel_particle();
        p.layer_set_index = c.face;
        p.position = {11, 21, 31};
        p.world_position = {11, 21, 31};
        p.birth_position = {10, 20, 30};
        set(p.orientation, c.spin);
        // A copy takes one draw for reference. The generator state must advance the same way for
        // rejected faces too, or the particle's later random numbers would depend on whether its
        // face was usable.
        particle_info drawn = p;
        particles::particle_random(drawn, -1.0f, 1.0f);
        face_corners(rig.context, flat_camera(), p, rig.generator);
        EXPECT_EQ(p.random_state, drawn.random_state) << "one draw, always";
        EXPECT_EQ(p.layer_set_index, c.face);
        if (c.made) {
            expect_corners(p, c.corners);
            EXPECT_EQ(p.triangle, c.triangle);
            EXPECT_EQ(p.mirror, 0) << "cleared";
        } else {
            // A rejected face leaves the corners as they were: none is written halfway, even for
            // the quad whose first three vertices exist.
            expect_corners(p, {{-7, -7, -7}, {-7, -7, -7}, {-7, -7, -7}, {-7, -7, -7}});
            EXPECT_EQ(p.triangle, 0);
            EXPECT_EQ(p.mirror, 1) << "unchanged";
        }
    }
}

// State 2^30 + 1 gives s = 0 and 4 x 0.5 = 2, so face 2. The state 64 below 2^29 is about one
// float step under s = -0.5 and still gives face 0.
TEST(FaceCorners, WithoutFaceCentresTheDrawPicksAFace) {
    // Four triangles, one per unit-square quadrant; the signed draw s picks trunc(4 (s + 1) / 2), at most
    // 3, and the corners do not move with the particle.
    const struct {
        std::uint32_t state; // the Park-Miller state of the draw: s = 2 (state - 1) / 2^31 - 1
        std::int32_t face;
        // clang-format off
    } cases[] = {
        {1u, 0},                    // s = -1
        {(1u << 29) - 64u, 0},      // just below -0.5
        {(1u << 29) + 1u, 1},       // s = -0.5
        {(1u << 30) + 1u, 2},       // s = 0
        {3u * (1u << 29) + 1u, 3},  // s = 0.5
        {(1u << 31) - 256u, 3},     // just below 1
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        face_rig rig;
        particles::simple_scene& scene = rig.generator.scene;
        scene.faces.clear();
        scene.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                          {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
        for (std::int32_t f = 0; f < 4; ++f) {
            particles::simple_scene::face face;
            // Face f joins (f, 0), (f, 1) and (f + 1, 1), so its first corner's x equals f. The
            // same pattern for f = 3 would ask for vertex 9, hence the separate list that leans
            // left instead.
            face.vertices = {f + 1, f + 5, f + 6};
            if (f == 3)
                face.vertices = {4, 8, 7};
            scene.add_face(face);
        }
        rig.generator.size = {100, 1, 1};
        rig.generator.origin_t1 = {0, 0, 0};
        particle_info p = sentinel_particle();
        // Steps the generator back once, so that the one draw inside face_corners ends exactly on
        // the state of the case.
        p.random_state = birth_test::state_before(c.state, 1);
        p.position = p.world_position = {0.5f, 0.5f, 0};
        p.birth_position = {-9, -9, -9}; // no displacement without face centres
        face_corners(rig.context, flat_camera(), p, rig.generator);
        EXPECT_EQ(p.random_state, c.state);
        EXPECT_EQ(p.layer_set_index, c.face);
        const float x = static_cast<float>(c.face);
        if (c.face < 3)
            expect_corners(p, {{x, 0, 1000}, {x, 1, 1000}, {x + 1, 1, 1000}, {x + 1, 1, 1000}});
        else
            expect_corners(p, {{3, 0, 1000}, {3, 1, 1000}, {2, 1, 1000}, {2, 1, 1000}});
        EXPECT_EQ(p.triangle, 1);
        EXPECT_EQ(p.mirror, 0);
    }
}

// With no face to choose from, the routine leaves the generator alone; an index past a filled
// list, by contrast, still costs one draw.
TEST(FaceCorners, ASceneWithoutFacesDrawsNothing) {
    face_rig rig;
    rig.generator.scene.faces.clear();
    particle_info p = sentinel_particle();
    face_corners(rig.context, flat_camera(), p, rig.generator);
    EXPECT_EQ(p.random_state, 12345u);
    EXPECT_EQ(p.mirror, 1);
    EXPECT_FLOAT_EQ(p.corners[0].x, -7.0f);
}

// A Point emitter at the origin feeding a Rectangle particle node, seen by a camera with w = 1 and
// depth z + 1000.
struct rectangle_run {
    // Declared before the nodes, so it outlives them and the parameters they take from it.
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    // Holds pointers to the emitter and particle members above, so the struct must not be copied
    // or moved once built.
    SimBundle bundle;
    SimRenderData render;

    explicit rectangle_run(bool limit_to_2d) {
        emission_test::plain_emitter(pool, emitter);
        emission_test::plain_particle(pool, particle);
        particle.particleType = pool.Popup(kShapeRectangle);
        particle.sizeY = pool.Number(2);
        particle.rotation2D = pool.Checkbox(limit_to_2d);
        particle.quadAnchorX = pool.Number(50);
        particle.quadAnchorY = pool.Number(50);
        bundle.emitter = &emitter;
        bundle.particle = &particle;
        emission_test::plain_render(render);
    }

    std::vector<particle_info> run(double time) {
        // Caching comes first: it fills the cachedParams whose graphs are overwritten next, and
        // both have to be done before the particles are generated.
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
        // Size and opacity over life held at 1 (an unbound graph reads as 0).
        particle.cachedParams->size_over_life.samples.assign(1001, 1.0f);
        particle.cachedParams->opacity_over_life.samples.assign(1001, 1.0f);
        render::matrix camera = flat_camera();
        std::vector<particle_info> out;
        particles::genrate_thread_data thread;
        generate_particles(time, camera, out, bundle, false, render, thread);
        return out;
    }
};

// At w = 1 and without a turn the oriented and the screen-aligned quad coincide: both have half
// extents 2 and 1 around the origin, so one expected list serves both switch settings.
TEST(QuadCorners, RectangleParticlesOfARunAreProjectedAndKept) {
    for (const bool limit_to_2d : {false, true}) {
        SCOPED_TRACE(limit_to_2d ? "Limit To 2D" : "oriented");
        rectangle_run s(limit_to_2d);
        const std::vector<particle_info> out = s.run(0.04);
        // Fatal, because with an empty result the loop would check nothing and pass.
        ASSERT_EQ(out.size(), 4u) << "kept: the corners lie at depth 1000, not 0";
        for (const particle_info& p : out) {
            EXPECT_EQ(p.shape_kind, 3);
            EXPECT_FLOAT_EQ(p.size, 4.0f) << "the size over w = 1 at a size scale of 1";
            EXPECT_EQ(p.clipped, 0);
            EXPECT_FLOAT_EQ(p.aspect, 0.5f);
            expect_corners(p, {{-2, -1, 1000}, {2, -1, 1000}, {2, 1, 1000}, {-2, 1, 1000}});
            EXPECT_EQ(p.mirror, 0);
        }
    }
}

} // namespace
