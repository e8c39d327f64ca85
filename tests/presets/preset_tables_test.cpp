// The preset vocabulary as data, without a host: the node handlers' key tables and the popup value
// tables against their lists, the data handlers against the controls builds' parameters, the key
// list's lookups, the popup conversions and the small conversions of the preset engine.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/json/GRFX_JsonItem.h"
#include "framework/serialize/GRFX_SerializingClass.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/data_handlers/PresetPeripherals.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodeKindTable.h"
#include "nodes/tables/NodePresetTables.h"
#include "nodes/tables/PopupValueTables.h"
#include "tests/node_ops/node_ops_builds.h"
#include "tests/presets/preset_vocabulary.h"

namespace {

// One entry of a list or table, its number together with its key or class name. The defaulted
// comparison needs both to agree, so a right key under a wrong index still fails the checks below.
struct Pair {
    int number;
    std::string text;
    bool operator==(const Pair&) const = default;
};

// "7 "key"; 8 Class; ..." as pairs (quotes dropped).
std::vector<Pair> Pairs(const char* list) {
    // Works through the text one semicolon at a time. For 7 "key"; 8 Class the first pass gives
    // {7, key} and the second {8, Class}. A semicolon inside a key would split it, so the lists
    // must not hold one.
    std::vector<Pair> pairs;
    std::string text(list);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        // The last item needs no closing semicolon: it runs to the end of the text, and the step
        // past it then ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        // Leading blanks go first, so that the next blank found is the one between number and
        // name. An item of blanks alone, as after a closing semicolon, gives no pair.
        const std::size_t first = item.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        item = item.substr(first);
        const std::size_t space = item.find(' ');
        std::string name = item.substr(space + 1);
        // Takes off the first and the last character, so the closing quote has to be the item's
        // last one: "key" has five characters and leaves the three from position 1.
        if (!name.empty() && name.front() == '"')
            name = name.substr(1, name.size() - 2);
        // The number must come first in an item; std::stoi throws where no digits can be read.
        pairs.push_back({std::stoi(item.substr(0, space)), name});
    }
    return pairs;
}

// Puts the run-time type name in the form the lists use. A null object becomes the same word
// "none" that Expected gives for a key without a handler, so both sides compare as plain text.
std::string ClassOf(const void* object, const std::type_info& type) {
    return object != nullptr ? DecryptClassName(type.name()) : "none";
}

// The null test has to come before typeid, which throws std::bad_typeid for a dereferenced null
// pointer of a polymorphic type. Dereferencing is what yields the object's real class instead of
// the base class.
std::string HandlerClass(const ControlsDataFunctions* h) {
    return h != nullptr ? ClassOf(h, typeid(*h)) : "none";
}

// Searches by exact, case-sensitive class name and gives null for a name without a list. The
// pointer leads into the shared table, so the caller must not free it.
const PresetKeyList* ListOf(const char* handlerClass) {
    for (const PresetKeyList& list : kPresetKeyLists)
        if (std::strcmp(list.handlerClass, handlerClass) == 0)
            return &list;
    return nullptr;
}

// The entries of a list with their handler classes ("none" where the list names none).
std::vector<std::pair<Pair, std::string>> Expected(const PresetKeyList& list) {
    // Joins the two texts of a list by number and keeps the order of the keys. Keys 7 "a"; 8 "b"
    // with handlers 8 X give {7, a} with "none" and {8, b} with X. Should a number occur twice
    // among the handlers, the last one counts, since the search runs on after a match.
    std::vector<std::pair<Pair, std::string>> expected;
    const std::vector<Pair> handlers = Pairs(list.handlers);
    for (const Pair& key : Pairs(list.keys)) {
        std::string handler = "none";
        for (const Pair& h : handlers)
            if (h.number == key.number)
                handler = h.text;
        expected.push_back({key, handler});
    }
    return expected;
}

