// Session linking switched on: an interface and a render copy of one instance share a session,
// sessions wait 60 seconds on the death row, and a copy beside a full pair gets a new UID.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "framework/sequence/GR_AE_SeqDataHandler.h"
#include "tests/sequence/test_session.h"
#include "tests/support/fake_host.h"

namespace {

long double g_now = 1000;
long double TestClock() {
    return g_now;
}

struct Linking : ::testing::Test {
    FakeHost host;
    PF_UtilCallbacks utils{};
    TestSeqHandler handler{true};
    GR_AE_EffectIdentifier id; // the instance's deep identification

    void SetUp() override {
        TestSession::Reset();
        g_now = 1000;
        handler.MemHandler().SetClock(&TestClock);
        host.FillUtils(utils);
        id.layerID = 5;
        id.compItemID = 9;
        id.effectIndex = 0;
    }

    // One command for one copy of an instance; `h` is that copy's handle.
    PF_Err Call(PF_Cmd cmd, PF_Handle& h, A_long inFlags = 0) {
        PF_InData in{};
        PF_OutData out{};
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        in.in_flags = inFlags;
        in.sequence_data = h;
        out.sequence_data = h;
        handler.self = id;
        const PF_Err err = handler.AECall(cmd, &in, &out, nullptr);
        h = out.sequence_data;
        return err;
    }
    PF_Handle NewInstance() {
        PF_Handle h = nullptr;
        EXPECT_EQ(Call(PF_Cmd_SEQUENCE_SETUP, h), PF_Err_NONE);
        EXPECT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, h), PF_Err_NONE); // links it
        return h;
    }
    // A flat copy (get-flattened), as the host keeps for a project opened a second time.
    PF_Handle FlatCopy(PF_Handle live) {
        PF_InData in{};
        PF_OutData out{};
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        in.sequence_data = live;
        EXPECT_EQ(handler.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &in, &out, nullptr), PF_Err_NONE);
        return out.sequence_data;
    }
    GR_AE_SeqData* Header(PF_Handle h) { return static_cast<GR_AE_SeqData*>(utils.host_lock_handle(h)); }
    TestSession* Data(PF_Handle h) { return static_cast<TestSession*>(Header(h)->sessionMem.Data()); }
};

} // namespace

TEST_F(Linking, InterfaceAndRenderCopiesShareOneSession) {
    PF_Handle ui = NewInstance();
    EXPECT_EQ(Header(ui)->fresh, 0);
    EXPECT_EQ(handler.MemHandler().InstanceCount(), 1u);
    Data(ui)->text = "shared";

    // The render copy comes from the same stored data, opened render-only.
    PF_Handle render = FlatCopy(ui);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP, render, PF_InFlag_PROJECT_IS_RENDER_ONLY), PF_Err_NONE);
    EXPECT_EQ(Header(render)->side, 2);
    EXPECT_NE(Data(render), Data(ui));
    ASSERT_EQ(Call(PF_Cmd_SMART_RENDER, render), PF_Err_NONE);

    EXPECT_EQ(Data(render), Data(ui));
    EXPECT_EQ(Data(ui)->retainCount, 2u);
    EXPECT_EQ(Data(ui)->linked, 1);
    EXPECT_EQ(Header(render)->instanceUID, Header(ui)->instanceUID);
    EXPECT_EQ(handler.MemHandler().InstanceCount(), 1u);
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 1u); // the render copy's own session was freed

    // Closing the render copy leaves the interface copy's data in place.
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETDOWN, render), PF_Err_NONE);
    EXPECT_EQ(Data(ui)->retainCount, 1u);
    EXPECT_EQ(Data(ui)->text, "shared");
    ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, ui), PF_Err_NONE);
    EXPECT_EQ(Data(ui)->text, "shared");
}

