#pragma once

#include <cstdint>
#include <vector>

#include "controls/ui/LineGraphButtons.h"
#include "controls/ui/LineGraphParamElement.h"
#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_GeneralPlug.h"

// The colour-graph editor of a controls effect: a 200 x 100 strip showing the gradient stored in the
// parameter, one stop per entry. A press on the strip opens the host's colour picker (after the event)
// and adds a stop of the picked colour; stops are dragged sideways, deleted by dragging them away and
// recoloured by a click on their foot. The strip keeps no value of its own: it re-reads the parameter
// when its unique number changed and writes every edit back as one undoable change.

class Quorvale_controlColorGraphUI;

// One colour stop: 10 x 30, draggable. Its foot is the box below its bottom - 15.
class ColorGraphPoint : public SimpleBox {
public:
    static constexpr int kWidth = 10;
    static constexpr int kHeight = 30;
    ColorGraphPoint(GR_UIGlobalData* globalDataP, const GR_RGBA& colour);
    void Draw() override;
    void MouseDrag() override;
    void MouseUp() override;

    // Set when drawn as the active element, cleared when drawn otherwise.
    bool selectedMark = false;
    // Set until the stop's first release, which writes the value.
    bool newFlag = true;
    GR_RGBA colour;

private:
    Quorvale_controlColorGraphUI* Area() const;
};

// The gradient strip of parameter `paramIndex`. Its stops are its children, kept in the order of
// their left edges.
class Quorvale_controlColorGraphUI : public ElementWithSetParamValueFunction {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    static constexpr std::int32_t kLinear = 0;
    static constexpr std::int32_t kHold = 3;
    static constexpr const char* kPickerTitle = "Pick color. DUH!";

    Quorvale_controlColorGraphUI(GR_UIGlobalData* globalDataP, int index);

    // Takes the colour of the first selected stop as the picker's start colour and sets the
    // colour-edit flag.
    virtual void BeginColorEdit(std::int32_t flag);
    // Linear <-> Hold, then CommitValue; returns the new type.
    virtual std::int32_t ToggleInterpolation();
    // Re-reads the stops when the stored value's unique number changed. A value that is not a colour
    // graph leaves them as they are.
    void RefreshFromParam() override;
    // The stops as a colour graph of the current type, written to `stream` at time 0.
    A_Err WriteToStream(AEGP_StreamRefH stream, const SPBasicSuite* basic) override;

    void Draw() override;
    // A press on the strip (not on a stop) asks for a new stop after the event.
    void MouseDown() override;
    // Runs the colour picker: a new stop, or the selected stops recoloured.
    void NonEventCall(void* in_data) override;

    std::vector<ColorGraphPoint*> Stops() const;
    // Takes a stop out (the drag that left the strip) and writes the rest.
    void DeleteStop(ColorGraphPoint* stop);
    // Moves a stop in the list so that the stops stay ordered by their left edges.
    void KeepOrdered(ColorGraphPoint* stop);

    std::int16_t pressX = 0;
    std::int32_t colorEdit = 0;
    GR_RGBA pickerStart{1, 1, 1, 1};
    std::int32_t interpolation = kLinear;

private:
    // Takes a stop out without writing.
    void RemoveStop(ColorGraphPoint* stop);
    // Makes this strip the port's pending element.
    void RequestPending();
};

// Shows the strip's interpolation; a press toggles it (Linear, Hold).
class ColorGraphTypeButton : public LineGraphButton {
public:
    ColorGraphTypeButton(GR_UIGlobalData* globalDataP, Quorvale_controlColorGraphUI* area);
    void Draw() override;
    void MouseDown() override;

    Quorvale_controlColorGraphUI* area; // not owned
};

// The colour-graph panel: the strip, its interpolation, copy, paste and presets buttons; it sits at
// the custom UI area's origin.
class Quorvale_controlColorGraphMainUI : public DataContainer {
public:
    Quorvale_controlColorGraphMainUI(GR_UIGlobalData* globalDataP, int index);
    void Draw() override;

    Quorvale_controlColorGraphUI* area; // the first child
};
