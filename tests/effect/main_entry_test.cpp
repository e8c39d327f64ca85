// The main effect's dispatch on a host of the test's own: global set-up and take-down, the
// parameter-setup frame.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/SimulationSwitch.h"
#include "framework/memory/GR_GlobalMem.h"
#include "tests/support/fake_host.h"

namespace {

std::vector<PF_ParamDef> g_added;
int g_registered = 0;
PF_CustomUIInfo g_ui{};
PF_Err g_addError = PF_Err_NONE;
int g_defaultsMade = 0;
PF_Err g_defaultError = PF_Err_NONE;

PF_Err AddParam(PF_ProgPtr, PF_ParamIndex index, PF_ParamDefPtr def) {
    EXPECT_EQ(index, -1);
    if (g_addError != PF_Err_NONE) {
        return g_addError;
    }
    g_added.push_back(*def);
    return PF_Err_NONE;
}

PF_Err RegisterUI(PF_ProgPtr, PF_CustomUIInfo* info) {
    ++g_registered;
    g_ui = *info;
    return PF_Err_NONE;
}

PF_Err MakeDefault(PF_InData*, PF_OutData*, PF_ArbitraryH* slot) {
    ++g_defaultsMade;
    if (g_defaultError != PF_Err_NONE) {
        return g_defaultError;
    }
    *slot = reinterpret_cast<PF_ArbitraryH>(0x1234);
    return PF_Err_NONE;
}

PF_ParamDef Row(PF_ParamType type, const char* name) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = type;
    std::strncpy(def.name, name, sizeof def.name - 1);
    return def;
}

struct MainEntry : ::testing::Test {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
    std::vector<PF_ParamDef> table;
    QuorvaleEffectDescription effect;

    void SetUp() override {
        host.FillUtils(utils);
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        in.version.major = 13;
        in.version.minor = 9;
        in.inter.add_param = AddParam;
        in.inter.register_ui = RegisterUI;
        g_added.clear();
        g_registered = 0;
        g_ui = PF_CustomUIInfo{};
        g_addError = PF_Err_NONE;
        g_defaultsMade = 0;
        g_defaultError = PF_Err_NONE;
    }
    void TearDown() override {
        // The test binary's own allocator must not keep pointing at this test's host.
        std::lock_guard<std::mutex> lock(grGlobalMemHandlerMutex);
        grGlobalMemHandler.SetBasicSuite(nullptr);
        grGlobalMemHandler.SetHostFlag(false);
    }

    PF_Err Run(PF_Cmd cmd) {
        effect.params = table;
        return QuorvaleEffectEntry(effect, cmd, &in, &out, nullptr, nullptr, nullptr);
    }
};

} // namespace

