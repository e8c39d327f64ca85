/*
 * Shows a line graph as draggable dots and turns pointer edits back into a stored curve. The dots
 * are child elements whose order is the curve's order; stored coordinates run from 0 to 1, with y
 * upward, and are mapped to whole pixels. Each draw first reloads the parameter if it changed,
 * then paints curve, shade, readout and dots. A press, drag or stroke changes only the dots, and
 * the release commits them as one value. In Draw mode the graph takes the pointer itself and moves
 * the heights of a dense row of points.
 */
#include "controls/ui/LineGraphUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/math/GR_BSpline.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "plugin_shell/ParamValueAccess.h"

namespace {

constexpr GR_RGBA kAreaFill{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kMidLine{1.0f, 1.0f, 1.0f, 0.15f};
constexpr GR_RGBA kOuterFrame{1.0f, 1.0f, 1.0f, 0.5f};
constexpr GR_RGBA kInnerFrame{1.0f, 1.0f, 1.0f, 0.2f};
constexpr GR_RGBA kShade{0.1f, 0.1f, 0.1f, 0.2f};
constexpr GR_RGBA kReadout{0.8f, 0.8f, 0.8f, 1.0f};
constexpr GR_RGBA kDotSelected{0.1f, 0.8f, 0.1f, 1.0f};
constexpr GR_RGBA kDotIdle{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kDotOutline{0.9f, 0.9f, 0.9f, 1.0f};
constexpr const char* kReadoutFont = "Helvetica";
constexpr int kReadoutFontSize = 12;
// Samples of the drawn B-spline: u = k / 100, k = 0 … 100.
constexpr int kSplineSteps = 100;
// Points of a curve entering Draw, and of a drawn curve leaving it.
constexpr int kDrawPoints = 100;
constexpr int kHoldPoints = 10;
// How far outside the area a point must be dragged to be deleted.
constexpr int kDeleteMargin = 25;
// Stored coordinates far outside the area are placed no further than this (pixels).
constexpr double kFarPixels = 100000.0;

// A pixel coordinate from a stored number, truncated; a value without a number form is 0 and a huge
// one is held at kFarPixels.
int PixelOf(double v) {
    // Infinities and not-a-number have no integer form, and the clamp comes before the cast
    // because converting a double outside int's range is undefined.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -kFarPixels, kFarPixels)));
}

// Stands in for a curve without points: a flat line at full value, so evaluation has something to
// work on.
LineGraphValue DefaultCurve() {
    LineGraphValue curve;
    curve.points = {{0.0f, 1.0f}, {1.0f, 1.0f}};
    return curve;
}

// A dot shrinks as the curve gets crowded.
int DotInsetFor(std::size_t n) {
    // The thresholds are tested from the largest down, so the first match wins: 7 points give
    // inset 0, 8 give 1, 13 give 2 and 21 give 4.
    if (n >= 21)
        return 4;
    if (n >= 13)
        return 2;
    if (n >= 8)
        return 1;
    return 0;
}

void Line(UIeventData* event, int x0, int y0, int x1, int y1, const GR_RGBA& colour) {
    GR_MoveTo(event, x0, y0);
    GR_LineTo(event, x1, y1, 1, &colour);
}

// A 1-pixel stroke from y down to `bottom` in column x.
void ShadeColumn(UIeventData* event, int x, int y, int bottom) {
    if (y < bottom)
        Line(event, x, y, x, bottom, kShade);
}

// Shades the columns x0 … x1 - 1 under the straight line from (x0, y0) to (x1, y1), inside the columns
// of `area`.
void ShadeSegment(UIeventData* event, int x0, int y0, int x1, int y1, int bottom, const GR_Rect& area) {
    // Leaving out column x1 keeps neighbouring segments from shading a shared column twice, which
    // would show darker with this translucent colour. The body runs only when x1 is greater than
    // x0, so the division is never by zero. From (10, 100) to (20, 50), column 15 starts at 100 -
    // 50 * 5 / 10 = 75. Limiting the loop to the area also keeps it short for points stored far
    // outside.
    for (int x = std::max(x0, area.left); x < std::min(x1, area.right); ++x) {
        const int y = y0 + static_cast<int>(static_cast<long>(y1 - y0) * (x - x0) / (x1 - x0));
        ShadeColumn(event, x, y, bottom);
    }
}

} // namespace

// The mode chooses the evaluator. Draw has no case of its own and is read as straight lines
// between its points, as is any unknown mode.
float LineGraphCurveValue(const LineGraphValue& stored, float x) {
    const LineGraphValue curve = stored.points.empty() ? DefaultCurve() : stored;
    switch (curve.mode) {
    case Quorvale_controlLineGraphUI::kBezier:
        return GetLineGraphValueAtPhase(curve.points, x);
    case Quorvale_controlLineGraphUI::kHold:
        return StepGraphValueAtPhase(curve.points, x);
    default:
        return LinearGraphValueAtPhase(curve.points, x);
    }
}

// ---- Point ----

LineGraphPoint::LineGraphPoint(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kSize, kSize};
}

// Null when the point has no parent or its parent is no line graph, so callers test the result.
Quorvale_controlLineGraphUI* LineGraphPoint::Graph() const {
    return dynamic_cast<Quorvale_controlLineGraphUI*>(parent);
}

void LineGraphPoint::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    // The mark follows the active element while that is one of the graph's points, and stays with the
    // last point taken otherwise, so that the step buttons continue from it.
    GRBaseUIElement* current = CurrentElement();
    auto* currentPoint = dynamic_cast<LineGraphPoint*>(current);
    if (currentPoint != nullptr && currentPoint->parent == parent)
        selectedMark = current == this;
    // The inset shrinks only the painted dot; the element's rectangle, and with it the centre used
    // for the curve, stays the same.
    const GR_Rect dot{rect.top + dotInset, rect.left + dotInset, rect.bottom - dotInset,
                      rect.right - dotInset};
    GR_FillElipse(event, &dot, selectedMark ? &kDotSelected : &kDotIdle);
    GR_FrameElipse(event, &dot, &kDotOutline);
}

