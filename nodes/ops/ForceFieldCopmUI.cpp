/*
 * Draws a white circle of fixed size about a fixed composition point, which the instance's point
 * mapping turns into window coordinates.
 */
#include "nodes/ops/ForceFieldCopmUI.h"

#include <cmath>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

constexpr GR_RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void ForceFieldCopmUI::Draw() {
    radius = kRadius;
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    if (!visible || drawContext == nullptr || data == nullptr || data->editor.pointMapping == nullptr)
        return;
    double x = 0.0, y = 0.0;
    data->editor.pointMapping(data, kCompX, kCompY, &x, &y);
    // Far outside any window (or no number at all): nothing to draw.
    constexpr double kFar = 1.0e7;
    // The negated less-than also catches NaN, so lround below gets only values that fit 32 bits.
    if (!(std::fabs(x) < kFar) || !(std::fabs(y) < kFar))
        return;
    const auto cx = static_cast<std::int32_t>(std::lround(x));
    const auto cy = static_cast<std::int32_t>(std::lround(y));
    // Vertical edges come first: a centre of x 300, y 200 gives {150, 250, 250, 350}.
    rect = GR_Rect{cy - radius, cx - radius, cy + radius, cx + radius};
    GR_FrameElipse(drawContext, &rect, &kWhite);
}
