// Peripheral layers of presets on the host layer: what each kind of layer writes, masks and open
// outlines, the paths of footage and composition layers, positions applied back moved by the
// composition size as node origins are, and streams with keyframes and expressions written and
// applied to a new layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/presets/CompLayerUtilities.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "host/src/renderer.h"
#include "nodes/data_handlers/PresetLayerHandler.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "tests/preset_layers/layer_host_fixture.h"

namespace {

// Checks how the layers that accompany a preset are written as JSON and applied again. Entry()
// runs the writing side: a handler reads the layer, the keys of its kind are added, and the text
// is parsed anew, so tests see what a reader of the document gets. The applying side is the
// handler constructor that takes a params list; it changes the layer's streams while it is being
// constructed. The tests look at each side alone, then at both in a round trip.
class PeripheralLayers : public LayerHost {
protected:
    // The layer's entry as the preset writer makes it: the handler's document with the kind's keys,
    // read back.
    std::unique_ptr<GRFX_JsonItem> Entry(AEGP_LayerH l) {
        // The handler writes the streams first, and the kind's keys are then added to the same
        // document, for which the handler is needed again.
        ControlsPresetEffectLayerHandler handler(l, h->basicSuite());
        std::unique_ptr<GRFX_JsonItem> entry(handler.ProcessCreateData());
        WritePeripheralLayerKeys(&handler, entry.get());
        // Reread takes ownership of the written item and frees it once its text is made, hence the
        // release().
        return Reread(entry.release());
    }

    // Keeps the order of the document, so comparing with a list also checks the order in which
    // streams are written.
    static std::vector<std::string> Params(const GRFX_JsonItem* entry) {
        std::vector<std::string> keys;
        for (const GRFX_JsonItem* p : (*entry)("params")->children)
            keys.push_back((*p)("param")->text);
        return keys;
    }

