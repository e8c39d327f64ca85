// The Fields node's manipulator: what the constructor reads (scaling, the "Axis:" presets, origins
// from nulls and lights, the Object field's model), the passes over listed origins, and the
// building blocks (apply transform, feather, over-life curve).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Quorvale_render/types/rotation.h"
#include "simulation/caches/param_cache.h"
#include "tests/field_deform/field_node.h"
#include "tests/support/test_data.h"

namespace {

using namespace field_test;
using namespace particles;

constexpr double kPi = 3.14159265358979323846;

void ExpectVec(const render::vec3& v, double x, double y, double z, double tolerance = 1e-4) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(FieldDeformer, ReadsItsParametersWithTheirScaling) {
    FieldNode node(kFieldBox);
    node.Origin(1, 2, 3);
    node.Number(&SimForceData::size, 40);
    node.Number(&SimForceData::sizeY, 50);
    node.Number(&SimForceData::sizeZ, 60);
    node.Checkbox(&SimForceData::invert, true);
    node.Number(&SimForceData::feather, 25);
    node.Number(&SimForceData::scaleX, 200);
    node.Number(&SimForceData::scaleY, 50);
    node.Number(&SimForceData::scaleZ, 10);
    node.Number(&SimForceData::amount, -50);
    node.Number(&SimForceData::particleSizeAmount, 300);
    node.Number(&SimForceData::particlePositionAmount, 80);
    node.Number(&SimForceData::particleColourAmount, 40);
    node.Number(&SimForceData::particleOpacityAmount, 30);
    node.Number(&SimForceData::particleBlurAmount, 7);
    node.Number(&SimForceData::particleTwistAmount, 120);
    node.Number(&SimForceData::particleTwistDistance, 500);
    node.Popup(&SimForceData::rotationAxisOrSpiralType, 2);
    node.Number(&SimForceData::rotationAmountOrSpiralAmount, 60);
    node.Number(&SimForceData::spiralAmountBySize, 150);
    node.Number(&SimForceData::particleBendAmount, 100);
    node.Number(&SimForceData::particleStretchAmount, 1000);
    node.Number(&SimForceData::particleTwisterAmount, 200);
    node.Number(&SimForceData::randomize, 20);
    node.Colour(0.5f, 0.25f, 0.75f, 1.0f);
    node.Number(&SimForceData::rotateX, 180);
    node.Number(&SimForceData::orientationZ, 90);
    node.Popup(&SimForceData::projectionType, 1);
    node.Popup(&SimForceData::affectArea, 2);
    auto f = node.Make();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->field_type, kFieldBox);
    EXPECT_EQ(f->origin_use, 1);
    ExpectVec(f->origin, 1, 2, 3);
    EXPECT_FLOAT_EQ(f->size, 40);
    EXPECT_FLOAT_EQ(f->size_y, 50);
    EXPECT_FLOAT_EQ(f->size_z, 60);
    EXPECT_TRUE(f->enclose);
    EXPECT_FLOAT_EQ(f->feather, 0.25f);
    ExpectVec(f->scale, 2, 0.5, 0.1, 1e-6);
    EXPECT_FLOAT_EQ(f->amount, -0.5f);
    EXPECT_FLOAT_EQ(f->size_amount, 3.0f);
    EXPECT_FLOAT_EQ(f->position_amount, 0.8f);
    EXPECT_FLOAT_EQ(f->color_amount, 0.4f);
    EXPECT_FLOAT_EQ(f->opacity_amount, 0.3f);
    EXPECT_FLOAT_EQ(f->blur, 7.0f);
    EXPECT_FLOAT_EQ(f->twist_amount, 1.2f);
    EXPECT_FLOAT_EQ(f->twist_distance, 500.0f);
    EXPECT_EQ(f->spiral_type, 2);
    EXPECT_FLOAT_EQ(f->spiral_amount, 0.6f);
    EXPECT_FLOAT_EQ(f->spiral_size_amount, 1.5f);
    EXPECT_FLOAT_EQ(f->bend_amount, 0.01f);
    EXPECT_FLOAT_EQ(f->stretch_amount, 0.001f);
    EXPECT_FLOAT_EQ(f->twister_amount, 0.02f);
    EXPECT_FLOAT_EQ(f->randomize, 0.2f);
    EXPECT_FLOAT_EQ(f->particle_color.alpha, 0.5f);
    EXPECT_FLOAT_EQ(f->particle_color.red, 0.25f);
    EXPECT_FLOAT_EQ(f->particle_color.green, 0.75f);
    EXPECT_FLOAT_EQ(f->particle_color.blue, 1.0f);
    ExpectVec(f->apply_angles, kPi, 0, 0, 1e-6);
    ExpectVec(f->orient, 0, 0, kPi / 2, 1e-6);
    EXPECT_EQ(f->projection_type, 1);
    EXPECT_EQ(f->field_affect, 2);
    EXPECT_TRUE(f->origins.empty());
    EXPECT_EQ(f->random_min, 0.0f);
    EXPECT_EQ(f->random_max, 1.0f);
    EXPECT_EQ(f->record, &node.record);
    EXPECT_EQ(f->render_data, &node.render);
    EXPECT_FALSE(f->scene.bbox_valid); // only the Object field loads a model
}

