// The main effect's custom-UI event entry driven through the host layer's custom-UI contexts: the
// companion hears of new contexts, each window and parameter area gets its port (or none), the port's
// record is prepared before every event, and work put off by elements runs after the event.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/HandleEvent.h"
#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/MainEffectPorts.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectUIEventHandler.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/memory/GR_GlobalMem.h"
#include "framework/ui/GRBaseUIElement.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "host/src/host.h"
#include "host/src/ui_context.h"
#include "tests/editor_base/main_effect_ui_fixture.h"
#include "tests/support/host_layer_fixture.h"

namespace {

using main_ui_test::gEventOverride;
using EventEntry = main_ui_test::MainEffectUiFixture;

TEST_F(EventEntry, ANewContextTellsTheCompanionTheLayerAndDispatches) {
    host::UiContext ui(*h, *main, PF_Window_COMP, 120, 80);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    EXPECT_EQ(Calls("QRV_35"), (std::vector<std::string>{std::to_string(layer->id)}));
    QuorvaleEffectUIPort* port = WindowPort(ui);
    ASSERT_NE(dynamic_cast<Quorvale_EffectCompUIPort*>(port), nullptr)
        << "the new-context event made the port";

    // The port's record, prepared for the event.
    QuorvaleGlobalData* data = port->GlobalData();
    EXPECT_EQ(data->host.layer, reinterpret_cast<AEGP_LayerH>(layer));
    EXPECT_NE(data->host.comp, nullptr);
    EXPECT_EQ(data->host.layerInfoPresent, 1);
    EXPECT_EQ(data->host.compInfoPresent, 1);
    EXPECT_EQ(data->host.effectIndexPresent, 1);
    EXPECT_EQ(data->host.effectIndex, IndexOf(main));
    EXPECT_NE(data->host.identity.mainKey, 0);
    EXPECT_EQ(data->host.pica_basicP, h->basicSuite());
    ASSERT_NE(data->editor.portExtra, nullptr);
    EXPECT_EQ(data->editor.portExtra->effect, nullptr) << "the event's effect is cleared after it";
    // Its own copy of the plug-in's editor images.
    ASSERT_NE(data->editor.imageTable, nullptr);
    for (int i = 0; i < kEditorImageCount; ++i) {
        ASSERT_NE(data->editor.imageTable[i], nullptr) << i;
        EXPECT_TRUE(data->editor.imageTable[i]->HasImage()) << i;
    }
    EXPECT_EQ(ui.draw(), PF_Err_NONE);
    EXPECT_EQ(WindowPort(ui), port);
    EXPECT_EQ(Calls("QRV_35").size(), 1u) << "only new contexts are told";

    // An effect whose layer cannot be had: layer ID 0, the lookup's error, and still a port.
    host::UiContext layerless(*h, *main, PF_Window_LAYER, 120, 80);
    h->inject["AEGP_GetEffectLayer"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_EQ(layerless.open(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    h->errors.clear(); // the host notes the event's error
    EXPECT_EQ(Calls("QRV_35").back(), "0");
    ASSERT_NE(dynamic_cast<Quorvale_EffectCompUIPort*>(WindowPort(layerless)), nullptr);
    EXPECT_EQ(WindowPort(layerless)->GlobalData()->host.layer, reinterpret_cast<AEGP_LayerH>(layer));
}

TEST_F(EventEntry, EachParameterAreaHasItsPortOrNone) {
    enum class Kind { none, state, presets, switches, cache };
    struct Case {
        int32_t index;
        PF_EffectArea area;
        Kind port;
    };
    const Case cases[] = {
        {5, PF_EA_PARAM_TITLE, Kind::state},    {5, PF_EA_CONTROL, Kind::none},
        {6, PF_EA_CONTROL, Kind::presets},      {6, PF_EA_PARAM_TITLE, Kind::none},
        {7, PF_EA_PARAM_TITLE, Kind::switches}, {7, PF_EA_CONTROL, Kind::none},
        {75, PF_EA_CONTROL, Kind::cache},       {75, PF_EA_PARAM_TITLE, Kind::none},
        {8, PF_EA_CONTROL, Kind::none},         {8, PF_EA_PARAM_TITLE, Kind::none},
        {9, PF_EA_CONTROL, Kind::none},
    };
    host::UiContext ui(*h, *main, PF_Window_EFFECT, 300, 40, 5, PF_EA_PARAM_TITLE);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    for (const Case& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.index) + " area " + std::to_string(c.area));
        ui.setArea(c.index, c.area);
        ASSERT_EQ(ui.draw(), PF_Err_NONE);
        GRFX_UIPort* port = ParamPort(ui, c.index, c.area);
        switch (c.port) {
        case Kind::none:
            EXPECT_EQ(port, nullptr);
            break;
        case Kind::state:
            EXPECT_NE(dynamic_cast<Quorvale_effectStateParamUIPort*>(port), nullptr);
            break;
        case Kind::presets:
            EXPECT_NE(dynamic_cast<Quorvale_effectPresetsParamUIPort*>(port), nullptr);
            break;
        case Kind::switches:
            EXPECT_NE(dynamic_cast<Quorvale_MasterSwitchesUIPort*>(port), nullptr);
            break;
        case Kind::cache:
            EXPECT_NE(dynamic_cast<Quorvale_effectPhysicsCachePathParamUIPort*>(port), nullptr);
            break;
        }
        if (port != nullptr) {
            // The port keeps its place: the next event reaches the same one, prepared again.
            auto* data = dynamic_cast<QuorvaleGlobalData*>(port->GetUIGlobalData());
            ASSERT_NE(data, nullptr);
            data->host.effectIndexPresent = 0;
            ASSERT_EQ(ui.draw(), PF_Err_NONE);
            EXPECT_EQ(ParamPort(ui, c.index, c.area), port);
            EXPECT_EQ(data->host.effectIndexPresent, 1);
        }
    }
    auto* list = static_cast<GRFX_AE_UI_ContextParamPortsList*>(ui.context().storage[0]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->titlePorts.size(), 2u);
    EXPECT_EQ(list->controlPorts.size(), 2u);
}

TEST_F(EventEntry, ALayerWithoutTheMainEffectClearsTheFoundFlagForThatCall) {
    host::UiContext ui(*h, *main, PF_Window_COMP, 120, 80);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    QuorvaleGlobalData* data = WindowPort(ui)->GlobalData();
    ASSERT_EQ(data->host.effectIndexPresent, 1);
    // The layer's effects cannot be listed: no main effect is found on it.
    h->inject["AEGP_GetLayerNumEffects"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    EXPECT_EQ(data->host.effectIndexPresent, 0);
    EXPECT_EQ(data->host.effectIndex, -1);
    EXPECT_EQ(data->host.layer, reinterpret_cast<AEGP_LayerH>(layer));
    EXPECT_EQ(data->host.layerInfoPresent, 1);
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    EXPECT_EQ(data->host.effectIndexPresent, 1);
}

// ---- Work put off until after the event ----

std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

// Records its name and the effect of the in_data it is given; then clears the pending slot (unless
// it forgets to) and registers the next element, when it has one.
class DeferredElement : public SimpleBox {
public:
    DeferredElement(GR_UIGlobalData* data, const char* name) : SimpleBox(data), name(name) {}
    void NonEventCall(void* in) override {
        auto* in_data = static_cast<PF_InData*>(in);
        Ran().push_back(std::string(name) +
                        (in_data != nullptr && in_data->effect_ref != nullptr ? "" : "?"));
        auto* data = static_cast<KM_GlobalData*>(globalData);
        if (clears)
            data->editor.portExtra->pendingElement = nullptr;
        if (next != nullptr)
            data->editor.portExtra->pendingElement = next;
    }
    const char* name;
    DeferredElement* next = nullptr;
    bool clears = true;
};

// A composition-window port whose every event leaves its first element pending.
class DeferringPort : public QuorvaleEffectUIPort {
public:
    DeferringPort() : a(GlobalData(), "A"), b(GlobalData(), "B"), c(GlobalData(), "C") { a.next = &b; }
    int32_t PortEventReceiver() override {
        GlobalData()->editor.portExtra->pendingElement = first;
        Ran().push_back("event");
        return 0;
    }
    DeferredElement a, b, c;
    DeferredElement* first = &a;
};

class DeferringHandler : public QuorvaleEffectUIEventHandler {
public:
    GRFX_UIPort* CreateCompWindowPort() override { return port_ = new DeferringPort(); }
    static inline DeferringPort* port_ = nullptr;
};

PF_Err DeferringEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                      PF_EventExtra* extra) {
    MainEffectGlobals* globals = GlobalsOf(in_data);
    DeferringHandler handler;
    handler.Process(in_data, out_data, params, output, extra, &globals->uiSetup, nullptr);
    Ran().push_back("returned");
    return PF_Err_NONE;
}

TEST_F(EventEntry, PendingElementsRunInOrderBeforeTheEventReturns) {
    Ran().clear();
    gEventOverride = &DeferringEvent;
    host::UiContext ui(*h, *main, PF_Window_COMP, 120, 80);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"event", "A", "B", "returned"}));
    ASSERT_NE(DeferringHandler::port_, nullptr);
    EXPECT_EQ(DeferringHandler::port_->GlobalData()->editor.portExtra->pendingElement, nullptr);

    // An element that never clears the slot runs once, and the event ends.
    Ran().clear();
    DeferringHandler::port_->first = &DeferringHandler::port_->c;
    DeferringHandler::port_->c.clears = false;
    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"event", "C", "returned"}));
    ASSERT_EQ(ui.close(), PF_Err_NONE);
    DeferringHandler::port_ = nullptr;
}

