#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/rotation.h"

namespace {

using render::matrix;

matrix from_rows(std::initializer_list<float> v) {
    matrix m;
    int i = 0;
    for (float f : v)
        m.m[i / 4][i % 4] = f, ++i;
    return m;
}

void expect_near(const matrix& a, const matrix& b, float tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << "," << j;
}

TEST(render_core_matrix, KnownInverses) {
    EXPECT_EQ(render::inverse(matrix::identity()), matrix::identity());

    const matrix t = from_rows({1, 0, 0, 3, 0, 1, 0, -4, 0, 0, 1, 5, 0, 0, 0, 1});
    EXPECT_EQ(render::inverse(t), from_rows({1, 0, 0, -3, 0, 1, 0, 4, 0, 0, 1, -5, 0, 0, 0, 1}));

    const matrix s = from_rows({4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    EXPECT_EQ(render::inverse(s), from_rows({0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1}));
}

TEST(render_core_matrix, GeneralInverseTimesMatrixIsIdentity) {
    const matrix a = from_rows({2, 1, 0, 3, -1, 3, 2, 0, 0.5f, 0, 1, 1, 1, 2, -1, 4});
    expect_near(render::inverse(a) * a, matrix::identity(), 1e-5f);
    expect_near(a * render::inverse(a), matrix::identity(), 1e-5f);
    // Transposition commutes with inversion.
    expect_near(render::inverse(render::transpose(a)), render::transpose(render::inverse(a)), 1e-6f);
}

TEST(render_core_matrix, SingularGivesIdentity) {
    const matrix zero_row = from_rows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 1, 1, 1});
    const matrix zero_col = from_rows({0, 2, 3, 4, 0, 1, 0, 0, 0, 6, 7, 8, 0, 1, 1, 1});
    const matrix equal_rows = from_rows({1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 9, 1, 0, 1, 1});
    for (const matrix& m : {zero_row, zero_col, equal_rows, matrix{}})
        EXPECT_EQ(render::inverse(m), matrix::identity());
}

TEST(render_core_matrix, TinyDeterminantIsInvertedWithoutThreshold) {
    const matrix m = from_rows({1, 0, 0, 0, 0, 1e-20f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const matrix r = render::inverse(m);
    EXPECT_FLOAT_EQ(r.m[1][1], 1e20f);
    EXPECT_FLOAT_EQ(r.m[0][0], 1.0f);
}

TEST(render_core_matrix, NanPropagates) {
    matrix m = matrix::identity();
    m.m[2][2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(render::inverse(m).m[0][0]));
}

TEST(render_core_matrix, PerspectiveRoundTrip) {
    // Maps view depth near..far to -1..1 with w = z.
    const float n = 0.5f, f = 100.0f;
    const matrix p =
        from_rows({1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, (f + n) / (f - n), -2 * f * n / (f - n), 0, 0, 1, 0});
    const render::vec3 view{0.3f, -0.7f, 12.0f};
    const render::vec3 clip = render::transform_point(p, view);
    const render::vec3 back = render::transform_point(render::inverse(p), clip);
    EXPECT_NEAR(back.x, view.x, 1e-4f);
    EXPECT_NEAR(back.y, view.y, 1e-4f);
    EXPECT_NEAR(back.z, view.z, 1e-3f);
}

// Rz Ry Rx turns about x first: a quarter turn about x then about z takes y to z (z first would take
// it to -x); each single turn is counter-clockwise seen from its positive axis.
TEST(render_core_matrix, EulerRotationTurnsXFirst) {
    constexpr float q = 1.5707964f;
    const struct {
        const char* name;
        render::vec3 angles, from, to;
    } cases[] = {
        {"x then z", {q, 0, q}, {0, 1, 0}, {0, 0, 1}},
        {"about x", {q, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"about y", {0, q, 0}, {0, 0, 1}, {1, 0, 0}},
        {"about z", {0, 0, q}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        const render::vec3 p = render::transform_point(particles::euler_rotation(c.angles), c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.y, c.to.y, 1e-6f) << c.name;
        EXPECT_NEAR(p.z, c.to.z, 1e-6f) << c.name;
    }
}

// The written-out turn about y takes x toward z, the opposite sense of rotation_y.
TEST(render_core_matrix, TurnAboutYTakesXTowardZ) {
    constexpr float q = 1.5707964f;
    const struct {
        const char* name;
        float angle;
        render::vec3 from, to;
    } cases[] = {
        {"x to z", q, {1, 0, 0}, {0, 0, 1}},
        {"z to -x", q, {0, 0, 1}, {-1, 0, 0}},
        {"y stays", q, {0, 2, 0}, {0, 2, 0}},
        {"back again", -q, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const render::vec3 p = particles::turn_about_y(c.from, c.angle);
        const render::vec3 r = render::transform_point(particles::rotation_y(-c.angle), c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.y, c.to.y, 1e-6f) << c.name;
        EXPECT_NEAR(p.z, c.to.z, 1e-6f) << c.name;
        EXPECT_NEAR(p.x, r.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.z, r.z, 1e-6f) << c.name;
    }
}

} // namespace
