// The controls' list controls and script-driven panels through the host's custom-UI contexts, with
// the main effect on the same layer: what the override-target, layer and material lists draw, the
// groups window on the override data, the OBJ file field and the parameter preset button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "controls/ui/ControlsListUIs.h"
#include "controls/ui/ControlsMainUIParams.h"
#include "controls/ui/ParamPresetButton.h"
#include "editor/presets/PresetsWindow.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"
#include "host/src/script.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "nodes/data_handlers/OverrideData.h"
#include "tests/controls_ui/controls_ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using controls_ui_test::ControlsUiMainFixture;
using controls_ui_test::gExtraPort;

// Parameter indices below are per effect, so the same number can stand for different parameters: 8
// is the override data on the override effect and the material association on the model effect.
// Use each index with the effect its test adds.
constexpr const char* kOverrideMatch = "KM_Qorvle_cntrls_override_1";
constexpr const char* kModelMatch = "KM_Qorvle_cntrls_model_1";
constexpr const char* kMaterialMatch = "KM_Qorvle_cntrls_material_1";
constexpr int kMaterialNumberParam = 33;
constexpr int kOverrideDataParam = 8;
constexpr int kLayerSetParam = 29;
constexpr int kOverLifeParam = 23;
constexpr int kAssociationParam = 8;
constexpr int kModelFileParam = 10;
// Tests match this as a prefix, and one cuts the argument out of a recorded call by this text's
// length, so the trailing space belongs to it. The literal must begin right behind it.
constexpr const char* kWindowCall = "VantrelleLaunchGroupsWindow(null, ";
// The group of the override's default source type (1, "Layer").
constexpr const char* kLayerGroup = "layerParams";

// Colours are dropped and the drawn order is kept. A comparison with the result therefore also
// checks the line count and a closing "..." line.
std::vector<std::string> Texts(const Quorvale_controlGenericParamUI& ui) {
    std::vector<std::string> out;
    for (const ControlsListLine& line : ui.shownLines)
        out.push_back(line.text);
    return out;
}

// Whether a string of the tree is exactly `text`.
bool HoldsString(const host::Json& j, const std::string& text) {
    // A string is a leaf and is compared whole, so a text that merely contains `text` does not
    // match.
    if (j.isString())
        return j.string() == text;
    for (const host::Json& item : j.items())
        if (HoldsString(item, text))
            return true;
    // Only the values of members are searched. A text that turns up as a key counts as absent.
    for (const auto& [key, member] : j.members())
        if (HoldsString(member, text))
            return true;
    return false;
}

// `on` defaults to true, so a test can write {"a"} for a switched-on target and has to spell out
// {"a", false} for one that is off.
struct TargetSpec {
    std::string label;
    bool on = true;
};

// Override data with the targets and one group (of `groupKey`) naming the places.
OverrideDataValue OverrideValue(const std::vector<TargetSpec>& targets,
                                const std::vector<std::int32_t>& places, const char* groupKey = kLayerGroup) {
    // The places are positions in `targets`, and each target's key is its position as decimal
    // text. With {"a", false}, {"b"} and places {0, 1}, the targets get the keys "0" and "1", the
    // first has switchedOn 0, and the one group lists both.
    OverrideDataValue value;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        OverrideTargetData target;
        target.switchedOn = targets[i].on ? 1 : 0;
        target.key = std::to_string(i);
        target.label = targets[i].label;
        value.targets.push_back(std::move(target));
    }
    OverrideGroupData group;
    // The key and label are fixed char arrays, so the copies are bounded by their size; a longer
    // key would be cut and still terminated. The "%s" keeps a percent sign in `groupKey` from
    // being read as a format.
    std::snprintf(group.key, sizeof group.key, "%s", groupKey);
    std::snprintf(group.label, sizeof group.label, "Group");
    group.targets = places;
    value.groups.push_back(group);
    return value;
}

// A port of the test's own holding one element.
class ElementPort : public Quorvale_ControlParamUIPort {
public:
    // `make` receives the UI's global data and returns the new element, which becomes the port's
    // main one. DrawnOwn fetches it again through Root().
    template <class Make> explicit ElementPort(Make make) { SetMain(make(GetUIGlobalData())); }
};

