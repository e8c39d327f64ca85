// The ports each node kind's parameter handler places, made by the controls' port maker, against what
// the kinds need: which indices, which port and element, and the arguments they are built with.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "controls/ui/ColorGraphUI.h"
#include "controls/ui/ControlsListUIs.h"
#include "controls/ui/ControlsMainUIParams.h"
#include "controls/ui/ControlsParamUIs.h"
#include "controls/ui/ControlsPorts.h"
#include "controls/ui/ControlsSwitches.h"
#include "controls/ui/FloatGraphMainUI.h"
#include "controls/ui/MapToGraphUI.h"
#include "host/standins/override/OverrideControlsParams.h"

namespace {

// A handler with every index's ports made; destroyed with them.
struct Made {
    // Owned here. The ports hang in the handler's slots, so the handler has to outlive them.
    std::unique_ptr<ExternalControlsParamHandler> handler;

    // Takes ownership of the handler and asks it for every index, including those its kind does
    // not serve, whose slots stay null. The ports come from the installed port maker, so an object
    // of this type is created only after the fixture's SetUp has run.
    explicit Made(ExternalControlsParamHandler* h) : handler(h) {
        for (int i = 0; i < kControlsPortIndexCount; ++i)
            handler->ParamUIPorts(i, kParamUIPortsCreate, &handler->uiPorts[i]);
    }
    // The destructor's body runs before the members are destroyed, so the handler is still alive
    // to release the port pairs it made.
    ~Made() {
        for (int i = 0; i < kControlsPortIndexCount; ++i)
            handler->ParamUIPorts(i, kParamUIPortsDestroy, &handler->uiPorts[i]);
    }
    // Gives null for an empty control slot as well as for a port without a root element, and
    // callers check the result of their cast. The index is not checked against the slot count.
    GRBaseUIElement* Main(int index) const {
        GRFX_UIPort* port = handler->uiPorts[index].controlPort;
        return port != nullptr ? port->Root() : nullptr;
    }
    // The control areas that hold a port, with the main element's class; the title areas other than 4
    // and 5 hold none.
    std::map<int, std::string> Controls() const {
        // Returning the whole map lets a test compare it in one go, so that an unexpected port
        // fails as surely as a missing one.
        std::map<int, std::string> out;
        for (int i = 0; i < kControlsPortIndexCount; ++i) {
            // typeid on the dereferenced root names the element's actual class and not the base
            // class of the pointer.
            if (GRFX_UIPort* port = handler->uiPorts[i].controlPort)
                out[i] = port->Root() != nullptr ? typeid(*port->Root()).name() : "";
            if (i != 4 && i != 5) {
                EXPECT_EQ(handler->uiPorts[i].titlePort, nullptr) << i;
            }
        }
        return out;
    }
};

// The spelling of these names depends on the compiler, so they are compared only with the names
// Controls() collects the same way, never with literal text.
template <class T> std::string Name() {
    return typeid(T).name();
}

class PortTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The port maker is one setting shared by the process. It is saved here and put back in
        // TearDown, so other tests keep the maker they had.
        before = GetControlsPortMaker();
        SetControlsPortMaker(&MakeControlsPort);
    }
    void TearDown() override { SetControlsPortMaker(before); }
    ControlsPortMaker before = nullptr;
};

TEST_F(PortTables, EveryKindHasTheStateLineAndTheSwitchesRowInTheTitleAreas) {
    // The list holds factories and not handlers, so that each handler is created inside the loop
    // and passed straight to a Made that owns it.
    const std::vector<std::function<ExternalControlsParamHandler*()>> kinds = {
        [] { return new ExternalControlsParamHandler(); },  [] { return new UIGroupNodeParamHandler(); },
        [] { return new PhysicsParamsNodeParamHandler(); }, [] { return new MaterialNodeParamHandler(); },
        [] { return new SplitterNodeParamHandler(); },      [] { return new OverrideNodeParamHandler(); },
        [] { return new AirNodeParamHandler(); },
    };
    for (const auto& make : kinds) {
        Made made(make());
        SCOPED_TRACE(typeid(*made.handler).name());
        // These two are fatal checks because the lines below dereference both title ports.
        ASSERT_NE(made.handler->uiPorts[4].titlePort, nullptr);
        ASSERT_NE(made.handler->uiPorts[5].titlePort, nullptr);
        EXPECT_NE(dynamic_cast<Quorvale_controlStateParamUI*>(made.handler->uiPorts[4].titlePort->Root()),
                  nullptr);
        EXPECT_NE(dynamic_cast<QuorvaleControlsSwitchesUI*>(made.handler->uiPorts[5].titlePort->Root()),
                  nullptr);
    }
}

