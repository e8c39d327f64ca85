#include "controls/ui/ColorGraphUI.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "controls/ui/ParamPresetButton.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

namespace {

constexpr GR_RGBA kAreaFrame{1.0f, 1.0f, 1.0f, 0.5f};
constexpr GR_RGBA kFootLine{0.7f, 0.7f, 0.7f, 1.0f};
constexpr GR_RGBA kStopActive{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kStopFrame{0.4f, 0.4f, 0.4f, 1.0f};
constexpr GR_RGBA kStopInner{0.75f, 0.75f, 0.75f, 1.0f};
constexpr GR_RGBA kStopFoot{0.6f, 0.6f, 0.6f, 1.0f};
// A stop sits this far above the strip's bottom; its foot box starts this far above its own bottom.
constexpr int kStopRowFromBottom = 35;
constexpr int kFootHeight = 15;
// A stop dragged further than this outside the strip is deleted.
constexpr int kDeleteMargin = 10;

KM_GlobalData* DataOf(GR_UIGlobalData* globalData) {
    return dynamic_cast<KM_GlobalData*>(globalData);
}

// A stored position as a pixel offset: truncated, with values that have no pixel (not finite, or
// far outside any area) held to the range of a pointer coordinate.
int PositionToPixels(float position, int span) {
    const float pixels = position * static_cast<float>(span);
    if (!std::isfinite(pixels))
        return 0;
    return static_cast<int>(std::clamp(pixels, -32768.0f, 32767.0f));
}

} // namespace

// ---- Stop ----

ColorGraphPoint::ColorGraphPoint(GR_UIGlobalData* globalDataP, const GR_RGBA& colour_)
    : SimpleBox(globalDataP), colour(colour_) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
}

Quorvale_controlColorGraphUI* ColorGraphPoint::Area() const {
    return dynamic_cast<Quorvale_controlColorGraphUI*>(parent);
}

void ColorGraphPoint::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr || !visible)
        return;
    selectedMark = CurrentElement() == this;
    const GR_RGBA& outer = selectedMark ? kStopActive : kStopFrame;
    GR_FillRect(event, &rect, &colour);
    GR_FrameRect(event, &rect, 1, &outer);
    const GR_Rect inner{rect.top + 1, rect.left + 1, rect.bottom - 1, rect.right - 1};
    GR_FrameRect(event, &inner, 1, &kStopInner);
    GR_MoveTo(event, rect.left, rect.bottom - kFootHeight);
    GR_LineTo(event, rect.right, rect.bottom - kFootHeight, 1, &kStopFoot);
    const GR_Rect foot{rect.top + 20, rect.left + 3, rect.bottom - 5, rect.right - 3};
    GR_FrameRect(event, &foot, 1, &outer);
}

// Sideways only; far outside the strip the stop goes, unless it is the last one.
void ColorGraphPoint::MouseDrag() {
    MarkHandled();
    Quorvale_controlColorGraphUI* area = Area();
    if (drawContext == nullptr || area == nullptr)
        return;
    drawContext->refreshRequest = kUIRefresh_RedrawNow;
    const GR_Rect& a = area->rect;
    const GR_Rect grown{a.top - kDeleteMargin, a.left - kDeleteMargin, a.bottom + kDeleteMargin,
                        a.right + kDeleteMargin};
    const GR_PointShort& at = drawContext->currentPosition;
    if (area->Stops().size() >= 2 && !GR_PtInRect(at.x, at.y, &grown)) {
        area->DeleteStop(this); // this stop is gone from here on
        return;
    }
    const int top = rect.top;
    MoveBy(at.x - drawContext->previousPosition.x, at.y - drawContext->previousPosition.y);
    MoveTo(std::clamp(rect.left, a.left, a.right - kWidth), top);
    area->KeepOrdered(this);
}

// The first release writes the value; later a release after a press on the foot recolours.
void ColorGraphPoint::MouseUp() {
    MarkHandled();
    Quorvale_controlColorGraphUI* area = Area();
    if (area == nullptr)
        return;
    if (!newFlag && drawContext != nullptr && drawContext->mouseDownPosition.y > rect.bottom - kFootHeight) {
        area->BeginColorEdit(1);
        if (KM_GlobalData* data = DataOf(globalData); data != nullptr && data->editor.portExtra != nullptr)
            data->editor.portExtra->pendingElement = area;
        return;
    }
    newFlag = false;
    area->CommitValue();
}

// ---- Strip ----

Quorvale_controlColorGraphUI::Quorvale_controlColorGraphUI(GR_UIGlobalData* globalDataP, int index)
    : ElementWithSetParamValueFunction(globalDataP, index) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
}

std::vector<ColorGraphPoint*> Quorvale_controlColorGraphUI::Stops() const {
    std::vector<ColorGraphPoint*> out;
    for (BasicDataFacilities* c : children)
        if (auto* stop = dynamic_cast<ColorGraphPoint*>(c))
            out.push_back(stop);
    return out;
}

