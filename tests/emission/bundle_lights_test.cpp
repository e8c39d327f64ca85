// The bundle's lighting record from hand-made light records and shading-node records: which lights
// are selected, where they are, their material values, and when lighting is switched off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/bundle_lights.h"
#include "simulation/manipulators/make_manipulators.h"
#include "tests/support/sim_params.h"

namespace {

using particles::bundle_lights;

// The lighting record is filled from lights and shading nodes made by hand, and its fields are
// compared with values worked out from the controls. A typical test changes one control or one
// light, calls setup on its rig and looks at the result by light index. The material and position
// lists have one entry per light in the scene, chosen or not, while selected_lights lists the
// indices of the chosen ones. The controls of a shading node live in its own pool, so the node has
// to stay alive while its record is in use.
Quorvale_Light make_light(const char* name, bool active = true) {
    Quorvale_Light light;
    std::strncpy(light.name, name, sizeof light.name - 1);
    light.active = active;
    light.colour = GR_ARGB{1.0f, 0.5f, 0.25f, 0.125f};
    light.falloff_distance = 100.0;
    return light;
}

std::vector<Quorvale_Light> lights_named(const std::vector<std::string>& names) {
    std::vector<Quorvale_Light> lights;
    for (const std::string& n : names)
        lights.push_back(make_light(n.c_str()));
    return lights;
}

// A shading node with every control bound: lights on, no filter, ambient 20, diffuse 80, specular 50,
// shininess 40, no reflection layer, reflection opacity 100.
struct shading_node {
    test_support::SimParamPool pool;
    SimForceData record;

    shading_node() {
        record.subKind = particles::kSubKindLights;
        record.active = 1;
        record.lightsOn = pool.Checkbox(true);
        record.ambient = pool.Number(20);
        record.diffuse = pool.Number(80);
        record.specular = pool.Number(50);
        record.specularShininess = pool.Number(40);
        record.reflectionLayer = pool.Layer(0);
        record.reflectionOpacity = pool.Number(100);
    }
};

// The inputs of one fill. The records are plain pointers, so the nodes behind them are owned by
// the test.
struct rig {
    SimRenderData render;
    std::vector<Quorvale_Light> lights;
    std::vector<SimForceData*> records;
    // The translation is element 11, the last of the third row; its value is looked for in the
    // filled record.
    float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -500, 0, 0, 0, 1};

    std::unique_ptr<bundle_lights> setup(float time = 0.5f) {
        return particles::setup_bundle_lights(lights, records, camera, render, time);
    }
};

// The indices 0 to n - 1, which is the selection when no light is left out; empty for n = 0.
std::vector<std::int32_t> all_of(std::size_t n) {
    std::vector<std::int32_t> v;
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(static_cast<std::int32_t>(i));
    return v;
}

TEST(BundleLights, WithoutAShadingNodeEveryActiveLightGetsTheDefaultMaterial) {
    rig r;
    r.lights = lights_named({"Key", "Fill", "Rim"});
    r.lights[1].active = false;
    SimForceData forces; // another manipulator kind is not a shading node
    forces.subKind = particles::kSubKindForces;
    forces.active = 1;
    // A null entry is allowed in the list and has to be skipped in the search for a shading node.
    r.records = {nullptr, &forces};
    auto l = r.setup(0.75f);

    EXPECT_FALSE(l->has_shading_node);
    EXPECT_EQ(l->shading_node, nullptr);
    EXPECT_TRUE(l->enabled);
    EXPECT_EQ(l->light_count, 3);
    // The record keeps the addresses of the light list and the render data, so the rig must
    // outlive it and must not be moved in the meantime.
    EXPECT_EQ(l->lights, &r.lights);
    EXPECT_EQ(l->render_data, &r.render);
    EXPECT_FLOAT_EQ(l->time, 0.75f);
    EXPECT_FLOAT_EQ(l->camera_matrix[11], -500.0f);
    // The selection is kept in two forms: the indices in ascending order, and one flag per light.
    EXPECT_EQ(l->selected_lights, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(l->selected, (std::vector<bool>{true, false, true}));
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(l->diffuse[i], 1.0f);
        EXPECT_FLOAT_EQ(l->ambient[i], 0.0f);
        EXPECT_FLOAT_EQ(l->specular[i], 0.15f);
        EXPECT_FLOAT_EQ(l->shininess[i], 100.0f);
        // The four channels of the test colour differ, so reading alpha or another channel as red
        // would show here.
        EXPECT_FLOAT_EQ(l->light_colors[i].r, 0.5f);
        EXPECT_FLOAT_EQ(l->falloff_distances[i], 100.0f);
    }
    // The switched-off light keeps zero entries in every list.
    EXPECT_EQ(l->light_positions[1], render::vec3{});
    EXPECT_EQ(l->aim_points[1], render::vec3{});
    EXPECT_EQ(l->light_colors[1], GR_ARGB{});
    EXPECT_EQ(l->falloff_distances[1], 0.0f);
    EXPECT_EQ(l->diffuse[1], 0.0f);
    EXPECT_EQ(l->specular[1], 0.0f);
    EXPECT_EQ(l->shininess[1], 0.0f);
    EXPECT_FALSE(l->reflection_present);
}

