#pragma once

#include <string>

#include "framework/ui/GRBaseUIElement.h"

// A UI group's buttons in its controls effect: "Add", "Remove" and the collapse button ("Show" while
// the group is collapsed, "Hide" while it is open), each 50 x 50, side by side.

class UIGroupECWButton : public SimpleBox {
public:
    static constexpr int kSize = 50;
    UIGroupECWButton(GR_UIGlobalData* globalDataP, const char* caption, const GR_RGBA& fill);
    // The fill, then the caption centred in white.
    void Draw() override;

    GR_RGBA fill;
    std::string caption;
};

// "Add" and "Remove" hold the companion suite for the click and change nothing.
class UIGroupECWButtonAdd : public UIGroupECWButton {
public:
    explicit UIGroupECWButtonAdd(GR_UIGlobalData* globalDataP);
    void MouseDown() override;
};
class UIGroupECWButtonRemove : public UIGroupECWButton {
public:
    explicit UIGroupECWButtonRemove(GR_UIGlobalData* globalDataP);
    void MouseDown() override;
};

// Shows and flips the collapsed flag of the group's box record stored in this controls effect; not
// drawn without node data.
class UIGroupECWButtonCollapse : public UIGroupECWButton {
public:
    explicit UIGroupECWButtonCollapse(GR_UIGlobalData* globalDataP);
    void Draw() override;
    void MouseDown() override;
};

class UIGroupECWControls : public SimpleBox {
public:
    explicit UIGroupECWControls(GR_UIGlobalData* globalDataP);
    // At the area's top-left corner, then the buttons.
    void Draw() override;

    std::uint8_t flag = 0;
};
