/*
 * Keeps the boxes and link lines of the node editor in step with the node graph in the global
 * data's tree. Boxes live in one child container and lines in another; where both are torn down,
 * the lines go first. Adding or removing a node or line sets structureChanged, and HandleCallEnd
 * then recomputes group visibility once. Groups and members are tied by UID alone, so a chain of
 * parents can end at an unknown UID or run in a loop, and the walks along it are bounded.
 * Deserialize brings back the boxes only; RelinkData then binds them to their nodes and rebuilds
 * the lines.
 */
#include "editor/KM_MainUiContainer.h"

#include <algorithm>

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/EditorShellElements.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

constexpr GR_RGBA kBackground{0.1f, 0.1f, 0.1f, 1.0f};
constexpr GR_RGBA kFrame{0.3f, 0.3f, 0.3f, 1.0f};
constexpr GR_RGBA kBandFill{0.3f, 0.3f, 0.3f, 0.5f};
constexpr GR_RGBA kBandFrame{1.0f, 1.0f, 1.0f, 1.0f};

// A later box whose edge comes within this many pixels of the running bound takes its place.
constexpr int kBottomRightSlack = 20;

} // namespace

bool KM_IsUIGroupBox(const BasicNodeUI* box) {
    return box != nullptr && IsUIGroupNode(box->node);
}

KM_MainUiContainer::KM_MainUiContainer(GR_UIGlobalData* globalDataP) : DataContainer(globalDataP) {
    hit = true;
    if (globalDataP != nullptr)
        globalDataP->mainUiContainer = this;
    linkContainer = new DataContainer(globalDataP);
    // The child position is kept so that ReplaceContainer can put a fresh container at the same
    // place even when the old one is no longer found among the children.
    linkContainerIndex = AddChild(linkContainer);
    nodeContainer = new DataContainer(globalDataP);
    nodeContainerIndex = AddChild(nodeContainer);
    auto* map = new OverView(globalDataP);
    AddChild(map);
    map->MoveTo(100, 100);
    overview = map;
    rect = GR_Rect{0, 0, 1000, 1000};
}

KM_MainUiContainer::~KM_MainUiContainer() {
    // The lines go first: each lets go of its two ends while the boxes still live.
    DeleteChild(linkContainer);
    linkContainer = nullptr;
    DeleteChild(nodeContainer);
    nodeContainer = nullptr;
    // The registration is cleared only while it still names this container; a container created
    // later for the same global data has overwritten it and must stay registered.
    if (globalData != nullptr && globalData->mainUiContainer == this)
        globalData->mainUiContainer = nullptr;
}

KM_GlobalData* KM_MainUiContainer::GetKMGlobalData() const {
    // Null when there is no global data or when it is of another type, so callers test the result
    // before they reach for the graph or the host.
    return dynamic_cast<KM_GlobalData*>(globalData);
}

std::vector<BasicNodeUI*> KM_MainUiContainer::NodeBoxes() const {
    // The result is a copy of the pointers in container order, so a caller may change the
    // container while looping over it. A box deleted meanwhile leaves a dangling pointer in the
    // copy. Children that are not node boxes are left out.
    std::vector<BasicNodeUI*> boxes;
    if (nodeContainer != nullptr)
        for (BasicDataFacilities* c : nodeContainer->children)
            if (auto* box = dynamic_cast<BasicNodeUI*>(c))
                boxes.push_back(box);
    return boxes;
}

std::int32_t KM_MainUiContainer::LinkCount() const {
    return linkContainer != nullptr ? linkContainer->ChildCount() : 0;
}

// ---- Nodes ----

BasicNodeUI* KM_MainUiContainer::CreateNewNode(BasicNodeData* node) {
    KM_GlobalData* data = GetKMGlobalData();
    if (node == nullptr || data == nullptr || data->graph.treeHouse == nullptr)
        return nullptr;
    // Set before the box is made, so group visibility is recomputed even for a node that ends up
    // without one.
    structureChanged = 1;
    node->SetGlobalDataPointer(data);
    // From here on the node belongs to the graph, also when null is returned below because it
    // makes no box. A null result therefore has two meanings, which CreateNewNodeOrPlainBox tells
    // apart by testing for the tree again.
    data->graph.treeHouse->AddNode(node);
    node->SetupNewNode();
    auto* box = dynamic_cast<BasicNodeUI*>(node->CreateNodeUI(globalData));
    if (box == nullptr)
        return nullptr;
    nodeContainer->AddChild(box);
    box->node = node;
    box->uid = node->uid;
    box->SetupByData();
    return box;
}