TEST(BundleLights, NameFilterSelectsByPrefixOrAll) {
    // The filter has to be the start of the light's name, not the other way round: "Key" takes
    // "Key Light" but not "Ke". A filter that itself starts with "All" takes every light, whereas
    // "all" is an ordinary prefix that takes "all" and "allowed" but not "All".
    const struct {
        const char* filter;
        std::vector<std::string> names;
        std::vector<std::int32_t> selected;
    } cases[] = {
        {"", {"Key", "Fill"}, {0, 1}},
        {"All", {"Key", "Fill"}, {0, 1}},
        {"All followed by more", {"Key", "Fill"}, {0, 1}},
        // A light named exactly as the filter is selected; a shorter name is not.
        {"Key", {"Key", "Ke", "Key Light", "Fill"}, {0, 2}},
        // Case matters, also for "all".
        {"key", {"Key", "key 2"}, {1}},
        {"all", {"All", "all", "allowed", "Fill"}, {1, 2}},
        {"Al", {"All", "Alpha", "Fill"}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter '" << c.filter << "'");
        rig r;
        shading_node node;
        node.record.lightsNameFilter.text = c.filter;
        r.records = {&node.record};
        r.lights = lights_named(c.names);
        auto l = r.setup();
        EXPECT_EQ(l->selected_lights, c.selected);
        EXPECT_TRUE(l->enabled);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const bool chosen = std::find(c.selected.begin(), c.selected.end(),
                                          static_cast<std::int32_t>(i)) != c.selected.end();
            EXPECT_EQ(l->selected[i], chosen) << i;
            // A light left out keeps 0, not the default diffuse of 1; a chosen one gets the node's
            // 80 percent.
            EXPECT_FLOAT_EQ(l->diffuse[i], chosen ? 0.8f : 0.0f) << i;
        }
    }
}