void Quorvale_controlColorGraphUI::KeepOrdered(ColorGraphPoint* stop) {
    // Before the first other stop whose left edge is larger, else last.
    std::vector<BasicDataFacilities*> others;
    for (BasicDataFacilities* c : children)
        if (c != stop)
            others.push_back(c);
    int position = static_cast<int>(others.size());
    for (std::size_t i = 0; i < others.size(); ++i) {
        const auto* other = dynamic_cast<const ColorGraphPoint*>(others[i]);
        if (other != nullptr && other->rect.left > stop->rect.left) {
            position = static_cast<int>(i);
            break;
        }
    }
    ReorderChild(stop, position);
}

void Quorvale_controlColorGraphUI::RemoveStop(ColorGraphPoint* stop) {
    if (globalData != nullptr && globalData->currentElement == stop)
        globalData->currentElement = nullptr;
    DeleteChild(stop);
}

void Quorvale_controlColorGraphUI::DeleteStop(ColorGraphPoint* stop) {
    RemoveStop(stop);
    CommitValue();
}

void Quorvale_controlColorGraphUI::RefreshFromParam() {
    ReloadIfChanged([&](const GRFX_ArbBlockView& view, const void*, std::size_t) {
        ColorGraphValue graph;
        if (ReadColorGraphData(&graph, view.payload, view.length) == nullptr)
            return;
        interpolation = graph.mode;

        // As many stops as entries: the last ones go, new ones are added at the end.
        std::vector<ColorGraphPoint*> stops = Stops();
        while (stops.size() > graph.entries.size()) {
            RemoveStop(stops.back());
            stops.pop_back();
        }
        while (stops.size() < graph.entries.size()) {
            auto* stop = new ColorGraphPoint(globalData, GR_RGBA{});
            AddChild(stop);
            stops.push_back(stop);
        }

        // Each on the stop row at its position, in its colour.
        const int span = (rect.right - rect.left) - ColorGraphPoint::kWidth;
        for (std::size_t k = 0; k < stops.size(); ++k) {
            const ColorGraphEntry& e = graph.entries[k];
            stops[k]->MoveTo(rect.left + PositionToPixels(e.position, span),
                             rect.bottom - kStopRowFromBottom);
            stops[k]->colour = GR_RGBA{e.red, e.green, e.blue, e.alpha};
        }
    });
}

void Quorvale_controlColorGraphUI::Draw() {
    // 1. The stored stops.
    RefreshFromParam();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr || !visible)
        return;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;

    // 2. The gradient: the first stop's colour left of it, one line per column between neighbours
    // (the left stop's colour in Hold, else red, green and blue blended, opaque), the last stop's
    // colour right of it. Columns outside the strip are not drawn.
    const std::vector<ColorGraphPoint*> stops = Stops();
    if (!stops.empty()) {
        const auto centre = [](const ColorGraphPoint* s) {
            return s->rect.left + ColorGraphPoint::kWidth / 2;
        };
        const int firstX = std::min(centre(stops.front()), R);
        if (firstX >= L) {
            const GR_Rect before{T, L, B, firstX};
            GR_FillRect(event, &before, &stops.front()->colour);
        }
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            const ColorGraphPoint* p = stops[i];
            const ColorGraphPoint* q = stops[i + 1];
            const int columns = q->rect.left - p->rect.left;
            for (int k = 0; k < columns; ++k) {
                const int x = centre(p) + k;
                if (x < L || x > R)
                    continue;
                GR_RGBA c = p->colour;
                if (interpolation != kHold) {
                    const float t = static_cast<float>(k) / static_cast<float>(columns);
                    c = GR_RGBA{p->colour.red + (q->colour.red - p->colour.red) * t,
                                p->colour.green + (q->colour.green - p->colour.green) * t,
                                p->colour.blue + (q->colour.blue - p->colour.blue) * t, 1.0f};
                }
                GR_MoveTo(event, x, T);
                GR_LineTo(event, x, B, 1, &c);
            }
        }
        const int lastX = std::max(centre(stops.back()), L);
        if (lastX <= R) {
            const GR_Rect after{T, lastX, B, R};
            GR_FillRect(event, &after, &stops.back()->colour);
        }
    }

    // 3. Frame (its bottom edge one pixel higher) and the line over the stops' feet.
    const GR_Rect frame{T, L, B - 1, R};
    GR_FrameRect(event, &frame, 1, &kAreaFrame);
    GR_MoveTo(event, L, B - 20);
    GR_LineTo(event, R, B - 20, 1, &kFootLine);

    // 4. The stops.
    GR_DrawVisibleChildren(this);
}

