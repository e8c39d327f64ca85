// Camera matrices built from the host camera, and points and quads projected through them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "simulation/maths/camera.h"

namespace {

// A host camera matrix (row vectors) from the camera's axes in world space and its position.
A_Matrix4 camera_matrix(render::vec3 x_axis, render::vec3 y_axis, render::vec3 z_axis,
                        render::vec3 position) {
    // Value-initialised to zero, though the loop below writes all sixteen elements.
    A_Matrix4 m{};
    const render::vec3 rows[4] = {x_axis, y_axis, z_axis, position};
    for (int i = 0; i < 4; ++i) {
        m.mat[i][0] = rows[i].x;
        m.mat[i][1] = rows[i].y;
        m.mat[i][2] = rows[i].z;
        // With row vectors the translation sits in row 3, so the fourth column must be (0, 0, 0,
        // 1) for the matrix to stay affine.
        m.mat[i][3] = i == 3 ? 1.0 : 0.0;
    }
    return m;
}

// With position {} this is exactly the identity matrix, which the singular-camera test relies on.
A_Matrix4 camera_at(render::vec3 position) {
    return camera_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, position);
}

// The tolerance is absolute and applies to each component separately; the text names the table row
// that failed.
void expect_near(const render::vec3& got, const render::vec3& want, float tolerance,
                 const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// With s = height / plane height and the point in camera space, the expected pixel is x = width /
// 2 + s * zoom * x / z, and likewise for y, while depth stays the unscaled z. For "half output", s
// = 540 / 1080 = 0.5, so x = 480 + 0.5 * 100 = 530. For "camera looking down +X", the point (1000,
// 0, 100) has camera x = -100 and depth 1000, so x = 960 - 100 = 860.
TEST(BuildMatrix, MapsCameraSpaceToImagePixels) {
    const struct {
        const char* what;
        int width, height;
        double zoom, plane_height;
        A_Matrix4 camera;
        render::vec3 point;
        render::vec3 screen; // x, y, depth
    } cases[] = {
        {"centre", 1920, 1080, 1000, 1080, camera_at({}), {0, 0, 1000}, {960, 540, 1000}},
        {"right of centre", 1920, 1080, 1000, 1080, camera_at({}), {100, 0, 1000}, {1060, 540, 1000}},
        {"half output", 960, 540, 1000, 1080, camera_at({}), {100, 0, 1000}, {530, 270, 1000}},
        {"below, farther", 1920, 1080, 1000, 1080, camera_at({}), {0, 200, 2000}, {960, 640, 2000}},
        {"camera moved back",
         1920,
         1080,
         1000,
         1080,
         camera_at({0, 0, -1000}),
         {100, -50, 0},
         {1060, 490, 1000}},
        {"camera looking down +X",
         1920,
         1080,
         1000,
         1080,
         camera_matrix({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {}),
         {1000, 0, 100},
         {860, 540, 1000}},
    };
    for (const auto& c : cases) {
        const render::matrix m = build_matrix(c.width, c.height, c.camera, c.zoom, c.plane_height);
        expect_near(project_point(m, c.point), c.screen, 1e-3f, c.what);
    }
}

// An all-zero matrix has no inverse. Exact equality is right here because the fallback must give
// the same matrix as an identity camera, not merely a close one, in all three builders.
TEST(BuildMatrix, SingularCameraIsTreatedAsIdentity) {
    const A_Matrix4 singular{};
    const A_Matrix4 identity = camera_at({});
    EXPECT_EQ(build_matrix(1920, 1080, singular, 1000, 1080), build_matrix(1920, 1080, identity, 1000, 1080));
    EXPECT_EQ(build_matrix_ortho(1920, 1080, singular, 0, 1080),
              build_matrix_ortho(1920, 1080, identity, 0, 1080));
    EXPECT_EQ(build_matrix_par(1920, 1080, singular, 1000, 1080, 2.0f),
              build_matrix_par(1920, 1080, identity, 1000, 1080, 2.0f));
}

TEST(BuildMatrix, ZeroPlaneHeightScalesByOne) {
    // Dividing the output height by a plane height of 0 has no usable result. With a scale of 1
    // the point lands at 960 + 1000 * 100 / 1000 = 1060.
    const render::matrix m = build_matrix(1920, 1080, camera_at({}), 1000, 0);
    expect_near(project_point(m, {100, 0, 1000}), {1060, 540, 1000}, 1e-3f, "plane height 0");
}

// The zooms whose perspective matrix places points at finite screen positions, and those that do not.
TEST(PerspectiveZoom, UsableOnlyWithAFiniteNonZeroReciprocal) {
    const double inf = std::numeric_limits<double>::infinity();
    // The smallest and largest zooms here have reciprocals of 1e30 and 1e-30, both of which a
    // float can hold. A negative zoom counts as usable too.
    for (const double zoom : {1000.0, -1000.0, 1e-30, 1e30}) {
        EXPECT_TRUE(perspective_zoom_usable(zoom)) << zoom;
        const render::matrix m = build_matrix(1920, 1080, camera_at({}), zoom, 1080);
        EXPECT_TRUE(finite_matrix(m)) << zoom;
        // A usable zoom may still place the point far outside the image: at 1e30 its x is about
        // 1e29, which is large but finite in a float.
        const render::vec3 p = project_point(m, {100, 0, 1000});
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << zoom;
    }
    // Finite zooms fail as well when the reciprocal does not fit a float: 1 / 1e-45 is beyond the
    // largest float, and 1 / 1e300 becomes 0 once narrowed.
    for (const double zoom :
         {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e-45, 1e-300, 1e300})
        EXPECT_FALSE(perspective_zoom_usable(zoom)) << zoom;
    render::matrix m = build_matrix(1920, 1080, camera_at({}), 1000, 1080);
    // One infinite element among otherwise finite ones must be enough to reject the matrix.
    m.m[2][1] = static_cast<float>(inf);
    EXPECT_FALSE(finite_matrix(m));
}

TEST(BuildMatrixOrtho, IgnoresDepthAndZoom) {
    // s = 1080 / 540 = 2.
    const render::matrix m = build_matrix_ortho(1920, 1080, camera_at({0, 0, -500}), 12345, 540);
    for (float z : {1.0f, 100.0f, 5000.0f}) {
        // The raw product is checked instead of a projected point, so that w itself can be seen to
        // stay 1. Then x = 960 + 2 * 100 = 1160 and y = 540 - 2 * 30 = 480 at every depth, and z
        // gains 500 because the camera stands at -500.
        const render::vec4 h = m * render::vec4{100, -30, z, 1};
        EXPECT_FLOAT_EQ(h.w, 1.0f) << z;
        EXPECT_FLOAT_EQ(h.x, 1160.0f) << z;
        EXPECT_FLOAT_EQ(h.y, 480.0f) << z;
        EXPECT_FLOAT_EQ(h.z, z + 500.0f) << z;
    }
    // Zoom 0 must give the same matrix as zoom 12345, so callers may pass any placeholder for it.
    EXPECT_EQ(m, build_matrix_ortho(1920, 1080, camera_at({0, 0, -500}), 0, 540));
}

// The buffer is the stretched one: the camera axis lands on its centre whatever the aspect, so the
// resampled output stays centred.
TEST(BuildMatrixPar, CentresOnTheStretchedBufferAndScalesDepth) {
    // For the row with s = 2 and point (100, 50, 1000), x = 960 + 2 * 100 = 1160, y = 540 + 2 * 50
    // = 640 and depth = 2 * 1000 = 2000. The plain perspective builder would leave that depth at
    // 1000.
    const struct {
        float aspect;
        double plane_height;
        render::vec3 point;
        render::vec3 screen;
    } cases[] = {
        // s = 1: centre 1920 / 2.
        {2.0f, 1080, {100, 0, 1000}, {1060, 540, 1000}},
        {2.0f, 1080, {0, 0, 1000}, {960, 540, 1000}},
        {0.5f, 1080, {0, 0, 1000}, {960, 540, 1000}},
        // s = 2, depth scaled by s.
        {2.0f, 540, {100, 50, 1000}, {1160, 640, 2000}},
        // aspect 1 is the plain perspective but for the depth scale.
        {1.0f, 540, {100, 0, 1000}, {1160, 540, 2000}},
    };
    for (const auto& c : cases) {
        const render::matrix m = build_matrix_par(1920, 1080, camera_at({}), 1000, c.plane_height, c.aspect);
        expect_near(project_point(m, c.point), c.screen, 1e-3f, "aspect " + std::to_string(c.aspect));
    }
}

TEST(FromAMatrix, TransposesToColumnVectors) {
    // Each element gets its own value, and the added 0.25 is exact in a float, so the narrowing
    // loses nothing and the results can be compared for equality. For example, m[0][3] must be
    // a[3][0] = 30.25.
    A_Matrix4 a{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a.mat[i][j] = 10.0 * i + j + 0.25;
    const render::matrix m = from_a_matrix(a);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], static_cast<float>(a.mat[j][i])) << i << "," << j;
}

TEST(TranfromQuad, ProjectsCornersAndSetsWinding) {
    // Zoom, plane height and output height are all 100, so at depth 100 one world unit is one
    // pixel and the origin lands on (100, 50).
    const render::matrix m = build_matrix(200, 100, camera_at({}), 100, 100);
    struct {
        const char* what;
        render::vec3 world[4];
        bool winding;
    } cases[] = {
        {"x then y", {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}, false},
        {"y then x", {{0, 0, 100}, {0, 10, 100}, {10, 10, 100}, {10, 0, 100}}, true},
    };
    for (auto& c : cases) {
        particle_info p;
        p.shape_kind = 1;
        // Starts at the opposite of the expected value, so a call that leaves the field alone
        // fails.
        p.mirror = c.winding ? 0 : 1;
        for (int k = 0; k < 4; ++k)
            p.corners[k] = c.world[k];
        // Works in place: the corners go in as world positions and come out as x and y in pixels
        // plus depth.
        tranfrom_quad(p, m);
        for (int k = 0; k < 4; ++k)
            expect_near(p.corners[k], {c.world[k].x + 100, c.world[k].y + 50, 100}, 1e-3f, c.what);
        EXPECT_EQ(p.mirror, c.winding ? 1 : 0) << c.what;
    }
}

TEST(TranfromQuad, DepthStaysUndivided) {
    // Corners at different depths: x and y are divided by w', depth is camera-space z.
    const render::matrix m = build_matrix(200, 100, camera_at({}), 100, 100);
    particle_info p;
    p.shape_kind = 3;
    // Corner 1 gives x = 100 + 100 * 20 / 200 = 110. Corner 2 is twice as deep, so the same offset
    // of 20 moves it by only 5 pixels, to (105, 55).
    const render::vec3 world[4] = {{0, 0, 200}, {20, 0, 200}, {20, 20, 400}, {0, 20, 400}};
    for (int k = 0; k < 4; ++k)
        p.corners[k] = world[k];
    tranfrom_quad(p, m);
    expect_near(p.corners[1], {110, 50, 200}, 1e-3f, "near corner");
    expect_near(p.corners[2], {105, 55, 400}, 1e-3f, "far corner");
}

TEST(Transform, DividesByW) {
    const render::matrix m = build_matrix(1920, 1080, camera_at({}), 1000, 1080);
    // The third point checks the division at another depth: y = 540 - 1000 * 100 / 2000 = 490.
    const std::vector<render::vec2> out = transform(m, {{0, 0, 1000}, {100, 0, 1000}, {0, -100, 2000}});
    ASSERT_EQ(out.size(), 3u);
    const render::vec2 want[3] = {{960, 540}, {1060, 540}, {960, 490}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(out[i].x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(out[i].y, want[i].y, 1e-3f) << i;
    }
    EXPECT_TRUE(transform(m, {}).empty());
}

TEST(PrintMatrix, FourRowsOfFixedWidthValues) {
    render::matrix m = render::matrix::identity();
    // Shows both the rounding to two decimals (960.126 prints as 960.13) and the layout: m[0][3]
    // ends the first printed row.
    m.m[0][3] = 960.126f;
    m.m[3][2] = -0.5f;
    // Capture has to begin before the print and lasts until the captured text is fetched below.
    testing::internal::CaptureStdout();
    print_matrix(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "|      1.00      0.00      0.00    960.13|\n"
                                                      "|      0.00      1.00      0.00      0.00|\n"
                                                      "|      0.00      0.00      1.00      0.00|\n"
                                                      "|      0.00      0.00     -0.50      1.00|\n");
}

} // namespace
