// The commands that need a node kind, run by a test build of the controls effect whose node class
// (TestControlsNode) and box class (TestControlsNodeUI) the tests register: the responder's
// visibility refresh (15, 16), the user-changed-parameter command (13) and the parameter-UI update
// (14).
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "tests/controls_effect/test_node.h"
#include "tests/support/controls_fixture.h"

namespace {

constexpr int kStateArea = 4;
constexpr int kSwitchesArea = 5;

const std::string kNodeRecord("TestControlsNode\0", 17);

// The record of a box of the test class with the given switches.
std::string BoxRecord(bool shy, bool selected) {
    static const bool registered = (RegisterTestControlsNodeUI(), true);
    (void)registered;
    TestControlsNodeUI box(nullptr);
    box.shy = shy ? 1 : 0;
    box.selected = selected ? 1 : 0;
    std::string bytes(box.SerializeGetSize(), '\0');
    char* end = box.Serialize(bytes.data());
    EXPECT_EQ(end, bytes.data() + bytes.size());
    return bytes;
}

class ControlsNodeCommands : public ControlsHostFixture {
protected:
    void SetUp() override {
        ControlsHostFixture::SetUp();
        controls = Apply("QRV Controls Test Build");
        ASSERT_NE(controls, nullptr);
        ASSERT_EQ(controls->streams.size(), std::size_t(kTestBuildParamCount));
    }

    // Every index of the build: hidden (1), shown (0).
    std::vector<int> HiddenFlags() const {
        std::vector<int> flags;
        for (int i = 1; i < kTestBuildParamCount; ++i)
            flags.push_back(Hidden(*controls, i) ? 1 : 0);
        return flags;
    }

    void SetValue(host::EffectInstance& e, int index, double value) {
        host::Value v;
        v.v[0] = value;
        ASSERT_EQ(h->setParam(e, index, v), PF_Err_NONE);
    }

