// The node kinds' presets on the real controls effects in the host layer: what a node writes, and
// every kind written and applied to a new controls effect of its build reproducing each parameter it
// keys (static and keyframed values, expressions, popups by name and by number, graphs, texts,
// layers through the preset's layer list, OBJ paths), with keys absent from the preset left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_spaceforce/params/SpaceForceControlsParamRows.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/NodeKindTable.h"
#include "tests/node_ops/node_ops_builds.h"
#include "tests/presets/presets_fixture.h"

namespace {

// Drives the node preset handlers against controls effects in the host layer. The main path is a
// loop: Populate gives effect a values, Write turns them into a document, MapLayers redirects the
// layer list, ApplyTo puts the document on effect b, and a second Write is compared with the
// first. The order matters, because the list must be redirected before the values are applied.
// Handlers are created afresh for each step and share the fixture's peripheral data. The
// parameterised tests repeat this for the kinds in kKinds; the plain tests at the end pin
// particular keys and numbers.
struct Kind {
    const char* nodeClass;
    const char* matchName;
};

// Several node classes share one controls effect, so the same parameters are reached through
// different key lists. The names must be ones that NodePresetHandlerFor and BuildOfMatchName know,
// or the tests fail at setup.
const Kind kKinds[] = {
    {"EmitterNode", "KM_Qorvle_cntrls_emitter_1"},
    {"AuxilaryNode", "KM_Qorvle_cntrls_emitter_1"},
    {"ParticleNode", "KM_Qorvle_cntrls_particle_1"},
    {"TransformNode", "KM_Qorvle_cntrls_transform_1"},
    {"ReplicatorNode", "KM_Qorvle_cntrls_transform_1"},
    {"ReplicatorEmitterNode", "KM_Qorvle_cntrls_transform_1"},
    {"ForcesNode", "KM_Qorvle_cntrls_air_1"},
    {"ForcesNodeTurbulence", "KM_Qorvle_cntrls_air_1"},
    {"FieldsNode", "KM_Qorvle_cntrls_space_1"},
    {"MotionNode", "KM_Qorvle_cntrls_space_1"},
    {"ModelDeformNode", "KM_Qorvle_cntrls_modeldeform_1"},
};

bool IsMarker(const std::string& key) {
    return key.ends_with("_group_start") || key.ends_with("_group_end");
}

// Each helper builds its own handler, so no handler state carries over between writing and
// applying; what they share is the effect and the fixture's peripheral data.
class NodePresets : public PresetsHost {
protected:
    // The caller owns the handler. It receives the address of the fixture's data, so a test that
    // wants other sizes or folders changes those fields before it applies.
    std::unique_ptr<QuorvaleNodePresetHadler> HandlerOn(const char* nodeClass, host::EffectInstance* e) {
        std::unique_ptr<QuorvaleNodePresetHadler> handler(
            NodePresetHandlerFor(nodeClass, Ref(e), h->basicSuite()));
        EXPECT_NE(handler, nullptr) << nodeClass;
        if (handler != nullptr)
            handler->SetPeripheralData(&peripheral);
        return handler;
    }

    std::unique_ptr<GRFX_JsonItem> Write(const char* nodeClass, host::EffectInstance* e) {
        return Reread(HandlerOn(nodeClass, e)->ProcessCreateData());
    }

    // Just the "params" member is handed over. A hand-written document therefore needs no
    // nodeType.
    void ApplyTo(const char* nodeClass, host::EffectInstance* e, const GRFX_JsonItem* node) {
        HandlerOn(nodeClass, e)->ProcessApply((*node)("params"));
    }