TEST_F(PortTables, AReplicatorEmitterShowsWhatATransformNodeShows) {
    Made transform(new TransformNodeParamHandler());
    Made replica(new ReplicatorEmitterNodeParamHandler());
    // Both kinds are held against this one table, so a port added to or removed from just one of
    // them fails the test.
    const std::map<int, std::string> expected = {
        {34, Name<Quorvale_ControlsTextParamMainUI>()},  {82, Name<Quorvale_controlColorGraphMainUI>()},
        {83, Name<Quorvale_controlFloatGraphMainUI>()},  {84, Name<Quorvale_controlFloatGraphMainUI>()},
        {85, Name<Quorvale_controlFloatGraphMainUI>()},  {86, Name<Quorvale_controlFloatGraphMainUI>()},
        {108, Name<Quorvale_controlFloatGraphMainUI>()}, {110, Name<Quorvale_controlFloatGraphMainUI>()},
    };
    EXPECT_EQ(transform.Controls(), expected);
    EXPECT_EQ(replica.Controls(), expected);
}

TEST_F(PortTables, TheSpaceForceBuildServesOnlyItsOwnKindsIndices) {
    Made motion(new MotionNodeParamHandler());
    Made fields(new FieldsNodeParamHandler());
    // The map is ordered by index, so the result is ascending and can be compared with a plain
    // list.
    const auto Indices = [](const Made& m) {
        std::vector<int> out;
        for (const auto& [i, name] : m.Controls())
            out.push_back(i);
        return out;
    };
    EXPECT_EQ(Indices(motion), (std::vector<int>{83, 108}));
    EXPECT_EQ(Indices(fields), (std::vector<int>{9, 23, 24, 42, 77}));
    // Both starting-with texts get the prompt.
    for (const auto& [made, index] : {std::pair<const Made*, int>{&motion, 83}, {&fields, 9}}) {
        auto* text = dynamic_cast<Quorvale_ControlsTextParamMainUI*>(made->Main(index));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->paramIndex, index);
        EXPECT_EQ(text->definitionsScript, "");
        EXPECT_EQ(text->dialogScript, "prompt('Starting with...', 'All...');");
    }
}

TEST_F(PortTables, OnlyTheEmittersSpeedOverLifeDrawsTheMiddleLine) {
    std::vector<std::pair<std::string, int>> withMidLine;
    int graphs = 0;
    const std::vector<std::function<ExternalControlsParamHandler*()>> kinds = {
        [] { return new TransformNodeParamHandler(); }, [] { return new FieldsNodeParamHandler(); },
        [] { return new MotionNodeParamHandler(); },    [] { return new EmitterNodeParamHandler(); },
        [] { return new ParticleNodeParamHandler(); },  [] { return new PhysicsForcesNodeParamHandler(); },
        [] { return new AirNodeParamHandler(); },       [] { return new ModelNodeParamHandler(); },
        [] { return new OverrideNodeParamHandler(); },
    };
    for (const auto& make : kinds) {
        Made made(make());
        for (int i = 0; i < kControlsPortIndexCount; ++i)
            if (auto* graph = dynamic_cast<Quorvale_controlFloatGraphMainUI*>(made.Main(i))) {
                // Counting the graphs shows that the loop really met some; without it, an empty
                // run would pass the check on each graph. The total covers all nine kinds, so
                // adding a graph to one of them changes it.
                ++graphs;
                EXPECT_EQ(graph->paramIndex, i);
                if (graph->midLine)
                    withMidLine.emplace_back(typeid(*made.handler).name(), i);
            }
    }
    EXPECT_EQ(graphs, 23);
    // The list has to hold exactly one pair, the emitter's graph at index 16, so a second middle
    // line anywhere fails as well as a missing one.
    EXPECT_EQ(withMidLine,
              (std::vector<std::pair<std::string, int>>{{typeid(EmitterNodeParamHandler).name(), 16}}));
}

TEST_F(PortTables, TheModelDeformBuildHasNothingBesidesTheStateLineAndTheSwitches) {
    Made made(new ModelDeformNodeParamHandler());
    // The call also checks that title slots other than 4 and 5 are empty, so this one line covers
    // both areas.
    EXPECT_TRUE(made.Controls().empty());
}

