// The field types, one particle each, against values worked out by hand or with a short
// double-precision script (sines and cosines, the random stream), never read back from the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/field_deform/field_node.h"
#include "tests/support/test_data.h"

namespace {

using namespace field_test;
using namespace particles;

// Runs one particle through one field per table row and compares position, size, colour, blur and
// random state with the row's values. A row's setup changes a FieldNode that starts from defaults,
// Make turns the node into a field, and apply changes the particle in place. Setup therefore has
// to run before Make. The random state is compared exactly, so a field that draws once more or
// once less fails even when the particle lands in the right place.
struct Vec {
    float x, y, z;
};
// Alpha comes first, in the rows as well as in the particle's colour, so {0.5f, 1, 1, 1} is
// half-transparent white.
struct Colour {
    float a, r, g, b;
};

// Rows are filled in by position, so the order of the members matters: a new one belongs at the
// end with a default, or the values of existing rows shift. The defaults stand for a particle that
// keeps its size, colour and blur.
struct ModeCase {
    const char* name;
    std::int32_t type;
    // May be null, for rows that run on the node's default settings.
    std::function<void(FieldNode&)> setup;
    Vec in;
    Vec out;
    // How many random numbers apply must take. Sphere, box, grad and bend rows draw once even if
    // the particle is left alone, while the object and spiral rows draw none.
    int draws;
    // 10 is also the size the particle starts with, so rows that leave this out check that the
    // size is unchanged.
    float size_out = 10.0f;
    // In the halfway Radial Grad row the particle at (30, 40, 0) is 50 from the centre of a field
    // of size 100, so red ends midway between its own 1 and the field's 0.2, at 0.6, and alpha at
    // 0.5.
    Colour colour_out = {1.0f, 1.0f, 1.0f, 1.0f};
    float blur_out = 0.0f;
    // Matters for the result where randomize is on: with seed 123456789 the particle makes 0.7816
    // of its move, so x goes from 40 to 40 + 0.7816 x 30 = 63.447.
    std::uint32_t seed = 1;
    Colour colour_in = {1.0f, 1.0f, 1.0f, 1.0f};
    float blur_in = 0.0f;
    // For the position alone; size, colour and blur have fixed, tighter limits. The two rows with
    // the cube far from the field origin raise it to 2e-3.
    float tolerance = 1e-3f;
};

// Lets the test framework show a failing row by its name instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const ModeCase& c) {
    return os << c.name;
}

