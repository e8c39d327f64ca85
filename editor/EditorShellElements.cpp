/*
 * Draws the small fixed elements around a node editor and handles dragging on its minimap. The
 * minimap's drawing pass measures the visible node boxes against the current event's area, decides
 * whether to show itself, and stores the scale that its later drags divide by. Its handle reaches
 * back to it through the parent pointer to resize it. Pointer movement and drawing share a hover
 * flag that is set by a move and used up by the next drawing. The status bar, button and line
 * viewer keep their own text or points and paint them on each drawing.
 */
#include "editor/EditorShellElements.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "editor/KM_MainUiContainer.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

constexpr GR_RGBA kPanelFill{0.1f, 0.1f, 0.1f, 1.0f};
constexpr GR_RGBA kPanelFrame{0.2f, 0.2f, 0.2f, 1.0f};
// Partly transparent because it is painted after the node images, which have to stay visible
// beneath it.
constexpr GR_RGBA kViewportFill{0.4f, 0.4f, 0.4f, 0.3f};
constexpr GR_RGBA kViewportFrame{0.9f, 0.9f, 0.9f, 0.9f};
constexpr GR_RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GR_RGBA kDebugFill{0.2f, 0.2f, 0.2f, 1.0f};
// The blue component above 1 is passed as it is; the drawing layer clamps it.
constexpr GR_RGBA kDebugLine{0.2f, 0.2f, 5.0f, 1.0f};

constexpr int kImageDot = 3;
constexpr int kImageButtonBase = 11;
constexpr int kImageNodeBackground = 10;
constexpr const char* kButtonFont = "LucidaGrande";

// Gives null when the object is not a KM_GlobalData.
KM_GlobalData* KMData(GR_UIGlobalData* globalData) {
    return dynamic_cast<KM_GlobalData*>(globalData);
}

// Each half goes through an unsigned 16-bit type first, so a negative low half cannot spread its
// sign bits into the high one: Pack(-5, 2) gives 0x0002FFFB.
std::int32_t Pack(std::int16_t low, std::int16_t high) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}

// The result is cut to size - 1 characters and terminated. Passing the text as an argument to "%s"
// keeps percent signs in it literal. The text must not overlap the destination, which snprintf
// does not allow.
void CopyText(char* to, std::size_t size, const char* text) {
    std::snprintf(to, size, "%s", text != nullptr ? text : "");
}

} // namespace

// ---- OverView ----

OverView::OverView(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kSize, kSize};
    // Neither hit nor its handle until a drawing found a box near the area's edges.
    hit = false;
    childHit = false;
    handle = new OverViewControl(globalDataP);
    AddChild(handle);
    // Half of the handle's 10 pixels, so it sits centred on the overview's top-left corner, the
    // one that is dragged.
    handle->MoveTo(-5, -5);
}

KM_MainUiContainer* OverView::MainContainer() const {
    return dynamic_cast<KM_MainUiContainer*>(GetMainUiContainer(globalData));
}

OverView::Bounds OverView::SlackBounds() const {
    const GR_Rect area = drawContext != nullptr ? drawContext->currentBounds : GR_Rect{};
    // Edges are narrowed to 16 bits, so coordinates have to stay within -32768 to 32767.
    Bounds b{static_cast<std::int16_t>(area.top), static_cast<std::int16_t>(area.left),
             static_cast<std::int16_t>(area.bottom), static_cast<std::int16_t>(area.right)};
    KM_MainUiContainer* container = MainContainer();
    if (container == nullptr)
        return b;
    for (BasicNodeUI* box : container->NodeBoxes()) {
        if (!box->visible)
            continue;
        // The bound takes over the box's own edge, which may also lie slightly inside the area.
        // With a bottom of 600, a box ending at 700 gives 700, one ending at 585 gives 585, and
        // one ending at 570 leaves 600.
        if (b.bottom <= box->rect.bottom + kSlack)
            b.bottom = static_cast<std::int16_t>(box->rect.bottom);
        if (b.right <= box->rect.right + kSlack)
            b.right = static_cast<std::int16_t>(box->rect.right);
        if (b.top >= box->rect.top - kSlack)
            b.top = static_cast<std::int16_t>(box->rect.top);
        if (b.left >= box->rect.left - kSlack)
            b.left = static_cast<std::int16_t>(box->rect.left);
    }
    return b;
}

