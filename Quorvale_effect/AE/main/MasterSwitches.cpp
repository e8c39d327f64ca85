#include "Quorvale_effect/AE/main/MasterSwitches.h"

#include <cmath>

#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "plugin_shell/MainEffectAccess.h"

static_assert(kMainParamSolo == 9, "the solo switch mirrors parameter 9");
static_assert(kMainParamDrawHelpers == 22, "the helpers switch mirrors parameter 22");
static_assert(kMainParamMotionBlurOn == 40, "the motion-blur switch mirrors parameter 40");

namespace {

// The calling main effect's checkbox as 0 or 1; 0 when it cannot be read.
int ReadSwitchParam(PF_InData* in_data, PF_ParamIndex index) {
    if (in_data == nullptr)
        return 0;
    GR_AE_EffectObj effect(in_data->pica_basicP);
    if (effect.GetCurrent(in_data) != A_Err(0) || effect.Effect() == nullptr)
        return 0;
    GR_AE_ParamObj param(in_data->pica_basicP, effect.Effect(), index);
    if (param.Aquire() != A_Err(0) || param.GetValue() != A_Err(0))
        return 0;
    return param.Value().one_d != 0.0 ? 1 : 0;
}

// Writes the value into the calling main effect's parameter: one undoable host change.
A_Err WriteSwitchParam(PF_InData* in_data, PF_ParamIndex index, double value) {
    if (in_data == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    GR_AE_EffectObj effect(in_data->pica_basicP);
    A_Err err = effect.GetCurrent(in_data);
    if (err != A_Err(0))
        return err;
    GR_AE_ParamObj param(in_data->pica_basicP, effect.Effect(), index);
    err = param.Aquire();
    if (err == A_Err(0))
        err = param.GetValue();
    if (err == A_Err(0)) {
        param.Value().one_d = value;
        err = param.SetValue();
    }
    return err;
}

// Companion function 29: a switch of the main effect changed.
void TellSwitchChanged(const SPBasicSuite* basic) {
    QuorvaleSuiteHandler companion(basic);
    companion->QRV_SwitchChanged();
}

} // namespace

// ---- Buttons ----

QuorvaleMasterSwitchesButtonUI::QuorvaleMasterSwitchesButtonUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kSize, kSize};
    draggable = false;
}

QuorvaleGlobalData* QuorvaleMasterSwitchesButtonUI::Data() const {
    return dynamic_cast<QuorvaleGlobalData*>(globalData);
}

void QuorvaleMasterSwitchesButtonUI::Draw() {
    RefreshState();
    DrawImageFromArray(imageNumber, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       GetEventDataUIp(), Data(), false);
}

void QuorvaleMasterSwitchesButtonUI::MouseUp() {
    pressed = false;
    MarkHandled();
}

void QuorvaleMasterSwitch::SetStates(int initialIndex, const std::vector<int>& images) {
    stateImages.insert(stateImages.end(), images.begin(), images.end());
    stateCount = static_cast<int>(images.size());
    currentIndex = stateCount > 0 && initialIndex >= 0 && initialIndex < stateCount ? initialIndex : 0;
    if (currentIndex < static_cast<int>(stateImages.size()))
        imageNumber = stateImages[currentIndex];
}

void QuorvaleMasterSwitch::RefreshState() {
    ReadState();
    if (currentIndex >= 0 && currentIndex < static_cast<int>(stateImages.size()))
        imageNumber = stateImages[currentIndex];
}

void QuorvaleMasterSwitch::MouseDown() {
    if (stateCount > 0)
        currentIndex = (currentIndex + 1) % stateCount;
    pressed = true;
    SimpleBox::MouseDown();
    WriteState();
}

QuorvaleMasterParamSwitch::QuorvaleMasterParamSwitch(GR_UIGlobalData* globalDataP, PF_ParamIndex param_,
                                                     bool invalidates_)
    : QuorvaleMasterSwitch(globalDataP), param(param_), invalidates(invalidates_) {}

void QuorvaleMasterParamSwitch::ReadState() {
    QuorvaleGlobalData* data = Data();
    currentIndex = data != nullptr ? ReadSwitchParam(data->host.in_data, param) : 0;
}

void QuorvaleMasterParamSwitch::WriteState() {
    QuorvaleGlobalData* data = Data();
    if (data == nullptr || data->host.in_data == nullptr)
        return;
    // A refused write is not reported: the next draw shows what the host kept.
    WriteSwitchParam(data->host.in_data, param, currentIndex);
    if (invalidates)
        InvalidateMainEffectBuffer(data->host.in_data, true);
    data->eventData.refreshUIRequest = 1;
    TellSwitchChanged(data->host.in_data->pica_basicP);
}