// Only notes the press. ReleasePoint looks at this flag to tell a real edit from a release that
// merely reached the active point.
void LineGraphPoint::MouseDown() {
    pressed = true;
    MarkHandled();
}

void LineGraphPoint::MouseDrag() {
    if (Quorvale_controlLineGraphUI* graph = Graph())
        graph->DragPoint(this); // may delete this point
}

void LineGraphPoint::MouseUp() {
    MarkHandled();
    if (Quorvale_controlLineGraphUI* graph = Graph())
        graph->ReleasePoint(this);
}

// ---- Graph ----

Quorvale_controlLineGraphUI::Quorvale_controlLineGraphUI(GR_UIGlobalData* globalDataP, int index,
                                                         bool midLine_)
    : ElementWithSetParamValueFunction(globalDataP, index), midLine(midLine_) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

// Child order is curve order, and the stepping, drawing and saving code relies on it. The list is
// a snapshot: after a point is added, deleted or reordered it has to be taken again.
std::vector<LineGraphPoint*> Quorvale_controlLineGraphUI::Points() const {
    std::vector<LineGraphPoint*> out;
    for (BasicDataFacilities* c : children)
        if (auto* p = dynamic_cast<LineGraphPoint*>(c))
            out.push_back(p);
    return out;
}

// Takes a point's top-left corner, not its centre. The corner can travel the area's size less 10,
// so that span counts as 100 percent: with a span of 200, an offset of 50 reads 25. The vertical
// reading is turned over, giving 100 at the top and 0 at the bottom.
void Quorvale_controlLineGraphUI::ShowReadout(int x, int y) {
    const int spanX = rect.right - 10 - rect.left;
    const int spanY = rect.bottom - 10 - rect.top;
    if (spanX == 0 || spanY == 0)
        return;
    readoutLife = static_cast<int32_t>((x - rect.left) * 100 / spanX);
    const double value = (1.0 - static_cast<double>(y - rect.top) / spanY) * 100.0;
    readoutValue = PixelOf(value);
}

// Sets the marks and the active element together, because a point's Draw derives its mark from the
// active element and would otherwise undo the choice. Nothing is written to the parameter.
void Quorvale_controlLineGraphUI::Select(LineGraphPoint* point) {
    if (point == nullptr)
        return;
    for (LineGraphPoint* p : Points())
        p->selectedMark = p == point;
    globalData->currentElement = point;
    ShowReadout(point->rect.left, point->rect.top);
}

