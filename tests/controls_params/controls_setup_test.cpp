// The controls parameter-setup procedure and the arbitrary-data handlers against a host of the
// test's own: order of adding, failures of adds and of default values, and the default values'
// bytes and failure paths.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/params/ControlsArbHandlers.h"
#include "controls/params/ControlsParamsSetup.h"
#include "tests/support/fake_host.h"

namespace {

using namespace controls_rows;

// A small build: every handler kind once, between plain rows.
constexpr ControlsParamRow kRows[] = {
    Arb(100, "Over Life", ControlsArbKind::lineGraph, T | U),
    FloatSlider(101, "Amount", -10, 10, -1, 1, 0.5f, 2, S),
    Arb(102, "Starting With", ControlsArbKind::text, T),
    Popup(103, "Kind:", 4, 2, "A|B|C", S | T),
    Arb(104, "Map To", ControlsArbKind::mapTo, T),
    Arb(105, "Gradient", ControlsArbKind::colorGraph, T),
};
const ControlsBuild kSmallBuild{"small", "small", kRows, ControlsParamCountOf(std::size(kRows))};

// A handler whose defaults always fail.
class RefusingHandler : public GRFX_AE_Arb_Handler {
public:
    PF_Err Arb_CreateDefault(PF_ArbitraryH*, PF_InData*, PF_OutData*) override {
        return PF_Err_OUT_OF_MEMORY;
    }
};

class SetupProcedure : public ::testing::Test {
protected:
    FakeHost fake;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
    LineGraphParamArbHandler lineGraph;
    ColorGraphParamArbHandler colorGraph;
    TextParamArbHandler text;
    MapToGraphParamArbHandler mapTo;
    ControlsArbHandlers handlers{&lineGraph, &colorGraph, &text, &mapTo};

    // What the host was given.
    std::vector<PF_ParamDef> added;
    std::vector<std::string> names;
    int refuseAt = 0; // 1-based index of the add to refuse, 0 for none
    int registrations = 0;
    PF_CustomUIInfo ui{};

    static SetupProcedure* current;

    static PF_Err AddParam(PF_ProgPtr, PF_ParamIndex index, PF_ParamDefPtr def) {
        if (index != -1)
            return PF_Err_BAD_CALLBACK_PARAM;
        if (int(current->added.size()) + 1 == current->refuseAt)
            return PF_Err_BAD_CALLBACK_PARAM;
        current->added.push_back(*def);
        current->names.emplace_back(def->name);
        return PF_Err_NONE;
    }
    static PF_Err RegisterUI(PF_ProgPtr, PF_CustomUIInfo* info) {
        ++current->registrations;
        current->ui = *info;
        return PF_Err_NONE;
    }
    static A_char* Strcpy(A_char* dst, const A_char* src) { return std::strcpy(dst, src); }

    void SetUp() override {
        current = this;
        fake.FillUtils(utils);
        utils.ansi.strcpy = Strcpy;
        in.pica_basicP = const_cast<SPBasicSuite*>(fake.Basic());
        in.utils = &utils;
        in.inter.add_param = AddParam;
        in.inter.register_ui = RegisterUI;
        out.num_params = -1;
    }
    void TearDown() override {
        for (PF_ParamDef& d : added)
            if (d.param_type == PF_Param_ARBITRARY_DATA && d.u.arb_d.dephault != nullptr)
                utils.host_dispose_handle(d.u.arb_d.dephault);
        EXPECT_EQ(fake.LiveHandles(), 0u);
        current = nullptr;
    }

