// The controls responder answering messages that the main effect's sender code sends through the host
// layer, the controls sequence data (flattening, the older layout, damaged blocks, project save and
// reopen) and the undo entries that bring earlier node data back.
#include <filesystem>

#include "tests/support/controls_fixture.h"

namespace {

class ControlsMessages : public ControlsHostFixture {
protected:
    void SetUp() override {
        ControlsHostFixture::SetUp();
        controls = Apply("KM_Qorvle_cntrls_transform_1");
        ASSERT_NE(controls, nullptr);
    }

    host::EffectInstance* controls = nullptr;
};

// UID: a temporary set is answered while the committed UID it was based on holds; a committed set
// writes the "uid" undo entry, which carries the number and no data.
TEST_F(ControlsMessages, UidSetAndGetTemporaryAndCommitted) {
    EXPECT_EQ(GetUID(*controls), 0u);
    SetUID(*controls, 1234);
    EXPECT_EQ(GetUID(*controls), 1234u);
    EXPECT_EQ(UndoEntry(*controls, 1), (std::pair<std::uint64_t, std::string>{1234, ""}));
    SetUID(*controls, 777, true);
    EXPECT_EQ(GetUID(*controls), 777u);
    EXPECT_EQ(UndoEntry(*controls, 1).first, 1234u);
    SetUID(*controls, 5678);
    EXPECT_EQ(GetUID(*controls), 5678u);
}

// Node and UI data: size first, then the copy; a temporary write is answered until a committed write
// moves the data state on, and the UI follows the node data's choice.
TEST_F(ControlsMessages, NodeAndUIDataTemporaryUntilCommittedMovesOn) {
    SetData(*controls, "node-one", 11);
    SetUIData(*controls, "ui-one", 21);
    std::uint64_t state = 0;
    EXPECT_EQ(GetBlock(*controls, false, &state), "node-one");
    EXPECT_EQ(state, 11u);
    EXPECT_EQ(Send(*controls, kTalkGetDataState).resultValue, 11u);
    EXPECT_EQ(Send(*controls, kTalkGetDataSize).resultSize, 8);
    EXPECT_EQ(GetBlock(*controls, true, &state), "ui-one");
    EXPECT_EQ(Send(*controls, kTalkGetUIDataState).resultValue, 21u);
    EXPECT_EQ(UndoEntry(*controls, 2), (std::pair<std::uint64_t, std::string>{11, "node-one"}));
    EXPECT_EQ(UndoEntry(*controls, 3), (std::pair<std::uint64_t, std::string>{21, "ui-one"}));

    // Temporary node and UI data, with no undo entry.
    const std::size_t undoDepth = h->undoStack().size();
    SetData(*controls, "node-temp", 31, true);
    SetUIData(*controls, "ui-temp", 41, true);
    EXPECT_EQ(h->undoStack().size(), undoDepth);
    EXPECT_EQ(Send(*controls, kTalkGetDataState).resultValue, 31u);
    EXPECT_EQ(GetBlock(*controls, false), "node-temp");
    EXPECT_EQ(Send(*controls, kTalkGetUIDataState).resultValue, 41u);
    EXPECT_EQ(GetBlock(*controls, true), "ui-temp");
    EXPECT_EQ(UndoEntry(*controls, 2).first, 11u);

    // A committed UI write leaves the choice to the node data: the temporary UI is still answered.
    SetUIData(*controls, "ui-two", 22);
    EXPECT_EQ(GetBlock(*controls, true), "ui-temp");

    // A committed node write with another state ends the temporary copy; it stays stored.
    SetData(*controls, "node-two", 12);
    EXPECT_EQ(Send(*controls, kTalkGetDataState).resultValue, 12u);
    EXPECT_EQ(GetBlock(*controls, false), "node-two");
    EXPECT_EQ(GetBlock(*controls, true), "ui-two");
    const std::vector<std::uint8_t> payload = FlatPayload(*controls);
    const std::string flat(payload.begin(), payload.end());
    EXPECT_NE(flat.find("node-temp"), std::string::npos);
    EXPECT_NE(flat.find("ui-temp"), std::string::npos);
}

// A host undo of a committed node-data write: the next state request takes the older value back.
TEST_F(ControlsMessages, HostUndoBringsBackEarlierNodeData) {
    SetData(*controls, "node-one", 11);
    SetData(*controls, "node-two", 22);
    SetUIData(*controls, "ui-one", 31);
    SetUIData(*controls, "ui-two", 32);
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(Send(*controls, kTalkGetUIDataState).resultValue, 31u);
    EXPECT_EQ(GetBlock(*controls, true), "ui-one");
    ASSERT_TRUE(h->undo());
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(Send(*controls, kTalkGetDataState).resultValue, 11u);
    std::uint64_t state = 0;
    EXPECT_EQ(GetBlock(*controls, false, &state), "node-one");
    EXPECT_EQ(state, 11u);
}

// The copy commands write no more than the size the caller gave and report the stored length.
TEST_F(ControlsMessages, TooSmallBufferGetsNoMoreThanItHolds) {
    SetData(*controls, "0123456789", 5);
    SetUIData(*controls, "abcdefgh", 6);
    for (const auto& [command, bytes] : {std::pair<int, std::string>{kTalkGetData, "0123456789"},
                                         std::pair<int, std::string>{kTalkGetUIData, "abcdefgh"}}) {
        for (std::int32_t size : {0, 3, std::int32_t(bytes.size())}) {
            ControlsProbeDrive d = Send(*controls, command, 0, "", false, size);
            EXPECT_EQ(d.handled, 1);
            EXPECT_EQ(d.resultSize, std::int32_t(bytes.size()));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.buffer), std::size_t(size)),
                      bytes.substr(0, std::size_t(size)));
            for (std::size_t i = std::size_t(size); i < 64; ++i)
                ASSERT_EQ(d.buffer[i], 0xEE) << command << " size " << size << " byte " << i;
        }
    }
}

