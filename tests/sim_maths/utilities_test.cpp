// The smaller simulation helpers: image placement matrix, depth clipping, Bézier chains, the
// emitter's distribution sign, clearing pixel rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "framework/matrix/GR_Matrix.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/maths/utilities.h"

namespace {

// [x, y, 1] × M, divided by the weight.
render::vec2 apply(const PF_FloatMatrix& m, double x, double y) {
    // The point is a row vector: translation sits in row 2 and the weight comes from column 2.
    // With a last column of 0, 0, 1 the weight is 1 and the division changes nothing.
    const double w = x * m.mat[0][2] + y * m.mat[1][2] + m.mat[2][2];
    return {static_cast<float>((x * m.mat[0][0] + y * m.mat[1][0] + m.mat[2][0]) / w),
            static_cast<float>((x * m.mat[0][1] + y * m.mat[1][1] + m.mat[2][1]) / w)};
}

// The rows with position (0, 0) expect the image to stay around its own centre, not to have its
// centre moved to the origin. The last row combines everything: (100, 25) lies (50, 0) from the
// centre (50, 25), scaling by 2 gives (100, 0), the turn gives (0, 100), and adding (500, 400)
// gives (500, 500).
TEST(TransformMatrixB, PlacesTheImageAboutItsCentre) {
    const struct {
        const char* what;
        double x, y, sx, sy, angle;
        int width, height;
        render::vec2 in;
        render::vec2 out;
    } cases[] = {
        {"nothing to do", 0, 0, 1, 1, 0, 100, 50, {30, 20}, {30, 20}},
        {"centre moves to the position", 300, 200, 1, 1, 0, 100, 50, {50, 25}, {300, 200}},
        {"corner moves with it", 300, 200, 1, 1, 0, 100, 50, {0, 0}, {250, 175}},
        {"scaled about the centre", 0, 0, 2, 3, 0, 100, 50, {0, 0}, {-50, -50}},
        // y points down: +90 degrees takes the top-left corner to the top-right.
        {"turned about the centre", 0, 0, 1, 1, 90, 100, 100, {0, 0}, {100, 0}},
        {"scaled, turned and moved", 500, 400, 2, 2, 90, 100, 50, {100, 25}, {500, 500}},
    };
    for (const auto& c : cases) {
        PF_FloatMatrix m{};
        Transform_matrix_b(&m, c.x, c.y, c.sx, c.sy, c.angle, c.width, c.height);
        const render::vec2 p = apply(m, c.in.x, c.in.y);
        EXPECT_NEAR(p.x, c.out.x, 1e-6) << c.what;
        EXPECT_NEAR(p.y, c.out.y, 1e-6) << c.what;
        // The framework's single-precision placement agrees for square pixels.
        GR_Matrix3x3 f{};
        // Entries reach several hundred in single precision, so the tolerance is wider than the
        // one used for the points.
        Transform_matrix3x3(&f, c.x, c.y, c.sx, c.sy, c.angle, c.width, c.height, 1.0, 1.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m.mat[i][j], f.mat[i][j], 1e-3) << c.what << " " << i << "," << j;
    }
    Transform_matrix_b(nullptr, 1, 2, 3, 4, 5, 6, 7); // no matrix: nothing
}

particle_info disc_at(float depth, float alpha) {
    particle_info p;
    p.shape_kind = 0;
    p.position = {0, 0, depth};
    p.colour.alpha = alpha;
    return p;
}

// All corners start at the centre depth and then one is moved, so the nearest corner and the
// centre can differ and a test can tell which of them decides.
particle_info quad_at(float centre, float nearest, float alpha) {
    particle_info p;
    p.shape_kind = 1;
    p.position = {0, 0, centre};
    for (auto& c : p.corners)
        c.z = centre;
    p.corners[2].z = nearest;
    p.colour.alpha = alpha;
    return p;
}

// The near fade multiplies alpha by (depth - near) / (near fade - near): depth 15 gives 5 / 10, so
// 0.8 becomes 0.4. The far fade uses (far - depth) / (far - far fade): depth 95 gives 5 / 20, so
// 0.8 becomes 0.2. Both limits themselves count as outside, and a dropped particle keeps its
// alpha. NaN compares false with every limit, so a check that merely looks for depths outside the
// range would let it through.
TEST(ClipParticles, DropsOutsideTheRangeAndFadesNearTheEnds) {
    // near 10, near fade 20, far 100, far fade 80.
    const struct {
        const char* what;
        particle_info particle;
        bool dropped;
        float alpha;
    } cases[] = {
        {"disc in the middle", disc_at(50, 0.8f), false, 0.8f},
        {"disc at near", disc_at(10, 0.8f), true, 0.8f},
        {"disc in front", disc_at(5, 0.8f), true, 0.8f},
        {"disc at far", disc_at(100, 0.8f), true, 0.8f},
        {"disc in the near fade", disc_at(15, 0.8f), false, 0.4f},
        {"disc at near fade", disc_at(20, 0.8f), false, 0.8f},
        {"disc in the far fade", disc_at(95, 0.8f), false, 0.2f},
        {"quad by its nearest corner", quad_at(50, 12, 1.0f), false, 0.2f},
        {"quad with a corner in front", quad_at(50, 9, 1.0f), true, 1.0f},
        {"quad centred beyond far fade, corner before it", quad_at(90, 60, 1.0f), false, 1.0f},
        {"NaN depth", disc_at(std::numeric_limits<float>::quiet_NaN(), 1.0f), true, 1.0f},
    };
    for (const auto& c : cases) {
        // The call changes alpha in place, so each row works on a copy.
        particle_info p = c.particle;
        EXPECT_EQ(clip_particles(p, 10, 20, 100, 80), c.dropped) << c.what;
        EXPECT_NEAR(p.colour.alpha, c.alpha, 1e-6f) << c.what;
    }
    // Depth 50 lies clear of both fades, so the shape kind alone causes the drop.
    for (int kind : {4, 5, -1}) {
        particle_info p = disc_at(50, 1.0f);
        p.shape_kind = kind;
        EXPECT_TRUE(clip_particles(p, 10, 20, 100, 80)) << kind;
    }
    // No far fade range: a centre at far fade is fully faded, never divided by zero.
    particle_info p = quad_at(100, 60, 1.0f);
    // The particle is kept although it ends up invisible. Far minus centre and far minus far fade
    // are both 0 here, so a plain ratio would be NaN, which the exact comparison below would also
    // reject.
    EXPECT_FALSE(clip_particles(p, 10, 20, 100, 100));
    EXPECT_EQ(p.colour.alpha, 0.0f);
}

// The rows fit x = cos b, y = sin b * cos a, z = sin b * sin a: b is the angle away from the x
// axis and a turns the result around that axis. With b = 0 the angle a has no effect.
TEST(GetRelativeCoord, DirectionFromTwoAngles) {
    const float half_pi = 1.5707964f;
    const struct {
        float a, b;
        render::vec3 out;
    } cases[] = {{0, 0, {1, 0, 0}},
                 {0, half_pi, {0, 1, 0}},
                 {half_pi, half_pi, {0, 0, 1}},
                 {-half_pi, half_pi, {0, 0, -1}}};
    for (const auto& c : cases) {
        const render::vec3 v = getRelativeCoord(c.a, c.b);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f) << c.a << " " << c.b;
        EXPECT_NEAR(v.y, c.out.y, 1e-6f) << c.a << " " << c.b;
        EXPECT_NEAR(v.z, c.out.z, 1e-6f) << c.a << " " << c.b;
    }
    for (float a : {-2.0f, 0.3f, 1.0f})
        for (float b : {-0.7f, 0.5f, 2.5f}) {
            const render::vec3 v = getRelativeCoord(a, b);
            // The squared length is 1 exactly when the length is 1, so no root is needed.
            EXPECT_NEAR(render::dot(v, v), 1.0f, 1e-6f) << a << " " << b;
        }
}