BasicNodeUI* KM_MainUiContainer::CreateNewNodeOrPlainBox(BasicNodeData* node) {
    BasicNodeUI* box = CreateNewNode(node);
    KM_GlobalData* data = GetKMGlobalData();
    // No graph: CreateNewNode left the node the caller's, and it gets no box either.
    if (box != nullptr || node == nullptr || !node->IsStoredExternally() || data == nullptr ||
        data->graph.treeHouse == nullptr)
        return box;
    // The node is already in the graph and set up by CreateNewNode, so only the box is missing; it
    // is bound by the same steps as there, with node and UID in place before SetupByData runs.
    box = dynamic_cast<SelectionNode*>(node) != nullptr ? new SelectionNodeUI(globalData)
                                                        : new NodeWithExternalControlsUI(globalData);
    nodeContainer->AddChild(box);
    box->node = node;
    box->uid = node->uid;
    box->SetupByData();
    return box;
}

ConnectorUI* FirstConnector(BasicNodeUI* box, std::int32_t type) {
    if (box == nullptr)
        return nullptr;
    for (BasicDataFacilities* child : box->children)
        if (auto* c = dynamic_cast<ConnectorUI*>(child))
            if (c->type == type)
                return c;
    return nullptr;
}

void KM_MainUiContainer::RemoveNode(BasicNodeUI* box) {
    if (box == nullptr)
        return;
    structureChanged = 1;
    // Read now, because the box that holds the pointer is gone by the time the node is taken out
    // of the graph.
    BasicNodeData* node = box->node;
    // The box first: its connectors take their lines along.
    nodeContainer->DeleteChild(box);
    KM_GlobalData* data = GetKMGlobalData();
    if (node != nullptr && data != nullptr && data->graph.treeHouse != nullptr)
        data->graph.treeHouse->RemoveNode(node);
}

int KM_MainUiContainer::DeselectAllNodes() {
    const std::vector<BasicNodeUI*> boxes = NodeBoxes();
    for (BasicNodeUI* box : boxes)
        box->selected = 0;
    return static_cast<int>(boxes.size());
}

BasicNodeUI* KM_MainUiContainer::FindNodeByIdentifier(std::uint64_t searched) {
    for (BasicNodeUI* box : NodeBoxes())
        if (box->uid == searched)
            return box;
    return nullptr;
}

ConnectorUI* KM_MainUiContainer::FindConnectorByData(ConnectorData* data) {
    for (BasicNodeUI* box : NodeBoxes())
        if (box->connectorCount > 0)
            if (ConnectorUI* connector = box->FindConnectorByData(data))
                return connector;
    return nullptr;
}

// ---- Links ----

int KM_MainUiContainer::CreateLink(ConnectorUI* from, ConnectorUI* to, bool loading) {
    if (from == nullptr || to == nullptr)
        return -1;
    // While loading, the connectors' data already holds the link and only the line is missing.
    // Both ends list each other, so RelinkData asks for a pair twice, once as A to B and once as B
    // to A; comparing both directions turns the second request into a no-op.
    if (loading) {
        for (BasicDataFacilities* c : linkContainer->children) {
            auto* line = dynamic_cast<LinkLine*>(c);
            if (line != nullptr &&
                ((line->from == from && line->to == to) || (line->from == to && line->to == from)))
                return LinkCount();
        }
    } else {
        if (from->connectorData == nullptr || to->connectorData == nullptr)
            return -1;
        // The link is entered at both ends, because RelinkData reads it from either side and
        // RemoveLink takes it out of both.
        from->connectorData->AddLink(to->connectorData);
        to->connectorData->AddLink(from->connectorData);
    }
    auto* line = new LinkLine(globalData, from, to);
    const int index = linkContainer->AddChild(line);
    structureChanged = 1;
    return index;
}

