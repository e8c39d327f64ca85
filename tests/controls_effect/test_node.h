// A small node kind, its parameter handler and its box, registered by the controls tests inside their
// test build of the controls effect (and in the test program, which writes the box records).
//
// The test build's own parameters: 7 "Amount", 8 "Mode:" (A|B|C), 9 group "Extra", 10 "Extra
// Amount", 11 its end, 12 "Flag". The node reads 7 to 11; its complete hide list is {10}; for
// "Mode:" B it shows 10 and hides 7, for C it shows 12, otherwise it shows 7 and hides 10.
#pragma once

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"

inline constexpr PF_ParamIndex kTestParamAmount = 7;
inline constexpr PF_ParamIndex kTestParamMode = 8;
inline constexpr PF_ParamIndex kTestParamExtraGroup = 9;
inline constexpr PF_ParamIndex kTestParamExtraAmount = 10;
inline constexpr PF_ParamIndex kTestParamExtraEnd = 11;
inline constexpr PF_ParamIndex kTestParamFlag = 12;
inline constexpr A_long kTestBuildParamCount = 13;

class TestControlsHandler : public ExternalControlsParamHandler {
public:
    // The base's reaction, then: only "Mode:" may change visibility.
    bool HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[], AEGP_EffectRefH mainEffect,
                           AEGP_EffectRefH controlsEffect, const SPBasicSuite* basic,
                           PF_InData* in_data) override;
    // "Mode:" decides the visibility.
    bool GetParamUIUpdate(A_long* list) override;
};

class TestControlsNode : public NodeWithExternalControls {
public:
    explicit TestControlsNode(GR_UIGlobalData* globalData = nullptr);
    ExternalControlsParamHandler* CreateParamHandler() override { return new TestControlsHandler(); }
    void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide) override;
};

class TestControlsNodeUI : public BasicNodeUI {
public:
    explicit TestControlsNodeUI(GR_UIGlobalData* globalData = nullptr) : BasicNodeUI(globalData) {}
};

// Both classes (the test build); the box class alone (the test program, which writes box records).
void RegisterTestControlsClasses();
void RegisterTestControlsNodeUI();
