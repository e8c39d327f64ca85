// The set-up of a bundle run: the emitter generator's point sets by kind and the context's particle
// look, built from records whose parameters hold fixed values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "tests/support/sim_params.h"

namespace {

// The default intensity of 1.0 gives a repeat weight of 1 in a spline selection, so only tests
// that pass an intensity of their own see larger weights.
Quorvale_Light named_light(const char* name, double intensity = 1.0) {
    Quorvale_Light light;
    std::strncpy(light.name, name, sizeof light.name - 1);
    light.intensity = intensity;
    return light;
}

Quorvale_Layer_generic named_layer(const char* name) {
    Quorvale_Layer_generic layer;
    std::strncpy(layer.name, name, sizeof layer.name - 1);
    return layer;
}

std::vector<Quorvale_Light> lights_named(const std::vector<const char*>& names) {
    std::vector<Quorvale_Light> lights;
    for (const char* name : names)
        lights.push_back(named_light(name));
    return lights;
}

// One emitter, one particle node and the render settings of a 640 x 480 output at 25 fps.
struct SetupRig {
    // Sets only the render values that most tests share. Emitter and particle parameters stay
    // unset until a test assigns them, so each test shows the parameters it depends on and also
    // runs the set-up with the others missing.
    SetupRig() {
        render.frame_rate = 25.0f;
        render.out_width = 640;
        render.out_height = 480;
    }

    // Call this before make_generator, since the generator's constructor reads both popups and
    // picks its point set from them. Without it the emitter has no type parameter at all, which
    // the tests of shadows and orientation accept because they look only at the context.
    void emitter_kind(int kind, int emitting = kEmittingDefault) {
        emitter.emitterType = pool.Popup(kind);
        emitter.emittingType = pool.Popup(emitting);
    }
    // One light-matrix entry per light of the render settings (the render job fills them so).
    void add_light_matrices() {
        // The loop counts the lights present at the time of the call, so render.lights must be
        // filled first; with an empty list it adds nothing.
        for (std::size_t i = 0; i < render.lights.size(); ++i)
            emitter.lightMatrices.push_back(SimParamMatrix{});
    }
    // The generator keeps the addresses of the rig's emitter, particle, render settings and light
    // list, so it must not outlive the rig. Tests declare it after the rig, which destroys it
    // first. Parameters have to be assigned before this call, because the constructor already
    // reads them.
    std::unique_ptr<emitter_generator> make_generator(float time = 1.0f) {
        return std::make_unique<emitter_generator>(&emitter, &render.lights, &render, &particle, time);
    }
    // The context stores the generator's address, so the generator must live as long as the
    // context is used. The time defaults to the same second as make_generator; a test that changes
    // one has to pass the same value to the other.
    void setup_context(emitter_generator& generator, double time = 1.0) {
        SetupEmitterGeneration(context, &particle, &render, &emitter, &render.lights, &generator, time,
                               &bundle);
    }

    // First member, so the parameters it hands out are destroyed after the records that refer to
    // them.
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimRenderData render;
    SimBundle bundle;
    generation_context context;
};

// ---- Grid ----

struct GridCase {
    // The wanted cell counts are floats because the generator keeps whole numbers in float fields;
    // only the product of the three is an integer.
    const char* name;
    float x, y, z;
    int grid_type;
    float want_x, want_y, want_z;
    int want_count;
};

TEST(GeneratorSetup, GridCellCountsAreFlooredToAtLeastOneAndGiveTheCount) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GridCase cases[] = {
        {"half cell becomes one", 0.5f, 3.0f, 2.0f, 1, 1.0f, 3.0f, 2.0f, 6},
        {"fractions floor", 2.9f, 4.5f, 1.2f, 1, 2.0f, 4.0f, 1.0f, 8},
        {"zero and negative become one", 0.0f, -4.0f, 1.0f, 1, 1.0f, 1.0f, 1.0f, 1},
        {"NaN becomes one", nan, 5.0f, 1.0f, 1, 1.0f, 5.0f, 1.0f, 5},
        {"cube", 4.0f, 4.0f, 4.0f, 1, 4.0f, 4.0f, 4.0f, 64},
        {"unknown type leaves the count", 3.0f, 3.0f, 1.0f, 7, 3.0f, 3.0f, 1.0f, 0},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRig rig;
        rig.emitter_kind(kEmitterGrid);
        rig.emitter.gridX = rig.pool.Number(c.x);
        rig.emitter.gridY = rig.pool.Number(c.y);
        rig.emitter.gridZ = rig.pool.Number(c.z);
        rig.emitter.gridType = rig.pool.Popup(c.grid_type);
        auto generator = rig.make_generator();
        EXPECT_EQ(generator->kind, kEmitterGrid);
        EXPECT_EQ(generator->grid_x, c.want_x);
        EXPECT_EQ(generator->grid_y, c.want_y);
        EXPECT_EQ(generator->grid_z, c.want_z);
        EXPECT_EQ(generator->grid_type, c.grid_type);
        EXPECT_EQ(generator->count, c.want_count);
    }
}

