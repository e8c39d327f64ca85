/*
 * Places the editor's bars and corner buttons, paints them over the node graph, and handles
 * scrolling, bundle paths and saved records for that graph. A draw runs from the base class's area
 * and graph through the bars to the corner buttons and ends with the band frame. Framing and
 * bundle paths both work on the boxes that NodeBoxes lists. Rectangles hold top, left, bottom,
 * right, while moves take x before y.
 */
#include "editor/MainUiContainer.h"

#include <algorithm>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/EditorShellElements.h"
#include "editor/MainUiRootElements.h"
#include "editor/MenuBar.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

// One list place picks the colour modulo 6 and the offset modulo 5. As 6 and 5 share no factor, a
// pairing returns only after 30 bundles.
constexpr GR_RGBA kBundleColours[6] = {{1.0f, 1.0f, 0.2f, 0.5f}, {1.0f, 0.2f, 1.0f, 0.5f},
                                       {0.2f, 1.0f, 1.0f, 0.5f}, {1.0f, 0.2f, 0.2f, 0.5f},
                                       {0.2f, 1.0f, 0.2f, 0.5f}, {0.2f, 0.2f, 1.0f, 0.5f}};
constexpr int kBundleOffsets[5][2] = {{0, 0}, {10, 10}, {-10, -10}, {-10, 10}, {10, -10}};
constexpr int kBundlePen = 3;
// Space between a framed graph and the bars around it.
constexpr int kFrameMargin = 12;

template <class Element> Element* AddPlaced(KM_MainUiContainer* root, Element* element, int x, int y) {
    root->AddChild(element);
    element->MoveTo(x, y);
    return element;
}

} // namespace

// The integer division runs before the cast, so left 3 and right 8 give 5.0, not 5.5.
GR_PointFloat RectCenter(const GR_Rect& rect) {
    return GR_PointFloat{static_cast<float>((rect.left + rect.right) / 2),
                         static_cast<float>((rect.top + rect.bottom) / 2)};
}

MainUiContainer::MainUiContainer(QuorvaleGlobalData* globalData) : KM_MainUiContainer(globalData) {
    menuBar = AddPlaced(this, new MenuBar(globalData), 0, 26);
    statusBar = AddPlaced(this, new StatusBar(globalData), 0, 400);
    topBar = AddPlaced(this, new TopUIBar(globalData), 20, 0);
    helpButton = AddPlaced(this, new HelpButton(globalData), 400, 0);
    lockButton = AddPlaced(this, new LockButton(globalData), 0, 0);
    rect = GR_Rect{0, 0, 1000, 1000};
}

void MainUiContainer::Draw() {
    const GR_Rect band = DrawAreaAndGraph();
    for (GRBaseUIElement* e :
         {static_cast<GRBaseUIElement*>(menuBar), overview, statusBar, static_cast<GRBaseUIElement*>(topBar)})
        if (e != nullptr && e->visible)
            e->Draw();
    // Painted after the top bar, whose fill runs to the editor's right edge and would cover this
    // button. With a right edge of 1000 and a width of 52, the button starts at 947 and ends one
    // pixel short of the edge.
    if (helpButton != nullptr) {
        helpButton->MoveTo(rect.right - 1 - (helpButton->rect.right - helpButton->rect.left), 0);
        if (helpButton->visible)
            helpButton->Draw();
    }
    if (lockButton != nullptr && lockButton->visible)
        lockButton->Draw();
    DrawBandFrame(band);
}

// With the area's corner at 0, 0 and the menu bar ending at 33, the free part starts at top 0 + 25
// + 12 = 37 and left 33 + 12 = 45. The menu bar counts by its right coordinate, not its width,
// hence the maximum with the area's left.
GR_Rect MainUiContainer::FreeGraphArea(const GR_Rect& area) const {
    const int status = statusBar != nullptr ? statusBar->rect.bottom - statusBar->rect.top : 0;
    const int bar = menuBar != nullptr ? menuBar->rect.right : area.left;
    // The overview shows once a box comes within its slack of an edge.
    return GR_Rect{area.top + TopUIBar::kHeight + kFrameMargin, std::max(area.left, bar) + kFrameMargin,
                   area.bottom - std::max(status, OverView::kSlack) - kFrameMargin,
                   area.right - OverView::kSlack - kFrameMargin};
}

