// Applying presets on the host layer: every application makes new nodes (each with its controls
// effect), links and groups inside the copy and new peripheral layers that the nodes' layer
// parameters point at; boxes land to the right of the graph; positions, masks and node origins
// follow the composition size alike; links to connectors that do not exist are skipped; resource
// paths are resolved inside their folders only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "host/src/renderer.h"
#include "tests/preset_apply/preset_apply_fixture.h"

namespace {

constexpr int kEmitterRateParam = kEmitterParamParticlesPerSecond; // "emitter_rate"
constexpr int kEmitterOriginParam = kEmitterParamOriginXY;         // "emitter_originxy"
constexpr int kEmitterLayerParam = kEmitterParamLayer;             // "emitter_layer_layer"

class PresetApply : public PresetContainerHost {
protected:
    // The boxes of the nodes the last apply made, in document order.
    std::vector<BasicNodeUI*> Made() const {
        std::vector<BasicNodeUI*> boxes;
        for (const newNodeTempData& record : editor->newNodes)
            boxes.push_back(record.box);
        return boxes;
    }

    static std::vector<ConnectorData*> LinkedTo(BasicNodeUI* box, bool output, int n) {
        BasicNodeData* node = box->node;
        ConnectorData* c = node->FindConnectorByIndex(output ? node->FindNthOutputConnectorIndex(n)
                                                             : node->FindNthInputConnectorIndex(n));
        std::vector<ConnectorData*> far;
        if (c != nullptr)
            for (const LinkData* link : c->links)
                far.push_back(link->target);
        return far;
    }

    static ConnectorData* Connector(BasicNodeUI* box, bool output, int n) {
        BasicNodeData* node = box->node;
        return node->FindConnectorByIndex(output ? node->FindNthOutputConnectorIndex(n)
                                                 : node->FindNthInputConnectorIndex(n));
    }

    std::size_t GraphNodeCount() const { return editor->NodeBoxes().size(); }
};

// A group holding an emitter linked to a particle, written and applied twice to the same graph: each
// copy has fresh unique numbers, its own controls effects, its link and its group.
TEST_F(PresetApply, TheSamePresetTwiceGivesTwoIndependentCopies) {
    BasicNodeUI* group = AddNode("UIGroupNode", 0, 0);
    BasicNodeUI* emitter = AddNode("EmitterNode", 0, 60);
    BasicNodeUI* particle = AddNode("ParticleNode", 0, 120);
    ASSERT_NE(particle, nullptr);
    emitter->parentGroupUID = particle->parentGroupUID = group->node->uid;
    Link(emitter, 0, particle, 0);
    group->collapsed = 0;
    host::Value low, high;
    low.v[0] = 10;
    high.v[0] = 80;
    ASSERT_EQ(h->setParam(*ControlsOf(emitter), kEmitterRateParam, low, 0.5), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*ControlsOf(emitter), kEmitterRateParam, high, 1.5), PF_Err_NONE);
    const std::string preset = Text(Create().get());

    std::set<std::uint64_t> uids{group->node->uid, emitter->node->uid, particle->node->uid};
    std::set<host::EffectInstance*> effects{ControlsOf(group), ControlsOf(emitter), ControlsOf(particle)};
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        ApplyText(preset);
        const std::vector<BasicNodeUI*> made = Made();
        ASSERT_EQ(made.size(), 3u);
        for (BasicNodeUI* box : made) {
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(uids.insert(box->node->uid).second);
            EXPECT_EQ(box->uid, box->node->uid);
            host::EffectInstance* controls = ControlsOf(box);
            ASSERT_NE(controls, nullptr);
            EXPECT_TRUE(effects.insert(controls).second);
        }
        EXPECT_TRUE(IsUIGroupNode(made[0]->node));
        EXPECT_EQ(made[0]->parentGroupUID, 0u);
        EXPECT_EQ(made[1]->parentGroupUID, made[0]->node->uid);
        EXPECT_EQ(made[2]->parentGroupUID, made[0]->node->uid);
        EXPECT_EQ(LinkedTo(made[1], true, 0), std::vector<ConnectorData*>{Connector(made[2], false, 0)});
        EXPECT_EQ(LinkedTo(made[2], false, 0), std::vector<ConnectorData*>{Connector(made[1], true, 0)});
        EXPECT_STREQ(made[1]->title, emitter->title);
        // Parameters and the group's open state come along.
        EXPECT_EQ(made[0]->collapsed, 0);
        const host::Stream& rate = ControlsOf(made[1])->streams[kEmitterRateParam];
        ASSERT_EQ(rate.keys.size(), 2u);
        EXPECT_DOUBLE_EQ(rate.keys[0].time, 0.5);
        EXPECT_EQ(rate.keys[0].value.v[0], 10);
        EXPECT_DOUBLE_EQ(rate.keys[1].time, 1.5);
        EXPECT_EQ(rate.keys[1].value.v[0], 80);
    }
    EXPECT_EQ(GraphNodeCount(), 9u);
    EXPECT_EQ(editor->LinkCount(), 3);
    // The originals kept their link alone.
    EXPECT_EQ(LinkedTo(emitter, true, 0), std::vector<ConnectorData*>{Connector(particle, false, 0)});
    EXPECT_EQ(layer->effects.size(), 10u);
}

