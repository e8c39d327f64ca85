// The effect-controls panel of a layer: the custom-UI areas of its effects drawn one under the other
// through the effects' own contexts, in process and as `quorvale controls` writes it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/src/controls_panel.h"
#include "host/src/host.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kTransformControls = "KM_Qorvle_cntrls_transform_1";
constexpr const char* kOverrideControls = "KM_Qorvle_cntrls_override_1";
constexpr int kWidth = 600;

std::string ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(QUORVALE_TEST_OUTPUT_DIR) / "controls_panel" /
                         (std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CliResult {
    int code = -1;
    std::string err;
};

CliResult RunCli(const std::string& dir, const std::string& args) {
    const std::string err = dir + "/stderr.txt";
    const std::string cmd = std::string("env -u QUORVALE_STANDIN_DIR -u QUORVALE_PLUGIN_DIR ") +
                            Quoted(CONTROLS_PANEL_CLI) + " " + args + " --plugins " +
                            Quoted(QUORVALE_PLUGIN_DIR) + " --standins " + Quoted(QUORVALE_STANDIN_DIR) +
                            " >/dev/null 2>" + Quoted(err);
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = Slurp(err);
    return r;
}

// Width and height from a PNG's header; {0, 0} for anything else.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string bytes = Slurp(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
               int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}