// Two latitude divisions and four longitudes give (2 - 1) * 4 = 4 ring points, and the two poles
// make 6. The order matters as much as the positions, because the points are compared by index.
TEST(GeneratorSetup, SphereGridRunsFromTheSouthPoleThroughOneRingToTheNorthPole) {
    SetupRig rig;
    rig.emitter_kind(kEmitterGrid);
    rig.emitter.gridX = rig.pool.Number(2.0f);
    rig.emitter.gridY = rig.pool.Number(4.0f);
    rig.emitter.gridZ = rig.pool.Number(1.0f);
    rig.emitter.gridType = rig.pool.Popup(2);
    auto generator = rig.make_generator();

    // Latitude and longitude steps pi / 2: one ring at latitude 0 with longitudes 0, pi/2, pi, 3pi/2
    // (the angles in single precision, their cosines and sines in double).
    const render::vec3 want[] = {
        {-4.371139e-8f, -0.0f, -1.0f}, {1.0f, 0.0f, 0.0f},           {-4.3711388e-8f, 1.0f, 0.0f},
        {-1.0f, -8.742278e-8f, 0.0f},  {1.1924881e-8f, -1.0f, 0.0f}, {-4.371139e-8f, -0.0f, 1.0f},
    };
    ASSERT_EQ(generator->sphere_grid.size(), std::size(want));
    EXPECT_EQ(generator->count, 6);
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        // EXPECT_FLOAT_EQ allows only a few units in the last place, so near zero it demands the
        // exact small residue. The cosine of pi / 2 rounded to single precision is about -4.37e-8,
        // and a result of plain 0 would fail here.
        EXPECT_FLOAT_EQ(generator->sphere_grid[i].x, want[i].x);
        EXPECT_FLOAT_EQ(generator->sphere_grid[i].y, want[i].y);
        EXPECT_FLOAT_EQ(generator->sphere_grid[i].z, want[i].z);
    }
    // The comparison above treats -0.0 and 0.0 as equal, so the sign of the south pole's y needs
    // its own check.
    EXPECT_TRUE(std::signbit(generator->sphere_grid.front().y));
}

TEST(GeneratorSetup, SphereGridPointsLieOnTheUnitSphereWithoutRepeats) {
    struct Case {
        int lat, lon;
        std::size_t rings, per_ring;
    };
    // X latitude divisions give X - 1 rings between the poles; Y longitudes per ring.
    const Case cases[] = {{3, 6, 2, 6}, {4, 8, 3, 8}, {1, 5, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " x " << c.lon);
        emitter_generator generator;
        std::vector<render::vec3> points;
        const double pi = 3.14159265358979323846;
        // The steps are passed as angles rounded to float, so their multiples can land slightly
        // before or after the pole. The size check below catches a ring gained or lost through
        // that rounding.
        make_sphere_grid_points(generator, points, static_cast<float>(pi / c.lat),
                                static_cast<float>(2.0 * pi / c.lon));
        EXPECT_EQ(points.size(), 2 + c.rings * c.per_ring);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const render::vec3& p = points[i];
            // The squared length is enough here: it is 1 exactly when the length is 1, and no
            // square root adds an error of its own.
            EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);
            if (i > 0) {
                const render::vec3& q = points[i - 1];
                EXPECT_FALSE(p.x == q.x && p.y == q.y && p.z == q.z) << "point " << i << " repeats";
            }
        }
        // Latitudes never decrease.
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_GE(points[i].z + 1e-6f, points[i - 1].z);
    }
}

// ---- Lights ----

struct LightCase {
    // indices lists the selected lights in list order, and count is their number. bits has one
    // entry per light when something matches; after a fallback it has one more, so "Rim" over
    // three lights gives {1, 0, 0, 0}. Code that walks bits must therefore not take its size for
    // the number of lights.
    const char* filter;
    std::vector<const char*> lights;
    std::vector<std::int32_t> indices;
    std::vector<std::uint8_t> bits;
    int count;
};

// A filter selects by prefix, so "Fill" picks both "Fill" and "Fill 2". An empty filter, or one
// that begins with "All", picks every light. When nothing matches, light 0 is used, so the emitter
// still has one point to emit from.
TEST(GeneratorSetup, LightEmitterSelectsLightsByNameWithTheFirstLightAsFallback) {
    const LightCase cases[] = {
        {"Key", {"Key A", "Fill", "Key B"}, {0, 2}, {1, 0, 1}, 2},
        {"Rim", {"Key A", "Fill", "Key B"}, {0}, {1, 0, 0, 0}, 1},
        {"", {"Key A", "Fill", "Key B"}, {0, 1, 2}, {1, 1, 1}, 3},
        {"All", {"Key A", "Fill"}, {0, 1}, {1, 1}, 2},
        {"All lights", {"Key A", "Fill"}, {0, 1}, {1, 1}, 2},
        {"Fill", {"Key A", "Fill", "Fill 2"}, {1, 2}, {0, 1, 1}, 2},
        // A name shorter than the filter never matches.
        {"Key AB", {"Key A", "Fill"}, {0}, {1, 0, 0}, 1},
        // Case matters.
        {"key", {"Key A"}, {0}, {1, 0}, 1},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter '" << c.filter << "'");
        SetupRig rig;
        rig.emitter_kind(kEmitterLight);
        rig.render.lights = lights_named(c.lights);
        // Has to follow the assignment of the lights, as it adds one matrix for each of them.
        rig.add_light_matrices();
        rig.emitter.originNameFilter.text = c.filter;
        auto generator = rig.make_generator();
        EXPECT_EQ(generator->light_indices, c.indices);
        EXPECT_EQ(generator->selected_lights.bits, c.bits);
        EXPECT_EQ(generator->count, c.count);
        // The position lists are sized by the whole light list and not by the selection, so the
        // values in light_indices can be used on them directly.
        EXPECT_EQ(generator->light_positions_t1.size(), c.lights.size());
        EXPECT_EQ(generator->light_positions_t0.size(), c.lights.size());
        EXPECT_EQ(generator->light_positions_next.size(), c.lights.size());
    }
}