TEST(PointsToSmoothBezier, ControlPointsAlongTheNeighbourDirection) {
    // The old entry proves that a failed call still empties the output: one point has no side to
    // build a curve on.
    std::vector<render::vec3> out{{9, 9, 9}};
    EXPECT_FALSE(Points_to_smooth_bezier({{1, 2, 3}}, out, 0.5f));
    EXPECT_TRUE(out.empty());

    // The output is point, handle, handle, point, with the end point of one curve shared by the
    // next, so n points give 3 * (n - 1) + 1 entries: 4 for two points and 10 for four. Here the
    // side is 4 long and t is 0.25, so the handles lie 1 away from their ends.
    ASSERT_TRUE(Points_to_smooth_bezier({{0, 0, 0}, {4, 0, 0}}, out, 0.25f));
    EXPECT_EQ(out, (std::vector<render::vec3>{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}}));

    // An inner point's handles run along the direction between its neighbours, as long as t times
    // the side they lie on.
    ASSERT_TRUE(Points_to_smooth_bezier({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 4, 0}}, out, 0.5f));
    // Must stop the test on failure, because the loop below indexes the output by the size of the
    // expected list.
    ASSERT_EQ(out.size(), 10u);
    const float h = 0.5f * std::sqrt(2.0f);
    const render::vec3 d2 = render::vec3{1, 3, 0} * (1.0f / std::sqrt(10.0f)); // (2,4,0) - (1,1,0)
    // The end points have one neighbour, so their handles lie on the side itself: (0.5, 0.5, 0) is
    // halfway along the first. At (2, 0, 0) the handles share the direction d2 but not the length:
    // the side before is sqrt(2) long and gives 0.5 * sqrt(2), the side after is 4 long and gives
    // 2.
    const std::vector<render::vec3> want = {
        {0, 0, 0},     {0.5f, 0.5f, 0},
        {1 - h, 1, 0}, {1, 1, 0},
        {1 + h, 1, 0}, render::vec3{2, 0, 0} - d2 * (0.5f * std::sqrt(2.0f)),
        {2, 0, 0},     render::vec3{2, 0, 0} + d2 * 2.0f,
        {2, 2, 0},     {2, 4, 0}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(out[i].x, want[i].x, 1e-5f) << i;
        EXPECT_NEAR(out[i].y, want[i].y, 1e-5f) << i;
        EXPECT_NEAR(out[i].z, want[i].z, 1e-5f) << i;
    }

    // Neighbours in the same place: the handles collapse onto the point.
    ASSERT_TRUE(Points_to_smooth_bezier({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, out, 0.5f));
    // Entries 2 and 4 are the handles on either side of the middle point. The neighbours'
    // difference has length 0, so normalising it without a check would give NaN, which never
    // compares equal.
    EXPECT_EQ(out[2], (render::vec3{1, 0, 0}));
    EXPECT_EQ(out[4], (render::vec3{1, 0, 0}));
}

