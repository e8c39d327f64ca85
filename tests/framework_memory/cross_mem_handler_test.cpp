// GRFX_CrossMemHandler on its own: host first, heap fallback, batch mode, refusals.
#include <csignal>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "framework/memory/GRFX_CrossMemHandler.h"
#include "framework/memory/GR_Exception.h"
#include "tests/support/fake_host.h"

namespace {

// A handler set up the way global setup sets up the global one.
struct HostHandler : ::testing::Test {
    FakeHost host;
    GRFX_CrossMemHandler handler;

    void SetUp() override {
        handler.SetBasicSuite(host.Basic());
        handler.SetHostFlag(true);
        handler.SetHeapFallback(true);
    }
};

int ExceptionCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const GR_EXCEPTION& e) {
        return e.code;
    }
    return 0;
}

} // namespace

TEST(CrossMemHandler, DefaultIsHeapOnly) {
    GRFX_CrossMemHandler handler;
    EXPECT_FALSE(handler.UsesHost());
    EXPECT_TRUE(handler.HeapFallback());
    GRFX_CrossMem mem = handler.Allocate(64);
    EXPECT_EQ(mem.hostH, nullptr);
    ASSERT_NE(mem.heapP, nullptr);
    EXPECT_EQ(mem.memP, mem.heapP);
    EXPECT_EQ(handler.Lock(mem), mem.heapP);
    handler.Dispose(mem);
    EXPECT_EQ(mem.memP, nullptr);
    EXPECT_EQ(mem.heapP, nullptr);
}

TEST(CrossMemHandler, HostOffAndFallbackOffRefusesEveryRequest) {
    GRFX_CrossMemHandler handler;
    handler.SetHeapFallback(false);
    for (std::size_t size : {0u, 1u, 4096u}) {
        EXPECT_EQ(ExceptionCode([&] { handler.Allocate(size); }), GR_EXCEPTION_OUT_OF_MEMORY) << size;
    }
}

TEST_F(HostHandler, HostBlockIsLockedUntilDisposedAndSuitesAreReleased) {
    GRFX_CrossMem mem = handler.Allocate(100);
    ASSERT_NE(mem.hostH, nullptr);
    EXPECT_EQ(mem.heapP, nullptr);
    EXPECT_NE(mem.memP, nullptr);
    EXPECT_TRUE(host.IsLocked(mem.hostH));
    EXPECT_EQ(host.MemHandleSize(mem.hostH), 100u);
    EXPECT_EQ(host.LastName(), "GRFX_CrossMemHandler");
    EXPECT_EQ(handler.Lock(mem), mem.memP);
    // Outside batch mode nothing stays acquired between calls.
    EXPECT_FALSE(handler.HasSuiteHandler());
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);

    handler.Dispose(mem);
    EXPECT_EQ(host.LiveMemHandles(), 0u);
    EXPECT_EQ(mem.hostH, nullptr);
    EXPECT_EQ(mem.memP, nullptr);
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);
}

TEST_F(HostHandler, ZeroBytesNeverReachTheHost) {
    GRFX_CrossMem mem = handler.Allocate(0);
    EXPECT_EQ(host.NewMemHandleCalls(), 0u);
    EXPECT_EQ(mem.hostH, nullptr);
    EXPECT_NE(mem.heapP, nullptr);
    handler.Dispose(mem);
}

TEST_F(HostHandler, RefusedHostAllocationFallsBackToTheHeap) {
    struct Case {
        const char* name;
        bool refuseNew, nullHandle, refuseLock, missingSuite;
    };
    for (const Case& c :
         {Case{"error", true, false, false, false}, Case{"null handle", false, true, false, false},
          Case{"lock refused", false, false, true, false},
          Case{"suite missing", false, false, false, true}}) {
        host.refuseNew = c.refuseNew;
        host.nullHandle = c.nullHandle;
        host.refuseLock = c.refuseLock;
        host.missing.clear();
        if (c.missingSuite) {
            host.missing.insert(kAEGPMemorySuite);
        }
        GRFX_CrossMem mem = handler.Allocate(32);
        EXPECT_EQ(mem.hostH, nullptr) << c.name;
        EXPECT_NE(mem.heapP, nullptr) << c.name;
        // A handle that could not be locked was given back.
        EXPECT_EQ(host.LiveMemHandles(), 0u) << c.name;
        handler.Dispose(mem);

        handler.SetHeapFallback(false);
        EXPECT_EQ(ExceptionCode([&] { handler.Allocate(32); }), GR_EXCEPTION_OUT_OF_MEMORY) << c.name;
        handler.SetHeapFallback(true);
    }
}

TEST_F(HostHandler, DisposeOfAnEmptyRecordAndDisposingTwiceAreHarmless) {
    GRFX_CrossMem empty;
    handler.Dispose(empty);
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);

    GRFX_CrossMem mem = handler.Allocate(8);
    handler.Dispose(mem);
    handler.Dispose(mem);
    EXPECT_EQ(host.LiveMemHandles(), 0u);
}