void Quorvale_controlLineGraphUI::SelectNextPoint() {
    const std::vector<LineGraphPoint*> points = Points();
    if (points.empty())
        return;
    // Every point but the last: the one after the marked one; the first when none is marked.
    LineGraphPoint* chosen = points.front();
    // The loop stops before the last point, so a mark there leaves the first point chosen and the
    // selection wraps round. With three points, the marks go 1, 2, 3, 1.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i]->selectedMark)
            chosen = points[i + 1];
    Select(chosen);
}

void Quorvale_controlLineGraphUI::SelectPreviousPoint() {
    const std::vector<LineGraphPoint*> points = Points();
    if (points.empty())
        return;
    // With no mark the first point is chosen; with the mark on the first, the selection wraps to
    // the last.
    LineGraphPoint* chosen = points.front();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i]->selectedMark)
            chosen = i == 0 ? points.back() : points[i - 1];
    Select(chosen);
}

// Runs at every draw but touches the dots only when another value has been stored. A drag in
// progress therefore survives redraws: its positions are not stored until the release, so the
// unique number stays the same.
void Quorvale_controlLineGraphUI::RefreshFromParam() {
    ReloadIfChanged([this](const GRFX_ArbBlockView&, const void* bytes, std::size_t size) {
        // A value that cannot be read leaves the points as they are.
        LineGraphValue curve;
        if (!ReadLineGraphBlock(bytes, size, &curve)) {
            std::fprintf(stderr,
                         "Quorvale: parameter %d holds a damaged line graph; the editor keeps its curve\n",
                         static_cast<int>(paramIndex));
            return;
        }
        // A stored mode outside the four known types is shown as Linear, which keeps curveType
        // valid for the cycling and the type title.
        curveType = curve.mode >= kLinear && curve.mode <= kHold ? curve.mode : kLinear;
        std::vector<LineGraphPoint*> points = Points();
        // Existing dots are reused and only the difference in number is deleted or added at the
        // end, so a mark or active element on a remaining dot is kept.
        while (points.size() > curve.points.size()) {
            DeleteChild(points.back());
            points.pop_back();
        }
        while (points.size() < curve.points.size()) {
            auto* point = new LineGraphPoint(globalData);
            AddChild(point);
            points.push_back(point);
        }
        const double innerW = rect.right - rect.left - 10;
        const double innerH = rect.bottom - rect.top - 10;
        for (std::size_t k = 0; k < points.size(); ++k) {
            // With an inner width of 200, a stored x of 0.25 lands 50 pixels from the left; a y of
            // 1 lands at the top. Values outside 0 to 1 are not pulled into the area here.
            const auto& p = curve.points[k];
            points[k]->MoveTo(rect.left + PixelOf(static_cast<double>(p.x) * innerW),
                              rect.top + PixelOf((1.0 - static_cast<double>(p.y)) * innerH));
        }
        // The readout names a point of the curve read: the marked one, else the first.
        LineGraphPoint* shown = points.empty() ? nullptr : points.front();
        for (LineGraphPoint* p : points)
            if (p->selectedMark)
                shown = p;
        if (shown != nullptr)
            ShowReadout(shown->rect.left, shown->rect.top);
    });
}

// The reverse of the mapping in RefreshFromParam. Dots sit on whole pixels, so finer positions are
// lost: 0.333 over an inner width of 200 is shown at 66 and comes back as 0.33. The order in which
// points are merged is the order of the dots.
LineGraphValue Quorvale_controlLineGraphUI::CurveFromPoints() const {
    LineGraphDataHandler merged;
    const float innerW = static_cast<float>(rect.right - rect.left - 10);
    const float innerH = static_cast<float>(rect.bottom - rect.top - 10);
    for (const LineGraphPoint* p : Points()) {
        const float x = static_cast<float>(p->rect.left - rect.left) / innerW;
        const float y = 1.0f - static_cast<float>(p->rect.top - rect.top) / innerH;
        merged.MergePoint(x, y);
    }
    LineGraphValue curve;
    curve.mode = curveType;
    curve.points = std::move(merged.points);
    return curve;
}