// A text that does not parse marks the test as failed but still returns the item, so callers need
// no null check. Callers that pass only the raw pointer on rely on the temporary living until the
// end of their full expression.
std::unique_ptr<GRFX_JsonItem> Json(const char* text) {
    auto item = std::make_unique<GRFX_JsonItem>();
    EXPECT_TRUE(item->Parse(text)) << text;
    return item;
}

// Takes over the item and frees it, so hand in a fresh result or a released pointer, not one that
// something else still owns. Null gives an empty text. Comparing two trees through their written
// form leaves blanks and number formats of the source text out of the comparison.
std::string Text(GRFX_JsonItem* item) {
    std::unique_ptr<GRFX_JsonItem> owned(item);
    std::string out;
    if (owned)
        owned->Stringify(&out);
    return out;
}

// The node kinds whose keys are listed, their handler classes and their controls builds.
struct KindRow {
    // The name by which both the node kind and its preset handler are looked up.
    const char* nodeClass;
    // Serves as the lookup key for the list and the table and is also compared with the handler's
    // run-time class, so its spelling must match those exactly, odd as it looks.
    const char* handlerClass;
    const char* matchName; // null: no controls build
};
// The emitter row has to stay ahead of the auxiliary row: the first test uses the emitter's list
// for the auxiliary without a null check, relying on the emitter's pass having asserted that it
// exists.
const KindRow kKinds[] = {
    {"EmitterNode", "EmitterPresetHadler", "KM_Qorvle_cntrls_emitter_1"},
    {"AuxilaryNode", "AuxilaryPresetHadler", "KM_Qorvle_cntrls_emitter_1"},
    {"ParticleNode", "ParticlePresetHadler", "KM_Qorvle_cntrls_particle_1"},
    {"TransformNode", "TransforNodePresetHandler", "KM_Qorvle_cntrls_transform_1"},
    {"ReplicatorNode", "ReplicatorNodePresetHadler", "KM_Qorvle_cntrls_transform_1"},
    {"ReplicatorEmitterNode", "ReplicatorEmitterNodePresetHadler", "KM_Qorvle_cntrls_transform_1"},
    {"ForcesNode", "AirNodePresetHadler", "KM_Qorvle_cntrls_air_1"},
    {"ForcesNodeTurbulence", "ForcesNodeTurbulencePresetHadler", "KM_Qorvle_cntrls_air_1"},
    {"FieldsNode", "FieldsPresetHadler", "KM_Qorvle_cntrls_space_1"},
    {"MotionNode", "MotionPresetHadler", "KM_Qorvle_cntrls_space_1"},
    {"LightsNode", "LightsNodePresetHadler", nullptr},
    {"ModelDeformNode", "ModelDeformNodePresetHandler", "KM_Qorvle_cntrls_modeldeform_1"},
    {"ModelNode", "ModelNodePresetHandler", nullptr},
    {"MaterialNode", "MaterialNodePresetHandler", nullptr},
    {"OverrideNode", "OverrideNodePresetHandler", nullptr},
    {"PhysicsParamsNode", "PhysicsParamsNodePresetHandler", nullptr},
    {"PhysicsForcesNode", "PhysicsForcesNodePresetHandler", "KM_Qorvle_cntrls_phys_forces_1"},
};

// These take the indices up to 6 and leave out 1. The rows of a kind's own table start at 7, which
// is also the offset used when the controls parameters are looked up.
const std::vector<Pair> kCommonKeys = {{0, "default_layer_input"}, {2, "undo_data"},      {3, "undo_ui"},
                                       {4, "status_ui"},           {5, "presets_window"}, {6, "dummy_start"}};

} // namespace