// Shared base of the panel tests. Its helpers write parameter blocks through the host, read them
// back, and draw one element in a context. `ui` holds the context opened last, and clicks go to
// it, so a test that clears `contexts` must draw again before it clicks.
class ControlsPanels : public ControlsUiMainFixture {
protected:
    void SetUp() override {
        ControlsUiMainFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this check the
        // code below would go on with a fixture that was not set up.
        if (HasFatalFailure())
            return;
        // The running test's name is part of the path, which keeps the preset files of differently
        // named tests apart.
        folder = fs::path(QUORVALE_TEST_OUTPUT_DIR) / "controls-panels" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Emptying the folder first keeps files of an earlier run from being taken for this run's.
        // remove_all accepts a folder that does not exist yet.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // A flat block as the parameter's value, through the plug-in's UNFLATTEN: one undoable change.
    void StoreBlock(host::EffectInstance& e, int index, const std::vector<unsigned char>& block) {
        // The host makes the handle from the flat bytes, sets it as the parameter's value, and
        // disposes of it last, after setParam has used it. The assertions leave only this helper;
        // a calling test runs on after a failure.
        PF_Handle handle = nullptr;
        ASSERT_EQ(
            h->arbUnflatten(*e.plugin, index, std::vector<uint8_t>(block.begin(), block.end()), &handle),
            PF_Err_NONE);
        host::Value value;
        value.arb = handle;
        ASSERT_EQ(h->setParam(e, index, value), PF_Err_NONE);
        h->arbDispose(*e.plugin, index, handle);
    }
    // The parameter's value as its flat block; empty without one.
    std::vector<uint8_t> Stored(host::EffectInstance& e, int index) {
        // Two results of this function taken before and after a click are how the tests show that
        // a parameter kept its bytes, header and UID included. The check inside is an EXPECT
        // because a fatal assertion cannot be used in a function that returns a value.
        std::vector<uint8_t> bytes;
        if (PF_Handle arb = e.streams[std::size_t(index)].value.arb) {
            EXPECT_EQ(h->arbFlatten(*e.plugin, index, arb, &bytes), PF_Err_NONE);
        }
        return bytes;
    }
    std::uint64_t StoredUID(host::EffectInstance& e, int index) {
        // An unreadable or absent block gives 0. A test for a changed UID should therefore also
        // rule out 0, or a lost block would pass as a new one.
        const std::vector<uint8_t> bytes = Stored(e, index);
        GRFX_ArbBlockView view;
        return GRFX_ReadArbBlock(bytes.data(), bytes.size(), &view) == GRFX_ArbCheck::ok ? view.header.uid
                                                                                         : 0;
    }
    void StoreOverride(host::EffectInstance& e, const OverrideDataValue& value) {
        // A fresh UID goes into the block on each call, so storing equal data twice still gives
        // two different blocks.
        OverrideDataHandler handler;
        handler.data = value;
        StoreBlock(e, kOverrideDataParam, handler.StoredBlock(GR_GenerateUID64()));
    }
    OverrideDataValue StoredOverride(host::EffectInstance& e) {
        // A block the handler cannot read fails the test but does not stop it; the handler's data
        // is returned as it then stands.
        const std::vector<uint8_t> bytes = Stored(e, kOverrideDataParam);
        OverrideDataHandler handler;
        EXPECT_TRUE(handler.ReadBlock(bytes.data(), bytes.size()));
        return handler.data;
    }
    // The counter is a parameter of the main effect, read at time 0. Tests compare it only for
    // equal or different: a changed number means that a new render was asked for, and the size of
    // the step is left open.
    double RenderCounter() { return h->streamValueAt(*main, kMainParamInvalidate, 0).v[0]; }

    // The main element of the node kind's port at the area, drawn once in a context of that size.
    template <class UI>
    UI* Drawn(host::EffectInstance& e, int index, int width, int height, PF_EffectArea area = PF_EA_CONTROL) {
        // The cast gives null when the port's root is of another class, so a caller's check for
        // null also proves that the parameter got the expected kind of element.
        ui = &Open(e, index, area, width, height);
        EXPECT_EQ(ui->draw(), PF_Err_NONE);
        Quorvale_ControlParamUIPort* port = Port(*ui, index, area);
        return port != nullptr ? dynamic_cast<UI*>(port->Root()) : nullptr;
    }
    // A port of the test's own on the title area of `index`, drawn once.
    template <class UI, class Make>
    UI* DrawnOwn(host::EffectInstance& e, int index, int width, int height, Make make) {
        // Neither Open nor draw takes the port as an argument; they can reach it only through this
        // global, so it is filled in first. Drawing a second element in one test needs the first
        // port deleted and the global reset, after the contexts are cleared.
        gExtraPort.port = new ElementPort(make);
        gExtraPort.index = index;
        gExtraPort.area = PF_EA_PARAM_TITLE;
        ui = &Open(e, index, PF_EA_PARAM_TITLE, width, height);
        EXPECT_EQ(ui->draw(), PF_Err_NONE);
        return dynamic_cast<UI*>(gExtraPort.port->Root());
    }

    std::size_t WindowCalls() const {
        // rfind with start 0 can match only at the beginning of the string. The window's own
        // script, which mentions names of the window further inside, is thus not counted as a
        // call.
        return std::size_t(std::count_if(h->scripts.begin(), h->scripts.end(),
                                         [](const std::string& s) { return s.rfind(kWindowCall, 0) == 0; }));
    }
    std::string LastWindowCall() const {
        // The search runs from the newest script backwards. Without a window call the result is
        // empty, so check the length before cutting pieces off it.
        auto it = std::find_if(h->scripts.rbegin(), h->scripts.rend(),
                               [](const std::string& s) { return s.rfind(kWindowCall, 0) == 0; });
        return it != h->scripts.rend() ? *it : std::string();
    }
    std::string AnswerOf(const OverrideDataValue& value) {
        // Produces the text the window would answer with, from the same conversion the override
        // data uses for JSON. The unique_ptr frees the item once its text has been taken.
        std::unique_ptr<GRFX_JsonItem> json(OverrideDataToJson(value));
        std::string text;
        json->Stringify(&text);
        return text;
    }

    host::UiContext* ui = nullptr;
    fs::path folder;
};

// ---- Override targets ----

TEST_F(ControlsPanels, OverrideTargetsShowTheActiveGroupsFirstThreePlaces) {
    struct Case {
        const char* what;
        OverrideDataValue value;
        std::vector<std::string> lines;
    };
    // The list looks at the first three places of the group that fits the source type, leaves out
    // switched-off targets, and adds "..." once there are three places or more. A dropped target
    // is not replaced: of five places with the third off it shows "a", "b" and "...", and "d" does
    // not move up. A group under another key counts as no group.
    const std::vector<Case> cases = {
        {"no group of the source type", OverrideValue({{"a"}, {"b"}}, {0, 1}, "otherGroup"), {"No targets"}},
        {"a group without places", OverrideValue({{"a"}, {"b"}}, {}), {"No targets"}},
        {"two targets", OverrideValue({{"a"}, {"b"}}, {0, 1}), {"a", "b"}},
        {"three targets", OverrideValue({{"a"}, {"b"}, {"c"}}, {0, 1, 2}), {"a", "b", "c", "..."}},
        {"four targets", OverrideValue({{"a"}, {"b"}, {"c"}, {"d"}}, {0, 1, 2, 3}), {"a", "b", "c", "..."}},
        {"the first switched off", OverrideValue({{"a", false}, {"b"}, {"c"}}, {0, 1, 2}), {"b", "c", "..."}},
        {"five, the third off",
         OverrideValue({{"a"}, {"b"}, {"c", false}, {"d"}, {"e"}}, {0, 1, 2, 3, 4}),
         {"a", "b", "..."}},
    };
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOverride(*source, c.value);
        auto* list =
            Drawn<Quorvale_controlOverrideTargetSelectionParamUI>(*source, kOverrideDataParam, 500, 45);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Texts(*list), c.lines);
        // Clearing makes the next round open a new context, so its lines come from the block just
        // stored and not from an element of the round before.
        contexts.clear();
    }
}