TEST_F(Linking, DeathRowKeepsASessionForSixtySeconds) {
    PF_Handle gone = NewInstance();
    Data(gone)->text = "stored";
    const uint64_t uid = Header(gone)->instanceUID;
    PF_Handle stored = FlatCopy(gone);
    Data(gone)->text = "waiting"; // newer than the stored copy
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETDOWN, gone), PF_Err_NONE);
    ASSERT_EQ(handler.MemHandler().DeathRow().size(), 1u);
    EXPECT_EQ(handler.MemHandler().InstanceCount(), 0u);

    // Another instance's commands purge only what is more than 60 seconds old.
    id.effectIndex = 1;
    PF_Handle other = NewInstance();
    g_now += 59;
    ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, other), PF_Err_NONE);
    EXPECT_EQ(handler.MemHandler().DeathRow().size(), 1u);

    // A copy that comes back in time takes its session over.
    id.effectIndex = 0;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP, stored), PF_Err_NONE);
    ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, stored), PF_Err_NONE);
    EXPECT_EQ(Data(stored)->text, "waiting");
    EXPECT_EQ(Header(stored)->instanceUID, uid);
    EXPECT_EQ(Data(stored)->retainCount, 1u);

    // Its own new session went to the death row in turn, and goes after 61 seconds.
    ASSERT_EQ(handler.MemHandler().DeathRow().size(), 1u);
    const int disposed = TestSession::disposes;
    g_now += 61;
    id.effectIndex = 1;
    ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, other), PF_Err_NONE);
    EXPECT_TRUE(handler.MemHandler().DeathRow().empty());
    EXPECT_EQ(TestSession::disposes, disposed + 1);

    Call(PF_Cmd_SEQUENCE_SETDOWN, other);
    id.effectIndex = 0;
    Call(PF_Cmd_SEQUENCE_SETDOWN, stored);
    EXPECT_EQ(handler.MemHandler().LiveList().size(), 0u);
}

TEST_F(Linking, ACopyBesideAFullPairGetsANewUID) {
    PF_Handle ui = NewInstance();
    const uint64_t pairUID = Header(ui)->instanceUID;
    PF_Handle render = FlatCopy(ui);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP, render, PF_InFlag_PROJECT_IS_RENDER_ONLY), PF_Err_NONE);
    ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, render), PF_Err_NONE);
    ASSERT_EQ(Data(render), Data(ui));

    // A further interface copy with the same identification and UID (an effect duplicated in place):
    // it is renamed by the command that links it.
    PF_Handle copy = FlatCopy(ui);
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP, copy), PF_Err_NONE);
    ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, copy), PF_Err_NONE);
    EXPECT_NE(Data(copy), Data(ui));
    const uint64_t copyUID = Header(copy)->instanceUID;
    EXPECT_NE(copyUID, pairUID);
    EXPECT_EQ(Data(copy)->instanceUID, copyUID);

    // Every copy keeps its UID from then on; the pair keeps the one it had.
    for (int round = 0; round < 3; ++round) {
        for (PF_Handle* h : {&ui, &render, &copy}) {
            ASSERT_EQ(Call(PF_Cmd_COMPLETELY_GENERAL, *h), PF_Err_NONE);
        }
        EXPECT_EQ(Header(ui)->instanceUID, pairUID) << round;
        EXPECT_EQ(Header(render)->instanceUID, pairUID) << round;
        EXPECT_EQ(Data(ui)->instanceUID, pairUID) << round;
        EXPECT_EQ(Header(copy)->instanceUID, copyUID) << round;
        EXPECT_EQ(Data(copy)->instanceUID, copyUID) << round;
    }
}

TEST_F(Linking, ContextEventsAndLinkingOffPassUntouched) {
    PF_Handle h = nullptr;
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP, h), PF_Err_NONE);
    PF_EventExtra event{};
    for (PF_EventType type : {PF_Event_NEW_CONTEXT, PF_Event_CLOSE_CONTEXT}) {
        event.e_type = type;
        PF_InData in{};
        PF_OutData out{};
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        in.sequence_data = out.sequence_data = h;
        ASSERT_EQ(handler.AECall(PF_Cmd_EVENT, &in, &out, &event), PF_Err_NONE);
        EXPECT_EQ(Header(h)->fresh, 1) << type;
    }
    EXPECT_EQ(handler.MemHandler().InstanceCount(), 0u);

    // The same instance under a handler with linking off keeps its fresh flag for every command.
    TestSeqHandler off(false);
    PF_InData in{};
    PF_OutData out{};
    in.utils = &utils;
    in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
    ASSERT_EQ(off.AECall(PF_Cmd_SEQUENCE_SETUP, &in, &out, nullptr), PF_Err_NONE);
    in.sequence_data = out.sequence_data;
    ASSERT_EQ(off.AECall(PF_Cmd_COMPLETELY_GENERAL, &in, &out, nullptr), PF_Err_NONE);
    EXPECT_EQ(Header(out.sequence_data)->fresh, 1);
    EXPECT_EQ(off.MemHandler().InstanceCount(), 0u);
    off.AECall(PF_Cmd_SEQUENCE_SETDOWN, &in, &out, nullptr);
}
