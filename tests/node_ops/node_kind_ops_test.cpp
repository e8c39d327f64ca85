// The kinds' factory operations answered from the kind tables: connectors, boxes, preset handlers,
// appearance lists and parameter registration.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "nodes/ops/NodeKindOps.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodeKindTable.h"

namespace {

// Flattens a node's connectors to their type numbers in list order, so that one vector comparison
// checks their count, order and kinds together. In the expected lists below, 1 is an input and 2
// an output.
std::vector<int> ConnectorTypes(const BasicNodeData& node) {
    std::vector<int> types;
    for (const ConnectorData* c : node.connectors)
        types.push_back(c->type);
    return types;
}

// A new emitter has its output first, the auxiliary emitter a second input, the layer set one input
// only; every other kind an input and then an output.
TEST(NodeKindOps, ConnectorsOfANewNode) {
    // The expected types stand in connector order, so {2, 1} and {1, 2} are different results: the
    // first has the output at index 0, the second at index 1.
    struct Case {
        const char* className;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"EmitterNode", {2, 1}},       {"AuxilaryNode", {2, 1, 1}}, {"ParticleNode", {1, 2}},
        {"LayerSetNode", {1}},         {"ShapeNode", {1, 2}},       {"FieldsNode", {1, 2}},
        {"MotionNode", {1, 2}},        {"SplitterNode", {1, 2}},    {"PhysicsForcesNode", {1, 2}},
        {"PhysicsParamsNode", {1, 2}}, {"ModelDeformNode", {1, 2}}, {"MaterialNode", {1, 2}},
    };
    for (const Case& c : cases) {
        // A new node for each kind, so that its list holds just what this one call added.
        BasicNodeData node;
        ASSERT_TRUE(NodeKindAddConnectors(node, c.className));
        EXPECT_EQ(ConnectorTypes(node), c.types) << c.className;
        for (std::size_t i = 0; i < node.connectors.size(); ++i) {
            // Each connector must point back to the node that holds it and carry its own position
            // in the list. For the auxiliary emitter's {2, 1, 1} the indices are 0, 1 and 2, which
            // is what tells its two inputs apart.
            EXPECT_EQ(node.connectors[i]->ParentNode(), &node);
            EXPECT_EQ(node.connectors[i]->index, int(i));
        }
    }
    BasicNodeData node;
    // A class name that is no node kind makes the call return false, and the node's list stays
    // empty.
    EXPECT_FALSE(NodeKindAddConnectors(node, "BasicNodeData"));
    EXPECT_TRUE(node.connectors.empty());
}

// The boxes of the kinds whose boxes are made here: images, title and kind label.
TEST(NodeKindOps, BoxImagesAndTexts) {
    // The texts are compared character by character, so the blank at the end of "Layer set ",
    // "Clone " and "Forces " is part of the expected label.
    struct Case {
        const char* className;
        const char* boxClass;
        int icon, background;
        const char* title;
        const char* label;
    };
    const Case cases[] = {
        {"EmitterNode", "EmitterNodeUI", 21, 10, "Emitter", "Emitter"},
        {"AuxilaryNode", "AuxilaryNodeUI", 37, 10, "Auxiliary", "Auxiliary Emitter"},
        {"ParticleNode", "ParticleNodeUI", 22, 10, "Particle", "Particle"},
        {"LayerSetNode", "LayerSetNodeUI", 31, 10, "Layer set", "Layer set "},
        {"FieldsNode", "FieldsNodeUI", 34, 12, "Field", "Field"},
        {"MotionNode", "MotionNodeUI", 44, 12, "Motion", "Motion"},
        {"SplitterNode", "SplitterNodeUI", 45, 10, "Clone", "Clone "},
        {"PhysicsForcesNode", "PhysicsForcesNodeUI", 66, 67, "Forces", "Forces "},
        {"PhysicsParamsNode", "PhysicsParamsNodeUI", 65, 67, "Physical", "Physical"},
    };
    for (const Case& c : cases) {
        BasicNodeUI box(nullptr);
        ASSERT_TRUE(NodeKindSetupBox(box, c.className));
        EXPECT_EQ(box.iconImageIndex, c.icon) << c.className;
        EXPECT_EQ(box.backgroundImageIndex, c.background) << c.className;
        EXPECT_STREQ(box.title, c.title);
        EXPECT_STREQ(box.kindLabel, c.label);
        // The box class comes from the kind table, not from the box: the same BasicNodeUI type is
        // set up for every kind here, so the object itself cannot show it.
        EXPECT_STREQ(FindNodeKind(c.className)->boxClass, c.boxClass);
    }
    BasicNodeUI box(nullptr);
    // Copied into a string, so that the comparison after the failed call still has the earlier
    // text even if the call were to write over the title in place.
    const std::string before = box.title;
    EXPECT_FALSE(NodeKindSetupBox(box, "NoSuchNode"));
    EXPECT_EQ(box.title, before);
}