// Records of another signature, or no record, are left unhandled; the command still answers 0.
TEST_F(ControlsMessages, WrongSignatureLeftUnhandled) {
    std::uint64_t uid = 99;
    QuorvaleTalkToEffect m = MakeTalkRecord(kTalkGetUID, &uid, 8);
    std::memcpy(m.signature, "Quorvale02", 11);
    EXPECT_EQ(h->cmdCompletelyGeneral(*controls, &m), PF_Err_NONE);
    EXPECT_EQ(m.handled, 0);
    EXPECT_EQ(uid, 99u);
    char other[64] = "something else";
    EXPECT_EQ(h->cmdCompletelyGeneral(*controls, other), PF_Err_NONE);
    EXPECT_EQ(h->cmdCompletelyGeneral(*controls, nullptr), PF_Err_NONE);

    QuorvaleTalkToEffect ours = MakeTalkRecord(kTalkGetUID, &uid, 8);
    EXPECT_EQ(h->cmdCompletelyGeneral(*controls, &ours), PF_Err_NONE);
    EXPECT_EQ(ours.handled, 1);
    EXPECT_EQ(uid, 0u);
}

// While the instance's data is still flattened a message is handled with an empty answer, so the
// sender never falls back to its own responder.
TEST_F(ControlsMessages, FlattenedInstanceAnswersEmpty) {
    SetUID(*controls, 42);
    SetData(*controls, "node", 7);
    PF_Handle flat = nullptr;
    ASSERT_EQ(h->cmdSequenceFlatten(*controls, &flat), PF_Err_NONE);
    controls->sequence_data = flat;
    std::uint64_t uid = 5;
    QuorvaleTalkToEffect m = MakeTalkRecord(kTalkGetUID, &uid, 8, 3);
    EXPECT_EQ(h->cmdCompletelyGeneral(*controls, &m), PF_Err_NONE);
    EXPECT_EQ(m.handled, 1);
    EXPECT_EQ(uid, 0u);
    EXPECT_EQ(m.value, 0u);
    EXPECT_EQ(m.size, 0);
    QuorvaleTalkToEffect state = MakeTalkRecord(kTalkGetDataState, nullptr, 9, 3);
    EXPECT_EQ(h->cmdCompletelyGeneral(*controls, &state), PF_Err_NONE);
    EXPECT_EQ(state.handled, 1);
    EXPECT_EQ(state.value, 0u);
    EXPECT_EQ(state.size, 0);

    controls->sequence_data = nullptr;
    ASSERT_EQ(h->cmdSequenceResetup(*controls, flat), PF_Err_NONE);
    EXPECT_EQ(GetUID(*controls), 42u);
    EXPECT_EQ(GetBlock(*controls, false), "node");
}

// Command 17 reports the current parameter state; command 18 the one kept at the last pre-render.
TEST_F(ControlsMessages, ParameterStateCurrentAndCached) {
    auto state = [&](int command) {
        ControlsProbeDrive d = Send(*controls, command, 0, "", false, 16);
        PF_State s;
        std::memcpy(&s, d.buffer, sizeof s);
        return s;
    };
    auto same = [](const PF_State& a, const PF_State& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(state(kTalkGetPFStateCached), PF_State{}));
    const PF_State before = state(kTalkGetPFState);
    EXPECT_TRUE(same(before, h->paramState(*controls, PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE)));

    host::Image frame;
    ASSERT_EQ(h->renderLayerFrame(*layer, 0, frame, 8), PF_Err_NONE);
    EXPECT_TRUE(same(state(kTalkGetPFStateCached), before));

    host::Value v;
    v.v[0] = 250;
    ASSERT_EQ(h->setParam(*controls, 6, v), PF_Err_NONE);
    const PF_State after = state(kTalkGetPFState);
    EXPECT_FALSE(same(after, before));
    EXPECT_TRUE(same(state(kTalkGetPFStateCached), before));
    ASSERT_EQ(h->renderLayerFrame(*layer, 0, frame, 8), PF_Err_NONE);
    EXPECT_TRUE(same(state(kTalkGetPFStateCached), after));

    // The kept state is not flattened.
    ResetupWithEditedPayload(*controls, [](std::uint8_t*, std::size_t) {});
    EXPECT_TRUE(same(state(kTalkGetPFStateCached), PF_State{}));
}

