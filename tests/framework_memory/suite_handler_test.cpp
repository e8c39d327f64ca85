// The suite handler, the companion suite holder and the rectangle helpers.
#include <gtest/gtest.h>

#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/host_sdk/PF_RectUtils.h"
#include "framework/memory/GR_Exception.h"
#include "tests/support/fake_host.h"

TEST(SuiteHandler, AcquiresOnFirstUseOnceAndReleasesAtScopeEnd) {
    FakeHost host;
    {
        AEGP_SuiteHandler suites(host.Basic());
        EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);
        AEGP_MemorySuite1* first = suites.MemorySuite1();
        AEGP_MemorySuite1* again = suites.MemorySuite1();
        EXPECT_EQ(first, again);
        suites.HandleSuite1();
        EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 1);
        EXPECT_EQ(host.Outstanding(kPFHandleSuite), 1);
    }
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);
    EXPECT_EQ(host.Outstanding(kPFHandleSuite), 0);
}

TEST(SuiteHandler, MissingSuiteThrows516) {
    FakeHost host;
    host.missing.insert(kAEGPMemorySuite);
    AEGP_SuiteHandler suites(host.Basic());
    try {
        suites.MemorySuite1();
        ADD_FAILURE() << "no exception";
    } catch (int err) {
        EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    }
    // A suite the host does not know at all is missing too.
    EXPECT_THROW(suites.CommandSuite1(), int);
    AEGP_SuiteHandler noHost(nullptr);
    EXPECT_THROW(noHost.HandleSuite1(), int);
}

TEST(CompanionSuite, MissingSuiteIsGRException2AndAcquiredOneIsReleased) {
    FakeHost host;
    {
        QuorvaleSuiteHandler companion(host.Basic());
        EXPECT_NE(companion.Suite(), nullptr);
        EXPECT_EQ(host.Outstanding(kQuorvaleSuite), 1);
    }
    EXPECT_EQ(host.Outstanding(kQuorvaleSuite), 0);

    host.missing.insert(kQuorvaleSuite);
    try {
        QuorvaleSuiteHandler companion(host.Basic());
        ADD_FAILURE() << "no exception";
    } catch (const GR_EXCEPTION& e) {
        EXPECT_EQ(e.code, GR_EXCEPTION_MISSING_COMPANION_SUITE);
    }
    EXPECT_EQ(host.Outstanding(kQuorvaleSuite), 0);
}

TEST(RectUtils, EmptinessAndUnion) {
    const PF_LRect empty{5, 5, 5, 10};
    const PF_LRect a{0, 0, 10, 10};
    const PF_LRect b{5, -5, 20, 8};
    EXPECT_TRUE(IsEmptyRect(&empty));
    EXPECT_FALSE(IsEmptyRect(&a));

    PF_LRect dst = a;
    UnionLRect(&b, &dst);
    EXPECT_EQ(dst.left, 0);
    EXPECT_EQ(dst.top, -5);
    EXPECT_EQ(dst.right, 20);
    EXPECT_EQ(dst.bottom, 10);

    dst = a;
    UnionLRect(&empty, &dst);
    EXPECT_EQ(dst.right, 10);
    dst = empty;
    UnionLRect(&b, &dst);
    EXPECT_EQ(dst.left, 5);
    EXPECT_EQ(dst.bottom, 8);
}
