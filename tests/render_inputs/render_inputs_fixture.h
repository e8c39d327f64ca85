// A host with the host layer's test effect applied to a solid of a 200 x 100 comp at 25 fps, the
// input data and key info the effect would hand to the render inputs, and a check that every
// world, receipt, render option and stream handed out is given back by the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "host/src/host.h"

namespace render_inputs_test {

class RenderInputsHost : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<host::Host>(host::Host::Options::recordingCalls());
        std::string err;
        ASSERT_EQ(h->loadPlugins(QUORVALE_HOST_TEST_PLUGIN_DIR, &err), 1) << err;
        item = h->newComp("Comp", 200, 100, 25, 10);
        comp = item->comp.get();
        layer = h->addSolid(*comp, "Effect Layer", {1, 1, 1, 1}, 200, 100);
        host::Plugin* plugin = h->findPlugin("QRV Host Test Effect");
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(h->applyEffect(*layer, *plugin, &effect), PF_Err_NONE);
        host::fillUtilCallbacks(utils);
        in.utils = &utils;
        in.effect_ref = host::Host::refOf(*effect);
        in.pica_basicP = h->basicSuite();
        in.current_time = 0;
        in.time_scale = 2500;
        in.time_step = 100;
        in.local_time_step = 100;
        in.downsample_x = in.downsample_y = PF_RationalScale{1, 1};
        key.effect_ref = in.effect_ref;
        key.in_data = &in;
        SetPixelKind(1);
        ASSERT_EQ(host::liveSuiteObjects(), 0u);
    }

    void TearDown() override {
        EXPECT_EQ(host::liveSuiteObjects(), 0u) << "worlds, receipts, render options or streams left";
        h->exit();
        for (const std::string& e : h->errors)
            ADD_FAILURE() << "host reported: " << e;
    }

    // Pixel kind 1, 2 or 3 for the key and the project depth alike.
    void SetPixelKind(int kind) {
        key.pixel_kind = kind;
        key.pixel_format = kind;
        h->project().bit_depth = kind == 1 ? 8 : kind == 2 ? 16 : 32;
    }

    // A solid of its own size and colour (alpha, red, green, blue) on top of the comp.
    host::Layer* AddSolid(const std::string& name, std::array<double, 4> argb, A_long w, A_long h_) {
        return h->addSolid(*comp, name, argb, w, h_);
    }

    std::unique_ptr<host::Host> h;
    host::Item* item = nullptr;
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
    host::EffectInstance* effect = nullptr;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    KeyInfo key;
};

// A pixel of a view as floats (alpha, red, green, blue), white 1, whatever the view's depth.
inline std::array<float, 4> PixelOf(const PF_LayerDef& view, int x, int y) {
    const auto* row = static_cast<const unsigned char*>(view.data) + std::ptrdiff_t(y) * view.rowbytes;
    if (view.world_flags & PF_WorldFlag_FLOAT) {
        const auto& p = reinterpret_cast<const PF_PixelFloat*>(row)[x];
        return {p.alpha, p.red, p.green, p.blue};
    }
    if (view.world_flags & PF_WorldFlag_DEEP) {
        const auto& p = reinterpret_cast<const PF_Pixel16*>(row)[x];
        return {p.alpha / 32768.0f, p.red / 32768.0f, p.green / 32768.0f, p.blue / 32768.0f};
    }
    const auto& p = reinterpret_cast<const PF_Pixel8*>(row)[x];
    return {p.alpha / 255.0f, p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f};
}

} // namespace render_inputs_test
