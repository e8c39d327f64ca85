// The editor driven the way a person drives it: a composition-window context of an effect whose port
// shows a small graph; presses, drags and releases go through the host to the effect's UI port; the
// drawn editor is written as PNG under the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/src/drawbot.h"
#include "host/src/host.h"
#include "host/src/ui_context.h"
#include "tests/graph_ui/probe_plugin/graph_ui_probe.h"

namespace {

std::string OutputPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "graph_ui";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class GraphUiEditorEvents : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    void SetUp() override {
        host::Host::Options options;
        options.resource_folder = GRAPH_UI_RESOURCE_DIR;
        h = std::make_unique<host::Host>(options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(GRAPH_UI_PROBE_DIR, &error), 1) << error;
        host::Plugin* probe = h->findPlugin("QRV Graph UI Probe");
        ASSERT_NE(probe, nullptr);
        host::Comp* comp = h->newComp("Comp", kWidth, kHeight, 25, 2)->comp.get();
        host::Layer* layer = h->addSolid(*comp, "Solid", {1, 0.2, 0.2, 0.2}, kWidth, kHeight);
        ASSERT_EQ(h->applyEffect(*layer, *probe, &effect), PF_Err_NONE);
        ui = std::make_unique<host::UiContext>(*h, *effect, PF_Window_COMP, kWidth, kHeight);
        ASSERT_EQ(ui->open(), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE); // the first event of the window makes its port
    }

    void TearDown() override {
        if (ui != nullptr) {
            EXPECT_EQ(ui->close(), PF_Err_NONE);
            EXPECT_EQ(Query().portAlive, 0) << "the port outlived its context";
            ui.reset();
        }
        EXPECT_EQ(host::liveDrawbotObjects(), 0u) << "drawing objects left behind";
        host::releaseDrawbotObjects();
        if (h != nullptr)
            for (const std::string& e : h->errors)
                ADD_FAILURE() << e;
    }

    GraphUiProbeQuery Query() {
        GraphUiProbeQuery q;
        EXPECT_EQ(h->cmdCompletelyGeneral(*effect, &q), PF_Err_NONE);
        return q;
    }

    static const GraphUiProbeQuery::Box* Box(const GraphUiProbeQuery& q, const char* title) {
        for (int i = 0; i < q.boxCount; ++i)
            if (std::strcmp(q.boxes[i].title, title) == 0)
                return &q.boxes[i];
        return nullptr;
    }

    // Connector centres of a box: its input on the top edge, its output on the bottom edge.
    static std::pair<int, int> InputCentre(const GraphUiProbeQuery::Box& b) { return {b.left + 50, b.top}; }
    static std::pair<int, int> OutputCentre(const GraphUiProbeQuery::Box& b) {
        return {b.left + 51, b.bottom + 1};
    }

    std::unique_ptr<host::Host> h;
    host::EffectInstance* effect = nullptr;
    std::unique_ptr<host::UiContext> ui;
};

