// The main effect run in this process under the host layer, with one composition, one layer and the
// main effect applied: the fixture of the tests that drive its custom-UI contexts.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/MainEffectPorts.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectUIEventHandler.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/memory/GR_GlobalMem.h"
#include "framework/ui/GRFX_AE_HandleUIEvent.h"
#include "host/src/host.h"
#include "host/src/ui_context.h"
#include "tests/support/host_layer_fixture.h"

namespace main_ui_test {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";

// Replaces the main effect's event handling for one test; null: the effect's own.
using EventOverride = PF_Err (*)(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, PF_EventExtra*);
inline EventOverride gEventOverride = nullptr;

inline PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

// The main effect's entry as its plug-in defines it, in this process.
inline PF_Err InProcessMainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra) {
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    if (cmd == PF_Cmd_EVENT && gEventOverride != nullptr)
        return gEventOverride(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

class MainEffectUiFixture : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        host::Host::Options options;
        options.record_calls = true;
        options.resource_folder = EDITOR_BASE_RESOURCE_DIR;
        MakeHost(options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        host::Plugin* plugin = h->findPlugin(kMainMatch);
        ASSERT_NE(plugin, nullptr);
        plugin->entry = &InProcessMainEntry;
        AddCompAndLayer(120, 80, 25, 2);
        main = Apply(kMainMatch);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        gEventOverride = nullptr;
        HostLayerFixture::TearDown();
        // The effect ran in this process: its allocator goes back to the heap with the host gone.
        std::lock_guard<std::mutex> lock(grGlobalMemHandlerMutex);
        grGlobalMemHandler.SetBasicSuite(nullptr);
        grGlobalMemHandler.SetHostFlag(false);
        grGlobalMemHandler.SetHeapFallback(true);
    }

    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> args;
        for (const host::CallRecord& c : h->calls)
            if (c.name == name)
                args.push_back(c.args);
        return args;
    }
    // The port a composition or layer window keeps.
    static QuorvaleEffectUIPort* WindowPort(host::UiContext& ui) {
        return dynamic_cast<QuorvaleEffectUIPort*>(static_cast<GRFX_UIPort*>(ui.context().storage[0]));
    }
    // The port an effect-controls context keeps for the parameter in the area, or null.
    static GRFX_UIPort* ParamPort(host::UiContext& ui, int32_t index, PF_EffectArea area) {
        auto* list = static_cast<GRFX_AE_UI_ContextParamPortsList*>(ui.context().storage[0]);
        if (list == nullptr)
            return nullptr;
        for (const auto& [i, port] : area == PF_EA_PARAM_TITLE ? list->titlePorts : list->controlPorts)
            if (i == index)
                return port;
        return nullptr;
    }

    host::EffectInstance* main = nullptr;
};

} // namespace main_ui_test
