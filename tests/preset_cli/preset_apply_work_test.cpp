// A preset of many nodes applied through the host's editor panel, as `quorvale preset apply` does:
// the messages between the effects grow with the nodes, not with their square.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "host/src/editor_panel.h"
#include "host/src/host.h"
#include "host/src/script.h"
#include "tests/support/host_layer_fixture.h"

namespace {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";

// A general preset of `nodes` force nodes in a chain.
std::string ChainPreset(int nodes) {
    std::string text =
        "{\"presetType\": \"general\", \"presetRes\": [320, 180], \"peripherals\": [], \"nodes\": [";
    std::string table = "\"0\": 2";
    for (int i = 0; i < nodes; ++i) {
        const int uid = i + 3;
        text += i == 0 ? "" : ", ";
        text += "{\"nodeType\": \"Forces\", \"nodeName\": \"Forces " + std::to_string(i) +
                "\", \"params\": [{\"param\": \"forces_gravity\", \"values\": [{\"time\": 0, \"value\": " +
                std::to_string(i) + "}]}], \"uid\": " + std::to_string(uid) +
                ", \"uiParentGroupUID\": 2, \"position\": [" + std::to_string(20 + (i % 20) * 40) + ", " +
                std::to_string(40 + (i / 20) * 40) + "], \"outputs\": [{\"output\": 0, \"links\": [";
        if (i + 1 < nodes)
            text += "{\"uid\": " + std::to_string(uid + 1) + ", \"input\": 0}";
        text += "]}]}";
        table += ", \"" + std::to_string(5000 + i) + "\": " + std::to_string(uid);
    }
    return text + "], \"uidConversionTable\": {" + table + "}}";
}

class PresetApplyWork : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost();
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        h->loadPlugins(QUORVALE_STANDIN_DIR, &error);
        scratch = std::filesystem::temp_directory_path() /
                  ("quorvale_preset_apply_work_" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
        HostLayerFixture::TearDown();
    }

    // The calls from one effect to another while a preset of `nodes` nodes is applied to a fresh
    // layer; the controls effects made are counted into `made`.
    std::size_t MessagesToApply(int nodes, std::size_t* made) {
        AddCompAndLayer(320, 180, 25, 1);
        host::EffectInstance* main = Apply(kMainMatch);
        h->project().active = comp->item;
        const std::string path = (scratch / ("chain" + std::to_string(nodes) + ".jsx")).string();
        std::ofstream(path) << ChainPreset(nodes);
        h->script_answers = {host::presetWindowAnswer(false, path, false)};
        const std::size_t before = h->countCalls("AEGP_EffectCallGeneric");
        host::EditorPanel panel(*h, *main, 800, 500);
        EXPECT_EQ(panel.generalPresets(), PF_Err_NONE);
        *made = layer->effects.size() - 1;
        return h->countCalls("AEGP_EffectCallGeneric") - before;
    }

    std::filesystem::path scratch;
};

TEST_F(PresetApplyWork, MessagesGrowWithTheNodesNotTheirSquare) {
    const int kNodes = 150;
    std::size_t made = 0;
    const std::size_t messages = MessagesToApply(kNodes, &made);
    EXPECT_EQ(made, std::size_t(kNodes));
    // Each node takes a bounded number of messages; finding every node's controls effect by asking
    // each effect on the layer would take about kNodes * kNodes / 2.
    EXPECT_LE(messages, std::size_t(40 * kNodes)) << messages;
}

} // namespace