    // Lends the stream to fn for the length of the call and disposes of it afterwards, so fn must
    // not keep it. A fatal assertion inside fn leaves fn alone, and the stream is still released.
    // The return type has to be void because ASSERT_EQ returns without a value.
    template <class F> void WithStream(host::EffectInstance* e, int index, F fn) {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, Ref(e), index, &stream), A_Err(0));
        fn(stream, suites);
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }

    // The written entries by key.
    static std::map<std::string, const GRFX_JsonItem*> EntriesOf(const GRFX_JsonItem* node) {
        // The pointers lead into the node's tree, so the node must outlive the map. If a key
        // occurred twice, the later entry would win.
        std::map<std::string, const GRFX_JsonItem*> entries;
        for (const GRFX_JsonItem* entry : (*node)("params")->children)
            entries[(*entry)("param")->text] = entry;
        return entries;
    }
};

// A value of each keyed parameter other than its default, keyframes on every third parameter that
// can take them, and one expression.
class KindRoundTrip : public NodePresets, public ::testing::WithParamInterface<Kind> {
protected:
    // Four layers serve as two pairs: L2 and L3 are written into the preset, L4 and L5 take their
    // places when it is applied.
    void SetUp() override {
        NodePresets::SetUp();
        build = BuildOfMatchName(GetParam().matchName);
        ASSERT_NE(build, nullptr);
        for (const char* name : {"L2", "L3", "L4", "L5"})
            extra.push_back(h->addSolid(*comp, name, {1, 0.5, 0.5, 0.5}, 20, 20));
        // The OBJ paths that SetArb builds lie under this folder; with it as the presets root they
        // can be accepted when applied.
        peripheral.presetsRoot = QuorvaleUserPresetsFolder();
    }

    // The build's table starts at parameter index 7, so index 7 is params[0]. Callers skip lower
    // indexes, which would wrap around to a huge position.
    const ControlsParamRow& Row(int index) const { return build->params[std::size_t(index - 7)]; }

    // Picks a point in the slider's range and steps aside when it hits the default, since a value
    // equal to the default could not show that it was applied. In a range of 0 to 100 with default
    // 37.5, the fraction 0.375 gives 62.5 instead.
    static double Slider(const ControlsParamRow& row, double fraction) {
        const double v = row.validMin + (row.validMax - row.validMin) * fraction;
        return std::fabs(v - row.sliderDefault) < 1e-9 ? row.validMin + (row.validMax - row.validMin) * 0.625
                                                       : v;
    }

