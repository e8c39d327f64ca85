/*
 * Draws and steers the boxes of UI groups and registers the box classes of the node kinds. A
 * collapsed or empty group behaves as an ordinary box; otherwise it hands drawing and hit tests to
 * its frame, which computes its rectangle from the visible members and carries a header as its
 * child. The header selects the members and drags the selection. Frame and header work through the
 * group's event record, so it has to be taken over before they draw or test a hit. Opening,
 * closing and membership are only requested from the companion suite.
 */
#include "nodes/NodeKindUIs.h"

#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "nodes/ops/NodeKindOps.h"
#include "nodes/tables/NodeKindTable.h"

namespace {

constexpr GR_RGBA kFrameFill{0.15f, 0.15f, 0.15f, 0.8f};
constexpr GR_RGBA kFrameOutline{0.4f, 0.4f, 0.4f, 0.8f};
constexpr GR_RGBA kSelectedOutline{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GR_RGBA kHeaderFill{0.1f, 0.1f, 0.1f, 1.0f};
constexpr GR_RGBA kHeaderLine{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kHeaderText{1.0f, 1.0f, 1.0f, 0.8f};
constexpr int kHeaderIconWidth = 66;
constexpr int kHeaderIconHeight = 18;
// Group nesting is a tree (the editor cuts cycles); deeper walks than this are taken as a cycle.
constexpr int kMaxNesting = 64;

void ReleaseCapture(GR_UIGlobalData* globalData) {
    if (globalData != nullptr)
        globalData->currentElement = nullptr;
}

// Companion function 27 (membership) for the group.
void CallGroupMembership(UIGroupNodeUI* group) {
    // Without a group, its global data or the host's basic suite pointer there is nothing to build
    // the companion handler from, so the request is dropped silently.
    KM_GlobalData* data = group != nullptr ? group->GetKMGlobalData() : nullptr;
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    QuorvaleSuiteHandler companion(data->host.pica_basicP);
    companion->QRV_GroupMembership(group->ControlsUID());
}

// Companion function 28 (open or close) for the group with its collapsed flag.
void CallGroupOpen(UIGroupNodeUI* group) {
    KM_GlobalData* data = group != nullptr ? group->GetKMGlobalData() : nullptr;
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    QuorvaleSuiteHandler companion(data->host.pica_basicP);
    // The flag goes out as it stands now, reduced to 0 or 1: a collapsed group sends 1.
    companion->QRV_GroupOpen(group->ControlsUID(), group->collapsed != 0 ? 1 : 0);
}

// Grows the frame to the union of both rectangles. Top 10, left 10, bottom 30, right 50 widened by
// 5, 20, 25, 80 becomes 5, 10, 30, 80.
void Widen(GR_Rect& frame, const GR_Rect& r) {
    frame.top = std::min(frame.top, r.top);
    frame.left = std::min(frame.left, r.left);
    frame.bottom = std::max(frame.bottom, r.bottom);
    frame.right = std::max(frame.right, r.right);
}

// The box state goes first through CopyNodeUI, then the flag this class adds. openFrame is left
// alone because each group owns its frame, and that frame points back at its own group.
void CopyUIGroupNodeUI(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    CopyNodeUI(object, other);
    auto* to = dynamic_cast<UIGroupNodeUI*>(object);
    auto* from = dynamic_cast<const UIGroupNodeUI*>(other);
    if (to != nullptr && from != nullptr)
        to->collapsed = from->collapsed;
}

} // namespace

// ---- Header ----

UIGroupUncollapsedHeader::UIGroupUncollapsedHeader(GR_UIGlobalData* globalDataP, UIGroupNodeUI* groupUI)
    : UIGroupElements(globalDataP), group(groupUI) {}

void UIGroupUncollapsedHeader::Draw() {
    // Agrees with the band the frame's Layout sets, from top + 2 to top + 22; a new kHeight needs
    // a change there as well.
    rect.bottom = rect.top + kHeight;
    UIeventData* ctx = drawContext;
    if (ctx == nullptr || group == nullptr)
        return;
    GR_FillRect(ctx, &rect, &kHeaderFill);
    const GR_Rect line{rect.bottom, rect.left, rect.bottom, rect.right};
    GR_FillRect(ctx, &line, &kHeaderLine);
    DrawImageFromArray(UIGroupNodeUI::kIcon, rect.left, rect.top, kHeaderIconWidth, kHeaderIconHeight, ctx,
                       group->GetKMGlobalData(), true);
    KM_DrawText(ctx, group->title, rect, kHeaderText, 12, 1, 3, 25, -23);
}

void UIGroupUncollapsedHeader::MouseDown() {
    if (group != nullptr) {
        // The old selection is cleared first, so that the drag that may follow moves this group's
        // members and not boxes chosen earlier.
        if (KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
            editor != nullptr && editor->NodeContainer())
            for (BasicDataFacilities* c : editor->NodeContainer()->children)
                if (auto* box = dynamic_cast<BasicNodeUI*>(c))
                    box->selected = 0;
        group->SelectGroupMembers();
    }
    MarkHandled();
}

// Moves whatever is selected, relying on MouseDown to have selected the members. The step is the
// distance since the previous event: from x 100 to 107 gives dx 7. The frame needs no move of its
// own, since the next Layout derives it from the members.
void UIGroupUncollapsedHeader::MouseDrag() {
    KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
    if (drawContext != nullptr && editor != nullptr && editor->NodeContainer() != nullptr) {
        const int dx = drawContext->currentPosition.x - drawContext->previousPosition.x;
        const int dy = drawContext->currentPosition.y - drawContext->previousPosition.y;
        if (dx != 0 || dy != 0)
            for (BasicDataFacilities* c : editor->NodeContainer()->children)
                if (auto* box = dynamic_cast<BasicNodeUI*>(c); box != nullptr && box->selected)
                    box->MoveBy(dx, dy);
    }
    MarkHandled();
}

void UIGroupUncollapsedHeader::MouseRightClick() {
    if (group != nullptr)
        group->MouseRightClick();
}

void UIGroupUncollapsedHeader::MouseDoubleClick() {
    if (group != nullptr)
        group->MouseDoubleClick();
}

// ---- Frame ----

UIGroupUncollapsedUI::UIGroupUncollapsedUI(GR_UIGlobalData* globalDataP, UIGroupNodeUI* groupUI)
    : UIGroupElements(globalDataP), group(groupUI) {
    header = new UIGroupUncollapsedHeader(globalDataP, groupUI);
    // As a child the header is reached by the walk in Draw and by the base hit test.
    AddChild(header);
}

// Passes the group's current event record down to the frame and on to the header. Without a group
// the frame keeps the record it has and still shares it.
void UIGroupUncollapsedUI::TakeContext() {
    if (group != nullptr)
        drawContext = group->drawContext;
    if (header != nullptr)
        header->drawContext = drawContext;
}

void UIGroupUncollapsedUI::Layout() {
    Layout(0);
}

// Builds the frame from the visible members, laying out open inner groups on the way. The depth
// ends the recursion if groups contain each other; past the limit an inner group counts with its
// plain box.
void UIGroupUncollapsedUI::Layout(int depth) {
    memberSelected = 0;
    if (group == nullptr)
        return;
    bool any = false;
    // The group's own box is only the fallback when no member is visible. The first visible member
    // replaces it instead of widening it, so the box's position cannot stretch the frame.
    GR_Rect frame = group->rect;
    for (BasicNodeUI* member : group->Members()) {
        if (!member->visible)
            continue;
        // Only direct members count here; a selected box deeper down sets the flag of the inner
        // frame.
        if (member->selected)
            memberSelected = 1;
        GR_Rect r = member->rect;
        auto* inner = dynamic_cast<UIGroupNodeUI*>(member);
        if (inner != nullptr && IsUIGroupNode(inner->node) && !inner->GetCollapseState() &&
            inner->openFrame != nullptr && inner != group && depth < kMaxNesting) {
            // The inner frame's rectangle may be out of date until it is laid out, so this comes
            // before reading it.
            inner->openFrame->Layout(depth + 1);
            r = inner->openFrame->rect;
        }
        if (!any)
            frame = r;
        else
            Widen(frame, r);
        any = true;
    }
    // Members spanning left 100, top 200, right 300, bottom 250 give a frame of 93, 173, 307, 257.
    // The header then runs from top 175 to 195, which leaves 5 free above the topmost member.
    frame.left -= kMargin;
    frame.right += kMargin;
    frame.bottom += kMargin;
    frame.top -= kHeaderRoom;
    rect = frame;
    if (header != nullptr)
        header->rect = GR_Rect{frame.top + 2, frame.left + 2, frame.top + 22, frame.right - 2};
}

GRBaseUIElement* UIGroupUncollapsedUI::DetectHit(int x, int y) {
    TakeContext();
    // During a press only the header is a target: the body lets the press through.
    const bool press = drawContext != nullptr && drawContext->eventKind == kUIEvent_MouseDown;
    // The flag is changed for the one base call only and put back afterwards, so other events can
    // still land on the body.
    const bool wasHit = hit;
    if (press)
        hit = false;
    GRBaseUIElement* found = GRBaseUIElement::DetectHit(x, y);
    hit = wasHit;
    return found;
}

void UIGroupUncollapsedUI::Draw() {
    TakeContext();
    // Laying out on every draw lets the frame follow moved, hidden or removed members without
    // being told. It must precede the fill, which uses rect.
    Layout();
    UIeventData* ctx = drawContext;
    if (ctx == nullptr)
        return;
    GR_FillRect(ctx, &rect, &kFrameFill);
    GR_FrameRect(ctx, &rect, 1, &kFrameOutline);
    ForEachChildElement([](GRBaseUIElement* e) {
        if (e->visible)
            e->Draw();
    });
    // Drawn last because it covers the normal outline on the same rectangle.
    if (memberSelected)
        GR_FrameRect(ctx, &rect, 1, &kSelectedOutline);
}

// In contrast to the header, a press here selects nothing and is not marked as handled.
void UIGroupUncollapsedUI::MouseDown() {
    ReleaseCapture(globalData);
}

void UIGroupUncollapsedUI::MouseRightClick() {
    if (group != nullptr)
        group->MouseRightClick();
}

void UIGroupUncollapsedUI::MouseDoubleClick() {
    if (group != nullptr)
        group->MouseDoubleClick();
}

// ---- Group box ----

UIGroupNodeUI::UIGroupNodeUI(GR_UIGlobalData* globalDataP) : NodeWithExternalControlsUI(globalDataP) {
    iconImageIndex = kIcon;
    std::strcpy(title, "Group");
    std::strcpy(kindLabel, "Group ");
    collapsed = 1;
    openFrame = new UIGroupUncollapsedUI(globalDataP, this);
    // Both pointers name one frame: the base deletes it through extraElement, while the code here
    // uses openFrame. Replacing the frame means setting both.
    extraElement = openFrame;
}

UIGroupNodeUI::~UIGroupNodeUI() {
    // The base deletes the extra element.
    openFrame = nullptr;
}

std::size_t UIGroupNodeUI::SerializeGetSize() {
    // The extra byte is the collapsed flag that Serialize appends; size and writer have to change
    // together.
    return NodeWithExternalControlsUI::SerializeGetSize() + 1;
}

char* UIGroupNodeUI::Serialize(char* out) {
    out = NodeWithExternalControlsUI::Serialize(out);
    return GRFX_WriteRecord(out, collapsed);
}

// Reads in the order Serialize writes. Null from either read is passed on as failure; the base
// part may then already be filled in while collapsed keeps its old value.
const char* UIGroupNodeUI::Deserialize(const char* in, const char* end) {
    in = NodeWithExternalControlsUI::Deserialize(in, end);
    if (in == nullptr)
        return nullptr;
    std::uint8_t stored = 0;
    in = GRFX_ReadRecord(in, end, stored);
    if (in == nullptr)
        return nullptr;
    // Any nonzero byte counts as collapsed, so a stored 255 becomes 1.
    collapsed = stored != 0 ? 1 : 0;
    return in;
}

// Filters the drawing list on each call rather than keeping a list. Without an editor or its node
// container the check for removed boxes is skipped and the drawing list is taken as it is.
std::vector<BasicNodeUI*> UIGroupNodeUI::Members() const {
    std::vector<BasicNodeUI*> members;
    KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
    const DataContainer* boxes = editor != nullptr ? editor->NodeContainer() : nullptr;
    for (GRBaseUIElement* e : drawingList) {
        // A box removed since the editor listed the members is no member any more.
        if (boxes != nullptr && std::find(boxes->children.begin(), boxes->children.end(),
                                          static_cast<BasicDataFacilities*>(e)) == boxes->children.end())
            continue;
        // Leaving out the group itself keeps Layout and SelectGroupMembers from descending into
        // the same group again.
        if (auto* box = dynamic_cast<BasicNodeUI*>(e); box != nullptr && box != this)
            members.push_back(box);
    }
    return members;
}

// An open group without members has nothing to frame, so it acts as collapsed. The stored flag is
// untouched, and the frame appears as soon as a member is listed.
bool UIGroupNodeUI::GetCollapseState() {
    return collapsed != 0 || Members().empty();
}

int UIGroupNodeUI::GetDrawingPriority() {
    // Follows the effective state, so an open group that loses its last member returns to priority
    // 0.
    return GetCollapseState() ? 0 : kOpenPriority;
}

GRBaseUIElement* UIGroupNodeUI::DetectHit(int x, int y) {
    if (GetCollapseState() || openFrame == nullptr)
        return NodeWithExternalControlsUI::DetectHit(x, y);
    if (!visible)
        return nullptr;
    openFrame->TakeContext();
    // Members may have moved since the last draw, and the frame's DetectHit does not lay out by
    // itself; without this the point would be tested against an old rectangle.
    openFrame->Layout();
    return openFrame->DetectHit(x, y);
}

void UIGroupNodeUI::Draw() {
    if (GetCollapseState() || openFrame == nullptr) {
        NodeWithExternalControlsUI::Draw();
        return;
    }
    if (visible)
        openFrame->Draw();
}

void UIGroupNodeUI::MouseRightClick() {
    ReleaseCapture(globalData);
}

void UIGroupNodeUI::MouseDoubleClick() {
    // Only a request: collapsed is not changed here, so the box keeps its present look until the
    // flag is set from elsewhere.
    CallGroupOpen(this);
    ReleaseCapture(globalData);
}

void UIGroupNodeUI::ChangeCollapseState() {
    CallGroupOpen(this);
}

void UIGroupNodeUI::SelectGroupMembers() {
    SelectGroupMembers(0);
}

// Members of a collapsed inner group are selected too, so a drag carries them along with its box.
// In a cycle the calls run at depths 0 to 64 and then stop.
void UIGroupNodeUI::SelectGroupMembers(int depth) {
    for (BasicNodeUI* member : Members()) {
        member->selected = 1;
        auto* inner = dynamic_cast<UIGroupNodeUI*>(member);
        if (inner != nullptr && IsUIGroupNode(inner->node) && depth < kMaxNesting)
            inner->SelectGroupMembers(depth + 1);
    }
}

// The cast is unchecked, so the pointer must have been a UIGroupNodeUI* when it became void*; a
// pointer to a base could carry a different address. Null is accepted and does nothing.
void UIGroupNodeCallFromContextMenuAddRemove(void* groupUI) {
    CallGroupMembership(static_cast<UIGroupNodeUI*>(groupUI));
}

void UIGroupNodeCallFromContextMenuOpenClose(void* groupUI) {
    CallGroupOpen(static_cast<UIGroupNodeUI*>(groupUI));
}

namespace {

// A box the registry makes (a box read back from a record) gets its kind's images and texts at once:
// the record does not hold them.
template <class Box> GRFX_SerializingClass* MakeKindBox(GR_UIGlobalData* globalData) {
    // The box's class name is looked up among the boxClass entries and the first match supplies
    // the setup. A box with no matching row is returned as its constructor left it.
    auto* box = new Box(globalData);
    for (const NodeKindEntry& kind : kNodeKinds)
        if (std::strcmp(kind.boxClass, box->GetClassName()) == 0) {
            NodeKindSetupBox(*box, kind.className);
            break;
        }
    return box;
}

} // namespace

// Registration stores the functions only; the kind table is first read when a box is made, which
// matters because this runs during static initialization.
void RegisterNodeKindUIClasses() {
    GRFX_RegisterClass("ForcesNodeUI", &MakeKindBox<ForcesNodeUI>);
    GRFX_RegisterClass("FieldsNodeUI", &MakeKindBox<FieldsNodeUI>);
    GRFX_RegisterClass("ReplicatorEmitterNodeUI", &MakeKindBox<ReplicatorEmitterNodeUI>);
    GRFX_RegisterClass("TransformNodeUI", &MakeKindBox<TransformNodeUI>);
    GRFX_RegisterClass("ForcesNodeTurbulenceUI", &MakeKindBox<ForcesNodeTurbulenceUI>);
    GRFX_RegisterClass("LightsNodeUI", &MakeKindBox<LightsNodeUI>);
    GRFX_RegisterClass("MotionNodeUI", &MakeKindBox<MotionNodeUI>);
    GRFX_RegisterClass("ModelDeformNodeUI", &MakeKindBox<ModelDeformNodeUI>);
    GRFX_RegisterClass("PhysicsForcesNodeUI", &MakeKindBox<PhysicsForcesNodeUI>);
    GRFX_RegisterClass("PhysicsParamsNodeUI", &MakeKindBox<PhysicsParamsNodeUI>);
    GRFX_RegisterClass("ReplicatorNodeUI", &MakeKindBox<ReplicatorNodeUI>);
    GRFX_RegisterClass("LayerSetNodeUI", &MakeKindBox<LayerSetNodeUI>);
    GRFX_RegisterClass("ShapeNodeUI", &MakeKindBox<ShapeNodeUI>);
    GRFX_RegisterClass("AuxilaryNodeUI", &MakeKindBox<AuxilaryNodeUI>);
    GRFX_RegisterClass("EmitterNodeUI", &MakeKindBox<EmitterNodeUI>);
    GRFX_RegisterClass("ParticleNodeUI", &MakeKindBox<ParticleNodeUI>);
    GRFX_RegisterClass("SplitterNodeUI", &MakeKindBox<SplitterNodeUI>);
    GRFX_RegisterClass("OverrideNodeUI", &MakeKindBox<OverrideNodeUI>);
    GRFX_RegisterClass("MaterialNodeUI", &MakeKindBox<MaterialNodeUI>);
    GRFX_RegisterClass("ModelNodeUI", &MakeKindBox<ModelNodeUI>);
    // The group's constructor sets its own icon and texts, so the plain maker is enough, but it
    // needs its own copy function to carry the collapsed flag.
    GRFX_RegisterClass("UIGroupNodeUI", &GRFX_MakeClass<UIGroupNodeUI>, &CopyUIGroupNodeUI);
}
