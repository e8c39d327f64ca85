// The controls builds run in this process under the host layer (the main effect stays the loaded
// plug-in), with one composition and one layer: the fixture of the tests that drive the controls'
// custom-UI contexts and look at their ports.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/AE/EmitterControlsParams.h"
#include "Quorvale_controls_model_deform/AE/ModelDeformControlsParams.h"
#include "Quorvale_controls_spaceforce/AE/SpaceForceControlsParams.h"
#include "Quorvale_controls_transform/AE/TransformControlsParams.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/entry/ControlsEntry.h"
#include "controls/ui/ControlsPorts.h"
#include "controls/ui/ControlsUIEventHandler.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/host_sdk/GR_ErrorMapping.h"
#include "framework/memory/GR_GlobalMem.h"
#include "framework/ui/GRFX_AE_HandleUIEvent.h"
#include "host/src/host.h"
#include "host/src/ui_context.h"
#include "host/standins/model/ModelControlsParams.h"
#include "host/standins/override/OverrideControlsParams.h"
#include "host/standins/uigroup/UIGroupControlsParams.h"
#include "nodes/NodeKinds.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/IdentityVariables.h"
#include "tests/support/host_layer_fixture.h"

namespace controls_ui_test {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";

// A port of the test's own, served for one parameter area beside the node kind's ports (a port that no
// handler places). The test owns it.
struct ExtraPort {
    Quorvale_ControlParamUIPort* port = nullptr;
    int index = 0;
    PF_EffectArea area = PF_EA_CONTROL;
};
inline ExtraPort gExtraPort;

class ExtraPortEventHandler : public QuorvaleControlsUIEventHandler {
public:
    GRFX_UIPort* CreateParamTitlePort(int32_t index) override {
        GRFX_UIPort* own = QuorvaleControlsUIEventHandler::CreateParamTitlePort(index);
        return own == nullptr && gExtraPort.area == PF_EA_PARAM_TITLE && index == gExtraPort.index
                   ? gExtraPort.port
                   : own;
    }
    GRFX_UIPort* CreateParamControlPort(int32_t index) override {
        GRFX_UIPort* own = QuorvaleControlsUIEventHandler::CreateParamControlPort(index);
        return own == nullptr && gExtraPort.area == PF_EA_CONTROL && index == gExtraPort.index
                   ? gExtraPort.port
                   : own;
    }
};

// The build's entry; while the test holds an extra port, events go through a handler that serves it
// (with the plug-in's own images, as the node kinds' ports get them).
template <const ControlsBuild& Build>
PF_Err InProcessEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                      PF_LayerDef* output, void* extra) {
    if (cmd == PF_Cmd_EVENT && gExtraPort.port != nullptr && extra != nullptr) {
        return GR_RunGuarded([&] {
            if (auto* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data))
                gExtraPort.port->TakeImages(globals->images);
            ExtraPortEventHandler handler;
            auto* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
            handler.Process(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra),
                            globals != nullptr ? &globals->uiSetup : nullptr, nullptr);
            return PF_Err_NONE;
        });
    }
    return ControlsEntry(Build, cmd, in_data, out_data, params, output, extra);
}

struct InProcessBuild {
    const char* matchName;
    PF_EntryPointFunc entry;
};
inline const InProcessBuild kInProcessBuilds[] = {
    {"KM_Qorvle_cntrls_transform_1", &InProcessEntry<kTransformControlsBuild>},
    {"KM_Qorvle_cntrls_space_1", &InProcessEntry<kSpaceForceControlsBuild>},
    {"KM_Qorvle_cntrls_emitter_1", &InProcessEntry<kEmitterControlsBuild>},
    {"KM_Qorvle_cntrls_modeldeform_1", &InProcessEntry<kModelDeformControlsBuild>},
    {"KM_Qorvle_cntrls_uigroups_1", &InProcessEntry<kUIGroupControlsBuild>},
    {"KM_Qorvle_cntrls_model_1", &InProcessEntry<kModelControlsBuild>},
    {"KM_Qorvle_cntrls_override_1", &InProcessEntry<kOverrideControlsBuild>},
};