    // Gives every keyed parameter of `e` a value of its own.
    void Populate(host::EffectInstance* e, const QuorvaleNodePresetHadler& handler) {
        // Counts the parameters that can vary, not all of them, so that keyframes are spread
        // evenly over those able to hold them.
        int varying = 0;
        bool expressionSet = false;
        for (const PresetParamData& entry : handler.Entries()) {
            if (entry.index < 7)
                continue;
            SCOPED_TRACE(entry.key);
            const ControlsParamRow& row = Row(entry.index);
            const bool canVary = StreamOf(e, entry.index).can_vary;
            host::Value first, second;
            switch (row.type) {
            case PF_Param_FLOAT_SLIDER:
                first.v[0] = Slider(row, 0.375);
                second.v[0] = Slider(row, 0.75);
                break;
            case PF_Param_ANGLE:
                // Adding the index gives each angle a value of its own, so a value that lands on
                // the wrong parameter is noticed. Points do the same.
                first.v[0] = 30 + entry.index;
                second.v[0] = -60;
                break;
            case PF_Param_CHECKBOX:
                first.v[0] = row.checked ? 0 : 1;
                second.v[0] = row.checked ? 1 : 0;
                break;
            case PF_Param_POPUP:
                // Popup choices count from 1. The first value avoids the default: 2 normally, or 1
                // where 2 is the default.
                first.v[0] = row.choiceDefault == 2 ? 1 : 2;
                second.v[0] = 3;
                break;
            case PF_Param_POINT:
                first.v = {10.0 + entry.index, 20.0 + entry.index, 0, 0};
                second.v = {-5, 7.5, 0, 0};
                break;
            case PF_Param_COLOR:
                first.v = {1, 0.5, 0.25, 0.75};
                second.v = {0.5, 0, 1, 0.125};
                break;
            case PF_Param_LAYER:
                if (entry.handler == nullptr)
                    continue; // no preset form
                first.layer_id = extra[0]->id;
                second.layer_id = extra[1]->id;
                break;
            case PF_Param_ARBITRARY_DATA:
                // Stored through the stream instead of setParam; the continue then also skips the
                // keyframes and the expression.
                SetArb(e, entry);
                continue;
            default:
                continue;
            }
            // The counter advances on each parameter that can vary, so the first, fourth and
            // seventh get keyframes. Layers that can vary are keyed whatever the count, which
            // tests the mapping at more than one time.
            if (canVary && (varying++ % 3 == 0 || row.type == PF_Param_LAYER)) {
                ASSERT_EQ(h->setParam(*e, entry.index, first, 0.5), PF_Err_NONE);
                // 37/24 has no exact decimal or binary form, so the time has to survive being
                // written as text.
                ASSERT_EQ(h->setParam(*e, entry.index, second, 37.0 / 24), PF_Err_NONE);
            } else {
                ASSERT_EQ(h->setParam(*e, entry.index, first), PF_Err_NONE);
            }
            // One expression per effect is enough, on the first suitable parameter. Its line feed,
            // apostrophe and double quotes need escaping in the document.
            if (canVary && !expressionSet && row.type != PF_Param_LAYER) {
                expressionSet = true;
                WithStream(e, entry.index, [](AEGP_StreamRefH s, AEGP_SuiteHandler& suites) {
                    suites.StreamSuite9()->AEGP_SetExpression(0, s, "value * 2;\n// it's \"x\"");
                });
            }
        }
    }

    void SetArb(host::EffectInstance* e, const PresetParamData& entry) {
        std::unique_ptr<ControlsDataFunctions> value;
        // The class of the entry's handler tells which stored form the parameter has. A new object
        // of that class is filled and stores itself through SetParamValue, so the entry's own
        // handler is left unchanged.
        if (dynamic_cast<LineGraphDataHandler*>(entry.handler) != nullptr) {
            auto* graph = new LineGraphDataHandler();
            graph->mode = 1;
            graph->MergePoint(0, 0.25f);
            // The middle point depends on the parameter: index 80 gives 0.4. Two graphs exchanged
            // by mistake would differ.
            graph->MergePoint(0.5f, float(entry.index) / 200);
            graph->MergePoint(1, 0.5f);
            value.reset(graph);
        } else if (dynamic_cast<ColorGraphDataHandler*>(entry.handler) != nullptr) {
            auto* gradient = new ColorGraphDataHandler();
            gradient->entries = {{0, 1, 0.5f, 0, 1}, {1, 0, 0.25f, 1, 0.5f}};
            value.reset(gradient);
        } else if (dynamic_cast<TextDataHandler*>(entry.handler) != nullptr) {
            auto* text = new TextDataHandler();
            text->text = "Layer's \"" + entry.key + "\"";
            value.reset(text);
        } else if (dynamic_cast<FilePathDataHandler*>(entry.handler) != nullptr) {
            auto* file = new FilePathDataHandler();
            // No such file is created here; the path just has to lie in an accepted folder. The
            // index keeps the paths distinct.
            file->filePath.path = QuorvaleUserPresetsFolder() + "/All presets/Materials/Objects/rock_" +
                                  std::to_string(entry.index) + ".obj";
            value.reset(file);
        } else {
            return; // stored forms without a preset form (map-to graphs)
        }
        WithStream(e, entry.index, [&](AEGP_StreamRefH s, AEGP_SuiteHandler&) {
            ASSERT_EQ(value->SetParamValue(s, 0, h->basicSuite()), A_Err(0));
        });
    }