// Each key table holds its list's keys in order with the listed data handlers, and the kind's handler
// is the six common keys followed by the table (the auxiliary: the emitter's table, then its own).
TEST(PresetKeyTables, MatchTheirLists) {
    // Each pass checks two things for a kind: the bare table against its list, and then the
    // complete handler built from that table. A failed ASSERT leaves the whole test, so the kinds
    // after it are not looked at.
    for (const KindRow& kind : kKinds) {
        SCOPED_TRACE(kind.handlerClass);
        const PresetKeyList* list = ListOf(kind.handlerClass);
        ASSERT_NE(list, nullptr);
        const PresetKeyTable* table = FindPresetKeyTable(kind.handlerClass);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table->section, list->section);
        const auto expected = Expected(*list);
        // The list states its own count beside its text, so an entry lost or added while editing
        // the text shows up here, before the table is compared.
        ASSERT_EQ(int(expected.size()), list->keyCount);
        ASSERT_EQ(table->rows.size(), expected.size());
        // Stands in as the owner while single rows are tried out. It is declared ahead of the data
        // handlers made in the loop, so it outlives each of them.
        PresetEffectHandler owner;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const PresetKeyRow& row = table->rows[i];
            EXPECT_EQ((Pair{row.index, row.key}), expected[i].first);
            // A row without a factory carries its value in plain form; the null then reads as
            // "none" in the comparison.
            std::unique_ptr<ControlsDataFunctions> made(row.makeHandler ? row.makeHandler(&owner, nullptr)
                                                                        : nullptr);
            EXPECT_EQ(HandlerClass(made.get()), expected[i].second) << row.key;
        }

        // The kind's handler.
        EXPECT_STREQ(FindNodeKind(kind.nodeClass)->presetHandlerClass, kind.handlerClass);
        std::unique_ptr<QuorvaleNodePresetHadler> h(NodePresetHandlerFor(kind.nodeClass, nullptr, nullptr));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ClassOf(h.get(), typeid(*h)), kind.handlerClass);
        EXPECT_EQ(h->sectionName, list->section);
        // Builds the full expected key list in the order the handler must hold it: common keys,
        // then for the auxiliary the emitter's, then the kind's own. For the auxiliary that is 6 +
        // 73 + 11 = 90 entries.
        std::vector<std::pair<Pair, std::string>> all;
        for (const Pair& p : kCommonKeys)
            all.push_back({p, "none"});
        if (std::strcmp(kind.handlerClass, "AuxilaryPresetHadler") == 0)
            for (const auto& e : Expected(*ListOf("EmitterPresetHadler")))
                all.push_back(e);
        all.insert(all.end(), expected.begin(), expected.end());
        // Has to be an ASSERT, since the loop below indexes the handler's entries by the expected
        // count.
        ASSERT_EQ(h->Entries().size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const PresetParamData& entry = h->Entries()[i];
            EXPECT_EQ((Pair{entry.index, entry.key}), all[i].first);
            EXPECT_EQ(HandlerClass(entry.handler), all[i].second) << entry.key;
            // Every data handler works for the handler that holds it.
            if (entry.handler != nullptr) {
                // The back pointer must name this very handler, also for the emitter keys inside
                // an auxiliary; otherwise a data handler would work with another handler's state.
                EXPECT_EQ(entry.handler->presetHandler, h.get());
            }
        }
    }
}

// Counts the lists give: the auxiliary holds every emitter key and its own eleven.
TEST(PresetKeyTables, AuxiliaryHoldsTheEmitterKeysAndItsOwn) {
    // The counts are written out here instead of being taken from the lists, so a change made to
    // list and table alike is still noticed. Adding a key means changing these numbers too.
    std::unique_ptr<QuorvaleNodePresetHadler> emitter(NodePresetHandlerFor("EmitterNode", nullptr, nullptr));
    std::unique_ptr<QuorvaleNodePresetHadler> aux(NodePresetHandlerFor("AuxilaryNode", nullptr, nullptr));
    EXPECT_EQ(emitter->Entries().size(), 6u + 73);
    EXPECT_EQ(aux->Entries().size(), 6u + 84);
    // The auxiliary's class derives from the emitter's, so a dynamic_cast to the emitter handler
    // accepts an auxiliary as well. Code that must tell them apart has to test for the auxiliary
    // first.
    EXPECT_NE(dynamic_cast<EmitterPresetHadler*>(aux.get()), nullptr);
    // The auxiliary's own eleven keys sit at 29 to 39, in a gap the emitter leaves. An empty name
    // is the answer for an index without a key.
    for (PF_ParamIndex index = 29; index <= 39; ++index) {
        EXPECT_EQ(emitter->GetParamName(index), "") << index;
        EXPECT_NE(aux->GetParamName(index), "") << index;
    }
}