void KM_MainUiContainer::RemoveLink(LinkLine* line) {
    if (line == nullptr)
        return;
    line->updateToAndFromPoints();
    ConnectorData* a = line->from != nullptr ? line->from->connectorData : nullptr;
    ConnectorData* b = line->to != nullptr ? line->to->connectorData : nullptr;
    // The data is unlinked only when both ends are still known; otherwise just the line
    // disappears.
    if (a != nullptr && b != nullptr) {
        a->RemoveLink(b);
        b->RemoveLink(a);
    }
    linkContainer->DeleteChild(line);
    structureChanged = 1;
}

// ---- Containers ----

DataContainer* KM_MainUiContainer::ReplaceContainer(DataContainer* old, std::int32_t index) {
    auto* fresh = new DataContainer(globalData);
    fresh->parent = this;
    // The new container takes the old one's slot before the old one is deleted, so the child list
    // never holds a dead pointer. If the old one is not listed, the remembered index decides, and
    // an index out of range appends. The caller must store the returned pointer, since its own
    // member still names the deleted container.
    auto it = std::find(children.begin(), children.end(), old);
    if (it != children.end())
        *it = fresh;
    else if (index >= 0 && index < ChildCount())
        children.insert(children.begin() + index, fresh);
    else
        children.push_back(fresh);
    fresh->ForwardLinkChild();
    delete old;
    return fresh;
}

void KM_MainUiContainer::ReplaceContainers() {
    // The lines go first: each lets go of its two ends while the boxes still live.
    linkContainer = ReplaceContainer(linkContainer, linkContainerIndex);
    nodeContainer = ReplaceContainer(nodeContainer, nodeContainerIndex);
}

void KM_MainUiContainer::ClearNodes() {
    ReplaceContainers();
    structureChanged = 1;
}

void KM_MainUiContainer::RelinkData() {
    KM_GlobalData* data = GetKMGlobalData();
    TreeHouse* tree = data != nullptr ? data->graph.treeHouse.get() : nullptr;
    std::size_t i = 0;
    while (i < nodeContainer->children.size()) {
        auto* box = dynamic_cast<BasicNodeUI*>(nodeContainer->children[i]);
        if (box == nullptr) {
            ++i;
            continue;
        }
        // Boxes are matched to nodes by UID, the only tie that survives in the saved form. Without
        // a tree no node is found, and every box is deleted.
        BasicNodeData* node = tree != nullptr ? tree->FindNodeByUID(box->uid) : nullptr;
        if (node == nullptr) {
            // The index stays put after a deletion because the next child moves into the freed
            // slot. With A, B, C and no node for B, index 1 deletes B and then reads C at index 1.
            nodeContainer->DeleteChild(box);
            continue;
        }
        box->node = node;
        box->RelinkData();
        ++i;
    }
    // A second pass, because a link's target can sit on a box later in the list; all boxes must be
    // bound to their nodes before connectors can be looked up by their data.
    for (BasicNodeUI* box : NodeBoxes())
        for (int index = 0; index < box->connectorCount; ++index) {
            ConnectorUI* connector = box->FindConnectorByIndex(index);
            if (connector == nullptr || connector->connectorData == nullptr)
                continue;
            for (LinkData* link : connector->connectorData->links) {
                if (link == nullptr || link->target == nullptr)
                    continue;
                if (ConnectorUI* other = FindConnectorByData(link->target))
                    CreateLink(connector, other, true);
            }
        }
}

void KM_MainUiContainer::HandleCallEnd() {
    if (!structureChanged)
        return;
    // However many nodes and links changed during the call, the visibility is worked out once,
    // here.
    structureChanged = 0;
    CheckGroupsVisibility();
}

// ---- Groups ----