    // The entry says what the expected one does; layers name the layer the list maps them to.
    void ExpectSameEntry(const GRFX_JsonItem* expected, const GRFX_JsonItem* actual,
                         const QuorvaleNodePresetHadler& handler) {
        const std::string key = (*expected)("param")->text;
        SCOPED_TRACE(key);
        // Layer values are layer numbers, which are meant to differ after applying, so they cannot
        // be compared as text. A key without a handler casts to null and is compared as text.
        const bool layerEntry = dynamic_cast<LayerDataHandler*>(
                                    handler.GetParamHandler(handler.GetParamIndex(key.c_str()))) != nullptr;
        if (!layerEntry) {
            EXPECT_EQ(Text(actual), Text(expected));
            return;
        }
        const auto& ev = (*expected)("values")->children;
        const auto& av = (*actual)("values")->children;
        ASSERT_EQ(av.size(), ev.size());
        for (std::size_t k = 0; k < ev.size(); ++k) {
            EXPECT_EQ((*av[k])("time")->number, (*ev[k])("time")->number);
            // A positive number is a layer and must have become its partner: L2's id is expected
            // to come back as L4's. Zero and negative numbers name no layer and must be unchanged.
            const int written = int((*ev[k])("value")->number);
            EXPECT_EQ(int((*av[k])("value")->number), written > 0 ? MappedLayer(written) : written);
        }
    }

    // Entry by entry, the second document says what the first does.
    void ExpectSameEntries(const GRFX_JsonItem* expected, const GRFX_JsonItem* actual,
                           const QuorvaleNodePresetHadler& handler) {
        // Entries are paired by position, so the two documents must also list their keys in the
        // same order.
        const auto& e = (*expected)("params")->children;
        const auto& a = (*actual)("params")->children;
        ASSERT_EQ(e.size(), a.size());
        for (std::size_t i = 0; i < e.size(); ++i)
            ExpectSameEntry(e[i], a[i], handler);
    }

    // The layer that stands for a written layer where the preset is applied: L2 for L4, L3 for L5.
    A_long MappedLayer(A_long written) const {
        // By id, L2 leads to L4 and L3 to L5. Any other layer gives -1, so an unexpected one in
        // the list cannot quietly pass for itself.
        return written == extra[0]->id ? extra[2]->id : written == extra[1]->id ? extra[3]->id : -1;
    }

    void MapLayers() {
        // Belongs after Write and before ApplyTo. presetUid keeps the number used in the document;
        // layerId is the layer that number stands for on the target.
        for (KM_preset_layer_data& l : layers)
            l.layerId = MappedLayer(l.presetUid);
    }

    const ControlsBuild* build = nullptr;
    std::vector<host::Layer*> extra;
};

} // namespace

// What a node writes: its section name, no UID, no topic markers, the undo parameters without
// values, only its own keys, and a value for each parameter that has a preset form.
TEST_P(KindRoundTrip, WrittenNode) {
    const Kind& kind = GetParam();
    // The effect keeps its defaults here, so values have to be written even for parameters nobody
    // has changed.
    host::EffectInstance* a = Apply(kind.matchName);
    auto handler = HandlerOn(kind.nodeClass, a);
    auto node = Write(kind.nodeClass, a);
    EXPECT_STREQ((*node)("nodeType")->text, handler->sectionName.c_str());
    const auto entries = EntriesOf(node.get());
    // Stops here if one is missing, because at() below would throw.
    ASSERT_TRUE(entries.count("undo_data") && entries.count("undo_ui"));
    EXPECT_TRUE((*entries.at("undo_data"))("values")->children.empty());
    EXPECT_TRUE((*entries.at("undo_ui"))("values")->children.empty());
    for (const auto& [key, entry] : entries) {
        EXPECT_FALSE(IsMarker(key)) << key;
        const PF_ParamIndex index = handler->GetParamIndex(key.c_str());
        // The key must lead back to a parameter through the same handler; an index of 1 or less
        // belongs to no key that may be written.
        EXPECT_GT(index, 1) << key;
    }
    for (const PresetParamData& entry : handler->Entries()) {
        if (entry.index < 7 || IsMarker(entry.key))
            continue;
        SCOPED_TRACE(entry.key);
        ASSERT_TRUE(entries.count(entry.key));
        const PF_ParamType type = Row(entry.index).type;
        // Arbitrary data and layers need a handler to be put into words. Without one the key is
        // still written, with an empty list of values. The comparison below works both ways: the
        // other types must have at least one value.
        const bool noForm =
            entry.handler == nullptr && (type == PF_Param_ARBITRARY_DATA || type == PF_Param_LAYER);
        EXPECT_EQ((*entries.at(entry.key))("values")->children.empty(), noForm);
    }
}