// Called through CommitValue with the stream already taken. The count is set from the merged list,
// so that it agrees with the points being written.
A_Err Quorvale_controlLineGraphUI::WriteToStream(AEGP_StreamRefH stream, const SPBasicSuite* basic) {
    const LineGraphValue curve = CurveFromPoints();
    LineGraphDataHandler value;
    value.mode = curve.mode;
    value.points = curve.points;
    value.count = static_cast<std::int32_t>(curve.points.size());
    return value.SetParamValue(stream, PluginID(), basic);
}

// Prefers the stored value, which has not been rounded to pixels; the curve rebuilt from the dots
// remains when the parameter cannot be read or decoded.
LineGraphValue Quorvale_controlLineGraphUI::ReadCurve() const {
    LineGraphValue curve = CurveFromPoints();
    ReadParamBlock([&](const void* bytes, std::size_t size) {
        LineGraphValue stored;
        if (ReadLineGraphBlock(bytes, size, &stored))
            curve = std::move(stored);
    });
    return curve;
}

// Writes a given curve without touching the dots. They follow at the next draw, when
// RefreshFromParam finds the new value.
void Quorvale_controlLineGraphUI::WriteCurve(const LineGraphValue& curve) {
    WriteParamAndReport(InData(), Data(), paramIndex, [&](AEGP_StreamRefH stream, const SPBasicSuite* basic) {
        LineGraphDataHandler value;
        value.mode = curve.mode;
        value.points = curve.points;
        value.count = static_cast<std::int32_t>(curve.points.size());
        value.SetParamValue(stream, PluginID(), basic);
        return true;
    });
}

// Steps Linear, Bezier, Draw, Hold and back to Linear, storing a value each time. Entering and
// leaving Draw replaces the points as well, since drawing needs a dense row of them; the other
// steps keep the dots and change only the type.
int Quorvale_controlLineGraphUI::CycleCurveType() {
    const int next = (curveType + 1) % 4;
    if (next == kDraw) {
        LineGraphValue saved = ReadCurve();
        if (saved.points.empty())
            saved.points = DefaultCurve().points;
        LineGraphValue drawing;
        drawing.mode = kDraw;
        for (int k = 0; k < kDrawPoints; ++k) {
            // Samples the curve by its old mode at x = 0, 0.01 and so on to 0.99, so the drawing
            // starts out with the shape it replaces.
            const float x = static_cast<float>(k) / kDrawPoints;
            drawing.points.push_back({x, LineGraphCurveValue(saved, x)});
        }
        // Keeps the sparse curve, so that leaving Draw without drawing can bring its points back.
        savedCurve.mode = saved.mode;
        savedCurve.points = saved.points;
        savedCurve.count = static_cast<std::int32_t>(saved.points.size());
        curveType = kDraw;
        WriteCurve(drawing);
        savedCurveValid = true;
        drawn = false;
        return curveType;
    }
    if (curveType == kDraw) {
        LineGraphValue steps;
        steps.mode = kHold;
        // A drawn curve is reduced to ten steps at x = 0, 0.1 and so on to 0.9. The same happens
        // when no curve was saved, as when the parameter was already in Draw mode when the editor
        // first read it. Otherwise the saved points return, now as Hold steps.
        if (drawn || !savedCurveValid) {
            const LineGraphValue current = ReadCurve();
            for (int k = 0; k < kHoldPoints; ++k) {
                const float x = static_cast<float>(k) / kHoldPoints;
                steps.points.push_back({x, LineGraphCurveValue(current, x)});
            }
        } else {
            steps.points = savedCurve.points;
            if (steps.points.empty())
                steps.points = DefaultCurve().points;
        }
        curveType = kHold;
        WriteCurve(steps);
        return curveType;
    }
    // Reached from Linear and Hold only. CommitValue builds the value from curveType, so the new
    // type must be set first.
    curveType = next;
    CommitValue();
    return curveType;
}

// ---- Pointer ----

GRBaseUIElement* Quorvale_controlLineGraphUI::DetectHit(int x, int y) {
    // In the other types the base class looks for the hit, so a press on a dot can go to that dot
    // and not to the area.
    if (curveType != kDraw)
        return ElementWithSetParamValueFunction::DetectHit(x, y);
    // While drawing, the area takes every press itself.
    return visible && hit && GR_PtInRect(x, y, &rect) ? this : nullptr;
}