bool KM_MainUiContainer::CheckDeepGroupVisibility(std::uint64_t start, std::uint64_t group,
                                                  std::vector<GroupRecord>& groups, int depth) {
    // Climbs from a group through its parents and, on the way back, closes every group that lies
    // under a closed one. If A is open inside a collapsed B, the check of B returns false and A's
    // record is closed too, which hides A's members. A UID that matches no group counts as open.
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const GroupRecord& g) { return g.uid == group; });
    if (groups.empty() || it == groups.end())
        return true;
    if (!it->open)
        return false;
    const std::uint64_t parentGroup = it->box->parentGroupUID;
    if (parentGroup == 0)
        return true;
    // Back at the group where the check began, or round a loop that misses it: the loop is cut here.
    if (start == group || depth > static_cast<int>(groups.size())) {
        // This changes the box itself, not just the record, so the loop stays cut. With open
        // groups 5 in 7 and 7 in 5, the check of 5 climbs to 7 and back to 5, whose parent becomes
        // 0; 7 remains inside 5. A collapsed group on the loop ends the climb earlier and leaves
        // the loop uncut.
        it->box->parentGroupUID = 0;
        return true;
    }
    if (!CheckDeepGroupVisibility(start == 0 ? group : start, parentGroup, groups, depth + 1)) {
        it->open = false;
        return false;
    }
    return true;
}

void KM_MainUiContainer::CheckGroupsVisibility() {
    const std::vector<BasicNodeUI*> boxes = NodeBoxes();
    std::vector<GroupRecord> groups;
    for (BasicNodeUI* box : boxes) {
        if (!KM_IsUIGroupBox(box))
            continue;
        // Both values are rebuilt from nothing below; without the clearing a member would be
        // listed again at each recomputation, and a deleted box could remain in the list.
        box->drawingList.clear();
        box->nestingDepth = 0;
        groups.push_back(GroupRecord{box, box->node->uid, box->collapsed == 0});
    }
    // This must finish before the boxes are looked at, since a record's open flag starts as the
    // group's own collapsed state and only afterwards takes its ancestors into account.
    for (std::size_t g = 0; g < groups.size(); ++g)
        CheckDeepGroupVisibility(0, groups[g].uid, groups, 0);

    for (BasicNodeUI* box : boxes) {
        box->groupBox = nullptr;
        box->visible = true;
        if (box->parentGroupUID == 0)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const GroupRecord& g) { return g.uid == box->parentGroupUID; });
        // A parent UID that names no existing group leaves the box visible and without a group
        // box; the UID itself is kept.
        if (it == groups.end())
            continue;
        box->visible = it->open;
        box->groupBox = it->box;
        it->box->drawingList.push_back(box);
    }

    for (GroupRecord& g : groups) {
        // Counts the enclosing groups: 0 for a group at the top level, 1 for a group directly
        // inside another.
        int depth = 0;
        // A chain longer than the group count runs in a loop; it stops there.
        for (BasicNodeUI* b = g.box->groupBox; b != nullptr && depth <= static_cast<int>(groups.size());
             b = b->groupBox)
            ++depth;
        g.box->nestingDepth = depth;
        g.box->drawingSubPriority = depth;
    }
}

void KM_MainUiContainer::HandleWideChange() {
    CheckGroupsVisibility();
    KM_GlobalData* data = GetKMGlobalData();
    if (data != nullptr && data->graph.treeHouse != nullptr)
        data->graph.treeHouse->CheckNodesActiveState();
    for (BasicNodeUI* box : NodeBoxes())
        box->redrawNeeded = 1;
}

// ---- Drawing ----

void KM_MainUiContainer::Draw() {
    const GR_Rect band = DrawAreaAndGraph();
    if (overview != nullptr && overview->visible)
        overview->Draw();
    if (statusBar != nullptr && statusBar->visible)
        statusBar->Draw();
    DrawBandFrame(band);
}

GR_Rect KM_MainUiContainer::DrawAreaAndGraph() {
    UIeventData* ctx = drawContext;
    if (ctx != nullptr) {
        const GR_Rect& bounds = ctx->currentBounds;
        // Empty or inverted bounds are ignored, and the editor keeps its last rectangle.
        if (bounds.right > bounds.left && bounds.bottom > bounds.top)
            rect = bounds;
    }
    // The overview's bottom-right corner goes to the right edge, 20 pixels above the bottom. In a
    // 1000 by 1000 area starting at 0, an overview 200 wide and 150 high moves to 800, 830.
    if (overview != nullptr)
        overview->MoveTo(rect.right - (overview->rect.right - overview->rect.left),
                         rect.bottom - 20 - (overview->rect.bottom - overview->rect.top));
    const GR_Rect band = BandRect();
    if (ctx != nullptr) {
        GR_FillRect(ctx, &rect, &kBackground);
        GR_FrameRect(ctx, &rect, 1, &kFrame);
        if (bandActive)
            GR_FillRect(ctx, &band, &kBandFill);
    }
    DrawGraph();
    return band;
}

