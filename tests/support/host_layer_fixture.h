#pragma once

// A host of the host layer with one comp holding one white solid to apply effects to. Whatever the
// host reports as an error fails the test when it ends.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "host/src/host.h"

namespace test_support {

class HostLayerFixture : public ::testing::Test {
protected:
    // A new host, its plug-ins not loaded yet.
    void MakeHost(host::Host::Options options = {}) {
        options.record_calls = true;
        h = std::make_unique<host::Host>(options);
    }

    // The comp and its solid, both `width` x `height`.
    void AddCompAndLayer(A_long width, A_long height, double fps, double duration) {
        comp = h->newComp("Comp", width, height, fps, duration)->comp.get();
        layer = h->addSolid(*comp, "Solid", {1, 1, 1, 1}, width, height);
    }

    void TearDown() override {
        h->exit();
        for (const std::string& e : h->errors)
            ADD_FAILURE() << "host reported: " << e;
    }

    // The plug-in of `matchName` applied to the layer; null (a failure) when it cannot be.
    host::EffectInstance* Apply(const char* matchName) {
        host::Plugin* plugin = h->findPlugin(matchName);
        EXPECT_NE(plugin, nullptr) << matchName;
        host::EffectInstance* e = nullptr;
        if (plugin != nullptr) {
            EXPECT_EQ(h->applyEffect(*layer, *plugin, &e), PF_Err_NONE);
        }
        return e;
    }

    // The effect's index on the layer, or -1.
    int IndexOf(const host::EffectInstance* e) const {
        for (std::size_t i = 0; i < layer->effects.size(); ++i)
            if (layer->effects[i].get() == e)
                return int(i);
        return -1;
    }

    std::unique_ptr<host::Host> h;
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
};

} // namespace test_support