// Cancelling keeps parameter 8 byte for byte and asks for no render; accepting stores the answer
// under a new UID (also when nothing changed), renders again and is one undo step.
TEST_F(ControlsPanels, TargetWindowStoresOnlyAnAcceptedAnswer) {
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    const OverrideDataValue value = OverrideValue({{"a"}, {"b"}, {"c"}}, {0, 1, 2});
    StoreOverride(*source, value);
    ASSERT_NE(Drawn<Quorvale_controlOverrideTargetSelectionParamUI>(*source, kOverrideDataParam, 500, 45),
              nullptr);
    // Both reference values are taken after the draw, so a later difference can only come from a
    // click.
    const std::vector<uint8_t> before = Stored(*source, kOverrideDataParam);
    const std::uint64_t uidBefore = StoredUID(*source, kOverrideDataParam);

    // The answer "null" and an empty answer both count as cancelling.
    for (const char* cancelled : {"null", ""}) {
        SCOPED_TRACE(cancelled);
        const double counter = RenderCounter();
        const std::size_t calls = WindowCalls();
        h->script_answers = {cancelled};
        ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
        // One more window call proves that the click reached the list. Otherwise the unchanged
        // bytes below would also pass for a click that nobody handled.
        EXPECT_EQ(WindowCalls(), calls + 1);
        EXPECT_EQ(Stored(*source, kOverrideDataParam), before);
        EXPECT_EQ(RenderCounter(), counter);
    }

    // The window runs with the build's own script, then the call on the targets.
    const std::size_t scriptsBefore = h->scripts.size();
    const double counter = RenderCounter();
    // The answer is the data already stored, so the content stays equal and the new UID is what
    // tells an accepted answer from a cancelled one.
    h->script_answers = {AnswerOf(StoredOverride(*source))};
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    // Keeps only the scripts this click ran. The size must be checked before run[0] and run[1] are
    // read.
    const std::vector<std::string> run(h->scripts.begin() + std::ptrdiff_t(scriptsBefore), h->scripts.end());
    ASSERT_EQ(run.size(), 2u);
    EXPECT_NE(run[0].find("GroupAssociationWindow"), std::string::npos);
    EXPECT_EQ(run[1].rfind(kWindowCall, 0), 0u);
    // 13 is the length of the tail `, "targets");`, whose last argument tells the window which
    // part to edit. The data panel's tail ends in "params" and is one shorter.
    EXPECT_EQ(run[1].substr(run[1].size() - 13), ", \"targets\");");
    const std::uint64_t uidAfter = StoredUID(*source, kOverrideDataParam);
    // A changed UID alone would also be reported if the block had become unreadable, since
    // StoredUID then gives 0; the next check rules that out.
    EXPECT_NE(uidAfter, uidBefore);
    EXPECT_NE(uidAfter, 0u);
    // The comparison covers targets and groups but not the UID, which lives in the block's header.
    // It can hold although the UID has just changed.
    EXPECT_TRUE(StoredOverride(*source) == value);
    EXPECT_NE(RenderCounter(), counter);

    ASSERT_TRUE(h->undo());
    // The earlier UID comes back too. Undo restores the old block itself instead of storing equal
    // data under another new UID.
    EXPECT_EQ(StoredUID(*source, kOverrideDataParam), uidBefore);
    EXPECT_EQ(Stored(*source, kOverrideDataParam), before);
}

// The answers cover a wrong outer type, a wrong type for "targets", a bare boolean, and text that
// breaks off at two depths. A refused answer must leave the parameter whole, with no half-read
// targets stored.
TEST_F(ControlsPanels, TargetWindowRefusesAnAnswerThatIsNoOverrideData) {
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    StoreOverride(*source, OverrideValue({{"a"}, {"b"}}, {0, 1}));
    ASSERT_NE(Drawn<Quorvale_controlOverrideTargetSelectionParamUI>(*source, kOverrideDataParam, 500, 45),
              nullptr);
    const std::vector<uint8_t> before = Stored(*source, kOverrideDataParam);
    for (const char* answer :
         {"[1, 2]", "{\"targets\": 5}", "{\"groups\": [", "true", "{\"targets\": [{\"on\": "}) {
        SCOPED_TRACE(answer);
        const double counter = RenderCounter();
        h->script_answers = {answer};
        // Capturing starts just before the click, so the report holds what this click wrote. The
        // message matters because a cancelled window also leaves the bytes and the counter alone;
        // the text is what shows a refusal.
        testing::internal::CaptureStderr();
        ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("no override data"), std::string::npos) << report;
        EXPECT_EQ(Stored(*source, kOverrideDataParam), before);
        EXPECT_EQ(RenderCounter(), counter);
    }
}

