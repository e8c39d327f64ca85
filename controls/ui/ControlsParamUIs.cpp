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

Quorvale_controlFloatGraphMainUI::Quorvale_controlFloatGraphMainUI(GR_UIGlobalData* globalDataP, int index,
                                                                   bool midLine_)
    : Quorvale_controlFrameUI(globalDataP, kGraphWidth, kGraphHeight), paramIndex(index), midLine(midLine_) {}

Quorvale_controlColorGraphMainUI::Quorvale_controlColorGraphMainUI(GR_UIGlobalData* globalDataP, int index)
    : Quorvale_controlFrameUI(globalDataP, kGraphWidth, kGraphHeight), paramIndex(index) {}

Quorvale_controlMapToGraphUI::Quorvale_controlMapToGraphUI(GR_UIGlobalData* globalDataP, int index)
    : SimpleBox(globalDataP), paramIndex(index) {
    rect = GR_Rect{0, 0, kGraphHeight, kGraphWidth};
    draggable = false;
}

Quorvale_controlMapToGraphMainUI::Quorvale_controlMapToGraphMainUI(GR_UIGlobalData* globalDataP)
    : Quorvale_controlFrameUI(globalDataP, kGraphWidth, kGraphHeight) {}