// A popup parameter without a host; a read takes the value the host would give.
class PopupParam : public ExternalParam {
public:
    // The stored value and the host's value are given separately, so a result shows which of the
    // two was used.
    PopupParam(std::int32_t stored, std::int32_t host, bool animated)
        : ExternalParam(nullptr, 2), host_value(host) {
        kind = kExternalPopup;
        cache.varies = animated ? 1 : 0;
        SetStoredPopup(stored);
    }
    // Replaces the stored popup value as a real read would, and notes the time asked for. The
    // starting time of -1 means that no read has happened.
    void GetValue(float time, KM_GlobalData*) override {
        read_time = time;
        SetStoredPopup(host_value);
    }
    std::int32_t host_value;
    float read_time = -1.0f;
};

// Values 2 and 3 give 0; everything else listed, including 0 and 7, gives -1.
TEST(ParticleDistributionSelect, SignOfTheDirectionValue) {
    const struct {
        std::int32_t value;
        double sign;
    } cases[] = {{1, -1.0}, {2, 0.0}, {3, 0.0}, {4, -1.0}, {0, -1.0}, {7, -1.0}};
    for (const auto& c : cases) {
        // A parameter that does not vary is used as stored; the host's 99 must not show up in the
        // result.
        PopupParam stored(c.value, 99, false);
        SimEmitterData emitter;
        emitter.direction = &stored;
        EXPECT_EQ(particle_distributon_select(&emitter), c.sign) << c.value;
        // Animated: read again at time 0.
        PopupParam animated(99, c.value, true);
        emitter.direction = &animated;
        EXPECT_EQ(particle_distributon_select(&emitter), c.sign) << c.value;
        // Exact 0 also proves that the read took place, since the field starts at -1.
        EXPECT_EQ(animated.read_time, 0.0f);
    }
    // A missing direction parameter and a missing emitter both fall back to -1.
    SimEmitterData without;
    EXPECT_EQ(particle_distributon_select(&without), -1.0);
    EXPECT_EQ(particle_distributon_select(nullptr), -1.0);
}

TEST(DrawCircle8bpcA, ClearsOnlyTheGivenRowsAndWidth) {
    const int row_bytes = 24; // 4 pixels of 4 bytes and 8 bytes of padding
    // Filled with 0xff so that any byte the call clears stands out. Bytes 0 to 15 of the first
    // three rows must become 0, while the padding and the fourth row must stay as they are.
    std::vector<std::uint8_t> pixels(row_bytes * 4, 0xff);
    draw_circle_8bpc_a(pixels.data(), row_bytes, 4, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < row_bytes; ++x)
            EXPECT_EQ(pixels[y * row_bytes + x], (y < 3 && x < 16) ? 0 : 0xff) << y << "," << x;
    draw_circle_8bpc_a(nullptr, row_bytes, 4, 3);
}

} // namespace
