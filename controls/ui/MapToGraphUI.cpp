/*
 * Draws a small link diagram from a parameter's stored value and tracks a temporary drag line over
 * it. The area's constructor builds the children, and drawing and anchor lookup then find them by
 * kind and index. Each area draw first refreshes the cached links, then paints background, drag
 * line, stored links and children in that order, so points and buttons cover the line ends. A
 * dragged point hands its index to the area through shared fields, and releasing it clears the
 * drag without storing a link.
 */
#include "controls/ui/MapToGraphUI.h"

#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"

namespace {

constexpr GR_RGBA kAreaFill{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kAreaFrame{1.0f, 1.0f, 1.0f, 0.5f};
constexpr GR_RGBA kLine{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GR_RGBA kPointOutline{0.9f, 0.9f, 0.9f, 1.0f};
constexpr GR_RGBA kButtonActive{0.1f, 0.9f, 0.2f, 1.0f};
constexpr GR_RGBA kButtonFrame{0.8f, 0.8f, 0.8f, 1.0f};
constexpr GR_RGBA kButtonText{0.9f, 0.9f, 0.9f, 1.0f};
constexpr const char* kFont = "Helvetica";
constexpr int kFontSize = 12;
// The odd size leaves one middle pixel: offset 5 has five pixels on either side, which is the
// offset Centre adds.
constexpr int kPointSize = 11;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 20;

struct SourceRow {
    int x;
    GR_RGBA colour;
};
// A row's position in this table is the source index that stored links refer to, so reordering
// rows would reattach existing links to other points.
constexpr SourceRow kSources[Quorvale_controlMapToGraphUI::kSourceCount] = {
    {30, {1, 0, 0, 1}}, {50, {0, 1, 0, 1}},           {70, {0, 0, 1, 1}},
    {90, {1, 1, 1, 1}}, {130, {0.5f, 0.5f, 0.5f, 1}},
};
constexpr int kSourceY = 10;

struct TargetRow {
    int x;
    const char* title;
};
// The x step equals the button width, so the buttons touch: 10 to 70, 70 to 130, 130 to 190. As
// with the sources, the row position is the index used by links.
constexpr TargetRow kTargets[Quorvale_controlMapToGraphUI::kTargetCount] = {
    {10, "Color"}, {70, "Size"}, {130, "Speed"}};
constexpr int kTargetY = 80;

GR_PointShort Centre(const GR_Rect& r) {
    return GR_PointShort{static_cast<std::int16_t>(r.left + 5), static_cast<std::int16_t>(r.top + 5)};
}

// Gives a spot five pixels below the top edge, halfway across. A 60 wide button with left 70 and
// top 80 yields (100, 85). For an 11 wide point the integer half is 5, so the result equals
// Centre.
GR_PointShort TopMiddle(const GR_Rect& r) {
    return GR_PointShort{static_cast<std::int16_t>(r.left + (r.right - r.left) / 2),
                         static_cast<std::int16_t>(r.top + 5)};
}

void Line(UIeventData* event, GR_PointShort from, GR_PointShort to, const GR_RGBA& colour) {
    GR_MoveTo(event, from.x, from.y);
    GR_LineTo(event, to.x, to.y, 1, &colour);
}

} // namespace

// ---- Children ----

MapToGraphBase::MapToGraphBase(GR_UIGlobalData* globalDataP, std::int32_t kind_, std::int32_t index_)
    : SimpleBox(globalDataP), kind(kind_), index(index_) {}

MapToGraphPoint::MapToGraphPoint(GR_UIGlobalData* globalDataP, std::int32_t index_, const GR_RGBA& colour_,
                                 Quorvale_controlMapToGraphUI* area_)
    : MapToGraphBase(globalDataP, kSource, index_), colour(colour_), area(area_) {
    // GR_Rect takes top, left, bottom, right, so height comes before width; this matters for the
    // buttons, which are not square.
    rect = GR_Rect{0, 0, kPointSize, kPointSize};
}

void MapToGraphPoint::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr || !visible)
        return;
    GR_FillElipse(event, &rect, &colour);
    GR_FrameElipse(event, &rect, &kPointOutline);
    // The area has already drawn this line in white; the point draws after it and covers it with
    // its own colour.
    if (dragging)
        Line(event, Centre(rect), event->currentPosition, colour);
}

// The point stays where it is; the area draws the line while the button is held.
void MapToGraphPoint::MouseDrag() {
    // Two flags are set because two draws depend on them: the point's own flag for its coloured
    // line, the area's flag and index for the white one.
    dragging = true;
    area->linking = true;
    area->linkedSource = index;
    MarkHandled();
}

// The release position is not examined, so no target is looked up. Both flags must be cleared here
// or a line would keep following the pointer; linkedSource may stay, as it is read only while
// linking is set.
void MapToGraphPoint::MouseUp() {
    dragging = false;
    area->linking = false;
    area->RefreshFromParam();
    MarkHandled();
}

MapToGraphPropertyButton::MapToGraphPropertyButton(GR_UIGlobalData* globalDataP, std::int32_t index_,
                                                   const char* title_)
    : MapToGraphBase(globalDataP, kTarget, index_) {
    rect = GR_Rect{0, 0, kButtonHeight, kButtonWidth};
    // Copies at most 255 characters; the zero-initialised last byte of title is never written, so
    // a longer title is cut but still terminated.
    std::strncpy(title, title_, sizeof title - 1);
}