// A label that would end a hand-built literal reaches the window inside it, whole.
TEST_F(ControlsPanels, TargetWindowKeepsAHostileLabelInsideTheLiteral) {
    // The label combines a quote and brace that would close a literal, a full call ending, a
    // backslash, a line break, and U+2028 as UTF-8, which older script engines treat as a line end
    // inside a string.
    const std::string hostile = "x\"}, \"t\"); alert('y'); (\\ \n\xE2\x80\xA8";
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    StoreOverride(*source, OverrideValue({{hostile}, {"b"}}, {0, 1}));
    auto* list = Drawn<Quorvale_controlOverrideTargetSelectionParamUI>(*source, kOverrideDataParam, 500, 45);
    ASSERT_NE(list, nullptr);
    // The list shows the label raw. Escaping belongs to the script text alone, and an escaped
    // label here would mean it was applied too early.
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{hostile, "b"}));
    h->script_answers = {"null"};
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    const std::string call = LastWindowCall();
    const std::string tail = ", \"targets\");";
    // Guards the two substr calls below: with a shorter call the subtraction of unsigned sizes
    // would wrap round.
    ASSERT_GT(call.size(), std::string(kWindowCall).size() + tail.size());
    ASSERT_EQ(call.substr(call.size() - tail.size()), tail);
    // What remains between the fixed beginning and the fixed tail is the literal. If the label had
    // ended it early, this piece would not parse as one object.
    const std::string literal = call.substr(std::string(kWindowCall).size(),
                                            call.size() - std::string(kWindowCall).size() - tail.size());
    // The script language's reading of the literal gives the label back.
    host::Json parsed;
    ASSERT_NO_THROW(parsed = host::parseScriptObject(literal)) << literal;
    EXPECT_TRUE(HoldsString(parsed, hostile)) << literal;
    // An answer is used up when the host recognises a window call. A left-over "null" would mean
    // that the label had broken the call's form.
    EXPECT_TRUE(h->script_answers.empty()) << "the call was not taken as one call";
}

// ---- Override data panel ----

TEST_F(ControlsPanels, OverrideDataPanelEditsTheParameterList) {
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    StoreOverride(*source, OverrideValue({{"a"}, {"b"}}, {0, 1}));
    // The panel is placed on the title area through the test's own port. The lambda needs no
    // capture because kOverrideDataParam is a constant at namespace scope.
    auto* panel = DrawnOwn<Quorvale_controlOverrideDataParamMainUI>(
        *source, kOverrideDataParam, 500, 20, [](GR_UIGlobalData* g) {
            return new Quorvale_controlOverrideDataParamMainUI(g, kOverrideDataParam, "Params");
        });
    ASSERT_NE(panel, nullptr);
    const std::uint64_t uidBefore = StoredUID(*source, kOverrideDataParam);

    h->script_answers = {"null"};
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    EXPECT_EQ(StoredUID(*source, kOverrideDataParam), uidBefore);
    const std::string call = LastWindowCall();
    // 12 is the length of `, "params");`. This is what separates the panel's call from the target
    // list's, which opens the same window with "targets".
    EXPECT_EQ(call.substr(call.size() - 12), ", \"params\");");

    // Only the second target's switch differs from the stored data, so reading 0 back below shows
    // that the answer's content was taken over and not just a new UID written.
    OverrideDataValue edited = OverrideValue({{"a"}, {"b", false}}, {0, 1});
    h->script_answers = {AnswerOf(edited)};
    const double counter = RenderCounter();
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    EXPECT_NE(StoredUID(*source, kOverrideDataParam), uidBefore);
    const OverrideDataValue stored = StoredOverride(*source);
    ASSERT_EQ(stored.targets.size(), 2u);
    EXPECT_EQ(stored.targets[1].switchedOn, 0);
    EXPECT_NE(RenderCounter(), counter);
}

// ---- Layer list ----