TEST_F(PortTables, OnlyTheModelsFilePortUsesTheDialogWithMaterials) {
    struct Case {
        std::function<ExternalControlsParamHandler*()> make;
        int index;
        // Selects the element class to expect and also whether the script must mention materials.
        bool file;
    };
    const Case cases[] = {
        {[] { return new EmitterNodeParamHandler(); }, 70, false},
        {[] { return new FieldsNodeParamHandler(); }, 77, false},
        {[] { return new OverrideNodeParamHandler(); }, 10, false},
        {[] { return new ModelNodeParamHandler(); }, 10, true},
    };
    for (const Case& c : cases) {
        Made made(c.make());
        SCOPED_TRACE(typeid(*made.handler).name());
        std::string script, call;
        if (c.file) {
            // The file field and the text field are cast to separately, and each branch copies the
            // two scripts out so that the checks below serve both.
            auto* field = dynamic_cast<Quorvale_ControlFilePathParamWithOptionsMainUI*>(made.Main(c.index));
            ASSERT_NE(field, nullptr);
            EXPECT_NE(
                dynamic_cast<Quorvale_controlFileParamUIPort*>(made.handler->uiPorts[c.index].controlPort),
                nullptr);
            script = field->definitionsScript;
            call = field->dialogScript;
        } else {
            auto* field = dynamic_cast<Quorvale_ControlsTextParamMainUI*>(made.Main(c.index));
            ASSERT_NE(field, nullptr);
            script = field->definitionsScript;
            call = field->dialogScript;
        }
        EXPECT_EQ(call, "import_obj_window();");
        EXPECT_NE(script.find("function import_obj_window()"), std::string::npos);
        EXPECT_NE(script.find("'Quorvale - Import Obj file'"), std::string::npos);
        // Compares two booleans: the text must be present for the model's file port and absent for
        // the other three.
        EXPECT_EQ(script.find("Import Materials") != std::string::npos, c.file);
        // Cancel answers "null", which a field stores nothing for.
        EXPECT_NE(script.find("return 'null';"), std::string::npos);
    }
}

TEST_F(PortTables, TheOverrideAndModelListsKeepTheirCaptions) {
    Made override_(new OverrideNodeParamHandler());
    Made model(new ModelNodeParamHandler());
    auto* targets = dynamic_cast<Quorvale_controlOverrideTargetSelectionParamUI*>(override_.Main(8));
    auto* layers = dynamic_cast<Quorvale_controlLayerIDArrayParamUI*>(override_.Main(29));
    auto* materials = dynamic_cast<Quorvale_controlMaterialAssociationParamUI*>(model.Main(8));
    ASSERT_NE(targets, nullptr);
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(targets->name, "Affected properties");
    EXPECT_EQ(layers->paramIndex, 29);
    EXPECT_EQ(materials->name, "Mesh Materials:");
    // The map-to port's strings change nothing: its graph holds the index.
    Made emitter(new EmitterNodeParamHandler());
    auto* mapTo = dynamic_cast<Quorvale_controlMapToGraphMainUI*>(emitter.Main(53));
    ASSERT_NE(mapTo, nullptr);
    // Fatal, because the next statement takes the first child. The index is looked for on that
    // child graph and not on the main element.
    ASSERT_EQ(mapTo->children.size(), 1u);
    auto* graph = dynamic_cast<Quorvale_controlMapToGraphUI*>(mapTo->children[0]);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->paramIndex, 53);
}

// Every custom control of the override node, made by its handler on the index its controls effect
// gives a control area of the port's size.
TEST_F(PortTables, TheOverrideNodeHasAControlOnEachOfItsCustomIndices) {
    Made made(new OverrideNodeParamHandler());
    const std::map<int, std::string> expected = {
        {8, Name<Quorvale_controlOverrideTargetSelectionParamUI>()},
        {10, Name<Quorvale_ControlsTextParamMainUI>()},
        {23, Name<Quorvale_controlFloatGraphMainUI>()},
        {24, Name<Quorvale_controlColorGraphMainUI>()},
        {28, Name<Quorvale_ControlsTextParamMainUI>()},
        {29, Name<Quorvale_controlLayerIDArrayParamUI>()},
    };
    EXPECT_EQ(made.Controls(), expected);
    auto* over_life = dynamic_cast<Quorvale_controlFloatGraphMainUI*>(made.Main(23));
    auto* colours = dynamic_cast<Quorvale_controlColorGraphMainUI*>(made.Main(24));
    auto* filter = dynamic_cast<Quorvale_ControlsTextParamMainUI*>(made.Main(28));
    // One fatal check for all the pointers used below, including the colour graph's inner area,
    // which is dereferenced for its index.
    ASSERT_TRUE(over_life && colours && colours->area && filter);
    EXPECT_EQ(over_life->paramIndex, 23);
    EXPECT_FALSE(over_life->midLine);
    EXPECT_EQ(colours->area->paramIndex, 24);
    EXPECT_EQ(filter->paramIndex, 28);
    EXPECT_EQ(filter->dialogScript, "prompt('Starting with...', 'All...');");
    for (const auto& [index, name] : expected) {
        SCOPED_TRACE(index);
        // The build's table starts at parameter index 7, so index 8 is row 1 and index 29 is row
        // 22. An index below 7 has no row here.
        const ControlsParamRow& row = kOverrideControlsBuild.params[std::size_t(index - 7)];
        EXPECT_EQ(row.type, PF_Param_ARBITRARY_DATA);
        // A port alone is not enough: the row must also ask for a custom control area and give it
        // a size above zero in both directions.
        EXPECT_NE(row.uiFlags & PF_PUI_CONTROL, 0);
        EXPECT_GT(row.uiWidth, 0);
        EXPECT_GT(row.uiHeight, 0);
    }
}

} // namespace