// Nodes sharing a controls effect key disjoint index ranges; the force and the turbulence in
// particular never carry each other's keys.
TEST(PresetKeyTables, KindsOfOneControlsEffectShareNoIndex) {
    // Emitter and auxiliary are left out on purpose of the check: they share a controls effect
    // too, but the auxiliary holds the emitter's keys, so their handlers overlap.
    const std::vector<std::vector<const char*>> groups = {
        {"AirNodePresetHadler", "ForcesNodeTurbulencePresetHadler"},
        {"FieldsPresetHadler", "MotionPresetHadler"},
        {"TransforNodePresetHandler", "ReplicatorNodePresetHadler", "ReplicatorEmitterNodePresetHadler"},
    };
    for (const auto& group : groups) {
        // Both sets start empty for each group, so the same index may return in another controls
        // effect. Inserting reports false for a value already present, which catches a repeat
        // within one table as well as between two.
        std::set<int> seen;
        std::set<std::string> keys;
        for (const char* handlerClass : group) {
            for (const PresetKeyRow& row : FindPresetKeyTable(handlerClass)->rows) {
                EXPECT_TRUE(seen.insert(row.index).second) << handlerClass << " " << row.index;
                EXPECT_TRUE(keys.insert(row.key).second) << handlerClass << " " << row.key;
            }
        }
    }
    // The ranges meet without a gap: 7 to 18 for the forces and 19 to 42 for the turbulence.
    // Looking only at the first and last row relies on the tables being in index order.
    const PresetKeyTable* forces = FindPresetKeyTable("AirNodePresetHadler");
    const PresetKeyTable* turbulence = FindPresetKeyTable("ForcesNodeTurbulencePresetHadler");
    EXPECT_EQ(forces->rows.front().index, 7);
    EXPECT_EQ(forces->rows.back().index, 18);
    EXPECT_EQ(turbulence->rows.front().index, 19);
    EXPECT_EQ(turbulence->rows.back().index, 42);
}

