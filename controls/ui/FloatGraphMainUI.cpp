/*
 * Builds the curve editor as one panel whose children are the graph area and six buttons. The step
 * and type buttons act on the graph object directly, while copy, paste and presets are given the
 * parameter index instead. Drawing and hit handling come from the container, so this code only
 * fixes the layout.
 */
#include "controls/ui/FloatGraphMainUI.h"

#include "controls/ui/LineGraphButtons.h"
#include "controls/ui/LineGraphUI.h"
#include "controls/ui/ParamPresetButton.h"
#include "framework/ui/GR_PanelDrawing.h"

namespace {

// Places `element` with its top-left at (x, y) and size w x h, and adds it to `panel`.
template <class E> E* Place(DataContainer* panel, E* element, int x, int y, int w, int h) {
    // The rectangle's order is top, left, bottom, right: the next-point button at x 235, y 80,
    // size 20 becomes {80, 235, 100, 255}.
    element->rect = GR_Rect{y, x, y + h, x + w};
    panel->AddChild(element);
    return element;
}

} // namespace

Quorvale_controlFloatGraphMainUI::Quorvale_controlFloatGraphMainUI(GR_UIGlobalData* globalDataP, int index,
                                                                   bool midLine_)
    : DataContainer(globalDataP), paramIndex(index), midLine(midLine_) {
    rect = GR_Rect{0, 0, 130, 270};
    // The graph has to exist before the three buttons that keep its pointer. Being the first
    // child, it also draws, and so reloads its curve, before they do.
    graph = Place(this, new Quorvale_controlLineGraphUI(globalDataP, index, midLine_), 0, 0,
                  Quorvale_controlLineGraphUI::kWidth, Quorvale_controlLineGraphUI::kHeight);
    Place(this, new LineGraphNextPointButton<Quorvale_controlLineGraphUI>(globalDataP, graph), 235, 80, 20,
          20);
    Place(this, new LineGraphPrevPointButton<Quorvale_controlLineGraphUI>(globalDataP, graph), 210, 80, 20,
          20);
    Place(this, new LineGraphTypePointButton(globalDataP, graph), 210, 0, 60, 20);
    Place(this, new LineGraphCopyButton(globalDataP, index), 0, 110, 60, 20);
    Place(this, new LineGraphPasteButton(globalDataP, index), 70, 110, 60, 20);
    Place(this, ParamPresetButton::ForLineGraph(globalDataP, index), 140, 110, 60, 20);
}

void Quorvale_controlFloatGraphMainUI::Draw() {
    GR_DrawPanelAtEventOrigin(this);
}

void Quorvale_controlFloatGraphMainUI::ShowMidLine() {
    graph->SetMidLine(true);
}
