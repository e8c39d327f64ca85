#pragma once

#include <string>

#include "framework/ui/GRBaseUIElement.h"

class QuorvaleGlobalData;

// Main elements of the controls ports that are not a row of their own: the state line of parameter 4
// and the graph editors of the control areas. The graph editors hold what their port was built with
// and draw an empty frame over their area; they answer no event.

// The port's instance record, or null.
QuorvaleGlobalData* ControlsPortData(GR_UIGlobalData* globalData);

// A thin light-green line across the title area of parameter 4: rows top + 6 and top + 7.
class Quorvale_controlStateParamUI : public SimpleBox {
public:
    explicit Quorvale_controlStateParamUI(GR_UIGlobalData* globalDataP);
    void Draw() override;
};

// An element that sits at its area's top-left corner and draws the area's frame.
class Quorvale_controlFrameUI : public SimpleBox {
public:
    Quorvale_controlFrameUI(GR_UIGlobalData* globalDataP, int width, int height);
    void Draw() override;
    void MouseDown() override {}
    void MouseUp() override {}
    void MouseDrag() override {}
};

// A line graph of parameter `index`; `midLine` draws the horizontal middle line once the editor is in.
class Quorvale_controlFloatGraphMainUI : public Quorvale_controlFrameUI {
public:
    Quorvale_controlFloatGraphMainUI(GR_UIGlobalData* globalDataP, int index, bool midLine);
    int paramIndex;
    bool midLine;
};

class Quorvale_controlColorGraphMainUI : public Quorvale_controlFrameUI {
public:
    Quorvale_controlColorGraphMainUI(GR_UIGlobalData* globalDataP, int index);
    int paramIndex;
};

// The map-to graph: the editor frame with one child that holds the parameter index.
class Quorvale_controlMapToGraphUI : public SimpleBox {
public:
    Quorvale_controlMapToGraphUI(GR_UIGlobalData* globalDataP, int index);
    void Draw() override {}
    int paramIndex;
};
class Quorvale_controlMapToGraphMainUI : public Quorvale_controlFrameUI {
public:
    explicit Quorvale_controlMapToGraphMainUI(GR_UIGlobalData* globalDataP);
};
