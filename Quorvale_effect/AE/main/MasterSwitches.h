#pragma once

#include <vector>

#include "framework/ui/GRBaseUIElement.h"

class QuorvaleGlobalData;

// The row of "Switches:" (parameter 7): solo, shy, helpers and motion blur, each mirroring one on/off
// state of the calling main effect, and the utilities button. Buttons re-read their state from the
// host at every draw and write a click straight back to it.

// One 16 x 16 icon button of the row.
class QuorvaleMasterSwitchesButtonUI : public SimpleBox {
public:
    static constexpr int kSize = 16;

    explicit QuorvaleMasterSwitchesButtonUI(GR_UIGlobalData* globalDataP);

    // Brings the shown image in line with the host.
    virtual void RefreshState() = 0;
    // Carries a click to the host.
    virtual void WriteState() = 0;

    // RefreshState, then the image at the button's rectangle.
    void Draw() override;
    void MouseUp() override;

    int imageNumber = 0;
    bool pressed = false;

protected:
    QuorvaleGlobalData* Data() const;
};

// A button with states: a click moves to the next state (wrapping) and writes it.
class QuorvaleMasterSwitch : public QuorvaleMasterSwitchesButtonUI {
public:
    using QuorvaleMasterSwitchesButtonUI::QuorvaleMasterSwitchesButtonUI;

    // Appends the images of the states, sets the count and the current index (clamped into the
    // states) and shows that state's image.
    void SetStates(int initialIndex, const std::vector<int>& images);

    // Sets the current index from the host.
    virtual void ReadState() {}
    // ReadState, then the image of the current state.
    void RefreshState() override;
    void WriteState() override {}
    void MouseDown() override;

    int stateCount = 0;
    int currentIndex = 0;
    std::vector<int> stateImages;
};

// A switch bound to one checkbox of the calling main effect; a write also re-renders the effect
// when `invalidates` is set. Every write sets the redraw flag and tells the companion (function 29).
class QuorvaleMasterParamSwitch : public QuorvaleMasterSwitch {
public:
    QuorvaleMasterParamSwitch(GR_UIGlobalData* globalDataP, PF_ParamIndex param, bool invalidates);
    void ReadState() override;
    void WriteState() override;

private:
    PF_ParamIndex param;
    bool invalidates;
};

// "Solo" (parameter 9): images 54 and 55; the main effect renders again after a write.
class QuorvaleMasterSwitchSolo : public QuorvaleMasterParamSwitch {
public:
    explicit QuorvaleMasterSwitchSolo(GR_UIGlobalData* globalDataP);
};

// "Draw Helpers" (parameter 22): images 48 and 49.
class QuorvaleMasterSwitchHelpers : public QuorvaleMasterParamSwitch {
public:
    explicit QuorvaleMasterSwitchHelpers(GR_UIGlobalData* globalDataP);
};

// The "Motion Blur" group's "On / Off" (parameter 40): images 58 and 59.
class QuorvaleMasterSwitchMotionBlur : public QuorvaleMasterParamSwitch {
public:
    explicit QuorvaleMasterSwitchMotionBlur(GR_UIGlobalData* globalDataP);
};

// The shy flag of the instance's sequence data, mirrored into the UI switches ("Shy" and the
// controls effects): images 52 and 53. A write marks the project changed.
class QuorvaleMasterSwitchShy : public QuorvaleMasterSwitch {
public:
    explicit QuorvaleMasterSwitchShy(GR_UIGlobalData* globalDataP);
    void ReadState() override;
    void WriteState() override;
};

// Hands the calling effect's identification to the companion (function 34); no state, image 51.
class QuorvaleMasterSwitchUtilities : public QuorvaleMasterSwitchesButtonUI {
public:
    static constexpr int kImage = 51;

    explicit QuorvaleMasterSwitchUtilities(GR_UIGlobalData* globalDataP);
    void RefreshState() override {}
    void WriteState() override;
    void MouseDown() override;
};

// The row: 500 x 17, the five buttons 2 pixels apart. It is drawn half the area's width (rounded up)
// plus 32 pixels right of the area's origin, at the area's top.
class QuorvaleMasterSwitchesUI : public SimpleBox {
public:
    static constexpr int kGap = 2;
    static constexpr int kOffset = 32;

    explicit QuorvaleMasterSwitchesUI(GR_UIGlobalData* globalDataP);
    void Draw() override;
};
