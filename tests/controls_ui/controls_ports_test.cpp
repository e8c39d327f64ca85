// The controls effect's custom-UI contexts through the host: when the node kind's ports are made and
// destroyed, which windows get none, the companion's image call per port, the missing companion, and
// the deferred call of a pending element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "controls/ui/ControlsParamUIs.h"
#include "controls/ui/ControlsSwitches.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"
#include "nodes/NodeKinds.h"
#include "tests/controls_ui/controls_ui_fixture.h"

namespace {

using controls_ui_test::ControlsUiFixture;

// Picks the effect to apply and nothing more: which ports appear follows from the class name
// stored on it, so one test stores PortPairNode on this same effect and gets that kind's ports.
constexpr const char* kTransformMatch = "KM_Qorvle_cntrls_transform_1";

// A node kind of the tests whose handler fills both slots of index 7: a state line over a graph.
class PortPairHandler : public ExternalControlsParamHandler {
public:
    void ParamUIPorts(int index, int call, PortPointerPair* pair) override {
        // The base call comes first and serves the indices that the kinds have in common, so this
        // kind ends up with 4 and 5 as well as its own 7.
        ExternalControlsParamHandler::ParamUIPorts(index, call, pair);
        if (index != 7)
            return;
        ControlsPortRequest title;
        title.kind = ControlsPortKind::state;
        // The call value is passed straight on, so these two lines serve both the create and the
        // destroy call and need no branch of their own.
        ParamUIHandlerPort(call, kParamUIAreaTitle, pair, title);
        ParamUIHandlerLineGraph(call, kParamUIAreaControl, pair, 7, false);
    }
};
class PortPairNode : public NodeWithExternalControls {
public:
    explicit PortPairNode(GR_UIGlobalData* globalData = nullptr) : NodeWithExternalControls(globalData) {}
    ExternalControlsParamHandler* CreateParamHandler() override { return new PortPairHandler(); }
};

// An element that asks for one deferred call per click and clears itself in it.
class DeferringElement : public SimpleBox {
public:
    explicit DeferringElement(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
        // Large enough that the test's click at 10, 5 lands inside it.
        rect = GR_Rect{0, 0, 100, 1000};
    }
    void MouseDown() override {
        MarkHandled();
        // Only puts the element in the port's single pending slot; the counting waits for the
        // deferred NonEventCall.
        ControlsPortData(globalData)->editor.portExtra->pendingElement = this;
    }
    // Empties the slot before counting. The test relies on this: a later event with no new click
    // must find nothing pending and leave the count alone.
    void NonEventCall(void*) override {
        ControlsPortData(globalData)->editor.portExtra->pendingElement = nullptr;
        ++calls;
    }
    int calls = 0;
};

// Gives a pointer the text form in which it can be compared with the strings that Calls returns
// from the host's log.
std::string Address(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

class ControlsPorts : public ControlsUiFixture {
protected:
    static void SetUpTestSuite() {
        RegisterNodeKindClasses();
        // The stored record holds nothing but a class name, so the test's own kind has to be
        // registered under exactly the string that StoreClassName is given later.
        GRFX_RegisterClass("PortPairNode", &GRFX_MakeClass<PortPairNode>);
    }
    // The node record the main effect stores for a new node: its class name alone.
    void StoreClassName(host::EffectInstance& e, const std::string& className) {
        GR_AE_EffectObj effect(h->basicSuite());
        // A failed ASSERT in a helper leaves only the helper: the record is then not stored, and
        // the calling test runs on.
        ASSERT_EQ(effect.GetFromLayer(data.host.layer, IndexOf(&e)), A_Err(0));
        // The size counts the terminating null: "TransformNode" has 13 characters and is stored as
        // 14 bytes.
        SetControlsEffectData(effect.Effect(), &data, className.c_str(), std::int32_t(className.size() + 1),
                              GR_GenerateUID64(), false);
    }
};

TEST_F(ControlsPorts, WithoutNodeDataNothingIsMadeUntilTheMainEffectStoresIt) {
    host::EffectInstance* e = Apply(kTransformMatch);
    ASSERT_NE(e, nullptr);
    host::UiContext& ui = Open(*e, 4, PF_EA_PARAM_TITLE);
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    ASSERT_EQ(ui.click(10, 5), PF_Err_NONE);
    EXPECT_EQ(Handler(ui), nullptr);
    EXPECT_TRUE(Calls("QRV_9").empty());

    // The context stays open across this call, so the next draw has to notice the new record
    // without a reopen.
    StoreClassName(*e, "TransformNode");
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    ASSERT_NE(Handler(ui), nullptr) << "made at the next event that asks for a port";
    EXPECT_NE(dynamic_cast<Quorvale_controlStateParamUIPort*>(Port(ui, 4, PF_EA_PARAM_TITLE)), nullptr);
}

TEST_F(ControlsPorts, EveryBuildHasTheStateLineAndTheSwitchesRow) {
    struct Case {
        const char* className;
        const char* match;
    };
    const Case cases[] = {
        {"TransformNode", kTransformMatch},
        {"FieldsNode", "KM_Qorvle_cntrls_space_1"},
        {"EmitterNode", "KM_Qorvle_cntrls_emitter_1"},
        {"ModelDeformNode", "KM_Qorvle_cntrls_modeldeform_1"},
        {"UIGroupNode", "KM_Qorvle_cntrls_uigroups_1"},
        {"ModelNode", "KM_Qorvle_cntrls_model_1"},
        {"OverrideNode", "KM_Qorvle_cntrls_override_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        host::EffectInstance* e = AddNode(c.className, c.match);
        ASSERT_NE(e, nullptr);
        host::UiContext& ui = Open(*e, 4, PF_EA_PARAM_TITLE, 300, 20);
        ASSERT_EQ(ui.draw(), PF_Err_NONE);
        ASSERT_NE(Handler(ui), nullptr);
        auto* state = dynamic_cast<Quorvale_controlStateParamUIPort*>(Port(ui, 4, PF_EA_PARAM_TITLE));
        ASSERT_NE(state, nullptr);
        EXPECT_NE(dynamic_cast<Quorvale_controlSwitchesUIPort*>(Port(ui, 5, PF_EA_PARAM_TITLE)), nullptr);
        EXPECT_EQ(Port(ui, 4, PF_EA_CONTROL), nullptr);
        EXPECT_EQ(Port(ui, 5, PF_EA_CONTROL), nullptr);

        // The state line: two rows from six below the area's top, the area's whole width.
        ASSERT_NE(state->Root(), nullptr);
        // The rectangle reads top, left, bottom, right with the bottom row included: 6 to 7 gives
        // rows 6 and 7, and 300 is the width passed to Open.
        EXPECT_EQ(state->Root()->rect, (GR_Rect{6, 0, 7, 300}));
        // Samples the middle of the 300 wide area, once on the line's first row and once two rows
        // above it, where only background is expected.
        const auto line = ui.canvas().pixel(150, 6);
        const auto above = ui.canvas().pixel(150, 4);
        EXPECT_NE(line, above);
        contexts.clear();
    }
}

TEST_F(ControlsPorts, ClosingDestroysEveryPortAndReopeningBuildsThemAgain) {
    host::EffectInstance* e = AddNode("EmitterNode", "KM_Qorvle_cntrls_emitter_1");
    ASSERT_NE(e, nullptr);
    host::UiContext& ui = Open(*e, 16, PF_EA_CONTROL);
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    ASSERT_NE(Handler(ui), nullptr);
    // The context was opened for index 16 alone, yet ports for the other indices are there too:
    // the first event that needs a port makes the whole kind's set.
    const auto before = Occupied(*Handler(ui));
    EXPECT_EQ(before.size(), 8u) << "4 and 5, and the emitter's six";

    ASSERT_EQ(ui.close(), PF_Err_NONE);
    EXPECT_EQ(ui.context().storage[0], nullptr);
    EXPECT_EQ(ui.context().storage[1], nullptr);

    // No draw follows before the check, so the ports must come from the open event itself.
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    ASSERT_NE(Handler(ui), nullptr) << "the opening event asked for a port";
    EXPECT_EQ(Occupied(*Handler(ui)), before);
    // The node data going (an undo) does not keep the ports past the close.
    GR_AE_EffectObj effect(h->basicSuite());
    ASSERT_EQ(effect.GetFromLayer(data.host.layer, IndexOf(e)), A_Err(0));
    // A null record of size 0 takes the class name away while the context is still open, so the
    // close has to destroy the ports without a node kind to look up.
    SetControlsEffectData(effect.Effect(), &data, nullptr, 0, GR_GenerateUID64(), false);
    ASSERT_EQ(ui.close(), PF_Err_NONE);
    EXPECT_EQ(ui.context().storage[1], nullptr);
}

TEST_F(ControlsPorts, CompositionAndLayerWindowsGetNoPort) {
    host::EffectInstance* e = AddNode("TransformNode", kTransformMatch);
    ASSERT_NE(e, nullptr);
    for (PF_WindowType window : {PF_Window_COMP, PF_Window_LAYER}) {
        SCOPED_TRACE(window);
        // The effect has its node data here, so the window type is the only thing that can keep
        // the storage empty.
        host::UiContext ui(*h, *e, window, 120, 80);
        ASSERT_EQ(ui.open(), PF_Err_NONE);
        ASSERT_EQ(ui.draw(), PF_Err_NONE);
        ASSERT_EQ(ui.click(10, 10), PF_Err_NONE);
        EXPECT_EQ(ui.context().storage[0], nullptr);
        EXPECT_EQ(ui.context().storage[1], nullptr);
        ASSERT_EQ(ui.close(), PF_Err_NONE);
    }
    EXPECT_TRUE(Calls("QRV_9").empty());
}

TEST_F(ControlsPorts, FunctionNineSeesTheControlPortThenTheTitlePortAndTheIconsAreThePluginsOwn) {
    host::EffectInstance* e = Apply(kTransformMatch);
    ASSERT_NE(e, nullptr);
    StoreClassName(*e, "PortPairNode");
    // Marks the current end of the host's log, so that only calls made from the opening onwards
    // are compared.
    const std::size_t start = h->calls.size();
    host::UiContext& ui = Open(*e, 7, PF_EA_CONTROL);
    ASSERT_NE(Handler(ui), nullptr);

    std::vector<std::string> expected;
    // Index 7 occurs twice in the occupied list, once per area, and each visit looks at both
    // slots. The first adds its control port and then its title port; the second finds both
    // already listed. With one port each from 4 and 5 that makes four. An empty slot fails the
    // cast and is skipped.
    for (const auto& [index, area] : Occupied(*Handler(ui))) {
        (void)area;
        const PortPointerPair& pair = Handler(ui)->uiPorts[index];
        for (GRFX_UIPort* p : {pair.controlPort, pair.titlePort})
            if (auto* port = dynamic_cast<Quorvale_ControlParamUIPort*>(p))
                if (std::find(expected.begin(), expected.end(), Address(port->ImageTableSlot())) ==
                    expected.end())
                    expected.push_back(Address(port->ImageTableSlot()));
    }
    ASSERT_EQ(expected.size(), 4u) << "4, 5 and both ports of 7";
    // Comparing whole vectors checks the order too, and that no port is announced twice.
    EXPECT_EQ(Calls("QRV_9", start), expected);

    Quorvale_ControlParamUIPort* graph = Port(ui, 7, PF_EA_CONTROL);
    Quorvale_ControlParamUIPort* line = Port(ui, 7, PF_EA_PARAM_TITLE);
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(line, nullptr);
    for (Quorvale_ControlParamUIPort* port : {graph, line, Port(ui, 5, PF_EA_PARAM_TITLE)}) {
        // Each port's global data points at that port's own table, while the image held in the
        // tables is one and the same object for all three ports.
        EXPECT_EQ(port->GlobalData()->editor.imageTable, port->images);
        EXPECT_NE(port->images[QuorvaleControlsSwitchesLocate::kImage], nullptr) << "loaded at global setup";
        EXPECT_EQ(port->images[QuorvaleControlsSwitchesLocate::kImage],
                  graph->images[QuorvaleControlsSwitchesLocate::kImage]);
    }
}

TEST_F(ControlsPorts, WithoutTheCompanionThePortsAreNotMadeAndTheEventFailsWith516) {
    host::EffectInstance* e = AddNode("TransformNode", kTransformMatch);
    ASSERT_NE(e, nullptr);
    // Taken away only after the node was added, so the failure falls on the window's events and
    // not on the setup.
    h->setSuiteMissing("AEGP Quorvale Suite 1");
    // Built directly because the result of open is itself under test and is expected to be an
    // error.
    host::UiContext ui(*h, *e, PF_Window_EFFECT, 300, 20, 4, PF_EA_PARAM_TITLE);
    EXPECT_EQ(ui.open(), 516);
    EXPECT_EQ(ui.context().storage[1], nullptr);
    EXPECT_EQ(ui.draw(), 516);
    EXPECT_EQ(ui.context().storage[1], nullptr);
    h->setSuiteMissing("AEGP Quorvale Suite 1", false);
    // The earlier failures must leave nothing behind that blocks a retry: the same context, never
    // reopened, gets its ports from this draw.
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    EXPECT_NE(ui.context().storage[1], nullptr) << "made at the next event";
    ASSERT_EQ(ui.close(), PF_Err_NONE);
    // The failures were wanted, so the host's record of them is emptied before the test ends.
    h->errors.clear();
}

TEST_F(ControlsPorts, APendingElementThatClearsItselfRunsOncePerEvent) {
    host::EffectInstance* e = AddNode("TransformNode", kTransformMatch);
    ASSERT_NE(e, nullptr);
    host::UiContext& ui = Open(*e, 4, PF_EA_PARAM_TITLE, 300, 20);
    Quorvale_ControlParamUIPort* port = Port(ui, 4, PF_EA_PARAM_TITLE);
    ASSERT_NE(port, nullptr);
    // Built on the port's own global data, since the element reaches the pending slot through it.
    // The test never deletes the element; it hands it to the port as the root and only reads the
    // count afterwards.
    auto* element = new DeferringElement(port->GetUIGlobalData());
    port->SetRootElement(element);
    ASSERT_EQ(ui.click(10, 5), PF_Err_NONE);
    EXPECT_EQ(element->calls, 1);
    ASSERT_EQ(ui.click(10, 5), PF_Err_NONE);
    EXPECT_EQ(element->calls, 2);
    // A draw sets nothing pending, so the count stays at the 2 reached by the two clicks.
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    EXPECT_EQ(element->calls, 2);
    EXPECT_EQ(port->Extra()->pendingElement, nullptr);
    EXPECT_EQ(port->Extra()->effect, nullptr) << "cleared after the event";
}

// The pairs' create and destroy contract, on a handler alone.
TEST(ControlsPortPairs, UnservedIndicesStayEmptyAndASecondDestroyDestroysNothing) {
    // The maker is shared by the whole process, so the one found here is put back at the end.
    const ControlsPortMaker before = GetControlsPortMaker();
    SetControlsPortMaker(&MakeControlsPort);
    {
        // Lives only inside this block, so its destructor runs while the maker is still set.
        TransformNodeParamHandler handler;
        // 35 lies just past the served 34, and 7 is free in this kind, which is why
        // PortPairHandler can use it.
        for (int index : {0, 6, 7, 35, 999}) {
            SCOPED_TRACE(index);
            PortPointerPair& pair = handler.uiPorts[index];
            handler.ParamUIPorts(index, kParamUIPortsCreate, &pair);
            EXPECT_EQ(pair.titlePort, nullptr);
            EXPECT_EQ(pair.controlPort, nullptr);
            handler.ParamUIPorts(index, kParamUIPortsDestroy, &pair);
            EXPECT_EQ(pair.titlePort, nullptr);
            EXPECT_EQ(pair.controlPort, nullptr);
        }
        for (int index : {4, 34}) {
            SCOPED_TRACE(index);
            PortPointerPair& pair = handler.uiPorts[index];
            handler.ParamUIPorts(index, kParamUIPortsCreate, &pair);
            // Either slot will do, because which area an index serves differs from one index to
            // another.
            EXPECT_TRUE(pair.titlePort != nullptr || pair.controlPort != nullptr);
            handler.ParamUIPorts(index, kParamUIPortsDestroy, &pair);
            // This second destroy meets a pair that is already empty, and the call value 3 after
            // it must not fill the pair again.
            handler.ParamUIPorts(index, kParamUIPortsDestroy, &pair);
            handler.ParamUIPorts(index, 3, &pair);
            EXPECT_EQ(pair.titlePort, nullptr);
            EXPECT_EQ(pair.controlPort, nullptr);
        }
        // Ports left in the pairs go with the handler.
        handler.ParamUIPorts(5, kParamUIPortsCreate, &handler.uiPorts[5]);
    }
    // The main effect registers no maker: nothing is made.
    SetControlsPortMaker(nullptr);
    EmitterNodeParamHandler handler;
    for (int index : {4, 5, 16})
        handler.ParamUIPorts(index, kParamUIPortsCreate, &handler.uiPorts[index]);
    // Looks through the whole table and not just the three indices asked for, so a port made in a
    // wrong place would show as well.
    EXPECT_TRUE(
        std::all_of(std::begin(handler.uiPorts), std::end(handler.uiPorts), [](const PortPointerPair& p) {
            return p.titlePort == nullptr && p.controlPort == nullptr;
        }));
    // The checks above are all EXPECT, which do not leave the test, so this line is reached even
    // when one of them fails.
    SetControlsPortMaker(before);
}

} // namespace
