#pragma once

#include <cstdint>
#include <vector>

#include "controls/ui/LineGraphParamElement.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

class Quorvale_controlLineGraphUI;

// One point of a curve editor: an 11 x 11 box whose centre is (left + 5, top + 5), drawn as a dot.
class LineGraphPoint : public SimpleBox {
public:
    static constexpr int kSize = 11;

    explicit LineGraphPoint(GR_UIGlobalData* globalDataP);

    // The dot: green when selected, shrunk by the dot inset.
    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;

    Quorvale_controlLineGraphUI* Graph() const;

    bool selectedMark = false;
    int32_t dotInset = 0;
    // Set by the press that took the point (or made it); its release writes the curve.
    bool pressed = false;
};

// The curve editor of one line-graph parameter: a 200 x 100 area whose points (its children, kept in
// the order of their left edges) map x 0 … 1 to the inner width and y 1 … 0 to the inner height. The
// curve lives in the parameter: the points follow the stored value whenever its unique number
// changed, and every edit writes the whole curve back.
class Quorvale_controlLineGraphUI : public ElementWithSetParamValueFunction {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    enum CurveType { kLinear = 0, kBezier = 1, kDraw = 2, kHold = 3 };

    Quorvale_controlLineGraphUI(GR_UIGlobalData* globalDataP, int index, bool midLine);

    // ---- Operations ----
    // Sets the readout from a point's top-left corner.
    virtual void ShowReadout(int x, int y);
    // Make the next or previous point the selected and active one (both wrap).
    virtual void SelectNextPoint();
    virtual void SelectPreviousPoint();
    // Whether the area draws a faint horizontal line through its vertical middle.
    virtual void SetMidLine(bool flag) { midLine = flag; }
    // Linear, Bezier, Draw, Hold, Linear; converts the curve into and out of Draw. Returns the new type.
    virtual int CycleCurveType();
    // Re-reads a changed value; the readout then shows the marked point, else the first.
    void RefreshFromParam() override;
    A_Err WriteToStream(AEGP_StreamRefH stream, const SPBasicSuite* basic) override;

    GRBaseUIElement* DetectHit(int x, int y) override;
    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;

    // ---- Used by the points ----
    void DragPoint(LineGraphPoint* point);
    void ReleasePoint(LineGraphPoint* point);

    // The points in list order.
    std::vector<LineGraphPoint*> Points() const;
    // The curve the points give, as WriteToStream stores it.
    LineGraphValue CurveFromPoints() const;

    std::int32_t curveType = kLinear;
    bool midLine = false;
    std::int32_t readoutLife = 0;
    std::int32_t readoutValue = 0;
    // The curve as it was when the type last changed to Draw.
    LineGraphDataHandler savedCurve;
    bool savedCurveValid = false;
    bool drawn = false;

private:
    // The stored curve; the points' curve when the value cannot be read.
    LineGraphValue ReadCurve() const;
    // Writes `curve` as one change and reports it.
    void WriteCurve(const LineGraphValue& curve);
    // Moves `point` in the list before the first other point whose left edge is larger.
    void PlaceInOrder(LineGraphPoint* point);
    // Draw mode: the first point whose centre x is at or right of x gets its centre at y.
    void DrawAt(int x, int y);
    void DrawCurve(const std::vector<LineGraphPoint*>& points);
    void Select(LineGraphPoint* point);
};

// The value of a curve at x by its mode: Bezier by the simulation's sampling, Hold by steps, every
// other mode by the linear rule. A curve without points counts as the default (0, 1), (1, 1).
float LineGraphCurveValue(const LineGraphValue& curve, float x);
