#pragma once

#include "framework/ui/GRBaseUIElement.h"

class QuorvaleGlobalData;

// The state line of parameter 4, the one main element of the controls ports that is not a row, an
// editor, a field or a list of its own.

// The port's instance record, or null.
QuorvaleGlobalData* ControlsPortData(GR_UIGlobalData* globalData);

// A thin light-green line across the title area of parameter 4: rows top + 6 and top + 7.
class Quorvale_controlStateParamUI : public SimpleBox {
public:
    explicit Quorvale_controlStateParamUI(GR_UIGlobalData* globalDataP);
    void Draw() override;
};
