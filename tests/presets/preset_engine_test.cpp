// The preset engine on the preset test build in the host layer: parameter entries written from the
// streams (values, keyframes, expressions, data-handler values) and applied back, damaged values
// refused, and the node object's members.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "tests/presets/preset_test_handler.h"
#include "tests/presets/presets_fixture.h"

namespace {

class PresetEngine : public PresetsHost {
protected:
    void SetUp() override {
        PresetsHost::SetUp();
        a = Apply(kPresetTestMatch);
        b = Apply(kPresetTestMatch);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }

    std::unique_ptr<TestBuildPresetHandler> On(host::EffectInstance* e) {
        return Bind<TestBuildPresetHandler>(e);
    }

    // The written entry of one parameter, as text.
    std::string Entry(host::EffectInstance* e, int index) {
        std::unique_ptr<GRFX_JsonItem> entry(On(e)->ProcessPresetParam(index));
        return Text(entry);
    }

    // Applies one entry given as JSON text.
    void ApplyEntry(host::EffectInstance* e, const std::string& entry) {
        auto item = Json(entry);
        On(e)->ProcessPresetParam(item.get());
    }

    template <class F> void WithStream(host::EffectInstance* e, int index, F fn) {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, Ref(e), index, &stream), A_Err(0));
        fn(stream, suites);
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }

    // Writes a line graph into the stream at a layer time (a keyframe when the stream has some).
    void SetCurve(host::EffectInstance* e, const std::vector<std::pair<float, float>>& points,
                  double seconds) {
        LineGraphDataHandler graph;
        graph.mode = 1;
        for (auto [x, y] : points)
            graph.MergePoint(x, y);
        graph.time = PresetSecondsToTime(seconds);
        WithStream(e, kTestCurve, [&](AEGP_StreamRefH s, AEGP_SuiteHandler&) {
            ASSERT_EQ(graph.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
        });
    }

    std::vector<GR_PointTemplate<float>> CurveAt(host::EffectInstance* e, double seconds) {
        LineGraphDataHandler graph;
        WithStream(e, kTestCurve, [&](AEGP_StreamRefH s, AEGP_SuiteHandler&) {
            EXPECT_EQ(graph.GetParamValue(s, PresetSecondsToTime(seconds), 0, h->basicSuite()), A_Err(0));
        });
        return graph.points;
    }

    void InsertKey(host::EffectInstance* e, int index, double seconds) {
        WithStream(e, index, [&](AEGP_StreamRefH s, AEGP_SuiteHandler& suites) {
            const A_Time t = PresetSecondsToTime(seconds);
            AEGP_KeyframeIndex key = 0;
            ASSERT_EQ(suites.KeyframeSuite3()->AEGP_InsertKeyframe(s, AEGP_LTimeMode_LayerTime, &t, &key),
                      A_Err(0));
        });
    }

    static std::vector<double> KeyTimes(const host::Stream& s) {
        std::vector<double> times;
        for (const host::Keyframe& k : s.keys)
            times.push_back(k.time);
        return times;
    }

    host::EffectInstance* a = nullptr;
    host::EffectInstance* b = nullptr;
};

bool SamePoints(const std::vector<GR_PointTemplate<float>>& p,
                const std::vector<std::pair<float, float>>& q) {
    if (p.size() != q.size())
        return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i].x != q[i].first || p[i].y != q[i].second)
            return false;
    return true;
}

} // namespace

