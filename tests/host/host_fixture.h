// A host with the host layer's own test effect loaded, one comp and one white solid.
#pragma once

#include "host/src/host.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

constexpr const char* kTestEffect = "QRV Host Test Effect";
// Parameter indices of the test effect.
enum { P_INPUT, P_AMOUNT, P_MODE, P_ENABLE, P_TINT, P_CENTRE, P_DATA, P_HIDDEN, P_COUNT };

// The message record the test effect answers with COMPLETELY_GENERAL.
struct TestMessage {
    A_long magic = 0x514d5347;
    A_long op = 1;
    A_long handled = 0;
    A_long answer = 0;
    char pad[32] = {};
};

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // A new host with the one effect of `folder`, one comp and one white solid.
    void start(const char* folder = QUORVALE_HOST_TEST_PLUGIN_DIR, const char* match_name = kTestEffect) {
        h = std::make_unique<host::Host>(host::Host::Options::recordingCalls());
        std::string err;
        ASSERT_EQ(h->loadPlugins(folder, &err), 1) << err;
        plugin = h->findPlugin(match_name);
        ASSERT_NE(plugin, nullptr);
        comp = h->newComp("Comp", 64, 32, 25, 2)->comp.get();
        layer = h->addSolid(*comp, "Solid", {1, 1, 1, 1}, 64, 32);
    }

    host::EffectInstance* apply() {
        host::EffectInstance* e = nullptr;
        EXPECT_EQ(h->applyEffect(*layer, *plugin, &e), PF_Err_NONE);
        return e;
    }

    // The commands sent so far, in order, optionally only those of one instance.
    std::vector<int> commands(uint64_t uid = 0) const {
        std::vector<int> out;
        for (auto& c : h->calls) {
            if (c.name != "Cmd")
                continue;
            std::string rest = c.args.substr(c.args.find(',') + 1);
            size_t comma = rest.find(',');
            int cmd = std::stoi(rest.substr(0, comma));
            if (uid && (comma == std::string::npos || std::stoull(rest.substr(comma + 1)) != uid))
                continue;
            out.push_back(cmd);
        }
        return out;
    }
    // Without arbitrary-data callbacks, which come around every copy.
    std::vector<int> lifecycle(uint64_t uid = 0) const {
        std::vector<int> out;
        for (int c : commands(uid))
            if (c != PF_Cmd_ARBITRARY_CALLBACK)
                out.push_back(c);
        return out;
    }

    // The instance's sequence counter, asked through COMPLETELY_GENERAL.
    A_long counter(host::EffectInstance& e) {
        TestMessage m;
        EXPECT_EQ(h->cmdCompletelyGeneral(e, &m), PF_Err_NONE);
        EXPECT_EQ(m.handled, 1);
        return m.answer;
    }

    double arbValue(PF_Handle hnd) {
        auto bytes = h->handleBytes(hnd);
        EXPECT_EQ(bytes.size(), 16u);
        double v = 0;
        if (bytes.size() == 16)
            std::memcpy(&v, bytes.data() + 8, 8);
        return v;
    }

    // A width x height 8-bit PNG of one colour (A, R, G, B); false when it cannot be written.
    static bool writeFlatPng(const std::string& path, int width, int height, const float argb[4]) {
        host::Image img;
        img.allocate(width, height, 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.set(x, y, argb);
        return host::writePng(path, img, nullptr);
    }

    template <class Suite> const Suite* suite(const char* name, int version) {
        const void* s = nullptr;
        EXPECT_EQ(h->basicSuite()->AcquireSuite(name, version, &s), kSPNoError) << name;
        return static_cast<const Suite*>(s);
    }

    std::unique_ptr<host::Host> h;
    host::Plugin* plugin = nullptr;
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
};