// New boxes start at the right edge of the existing ones: each box, in list order, whose right edge
// + 20 reaches the edge found so far gives the edge.
TEST_F(PresetApply, NewBoxesGoRightOfTheGraph) {
    struct Case {
        std::vector<int> rightEdges;
        int expectedLeft;
    };
    const std::string preset = R"({"nodes": [{"nodeType": "Emitter", "uid": 1, "position": [10, 20]}]})";
    for (const Case& c :
         {Case{{}, 10}, Case{{300, 500}, 510}, Case{{500, 300}, 510}, Case{{500, 490}, 500}}) {
        SCOPED_TRACE(c.expectedLeft);
        UseComp(1920, 1080);
        for (int right : c.rightEdges) {
            BasicNodeUI* box = AddNode("ParticleNode", right - BasicNodeUI::kWidth, 0);
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->rect.right, right);
        }
        ApplyText(preset);
        ASSERT_EQ(Made().size(), 1u);
        EXPECT_EQ(Made()[0]->rect.left, c.expectedLeft);
        EXPECT_EQ(Made()[0]->rect.top, 20);
    }
}

// A preset made at 1920 x 1080: solid mask vertices, peripheral positions and node origins move by
// half the size difference on each axis whenever the composition differs in either.
TEST_F(PresetApply, MasksPositionsAndOriginsFollowTheCompositionSize) {
    const std::string preset = R"({"presetRes": [1920, 1080],
      "peripherals": [
        {"nodeType": "AE_Solid", "uid": 5, "mask": [{"vertices": [[100, 100], [300, 100], [300, 300]],
                                                     "in_tan": [[0, 0], [-10, 0], [0, -10]],
                                                     "out_tan": [[0, 0], [10, 0], [0, 10]]}],
         "params": [{"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [960, 540]}]}]},
        {"nodeType": "AE_Null", "uid": 6, "is_3d": 1,
         "params": [{"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [10, 20, 30]}]}]}],
      "nodes": [{"nodeType": "Emitter", "uid": 1, "position": [0, 0],
                 "params": [{"param": "emitter_originxy", "values": [{"time": 0, "value": [960, 540]}]}]}]})";
    struct Case {
        A_long width, height;
        double dx, dy;
    };
    for (const Case& c : {Case{2000, 1200, 40, 60}, Case{1920, 1200, 0, 60}, Case{1920, 1080, 0, 0},
                          Case{1280, 720, -320, -180}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UseComp(c.width, c.height);
        ApplyText(preset);
        ASSERT_EQ(editor->presetLayers.size(), 2u);
        host::Layer* solid = LayerById(editor->presetLayers[0].layerId);
        host::Layer* null = LayerById(editor->presetLayers[1].layerId);
        ASSERT_NE(solid, nullptr);
        ASSERT_NE(null, nullptr);
        ASSERT_EQ(solid->masks.size(), 1u);
        const std::vector<host::MaskVertex>& v = solid->masks[0]->outline.vertices;
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0].x, 100 + c.dx);
        EXPECT_EQ(v[0].y, 100 + c.dy);
        EXPECT_EQ(v[2].x, 300 + c.dx);
        EXPECT_EQ(v[2].y, 300 + c.dy);
        EXPECT_EQ(v[1].in_x, -10); // tangents as stored
        EXPECT_EQ(v[2].out_y, 10);
        EXPECT_EQ(solid->stream(AEGP_LayerStream_POSITION)->value.v[0], 960 + c.dx);
        EXPECT_EQ(solid->stream(AEGP_LayerStream_POSITION)->value.v[1], 540 + c.dy);
        EXPECT_EQ(null->stream(AEGP_LayerStream_POSITION)->value.v[0], 10 + c.dx);
        EXPECT_EQ(null->stream(AEGP_LayerStream_POSITION)->value.v[1], 20 + c.dy);
        ASSERT_EQ(Made().size(), 1u);
        host::EffectInstance* emitter = ControlsOf(Made()[0]);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->streams[kEmitterOriginParam].value.v[0], 960 + c.dx);
        EXPECT_EQ(emitter->streams[kEmitterOriginParam].value.v[1], 540 + c.dy);
        EXPECT_EQ(editor->compWidth, c.width);
        EXPECT_EQ(editor->compHeight, c.height);
    }
}

TEST_F(PresetApply, LinksToConnectorsThatDoNotExistAreSkipped) {
    ApplyText(R"({"nodes": [
        {"nodeType": "Emitter", "uid": 1, "position": [0, 0], "outputs": [
            {"output": 0, "links": [{"uid": 2, "input": 5}, {"uid": 9, "input": 0}, {"uid": 3, "input": 0},
                                    {"uid": 2, "input": 0}, {"uid": 2, "input": 0}]},
            {"output": 4, "links": [{"uid": 2, "input": 0}]}]},
        {"nodeType": "Particle", "uid": 2, "position": [0, 100]},
        {"nodeType": "NoSuchKind", "uid": 3, "position": [0, 200]},
        {"uid": 4, "position": [0, 300]}]})");
    const std::vector<BasicNodeUI*> made = Made();
    ASSERT_EQ(made.size(), 4u);
    ASSERT_NE(made[0], nullptr);
    ASSERT_NE(made[1], nullptr);
    EXPECT_EQ(made[2], nullptr); // no such node type: no node, no record
    EXPECT_EQ(made[3], nullptr);
    EXPECT_EQ(GraphNodeCount(), 2u);
    EXPECT_EQ(editor->LinkCount(), 1);
    EXPECT_EQ(LinkedTo(made[0], true, 0), std::vector<ConnectorData*>{Connector(made[1], false, 0)});
}

// Peripherals are made anew by every apply, beside layers of the same kind and name; node layer
// parameters point at the layer made for their uid. A peripheral that makes no layer gets no record,
// and a parameter naming its uid is left as it was.
TEST_F(PresetApply, PeripheralsAreMadeAnewAndNodesPointAtThem) {
    const std::string preset = R"({"peripherals": [
        {"nodeType": "AE_Null", "uid": 77, "is_3d": 1},
        {"nodeType": "AE_Null", "uid": 78},
        {"nodeType": "AE_Unknown", "uid": 79}],
      "nodes": [
        {"nodeType": "Emitter", "uid": 1, "position": [0, 0],
         "params": [{"param": "emitter_layer_layer", "values": [{"time": 0, "value": 77}]}]},
        {"nodeType": "Emitter", "uid": 2, "position": [0, 100],
         "params": [{"param": "emitter_layer_layer", "values": [{"time": 0, "value": 78}]}]}]})";
    std::set<A_long> made;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t layersBefore = comp->layers.size();
        ApplyText(preset);
        EXPECT_EQ(comp->layers.size(), layersBefore + 1);
        ASSERT_EQ(editor->presetLayers.size(), 1u);
        const KM_preset_layer_data& record = editor->presetLayers[0];
        EXPECT_EQ(record.presetUid, 77);
        EXPECT_TRUE(made.insert(record.layerId).second);
        host::Layer* null = LayerById(record.layerId);
        ASSERT_NE(null, nullptr);
        EXPECT_EQ(null->name, "Quorvale Null");
        EXPECT_NE(null->flags & AEGP_LayerFlag_LAYER_IS_3D, 0);
        ASSERT_EQ(Made().size(), 2u);
        EXPECT_EQ(ControlsOf(Made()[0])->streams[kEmitterLayerParam].value.layer_id, record.layerId);
        EXPECT_EQ(ControlsOf(Made()[1])->streams[kEmitterLayerParam].value.layer_id, 0);
    }
}

