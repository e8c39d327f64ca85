#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_GeneralPlug.h"

struct QRV_QuorvaleSuite1;
class Quorvale_controlLineGraphUI;

// The buttons of the graph editors. A button fills its box, frames it (green while it is the active
// element) and centres its title; a disabled one draws its title faint. Buttons act on the press; a
// release only marks the event handled and a drag does nothing.
class LineGraphButton : public SimpleBox {
public:
    static constexpr std::size_t kTitleSize = 256;

    LineGraphButton(GR_UIGlobalData* globalDataP, const char* title);

    void Draw() override;
    void MouseDown() override { MarkHandled(); }
    void MouseUp() override { MarkHandled(); }
    void MouseDrag() override {}

    void SetTitle(const char* text);

    char title[kTitleSize] = {};
    bool enabled = true;

protected:
    // The box's fill and frame.
    void DrawBox();
    // The host input of the event in hand, or null.
    PF_InData* InData() const;
};

// The title of a curve type: 0 "Linear", 1 "Bezier", 2 "Draw", 3 "Hold"; "" for any other.
const char* LineGraphTypeTitle(int type);

// Shows the graph's curve type; a press steps it (Linear, Bezier, Draw, Hold, Linear).
class LineGraphTypePointButton : public LineGraphButton {
public:
    LineGraphTypePointButton(GR_UIGlobalData* globalDataP, Quorvale_controlLineGraphUI* graph);
    void Draw() override;
    void MouseDown() override;

    Quorvale_controlLineGraphUI* graph; // not owned
};

// The step buttons: a chevron instead of a title; a press selects the previous or next point of the
// graph (any class with SelectPreviousPoint and SelectNextPoint).
class LineGraphStepButton : public LineGraphButton {
public:
    LineGraphStepButton(GR_UIGlobalData* globalDataP, bool forward);
    void Draw() override;

    bool forward;
};

template <class Graph> class LineGraphPrevPointButton : public LineGraphStepButton {
public:
    LineGraphPrevPointButton(GR_UIGlobalData* globalDataP, Graph* graph_)
        : LineGraphStepButton(globalDataP, false), graph(graph_) {}
    void MouseDown() override {
        MarkHandled();
        if (graph != nullptr)
            graph->SelectPreviousPoint();
    }
    Graph* graph; // not owned
};

template <class Graph> class LineGraphNextPointButton : public LineGraphStepButton {
public:
    LineGraphNextPointButton(GR_UIGlobalData* globalDataP, Graph* graph_)
        : LineGraphStepButton(globalDataP, true), graph(graph_) {}
    void MouseDown() override {
        MarkHandled();
        if (graph != nullptr)
            graph->SelectNextPoint();
    }
    Graph* graph; // not owned
};

// Copy and paste of a whole graph value through the companion suite. A copy hands the parameter's
// stream to the companion; a paste asks the companion to write its copy into the stream and, when the
// stored value changed, makes the main effect render again (one undo step); the paste button asks
// the companion before each draw whether it holds something to paste.
class GraphClipboardButton : public LineGraphButton {
public:
    GraphClipboardButton(GR_UIGlobalData* globalDataP, int index, const char* title);
    int32_t paramIndex;

protected:
    // Runs `call` with the companion and the parameter's stream; false when the stream could not be had.
    template <class Call> bool WithStream(Call&& call);
};

class GraphCopyButton : public GraphClipboardButton {
public:
    GraphCopyButton(GR_UIGlobalData* globalDataP, int index);
    void MouseDown() override;

protected:
    virtual A_Err Copy(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) = 0;
};

class GraphPasteButton : public GraphClipboardButton {
public:
    GraphPasteButton(GR_UIGlobalData* globalDataP, int index);
    void Draw() override;
    void MouseDown() override;

protected:
    virtual A_Err Paste(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) = 0;
    virtual A_Err CanPaste(QRV_QuorvaleSuite1* suite, A_u_char* can) = 0;
};

// Colour-graph values: companion functions 14, 15 and 16.
class ColorGraphCopyButton : public GraphCopyButton {
public:
    using GraphCopyButton::GraphCopyButton;

protected:
    A_Err Copy(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) override;
};
class ColorGraphPasteButton : public GraphPasteButton {
public:
    using GraphPasteButton::GraphPasteButton;

protected:
    A_Err Paste(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) override;
    A_Err CanPaste(QRV_QuorvaleSuite1* suite, A_u_char* can) override;
};

// Line-graph values: companion functions 17, 18 and 19.
class LineGraphCopyButton : public GraphCopyButton {
public:
    using GraphCopyButton::GraphCopyButton;

protected:
    A_Err Copy(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) override;
};
class LineGraphPasteButton : public GraphPasteButton {
public:
    using GraphPasteButton::GraphPasteButton;

protected:
    A_Err Paste(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) override;
    A_Err CanPaste(QRV_QuorvaleSuite1* suite, A_u_char* can) override;
};
