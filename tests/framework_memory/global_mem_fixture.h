#pragma once

#include <gtest/gtest.h>

#include "framework/memory/GR_GlobalMem.h"
#include "tests/support/fake_host.h"

// Puts grGlobalMemHandler back to its load-time state (heap only) around each test.
struct GlobalMem : ::testing::Test {
    FakeHost host;

    static void ResetGlobal() {
        std::lock_guard<std::mutex> lock(grGlobalMemHandlerMutex);
        grGlobalMemHandler.SetBasicSuite(nullptr);
        grGlobalMemHandler.SetHostFlag(false);
        grGlobalMemHandler.SetHeapFallback(true);
    }
    void SetUp() override { ResetGlobal(); }
    void TearDown() override { ResetGlobal(); }
};