// A text peripheral's size is a number written as text or as a number; the default text and size
// stand in for a peripheral without "name".
TEST_F(PresetApply, TextPeripheralsTakeTheirTextAndSize) {
    struct Case {
        const char* element;
        const char* text;
        double size;
    };
    const Case cases[] = {
        {R"({"nodeType": "AE_Text", "uid": 1, "name": "Hello", "textSize": "120"})", "Hello", 120},
        {R"({"nodeType": "AE_Text", "uid": 1, "name": "Hi", "textSize": 64})", "Hi", 64},
        {R"({"nodeType": "AE_Text", "uid": 1, "name": "Hey", "textSize": "big"})", "Hey", 250},
        {R"({"nodeType": "AE_Text", "uid": 1, "textSize": "90"})", "Quorvale", 250},
    };
    // Text layers come from a script that adds them to the active composition.
    UseFirstComp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ApplyText(std::string(R"({"peripherals": [)") + c.element + "]}");
        ASSERT_EQ(editor->presetLayers.size(), 1u);
        host::Layer* text = LayerById(editor->presetLayers[0].layerId);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->object_type, AEGP_ObjectType_TEXT);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->text_size, c.size);
    }
}

// What a peripheral cannot be made as it says is made the nearest way, with one warning each: a text
// size above the largest a text layer takes, a light type that is no light type.
TEST_F(PresetApply, PeripheralsMadeOtherwiseThanTheySayAreReported) {
    UseFirstComp();
    struct Case {
        const char* element;
        const char* warning; // empty: none
    };
    const Case cases[] = {
        {R"({"nodeType": "AE_Text", "uid": 1, "name": "Big", "textSize": 150000})", "more than 100000"},
        {R"({"nodeType": "AE_Text", "uid": 1, "name": "Fine", "textSize": 100000})", ""},
        {R"({"nodeType": "AE_Light", "uid": 1, "nodeName": "Laser", "lightType": "laser"})",
         "unknown type \"laser\""},
        {R"({"nodeType": "AE_Light", "uid": 1, "nodeName": "Spot", "lightType": "spot"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        testing::internal::CaptureStderr();
        ApplyText(std::string(R"({"peripherals": [)") + c.element + "]}");
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(editor->presetLayers.size(), 1u) << "no layer was made";
        host::Layer* made = LayerById(editor->presetLayers[0].layerId);
        ASSERT_NE(made, nullptr);
        if (*c.warning == '\0') {
            EXPECT_EQ(err.find("warning"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find(std::string("Quorvale: warning: ")), std::string::npos) << err;
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        if (made->object_type == AEGP_ObjectType_TEXT) {
            EXPECT_LE(made->text_size, 100000);
        } else {
            EXPECT_EQ(made->light_type, std::string(c.element).find("spot") != std::string::npos
                                            ? AEGP_LightType_SPOT
                                            : AEGP_LightType_POINT);
        }
    }
}

TEST_F(PresetApply, ADocumentWithoutNodesMakesOnlyItsPeripherals) {
    BasicNodeUI* existing = AddNode("EmitterNode");
    ASSERT_NE(existing, nullptr);
    const std::size_t layersBefore = comp->layers.size();
    const std::size_t effectsBefore = layer->effects.size();
    ApplyText(R"({"peripherals": [{"nodeType": "AE_Null", "uid": 3, "is_3d": 0},
                                  {"nodeType": "AE_Solid", "uid": 4}]})");
    EXPECT_EQ(comp->layers.size(), layersBefore + 2);
    EXPECT_EQ(layer->effects.size(), effectsBefore);
    EXPECT_EQ(GraphNodeCount(), 1u);
    ASSERT_EQ(editor->presetLayers.size(), 2u);
    host::Layer* solid = LayerById(editor->presetLayers[1].layerId);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->masks.size(), 1u); // the centred circle
}