// The two halves differ in where the set-up stops. Without matrices no selection is made at all,
// so the index list stays empty. With a matrix but no lights the fallback still runs and records
// index 0 although no light stands behind it, so that index must not be used on render.lights.
TEST(GeneratorSetup, LightEmitterWithoutLightMatricesOrLightsKeepsOnePoint) {
    {
        SCOPED_TRACE("lights but no matrices");
        SetupRig rig;
        rig.emitter_kind(kEmitterLight);
        rig.render.lights = lights_named({"Key A", "Key B"});
        rig.emitter.originNameFilter.text = "Key";
        auto generator = rig.make_generator();
        EXPECT_EQ(generator->count, 1);
        EXPECT_TRUE(generator->light_indices.empty());
        EXPECT_TRUE(generator->light_positions_t1.empty());
    }
    {
        SCOPED_TRACE("matrices but an empty light list");
        SetupRig rig;
        rig.emitter_kind(kEmitterLight);
        rig.emitter.lightMatrices.push_back(SimParamMatrix{});
        auto generator = rig.make_generator();
        EXPECT_EQ(generator->count, 1);
        EXPECT_EQ(generator->light_indices, std::vector<std::int32_t>{0});
        EXPECT_EQ(generator->selected_lights.bits, std::vector<std::uint8_t>{1});
    }
}