class ControlsPanel : public ::testing::Test {
protected:
    void SetUp() override {
        host::Host::Options options;
        options.resource_folder = CONTROLS_PANEL_RESOURCE_DIR;
        h = std::make_unique<host::Host>(options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        h->loadPlugins(QUORVALE_STANDIN_DIR, &error);
    }
    void TearDown() override {
        if (h == nullptr)
            return;
        h->exit();
        for (const std::string& e : h->errors)
            ADD_FAILURE() << "host reported: " << e;
        host::releaseDrawbotObjects();
    }
    host::Layer* NewLayer() {
        h->newComp("Comp", 160, 90, 25, 1);
        return h->addSolid(*h->firstComp(), "Solid", {1, 0.2, 0.2, 0.2}, 160, 90);
    }
    host::EffectInstance* Apply(host::Layer& layer, const char* match) {
        host::Plugin* plugin = h->findPlugin(match);
        if (plugin == nullptr)
            return nullptr;
        host::EffectInstance* e = nullptr;
        return h->applyEffect(layer, *plugin, &e) == PF_Err_NONE ? e : nullptr;
    }

    std::unique_ptr<host::Host> h;
};

TEST_F(ControlsPanel, TheMainEffectsAreasLieOneUnderTheOtherAndAreDrawnByIt) {
    host::Layer* layer = NewLayer();
    ASSERT_NE(layer, nullptr);
    host::EffectInstance* main = Apply(*layer, kMainMatch);
    ASSERT_NE(main, nullptr);
    host::ControlsPanel panel(*h, *layer, kWidth);
    ASSERT_EQ(panel.draw(), PF_Err_NONE);

    // "Panel: Click To Open", "Presets: Browse", "Switches:" and "Cache Folder", in parameter order.
    struct Expected {
        PF_ParamIndex index;
        PF_EffectArea area;
        int top, height;
    };
    // Under the effect's header row.
    const Expected expected[] = {{5, PF_EA_PARAM_TITLE, 20, 17},
                                 {6, PF_EA_CONTROL, 39, 35},
                                 {7, PF_EA_PARAM_TITLE, 76, 16},
                                 {75, PF_EA_CONTROL, 94, 44}};
    ASSERT_EQ(panel.areas().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const host::ControlsArea& a = panel.areas()[i];
        EXPECT_EQ(a.effect, main);
        EXPECT_EQ(a.index, expected[i].index);
        EXPECT_EQ(a.area, expected[i].area);
        EXPECT_EQ(a.top, expected[i].top);
        EXPECT_EQ(a.height, expected[i].height);
        EXPECT_EQ(a.err, PF_Err_NONE);
        EXPECT_EQ(a.left, panel.nameColumn());
        EXPECT_EQ(a.name, main->streams[std::size_t(a.index)].name);
    }
    ASSERT_EQ(panel.headers().size(), 1u);
    EXPECT_EQ(panel.headers()[0].effect, main);
    EXPECT_EQ(panel.headers()[0].top, 0);
    host::DrawbotCanvas& canvas = panel.canvas();
    const int L = panel.nameColumn();
    EXPECT_EQ(canvas.width(), L + kWidth);
    EXPECT_EQ(canvas.height(), 138);
    const auto ground = canvas.pixel(L + 5, 38); // the gap below the first area
    // The "Open" button, from half the width + 40.
    EXPECT_EQ(canvas.pixel(L + kWidth / 2 + 40, 20 + 5)[0], 51);
    EXPECT_EQ(canvas.pixel(L + kWidth / 2 + 39, 20 + 5), ground);
    // The switches row from half the width + 32 on: the plug-in's icons, not the ground.
    bool icon = false;
    for (int x = kWidth / 2 + 32; x < kWidth / 2 + 32 + 88; ++x)
        icon = icon || canvas.pixel(L + x, 76 + 8) != ground;
    EXPECT_TRUE(icon);
    // The cache folder's field fills its area; Reset and Show sit below the field.
    const auto field = canvas.pixel(L + 550, 94 + 5);
    EXPECT_NE(field, ground);
    EXPECT_EQ(canvas.pixel(L + 65, 94 + 30), field) << "between Reset and Show";
    EXPECT_NE(canvas.pixel(L + 3, 94 + 30), field) << "Reset";
    EXPECT_NE(canvas.pixel(L + 73, 94 + 30), field) << "Show";

    // A hidden parameter's area is left out.
    main->streams[6].dyn_flags |= AEGP_DynStreamFlag_HIDDEN;
    ASSERT_EQ(panel.draw(), PF_Err_NONE);
    EXPECT_EQ(panel.areas().size(), std::size(expected) - 1);
    for (const host::ControlsArea& a : panel.areas())
        EXPECT_NE(a.index, 6);
}

TEST_F(ControlsPanel, EachEffectGetsItsOwnContextAndEveryCustomAreaIsSent) {
    host::Layer* layer = NewLayer();
    ASSERT_NE(layer, nullptr);
    host::EffectInstance* main = Apply(*layer, kMainMatch);
    host::EffectInstance* controls = Apply(*layer, kTransformControls);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(controls, nullptr);
    host::ControlsPanel panel(*h, *layer, kWidth);
    ASSERT_EQ(panel.draw(), PF_Err_NONE);

    // The controls effect's areas come after the main effect's, 8 pixels on, in its parameter order.
    const std::vector<host::ControlsArea> listed = host::ControlsPanel::listAreas(*layer);
    std::vector<const host::ControlsArea*> own;
    for (const host::ControlsArea& a : panel.areas())
        if (a.effect == controls)
            own.push_back(&a);
    ASSERT_EQ(panel.areas().size(), listed.size());
    ASSERT_FALSE(own.empty()) << "the controls build has custom areas (state line, switches row)";
    const host::ControlsArea& lastMain = panel.areas()[panel.areas().size() - own.size() - 1];
    EXPECT_EQ(lastMain.effect, main);
    EXPECT_EQ(own.front()->top, lastMain.top + lastMain.height + host::ControlsPanel::kEffectGap +
                                    host::ControlsPanel::kHeaderHeight);
    ASSERT_EQ(panel.headers().size(), 2u);
    EXPECT_EQ(panel.headers()[1].effect, controls);
    EXPECT_EQ(panel.headers()[1].top, own.front()->top - host::ControlsPanel::kHeaderHeight);
    for (std::size_t i = 1; i < own.size(); ++i) {
        EXPECT_LT(own[i - 1]->index * 2 + own[i - 1]->area, own[i]->index * 2 + own[i]->area);
        EXPECT_EQ(own[i]->top, own[i - 1]->top + own[i - 1]->height + host::ControlsPanel::kAreaGap);
    }
    for (const host::ControlsArea* a : own)
        EXPECT_EQ(a->err, PF_Err_NONE) << a->index;
    const host::ControlsArea& last = panel.areas().back();
    EXPECT_EQ(panel.canvas().height(), last.top + last.height);
}

// Beside each area, in the column at the left, its parameter's name drawn whole; over each effect's
// areas a header row with the effect's name.
TEST_F(ControlsPanel, EachAreasNameIsDrawnWholeBesideItAndEachEffectHasAHeader) {
    host::Layer* layer = NewLayer();
    ASSERT_NE(layer, nullptr);
    host::EffectInstance* main = Apply(*layer, kMainMatch);
    host::EffectInstance* controls = Apply(*layer, kTransformControls);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(controls, nullptr);
    // One of the controls effect's areas gets a name wider than the smallest column.
    for (const host::ControlsArea& a : host::ControlsPanel::listAreas(*layer))
        if (a.effect == controls) {
            controls->streams[std::size_t(a.index)].name =
                "A parameter name longer than the smallest column holds";
            break;
        }
    host::ControlsPanel panel(*h, *layer, kWidth);
    ASSERT_EQ(panel.draw(), PF_Err_NONE);
    std::string error;
    EXPECT_TRUE(panel.writePng(ScratchDir() + "/names.png", &error)) << error;
    const host::DrawbotCanvas& canvas = panel.canvas();
    const int column = panel.nameColumn();
    const auto ground = canvas.pixel(column - 1, canvas.height() - 1);
    for (const host::ControlsArea& a : panel.areas()) {
        SCOPED_TRACE(a.name);
        if (a.name.empty())
            continue; // a parameter without a name (the state line's)
        EXPECT_LE(host::DrawbotCanvas::textRight(a.name, host::ControlsPanel::kNameSize) +
                      host::ControlsPanel::kNamePad,
                  double(column - host::ControlsPanel::kNamePad))
            << "the name ends inside the column";
        int ink = 0;
        for (int y = a.top; y < a.top + a.height; ++y)
            for (int x = 0; x < column; ++x)
                ink += canvas.pixel(x, y) != ground;
        EXPECT_GT(ink, 10) << "the name is drawn beside its area";
    }
    ASSERT_EQ(panel.headers().size(), 2u);
    for (const host::ControlsHeader& header : panel.headers()) {
        EXPECT_EQ(header.name,
                  header.effect->name.empty() ? header.effect->plugin->name : header.effect->name);
        EXPECT_NE(canvas.pixel(canvas.width() - 1, header.top + 1), ground) << "the header row";
    }
}

TEST_F(ControlsPanel, ALayerWithoutCustomAreasGivesAOnePixelPicture) {
    host::Layer* layer = NewLayer();
    ASSERT_NE(layer, nullptr);
    host::ControlsPanel panel(*h, *layer, kWidth);
    EXPECT_EQ(panel.draw(), PF_Err_NONE);
    EXPECT_TRUE(panel.areas().empty());
    EXPECT_EQ(panel.canvas().height(), 1);
}

// `quorvale controls` on the example project with the fountain preset applied: the main effect's and
// each controls effect's areas in one PNG as tall as the panel drawn in process.
TEST_F(ControlsPanel, TheCommandWritesThePanelOfTheLayer) {
    const std::string dir = ScratchDir();
    const std::string examples = CONTROLS_PANEL_EXAMPLES_DIR;
    const std::string project = dir + "/fountain.json";
    CliResult r =
        RunCli(dir, "preset apply " + Quoted(examples + "/basic.json") + " " +
                        Quoted(examples + "/presets/fountain.jsx") + " --layer 1 --out " + Quoted(project));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string png = dir + "/controls.png";
    r = RunCli(dir, "controls " + Quoted(project) + " --layer 1 --out " + Quoted(png));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("quorvale:"), std::string::npos) << "no warning: " << r.err;
    const std::pair<int, int> size = PngSize(png);

