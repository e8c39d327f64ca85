// Undo entries and cache busting of the main effect through the host layer, driven through the
// sequence-data probe (the main effect with a hook that runs those operations on an instance).
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/src/host.h"
#include "tests/sequence/probe_plugin/seq_probe.h"

namespace {

constexpr const char* kProbe = "QRV Sequence Probe";

using R = SeqProbeRecord;

struct Values {
    uint64_t state;
    std::string bytes;
};

// Each test gets its own host with one composition, one solid and the probe applied to it. `e`
// points into the host's open project, so it must be fetched again after a reopen.
struct SeqUndo : ::testing::Test {
    host::Host host;
    host::EffectInstance* e = nullptr;

    void SetUp() override {
        std::string error;
        ASSERT_EQ(host.loadPlugins(QUORVALE_SEQ_PROBE_DIR, &error), 1) << error;
        host.newComp("Comp", 32, 32, 25, 2);
        host::Layer* layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 32, 32);
        ASSERT_EQ(host.applyEffect(*layer, *host.findPlugin(kProbe), &e), PF_Err_NONE);
    }
    // exit() comes before the errors are read, so that errors recorded during shutdown fail the
    // test too.
    void TearDown() override {
        host.exit();
        for (const std::string& err : host.errors) {
            ADD_FAILURE() << "host reported: " << err;
        }
    }

    // The record is passed by value, the effect writes its answer into that copy, and the copy is
    // returned. A success code alone is not enough: `answered` shows that the hook really carried
    // out the operation.
    R Send(R r) {
        EXPECT_EQ(host.cmdCompletelyGeneral(*e, &r), PF_Err_NONE);
        EXPECT_EQ(r.answered, 1) << "op " << r.op;
        return r;
    }
    void Set(int32_t which, const Values& v) {
        R r;
        r.op = R::kSetRecord;
        r.which = which;
        r.state = v.state;
        r.length = int32_t(v.bytes.size());
        std::memcpy(r.bytes, v.bytes.data(), v.bytes.size());
        Send(r);
    }
    // kGetRecord may first take over a newer value from the undo parameter, while kPeekRecord
    // reports what the session holds at that moment.
    Values Get(int32_t which, int32_t op = R::kGetRecord) {
        R r;
        r.op = op;
        r.which = which;
        r = Send(r);
        return Values{r.state, std::string(r.bytes, std::size_t(r.length))};
    }
    // The undo parameter's value: the flat block's unique number and its payload.
    Values Entry(int index) {
        const std::vector<uint8_t> b = host.handleBytes(e->streams[std::size_t(index)].value.arb);
        // The payload starts at 48, after the number at 24, the length at 32 and the inline flag
        // at 36.
        EXPECT_GE(b.size(), 56u);
        Values v{0, ""};
        int32_t length = 0;
        std::memcpy(&v.state, &b[24], 8);
        std::memcpy(&length, &b[32], 4);
        EXPECT_EQ(b[36], 1) << "inline";
        EXPECT_LE(std::size_t(48 + length), b.size());
        v.bytes.assign(reinterpret_cast<const char*>(&b[48]), std::size_t(length));
        return v;
    }
    // All four records, general state first.
    std::vector<Values> SetAll(uint64_t base, const std::string& tag) {
        // Base 0x100 gives the numbers 0x100 to 0x103. Another call needs a base at least 4 away,
        // because a takeover is decided by the number and not by the bytes. The general state has
        // no payload.
        std::vector<Values> v{
            {base, ""}, {base + 1, "data " + tag}, {base + 2, "ui " + tag}, {base + 3, "known " + tag}};
        host.startUndoGroup("Quorvale change value");
        for (int32_t which = 0; which < 4; ++which) {
            Set(which, v[std::size_t(which)]);
        }
        host.endUndoGroup();
        return v;
    }
    // Reading through Get can itself trigger the takeover, so this check also brings the session
    // up to date with the undo parameters.
    void ExpectAll(const std::vector<Values>& v, const char* what) {
        for (int32_t which = 0; which < 4; ++which) {
            const Values got = Get(which);
            EXPECT_EQ(got.state, v[std::size_t(which)].state) << what << ", record " << which;
            EXPECT_EQ(got.bytes, v[std::size_t(which)].bytes) << what << ", record " << which;
        }
    }

    double Param(int index) const { return e->streams[std::size_t(index)].value.v[0]; }
    void SetParam(int index, double value) {
        host::Value v;
        v.v[0] = value;
        ASSERT_EQ(host.setParam(*e, index, v), PF_Err_NONE);
    }
};

} // namespace

TEST_F(SeqUndo, TheHiddenUndoParametersMirrorTheFourRecords) {
    const std::vector<Values> v = SetAll(0x100, "one");
    const PF_ParamIndex undoParams[] = {kMainParamUndoGeneralState, kMainParamUndoData, kMainParamUndoUI,
                                        kMainParamUndoKnownStates};
    for (std::size_t which = 0; which < 4; ++which) {
        const Values entry = Entry(undoParams[which]);
        EXPECT_EQ(entry.state, v[which].state) << "parameter " << undoParams[which];
        EXPECT_EQ(entry.bytes, v[which].bytes) << "parameter " << undoParams[which];
    }
    // The four changes form one undo group.
    ASSERT_EQ(host.undoStack().size(), 1u);
    EXPECT_EQ(host.undoStack().back().name, "Quorvale change value");
}