// Unlike the light emitter's selection, a shadow filter that matches nothing leaves all bits at 0
// and adds no extra entry. "Rim" over three lights gives {0, 0, 0}, where the emitter's filter
// would have chosen the first light.
TEST(GeneratorSetup, ShadowLightsFollowTheShadowTextWithoutFallback) {
    struct Case {
        const char* filter;
        std::vector<std::uint8_t> bits;
    };
    const Case cases[] = {
        {"", {1, 1, 1}},
        {"All", {1, 1, 1}},
        {"Key", {1, 0, 1}},
        {"Rim", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter '" << c.filter << "'");
        SetupRig rig;
        rig.render.lights = lights_named({"Key A", "Fill", "Key B"});
        rig.particle.shadowOn = rig.pool.Checkbox(true);
        rig.particle.shadowNameFilter.text = c.filter;
        auto generator = rig.make_generator();
        rig.setup_context(*generator);
        EXPECT_EQ(rig.context.shadows_on, 1);
        EXPECT_EQ(rig.context.shadow_lights.bits, c.bits);
    }
    // Shadows off: no shadow values and no light bits.
    SetupRig rig;
    rig.render.lights = lights_named({"Key A"});
    rig.particle.shadowOn = rig.pool.Checkbox(false);
    // A size that would be read as 0.5, so the 0 expected below proves that the shadow values were
    // skipped and not merely unset.
    rig.particle.shadowSize = rig.pool.Number(50.0f);
    auto generator = rig.make_generator();
    rig.setup_context(*generator);
    EXPECT_EQ(rig.context.shadows_on, 0);
    EXPECT_TRUE(rig.context.shadow_lights.bits.empty());
    EXPECT_EQ(rig.context.shadow_size, 0.0f);
}

// Blur, size and both opacities are percentages divided by 100, while the distance is taken over
// as it is: 40 stays 40. The size of 150 becomes 1.5, which shows that it is not limited to 1.
TEST(GeneratorSetup, ShadowValuesAreReadAsFractionsWhenShadowsAreOn) {
    SetupRig rig;
    rig.particle.shadowOn = rig.pool.Checkbox(true);
    rig.particle.shadowBlur = rig.pool.Number(25.0f);
    rig.particle.shadowDistance = rig.pool.Number(40.0f);
    rig.particle.shadowSize = rig.pool.Number(150.0f);
    rig.particle.shadowOpacity = rig.pool.Number(80.0f);
    rig.particle.shadowFrontOpacity = rig.pool.Number(10.0f);
    rig.particle.shadowOnly = rig.pool.Checkbox(true);
    // Four different channel values, so that a swapped channel shows up in the comparisons below.
    rig.particle.shadowColour = rig.pool.Colour(0.25f, 0.5f, 0.75f, 1.0f);
    auto generator = rig.make_generator();
    rig.setup_context(*generator);
    EXPECT_FLOAT_EQ(rig.context.shadow_blur, 0.25f);
    EXPECT_FLOAT_EQ(rig.context.shadow_distance, 40.0f);
    EXPECT_FLOAT_EQ(rig.context.shadow_size, 1.5f);
    EXPECT_FLOAT_EQ(rig.context.shadow_opacity, 0.8f);
    EXPECT_FLOAT_EQ(rig.context.shadow_front_opacity, 0.1f);
    EXPECT_EQ(rig.context.shadows_only, 1);
    EXPECT_FLOAT_EQ(rig.context.shadow_colour.a, 1.0f);
    EXPECT_FLOAT_EQ(rig.context.shadow_colour.r, 0.25f);
    EXPECT_FLOAT_EQ(rig.context.shadow_colour.g, 0.5f);
    EXPECT_FLOAT_EQ(rig.context.shadow_colour.b, 0.75f);
}

// Type 3 searches the lights and type 4 the layers, and the result is an index into the list
// searched. A filter without a match also gives 0, so 0 does not tell a match on the first entry
// from no match. Type 2 gets "Key B", which would give 2 if the lights were searched after all.
TEST(GeneratorSetup, OrientationTargetIsTheFirstMatchingLightOrLayer) {
    struct Case {
        int orient_type;
        const char* filter;
        std::int32_t want;
    };
    const Case cases[] = {
        {3, "All", 0},
        {3, "", 0},
        {3, "Fill", 1},
        {3, "Key B", 2},
        {3, "Rim", 0},
        {4, "All", 0},
        {4, "Null 2", 1},
        {4, "Nothing", 0},
        // Other targets search nothing.
        {2, "Key B", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.orient_type << " filter '" << c.filter << "'");
        SetupRig rig;
        rig.render.lights = lights_named({"Key A", "Fill", "Key B"});
        rig.render.layers = {named_layer("Null 1"), named_layer("Null 2")};
        rig.particle.orientationType = rig.pool.Popup(c.orient_type);
        rig.particle.orientationNameFilter.text = c.filter;
        auto generator = rig.make_generator();
        rig.setup_context(*generator);
        EXPECT_EQ(rig.context.orient_type, c.orient_type);
        EXPECT_EQ(rig.context.orient_target, c.want);
    }
}

// ---- Path, spline and other kinds ----

TEST(GeneratorSetup, SampleCountsOfLayerPathAndSplineEmitters) {
    struct Case {
        int kind;
        float samples;
        int want;
    };
    const Case cases[] = {
        {kEmitterLayerPath, 0.0f, 0},  {kEmitterLayerPath, 12.7f, 12},
        {kEmitterLayerPath, -3.0f, 0}, {kEmitterLayerPath, 1e20f, std::numeric_limits<std::int32_t>::max()},
        {kEmitterSpline, 0.0f, 1},     {kEmitterSpline, 5.9f, 5},
        {kEmitterSpline, -8.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " samples " << c.samples);
        SetupRig rig;
        rig.emitter_kind(c.kind);
        rig.emitter.shapeSamples = rig.pool.Number(c.samples);
        auto generator = rig.make_generator();
        EXPECT_EQ(generator->count, c.want);
    }
}

// The trim values cross over in name: layerPathTrim (10) arrives in trim_far as 0.1 and
// layerPathTrimEnd (30) in trim_start as 0.3. Trims and speed randomness become fractions, while
// the offset and the speed keep their numbers. The weights follow from the intensities: 2.5 gives
// 2, the unselected "Fill" gives 1, and 4.0 is limited to 3.
TEST(GeneratorSetup, SplineEmitterReadsItsPathValuesAndSelectsItsLights) {
    SetupRig rig;
    rig.emitter_kind(kEmitterSpline);
    rig.render.lights = {named_light("Key A", 2.5), named_light("Fill", 3.0), named_light("Key B", 4.0)};
    rig.add_light_matrices();
    rig.emitter.originNameFilter.text = "Key";
    rig.emitter.shapeSamples = rig.pool.Number(20.0f);
    rig.emitter.layerPathEmittingOffset = rig.pool.Number(15.0f);
    rig.emitter.layerPathTrim = rig.pool.Number(10.0f);
    rig.emitter.layerPathTrimEnd = rig.pool.Number(30.0f);
    rig.emitter.pathSpeed = rig.pool.Number(2.0f);
    rig.emitter.pathSpeedRandom = rig.pool.Number(40.0f);
    auto generator = rig.make_generator();
    EXPECT_EQ(generator->count, 20);
    EXPECT_FLOAT_EQ(generator->path_offset, 15.0f);
    EXPECT_FLOAT_EQ(generator->trim_far, 0.1f);
    EXPECT_FLOAT_EQ(generator->trim_start, 0.3f);
    EXPECT_FLOAT_EQ(generator->path_speed, 2.0f);
    EXPECT_FLOAT_EQ(generator->path_speed_random, 0.4f);
    EXPECT_EQ(generator->light_indices, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(generator->spline.selection.bits, (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(generator->spline.selection.weights, (std::vector<std::int32_t>{2, 1, 3}));
    EXPECT_EQ(generator->spline.resample_count, 20);
    EXPECT_EQ(generator->spline.emitter, &rig.emitter);
}

// The point count comes from the samples alone, so it stays 4 although no light was selected. A
// count above zero therefore does not mean that light_indices has entries.
TEST(GeneratorSetup, SplineEmitterWithoutLightMatricesSelectsNothing) {
    SetupRig rig;
    rig.emitter_kind(kEmitterSpline);
    rig.render.lights = lights_named({"Key A"});
    rig.emitter.shapeSamples = rig.pool.Number(4.0f);
    auto generator = rig.make_generator();
    EXPECT_EQ(generator->count, 4);
    EXPECT_TRUE(generator->light_indices.empty());
    EXPECT_TRUE(generator->spline.selection.bits.empty());
}

TEST(GeneratorSetup, PathAndModelKindsGetNoPoints) {
    for (int kind : {kEmitterTextMask, kEmitterObject}) {
        // Id 0 means that no layer is chosen, while 7 names a layer that cannot be read in this
        // test. The text kind tells them apart, with 0 points for the first and 1 for the second;
        // the object kind gives 0 for both.
        for (int layer_id : {0, 7}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " layer " << layer_id);
            SetupRig rig;
            rig.emitter_kind(kind, kEmittingSequence);
            rig.emitter.layerID = layer_id;
            rig.emitter.layerPathEmittingType = rig.pool.Popup(3);
            rig.emitter.modelEmitType = rig.pool.Popup(4);
            rig.emitter.shapeSamples = rig.pool.Number(10.0f);
            auto generator = rig.make_generator();
            // A "Text / Mask" emitter whose layer cannot be read has one emission point and no outline.
            EXPECT_EQ(generator->count, kind == kEmitterTextMask && layer_id != 0 ? 1 : 0);
            EXPECT_TRUE(generator->scene.vertices.empty());
            // Stops the test here if the path data is missing, since the next lines read through
            // the pointer. The object exists even for layer id 0; it is then simply empty.
            ASSERT_NE(generator->paths, nullptr);
            EXPECT_EQ(generator->paths->layer_id, layer_id);
            EXPECT_TRUE(generator->paths->paths.empty());
        }
    }
}

// The random-point flag follows the emitting type alone, whatever the emitter kind, as the box
// case shows. The remaining checks hold for every case: links back to the rig's records, cleared
// cancel and skip flags, and the fixed limits of the signed and unit ranges.
TEST(GeneratorSetup, RunConstantEmitterValues) {
    struct Case {
        const char* name;
        int kind;
        int emitting;
        std::uint8_t random_point;
    };
    const Case cases[] = {
        {"randomize sets the random-point flag", kEmitterLayerPath, kEmittingRandomize, 1},
        {"sequence does not", kEmitterLayerPath, kEmittingSequence, 0},
        {"default does not", kEmitterPoint, kEmittingDefault, 0},
        {"randomize on any kind", kEmitterBox, kEmittingRandomize, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRig rig;
        rig.emitter_kind(c.kind, c.emitting);
        auto generator = rig.make_generator(2.5f);
        EXPECT_EQ(generator->kind, c.kind);
        EXPECT_EQ(generator->emitting, c.emitting);
        EXPECT_EQ(generator->random_point, c.random_point);
        // An exact comparison is fine here, because 2.5 has an exact binary form and survives the
        // step from float to double.
        EXPECT_EQ(generator->target_time, 2.5);
        EXPECT_EQ(generator->cancelled, 0);
        EXPECT_EQ(generator->skip, 0);
        EXPECT_EQ(generator->emitter, &rig.emitter);
        EXPECT_EQ(generator->particle, &rig.particle);
        EXPECT_EQ(generator->render, &rig.render);
        EXPECT_EQ(generator->lights, &rig.render.lights);
        EXPECT_EQ(generator->signed_min, -1.0f);
        EXPECT_EQ(generator->signed_max, 1.0f);
        EXPECT_EQ(generator->unit_min, 0.0f);
        EXPECT_EQ(generator->unit_max, 1.0f);
        // The emitter's curves are cached for the run.
        ASSERT_NE(rig.emitter.cachedParams, nullptr);
        // The rig assigns no curves, so these pointers must lead to cached data even when the
        // parameters themselves are unset.
        EXPECT_NE(generator->speed_over_life, nullptr);
        EXPECT_NE(generator->move_with_emitter, nullptr);
        EXPECT_NE(generator->inherited_colour, nullptr);
    }
}

// Popup choices 1, 2 and 3 stand for the negative x, y and z axes. Generator and context each keep
// an up vector of their own, read from the same parameter, and the two have to agree.
TEST(GeneratorSetup, UpAxisOfGeneratorAndContext) {
    struct Case {
        int choice;
        render::vec3 want;
    };
    const Case cases[] = {{1, {-1, 0, 0}}, {2, {0, -1, 0}}, {3, {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        SetupRig rig;
        rig.particle.upVector = rig.pool.Popup(c.choice);
        auto generator = rig.make_generator();
        rig.setup_context(*generator);
        for (const render::vec3& up : {generator->up, rig.context.up}) {
            EXPECT_EQ(up.x, c.want.x);
            EXPECT_EQ(up.y, c.want.y);
            EXPECT_EQ(up.z, c.want.z);
        }
    }
}

// The same parameters are set in both rounds, so only the auxiliary flag can make the difference.
// An ordinary emitter keeps neutral values: chance 1, a life window from 0 to 1, and nothing
// inherited in size or velocity.
TEST(GeneratorSetup, AuxiliaryEmitterFractionsAreReadOnlyForAuxiliaryRecords) {
    for (std::uint8_t auxiliary : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(auxiliary));
        SetupRig rig;
        rig.emitter_kind(kEmitterPoint);
        rig.emitter.auxiliary = auxiliary;
        rig.emitter.secondaryPercent = rig.pool.Number(50.0f);
        rig.emitter.secondaryStartTime = rig.pool.Number(20.0f);
        rig.emitter.secondaryEndTime = rig.pool.Number(80.0f);
        rig.emitter.sizeFromMain = rig.pool.Number(30.0f);
        rig.emitter.lifeFromMain = rig.pool.Number(60.0f);
        // The value grows with time so that the moment of reading shows: at the target time of 3 s
        // it is 30, which becomes 0.3, while a reading at time 0 would give 0.
        rig.emitter.motionFromMain = rig.pool.NumberOverTime([](float t) { return 10.0f * t; });
        auto generator = rig.make_generator(3.0f);
        if (auxiliary) {
            EXPECT_FLOAT_EQ(generator->emit_chance, 0.5f);
            EXPECT_FLOAT_EQ(generator->emit_life_start, 0.2f);
            EXPECT_FLOAT_EQ(generator->emit_life_end, 0.8f);
            EXPECT_FLOAT_EQ(generator->inherited_size, 0.3f);
            EXPECT_FLOAT_EQ(generator->inherited_life, 0.6f);
            // Read at the target time.
            EXPECT_FLOAT_EQ(generator->inherited_velocity, 0.3f);
        } else {
            EXPECT_EQ(generator->emit_chance, 1.0f);
            EXPECT_EQ(generator->emit_life_start, 0.0f);
            EXPECT_EQ(generator->emit_life_end, 1.0f);
            EXPECT_EQ(generator->inherited_size, 0.0f);
            EXPECT_EQ(generator->inherited_velocity, 0.0f);
        }
    }
}

// The rate is ten samples per frame, so 25 frames per second give 250. Only the point emitter with
// that rate has its origin parameters cached again; a light emitter takes the rate if it has
// matrices but leaves the origin alone. A frame rate of 0 gives a rate of 0, and nothing is cached
// then.
TEST(GeneratorSetup, OriginSamplingTenTimesPerFrame) {
    struct Case {
        const char* name;
        int kind;
        int origin_sample;
        bool light_matrices;
        float frame_rate;
        std::int32_t want_rate;
        bool recached;
    };
    const Case cases[] = {
        {"point emitter re-caches its origin", kEmitterPoint, kOriginX10, false, 25.0f, 250, true},
        {"light emitter with matrices keeps the rate only", kEmitterLight, kOriginX10, true, 25.0f, 250,
         false},
        {"light emitter without matrices", kEmitterLight, kOriginX10, false, 25.0f, 0, false},
        {"normal sampling", kEmitterPoint, kOriginNormal, false, 25.0f, 0, false},
        {"no frame rate re-caches nothing", kEmitterBox, kOriginX10, false, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRig rig;
        rig.render.frame_rate = c.frame_rate;
        rig.emitter_kind(c.kind);
        rig.emitter.originTimeSample = rig.pool.Popup(c.origin_sample);
        rig.emitter.originXY = rig.pool.Point(1.0f, 2.0f);
        rig.emitter.originZ = rig.pool.Number(3.0f);
        rig.render.lights = lights_named({"Key"});
        if (c.light_matrices)
            rig.add_light_matrices();
        auto generator = rig.make_generator(2.0f);
        EXPECT_EQ(generator->origin_sample, c.origin_sample);
        EXPECT_EQ(generator->origin_samples_per_second, c.want_rate);
        // Position and depth are separate parameters, so both must be cached over the same span,
        // from 0 to the target time of 2 s, and at the same rate.
        for (ExternalParam* param : {rig.emitter.originXY, rig.emitter.originZ}) {
            EXPECT_EQ(param->IsCached(), c.recached);
            if (c.recached) {
                EXPECT_EQ(param->cache.rate, 250.0f);
                EXPECT_EQ(param->cache.start, 0.0f);
                EXPECT_EQ(param->cache.end, 2.0f);
            }
        }
    }
}

// The ring differs from the ten-times sampling in two ways: the rate is the one already stored in
// the parameter's cache, and the span ends with the composition at 4 s, not at the target time of
// 1 s. A stored rate of 0 means that no cache is built.
TEST(GeneratorSetup, RingOriginIsReCachedAtItsOwnRateOverTheComposition) {
    for (float rate : {0.0f, 30.0f}) {
        SCOPED_TRACE(rate);
        SetupRig rig;
        rig.render.comp_duration = 4.0f;
        rig.emitter_kind(kEmitterRing);
        rig.emitter.originXY = rig.pool.Point(1.0f, 2.0f);
        rig.emitter.originXY->cache.rate = rate;
        auto generator = rig.make_generator(1.0f);
        EXPECT_EQ(rig.emitter.originXY->IsCached(), rate > 0.0f);
        if (rate > 0.0f) {
            EXPECT_EQ(rig.emitter.originXY->cache.rate, rate);
            EXPECT_EQ(rig.emitter.originXY->cache.end, 4.0f);
        }
        // A still origin has no first change.
        EXPECT_EQ(generator->origin_first_change.x, 0.0f);
        EXPECT_EQ(generator->origin_first_change.y, 0.0f);
        EXPECT_EQ(generator->origin_first_change.z, 0.0f);
    }
}

// No layer is assigned, so no texture gives any points and the count stays 0, but the layer-use
// choice is still read from its popup.
TEST(GeneratorSetup, LayerEmitterKeepsWhatItsTextureGives) {
    SetupRig rig;
    rig.emitter_kind(kEmitterLayer);
    rig.emitter.layerUse = rig.pool.Popup(3);
    auto generator = rig.make_generator();
    EXPECT_EQ(generator->layer_use, 3);
    EXPECT_EQ(generator->count, 0);
}

// ---- Particle look ----

struct TextureCase {
    // The usable lists go into the records' frame counts, where 0 marks a texture that cannot be
    // used. An index list without its frame count is also a valid input, and the set-up must then
    // treat the texture as unusable.
    const char* name;
    int shape;
    std::vector<std::int32_t> set;
    std::vector<std::int32_t> indices;
    std::vector<std::int32_t> usable;
    std::vector<std::int32_t> dark_indices;
    std::vector<std::int32_t> dark_usable;
    bool ratio;
    int want_kind;
    std::uint8_t want_ratio;
};

// In these cases kind 0 is a disc, 1 a texture, 2 a texture with a dark side and 3 a flat quad. A
// texture shape whose front or dark side cannot be used falls back to 3, and the texture ratio is
// then cleared even if its checkbox is on. A layer set needs neither index nor frame count to give
// kind 1.
TEST(GeneratorSetup, ShapeKindAndTextureFallback) {
    const TextureCase cases[] = {
        {"circle is a disc", kShapeCircle, {}, {}, {}, {}, {}, true, 0, 0},
        {"cloud is a disc", kShapeCloud, {}, {}, {}, {}, {}, false, 0, 0},
        {"rectangle is a flat quad", kShapeRectangle, {}, {}, {}, {}, {}, true, 3, 0},
        {"face is a flat quad", kShapeFace, {}, {}, {}, {}, {}, false, 3, 0},
        {"model is a flat quad", kShapeModel, {}, {}, {}, {}, {}, false, 3, 0},
        {"unknown shape is a disc", 9, {}, {}, {}, {}, {}, false, 0, 0},
        {"usable texture", kShapeTexture, {}, {4}, {2}, {}, {}, true, 1, 1},
        {"unusable texture falls back", kShapeTexture, {}, {4}, {0}, {}, {}, true, 3, 0},
        {"unresolved texture falls back", kShapeTexture, {}, {}, {}, {}, {}, true, 3, 0},
        {"texture without usable flags falls back", kShapeTexture, {}, {4}, {}, {}, {}, true, 3, 0},
        {"usable dark side", kShapeTexture, {}, {4}, {1}, {6}, {1}, false, 2, 0},
        {"unusable dark side falls back", kShapeTexture, {}, {4}, {1}, {6}, {0}, true, 3, 0},
        {"texture layer set", kShapeTexture, {2, 5}, {}, {}, {}, {}, true, 1, 1},
    };
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRig rig;
        rig.particle.particleType = rig.pool.Popup(c.shape);
        rig.particle.sizeRatioFromTexture = rig.pool.Checkbox(c.ratio);
        rig.particle.textureLayerTime = rig.pool.Popup(2);
        rig.particle.textureColourUse = rig.pool.Popup(3);
        rig.particle.textureLayerSet.assign(c.set.begin(), c.set.end());
        rig.particle.textureIndices.assign(c.indices.begin(), c.indices.end());
        rig.particle.textureFrameCounts.assign(c.usable.begin(), c.usable.end());
        rig.particle.darkSideTextureIndices.assign(c.dark_indices.begin(), c.dark_indices.end());
        rig.particle.darkSideFrameCounts.assign(c.dark_usable.begin(), c.dark_usable.end());
        auto generator = rig.make_generator();
        rig.setup_context(*generator);
        EXPECT_EQ(rig.context.shape, c.shape);
        EXPECT_EQ(rig.context.shape_kind, c.want_kind);
        EXPECT_EQ(rig.context.texture_ratio, c.want_ratio);
        // Time mode and colour use are checked only where a texture is really used; for discs and
        // quads the test leaves their values open.
        if (c.want_kind == 1 || c.want_kind == 2) {
            EXPECT_EQ(rig.context.texture_time_mode, 2);
            EXPECT_EQ(rig.context.texture_colour_use, 3);
        }
        if (c.shape == kShapeTexture) {
            EXPECT_EQ(rig.context.single_layer_texture, c.set.empty() ? 1 : 0);
        }
        // A layer set reports one frame, whatever the frame counts hold.
        if (!c.set.empty()) {
            EXPECT_EQ(rig.context.texture_frames, 1);
        }
        // Only here is element 0 sure to exist: kind 1 without a layer set requires a resolved
        // index and its frame count.
        if (c.want_kind == 1 && c.set.empty()) {
            EXPECT_EQ(rig.context.texture_layer, c.indices[0]);
            EXPECT_EQ(rig.context.texture_frames, c.usable[0]);
        }
        if (c.want_kind == 2) {
            EXPECT_EQ(rig.context.dark_side_layer, c.dark_indices[0]);
        }
    }
}

TEST(GeneratorSetup, ContextTakesTheParticleLookAtItsTimes) {
    SetupRig rig;
    rig.render.frame_rate = 30.0f;
    rig.render.sim_time = 4.0f;
    rig.render.motion_blur_on = 1;
    rig.emitter_kind(kEmitterBox);
    // Animated values are read at the target time (2 s), the run constants at time 0.
    const auto at_time = [&](float at_zero, float later) {
        // The inner lambda copies both numbers because the pool calls it later, when the
        // parameters of at_time no longer exist. Comparing with exactly 0 is intended: any other
        // time returns the later value.
        return rig.pool.NumberOverTime([=](float t) { return t == 0.0f ? at_zero : later; });
    };
    rig.particle.particleType = rig.pool.Popup(kShapeCloud);
    rig.particle.feather = at_time(0.0f, 40.0f);
    rig.particle.transferMode = rig.pool.Popup(3);
    rig.particle.useColourGradient = rig.pool.Popup(7);
    rig.particle.splineOffset = at_time(0.0f, 12.0f);
    rig.particle.preserveOpacity = rig.pool.Checkbox(true);
    rig.particle.ignorePerspective = rig.pool.Checkbox(true);
    rig.particle.rotation2D = rig.pool.Checkbox(true);
    rig.particle.quadAnchorX = at_time(0.0f, 50.0f);
    rig.particle.quadAnchorY = at_time(0.0f, -25.0f);
    // Seed shift and birth chance are the two run constants, so their time-0 values have to win:
    // 7.9 is cut to 7 and 75 becomes 0.75. Reading them at the target time would give 99 and 0.1
    // instead.
    rig.particle.seedShift = at_time(7.9f, 99.0f);
    rig.particle.birthChance = at_time(75.0f, 10.0f);
    rig.particle.cloudCircleCount = at_time(0.0f, 6.0f);
    // The cloud's x size becomes its aspect (150 gives 1.5) and its y size the density (30 gives
    // 0.3). Both are read at the target time, as their time-0 value of 0 would show.
    rig.particle.cloudSizeX = at_time(0.0f, 150.0f);
    rig.particle.cloudSizeY = at_time(0.0f, 30.0f);
    auto generator = rig.make_generator(2.0f);
    // The target time is given to the generator and to the context separately; both have to be 2 s
    // for the checks below.
    rig.setup_context(*generator, 2.0);

    const generation_context& c = rig.context;
    EXPECT_EQ(c.particle, &rig.particle);
    EXPECT_EQ(c.generator, generator.get());
    EXPECT_EQ(c.render, &rig.render);
    EXPECT_EQ(c.emitter, &rig.emitter);
    EXPECT_EQ(c.bundle, &rig.bundle);
    EXPECT_EQ(c.emitter_kind, kEmitterBox);
    EXPECT_EQ(c.target_time, 2.0f);
    EXPECT_FLOAT_EQ(c.feather, 0.4f);
    EXPECT_EQ(c.transfer_mode, 3);
    EXPECT_EQ(c.colour_mode, 7);
    EXPECT_FLOAT_EQ(c.spline_offset, 12.0f);
    EXPECT_EQ(c.preserve_transparency, 1);
    EXPECT_EQ(c.ignore_perspective, 1);
    EXPECT_EQ(c.rotation_2d, 1);
    EXPECT_FLOAT_EQ(c.anchor_x, 0.5f);
    EXPECT_FLOAT_EQ(c.anchor_y, -0.25f);
    EXPECT_EQ(c.seed_shift, 7);
    EXPECT_FLOAT_EQ(c.birth_chance, 0.75f);
    EXPECT_EQ(c.frame_rate, 30.0f);
    EXPECT_EQ(c.sim_time, 4.0f);
    EXPECT_EQ(c.motion_blur, 1);
    EXPECT_EQ(c.cloud_circles, 6);
    EXPECT_FLOAT_EQ(c.cloud_aspect, 1.5f);
    EXPECT_FLOAT_EQ(c.cloud_density, 0.3f);
    // These three flags start cleared, so a step has to set them itself before it relies on them.
    EXPECT_EQ(c.last_step, 0);
    EXPECT_EQ(c.physics_on, 0);
    EXPECT_EQ(c.collect_physics, 0);
    // The particle's curves are cached for the run and the context points into the cache.
    ASSERT_NE(rig.particle.cachedParams, nullptr);
    EXPECT_NE(c.size_over_life, nullptr);
    EXPECT_NE(c.rotation_over_life, nullptr);
}

// The cloud parameters hold usable numbers, 6 circles and a size of 150, so the zeros show that
// the shape decides whether they are read.
TEST(GeneratorSetup, ContextOfANonCloudShapeKeepsCloudValuesCleared) {
    SetupRig rig;
    rig.particle.particleType = rig.pool.Popup(kShapeCircle);
    rig.particle.cloudCircleCount = rig.pool.Number(6.0f);
    rig.particle.cloudSizeX = rig.pool.Number(150.0f);
    auto generator = rig.make_generator();
    rig.setup_context(*generator);
    EXPECT_EQ(rig.context.cloud_circles, 0);
    EXPECT_EQ(rig.context.cloud_aspect, 0.0f);
}

// The rule is a case-sensitive prefix match, with an empty filter or one beginning with "All"
// accepting every name. "Allx" therefore accepts "Key", while "Al" is compared like any other text
// and rejects it.
TEST(GeneratorSetup, EmitterNameFilter) {
    struct Case {
        const char* filter;
        const char* name;
        bool want;
    };
    const Case cases[] = {
        {"", "anything", true},   {"All", "Key", true},   {"Allx", "Key", true},
        {"Al", "Key", false},     {"Key", "Key A", true}, {"Key", "Ke", false},
        {"Key A", "Key A", true}, {"Key", "key", false},  {"Key", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.filter << "' / '" << c.name << "'");
        // The buffer starts as zeros and the copy leaves its last byte alone, so these names
        // always end with a zero, unlike the one below.
        char name[32] = {};
        std::strncpy(name, c.name, sizeof name - 1);
        EXPECT_EQ(emitter_name_selected(c.filter, name, sizeof name), c.want);
    }
    // A name that fills its field without a terminating zero is read up to the field's end.
    char full[8];
    // Copies the eight letters without the terminator, which leaves the size argument as the only
    // limit for reading. The nine-character filter would need a ninth byte, so it has to be
    // rejected at the end of the field.
    std::memcpy(full, "KeyLight", 8);
    EXPECT_TRUE(emitter_name_selected("KeyLight", full, sizeof full));
    EXPECT_FALSE(emitter_name_selected("KeyLight2", full, sizeof full));
}

} // namespace
