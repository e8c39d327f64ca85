// The Maps field without a host: the graph maps against values worked out by hand, the layer maps
// on frames held in memory, the emitter sizes of "Size Type:" From Emitter and the map box guides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/maths/quaternion.h"
#include "tests/maps_deform/maps_node.h"

namespace {

using namespace maps_test;

// Every field the maps write, compared; the random state must have advanced by exactly one draw.
void ExpectParticle(const particle_info& got, const particle_info& want, std::uint32_t drawn_state) {
    // The positions, size, colour, rotation and orientation share this absolute tolerance, which
    // leaves room for float rounding of the hand-worked numbers; the random value has its own
    // below.
    constexpr float tol = 1e-5f;
    // Compared exactly, because the state is an integer: one draw too many or too few gives a
    // different state and would shift whatever random numbers come after the field.
    EXPECT_EQ(got.random_state, drawn_state);
    EXPECT_NEAR(got.position.x, want.position.x, tol);
    EXPECT_NEAR(got.position.y, want.position.y, tol);
    EXPECT_NEAR(got.position.z, want.position.z, tol);
    EXPECT_NEAR(got.size, want.size, tol);
    EXPECT_NEAR(got.colour.alpha, want.colour.alpha, tol);
    EXPECT_NEAR(got.colour.red, want.colour.red, tol);
    EXPECT_NEAR(got.colour.green, want.colour.green, tol);
    EXPECT_NEAR(got.colour.blue, want.colour.blue, tol);
    EXPECT_NEAR(got.random_value, want.random_value, 1e-6);
    EXPECT_NEAR(got.rotation.x, want.rotation.x, tol);
    EXPECT_NEAR(got.rotation.y, want.rotation.y, tol);
    EXPECT_NEAR(got.rotation.z, want.rotation.z, tol);
    // Compared component by component with its sign, so a quaternion and its negative count as
    // different here although they describe the same turn.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got.orientation[i], want.orientation[i], tol) << "orientation " << i;
}

// One row of the table. What a row's expected function leaves alone is also checked, since the
// wanted particle starts as a copy of the prepared one and ExpectParticle compares the untouched
// fields too.
struct GraphCase {
    const char* name;
    std::function<void(MapsNode&)> configure;
    // May be null, in which case the particle stays as ParticleAt makes it.
    std::function<void(particle_info&)> prepare;  // on the particle before the field
    // Must be set, because the loop calls it without a check; a row that expects no change passes
    // an empty function.
    std::function<void(particle_info&)> expected; // the hand-worked change
};

// The box is 200 units on the origin; the particle at (50, -20, 70) has map coordinates
// (0.75, 0.4, 0.85), size 10 and colour (A 0.8, R 0.2, G 0.4, B 0.6).
TEST(MapsGraph, HandWorkedCases) {
    // A turn by pi/2 has the quaternion (cos(pi/4), sin(pi/4) x axis), scalar part at index 0, and
    // both factors equal this number, about 0.7071.
    const float c45 = static_cast<float>(std::cos(kPi / 4));
    const GraphCase cases[] = {
        {"Opacity, flat 0.5: alpha halves", [](MapsNode&) {}, nullptr,
         [](particle_info& p) { p.colour.alpha = 0.4f; }},
        {"Opacity, flat 0.5, far outside the box: the edge value", [](MapsNode&) {},
         [](particle_info& p) {
             // 5000 is far past the half extent of 100. The flat curve has the same value at the
             // edge as inside, so alpha still becomes 0.8 x 0.5 = 0.4.
             p.position = {5000.0f, -900.0f, 0.0f};
         },
         [](particle_info& p) { p.colour.alpha = 0.4f; }},
        {"Opacity, Amount 50: t = 0.4, alpha = 0.8 x 0.5 x 0.5 + 0.4",
         [](MapsNode& n) { n.record.amount = n.pool.Number(50); }, nullptr,
         [](particle_info& p) { p.colour.alpha = 0.6f; }},
        {"Size on X, ramp: g = 0.75",
         [](MapsNode& n) {
             // With the ramp the curve's value equals the map coordinate, so each result shows
             // which axis was read. Here 0.75 x 10 = 7.5.
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kSize);
         },
         nullptr, [](particle_info& p) { p.size = 7.5f; }},
        {"Size on Y, ramp: g = 0.4",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kSize);
             n.record.mapProjectionType = n.pool.Popup(kY);
         },
         nullptr, [](particle_info& p) { p.size = 4.0f; }},
        {"Size on Z, ramp: g = 0.85",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kSize);
             n.record.mapProjectionType = n.pool.Popup(kZ);
         },
         nullptr, [](particle_info& p) { p.size = 8.5f; }},
        {"Size, offset 0.1 and affected Size 50: 0.85 x 10 x 0.5",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kSize);
             // The offset is a percentage added to the curve's value before the size is scaled:
             // 0.75 + 0.1 = 0.85. The affected size of 50 then halves 8.5 to 4.25.
             n.record.mapAffectOffset = n.pool.Number(10);
             n.record.particleSizeAmount = n.pool.Number(50);
         },
         nullptr, [](particle_info& p) { p.size = 4.25f; }},
        {"Size, offset below -g: no negative size",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kSize);
             // An offset of -1 turns 0.75 into -0.25, which would give a size of -2.5; the result
             // has to stop at 0.
             n.record.mapAffectOffset = n.pool.Number(-100);
         },
         nullptr, [](particle_info& p) { p.size = 0.0f; }},
        {"Position on X, Apply Axis Sphere: the default y moves by 0.75",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             // With an amount of 1 the shift in units equals the curve's value, so the expected
             // change can be read straight from the coordinate.
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         nullptr, [](particle_info& p) { p.position.y += 0.75f; }},
        {"Position on Z, Apply Axis Normal: the default x moves by 0.85",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.mapProjectionType = n.pool.Popup(kZ);
             // The projection picks the coordinate and the apply axis picks the direction: 0.85 is
             // read on z, yet the particle moves along x.
             n.record.mapProjectionApply = n.pool.Popup(9);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         nullptr, [](particle_info& p) { p.position.x += 0.85f; }},
        {"Position, Apply Axis X",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.mapProjectionApply = n.pool.Popup(1);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         nullptr, [](particle_info& p) { p.position.x += 0.75f; }},
        {"Position, Apply Axis XZ",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             // Both axes get the full 0.75; the shift is neither split between them nor scaled to
             // unit length.
             n.record.mapProjectionApply = n.pool.Popup(5);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         nullptr,
         [](particle_info& p) {
             p.position.x += 0.75f;
             p.position.z += 0.75f;
         }},
        {"Position, Apply Axis XYZ by noise (0.5, 2, -1)",
         [](MapsNode& n) {
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.mapProjectionApply = n.pool.Popup(7);
             // Affect type 2 multiplies the shift by the particle's noise, one noise value per
             // axis: 0.75 x 0.5 = 0.375, 0.75 x 2 = 1.5 and 0.75 x -1 = -0.75. Negative noise
             // reverses the direction.
             n.record.mapAffectType = n.pool.Popup(2);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         [](particle_info& p) {
             p.noise[0] = 0.5f;
             p.noise[1] = 2.0f;
             p.noise[2] = -1.0f;
         },
         [](particle_info& p) {
             p.position.x += 0.375f;
             p.position.y += 1.5f;
             p.position.z -= 0.75f;
         }},
        {"Opacity by noise: w1 = 0.5 scales the mapped part",
         [](MapsNode& n) { n.record.mapAffectType = n.pool.Popup(2); },
         [](particle_info& p) { p.noise[0] = 0.5f; }, [](particle_info& p) { p.colour.alpha = 0.2f; }},
        {"Color, Amount 50: halfway to the colour curve, alpha kept",
         [](MapsNode& n) {
             // A single sample gives the same colour at whatever coordinate is read. Its alpha of
             // 1 differs from the particle's 0.8, so a field that copied alpha along would fail.
             n.curves->color_over_length.samples = {GR_ARGB{1.0f, 0.1f, 0.3f, 0.9f}};
             n.record.mapUseSelection = n.pool.Popup(kColor);
             n.record.amount = n.pool.Number(50);
         },
         nullptr,
         [](particle_info& p) {
             // Each channel is the mean of old and new: (0.2 + 0.1) / 2, (0.4 + 0.3) / 2 and (0.6
             // + 0.9) / 2.
             p.colour.red = 0.15f;
             p.colour.green = 0.35f;
             p.colour.blue = 0.75f;
         }},
        {"Color type acts as Graph",
         [](MapsNode& n) {
             n.curves->color_over_length.samples = {GR_ARGB{1.0f, 0.1f, 0.3f, 0.9f}};
             // The Color type has to read the same colour curve as Graph does. With the amount
             // left at its default the colour is replaced outright, not mixed.
             n.record.mapType = n.pool.Popup(kColorType);
             n.record.mapUseSelection = n.pool.Popup(kColor);
         },
         nullptr,
         [](particle_info& p) {
             p.colour.red = 0.1f;
             p.colour.green = 0.3f;
             p.colour.blue = 0.9f;
         }},
        {"Texture, ramp: the random value becomes 0.75",
         [](MapsNode& n) {
             // The starting random value of 0.3 must be replaced, not scaled: scaling would give
             // 0.225 instead of 0.75.
             n.RampCurve();
             n.record.mapUseSelection = n.pool.Popup(kTexture);
         },
         [](particle_info& p) { p.random_value = 0.3; }, [](particle_info& p) { p.random_value = 0.75; }},
        {"Texture, negative curve: 0",
         [](MapsNode& n) {
             // Together with the next row this pins the range of the result: -0.5 ends at 0 and 3
             // ends at 1, so the random value stays within 0 to 1.
             n.FlatCurve(-0.5f);
             n.record.mapUseSelection = n.pool.Popup(kTexture);
         },
         [](particle_info& p) { p.random_value = 0.3; }, [](particle_info& p) { p.random_value = 0.0; }},
        {"Texture, curve above 1: at most 1",
         [](MapsNode& n) {
             n.FlatCurve(3.0f);
             n.record.mapUseSelection = n.pool.Popup(kTexture);
         },
         [](particle_info& p) { p.random_value = 0.3; }, [](particle_info& p) { p.random_value = 1.0; }},
        {"Rotation, Apply Axis X: a quad turns by pi/2 about y",
         [](MapsNode& n) {
             // No curve is set, so the default flat 0.5 applies and gives a turn of pi/2. The quad
             // shape matters as well, since a disc is not turned at all.
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionApply = n.pool.Popup(1);
         },
         [](particle_info& p) { p.shape_kind = 1; },
         [c45](particle_info& p) {
             // The turn has to show up twice, as an angle in rotation and as a quaternion in
             // orientation, whose index 2 is the y part.
             p.rotation.y = static_cast<float>(kPi / 2);
             p.orientation[0] = c45;
             p.orientation[2] = c45;
         }},
        {"Rotation, Apply Axis Y: a flat quad turns about x",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionApply = n.pool.Popup(2);
         },
         [](particle_info& p) { p.shape_kind = 3; },
         [c45](particle_info& p) {
             p.rotation.x = static_cast<float>(kPi / 2);
             p.orientation[0] = c45;
             p.orientation[1] = c45;
         }},
        {"Rotation, Apply Axis Sphere on Y: the default axis z, after the existing turn",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionType = n.pool.Popup(kY);
         },
         [c45](particle_info& p) {
             p.shape_kind = 2;
             // This angle deliberately disagrees with the quarter turn held in orientation. A
             // field that rebuilt the orientation from the angles, instead of multiplying the new
             // turn onto it, would give another result.
             p.rotation.x = 1.0f;
             p.orientation[0] = c45; // pi/2 about x
             p.orientation[1] = c45;
         },
         [c45](particle_info& p) {
             // (c, 0, 0, s) (c, s, 0, 0) with c = s = cos(pi/4).
             p.rotation.z = static_cast<float>(kPi / 2);
             // Each component is 0.5. The sign of the y part fixes the order of the product: with
             // the factors swapped, orientation[2] would be -0.5, so the new turn must stand on
             // the left.
             p.orientation[0] = c45 * c45;
             p.orientation[1] = c45 * c45;
             p.orientation[2] = c45 * c45;
             p.orientation[3] = c45 * c45;
         }},
        {"Rotation leaves discs alone",
         [](MapsNode& n) {
             // The particle keeps the shape ParticleAt gives it. Nothing may change, yet the
             // random draw must still take place, because the loop checks the state in this row
             // too.
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionApply = n.pool.Popup(1);
         },
         nullptr, [](particle_info&) {}},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row keeps one row's settings from leaking into the next.
        MapsNode node;
        c.configure(node);
        SimRenderData render;
        auto maps = node.Make(render);
        particle_info p = ParticleAt({50.0f, -20.0f, 70.0f});
        if (c.prepare)
            c.prepare(p);
        // Copied after prepare and before apply, so it holds the true starting state and expected
        // has just the change to write down.
        particle_info want = p;
        c.expected(want);
        // The expected state is found by advancing a copy with one draw, taken before apply
        // changes the particle's own.
        std::uint32_t state = p.random_state;
        NextUnit(state);
        maps->apply(p);
        ExpectParticle(p, want, state);
    }
}

