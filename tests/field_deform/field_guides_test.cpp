// The field guides of the emitter display: discs for Sphere fields, translucent faces for Box and
// Object fields, deformed axis markers for Grad, Radial Grad, Bend, Stretch and Twist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/field_deform/field_node.h"
#include "tests/support/test_data.h"

namespace {

using namespace field_test;
using namespace particles;

std::vector<particle_info> Guides(FieldNode& node, bool shown = true, double size_factor = 1.0) {
    node.record.showHelpers = shown ? 1 : 0;
    auto f = node.Make();
    std::vector<particle_info> display(1); // what is already there stays
    f->apply_emitter_display(display, render::matrix::identity(), size_factor);
    display.erase(display.begin());
    return display;
}

TEST(FieldGuides, SphereDrawsADiscPerOrigin) {
    FieldNode node;
    node.Number(&SimForceData::size, 40);
    node.Origin(3, 4, 5);
    auto one = Guides(node, true, 2.0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].position, (render::vec3{3, 4, 5}));
    EXPECT_FLOAT_EQ(one[0].size, 80.0f); // size / w x the display size factor
    EXPECT_EQ(one[0].shape_kind, 0);
    EXPECT_FLOAT_EQ(one[0].colour.alpha, 0.7f);
    EXPECT_FLOAT_EQ(one[0].colour.red, 0.5f);
    EXPECT_FLOAT_EQ(one[0].colour.green, 0.5f);
    EXPECT_FLOAT_EQ(one[0].colour.blue, 1.0f);

    node.Popup(&SimForceData::originType, 2);
    node.AddNull("A", 10, 0, 0);
    node.AddNull("B", 20, 0, 0);
    auto two = Guides(node);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].position.x, 10.0f);
    EXPECT_EQ(two[1].position.x, 20.0f);
}

// Four quads (faces z = -1, z = 1, y = -1, y = 1 of the unit box, scaled, turned and placed) and
// none on the x faces; their alphas follow the face index.
TEST(FieldGuides, BoxDrawsFourFacesWithTheirAlphas) {
    FieldNode node(kFieldBox);
    node.Origin(5, 6, 7);
    node.Number(&SimForceData::size, 100);
    node.Number(&SimForceData::sizeY, 50);
    node.Number(&SimForceData::sizeZ, 10);
    node.Number(&SimForceData::orientationZ, 30);
    auto quads = Guides(node);
    ASSERT_EQ(quads.size(), 4u);
    const float alphas[4] = {0.048f, 0.1f, 0.08f, 0.06f};
    // The face each quad lies on, in local box coordinates: axis and side.
    const int axis[4] = {2, 2, 1, 1};
    const float side[4] = {-1, 1, -1, 1};
    const double c = std::cos(30.0 * 3.14159265358979 / 180), s = std::sin(30.0 * 3.14159265358979 / 180);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[i].colour.alpha, alphas[i]);
        EXPECT_EQ(quads[i].shape_kind, 3);
        EXPECT_EQ(quads[i].triangle, 0);
        EXPECT_EQ(quads[i].world_position, (render::vec3{5, 6, 7}));
        for (const render::vec3& corner : quads[i].corners) {
            // Back to the unit box: untranslate, turn by -30 degrees about z, unscale.
            const double x = corner.x - 5, y = corner.y - 6, z = corner.z - 7;
            const double local[3] = {(c * x + s * y) / 100, (-s * x + c * y) / 50, z / 10};
            EXPECT_NEAR(local[axis[i]], side[i], 1e-5);
            EXPECT_LE(std::fabs(local[0]), 1.0 + 1e-5);
        }
        // A face on x = +-1 would have all four corners at the same local x.
        const double x0 = (c * (quads[i].corners[0].x - 5) + s * (quads[i].corners[0].y - 6)) / 100;
        const double x2 = (c * (quads[i].corners[2].x - 5) + s * (quads[i].corners[2].y - 6)) / 100;
        EXPECT_NEAR(std::fabs(x0 - x2), 2.0, 1e-5);
    }
}