TEST_F(ControlsPanels, LayerListShowsTheLayersThatStillExist) {
    host::Layer* a = h->addSolid(*comp, "A", {1, 1, 0, 0}, 8, 8);
    host::Layer* b = h->addSolid(*comp, "B", {1, 0, 1, 0}, 8, 8);
    host::Layer* c = h->addSolid(*comp, "C", {1, 0, 0, 1}, 8, 8);
    host::Layer* d = h->addSolid(*comp, "D", {1, 1, 1, 0}, 8, 8);
    host::Layer* unnamed = h->addSolid(*comp, "Source Solid", {1, 0, 1, 1}, 8, 8);
    // With the layer's own name gone, the list has to fall back on the name of its source, which
    // is still "Source Solid".
    unnamed->name.clear();
    const std::int32_t gone = 9999;
    struct Case {
        const char* what;
        std::vector<std::int32_t> ids;
        std::vector<std::string> lines;
    };
    // IDs of missing layers are dropped without leaving a gap, and the order is that of the IDs,
    // not of the composition. Three layers give all three names and "...", but four give two names
    // and "...". The target list differs here: it keeps three names for four places.
    const std::vector<Case> cases = {
        {"none", {}, {"No layers"}},
        {"only IDs of no layer", {gone, gone + 1}, {"No layers"}},
        {"one", {a->id}, {"A"}},
        {"two, a stale ID between", {a->id, gone, b->id}, {"A", "B"}},
        {"three", {c->id, a->id, b->id}, {"C", "A", "B", "..."}},
        {"four", {a->id, b->id, c->id, d->id}, {"A", "B", "..."}},
        {"a layer without a name", {unnamed->id}, {"Source Solid"}},
    };
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<unsigned char> payload = LayerIDArrayPayload(k.ids);
        // The block is built by hand: the buffer gets the full size for this payload, header
        // included, and the write then fills in the header with a fresh UID and copies the payload
        // behind it.
        std::vector<unsigned char> block(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(block.data(), 0, GR_GenerateUID64(), payload.data(), payload.size());
        StoreBlock(*source, kLayerSetParam, block);
        auto* list = Drawn<Quorvale_controlLayerIDArrayParamUI>(*source, kLayerSetParam, 500, 45);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Texts(*list), k.lines);
        contexts.clear();
    }

    // A click changes nothing and calls nothing outside.
    ASSERT_NE(Drawn<Quorvale_controlLayerIDArrayParamUI>(*source, kLayerSetParam, 500, 45), nullptr);
    const std::vector<uint8_t> before = Stored(*source, kLayerSetParam);
    // The counts are taken after the draw, so calls made while drawing are not blamed on the
    // click.
    const std::size_t calls = h->calls.size(), scripts = h->scripts.size();
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    EXPECT_EQ(Stored(*source, kLayerSetParam), before);
    EXPECT_EQ(h->scripts.size(), scripts);
    // The host may record calls of its own during a click, so the count is not compared. Only
    // names starting with "QRV_", the companion's functions, fail the test.
    for (std::size_t i = calls; i < h->calls.size(); ++i)
        EXPECT_NE(h->calls[i].name.rfind("QRV_", 0), 0u) << h->calls[i].name;
}

// ---- Material association ----

TEST_F(ControlsPanels, MaterialListShowsTheCurrentAssociation) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> meshes; // name, switched on
        std::vector<std::string> lines;
    };
    // Up to three meshes are listed in full without "..."; with four, two remain and "..." takes
    // the third line. A switched-off mesh keeps its line, unlike a switched-off override target.
    const std::vector<Case> cases = {
        {"none", {}, {"No Model Meshes Available"}},
        {"three",
         {{"m0", true}, {"m1", false}, {"m2", true}},
         {"Mesh: m0  Material: mat0", "Mesh: m1  Material: mat1", "Mesh: m2  Material: mat2"}},
        {"four",
         {{"m0", true}, {"m1", true}, {"m2", true}, {"m3", true}},
         {"Mesh: m0  Material: mat0", "Mesh: m1  Material: mat1", "..."}},
    };
    host::EffectInstance* model = AddNode("ModelNode", kModelMatch);
    ASSERT_NE(model, nullptr);
    // The OBJ file's set.
    host::Value objFile;
    // Parameter 7 selects which association set the list reads: 1 is the file's, 2 in the next
    // test the primitive's. The cases fill only the file set, so the value has to be in place
    // before the first draw.
    objFile.v[0] = 1;
    ASSERT_EQ(h->setParam(*model, 7, objFile), PF_Err_NONE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaterialAssociationDataHandler association;
        MaterialAssociationDataSet& set = association.sets[kMaterialAssociationFileSet];
        for (std::size_t i = 0; i < c.meshes.size(); ++i) {
            MeshAssociationData mesh;
            mesh.meshName = c.meshes[i].first;
            mesh.switchedOn = c.meshes[i].second ? 1 : 0;
            mesh.materialNodeName = "mat" + std::to_string(i);
            set.meshes.push_back(mesh);
        }
        StoreBlock(*model, kAssociationParam, association.StoredBlock(GR_GenerateUID64()));
        auto* list = Drawn<Quorvale_controlMaterialAssociationParamUI>(*model, kAssociationParam, 500, 45);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Texts(*list), c.lines);
        // Both limits are needed. The empty case has one line but no mesh to compare it with, and
        // four meshes give only three lines. There the "..." line is compared with "m2", which is
        // on, so it is expected in the bright colour.
        for (std::size_t i = 0; i < list->shownLines.size() && i < c.meshes.size(); ++i) {
            const GR_RGBA colour = list->shownLines[i].colour;
            // Red alone tells the states apart: 1.0 for a mesh that is on, 0.4 for a dimmed one
            // that is off.
            EXPECT_EQ(colour.red, c.meshes[i].second ? 1.0f : 0.4f) << i;
        }
        contexts.clear();
    }
}