void Quorvale_controlColorGraphUI::RequestPending() {
    if (KM_GlobalData* data = DataOf(globalData); data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = this;
}

void Quorvale_controlColorGraphUI::MouseDown() {
    MarkHandled();
    if (drawContext != nullptr)
        pressX = drawContext->currentPosition.x;
    RequestPending();
}

void Quorvale_controlColorGraphUI::NonEventCall(void* in) {
    KM_GlobalData* data = DataOf(globalData);
    if (data != nullptr && data->editor.portExtra != nullptr &&
        data->editor.portExtra->pendingElement == this)
        data->editor.portExtra->pendingElement = nullptr;
    auto* in_data = static_cast<PF_InData*>(in);
    if (in_data == nullptr)
        return;

    // 1. The picker, from the start colour; a cancel (517), or any failure, changes nothing.
    const PF_PixelFloat start{1.0f, pickerStart.red, pickerStart.green, pickerStart.blue};
    PF_PixelFloat picked{};
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (suites.AppSuite6()->PF_AppColorPickerDialog(kPickerTitle, &start, 1, &picked) != PF_Err_NONE) {
        colorEdit = 0;
        return;
    }
    const GR_RGBA colour{picked.red, picked.green, picked.blue, picked.alpha};

    // 2a. A new stop at the press, mid-height; it is written at its first release.
    if (colorEdit == 0) {
        auto* stop = new ColorGraphPoint(globalData, colour);
        stop->MoveTo(pressX - 5, rect.top + (rect.bottom - rect.top) / 2 - 5);
        AddChild(stop);
        if (globalData != nullptr)
            globalData->currentElement = stop;
        KeepOrdered(stop);
        return;
    }

    // 2b. The selected stops take the colour.
    for (ColorGraphPoint* stop : Stops())
        if (stop->selectedMark)
            stop->colour = colour;
    colorEdit = 0;
    if (data != nullptr)
        data->host.in_data = in_data;
    CommitValue();
}

void Quorvale_controlColorGraphUI::BeginColorEdit(std::int32_t flag) {
    for (const ColorGraphPoint* stop : Stops())
        if (stop->selectedMark) {
            pickerStart = stop->colour;
            break;
        }
    colorEdit = flag;
}

std::int32_t Quorvale_controlColorGraphUI::ToggleInterpolation() {
    interpolation = interpolation == kLinear ? kHold : kLinear;
    CommitValue();
    return interpolation;
}

A_Err Quorvale_controlColorGraphUI::WriteToStream(AEGP_StreamRefH stream, const SPBasicSuite* basic) {
    // Positions from the left edges; a stop at exactly an earlier one's position replaces its colour.
    ColorGraphValue graph;
    const float span = static_cast<float>((rect.right - rect.left) - ColorGraphPoint::kWidth);
    for (const ColorGraphPoint* stop : Stops()) {
        const float position = static_cast<float>(stop->rect.left - rect.left) / span;
        SetColorGraphPoint(&graph, position, stop->colour.red, stop->colour.green, stop->colour.blue,
                           stop->colour.alpha);
    }
    ColorGraphDataHandler value;
    value.mode = interpolation;
    value.entries = std::move(graph.entries);
    value.count = static_cast<std::int32_t>(value.entries.size());
    return value.SetParamValue(stream, PluginID(), basic);
}

// ---- Interpolation button ----

ColorGraphTypeButton::ColorGraphTypeButton(GR_UIGlobalData* globalDataP, Quorvale_controlColorGraphUI* area_)
    : LineGraphButton(globalDataP, LineGraphTypeTitle(Quorvale_controlColorGraphUI::kLinear)), area(area_) {}

void ColorGraphTypeButton::Draw() {
    if (area != nullptr)
        SetTitle(LineGraphTypeTitle(area->interpolation));
    LineGraphButton::Draw();
}

void ColorGraphTypeButton::MouseDown() {
    MarkHandled();
    if (area != nullptr)
        SetTitle(LineGraphTypeTitle(area->ToggleInterpolation()));
}

// ---- Panel ----

Quorvale_controlColorGraphMainUI::Quorvale_controlColorGraphMainUI(GR_UIGlobalData* globalDataP, int index)
    : DataContainer(globalDataP), area(new Quorvale_controlColorGraphUI(globalDataP, index)) {
    rect = GR_Rect{0, 0, 130, 270};
    // Children in drawing order, at their places relative to the panel.
    const auto place = [this](GRBaseUIElement* element, int x, int y, int w, int h) {
        element->rect = GR_Rect{y, x, y + h, x + w};
        AddChild(element);
    };
    place(area, 0, 0, Quorvale_controlColorGraphUI::kWidth, Quorvale_controlColorGraphUI::kHeight);
    place(new ColorGraphTypeButton(globalDataP, area), 210, 0, 60, 20);
    place(new ColorGraphCopyButton(globalDataP, index), 0, 110, 60, 20);
    place(new ColorGraphPasteButton(globalDataP, index), 70, 110, 60, 20);
    place(ParamPresetButton::ForColorGraph(globalDataP, index), 140, 110, ParamPresetButton::kWidth,
          ParamPresetButton::kHeight);
}

void Quorvale_controlColorGraphMainUI::Draw() {
    GR_DrawPanelAtEventOrigin(this);
}
