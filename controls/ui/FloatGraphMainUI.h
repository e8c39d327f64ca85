#pragma once

#include "framework/ui/GRBaseUIElement.h"

class Quorvale_controlLineGraphUI;

// The curve editor of a line-graph parameter: the graph area with the step, type, copy, paste and
// presets buttons around it. Drawn at the origin of its custom-UI area.
class Quorvale_controlFloatGraphMainUI : public DataContainer {
public:
    Quorvale_controlFloatGraphMainUI(GR_UIGlobalData* globalDataP, int index, bool midLine);

    // Moves to the area's origin, then draws the children in order.
    void Draw() override;
    // Makes the graph area draw its middle line from the next draw on.
    void ShowMidLine();

    Quorvale_controlLineGraphUI* Graph() const { return graph; }

    int paramIndex;
    bool midLine;

private:
    Quorvale_controlLineGraphUI* graph; // a child
};