void MapToGraphPropertyButton::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr || !visible)
        return;
    GR_FrameRect(event, &rect, 1, CurrentElement() == this ? &kButtonActive : &kButtonFrame);
    GR_DrawText(event, title, 0, rect, &kButtonText, kFont, kFontSize, 3, 3, 0, 0);
}

// ---- Diagram area ----

Quorvale_controlMapToGraphUI::Quorvale_controlMapToGraphUI(GR_UIGlobalData* globalDataP, int index)
    : ElementWithSetParamValueFunction(globalDataP, index) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
    // Sources are added before buttons so that the first child is source 0, the fallback used by
    // the anchors and the drag line.
    for (int i = 0; i < kSourceCount; ++i) {
        auto* point = new MapToGraphPoint(globalDataP, i, kSources[i].colour, this);
        point->MoveTo(kSources[i].x, kSourceY);
        AddChild(point);
    }
    for (int i = 0; i < kTargetCount; ++i) {
        auto* button = new MapToGraphPropertyButton(globalDataP, i, kTargets[i].title);
        button->MoveTo(kTargets[i].x, kTargetY);
        AddChild(button);
    }
}

std::vector<MapToGraphBase*> Quorvale_controlMapToGraphUI::Elements() const {
    std::vector<MapToGraphBase*> out;
    // Children of other types are skipped. The returned pointers are borrowed from the child list.
    for (BasicDataFacilities* c : children)
        if (auto* e = dynamic_cast<MapToGraphBase*>(c))
            out.push_back(e);
    return out;
}

// Copies the links into the fixed array, so drawing needs no access to the payload afterwards.
// Entries beyond linkCount may hold old links and must not be read.
void Quorvale_controlMapToGraphUI::RefreshFromParam() {
    ReloadIfChanged([&](const GRFX_ArbBlockView& view, const void*, std::size_t) {
        const MapToGraphValue graph = ReadMapToGraphPayload(view.payload, view.length);
        // The cap matches the size of the links array and keeps the copy loop inside it.
        const std::size_t count = std::min(graph.links.size(), static_cast<std::size_t>(kMapToGraphMaxLinks));
        for (std::size_t i = 0; i < count; ++i)
            links[i] = {graph.links[i].source, graph.links[i].target};
        linkCount = static_cast<std::int32_t>(count);
    });
}

GR_PointShort Quorvale_controlMapToGraphUI::SourceAnchor(std::int32_t source) const {
    const std::vector<MapToGraphBase*> elements = Elements();
    const MapToGraphBase* found = nullptr;
    for (const MapToGraphBase* e : elements)
        if (e->kind == MapToGraphBase::kSource && e->index == source)
            found = e;
    // An index without a matching child, which a stored link may hold, falls back to the first
    // child. That needs a non-empty list, which the constructor provides.
    if (found == nullptr)
        found = elements.front();
    return Centre(found->rect);
}

GR_PointShort Quorvale_controlMapToGraphUI::TargetAnchor(std::int32_t target) const {
    const std::vector<MapToGraphBase*> elements = Elements();
    const MapToGraphBase* found = nullptr;
    for (const MapToGraphBase* e : elements)
        if (e->kind == MapToGraphBase::kTarget && e->index == target)
            found = e;
    // The fallback here is a source point, not a button, so such a link ends at source 0.
    if (found == nullptr)
        found = elements.front();
    return TopMiddle(found->rect);
}

void Quorvale_controlMapToGraphUI::Draw() {
    // 1. The stored links.
    RefreshFromParam();
    // The refresh comes before this check, so the cached links follow the parameter even when the
    // area is hidden.
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr || !visible)
        return;

    // 2. Background and frame (its bottom edge one pixel higher).
    GR_FillRect(event, &rect, &kAreaFill);
    const GR_Rect frame{rect.top, rect.left, rect.bottom - 1, rect.right};
    GR_FrameRect(event, &frame, 1, &kAreaFrame);

    // 3. The line being dragged from its source point (the first source when the index has none).
    if (linking) {
        const std::vector<MapToGraphBase*> elements = Elements();
        const MapToGraphBase* from = elements.front();
        for (const MapToGraphBase* e : elements)
            if (e->kind == MapToGraphBase::kSource && e->index == linkedSource) {
                from = e;
                // This takes the first match while SourceAnchor takes the last; both agree as long
                // as source indices are unique, as the constructor makes them.
                break;
            }
        Line(event, Centre(from->rect), event->currentPosition, kLine);
    }

    // 4. One line per stored link.
    for (std::int32_t i = 0; i < linkCount; ++i)
        Line(event, SourceAnchor(links[i].source), TargetAnchor(links[i].target), kLine);

    // 5. The points and buttons.
    GR_DrawVisibleChildren(this);
}

// ---- Panel ----

Quorvale_controlMapToGraphMainUI::Quorvale_controlMapToGraphMainUI(GR_UIGlobalData* globalDataP)
    : DataContainer(globalDataP) {}

// The constructor adds no children, so what appears depends on what the panel has been given by
// the time it draws.
void Quorvale_controlMapToGraphMainUI::Draw() {
    GR_DrawPanelAtEventOrigin(this);
}
