// An editor root of one instance's global data, driven in process: a host for the suites and a
// Cairo canvas for draws, the editor images of the build loaded into the instance's image table, and
// presses, drags and releases delivered the way a UI port delivers them (hit test, current element).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/GR_UIEvent.h"
#include "host/src/drawbot.h"
#include "host/src/host.h"
#include "nodes/NodeKinds.h"

using Pixel = std::array<uint8_t, 4>; // r, g, b, a

// Makes the editor_root folder under the build's test output if it is not there yet and returns
// the path of `name` in it, without creating that file.
inline std::string EditorRootOutput(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "editor_root";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Members are destroyed in reverse order of declaration, so the editor goes before the global data
// it points to, and the host goes last.
class EditorRootFixture : public ::testing::Test {
protected:
    // Runs once for each suite built on this fixture, not once per test, so with several suites in
    // one process the registrations are repeated.
    static void SetUpTestSuite() {
        RegisterGraphUIClasses();
        RegisterGraphCoreClasses();
        RegisterNodeKindClasses();
    }

    // A host whose companion names the build's resource folder (or `resources`).
    void MakeHost(const std::string& resources = EDITOR_ROOT_RESOURCE_DIR) {
        // May be called again to swap the host: the basic suite pointer is copied into `in` and
        // the global data, so both must be set anew each time. The assignment to h destroys the
        // host before it.
        host::Host::Options options;
        options.record_calls = true;
        options.resource_folder = resources;
        h = std::make_unique<host::Host>(options);
        in.pica_basicP = h->basicSuite();
        in.time_scale = 2500;
        data.host.pica_basicP = h->basicSuite();
        data.host.in_data = &in;
    }

    void SetUp() override {
        MakeHost();
        context.w_type = PF_Window_COMP;
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        LoadImageArray(&data, images.data(), EDITOR_ROOT_RESOURCE_DIR);
        data.editor.imageTable = images.data();
        editor = std::make_unique<MainUiContainer>(&data);
        NewCanvas(640, 480);
    }

    void TearDown() override {
        // The order matters: the editor goes first, the table pointer is cleared before its images
        // are released, and the basic suite is forgotten while the host that gives it still lives.
        // Live drawing objects are counted before releaseDrawbotObjects, so that the cleanup
        // cannot hide a leak.
        editor.reset();
        data.editor.imageTable = nullptr;
        ReleaseImageArray(images.data());
        GR_ForgetPlatformBasicSuite(h->basicSuite());
        EXPECT_EQ(host::liveDrawbotObjects(), 0u) << "DRAWBOT objects left behind";
        host::releaseDrawbotObjects();
        for (const std::string& e : h->errors)
            ADD_FAILURE() << e;
    }

    void NewCanvas(int width, int height) {
        canvas = std::make_unique<host::DrawbotCanvas>(width, height);
        // Opaque black, so a pixel no draw touched reads {0, 0, 0, 255}.
        canvas->clear(0, 0, 0, 1);
    }

    UIeventData& ev() { return data.eventData; }

    // One draw event onto the canvas; the drawing area is the canvas.
    template <class F> void DrawEvent(F&& body) {
        PF_EventExtra e{};
        e.contextH = &context;
        e.e_type = PF_Event_DRAW;
        e.u.draw.update_rect = PF_Rect{0, 0, canvas->width(), canvas->height()};
        // The canvas is bound before the UI data is initialised and unbound after it is ended, so
        // `body` must do its drawing while it runs.
        host::bindDrawingCanvas(&context, canvas.get());
        GR_AeEffectInitUIdata(&in, &out, &e, &setup, &ev());
        body();
        GR_AeEffectEndUIdata(&in, &out, &e, &ev());
        host::bindDrawingCanvas(&context, nullptr);
    }
    void Draw() {
        DrawEvent([&] { editor->Draw(); });
    }

    // ---- Pointer, as a UI port delivers it ----
    void Press(int x, int y) {
        ev().previousPosition = ev().currentPosition = GR_PointShort{int16_t(x), int16_t(y)};
        ev().mouseDownPosition = ev().currentPosition;
        // The hit element stays current for the drags that follow, unless its MouseDown puts
        // another in its place, as a menu bar button does with the new node's box.
        data.currentElement = editor->DetectHit(x, y);
        if (data.currentElement != nullptr)
            data.currentElement->MouseDown();
    }
    void DragTo(int x, int y) {
        // No new hit test: the element taken by the press keeps the drag, and previousPosition to
        // currentPosition spans just this step.
        ev().previousPosition = ev().currentPosition;
        ev().currentPosition = GR_PointShort{int16_t(x), int16_t(y)};
        if (data.currentElement != nullptr)
            data.currentElement->MouseDrag();
    }
    void Release() {
        if (data.currentElement != nullptr)
            data.currentElement->MouseUp();
        data.currentElement = nullptr;
    }

    Pixel Px(int x, int y) const { return canvas->pixel(x, y); }
    void Save(const std::string& name) {
        std::string error;
        EXPECT_TRUE(canvas->writePng(EditorRootOutput(name), &error)) << error;
    }

    std::unique_ptr<host::Host> h;
    PF_InData in{};
    PF_OutData out{};
    PF_Context context{};
    UIGlobalSetupData setup;
    std::unique_ptr<host::DrawbotCanvas> canvas;
    std::array<GRFX_ImageFile*, kEditorImageCount> images{};
    QuorvaleGlobalData data;
    std::unique_ptr<MainUiContainer> editor;
};