// Only X, Y and Z project a graph: the others draw their number and change nothing else.
TEST(MapsGraph, OtherProjectionsOnlyDraw) {
    // 0 and 10 are passed as raw popup numbers; such values must fall through quietly like the
    // named projections beside them.
    for (int project : {int(kXY), int(kXZ), int(kYZ), int(kXYZ), int(kSphere), int(kUV), 0, 10}) {
        for (int affect : {kOpacity, kSize, kColor, kPosition, kRotation, kTexture}) {
            SCOPED_TRACE(testing::Message() << "project " << project << ", affect " << affect);
            MapsNode node;
            node.record.mapProjectionType = node.pool.Popup(project);
            node.record.mapUseSelection = node.pool.Popup(affect);
            SimRenderData render;
            auto maps = node.Make(render);
            particle_info p = ParticleAt({50.0f, -20.0f, 70.0f});
            // A disc ignores Rotation anyway, so with the default shape the Rotation pass would
            // prove nothing; a quad would turn if the projection were let through.
            p.shape_kind = 1;
            const particle_info before = p;
            std::uint32_t state = p.random_state;
            NextUnit(state);
            maps->apply(p);
            ExpectParticle(p, before, state);
        }
    }
}

// k = (1 - randomize x r) x amount with r the particle's next draw.
TEST(MapsGraph, RandomizeScalesTheAmountByTheDraw) {
    MapsNode node;
    node.record.randomize = node.pool.Number(50);
    SimRenderData render;
    auto maps = node.Make(render);
    // Several starting states give several draws, so a field that used a fixed factor instead of
    // the draw would not match them.
    for (std::uint32_t seed : {7u, 123456u, 2147483646u}) {
        SCOPED_TRACE(seed);
        particle_info p = ParticleAt({0.0f, 0.0f, 0.0f});
        p.random_state = seed;
        std::uint32_t state = seed;
        // The 50 becomes 0.5 and is scaled by the same draw the field will make. With r = 0.5, for
        // instance, k = 1 - 0.25 = 0.75.
        const double k = 1.0 - 0.5 * NextUnit(state);
        // The mapped alpha and the old one are mixed by k. With k = 0.75 that is 0.8 x 0.5 x 0.75
        // + 0.25 x 0.8 = 0.5.
        const double alpha = 0.8 * 0.5 * k + (1.0 - k) * 0.8;
        maps->apply(p);
        EXPECT_NEAR(p.colour.alpha, alpha, 1e-6);
        EXPECT_EQ(p.random_state, state);
    }
}

