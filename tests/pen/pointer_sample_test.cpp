// Pointer sampling: buffer limits, handing samples back, the press filter and its deferral, finishing.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/pen/GR_PointerGrabber.h"
#include "framework/pen/GR_PointerSampleInfo.h"

namespace {

// Answers the press filter from a script of answers; the last one repeats.
class ScriptedFilter : public GR_PointerSampleInfo {
public:
    // 1 accepts a press, 0 rejects it and -1 defers it. At least one answer is needed, because the
    // index is clamped to the last entry.
    std::vector<int> answers{1};
    int asked = 0;
    int PressFilter(float, float) override {
        // With {0, 1} the first call gets 0, and the second and later calls get 1.
        int a = answers[std::min<size_t>(size_t(asked), answers.size() - 1)];
        ++asked;
        return a;
    }
};

// Drives the grabber by hand on a simulated clock, without a thread, so that time limits are
// tested exactly. The grabber takes a reference to *info, so info is declared before it and
// destroyed after it.
struct Grab {
    std::unique_ptr<ScriptedFilter> info = std::make_unique<ScriptedFilter>();
    GraphicPenApiData link{};
    GR_PointerGrabber grabber{*info, 100.0L};
    long double t = 100.0L;
    // One pass 1 ms later with the pointer at (x, 0).
    void pass(float x, bool down) {
        // Time moves before the pass, so the first one runs at 100.001 and 200 passes span about
        // 0.2 s.
        t += 0.001L;
        grabber.Pass(t, x, 0, down ? 1 : 0, link);
    }
    std::vector<float> xs() {
        std::vector<float> v;
        for (int i = 0; i < info->GetSampleCount(); ++i)
            v.push_back(info->samples[i].x);
        return v;
    }
};

TEST(PointerSample, ResumeGrabMovesTheRestToTheFront) {
    auto info = std::make_unique<GR_PointerSampleInfo>();
    for (int i = 0; i < 5; ++i)
        info->samples[i].x = float(i + 1);
    info->sampleCount = 5;
    // Three of five samples are handed back, so the fourth and fifth move to indices 0 and 1.
    info->ResumeGrab(3);
    EXPECT_EQ(info->GetSampleCount(), 2);
    EXPECT_EQ(info->samples[0].x, 4.0f);
    EXPECT_EQ(info->samples[1].x, 5.0f);
    info->ResumeGrab(7); // more than there are
    EXPECT_EQ(info->GetSampleCount(), 0);
}

TEST(PointerSample, AStrokeIsSampledUntilItsReleaseAndNothingWhileUp) {
    Grab g;
    g.pass(0, false);
    g.pass(1, true);
    g.pass(2, true);
    g.pass(3, false); // the release is sampled, not pressed
    g.pass(4, false);
    EXPECT_EQ(g.xs(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(g.info->samples[1].pressed, 1);
    EXPECT_EQ(g.info->samples[2].pressed, 0);
    EXPECT_EQ(g.info->pressed, 0);
    EXPECT_GT(g.info->lastReleaseTime, g.info->lastPressTime);
    EXPECT_EQ(g.info->samples[0].penData, 0); // no pen link
}

TEST(PointerSample, AFullBufferTakesNothingUntilRoomIsHandedBack) {
    Grab g;
    // Setting the count alone makes the buffer full; the contents of the samples play no part
    // here.
    g.info->sampleCount = GR_PointerSampleInfo::kMaxSamples;
    g.pass(1, true);
    g.pass(2, true);
    EXPECT_EQ(g.info->GetSampleCount(), GR_PointerSampleInfo::kMaxSamples);
    // The pointer is still down when room returns, so the stroke goes on with x = 3; the passes at
    // 1 and 2 are not made up for.
    g.info->ResumeGrab(GR_PointerSampleInfo::kMaxSamples);
    g.pass(3, true);
    EXPECT_EQ(g.xs(), (std::vector<float>{3}));
}

TEST(PointerSample, ARejectedPressLeavesItsWholeStrokeOut) {
    Grab g;
    g.info->answers = {0, 1};
    g.pass(1, true);
    g.pass(2, true);
    g.pass(3, false);
    g.pass(4, true); // a new press is asked again and accepted
    EXPECT_EQ(g.xs(), (std::vector<float>{4}));
    // Two presses, two questions: the pass at x = 2 belongs to the rejected stroke and does not
    // ask again.
    EXPECT_EQ(g.info->asked, 2);
}

TEST(PointerSample, ADeferredPressAcceptedInTimeKeepsItsSamplesInOrder) {
    Grab g;
    g.info->answers = {-1};
    g.pass(1, true);
    // With the first pass this makes 200 held samples, x = 1 to 200, well inside the half second a
    // deferral may last.
    for (int i = 0; i < 199; ++i) // about 0.2 s of deferral
        g.pass(float(2 + i), true);
    EXPECT_TRUE(g.grabber.deferring());
    // Held samples stay out of the count until the press is accepted, so a reader does not see a
    // stroke that may yet be dropped.
    EXPECT_EQ(g.info->GetSampleCount(), 0);
    g.info->answers = {1};
    // Restarts the script along with its new answers.
    g.info->asked = 0;
    g.pass(500, true);
    g.pass(501, true);
    std::vector<float> xs = g.xs();
    // 200 held samples come first, then the accepting pass at 500 and the one at 501.
    ASSERT_EQ(xs.size(), 202u);
    EXPECT_EQ(xs[0], 1);
    EXPECT_EQ(xs[199], 200);
    EXPECT_EQ(xs[200], 500);
    EXPECT_EQ(xs[201], 501);
}

TEST(PointerSample, ADeferredPressNotAcceptedWithinHalfASecondLeavesNoSamples) {
    Grab g;
    g.info->answers = {-1};
    // 700 passes of 1 ms make 0.7 s, past the half-second limit, so the held samples are dropped
    // and the release at x = 700 adds none.
    for (int i = 0; i < 700; ++i)
        g.pass(float(i), true);
    g.pass(700, false);
    EXPECT_FALSE(g.grabber.deferring());
    EXPECT_EQ(g.info->GetSampleCount(), 0);
}

TEST(PointerSample, FinishTakesOneReleasedSampleThenRests) {
    Grab g;
    g.pass(1, true);
    // The next pass records x = 2 as released although the pointer is still down, which closes the
    // stroke; the passes at 3 and 4 then add nothing.
    g.info->finish = 1;
    g.pass(2, true);
    g.pass(3, true);
    g.pass(4, true);
    EXPECT_EQ(g.xs(), (std::vector<float>{1, 2}));
    EXPECT_EQ(g.info->samples[1].pressed, 0);
    g.info->finish = 0;
    g.pass(5, true); // a new press once the flag is cleared
    EXPECT_EQ(g.xs(), (std::vector<float>{1, 2, 5}));
}

TEST(PointerSample, ThePenCountsAsPressedWhenItWentDownSinceTheLastPass) {
    Grab g;
    GRFX_TabletServerData server{};
    g.link.connected = 1;
    g.link.server = &server;
    // Sets the time of the last pass, against which the pen's down time is compared.
    g.pass(1, false);
    // The first pass ran at 100.001 and the next runs at 100.002, so 100.0015 falls between them.
    server.lastDown = g.t + 0.0005L; // pressed between two passes
    server.penActive = 1;
    server.value1 = 0.75f;
    // The button is up here, so the press can come from the pen alone.
    g.pass(2, false);
    ASSERT_EQ(g.info->GetSampleCount(), 1);
    EXPECT_EQ(g.info->samples[0].pressed, 1);
    EXPECT_EQ(g.info->samples[0].penData, 1);
    EXPECT_EQ(g.info->samples[0].pen1, 0.75f);
    EXPECT_EQ(g.info->samples[0].readMark, 1);
}

TEST(PointerSample, TheThreadSamplesThePlatformPointerUntilKilled) {
    // Static storage lets the lambda below read it without a capture.
    static std::atomic<int> buttons{1};
    GR_PlatformInput in;
    in.pointer = [](void*, float* x, float* y) {
        *x = 12;
        *y = 34;
        return true;
    };
    in.buttons = [](void*) { return buttons.load(); };
    // Installed before the launch so that the thread finds the input from its first pass.
    GR_SetPlatformInput(in);
    auto info = std::make_unique<GR_PointerSampleInfo>();
    info->LaunchGrabThread();
    // Waits for three samples, but gives up after about 10 s so that a thread that samples nothing
    // fails the test instead of hanging it.
    for (int i = 0; i < 2000 && info->GetSampleCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    info->KillGrabThread();
    // Read after the kill, so the count can serve as the fixed value that the check after the 20
    // ms sleep compares with.
    int n = info->GetSampleCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(info->samples[0].x, 12.0f);
    EXPECT_EQ(info->samples[0].y, 34.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(info->GetSampleCount(), n); // stopped
    info->LaunchGrabThread();             // destruction stops a running thread
    info.reset();
    // The input is cleared last, once the reset above has stopped the thread that reads it, so
    // later tests start without it.
    GR_SetPlatformInput({});
}

} // namespace