void KM_MainUiContainer::DrawBandFrame(const GR_Rect& band) {
    if (drawContext != nullptr && bandActive)
        GR_FrameRect(drawContext, &band, 2, &kBandFrame);
}

void KM_MainUiContainer::DrawGraph() {
    // Rebuilt for each draw and emptied again afterwards, so no pointer to a box or line deleted
    // between draws stays behind.
    drawingList.clear();
    std::vector<BasicDataFacilities*> elements;
    nodeContainer->ListChildren(elements);
    linkContainer->ListChildren(elements);
    AppendElements(elements, drawingList);
    SortDrawingOrder(drawingList);
    DrawList(drawingList);
    drawingList.clear();
}

GR_Rect KM_MainUiContainer::BandRect() const {
    // Without a draw context there is no pointer position, and the band shrinks to its starting
    // point.
    const GR_PointShort now = drawContext != nullptr ? drawContext->currentPosition : bandStart;
    // The order is top, left, bottom, right, hence y before x. A drag up and to the left, from x
    // 50, y 80 to x 20, y 30, gives top 80 and bottom 30, which is why MouseDrag orders the
    // rectangle before testing boxes against it.
    return GR_Rect{bandStart.y, bandStart.x, now.y, now.x};
}

// ---- Rubber band ----

void KM_MainUiContainer::MouseDown() {
    bandActive = 1;
    if (drawContext != nullptr)
        bandStart = drawContext->currentPosition;
    // A press on its own already drops the selection. If no box is caught before the release,
    // MouseUp finds nothing selected and leaves the host's selection alone.
    DeselectAllNodes();
    MarkHandled();
}

void KM_MainUiContainer::MouseDrag() {
    if (!bandActive)
        return;
    const GR_Rect band = returnGR_RectOrdered(BandRect());
    // The selection is worked out afresh at each drag step, so a box drops out again when the band
    // shrinks away from it. Boxes hidden in closed groups are not caught.
    DeselectAllNodes();
    for (BasicNodeUI* box : NodeBoxes())
        if (box->visible && isRectInRect(box->rect, band) && box->IsSelectable())
            box->selected = 1;
    MarkHandled();
}

void KM_MainUiContainer::ClearCompositionSelection() {
    KM_GlobalData* data = GetKMGlobalData();
    if (data == nullptr || data->host.pica_basicP == nullptr || data->host.layer == nullptr)
        return;
    // A failing host call ends the clearing; the boxes are selected all the same.
    try {
        AEGP_SuiteHandler suites(data->host.pica_basicP);
        AEGP_CompH comp = nullptr;
        // Any host error, like a missing composition, just leaves the host's selection as it is.
        if (suites.LayerSuite5()->AEGP_GetLayerParentComp(data->host.layer, &comp) != A_Err(0) ||
            comp == nullptr)
            return;
        AEGP_Collection2H collection = nullptr;
        if (suites.CollectionSuite2()->AEGP_NewCollection(0, &collection) != A_Err(0) ||
            collection == nullptr)
            return;
        // Once it is the selection, the collection is the host's.
        if (suites.CompSuite14()->AEGP_SetSelection(comp, collection) != A_Err(0))
            suites.CollectionSuite2()->AEGP_DisposeCollection(collection);
    } catch (...) {
    }
}

void KM_MainUiContainer::MouseUp() {
    if (bandActive) {
        const std::vector<BasicNodeUI*> boxes = NodeBoxes();
        // One selected box is enough to clear the host's selection, once and before the first
        // SetSelected, so that the clearing cannot undo what the boxes hand over.
        for (BasicNodeUI* box : boxes)
            if (box->selected) {
                ClearCompositionSelection();
                break;
            }
        for (BasicNodeUI* box : boxes)
            if (box->selected)
                box->SetSelected();
        MarkHandled();
    }
    bandActive = 0;
}