// Lighting needs both the node's switch and at least one active light that passes the filter. The
// switch does not affect the selection: with lights switched off, both lights are still selected
// although lighting is disabled.
TEST(BundleLights, LightingIsOffWhenNothingIsSelected) {
    const struct {
        const char* name;
        const char* filter;
        bool lights_on;
        // One flag per light in the order Fill, Key. In the second case the filter takes only Key,
        // which is off, and Fill, though on, does not match.
        std::vector<bool> active;
        bool enabled;
        std::size_t selected;
    } cases[] = {
        {"filter matches nothing", "Nope", true, {true, true}, false, 0},
        {"every selected light is off", "Key", true, {true, false}, false, 0},
        {"every light is off", "", true, {false, false}, false, 0},
        {"lights switched off on the node", "", false, {true, true}, false, 2},
        {"lights on and selected", "", true, {true, false}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig r;
        shading_node node;
        node.record.lightsNameFilter.text = c.filter;
        // This replaces the switch bound by the node's constructor, which is on.
        node.record.lightsOn = node.pool.Checkbox(c.lights_on);
        r.records = {&node.record};
        r.lights = lights_named({"Fill", "Key"});
        for (std::size_t i = 0; i < c.active.size(); ++i)
            r.lights[i].active = c.active[i];
        auto l = r.setup();
        EXPECT_EQ(l->enabled, c.enabled);
        EXPECT_EQ(l->selected_lights.size(), c.selected);
    }
}

TEST(BundleLights, AnEmptyLightListLightsNothingAndReadsNoControl) {
    rig r;
    shading_node node;
    // Counts the reads of the two controls replaced below. Both would give a visible value, on and
    // layer 5, so a read would also show in the record.
    int reads = 0;
    node.record.lightsOn = node.pool.Timed(
        [&reads](ExternalParam& p, float) {
            ++reads;
            p.checkbox = 1;
        },
        kExternalCheckbox);
    node.record.reflectionLayer = node.pool.Timed(
        [&reads](ExternalParam& p, float) {
            ++reads;
            p.layerID = 5;
        },
        kExternalLayer);
    r.records = {&node.record};
    auto l = r.setup();
    // The node is still found and noted; only its controls stay unread, which is why the
    // reflection layer remains 0.
    EXPECT_TRUE(l->has_shading_node);
    EXPECT_FALSE(l->enabled);
    EXPECT_EQ(l->light_count, 0);
    EXPECT_TRUE(l->selected_lights.empty());
    EXPECT_TRUE(l->light_positions.empty());
    EXPECT_TRUE(l->diffuse.empty());
    EXPECT_EQ(l->reflection_layer, 0);
    EXPECT_EQ(reads, 0);
}

// The stored value is the larger of 1 and the light's distance. NaN has to become 1 as well, which
// depends on the operand order: std::max(1.0, x) returns 1 for a NaN x, while std::max(x, 1.0)
// returns the NaN.
TEST(BundleLights, FalloffDistanceIsNeverBelowOne) {
    const struct {
        double falloff;
        float stored;
    } cases[] = {
        {0.5, 1.0f},
        {250.0, 250.0f},
        {1.0, 1.0f},
        {0.0, 1.0f},
        {-30.0, 1.0f},
        {1.5, 1.5f},
        {std::numeric_limits<double>::quiet_NaN(), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.falloff);
        rig r;
        r.lights = lights_named({"Key"});
        r.lights[0].falloff_distance = c.falloff;
        auto l = r.setup();
        EXPECT_EQ(l->falloff_distances[0], c.stored);
    }
}

// The order in the list decides, not the order in which the nodes were made. The diffuse values
// 10, 30 and 60 tell which node was read, and 1.0 is the default material used when no active
// shading node is found.
TEST(BundleLights, OnlyTheFirstActiveShadingNodeCounts) {
    shading_node inactive, first, second;
    inactive.record.active = 0;
    inactive.record.diffuse = inactive.pool.Number(10);
    first.record.diffuse = first.pool.Number(30);
    second.record.diffuse = second.pool.Number(60);
    SimForceData other;
    other.subKind = particles::kSubKindTurbulence;
    other.active = 1;
    const struct {
        const char* name;
        std::vector<SimForceData*> records;
        SimForceData* expected;
        float diffuse;
    } cases[] = {
        {"first of two", {&first.record, &second.record}, &first.record, 0.3f},
        {"an inactive first is passed over",
         {&inactive.record, &second.record, &first.record},
         &second.record,
         0.6f},
        {"other kinds before it", {&other, &first.record}, &first.record, 0.3f},
        {"only an inactive one", {&inactive.record}, nullptr, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig r;
        r.lights = lights_named({"Key"});
        r.records = c.records;
        auto l = r.setup();
        EXPECT_EQ(l->shading_node, c.expected);
        EXPECT_EQ(l->has_shading_node, c.expected != nullptr);
        EXPECT_FLOAT_EQ(l->diffuse[0], c.diffuse);
    }
}

TEST(BundleLights, ShadingNodeValues) {
    const struct {
        float opacity;
        float stored;
    } cases[] = {
        {150.0f, 1.0f},
        {-20.0f, 0.0f},
        {40.0f, 0.4f},
        {100.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        rig r;
        shading_node node;
        node.record.reflectionOpacity = node.pool.Number(c.opacity);
        r.records = {&node.record};
        r.lights = lights_named({"Key"});
        auto l = r.setup();
        EXPECT_FLOAT_EQ(l->reflection_opacity, c.stored);
        // Ambient, diffuse and specular are percentages stored as fractions, 20 becoming 0.2,
        // while the shininess of 40 is stored as it is.
        EXPECT_FLOAT_EQ(l->ambient[0], 0.2f);
        EXPECT_FLOAT_EQ(l->diffuse[0], 0.8f);
        EXPECT_FLOAT_EQ(l->specular[0], 0.5f);
        EXPECT_FLOAT_EQ(l->shininess[0], 40.0f);
    }
}

TEST(BundleLights, MaterialValuesFollowTheTimeAndSwitchesAreReadAtZero) {
    rig r;
    shading_node node;
    // Diffuse is the time in percent; lights are on only at time 0; the opacity is 10 at time 0.
    node.record.diffuse = node.pool.NumberOverTime([](float t) { return t * 100.0f; });
    node.record.specularShininess = node.pool.NumberOverTime([](float t) { return t * 8.0f; });
    node.record.lightsOn =
        node.pool.Timed([](ExternalParam& p, float t) { p.checkbox = t == 0.0f ? 1 : 0; }, kExternalCheckbox);
    node.record.reflectionOpacity =
        node.pool.NumberOverTime([](float t) { return t == 0.0f ? 10.0f : 90.0f; });
    r.records = {&node.record};
    r.lights = lights_named({"Key"});
    // At 0.25 the diffuse control reads 25 percent and the shininess 0.25 x 8 = 2. The switch and
    // the opacity are read at 0 instead; at 0.25 they would give lighting off and an opacity of
    // 0.9.
    auto l = r.setup(0.25f);
    EXPECT_FLOAT_EQ(l->diffuse[0], 0.25f);
    EXPECT_FLOAT_EQ(l->shininess[0], 2.0f);
    EXPECT_TRUE(l->enabled);
    EXPECT_FLOAT_EQ(l->reflection_opacity, 0.1f);
}

TEST(BundleLights, PositionAndAimPointFromTheLightMatrix) {
    // Row vectors, translation in the last row: local z goes to world +x, local origin to
    // (10, 20, 30) / 2 by the homogeneous weight 2; the aim point is the image of local (0, 0, 1):
    // (1 + 10, 20, 30) / (0 + 2).
    Quorvale_Light light = make_light("Key");
    light.matrix = A_Matrix4{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 20, 30, 2}}};
    rig r;
    r.lights = {light};
    auto l = r.setup();
    EXPECT_EQ(l->light_positions[0], (render::vec3{5.0f, 10.0f, 15.0f}));
    // The aim point lies 0.5 from the position, not 1, as the weight divides the local step too;
    // the two points together give the direction of the light.
    EXPECT_EQ(l->aim_points[0], (render::vec3{5.5f, 10.0f, 15.0f}));
}

TEST(BundleLights, AReflectionLayerWithoutAHostGivesNoFrame) {
    rig r;
    shading_node node;
    node.record.reflectionLayer = node.pool.Layer(42);
    r.records = {&node.record};
    r.lights = lights_named({"Key"});
    auto l = r.setup();
    // The layer's id is recorded even though no frame can be fetched, and the missing frame does
    // not switch the lighting off.
    EXPECT_EQ(l->reflection_layer, 42);
    EXPECT_FALSE(l->reflection_present);
    EXPECT_TRUE(l->enabled);
}

// One record may be filled repeatedly, so each fill has to reset the flags and the lists, not just
// write over the entries it needs.
TEST(BundleLights, AFillReplacesWhatAnEarlierFillLeft) {
    rig r;
    shading_node node;
    r.records = {&node.record};
    r.lights = lights_named({"Key", "Fill", "Rim"});
    bundle_lights l;
    particles::setup_bundle_lights(l, r.lights, r.records, r.camera, r.render, 0.0f);
    ASSERT_EQ(l.selected_lights.size(), 3u);

    std::vector<Quorvale_Light> fewer = lights_named({"Solo"});
    std::vector<SimForceData*> none;
    // Set by hand to stand for a record that was used between the fills; the next fill must clear
    // it.
    l.reflection_used = true;
    particles::setup_bundle_lights(l, fewer, none, r.camera, r.render, 0.0f);
    EXPECT_FALSE(l.has_shading_node);
    EXPECT_FALSE(l.reflection_used);
    EXPECT_EQ(l.light_count, 1);
    EXPECT_EQ(l.selected_lights, all_of(1));
    // The list shrinks from three entries to one, so no values of the earlier lights remain behind
    // the new one.
    EXPECT_EQ(l.diffuse.size(), 1u);
    EXPECT_FLOAT_EQ(l.diffuse[0], 1.0f);
    // The first fill took an opacity of 1 from the node; without a node it has to fall back to 0.
    EXPECT_FLOAT_EQ(l.reflection_opacity, 0.0f);
}

} // namespace
