// A host with the graph test build of the main effect, the seven controls builds and the graph probe
// effect: a layer holding the main effect, and helpers that drive the main effect's graph code.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "host/src/host.h"
#include "tests/graph_core/probe_plugin/graph_probe.h"
#include "tests/graph_io/plugin/graph_io_drive.h"
#include "tests/support/host_layer_fixture.h"

inline const char kThreeNodes[] = "EmitterNode\0ForcesNode\0ParticleNode\0";

class GraphStore : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost();
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_GRAPH_IO_DIR, &error), 8) << error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_GRAPH_PROBE_DIR, &error), 1) << error;
        AddCompAndLayer(64, 32, 25, 2);
        host::Plugin* plugin = h->findPlugin("KM Quorvale_effect_0_6");
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(h->applyEffect(*layer, *plugin, &main), PF_Err_NONE);
    }

    GraphIODrive Drive(GraphIODriveOp op, const char* classes = nullptr, std::size_t classesSize = 0,
                       int index = 0, int value = 0, bool noLinks = false) {
        GraphIODrive d;
        d.op = op;
        d.noLinks = noLinks ? 1 : 0;
        d.index = index;
        d.value = value;
        if (classes != nullptr)
            std::memcpy(d.classes, classes, classesSize);
        EXPECT_EQ(h->cmdCompletelyGeneral(*main, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        return d;
    }

    GraphIODrive Build() {
        GraphIODrive d = Drive(kGraphIOBuild, kThreeNodes, sizeof kThreeNodes);
        EXPECT_EQ(d.error, 0);
        EXPECT_EQ(d.nodeCount, 3);
        return d;
    }

    // A record sent by the probe effect (applied at the end of the layer) with the sender's wrappers.
    void ProbeSend(host::EffectInstance& to, GraphProbeOp op, std::uint64_t value, const std::string& data) {
        if (probe == nullptr) {
            host::Plugin* probePlugin = h->findPlugin("QRV Graph Probe");
            ASSERT_NE(probePlugin, nullptr);
            ASSERT_EQ(h->applyEffect(*layer, *probePlugin, &probe), PF_Err_NONE);
        }
        GraphProbeDrive d;
        d.op = op;
        d.target = IndexOf(&to);
        d.value = value;
        std::memcpy(d.data, data.data(), data.size());
        d.length = std::int32_t(data.size());
        ASSERT_EQ(h->cmdCompletelyGeneral(*probe, &d), PF_Err_NONE);
        ASSERT_EQ(d.done, 1);
    }

    // A node record given to a controls effect, committed.
    void StoreNodeRecord(host::EffectInstance& to, const std::string& record) {
        ProbeSend(to, kProbeSetData, 777, record);
    }

    // The main effect's shy switch and its "Shy" checkbox, as the editor sets them.
    void SetShy(bool on) {
        ProbeSend(*main, kProbeRawRecord, kTalkSetUISwitches, std::string(1, on ? '\x01' : '\0'));
        host::Value shy;
        shy.v[0] = on ? 1 : 0;
        ASSERT_EQ(h->setParam(*main, kMainParamShy, shy), PF_Err_NONE);
        ASSERT_EQ(h->streamValueAt(*main, kMainParamShy, 0).v[0], on ? 1.0 : 0.0);
    }

    static const GraphIONodeInfo* Find(const GraphIODrive& d, std::uint64_t uid) {
        for (int i = 0; i < d.nodeCount; ++i)
            if (d.nodes[i].uid == uid)
                return &d.nodes[i];
        return nullptr;
    }

    host::EffectInstance* main = nullptr;
    host::EffectInstance* probe = nullptr;
};
