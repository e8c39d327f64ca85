// The graph lock: one exclusive take per thread; a nested take on the holding thread takes nothing,
// and another thread's take waits until the holder lets go. The order of events decides, not time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "framework/memory/GR_Exception.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"

namespace {

thread_local const char* tName = "main";

// A companion suite of the test's own whose lock logs who asks for it, takes it and lets it go.
// A second take on the holding thread is logged and returns at once instead of deadlocking.
struct RecordingLock {
    std::mutex exclusive;
    std::atomic<std::thread::id> owner{};
    std::mutex logMutex;
    std::condition_variable logged;
    std::vector<std::string> events;
    std::atomic<int> acquired{0};
    bool handOutLock = true;

    void Log(const std::string& event) {
        {
            std::lock_guard<std::mutex> guard(logMutex);
            events.push_back(event);
        }
        logged.notify_all();
    }
    void WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> guard(logMutex);
        logged.wait(guard, [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(logMutex);
        return events;
    }
};

RecordingLock* gLock = nullptr; // the suites are plain C tables

void Lock(QRV_SharedLock*) {
    if (gLock->owner.load() == std::this_thread::get_id()) {
        gLock->Log(std::string(tName) + " asks again");
        return;
    }
    gLock->Log(std::string(tName) + " asks");
    gLock->exclusive.lock();
    gLock->owner = std::this_thread::get_id();
    gLock->Log(std::string(tName) + " takes");
}

void Unlock(QRV_SharedLock*) {
    gLock->Log(std::string(tName) + " lets go");
    gLock->owner = std::thread::id();
    gLock->exclusive.unlock();
}

QRV_SharedLock gShared = {nullptr, &Lock, &Unlock, nullptr, nullptr, nullptr};

A_Err GetSharedLock(QRV_SharedLock** lock) {
    *lock = gLock->handOutLock ? &gShared : nullptr;
    return A_Err(0);
}

QRV_QuorvaleSuite1 MakeCompanion() {
    QRV_QuorvaleSuite1 suite;
    std::memset(&suite, 0, sizeof suite);
    suite.QRV_GetSharedLock = &GetSharedLock;
    return suite;
}
const QRV_QuorvaleSuite1 gCompanion = MakeCompanion();

SPErr Acquire(const char* name, int32_t version, const void** suite) {
    *suite = nullptr;
    if (std::strcmp(name, kQuorvaleSuite) != 0 || version != kQuorvaleSuiteVersion1)
        return kSPSuiteNotFoundError;
    ++gLock->acquired;
    *suite = &gCompanion;
    return kSPNoError;
}

SPErr Release(const char*, int32_t) {
    --gLock->acquired;
    return kSPNoError;
}

const SPBasicSuite kBasic = {&Acquire, &Release, nullptr, nullptr, nullptr, nullptr, nullptr};

class GraphLock : public ::testing::Test {
protected:
    void SetUp() override { gLock = &lock; }
    void TearDown() override {
        EXPECT_EQ(lock.acquired.load(), 0) << "suite acquisitions not given back";
        gLock = nullptr;
    }
    RecordingLock lock;
};

TEST_F(GraphLock, NestedTakeOnTheSameThreadTakesNothing) {
    EXPECT_FALSE(QuorvaleGraphLock::HeldByThisThread());
    {
        QuorvaleGraphLock outer(&kBasic);
        EXPECT_TRUE(outer.Held());
        {
            QuorvaleGraphLock inner(&kBasic);
            EXPECT_FALSE(inner.Held());
            EXPECT_TRUE(QuorvaleGraphLock::HeldByThisThread());
        }
        // The nested run's end does not let go of the outer run's lock.
        EXPECT_TRUE(QuorvaleGraphLock::HeldByThisThread());
        EXPECT_EQ(lock.Events(), (std::vector<std::string>{"main asks", "main takes"}));
    }
    EXPECT_FALSE(QuorvaleGraphLock::HeldByThisThread());
    EXPECT_EQ(lock.Events(), (std::vector<std::string>{"main asks", "main takes", "main lets go"}));
}

TEST_F(GraphLock, AnotherThreadWaitsForTheHolder) {
    bool secondHeld = false, secondHeldBefore = true, secondHeldAfter = true;
    std::thread second;
    {
        QuorvaleGraphLock outer(&kBasic);
        ASSERT_TRUE(outer.Held());
        second = std::thread([&] {
            tName = "second";
            secondHeldBefore = QuorvaleGraphLock::HeldByThisThread();
            {
                QuorvaleGraphLock taken(&kBasic);
                secondHeld = taken.Held();
            }
            secondHeldAfter = QuorvaleGraphLock::HeldByThisThread();
        });
        // The second thread is inside its take while this one still holds the lock.
        lock.WaitFor("second asks");
        EXPECT_TRUE(QuorvaleGraphLock::HeldByThisThread());
    }
    second.join();
    EXPECT_FALSE(secondHeldBefore); // another thread's hold is not this thread's
    EXPECT_TRUE(secondHeld);
    EXPECT_FALSE(secondHeldAfter);
    EXPECT_EQ(lock.Events(), (std::vector<std::string>{"main asks", "main takes", "second asks",
                                                       "main lets go", "second takes", "second lets go"}));
}

TEST_F(GraphLock, RefusedTakeThrowsAndHoldsNothing) {
    lock.handOutLock = false;
    EXPECT_THROW(QuorvaleGraphLock refused(&kBasic), int);
    EXPECT_FALSE(QuorvaleGraphLock::HeldByThisThread());
    const SPBasicSuite empty = {};
    EXPECT_THROW(QuorvaleGraphLock missing(&empty), GR_EXCEPTION);
    EXPECT_FALSE(QuorvaleGraphLock::HeldByThisThread());
    EXPECT_TRUE(lock.Events().empty());
}

} // namespace