// A primitive model whose one mesh no entry gives a material: the render takes the linked material
// whose "Material Number" is the mesh's, and the list names it.
TEST_F(ControlsPanels, MaterialListNamesTheLinkedMaterialThatServesTheMesh) {
    // The link in the model's record addresses the material by UID, so the same two values are
    // used for AddNode and for the record below.
    constexpr std::uint64_t kModelUID = 11, kMaterialUID = 22;
    host::EffectInstance* model = AddNode("ModelNode", kModelMatch, kModelUID);
    host::EffectInstance* material = AddNode("MaterialNode", kMaterialMatch, kMaterialUID);
    host::EffectInstance* unlinked = AddNode("MaterialNode", kMaterialMatch, 33);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(unlinked, nullptr);
    material->name = "Orange";
    unlinked->name = "Elsewhere";
    host::Value primitive;
    primitive.v[0] = 2;
    ASSERT_EQ(h->setParam(*model, 7, primitive), PF_Err_NONE);
    // The model's record, linked to the material's output.
    {
        std::unique_ptr<GRFX_SerializingClass> object(GRFX_CreateClass(&data, "ModelNode"));
        auto* node = dynamic_cast<BasicNodeData*>(object.get());
        ASSERT_NE(node, nullptr);
        // The link goes on the first connector. A new record without one gets an input connector
        // first, or front() would be read from an empty container.
        if (node->connectors.empty())
            node->AddConnector(new ConnectorData(KM_ConnectorInput));
        node->uid = kModelUID;
        node->connectors.front()->links.push_back(new LinkData(kMaterialUID, 0, nullptr));
        // The buffer has the announced size, but the length handed on is measured from the end
        // pointer that Serialize returns, so only bytes really written are stored.
        std::vector<char> bytes(node->SerializeGetSize());
        const char* end = node->Serialize(bytes.data());
        GR_AE_EffectObj ref(h->basicSuite());
        ASSERT_EQ(ref.GetFromLayer(data.host.layer, IndexOf(model)), A_Err(0));
        // The record is written straight into the model's effect data under a new UID. This must
        // happen before the first draw below, which has to find the link.
        SetControlsEffectData(ref.Effect(), &data, bytes.data(), std::int32_t(end - bytes.data()),
                              GR_GenerateUID64(), false);
    }
    struct Case {
        double linkedNumber, unlinkedNumber;
        const char* line;
    };
    // The unlinked material keeps number 1, that of the mesh, in both cases. A list that went by
    // the number alone would name "Elsewhere"; with the linked one at 2 the right answer is
    // "None".
    const Case cases[] = {
        {1, 1, "Mesh: Default  Material: Orange"}, // the unlinked one serves nothing
        {2, 1, "Mesh: Default  Material: None"},   // the linked one serves a second mesh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host::Value number;
        number.v[0] = c.linkedNumber;
        ASSERT_EQ(h->setParam(*material, kMaterialNumberParam, number), PF_Err_NONE);
        number.v[0] = c.unlinkedNumber;
        ASSERT_EQ(h->setParam(*unlinked, kMaterialNumberParam, number), PF_Err_NONE);
        auto* list = Drawn<Quorvale_controlMaterialAssociationParamUI>(*model, kAssociationParam, 500, 45);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Texts(*list), std::vector<std::string>{c.line});
        contexts.clear();
    }
}

TEST_F(ControlsPanels, MaterialListClickHandsTheUIDToTheCompanion) {
    const std::uint64_t uid = 4242;
    host::EffectInstance* model = AddNode("ModelNode", kModelMatch, uid);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(Drawn<Quorvale_controlMaterialAssociationParamUI>(*model, kAssociationParam, 500, 45), nullptr);
    // Marks where this click's calls begin, since adding the node and drawing may have recorded
    // some already.
    const std::size_t from = h->calls.size();
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    std::vector<std::string> order;
    for (std::size_t i = from; i < h->calls.size(); ++i)
        if (h->calls[i].name == "QRV_36" || h->calls[i].name == "QRV_26")
            order.push_back(h->calls[i].name);
    // The order is part of the check: "QRV_36" has to come before "QRV_26", and neither may come
    // twice.
    EXPECT_EQ(order, (std::vector<std::string>{"QRV_36", "QRV_26"}));
    const std::vector<std::string> args = Calls("QRV_26", from);
    ASSERT_EQ(args.size(), 1u);
    // Arguments are recorded as one comma-separated text. Cutting at the first comma leaves the
    // UID, here "4242".
    EXPECT_EQ(args[0].substr(0, args[0].find(',')), std::to_string(uid));
}

// ---- OBJ file field ----

// The OBJ dialog's answer as its script builds it.
std::string ObjAnswer(const std::string& path, bool importMaterials) {
    // The path is escaped before it goes between the quotes, so a backslash or quote in it cannot
    // end the JSON text early.
    std::string escaped;
    GRFX_JsonItem::EscapeString(path, &escaped);
    return "{\"text\":\"" + escaped + "\",\"importMaterials\":" + (importMaterials ? "true" : "false") + "}";
}

std::string StoredPath(const std::vector<uint8_t>& bytes) {
    // The reader also hands back two numbers, which the tests do not look at. A block that is not
    // a path block fails the calling test without stopping it.
    FilePathInfo path;
    std::int32_t first = 0, second = 0;
    EXPECT_TRUE(ReadFilePathStoredBlock(bytes.data(), bytes.size(), &path, &first, &second));
    return path.path;
}