    // The members of the entry besides the handler's own.
    static std::vector<std::string> KindKeys(const GRFX_JsonItem* entry) {
        // Leaves out the three keys that the handler writes itself; what remains was added by
        // WritePeripheralLayerKeys.
        std::vector<std::string> keys;
        for (const GRFX_JsonItem* member : entry->children)
            if (std::string k = member->key; k != "nodeType" && k != "nodeName" && k != "params")
                keys.push_back(k);
        return keys;
    }

    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    host::Layer* NewNull(bool is3D) {
        AEGP_LayerH made = nullptr;
        AEGP_LayerIDVal id = 0;
        EXPECT_TRUE(CreateNullInComp(&global, &made, &id, is3D));
        return L(made);
    }
};

// The order is part of what is checked: rotation about Z comes before X and Y. A 2D null writes
// all seven as well.
const std::vector<std::string> kNullStreams = {"AEGP_LayerStream_OPACITY",    "AEGP_LayerStream_POSITION",
                                               "AEGP_LayerStream_SCALE",      "AEGP_LayerStream_ROTATE_Z",
                                               "AEGP_LayerStream_ROTATE_X",   "AEGP_LayerStream_ROTATE_Y",
                                               "AEGP_LayerStream_ORIENTATION"};
// What solids, texts and composition layers write, and also a handler without a layer.
const std::vector<std::string> kPlainStreams = {"AEGP_LayerStream_OPACITY", "AEGP_LayerStream_POSITION"};

TEST_F(PeripheralLayers, EachKindWritesItsStreamsAndKeys) {
    host::Layer* null2D = NewNull(false);
    host::Layer* null3D = NewNull(true);
    host::Layer* text = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Hello");
    host::Layer* light = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Key");
    host::Layer* camera = h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Camera");
    host::Layer* shape = h->addLayer(*comp, AEGP_ObjectType_VECTOR, "Shape");
    host::Item* intro = h->newComp("Intro", 640, 360, 25, 2);
    host::Layer* project = h->addCompLayer(*comp, *intro);
    ASSERT_NE(project, nullptr);
    // Without a name of its own the layer is called after its source, so "Intro" has to come from
    // the composition.
    project->name.clear();
    // Uses the same source as the layer before, so "Outro" in its url can only come from the
    // layer's name.
    host::Layer* named = h->addCompLayer(*comp, *intro);
    named->name = "Outro";

    // One row for each kind of layer; keys is a JSON object, brought to the writer's number format
    // before it is compared.
    struct Case {
        const char* what;
        AEGP_LayerH layer;
        const char* nodeType;
        std::vector<std::string> params;
        std::string keys; // the kind's members, written
    };
    // Lights, cameras and shapes get an empty nodeType, and cameras and shapes no streams either.
    // The url of a composition layer is made from the name alone and always points into the
    // presets' project folder.
    const Case cases[] = {
        {"2D null", H(null2D), "AE_Null", kNullStreams, R"({"is_3d":0})"},
        {"3D null", H(null3D), "AE_Null", kNullStreams, R"({"is_3d":1})"},
        {"solid without masks", H(layer), "AE_Solid", kPlainStreams, "{}"},
        {"text: the size is always 500", H(text), "AE_Text", kPlainStreams,
         R"({"name":"Hello","textSize":"500"})"},
        {"light", H(light), "", {"AEGP_LayerStream_POSITION", "AEGP_LayerStream_INTENSITY"}, "{}"},
        {"camera", H(camera), "", {}, "{}"},
        {"shape", H(shape), "", {}, "{}"},
        {"unnamed composition layer", H(project), "AE_Project", kPlainStreams,
         R"({"url":"/All presets/Materials/Projects/Intro.aep","name":"Intro"})"},
        {"named composition layer", H(named), "AE_Project", kPlainStreams,
         R"({"url":"/All presets/Materials/Projects/Outro.aep","name":"Outro"})"},
        {"unresolved layer", nullptr, "", kPlainStreams, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = Entry(c.layer);
        EXPECT_STREQ((*entry)("nodeType")->text, c.nodeType);
        EXPECT_EQ(Params(entry.get()), c.params);
        // Joins the written members with commas and puts braces around them, so the result reads
        // like one object. An additional key or another order fails, not just a wrong value.
        std::string keys;
        for (const std::string& key : KindKeys(entry.get()))
            keys += (keys.empty() ? "" : ",") + Compact((*entry)(key.c_str()));
        EXPECT_EQ("{" + keys + "}", Norm(c.keys));
    }
    // A null layer is accepted and gives the kind NONE, so a layer that cannot be found needs no
    // check before the handler is made.
    ControlsPresetEffectLayerHandler unresolved(nullptr, h->basicSuite());
    EXPECT_EQ(unresolved.peripheralKind, QRV_PERIPHERAL_NONE);
    ControlsPresetEffectLayerHandler kinds(H(null2D), h->basicSuite());
    EXPECT_EQ(kinds.peripheralKind, QRV_PERIPHERAL_NULL);
}

// Each stream's entry carries its value; a null's seven in their order.
TEST_F(PeripheralLayers, NullValuesInOrder) {
    host::Layer* null = NewNull(true);
    // Each stream gets numbers of its own, so two exchanged streams or axes cannot pass.
    null->stream(AEGP_LayerStream_OPACITY)->value.v = {55, 0, 0, 0};
    null->stream(AEGP_LayerStream_POSITION)->value.v = {1, 2, 3, 0};
    null->stream(AEGP_LayerStream_SCALE)->value.v = {50, 60, 70, 0};
    null->stream(AEGP_LayerStream_ROTATE_Z)->value.v = {10, 0, 0, 0};
    null->stream(AEGP_LayerStream_ROTATE_X)->value.v = {20, 0, 0, 0};
    null->stream(AEGP_LayerStream_ROTATE_Y)->value.v = {30, 0, 0, 0};
    null->stream(AEGP_LayerStream_ORIENTATION)->value.v = {4, 5, 6, 0};
    auto entry = Entry(H(null));
    // A stream without keyframes is written as a single value at time 0, which is why entry 0 of
    // each list is enough.
    std::vector<std::string> values;
    for (const GRFX_JsonItem* p : (*entry)("params")->children)
        values.push_back(Compact((*(*p)("values"))[0]));
    // Opacity and the rotations are plain numbers; position, scale and orientation are lists of
    // three.
    EXPECT_EQ(values, (std::vector<std::string>{
                          Norm(R"({"time":0,"value":55})"), Norm(R"({"time":0,"value":[1,2,3]})"),
                          Norm(R"({"time":0,"value":[50,60,70]})"), Norm(R"({"time":0,"value":10})"),
                          Norm(R"({"time":0,"value":20})"), Norm(R"({"time":0,"value":30})"),
                          Norm(R"({"time":0,"value":[4,5,6]})")}));
}

TEST_F(PeripheralLayers, SolidMasksInOrder) {
    // Two masks of different shape, so their order in the document can be told from the vertices.
    createCircleMaskonLayer(&global, H(layer), 100, 100, 0, 0);
    createGenericMaskOnLayer(&global, H(layer), {{1, 2, 3, 4, 5, 6}, {7, 8, 0, 0, 0, 0}});
    auto entry = Entry(H(layer));
    const GRFX_JsonItem* masks = (*entry)("mask");
    ASSERT_NE(masks, nullptr);
    ASSERT_EQ(masks->children.size(), 2u);
    // Top, right, bottom and left of a circle 100 across. The curve handles go into lists of their
    // own and are left out of this check.
    EXPECT_EQ(Compact((*(*masks)[0])("vertices")),
              "\"vertices\":" + Norm("[[50,0],[100,50],[50,100],[0,50]]"));
    // The whole object is compared, which also shows that a closed mask gets no "open" key.
    EXPECT_EQ(Compact((*masks)[1]),
              Norm(R"({"vertices":[[1,2],[7,8]],"in_tan":[[3,4],[0,0]],"out_tan":[[5,6],[0,0]]})"));
}

// An open outline keeps its last vertex and comes back open.
TEST_F(PeripheralLayers, OpenMaskSavesEveryVertexAndAppliesBackOpen) {
    // The two ends have a handle on one side only, so a vertex lost or moved to the other end
    // would change the lists.
    const std::vector<PF_PathVertex> path = {
        {100, 100, 0, 0, 10, 0}, {200, 150, -10, 0, 10, 0}, {300, 100, -10, 0, 0, 0}};
    ASSERT_TRUE(createGenericMaskOnLayer(&global, H(layer), path, true));
    auto entry = Entry(H(layer));
    const GRFX_JsonItem* mask = (*(*entry)("mask"))[0];
    // Vertices and handles are three lists of equal length, where entry i of each belongs to the
    // same vertex; "open" is added because the outline is open.
    EXPECT_EQ(Compact(mask),
              Norm(R"({"vertices":[[100,100],[200,150],[300,100]],"in_tan":[[0,0],[-10,0],[-10,0]],)"
                   R"("out_tan":[[10,0],[10,0],[0,0]],"open":1})"));

    std::vector<Quorvale_path_data_per> outlines(1);
    // An empty shift leaves the coordinates where they are, so the result can be compared with the
    // original path.
    ASSERT_TRUE(PresetMaskOutline(mask, PresetShift{}, &outlines[0]));
    AEGP_LayerH solid = nullptr;
    AEGP_LayerIDVal id = 0;
    ASSERT_TRUE(createSolidWithMaskInCompWithVertices(&global, &solid, &id, outlines));
    // Goes the whole way, from layer to JSON to outline to a new solid, and compares the last with
    // the first.
    const host::Outline& back = L(solid)->masks[0]->outline;
    EXPECT_TRUE(back.open);
    ASSERT_EQ(back.vertices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(
            (std::array<double, 6>{back.vertices[i].x, back.vertices[i].y, back.vertices[i].in_x,
                                   back.vertices[i].in_y, back.vertices[i].out_x, back.vertices[i].out_y}),
            (std::array<double, 6>{path[i].x, path[i].y, path[i].tan_in_x, path[i].tan_in_y,
                                   path[i].tan_out_x, path[i].tan_out_y}));
    // The reader sees every vertex of open and closed outlines alike.
    ControlsPresetEffectLayerHandler reader(H(layer), h->basicSuite());
    // The same path again, this time closed, and added after the handler was made; the two
    // outlines found below show that masks are read at the time of the call.
    createGenericMaskOnLayer(&global, H(layer), path, false);
    std::vector<Quorvale_path_data_per> read;
    // Time 0, written as value 0 on a scale of 1; the scale is a divisor and may not be 0.
    EXPECT_EQ(ReadLayerMaskOutlines(&reader, A_Time{0, 1}, &read), A_Err(0));
    ASSERT_EQ(read.size(), 2u);
    // Both outlines give three vertices, so neither the open nor the closed one loses or repeats
    // its last.
    EXPECT_EQ(read[0].vertices.size(), 3u);
    EXPECT_TRUE(read[0].open);
    EXPECT_EQ(read[1].vertices.size(), 3u);
    EXPECT_FALSE(read[1].open);
    EXPECT_EQ(read[1].type, 6);
    EXPECT_FALSE(read[1].flag);
}

TEST_F(PeripheralLayers, FootageNamesItsFileUnderThePresetsFolder) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorvale_PeripheralFootage_" + std::to_string(::getpid()));
    // The bytes are "é" in UTF-8, so the path goes through the import with a character outside
    // ASCII.
    std::filesystem::create_directories(dir / "caf\xC3\xA9");
    const std::string png = (dir / "caf\xC3\xA9" / "clip.png").string();
    host::Image image;
    image.width = 2;
    image.height = 2;
    image.bytes.assign(image.rowbytes() * 2, 255);
    std::string error;
    ASSERT_TRUE(host::writePng(png, image, &error)) << error;
    AEGP_LayerH made = nullptr;
    AEGP_LayerIDVal id = 0;
    ASSERT_TRUE(importFootageIntoProjectComp(&global, &made, &id, png));
    // The file is needed for the import alone; from here on only the path text stored in the
    // host's footage matters.
    std::filesystem::remove_all(dir);

    struct Case {
        std::string path;
        std::string url; // empty: none written
    };
    // Only the last part of the path goes into the url: "/shots/day 1/clip.mov" and plain
    // "clip.mov" give the same one. An empty path gives an empty resourcePath and no "url" key.
    const Case cases[] = {
        {png, "/All presets/Materials/Footage/clip.png"},
        {"/shots/day 1/clip.mov", "/All presets/Materials/Footage/clip.mov"},
        {"clip.mov", "/All presets/Materials/Footage/clip.mov"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The path is changed in the host while the layer stays the same, so a new handler is made
        // in each round to read it again.
        L(made)->source->footage->path = c.path;
        ControlsPresetEffectLayerHandler handler(made, h->basicSuite());
        EXPECT_EQ(handler.peripheralKind, QRV_PERIPHERAL_FOOTAGE);
        EXPECT_EQ(handler.sectionName, "AE_Footage");
        EXPECT_EQ(handler.sourcePath, c.path);
        EXPECT_EQ(handler.resourcePath, c.url);
        auto entry = Entry(made);
        const GRFX_JsonItem* url = (*entry)("url");
        // A missing key is read as an empty text, which lets one comparison cover both outcomes.
        EXPECT_EQ(url != nullptr ? std::string(url->text) : std::string(), c.url) << c.path;
    }
}

// Positions applied in a composition of another size move as node origins do.
class PeripheralShift : public PeripheralLayers {
protected:
    // The node side of the comparison needs a real effect, so the plug-ins are loaded after the
    // base class has made the host. A result below 8 ends the test here with the host's message.
    void SetUp() override {
        PeripheralLayers::SetUp();
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    }
};

TEST_F(PeripheralShift, PositionsAndNodeOriginsMoveAlike) {
    struct Case {
        int comp[2];
        double x, y;
    };
    // The stored point, 960, 540, is the middle of the preset's 1920 x 1080 and has to become the
    // middle of the other size: 2000 x 1080 gives 1000, 540. The third row has equal sizes and
    // must change nothing.
    const Case cases[] = {{{1280, 720}, 640, 360},
                          {{1920, 1200}, 960, 600},
                          {{1920, 1080}, 960, 540},
                          {{2000, 1080}, 1000, 540}};
    // One effect serves all cases. Each round sets its origin again from the stored 960, 540, so
    // the moves do not add up.
    host::EffectInstance* emitter = Apply("KM_Qorvle_cntrls_emitter_1");
    ASSERT_NE(emitter, nullptr);
    GR_AE_EffectObj ref(h->basicSuite());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.comp[0]) + "x" + std::to_string(c.comp[1]));
        host::Layer* null = NewNull(false);
        auto params =
            Json(R"([{"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [960, 540, 0]}]},
                               {"param": "AEGP_LayerStream_OPACITY", "values": [{"time": 0, "value": 40}]}])");
        // The first size is the preset's and the second the composition's; exchanged, they would
        // move the point the other way.
        ControlsPresetEffectLayerHandler applied(params.get(), H(null), h->basicSuite(),
                                                 PresetPackSize(1920, 1080),
                                                 PresetPackSize(c.comp[0], c.comp[1]));
        // Only x and y move; z stays 0.
        EXPECT_EQ(ValueOf(null, AEGP_LayerStream_POSITION), (std::array<double, 4>{c.x, c.y, 0, 0}));
        // Opacity is no position, so it keeps its 40 whatever the sizes are.
        EXPECT_EQ(ValueOf(null, AEGP_LayerStream_OPACITY)[0], 40);

        ASSERT_EQ(ref.GetFromLayer(H(layer), IndexOf(emitter)), A_Err(0));
        std::unique_ptr<QuorvaleNodePresetHadler> node(
            NodePresetHandlerFor("EmitterNode", ref.Effect(), h->basicSuite()));
        ASSERT_NE(node, nullptr);
        // The node handler gets the same four numbers in a struct, whose composition sizes are
        // 16-bit, hence the casts.
        PresetsPeripheralsNodeData sizes;
        sizes.presetWidth = 1920;
        sizes.presetHeight = 1080;
        sizes.compWidth = std::int16_t(c.comp[0]);
        sizes.compHeight = std::int16_t(c.comp[1]);
        // Has to come before ProcessApply, which needs the sizes to move the origin.
        node->SetPeripheralData(&sizes);
        auto origin =
            Json(R"([{"param": "emitter_originxy", "values": [{"time": 0, "value": [960, 540]}]}])");
        node->ProcessApply(origin.get());
        // The same expected x and y as for the null above; this is what ties the two ways of
        // applying together.
        EXPECT_EQ(emitter->streams[11].value.v[0], c.x);
        EXPECT_EQ(emitter->streams[11].value.v[1], c.y);
    }
}