// Which controls build each kind is applied as: the layer set and the shape name the emitter build
// through the base handler.
TEST(NodeKindOps, KindsNameTheirControlsBuilds) {
    // The match name alone does not identify a kind. The field and the motion share one build but
    // differ in handler, and the two forces kinds share both.
    struct Case {
        const char* className;
        const char* handler;
        const char* matchName;
    };
    const Case cases[] = {
        {"LayerSetNode", "ExternalControlsParamHandler", "KM_Qorvle_cntrls_emitter_1"},
        {"ShapeNode", "ExternalControlsParamHandler", "KM_Qorvle_cntrls_emitter_1"},
        {"EmitterNode", "EmitterNodeParamHandler", "KM_Qorvle_cntrls_emitter_1"},
        {"AuxilaryNode", "EmitterNodeParamHandler", "KM_Qorvle_cntrls_emitter_1"},
        {"ParticleNode", "ParticleNodeParamHandler", "KM_Qorvle_cntrls_particle_1"},
        {"TransformNode", "TransformNodeParamHandler", "KM_Qorvle_cntrls_transform_1"},
        {"ReplicatorNode", "TransformNodeParamHandler", "KM_Qorvle_cntrls_transform_1"},
        {"ReplicatorEmitterNode", "ReplicatorEmitterNodeParamHandler", "KM_Qorvle_cntrls_transform_1"},
        {"ForcesNode", "AirNodeParamHandler", "KM_Qorvle_cntrls_air_1"},
        {"ForcesNodeTurbulence", "AirNodeParamHandler", "KM_Qorvle_cntrls_air_1"},
        {"LightsNode", "LightsNodeParamHandler", "KM_Qorvle_cntrls_lights_1"},
        {"FieldsNode", "FieldsNodeParamHandler", "KM_Qorvle_cntrls_space_1"},
        {"MotionNode", "MotionNodeParamHandler", "KM_Qorvle_cntrls_space_1"},
        {"ModelDeformNode", "ModelDeformNodeParamHandler", "KM_Qorvle_cntrls_modeldeform_1"},
        {"SplitterNode", "SplitterNodeParamHandler", "KM_Qorvle_cntrls_splitter_1"},
        {"PhysicsForcesNode", "PhysicsForcesNodeParamHandler", "KM_Qorvle_cntrls_phys_forces_1"},
        {"PhysicsParamsNode", "PhysicsParamsNodeParamHandler", "KM_Qorvle_cntrls_phys_params_1"},
        {"OverrideNode", "OverrideNodeParamHandler", "KM_Qorvle_cntrls_override_1"},
        {"MaterialNode", "MaterialNodeParamHandler", "KM_Qorvle_cntrls_material_1"},
        {"ModelNode", "ModelNodeParamHandler", "KM_Qorvle_cntrls_model_1"},
    };
    // Ties the table's size to the twenty rows above: a kind added to the table without a row here
    // fails at this line, and the rows are still checked afterwards.
    EXPECT_EQ(kNodeKinds.size(), std::size(cases));
    for (const Case& c : cases) {
        const NodeKindEntry* kind = FindNodeKind(c.className);
        // Must stop the test on a null entry, because the next lines read through the pointer.
        ASSERT_NE(kind, nullptr) << c.className;
        EXPECT_STREQ(kind->paramHandlerClass, c.handler);
        EXPECT_STREQ(kind->matchName, c.matchName);
    }
}