// Written, read back and applied to a new controls effect of the build, a node writes the same
// document again: every value, keyframe and expression; layers mapped through the preset's list.
TEST_P(KindRoundTrip, WriteThenApply) {
    const Kind& kind = GetParam();
    // a is the source and b an untouched effect of the same build, so whatever b shows afterwards
    // came through the document.
    host::EffectInstance* a = Apply(kind.matchName);
    host::EffectInstance* b = Apply(kind.matchName);
    Populate(a, *HandlerOn(kind.nodeClass, a));
    auto written = Write(kind.nodeClass, a);
    MapLayers();
    ApplyTo(kind.nodeClass, b, written.get());
    auto again = Write(kind.nodeClass, b);
    // b's second document must match the first, apart from the mapped layers.
    ExpectSameEntries(written.get(), again.get(), *HandlerOn(kind.nodeClass, b));

    // The host's view of a keyframed parameter and of the expression.
    bool keyed = false;
    // Comparing documents alone would miss something the writer leaves out for both effects, so
    // the keyframes are also checked in the host's own streams.
    for (std::size_t i = 7; i < a->streams.size(); ++i) {
        if (a->streams[i].keys.empty())
            continue;
        keyed = true;
        ASSERT_EQ(b->streams[i].keys.size(), a->streams[i].keys.size()) << i;
        // Times may differ by rounding after passing through text, hence the tolerance; the number
        // of keyframes must be exact.
        for (std::size_t k = 0; k < a->streams[i].keys.size(); ++k)
            EXPECT_NEAR(b->streams[i].keys[k].time, a->streams[i].keys[k].time, 1e-9) << i;
        EXPECT_EQ(b->streams[i].expression, a->streams[i].expression) << i;
    }
    // Fails if no stream had keyframes, in which case the loop above would have checked nothing.
    EXPECT_TRUE(keyed);
}

// Popups given by number apply as their names do.
TEST_P(KindRoundTrip, PopupsByNumber) {
    const Kind& kind = GetParam();
    host::EffectInstance* a = Apply(kind.matchName);
    host::EffectInstance* b = Apply(kind.matchName);
    Populate(a, *HandlerOn(kind.nodeClass, a));
    auto written = Write(kind.nodeClass, a);
    auto handler = HandlerOn(kind.nodeClass, b);
    int numbers = 0;
    for (GRFX_JsonItem* entry : (*written)("params")->children) {
        // The cast picks out the popups that have a table of names; other entries stay as they
        // were written.
        auto* popup = dynamic_cast<PresetPopupParamValues*>(
            handler->GetParamHandler(handler->GetParamIndex((*entry)("param")->text)));
        if (popup == nullptr)
            continue;
        for (GRFX_JsonItem* element : (*entry)("values")->children) {
            GRFX_JsonItem* value = (*element)("value");
            // Choices without a name are already numbers and need no change.
            if (value->type == GRFX_JSON_STRING) {
                // The element is changed in place: the number is looked up while the text is still
                // the value, then the type is switched so that readers take the number.
                value->number = popup->ParamValNameToNum(value->text);
                value->type = GRFX_JSON_NUMBER;
                ++numbers;
            }
        }
    }
    MapLayers();
    ApplyTo(kind.nodeClass, b, written.get());
    auto again = Write(kind.nodeClass, b);
    // The first document now holds numbers, so the source is written again to get the names back.
    // b must write those names too, although it was given numbers.
    auto expected = Write(kind.nodeClass, a);
    ExpectSameEntries(expected.get(), again.get(), *handler);
    const std::string cls = kind.nodeClass;
    // Three of the classes have no named popup values to convert. For the others at least one must
    // have been converted, or the test would pass without trying anything.
    const bool hasTables = cls != "TransformNode" && cls != "ReplicatorNode" && cls != "ForcesNode";
    EXPECT_EQ(numbers > 0, hasTables);
}

