// Finding the main effect among a layer's effects with the key table, against the host layer's
// installed plug-ins.
#include <string>

#include <gtest/gtest.h>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "host/src/host.h"
#include "plugin_shell/IdentityVariables.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

constexpr const char* kMain = "KM Quorvale_effect_0_6";
constexpr const char* kEmitter = "KM_Qorvle_cntrls_emitter_1";

AEGP_LayerH Handle(host::Layer* layer) {
    return reinterpret_cast<AEGP_LayerH>(layer);
}

} // namespace

TEST(MainEffectLookup, FindsTheMainEffectByItsKeyOrAnswersMinusOne) {
    host::Host host{host::Host::Options::recordingCalls()};
    std::string error;
    ASSERT_EQ(host.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    host.newComp("Comp", 32, 32, 25, 1);
    host::Comp& comp = *host.firstComp();
    host::Layer* withMain = host.addSolid(comp, "With", {1, 1, 1, 1}, 32, 32);
    host::Layer* without = host.addSolid(comp, "Without", {1, 1, 1, 1}, 32, 32);
    host::Layer* empty = host.addSolid(comp, "Empty", {1, 1, 1, 1}, 32, 32);
    host::EffectInstance* e = nullptr;
    ASSERT_EQ(host.applyEffect(*withMain, *host.findPlugin(kEmitter), &e), PF_Err_NONE);
    ASSERT_EQ(host.applyEffect(*withMain, *host.findPlugin(kMain), &e), PF_Err_NONE);
    ASSERT_EQ(host.applyEffect(*without, *host.findPlugin(kEmitter), &e), PF_Err_NONE);

    {
        AEGP_SuiteHandler suites(host.basicSuite());
        IdentityVariables ids{};
        ASSERT_EQ(GetKey(suites, ids), A_Err(0));
        ASSERT_NE(ids.mainKey, 0);
        // Seven of the fourteen controls kinds are delivered: the table is not complete.
        EXPECT_EQ(ids.foundAll, 0);
        EXPECT_NE(ids.controls[kIdentityEmitter].installedKey, 0);
        EXPECT_EQ(ids.controls[kIdentityLights].installedKey, 0);
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(suites, ids, Handle(withMain)), 1);
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(suites, ids, Handle(without)), -1);
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(suites, ids, Handle(empty)), -1);
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(suites, ids, nullptr), -1);

        // A table that never found the main effect finds it nowhere.
        IdentityVariables none{};
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(suites, none, Handle(withMain)), -1);
    }
    host.exit();
    for (const std::string& err : host.errors) {
        ADD_FAILURE() << "host reported: " << err;
    }
}

namespace {

// A calling effect's in_data: its instance and a global block that starts with the key table.
struct Caller {
    QuorvaleGlobalsHead head{};
    void* block = &head;
    PF_UtilCallbacks utils{};
    PF_InData in{};

    Caller(host::Host& host, host::EffectInstance& e) {
        AEGP_SuiteHandler suites(host.basicSuite());
        EXPECT_EQ(GetKey(suites, head.identity), A_Err(0));
        utils.host_lock_handle = [](PF_Handle h) -> void* { return *reinterpret_cast<void**>(h); };
        utils.host_unlock_handle = [](PF_Handle) {};
        in.utils = &utils;
        in.pica_basicP = host.basicSuite();
        in.global_data = reinterpret_cast<PF_Handle>(&block);
        in.effect_ref = host::Host::refOf(e);
    }
};

} // namespace

