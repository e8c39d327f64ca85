// The override ("Source") node in the main effect's graph, with the host layer's override stand-in:
// the groups window run from its button with canned answers, and the two layer-set operations on
// the composition's selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/OverrideData.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOverrideControls = "KM_Qorvle_cntrls_override_1";

class OverrideNodeGraph : public RenderJobFixture {
protected:
    OverrideNodeGraph() {
        load_standins = true;
        folder = fs::path(QUORVALE_TEST_OUTPUT_DIR) / "override-node" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        host_options.resource_folder = folder.string() + "/";
    }

    void SetUp() override {
        RenderJobFixture::SetUp();
        if (HasFatalFailure())
            return;
        BuildGraph({"OverrideNode"});
        source = Controls(kOverrideControls);
        ASSERT_NE(source, nullptr) << "the override node has no controls effect";
    }

    // Parameter 8 of the stand-in as it is stored now; false when it cannot be read.
    bool StoredValue(OverrideDataValue* value) {
        std::vector<uint8_t> bytes;
        if (source->streams[8].value.arb == nullptr ||
            h->arbFlatten(*source->plugin, 8, source->streams[8].value.arb, &bytes) != PF_Err_NONE)
            return false;
        OverrideDataHandler handler;
        if (!handler.ReadBlock(bytes.data(), bytes.size()))
            return false;
        *value = handler.data;
        return true;
    }

    // Runs `fn` on the graph's override node inside a command of the main effect.
    void OnNode(const std::function<void(OverrideNode&)>& fn) {
        InEffect([&](PF_InData* in) {
            QuorvaleDataAccess access;
            QuorvaleGlobalData* data = GetQuorvaleData(in, access);
            ASSERT_NE(data, nullptr);
            OverrideNode* node = nullptr;
            for (BasicNodeData* n : data->graph.treeHouse->nodes)
                if (auto* o = dynamic_cast<OverrideNode*>(n))
                    node = o;
            ASSERT_NE(node, nullptr);
            node->GeneralSetup();
            fn(*node);
        });
    }

    std::size_t WindowCalls() const {
        return std::size_t(std::count_if(h->scripts.begin(), h->scripts.end(), [](const std::string& s) {
            return s.rfind("VantrelleLaunchGroupsWindow(null, ", 0) == 0;
        }));
    }

    fs::path folder;
    host::EffectInstance* source = nullptr;
};

// The window gets the catalogue as JSON; an edited answer replaces parameter 8, a cancelled one
// ("null" or nothing) keeps it, and without its script file the window does not run.
TEST_F(OverrideNodeGraph, GroupsWindowRewritesTheDataOnlyWithAnAnswer) {
    ASSERT_EQ(h->setParam(*source, 7, Number(3)), PF_Err_NONE);
    // The edited answer: the catalogue with the emitter target switched off.
    OverrideDataValue edited;
    OverrideNode::FilterValue(edited, 3);
    edited.targets[0].switchedOn = 0;
    std::unique_ptr<GRFX_JsonItem> json(OverrideDataToJson(edited));
    std::string answer;
    json->Stringify(&answer);

    // Without the script file nothing runs.
    h->script_answers = {answer};
    const PF_Handle before = source->streams[8].value.arb;
    ASSERT_EQ(h->cmdUserChangedParam(*source, 31), PF_Err_NONE);
    EXPECT_EQ(WindowCalls(), 0u);
    EXPECT_EQ(source->streams[8].value.arb, before);

    std::ofstream(folder / OverrideNodeUI::kGroupsWindowScript) << "function GroupAssociationWindow() {}\n";
    for (const char* cancelled : {"null", ""}) {
        SCOPED_TRACE(cancelled);
        h->script_answers = {cancelled};
        const std::size_t calls = WindowCalls();
        ASSERT_EQ(h->cmdUserChangedParam(*source, 31), PF_Err_NONE);
        EXPECT_EQ(WindowCalls(), calls + 1);
        EXPECT_EQ(source->streams[8].value.arb, before);
    }

    h->script_answers = {answer};
    ASSERT_EQ(h->cmdUserChangedParam(*source, 31), PF_Err_NONE);
    // The window got the fresh catalogue with the OBJ group on, as one script literal.
    const std::string call = *std::find_if(h->scripts.rbegin(), h->scripts.rend(), [](const std::string& s) {
        return s.rfind("VantrelleLaunchGroupsWindow(null, ", 0) == 0;
    });
    EXPECT_NE(call.find("\"objParams\""), std::string::npos) << call;
    EXPECT_EQ(call.substr(call.size() - 12), ", \"params\");");
    OverrideDataValue stored;
    ASSERT_TRUE(StoredValue(&stored)) << "parameter 8 holds no override data";
    ASSERT_EQ(stored.targets.size(), 22u);
    EXPECT_EQ(stored.targets[0].key, "emitterObj");
    EXPECT_EQ(stored.targets[0].switchedOn, 0);
    EXPECT_EQ(stored.version, 2);
}

