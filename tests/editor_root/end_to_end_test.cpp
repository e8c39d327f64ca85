// The editor end to end: a graph emitter -> Forces -> particle built entirely through the host's
// editor panel with the real plug-ins (nodes dragged out of the menu bar, links dragged from output
// to input, a rubber band, a UI group assigned, opened and collapsed from its controls effect), the
// graph written into the controls effects, the project saved and opened again, and the command-line
// host rendering particles from the file. The editor is written as PNG under the build folder.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "host/src/drawbot.h"
#include "host/src/editor_panel.h"
#include "host/src/host.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kGroupControls = "KM_Qorvle_cntrls_uigroups_1";
constexpr int kCollapseParam = 7;
constexpr int kMembershipParam = 8;

// The menu bar hangs at (0, 26); its buttons are 28 apart.
constexpr int kBarTop = 26;
constexpr int kButtonPitch = 28;
enum Button { kEmitterButton = 0, kParticleButton = 1, kForcesButton = 3, kGroupButton = 13 };

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::string OutputDir() {
    const fs::path dir = fs::path(QUORVALE_TEST_OUTPUT_DIR) / "editor_root" / "end_to_end";
    fs::create_directories(dir);
    return dir.string();
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

struct CliResult {
    int code = -1;
    std::string out, err;
};

CliResult RunCli(const std::string& args) {
    const std::string dir = OutputDir();
    const std::string out = dir + "/cli_stdout.txt", err = dir + "/cli_stderr.txt";
    const std::string cmd = std::string("env -u QUORVALE_STANDIN_DIR -u QUORVALE_PLUGIN_DIR ") +
                            Quoted(EDITOR_ROOT_CLI) + " " + args + " >" + Quoted(out) + " 2>" + Quoted(err);
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void TearDown() override { Stop(); }

    void Start() {
        host::Host::Options options;
        options.resource_folder = EDITOR_ROOT_RESOURCE_DIR;
        h = std::make_unique<host::Host>(options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        ASSERT_GE(h->loadPlugins(QUORVALE_STANDIN_DIR, &error), 3) << error;
        ASSERT_NE(h->findPlugin(kGroupControls), nullptr);
    }

    void Stop() {
        panel.reset();
        EXPECT_EQ(host::liveDrawbotObjects(), 0u) << "drawing objects left behind";
        host::releaseDrawbotObjects();
        if (h != nullptr)
            for (const std::string& e : h->errors)
                ADD_FAILURE() << e;
        h.reset();
    }

    void OpenPanel() {
        host::Comp* comp = h->firstComp();
        ASSERT_NE(comp, nullptr);
        ASSERT_FALSE(comp->layers.empty());
        layer = comp->layers.back().get();
        main = Effect(kMainMatch);
        ASSERT_NE(main, nullptr);
        panel = std::make_unique<host::EditorPanel>(*h, *main, kWidth, kHeight);
    }

    host::EffectInstance* Effect(const std::string& match) {
        for (auto& e : layer->effects)
            if (e->plugin != nullptr && e->plugin->match_name == match)
                return e.get();
        return nullptr;
    }

    std::vector<std::string> EffectMatchNames() {
        std::vector<std::string> names;
        for (auto& e : layer->effects)
            names.push_back(e->plugin != nullptr ? e->plugin->match_name : "?");
        return names;
    }

    // The node UID a controls effect keeps in its hidden "uid" parameter (the entry's number).
    std::uint64_t NodeUid(host::EffectInstance& e) {
        bool owned = false;
        host::Value v = h->streamValueAt(e, 1, 0, &owned);
        const std::vector<std::uint8_t> bytes = h->handleBytes(v.arb);
        if (owned)
            h->arbDispose(*e.plugin, 1, v.arb);
        GRFX_ArbBlockView view;
        if (GRFX_ReadArbBlock(bytes.data(), bytes.size(), &view) != GRFX_ArbCheck::ok)
            return 0;
        return view.header.uid;
    }

    // A node dragged out of the menu bar: pressed on its button, carried so that its box's top-left
    // corner ends at (x, y), released.
    void DragOut(int button, int x, int y) {
        const int px = 10, py = kBarTop + kButtonPitch * button + 10;
        ASSERT_EQ(panel->press(px, py), PF_Err_NONE);
        ASSERT_EQ(panel->dragTo((px + x + 10) / 2, (py + y + 10) / 2), PF_Err_NONE);
        ASSERT_EQ(panel->dragTo(x + 10, y + 10), PF_Err_NONE);
        ASSERT_EQ(panel->release(x + 10, y + 10), PF_Err_NONE);
    }

    // Connector centres of a box whose top-left corner is (x, y): input on the top edge, output on
    // the bottom edge.
    static std::pair<int, int> Input(int x, int y) { return {x + 50, y}; }
    static std::pair<int, int> Output(int x, int y) { return {x + 51, y + 27 + 1}; }

    void Link(std::pair<int, int> from, std::pair<int, int> to) {
        ASSERT_EQ(panel->dragFromTo(from.first, from.second, to.first, to.second), PF_Err_NONE);
    }

    void SetParam(host::EffectInstance& e, int index, double value) {
        host::Value v;
        v.v[0] = value;
        ASSERT_EQ(h->setParam(e, index, v), PF_Err_NONE) << index;
    }

    void WritePng(const std::string& name) {
        ASSERT_EQ(panel->draw(), PF_Err_NONE);
        std::string error;
        EXPECT_TRUE(panel->writePng(OutputDir() + "/" + name, &error)) << error;
    }

    // Whether the last drawing shows a box with its top-left corner at (x, y): its body is not the
    // editor's background.
    bool BoxShown(int x, int y) {
        const host::DrawbotCanvas& canvas = panel->canvas();
        return canvas.pixel(x + 80, y + 20) != canvas.pixel(400, 400);
    }

    std::unique_ptr<host::Host> h;
    host::Layer* layer = nullptr;
    host::EffectInstance* main = nullptr;
    std::unique_ptr<host::EditorPanel> panel;
};

// Where the boxes go (top-left corners).
constexpr int kEmitterX = 200, kEmitterY = 60;
constexpr int kForcesX = 200, kForcesY = 160;
constexpr int kParticleX = 200, kParticleY = 260;
// Near the right edge, so that the overview shows.
constexpr int kGroupX = 525, kGroupY = 60;

TEST_F(EditorEndToEnd, BuiltInThePanelSavedReopenedAndRenderedByTheCommandLineHost) {
    host::Comp* comp = h->newComp("Comp", 320, 240, 25, 4)->comp.get();
    host::Layer* solid = h->addSolid(*comp, "Particles", {1, 0, 0, 0}, 320, 240);
    host::Plugin* mainPlugin = h->findPlugin(kMainMatch);
    ASSERT_NE(mainPlugin, nullptr);
    host::EffectInstance* applied = nullptr;
    ASSERT_EQ(h->applyEffect(*solid, *mainPlugin, &applied), PF_Err_NONE);
    OpenPanel();
    ASSERT_EQ(panel->draw(), PF_Err_NONE);

    // ---- The graph, through the panel ----
    DragOut(kEmitterButton, kEmitterX, kEmitterY);
    DragOut(kForcesButton, kForcesX, kForcesY);
    DragOut(kParticleButton, kParticleX, kParticleY);
    DragOut(kGroupButton, kGroupX, kGroupY);
    EXPECT_EQ(panel->statusAt(kEmitterX + 30, kEmitterY + 14).rfind("Emitter", 0), 0u)
        << panel->statusAt(kEmitterX + 30, kEmitterY + 14);
    Link(Output(kEmitterX, kEmitterY), Input(kForcesX, kForcesY));
    Link(Output(kForcesX, kForcesY), Input(kParticleX, kParticleY));

    // Every node has its controls effect, in creation order, after the main effect.
    const std::vector<std::string> expected = {kMainMatch, "KM_Qorvle_cntrls_emitter_1",
                                               "KM_Qorvle_cntrls_air_1", "KM_Qorvle_cntrls_particle_1",
                                               kGroupControls};
    EXPECT_EQ(EffectMatchNames(), expected);
    host::EffectInstance* group = Effect(kGroupControls);
    ASSERT_NE(group, nullptr);
    const std::uint64_t groupUid = NodeUid(*group);
    ASSERT_NE(groupUid, 0u);

    // The three nodes go into the group: selected with a rubber band, then the group's membership
    // button; the group is opened with its switch, drawn, then collapsed.
    ASSERT_EQ(panel->press(150, 40), PF_Err_NONE);
    ASSERT_EQ(panel->dragTo(250, 200), PF_Err_NONE);
    ASSERT_EQ(panel->dragTo(330, 300), PF_Err_NONE);
    ASSERT_EQ(panel->release(330, 300), PF_Err_NONE);
    SetParam(*group, kMembershipParam, 1);
    SetParam(*group, kCollapseParam, 0);
    WritePng("editor_open_group.png");
    // The open group's frame runs 7 pixels left of its members.
    {
        const host::DrawbotCanvas& canvas = panel->canvas();
        const auto background = canvas.pixel(150, 150);
        bool framed = false;
        for (int x = kEmitterX - 8; x <= kEmitterX - 6; ++x)
            framed = framed || canvas.pixel(x, 150) != background;
        EXPECT_TRUE(framed) << "no group frame left of the members";
        for (auto [x, y] : {std::pair{kEmitterX, kEmitterY}, {kForcesX, kForcesY}, {kParticleX, kParticleY}})
            EXPECT_TRUE(BoxShown(x, y)) << x << ", " << y;
        EXPECT_FALSE(BoxShown(kGroupX, kGroupY)) << "an open group shows as its frame";
    }
    SetParam(*group, kCollapseParam, 1);
    WritePng("editor_collapsed_group.png");
    // Collapsed: the members are hidden, the group's box shows.
    for (auto [x, y] : {std::pair{kEmitterX, kEmitterY}, {kForcesX, kForcesY}, {kParticleX, kParticleY}})
        EXPECT_FALSE(BoxShown(x, y)) << x << ", " << y;
    EXPECT_TRUE(BoxShown(kGroupX, kGroupY));
    EXPECT_EQ(panel->statusAt(kEmitterX + 30, kEmitterY + 14), "Ready");
    EXPECT_NE(panel->statusAt(kGroupX + 30, kGroupY + 14), "Ready");

    // The help button runs the resource folder's script.
    const std::size_t scripts = h->scripts.size();
    ASSERT_EQ(panel->click(kWidth - 1 - 26, 10), PF_Err_NONE);
    ASSERT_EQ(h->scripts.size(), scripts + 1);
    EXPECT_NE(h->scripts.back().find("function help_script"), std::string::npos);

    // ---- Saved, reopened ----
    const std::string dir = OutputDir();
    const std::string path = dir + "/editor_graph.json";
    std::string error;
    ASSERT_EQ(h->save(path, &error), PF_Err_NONE) << error;
    panel.reset();
    Stop();
    Start();
    ASSERT_EQ(h->open(path, &error), PF_Err_NONE) << error;
    OpenPanel();
    EXPECT_EQ(EffectMatchNames(), expected);
    WritePng("editor_reopened.png");
    for (auto [x, y] : {std::pair{kEmitterX, kEmitterY}, {kForcesX, kForcesY}, {kParticleX, kParticleY}})
        EXPECT_FALSE(BoxShown(x, y)) << "the group opened on load";
    EXPECT_TRUE(BoxShown(kGroupX, kGroupY));
    // Opened again from its controls effect, the members come back where they were put, with their
    // kinds' looks.
    SetParam(*Effect(kGroupControls), kCollapseParam, 0);
    WritePng("editor_reopened_open_group.png");
    for (auto [x, y] : {std::pair{kEmitterX, kEmitterY}, {kForcesX, kForcesY}, {kParticleX, kParticleY}})
        EXPECT_TRUE(BoxShown(x, y)) << x << ", " << y;

    // ---- Rendered by the command-line host from the file ----
    const std::string frames = dir + "/frames";
    fs::remove_all(frames);
    const CliResult r = RunCli("render --plugins " + Quoted(QUORVALE_PLUGIN_DIR) + " --standins " +
                               Quoted(QUORVALE_STANDIN_DIR) + " " + Quoted(path) +
                               " --frames 25-25 --quiet --status --out " + Quoted(frames));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(frames + "/frame_0025.png"));
    const std::size_t last = r.out.rfind("25\tQuorvale: ");
    ASSERT_NE(last, std::string::npos) << r.out;
    long particles = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str() + last + 3, "Quorvale: %ld Particles", &particles), 1) << r.out;
    EXPECT_GT(particles, 0) << r.out;
}

} // namespace