    host::EffectInstance* controls = nullptr;
};

// Commands 15 and 16: a parameter ends shown exactly when the node reads it and its hide list does
// not name it; index 5 and the group end keep what they had.
TEST_F(ControlsNodeCommands, RefreshShowsWhatTheNodeReads) {
    for (int command : {kTalkShowAppearanceGroup, kTalkShowAppearanceGroupAlt}) {
        for (bool before : {false, true}) {
            for (int i = 1; i < kTestBuildParamCount; ++i)
                SetHidden(*controls, i, before);
            // Without node data nothing changes.
            Send(*controls, command);
            EXPECT_EQ(HiddenFlags(), std::vector<int>(kTestBuildParamCount - 1, before ? 1 : 0));

            SetData(*controls, kNodeRecord, 0);
            Send(*controls, command);
            const int b = before ? 1 : 0;
            //                        1  2  3  4  5  6  7  8  9 10 11 12
            EXPECT_EQ(HiddenFlags(), (std::vector<int>{1, 1, 1, 1, b, 1, 0, 0, 0, 1, b, 1}))
                << command << " before " << before;
            SetData(*controls, "", 0);
        }
    }
}

// The main effect's way of giving a node its controls effect: applied, given its UID and a record of
// the class name, its parameters shown for the node, and named after it.
TEST_F(ControlsNodeCommands, AddControlsEffectSetsUpTheNodesEffect) {
    ControlsProbeDrive d;
    d.op = kControlsProbeAddControls;
    d.target = A_long(h->findPlugin("QRV Controls Test Build")->key);
    d.value = 987654321;
    std::memcpy(d.buffer, kNodeRecord.data(), kNodeRecord.size());
    ASSERT_EQ(h->cmdCompletelyGeneral(*probe, &d), PF_Err_NONE);
    ASSERT_EQ(d.done, 1);
    EXPECT_EQ(d.error, 0);
    ASSERT_EQ(layer->effects.size(), 4u);
    host::EffectInstance* added = layer->effects.back().get();
    EXPECT_EQ(added->name, "Probe Node");
    EXPECT_EQ(GetUID(*added), 987654321u);
    EXPECT_EQ(GetBlock(*added, false), kNodeRecord);
    controls = added;
    //                        1  2  3  4  5  6  7  8  9 10 11 12
    EXPECT_EQ(HiddenFlags(), (std::vector<int>{1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1}));
}

// A class the effect does not know changes nothing.
TEST_F(ControlsNodeCommands, UnknownClassChangesNothing) {
    SetData(*controls, std::string("NoSuchNode\0", 11), 0);
    Send(*controls, kTalkShowAppearanceGroup);
    EXPECT_EQ(HiddenFlags(), std::vector<int>(kTestBuildParamCount - 1, 0));
    SetValue(*controls, kTestParamMode, 2);
    EXPECT_EQ(HiddenFlags(), std::vector<int>(kTestBuildParamCount - 1, 0));
}

// Command 13: the handler makes the main effect render again, then companion function 13 gets the
// layer ID; a change that may alter visibility applies the node's lists (undoable, show wins), one
// that cannot leaves every flag alone.
TEST_F(ControlsNodeCommands, ParamChangeRendersMainAgainThenNotifiesTheLayer) {
    SetData(*controls, kNodeRecord, 0);
    SetHidden(*controls, kTestParamExtraAmount, true);
    SetHidden(*controls, kSwitchesArea, true);

    const double invalidateBefore = main->streams[kMainParamInvalidate].value.v[0];
    std::size_t from = h->calls.size();
    SetValue(*controls, kTestParamAmount, 20);
    std::size_t render = CallIndex("QRV_24", from);
    std::size_t notify = CallIndex("QRV_13", from);
    ASSERT_NE(render, std::string::npos);
    ASSERT_NE(notify, std::string::npos);
    EXPECT_LT(render, notify);
    EXPECT_EQ(h->calls[notify].args, std::to_string(layer->id));
    EXPECT_NE(main->streams[kMainParamInvalidate].value.v[0], invalidateBefore);
    //                        1  2  3  4  5  6  7  8  9 10 11 12
    EXPECT_EQ(HiddenFlags(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));

    // "Mode:" B shows 10 and hides 7, as one undoable change with the value.
    from = h->calls.size();
    SetValue(*controls, kTestParamMode, 2);
    EXPECT_NE(CallIndex("QRV_13", from), std::string::npos);
    EXPECT_EQ(HiddenFlags(), (std::vector<int>{0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(HiddenFlags(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
}

// Without node data the command does nothing, not even the notification.
TEST_F(ControlsNodeCommands, ParamChangeWithoutNodeDataDoesNothing) {
    const std::size_t from = h->calls.size();
    SetValue(*controls, kTestParamMode, 2);
    EXPECT_EQ(CallIndex("QRV_13", from), std::string::npos);
    EXPECT_EQ(HiddenFlags(), std::vector<int>(kTestBuildParamCount - 1, 0));
}

// Command 14 hides the whole effect for a shy box that is not selected while the main effect's
// "Shy" is on, and shows it otherwise.
TEST_F(ControlsNodeCommands, UpdateHidesShyEffect) {
    struct Case {
        bool shy, selected, mainShy, hidden;
    };
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {true, false, true, true},
        {true, true, true, false},    {false, false, true, false},
    };
    SetData(*controls, kNodeRecord, 0);
    for (const Case& c : cases) {
        // The main effect's own reaction to its switch is not part of this test: the value is set
        // in the project as it stands.
        main->streams[kMainParamShy].value.v[0] = c.mainShy ? 1 : 0;
        SetUIData(*controls, BoxRecord(c.shy, c.selected), 0);
        controls->group_dyn_flags = c.hidden ? 0 : AEGP_DynStreamFlag_HIDDEN;
        const std::size_t from = h->calls.size();
        EXPECT_EQ(h->cmdUpdateParamsUI(*controls), PF_Err_NONE);
        EXPECT_NE(CallIndex("QRV_33", from), std::string::npos);
        EXPECT_EQ((controls->group_dyn_flags & AEGP_DynStreamFlag_HIDDEN) != 0, c.hidden)
            << c.shy << c.selected << c.mainShy;
    }
}

// A new UI context (the flag stored in the flattened record) makes a hidden effect's flag be cleared
// and set again once; the flag is cleared then.
TEST_F(ControlsNodeCommands, NewContextFlagRefreshesHiddenEffectOnce) {
    SetData(*controls, kNodeRecord, 0);
    SetUIData(*controls, BoxRecord(true, false), 0);
    main->streams[kMainParamShy].value.v[0] = 1;
    ResetupWithEditedPayload(*controls, [](std::uint8_t* payload, std::size_t) { payload[12] = 1; });
    for (int round = 0; round < 2; ++round) {
        controls->group_dyn_flags = AEGP_DynStreamFlag_HIDDEN;
        const std::size_t from = h->calls.size();
        EXPECT_EQ(h->cmdUpdateParamsUI(*controls), PF_Err_NONE);
        std::vector<std::string> flags;
        for (std::size_t i = from; i < h->calls.size(); ++i)
            if (h->calls[i].name == "AEGP_SetDynamicStreamFlag")
                flags.push_back(h->calls[i].args);
        EXPECT_EQ(flags, (round == 0 ? std::vector<std::string>{"2,0", "2,1"} : std::vector<std::string>{}));
        EXPECT_NE(controls->group_dyn_flags & AEGP_DynStreamFlag_HIDDEN, 0);
    }
    EXPECT_EQ(FlatPayload(*controls)[12], 0);
}

// Command 14 on a shown effect: parameters the node does not read end hidden unless the show list
// for "Mode:" names them; the areas 4 and 5 keep their visibility (5 is refreshed), group ends and
// the node's own parameters are left alone.
TEST_F(ControlsNodeCommands, UpdateHidesWhatTheNodeDoesNotRead) {
    SetData(*controls, kNodeRecord, 0);
    SetUIData(*controls, BoxRecord(false, false), 0);
    for (bool areasHidden : {false, true}) {
        for (int mode : {1, 3}) {
            SetValue(*controls, kTestParamMode, mode);
            for (int i = 1; i < kTestBuildParamCount; ++i)
                SetHidden(*controls, i, i == kTestParamExtraAmount);
            SetHidden(*controls, kStateArea, areasHidden);
            SetHidden(*controls, kSwitchesArea, areasHidden);
            const std::size_t from = h->calls.size();
            EXPECT_EQ(h->cmdUpdateParamsUI(*controls), PF_Err_NONE);
            const int s = areasHidden ? 1 : 0;
            const int flag = mode == 3 ? 0 : 1;
            //                        1  2  3  4  5  6  7  8  9 10 11 12
            EXPECT_EQ(HiddenFlags(), (std::vector<int>{1, 1, 1, s, s, 1, 0, 0, 0, 1, 0, flag}))
                << "mode " << mode << " areas hidden " << areasHidden;
            // The switches row's area was refreshed: its flag flipped twice.
            std::size_t flips = 0;
            for (std::size_t i = from; i < h->calls.size(); ++i)
                flips += h->calls[i].name == "AEGP_SetDynamicStreamFlag";
            EXPECT_GE(flips, 2u);
        }
    }
}

// Without UI data command 14 does nothing.
TEST_F(ControlsNodeCommands, UpdateWithoutUIDataDoesNothing) {
    SetData(*controls, kNodeRecord, 0);
    const std::size_t from = h->calls.size();
    EXPECT_EQ(h->cmdUpdateParamsUI(*controls), PF_Err_NONE);
    EXPECT_EQ(CallIndex("QRV_33", from), std::string::npos);
    EXPECT_EQ(HiddenFlags(), std::vector<int>(kTestBuildParamCount - 1, 0));
}

} // namespace
