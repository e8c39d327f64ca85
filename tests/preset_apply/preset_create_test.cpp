// Writing the graph as a preset on the host layer: the document's members, preset numbers handed out
// in the order of request, the composition's lights before the layers node parameters refer to,
// each referenced layer written once (one the host cannot find gets an empty peripheral and the next
// is written in full), the copy list without repeats, and the node type names that applying reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "host/src/renderer.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodePresetTables.h"
#include "tests/preset_apply/preset_apply_fixture.h"

namespace {

// Runs the preset writer on small graphs and reads back the JSON tree it returns. The tests that
// write a document share one path: AddNode, Link and SetLayerParam set up the graph, Create()
// turns it into the tree, and Keys, String and Number read members from it. Create() also hands
// out the preset numbers and fills editor->copyList, so both are checked after the call. The raw
// item pointers come out of the tree that doc holds and are used only while it is in scope. Two
// tests need no document: one checks the light names, the other goes from type names to nodes and
// back.
constexpr int kEmitterLayerParam = kEmitterParamLayer;     // "emitter_layer_layer"
constexpr int kParticleTextureParam = kParticleParamLayer; // "particle_texture_layer"

using PresetCreate = PresetContainerHost;

TEST_F(PresetCreate, AnEmptyGraphWritesItsMembersInOrder) {
    std::unique_ptr<GRFX_JsonItem> doc = Create();
    // Compared as an ordered list, so a member that moves, disappears or is added fails here.
    EXPECT_EQ(Keys(doc.get()), (std::vector<std::string>{"presetType", "presetRes", "peripherals", "nodes",
                                                         "uidConversionTable"}));
    EXPECT_EQ(String(doc.get(), "presetType"), "general");
    const GRFX_JsonItem* res = (*doc)("presetRes");
    ASSERT_EQ(res->children.size(), 2u);
    EXPECT_EQ(res->children[0]->number, 1920);
    EXPECT_EQ(res->children[1]->number, 1080);
    // An empty array and an empty object both have no children, so the type check is what tells []
    // from {}. The two lists and the table are written even when there is nothing to put in them.
    EXPECT_EQ((*doc)("peripherals")->type, GRFX_JSON_ARRAY);
    EXPECT_TRUE((*doc)("peripherals")->children.empty());
    EXPECT_EQ((*doc)("nodes")->type, GRFX_JSON_ARRAY);
    EXPECT_TRUE((*doc)("nodes")->children.empty());
    EXPECT_EQ((*doc)("uidConversionTable")->type, GRFX_JSON_OBJECT);
    EXPECT_TRUE((*doc)("uidConversionTable")->children.empty());
    EXPECT_TRUE(editor->copyList.empty());
}

// The output node first, neither in a group: 1 for it, 2 for "no group", 3 for the node its link
// reaches, which keeps 3 as its own number.
TEST_F(PresetCreate, PresetNumbersFollowTheOrderOfRequest) {
    BasicNodeUI* emitter = AddNode("EmitterNode", 30, 40);
    BasicNodeUI* particle = AddNode("ParticleNode", 30, 140);
    ASSERT_NE(particle, nullptr);
    Link(emitter, 0, particle, 0);
    // Shy is held by the box and solo by the node data behind it, so this covers both sources. The
    // emitter keeps its defaults, which shows later that switches are written per node.
    particle->shy = 1;
    particle->node->solo = true;

    std::unique_ptr<GRFX_JsonItem> doc = Create();
    const GRFX_JsonItem* nodes = (*doc)("nodes");
    ASSERT_EQ(nodes->children.size(), 2u);
    const GRFX_JsonItem* first = nodes->children[0];
    const GRFX_JsonItem* second = nodes->children[1];
    EXPECT_EQ(String(first, "nodeType"), "Emitter");
    EXPECT_EQ(String(first, "nodeName"), emitter->title);
    EXPECT_EQ(Number(first, "uid"), 1);
    EXPECT_EQ(Number(first, "uiParentGroupUID"), 2);
    EXPECT_EQ((*first)("position")->children[0]->number, 30);
    EXPECT_EQ((*first)("position")->children[1]->number, 40);
    const GRFX_JsonItem* outputs = (*first)("outputs");
    ASSERT_EQ(outputs->children.size(), 1u);
    EXPECT_EQ(Number(outputs->children[0], "output"), 0);
    const GRFX_JsonItem* links = (*outputs->children[0])("links");
    ASSERT_EQ(links->children.size(), 1u);
    // The link is written before the particle's own entry, so this is where the particle's uid is
    // first asked for and gets its number.
    EXPECT_EQ(Number(links->children[0], "uid"), 3);
    EXPECT_EQ(Number(links->children[0], "input"), 0);

    EXPECT_EQ(String(second, "nodeType"), "Particle");
    EXPECT_EQ(Number(second, "uid"), 3);
    EXPECT_EQ(Number(second, "uiParentGroupUID"), 2);
    EXPECT_EQ(Number(second, "switch_shy"), 1);
    EXPECT_EQ(Number(second, "switch_solo"), 1);
    // Not set by this test: a new node starts with helpers on, and with active on as well.
    EXPECT_EQ(Number(second, "switch_helpers"), 1);
    EXPECT_EQ(Number(first, "switch_shy"), 0);
    EXPECT_EQ(Number(first, "switch_active"), 1);

    const GRFX_JsonItem* table = (*doc)("uidConversionTable");
    // Keys are the graph's own uids as text, with "0" standing for "no group". They appear in the
    // order they were first asked for, which is why the values simply count up: the particle's uid
    // is the third key (i = 2) and maps to 3.
    EXPECT_EQ(Keys(table), (std::vector<std::string>{std::to_string(emitter->node->uid), "0",
                                                     std::to_string(particle->node->uid)}));
    for (std::size_t i = 0; i < table->children.size(); ++i)
        EXPECT_EQ(table->children[i]->number, double(i + 1));
    // The same numbers as an operation of their own.
    EXPECT_EQ(editor->PresetsGetNumFromUID(particle->node->uid), 3);
    // A uid the graph does not have still gets the next free number, 4 after the three above. The
    // second call must return 4 again and not 5: a known uid is looked up, and only a new one
    // moves the counter.
    EXPECT_EQ(editor->PresetsGetNumFromUID(12345), 4);
    EXPECT_EQ(editor->PresetsGetNumFromUID(12345), 4);
}

TEST_F(PresetCreate, ANodeInAGroupWritesTheGroupsNumber) {
    BasicNodeUI* group = AddNode("UIGroupNode", 0, 0);
    BasicNodeUI* emitter = AddNode("EmitterNode", 0, 60);
    ASSERT_NE(emitter, nullptr);
    // The field holds the group's graph uid, and the writer translates it. The group is written
    // first and takes 1, so the emitter's parent resolves to 1 and does not claim a new number.
    emitter->parentGroupUID = group->node->uid;
    std::unique_ptr<GRFX_JsonItem> doc = Create();
    const GRFX_JsonItem* nodes = (*doc)("nodes");
    ASSERT_EQ(nodes->children.size(), 2u);
    EXPECT_EQ(String(nodes->children[0], "nodeType"), "UIGroups");
    EXPECT_EQ(Number(nodes->children[0], "uid"), 1);
    EXPECT_EQ(Number(nodes->children[1], "uiParentGroupUID"), 1);
}

TEST_F(PresetCreate, LightsComeFirstFromTenThousandThenReferencedLayers) {
    // In the host's layer order: the last added is the top layer, the first light written.
    host::Layer* fill = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "");
    host::Layer* key = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Key light");
    // The expected order below depends on this, so a change in how the host stacks new layers
    // stops the test here.
    ASSERT_EQ(comp->layers[0].get(), key);
    key->light_type = AEGP_LightType_SPOT;
    fill->light_type = AEGP_LightType_AMBIENT;
    // Added after both lights and still expected last, so the position in the layer stack does not
    // decide where a referenced layer goes.
    host::Layer* target = h->addSolid(*comp, "Target", {1, 0, 1, 0}, 50, 50);
    BasicNodeUI* emitter = AddNode("EmitterNode");
    SetLayerParam(emitter, kEmitterLayerParam, target->id);