// The box follows the field's origin and orientation; its full extents are the three sizes.
TEST(MapsGraph, BoxCoordinatesFollowOriginSizeAndOrient) {
    // A coordinate is the point minus the origin, turned back by the field's orientation, divided
    // by the size of that axis, plus 0.5, and held within 0 to 1. For the moved origin, (150 -
    // 100) / 200 + 0.5 = 0.75; for the clamped row, y would be 60 / 100 + 0.5 = 1.1 and stops at
    // 1.
    const struct {
        const char* name;
        float origin[3];
        float size[3];
        // The sizes of the three axes differ in the turned row, so turning the point the wrong way
        // or dividing by the wrong size shows up in the result.
        float orient_z; // degrees
        render::vec3 p;
        render::vec3 uvw;
    } cases[] = {
        {"centre", {0, 0, 0}, {200, 200, 200}, 0, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {"moved origin", {100, -50, 20}, {200, 100, 40}, 0, {150, -25, 30}, {0.75f, 0.75f, 0.75f}},
        {"faces clamp", {0, 0, 0}, {200, 100, 40}, 0, {-1000, 60, 19}, {0.0f, 1.0f, 0.975f}},
        // R(-90 degrees about z) takes (0, 50, 0) to (50, 0, 0).
        {"turned a quarter about z", {0, 0, 0}, {200, 100, 40}, 90, {0, 50, 0}, {0.75f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapsNode node;
        node.record.positionXY = node.pool.Point(c.origin[0], c.origin[1]);
        node.record.positionZ = node.pool.Number(c.origin[2]);
        node.record.size = node.pool.Number(c.size[0]);
        node.record.sizeY = node.pool.Number(c.size[1]);
        node.record.sizeZ = node.pool.Number(c.size[2]);
        node.record.orientationZ = node.pool.Number(c.orient_z);
        SimRenderData render;
        auto maps = node.Make(render);
        const render::vec3 uvw = maps->map_box_coordinates(c.p);
        EXPECT_NEAR(uvw.x, c.uvw.x, 1e-6f);
        EXPECT_NEAR(uvw.y, c.uvw.y, 1e-6f);
        EXPECT_NEAR(uvw.z, c.uvw.z, 1e-6f);
    }
}

// With "Origin Use:" Null(s) the map is laid once around each selected null, in list order, each
// pass acting on the result of the last; the guides then sit on the last origin.
TEST(MapsGraph, OnePassPerSelectedNull) {
    MapsNode node;
    node.RampCurve();
    node.record.mapUseSelection = node.pool.Popup(kSize);
    node.record.originType = node.pool.Popup(2);
    // Needed for the second half, where the guides reveal which origin the field was left on.
    node.record.showHelpers = 1;
    SimRenderData render;
    for (float x : {0.0f, 100.0f}) {
        Quorvale_Layer_generic null_layer;
        // The null's position sits in the last row of its matrix, so this moves it along x and
        // leaves it unturned.
        null_layer.matrix.mat[3][0] = x;
        render.layers.push_back(null_layer);
    }
    auto maps = node.Make(render);
    // Fatal on failure, because the numbers below hold for exactly two passes.
    ASSERT_EQ(maps->origins.size(), 2u);
    particle_info p = ParticleAt({50.0f, 0.0f, 0.0f});
    std::uint32_t state = p.random_state;
    NextUnit(state);
    NextUnit(state);
    maps->apply(p);
    // u = 0.75 around the first null, then 0.25 around the second: 10 x 0.75 x 0.25.
    EXPECT_NEAR(p.size, 1.875f, 1e-5f);
    EXPECT_EQ(p.random_state, state) << "one draw per pass";
    std::vector<particle_info> display;
    maps->apply_emitter_display(display, render::matrix::identity(), 1.0);
    ASSERT_FALSE(display.empty());
    // The box is 200 wide, so its first point lies 100 left of the origin: 100 - 100 = 0 for the
    // second null, where the first would give -100.
    EXPECT_NEAR(display[0].position.x, 0.0f, 1e-4f) << "the first outline point of the last origin's box";
}

// "Size Type:" From Emitter takes the emitter's size (a layer emitter's layer size and 100), never
// below 0.00001 on an axis; Size XYZ keeps the field's own sizes.
TEST(MapsGraph, SizeFromTheEmitter) {
    // The layer's 640 x 360 is set in every row and must be used just when the kind is 4 and a
    // layer is chosen. Without a layer a layer emitter falls back to its own three sizes.
    const struct {
        const char* name;
        int size_type;
        int kind;
        int layer_id;
        float emitter_size[3];
        float want[3];
    } cases[] = {
        {"Size XYZ keeps the field's sizes", 2, 1, 0, {10, 20, 30}, {200, 200, 200}},
        {"a point emitter's size", 1, 1, 0, {10, 20, 30}, {10, 20, 30}},
        {"size 0 on an axis", 1, 1, 0, {0, 50, -4}, {0.00001f, 50, 0.00001f}},
        {"a layer emitter's layer", 1, 4, 12, {10, 20, 30}, {640, 360, 100}},
        {"a layer emitter without a layer", 1, 4, 0, {10, 20, 30}, {10, 20, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the emitter whose parameters it hands out, so it is destroyed after it.
        test_support::SimParamPool pool;
        SimEmitterData emitter;
        emitter.sizeX = pool.Number(c.emitter_size[0]);
        emitter.sizeY = pool.Number(c.emitter_size[1]);
        emitter.sizeZ = pool.Number(c.emitter_size[2]);
        emitter.layerID = c.layer_id;
        emitter.layerSourceWidth = 640;
        emitter.layerSourceHeight = 360;
        emitter_generator generator;
        // The generator holds a plain pointer, so the emitter has to stay alive for as long as the
        // generator is used.
        generator.emitter = &emitter;
        generator.kind = c.kind;
        MapsNode node;
        node.record.mapSizeType = node.pool.Popup(c.size_type);
        SimRenderData render;
        auto maps = node.Make(render, &generator);
        EXPECT_FLOAT_EQ(maps->size, c.want[0]);
        EXPECT_FLOAT_EQ(maps->size_y, c.want[1]);
        EXPECT_FLOAT_EQ(maps->size_z, c.want[2]);
        // The map box has those extents: x = size / 4 from the origin lies at u = 0.75.
        const render::vec3 uvw = maps->map_box_coordinates({c.want[0] / 4.0f, 0.0f, 0.0f});
        // This holds for the tiny axis too: the lower limit of 0.00001 keeps the division by the
        // size defined where the emitter's size is 0.
        EXPECT_NEAR(uvw.x, 0.75f, 1e-6f);
    }
}

// The other tests get the manipulator from the node helper; this one goes through the builder that
// turns field records into manipulators.
TEST(MapsGraph, ListBuilderMakesTheMapsKindForFieldType11) {
    MapsNode node;
    SimRenderData render;
    particles::manipulator_list list;
    particles::make_manipulators(list, {&node.record}, render, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_EQ(list.size(), 1u);
    // The cast yields null if the builder made another kind. The pointer is borrowed from the list
    // entry, which keeps ownership.
    auto* maps = dynamic_cast<particles::maps_deform_manipulator*>(list[0].get());
    ASSERT_NE(maps, nullptr);
    std::vector<particle_info> particles{ParticleAt({0.0f, 0.0f, 0.0f})};
    // Run through the list's own interface over a whole vector, with the default settings: flat
    // 0.5 on Opacity takes alpha from 0.8 to 0.4.
    list[0]->apply_all(particles);
    EXPECT_NEAR(particles[0].colour.alpha, 0.4f, 1e-6f);
}

// Layer maps on frames held in memory, in the three pixel depths.
class MapsMemoryFrame : public ::testing::TestWithParam<int> {
protected:
    // A width x height frame of the depth, rows padded by 3 pixels, every pixel (a, r, g, b).
    void MakeFrame(int width, int height, float a, float r, float g, float b) {
        // The parameter is the pixel kind: 1 for 8 bits, 2 for 16 bits and 3 for float. Four
        // channels make 4, 8 or 16 bytes a pixel.
        const int kind = GetParam();
        const int pixel_bytes = kind == 3 ? 16 : kind == 2 ? 8 : 4;
        view = PF_LayerDef{};
        view.world_flags = kind == 3 ? PF_WorldFlag_FLOAT : kind == 2 ? PF_WorldFlag_DEEP : 0;
        view.width = width;
        view.height = height;
        // Rows are longer than width x pixel size, so a reader that steps by the width instead of
        // rowbytes lands on the wrong pixels.
        view.rowbytes = (width + 3) * pixel_bytes;
        // One spare row of zeros follows the frame, so a sampler that steps one row too far reads
        // wrong values inside the buffer, not memory beyond it. Assigning may move the buffer,
        // which is why view.data is set afterwards.
        pixels.assign(std::size_t(view.rowbytes) * std::size_t(height + 1), 0);
        view.data = pixels.data();
        // The padding columns are filled too, with 0.25 in each channel, so that a read past the
        // last column gives a wrong number that the sampling cases can notice.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width + 3; ++x)
                PutPixel(view, x, y, x < width ? a : 0.25f, x < width ? r : 0.25f, x < width ? g : 0.25f,
                         x < width ? b : 0.25f);
        // The render's depth has to match the frame's flags, or the frame counts as unusable and
        // reads as zero.
        render.key_info.pixel_kind = kind;
    }

    // Stands in for fetching the layer. The cache must be filled before take_frame, which picks up
    // what it finds there. The view is copied but its data still points into pixels, so MakeFrame
    // must not run again while the frame is in use.
    void Hold(particles::maps_deform_manipulator& maps) {
        maps.texture_cache.valid = true;
        maps.texture_cache.views = {view};
        maps.take_frame();
    }

    // Expected values pass through the frame's depth, because the integer formats hold steps: 0.25
    // x 255 = 63.75 is not a whole number, so 8 bits cannot store 0.25 exactly.
    float S(float v) const { return Stored(GetParam(), v); }

    // Owns the memory behind view.data and behind the copies of view placed in a texture cache.
    std::vector<unsigned char> pixels;
    PF_LayerDef view{};
    SimRenderData render;
};

// The texel under (u, v): nearest pixel, or the bilinear mix with "Sample Quality:" High; the far
// edge repeats the last pixel and never reads the row's padding.
TEST_P(MapsMemoryFrame, SamplingNearestAndBilinear) {
    MapsNode node;
    node.record.mapType = node.pool.Popup(kLayer);
    node.record.mapSourceLayer = node.pool.Layer(5);
    auto maps = node.Make(render);
    // The manipulator already exists when the frame and the render's depth are set, so it has to
    // look at the render's current state, not at a copy from when it was made. Red then rises by
    // column and green by row, so a result tells which pixel was read.
    MakeFrame(4, 2, 1.0f, 0.0f, 0.0f, 0.0f);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            PutPixel(view, x, y, 1.0f, 0.25f * float(x), 0.5f * float(y), 0.125f);
    Hold(*maps);

    // The position is u x 4 columns and v x 2 rows, with no half-pixel shift: u = 0.375 gives 1.5,
    // the mean of 0.25 and 0.5. At u = 0.9375 it is 3.75, and mixing in the padding there would
    // give 0.375 instead of the repeated 0.75.
    const struct {
        const char* name;
        int quality;
        float u, v;
        float red, green;
    } cases[] = {
        {"nearest, inside", 1, 0.3f, 0.2f, 0.25f, 0.0f},
        {"nearest, far corner", 1, 1.0f, 1.0f, 0.75f, 0.5f},
        {"bilinear, halfway between columns 1 and 2", 2, 0.375f, 0.0f, 0.375f, 0.0f},
        {"bilinear, a quarter into row 1 towards row 2 (repeated)", 2, 0.0f, 0.625f, 0.0f, 0.5f},
        {"bilinear at u = 1: the edge pixel", 2, 1.0f, 0.0f, 0.75f, 0.0f},
        {"bilinear, between the last column and the edge", 2, 0.9375f, 0.0f, 0.75f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set straight on the manipulator, so the same held frame serves both qualities: 1 for
        // nearest and 2 for bilinear.
        maps->sample_quality = c.quality;
        const particles::map_texel t = maps->sample_map_layer(c.u, c.v);
        EXPECT_NEAR(t.alpha, 1.0f, 1e-4f);
        EXPECT_NEAR(t.red, S(c.red), 1e-4f);
        EXPECT_NEAR(t.green, S(c.green), 1e-4f);
        EXPECT_NEAR(t.blue, S(0.125f), 1e-4f);
    }
}

// Without a usable frame every texel is (0, 0, 0, 0).
TEST_P(MapsMemoryFrame, NoUsableFrameReadsZero) {
    using spoil_fn = std::function<void(particles::maps_deform_manipulator&, SimRenderData&)>;
    // The control row shows that the setup does deliver 0.5, so a zero in the other rows comes
    // from what was spoiled. The depth row maps 1 to 2, 2 to 3 and 3 to 1, which never leaves the
    // kind unchanged. Rows of 4 bytes are too short for 3 pixels at each depth.
    const struct {
        const char* name;
        spoil_fn before; // before the frame is taken
        // Runs once the frame is held; begin_step has to let go of it, so a later apply without
        // another take_frame reads zero.
        spoil_fn after;  // after
        bool usable;
    } cases[] = {
        {"usable (control)", nullptr, nullptr, true},
        {"no frame fetched", [](auto& m, auto&) { m.texture_cache.valid = false; }, nullptr, false},
        {"no pixels", [](auto& m, auto&) { m.texture_cache.views[0].data = nullptr; }, nullptr, false},
        {"rows shorter than the frame", [](auto& m, auto&) { m.texture_cache.views[0].rowbytes = 4; },
         nullptr, false},
        {"a frame of another depth than the render's",
         [](auto&, auto& r) { r.key_info.pixel_kind = r.key_info.pixel_kind % 3 + 1; }, nullptr, false},
        {"given back", nullptr, [](auto& m, auto&) { m.begin_step(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass because this also restores the render's pixel kind, which the
        // depth row changes on the shared fixture.
        MakeFrame(3, 3, 0.5f, 0.5f, 0.5f, 0.5f);
        MapsNode node;
        node.record.mapType = node.pool.Popup(kLayer);
        node.record.mapSourceLayer = node.pool.Layer(5);
        node.record.mapProjectionType = node.pool.Popup(kXY);
        // Color from a layer writes alpha as well as red, green and blue, unlike Color from a
        // graph, so one particle shows the whole texel.
        node.record.mapUseSelection = node.pool.Popup(kColor);
        auto maps = node.Make(render);
        // Filled by hand here instead of through Hold, so that a row can spoil the cache between
        // filling it and taking the frame.
        maps->texture_cache.valid = true;
        maps->texture_cache.views = {view};
        if (c.before)
            c.before(*maps, render);
        maps->take_frame();
        if (c.after)
            c.after(*maps, render);
        // At the centre of the box, but the frame has one colour throughout, so the result does
        // not depend on the texel picked.
        particle_info p = ParticleAt({0.0f, 0.0f, 0.0f});
        maps->apply(p);
        const float want = c.usable ? S(0.5f) : 0.0f;
        EXPECT_NEAR(p.colour.alpha, want, 1e-4f);
        EXPECT_NEAR(p.colour.red, want, 1e-4f);
        EXPECT_NEAR(p.colour.green, want, 1e-4f);
        EXPECT_NEAR(p.colour.blue, want, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, MapsMemoryFrame, ::testing::Values(1, 2, 3), [](const auto& info) {
    // The suffix becomes part of the test name, for which GoogleTest accepts only letters, digits
    // and underscores.
    return info.param == 1 ? "Bits8" : info.param == 2 ? "Bits16" : "Float";
});

// "Layer" 0: the Layer type draws its number and changes nothing.
TEST(MapsLayer, NoLayerOnlyDraws) {
    // Choosing no layer is different from choosing one whose frame cannot be used: here the
    // particle keeps its values, while there it is overwritten with zeros.
    for (int affect : {kOpacity, kSize, kColor, kPosition, kRotation, kTexture}) {
        SCOPED_TRACE(affect);
        MapsNode node;
        node.record.mapType = node.pool.Popup(kLayer);
        node.record.mapProjectionType = node.pool.Popup(kXY);
        node.record.mapUseSelection = node.pool.Popup(affect);
        SimRenderData render;
        auto maps = node.Make(render);
        maps->set_step_time(0.04f);
        particle_info p = ParticleAt({10.0f, 20.0f, 30.0f});
        p.shape_kind = 1;
        const particle_info before = p;
        std::uint32_t state = p.random_state;
        NextUnit(state);
        maps->apply(p);
        ExpectParticle(p, before, state);
    }
}

// The guides: the three planes of the map box, 1604 points each, and the projection's outline.
TEST(MapsGuides, OutlinesOfTheBoxAndTheProjection) {
    // 4812 is 3 x 1604, the box planes alone; 6416 is 4 x 1604, with one more outline for the
    // projection. XYZ, Sphere and UV add none.
    const struct {
        int project;
        std::size_t points;
    } counts[] = {{kXYZ, 4812}, {kX, 6416},  {kY, 6416},      {kZ, 6416}, {kXY, 6416},
                  {kXZ, 6416},  {kYZ, 6416}, {kSphere, 4812}, {kUV, 4812}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.project);
        MapsNode node;
        node.record.showHelpers = 1;
        node.record.mapProjectionType = node.pool.Popup(c.project);
        SimRenderData render;
        auto maps = node.Make(render);
        std::vector<particle_info> display;
        maps->apply_emitter_display(display, render::matrix::identity(), 3.0);
        EXPECT_EQ(display.size(), c.points);
    }
    // The same call on a node whose display switch was left at its default.
    MapsNode node;
    SimRenderData render;
    auto maps = node.Make(render);
    std::vector<particle_info> display;
    maps->apply_emitter_display(display, render::matrix::identity(), 3.0);
    EXPECT_TRUE(display.empty()) << "the display switch is off";
}

TEST(MapsGuides, PointsLieOnTheOutlines) {
    MapsNode node;
    node.record.showHelpers = 1;
    node.record.mapProjectionType = node.pool.Popup(kYZ);
    node.record.positionXY = node.pool.Point(10, 20);
    node.record.positionZ = node.pool.Number(30);
    // Three different extents, so an outline that swaps two axes puts its points in visibly wrong
    // places.
    node.record.size = node.pool.Number(200);
    node.record.sizeY = node.pool.Number(100);
    node.record.sizeZ = node.pool.Number(50);
    node.record.orientationZ = node.pool.Number(45); // the outlines do not follow it
    SimRenderData render;
    auto maps = node.Make(render);
    std::vector<particle_info> d;
    maps->apply_emitter_display(d, render::matrix::identity(), 3.0);
    // Fatal on failure, since the points below are read by index. The total is three box planes
    // and one projection outline.
    ASSERT_EQ(d.size(), 4u * 1604u);
    // An outline has 401 steps of k, from -200 to 200, with two points each for bottom and top and
    // again for left and right: 2 x 802 = 1604. Neighbouring steps lie 200 / 400 = 0.5 apart in x
    // and 100 / 400 = 0.25 in y. The planes start at 0, 1604 and 3208, the projection outline at
    // 4812.
    const struct {
        std::size_t index;
        render::vec3 p;
    } points[] = {
        // x-y plane: k = -200 bottom then top, the last pair k = 200 left then right.
        {0, {-90, -30, 30}},
        {1, {-90, 70, 30}},
        {2, {-89.5f, -30, 30}},
        {802, {-90, -30, 30}},
        {804, {-90, -29.75f, 30}},
        {1603, {110, 70, 30}},
        // x-z plane: (x, y, 0) turned a quarter about x goes to (x, 0, y).
        {1604, {-90, 20, 5}},
        {1605, {-90, 20, 55}},
        // y-z plane, width size_z and height size_y: (x, y, 0) turned about y goes to (0, y, -x).
        {3208, {10, -30, 55}},
        {3209, {10, 70, 55}},
        // The YZ projection outline: 0.8 x 50 by 0.8 x 100 in the y-z plane.
        {4812, {10, -20, 50}},
        {4813, {10, 60, 50}},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(c.index);
        const particle_info& p = d[c.index];
        EXPECT_NEAR(p.position.x, c.p.x, 1e-4f);
        EXPECT_NEAR(p.position.y, c.p.y, 1e-4f);
        EXPECT_NEAR(p.position.z, c.p.z, 1e-4f);
        // From here on the fixed look of a guide point is checked; it has to be the same on the
        // box planes and on the projection outline.
        EXPECT_EQ(p.shape_kind, 0);
        EXPECT_FLOAT_EQ(p.size, 2.5f);
        EXPECT_FLOAT_EQ(p.colour.alpha, 0.7f);
        EXPECT_FLOAT_EQ(p.colour.red, 0.5f);
        EXPECT_FLOAT_EQ(p.colour.green, 0.5f);
        EXPECT_FLOAT_EQ(p.colour.blue, 1.0f);
        EXPECT_EQ(p.random_state, 1u);
        EXPECT_EQ(p.transfer_mode, 1);
        // Half of the life of 1 checked next, so a guide point is in the middle of its life.
        EXPECT_EQ(p.age, 0.5);
        EXPECT_EQ(p.life, 1.0);
    }
    // Projected through the camera: w divides the position and the size stays.
    render::matrix camera = render::matrix::identity();
    // With the rest of the matrix the identity, this gives w = 2 for each point, so the first one
    // goes from (-90, -30) to (-45, -15).
    camera.m[3][3] = 2.0f;
    std::vector<particle_info> projected;
    maps->apply_emitter_display(projected, camera, 3.0);
    ASSERT_EQ(projected.size(), d.size());
    EXPECT_NEAR(projected[0].position.x, -45.0f, 1e-4f);
    EXPECT_NEAR(projected[0].position.y, -15.0f, 1e-4f);
    // The size must not be divided by w along with the position.
    EXPECT_FLOAT_EQ(projected[0].size, 2.5f);
}

} // namespace
