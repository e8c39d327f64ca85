// A host with the host layer's test effect loaded, one 200 x 100 comp and one solid of that size
// with the effect applied, and the in_data the effect would see at time 0.
#pragma once

#include "host/src/host.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

constexpr const char* kTestEffect = "QRV Host Test Effect";
// Parameter indices of the test effect.
enum { P_INPUT, P_AMOUNT, P_MODE, P_ENABLE, P_TINT, P_CENTRE, P_DATA, P_HIDDEN, P_COUNT };

class FrameworkHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<host::Host>(host::Host::Options::recordingCalls());
        std::string err;
        ASSERT_EQ(h->loadPlugins(QUORVALE_HOST_TEST_PLUGIN_DIR, &err), 1) << err;
        plugin = h->findPlugin(kTestEffect);
        ASSERT_NE(plugin, nullptr);
        item = h->newComp("Comp", 200, 100, 25, 2);
        comp = item->comp.get();
        layer = h->addSolid(*comp, "Solid", {1, 1, 1, 1}, 200, 100);
        effect = apply(*layer);
        ASSERT_NE(effect, nullptr);
        in = inData(*effect);
        baseSuiteObjects = host::liveSuiteObjects();
        baseEffectRefs = host::liveEffectRefs();
    }

    void TearDown() override {
        if (h) {
            h->exit();
            EXPECT_TRUE(h->errors.empty()) << h->errors.front();
        }
    }

    host::EffectInstance* apply(host::Layer& l) {
        host::EffectInstance* e = nullptr;
        EXPECT_EQ(h->applyEffect(l, *plugin, &e), PF_Err_NONE);
        return e;
    }

    PF_InData inData(host::EffectInstance& e) {
        PF_InData d{};
        d.effect_ref = host::Host::refOf(e);
        d.pica_basicP = h->basicSuite();
        d.current_time = 0;
        d.time_scale = 100;
        d.time_step = 100;
        return d;
    }

    const SPBasicSuite* basic() { return h->basicSuite(); }
    AEGP_LayerH L(host::Layer* l) const { return reinterpret_cast<AEGP_LayerH>(l); }
    AEGP_CompH C(host::Comp* c) const { return reinterpret_cast<AEGP_CompH>(c); }
    AEGP_EffectRefH E(host::EffectInstance* e) const { return reinterpret_cast<AEGP_EffectRefH>(e); }

    // Suite objects and effect references handed out since SetUp and not given back.
    long leakedSuiteObjects() const { return long(host::liveSuiteObjects()) - long(baseSuiteObjects); }
    long leakedEffectRefs() const { return long(host::liveEffectRefs()) - long(baseEffectRefs); }

    std::unique_ptr<host::Host> h;
    host::Plugin* plugin = nullptr;
    host::Item* item = nullptr;
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
    host::EffectInstance* effect = nullptr;
    PF_InData in{};
    size_t baseSuiteObjects = 0;
    size_t baseEffectRefs = 0;
};
