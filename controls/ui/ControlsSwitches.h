#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_Effect.h"

class QuorvaleGlobalData;

// The row in the title area of parameter 5: the node's image and title, and five image buttons
// (visibility, solo, shy, helpers, locate) that show and change the flags of the node that this
// controls effect serves. States are read from the stored node data and UI record before every draw;
// each change is stored as a new record.

// One 16 x 16 image button.
class QuorvaleControlsSwitchesButtonUI : public SimpleBox {
public:
    static constexpr int kSize = 16;

    explicit QuorvaleControlsSwitchesButtonUI(GR_UIGlobalData* globalDataP);

    // RefreshState, then the current image at the box, not smoothed.
    void Draw() override;
    // Pressed, handled, then WriteState.
    void MouseDown() override;
    void MouseUp() override;

    // Bring the shown image in line with the stored flags; carry a click to them. Nothing here.
    virtual void RefreshState() {}
    virtual void WriteState() {}

    int currentImage = 0;
    bool pressed = false;

protected:
    QuorvaleGlobalData* Data() const;
};

// A button with states; a click moves to the next one (wrapping) and writes it.
class QuorvaleControlsSwitch : public QuorvaleControlsSwitchesButtonUI {
public:
    using QuorvaleControlsSwitchesButtonUI::QuorvaleControlsSwitchesButtonUI;

    // Sets the images, one per state, and the current state, and shows the current state's image.
    void SetStates(int current, std::initializer_list<int> images);

    void MouseDown() override;
    // ReadState, then the current state's image.
    void RefreshState() override;
    // Reads the current state from the stored records; nothing here.
    virtual void ReadState() {}

    std::vector<int> stateImages;
    int stateCount = 0;
    int currentState = 0;
};

class BasicNodeData;
class BasicNodeUI;
class ControlsEffectNodeDataHandler;

// What a flag switch shows and changes: one flag of the stored node (its node data) or of its box
// (its UI record), the images of off and on, and the state shown while no node is stored.
struct QuorvaleControlsFlagRow {
    int offImage = 0;
    int onImage = 0;
    int defaultState = 0;
    // Exactly one is set.
    bool BasicNodeData::*nodeFlag = nullptr;
    std::uint8_t BasicNodeUI::*boxFlag = nullptr;
    // Runs when a click turns the flag on, after it is set and before the record is stored; may be
    // null.
    void (*turnedOn)(PF_InData* in_data, ControlsEffectNodeDataHandler& stored) = nullptr;
    // Whether a change makes the main effect render again.
    bool rendersAgain = true;
};

// The node's active flag: images 56 and 57, on by default. A change re-renders the main effect.
extern const QuorvaleControlsFlagRow kQuorvaleVisibilitySwitch;
// The node's solo flag: images 54 and 55. On also turns the main effect's "Solo" on.
extern const QuorvaleControlsFlagRow kQuorvaleSoloSwitch;
// The box's shy flag: images 52 and 53. On clears the box's selection and tells the companion
// (function 31); the editor's boxes are drawn again, the main effect is not rendered again.
extern const QuorvaleControlsFlagRow kQuorvaleShySwitch;
// The box's helpers flag: images 48 and 49. On also turns the main effect's "Draw Helpers" on.
extern const QuorvaleControlsFlagRow kQuorvaleHelpersSwitch;

// A switch over one flag of the node this controls effect serves. Each draw shows the stored flag
// (the default state while no node is stored); a click stores the other state as a new record, one
// undo step with what it sets off.
class QuorvaleControlsFlagSwitch : public QuorvaleControlsSwitch {
public:
    QuorvaleControlsFlagSwitch(GR_UIGlobalData* globalDataP, const QuorvaleControlsFlagRow& row);
    void ReadState() override;
    void WriteState() override;

    const QuorvaleControlsFlagRow& row;
};

// Hands the node's UID and the layer's ID to the companion (function 30); image 50.
class QuorvaleControlsSwitchesLocate : public QuorvaleControlsSwitchesButtonUI {
public:
    static constexpr int kImage = 50;
    explicit QuorvaleControlsSwitchesLocate(GR_UIGlobalData* globalDataP);
    void WriteState() override;
};

// The row: 500 x 17, buttons 2 pixels apart, drawn half the area's width (rounded up) plus 32 pixels
// right of the area's left edge. The node's title and image are read once, at the first draw that
// finds node data.
class QuorvaleControlsSwitchesUI : public SimpleBox {
public:
    static constexpr int kGap = 2;
    static constexpr int kOffset = 32;
    static constexpr std::size_t kTitleSize = 257;

    explicit QuorvaleControlsSwitchesUI(GR_UIGlobalData* globalDataP);
    void Draw() override;

    bool loaded = false;
    char title[kTitleSize] = {};
    int nodeImage = 0;
};