// Setups shared by several rows.
void SphereAt(FieldNode& n) {
    n.Origin(10.0f, -20.0f, 5.0f);
}
// Turns the field round so that it acts on particles outside the shape. The one at (100, 100, 5)
// is 150 from the sphere's origin and is pulled in to 100, at (70, 60, 5).
void Enclosed(FieldNode& n) {
    n.Checkbox(&SimForceData::invert, true);
}
// With 50 percent on a size of 100 the effect fades between distance 50 and 100. At distance 80
// the strength is (100 - 80) / 50 = 0.4, so the particle makes 0.4 of the 20 left to the surface
// and stops at 88. At 40 it is still inside the band and goes all the way.
void Feather(FieldNode& n, float percent) {
    n.Number(&SimForceData::feather, percent);
}
// Three different half extents show which axis is hit first. From (50, 10, 0) the x side is
// reached at twice the offset and the y side at five times, so the particle stops at (100, 20, 0).
void BoxSizes(FieldNode& n) {
    n.Number(&SimForceData::size, 100.0f);
    n.Number(&SimForceData::sizeY, 50.0f);
    n.Number(&SimForceData::sizeZ, 10.0f);
}
void FieldColour(FieldNode& n, float r, float g, float b) {
    // At 100 percent the field's colour replaces the particle's wherever the field acts in full.
    n.Number(&SimForceData::particleColourAmount, 100.0f);
    n.Colour(1.0f, r, g, b);
}
// The cube.obj model (two units wide from 0 to 2) centred and scaled by 100: half extent 100.
void Cube(FieldNode& n) {
    n.Model(TestDataFile("obj/cube.obj"));
    // Centring turns the model's 0..2 into -1..1, and the size of 10000 percent then scales it to
    // -100..100. A particle at (50, 10, 30) leaves through the side at x = 100, at (100, 20, 60).
    n.Checkbox(&SimForceData::modelSnapToCentre, true);
    n.Number(&SimForceData::modelSize, 10000.0f);
}
// Picks the far crossing. From (200, 20, 60) the ray through the origin enters the cube at (100,
// 10, 30) and leaves it at (-100, -10, -30); without this setting the first of these is used.
void Far(FieldNode& n) {
    n.Popup(&SimForceData::projectionType, 1);
}
// The cube centred on the world origin while the field origin is at (x, y, z).
void CubeAwayFromOrigin(FieldNode& n, float x, float y, float z) {
    // The model position is scaled by 100 along with the model, hence the division: with x = 300,
    // -3 x 100 cancels the origin. The ray from (500, 40, 20) moves by (-200, -10, -15) per step
    // and meets the origin after one, the cube at x = 100 after two, at (100, 20, -10), and leaves
    // it after three, at (-100, 10, -25). So both crossings lie beyond the origin.
    Cube(n);
    n.Origin(x, y, z);
    n.record.modelPositionXY = n.pool.Point(-x / 100.0f, -y / 100.0f);
    n.Number(&SimForceData::modelPositionZ, -z / 100.0f);
}
// An offset of 50 along x with k = 0.01 is an angle of 0.5: x becomes sin(0.5) / 0.01 = 47.943 and
// the rise is (1 - cos(0.5)) / 0.01 = 12.242, both measured from the field origin.
void Bend(FieldNode& n) {
    n.Number(&SimForceData::particleBendAmount, 100.0f);
    n.Popup(&SimForceData::axisChoice, 2);
}
// At height 50 the turn is 0.01 x 50 = 0.5 radians, so (10, 50, 0) goes to (10 cos 0.5, 50, 10 sin
// 0.5). In the feathered sphere row the particle is 50.99 from the centre, which gives a
// smootherstep weight of 0.4814; that blends the positions, not the angle: 10 - 0.4814 x 1.2242 =
// 9.4106.
void Twist(FieldNode& n) {
    n.Number(&SimForceData::particleTwisterAmount, 100.0f);
    n.Popup(&SimForceData::axisChoice, 2);
}
// Type 2 turns by the full distance from the origin and type 1 by the distance in the XZ plane,
// 0.01 radians per unit. A size amount of 100 keeps the size; 200 adds 1 to a size of 10 at
// distance 100 and 0.5 at distance 50.
void Spiral(FieldNode& n, int type, float size_amount) {
    n.Number(&SimForceData::rotationAmountOrSpiralAmount, 100.0f);
    n.Popup(&SimForceData::rotationAxisOrSpiralType, type);
    n.Number(&SimForceData::spiralAmountBySize, size_amount);
}

class DeformModes : public testing::TestWithParam<ModeCase> {};