TEST_F(HostHandler, ReallocateKeepsContentsAndKind) {
    GRFX_CrossMem hostMem = handler.Allocate(16);
    std::memcpy(hostMem.memP, "0123456789abcdef", 16);
    hostMem = handler.Reallocate(hostMem, 4096);
    ASSERT_NE(hostMem.hostH, nullptr);
    EXPECT_EQ(host.MemHandleSize(hostMem.hostH), 4096u);
    EXPECT_TRUE(host.IsLocked(hostMem.hostH));
    EXPECT_EQ(std::memcmp(hostMem.memP, "0123456789abcdef", 16), 0);
    handler.Dispose(hostMem);

    GRFX_CrossMemHandler heapOnly;
    GRFX_CrossMem heapMem = heapOnly.Allocate(4);
    std::memcpy(heapMem.memP, "abcd", 4);
    heapMem = heapOnly.Reallocate(heapMem, 1 << 20);
    EXPECT_EQ(heapMem.hostH, nullptr);
    EXPECT_EQ(std::memcmp(heapMem.memP, "abcd", 4), 0);
    heapOnly.Dispose(heapMem);
    EXPECT_EQ(host.LiveMemHandles(), 0u);
}

TEST_F(HostHandler, FailedResizeThrowsAndLeavesTheOldBlockUsable) {
    GRFX_CrossMem mem = handler.Allocate(16);
    std::memcpy(mem.memP, "keep", 5);
    host.refuseResize = true;
    EXPECT_EQ(ExceptionCode([&] { handler.Reallocate(mem, 1 << 16); }), GR_EXCEPTION_OUT_OF_MEMORY);
    EXPECT_TRUE(host.IsLocked(mem.hostH));
    EXPECT_STREQ(static_cast<const char*>(mem.memP), "keep");
    handler.Dispose(mem);
    EXPECT_EQ(host.LiveMemHandles(), 0u);
}

TEST_F(HostHandler, BatchKeepsOneSuiteHandlerForARunOfCalls) {
    handler.SetHostFlag(false);
    handler.StartBatchHost();
    EXPECT_TRUE(handler.IsBatch());
    EXPECT_TRUE(handler.UsesHost());
    GRFX_CrossMem a = handler.Allocate(8);
    GRFX_CrossMem b = handler.Allocate(8);
    EXPECT_TRUE(handler.HasSuiteHandler());
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 1);
    handler.Dispose(a);
    handler.Dispose(b);
    handler.EndBatchHost();
    EXPECT_FALSE(handler.IsBatch());
    EXPECT_FALSE(handler.HasSuiteHandler());
    EXPECT_EQ(host.Outstanding(kAEGPMemorySuite), 0);
    EXPECT_EQ(host.LiveMemHandles(), 0u);
}

TEST_F(HostHandler, GuardedMallocThrowsForEveryKindOfRefusal) {
    AEGP_SuiteHandler suites(host.Basic());
    AEGP_MemHandle h = nullptr;
    host.refuseNew = true;
    EXPECT_EQ(ExceptionCode([&] { GRFX_AE_MallocSafe(10, suites, h, false); }), GR_EXCEPTION_OUT_OF_MEMORY);
    host.refuseNew = false;
    host.nullHandle = true;
    EXPECT_EQ(ExceptionCode([&] { GRFX_AE_MallocSafe(10, suites, h, false); }), GR_EXCEPTION_OUT_OF_MEMORY);
    host.nullHandle = false;

    // Size 0 does nothing; nothrow keeps the caller's handle on failure.
    EXPECT_EQ(GRFX_AE_Malloc(0, host.Basic(), false), nullptr);
    host.refuseNew = true;
    AEGP_MemHandle kept = reinterpret_cast<AEGP_MemHandle>(0x1);
    GRFX_AE_Malloc(10, suites, kept, true);
    EXPECT_EQ(kept, reinterpret_cast<AEGP_MemHandle>(0x1));
    EXPECT_EQ(GRFX_AE_Malloc(10, host.Basic(), true), nullptr);
    EXPECT_EQ(ExceptionCode([&] { GRFX_AE_Malloc(10, host.Basic(), false); }), GR_EXCEPTION_OUT_OF_MEMORY);
    host.refuseNew = false;

    AEGP_MemHandle fresh = GRFX_AE_Malloc(10, host.Basic(), false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(host.MemHandleSize(fresh), 10u);
    suites.MemorySuite1()->AEGP_FreeMemHandle(fresh);
}

namespace {
void SentinelHandler(int) {}
} // namespace

TEST_F(HostHandler, HostAllocationLeavesTheProcessFaultHandlerAlone) {
    struct sigaction sentinel {};
    sentinel.sa_handler = SentinelHandler;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGSEGV, &sentinel, &previous), 0);

    GRFX_CrossMem mem = handler.Allocate(64);
    handler.Dispose(mem);
    host.refuseNew = true;
    AEGP_SuiteHandler suites(host.Basic());
    AEGP_MemHandle h = nullptr;
    EXPECT_THROW(GRFX_AE_MallocSafe(64, suites, h, false), GR_EXCEPTION);

    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, &SentinelHandler);
    sigaction(SIGSEGV, &previous, nullptr);
}