    // The same panel in process: the main effect's four areas, then every controls effect's.
    std::string error;
    ASSERT_EQ(h->open(project, &error), PF_Err_NONE) << error;
    host::Layer* layer = h->firstComp()->layers.front().get();
    ASSERT_GT(layer->effects.size(), 1u);
    host::ControlsPanel panel(*h, *layer, kWidth);
    ASSERT_EQ(panel.draw(), PF_Err_NONE);
    EXPECT_EQ(size.first, panel.nameColumn() + kWidth);
    EXPECT_EQ(size.second, panel.canvas().height());
    std::size_t drawnEffects = 0;
    for (std::size_t i = 0; i < panel.areas().size(); ++i)
        drawnEffects += i == 0 || panel.areas()[i].effect != panel.areas()[i - 1].effect;
    EXPECT_EQ(drawnEffects, layer->effects.size()) << "every effect on the layer draws custom areas";

    // Bad command lines.
    struct Bad {
        std::string args;
        int code;
        const char* says;
    };
    const Bad bad[] = {
        {"controls " + Quoted(project) + " --out " + Quoted(png), 2, "--layer L is required"},
        {"controls " + Quoted(project) + " --layer 1", 2, "--out FILE.png is required"},
        {"controls " + Quoted(project) + " --layer 99 --out " + Quoted(png), 1, "no such layer"},
        {"controls " + Quoted(dir + "/missing.json") + " --layer 1 --out " + Quoted(png), 1, "no such file"},
        {"controls " + Quoted(project) + " --layer 1 --tags a --out " + Quoted(png), 2,
         "only preset commands"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.args);
        r = RunCli(dir, b.args);
        EXPECT_EQ(r.code, b.code) << r.err;
        EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
    }
}