// A layer's streams written with keyframes and an expression come back on a new layer; expression
// texts are taken as the document reader decoded them.
TEST_F(PeripheralLayers, KeyframesAndExpressionsRoundTrip) {
    host::Layer* null = NewNull(true);
    host::Stream* position = null->stream(AEGP_LayerStream_POSITION);
    // Two keyframes at uneven times and with different values, so that a lost time or an exchanged
    // pair shows.
    position->keys = {{0.5, host::Value{{10, 20, 30, 0}}}, {2, host::Value{{110, 120, 130, 0}}}};
    // In the text itself this is a backslash followed by a "t". Decoded once too often it would
    // turn into a tab and fail the comparison below.
    null->stream(AEGP_LayerStream_OPACITY)->expression = "wiggle(2, 10) // a\\tb";
    null->stream(AEGP_LayerStream_OPACITY)->expression_on = true;
    null->stream(AEGP_LayerStream_ROTATE_X)->value.v = {33, 0, 0, 0};
    auto entry = Entry(H(null));
    // Index 1 is the position, the second of a null's streams. With keyframes its list holds one
    // entry for each key and no separate value at time 0.
    EXPECT_EQ(Compact((*(*(*entry)("params"))[1])("values")),
              "\"values\":" + Norm(R"([{"time":0.5,"value":[10,20,30]},{"time":2,"value":[110,120,130]}])"));

    // A new null, so that what it holds afterwards can only come from the document.
    host::Layer* copy = NewNull(true);
    // Equal sizes, so positions are not moved and the keys can be compared as they are.
    ControlsPresetEffectLayerHandler applied((*entry)("params"), H(copy), h->basicSuite(),
                                             PresetPackSize(1920, 1080), PresetPackSize(1920, 1080));
    const host::Stream* back = copy->stream(AEGP_LayerStream_POSITION);
    ASSERT_EQ(back->keys.size(), 2u);
    EXPECT_EQ(back->keys[0].time, 0.5);
    EXPECT_EQ(back->keys[0].value.v, (std::array<double, 4>{10, 20, 30, 0}));
    EXPECT_EQ(back->keys[1].time, 2);
    EXPECT_EQ(back->keys[1].value.v, (std::array<double, 4>{110, 120, 130, 0}));
    EXPECT_EQ(copy->stream(AEGP_LayerStream_OPACITY)->expression, "wiggle(2, 10) // a\\tb");
    EXPECT_TRUE(copy->stream(AEGP_LayerStream_OPACITY)->expression_on);
    EXPECT_EQ(ValueOf(copy, AEGP_LayerStream_ROTATE_X)[0], 33);
    // The X rotation of 33 must not spill into its neighbour.
    EXPECT_EQ(ValueOf(copy, AEGP_LayerStream_ROTATE_Y)[0], 0);
}

