// The main effect's smart render through the host layer, with the main effect's entry running in the
// test's own process, so that a test reaches the frame through the simulation's frame hook and can run
// code inside a command of the effect. The controls builds are the real plug-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "editor/MainUiContainer.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "host/src/host.h"
#include "plugin_shell/GraphStore.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/frame_driver.h"
#include "simulation/frame/frame_test_seams.h"
#include "tests/support/host_layer_fixture.h"

namespace render_job_test {

inline constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";

// A completely-general record that runs test code inside a command of the main effect.
struct InEffectRequest {
    char tag[16] = "RenderJobTest";
    const std::function<void(PF_InData*)>* run = nullptr;
};

// What the in-process entry changes in a smart render's input data before the effect sees it.
inline std::function<void(PF_InData&)>& SmartRenderEdit() {
    static std::function<void(PF_InData&)> edit;
    return edit;
}

// The frame hook's target: called on the render thread with the frame's record.
inline std::function<void(SimInfo&, float)>& OnFrame() {
    static std::function<void(SimInfo&, float)> on;
    return on;
}

inline void FrameHook(SimInfo& info, float time) {
    if (OnFrame())
        OnFrame()(info, time);
}

inline PF_Err MakeDefaultArbForTest(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

// The main effect's entry as its plug-in defines it, plus the test's requests.
inline PF_Err InProcessMainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra) {
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArbForTest,
                                                  HandleArbitrary};
    if (cmd == PF_Cmd_COMPLETELY_GENERAL && extra != nullptr &&
        std::strcmp(static_cast<const InEffectRequest*>(extra)->tag, "RenderJobTest") == 0) {
        (*static_cast<const InEffectRequest*>(extra)->run)(in_data);
        return PF_Err_NONE;
    }
    if (cmd == PF_Cmd_SMART_RENDER && SmartRenderEdit())
        SmartRenderEdit()(*in_data);
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

inline host::Value Number(double v) {
    host::Value value;
    value.v[0] = v;
    return value;
}

inline host::Value LayerValue(A_long id) {
    host::Value value;
    value.layer_id = id;
    return value;
}

class RenderJobFixture : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost(host_options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        if (load_standins) {
            ASSERT_GE(h->loadPlugins(QUORVALE_STANDIN_DIR, &error), 2)
                << error; // lights and splitter among them
        }
        host::Plugin* plugin = h->findPlugin(kMainMatch);
        ASSERT_NE(plugin, nullptr);
        plugin->entry = &InProcessMainEntry;
        AddCompAndLayer(64, 48, 25, 4);
        main = Apply(kMainMatch);
        ASSERT_NE(main, nullptr);
        particles::set_frame_test_hook(&FrameHook);
    }

    void TearDown() override {
        particles::set_frame_test_hook(nullptr);
        particles::set_frame_test_seams({});
        OnFrame() = nullptr;
        SmartRenderEdit() = nullptr;
        HostLayerFixture::TearDown();
    }

    // The layer with its effects at a comp time; every host object a frame takes is given back.
    PF_Err Render(double time, host::Image& out, int depth = 8) {
        const PF_Err err = h->renderLayerFrame(*layer, time, out, depth);
        EXPECT_EQ(host::liveSuiteObjects(), 0u) << "host objects left after the frame at " << time;
        return err;
    }

    // The frame record's render settings of one render, as the simulation received them. What they
    // point at belongs to the frame and is gone once it ended.
    struct Frame {
        bool seen = false;
        SimRenderData render;
        float time = 0;
        std::size_t bundles = 0;
        PF_ParamIndex cacheFolderIndex = -1; // of the "Cache Folder" reader
    };
    Frame RenderAndCapture(double time, PF_Err* err = nullptr, int depth = 8) {
        Frame frame;
        OnFrame() = [&frame](SimInfo& info, float t) {
            frame.seen = true;
            frame.render = info.render_data;
            frame.time = t;
            frame.bundles = info.bundles.size();
            if (info.render_data.cache_folder != nullptr)
                frame.cacheFolderIndex = info.render_data.cache_folder->index;
        };
        host::Image image;
        const PF_Err result = Render(time, image, depth);
        OnFrame() = nullptr;
        if (err != nullptr)
            *err = result;
        else
            EXPECT_EQ(result, PF_Err_NONE);
        return frame;
    }

    // Runs `fn` inside a command of the main effect.
    void InEffect(const std::function<void(PF_InData*)>& fn) {
        InEffectRequest request;
        request.run = &fn;
        ASSERT_EQ(h->cmdCompletelyGeneral(*main, &request), PF_Err_NONE);
    }

    void Set(int index, const host::Value& value) {
        ASSERT_EQ(h->setParam(*main, index, value), PF_Err_NONE);
    }

    // A graph of the named kinds, each feeding the next, built as the editor builds it and saved into
    // the controls effects it applies.
    void BuildGraph(const std::vector<const char*>& classes) {
        InEffect([&](PF_InData* in) {
            QuorvaleDataAccess access;
            QuorvaleGlobalData* data = GetQuorvaleData(in, access);
            ASSERT_NE(data, nullptr);
            SequenceDataVars* session = access.Session();
            MainUiContainer* container = session->uiContainer;
            std::vector<BasicNodeUI*> boxes;
            for (const char* name : classes) {
                auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(data, name));
                ASSERT_NE(node, nullptr) << name;
                BasicNodeUI* box = container->CreateNewNodeOrPlainBox(node);
                ASSERT_NE(box, nullptr) << name;
                boxes.push_back(box);
            }
            for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
                ConnectorUI* from = FirstConnector(boxes[i], KM_ConnectorOutput);
                ConnectorUI* to = FirstConnector(boxes[i + 1], KM_ConnectorInput);
                ASSERT_TRUE(from != nullptr && to != nullptr);
                ASSERT_GE(container->CreateLink(from, to, false), 0);
            }
            ASSERT_EQ(SerializeData(data, &session->loadedGeneralState), A_Err(0));
        });
    }

    // The layer's controls effect of that match name (the first one), or null.
    host::EffectInstance* Controls(const char* match) {
        for (const auto& e : layer->effects)
            if (e->plugin != nullptr && e->plugin->match_name == match)
                return e.get();
        return nullptr;
    }

    host::EffectInstance* main = nullptr;
    // Set before SetUp: the host layer's stand-in controls effects are loaded after the plug-ins.
    bool load_standins = false;
    // Set before SetUp: the host's options (its resource folder, say).
    host::Host::Options host_options;
};

} // namespace render_job_test