    std::unique_ptr<GRFX_JsonItem> doc = Create();
    const GRFX_JsonItem* peripherals = (*doc)("peripherals");
    // Two lights, written although no node refers to them, plus the one solid that the emitter
    // refers to.
    ASSERT_EQ(peripherals->children.size(), 3u);
    struct Expected {
        const char* nodeType;
        double uid;
    };
    // Lights are numbered from 10000 upwards and do not use their layer IDs, while a referenced
    // layer keeps its own ID. That ID is what lets a node's layer parameter be matched to its
    // peripheral.
    const Expected expected[] = {{"AE_Light", 10000}, {"AE_Light", 10001}, {"AE_Solid", double(target->id)}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const GRFX_JsonItem* p = peripherals->children[i];
        EXPECT_EQ(String(p, "nodeType"), expected[i].nodeType);
        EXPECT_EQ(Number(p, "uid"), expected[i].uid);
        // Every peripheral here gets the same fixed position, whatever its kind.
        EXPECT_EQ((*p)("position")->children[0]->number, 150);
        EXPECT_EQ((*p)("position")->children[1]->number, 350);
        EXPECT_TRUE((*p)("outputs")->children.empty());
        EXPECT_FALSE((*p)("params")->children.empty());
    }
    EXPECT_EQ(String(peripherals->children[0], "nodeName"), "Key light");
    EXPECT_EQ(String(peripherals->children[0], "lightType"), "spot");
    EXPECT_EQ(String(peripherals->children[1], "lightType"), "ambient");
    EXPECT_EQ(Keys(peripherals->children[0]),
              (std::vector<std::string>{"nodeType", "nodeName", "lightType", "uid", "position", "outputs",
                                        "params"}));
    // The node's layer parameter stores the same layer ID.
    bool found = false;
    // The entry is searched for by name because its place in the list is not part of the check.
    // Without the found flag, a missing entry would let the loop pass silently.
    for (const GRFX_JsonItem* entry : (*(*doc)("nodes")->children[0])("params")->children)
        if (String(entry, "param") == "emitter_layer_layer") {
            found = true;
            EXPECT_EQ(Number((*entry)("values")->children[0], "value"), double(target->id));
        }
    EXPECT_TRUE(found);
}

