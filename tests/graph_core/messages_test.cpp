// Messages between effects through the host layer's generic call: the graph library's sender in the
// probe effect, the probe's controls-like responder, undo entries, and the main effect as receiver.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "Quorvale_panel/AE/link/QuorvaleUndoEntry.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/memory/GR_GlobalMem.h"
#include "host/src/host.h"
#include "tests/graph_core/probe_plugin/graph_probe.h"
#include "tests/support/host_layer_fixture.h"

namespace {

class GraphMessages : public test_support::HostLayerFixture {
protected:
    void SetUp() override {
        MakeHost();
        std::string error;
        ASSERT_EQ(h->loadPlugins(QUORVALE_GRAPH_PROBE_DIR, &error), 1) << error;
        h->loadPlugins(QUORVALE_PLUGIN_DIR, &error);
        probe = h->findPlugin("QRV Graph Probe");
        ASSERT_NE(probe, nullptr);
        AddCompAndLayer(64, 32, 25, 2);
        a = Apply(*probe);
        b = Apply(*probe);
        ASSERT_TRUE(a && b);
    }

    host::EffectInstance* Apply(host::Plugin& plugin) {
        host::EffectInstance* e = nullptr;
        EXPECT_EQ(h->applyEffect(*layer, plugin, &e), PF_Err_NONE);
        return e;
    }