// Before API 13.9 the pre-render keeps no parameter state.
TEST_F(ControlsMessages, NoCachedStateBeforeApi13_9) {
    TearDown();
    host::Host::Options options;
    options.api_minor = 8;
    Start(options);
    controls = Apply("KM_Qorvle_cntrls_transform_1");
    host::Image frame;
    ASSERT_EQ(h->renderLayerFrame(*layer, 0, frame, 8), PF_Err_NONE);
    ControlsProbeDrive d = Send(*controls, kTalkGetPFStateCached, 0, "", false, 16);
    EXPECT_EQ(std::vector<std::uint8_t>(d.buffer, d.buffer + 16), std::vector<std::uint8_t>(16, 0));
}

// A fresh instance flattens to the header and two empty heads: 141 bytes, nothing after them.
TEST_F(ControlsMessages, FreshInstanceFlattensTo141Bytes) {
    const std::vector<std::uint8_t> payload = FlatPayload(*controls);
    ASSERT_GE(payload.size(), 141u);
    std::vector<std::uint8_t> want(payload.size(), 0);
    const std::uint32_t header[3] = {1, 1, 31415926};
    std::memcpy(want.data(), header, sizeof header);
    EXPECT_EQ(payload, want);
}

// The older layout without the 13-byte header still loads, with the new-context flag cleared; a
// block whose lengths run past its end is refused and the effect starts with no node data.
TEST_F(ControlsMessages, OlderLayoutLoadsAndDamagedBlockIsRefused) {
    // The temporary UID is kept in no undo parameter: reading it back shows the block was read.
    SetUID(*controls, 1234);
    SetUID(*controls, 4321, true);
    SetData(*controls, "node-data", 11);
    SetUIData(*controls, "ui", 21);
    ResetupWithEditedPayload(*controls, [](std::uint8_t* payload, std::size_t size) {
        std::memmove(payload, payload + 13, size - 13);
        std::memset(payload + size - 13, 0, 13);
    });
    EXPECT_EQ(GetUID(*controls), 4321u);
    EXPECT_EQ(GetBlock(*controls, false), "node-data");
    EXPECT_EQ(GetBlock(*controls, true), "ui");
    EXPECT_EQ(FlatPayload(*controls)[12], 0);

    // (A later state request may still take the node data back from the undo parameter.)
    for (std::int32_t damaged : {-1, 1 << 30}) {
        ResetupWithEditedPayload(*controls, [damaged](std::uint8_t* payload, std::size_t) {
            std::memcpy(payload + 13 + 32, &damaged, sizeof damaged);
        });
        EXPECT_EQ(Send(*controls, kTalkGetDataSize).resultSize, 0) << damaged;
        EXPECT_EQ(GetBlock(*controls, false), "");
        EXPECT_EQ(GetBlock(*controls, true), "");
        SetUID(*controls, 4321, true);
        SetData(*controls, "node-data", 11);
    }
}

// The host layer's project save and reopen keeps both sets.
TEST_F(ControlsMessages, DataSurvivesProjectSaveAndReopen) {
    SetUID(*controls, 1234);
    SetData(*controls, "node-data", 11);
    SetUIData(*controls, "ui-data", 21);
    SetUID(*controls, 4321, true);
    const std::string path =
        (std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "controls_effect_save.qproj").string();
    std::filesystem::create_directories(QUORVALE_TEST_OUTPUT_DIR);
    std::string error;
    ASSERT_EQ(h->save(path, &error), PF_Err_NONE) << error;
    ASSERT_EQ(h->open(path, &error), PF_Err_NONE) << error;
    comp = h->firstComp();
    ASSERT_NE(comp, nullptr);
    layer = comp->layers.front().get();
    ASSERT_EQ(layer->effects.size(), 3u);
    probe = layer->effects[1].get();
    controls = layer->effects[2].get();
    EXPECT_EQ(GetUID(*controls), 4321u);
    std::uint64_t state = 0;
    EXPECT_EQ(GetBlock(*controls, false, &state), "node-data");
    EXPECT_EQ(state, 11u);
    EXPECT_EQ(GetBlock(*controls, true, &state), "ui-data");
    EXPECT_EQ(state, 21u);
}

} // namespace
