// The main effect's per-instance data: session data made by its sequence-data handler, the ways a
// command reaches it, the per-instance lock with the command's own inputs, and the operations that
// need a live instance.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/AE/main/QorvaleEffectSeqDataHandler.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataUndo.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"
#include "tests/support/fake_host.h"

namespace {

struct InstanceData : ::testing::Test {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
    QorvaleEffectSeqDataHandler* handler = nullptr;

    void SetUp() override {
        host.FillUtils(utils);
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        handler = new QorvaleEffectSeqDataHandler();
        ASSERT_EQ(Call(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    }
    void TearDown() override {
        Call(PF_Cmd_SEQUENCE_SETDOWN);
        delete handler;
        EXPECT_EQ(host.LiveHandles(), 0u);
    }

    PF_Err Call(PF_Cmd cmd) {
        out.sequence_data = in.sequence_data;
        const PF_Err err = handler->AECall(cmd, &in, &out, nullptr);
        in.sequence_data = out.sequence_data;
        return err;
    }
};

} // namespace

TEST_F(InstanceData, SetupMakesTheGlobalDataGraphAndUIContainer) {
    SequenceDataVars* s = CastSequenceData(&in);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->globalData, nullptr);
    ASSERT_NE(s->uiContainer, nullptr);
    ASSERT_NE(s->globalData->graph.treeHouse, nullptr);
    EXPECT_EQ(s->globalData->graph.treeHouse->NodeCount(), 0);
    EXPECT_EQ(s->loadedGeneralState, 0u);
    EXPECT_EQ(s->shySwitch, 0);
    EXPECT_TRUE(s->rememberedStates.empty());
    // The editor's lock button starts on.
    EXPECT_EQ(s->globalData->editor.lockButton, 1);
}

TEST_F(InstanceData, FlatOrMissingHandlesHaveNoInstanceData) {
    PF_InData none = in;
    none.sequence_data = nullptr;
    EXPECT_EQ(CastSequenceData(&none), nullptr);
    QuorvaleDataAccess access;
    EXPECT_EQ(GetMinimalQuorvaleData(&none, access), nullptr);

    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    EXPECT_EQ(CastSequenceData(&in), nullptr);
    EXPECT_EQ(GetMinimalQuorvaleData(&in, access), nullptr);
    EXPECT_EQ(access.Data(), nullptr);

    // Back to live: new instance data.
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
    EXPECT_NE(CastSequenceData(&in), nullptr);
}

TEST_F(InstanceData, ANestedCommandGetsItsOwnInputsAndGivesTheOuterOnesBack) {
    in.global_data = nullptr;
    QuorvaleGlobalData* d = nullptr;
    {
        QuorvaleDataAccess outer;
        d = GetMinimalQuorvaleData(&in, outer);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->host.in_data, &in);
        EXPECT_EQ(d->host.pica_basicP, in.pica_basicP);
        EXPECT_EQ(d->host.pluginID, 0);
        d->host.pluginID = 42; // a call of the outer command

        // A message the effect sends to itself is answered on this thread: the lock is taken again.
        PF_InData nested = in;
        {
            QuorvaleDataAccess inner;
            ASSERT_EQ(GetMinimalQuorvaleData(&nested, inner), d);
            EXPECT_EQ(d->host.in_data, &nested);
            EXPECT_EQ(inner.InData(), &nested);
            EXPECT_EQ(d->host.pluginID, 0);
        }
        EXPECT_EQ(d->host.in_data, &in);
        EXPECT_EQ(d->host.pluginID, 42);
        EXPECT_EQ(outer.InData(), &in);
    }
    // Once no command holds the data, it shows no command's inputs.
    EXPECT_EQ(d->host.in_data, nullptr);
    EXPECT_EQ(d->host.pica_basicP, nullptr);
}

TEST_F(InstanceData, PreparingAnAccessAgainReleasesTheEarlierHold) {
    QuorvaleDataAccess access;
    QuorvaleGlobalData* d = GetMinimalQuorvaleData(&in, access);
    ASSERT_NE(d, nullptr);
    PF_InData second = in;
    ASSERT_EQ(GetMinimalQuorvaleData(&second, access), d);
    EXPECT_EQ(d->host.in_data, &second);
}

TEST_F(InstanceData, UndoEntriesAndCacheBustingNeedALiveInstance) {
    ASSERT_EQ(Call(PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
    const std::size_t size = utils.host_get_handle_size(in.sequence_data);
    const std::vector<char> flat(static_cast<const char*>(utils.host_lock_handle(in.sequence_data)),
                                 static_cast<const char*>(utils.host_lock_handle(in.sequence_data)) + size);
    PF_InData none = in;
    none.sequence_data = nullptr;
    for (PF_InData* d : {&in, &none}) {
        for (void (*op)(PF_InData*) :
             {SetGeneralStateUndoEntry, SetDataUndoEntry, SetUIUndoEntry, SetKnownStatesUndoEntry,
              GetGeneralStateUndoEntry, GetDataUndoEntry, GetUIUndoEntry, GetKnownStatesUndoEntry}) {
            op(d);
        }
        UpdateCachingRefValue(d, 0.5);
        ChangeCachingParamValue(d, {PF_State{}});
    }
    ASSERT_EQ(utils.host_get_handle_size(in.sequence_data), size);
    EXPECT_EQ(std::memcmp(utils.host_lock_handle(in.sequence_data), flat.data(), size), 0);
    EXPECT_EQ(host.LiveHandles(), 1u);
}