QuorvaleMasterSwitchSolo::QuorvaleMasterSwitchSolo(GR_UIGlobalData* globalDataP)
    : QuorvaleMasterParamSwitch(globalDataP, kMainParamSolo, true) {
    SetStates(0, {54, 55});
}

QuorvaleMasterSwitchHelpers::QuorvaleMasterSwitchHelpers(GR_UIGlobalData* globalDataP)
    : QuorvaleMasterParamSwitch(globalDataP, kMainParamDrawHelpers, false) {
    SetStates(0, {48, 49});
}

QuorvaleMasterSwitchMotionBlur::QuorvaleMasterSwitchMotionBlur(GR_UIGlobalData* globalDataP)
    : QuorvaleMasterParamSwitch(globalDataP, kMainParamMotionBlurOn, false) {
    SetStates(0, {58, 59});
}

QuorvaleMasterSwitchShy::QuorvaleMasterSwitchShy(GR_UIGlobalData* globalDataP)
    : QuorvaleMasterSwitch(globalDataP) {
    SetStates(0, {52, 53});
}

void QuorvaleMasterSwitchShy::ReadState() {
    QuorvaleGlobalData* data = Data();
    const SequenceDataVars* vars = data != nullptr ? CastSequenceData(data->host.in_data) : nullptr;
    currentIndex = vars != nullptr && vars->shySwitch != 0 ? 1 : 0;
}

void QuorvaleMasterSwitchShy::WriteState() {
    QuorvaleGlobalData* data = Data();
    if (data == nullptr || data->host.in_data == nullptr)
        return;
    PF_InData* in_data = data->host.in_data;
    const bool shy = currentIndex != 0;
    if (SequenceDataVars* vars = CastSequenceData(in_data))
        vars->shySwitch = shy ? 1 : 0;
    data->eventData.refreshUIRequest = 1;

    // "Shy" and the controls effects follow.
    GR_AE_EffectObj effect(in_data->pica_basicP);
    if (effect.GetCurrent(in_data) == A_Err(0) && effect.Effect() != nullptr) {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        QuorvaleMasterUISwitches switches = GetMainEffectUISwitches(suites, effect.Effect());
        switches.shy = shy;
        SetMainEffectUISwitches(in_data, switches);
    }
    TellSwitchChanged(in_data->pica_basicP);
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    suites.AdvAppSuite2()->PF_SetProjectDirty();
}

QuorvaleMasterSwitchUtilities::QuorvaleMasterSwitchUtilities(GR_UIGlobalData* globalDataP)
    : QuorvaleMasterSwitchesButtonUI(globalDataP) {
    imageNumber = kImage;
}

void QuorvaleMasterSwitchUtilities::MouseDown() {
    pressed = true;
    SimpleBox::MouseDown();
    WriteState();
}

void QuorvaleMasterSwitchUtilities::WriteState() {
    QuorvaleGlobalData* data = Data();
    if (data == nullptr || data->host.in_data == nullptr)
        return;
    const GR_AE_EffectIdentifier self = GR_GetSelfIdentifier(data->host.in_data);
    QuorvaleSuiteHandler companion(data->host.in_data->pica_basicP);
    companion->QRV_UtilitiesSwitch(&self);
}

// ---- Row ----

QuorvaleMasterSwitchesUI::QuorvaleMasterSwitchesUI(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, 17, 500};
    draggable = false;
    QuorvaleMasterSwitchesButtonUI* buttons[] = {
        new QuorvaleMasterSwitchSolo(globalDataP), new QuorvaleMasterSwitchShy(globalDataP),
        new QuorvaleMasterSwitchHelpers(globalDataP), new QuorvaleMasterSwitchMotionBlur(globalDataP),
        new QuorvaleMasterSwitchUtilities(globalDataP)};
    int left = 0;
    for (QuorvaleMasterSwitchesButtonUI* button : buttons) {
        AddChild(button);
        button->MoveTo(left, 0);
        left = button->rect.right + kGap;
    }
}

void QuorvaleMasterSwitchesUI::Draw() {
    const UIeventData* event = GetEventDataUIp();
    if (event != nullptr) {
        const GR_Rect& area = event->currentBounds;
        const double half = (static_cast<double>(area.right) - static_cast<double>(area.left)) / 2.0;
        MoveTo(static_cast<int>(std::ceil(half)) + kOffset, area.top);
    }
    GR_DrawVisibleChildren(this);
}