// Every keyed index exists in the kind's controls build; a data handler sits on a parameter of its
// kind, and the topic markers' keys on the group rows.
TEST(PresetKeyTables, DataHandlersFitTheControlsParameters) {
    struct Fit {
        const char* handler;
        PF_ParamType type;
        // Compared only where the type is arbitrary data; for the layer and point rows it is just
        // a filler.
        ControlsArbKind arb;
    };
    // Text and file path handlers both sit on text parameters, so the parameter alone does not
    // tell which of the two a key needs; only the key table does.
    const Fit fits[] = {
        {"LineGraphDataHandler", PF_Param_ARBITRARY_DATA, ControlsArbKind::lineGraph},
        {"ColorGraphDataHandler", PF_Param_ARBITRARY_DATA, ControlsArbKind::colorGraph},
        {"TextDataHandler", PF_Param_ARBITRARY_DATA, ControlsArbKind::text},
        {"MapToGraphDataHandler", PF_Param_ARBITRARY_DATA, ControlsArbKind::mapTo},
        {"FilePathDataHandler", PF_Param_ARBITRARY_DATA, ControlsArbKind::text},
        {"LayerDataHandler", PF_Param_LAYER, ControlsArbKind::plain},
        {"OriginXYDataHandler", PF_Param_POINT, ControlsArbKind::plain},
    };
    for (const KindRow& kind : kKinds) {
        if (kind.matchName == nullptr)
            continue;
        SCOPED_TRACE(kind.handlerClass);
        const ControlsBuild* build = BuildOfMatchName(kind.matchName);
        ASSERT_NE(build, nullptr);
        PresetEffectHandler owner;
        for (const PresetKeyRow& row : FindPresetKeyTable(kind.handlerClass)->rows) {
            // Must stop the test before the subtraction below: an index under 7 would turn into a
            // huge unsigned position. The parameter count is the upper bound for the index itself,
            // counted from 0, while the rows start at index 7, so index 18 is row 11.
            ASSERT_TRUE(row.index >= 7 && row.index < build->paramCount) << row.key;
            const ControlsParamRow& param = build->params[std::size_t(row.index - 7)];
            const std::string key = row.key;
            const bool marker = key.ends_with("_group_start") || key.ends_with("_group_end");
            // Compares two truth values, so it fails both ways: for a marker key on an ordinary
            // parameter and for a group row whose key lacks the marker ending.
            EXPECT_EQ(marker, param.type == PF_Param_GROUP_START || param.type == PF_Param_GROUP_END) << key;
            std::unique_ptr<ControlsDataFunctions> made(row.makeHandler ? row.makeHandler(&owner, nullptr)
                                                                        : nullptr);
            // Every layer parameter is carried by presets as a layer of the preset's peripherals.
            if (param.type == PF_Param_LAYER) {
                EXPECT_EQ(HandlerClass(made.get()), "LayerDataHandler") << key;
            }
            // An arbitrary-data value has no plain stream form: without a data handler it would be lost.
            if (param.type == PF_Param_ARBITRARY_DATA) {
                EXPECT_NE(made, nullptr) << key;
            }
            // What is left without a data handler is a plain value or a marker, and there is no
            // class to match against a parameter.
            if (made == nullptr)
                continue;
            // The common base covers the popup classes in one test, which is why none of them has
            // a row among the fits.
            if (dynamic_cast<PresetPopupParamValues*>(made.get()) != nullptr) {
                EXPECT_EQ(param.type, PF_Param_POPUP) << key;
                continue;
            }
            const std::string cls = HandlerClass(made.get());
            // A handler class that matches no row fails the test, so a new kind of data handler
            // needs its own entry among the fits.
            bool found = false;
            for (const Fit& fit : fits) {
                if (cls != fit.handler)
                    continue;
                found = true;
                EXPECT_EQ(param.type, fit.type) << key;
                if (fit.type == PF_Param_ARBITRARY_DATA) {
                    EXPECT_EQ(param.arb, fit.arb) << key;
                }
            }
            EXPECT_TRUE(found) << cls;
        }
    }
}

