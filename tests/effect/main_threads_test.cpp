// One main-effect instance reached from a render thread and an interface thread at once: both
// prepare the instance data, walk or change the graph, and send a message to the instance itself;
// a third thread asks for the flattened sequence data and a fourth answers another effect's messages. Meant
// to run under ThreadSanitizer (QUORVALE_SANITIZE_THREAD, label tsan); it also checks the per-command inputs
// in any build.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/AE/main/QorvaleEffectSeqDataHandler.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/RespondtoAEGP.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "tests/support/fake_host.h"

namespace {

constexpr int kRounds = 300;

struct Instance {
    FakeHost host;
    PF_UtilCallbacks utils{};
    PF_InData in{};
    QorvaleEffectSeqDataHandler handler;

    Instance() {
        host.FillUtils(utils);
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(host.Basic());
        PF_OutData out{};
        EXPECT_EQ(handler.AECall(PF_Cmd_SEQUENCE_SETUP, &in, &out, nullptr), PF_Err_NONE);
        in.sequence_data = out.sequence_data;
    }
    ~Instance() {
        PF_OutData out{};
        out.sequence_data = in.sequence_data;
        handler.AECall(PF_Cmd_SEQUENCE_SETDOWN, &in, &out, nullptr);
    }
};

// What a command does with the instance data: its inputs must be its own for as long as it holds it.
bool UseInstanceData(PF_InData* in_data, bool changeGraph) {
    QuorvaleDataAccess access;
    QuorvaleGlobalData* d = GetMinimalQuorvaleData(in_data, access);
    if (d == nullptr || d->host.in_data != in_data) {
        return false;
    }
    TreeHouse* tree = d->graph.treeHouse.get();
    if (changeGraph) {
        BasicNodeData* node = tree->AddNode(new BasicNodeData(d));
        tree->RemoveNode(node);
    }
    int walked = 0;
    for (BasicNodeData* node : tree->nodes) {
        walked += node != nullptr ? 1 : 0;
    }
    (void)walked;

    // A message to the instance itself, answered on this thread while the command holds the data.
    PF_InData message = *in_data;
    {
        QuorvaleDataAccess nested;
        if (GetMinimalQuorvaleData(&message, nested) != d || d->host.in_data != &message) {
            return false;
        }
    }
    uint64_t uid = 0;
    QuorvaleTalkToEffect record = MakeTalkRecord(kTalkGetUID, &uid, sizeof uid);
    PF_OutData out{};
    RespondtoAEGP(&message, &out, nullptr, nullptr, &record);
    if (record.handled != 1) {
        return false;
    }
    return d->host.in_data == in_data && d->host.pica_basicP == in_data->pica_basicP;
}

} // namespace

TEST(InstanceThreads, RenderAndInterfaceCommandsShareOneInstance) {
    Instance instance;
    std::atomic<int> failures{0};

    auto command = [&](bool changeGraph) {
        PF_InData own = instance.in; // each command has its own input record
        for (int i = 0; i < kRounds; ++i) {
            if (!UseInstanceData(&own, changeGraph)) {
                ++failures;
            }
        }
    };
    auto flatten = [&] {
        PF_InData own = instance.in;
        for (int i = 0; i < kRounds; ++i) {
            PF_OutData out{};
            out.sequence_data = own.sequence_data;
            if (instance.handler.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &own, &out, nullptr) !=
                PF_Err_NONE) {
                ++failures;
            }
            if (out.sequence_data != nullptr && out.sequence_data != own.sequence_data) {
                own.utils->host_dispose_handle(out.sequence_data);
            }
        }
    };

    // Another effect's messages: the instance's UID set and read back.
    auto messages = [&] {
        PF_InData own = instance.in;
        for (int i = 0; i < kRounds; ++i) {
            uint64_t uid = 1000 + uint64_t(i);
            QuorvaleTalkToEffect set = MakeTalkRecord(kTalkSetUID, &uid, sizeof uid);
            PF_OutData out{};
            RespondtoAEGP(&own, &out, nullptr, nullptr, &set);
            uint64_t back = 0;
            QuorvaleTalkToEffect get = MakeTalkRecord(kTalkGetUID, &back, sizeof back);
            RespondtoAEGP(&own, &out, nullptr, nullptr, &get);
            if (set.handled != 1 || get.handled != 1 || back == 0) {
                ++failures;
            }
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back(command, false); // render thread: walks the graph
    threads.emplace_back(command, true);  // interface thread: changes it
    threads.emplace_back(flatten);
    threads.emplace_back(messages);
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(CastSequenceData(&instance.in)->globalData->graph.treeHouse->NodeCount(), 0);
}