// Entries naming no stream, or values that do not fit, change nothing.
TEST_F(PeripheralLayers, BadEntriesChangeNothing) {
    host::Layer* null = NewNull(false);
    // A copy, not a reference; the comparison below needs the values from before the call.
    const auto before = null->streams;
    auto params =
        Json(R"([{"param": "AEGP_LayerStream_ANCHORPOINT", "values": [{"time": 0, "value": [1, 2, 3]}]},
                           {"param": 7, "values": [{"time": 0, "value": 1}]},
                           {"values": [{"time": 0, "value": 1}]},
                           {"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": "far"}]},
                           {"param": "AEGP_LayerStream_OPACITY", "values": [{"time": 0, "value": 5}, {"time": 1}]},
                           {"param": "AEGP_LayerStream_SCALE", "values": {"time": 0, "value": 5}},
                           {"param": "AEGP_LayerStream_ROTATE_Z", "expression": 12}])");
    // The sizes differ on purpose: a move made without a valid new value would show in the
    // position.
    ControlsPresetEffectLayerHandler applied(params.get(), H(null), h->basicSuite(),
                                             PresetPackSize(1920, 1080), PresetPackSize(1280, 720));
    // Checked first, because the loop uses one index for both lists.
    ASSERT_EQ(null->streams.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The opacity entry starts with a good value, 5, and is still left out because its second
        // entry has none: a list is taken whole or not at all.
        EXPECT_EQ(null->streams[i].second.value.v, before[i].second.value.v) << before[i].second.name;
        EXPECT_TRUE(null->streams[i].second.keys.empty()) << before[i].second.name;
        EXPECT_EQ(null->streams[i].second.expression, "") << before[i].second.name;
    }
    // Looking up names needs no layer, so a null one will do.
    ControlsPresetEffectLayerHandler names(nullptr, h->basicSuite());
    EXPECT_EQ(names.GetLayerStreamIdByName("AEGP_LayerStream_ORIENTATION"), AEGP_LayerStream_ORIENTATION);
    EXPECT_EQ(names.GetLayerStreamIdByName("AEGP_LayerStream_ROTATE_X"), AEGP_LayerStream_ROTATE_X);
    // Names are matched with their case; an unknown name and a null pointer both give 0.
    EXPECT_EQ(names.GetLayerStreamIdByName("AEGP_LayerStream_position"), 0);
    EXPECT_EQ(names.GetLayerStreamIdByName(nullptr), 0);
}

} // namespace