TEST_P(DeformModes, MoveAndChangeTheParticleAsWorkedOut) {
    const ModeCase& c = GetParam();
    // The one field type whose rows read a model file, so a checkout without the test data still
    // runs the others.
    if (c.type == kFieldObject)
        QUORVALE_SKIP_WITHOUT_TEST_DATA("obj/cube.obj");
    FieldNode node(c.type);
    // Calling an empty std::function throws, so rows with a null setup have to be passed over
    // here.
    if (c.setup)
        c.setup(node);
    auto field = node.Make();
    // Holds for the rows with an unknown type or a missing model file as well: Make still returns
    // a field, and that field leaves the particle alone.
    ASSERT_NE(field, nullptr);
    particle_info p = Particle(c.in.x, c.in.y, c.in.z, c.seed);
    // Size is not set here, so it stays at the value that Particle gives it.
    p.colour = {c.colour_in.a, c.colour_in.r, c.colour_in.g, c.colour_in.b};
    p.blur_radius = c.blur_in;
    field->apply(p);
    EXPECT_NEAR(p.position.x, c.out.x, c.tolerance);
    EXPECT_NEAR(p.position.y, c.out.y, c.tolerance);
    EXPECT_NEAR(p.position.z, c.out.z, c.tolerance);
    EXPECT_NEAR(p.size, c.size_out, 1e-4f);
    EXPECT_NEAR(p.colour.alpha, c.colour_out.a, 1e-5f);
    EXPECT_NEAR(p.colour.red, c.colour_out.r, 1e-5f);
    EXPECT_NEAR(p.colour.green, c.colour_out.g, 1e-5f);
    EXPECT_NEAR(p.colour.blue, c.colour_out.b, 1e-5f);
    EXPECT_NEAR(p.blur_radius, c.blur_out, 1e-5f);
    // Steps the seed forward by the row's number of draws and expects the same state, which
    // catches a skipped or extra draw that would shift the random numbers of whatever follows.
    EXPECT_EQ(p.random_state, StateAfter(c.seed, c.draws));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Golden, DeformModes, testing::Values(
    // Sphere of size 100 around (10, -20, 5).
    ModeCase{"SphereInsideGoesToTheSurface", kFieldSphere, SphereAt, {40, 20, 5}, {70, 60, 5}, 1},
    ModeCase{"SphereOutsideIsUntouched", kFieldSphere, SphereAt, {100, 100, 5}, {100, 100, 5}, 1},
    ModeCase{"SphereEncloseOutsideGoesToTheSurface", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); Enclosed(n); }, {100, 100, 5}, {70, 60, 5}, 1},
    ModeCase{"SphereEncloseInsideIsUntouched", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); Enclosed(n); }, {40, 20, 5}, {40, 20, 5}, 1},
    ModeCase{"SphereFeatherBandEndsSixtyPercentBack", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); Feather(n, 50); }, {90, -20, 5}, {98, -20, 5}, 1},
    ModeCase{"SphereInsideTheFeatherBandGetsTheFullEffect", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); Feather(n, 50); }, {50, -20, 5}, {110, -20, 5}, 1},
    ModeCase{"SphereChangesSizeColourOpacityAndBlur", kFieldSphere,
             [](FieldNode& n) {
                 // One row covers the four changes: 50 percent takes the size from 10 to 5 and the
                 // alpha from 0.8 to 0.4, the colour is replaced in full, and the blur is added, 1
                 // + 3 = 4.
                 SphereAt(n);
                 n.Number(&SimForceData::particleSizeAmount, 50);
                 FieldColour(n, 0.2f, 0.4f, 0.6f);
                 n.Number(&SimForceData::particleOpacityAmount, 50);
                 n.Number(&SimForceData::particleBlurAmount, 3);
             },
             {40, 20, 5}, {70, 60, 5}, 1, 5.0f, {0.4f, 0.2f, 0.4f, 0.6f}, 4.0f, 1, {0.8f, 1, 1, 1}, 1.0f},
    ModeCase{"SphereRandomizeScalesTheAmountByTheDraw", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); n.Number(&SimForceData::randomize, 100); },
             {40, 20, 5}, {63.447451f, 51.263268f, 5}, 1, 10.0f, {1, 1, 1, 1}, 0.0f, 123456789u},
    ModeCase{"SphereOfSizeZeroOnlyDraws", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); n.Number(&SimForceData::size, 0); }, {40, 20, 5}, {40, 20, 5}, 1},
    ModeCase{"SphereLeavesAParticleAtItsOrigin", kFieldSphere, SphereAt, {10, -20, 5}, {10, -20, 5}, 1},
    ModeCase{"SphereApplyScaleDoublesAboutTheOrigin", kFieldSphere,
             [](FieldNode& n) { SphereAt(n); n.Number(&SimForceData::scaleX, 200); }, {40, 20, 5}, {130, 140, 5}, 1},

    // Box with half extents (100, 50, 10) around the world origin.
    ModeCase{"BoxInsideGoesToTheSurface", kFieldBox, BoxSizes, {50, 10, 0}, {100, 20, 0}, 1},
    ModeCase{"BoxIsOrientedByTheField", kFieldBox,
             [](FieldNode& n) { BoxSizes(n); n.Number(&SimForceData::orientationZ, 90); }, {10, 50, 0}, {20, 100, 0}, 1},
    ModeCase{"BoxOutsideIsUntouched", kFieldBox, BoxSizes, {150, 0, 0}, {150, 0, 0}, 1},
    ModeCase{"BoxEncloseOutsideGoesToTheSurface", kFieldBox,
             [](FieldNode& n) { BoxSizes(n); Enclosed(n); }, {300, 0, 0}, {100, 0, 0}, 1},
    ModeCase{"BoxFeatherUsesTheDistanceRatio", kFieldBox,
             [](FieldNode& n) { BoxSizes(n); Feather(n, 50); }, {80, 0, 0}, {88, 0, 0}, 1},
    ModeCase{"BoxWithAZeroSizeOnlyDraws", kFieldBox,
             [](FieldNode& n) { BoxSizes(n); n.Number(&SimForceData::sizeZ, 0); Enclosed(n); }, {50, 10, 0}, {50, 10, 0}, 1},
    ModeCase{"BoxLeavesAParticleAtItsCentre", kFieldBox, BoxSizes, {0, 0, 0}, {0, 0, 0}, 1},

    // Grad of size 100: acts on the positive local y side only.
    ModeCase{"GradBelowThePlaneIsUntouched", kFieldGrad, nullptr, {0, -10, 0}, {0, -10, 0}, 1},
    ModeCase{"GradHalfwayHalvesTheAlpha", kFieldGrad, nullptr, {0, 50, 0}, {0, 50, 0}, 1, 10.0f, {0.5f, 1, 1, 1}},
    ModeCase{"GradHalfwayBlendsColourAndBlur", kFieldGrad,
             [](FieldNode& n) { FieldColour(n, 0, 0, 0); n.Number(&SimForceData::particleBlurAmount, 4); },
             {0, 50, 0}, {0, 50, 0}, 1, 10.0f, {0.5f, 0.5f, 0.5f, 0.5f}, 2.0f},
    ModeCase{"GradBeyondItsSizeTakesTheFullChange", kFieldGrad,
             [](FieldNode& n) { FieldColour(n, 0, 0, 0); n.Number(&SimForceData::particleBlurAmount, 4); },
             {0, 150, 0}, {0, 150, 0}, 1, 10.0f, {0, 0, 0, 0}, 4.0f},
    ModeCase{"GradWithFullOpacityKeepsTheAlpha", kFieldGrad,
             [](FieldNode& n) { n.Number(&SimForceData::particleOpacityAmount, 100); }, {0, 50, 0}, {0, 50, 0}, 1},
    ModeCase{"GradMeasuresInTheFieldsOrientation", kFieldGrad,
             [](FieldNode& n) { n.Number(&SimForceData::orientationX, 90); }, {0, 0, 50}, {0, 0, 50}, 1, 10.0f,
             {0.5f, 1, 1, 1}},

    // Radial Grad of size 100 around the world origin.
    ModeCase{"RadialGradAtTheOriginTakesTheFieldColour", kFieldRadialGrad,
             [](FieldNode& n) { FieldColour(n, 0.2f, 0.4f, 0.6f); }, {0, 0, 0}, {0, 0, 0}, 0, 10.0f, {1, 0.2f, 0.4f, 0.6f}},
    ModeCase{"RadialGradAtItsSizeKeepsItsColour", kFieldRadialGrad,
             [](FieldNode& n) { FieldColour(n, 0.2f, 0.4f, 0.6f); }, {0, 100, 0}, {0, 100, 0}, 0, 10.0f, {0, 1, 1, 1}},
    ModeCase{"RadialGradHalfway", kFieldRadialGrad,
             [](FieldNode& n) { FieldColour(n, 0.2f, 0.4f, 0.6f); n.Number(&SimForceData::particleBlurAmount, 4); },
             {30, 40, 0}, {30, 40, 0}, 0, 10.0f, {0.5f, 0.6f, 0.7f, 0.8f}, 2.0f},

    // Black Hole.
    ModeCase{"BlackHoleFullAmountLandsOnTheOrigin", kFieldBlackHole,
             [](FieldNode& n) {
                 // The whole offset shrinks to zero here, so the three rotations have nothing left
                 // to turn and the particle lands on the origin. In the half-amount row an offset
                 // of 50 out of 100 remains, and there the swirl shows.
                 SphereAt(n);
                 n.Number(&SimForceData::rotateX, 30);
                 n.Number(&SimForceData::rotateY, 40);
                 n.Number(&SimForceData::rotateZ, 50);
             },
             {300, -200, 100}, {10, -20, 5}, 1},
    ModeCase{"BlackHoleHalfAmountPullsHalfwayAndSwirls", kFieldBlackHole,
             [](FieldNode& n) { n.Number(&SimForceData::amount, 50); n.Number(&SimForceData::rotateZ, 90); },
             {100, 0, 0}, {-45.134268f, -21.515061f, 0}, 1},

    // Object: the cube of half extent 100 around the world origin.
    ModeCase{"ObjectInsideGoesOutToTheSurface", kFieldObject, Cube, {50, 10, 30}, {100, 20, 60}, 0},
    ModeCase{"ObjectInsideFarGoesOutToTheSurface", kFieldObject,
             [](FieldNode& n) { Cube(n); Far(n); }, {50, 10, 30}, {100, 20, 60}, 0},
    ModeCase{"ObjectOutsideIsUntouched", kFieldObject, Cube, {150, 0, 0}, {150, 0, 0}, 0},
    ModeCase{"ObjectEncloseNearStopsWhereTheRayEnters", kFieldObject,
             [](FieldNode& n) { Cube(n); Enclosed(n); }, {200, 20, 60}, {100, 10, 30}, 0},
    ModeCase{"ObjectEncloseFarGoesWhereTheRayLeaves", kFieldObject,
             [](FieldNode& n) { Cube(n); Enclosed(n); Far(n); }, {200, 20, 60}, {-100, -10, -30}, 0},
    ModeCase{"ObjectFeatherUsesTheDistanceRatio", kFieldObject,
             [](FieldNode& n) { Cube(n); Feather(n, 50); }, {80, 8, 24}, {88, 8.8f, 26.4f}, 0},
    ModeCase{"ObjectEncloseFarWithBothCrossingsBeyondTheOrigin", kFieldObject,
             [](FieldNode& n) { CubeAwayFromOrigin(n, 300, 30, 5); Enclosed(n); Far(n); },
             {500, 40, 20}, {-100, 10, -25}, 0, 10.0f, {1, 1, 1, 1}, 0.0f, 1, {1, 1, 1, 1}, 0.0f, 2e-3f},
    ModeCase{"ObjectEncloseNearWithBothCrossingsBeyondTheOrigin", kFieldObject,
             [](FieldNode& n) { CubeAwayFromOrigin(n, 300, 30, 5); Enclosed(n); },
             {500, 40, 20}, {100, 20, -10}, 0, 10.0f, {1, 1, 1, 1}, 0.0f, 1, {1, 1, 1, 1}, 0.0f, 2e-3f},
    ModeCase{"ObjectEncloseFarMissingTheModelSetsSizeZero", kFieldObject,
             [](FieldNode& n) { CubeAwayFromOrigin(n, 500, 0, 0); Enclosed(n); Far(n); },
             {500, 300, 0}, {500, 300, 0}, 0, 0.0f},
    ModeCase{"ObjectEncloseNearMissingTheModelLeavesTheParticle", kFieldObject,
             [](FieldNode& n) { CubeAwayFromOrigin(n, 500, 0, 0); Enclosed(n); }, {500, 300, 0}, {500, 300, 0}, 0},
    ModeCase{"ObjectLeavesAParticleAtItsOrigin", kFieldObject, Cube, {0, 0, 0}, {0, 0, 0}, 0},
    ModeCase{"ObjectWithoutItsModelFileTouchesNothing", kFieldObject,
             [](FieldNode& n) { n.Model("/nonexistent/field-model.obj"); }, {0.5f, 0, 0}, {0.5f, 0, 0}, 0},

    // Bend with "Axis:" Axis Y, k = 0.01.
    ModeCase{"BendCurvesTheLocalXAxis", kFieldBend,
             [](FieldNode& n) { Bend(n); n.Origin(10, 20, 30); }, {60, 20, 37}, {57.942554f, 32.241744f, 37}, 1},
    ModeCase{"BendLeavesTheLocalYAxis", kFieldBend,
             [](FieldNode& n) { Bend(n); n.Origin(10, 20, 30); }, {10, 50, 37}, {10, 50, 37}, 1},
    ModeCase{"BendAboutAxisZ", kFieldBend,
             [](FieldNode& n) { Bend(n); n.Popup(&SimForceData::axisChoice, 3); }, {50, 0, 0}, {47.942554f, 0, 12.241744f}, 1},
    ModeCase{"BendWithoutAmountOnlyDraws", kFieldBend, nullptr, {50, 0, 0}, {50, 0, 0}, 1},

    // Stretch 1000: a = 0.001.
    ModeCase{"StretchScalesByTheHeight", kFieldStretch,
             [](FieldNode& n) { n.Number(&SimForceData::particleStretchAmount, 1000); n.Popup(&SimForceData::axisChoice, 2); },
             {10, 20, 0}, {13.99f, 20.02f, 0}, 0},

    // Twist, k = 0.01.
    ModeCase{"TwistTurnsWithTheHeight", kFieldTwist, Twist, {10, 50, 0}, {8.775826f, 50, 4.794255f}, 1},
    ModeCase{"TwistInSphereAtItsSizeOnlyDraws", kFieldTwist,
             [](FieldNode& n) { Twist(n); n.Popup(&SimForceData::affectArea, 2); }, {60, 80, 0}, {60, 80, 0}, 1},
    ModeCase{"TwistInSphereInsideWithoutFeather", kFieldTwist,
             [](FieldNode& n) { Twist(n); n.Popup(&SimForceData::affectArea, 2); }, {10, 50, 0}, {8.775826f, 50, 4.794255f}, 1},
    ModeCase{"TwistInSphereFadesBySmootherstep", kFieldTwist,
             [](FieldNode& n) { Twist(n); n.Popup(&SimForceData::affectArea, 2); Feather(n, 100); },
             {10, 50, 0}, {9.410635f, 50, 2.308140f}, 1},
    ModeCase{"TwistWithAnUnknownAffectAreaDoesNothing", kFieldTwist,
             [](FieldNode& n) { Twist(n); n.Popup(&SimForceData::affectArea, 3); }, {10, 50, 0}, {10, 50, 0}, 0},

    // Spiral.
    ModeCase{"SpiralAllAxesTurnsAndGrows", kFieldSpiral, [](FieldNode& n) { Spiral(n, 2, 200); },
             {100, 0, 0}, {54.030231f, 0, -84.147098f}, 0, 11.0f},
    ModeCase{"SpiralSizeAmount100KeepsTheSize", kFieldSpiral, [](FieldNode& n) { Spiral(n, 2, 100); },
             {100, 0, 0}, {54.030231f, 0, -84.147098f}, 0, 10.0f},
    ModeCase{"SpiralWithoutAmountNeverChangesTheSize", kFieldSpiral,
             [](FieldNode& n) { Spiral(n, 2, 200); n.Number(&SimForceData::rotationAmountOrSpiralAmount, 0); },
             {100, 0, 0}, {100, 0, 0}, 0, 10.0f},
    ModeCase{"SpiralYAxisUsesTheDistanceInTheXZPlane", kFieldSpiral, [](FieldNode& n) { Spiral(n, 1, 200); },
             {30, 50, 40}, {45.504498f, 50, 20.720536f}, 0, 10.5f},
    ModeCase{"SpiralTwistTurnsAboutX", kFieldSpiral,
             [](FieldNode& n) { n.Number(&SimForceData::particleTwistAmount, 100); n.Number(&SimForceData::size, 400); },
             {0, 10, 0}, {0, 0, 10}, 0},
    ModeCase{"SpiralFeatherBeyondTheSizeKeepsTheSavedPosition", kFieldSpiral,
             [](FieldNode& n) { Spiral(n, 2, 200); n.Number(&SimForceData::size, 50); Feather(n, 100); },
             {100, 0, 0}, {100, 0, 0}, 0, 11.0f},
    ModeCase{"SpiralOfSizeZeroSkipsTheFeather", kFieldSpiral,
             [](FieldNode& n) { Spiral(n, 2, 100); n.Number(&SimForceData::size, 0); Feather(n, 100); },
             {100, 0, 0}, {54.030231f, 0, -84.147098f}, 0},

    // Field types outside 1 to 10 do nothing and draw nothing.
    ModeCase{"UnknownFieldTypeDoesNothing", 12, nullptr, {40, 20, 5}, {40, 20, 5}, 0}
));
// clang-format on

} // namespace