TEST_F(EventEntry, CopyImageArrayGivesThePluginsTable) {
    // Through a port's copy: the same image objects as the plug-in's table, in order.
    host::UiContext ui(*h, *main, PF_Window_COMP, 120, 80);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    auto* port = dynamic_cast<Quorvale_EffectCompUIPort*>(WindowPort(ui));
    ASSERT_NE(port, nullptr);
    std::vector<GRFX_ImageFile*> first(port->images, port->images + kEditorImageCount);
    host::UiContext other(*h, *main, PF_Window_COMP, 120, 80);
    ASSERT_EQ(other.open(), PF_Err_NONE);
    auto* second = dynamic_cast<Quorvale_EffectCompUIPort*>(WindowPort(other));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, port);
    for (int i = 0; i < kEditorImageCount; ++i)
        EXPECT_EQ(second->images[i], first[std::size_t(i)]) << i;
    EXPECT_NE(first[0], first[3]) << "every entry is an image of its own";

    // Without a global block nothing is copied and the table is cleared.
    GRFX_ImageFile* images[kEditorImageCount];
    std::memset(images, 0xA5, sizeof images);
    EXPECT_EQ(CopyImageArray(nullptr, images), nullptr);
    for (GRFX_ImageFile* image : images)
        EXPECT_EQ(image, nullptr);
}

} // namespace