// ---- Groups and outside operations ----

void KM_MainUiContainer::MarkGraphChanged() {
    if (KM_GlobalData* data = GetKMGlobalData())
        data->editor.graphChanged = 1;
}

void KM_MainUiContainer::HandleGroupAssign(std::uint64_t groupUID) {
    const std::vector<BasicNodeUI*> boxes = NodeBoxes();
    std::vector<BasicNodeUI*> collected;
    bool someOutside = false;
    for (BasicNodeUI* box : boxes) {
        if (!box->selected || box->uid == groupUID)
            continue;
        collected.push_back(box);
        // A single selected box outside the group makes this an assignment for all of them. With A
        // in group 9 and B outside, the first call puts both into 9, and a second call with the
        // same selection takes both out.
        if (box->parentGroupUID != groupUID)
            someOutside = true;
    }
    if (someOutside) {
        for (BasicNodeUI* box : collected) {
            // A box met on the way up from the group is one of its ancestors: it stays where it is.
            bool ancestor = false;
            // Putting an ancestor into its own descendant would close a loop of parents. If group
            // 9 lies in group 4 and the box of 4 is selected, the walk goes from 9 to 4, meets the
            // box and leaves it where it is.
            BasicNodeUI* step = FindNodeByIdentifier(groupUID);
            // A loop of parent-group UIDs ends the walk once every box could have been passed.
            for (std::size_t n = 0; step != nullptr && n <= boxes.size(); ++n) {
                if (step == box) {
                    ancestor = true;
                    break;
                }
                if (step->parentGroupUID == 0)
                    break;
                step = FindNodeByIdentifier(step->parentGroupUID);
            }
            if (!ancestor)
                box->parentGroupUID = groupUID;
        }
        MarkGraphChanged();
    } else if (!collected.empty()) {
        // Boxes taken out go to the top level, not to the group that encloses this one.
        for (BasicNodeUI* box : collected)
            box->parentGroupUID = 0;
        MarkGraphChanged();
    }
    BasicNodeUI* group = FindNodeByIdentifier(groupUID);
    // A collapsed group hides its members, so boxes just put into it must not stay selected out of
    // sight.
    if (group != nullptr && group->collapsed)
        UnselectGroupNodes(groupUID);
}

void KM_MainUiContainer::UnselectGroupNodes(std::uint64_t groupUID) {
    const std::vector<BasicNodeUI*> boxes = NodeBoxes();
    // Groups already cleared are not entered again, so a loop of groups ends.
    std::vector<std::uint64_t> pending{groupUID};
    std::vector<std::uint64_t> done;
    while (!pending.empty()) {
        const std::uint64_t group = pending.back();
        pending.pop_back();
        if (std::find(done.begin(), done.end(), group) != done.end())
            continue;
        done.push_back(group);
        for (BasicNodeUI* box : boxes) {
            if (box->parentGroupUID != group)
                continue;
            // Only members are cleared; the starting group's own box keeps its flag unless it is
            // itself a member somewhere in the chain. If group 3 holds A and group 5, and 5 holds
            // B, then A and 5 are cleared first and B after them.
            box->selected = 0;
            if (KM_IsUIGroupBox(box))
                pending.push_back(box->uid);
        }
    }
}

void KM_MainUiContainer::HandleGroupCollapse(std::uint64_t groupUID, bool open) {
    BasicNodeUI* group = FindNodeByIdentifier(groupUID);
    if (group == nullptr)
        return;
    group->collapsed = open ? 0 : 1;
    if (open) {
        group->selected = 0;
        group->visible = false;
    } else {
        // The members are about to be hidden, and a selection nobody can see would still be acted
        // on by HandleGroupAssign.
        UnselectGroupNodes(groupUID);
    }
    MarkGraphChanged();
}