// Section names and keys of the preset handlers; the layer set's and the clone's keys are theirs,
// and the shape makes none.
TEST(NodeKindOps, PresetHandlers) {
    const std::vector<std::string> common = {"default_layer_input", "undo_data",      "undo_ui",
                                             "status_ui",           "presets_window", "dummy_start"};
    // The own pairs are the parameter index and key expected straight after the common entries. An
    // empty list means that the kind's own entries are not compared here, not that it has none.
    struct Case {
        const char* className;
        const char* section;
        std::vector<std::pair<int, std::string>> own;
    };
    const Case cases[] = {
        {"EmitterNode", "Emitter", {}},
        {"AuxilaryNode", "Auxilary", {}},
        {"ParticleNode", "Particle", {}},
        {"FieldsNode", "Fields", {}},
        {"MotionNode", "Motion", {}},
        {"PhysicsForcesNode", "PhysicalForces", {}},
        {"PhysicsParamsNode", "Physical", {}},
        {"ModelNode", "Model", {}},
        {"LayerSetNode", "Layer set", {{43, "layer_set_usage"}}},
        {"SplitterNode", "Clone", {{7, "clone_time_shift"}, {8, "clone_seed_shift"}}},
    };
    for (const Case& c : cases) {
        // The caller owns the returned handler, so each pass deletes it at its end.
        QuorvaleNodePresetHadler* h = NodePresetHandlerFor(c.className, nullptr, nullptr);
        ASSERT_NE(h, nullptr) << c.className;
        const char* expectedClass = FindNodeKind(c.className)->presetHandlerClass;
        ASSERT_NE(expectedClass, nullptr);
        EXPECT_EQ(h->sectionName, c.section);
        const std::vector<PresetParamData>& entries = h->Entries();
        // A lower bound that holds for every kind, and it keeps the indexing in the loops below
        // within the vector.
        ASSERT_GE(entries.size(), common.size() + c.own.size()) << c.className;
        // An entry's parameter index is not its position: index 1 is skipped, so "undo_data" at
        // position 1 has index 2 and "dummy_start" at position 5 has index 6.
        const int commonIndices[] = {0, 2, 3, 4, 5, 6};
        for (std::size_t i = 0; i < common.size(); ++i) {
            EXPECT_EQ(entries[i].key, common[i]);
            EXPECT_EQ(entries[i].index, commonIndices[i]);
            EXPECT_EQ(entries[i].handler, nullptr);
        }
        // The kinds' own tables are checked with the presets; here the plain kinds' keys.
        if (!c.own.empty()) {
            // With own keys listed the count must match exactly: 6 + 1 = 7 entries for the layer
            // set, 6 + 2 = 8 for the clone.
            ASSERT_EQ(entries.size(), common.size() + c.own.size()) << c.className;
        }
        for (std::size_t i = 0; i < c.own.size(); ++i) {
            EXPECT_EQ(entries[common.size() + i].index, c.own[i].first);
            EXPECT_EQ(entries[common.size() + i].key, c.own[i].second);
            EXPECT_EQ(entries[common.size() + i].handler, nullptr);
        }
        delete h;
    }
    // The auxiliary emitter gets the emitter's handler type although its section name differs; the
    // cast gives null for an unrelated type.
    std::unique_ptr<QuorvaleNodePresetHadler> aux(NodePresetHandlerFor("AuxilaryNode", nullptr, nullptr));
    EXPECT_NE(dynamic_cast<EmitterPresetHadler*>(aux.get()), nullptr);
    // Null is the answer both for a known kind without a preset handler and for an unknown class
    // name, so a caller cannot tell the two apart by it.
    EXPECT_EQ(NodePresetHandlerFor("ShapeNode", nullptr, nullptr), nullptr);
    EXPECT_EQ(FindNodeKind("ShapeNode")->presetHandlerClass, nullptr);
    EXPECT_EQ(NodePresetHandlerFor("NoSuchNode", nullptr, nullptr), nullptr);
}

// A handler owns its entries' data handlers.
TEST(NodeKindOps, PresetHandlerFreesItsDataHandlers) {
    // Static because a local class cannot use its enclosing function's automatic variables. It
    // keeps its value when the test is repeated in one process, hence the reset below.
    static int destroyed = 0;
    // Only the destructor matters here; the other overrides do no work and return fixed values.
    struct Counting : ControlsDataFunctions {
        ~Counting() override { ++destroyed; }
        A_Err SetParamValue(AEGP_StreamRefH, AEGP_PluginID, const SPBasicSuite*) override { return A_Err(0); }
        A_Err GetParamValue(AEGP_StreamRefH, const A_Time&, AEGP_PluginID, const SPBasicSuite*) override {
            return A_Err(0);
        }
        bool SetDataWithJson(const GRFX_JsonItem*) override { return true; }
        GRFX_JsonItem* GetDataToJson() override { return nullptr; }
    };
    destroyed = 0;
    {
        // The inner scope ends the handler's life before the count is read, since its destructor
        // is what frees the data handlers.
        EmitterPresetHadler h(nullptr, nullptr);
        h.AddParamData(200, "counted_a", new Counting);
        h.AddParamData(201, "counted_b", new Counting);
        EXPECT_EQ(h.GetParamIndex("counted_b"), 201);
        // An unknown key gives -1 rather than an index.
        EXPECT_EQ(h.GetParamIndex("nothing"), -1);
    }
    // Two handlers were added, so 2 means that each was destroyed once.
    EXPECT_EQ(destroyed, 2);
}

