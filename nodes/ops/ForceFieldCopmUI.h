#pragma once

#include <cstdint>

#include "framework/ui/GRBaseUIElement.h"

// The force field's circle over the composition: the outline of a circle about a composition point,
// placed through the instance's point mapping. It does not move with the pointer.
class ForceFieldCopmUI : public SimpleCircle {
public:
    static constexpr int kRadius = 50;
    static constexpr double kCompX = 300.0;
    static constexpr double kCompY = 200.0;

    explicit ForceFieldCopmUI(GR_UIGlobalData* globalDataP) : SimpleCircle(globalDataP) {}

    // Maps (300, 200) to the window and outlines the circle of radius 50 about it in white; nothing
    // without a drawing context or a point mapping.
    void Draw() override;
    void MouseDrag() override {}

    std::int32_t radius = 0;
};