// Keys absent from a preset leave their parameters as they are; present ones are applied.
TEST_P(KindRoundTrip, AbsentKeysLeaveTheirParameters) {
    const Kind& kind = GetParam();
    host::EffectInstance* a = Apply(kind.matchName);
    host::EffectInstance* b = Apply(kind.matchName);
    Populate(a, *HandlerOn(kind.nodeClass, a));
    // Must be taken before applying: it is what the dropped keys are compared with.
    auto pristine = Write(kind.nodeClass, b);
    auto written = Write(kind.nodeClass, a);
    // A second document of the same source, because this one loses entries while the whole one is
    // still needed for the comparison.
    auto partial = Write(kind.nodeClass, a);
    // Every second entry dropped.
    GRFX_JsonItem* params = (*partial)("params");
    std::set<std::string> dropped;
    // Runs from the end, so removing an entry does not move those still to be visited. Of five
    // entries, 4, 2 and 0 go and 1 and 3 stay.
    for (int i = int(params->children.size()) - 1; i >= 0; i -= 2) {
        // The key is copied before the entry that holds its text is removed.
        dropped.insert((*params->children[std::size_t(i)])("param")->text);
        params->RemoveItem(params->children[std::size_t(i)]);
    }
    MapLayers();
    ApplyTo(kind.nodeClass, b, partial.get());
    auto result = Write(kind.nodeClass, b);
    const auto before = EntriesOf(pristine.get());
    const auto after = EntriesOf(result.get());
    const auto all = EntriesOf(written.get());
    auto handler = HandlerOn(kind.nodeClass, b);
    // The result must have all the keys again: leaving a key out of a preset does not stop the
    // effect from writing it later.
    ASSERT_EQ(after.size(), all.size());
    for (const auto& [key, entry] : after) {
        SCOPED_TRACE(key);
        if (dropped.count(key) != 0) {
            EXPECT_EQ(Text(entry), Text(before.at(key)));
        } else {
            ExpectSameEntry(all.at(key), entry, *handler);
        }
    }
}

// A preset whose every value is damaged changes nothing on a controls effect of the kind.
TEST_P(KindRoundTrip, DamagedValuesChangeNothing) {
    const Kind& kind = GetParam();
    host::EffectInstance* a = Apply(kind.matchName);
    host::EffectInstance* b = Apply(kind.matchName);
    Populate(a, *HandlerOn(kind.nodeClass, a));
    // b gets values of its own, so a damaged value that reset a parameter to its default would
    // also be a change.
    Populate(b, *HandlerOn(kind.nodeClass, b));
    auto written = Write(kind.nodeClass, a);
    // Every value a list holding an empty list, which no parameter takes (an empty list is a map-to
    // graph without links); no expressions.
    for (GRFX_JsonItem* entry : (*written)("params")->children) {
        // An expression is valid by itself and would be applied, so it has to go.
        if (GRFX_JsonItem* expression = (*entry)("expression"))
            entry->RemoveItem(expression);
        for (GRFX_JsonItem* element : (*entry)("values")->children) {
            // Taken by reference, because the pointer in the list itself is replaced.
            for (GRFX_JsonItem*& member : element->children) {
                if (std::string(member->key) != "value")
                    continue;
                auto* empty = new GRFX_JsonItem();
                empty->Parse("[[]]");
                // Members are found by their key, and a freshly parsed item has none, so without
                // this the value would count as absent instead of damaged.
                GRFX_JsonItem::AllocateAndCopyStr(&empty->key, empty->keyMem, "value");
                // The item is put into the list directly, so its link to the parent is set by hand
                // and the old member is deleted here.
                empty->parent = element;
                delete member;
                member = empty;
            }
        }
    }
    // Has to follow Populate, which itself changes b, and come before the preset is applied.
    const auto before = Revisions(b);
    MapLayers();
    ApplyTo(kind.nodeClass, b, written.get());
    EXPECT_EQ(Revisions(b), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindRoundTrip, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             // Test names must be unique, which the class names are; match names
                             // repeat in the table.
                             return std::string(info.param.nodeClass);
                         });