TEST_F(MainEntry, GlobalSetupAndSetdownLeaveNothingBehind) {
    ASSERT_EQ(Run(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(out.my_version, 590849u);
    EXPECT_EQ(out.out_flags2, 0xE0140E);
    ASSERT_NE(out.global_data, nullptr);
    EXPECT_EQ(host.LiveRegistrations(), 1u);
    EXPECT_EQ(host.LiveMemHandles(), 1u); // the sequence-data handler, in host memory

    in.global_data = out.global_data;
    EXPECT_EQ(Run(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(out.global_data, nullptr);
    EXPECT_EQ(host.LiveHandles(), 0u);
    EXPECT_EQ(host.LiveMemHandles(), 0u);
    EXPECT_EQ(host.Outstanding(kPFHandleSuite), 0);
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);
}

TEST_F(MainEntry, GlobalSetupFailuresAreReportedAndCleanedUp) {
    struct Case {
        const char* name;
        bool nullHandle, refuseLock;
        A_Err registerError;
        PF_Err expected;
    };
    for (const Case& c :
         {Case{"no handle", true, false, 0, PF_Err_INTERNAL_STRUCT_DAMAGED},
          Case{"handle cannot be locked", false, true, 0, PF_Err_OUT_OF_MEMORY},
          Case{"registration refused", false, false, PF_Err_OUT_OF_MEMORY, PF_Err_OUT_OF_MEMORY}}) {
        host.nullPFHandle = c.nullHandle;
        host.refuseHandleLock = c.refuseLock;
        host.registerError = c.registerError;
        out = PF_OutData{};
        EXPECT_EQ(Run(PF_Cmd_GLOBAL_SETUP), c.expected) << c.name;
        EXPECT_EQ(out.global_data, nullptr) << c.name;
        EXPECT_EQ(host.LiveHandles(), 0u) << c.name;
        EXPECT_EQ(host.LiveMemHandles(), 0u) << c.name;
    }
}

TEST_F(MainEntry, CommandsThatNeedTheGlobalBlockFailWithoutIt) {
    for (PF_Cmd cmd : {PF_Cmd_SEQUENCE_SETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_SMART_RENDER, PF_Cmd_EVENT}) {
        EXPECT_EQ(Run(cmd), PF_Err_INTERNAL_STRUCT_DAMAGED) << cmd;
    }
    // About and global setdown do without it.
    EXPECT_EQ(Run(PF_Cmd_ABOUT), PF_Err_NONE);
    EXPECT_STREQ(std::string(out.return_msg).substr(0, 16).c_str(), "Quorvale, v1.2.1");
    EXPECT_EQ(Run(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
}

TEST_F(MainEntry, ParamsFrameRegistersTheTableAndTheCustomUI) {
    table = {Row(PF_Param_FLOAT_SLIDER, "A"), Row(PF_Param_ARBITRARY_DATA, "Undo"),
             Row(PF_Param_CHECKBOX, "B")};
    effect.makeDefaultArb = MakeDefault;
    EXPECT_EQ(Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    ASSERT_EQ(g_added.size(), 3u);
    EXPECT_STREQ(g_added[0].name, "A");
    EXPECT_EQ(g_added[1].u.arb_d.dephault, reinterpret_cast<PF_ArbitraryH>(0x1234));
    EXPECT_EQ(g_registered, 1);
    EXPECT_EQ(g_ui.events, PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT);
    EXPECT_EQ(out.num_params, 4);
}

TEST_F(MainEntry, ParamsFrameStopsMakingDefaultsAfterAFailedOne) {
    table = {Row(PF_Param_ARBITRARY_DATA, "U1"), Row(PF_Param_ARBITRARY_DATA, "U2"),
             Row(PF_Param_ARBITRARY_DATA, "U3")};
    effect.makeDefaultArb = MakeDefault;
    g_defaultError = PF_Err_OUT_OF_MEMORY;
    EXPECT_EQ(Run(PF_Cmd_PARAMS_SETUP), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(g_defaultsMade, 1);
    ASSERT_EQ(g_added.size(), 3u);
    for (const PF_ParamDef& def : g_added) {
        EXPECT_EQ(def.u.arb_d.dephault, nullptr);
    }
    EXPECT_EQ(g_registered, 0);
    EXPECT_EQ(out.num_params, 4);
}

TEST_F(MainEntry, ParamsFrameEndsAtTheFirstAddError) {
    table = {Row(PF_Param_FLOAT_SLIDER, "A"), Row(PF_Param_FLOAT_SLIDER, "B")};
    g_addError = PF_Err_BAD_CALLBACK_PARAM;
    EXPECT_EQ(Run(PF_Cmd_PARAMS_SETUP), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(g_registered, 0);
}

TEST_F(MainEntry, ParamsFrameDisposesTheDefaultOfARefusedParameter) {
    table = {Row(PF_Param_ARBITRARY_DATA, "Undo")};
    effect.makeDefaultArb = [](PF_InData* in_data, PF_OutData*, PF_ArbitraryH* slot) -> PF_Err {
        ++g_defaultsMade;
        *slot = in_data->utils->host_new_handle(16);
        return PF_Err_NONE;
    };
    g_addError = PF_Err_BAD_CALLBACK_PARAM;
    EXPECT_EQ(Run(PF_Cmd_PARAMS_SETUP), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(g_defaultsMade, 1);
    EXPECT_EQ(host.LiveHandles(), 0u);
}

TEST_F(MainEntry, EmptyTableGivesTheInputLayerOnly) {
    EXPECT_EQ(Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    EXPECT_EQ(out.num_params, 1);
    EXPECT_EQ(g_registered, 1);
}

TEST(CacheFolder, DefaultFolderSitsBesideTheProjectWithAFreshUID) {
    struct Case {
        const char* project;
        const char* prefix;
    };
    for (const Case& c : {Case{"/home/u/shots/shot.qrv", "/home/u/shots/Quorvale_Cache/"},
                          Case{"shot.qrv", "./Quorvale_Cache/"}, Case{"/shot.qrv", "/Quorvale_Cache/"}}) {
        const std::string folder = DefaultCacheFolder(c.project);
        ASSERT_EQ(folder.rfind(c.prefix, 0), 0u) << folder;
        const std::string uid = folder.substr(std::strlen(c.prefix));
        EXPECT_FALSE(uid.empty()) << folder;
        EXPECT_EQ(uid.find_first_not_of("0123456789"), std::string::npos) << folder;
        EXPECT_NE(uid[0], '0') << folder;
    }
    EXPECT_NE(DefaultCacheFolder("/p/x.qrv"), DefaultCacheFolder("/p/x.qrv"));
}