// Each popup class holds its list's rows, in order.
TEST(PopupValueTables, MatchTheirLists) {
    // The loop goes over the lists, so it would miss a table that has no list; comparing the
    // counts covers that side.
    EXPECT_EQ(kPopupValueTables.size(), std::size(kPopupValueLists));
    for (const PopupValueList& list : kPopupValueLists) {
        SCOPED_TRACE(list.tableClass);
        const PopupValueTable* table = FindPopupValueTable(list.tableClass);
        ASSERT_NE(table, nullptr);
        const std::vector<Pair> rows = Pairs(list.rows);
        ASSERT_EQ(table->rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ((Pair{table->rows[i].value, table->rows[i].name}), rows[i]);
    }
    // The classes fill themselves from their tables.
    const ParamMotionNodeTypeHandler motion;
    // A row's position is not its value: the fifth row holds 6. The value 5 has no row in this
    // class, which the next test uses for a number without a name.
    ASSERT_EQ(motion.rows.size(), 5u);
    EXPECT_EQ(motion.rows[4].value, 6);
    EXPECT_STREQ(motion.rows[4].name, "QUORVALE_MOTION_NODE_TYPE_SPLINE");
    EXPECT_EQ(motion.converts, 1);
}

// Names to numbers and back; names match in their own letter case only, numbers without a row
// travel as numbers.
TEST(PopupValueTables, ValuesByNameAndNumber) {
    struct Case {
        std::unique_ptr<PresetPopupParamValues> table;
        std::int32_t value;
        const char* written;  // the element's value as written
        const char* readBack; // a value read, and the number it gives
        // Here -1 stands for a failed read: the call must report false and the table's value must
        // end up as -1.
        std::int32_t readValue;
    };
    // The cases also cover a name kept in its odd spelling, a plain number read where a name
    // exists (3), a number without a row written and read as a bare 5, and a name in the wrong
    // letter case, which is refused.
    Case cases[] = {
        {std::make_unique<ParamEmitterTypeHandler>(), 11, "\"QUORVALE_EMITTER_TYPE_SHAPE\"",
         "\"QUORVALE_EMITTER_TYPE_SHAPE\"", 11},
        {std::make_unique<ParamEmitterTypeHandler>(), 12, "\"QUORVALE_EMITTER_TYPE_FILE\"",
         "\"QUORVALE_EMITTER_TYPE_FILE\"", 12},
        {std::make_unique<ParamOverrideGroupSelectorDataHandler>(), 0, "\"QUORVALE_OVERRIDE_GROUP_NONDE\"",
         "\"QUORVALE_OVERRIDE_GROUP_NONDE\"", 0},
        {std::make_unique<ParamForcesSpatialTypeHandler>(), 3, "\"QUORVALE_FORCES_SPATIAL_TYPE_GRAD\"", "3",
         3},
        {std::make_unique<ParamMotionNodeTypeHandler>(), 5, "5", "5", 5},
        {std::make_unique<ParamEmitterTypeHandler>(), 1, "\"QUORVALE_EMITTER_TYPE_POINT\"",
         "\"quorvale_emitter_type_point\"", -1},
        {std::make_unique<ParamMapsUseSelectionHandler>(), 6,
         "\"QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_TEXTURE\"", "\"\"", -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.written);
        c.table->value = c.value;
        // Both sides go through the same writer, so only the content counts. The element carries a
        // time of 0 beside the value.
        EXPECT_EQ(Text(c.table->GetDataToJson()),
                  Text(Json((std::string("{\"time\": 0, \"value\": ") + c.written + "}").c_str()).release()));
        EXPECT_EQ(c.table->SetDataWithJson(Json(c.readBack).get()), c.readValue != -1);
        // The table still held the case's starting value before the read, so -1 here shows that a
        // failed read overwrites it and does not keep the old choice.
        EXPECT_EQ(c.table->value, c.readValue);
    }
    const ParamForcesSpatialTypeHandler spatial;
    // The two lookups report a miss differently: -1 for an unknown name and an empty text for an
    // unknown number.
    EXPECT_EQ(spatial.ParamValNameToNum("QUORVALE_FORCES_SPATIAL_TYPE_GRAD"), 3);
    EXPECT_EQ(spatial.ParamValNameToNum("QUORVALE_FORCES_SPATIAL_TYPE_grad"), -1);
    EXPECT_EQ(spatial.ParamValNumToName(11), "QUORVALE_FORCES_SPATIAL_TYPE_MAPS");
    EXPECT_EQ(spatial.ParamValNumToName(12), "");
}

// The key list: first entries win for an index and for a key; a data handler is bound to the
// handler that takes it.
TEST(PresetEffectHandlerKeys, FirstEntryWins) {
    PresetEffectHandler h;
    auto* first = new TextDataHandler();
    // The four calls make entries at positions 0 to 3: a key, a second key on the same index, the
    // first key again on another index, and an empty key.
    h.AddParamData(9, "starting_with", first);
    h.AddParamData(9, "starting_with_again", new TextDataHandler());
    h.AddParamData(12, "starting_with", nullptr);
    h.AddParamData(14, "", nullptr);
    EXPECT_EQ(h.GetParamIndex("starting_with"), 9);
    // Both keys lead to index 9, but index 9 leads back only to the first one. Going from key to
    // index and back therefore need not return the key one began with.
    EXPECT_EQ(h.GetParamIndex("starting_with_again"), 9);
    EXPECT_EQ(h.GetParamIndex("Starting_with"), -1);
    EXPECT_EQ(h.GetParamIndex(nullptr), -1);
    EXPECT_EQ(h.GetParamName(9), "starting_with");
    // The repeated key stays readable through its own index 12, although looking the key up gives
    // 9.
    EXPECT_EQ(h.GetParamName(12), "starting_with");
    EXPECT_EQ(h.GetParamName(13), "");
    // Starts at a number that is no valid answer, so the checks show that the call really writes
    // the position.
    int position = -7;
    EXPECT_EQ(h.GetParamHandler(9, &position), first);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(h.GetParamHandler(12, &position), nullptr);
    // The position tells two null results apart: 2 means the entry exists but has no data handler,
    // while -1 means the index has no entry.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(h.GetParamHandler(13, &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(first->presetHandler, &h);
}

// The peripheral layer list and copy list.
TEST(PresetEffectHandlerKeys, PeripheralData) {
    // Two layers share the preset id 4, so the search must settle on the first and give 40, not
    // 41.
    std::vector<KM_preset_layer_data> layers(2);
    layers[0].presetUid = 4;
    layers[0].layerId = 40;
    layers[1].presetUid = 4;
    layers[1].layerId = 41;
    std::vector<std::string> copies;
    PresetsPeripheralsNodeData peripheral;
    PresetEffectHandler h;
    // Without peripheral data, and also with data that has no layer list yet, the search has to
    // answer -1 rather than fail.
    EXPECT_EQ(h.SearchPresetLayerIds(4), -1);
    h.SetPeripheralData(&peripheral);
    EXPECT_EQ(h.SearchPresetLayerIds(4), -1);
    // Set after the handler was given the peripheral data: the handler works through the pointer
    // and sees later changes, so the data must outlive its use.
    peripheral.layers = &layers;
    EXPECT_EQ(h.SearchPresetLayerIds(4), 40);
    // The search goes by preset id; 40 is a layer id and must not match.
    EXPECT_EQ(h.SearchPresetLayerIds(40), -1);

    // No copy list is attached yet, so this call must pass without effect. Once the list is there,
    // a path already in it is skipped and the order of first adding is kept.
    peripheral.PresetsAddResourceToCopyList("/a.obj");
    peripheral.copyList = &copies;
    peripheral.PresetsAddResourceToCopyList("/a.obj");
    peripheral.PresetsAddResourceToCopyList("/b.obj");
    peripheral.PresetsAddResourceToCopyList("/a.obj");
    EXPECT_EQ(copies, (std::vector<std::string>{"/a.obj", "/b.obj"}));

    peripheral.presetsRoot = "/root";
    peripheral.resourceFolder = "/preset/";
    // The folders come back exactly as they were set, with no slash added to the one or taken from
    // the other.
    EXPECT_EQ(h.FirstPresetFolder(), "/root");
    EXPECT_EQ(h.SecondPresetFolder(), "/preset/");
}

TEST(PresetEngineText, Unescape) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The text is read once from left to right, so a double backslash is used up as a pair and an
    // n after it stays a letter instead of becoming a line break. An unknown escape such as \d
    // vanishes with its letter, an escaped double quote is dropped too, and a lone backslash at
    // the end stays.
    const Case cases[] = {
        {"a\\nb", "a\nb"},  {"\\r\\t\\b\\v", "\r\t\b\v"},
        {"it\\'s", "it's"}, {"a\\\\b", "a\\b"},
        {"\\\\n", "\\n"},   {"end\\", "end\\"},
        {"a\\db", "ab"},    {"\\\"q\\\"", "q"},
        {"plain", "plain"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unescape(c.in), c.out) << c.in;
}

// Seconds become host times of scale 3600 to the nearest unit, so that times written with six
// decimals come back on their frame.
TEST(PresetEngineText, SecondsToHostTime) {
    struct Case {
        double seconds;
        A_long value;
    };
    // Rounding matters for 0.208333: times 3600 it is 749.9988, which cutting off would turn into
    // 749 instead of 750. Not-a-number becomes 0, and a value too large stops at the largest
    // 32-bit number instead of overflowing.
    const Case cases[] = {
        {0, 0},          {0.5, 1800},   {1, 3600}, {0.208333, 750},
        {0.041667, 150}, {-0.25, -900}, {NAN, 0},  {1e300, 2147483647},
    };
    for (const Case& c : cases) {
        const A_Time t = PresetSecondsToTime(c.seconds);
        EXPECT_EQ(t.value, c.value) << c.seconds;
        EXPECT_EQ(t.scale, 3600u);
    }
}

// Plain values: a number or one to four numbers fill the components in order; anything else is no
// plain value. Stream values give numbers or arrays, the colour alpha first.
TEST(PresetEngineText, PlainValues) {
    struct Case {
        const char* value;
        bool ok;
        double a, b, c, d;
    };
    const Case cases[] = {
        {"2.5", true, 2.5, 0, 0, 0},
        {"[1]", true, 1, 0, 0, 0},
        {"[1, 2]", true, 1, 2, 0, 0},
        {"[1, 2, 3, 4]", true, 1, 2, 3, 4},
        {"[1, 2, 3, 4, 5]", false, 0, 0, 0, 0},
        {"[]", false, 0, 0, 0, 0},
        {"[1, \"x\"]", false, 0, 0, 0, 0},
        {"\"3\"", false, 0, 0, 0, 0},
        {"{\"x\": 1}", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Deliberately left without initial values in effect: the zeros expected for missing
        // components, as in [1, 2], must be written by the conversion itself.
        AEGP_StreamVal2 v;
        EXPECT_EQ(PresetEffectHandler::ConvertJsonToStreamVal(Json(c.value).get(), &v), c.ok);
        // After a refused value the components are not looked at, so a caller should rely on them
        // only when the conversion returns true.
        if (c.ok) {
            EXPECT_EQ(v.four_d.a, c.a);
            EXPECT_EQ(v.four_d.b, c.b);
            EXPECT_EQ(v.four_d.c, c.c);
            EXPECT_EQ(v.four_d.d, c.d);
        }
    }
    AEGP_StreamVal2 none;
    EXPECT_FALSE(PresetEffectHandler::ConvertJsonToStreamVal(nullptr, &none));
    // A number too large for a double reads as infinite: no value.
    const std::string huge = "[1, " + std::string(400, '9') + "]";
    EXPECT_FALSE(PresetEffectHandler::ConvertJsonToStreamVal(Json(huge.c_str()).get(), &none));

    AEGP_StreamVal2 colour{};
    // The host's colour structure begins with alpha, so the 1 is alpha, followed by red, green and
    // blue, and the array keeps that order.
    colour.color = {1, 0.5, 0.25, 0};
    EXPECT_EQ(Text(PresetEffectHandler::ConvertStreamValToJson(AEGP_StreamType_COLOR, colour)),
              Text(Json("[1, 0.5, 0.25, 0]").release()));
    AEGP_StreamVal2 point{};
    // The same value is written under three stream types below. The type alone decides how many
    // components are read: three, two, or the first as a bare number, which works because the
    // union's members share their leading doubles.
    point.three_d = {1, 2, 3};
    EXPECT_EQ(Text(PresetEffectHandler::ConvertStreamValToJson(AEGP_StreamType_ThreeD_SPATIAL, point)),
              Text(Json("[1, 2, 3]").release()));
    EXPECT_EQ(Text(PresetEffectHandler::ConvertStreamValToJson(AEGP_StreamType_TwoD, point)),
              Text(Json("[1, 2]").release()));
    EXPECT_EQ(Text(PresetEffectHandler::ConvertStreamValToJson(AEGP_StreamType_OneD, point)), "1.000000");
    // These stream types have no plain value, and null says so, where an empty or zero element
    // could be taken for real data.
    for (AEGP_StreamType none : {AEGP_StreamType_NO_DATA, AEGP_StreamType_ARB, AEGP_StreamType_LAYER_ID,
                                 AEGP_StreamType_MARKER, AEGP_StreamType_MASK})
        EXPECT_EQ(PresetEffectHandler::ConvertStreamValToJson(none, point), nullptr) << none;
}
