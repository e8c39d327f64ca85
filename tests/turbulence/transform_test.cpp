// The Transform node's manipulator, built from a Transform record by the list builder: the affine
// placement about the anchor, the size and opacity factors and the turn of the path orientation,
// against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/transform.h"
#include "tests/support/sim_params.h"

namespace {

using namespace particles;

constexpr double kPi = 3.14159265358979323846;

struct Triple {
    float x, y, z;
};

// A Transform record with every parameter bound, neutral unless changed.
struct TransformNode {
    TransformNode() {
        record.active = 1;
        record.subKind = kSubKindTransform;
        Anchor({0, 0, 0});
        Position({0, 0, 0});
        Rotation({0, 0, 0});
        Scale({100, 100, 100});
        Factors(100, 100);
    }
    void Anchor(Triple a) {
        record.anchorXY = pool.Point(a.x, a.y);
        record.anchorZ = pool.Number(a.z);
    }
    void Position(Triple p) {
        record.transformX = pool.Number(p.x);
        record.transformY = pool.Number(p.y);
        record.transformZ = pool.Number(p.z);
    }
    void Rotation(Triple degrees) {
        record.transformRotateX = pool.Number(degrees.x);
        record.transformRotateY = pool.Number(degrees.y);
        record.transformRotateZ = pool.Number(degrees.z);
    }
    void Scale(Triple percent) {
        record.transformScaleX = pool.Number(percent.x);
        record.transformScaleY = pool.Number(percent.y);
        record.transformScaleZ = pool.Number(percent.z);
    }
    void Factors(float size, float opacity) {
        record.scaleParticles = pool.Number(size);
        record.opacityParticles = pool.Number(opacity);
    }

    std::shared_ptr<transform_manipulator> Build(float time = 0.0f) {
        manipulator_list list;
        make_manipulators(list, {&record}, render, nullptr, nullptr, nullptr, time);
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<transform_manipulator>(list[0]);
    }

    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
};

particle_info Particle(Triple at, std::int32_t shape = 0) {
    particle_info p;
    p.random_state = 4321;
    p.position = {at.x, at.y, at.z};
    p.size = 2.0f;
    p.colour = {0.8f, 0.1f, 0.2f, 0.3f};
    p.shape_kind = shape;
    p.rotation = {0.1f, 0.2f, 0.3f};
    // 60 degrees about x.
    p.path_orientation[0] = static_cast<float>(std::cos(kPi / 6));
    p.path_orientation[1] = static_cast<float>(std::sin(kPi / 6));
    p.age = 1.0;
    p.life = 2.0;
    return p;
}

TEST(Transform, NeutralParametersChangeNothing) {
    TransformNode node;
    node.Anchor({3.0f, -2.0f, 5.0f});
    auto m = node.Build();
    ASSERT_TRUE(m);
    for (const std::int32_t shape : {0, 1, 3}) {
        for (const Triple at : {Triple{0, 0, 0}, Triple{12.5f, -7.25f, 1e4f}, Triple{-3, 0.001f, -250}}) {
            const particle_info before = Particle(at, shape);
            particle_info p = before;
            m->apply(p);
            SCOPED_TRACE(testing::Message() << "shape " << shape << " at " << at.x);
            EXPECT_EQ(p.position.x, before.position.x);
            EXPECT_EQ(p.position.y, before.position.y);
            EXPECT_EQ(p.position.z, before.position.z);
            EXPECT_EQ(p.size, before.size);
            EXPECT_EQ(p.colour.alpha, before.colour.alpha);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p.path_orientation[i], before.path_orientation[i]);
            EXPECT_EQ(p.random_state, before.random_state);
        }
    }
}

struct PlacementCase {
    const char* name;
    Triple anchor, position, rotation, scale; // degrees and percent as the controls give them
    Triple at;
    double x, y, z;
};

std::ostream& operator<<(std::ostream& os, const PlacementCase& c) {
    return os << c.name;
}

class TransformPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(TransformPlacement, RotatesMovesThenScalesAboutTheAnchor) {
    const PlacementCase& c = GetParam();
    TransformNode node;
    node.Anchor(c.anchor);
    node.Position(c.position);
    node.Rotation(c.rotation);
    node.Scale(c.scale);
    auto m = node.Build();
    ASSERT_TRUE(m);
    particle_info p = Particle(c.at);
    m->apply(p);
    EXPECT_NEAR(p.position.x, c.x, 1e-4);
    EXPECT_NEAR(p.position.y, c.y, 1e-4);
    EXPECT_NEAR(p.position.z, c.z, 1e-4);
    EXPECT_EQ(p.random_state, 4321u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransformPlacement,
    testing::Values(
        // Offset (1, 0, 0) turned to (0, 1, 0), moved to (10, 1, 0), scaled to (20, 1, 0).
        PlacementCase{
            "AboutTheAnchor", {1, 2, 3}, {10, 0, 0}, {0, 0, 90}, {200, 100, 50}, {2, 2, 3}, 21, 3, 3},
        // About x first, then z: x stays x, then turns to y; y turns to z, which z keeps.
        PlacementCase{"XThenZOnX", {0, 0, 0}, {0, 0, 0}, {90, 0, 90}, {100, 100, 100}, {1, 0, 0}, 0, 1, 0},
        PlacementCase{"XThenZOnY", {0, 0, 0}, {0, 0, 0}, {90, 0, 90}, {100, 100, 100}, {0, 1, 0}, 0, 0, 1},
        PlacementCase{"AboutY", {0, 0, 0}, {0, 0, 0}, {0, 90, 0}, {100, 100, 100}, {1, 0, 0}, 0, 0, -1},
        // The position offset is scaled too.
        PlacementCase{
            "PositionScaled", {0, 0, 0}, {10, 20, 30}, {0, 0, 0}, {50, 50, 50}, {0, 0, 0}, 5, 10, 15},
        PlacementCase{"ScaledAboutTheAnchor",
                      {10, 10, 10},
                      {0, 0, 0},
                      {0, 0, 0},
                      {300, 100, -100},
                      {12, 14, 16},
                      16,
                      14,
                      4}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(Transform, ScaleZeroOnAnAxisCollapsesOntoTheAnchorPlane) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        TransformNode node;
        const Triple anchor{4.0f, -5.0f, 6.0f};
        node.Anchor(anchor);
        node.Position({7.0f, 8.0f, 9.0f});
        node.Rotation({30.0f, 45.0f, 60.0f});
        Triple scale{150.0f, 150.0f, 150.0f};
        (axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z) = 0.0f;
        node.Scale(scale);
        auto m = node.Build();
        ASSERT_TRUE(m);
        const float plane = axis == 0 ? anchor.x : axis == 1 ? anchor.y : anchor.z;
        for (const Triple at : {Triple{0, 0, 0}, Triple{100, -200, 300}, Triple{-1.5f, 2.25f, 1e5f}}) {
            particle_info p = Particle(at);
            m->apply(p);
            const float value = axis == 0 ? p.position.x : axis == 1 ? p.position.y : p.position.z;
            EXPECT_EQ(value, plane);
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
                        std::isfinite(p.position.z));
        }
    }
}

TEST(Transform, ScalesSizeAndOpacityWithinZeroToOne) {
    struct Case {
        float size_percent, opacity_percent, alpha;
        float size, opacity;
    };
    for (const Case c :
         {Case{50, 50, 0.8f, 1.0f, 0.4f}, Case{200, 300, 0.8f, 4.0f, 1.0f}, Case{100, 150, 0.5f, 2.0f, 0.75f},
          Case{100, 101, 1.0f, 2.0f, 1.0f}, Case{0, -50, 0.5f, 0.0f, 0.0f}}) {
        TransformNode node;
        node.Factors(c.size_percent, c.opacity_percent);
        auto m = node.Build();
        ASSERT_TRUE(m);
        particle_info p = Particle({1, 2, 3});
        p.colour.alpha = c.alpha;
        m->apply(p);
        EXPECT_FLOAT_EQ(p.size, c.size) << c.size_percent;
        EXPECT_FLOAT_EQ(p.colour.alpha, c.opacity) << c.opacity_percent;
        EXPECT_EQ(p.colour.red, 0.1f);
    }
}

TEST(Transform, TurnsThePathOrientationOfQuadsOnly) {
    TransformNode node;
    node.Rotation({0.0f, 0.0f, 90.0f});
    auto m = node.Build();
    ASSERT_TRUE(m);
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4); // the turn, (c, 0, 0, s)
    const double C = std::cos(kPi / 6), S = std::sin(kPi / 6); // the particle's, (C, S, 0, 0)
    for (const std::int32_t shape : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(shape);
        const particle_info before = Particle({1, 0, 0}, shape);
        particle_info p = before;
        m->apply(p);
        if (shape >= 1 && shape <= 3) {
            // (c, 0, 0, s) x (C, S, 0, 0), Hamilton product.
            EXPECT_NEAR(p.path_orientation[0], c * C, 1e-6);
            EXPECT_NEAR(p.path_orientation[1], c * S, 1e-6);
            EXPECT_NEAR(p.path_orientation[2], s * S, 1e-6);
            EXPECT_NEAR(p.path_orientation[3], s * C, 1e-6);
        } else {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p.path_orientation[i], before.path_orientation[i]);
        }
        // The rotation angles and the particle's own orientation are not the transform's.
        EXPECT_EQ(p.rotation.x, before.rotation.x);
        EXPECT_EQ(p.rotation.z, before.rotation.z);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.orientation[i], before.orientation[i]);
        EXPECT_NEAR(p.position.y, 1.0, 1e-6);
    }
}

TEST(Transform, ReadsItsParametersOnceAtTheBuildTime) {
    TransformNode node;
    node.record.transformX = node.pool.NumberOverTime([](float t) { return 10.0f * t; });
    node.record.scaleParticles = node.pool.NumberOverTime([](float t) { return 50.0f * t; });
    auto m = node.Build(2.0f);
    ASSERT_TRUE(m);
    m->set_step_time(5.0f);
    m->begin_step();
    particle_info p = Particle({1, 1, 1});
    m->apply(p);
    EXPECT_FLOAT_EQ(p.position.x, 21.0f);
    EXPECT_FLOAT_EQ(p.size, 2.0f);
}

} // namespace