    size_t DefaultsMade() const {
        size_t n = 0;
        for (const PF_ParamDef& d : added)
            n += d.param_type == PF_Param_ARBITRARY_DATA && d.u.arb_d.dephault != nullptr;
        return n;
    }
};

SetupProcedure* SetupProcedure::current = nullptr;

TEST_F(SetupProcedure, AddsTheHeaderThenTheRowsAndRegistersTheUI) {
    ASSERT_EQ(SetupControlsParams(&in, &out, kSmallBuild, handlers), PF_Err_NONE);
    ASSERT_EQ(added.size(), 12u);
    EXPECT_EQ(out.num_params, 13);
    const std::vector<std::string> wantNames = {
        "uid",       "undo data", "undo ui",       "",      "",       "Dummy",
        "Over Life", "Amount",    "Starting With", "Kind:", "Map To", "Gradient"};
    EXPECT_EQ(names, wantNames);
    const std::vector<A_long> wantIds = {1, 2, 3, 4, 7, 6, 100, 101, 102, 103, 104, 105};
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(added[i].uu.id, wantIds[i]) << "index " << i + 1;
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(ui.events, PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT);
    EXPECT_EQ(ui.comp_ui_width, 0);

    // Plain rows carry no handler; the others their kind's object, which made their default.
    const std::vector<std::pair<size_t, GRFX_AE_Arb_Handler*>> arbRows = {
        {0, nullptr}, {1, nullptr}, {2, nullptr},     {6, &lineGraph},
        {8, &text},   {10, &mapTo}, {11, &colorGraph}};
    for (const auto& [at, handler] : arbRows) {
        EXPECT_EQ(added[at].u.arb_d.refconPV, handler) << "index " << at + 1;
        EXPECT_EQ(added[at].u.arb_d.id, added[at].uu.id);
        EXPECT_NE(added[at].u.arb_d.dephault, nullptr);
    }
    EXPECT_EQ(DefaultsMade(), 7u);
    EXPECT_EQ(utils.host_get_handle_size(added[6].u.arb_d.dephault), kLineGraphDefaultHandleSize);
    EXPECT_EQ(utils.host_get_handle_size(added[10].u.arb_d.dephault), kMapToGraphHandleSize);

    // Type fields: values equal defaults.
    EXPECT_FLOAT_EQ(added[7].u.fs_d.dephault, 0.5f);
    EXPECT_DOUBLE_EQ(added[7].u.fs_d.value, 0.5);
    EXPECT_EQ(added[9].u.pd.num_choices, 4);
    EXPECT_EQ(added[9].u.pd.value, 2);
    EXPECT_STREQ(added[9].u.pd.u.namesptr, "A|B|C");
}

TEST_F(SetupProcedure, RefusedAddEndsTheSetupAtOnce) {
    refuseAt = 9; // "Starting With", after a line graph got its default
    EXPECT_EQ(SetupControlsParams(&in, &out, kSmallBuild, handlers), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(added.size(), 8u);
    EXPECT_EQ(registrations, 0);
    EXPECT_EQ(out.num_params, -1);
    // The refused parameter's default went back to the host; TearDown counts the rest.
    EXPECT_EQ(DefaultsMade(), 4u);
}

// A failed default: every row is still added, no later default is made, the UI is not registered,
// the count is set and the failure is the result.
TEST_F(SetupProcedure, FailedDefaultIsTheResultAndStopsLaterDefaults) {
    RefusingHandler refusing;
    struct Case {
        const char* what;
        bool noHostHandles;
        GRFX_AE_Arb_Handler* lineGraphHandler;
        size_t defaultsMade;
    };
    const Case cases[] = {
        {"the first default (index 1) fails", true, &lineGraph, 0},
        {"the line graph's default (index 7) fails", false, &refusing, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        added.clear();
        names.clear();
        registrations = 0;
        out.num_params = -1;
        fake.nullPFHandle = c.noHostHandles;
        ControlsArbHandlers h = handlers;
        h.lineGraph = c.lineGraphHandler;
        EXPECT_EQ(SetupControlsParams(&in, &out, kSmallBuild, h), PF_Err_OUT_OF_MEMORY);
        fake.nullPFHandle = false;
        EXPECT_EQ(added.size(), 12u);
        EXPECT_EQ(DefaultsMade(), c.defaultsMade);
        EXPECT_EQ(registrations, 0);
        EXPECT_EQ(out.num_params, 13);
        for (PF_ParamDef& d : added)
            if (d.param_type == PF_Param_ARBITRARY_DATA && d.u.arb_d.dephault != nullptr) {
                utils.host_dispose_handle(d.u.arb_d.dephault);
                d.u.arb_d.dephault = nullptr;
            }
    }
}

TEST_F(SetupProcedure, WithoutHandlerObjectsEveryDefaultIsPlain) {
    ASSERT_EQ(SetupControlsParams(&in, &out, kSmallBuild, ControlsArbHandlers{}), PF_Err_NONE);
    for (const PF_ParamDef& d : added)
        if (d.param_type == PF_Param_ARBITRARY_DATA) {
            EXPECT_EQ(d.u.arb_d.refconPV, nullptr);
            EXPECT_EQ(utils.host_get_handle_size(d.u.arb_d.dephault), 56u);
        }
}

// Each handler's default: handle size, header and payload; and nothing stored when the host gives
// no handle or cannot lock it.
TEST_F(SetupProcedure, HandlersMakeTheirDefaultsOrNothing) {
    struct Case {
        const char* kind;
        GRFX_AE_Arb_Handler* handler;
        size_t handleSize;
        int32_t length;
    };
    const Case cases[] = {
        {"line graph", &lineGraph, 80, 24},
        {"colour graph", &colorGraph, 116, 60},
        {"text", &text, 88, 0},
        {"map-to graph", &mapTo, 860, 804},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PF_ArbitraryH h = nullptr;
        ASSERT_EQ(c.handler->Arb_CreateDefault(&h, &in, &out), PF_Err_NONE);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(utils.host_get_handle_size(h), c.handleSize);
        const auto* bytes = static_cast<const unsigned char*>(utils.host_lock_handle(h));
        int32_t words[3];
        std::memcpy(words, bytes, sizeof words);
        EXPECT_EQ(words[0], 1);
        EXPECT_EQ(words[1], 1);
        EXPECT_EQ(words[2], 31415926);
        int32_t length = -1;
        std::memcpy(&length, bytes + 32, 4);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(bytes[36], 1);
        EXPECT_EQ(bytes[48], c.length == 0 ? 0 : bytes[48]); // the empty text ends at once
        utils.host_unlock_handle(h);
        utils.host_dispose_handle(h);

        for (bool lockFails : {false, true}) {
            fake.nullPFHandle = !lockFails;
            fake.refuseHandleLock = lockFails;
            PF_ArbitraryH untouched = reinterpret_cast<PF_ArbitraryH>(&words);
            EXPECT_EQ(c.handler->Arb_CreateDefault(&untouched, &in, &out), PF_Err_OUT_OF_MEMORY);
            EXPECT_EQ(untouched, reinterpret_cast<PF_ArbitraryH>(&words));
            EXPECT_EQ(fake.LiveHandles(), 0u);
        }
        fake.nullPFHandle = false;
        fake.refuseHandleLock = false;
    }
}

} // namespace