// Puts a moved point back into left-to-right order among the children, without deleting or
// recreating it. It goes before the first other point whose left edge is greater, and therefore
// after those with an equal one; when there is none it goes last. With lefts 0, 50 and 100, moving
// the middle point to 120 makes it the last.
void Quorvale_controlLineGraphUI::PlaceInOrder(LineGraphPoint* point) {
    auto it = std::find(children.begin(), children.end(), point);
    if (it == children.end())
        return;
    children.erase(it);
    auto at = std::find_if(children.begin(), children.end(), [&](BasicDataFacilities* c) {
        auto* p = dynamic_cast<LineGraphPoint*>(c);
        return p != nullptr && p->rect.left > point->rect.left;
    });
    children.insert(at, point);
}

// Changes the height of the first point whose centre is at or right of x, and leaves its column
// alone. With centres at 5, 7 and 9, x = 6 moves the one at 7. Right of the last centre nothing
// moves. The 5 taken from y puts the centre, not the corner, at the pointer.
void Quorvale_controlLineGraphUI::DrawAt(int x, int y) {
    for (LineGraphPoint* p : Points()) {
        if (p->rect.left + 5 >= x) {
            p->MoveTo(p->rect.left, y - 5);
            return;
        }
    }
}

void Quorvale_controlLineGraphUI::MouseDown() {
    MarkHandled();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const int x = event->currentPosition.x;
    const int y = event->currentPosition.y;
    if (curveType == kDraw) {
        // The inner frame is the range that dot centres can take. A press outside it moves no
        // point, whereas a drag pulls y back into range.
        const GR_Rect inner{rect.top + 5, rect.left + 5, rect.bottom - 5, rect.right - 5};
        if (x >= inner.left && x <= inner.right && y >= inner.top && y <= inner.bottom)
            DrawAt(x, y);
        drawn = true;
        return;
    }
    // A new point centred on the pointer takes the drag and the release that follow.
    auto* point = new LineGraphPoint(globalData);
    // A new child is not yet in curve order, and PlaceInOrder compares left edges, so the point
    // must be moved to the pointer before it is sorted in.
    AddChild(point);
    point->MoveTo(x - 5, y - 5);
    // The press went to the graph, so the point's own MouseDown never ran; without this flag
    // ReleasePoint would return early and the new point would not be stored.
    point->pressed = true;
    PlaceInOrder(point);
    globalData->currentElement = point;
}

void Quorvale_controlLineGraphUI::MouseDrag() {
    MarkHandled();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr || curveType != kDraw)
        return;
    const int top = rect.top + 5;
    const int bottom = rect.bottom - 5;
    // Heights are held inside the inner frame, so a stroke can run along its top or bottom edge,
    // while columns outside the frame are dropped.
    auto drawColumn = [&](int x, int y) {
        y = std::clamp(y, top, bottom);
        if (x >= rect.left + 5 && x <= rect.right - 5)
            DrawAt(x, y);
    };
    const int x0 = event->previousPosition.x;
    const int y0 = event->previousPosition.y;
    const int x1 = event->currentPosition.x;
    const int y1 = event->currentPosition.y;
    // A purely vertical move is handled apart, as the interpolation below divides by x1 - x0.
    if (x0 == x1) {
        drawColumn(x1, y1);
        return;
    }
    // Every column passed since the last event, the pointer's y interpolated between the two.
    const int from = std::min(x0, x1);
    const int to = std::max(x0, x1);
    // Fast movement skips columns between events, and without this loop the points there would
    // keep their old heights. From (10, 20) to (14, 40), column 12 has f = 0.5 and gets y = 30.
    // The same formula serves leftward moves, where both differences are negative.
    for (int x = from; x <= to; ++x) {
        const float f = static_cast<float>(x - x0) / static_cast<float>(x1 - x0);
        drawColumn(x, static_cast<int>(static_cast<float>(y0) + f * static_cast<float>(y1 - y0)));
    }
}

// A whole stroke is stored once, at its end. In the other types a press on the area hands the
// release to the new point, whose ReleasePoint does the commit.
void Quorvale_controlLineGraphUI::MouseUp() {
    MarkHandled();
    if (curveType == kDraw)
        CommitValue();
}

