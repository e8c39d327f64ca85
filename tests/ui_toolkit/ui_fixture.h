// A host with a Cairo canvas bound to one effect-controls context, and an instance's UI global data
// whose event record is filled from host events made here.
#pragma once

#include "framework/serialize/GR_UIGlobalData.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/GR_UIEvent.h"
#include "host/src/drawbot.h"
#include "host/src/host.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using Pixel = std::array<uint8_t, 4>; // r, g, b, a

inline std::string testOutputPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "ui_toolkit";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class UiFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        h = std::make_unique<host::Host>(host::Host::Options::recordingCalls());
        in.pica_basicP = h->basicSuite();
        in.time_scale = 2500;
        context.w_type = PF_Window_EFFECT;
        canvas = std::make_unique<host::DrawbotCanvas>(kWidth, kHeight);
        canvas->clear(0, 0, 0, 1);
        ui.reset(new GR_UIGlobalData);
    }

    void TearDown() override {
        ui.reset();
        GR_ForgetPlatformBasicSuite(h->basicSuite()); // the host goes with the test
        EXPECT_EQ(host::liveDrawbotObjects(), 0u) << "DRAWBOT objects left behind";
        host::releaseDrawbotObjects();
    }

    UIeventData& ev() { return ui->eventData; }

    PF_EventExtra event(PF_EventType type) {
        PF_EventExtra e{};
        e.contextH = &context;
        e.e_type = type;
        e.effect_win.area = PF_EA_CONTROL;
        return e;
    }

    // One host event through the record: set-up, the body, write-back.
    template <class F> void run(PF_EventExtra& e, F&& body) {
        GR_AeEffectInitUIdata(&in, &out, &e, &setup, &ev());
        body();
        GR_AeEffectEndUIdata(&in, &out, &e, &ev());
    }

    // A draw event onto the canvas.
    template <class F> void draw(F&& body) {
        PF_EventExtra e = event(PF_Event_DRAW);
        e.u.draw.update_rect = PF_Rect{0, 0, kWidth, kHeight};
        host::bindDrawingCanvas(&context, canvas.get());
        run(e, body);
        host::bindDrawingCanvas(&context, nullptr);
    }

    Pixel px(int x, int y) const { return canvas->pixel(x, y); }

    void save(const std::string& name) {
        std::string err;
        EXPECT_TRUE(canvas->writePng(testOutputPath(name), &err)) << err;
    }

    std::unique_ptr<host::Host> h;
    PF_InData in{};
    PF_OutData out{};
    PF_Context context{};
    UIGlobalSetupData setup;
    std::unique_ptr<host::DrawbotCanvas> canvas;
    std::unique_ptr<GR_UIGlobalData> ui;
};

constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr GR_RGBA kRedRGBA{1, 0, 0, 1};
constexpr GR_RGBA kGreenRGBA{0, 1, 0, 1};
constexpr GR_RGBA kBlueRGBA{0, 0, 1, 1};
constexpr GR_RGBA kWhiteRGBA{1, 1, 1, 1};