TEST_F(ControlsPanels, ObjFieldHandsTheChosenPathToTheCompanion) {
    host::EffectInstance* model = AddNode("ModelNode", kModelMatch);
    ASSERT_NE(model, nullptr);
    auto* field = Drawn<Quorvale_ControlFilePathParamWithOptionsMainUI>(*model, kModelFileParam, 500, 20);
    ASSERT_NE(field, nullptr);
    // The path has 8 + 300 + 4 = 312 characters, so a short fixed buffer anywhere between dialog,
    // field, companion and parameter would show up as a cut path.
    const std::string longPath = "/models/" + std::string(300, 'n') + ".obj";
    struct Case {
        std::string path;
        bool importMaterials;
    };
    for (const Case& c :
         {Case{"/models/a b.obj", false}, Case{"/models/it's.obj", true}, Case{longPath, false}}) {
        SCOPED_TRACE(c.path);
        const std::uint64_t uidBefore = StoredUID(*model, kModelFileParam);
        const std::size_t choices = h->companion().obj_choices.size();
        h->script_answers = {ObjAnswer(c.path, c.importMaterials)};
        ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);

        // Shown at once, whole.
        EXPECT_EQ(field->text, c.path);
        // The size is checked before back() is read, and exactly one new choice rules out a click
        // that reports twice.
        ASSERT_EQ(h->companion().obj_choices.size(), choices + 1);
        const host::Companion::ObjChoice& choice = h->companion().obj_choices.back();
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.import_materials, c.importMaterials);
        EXPECT_EQ(choice.instance, model->uid);
        // The companion stored it in the parameter under a new UID.
        EXPECT_EQ(StoredPath(Stored(*model, kModelFileParam)), c.path);
        EXPECT_NE(StoredUID(*model, kModelFileParam), uidBefore);
        // The text was first set by the click itself. Drawing again proves that the stored
        // parameter gives the same text, so the field does not fall back to an older path.
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(field->text, c.path);
    }
    const std::vector<std::string> recorded = Calls("QRV_25");
    ASSERT_EQ(recorded.size(), 3u);
    // The last comma separates an argument the test does not check. What stays is the path and the
    // import flag, as in "/models/a b.obj,0".
    EXPECT_EQ(recorded[0].substr(0, recorded[0].rfind(',')), "/models/a b.obj,0");
    EXPECT_EQ(recorded[1].substr(0, recorded[1].rfind(',')), "/models/it's.obj,1");

    // One undo brings the earlier path back.
    ASSERT_TRUE(h->undo());
    // Each choice is an undo step of its own: taking back the long path leaves the second one, not
    // the first or an empty field.
    EXPECT_EQ(StoredPath(Stored(*model, kModelFileParam)), "/models/it's.obj");
}

TEST_F(ControlsPanels, ObjFieldKeepsItsTextWhenNothingIsChosen) {
    host::EffectInstance* model = AddNode("ModelNode", kModelMatch);
    ASSERT_NE(model, nullptr);
    auto* field = Drawn<Quorvale_ControlFilePathParamWithOptionsMainUI>(*model, kModelFileParam, 500, 20);
    ASSERT_NE(field, nullptr);
    // The reference is taken once for all answers. Besides the two forms of cancelling, an empty
    // "text" and the word "null" as text must also count as nothing chosen.
    const std::vector<uint8_t> before = Stored(*model, kModelFileParam);
    // An empty field takes the placeholder.
    for (const std::string& answer :
         {std::string("null"), std::string(), ObjAnswer("", true), std::string("{\"text\": \"null\"}")}) {
        SCOPED_TRACE(answer);
        h->script_answers = {answer};
        ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
        EXPECT_TRUE(field->text.empty() || field->text == "All...") << field->text;
        EXPECT_EQ(Stored(*model, kModelFileParam), before);
    }
    h->script_answers = {"null"};
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    // The loop also lets an empty text pass; this click settles that the field ends up with the
    // placeholder.
    EXPECT_EQ(field->text, "All...");
    EXPECT_TRUE(Calls("QRV_25").empty());

    // A chosen path stays through a later cancel.
    h->script_answers = {ObjAnswer("/m/x.obj", false)};
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    h->script_answers = {"null"};
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    EXPECT_EQ(field->text, "/m/x.obj");
    // The count is still 1 from the real choice, so the later cancel did not hand the kept path to
    // the companion again.
    EXPECT_EQ(Calls("QRV_25").size(), 1u);
}

// ---- Parameter preset button ----

class PresetButton : public ControlsPanels {
protected:
    // A preset file holding `values` as its "values" member; the browser will answer it.
    void ChoosePreset(const std::string& values) {
        // `values` is pasted in as raw JSON, so a test can pass any shape. The temporary stream
        // closes at the end of the statement, which puts the whole file on disk before the click
        // reads it.
        const fs::path file = folder / "preset.jsx";
        std::ofstream(file) << "{\"values\": " << values << "}";
        h->script_answers = {host::presetWindowAnswer(false, file.string(), false)};
    }
    LineGraphValue StoredCurve(host::EffectInstance& e, int index, const PF_Handle arb) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(h->arbFlatten(*e.plugin, index, arb, &bytes), PF_Err_NONE);
        LineGraphValue curve;
        EXPECT_TRUE(ReadLineGraphBlock(bytes.data(), bytes.size(), &curve));
        return curve;
    }
    // One index serves both as the place of the port and as the parameter the button sets. The
    // flag picks the colour or the line graph variant.
    ParamPresetButton* Button(host::EffectInstance& e, bool colour, int index = kOverLifeParam) {
        return DrawnOwn<ParamPresetButton>(e, index, 300, 20, [colour, index](GR_UIGlobalData* g) {
            return colour ? ParamPresetButton::ForColorGraph(g, index)
                          : ParamPresetButton::ForLineGraph(g, index);
        });
    }
    std::string OverLifeFolder() const {
        return ParamPresetButton::PresetsFolderPath(h->options().presets_root.c_str(), "Over Life");
    }
};