TEST(FieldDeformer, DegreesBecomeRadiansInSinglePrecision) {
    EXPECT_EQ(degrees_to_radians(90.0f), 90.0f * 3.1415927f * 0.0055555557f);
    EXPECT_NEAR(degrees_to_radians(-45.0f), -kPi / 4, 1e-6);
}

// R(x, y, z) = Rz(z) Ry(y) Rx(x), compared with the product of the three plain rotations.
TEST(FieldDeformer, RotationIsZThenYThenXForColumnVectors) {
    const double x = 0.3, y = -0.7, z = 1.1;
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}};
    const double ry[3][3] = {{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
    const double rz[3][3] = {{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}};
    double zy[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                zy[i][j] += rz[i][k] * ry[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += zy[i][k] * rx[k][j];
    const render::matrix m = euler_rotation_expanded({0.3f, -0.7f, 1.1f});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i][j], r[i][j], 1e-6) << i << "," << j;
}

// "Axis:" sets the orientation of Bend, Stretch and Twist; other types keep their orient angles.
TEST(FieldDeformer, AxisPresetsOrientBendStretchAndTwist) {
    struct Case {
        std::int32_t type;
        int axis;
        render::vec3 orient;
    };
    const float q = 1.5707964f;
    const float a = 10.0f * 3.1415927f * 0.0055555557f, b = 20.0f * 3.1415927f * 0.0055555557f,
                c = 30.0f * 3.1415927f * 0.0055555557f;
    const Case cases[] = {
        {kFieldBend, 1, {0, 0, q}},   {kFieldBend, 2, {0, 0, 0}},    {kFieldBend, 3, {q, 0, 0}},
        {kFieldBend, 4, {a, b, c}},   {kFieldStretch, 3, {q, 0, 0}}, {kFieldTwist, 1, {0, 0, q}},
        {kFieldSphere, 3, {a, b, c}}, {kFieldGrad, 1, {a, b, c}},
    };
    for (const Case& k : cases) {
        FieldNode node(k.type);
        node.Number(&SimForceData::orientationX, 10);
        node.Number(&SimForceData::orientationY, 20);
        node.Number(&SimForceData::orientationZ, 30);
        node.Popup(&SimForceData::axisChoice, k.axis);
        auto f = node.Make();
        SCOPED_TRACE(testing::Message() << "type " << k.type << " axis " << k.axis);
        EXPECT_EQ(f->orient, k.orient);
    }
}

// "Starting With" selects nulls (origin use 2) or lights (3) by the start of their names.
TEST(FieldDeformer, OriginsFromNullsAndLightsByNameFilter) {
    struct Case {
        const char* filter;
        int origin_use;
        std::vector<float> xs; // the x of each selected origin, in list order
    };
    const Case cases[] = {
        {"", 2, {1, 2, 3, 4}},    {"Ball", 2, {1, 3}},
        {"All", 2, {1, 2, 3, 4}}, {"All of them", 2, {1, 2, 3, 4}},
        {"Zed", 2, {}},           {"Ball", 3, {10}},
        {"", 3, {10, 20}},        {"ball", 2, {}},
    };
    for (const Case& c : cases) {
        FieldNode node;
        node.Popup(&SimForceData::originType, c.origin_use);
        node.Filter(c.filter);
        node.AddNull("Ball 1", 1, -1, 5, 2.0);
        node.AddNull("Cube", 2, 0, 0);
        node.AddNull("Balloon", 3, 0, 0);
        node.AddNull("The Ball", 4, 0, 0);
        node.AddLight("Ball Light", 10, 0, 0);
        node.AddLight("Key", 20, 0, 0);
        auto f = node.Make();
        SCOPED_TRACE(testing::Message() << "\"" << c.filter << "\" use " << c.origin_use);
        ASSERT_EQ(f->origins.size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_FLOAT_EQ(f->origins[i].x, c.xs[i]);
    }
    // The translation is divided by the homogeneous component of the world matrix.
    FieldNode node;
    node.Popup(&SimForceData::originType, 2);
    node.AddNull("Ball 1", 1, -1, 5, 2.0);
    ExpectVec(node.Make()->origins.at(0), 1, -1, 5);
}

// Two selected nulls: the Sphere acts once around each, the second pass on the first's result.
TEST(FieldDeformer, TwoNullsApplyASphereTwiceInSequence) {
    FieldNode node;
    node.Popup(&SimForceData::originType, 2);
    node.AddNull("N1", 0, 0, 0);
    node.AddNull("N2", 150, 0, 0);
    auto f = node.Make();
    particle_info p = Particle(30, 0, 0);
    f->apply(p);
    // (30, 0, 0) goes to (100, 0, 0) around N1, then, 50 from N2, to 100 from N2 on its far side.
    ExpectVec(p.position, 50, 0, 0);
    EXPECT_EQ(p.random_state, StateAfter(1, 2));
    ExpectVec(f->origin, 150, 0, 0); // the last listed origin stays
}

// A Black Hole with listed origins draws a second number to pick one of them.
TEST(FieldDeformer, BlackHolePicksOneListedOrigin) {
    struct Case {
        std::uint32_t seed;
        float x; // the chosen null's x: r2 = 0.1315 of seed 1 picks the first of three, 0.8344 of
                 // seed 987654321 the third
    };
    for (const Case& c : {Case{1, 10}, Case{987654321u, 30}}) {
        FieldNode node(kFieldBlackHole);
        node.Popup(&SimForceData::originType, 2);
        node.AddNull("A", 10, 1, 0);
        node.AddNull("B", 20, 2, 0);
        node.AddNull("C", 30, 3, 0);
        auto f = node.Make();
        particle_info p = Particle(-50, 70, 9, c.seed);
        f->apply(p);
        ExpectVec(p.position, c.x, c.x / 10, 0);
        EXPECT_EQ(p.random_state, StateAfter(c.seed, 2));
    }
}

// The Object field's model: centred, normalised to "Size", scaled, turned and placed at the origin.
TEST(FieldDeformer, ObjectModelIsCentredScaledAndPlaced) {
    QUORVALE_SKIP_WITHOUT_TEST_DATA("obj/cube.obj");
    struct Case {
        const char* name;
        bool centre, normalize;
        float size, object_size;
        render::vec3 origin, object_origin;
        float angle_z;
        render::vec3 lo, hi;
    };
    const Case cases[] = {
        // cube.obj spans 0 .. 2 on every axis.
        {"AsRead", false, false, 300, 100, {0, 0, 0}, {0, 0, 0}, 0, {0, 0, 0}, {2, 2, 2}},
        {"NormalizedTo300ScalesBy150",
         false,
         true,
         300,
         100,
         {0, 0, 0},
         {0, 0, 0},
         0,
         {0, 0, 0},
         {300, 300, 300}},
        {"CentredAndNormalized",
         true,
         true,
         300,
         100,
         {0, 0, 0},
         {0, 0, 0},
         0,
         {-150, -150, -150},
         {150, 150, 150}},
        {"ObjectSizeAfterNormalizing",
         true,
         true,
         300,
         50,
         {0, 0, 0},
         {0, 0, 0},
         0,
         {-75, -75, -75},
         {75, 75, 75}},
        {"AtTheFieldOrigin",
         true,
         false,
         300,
         1000,
         {100, 0, -50},
         {0, 0, 0},
         0,
         {90, -10, -60},
         {110, 10, -40}},
        {"ObjectOriginBeforeScaling",
         true,
         false,
         300,
         1000,
         {0, 0, 0},
         {1, 0, 2},
         0,
         {0, -10, 10},
         {20, 10, 30}},
        {"TurnedAboutZ", false, false, 300, 100, {0, 0, 0}, {0, 0, 0}, 90, {-2, 0, 0}, {0, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldNode node(kFieldObject);
        node.Model(TestDataFile("obj/cube.obj"));
        node.Checkbox(&SimForceData::modelSnapToCentre, c.centre);
        node.Checkbox(&SimForceData::modelNormalizeToSize, c.normalize);
        node.Number(&SimForceData::size, c.size);
        node.Number(&SimForceData::modelSize, c.object_size);
        node.Origin(c.origin.x, c.origin.y, c.origin.z);
        node.record.modelPositionXY = node.pool.Point(c.object_origin.x, c.object_origin.y);
        node.Number(&SimForceData::modelPositionZ, c.object_origin.z);
        node.Number(&SimForceData::modelAngleZ, c.angle_z);
        auto f = node.Make();
        EXPECT_TRUE(f->scene.bbox_valid);
        ExpectVec(f->scene.bbox_min, c.lo.x, c.lo.y, c.lo.z, 1e-3);
        ExpectVec(f->scene.bbox_max, c.hi.x, c.hi.y, c.hi.z, 1e-3);
        EXPECT_EQ(f->scene.triangles.size(), 12u);
    }
}

TEST(FieldDeformer, MissingModelGivesOneVertexAndNoTriangles) {
    FieldNode node(kFieldObject);
    node.Model("/nonexistent/field-model.obj");
    node.Checkbox(&SimForceData::invert, true);
    node.Popup(&SimForceData::projectionType, 1);
    node.Origin(0, 0, 0);
    auto f = node.Make();
    EXPECT_EQ(f->scene.vertices.size(), 1u);
    EXPECT_TRUE(f->scene.triangles.empty());
    // With "Enclose" every particle counts as outside; with Far and no crossing it gets size 0.
    particle_info p = Particle(5, 6, 7);
    f->apply(p);
    EXPECT_EQ(p.size, 0.0f);
    ExpectVec(p.position, 5, 6, 7);
}

// Far takes the farthest crossing whatever the order of the triangles.
TEST(FieldDeformer, ObjectFarIgnoresTriangleOrder) {
    QUORVALE_SKIP_WITHOUT_TEST_DATA("obj/cube.obj");
    for (bool reversed : {false, true}) {
        FieldNode node(kFieldObject);
        node.Model(TestDataFile("obj/cube.obj"));
        node.Checkbox(&SimForceData::modelSnapToCentre, true);
        node.Number(&SimForceData::modelSize, 10000);
        node.Origin(300, 30, 5);
        node.record.modelPositionXY = node.pool.Point(-3.0f, -0.3f);
        node.Number(&SimForceData::modelPositionZ, -0.05f);
        node.Checkbox(&SimForceData::invert, true);
        node.Popup(&SimForceData::projectionType, 1);
        auto f = node.Make();
        if (reversed)
            std::reverse(f->scene.triangles.begin(), f->scene.triangles.end());
        particle_info p = Particle(500, 40, 20);
        f->apply(p);
        SCOPED_TRACE(reversed ? "reversed" : "as read");
        ExpectVec(p.position, -100, 10, -25, 2e-3);
    }
}

// "Scale X" scales all three axes of the apply transform; "Scale Y" and "Scale Z" play no part.
TEST(FieldDeformer, ApplyTransformScalesByScaleXOnEveryAxis) {
    struct Case {
        float scale_x, scale_y, angle_y;
        render::vec3 out;
    };
    const Case cases[] = {
        {200, 50, 0, {30, 10, -6}},  // origin + 2 (10, 5, -3)
        {100, 50, 0, {20, 5, -3}},   // scale 1 and no angles: nothing
        {100, 100, 90, {7, 5, -10}}, // Ry(90) (10, 5, -3) = (-3, 5, -10)
    };
    for (const Case& c : cases) {
        FieldNode node;
        node.Origin(10, 0, 0);
        node.Number(&SimForceData::scaleX, c.scale_x);
        node.Number(&SimForceData::scaleY, c.scale_y);
        node.Number(&SimForceData::rotateY, c.angle_y);
        auto f = node.Make();
        particle_info p = Particle(20, 5, -3);
        f->apply_field_transform(p);
        ExpectVec(p.position, c.out.x, c.out.y, c.out.z);
    }
}

// Feather 0.25 at ratio 0.9: b = 0.6, the state ends 60 % saved and 40 % changed. Each property
// blends only when the field changes it.
TEST(FieldDeformer, FeatherBlendsBackTowardTheSavedState) {
    FieldNode node;
    node.Number(&SimForceData::feather, 25);
    node.Number(&SimForceData::particleSizeAmount, 50);
    node.Number(&SimForceData::particleBlurAmount, 2);
    node.Number(&SimForceData::particleOpacityAmount, 10);
    auto f = node.Make();
    field_saved_state saved;
    saved.position = {10, 20, 30};
    saved.size = 4;
    saved.blur = 1;
    saved.colour = {1.0f, 1.0f, 0.5f, 0.0f};
    const auto changed = [] {
        particle_info p = Particle(0, 0, 0);
        p.size = 2;
        p.blur_radius = 6;
        p.colour = {0.0f, 0.0f, 1.0f, 1.0f};
        return p;
    };
    particle_info p = changed();
    f->feather_blend(saved, p, 0.9f);
    ExpectVec(p.position, 6, 12, 18);
    EXPECT_NEAR(p.size, 3.2f, 1e-5);
    EXPECT_NEAR(p.blur_radius, 3.0f, 1e-5);
    EXPECT_NEAR(p.colour.alpha, 0.6f, 1e-6);
    EXPECT_NEAR(p.colour.red, 0.6f, 1e-6);
    EXPECT_NEAR(p.colour.green, 0.7f, 1e-6);
    EXPECT_NEAR(p.colour.blue, 0.4f, 1e-6);

    // At or inside the band's inner edge (ratio 0.75) nothing blends.
    p = changed();
    f->feather_blend(saved, p, 0.75f);
    ExpectVec(p.position, 0, 0, 0);
    EXPECT_EQ(p.colour.red, 0.0f);

    // Properties the field leaves alone keep their changed value; colour always blends.
    FieldNode plain;
    plain.Number(&SimForceData::feather, 25);
    plain.Number(&SimForceData::particlePositionAmount, 0);
    auto g = plain.Make();
    p = changed();
    g->feather_blend(saved, p, 0.9f);
    ExpectVec(p.position, 0, 0, 0);
    EXPECT_EQ(p.size, 2.0f);
    EXPECT_EQ(p.blur_radius, 6.0f);
    EXPECT_EQ(p.colour.alpha, 0.0f);
    EXPECT_NEAR(p.colour.red, 0.6f, 1e-6);
}

// The over-life curve is sampled at index floor(age / life x 1000); age equal to life is index 1000.
TEST(FieldDeformer, OverLifeSamplesTheCurveByRelativeAge) {
    FieldNode node;
    node.OverLife({{0.0f, 0.0f}, {1.0f, 1.0f}});
    auto f = node.Make();
    struct Case {
        double age, life;
        float w;
    };
    for (const Case& c : {Case{2.0, 2.0, 1.0f}, Case{0.0, 2.0, 0.0f}, Case{0.9995, 1.0, 0.999f},
                          Case{5.0, 2.0, 1.0f}, Case{-1.0, 2.0, 0.0f}}) {
        particle_info p = Particle(0, 0, 0);
        p.age = c.age;
        p.life = c.life;
        EXPECT_NEAR(f->over_life_at(p), c.w, 1e-6) << c.age << " / " << c.life;
    }
    // A flat curve gives its single value at every age.
    cached_curve flat;
    flat.samples = {0.25f};
    EXPECT_EQ(sample_field_curve(flat, 0.7), 0.25f);
}

// The over-life value weighs the field's effect: w = 0.5 halves a Sphere's push.
TEST(FieldDeformer, OverLifeBlendWeighsTheMove) {
    FieldNode node;
    node.OverLife({{0.0f, 0.5f}, {1.0f, 0.5f}});
    auto f = node.Make();
    particle_info p = Particle(50, 0, 0);
    f->apply(p);
    ExpectVec(p.position, 75, 0, 0);
}

// Bend and Twist turn quad and triangle shapes with the space: the rotation angles gain the turn
// about the field's local z axis and the path orientation is turned by it first (Hamilton product,
// the new turn on the left).
TEST(FieldDeformer, BendAndTwistTrackTheTurnOfQuadShapes) {
    struct Case {
        const char* name;
        std::int32_t type;
        int axis;
        int shape;
        render::vec3 in;
        render::vec3 rotation;
        float q[4];
    };
    // Path orientation on entry: a turn of 0.6 about x, (cos 0.3, sin 0.3, 0, 0).
    const Case cases[] = {
        // Bend about Axis Z, theta = 0.01 x 50: the local z turn is -0.5 about world y.
        {"BendAxisZ",
         kFieldBend,
         3,
         3,
         {50, 0, 0},
         {0, -0.5f, 0},
         {0.925637f, 0.286333f, -0.236354f, 0.073113f}},
        // Twist about Axis Y, theta = 0.01 x 50 about world z.
        {"TwistAxisY",
         kFieldTwist,
         2,
         1,
         {10, 50, 0},
         {0, 0, 0.5f},
         {0.925637f, 0.286333f, 0.073113f, 0.236354f}},
        {"DiscsKeepTheirRotation", kFieldTwist, 2, 0, {10, 50, 0}, {0, 0, 0}, {0.955336f, 0.295520f, 0, 0}},
        {"ModelsKeepTheirRotation", kFieldBend, 2, 4, {50, 0, 0}, {0, 0, 0}, {0.955336f, 0.295520f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldNode node(c.type);
        node.Number(&SimForceData::particleBendAmount, 100);
        node.Number(&SimForceData::particleTwisterAmount, 100);
        node.Popup(&SimForceData::axisChoice, c.axis);
        auto f = node.Make();
        particle_info p = Particle(c.in.x, c.in.y, c.in.z);
        p.shape_kind = c.shape;
        p.path_orientation[0] = static_cast<float>(std::cos(0.3));
        p.path_orientation[1] = static_cast<float>(std::sin(0.3));
        f->apply(p);
        ExpectVec(p.rotation, c.rotation.x, c.rotation.y, c.rotation.z, 1e-6);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.path_orientation[i], c.q[i], 1e-5) << i;
        EXPECT_EQ(p.orientation[0], 1.0f); // the particle's own orientation is not touched
    }
}

// apply_all visits the particles present on entry and copies their position into the previous one.
TEST(FieldDeformer, ApplyAllVisitsEveryParticle) {
    FieldNode node;
    auto f = node.Make();
    std::vector<particle_info> list = {Particle(50, 0, 0), Particle(0, 20, 0, 7), Particle(0, 0, 300)};
    f->apply_all(list);
    ExpectVec(list[0].position, 100, 0, 0);
    ExpectVec(list[1].position, 0, 100, 0);
    ExpectVec(list[2].position, 0, 0, 300);
    for (const particle_info& p : list)
        EXPECT_EQ(p.previous_position, p.position);
}

} // namespace