    // One message sent by `from` to `to` with the graph library's wrappers.
    GraphProbeDrive Drive(host::EffectInstance& from, host::EffectInstance* to, GraphProbeOp op,
                          std::uint64_t value = 0, const std::string& data = "", bool temporary = false) {
        GraphProbeDrive d;
        d.op = op;
        d.target = to != nullptr ? IndexOf(to) : 0;
        d.value = value;
        d.temporary = temporary ? 1 : 0;
        std::memcpy(d.data, data.data(), data.size());
        d.length = std::int32_t(data.size());
        EXPECT_EQ(h->cmdCompletelyGeneral(from, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        EXPECT_EQ(d.error, 0);
        return d;
    }

    std::string GetData(host::EffectInstance& to, std::uint64_t* state, GraphProbeOp op = kProbeGetData) {
        GraphProbeDrive d = Drive(*a, &to, op);
        *state = d.resultValue;
        return std::string(d.result, size_t(d.resultLength));
    }

    GraphProbeSeq Seq(host::EffectInstance& e) {
        GraphProbeSeq seq;
        std::vector<uint8_t> bytes = h->handleBytes(h->sequenceOf(e));
        EXPECT_GE(bytes.size(), sizeof seq);
        std::memcpy(static_cast<void*>(&seq), bytes.data(), sizeof seq);
        return seq;
    }

    std::vector<int> Commands(host::EffectInstance& e) {
        GraphProbeSeq seq = Seq(e);
        return std::vector<int>(seq.commands, seq.commands + std::min(seq.commandCount, 64));
    }

    // How often the host delivered the completely-general command to an instance.
    size_t Delivered(const host::EffectInstance& e) const {
        const std::string suffix =
            "," + std::to_string(PF_Cmd_COMPLETELY_GENERAL) + "," + std::to_string(e.uid);
        size_t n = 0;
        for (const auto& c : h->calls)
            if (c.name == "Cmd" && c.args.size() >= suffix.size() &&
                c.args.compare(c.args.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++n;
        return n;
    }

    // The undo entry held by parameter `index`: its state number and payload.
    std::pair<std::uint64_t, std::string> UndoEntry(host::EffectInstance& e, int index) {
        bool owned = false;
        host::Value v = h->streamValueAt(e, index, 0, &owned);
        std::vector<uint8_t> bytes = h->handleBytes(v.arb);
        if (owned)
            h->arbDispose(*e.plugin, index, v.arb);
        GRFX_ArbBlockView view;
        EXPECT_EQ(GRFX_ReadArbBlock(bytes.data(), bytes.size(), &view), GRFX_ArbCheck::ok);
        return {view.header.uid, std::string(reinterpret_cast<const char*>(view.payload), view.length)};
    }

    host::Plugin* probe = nullptr;
    host::EffectInstance* a = nullptr;
    host::EffectInstance* b = nullptr;
};

TEST_F(GraphMessages, RecordsTravelBetweenEffectsWithUndoEntries) {
    // UID: committed with an undo entry that carries the number and no data.
    Drive(*a, b, kProbeSetUID, 1234);
    EXPECT_EQ(Drive(*a, b, kProbeGetUID).resultValue, 1234u);
    EXPECT_EQ(UndoEntry(*b, 1), (std::pair<std::uint64_t, std::string>{1234, ""}));

    // Node record: size first, then the copy.
    std::uint64_t state = 0;
    Drive(*a, b, kProbeSetData, 11, "node-one");
    EXPECT_EQ(GetData(*b, &state), "node-one");
    EXPECT_EQ(state, 11u);
    EXPECT_EQ(UndoEntry(*b, 2), (std::pair<std::uint64_t, std::string>{11, "node-one"}));
    Drive(*a, b, kProbeSetData, 22, "node-two");
    EXPECT_EQ(Drive(*a, b, kProbeGetDataState).resultValue, 22u);

    // The host's undo brings the older entry back, and the next state request takes it over.
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(Drive(*a, b, kProbeGetDataState).resultValue, 11u);
    EXPECT_EQ(GetData(*b, &state), "node-one");
    EXPECT_EQ(state, 11u);

    // A provisional copy is answered while the committed state it was based on holds, without an
    // undo entry.
    const size_t undoDepth = h->undoStack().size();
    Drive(*a, b, kProbeSetData, 33, "provisional", true);
    EXPECT_EQ(h->undoStack().size(), undoDepth);
    EXPECT_EQ(Drive(*a, b, kProbeGetDataState).resultValue, 33u);
    EXPECT_EQ(GetData(*b, &state), "provisional");
    Drive(*a, b, kProbeSetData, 44, "node-three");
    EXPECT_EQ(GetData(*b, &state), "node-three");
    EXPECT_EQ(state, 44u);

    // Box record, and the parameter state of a controls effect.
    Drive(*a, b, kProbeSetUIData, 55, "box");
    EXPECT_EQ(Drive(*a, b, kProbeGetUIDataState).resultValue, 55u);
    EXPECT_EQ(GetData(*b, &state, kProbeGetUIData), "box");
    EXPECT_EQ(UndoEntry(*b, 3), (std::pair<std::uint64_t, std::string>{55, "box"}));
    GraphProbeDrive pf = Drive(*a, b, kProbeGetPFState);
    EXPECT_EQ(pf.resultLength, 16);
    EXPECT_EQ(std::string(pf.result, 16), std::string(16, '\x5A'));

    // Every record reached b through the host; a's own records are untouched.
    EXPECT_GT(Delivered(*b), 10u);
    EXPECT_EQ(Seq(*a).data.length, 0);
    const std::vector<int> received = Commands(*b);
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ((std::vector<int>(received.begin(), received.begin() + 4)),
              (std::vector<int>{kTalkSetUID, kTalkGetUID, kTalkSetData, kTalkGetDataSize}));
}

TEST_F(GraphMessages, AnEmptyRecordIsNotCopied) {
    std::uint64_t state = 7;
    EXPECT_EQ(GetData(*b, &state), "");
    EXPECT_EQ(state, 0u);
    // Only the size was asked.
    EXPECT_EQ(Commands(*b), std::vector<int>{kTalkGetDataSize});
}

TEST_F(GraphMessages, ARecordSentToItselfReachesItsOwnResponder) {
    const size_t before = Delivered(*a);
    const size_t offered = h->countCalls("AEGP_EffectCallGeneric");
    Drive(*a, a, kProbeSetUID, 4321);
    EXPECT_EQ(Drive(*a, a, kProbeGetUID).resultValue, 4321u);
    std::uint64_t state = 0;
    Drive(*a, a, kProbeSetData, 5, "self");
    EXPECT_EQ(GetData(*a, &state, kProbeGetData), "self");
    // Each of the five records was offered to the host, which delivered none of them: the host saw
    // only the test's four requests, and the records went to the probe's own responder.
    EXPECT_EQ(h->countCalls("AEGP_EffectCallGeneric"), offered + 5);
    EXPECT_EQ(Delivered(*a), before + 4);
    EXPECT_EQ(Commands(*a),
              (std::vector<int>{kTalkSetUID, kTalkGetUID, kTalkSetData, kTalkGetDataSize, kTalkGetData}));
    EXPECT_EQ(UndoEntry(*a, 2), (std::pair<std::uint64_t, std::string>{5, "self"}));
    EXPECT_EQ(Commands(*b), std::vector<int>{});
}

// Undo entries of the calling effect, used directly: a value is taken back once per state number,
// and a value that is no intact flat data block is ignored.
TEST_F(GraphMessages, UndoEntriesAreTakenBackOnceAndDamagedValuesAreIgnored) {
    PF_InData in{};
    in.effect_ref = host::Host::refOf(*b);
    in.pica_basicP = h->basicSuite();
    SetUndoEntry(&in, 2, "abc", 3, 9);
    EXPECT_EQ(UndoEntry(*b, 2), (std::pair<std::uint64_t, std::string>{9, "abc"}));

    void* data = nullptr;
    std::int32_t length = 0;
    GRFX_CrossMem memory{};
    std::uint64_t state = 0;
    ASSERT_TRUE(GetUndoEntry(&in, 2, &data, &length, &memory, &state));
    EXPECT_EQ(state, 9u);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 3), "abc");
    void* first = data;
    EXPECT_FALSE(GetUndoEntry(&in, 2, &data, &length, &memory, &state));
    EXPECT_EQ(data, first);

    // The number alone.
    std::uint64_t numberOnly = 0;
    std::int32_t numberLength = -1;
    EXPECT_TRUE(GetUndoEntry(&in, 2, nullptr, &numberLength, nullptr, &numberOnly));
    EXPECT_EQ(numberOnly, 9u);
    EXPECT_EQ(numberLength, 3);

    // A stored state of 0 changes nothing.
    SetUndoEntry(&in, 3, "zero", 4, 0);
    std::uint64_t untouched = 5;
    EXPECT_FALSE(GetUndoEntry(&in, 3, &data, &length, &memory, &untouched));
    EXPECT_EQ(untouched, 5u);

    // A damaged value: the marker is gone, then the length reaches past the handle.
    std::vector<uint8_t> bytes = h->handleBytes(h->streamValueAt(*b, 2, 0).arb);
    for (int damage = 0; damage < 2; ++damage) {
        std::vector<uint8_t> bad = bytes;
        if (damage == 0)
            bad[8] ^= 0xFF;
        else
            bad[32] = 0xF0;
        host::Value v;
        v.arb = h->handleFromBytes(bad);
        ASSERT_EQ(h->setParam(*b, 2, v), PF_Err_NONE);
        h->disposePFHandle(v.arb);
        std::uint64_t other = 1;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GetUndoEntry(&in, 2, &data, &length, &memory, &other)) << damage;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("ignored"), std::string::npos) << damage;
        EXPECT_EQ(other, 1u);
        EXPECT_EQ(data, first);
        EXPECT_EQ(length, 3);
    }
    GR_Free(memory);
}

// A node record of the class the probe knows: UID 0x1234, one input whose link names a partner that
// lives in another effect (UID 0x9999, connector 3).
std::string ProbeNodeRecord() {
    std::string r("GraphTestNode", 14);
    auto put = [&r](const auto& v) { r.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(std::int32_t{1});
    put(std::int32_t{1});
    put(std::int32_t{31415926});
    put(std::int32_t{0});
    put(std::uint64_t{0x1234});
    put(std::uint64_t{0x55});                // save id
    put(std::int32_t{0x7172766C});           // 'qrvl'
    put(std::int32_t{4});                    // type code
    put(std::int32_t{1});                    // connectors
    r += std::string("\x01\x00\x00\x00", 4); // enabled, solo, reserved
    r.append("ConnectorData", 14);
    put(std::int32_t{0});
    put(std::int32_t{1});
    put(std::int32_t{1});
    put(std::uint64_t{0x9999});
    put(std::int32_t{3});
    put(std::int32_t{0});
    return r;
}

// A controls effect works on its own node through messages it addresses to itself: loaded without its
// partners, changed and stored back with its link identities as they were.
TEST_F(GraphMessages, AnEffectLoadsChangesAndStoresItsOwnNode) {
    const std::string record = ProbeNodeRecord();
    Drive(*a, b, kProbeSetData, 5, record);
    const size_t before = Delivered(*b);
    GraphProbeDrive d = Drive(*b, b, kProbeNodeRoundTrip);
    EXPECT_EQ(d.resultLength, 1);
    EXPECT_EQ(d.resultValue, 0x1234u);
    EXPECT_EQ(Delivered(*b), before + 1); // the request alone; the records went to b's own responder

    std::uint64_t state = 0;
    std::string stored = GetData(*b, &state);
    EXPECT_NE(state, 5u);
    EXPECT_NE(state, 0u);
    EXPECT_EQ(UndoEntry(*b, 2), (std::pair<std::uint64_t, std::string>{state, stored}));
    // The same record with a new save id and the node disabled.
    std::string expected = record;
    const std::size_t saveId = 14 + 24, enabled = 14 + 44;
    ASSERT_EQ(stored.size(), expected.size());
    expected.replace(saveId, 8, stored, saveId, 8);
    expected[enabled] = 0;
    EXPECT_EQ(stored, expected);

    // The class name alone gives an empty node of that kind.
    Drive(*a, b, kProbeSetData, 6, std::string("GraphTestNode", 14));
    d = Drive(*b, b, kProbeNodeRoundTrip);
    EXPECT_EQ(d.resultLength, 1);
    stored = GetData(*b, &state);
    EXPECT_EQ(stored.size(), 14u + 48u);
    EXPECT_EQ(stored[enabled], 0);

    // A damaged record gives no node and is kept as it was.
    const std::string damaged = record.substr(0, record.size() - 5);
    Drive(*a, b, kProbeSetData, 7, damaged);
    testing::internal::CaptureStderr();
    d = Drive(*b, b, kProbeNodeRoundTrip);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ignored"), std::string::npos);
    EXPECT_EQ(d.resultLength, 0);
    EXPECT_EQ(GetData(*b, &state), damaged);
    EXPECT_EQ(state, 7u);
}

TEST_F(GraphMessages, ARecordWithAnotherSignatureIsIgnored) {
    GraphProbeDrive d = Drive(*a, b, kProbeForeignRecord);
    EXPECT_EQ(d.resultLength, 0); // not marked handled
    EXPECT_EQ(d.resultValue, 0u);
    EXPECT_EQ(Commands(*b), std::vector<int>{});
    EXPECT_EQ(Commands(*a), std::vector<int>{});
}

// The main effect as receiver: the probe stands in for a controls effect that reads and writes the
// main effect's stored records through the host.
class MainEffectMessages : public GraphMessages {
protected:
    void SetUp() override {
        GraphMessages::SetUp();
        if (HasFatalFailure())
            return;
        host::Plugin* main = h->findPlugin("KM Quorvale_effect_0_6");
        if (main == nullptr)
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
        m = Apply(*main);
        ASSERT_NE(m, nullptr);
    }

    // A record of `command` with `buffer` as data (its length as size).
    GraphProbeDrive Raw(int command, const std::string& buffer = "", bool temporary = false) {
        return Drive(*a, m, kProbeRawRecord, std::uint64_t(command), buffer, temporary);
    }

    host::EffectInstance* m = nullptr;
};

TEST_F(MainEffectMessages, RecordsTravelThroughTheHostWithUndoEntries) {
    const size_t before = Delivered(*m);
    std::uint64_t state = 0;

    // Node data and UI data, each mirrored into its undo parameter.
    Drive(*a, m, kProbeSetData, 11, "graph-one");
    EXPECT_EQ(GetData(*m, &state), "graph-one");
    EXPECT_EQ(state, 11u);
    EXPECT_EQ(UndoEntry(*m, kMainParamUndoData), (std::pair<std::uint64_t, std::string>{11, "graph-one"}));
    Drive(*a, m, kProbeSetUIData, 12, "boxes");
    EXPECT_EQ(GetData(*m, &state, kProbeGetUIData), "boxes");
    EXPECT_EQ(Drive(*a, m, kProbeGetUIDataState).resultValue, 12u);
    EXPECT_EQ(UndoEntry(*m, kMainParamUndoUI), (std::pair<std::uint64_t, std::string>{12, "boxes"}));

    // The main effect commits node data even when the sender asks for a provisional copy.
    Drive(*a, m, kProbeSetData, 13, "graph-temp", true);
    EXPECT_EQ(UndoEntry(*m, kMainParamUndoData), (std::pair<std::uint64_t, std::string>{13, "graph-temp"}));
    Drive(*a, m, kProbeSetData, 11, "graph-one");

    // The host's undo brings the older node data back.
    Drive(*a, m, kProbeSetData, 21, "graph-two");
    EXPECT_EQ(Drive(*a, m, kProbeGetDataState).resultValue, 21u);
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(Drive(*a, m, kProbeGetDataState).resultValue, 11u);
    EXPECT_EQ(GetData(*m, &state), "graph-one");

    // General state: committed with an undo entry that carries the number only; a provisional one is
    // answered without an undo entry until a committed one replaces it.
    Drive(*a, m, kProbeSetGeneralState, 77);
    EXPECT_EQ(Drive(*a, m, kProbeGetGeneralState).resultValue, 77u);
    EXPECT_EQ(UndoEntry(*m, kMainParamUndoGeneralState), (std::pair<std::uint64_t, std::string>{77, ""}));
    const size_t undoDepth = h->undoStack().size();
    Drive(*a, m, kProbeSetGeneralState, 88, "", true);
    EXPECT_EQ(Drive(*a, m, kProbeGetGeneralState).resultValue, 88u);

    // Known states: the provisional list is answered while the general state it was stored under
    // holds.
    Drive(*a, m, kProbeSetKnownStates, 5, "committed-list");
    EXPECT_EQ(UndoEntry(*m, kMainParamUndoKnownStates),
              (std::pair<std::uint64_t, std::string>{5, "committed-list"}));
    const size_t afterKnownStates = h->undoStack().size();
    Drive(*a, m, kProbeSetKnownStates, 0, "try-list", true);
    EXPECT_EQ(h->undoStack().size(), afterKnownStates);
    EXPECT_GT(afterKnownStates, undoDepth);
    std::string list(Drive(*a, m, kProbeGetKnownStates).result);
    EXPECT_EQ(list, "try-list");
    Drive(*a, m, kProbeSetGeneralState, 99);
    EXPECT_EQ(Drive(*a, m, kProbeGetGeneralState).resultValue, 99u);
    list = Drive(*a, m, kProbeGetKnownStates).result;
    EXPECT_EQ(list, "committed-list");

    // UID: stored without an undo entry.
    const size_t beforeUID = h->undoStack().size();
    Drive(*a, m, kProbeSetUID, 4242);
    EXPECT_EQ(Drive(*a, m, kProbeGetUID).resultValue, 4242u);
    EXPECT_EQ(h->undoStack().size(), beforeUID);

    // Every record went through the host; none fell back to the probe's own responder.
    EXPECT_GT(Delivered(*m), before + 20);
    EXPECT_TRUE(Commands(*a).empty());
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(MainEffectMessages, SwitchesBuffersAndUnknownCommands) {
    // The UI switches byte.
    GraphProbeDrive set = Raw(kTalkSetUISwitches, std::string(1, '\x01'));
    EXPECT_EQ(set.handled, 1);
    GraphProbeDrive get = Raw(kTalkGetUISwitches, std::string(1, '\0'));
    EXPECT_EQ(get.resultLength, 1);
    EXPECT_EQ(get.result[0], 1);

    // A get whose buffer is smaller than the record copies what fits and tells the record's length.
    Drive(*a, m, kProbeSetData, 3, "0123456789");
    GraphProbeDrive small = Raw(kTalkGetData, "abc");
    EXPECT_EQ(small.resultLength, 10);
    EXPECT_EQ(std::string(small.result, 4), std::string("012\0", 4));
    EXPECT_EQ(small.resultValue, 3u);
    // Size and copy agree for the UI record too; an empty record answers size 0.
    EXPECT_EQ(Raw(kTalkGetUIDataSize).resultLength, 0);
    Drive(*a, m, kProbeSetUIData, 4, "ui-bytes");
    EXPECT_EQ(Raw(kTalkGetUIDataSize).resultLength, 8);
    EXPECT_EQ(Raw(kTalkGetUIData, std::string(8, ' ')).resultLength, 8);

    // A record with another signature is left unmarked.
    EXPECT_EQ(Drive(*a, m, kProbeForeignRecord).resultLength, 0);

    // Commands outside 0 to 22, and those of the controls effects, are only marked handled.
    for (int command : {23, -1, int(kTalkShowAppearanceGroup), int(kTalkGetPFState)}) {
        GraphProbeDrive d = Raw(command, "keep");
        EXPECT_EQ(d.handled, 1) << command;
        EXPECT_EQ(d.resultLength, 4) << command;
        EXPECT_EQ(d.resultValue, 0u) << command;
        EXPECT_EQ(std::string(d.result, 4), "keep") << command;
    }
    EXPECT_TRUE(Commands(*a).empty());
}

TEST_F(GraphMessages, AddControlsEffectAppliesAndNamesTheEffect) {
    const size_t effects = layer->effects.size();
    GraphProbeDrive d;
    d.op = kProbeAddControls;
    d.target = probe->key;
    d.value = 999;
    std::strcpy(d.data, "GraphTestNode");
    std::strcpy(d.name, "Emitter 100% %s new");
    ASSERT_EQ(h->cmdCompletelyGeneral(*a, &d), PF_Err_NONE);
    EXPECT_EQ(d.error, 0);
    ASSERT_EQ(layer->effects.size(), effects + 1);
    host::EffectInstance* c = layer->effects.back().get();
    EXPECT_EQ(c->name, "Emitter 100% %s new");
    EXPECT_EQ(Drive(*a, c, kProbeGetUID).resultValue, 999u);
    std::uint64_t state = 1;
    EXPECT_EQ(GetData(*c, &state), std::string("GraphTestNode", 14));
    EXPECT_EQ(state, 0u);
    const std::vector<int> received = Commands(*c);
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ((std::vector<int>(received.begin(), received.begin() + 3)),
              (std::vector<int>{kTalkSetUID, kTalkSetData, kTalkShowAppearanceGroup}));

    // A name longer than 255 characters is cut; a key of 0 applies nothing.
    GraphProbeDrive none = d;
    none.target = AEGP_InstalledEffectKey_NONE;
    ASSERT_EQ(h->cmdCompletelyGeneral(*a, &none), PF_Err_NONE);
    EXPECT_NE(none.error, 0);
    EXPECT_EQ(layer->effects.size(), effects + 1);
    GraphProbeDrive longName = d;
    std::memset(longName.name, 'n', 299);
    longName.name[299] = 0;
    ASSERT_EQ(h->cmdCompletelyGeneral(*a, &longName), PF_Err_NONE);
    EXPECT_EQ(layer->effects.back()->name, std::string(255, 'n'));
}

TEST(GraphMessageRecord, Layout) {
    QuorvaleTalkToEffect m = MakeTalkRecord(kTalkSetData, nullptr, 12, 99, true);
    EXPECT_STREQ(m.signature, "Quorvale01");
    EXPECT_EQ(m.handled, 0);
    EXPECT_EQ(m.temporary, 1);
    EXPECT_EQ(m.command, 5);
    EXPECT_EQ(m.value, 99u);
    EXPECT_EQ(m.size, 12);
    EXPECT_TRUE(IsQuorvaleTalkRecord(&m));
    std::memcpy(m.signature, "Quorvale02", 11);
    EXPECT_FALSE(IsQuorvaleTalkRecord(&m));
    EXPECT_FALSE(IsQuorvaleTalkRecord(nullptr));
}

} // namespace