std::int32_t OverView::findBottomRight() {
    const Bounds b = SlackBounds();
    return Pack(b.bottom, b.right);
}

std::int32_t OverView::findTopLeft() {
    const Bounds b = SlackBounds();
    return Pack(b.top, b.left);
}

void OverView::Draw() {
    UIeventData* ctx = drawContext;
    if (ctx == nullptr)
        return;
    const GR_Rect area = ctx->currentBounds;
    Bounds b = SlackBounds();
    // Four unchanged edges mean that no box moved a bound, so the area already shows what the
    // minimap would. The area is narrowed the same way as the bounds to keep the comparison like
    // for like.
    if (b.bottom == static_cast<std::int16_t>(area.bottom) &&
        b.right == static_cast<std::int16_t>(area.right) && b.top == static_cast<std::int16_t>(area.top) &&
        b.left == static_cast<std::int16_t>(area.left)) {
        hit = false;
        childHit = false;
        hovered = 0;
        return;
    }
    hit = true;
    childHit = true;
    GR_FillRect(ctx, &rect, &kPanelFill);
    GR_FrameRect(ctx, &rect, 1, &kPanelFrame);
    // The handle appears only if a MouseMove came since the last drawing, because the flag is
    // cleared at the end of each one.
    if (hovered)
        ForEachChildElement([](GRBaseUIElement* e) {
            if (e->visible)
                e->Draw();
        });
    cachedWidth = static_cast<std::int16_t>(rect.right - rect.left);
    cachedHeight = static_cast<std::int16_t>(rect.bottom - rect.top);

    b = SlackBounds();
    const int spanX = b.right - b.left;
    const int spanY = b.bottom - b.top;
    // A collapsed span maps nothing (the boxes and the area would divide by zero).
    if (spanX != 0 && spanY != 0) {
        // Each axis has its own scale, so the bounds fill the whole overview. At 150 pixels for a
        // span of 1500, sx is 0.1 and a box 500 from the left bound lands 50 pixels in.
        const float sx = static_cast<float>(static_cast<double>(cachedWidth) / spanX);
        const float sy = static_cast<float>(static_cast<double>(cachedHeight) / spanY);
        KM_GlobalData* data = KMData(globalData);
        if (KM_MainUiContainer* container = MainContainer())
            for (BasicNodeUI* box : container->NodeBoxes()) {
                if (!box->visible)
                    continue;
                // The smaller scale sizes the images, and MouseDrag reads it afterwards. It is set
                // only when a visible box is drawn; otherwise the former value stays.
                scale = std::min(sx, sy);
                DrawImageFromArray(
                    kImageNodeBackground, static_cast<int>(rect.left + (box->rect.left - b.left) * sx),
                    static_cast<int>(rect.top + (box->rect.top - b.top) * sy), static_cast<int>(scale * 100),
                    static_cast<int>(scale * 27), ctx, data, false);
            }
        GR_Rect view;
        // A box just inside the area can pull a bound inward, which makes this offset negative;
        // the maximum keeps the frame's top and left within the overview.
        view.top = std::max(static_cast<int>(rect.top + (area.top - b.top) * sy), rect.top);
        view.left = std::max(static_cast<int>(rect.left + (area.left - b.left) * sx), rect.left);
        view.bottom = static_cast<int>(rect.top + (area.bottom - b.top) * sy);
        view.right = static_cast<int>(rect.left + (area.right - b.left) * sx);
        GR_FillRect(ctx, &view, &kViewportFill);
        GR_FrameRect(ctx, &view, 1, &kViewportFrame);
    }
    hovered = 0;
}

void OverView::MouseDrag() {
    UIeventData* ctx = drawContext;
    KM_MainUiContainer* container = MainContainer();
    // Without a drawing that set the scale there is nothing to scroll by.
    if (ctx != nullptr && container != nullptr && scale > 0) {
        // The nodes move, not the view, hence the minus sign: at a scale of 0.125, a pointer step
        // of 5 to the right shifts them 40 to the left.
        const double factor = -1.0 / scale;
        const int dx = static_cast<int>((ctx->currentPosition.x - ctx->previousPosition.x) * factor);
        const int dy = static_cast<int>((ctx->currentPosition.y - ctx->previousPosition.y) * factor);
        if (DataContainer* nodes = container->NodeContainer())
            nodes->MoveBy(dx, dy);
    }
    // Reached even when nothing was scrolled, so the drag is marked as handled either way.
    MarkHandled();
}