TEST(MainEffectLookup, InvalidationReachesOnlyAMainEffectOnTheCallersLayer) {
    host::Host host{host::Host::Options::recordingCalls()};
    std::string error;
    ASSERT_EQ(host.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    host.newComp("Comp", 32, 32, 25, 1);
    host::Comp& comp = *host.firstComp();
    host::Layer* withMain = host.addSolid(comp, "With", {1, 1, 1, 1}, 32, 32);
    host::Layer* without = host.addSolid(comp, "Without", {1, 1, 1, 1}, 32, 32);
    host::EffectInstance* controls = nullptr;
    host::EffectInstance* main = nullptr;
    host::EffectInstance* alone = nullptr;
    ASSERT_EQ(host.applyEffect(*withMain, *host.findPlugin(kEmitter), &controls), PF_Err_NONE);
    ASSERT_EQ(host.applyEffect(*withMain, *host.findPlugin(kMain), &main), PF_Err_NONE);
    ASSERT_EQ(host.applyEffect(*without, *host.findPlugin(kEmitter), &alone), PF_Err_NONE);

    // No main effect on the layer: nothing is written and nothing reported.
    const std::size_t reports = host.countCalls("QRV_24");
    {
        Caller caller(host, *alone);
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(&caller.in), -1);
        EXPECT_EQ(InvalidateMainEffectBuffer(&caller.in, true), A_Err(0));
    }
    EXPECT_EQ(host.countCalls("QRV_24"), reports);
    EXPECT_EQ(main->streams[std::size_t(kMainParamInvalidate)].value.v[0], 1.0);

    // Two invalidations from the controls effect beside it: values in [0, 1), each reported.
    for (int round = 1; round <= 2; ++round) {
        Caller caller(host, *controls);
        EXPECT_EQ(FindQuorvale_effectEffectOnLayer(&caller.in), 1);
        EXPECT_EQ(InvalidateMainEffectBuffer(&caller.in, true), A_Err(0));
        const double v = main->streams[std::size_t(kMainParamInvalidate)].value.v[0];
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
        EXPECT_EQ(host.countCalls("QRV_24"), reports + std::size_t(round));
    }
    host.exit();
    for (const std::string& err : host.errors) {
        ADD_FAILURE() << "host reported: " << err;
    }
}

TEST(MainEffectLookup, SwitchesAreTheMainEffectsParameters) {
    host::Host host{host::Host::Options::recordingCalls()};
    std::string error;
    ASSERT_EQ(host.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    host.newComp("Comp", 32, 32, 25, 1);
    host::Layer* layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 32, 32);
    host::EffectInstance* main = nullptr;
    ASSERT_EQ(host.applyEffect(*layer, *host.findPlugin(kMain), &main), PF_Err_NONE);
    {
        AEGP_SuiteHandler suites(host.basicSuite());
        AEGP_EffectRefH effect = nullptr;
        ASSERT_EQ(suites.EffectSuite2()->AEGP_GetLayerEffectByIndex(0, Handle(layer), 0, &effect), A_Err(0));
        for (bool solo : {true, false}) {
            for (bool helpers : {false, true}) {
                QuorvaleMasterRenderSwitches render;
                render.solo = solo;
                render.helpers = helpers;
                ASSERT_EQ(SetMainEffectRenderSwitches(suites, effect, render), A_Err(0));
                EXPECT_EQ(main->streams[std::size_t(kMainParamSolo)].value.v[0], solo ? 1 : 0);
                EXPECT_EQ(main->streams[std::size_t(kMainParamDrawHelpers)].value.v[0], helpers ? 1 : 0);
                const QuorvaleMasterRenderSwitches back = GetMainEffectRenderSwitches(suites, effect);
                EXPECT_EQ(back.solo, solo);
                EXPECT_EQ(back.helpers, helpers);
            }
        }
        for (bool shy : {true, false}) {
            QuorvaleMasterUISwitches ui;
            ui.shy = shy;
            ASSERT_EQ(SetMainEffectUISwitches(suites, effect, ui), A_Err(0));
            EXPECT_EQ(main->streams[std::size_t(kMainParamShy)].value.v[0], shy ? 1 : 0);
            EXPECT_EQ(GetMainEffectUISwitches(suites, effect).shy, shy);
        }
        suites.EffectSuite2()->AEGP_DisposeEffect(effect);
    }
    host.exit();
    for (const std::string& err : host.errors) {
        ADD_FAILURE() << "host reported: " << err;
    }
}