TEST_F(SeqUndo, OneUndoBringsTheFourRecordsBackTogether) {
    const std::vector<Values> first = SetAll(0x100, "one");
    const std::vector<Values> second = SetAll(0x200, "two");
    ExpectAll(second, "after the second change");

    // Undo puts back the parameter values; the session's records follow when ExpectAll reads them.
    ASSERT_TRUE(host.undo());
    ExpectAll(first, "after one undo");
    ASSERT_TRUE(host.redo());
    ExpectAll(second, "after redo");

    // A stored value with another state number is taken over on reading; the same number is not.
    ASSERT_TRUE(host.undo());
    ExpectAll(first, "after undo again");
    // ExpectAll's reads have already taken the first values over, so a peek finds them in the
    // session itself.
    const Values peeked = Get(R::kNodeData, R::kPeekRecord);
    EXPECT_EQ(peeked.bytes, first[1].bytes);
}

TEST_F(SeqUndo, KnownStatesAreTakenFromTheirUndoEntryAfterAReopen) {
    const std::vector<Values> v = SetAll(0x300, "kept");
    const std::string path = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/sequence/undo-reopen.json";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    ASSERT_EQ(host.save(path, &error), PF_Err_NONE) << error;
    host.closeProject();
    ASSERT_EQ(host.open(path, &error), PF_Err_NONE) << error;
    // The old pointer belonged to the closed project; the reopened one has a new instance.
    e = host.firstComp()->layers[0]->effects[0].get();

    // Loaded: the known states' number is not stored, so their undo entry is taken over on reading.
    const Values loaded = Get(R::kKnownStates, R::kPeekRecord);
    EXPECT_EQ(loaded.state, 0u);
    EXPECT_EQ(loaded.bytes, v[3].bytes);
    EXPECT_EQ(Get(R::kKnownStates).state, v[3].state);
    // The other three numbers are stored with the session, so peeks find 0x300 to 0x302 without a
    // takeover.
    for (int32_t which = 0; which < 3; ++which) {
        EXPECT_EQ(Get(which, R::kPeekRecord).state, v[std::size_t(which)].state) << which;
    }
}

TEST_F(SeqUndo, CachingCounterStepsWhenTheStatesDifferAndWraps) {
    // Two different parameter states stand for the controls effects' states before and after a change.
    const PF_State a = host.paramState(*e, kMainParamTimeRemapping);
    const PF_State b = host.paramState(*e, kMainParamTimeRemappingOn);
    auto change = [&](std::vector<PF_State> states) {
        R r;
        r.op = R::kChangeCaching;
        r.stateCount = int32_t(states.size());
        std::memcpy(r.states, states.data(), states.size() * sizeof(PF_State));
        Send(r);
    };
    auto updateRef = [&](double value) {
        R r;
        r.op = R::kUpdateCachingRef;
        r.value = value;
        Send(r);
    };
    struct Step {
        const char* what;
        std::function<void()> action;
        double counter; // the caching counter afterwards
    };
    const double x0 = Param(kMainParamInvalidate);
    // Another value within the parameter's range, 0 to 1 (the host keeps values within it).
    const double x1 = x0 < 0.5 ? x1 : x0 - 0.5;
    // The steps build on each other, so their order matters. State a is remembered at 0; b differs
    // and gives 1, and b again gives 2, because a stays the remembered state. Going back to a adds
    // nothing, and {a, b} differs by its count alone, giving 3.
    const Step steps[] = {
        {"the first states are remembered",
         [&] {
             SetParam(kMainParamCachingCounter, 0);
             change({a});
         },
         0},
        {"other states step the counter", [&] { change({b}); }, 1},
        {"the remembered states stay", [&] { change({b}); }, 2},
        {"the remembered states again", [&] { change({a}); }, 2},
        {"another count of states",
         [&] {
             change({a, b});
         },
         3},
        {"the invalidation parameter changed by another path",
         [&] {
             SetParam(kMainParamInvalidate, x1);
             change({b});
         },
         3},
        {"a new reference takes the states again",
         [&] {
             // After a new reference the next change only remembers its states, so a leaves the
             // counter at 3 and the following b makes it 4.
             updateRef(x1);
             change({a});
         },
         3},
        {"and counts on from there", [&] { change({b}); }, 4},
        {"the parameter set below the counter",
         [&] {
             // The session last counted to 4, so a parameter of 2 was set by someone else. The
             // change then leaves that value alone, although b differs from the remembered a;
             // 20000 below is treated the same way.
             SetParam(kMainParamCachingCounter, 2);
             change({b});
         },
         2},
        {"the parameter set far above the counter",
         [&] {
             SetParam(kMainParamCachingCounter, 20000);
             change({b});
         },
         20000},
        {"taken again near the wrap",
         [&] {
             SetParam(kMainParamCachingCounter, 99999);
             // Without a new reference the 99999 would count as set from outside and b would not
             // step it. With it, a is remembered at 99999 and the next b gives 100,000, which
             // becomes 0.
             updateRef(x1);
             change({a});
         },
         99999},
        {"the counter wraps at 100,000", [&] { change({b}); }, 0},
        {"and goes on after the wrap", [&] { change({b}); }, 1},
        {"and on", [&] { change({b}); }, 2},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(Param(kMainParamCachingCounter), s.counter) << s.what;
    }
    R peek;
    peek.op = R::kPeekCaching;
    peek = Send(peek);
    // The session's own counter agrees with the parameter after the last step, and the one
    // remembered state is the a taken near the wrap.
    EXPECT_EQ(peek.cachingCounter, 2);
    EXPECT_EQ(peek.cachingValid, 1);
    EXPECT_EQ(peek.stateCount, 1);
}