// Every node handler is the engine's handler with one key list.
TEST(NodePresetHandlerClasses, AreEffectHandlers) {
    for (const NodeKindEntry& kind : kNodeKinds) {
        // No effect and no suites are needed to construct a handler and ask it about its keys.
        std::unique_ptr<QuorvaleNodePresetHadler> handler(
            NodePresetHandlerFor(kind.className, nullptr, nullptr));
        // A handler must exist exactly for those kinds whose table entry names a handler class, so
        // table and factory cannot drift apart.
        EXPECT_EQ(handler != nullptr, kind.presetHandlerClass != nullptr) << kind.className;
        if (handler == nullptr)
            continue;
        // Compiles only while the node handler derives from PresetEffectHandler.
        PresetEffectHandler* engine = handler.get();
        // Index 6 is the last one before the build's own table, which starts at 7; index 1 has no
        // key.
        EXPECT_EQ(engine->GetParamIndex("dummy_start"), 6);
        EXPECT_EQ(engine->GetParamName(1), "");
    }
}

// The auxiliary writes "Auxilary" with the emitter's keys and its own values; the emitter writes
// none of the auxiliary's.
TEST_F(NodePresets, AuxiliaryAndEmitter) {
    host::EffectInstance* e = Apply("KM_Qorvle_cntrls_emitter_1");
    // Both nodes are written from one effect, so differences between them come from the handlers'
    // key lists.
    auto emitter = Write("EmitterNode", e);
    auto aux = Write("AuxilaryNode", e);
    EXPECT_STREQ((*emitter)("nodeType")->text, "Emitter");
    EXPECT_STREQ((*aux)("nodeType")->text, "Auxilary");
    std::vector<std::string> emitterKeys, auxKeys;
    for (const auto& [key, entry] : EntriesOf(emitter.get()))
        emitterKeys.push_back(key);
    // Starts from the emitter's keys and adds the auxiliary's seven, checking first that the
    // emitter does not write them. The sets must then be equal, so a missing key fails as much as
    // an extra one.
    std::set<std::string> expected(emitterKeys.begin(), emitterKeys.end());
    for (const char* own :
         {"emitter_secondary_percent", "emitter_secondary_start_time", "emitter_secondary_end_time",
          "emitter_secondary_motion_from_main", "emitter_secondary_color_from_main",
          "emitter_secondary_size_from_main", "emitter_secondary_life_from_main"}) {
        EXPECT_EQ(expected.count(own), 0u) << own;
        expected.insert(own);
    }
    std::set<std::string> written;
    for (const auto& [key, entry] : EntriesOf(aux.get()))
        written.insert(key);
    EXPECT_EQ(written, expected);
}