void Quorvale_controlLineGraphUI::DragPoint(LineGraphPoint* point) {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    event->eventResult = 1;
    event->refreshRequest = kUIRefresh_RedrawNow;
    const int x = event->currentPosition.x;
    const int y = event->currentPosition.y;
    const bool far = x < rect.left - kDeleteMargin || x > rect.right + kDeleteMargin ||
                     y < rect.top - kDeleteMargin || y > rect.bottom + kDeleteMargin;
    // Deletion needs at least three points, so two are always left. It is committed at once,
    // because the deleted point can no longer receive the release; the pointer is dead from here
    // on, hence the return.
    if (far && Points().size() >= 3) {
        DeleteChild(point); // also clears the active element
        globalData->currentElement = nullptr;
        CommitValue();
        return;
    }
    // Moving by the pointer's difference keeps the spot where the dot was grabbed. The clamp then
    // holds the whole 10-pixel box inside the area, which keeps the stored coordinates between 0
    // and 1.
    point->MoveBy(x - event->previousPosition.x, y - event->previousPosition.y);
    point->MoveTo(std::clamp(point->rect.left, rect.left, rect.right - 10),
                  std::clamp(point->rect.top, rect.top, rect.bottom - 10));
    ShowReadout(point->rect.left, point->rect.top);
    // Sorted during the drag, not just at its end, so the curve is drawn correctly while a point
    // passes its neighbours.
    PlaceInOrder(point);
}

void Quorvale_controlLineGraphUI::ReleasePoint(LineGraphPoint* point) {
    // A point made active by the step buttons gets their release: nothing to write then.
    if (!point->pressed)
        return;
    // Cleared before the commit, so another release without a new press writes nothing.
    point->pressed = false;
    CommitValue();
}

// ---- Drawing ----

void Quorvale_controlLineGraphUI::DrawCurve(const std::vector<LineGraphPoint*>& points) {
    UIeventData* event = GetEventDataUIp();
    const int L = rect.left, R = rect.right, B = rect.bottom;
    const int shadeBottom = B - 5;
    // At least one point is required, since the first and last are read without a test; Draw calls
    // this only for a list that is not empty.
    const std::size_t n = points.size();
    // A cubic spline needs four control points. With fewer, the Bezier type shows the straight
    // line at full strength; with enough, that line stays as a faint guide behind the spline.
    const bool spline = curveType == kBezier && n >= 4;
    auto cx = [&](std::size_t k) { return points[k]->rect.left + 5; };
    auto cy = [&](std::size_t k) { return points[k]->rect.top + 5; };

    // The straight or stepped line through the centres.
    const GR_RGBA lineColour{1.0f, 1.0f, 1.0f, spline ? 0.2f : 1.0f};
    // The curve is extended flat to both edges of the area, at the first point's height on the
    // left and the last one's on the right.
    GR_MoveTo(event, L, cy(0));
    if (curveType == kHold) {
        GR_LineTo(event, cx(0), cy(0), 1, &lineColour);
        // Each step holds the old height up to the next centre and then goes straight up or down
        // to the new one.
        for (std::size_t k = 0; k + 1 < n; ++k) {
            GR_LineTo(event, cx(k + 1), cy(k), 1, &lineColour);
            GR_LineTo(event, cx(k + 1), cy(k + 1), 1, &lineColour);
        }
    } else {
        for (std::size_t k = 0; k < n; ++k)
            GR_LineTo(event, cx(k), cy(k), 1, &lineColour);
    }
    GR_LineTo(event, R, cy(n - 1), 1, &lineColour);

    // The shade under the curve.
    if (spline) {
        // The control list alternates x and y, two numbers for each point, so four points give
        // eight. The dots steer the spline; it need not pass through the inner ones.
        std::vector<double> control;
        for (std::size_t k = 0; k < n; ++k) {
            control.push_back(cx(k));
            control.push_back(cy(k));
        }
        const GR_BSpline curve(3, 2, std::move(control));
        std::vector<std::pair<int, int>> samples;
        for (int k = 0; k <= kSplineSteps; ++k) {
            double out[2];
            curve.evaluate(static_cast<double>(k) / kSplineSteps, out);
            samples.emplace_back(static_cast<int>(std::floor(out[0])), static_cast<int>(std::floor(out[1])));
        }
        const GR_RGBA white{1.0f, 1.0f, 1.0f, 1.0f};
        GR_MoveTo(event, L, samples.front().second);
        for (const auto& s : samples)
            GR_LineTo(event, s.first, s.second, 1, &white);
        GR_LineTo(event, R, samples.back().second, 1, &white);
        // Samples that fall in the same column, or step back, are passed over, as they have no new
        // columns to shade.
        for (std::size_t k = 0; k + 1 < samples.size(); ++k)
            if (samples[k + 1].first > samples[k].first)
                ShadeSegment(event, samples[k].first, samples[k].second, samples[k + 1].first,
                             samples[k + 1].second, shadeBottom, rect);
    } else if (curveType == kHold) {
        auto fill = [&](int left, int right, int top) {
            for (int x = std::max(left, L); x < std::min(right, R); ++x)
                ShadeColumn(event, x, top, shadeBottom);
        };
        fill(L + 5, points[0]->rect.right - 1, cy(0));
        // Each span stops short of the next centre. A dot with left 20, centre 25, followed by one
        // with left 60, centre 65, shades columns 25 to 63 at the first dot's height; the next
        // span begins at 65.
        for (std::size_t k = 0; k + 1 < n; ++k)
            fill(cx(k), points[k + 1]->rect.left + 4, cy(k));
        fill(cx(n - 1), R - 5, cy(n - 1));
    } else {
        // The polyline from (L, first centre y) through the centres to (R, last centre y).
        std::vector<std::pair<int, int>> line{{L, cy(0)}};
        for (std::size_t k = 0; k < n; ++k)
            line.emplace_back(cx(k), cy(k));
        line.emplace_back(R, cy(n - 1));
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            if (line[k + 1].first > line[k].first)
                ShadeSegment(event, line[k].first, line[k].second, line[k + 1].first, line[k + 1].second,
                             shadeBottom, rect);
        }
    }
}

