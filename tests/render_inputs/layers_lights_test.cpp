// The composition's 3D null layers and lights as the frame reads them, through the host layer:
// which layers are kept, at which time, the name fallback, every light field, and lights whose
// reads fail.
#include "render_inputs_fixture.h"

#include <cstring>
#include <vector>

namespace render_inputs_test {
namespace {

class LayersAndLights : public RenderInputsHost {
protected:
    // A layer with its anchor at its origin, placed at (x, y, z).
    host::Layer* Add(AEGP_ObjectType type, const std::string& name, A_long flags, double x, double y,
                     double z) {
        host::Layer* l = h->addLayer(*comp, type, name);
        l->flags |= flags;
        Place(l, x, y, z);
        return l;
    }
    static void Place(host::Layer* l, double x, double y, double z) {
        l->stream(AEGP_LayerStream_ANCHORPOINT)->value.v = {0, 0, 0, 0};
        l->stream(AEGP_LayerStream_POSITION)->value.v = {x, y, z, 0};
    }
    // A footage item named `name` to stand as a layer's source.
    host::Item* SourceNamed(const std::string& name) {
        host::Item* source = AddSolid(name, {1, 1, 1, 1}, 8, 8)->source;
        comp->layers.erase(comp->layers.begin()); // keep the item, drop its layer
        return source;
    }
    static void Set(host::Layer* l, A_long stream, double value) {
        l->stream(stream)->value.v = {value, 0, 0, 0};
    }