TEST_F(PresetButton, OpensTheBrowserOnTheOverLifeFolderOfItsKind) {
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    // Fixes the path rule on plain values: the root "/p/", then "All presets", then the folder.
    // The later check builds its expectation with the same function and could not notice a change
    // in it.
    EXPECT_EQ(ParamPresetButton::PresetsFolderPath("/p/", "Over Life"), "/p/All presets/Over Life");
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        ASSERT_NE(Button(*source, colour), nullptr);
        const std::size_t from = h->calls.size();
        h->script_answers = {"null"};
        ASSERT_EQ(ui->click(10, 10), PF_Err_NONE);
        // The two variants must differ in the kind text passed to the browser, "over life rgba" or
        // "over life 1D", while the folder stays the same.
        const std::string expected =
            PresetsWindow::ScriptText(h->options().resource_folder.c_str(), OverLifeFolder().c_str(),
                                      colour ? "over life rgba" : "over life 1D", false, false);
        EXPECT_NE(std::find(h->scripts.begin(), h->scripts.end(), expected), h->scripts.end()) << expected;
        std::vector<std::string> order;
        for (std::size_t i = from; i < h->calls.size(); ++i)
            if (h->calls[i].name == "QRV_7" || h->calls[i].name == "QRV_36")
                order.push_back(h->calls[i].name);
        // Both calls are expected once, "QRV_7" first, even though the browser is cancelled here.
        EXPECT_EQ(order, (std::vector<std::string>{"QRV_7", "QRV_36"}));
        contexts.clear();
        // The context goes first, then the port it was drawn with, and then the global is reset. A
        // stale pointer left in gExtraPort would be met by the next Open.
        delete gExtraPort.port;
        gExtraPort = controls_ui_test::ExtraPort{};
    }
}

// One value sets the parameter (a curve here); two or more set keyframes (on a parameter that can
// vary: the graphs cannot), as one undo step. Either renders the main effect again.
TEST_F(PresetButton, OneValueSetsTheParameterAndMoreSetKeyframes) {
    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(Button(*source, false, kOverLifeParam), nullptr);
    // A reference to the host's own stream, so the checks after the click see the new value and
    // keys without fetching it again.
    const host::Stream& curveStream = source->streams[kOverLifeParam];
    ChoosePreset(R"([{"time": 0, "value": {"type": 0, "points": [[0, 0.25], [1, 0.75]]}}])");
    double counter = RenderCounter();
    ASSERT_EQ(ui->click(10, 10), PF_Err_NONE);
    // A preset with a single value must leave the parameter without keyframes, although its entry
    // carries a time.
    EXPECT_TRUE(curveStream.keys.empty());
    LineGraphValue curve = StoredCurve(*source, kOverLifeParam, curveStream.value.arb);
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_FLOAT_EQ(curve.points[0].y, 0.25f);
    EXPECT_FLOAT_EQ(curve.points[1].y, 0.75f);
    EXPECT_NE(RenderCounter(), counter);
    contexts.clear();
    delete gExtraPort.port;
    gExtraPort = controls_ui_test::ExtraPort{};

    // The second half needs a parameter that can hold keyframes, so the same kind of button is put
    // on a number instead of a curve.
    constexpr int kSizeParam = 17;
    ASSERT_NE(Button(*source, false, kSizeParam), nullptr);
    const host::Stream& size = source->streams[kSizeParam];
    ChoosePreset(R"([{"time": 0, "value": 50}, {"time": 0.5, "value": 80}])");
    // Read again because the first preset has already changed the counter; the old number would
    // make the check below pass without a new render.
    counter = RenderCounter();
    ASSERT_EQ(ui->click(10, 10), PF_Err_NONE);
    ASSERT_EQ(size.keys.size(), 2u);
    EXPECT_DOUBLE_EQ(size.keys[0].value.v[0], 50);
    EXPECT_DOUBLE_EQ(size.keys[1].value.v[0], 80);
    EXPECT_NE(RenderCounter(), counter);
    ASSERT_TRUE(h->undo());
    EXPECT_TRUE(size.keys.empty());
    // The one undo has removed both keyframes, and the constant value is the 100 from before, not
    // 50 or 80 left over from a key.
    EXPECT_DOUBLE_EQ(size.value.v[0], 100);
}

TEST_F(PresetButton, AppliesNothingWithoutANodeOrAReadablePreset) {
    // A controls effect that no node has been given.
    host::EffectInstance* bare = Apply(kOverrideMatch);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(Button(*bare, false), nullptr);
    const std::uint64_t uidBefore = StoredUID(*bare, kOverLifeParam);
    // The preset itself is readable, so the missing node is the only thing that can keep it from
    // being applied.
    ChoosePreset(R"([{"time": 0, "value": {"type": 0, "points": [[0, 0.5], [1, 0.5]]}}])");
    testing::internal::CaptureStderr();
    ASSERT_EQ(ui->click(10, 10), PF_Err_NONE);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("carries no node"), std::string::npos) << report;
    EXPECT_EQ(StoredUID(*bare, kOverLifeParam), uidBefore);
    contexts.clear();
    delete gExtraPort.port;
    gExtraPort = controls_ui_test::ExtraPort{};

    host::EffectInstance* source = AddNode("OverrideNode", kOverrideMatch);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(Button(*source, false), nullptr);
    // This node's UID is the reference for all three damaged files, so a single one that got
    // through would show up in its own round and the later ones.
    const std::uint64_t sourceUID = StoredUID(*source, kOverLifeParam);
    // The files hold text that breaks off, a list where an object is expected, and an object
    // without "values". Opening the stream truncates, so each round replaces the file of the one
    // before.
    for (const char* text : {"{\"values\": [", "[1, 2]", "{\"other\": 1}"}) {
        SCOPED_TRACE(text);
        const fs::path file = folder / "damaged.jsx";
        std::ofstream(file) << text;
        h->script_answers = {host::presetWindowAnswer(false, file.string(), false)};
        testing::internal::CaptureStderr();
        ASSERT_EQ(ui->click(10, 10), PF_Err_NONE);
        report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("nothing is applied"), std::string::npos) << report;
        EXPECT_EQ(StoredUID(*source, kOverLifeParam), sourceUID);
    }
}

} // namespace