TEST_F(PresetCreate, LightTypesHaveTheirPresetNames) {
    struct Case {
        AEGP_LightType type;
        const char* name;
    };
    // The last two cases are the fallback: no light type, and a number outside the named types,
    // both give "point".
    for (const Case& c : {Case{AEGP_LightType_PARALLEL, "parallel"}, Case{AEGP_LightType_SPOT, "spot"},
                          Case{AEGP_LightType_POINT, "point"}, Case{AEGP_LightType_AMBIENT, "ambient"},
                          Case{AEGP_LightType_NONE, "point"}, Case{17, "point"}})
        EXPECT_STREQ(ae_light_type_to_preset(c.type), c.name) << c.type;
}

// Two nodes on one layer write it once; two footage layers of one file put the file on the copy list
// once.
TEST_F(PresetCreate, SharedLayersAndFilesAreListedOnce) {
    host::Image image;
    image.allocate(4, 4, 8);
    const std::string file = (scratch / "clip.png").string();
    ASSERT_TRUE(host::writePng(file, image, nullptr));
    std::string error;
    host::Layer* a = h->addFootageLayer(*comp, file, &error);
    // The same path again, but a layer with an ID of its own.
    host::Layer* b = h->addFootageLayer(*comp, file, &error);
    ASSERT_NE(b, nullptr) << error;
    BasicNodeUI* e1 = AddNode("EmitterNode");
    BasicNodeUI* e2 = AddNode("EmitterNode");
    BasicNodeUI* p1 = AddNode("ParticleNode");
    // Three references lead to two layers and one file, so the test expects two peripherals and
    // one path on the copy list.
    SetLayerParam(e1, kEmitterLayerParam, a->id);
    SetLayerParam(e2, kEmitterLayerParam, a->id);
    SetLayerParam(p1, kParticleTextureParam, b->id);

    std::unique_ptr<GRFX_JsonItem> doc = Create();
    const GRFX_JsonItem* peripherals = (*doc)("peripherals");
    ASSERT_EQ(peripherals->children.size(), 2u);
    EXPECT_EQ(Number(peripherals->children[0], "uid"), double(a->id));
    EXPECT_EQ(Number(peripherals->children[1], "uid"), double(b->id));
    for (const GRFX_JsonItem* p : peripherals->children) {
        EXPECT_EQ(String(p, "nodeType"), "AE_Footage");
        // Only the file name survives from the scratch path; the folder is the fixed one for
        // footage in presets. The copy list below keeps the full source path, since that is where
        // the file is.
        EXPECT_EQ(String(p, "url"), "/All presets/Materials/Footage/clip.png");
    }
    EXPECT_EQ(editor->copyList, std::vector<std::string>{file});
}

