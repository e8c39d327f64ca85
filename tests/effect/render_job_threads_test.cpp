// A frame of the main effect rendering on one thread while interface commands reach the same instance
// on another. The frame holds the instance only while it copies what it reads, so interface commands
// never wait for a frame. Meant to run under ThreadSanitizer (label tsan); the order checks hold in
// every build. Nothing here measures time: a wait that could only end by a fault ends after a long
// bound, and the order of events then shows the fault.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;

namespace {

// Only ends a wait that a fault would make endless.
constexpr auto kDeadlockBound = std::chrono::seconds(120);

// Events in the order they happened, across threads.
class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    // Waits until `event` was added.
    bool WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kDeadlockBound, [&] {
            for (const std::string& e : events_)
                if (e == event)
                    return true;
            return false;
        });
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

} // namespace

class RenderJobThreads : public RenderJobFixture {
protected:
    // Interface commands on the main effect: an update of its parameter UI, a message to it, and a
    // full preparation of its instance data that walks the graph and moves a node box.
    void InterfaceCommands() {
        EXPECT_EQ(h->cmdUpdateParamsUI(*main), PF_Err_NONE);
        std::uint64_t uid = 0;
        QuorvaleTalkToEffect message = MakeTalkRecord(kTalkGetUID, &uid, sizeof uid);
        EXPECT_EQ(h->cmdCompletelyGeneral(*main, &message), PF_Err_NONE);
        EXPECT_EQ(message.handled, 1);
        InEffect([](PF_InData* in) {
            QuorvaleDataAccess access;
            QuorvaleGlobalData* data = GetQuorvaleData(in, access);
            ASSERT_NE(data, nullptr);
            ASSERT_NE(data->graph.treeHouse, nullptr);
            EXPECT_EQ(data->graph.treeHouse->NodeCount(), 2);
            for (BasicNodeUI* box : access.Session()->uiContainer->NodeBoxes())
                box->MoveBy(1, 1);
        });
    }
};

// The frame is held inside the simulation until the interface commands have returned.
TEST_F(RenderJobThreads, InterfaceCommandsReturnWhileAFrameRenders) {
    BuildGraph({"EmitterNode", "ParticleNode"});
    EventLog log;
    OnFrame() = [&log](SimInfo& info, float) {
        log.Add("frame started");
        EXPECT_EQ(info.bundles.size(), 1u);
        log.WaitFor("frame released");
        log.Add("frame ends");
    };
    PF_Err renderErr = PF_Err_NONE;
    std::thread render([&] {
        host::Image out;
        renderErr = h->renderLayerFrame(*layer, 0.4, out, 8);
        log.Add("render returned");
    });
    ASSERT_TRUE(log.WaitFor("frame started"));
    InterfaceCommands();
    log.Add("commands returned");
    log.Add("frame released");
    render.join();
    OnFrame() = nullptr;
    EXPECT_EQ(renderErr, PF_Err_NONE);
    const std::vector<std::string> expected = {"frame started", "commands returned", "frame released",
                                               "frame ends", "render returned"};
    EXPECT_EQ(log.Events(), expected);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

// Frames and interface commands on one instance side by side, many times over; both threads call the
// host layer at once.
TEST_F(RenderJobThreads, FramesAndInterfaceCommandsShareOneInstance) {
    BuildGraph({"EmitterNode", "ParticleNode"});
    constexpr int kRounds = 12;
    std::vector<PF_Err> results(kRounds, PF_Err_NONE);
    std::vector<std::size_t> bundles(kRounds, 0);
    int frame = 0;
    OnFrame() = [&](SimInfo& info, float) {
        if (frame < kRounds)
            bundles[std::size_t(frame)] = info.bundles.size();
    };
    std::thread render([&] {
        for (frame = 0; frame < kRounds; ++frame) {
            host::Image out;
            results[std::size_t(frame)] = h->renderLayerFrame(*layer, 0.04 * frame, out, 8);
        }
    });
    for (int i = 0; i < kRounds; ++i)
        InterfaceCommands();
    render.join();
    OnFrame() = nullptr;
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(results[std::size_t(i)], PF_Err_NONE) << i;
        EXPECT_EQ(bundles[std::size_t(i)], 1u) << i;
    }
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}