// Grabbing the selection writes the selected layers' IDs into the layer set and makes the source
// type "Layer Set", in one undo group; showing it selects the layers that still exist.
TEST_F(OverrideNodeGraph, LayerSetFromAndToTheSelection) {
    host::Layer* a = h->addSolid(*comp, "A", {1, 1, 0, 0}, 8, 8);
    host::Layer* b = h->addSolid(*comp, "B", {1, 0, 1, 0}, 8, 8);
    const A_long idA = a->id, idB = b->id;
    comp->selection.clear();
    for (host::Layer* l : {b, a}) {
        AEGP_CollectionItemV2 item{};
        item.type = AEGP_CollectionItemType_LAYER;
        item.u.layer.layerH = reinterpret_cast<AEGP_LayerH>(l);
        comp->selection.push_back(item);
    }
    // The new node shows the parameters of the first source type, "Layer".
    auto hidden = [&](int index) {
        return (source->streams[std::size_t(index)].dyn_flags & AEGP_DynStreamFlag_HIDDEN) != 0;
    };
    ASSERT_TRUE(hidden(29));
    ASSERT_FALSE(hidden(27));
    OnNode([](OverrideNode& node) { node.GrabLayerSelection(); });
    EXPECT_EQ(source->streams[7].value.v[0], 6);
    // The controls then show the layer set in place of the source layer.
    EXPECT_FALSE(hidden(29));
    EXPECT_TRUE(hidden(27));
    EXPECT_NE(std::find(h->undo_group_names.begin(), h->undo_group_names.end(), "Quorvale Create Layer Set"),
              h->undo_group_names.end());
    std::vector<uint8_t> bytes;
    ASSERT_EQ(h->arbFlatten(*source->plugin, 29, source->streams[29].value.arb, &bytes), PF_Err_NONE);
    LayerIDArrayDataHandler set;
    ASSERT_TRUE(set.ReadBlock(bytes.data(), bytes.size()));
    EXPECT_EQ(set.layerIDs, (std::vector<std::int32_t>{idB, idA}));

    // B goes; showing the set selects A alone.
    {
        AEGP_SuiteHandler suites(h->basicSuite());
        ASSERT_EQ(suites.LayerSuite5()->AEGP_DeleteLayer(reinterpret_cast<AEGP_LayerH>(b)), A_Err(0));
    }
    comp->selection.clear();
    OnNode([](OverrideNode& node) { node.ShowLayerSelection(); });
    ASSERT_EQ(comp->selection.size(), 1u);
    EXPECT_EQ(reinterpret_cast<host::Layer*>(comp->selection[0].u.layer.layerH)->id, idA);
    EXPECT_NE(std::find(h->undo_group_names.begin(), h->undo_group_names.end(), "Quorvale Show Layer Set"),
              h->undo_group_names.end());
}

} // namespace
