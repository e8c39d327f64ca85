// The memory probe of heavy commands.
#include <gtest/gtest.h>

#include "framework/memory/GR_Exception.h"
#include "plugin_shell/AeRamCheckThrower.h"
#include "tests/support/fake_host.h"

TEST(MemoryProbe, ZeroBytesDoesNothing) {
    FakeHost host;
    // With the suite missing, a probe that tried to take it would throw, so passing shows that
    // zero bytes returns before the suite is needed.
    host.missing.insert(kAEGPMemorySuite);
    EXPECT_NO_THROW(AeRamCheckThrower(0, host.Basic(), 0));
    EXPECT_EQ(host.NewMemHandleCalls(), 0u);
}

TEST(MemoryProbe, AGrantedBlockIsFreedAtOnce) {
    FakeHost host;
    EXPECT_NO_THROW(AeRamCheckThrower(kAeRamCheckRenderBytes, host.Basic(), 7));
    EXPECT_EQ(host.NewMemHandleCalls(), 1u);
    EXPECT_EQ(host.LastName(), " ");
    EXPECT_EQ(host.LiveMemHandles(), 0u);
    // The suite itself must be given back too, not just the block taken from it.
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);
}

TEST(MemoryProbe, EveryRefusalIsGRException1) {
    struct Case {
        const char* name;
        bool refuse, null, missing;
    };
    for (const Case& c : {Case{"refused", true, false, false}, Case{"null handle", false, true, false},
                          Case{"suite missing", false, false, true}}) {
        // A fresh host for each case keeps one case's refusal from leaking into the next.
        FakeHost host;
        host.refuseNew = c.refuse;
        host.nullHandle = c.null;
        if (c.missing) {
            host.missing.insert(kAEGPMemorySuite);
        }
        try {
            AeRamCheckThrower(kAeRamCheckEventBytes, host.Basic(), 0);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const GR_EXCEPTION& e) {
            EXPECT_EQ(e.code, GR_EXCEPTION_OUT_OF_MEMORY) << c.name;
        }
    }
}

TEST(MemoryProbe, HandlerFormLetsAMissingSuiteThrough) {
    FakeHost host;
    host.missing.insert(kAEGPMemorySuite);
    AEGP_SuiteHandler suites(host.Basic());
    // Given a ready handler, the missing suite surfaces as a plain int, whereas the basic-suite
    // form above turns the same condition into GR_EXCEPTION; callers of this form must catch both
    // types.
    EXPECT_THROW(AeRamCheckThrower(16, suites, 0), int);
}
