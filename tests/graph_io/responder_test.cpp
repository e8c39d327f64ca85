// The main effect's general-call responder through the host layer: a probe effect sends records with
// the graph library's sender, the main effect answers them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "host/src/host.h"
#include "tests/graph_core/probe_plugin/graph_probe.h"
#include "tests/support/host_layer_fixture.h"

namespace {

class MainResponder : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost();
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_GRAPH_PROBE_DIR, &error), 1) << error;
        h->loadPlugins(QUORVALE_PLUGIN_DIR, &error);
        host::Plugin* probe = h->findPlugin("QRV Graph Probe");
        host::Plugin* main = h->findPlugin("KM Quorvale_effect_0_6");
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(main, nullptr) << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
        AddCompAndLayer(64, 32, 25, 2);
        ASSERT_EQ(h->applyEffect(*layer, *probe, &a), PF_Err_NONE);
        ASSERT_EQ(h->applyEffect(*layer, *main, &m), PF_Err_NONE);
    }

    // One record of `command` from the probe to the main effect; `buffer` is the data and, unless
    // `size` is given, its length the size.
    GraphProbeDrive Raw(int command, const std::string& buffer = "", int size = -1) {
        GraphProbeDrive d;
        d.op = kProbeRawRecord;
        d.target = 1;
        d.value = std::uint64_t(command);
        std::memcpy(d.data, buffer.data(), buffer.size());
        d.length = size >= 0 ? size : std::int32_t(buffer.size());
        EXPECT_EQ(h->cmdCompletelyGeneral(*a, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        return d;
    }

    GraphProbeDrive Drive(GraphProbeOp op, std::uint64_t value, const std::string& data) {
        GraphProbeDrive d;
        d.op = op;
        d.target = 1;
        d.value = value;
        std::memcpy(d.data, data.data(), data.size());
        d.length = std::int32_t(data.size());
        EXPECT_EQ(h->cmdCompletelyGeneral(*a, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        return d;
    }

    double Param(int index) { return h->streamValueAt(*m, index, 0).v[0]; }

    static std::string States(std::initializer_list<char> fills) {
        std::string s;
        for (char c : fills)
            s += std::string(16, c);
        return s;
    }

    host::EffectInstance* a = nullptr;
    host::EffectInstance* m = nullptr;
};

// Get commands copy what fits into the caller's buffer and report the record's whole length.
TEST_F(MainResponder, GetsCopyAtMostTheCallersSize) {
    const std::string record = "0123456789";
    struct Case {
        GraphProbeOp set;
        int get;
        bool hasState;
    };
    for (const Case& c :
         {Case{kProbeSetData, kTalkGetData, true}, Case{kProbeSetUIData, kTalkGetUIData, true},
          Case{kProbeSetKnownStates, kTalkGetKnownStates, false}}) {
        Drive(c.set, 31, record);
        GraphProbeDrive small = Raw(c.get, "abc");
        EXPECT_EQ(small.handled, 1) << c.get;
        EXPECT_EQ(small.resultLength, 10) << c.get;
        EXPECT_EQ(std::string(small.result, 4), std::string("012\0", 4)) << c.get;
        if (c.hasState) {
            EXPECT_EQ(small.resultValue, 31u) << c.get;
        }
        // A size of 0 copies nothing and still tells the length.
        GraphProbeDrive none = Raw(c.get, "xyz", 0);
        EXPECT_EQ(none.resultLength, 10) << c.get;
        EXPECT_EQ(std::string(none.result, 3), "xyz") << c.get;
        // A buffer of the record's length takes it whole.
        GraphProbeDrive whole = Raw(c.get, std::string(10, ' '));
        EXPECT_EQ(std::string(whole.result, 10), record) << c.get;
    }
}

// Command 19 steps the caching counter parameter when the controls effects' states differ from
// those remembered; only whole 16-byte states within the size are read. Command 20 sets the
// reference value and makes the next command 19 take the states afresh.
TEST_F(MainResponder, CachedStatesAndReferenceValue) {
    // The counter starts at its default.
    const double c0 = Param(kMainParamCachingCounter);
    // The first list is remembered.
    Raw(kTalkCachedStates, States({'A', 'B'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 0);
    // The same two states and a partial third: the partial one is not read.
    Raw(kTalkCachedStates, States({'A', 'B'}) + std::string(8, 'C'));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 0);
    // A changed state, then a shorter list, each step the counter.
    Raw(kTalkCachedStates, States({'A', 'X'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 1);
    Raw(kTalkCachedStates, States({'A'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 2);

    // A new reference equal to the invalidation parameter: the next list is remembered without a step.
    double x = Param(kMainParamInvalidate);
    std::string ref(reinterpret_cast<const char*>(&x), sizeof x);
    GraphProbeDrive set = Raw(kTalkCachingRefValue, ref);
    EXPECT_EQ(set.handled, 1);
    Raw(kTalkCachedStates, States({'Q'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 2);
    Raw(kTalkCachedStates, States({'Q'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 2);
    Raw(kTalkCachedStates, States({'R'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 3);

    // A reference that the invalidation parameter does not hold suppresses the step; a short value is
    // not read.
    Raw(kTalkCachingRefValue, std::string(4, '\x01'));
    Raw(kTalkCachedStates, States({'S', 'T'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 4);
    const double other = x + 0.25;
    Raw(kTalkCachingRefValue, std::string(reinterpret_cast<const char*>(&other), sizeof other));
    Raw(kTalkCachedStates, States({'U', 'V', 'W'}));
    EXPECT_EQ(Param(kMainParamCachingCounter), c0 + 4);
}

} // namespace