// The preset numbers of the document's table: a record's stored number comes from the last pair of
// its uid; the old-to-new table pairs stored numbers with the new ones, leaving out records without
// a stored number.
TEST_F(PresetApply, TheTablesAreRebuiltByEveryApply) {
    ApplyText(R"({"nodes": [{"nodeType": "Emitter", "uid": 1, "position": [0, 0]},
                            {"nodeType": "Particle", "uid": 2, "position": [0, 0]},
                            {"nodeType": "Particle", "uid": 3, "position": [0, 0]}],
                  "uidConversionTable": {"500": 1, "600": 2, "700": 2, "x1": 3, "800": "3"}})");
    ASSERT_EQ(editor->newNodes.size(), 3u);
    EXPECT_EQ(editor->newNodes[0].oldUID, 500u);
    EXPECT_EQ(editor->newNodes[1].oldUID, 700u);
    EXPECT_EQ(editor->newNodes[2].oldUID, 0u);
    ASSERT_EQ(data->persist.presetsUIDConversion.size(), 3u);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{500, editor->newNodes[0].newUID},
                                                                        {700, editor->newNodes[1].newUID}};
    EXPECT_EQ(data->persist.uidConversion, expected);

    ApplyText(R"({"nodes": [{"nodeType": "Emitter", "uid": 1, "position": [0, 0]}]})");
    EXPECT_TRUE(data->persist.presetsUIDConversion.empty());
    EXPECT_TRUE(data->persist.uidConversion.empty());
    EXPECT_EQ(editor->newNodes.size(), 1u);
}

