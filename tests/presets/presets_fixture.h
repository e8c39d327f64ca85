// A host with the system's plug-ins and the preset test build, one comp of 200 x 100 holding a solid
// to apply effects to, the preset's layer and copy lists, and helpers that bind preset handlers to
// effects and turn documents into text and back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/PresetPeripherals.h"
#include "tests/presets/preset_test_build.h"
#include "tests/support/host_layer_fixture.h"

class PresetsHost : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost();
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_PRESET_TEST_DIR, &error), 1) << error;
        AddCompAndLayer(200, 100, 24, 4);
        peripheral.layers = &layers;
        peripheral.copyList = &copies;
    }

    void TearDown() override {
        refs_.clear();
        HostLayerFixture::TearDown();
    }

    AEGP_LayerH LayerH() const { return reinterpret_cast<AEGP_LayerH>(layer); }

    // A reference to the layer's effect `e`, held until the test ends.
    AEGP_EffectRefH Ref(host::EffectInstance* e) {
        refs_.push_back(std::make_unique<GR_AE_EffectObj>(h->basicSuite()));
        EXPECT_EQ(refs_.back()->GetFromLayer(LayerH(), IndexOf(e)), A_Err(0));
        return refs_.back()->Effect();
    }

    // A handler of class H on the effect, with the fixture's peripheral data.
    template <class H> std::unique_ptr<H> Bind(host::EffectInstance* e) {
        auto handler = std::make_unique<H>(Ref(e), h->basicSuite());
        handler->SetPeripheralData(&peripheral);
        return handler;
    }

    static std::string Text(const GRFX_JsonItem* item) {
        std::string out;
        if (item != nullptr)
            item->Stringify(&out);
        return out;
    }
    static std::string Text(const std::unique_ptr<GRFX_JsonItem>& item) { return Text(item.get()); }

    static std::unique_ptr<GRFX_JsonItem> Json(const std::string& text) {
        auto item = std::make_unique<GRFX_JsonItem>();
        EXPECT_TRUE(item->Parse(text)) << text;
        return item;
    }

    // The document as a reader gets it: written, then read back.
    static std::unique_ptr<GRFX_JsonItem> Reread(GRFX_JsonItem* written) {
        std::unique_ptr<GRFX_JsonItem> owned(written);
        return Json(Text(owned));
    }

    host::Stream& StreamOf(host::EffectInstance* e, int index) { return e->streams[std::size_t(index)]; }

    // Every stream's revision: equal lists mean nothing was changed.
    static std::vector<std::uint64_t> Revisions(const host::EffectInstance* e) {
        std::vector<std::uint64_t> r;
        for (const host::Stream& s : e->streams)
            r.push_back(s.revision);
        return r;
    }

    std::vector<KM_preset_layer_data> layers;
    std::vector<std::string> copies;
    PresetsPeripheralsNodeData peripheral;

private:
    std::vector<std::unique_ptr<GR_AE_EffectObj>> refs_;
};