TEST_F(GraphUiEditorEvents, SelectMoveLinkAndUnlinkThroughThePort) {
    GraphUiProbeQuery q = Query();
    ASSERT_EQ(q.portAlive, 1);
    ASSERT_EQ(q.boxCount, 4);
    EXPECT_EQ(q.linkCount, 1);
    EXPECT_EQ(q.imagesLoaded, 68);
    EXPECT_EQ(ui->canvas().writePng(OutputPath("editor_start.png")), true);

    // Select: a click on the particle box.
    const GraphUiProbeQuery::Box particle = *Box(q, "Particle");
    ASSERT_EQ(ui->click(particle.left + 50, particle.top + 13), PF_Err_NONE);
    q = Query();
    EXPECT_EQ(Box(q, "Particle")->selected, 1);
    EXPECT_EQ(Box(q, "Emitter")->selected, 0);

    // Move: the box follows a drag of 50 right and 40 down.
    ASSERT_EQ(ui->dragFromTo(particle.left + 50, particle.top + 13, particle.left + 100, particle.top + 53),
              PF_Err_NONE);
    q = Query();
    const GraphUiProbeQuery::Box moved = *Box(q, "Particle");
    EXPECT_EQ(moved.left, particle.left + 50);
    EXPECT_EQ(moved.top, particle.top + 40);
    EXPECT_EQ(moved.right, particle.right + 50);

    // Link: a drag from the particle's output onto the force's input.
    const GraphUiProbeQuery::Box force = *Box(q, "Force");
    const auto [ox, oy] = OutputCentre(moved);
    const auto [ix, iy] = InputCentre(force);
    ASSERT_EQ(ui->dragFromTo(ox, oy, ix, iy), PF_Err_NONE);
    q = Query();
    EXPECT_EQ(q.linkCount, 2);
    EXPECT_EQ(Box(q, "Force")->dataLinks, 1);
    EXPECT_EQ(Box(q, "Particle")->dataLinks, 2);
    // The box did not move with the connector's drag.
    EXPECT_EQ(Box(q, "Particle")->left, moved.left);

    // Dropping an output on another output links nothing.
    const GraphUiProbeQuery::Box field = *Box(q, "Field");
    const auto [fx, fy] = OutputCentre(field);
    ASSERT_EQ(ui->dragFromTo(ox, oy, fx, fy), PF_Err_NONE);
    EXPECT_EQ(Query().linkCount, 2);

    // Unlink: a click on the middle of the emitter-to-particle link.
    const GraphUiProbeQuery::Box emitter = *Box(q, "Emitter");
    const auto [ex, ey] = OutputCentre(emitter);
    const auto [px, py] = InputCentre(moved);
    ASSERT_EQ(ui->click((ex + px) / 2, (ey + py) / 2), PF_Err_NONE);
    q = Query();
    EXPECT_EQ(q.linkCount, 1);
    EXPECT_EQ(Box(q, "Emitter")->dataLinks, 0);
    EXPECT_EQ(Box(q, "Particle")->dataLinks, 1);

    // The drawn result: the editor's background, the boxes and the remaining link.
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    std::string error;
    EXPECT_TRUE(ui->canvas().writePng(OutputPath("editor_after_edits.png"), &error)) << error;
    host::DrawbotCanvas& canvas = ui->canvas();
    // Clear of the overview in the bottom-right corner and of the status bar along the bottom.
    const auto background = canvas.pixel(kWidth - 200, kHeight - 40);
    EXPECT_NEAR(background[0], 26, 2);
    EXPECT_EQ(background[3], 255);
    // Inside a box its background image shows, not the editor's.
    const GraphUiProbeQuery::Box f = *Box(q, "Field");
    EXPECT_NE(canvas.pixel(f.right - 8, f.bottom - 6), background);
    // The link from the particle to the force is drawn in white through its middle.
    const int mx = (ox + ix) / 2, my = (oy + iy) / 2;
    bool white = false;
    for (int dx = -1; dx <= 1 && !white; ++dx)
        for (int dy = -1; dy <= 1 && !white; ++dy) {
            const auto p = canvas.pixel(mx + dx, my + dy);
            white = p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_TRUE(white) << "no link drawn at " << mx << ", " << my;
    // The removed link is gone from the picture.
    const auto gone = canvas.pixel((ex + px) / 2, (ey + py) / 2);
    EXPECT_LT(gone[0], 200);
}

// Pictures of the editor while the pointer rests on a box (its connectors show) and while a link is
// being dragged out of a connector (a line follows the pointer).
TEST_F(GraphUiEditorEvents, HoverAndDragArePictured) {
    const GraphUiProbeQuery q = Query();
    const GraphUiProbeQuery::Box field = *Box(q, "Field");
    const auto [ox, oy] = OutputCentre(field);
    host::DrawbotCanvas& canvas = ui->canvas();
    // Clear of the overview in the bottom-right corner and of the status bar along the bottom.
    const auto background = canvas.pixel(kWidth - 200, kHeight - 40);

    ASSERT_EQ(ui->idle(field.left + 20, field.top + 10), PF_Err_NONE);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_TRUE(ui->canvas().writePng(OutputPath("editor_hover.png")));
    // The output dot shows below the box's bottom edge.
    EXPECT_NE(canvas.pixel(ox, oy + 3), background);

    ASSERT_EQ(ui->press(ox, oy), PF_Err_NONE);
    ASSERT_EQ(ui->moveTo(ox + 60, oy + 80), PF_Err_NONE);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_TRUE(ui->canvas().writePng(OutputPath("editor_dragging_link.png")));
    const auto onLine = canvas.pixel(ox + 30, oy + 40);
    EXPECT_LT(onLine[0], 60);
    EXPECT_GT(onLine[2], 100);
    // Released on empty canvas: no link, and the line is gone from the next picture.
    ASSERT_EQ(ui->release(ox + 60, oy + 80), PF_Err_NONE);
    EXPECT_EQ(Query().linkCount, 1);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(canvas.pixel(ox + 30, oy + 40), background);
}

TEST_F(GraphUiEditorEvents, PortsComeAndGoWithTheirContext) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(ui->close(), PF_Err_NONE);
        EXPECT_EQ(Query().portAlive, 0);
        ASSERT_EQ(ui->open(), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Query().portAlive, 1);
    }
}

} // namespace