// Documents whose members have the wrong types make what they can and never more than they name.
TEST_F(PresetApply, MembersOfTheWrongTypeAreSkipped) {
    const std::size_t layersBefore = comp->layers.size();
    for (const char* text : {R"({"peripherals": {"nodeType": "AE_Null", "is_3d": 1}, "nodes": "Emitter"})",
                             R"({"peripherals": [7, "AE_Null", [1]], "nodes": [3, {"nodeType": 4}, []]})",
                             R"({"presetRes": "big", "nodes": [{"nodeType": "Emitter", "uid": "one",
                                  "position": ["a", 1e300], "outputs": [{"output": "0", "links": 5}]}]})",
                             R"([1, 2, 3])"}) {
        SCOPED_TRACE(text);
        ApplyText(text);
    }
    EXPECT_EQ(comp->layers.size(), layersBefore);
    EXPECT_EQ(GraphNodeCount(), 1u); // the one emitter named properly
    EXPECT_EQ(editor->presetWidth, 1920);
    EXPECT_EQ(editor->presetHeight, 1080);
}

// Resource paths are joined to the preset's own folder, then its file name is tried there, then the
// presets root; a path that leads out of the folder it is joined to is refused and nothing comes of it.
TEST_F(PresetApply, ResourcePathsStayInsideTheirFolders) {
    namespace fs = std::filesystem;
    const fs::path own = scratch / "Fire";
    const fs::path root = scratch / "root";
    fs::create_directories(own / "All presets/Materials/Footage");
    fs::create_directories(root);
    const auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(own / "All presets/Materials/Footage/full.png");
    touch(own / "bare.png");
    touch(scratch / "outside.png");
    fs::create_symlink(scratch / "outside.png", own / "All presets/Materials/Footage/link.png");

    struct Case {
        std::string ownFolder, rootFolder, path, expected;
    };
    const std::string o = own.string() + "/";
    const std::string r = root.string();
    const Case cases[] = {
        {o, r, "/All presets/Materials/Footage/full.png", o + "All presets/Materials/Footage/full.png"},
        {o, r, "/All presets/Materials/Footage/bare.png", o + "bare.png"},
        {o, r, "/All presets/Materials/Footage/none.png", r + "/All presets/Materials/Footage/none.png"},
        {"", r, "/All presets/Materials/Footage/full.png", r + "/All presets/Materials/Footage/full.png"},
        {o, r, "/All presets/../x.png", r + "/x.png"},
        {o, r, "/All presets/../../outside.png", ""},
        {o, r, "/All presets/../../../../../../etc/passwd", ""},
        {o, r, "/All presets/Materials/Footage/link.png", ""},
        {"", r, "/All presets/../../outside.png", ""},
        {o, "", "/All presets/none.png", ""},
        {o, r, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownFolder + " | " + c.path);
        editor->resourceFolder = c.ownFolder;
        editor->presetsRootFolder = c.rootFolder;
        EXPECT_EQ(editor->PresetsFindResourceFile(c.path), c.expected);
    }

    // Applied: a footage peripheral whose path leads out imports nothing.
    host::Image image;
    image.allocate(2, 2, 8);
    ASSERT_TRUE(host::writePng((scratch / "outside.png").string(), image, nullptr));
    editor->resourceFolder = o;
    editor->presetsRootFolder = r;
    const std::size_t items = h->project().items.size();
    const std::size_t layersBefore = comp->layers.size();
    ApplyText(
        R"({"peripherals": [{"nodeType": "AE_Footage", "uid": 9, "url": "/All presets/../../outside.png"}]})");
    EXPECT_EQ(h->project().items.size(), items);
    EXPECT_EQ(comp->layers.size(), layersBefore);
    EXPECT_TRUE(editor->presetLayers.empty());
    // The same file inside the preset's folder is imported.
    fs::copy_file(scratch / "outside.png", own / "inside.png");
    ApplyText(
        R"({"peripherals": [{"nodeType": "AE_Footage", "uid": 9, "url": "/All presets/Materials/Footage/inside.png"}]})");
    EXPECT_EQ(comp->layers.size(), layersBefore + 1);
    ASSERT_EQ(editor->presetLayers.size(), 1u);
    EXPECT_EQ(editor->presetLayers[0].presetUid, 9);
}

} // namespace