// ---- OverViewControl ----

OverViewControl::OverViewControl(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kSize, kSize};
}

void OverViewControl::Draw() {
    if (drawContext != nullptr)
        DrawImageFromArray(kImageDot, rect.left, rect.top, kSize, kSize, drawContext, KMData(globalData),
                           false);
}

// The pointer becomes the overview's new top-left corner while its far corner is pinned to the
// area's bottom right.
void OverViewControl::MouseDrag() {
    UIeventData* ctx = drawContext;
    auto* overview = dynamic_cast<OverView*>(parent);
    if (ctx != nullptr && overview != nullptr) {
        const GR_Rect& area = ctx->currentBounds;
        const int x = ctx->currentPosition.x;
        const int y = ctx->currentPosition.y;
        const int width = area.right - x;
        const int height = area.bottom - y;
        // A size out of range is ignored, not clamped. In an area ending at 1000 by 700, a pointer
        // at (850, 500) gives 150 by 200 and is accepted; at x = 650 the width would be 350, and
        // the overview keeps both its place and size.
        if (width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide) {
            overview->MoveTo(x, y);
            // Set after the move, so the far edges end on the area's corner whatever the move did
            // to them.
            overview->rect.right = area.right;
            overview->rect.bottom = area.bottom;
        }
    }
    MarkHandled();
}

// ---- StatusBar ----

StatusBar::StatusBar(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, 20, 800};
    SetText("This is a status bar");
}

void StatusBar::SetText(const char* newText) {
    CopyText(text, sizeof text, newText);
}

void StatusBar::Draw() {
    UIeventData* ctx = drawContext;
    if (ctx == nullptr)
        return;
    // Docked again on each drawing, so the bar follows its parent's size. The height is kept: 20
    // pixels above a parent bottom of 600 puts the top at 580.
    if (auto* p = dynamic_cast<GRBaseUIElement*>(parent)) {
        MoveTo(p->rect.left, p->rect.bottom - (rect.bottom - rect.top));
        rect.right = p->rect.right;
    }
    GR_FillRect(ctx, &rect, &kPanelFill);
    GR_FrameRect(ctx, &rect, 1, &kPanelFrame);
    // Centred in the bar's height, so the whole text shows.
    KM_DrawText(ctx, text, rect, kWhite, 12, 1, 3, 3, 0);
}

// ---- ButtonOnPanel ----

ButtonOnPanel::ButtonOnPanel(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, 24, 80};
    SetLabel("GO!");
}

void ButtonOnPanel::SetLabel(const char* text) {
    CopyText(label, sizeof label, text);
}

void ButtonOnPanel::Draw() {
    UIeventData* ctx = drawContext;
    if (ctx == nullptr)
        return;
    // The image size is fixed and matches the constructor's rect; changing the rect's size affects
    // only the space given to the label.
    DrawImageFromArray(kImageButtonBase, rect.left, rect.top, 80, 24, ctx, KMData(globalData), false);
    GR_DrawText(ctx, label, 0, rect, &kWhite, kButtonFont, 0, 3, 1, 0, -1);
}

// ---- SimulationDebugViewer ----

SimulationDebugViewer::SimulationDebugViewer(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, 225, 400};
}

// Points at the same index form one segment, so both lists must grow together. Segments accumulate
// until clearAllLines.
void SimulationDebugViewer::addLines(GR_PointFloat start, GR_PointFloat end) {
    starts.push_back(start);
    ends.push_back(end);
}

void SimulationDebugViewer::clearAllLines() {
    starts.clear();
    ends.clear();
}

void SimulationDebugViewer::Draw() {
    UIeventData* ctx = drawContext;
    if (ctx == nullptr)
        return;
    GR_FillRect(ctx, &rect, &kDebugFill);
    // Both lists are public and may differ in length; a point without a partner is not drawn.
    const std::size_t count = std::min(starts.size(), ends.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A start of (1.5, 2) lies 30 pixels right of and 40 below the viewer's corner, so the
        // initial 400 by 225 rect spans 20 by 11.25 units.
        GR_MoveTo(ctx, static_cast<int>(rect.left + starts[i].x * 20),
                  static_cast<int>(rect.top + starts[i].y * 20));
        GR_LineTo(ctx, static_cast<int>(rect.left + ends[i].x * 20),
                  static_cast<int>(rect.top + ends[i].y * 20), 1, &kDebugLine);
    }
}