void Quorvale_controlLineGraphUI::Draw() {
    // Comes first, because a reload can delete dots; the list of points further down must be taken
    // after it.
    RefreshFromParam();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    GR_FillRect(event, &rect, &kAreaFill);
    if (midLine) {
        // The middle of the area by its top and bottom: with T = 0 and B = 100 the line lies at
        // 50.
        const int m = static_cast<int>(T + 0.5 * B - 0.5 * T);
        Line(event, L, m, R, m, kMidLine);
    }
    const GR_Rect outer{T, L, B - 1, R};
    GR_FrameRect(event, &outer, 1, &kOuterFrame);
    const GR_Rect inner{T + 5, L + 5, B - 5, R - 5};
    GR_FrameRect(event, &inner, 1, &kInnerFrame);

    const std::vector<LineGraphPoint*> points = Points();
    if (!points.empty()) {
        // One inset for all dots, set from the present number of points before any of them is
        // drawn.
        const int inset = DotInsetFor(points.size());
        for (LineGraphPoint* p : points)
            p->dotInset = inset;
        DrawCurve(points);
    }

    // The readout right of the area, 50 pixels down.
    const int W = R - L;
    // The box is the area shifted right by its own width and down by 50, so the text is painted
    // outside the graph's rectangle.
    const GR_Rect box{T + 50, L + W, B + 50, R + W};
    char text[64];
    std::snprintf(text, sizeof text, "Life: %d", static_cast<int>(readoutLife));
    GR_DrawText(event, text, static_cast<int>(std::strlen(text)), box, &kReadout, kReadoutFont,
                kReadoutFontSize, 1, 1, 10, 0);
    std::snprintf(text, sizeof text, "Value: %d", static_cast<int>(readoutValue));
    GR_DrawText(event, text, static_cast<int>(std::strlen(text)), box, &kReadout, kReadoutFont,
                kReadoutFontSize, 1, 1, 10, 15);

    // The dots come last, so they lie over the curve and its shade. In Draw mode they are left
    // out, though their positions still give the curve, and the selection mark is not updated
    // meanwhile.
    if (curveType != kDraw)
        for (LineGraphPoint* p : points)
            p->Draw();
}
