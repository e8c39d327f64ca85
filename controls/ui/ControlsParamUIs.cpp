/*
 * Draws the thin line of one title area and gives the controls' elements a checked way from the
 * framework's data pointer to the instance record, null when the pointer is null or of another
 * type.
 */
#include "controls/ui/ControlsParamUIs.h"

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"

namespace {

constexpr GR_RGBA kStateLine{0.5f, 1.0f, 0.5f, 1.0f};

} // namespace

QuorvaleGlobalData* ControlsPortData(GR_UIGlobalData* globalData) {
    return dynamic_cast<QuorvaleGlobalData*>(globalData);
}

// ---- State line ----

Quorvale_controlStateParamUI::Quorvale_controlStateParamUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    draggable = false;
}

void Quorvale_controlStateParamUI::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const GR_Rect area = event->currentBounds;
    MoveTo(area.left, area.top);
    // GR_Rect takes top, left, bottom, right, in that order.
    rect = GR_Rect{area.top + 6, area.left, area.top + 7, area.right};
    GR_FillRect(event, &rect, &kStateLine);
}