// The layer-set preset applied with its presets root: its source node's controls effect shows the
// layer list that the source type "Layer Set" selects, in the saved project and in the panel drawn
// after opening it, and the apply names no missing layer.
TEST_F(ControlsPanel, AnAppliedLayerSetShowsItsLayerList) {
    const std::string dir = ScratchDir();
    const std::string examples = CONTROLS_PANEL_EXAMPLES_DIR;
    const std::string project = dir + "/layer_set.json";
    const CliResult r =
        RunCli(dir, "preset apply --presets-root " + Quoted(examples + "/presets/root") + " " +
                        Quoted(examples + "/basic.json") + " " + Quoted(examples + "/presets/layer_set.jsx") +
                        " --layer 1 --out " + Quoted(project));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

    std::string error;
    ASSERT_EQ(h->open(project, &error), PF_Err_NONE) << error;
    host::Layer* layer = nullptr;
    host::EffectInstance* source = nullptr;
    for (const auto& l : h->firstComp()->layers)
        for (const auto& e : l->effects)
            if (e->plugin != nullptr && e->plugin->match_name == kOverrideControls) {
                layer = l.get();
                source = e.get();
            }
    ASSERT_NE(source, nullptr) << "the preset made no source node";
    ASSERT_EQ(source->streams[7].value.v[0], 6) << "the source type is not \"Layer Set\"";

    // Of the source's list, text and graph controls only the layer set shows: one target and one
    // value parameter leave the affected-properties list hidden.
    host::ControlsPanel panel(*h, *layer, kWidth);
    ASSERT_EQ(panel.draw(), PF_Err_NONE);
    std::vector<PF_ParamIndex> shown;
    for (const host::ControlsArea& a : panel.areas())
        if (a.effect == source && a.area == PF_EA_CONTROL) {
            shown.push_back(a.index);
            EXPECT_EQ(a.err, PF_Err_NONE);
        }
    EXPECT_EQ(shown, std::vector<PF_ParamIndex>{29});
}

} // namespace