// The Object field's faces in world space, with the alphas of their index.
TEST(FieldGuides, ObjectDrawsTheModelFaces) {
    QUORVALE_SKIP_WITHOUT_TEST_DATA("obj/cube.obj");
    FieldNode node(kFieldObject);
    node.Model(TestDataFile("obj/cube.obj"));
    node.Number(&SimForceData::modelSize, 1000);
    auto quads = Guides(node);
    ASSERT_EQ(quads.size(), 6u);
    const float alphas[6] = {0.048f, 0.1f, 0.08f, 0.06f, 0.08f, 0.1f};
    for (std::size_t i = 0; i < quads.size(); ++i)
        EXPECT_FLOAT_EQ(quads[i].colour.alpha, alphas[i]) << i;
    // The first face "f 1 2 3 4" of cube.obj at scale 10.
    EXPECT_EQ(quads[0].corners[0], (render::vec3{0, 20, 20}));
    EXPECT_EQ(quads[0].corners[1], (render::vec3{0, 0, 20}));
    EXPECT_EQ(quads[0].corners[2], (render::vec3{20, 0, 20}));
    EXPECT_EQ(quads[0].corners[3], (render::vec3{20, 20, 20}));
}

TEST(FieldGuides, SomeFieldsAndAHiddenNodeDrawNothing) {
    for (std::int32_t type : {std::int32_t{kFieldBlackHole}, std::int32_t{kFieldSpiral}, std::int32_t{12}}) {
        FieldNode node(type);
        EXPECT_TRUE(Guides(node).empty()) << type;
    }
    for (std::int32_t type : {kFieldSphere, kFieldBox, kFieldGrad, kFieldBend}) {
        FieldNode node(type);
        EXPECT_TRUE(Guides(node, false).empty()) << type;
    }
}

// 3 x 101 markers along the field's axes, each passed through the field type.
TEST(FieldGuides, AxisMarkersShowTheDeformation) {
    FieldNode node(kFieldBend);
    node.Number(&SimForceData::particleBendAmount, 100);
    node.Popup(&SimForceData::axisChoice, 2);
    node.Origin(10, 20, 30);
    auto markers = Guides(node, true, 3.0);
    ASSERT_EQ(markers.size(), 303u);
    // The x-axis marker k = 5 (local x = 100) bends by theta = 1: (100 sin 1, 100 - 100 cos 1).
    EXPECT_NEAR(markers[55].position.x, 10 + 84.147098, 1e-3);
    EXPECT_NEAR(markers[55].position.y, 20 + 45.969769, 1e-3);
    EXPECT_NEAR(markers[55].position.z, 30, 1e-3);
    EXPECT_EQ(markers[55].size, 2.5f); // projected without a size change
    EXPECT_EQ(markers[55].random_state, StateAfter(1, 1));
    // A y-axis marker stays on its axis.
    EXPECT_NEAR(markers[101 + 60].position.y, 20 + 200, 1e-3);

    // Grad fades the markers above its plane: at local y = 100 of size 200 the alpha halves.
    FieldNode grad(kFieldGrad);
    grad.Number(&SimForceData::size, 200);
    auto faded = Guides(grad);
    EXPECT_FLOAT_EQ(faded[101 + 50 + 5].colour.alpha, 0.7f * 0.5f);
    EXPECT_FLOAT_EQ(faded[101 + 50 - 2].colour.alpha, 0.7f);
}

// A Twist field shows its Infinite twist whatever "Field Affect:" says: markers that lie outside
// the sphere get the same guides as with Infinite.
TEST(FieldGuides, TwistInSphereShowsTheInfiniteTwist) {
    const auto twist = [](int affect) {
        FieldNode node(kFieldTwist);
        node.Number(&SimForceData::particleTwisterAmount, 100);
        node.Popup(&SimForceData::axisChoice, 4);
        node.Number(&SimForceData::orientationZ, 20);
        node.Number(&SimForceData::size, 10);
        node.Popup(&SimForceData::affectArea, affect);
        return Guides(node);
    };
    const auto infinite = twist(1);
    ASSERT_EQ(infinite.size(), 303u);
    for (int affect : {2, 3}) {
        const auto shown = twist(affect);
        ASSERT_EQ(shown.size(), infinite.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].position, infinite[i].position) << affect << " " << i;
            EXPECT_EQ(shown[i].random_state, StateAfter(1, 1)) << affect << " " << i;
        }
    }
}

} // namespace