bool MainUiContainer::FrameGraph(const GR_Rect& area) {
    DataContainer* nodes = NodeContainer();
    if (nodes == nullptr)
        return true;
    bool any = false;
    GR_Rect bounds{};
    // The first rectangle seeds the bounds; growing them from the zero rectangle would stretch
    // them to the origin.
    auto take = [&](const GR_Rect& r) {
        if (!any)
            bounds = r;
        bounds.top = std::min(bounds.top, r.top);
        bounds.left = std::min(bounds.left, r.left);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
        bounds.right = std::max(bounds.right, r.right);
        any = true;
    };
    for (BasicNodeUI* box : NodeBoxes()) {
        if (!box->visible)
            continue;
        take(box->rect);
        for (BasicDataFacilities* child : box->children)
            if (auto* element = dynamic_cast<GRBaseUIElement*>(child))
                take(element->rect);
    }
    if (!any)
        return true;
    const GR_Rect free = FreeGraphArea(area);
    // Negative spare means the graph is too large on that axis; clamping to 0 pins it to the left
    // or top edge, while the other axis can still be centred. With 900 free from 45 and a graph
    // 300 wide, x is 45 + 600 / 2 = 345; at 1200 wide, x stays 45.
    const int spareX = (free.right - free.left) - (bounds.right - bounds.left);
    const int spareY = (free.bottom - free.top) - (bounds.bottom - bounds.top);
    const int x = free.left + std::max(spareX, 0) / 2;
    const int y = free.top + std::max(spareY, 0) / 2;
    nodes->MoveBy(x - bounds.left, y - bounds.top);
    return spareX >= 0 && spareY >= 0;
}

void MainUiContainer::MouseRightClick() {
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    if (data != nullptr && data->host.pica_basicP != nullptr)
        AEGP_SuiteHandler suites(data->host.pica_basicP);
}

void MainUiContainer::DrawBundlePath(const NodeBundle* bundle) {
    UIeventData* ctx = drawContext;
    if (bundle == nullptr || ctx == nullptr)
        return;
    // A bundle that is not in the list is drawn with place 0. Place 7 gives colour 1 and offset 2,
    // which is 10 pixels up and left.
    std::size_t place = 0;
    auto* data = dynamic_cast<QuorvaleGlobalData*>(globalData);
    if (data != nullptr && data->persist.generalBundleData != nullptr) {
        const auto& list = data->persist.generalBundleData->nodeBundles;
        const auto it = std::find(list.begin(), list.end(), bundle);
        if (it != list.end())
            place = static_cast<std::size_t>(it - list.begin());
    }
    const GR_RGBA& colour = kBundleColours[place % 6];
    const int* offset = kBundleOffsets[place % 5];
    bool started = false;
    // The first node with a box only sets the pen position, and later ones draw a line to their
    // centre. If just one box is found, no line appears.
    auto visit = [&](const BasicNodeData* node) {
        BasicNodeUI* box = FindNodeByNodeData(node);
        if (box == nullptr)
            return;
        const GR_PointFloat centre = RectCenter(box->rect);
        const int x = static_cast<int>(centre.x + offset[0]);
        const int y = static_cast<int>(centre.y + offset[1]);
        if (!started)
            GR_MoveTo(ctx, x, y);
        else
            GR_LineTo(ctx, x, y, kBundlePen, &colour);
        started = true;
    };
    visit(bundle->emitter);
    for (const QuorvaleBasicNode* node : bundle->downwardManipulators)
        visit(node);
    visit(bundle->particle);
    for (const QuorvaleBasicNode* node : bundle->upwardManipulators)
        visit(node);
}

BasicNodeUI* MainUiContainer::FindNodeByNodeData(const BasicNodeData* node) {
    if (node == nullptr)
        return nullptr;
    for (BasicNodeUI* box : NodeBoxes())
        if (box->node == node)
            return box;
    return nullptr;
}

std::size_t MainUiContainer::SerializeGetSize() {
    return nodeContainer->SerializeGetSize() + linkContainer->SerializeGetSize();
}

char* MainUiContainer::Serialize(char* out) {
    // Each call returns the position behind what it wrote. The node record must come first,
    // because Deserialize reads it from the start of the data.
    out = nodeContainer->Serialize(out);
    return linkContainer->Serialize(out);
}

std::size_t MainUiContainer::SerializeGetSizeDistributed() {
    return nodeContainer->SerializeGetSizeDistributed();
}

char* MainUiContainer::SerializeDistributed(char* out) {
    return nodeContainer->SerializeDistributed(out);
}

const char* MainUiContainer::Deserialize(const char* in, const char* end) {
    // The range is tested before the first byte is read, and a first byte of 0 is not consumed.
    if (in == nullptr || in >= end || *in == 0) {
        ReplaceContainers();
        ForwardLinkChild();
        return in;
    }
    // Read aside first, so that a damaged record costs nothing of what the editor shows.
    const char* next = nullptr;
    DataContainer* fresh = ReadNodeContainer(in, end, &next);
    if (fresh == nullptr)
        return nullptr;
    ReplaceContainers();
    TakeNodeContainer(fresh);
    ForwardLinkChild();
    return next;
}

void MainUiContainer::DeserializePostOps() {
    nodeContainer->DeserializePostOps();
}
