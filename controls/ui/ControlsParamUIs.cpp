#include "controls/ui/ControlsParamUIs.h"

#include <utility>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "controls/params/ControlsParamRow.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"

namespace {

constexpr GR_RGBA kStateLine{0.5f, 1.0f, 0.5f, 1.0f};
constexpr GR_RGBA kFrame{0.35f, 0.35f, 0.35f, 1.0f};

using controls_rows::kGraphHeight;
using controls_rows::kGraphWidth;

} // namespace

QuorvaleGlobalData* ControlsPortData(GR_UIGlobalData* globalData) {
    return dynamic_cast<QuorvaleGlobalData*>(globalData);
}

// ---- State line ----

Quorvale_controlStateParamUI::Quorvale_controlStateParamUI(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    draggable = false;
}

void Quorvale_controlStateParamUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const GR_Rect area = event->currentBounds;
    MoveTo(area.left, area.top);
    rect = GR_Rect{area.top + 6, area.left, area.top + 7, area.right};
    GR_FillRect(event, &rect, &kStateLine);
}

// ---- Frames ----

Quorvale_controlFrameUI::Quorvale_controlFrameUI(GR_UIGlobalData* globalDataP, int width, int height)
    : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, height, width};
    draggable = false;
}

void Quorvale_controlFrameUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const GR_Rect area = event->currentBounds;
    MoveTo(area.left, area.top);
    GR_FrameRect(event, &area, 1, &kFrame);
}

Quorvale_ControlsTextParamMainUI::Quorvale_ControlsTextParamMainUI(GR_UIGlobalData* globalDataP, int index,
                                                                   std::string script_, std::string scriptCall_)
    : Quorvale_controlFrameUI(globalDataP, kWidth, kHeight), paramIndex(index), script(std::move(script_)),
      scriptCall(std::move(scriptCall_)) {}

Quorvale_ControlFilePathParamWithOptionsMainUI::Quorvale_ControlFilePathParamWithOptionsMainUI(
    GR_UIGlobalData* globalDataP, int index, std::string script_, std::string scriptCall_)
    : Quorvale_controlFrameUI(globalDataP, Quorvale_ControlsTextParamMainUI::kWidth,
                              Quorvale_ControlsTextParamMainUI::kHeight),
      paramIndex(index), script(std::move(script_)), scriptCall(std::move(scriptCall_)) {}

Quorvale_controlOverrideDataParamMainUI::Quorvale_controlOverrideDataParamMainUI(GR_UIGlobalData* globalDataP,
                                                                                 int index, std::string caption_)
    : Quorvale_controlFrameUI(globalDataP, Quorvale_ControlsTextParamMainUI::kWidth,
                              Quorvale_ControlsTextParamMainUI::kHeight),
      paramIndex(index), caption(std::move(caption_)) {}

void Quorvale_controlListFrameUI::Draw() {
    if (QuorvaleGlobalData* data = ControlsPortData(globalData); data != nullptr && data->portExtra != nullptr)
        data->portExtra->pendingElement = nullptr;
    Quorvale_controlFrameUI::Draw();
}

Quorvale_controlLayerIDArrayParamUI::Quorvale_controlLayerIDArrayParamUI(GR_UIGlobalData* globalDataP, int index)
    : Quorvale_controlListFrameUI(globalDataP, kGraphWidth, kGraphHeight), paramIndex(index) {}

Quorvale_controlOverrideTargetSelectionParamUI::Quorvale_controlOverrideTargetSelectionParamUI(
    GR_UIGlobalData* globalDataP, const void* data)
    : Quorvale_controlListFrameUI(globalDataP, kGraphWidth, kGraphHeight),
      name(data != nullptr ? static_cast<const char*>(data) : "") {}

Quorvale_controlMaterialAssociationParamUI::Quorvale_controlMaterialAssociationParamUI(
    GR_UIGlobalData* globalDataP, const void* data)
    : Quorvale_controlListFrameUI(globalDataP, kGraphWidth, kGraphHeight),
      name(data != nullptr ? static_cast<const char*>(data) : "") {}