// A slider without keyframes writes one value at time 0, in the document's number form.
TEST_F(PresetEngine, SliderWritesOneValueAtTimeZero) {
    ASSERT_EQ(h->setParam(*a, kTestAmount, host::Value{{2.5, 0, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(Entry(a, kTestAmount), "{\n\"param\":\"test_amount\",\n\"values\":[\n{\n\"time\":0.000000,\n"
                                     "\"value\":2.500000}\n]\n}\n");
}

// A colour writes four numbers, alpha first; points their two coordinates.
TEST_F(PresetEngine, ColourAndPointForms) {
    ASSERT_EQ(h->setParam(*a, kTestTint, host::Value{{1, 0.5, 0.25, 0}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestOrigin, host::Value{{12, 34, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(Entry(a, kTestTint),
              Text(Json(R"({"param": "test_tint", "values": [{"time": 0, "value": [1, 0.5, 0.25, 0]}]})")));
    EXPECT_EQ(Entry(a, kTestOrigin),
              Text(Json(R"({"param": "test_origin", "values": [{"time": 0, "value": [12, 34]}]})")));
    // Read back: the same values.
    ApplyEntry(b, Entry(a, kTestTint));
    ApplyEntry(b, Entry(a, kTestOrigin));
    EXPECT_EQ(StreamOf(b, kTestTint).value.v, (std::array<double, 4>{1, 0.5, 0.25, 0}));
    EXPECT_EQ(StreamOf(b, kTestOrigin).value.v, (std::array<double, 4>{12, 34, 0, 0}));
}

// Keyframes at 0.5 s and 1 s write one entry each with their times.
TEST_F(PresetEngine, KeyframesWriteTheirTimes) {
    ASSERT_EQ(h->setParam(*a, kTestAmount, host::Value{{1, 0, 0, 0}}, 0.5), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestAmount, host::Value{{2, 0, 0, 0}}, 1.0), PF_Err_NONE);
    EXPECT_EQ(
        Entry(a, kTestAmount),
        Text(Json(
            R"({"param": "test_amount", "values": [{"time": 0.5, "value": 1}, {"time": 1, "value": 2}]})")));
}

// Two entries on a stream without keyframes make two keyframes, the first at the first entry's time;
// one entry on a keyframed stream adds one keyframe and leaves the others; one entry on a stream
// without keyframes is its value.
TEST_F(PresetEngine, ValuesAndKeyframesApplied) {
    ApplyEntry(
        b, R"({"param": "test_amount", "values": [{"time": 0.25, "value": 3}, {"time": 0.75, "value": 4}]})");
    const host::Stream& amount = StreamOf(b, kTestAmount);
    ASSERT_EQ(amount.keys.size(), 2u);
    EXPECT_EQ(KeyTimes(amount), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(amount.keys[0].value.v[0], 3);
    EXPECT_EQ(amount.keys[1].value.v[0], 4);

    ApplyEntry(b, R"({"param": "test_amount", "values": [{"time": 0.5, "value": 9}]})");
    EXPECT_EQ(KeyTimes(amount), (std::vector<double>{0.25, 0.5, 0.75}));
    ASSERT_EQ(amount.keys.size(), 3u);
    EXPECT_EQ(amount.keys[0].value.v[0], 3);
    EXPECT_EQ(amount.keys[1].value.v[0], 9);
    EXPECT_EQ(amount.keys[2].value.v[0], 4);

    ApplyEntry(b, R"({"param": "test_turn", "values": [{"time": 0.5, "value": 30}]})");
    EXPECT_TRUE(StreamOf(b, kTestTurn).keys.empty());
    EXPECT_EQ(StreamOf(b, kTestTurn).value.v[0], 30);

    // A time written with six decimals lands on its frame: 5/24 s.
    ApplyEntry(
        b, R"({"param": "test_turn", "values": [{"time": 0, "value": 1}, {"time": 0.208333, "value": 2}]})");
    EXPECT_EQ(KeyTimes(StreamOf(b, kTestTurn)), (std::vector<double>{0, 750.0 / 3600}));
}

// Written keyframes apply as the same keyframes.
TEST_F(PresetEngine, KeyframesRoundTrip) {
    for (double t : {0.0, 5.0 / 24, 1.0, 37.0 / 24})
        ASSERT_EQ(h->setParam(*a, kTestAmount, host::Value{{t * 10, 0, 0, 0}}, t), PF_Err_NONE);
    ApplyEntry(b, Entry(a, kTestAmount));
    const host::Stream& written = StreamOf(a, kTestAmount);
    const host::Stream& read = StreamOf(b, kTestAmount);
    ASSERT_EQ(read.keys.size(), written.keys.size());
    for (std::size_t i = 0; i < written.keys.size(); ++i) {
        EXPECT_NEAR(read.keys[i].time, written.keys[i].time, 1e-9) << i;
        EXPECT_NEAR(read.keys[i].value.v[0], written.keys[i].value.v[0], 1e-6) << i;
    }
}

// An expression with a line break, an apostrophe and backslashes is applied as written, switched on,
// and written back the same; the document's escapes are decoded once.
TEST_F(PresetEngine, Expressions) {
    const std::string expression = "x = 'a\\\\b';\nvalue + /\\d+/.test(x)";
    auto entry = std::unique_ptr<GRFX_JsonItem>(Json(R"({"param": "test_amount", "values": []})"));
    entry->AddPairString("expression", expression.c_str());
    auto reread = Reread(entry.release());
    On(b)->ProcessPresetParam(reread.get());
    EXPECT_EQ(StreamOf(b, kTestAmount).expression, expression);
    EXPECT_TRUE(StreamOf(b, kTestAmount).expression_on);
    auto written = Json(Entry(b, kTestAmount));
    ASSERT_NE((*written)("expression"), nullptr);
    EXPECT_STREQ((*written)("expression")->text, expression.c_str());

    // Stored text: a backslash-n pair between two words is a line break, backslash-apostrophe an
    // apostrophe.
    ApplyEntry(a, R"({"param": "test_amount", "values": [], "expression": "first\nsecond + \'x\'"})");
    EXPECT_EQ(StreamOf(a, kTestAmount).expression, "first\nsecond + 'x'");
    EXPECT_TRUE(StreamOf(a, kTestAmount).expression_on);

    // A switched-off expression is not written; a parameter that cannot vary takes none.
    WithStream(a, kTestAmount, [](AEGP_StreamRefH s, AEGP_SuiteHandler& suites) {
        suites.StreamSuite9()->AEGP_SetExpressionState(0, s, 0);
    });
    EXPECT_EQ((*Json(Entry(a, kTestAmount)))("expression"), nullptr);
    ApplyEntry(a, R"({"param": "test_fixed", "values": [], "expression": "1"})");
    EXPECT_EQ(StreamOf(a, kTestFixed).expression, "");
    EXPECT_FALSE(StreamOf(a, kTestFixed).expression_on);
}

// The parameter index of a stream name; 0 when no stream has it (groups have no value stream).
TEST_F(PresetEngine, FindParamIndexByName) {
    auto handler = On(a);
    EXPECT_EQ(handler->FindParamIndexByName("Amount"), kTestAmount);
    EXPECT_EQ(handler->FindParamIndexByName("Load Sequence"), kTestSequence);
    EXPECT_EQ(handler->FindParamIndexByName("More"), 0);
    EXPECT_EQ(handler->FindParamIndexByName("No Such Parameter"), 0);
    EXPECT_EQ(handler->FindParamIndexByName("amount"), 0);
}

// The node object: members in order, parameters in index order, none for the UID, the topic areas
// and the group markers, the undo parameters with empty values; "presetType" last in a preset.
TEST_F(PresetEngine, NodeObject) {
    auto handler = On(a);
    handler->nodeName = "My \"node\"";
    std::unique_ptr<GRFX_JsonItem> node(handler->ProcessCreateData());
    const std::string text = Text(node);
    EXPECT_EQ(
        text.rfind("{\n\"nodeType\":\"TestNode\",\n\"nodeName\":\"My \\\"node\\\"\",\n\"params\":[\n{\n", 0),
        0u)
        << text;
    auto read = Json(text);
    std::vector<std::string> keys;
    for (const GRFX_JsonItem* entry : (*read)("params")->children)
        keys.push_back((*entry)("param")->text);
    EXPECT_EQ(keys, (std::vector<std::string>{"undo_data", "undo_ui", "dummy_start", "test_amount",
                                              "test_tint", "test_origin", "test_mode", "test_curve",
                                              "test_gradient", "test_name", "test_layer", "test_flag",
                                              "test_turn", "test_fixed", "test_file", "test_sequence"}));
    EXPECT_EQ((*(*read)("params"))[0]->children.size(), 2u);
    EXPECT_TRUE((*(*(*read)("params"))[0])("values")->children.empty());
    EXPECT_TRUE((*(*(*read)("params"))[1])("values")->children.empty());

    std::unique_ptr<GRFX_JsonItem> preset(handler->ProcessCreatePreset());
    ASSERT_EQ(preset->children.size(), 4u);
    EXPECT_STREQ(preset->children[3]->key, "presetType");
    EXPECT_STREQ(preset->children[3]->text, "TestNode");
}

// A kind's "general" object stands between the node name and the parameters.
TEST_F(PresetEngine, GeneralMember) {
    struct WithGeneral : TestBuildPresetHandler {
        using TestBuildPresetHandler::TestBuildPresetHandler;
        GRFX_JsonItem* ProcessCreateDataGeneral() override {
            auto* general = new GRFX_JsonItem();
            general->Parse("{}");
            general->AddPairNumber("uiGroupCollapse", 1);
            return general;
        }
    };
    WithGeneral handler(Ref(a), h->basicSuite());
    std::unique_ptr<GRFX_JsonItem> node(handler.ProcessCreateData());
    const std::string text = Text(node);
    EXPECT_EQ(
        text.rfind("{\n\"nodeType\":\"TestNode\",\n\"nodeName\":\"\",\n\"general\":{\n\"uiGroupCollapse\":"
                   "1.000000}\n,\n\"params\":[\n",
                   0),
        0u)
        << text;
}

// Popups travel by name, a value without a name by its number, and a name or number read back as the
// same value.
TEST_F(PresetEngine, PopupsByNameAndNumber) {
    ASSERT_EQ(h->setParam(*a, kTestMode, host::Value{{3, 0, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(Entry(a, kTestMode),
              Text(Json(R"({"param": "test_mode", "values": [{"time": 0, "value": "MODE_C"}]})")));
    ApplyEntry(b, Entry(a, kTestMode));
    EXPECT_EQ(StreamOf(b, kTestMode).value.v[0], 3);

    ASSERT_EQ(h->setParam(*a, kTestMode, host::Value{{4, 0, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(Entry(a, kTestMode),
              Text(Json(R"({"param": "test_mode", "values": [{"time": 0, "value": 4}]})")));
    ApplyEntry(b, Entry(a, kTestMode));
    EXPECT_EQ(StreamOf(b, kTestMode).value.v[0], 4);

    ApplyEntry(b, R"({"param": "test_mode", "values": [{"time": 0, "value": 5}]})");
    EXPECT_EQ(StreamOf(b, kTestMode).value.v[0], 5);
    ApplyEntry(b, R"({"param": "test_mode", "values": [{"time": 0, "value": "MODE_B"}]})");
    EXPECT_EQ(StreamOf(b, kTestMode).value.v[0], 2);
}

// A keyframed popup writes each key at its time and applies as the same keys; one entry on a
// keyframed popup adds a keyframe at its time.
TEST_F(PresetEngine, KeyframedPopup) {
    ASSERT_EQ(h->setParam(*a, kTestMode, host::Value{{2, 0, 0, 0}}, 0.5), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestMode, host::Value{{4, 0, 0, 0}}, 1.5), PF_Err_NONE);
    EXPECT_EQ(Entry(a, kTestMode),
              Text(Json(R"({"param": "test_mode", "values": [{"time": 0.5, "value": "MODE_B"},
                                                                                  {"time": 1.5, "value": 4}]})")));
    ApplyEntry(b, Entry(a, kTestMode));
    const host::Stream& mode = StreamOf(b, kTestMode);
    EXPECT_EQ(KeyTimes(mode), (std::vector<double>{0.5, 1.5}));
    ASSERT_EQ(mode.keys.size(), 2u);
    EXPECT_EQ(mode.keys[0].value.v[0], 2);
    EXPECT_EQ(mode.keys[1].value.v[0], 4);

    ApplyEntry(b, R"({"param": "test_mode", "values": [{"time": 1, "value": "MODE_C"}]})");
    EXPECT_EQ(KeyTimes(mode), (std::vector<double>{0.5, 1, 1.5}));
    ASSERT_EQ(mode.keys.size(), 3u);
    EXPECT_EQ(mode.keys[1].value.v[0], 3);
}

// A keyframed graph keeps every key with its own points: one key's points do not reach the next.
TEST_F(PresetEngine, KeyframedGraph) {
    const std::vector<std::pair<float, float>> first = {{0, 0.25f}, {0.3f, 1}, {1, 0.5f}};
    const std::vector<std::pair<float, float>> second = {{0, 1}, {1, 0}};
    SetCurve(a, first, 0);
    InsertKey(a, kTestCurve, 0.5);
    SetCurve(a, second, 1.25);
    ASSERT_EQ(KeyTimes(StreamOf(a, kTestCurve)), (std::vector<double>{0.5, 1.25}));

    auto written = Json(Entry(a, kTestCurve));
    EXPECT_EQ(Text(written), Text(Json(R"({"param": "test_curve", "values": [
        {"time": 0.5, "value": {"type": 1, "points": [[0, 0.25], [0.3, 1], [1, 0.5]]}},
        {"time": 1.25, "value": {"type": 1, "points": [[0, 1], [1, 0]]}}]})")));
    On(b)->ProcessPresetParam(written.get());
    EXPECT_EQ(KeyTimes(StreamOf(b, kTestCurve)), (std::vector<double>{0.5, 1.25}));
    EXPECT_TRUE(SamePoints(CurveAt(b, 0.5), first));
    EXPECT_TRUE(SamePoints(CurveAt(b, 1.25), second));
    EXPECT_EQ(Entry(b, kTestCurve), Entry(a, kTestCurve));
}

// Graphs, gradients and texts round trip without keyframes.
TEST_F(PresetEngine, DataHandlerValuesRoundTrip) {
    ColorGraphDataHandler gradient;
    gradient.mode = 2;
    gradient.entries = {{0, 1, 0, 0, 1}, {0.5f, 0, 1, 0, 0.5f}, {1, 0, 0, 1, 1}};
    TextDataHandler name;
    name.text = "Solid \"1\"\n'x'";
    WithStream(a, kTestGradient, [&](AEGP_StreamRefH s, AEGP_SuiteHandler&) {
        ASSERT_EQ(gradient.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
    });
    WithStream(a, kTestName, [&](AEGP_StreamRefH s, AEGP_SuiteHandler&) {
        ASSERT_EQ(name.SetParamValue(s, 0, h->basicSuite()), A_Err(0));
    });
    SetCurve(a, {{0.1f, 0.2f}, {0.9f, 0.7f}}, 0);
    for (int index : {kTestGradient, kTestName, kTestCurve}) {
        SCOPED_TRACE(index);
        auto entry = Reread(Json(Entry(a, index)).release());
        On(b)->ProcessPresetParam(entry.get());
        EXPECT_EQ(Entry(b, index), Entry(a, index));
    }
    TextDataHandler back;
    WithStream(b, kTestName, [&](AEGP_StreamRefH s, AEGP_SuiteHandler&) {
        ASSERT_EQ(back.GetParamValue(s, A_Time{0, 1}, 0, h->basicSuite()), A_Err(0));
    });
    EXPECT_EQ(back.text, name.text);
}

// Layers are written as their ids and listed with the preset; applied, they follow the list to the
// layers that stand for them now, keyframes keeping their times. A layer the list does not hold
// changes nothing.
TEST_F(PresetEngine, LayersFollowThePresetList) {
    host::Layer* second = h->addSolid(*comp, "Second", {1, 0, 0, 1}, 20, 20);
    host::Layer* third = h->addSolid(*comp, "Third", {1, 0, 1, 0}, 20, 20);
    host::Layer* fourth = h->addSolid(*comp, "Fourth", {1, 1, 0, 0}, 20, 20);
    host::Value v;
    v.layer_id = second->id;
    ASSERT_EQ(h->setParam(*a, kTestLayer, v, 0.5), PF_Err_NONE);
    v.layer_id = third->id;
    ASSERT_EQ(h->setParam(*a, kTestLayer, v, 1.0), PF_Err_NONE);
    auto written = Json(Entry(a, kTestLayer));
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].presetUid, second->id);
    EXPECT_EQ(layers[0].layerId, second->id);
    EXPECT_EQ(layers[1].presetUid, third->id);
    const GRFX_JsonItem* values = (*written)("values");
    ASSERT_EQ(values->children.size(), 2u);
    EXPECT_EQ((*(*values)[0])("time")->number, 0.5);
    EXPECT_EQ((*(*values)[0])("value")->number, second->id);
    EXPECT_EQ((*(*values)[1])("time")->number, 1.0);

    // Applied where `fourth` stands for the second layer and `second` for the third.
    layers[0].layerId = fourth->id;
    layers[1].layerId = second->id;
    On(b)->ProcessPresetParam(written.get());
    const host::Stream& layer = StreamOf(b, kTestLayer);
    EXPECT_EQ(KeyTimes(layer), (std::vector<double>{0.5, 1.0}));
    ASSERT_EQ(layer.keys.size(), 2u);
    EXPECT_EQ(layer.keys[0].value.layer_id, fourth->id);
    EXPECT_EQ(layer.keys[1].value.layer_id, second->id);

    // Not in the list: nothing changes.
    const auto before = Revisions(b);
    layers.pop_back();
    On(b)->ProcessPresetParam(written.get());
    EXPECT_EQ(Revisions(b), before);
}

// Damaged or unfitting values are refused whole: the effect does not change.
TEST_F(PresetEngine, DamagedValuesChangeNothing) {
    ASSERT_EQ(h->setParam(*b, kTestAmount, host::Value{{1, 0, 0, 0}}, 0.5), PF_Err_NONE);
    const char* entries[] = {
        R"({"param": "test_amount", "values": [{"time": 0, "value": "abc"}]})",
        R"({"param": "test_amount", "values": [{"time": 0, "value": [1, 2, 3, 4, 5]}]})",
        R"({"param": "test_amount", "values": [{"time": 0, "value": []}]})",
        R"({"param": "test_amount", "values": [{"time": "soon", "value": 1}]})",
        R"({"param": "test_amount", "values": [{"time": 0}]})",
        R"({"param": "test_amount", "values": [3]})",
        R"({"param": "test_amount", "values": "3"})",
        R"({"param": "test_amount", "values": [{"time": 0, "value": 1}, {"time": 2}]})",
        R"({"param": "test_amount", "expression": 7})",
        R"({"param": "test_tint", "values": [{"time": 0, "value": {"r": 1}}]})",
        R"({"param": "test_curve", "values": [{"time": 0, "value": {"type": 0, "points": [[0.1]]}}]})",
        R"({"param": "test_gradient", "values": [{"time": 0, "value": {"points": [[0, [1, 1]]]}}]})",
        R"({"param": "test_mode", "values": [{"time": 0, "value": "mode_c"}]})",
        R"({"param": "test_mode", "values": [{"time": 0, "value": -2}]})",
        R"({"param": "test_mode", "values": [{"time": 0, "value": "MODE_A"}, {"time": 1, "value": "NOPE"}]})",
        R"({"param": "test_name", "values": [{"time": 0, "value": 3}]})",
        R"({"param": "test_layer", "values": [{"time": 0, "value": 99}]})",
        R"({"param": "test_file", "values": [{"time": 0, "value": 5}]})",
        R"({"param": "undo_data", "values": [{"time": 0, "value": 1}]})",
        R"({"param": "test_more_group_start", "values": [{"time": 0, "value": 1}]})",
        R"({"param": "default_layer_input", "values": [{"time": 0, "value": 5}]})",
        R"({"param": 7, "values": [{"time": 0, "value": 5}]})",
        R"({"values": [{"time": 0, "value": 5}]})",
        R"({"param": "not_a_key", "values": [{"time": 0, "value": 5}]})",
        R"([1, 2])",
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        const auto before = Revisions(b);
        ApplyEntry(b, entry);
        EXPECT_EQ(Revisions(b), before);
    }
    // A whole list of parameters that is no list applies nothing.
    const auto before = Revisions(b);
    auto notAList = Json(R"({"params": {"param": "test_amount"}})");
    On(b)->ProcessApply((*notAList)("params"));
    EXPECT_EQ(Revisions(b), before);
}

// An origin with an origin handler is moved by half the size difference, then written plainly; the
// document keeps its value, so applying it twice gives the same point.
TEST_F(PresetEngine, OriginFollowsTheCompositionSize) {
    peripheral.presetWidth = 100;
    peripheral.presetHeight = 50;
    peripheral.compWidth = 200;
    peripheral.compHeight = 81;
    auto entry = Json(R"({"param": "test_origin", "values": [{"time": 0, "value": [10, 20]}]})");
    On(b)->ProcessPresetParam(entry.get());
    EXPECT_EQ(StreamOf(b, kTestOrigin).value.v, (std::array<double, 4>{60, 35, 0, 0}));
    On(b)->ProcessPresetParam(entry.get());
    EXPECT_EQ(StreamOf(b, kTestOrigin).value.v, (std::array<double, 4>{60, 35, 0, 0}));
    EXPECT_EQ(Text(entry),
              Text(Json(R"({"param": "test_origin", "values": [{"time": 0, "value": [10, 20]}]})")));
    // The origin's handler gives no element: the point is written plainly.
    EXPECT_EQ(Entry(b, kTestOrigin),
              Text(Json(R"({"param": "test_origin", "values": [{"time": 0, "value": [60, 35]}]})")));
}

// A whole node written and applied to another effect reproduces every parameter it carries.
TEST_F(PresetEngine, NodeRoundTrip) {
    ASSERT_EQ(h->setParam(*a, kTestAmount, host::Value{{-3, 0, 0, 0}}, 0.0), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestAmount, host::Value{{7, 0, 0, 0}}, 2.0), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestTint, host::Value{{0.5, 0.25, 0.125, 1}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestMode, host::Value{{5, 0, 0, 0}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestFlag, host::Value{{1, 0, 0, 0}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestTurn, host::Value{{-45, 0, 0, 0}}), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*a, kTestFixed, host::Value{{42, 0, 0, 0}}), PF_Err_NONE);
    SetCurve(a, {{0, 1}, {0.5f, 0.5f}}, 0);
    std::unique_ptr<GRFX_JsonItem> node(On(a)->ProcessCreateData());
    auto read = Reread(node.release());
    On(b)->ProcessApply((*read)("params"));
    std::unique_ptr<GRFX_JsonItem> again(On(b)->ProcessCreateData());
    EXPECT_EQ(Text(again), Text(read));
}