class ControlsUiFixture : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        host::Host::Options options;
        options.record_calls = true;
        options.resource_folder = CONTROLS_UI_RESOURCE_DIR;
        MakeHost(options);
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        ASSERT_GE(h->loadPlugins(QUORVALE_STANDIN_DIR, &error), 7) << error;
        for (const InProcessBuild& b : kInProcessBuilds) {
            host::Plugin* plugin = h->findPlugin(b.matchName);
            ASSERT_NE(plugin, nullptr) << b.matchName;
            plugin->entry = b.entry;
        }
        AddCompAndLayer(120, 80, 25, 2);
        data.host.pica_basicP = h->basicSuite();
        data.host.layer = reinterpret_cast<AEGP_LayerH>(layer);
        AEGP_SuiteHandler suites(h->basicSuite());
        ASSERT_EQ(GetKey(suites, ids), A_Err(0));
    }
    void TearDown() override {
        contexts.clear();
        delete gExtraPort.port;
        gExtraPort = ExtraPort{};
        effects.clear();
        HostLayerFixture::TearDown();
        // The builds ran in this process: its allocator goes back to the heap with the host gone.
        std::lock_guard<std::mutex> lock(grGlobalMemHandlerMutex);
        grGlobalMemHandler.SetBasicSuite(nullptr);
        grGlobalMemHandler.SetHostFlag(false);
        grGlobalMemHandler.SetHeapFallback(true);
    }

    // A controls effect of the build `matchName` applied as the main effect applies it for a node of
    // `className`: UID, a node record holding the class name, the node's name.
    host::EffectInstance* AddNode(const char* className, const char* matchName, std::uint64_t uid = 1234) {
        AEGP_InstalledEffectKey key = 0;
        for (const IdentityControlsEntry& entry : ids.controls)
            if (std::strcmp(entry.matchName, matchName) == 0)
                key = entry.installedKey;
        EXPECT_NE(key, 0) << matchName;
        auto effect = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        EXPECT_EQ(AddControlsEffect(className, "Node", uid, key, &data, effect.get()), A_Err(0));
        effects.push_back(std::move(effect));
        return layer->effects.empty() ? nullptr : layer->effects.back().get();
    }

    // An effect-controls context of the instance on the parameter's area, opened.
    host::UiContext& Open(host::EffectInstance& e, PF_ParamIndex param, PF_EffectArea area, int width = 300,
                          int height = 20) {
        contexts.push_back(
            std::make_unique<host::UiContext>(*h, e, PF_Window_EFFECT, width, height, param, area));
        EXPECT_EQ(contexts.back()->open(), PF_Err_NONE);
        return *contexts.back();
    }

    // The handler an effect-controls context keeps, or null.
    static ExternalControlsParamHandler* Handler(host::UiContext& ui) {
        return static_cast<ExternalControlsParamHandler*>(ui.context().storage[1]);
    }
    static Quorvale_ControlParamUIPort* Port(host::UiContext& ui, int index, PF_EffectArea area) {
        ExternalControlsParamHandler* handler = Handler(ui);
        if (handler == nullptr)
            return nullptr;
        const PortPointerPair& pair = handler->uiPorts[index];
        return dynamic_cast<Quorvale_ControlParamUIPort*>(area == PF_EA_CONTROL ? pair.controlPort
                                                                                : pair.titlePort);
    }
    // Indices whose title or control slot holds a port, in order: {index, area}.
    static std::vector<std::pair<int, int>> Occupied(const ExternalControlsParamHandler& handler) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < kControlsPortIndexCount; ++i) {
            if (handler.uiPorts[i].titlePort != nullptr)
                out.emplace_back(i, PF_EA_PARAM_TITLE);
            if (handler.uiPorts[i].controlPort != nullptr)
                out.emplace_back(i, PF_EA_CONTROL);
        }
        return out;
    }

    std::vector<std::string> Calls(const std::string& name, std::size_t from = 0) const {
        std::vector<std::string> args;
        for (std::size_t i = from; i < h->calls.size(); ++i)
            if (h->calls[i].name == name)
                args.push_back(h->calls[i].args);
        return args;
    }

    QuorvaleGlobalData data;
    IdentityVariables ids{};
    std::vector<std::unique_ptr<GR_AE_EffectObj>> effects;
    std::vector<std::unique_ptr<host::UiContext>> contexts;
};

// The editors' fixture: the node kinds registered and the main effect applied.
class ControlsUiMainFixture : public ControlsUiFixture {
protected:
    static void SetUpTestSuite() { RegisterNodeKindClasses(); }

    void SetUp() override {
        ControlsUiFixture::SetUp();
        if (HasFatalFailure())
            return;
        main = Apply(kMainMatch);
        ASSERT_NE(main, nullptr);
    }

    host::EffectInstance* main = nullptr;
};

} // namespace controls_ui_test