void KM_MainUiContainer::HandleExposeNode(std::uint64_t uid) {
    BasicNodeUI* box = FindNodeByIdentifier(uid);
    if (box == nullptr)
        return;
    const std::size_t count = nodeContainer->children.size();
    std::uint64_t group = box->parentGroupUID;
    // The walk starts at the enclosing group, so a group box that is itself exposed keeps its own
    // state. The bound on n ends it when the parents run in a loop.
    for (std::size_t n = 0; group != 0 && n <= count; ++n) {
        BasicNodeUI* groupBox = FindNodeByIdentifier(group);
        if (groupBox == nullptr)
            break;
        groupBox->collapsed = 0;
        group = groupBox->parentGroupUID;
    }
    CheckGroupsVisibility();
    // The distance between the two centres. With the editor from 0 to 1000 and a box from 100 to
    // 300, the centres are 500 and 200 and dx is 300. The whole node container moves by it, so the
    // boxes keep their layout.
    const int dx = (rect.left + (rect.right - rect.left) / 2) -
                   (box->rect.left + (box->rect.right - box->rect.left) / 2);
    const int dy =
        (rect.top + (rect.bottom - rect.top) / 2) - (box->rect.top + (box->rect.bottom - box->rect.top) / 2);
    nodeContainer->MoveBy(dx, dy);
    DeselectAllNodes();
    box->selected = 1;
    MarkGraphChanged();
}

void KM_MainUiContainer::NodePostClickIdleOp(std::uint64_t uid) {
    if (BasicNodeUI* box = FindNodeByIdentifier(uid))
        box->MouseUpIdlePostOp();
}

GR_PointFloat KM_MainUiContainer::findBottomRight() {
    int x = 0;
    int y = 0;
    for (BasicNodeUI* box : NodeBoxes()) {
        // The bound can shrink as well as grow, so the result depends on box order. Right edges
        // 500, 485, 470 give 470, since each is within 20 of the one before; 500 followed by 470
        // stays at 500. With no boxes the point is 0, 0.
        if (box->rect.right + kBottomRightSlack >= x)
            x = box->rect.right;
        if (box->rect.bottom + kBottomRightSlack >= y)
            y = box->rect.bottom;
    }
    return GR_PointFloat{static_cast<float>(x), static_cast<float>(y)};
}

// ---- Saved form ----

std::size_t KM_MainUiContainer::SerializeGetSize() {
    // Lines are not saved, because RelinkData can rebuild them from the links in the connectors'
    // data. Size and content both come from the node container and so cover the same record.
    return nodeContainer->SerializeGetSize();
}

char* KM_MainUiContainer::Serialize(char* out) {
    return nodeContainer->Serialize(out);
}

DataContainer* KM_MainUiContainer::ReadNodeContainer(const char* in, const char* end, const char** next) {
    auto* fresh = new DataContainer(globalData);
    fresh->parent = this;
    *next = fresh->Deserialize(in, end);
    // A null position marks a damaged record. The half-read container is destroyed here, and the
    // one in use has not been touched.
    if (*next == nullptr) {
        delete fresh;
        return nullptr;
    }
    return fresh;
}

void KM_MainUiContainer::TakeNodeContainer(DataContainer* fresh) {
    DataContainer* old = nodeContainer;
    auto it = std::find(children.begin(), children.end(), old);
    if (it != children.end())
        *it = fresh;
    else
        children.push_back(fresh);
    // The member and the child slot both name the new container before the old one is deleted, so
    // nothing reached through them during the deletion is already dead.
    nodeContainer = fresh;
    delete old;
}

const char* KM_MainUiContainer::Deserialize(const char* in, const char* end) {
    // An empty range is not an error: the position comes back unchanged and the present boxes
    // stay.
    if (in == nullptr || in >= end)
        return in;
    // Read aside first, so that a damaged record costs nothing of what the editor shows.
    const char* next = nullptr;
    DataContainer* fresh = ReadNodeContainer(in, end, &next);
    if (fresh == nullptr)
        return nullptr;
    TakeNodeContainer(fresh);
    // Run only after the new container has its place among the children, so that the linking takes
    // in the boxes just read.
    ForwardLinkChild();
    return next;
}

void KM_MainUiContainer::DeserializePostOps() {
    nodeContainer->DeserializePostOps();
    linkContainer->DeserializePostOps();
}