// A referenced layer the host cannot find gets a peripheral without kind or members, and the next
// one is still looked up and written in full.
TEST_F(PresetCreate, ALayerThatIsGoneGetsAnEmptyPeripheralAndTheNextIsWritten) {
    host::Layer* target = h->addSolid(*comp, "Target", {1, 0, 1, 0}, 50, 50);
    BasicNodeUI* e1 = AddNode("EmitterNode");
    BasicNodeUI* e2 = AddNode("EmitterNode");
    const A_long missing = target->id + 100;
    // The ID goes straight into the stream, and the revision is raised along with it so that the
    // stream counts as changed.
    ControlsOf(e1)->streams[kEmitterLayerParam].value.layer_id = missing;
    ++ControlsOf(e1)->streams[kEmitterLayerParam].revision;
    // The missing layer is referenced first on purpose: the valid one is reached only after a
    // failed lookup.
    SetLayerParam(e2, kEmitterLayerParam, target->id);

    std::unique_ptr<GRFX_JsonItem> doc = Create();
    const GRFX_JsonItem* peripherals = (*doc)("peripherals");
    ASSERT_EQ(peripherals->children.size(), 2u);
    const GRFX_JsonItem* gone = peripherals->children[0];
    // Unlike a light's entry there is no nodeName, as there is no layer to take it from. The
    // nodeType member stays, with an empty string, and the uid is still the one the node stores.
    EXPECT_EQ(Keys(gone), (std::vector<std::string>{"nodeType", "uid", "position", "outputs", "params"}));
    EXPECT_EQ(String(gone, "nodeType"), "");
    EXPECT_EQ(Number(gone, "uid"), double(missing));
    // Parameter entries may be listed, but none may carry a value.
    for (const GRFX_JsonItem* entry : (*gone)("params")->children)
        EXPECT_TRUE((*entry)("values")->children.empty()) << String(entry, "param");
    const GRFX_JsonItem* written = peripherals->children[1];
    EXPECT_EQ(String(written, "nodeType"), "AE_Solid");
    EXPECT_EQ(Number(written, "uid"), double(target->id));
    EXPECT_EQ((*written)("params")->children.size(), 2u);
}

// Every node type name that a node's preset handler writes makes that node again when applied
// (layer sets are written but not made); "Shape" makes a shape node, other names nothing.
TEST_F(PresetCreate, TypeNamesMakeTheNodesThatWriteThem) {
    for (const PresetKeyTable& table : kPresetKeyTables) {
        SCOPED_TRACE(table.section);
        // The caller owns the node that comes back, hence the unique_ptr around each call.
        std::unique_ptr<BasicNodeData> node(editor->PresetsAllocateNewNode(table.section));
        // The one section in the tables that makes no node, so there is no handler to ask for.
        if (std::string(table.section) == "Layer set") {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        auto* kind = dynamic_cast<QuorvaleBasicNode*>(node.get());
        ASSERT_NE(kind, nullptr);
        // Closes the circle: section name to node, node to handler, handler back to the same name.
        // The handler is declared after the node, so it is destroyed first.
        std::unique_ptr<QuorvaleNodePresetHadler> handler(
            kind->CreatePresetHandler(nullptr, h->basicSuite()));
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->sectionName, table.section);
    }
    std::unique_ptr<BasicNodeData> shape(editor->PresetsAllocateNewNode("Shape"));
    EXPECT_NE(dynamic_cast<ShapeNode*>(shape.get()), nullptr);
    std::unique_ptr<BasicNodeData> group(editor->PresetsAllocateNewNode("UIGroups"));
    EXPECT_TRUE(IsUIGroupNode(group.get()));
    std::unique_ptr<BasicNodeData> auxiliary(editor->PresetsAllocateNewNode("Auxilary"));
    ASSERT_NE(dynamic_cast<AuxilaryNode*>(auxiliary.get()), nullptr);
    EXPECT_EQ(auxiliary->typeCode, 6);
    // Names match exactly: "emitter" fails on case and "Emitter " on its trailing space.
    // "AE_Solid" is the kind of a peripheral and not of a node.
    for (const char* name : {"", "emitter", "Layer set", "AE_Solid", "Emitter "})
        EXPECT_EQ(std::unique_ptr<BasicNodeData>(editor->PresetsAllocateNewNode(name)), nullptr) << name;
}

} // namespace