    static constexpr A_long kNull3D = AEGP_LayerFlag_NULL_LAYER | AEGP_LayerFlag_LAYER_IS_3D;
};

std::vector<std::string> Names(const std::vector<Quorvale_Layer_generic>& list) {
    std::vector<std::string> out;
    for (const auto& r : list)
        out.emplace_back(r.name);
    return out;
}

// ---- 3D null layers ----

TEST_F(LayersAndLights, OnlyThreeDNullsAreKeptInCompositionOrder) {
    host::Layer* a = Add(AEGP_ObjectType_AV, "Null A", kNull3D, 10, 20, 30);
    Add(AEGP_ObjectType_AV, "Null 2D", AEGP_LayerFlag_NULL_LAYER, 0, 0, 0);
    host::Layer* solid = AddSolid("Solid 3D", {1, 1, 1, 1}, 8, 8);
    solid->flags |= AEGP_LayerFlag_LAYER_IS_3D;
    Add(AEGP_ObjectType_LIGHT, "Light", 0, 0, 0, 0);
    Add(AEGP_ObjectType_CAMERA, "Camera", 0, 0, 0, 0);
    host::Layer* text = Add(AEGP_ObjectType_TEXT, "Text", kNull3D, 0, 0, 0);
    (void)text;
    host::Layer* b = Add(AEGP_ObjectType_AV, "", kNull3D, -5, 0, 1000);
    b->source = SourceNamed("Null Source");

    std::vector<Quorvale_Layer_generic> list;
    ASSERT_EQ(GetLayerGenericData(&in, list, A_Time{0, 0}), PF_Err_NONE);
    ASSERT_EQ(Names(list), (std::vector<std::string>{"Null Source", "Null A"})); // the top layer first
    EXPECT_EQ(list[0].layer_id, b->id);
    EXPECT_EQ(list[1].layer_id, a->id);
    const double expect[2][3] = {{-5, 0, 1000}, {10, 20, 30}};
    for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(list[std::size_t(i)].matrix.mat[3][c], expect[i][c]) << i << "," << c;
        EXPECT_DOUBLE_EQ(list[std::size_t(i)].matrix.mat[0][0], 1.0) << i;
    }
}

TEST_F(LayersAndLights, LayersAreReadAtTheGivenTimeOrTheEffectsCurrentTime) {
    host::Layer* n = Add(AEGP_ObjectType_AV, "Null", kNull3D, 0, 0, 0);
    host::Stream* position = n->stream(AEGP_LayerStream_POSITION);
    position->keys = {{0.0, host::Value{{0, 0, 0, 0}}}, {2.0, host::Value{{100, 0, 0, 0}}}};
    layer->in_point = 0.5;  // the effect's layer: its time 0.5 s is composition time 1 s
    in.current_time = 1250; // 0.5 s of layer time at scale 2500
    const struct {
        const char* name;
        A_Time time;
        double x;
    } cases[] = {{"given composition time", {1500, 2500}, 30.0},
                 {"given on another scale", {1, 2}, 25.0},
                 {"current time", {0, 0}, 50.0}};
    for (const auto& c : cases) {
        std::vector<Quorvale_Layer_generic> list;
        ASSERT_EQ(GetLayerGenericData(&in, list, c.time), PF_Err_NONE) << c.name;
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(list[0].matrix.mat[3][0], c.x) << c.name;
    }
}

TEST_F(LayersAndLights, ByIdFindsThreeDLayersButNeverANull) {
    host::Layer* solid = AddSolid("Solid 3D", {1, 1, 1, 1}, 8, 8);
    solid->flags |= AEGP_LayerFlag_LAYER_IS_3D;
    Place(solid, 1, 2, 3);
    host::Layer* flat = AddSolid("Solid 2D", {1, 1, 1, 1}, 8, 8);
    host::Layer* null = Add(AEGP_ObjectType_AV, "Null", kNull3D, 4, 5, 6);
    host::Layer* light = Add(AEGP_ObjectType_LIGHT, "Light", 0, 7, 8, 9);
    const struct {
        const char* name;
        std::int32_t id;
        bool found;
    } cases[] = {{"3D solid", solid->id, true},
                 {"3D null", null->id, false},
                 {"2D solid", flat->id, false},
                 {"light", light->id, false},
                 {"no such layer", 999, false}};
    for (const auto& c : cases) {
        Quorvale_Layer_generic record;
        record.layer_id = c.id;
        std::strcpy(record.name, "unchanged");
        ASSERT_EQ(GetLayerGenericDataById(&in, record), PF_Err_NONE) << c.name;
        EXPECT_EQ(record.layer_id, c.id) << c.name;
        if (c.found) {
            EXPECT_STREQ(record.name, "Solid 3D") << c.name;
            EXPECT_DOUBLE_EQ(record.matrix.mat[3][2], 3.0) << c.name;
        } else {
            EXPECT_STREQ(record.name, "unchanged") << c.name;
            EXPECT_EQ(std::memcmp(&record.matrix, &kIdentityMatrix4, sizeof record.matrix), 0) << c.name;
        }
    }
}

TEST_F(LayersAndLights, NamesAreCutWholeToThirtyOneBytes) {
    const struct {
        const char* name;
        std::string layerName;
        std::string kept;
    } cases[] = {
        {"short", "Null", "Null"},
        {"31 bytes", std::string(31, 'n'), std::string(31, 'n')},
        {"longer", std::string(40, 'n'), std::string(31, 'n')},
        // 30 ASCII bytes then a two-byte character: it does not fit whole and is left out.
        {"character across the end", std::string(30, 'n') + "\xC3\xA9" + "x", std::string(30, 'n')},
    };
    for (const auto& c : cases) {
        Add(AEGP_ObjectType_AV, c.layerName, kNull3D, 0, 0, 0);
        std::vector<Quorvale_Layer_generic> list;
        ASSERT_EQ(GetLayerGenericData(&in, list, A_Time{0, 0}), PF_Err_NONE) << c.name;
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(std::string(list[0].name), c.kept) << c.name;
        comp->layers.erase(comp->layers.begin()); // the null, on top
    }
}

// ---- Lights ----

TEST_F(LayersAndLights, LightsCarryTheirStreamsAtTheCompositionTime) {
    host::Layer* spot = Add(AEGP_ObjectType_LIGHT, "Key", 0, 10, 20, -300);
    spot->light_type = AEGP_LightType_SPOT;
    Set(spot, AEGP_LayerStream_INTENSITY, 150);
    spot->stream(AEGP_LayerStream_COLOR)->value.v = {0.75, 1.0, 0.5, 0.25};
    Set(spot, AEGP_LayerStream_CONE_ANGLE, 60);
    Set(spot, AEGP_LayerStream_CONE_FEATHER, 20);
    Set(spot, AEGP_LayerStream_SHADOW_DARKNESS, 40);
    Set(spot, AEGP_LayerStream_SHADOW_DIFFUSION, 7);
    Set(spot, AEGP_LayerStream_CASTS_SHADOWS, 1);
    Set(spot, AEGP_LayerStream_LIGHT_FALLOFF_RADIUS, 300);
    Set(spot, AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, 700);
    spot->stream(AEGP_LayerStream_INTENSITY)->keys = {{0.0, host::Value{{0, 0, 0, 0}}},
                                                      {2.0, host::Value{{200, 0, 0, 0}}}};
    host::Layer* sun = Add(AEGP_ObjectType_LIGHT, "", 0, 0, 0, 0);
    sun->source = SourceNamed("Sun Source");
    sun->light_type = AEGP_LightType_PARALLEL;
    Set(sun, AEGP_LayerStream_SHADOW_DIFFUSION, 9);
    sun->in_point = 5.0; // not yet on at the frame time
    Add(AEGP_ObjectType_AV, "Null", kNull3D, 0, 0, 0);

    std::vector<Quorvale_Light> lights;
    ASSERT_EQ(GetLightData(&in, lights, A_Time{2500, 2500}), PF_Err_NONE);
    ASSERT_EQ(lights.size(), 2u);

    const Quorvale_Light& s = lights[1];
    EXPECT_STREQ(s.name, "Key");
    EXPECT_EQ(s.layer_id, spot->id);
    EXPECT_EQ(s.type, AEGP_LightType_SPOT);
    EXPECT_DOUBLE_EQ(s.intensity, 1.0); // 100 at 1 s, between the keys
    EXPECT_EQ(s.colour, (GR_ARGB{0.75f, 1.0f, 0.5f, 0.25f}));
    EXPECT_DOUBLE_EQ(s.cone_angle, 60);
    EXPECT_DOUBLE_EQ(s.cone_feather, 20);
    EXPECT_DOUBLE_EQ(s.shadow_darkness, 0.4);
    EXPECT_DOUBLE_EQ(s.shadow_diffusion, 7);
    EXPECT_TRUE(s.casts_shadows);
    EXPECT_DOUBLE_EQ(s.falloff_radius, 300);
    EXPECT_DOUBLE_EQ(s.falloff_distance, 700);
    EXPECT_TRUE(s.active);
    const A_Matrix4 expected = host::layerToWorld(*spot, 1.0);
    EXPECT_EQ(std::memcmp(&s.matrix, &expected, sizeof expected), 0);
    EXPECT_DOUBLE_EQ(s.matrix.mat[3][2], -300);
    const double position[3] = {0, 0, 0}, direction[3] = {0, 0, 1}, right[3] = {1, 0, 0};
    EXPECT_EQ(std::memcmp(s.position, position, sizeof position), 0);
    EXPECT_EQ(std::memcmp(s.direction, direction, sizeof direction), 0);
    EXPECT_EQ(std::memcmp(s.right, right, sizeof right), 0);

    const Quorvale_Light& p = lights[0];
    EXPECT_STREQ(p.name, "Sun Source");
    EXPECT_EQ(p.type, AEGP_LightType_PARALLEL);
    EXPECT_DOUBLE_EQ(p.shadow_diffusion, 0.0); // not read for parallel lights
    EXPECT_DOUBLE_EQ(p.shadow_darkness, 1.0);
    EXPECT_FALSE(p.casts_shadows);
    EXPECT_FALSE(p.active);
}

TEST_F(LayersAndLights, ALightWhoseReadsFailIsLeftOut) {
    host::Layer* bottom = Add(AEGP_ObjectType_LIGHT, "Bottom", 0, 0, 0, 0);
    host::Layer* broken = Add(AEGP_ObjectType_LIGHT, "Broken", 0, 0, 0, 0);
    host::Layer* top = Add(AEGP_ObjectType_LIGHT, "Top", 0, 0, 0, 0);
    (void)bottom;
    // The broken light has lost its falloff distance stream.
    auto& streams = broken->streams;
    for (auto it = streams.begin(); it != streams.end(); ++it)
        if (it->first == AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE) {
            streams.erase(it);
            break;
        }
    std::vector<Quorvale_Light> lights;
    EXPECT_EQ(GetLightData(&in, lights, A_Time{0, 0}), PF_Err_BAD_CALLBACK_PARAM);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].layer_id, top->id);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);

    // A value read that fails leaves the first light out, its stream given back.
    lights.clear();
    h->inject["AEGP_GetNewStreamValue"] = PF_Err_OUT_OF_MEMORY;
    EXPECT_EQ(GetLightData(&in, lights, A_Time{0, 0}), PF_Err_OUT_OF_MEMORY);
    EXPECT_TRUE(lights.empty());
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(LayersAndLights, AMissingSuiteIsTheMissingSuiteError) {
    Add(AEGP_ObjectType_LIGHT, "Light", 0, 0, 0, 0);
    Add(AEGP_ObjectType_AV, "Null", kNull3D, 0, 0, 0);
    for (const char* suite : {kAEGPLightSuite, kAEGPStreamSuite, kAEGPLayerSuite, kAEGPPFInterfaceSuite}) {
        h->setSuiteMissing(suite);
        std::vector<Quorvale_Light> lights;
        int thrown = 0;
        try {
            GetLightData(&in, lights, A_Time{0, 0});
        } catch (int code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM) << suite;
        EXPECT_TRUE(lights.empty()) << suite;
        EXPECT_EQ(host::liveSuiteObjects(), 0u) << suite;
        h->setSuiteMissing(suite, false);
    }
    std::vector<Quorvale_Light> lights;
    EXPECT_EQ(GetLightData(nullptr, lights, A_Time{0, 0}), PF_Err_BAD_CALLBACK_PARAM);
}

} // namespace
} // namespace render_inputs_test