// Appearance lists by class: kinds with a table answer, the others and unknown queries write
// nothing.
TEST(NodeKindOps, AppearenceByClass) {
    A_long show[100], hide[100];
    for (const char* cls :
         {"LayerSetNode", "SplitterNode", "PhysicsParamsNode", "TransformNode", "NoSuchNode"}) {
        // The marker -7 is put back before each query, so finding it afterwards shows that the
        // call left the first element of both lists alone.
        show[0] = hide[0] = -7;
        EXPECT_FALSE(NodeKindAppearence(cls, -100, 0, show, hide, 100)) << cls;
        EXPECT_EQ(show[0], -7);
        EXPECT_EQ(hide[0], -7);
    }
    show[0] = hide[0] = -7;
    EXPECT_TRUE(NodeKindAppearence("MotionNode", 79, 5, show, hide, 100));
    EXPECT_EQ(show[0], 79);
    EXPECT_EQ(hide[0], 80);
    // The motion query has just written 79 and 80 here, so the marker must be restored for the
    // last check to mean anything.
    show[0] = hide[0] = -7;
    // Two ways to get no answer from a kind that has a table: a parameter other than its popup,
    // then a value of popup 7 that has no row.
    EXPECT_FALSE(NodeKindAppearence("EmitterNode", 8, 1, show, hide, 100));
    EXPECT_FALSE(NodeKindAppearence("EmitterNode", 7, 12, show, hide, 100));
    EXPECT_EQ(show[0], -7);
}

// Registration in table order; destinations receive their readers, linked entries link, and a
// table fuller than the readers' room is cut, never overrun.
TEST(NodeKindOps, RegistrationFillsTheReaders) {
    ExternalControls controls;
    ExternalParam* destinations[100] = {};
    int linkedField[100] = {};
    NodeParamTargets targets;
    // Registration receives the address of a slot and stores the reader's pointer there. The slot
    // is picked by parameter index without a bounds check, so the indices asked for must stay
    // below 100.
    targets.destination = [&](PF_ParamIndex i) { return &destinations[i]; };
    targets.linkTarget = [&](PF_ParamIndex i) { return static_cast<void*>(&linkedField[i]); };
    EXPECT_EQ(RegisterNodeParams(controls, "EmitterNode", targets), 72u);
    ASSERT_EQ(controls.ParamCount(), 72u);
    const NodeParamList* list = FindNodeParamList("EmitterNode");
    for (std::size_t i = 0; i < 72; ++i)
        EXPECT_EQ(controls.ParamIndex(i), list->entries[i].index);
    // The stored pointer must be the very reader that a lookup by index finds.
    for (PF_ParamIndex i : {9, 10, 11, 12, 16, 65, 70, 84, 88})
        EXPECT_EQ(destinations[i], controls.FindParam(i)) << i;
    // For these indices no reader is stored, and the slot keeps its initial null.
    for (PF_ParamIndex i : {7, 8, 13, 41, 89})
        EXPECT_EQ(destinations[i], nullptr) << i;

    // The auxiliary's eleven follow the emitter's.
    EXPECT_EQ(RegisterNodeParams(controls, "AuxilaryNode"), 11u);
    // Positions continue across calls: the emitter's entries take 0 to 71, so the eleven new ones
    // take 72 to 82.
    EXPECT_EQ(controls.ParamIndex(72), 29);
    EXPECT_EQ(controls.ParamIndex(82), 36);

    // Beyond the room: 83 + 103 entries, the table keeps 120.
    EXPECT_EQ(RegisterNodeParams(controls, "ReplicatorEmitterNode"), 120u - 83u);
    // The result counts what was added, not what the list holds: 120 - 83 = 37 entries go in, and
    // the remaining 66 of the 103 are dropped.
    EXPECT_EQ(controls.ParamCount(), 120u);
    EXPECT_EQ(RegisterNodeParams(controls, "NoSuchNode"), 0u);
}

} // namespace