// Popup names on the real effects: the emitter type 11 and 12 and the field type 3, by name or by
// number.
TEST_F(NodePresets, PopupNamesOnTheControlsEffects) {
    host::EffectInstance* e = Apply("KM_Qorvle_cntrls_emitter_1");
    ASSERT_EQ(h->setParam(*e, kEmitterParamType, host::Value{{11, 0, 0, 0}}), PF_Err_NONE);
    auto written = Write("EmitterNode", e);
    EXPECT_STREQ((*(*(*EntriesOf(written.get()).at("emitter_type"))("values"))[0])("value")->text,
                 "QUORVALE_EMITTER_TYPE_SHAPE");
    auto file = Json(
        R"({"params": [{"param": "emitter_type", "values": [{"time": 0, "value": "QUORVALE_EMITTER_TYPE_FILE"}]}]})");
    ApplyTo("EmitterNode", e, file.get());
    // The effect stood at 11 before, so 12 can only come from the name in the document.
    EXPECT_EQ(StreamOf(e, kEmitterParamType).value.v[0], 12);

    host::EffectInstance* space = Apply("KM_Qorvle_cntrls_space_1");
    // Pieces of JSON placed into the document below: a bare number and, with its own quotes, a
    // name.
    for (const char* value : {"3", "\"QUORVALE_FORCES_SPATIAL_TYPE_GRAD\""}) {
        // Back to 1 in each round, or the second could pass on the 3 left by the first.
        ASSERT_EQ(h->setParam(*space, kSpaceForceParamFieldType, host::Value{{1, 0, 0, 0}}), PF_Err_NONE);
        auto fields = Json(
            std::string(R"({"params": [{"param": "forces_spatial_type", "values": [{"time": 0, "value": )") +
            value + "}]}]}");
        ApplyTo("FieldsNode", space, fields.get());
        EXPECT_EQ(StreamOf(space, kSpaceForceParamFieldType).value.v[0], 3) << value;
    }
    // The motion type 5 has no name: it is written and applied as its number.
    ASSERT_EQ(h->setParam(*space, kSpaceForceParamMotionType, host::Value{{5, 0, 0, 0}}), PF_Err_NONE);
    auto motion = Write("MotionNode", space);
    const GRFX_JsonItem* five =
        (*(*(*EntriesOf(motion.get()).at("motion_node_motion_type"))("values"))[0])("value");
    ASSERT_EQ(five->type, GRFX_JSON_NUMBER);
    EXPECT_EQ(five->number, 5);
    // Moved away from 5 first, so that finding 5 again proves the number was applied.
    ASSERT_EQ(h->setParam(*space, kSpaceForceParamMotionType, host::Value{{1, 0, 0, 0}}), PF_Err_NONE);
    ApplyTo("MotionNode", space, motion.get());
    EXPECT_EQ(StreamOf(space, kSpaceForceParamMotionType).value.v[0], 5);
}

// The emitter's origin follows the composition size; its OBJ origin, which has no origin handler,
// does not.
TEST_F(NodePresets, EmitterOriginFollowsTheCompositionSize) {
    host::EffectInstance* e = Apply("KM_Qorvle_cntrls_emitter_1");
    // The shift is (200 - 1920) / 2 = -860 across and (100 - 1080) / 2 = -490 down, which takes
    // (960, 540) to (100, 50).
    peripheral.presetWidth = 1920;
    peripheral.presetHeight = 1080;
    peripheral.compWidth = 200;
    peripheral.compHeight = 100;
    auto node = Json(R"({"params": [
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [960, 540]}]},
        {"param": "emitter_obj_originxy", "values": [{"time": 0, "value": [960, 540]}]}]})");
    ApplyTo("EmitterNode", e, node.get());
    EXPECT_EQ(StreamOf(e, 11).value.v, (std::array<double, 4>{100, 50, 0, 0}));
    // The same input on the second parameter must arrive unshifted, showing that the move belongs
    // to the origin handler and not to points in general.
    EXPECT_EQ(StreamOf(e, 72).value.v, (std::array<double, 4>{960, 540, 0, 0}));
}
