// The pen link: closed without a companion, connected with one, state copied under the lock word.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "framework/pen/GR_TabletLink.h"
#include "tests/support/fake_companion.h"

namespace {

// A bundle path longer than bundlePath is cut by snprintf and still ends in a zero. The link gets
// a pointer to the companion's names, not a copy, so the companion has to outlive the link; with
// no companion the pointer stays null and the caller sets it.
GraphicPenApiData LinkFor(const FakeCompanion* companion, const std::string& bundle) {
    GraphicPenApiData link;
    std::snprintf(link.bundlePath, sizeof(link.bundlePath), "%s", bundle.c_str());
    link.names = companion ? &companion->names : nullptr;
    return link;
}

TEST(TabletLink, WithoutACompanionBundleTheLinkStaysClosed) {
    FakeCompanion companion("nobundle");
    for (const char* bundle : {"", "/no/such/companion", "/tmp"}) {
        SCOPED_TRACE(bundle);
        GraphicPenApiData link = LinkFor(&companion, bundle);
        GRFX_TabletInit(link);
        EXPECT_EQ(link.connected, 0);
        GraphicPenStateData state;
        // The fill is a value that a cleared state could not show, so a failed read that wiped the
        // whole buffer would be noticed at byte 1.
        std::memset(&state, 0xAB, sizeof(state));
        EXPECT_FALSE(GetCurrentTabletState(link, state));
        EXPECT_EQ(state.bytes[0], 0);
        EXPECT_EQ(state.bytes[1], 0xAB); // only byte 0 is written
        EXPECT_FALSE(TabletCheckDriverConnection(link));
        EXPECT_EQ(GetMouseButtonLastDownTime(link), 0.0);
        GRFX_TabletCleanup(link);
    }
    // A companion is listening under the right names here, so a sum of 0 shows that the bundle
    // path is checked before anything is sent.
    EXPECT_EQ(companion.calls("AddRetainer") + companion.calls("RemoveRetainer") + companion.calls("Ping"),
              0);
}

TEST(TabletLink, NoCompanionRunningMeansNoPenInput) {
    GraphicPenLinkNames names;
    // The process id keeps the names apart from those of another test process running at the same
    // time, so nobody answers on them.
    names.connection = "pen_test_absent_" + std::to_string(::getpid());
    names.sharedMemory = names.connection + "_mem";
    GraphicPenApiData link = LinkFor(nullptr, ExistingBundlePath());
    link.names = &names;
    GRFX_TabletInit(link);
    EXPECT_EQ(link.connected, 0);
    EXPECT_EQ(link.connection, nullptr);
    TabletGeneralCheckup(link, 0, false); // a link that never connected is not retried
    EXPECT_EQ(link.connected, 0);
}

TEST(TabletLink, ConnectsReadsTheSharedRecordAndDisconnects) {
    FakeCompanion companion("connect");
    GraphicPenApiData link = LinkFor(&companion, ExistingBundlePath());
    GRFX_TabletInit(link);
    ASSERT_EQ(link.connected, 1);
    EXPECT_EQ(companion.calls("AddRetainer"), 1);

    // r refers to the shared record itself, and the test fills it as the companion would. No read
    // runs meanwhile, so the lock word is left alone.
    GRFX_TabletServerData& r = *companion.record;
    r.penActive = 1;
    // The state bytes follow the active flag: state[0] = 10 arrives in byte 1 and state[10] = 20
    // in byte 11.
    for (int i = 0; i < 11; ++i)
        r.state[i] = uint8_t(10 + i);
    r.value1 = 0.25f;
    r.value2 = -3.5f;
    r.value3 = 7.0f;
    // Stored lowest byte first, this gives 0x04, 0x03 and 0x02 at bytes 24 to 26.
    r.extra = 0x01020304;
    r.lastDown = 1000.5L;
    r.lastUp = 999.25L;

    GraphicPenStateData state{};
    EXPECT_TRUE(GetCurrentTabletState(link, state));
    EXPECT_EQ(state.bytes[0], 1);
    EXPECT_EQ(state.bytes[1], 10);
    EXPECT_EQ(state.bytes[11], 20);
    EXPECT_FLOAT_EQ(state.value(1), 0.25f);
    EXPECT_FLOAT_EQ(state.value(2), -3.5f);
    EXPECT_FLOAT_EQ(state.value(3), 7.0f);
    EXPECT_EQ(state.bytes[24], 0x04);
    EXPECT_EQ(state.bytes[25], 0x03); // copied; the read mark has its own byte
    EXPECT_EQ(state.bytes[26], 0x02);
    EXPECT_EQ(state.readMark, 1);
    EXPECT_EQ(r.lock, 0);
    EXPECT_DOUBLE_EQ(GetMouseButtonLastDownTime(link), 1000.5);
    EXPECT_DOUBLE_EQ(GetMouseButtonLastUpTime(link), 999.25);

    r.penActive = 0;
    EXPECT_FALSE(GetCurrentTabletState(link, state));

    EXPECT_TRUE(TabletCheckDriverConnection(link));
    EXPECT_EQ(companion.calls("Ping"), 1);

    GRFX_TabletCleanup(link);
    EXPECT_EQ(link.connected, 0);
    EXPECT_EQ(link.connection, nullptr);
    // The call reaches the companion before the connection closes.
    companion.WaitForClientsToClose();
    EXPECT_EQ(companion.calls("RemoveRetainer"), 1);
}

TEST(TabletLink, ABrokenConnectionIsReopenedAtTheNextCheck) {
    FakeCompanion companion("reopen");
    GraphicPenApiData link = LinkFor(&companion, ExistingBundlePath());
    GRFX_TabletInit(link);
    ASSERT_EQ(link.connected, 1);
    companion.DropClients();
    TabletGeneralCheckup(link, 0, false);
    EXPECT_EQ(link.connected, 1);
    EXPECT_EQ(companion.calls("AddRetainer"), 2);

    companion.Stop();
    EXPECT_FALSE(TabletCheckDriverConnection(link));
    EXPECT_EQ(link.connected, 0);
    GRFX_TabletCleanup(link);
}

TEST(TabletLink, ASharedRecordOthersMayWriteIsRefused) {
    // Mode 0666 lets group and others write the record. The refusal comes before AddRetainer is
    // sent, and the link keeps no pointer to the record.
    FakeCompanion companion("writable", 0666);
    GraphicPenApiData link = LinkFor(&companion, ExistingBundlePath());
    GRFX_TabletInit(link);
    EXPECT_EQ(link.connected, 0);
    EXPECT_EQ(link.server, nullptr);
    EXPECT_EQ(companion.calls("AddRetainer"), 0);
}

TEST(TabletLink, ReadsWaitWhileTheCompanionHoldsTheLockWord) {
    FakeCompanion companion("lock");
    GraphicPenApiData link = LinkFor(&companion, ExistingBundlePath());
    GRFX_TabletInit(link);
    ASSERT_EQ(link.connected, 1);
    // The plain field is viewed as an atomic so that both threads can use it without a data race;
    // this needs std::atomic<int32_t> to have the size and layout of the integer.
    auto* word = reinterpret_cast<std::atomic<int32_t>*>(&companion.record->lock);
    word->store(1);
    companion.record->value1 = 1.0f;
    // The companion lets go once the read has started, well within the read's wait.
    std::atomic<bool> reading{false};
    std::thread writer([&] {
        while (!reading.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The value goes in before the lock word is cleared. In the other order the reader could
        // take the lock and still copy 1.0.
        companion.record->value1 = 2.0f;
        word->store(0);
    });
    uint8_t bytes[28];
    reading.store(true);
    // An ASSERT here would leave the test before the join, and destroying a thread that is still
    // joinable ends the process.
    EXPECT_TRUE(GetState(*companion.record, bytes));
    writer.join();
    float v;
    // value1 starts at byte 12, after the active flag and eleven state bytes (1 + 11). The byte
    // array promises no float alignment, hence the copy.
    std::memcpy(&v, bytes + 12, 4);
    EXPECT_EQ(v, 2.0f); // read after the companion let go
    EXPECT_EQ(word->load(), 0);
    GRFX_TabletCleanup(link);
}

TEST(TabletLink, ALockHeldTooLongMeansNoPenForThatRead) {
    FakeCompanion companion("stuck");
    GraphicPenApiData link = LinkFor(&companion, ExistingBundlePath());
    GRFX_TabletInit(link);
    ASSERT_EQ(link.connected, 1);
    // The pen is active and a press time is set, so the false and the 0.0 below come from the held
    // lock.
    companion.record->penActive = 1;
    companion.record->lastDown = 5.0L;
    companion.record->lock = 1; // never released
    GraphicPenStateData state{};
    EXPECT_FALSE(GetCurrentTabletState(link, state));
    EXPECT_EQ(state.bytes[0], 0);
    EXPECT_EQ(state.readMark, 0);
    EXPECT_EQ(GetMouseButtonLastDownTime(link), 0.0);
    EXPECT_EQ(companion.record->lock, 1); // left as the companion holds it
    companion.record->lock = 0;
    EXPECT_TRUE(GetCurrentTabletState(link, state));
    GRFX_TabletCleanup(link);
}

TEST(TabletLink, MouseButtonComesFromThePlatformInput) {
    // Static storage lets the lambda below read it without a capture.
    static int buttons = 0;
    GR_PlatformInput in;
    in.buttons = [](void*) { return buttons; };
    GR_SetPlatformInput(in);
    // 1, 2 and 4 are passed on; 3, two of them together, and 8 are reported as no button.
    for (int b : {0, 1, 2, 3, 4, 8}) {
        buttons = b;
        EXPECT_EQ(GetEventMouseButtonForEffect(nullptr), b == 1 || b == 2 || b == 4 ? b : 0) << b;
    }
    GR_SetPlatformInput({});
    EXPECT_EQ(GetEventMouseButtonForEffect(nullptr), 0);
}

} // namespace
