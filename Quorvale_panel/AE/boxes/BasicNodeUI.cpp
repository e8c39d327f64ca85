#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/serialize/IndexedPointer.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

constexpr GR_RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GR_RGBA kDragLine{0.0f, 0.47f, 0.6f, 1.0f};
// Collapsed groups nest; deeper chains of stand-in boxes than this are taken as a cycle.
constexpr int kMaxGroupChain = 64;

struct Registrar {
    Registrar() { RegisterGraphUIClasses(); }
} gRegistrar;

ConnectorUI* FriendConnector(const BasicDataFacilities* element, int position) {
    if (position >= element->FriendCount())
        return nullptr;
    return dynamic_cast<ConnectorUI*>(element->friends[static_cast<std::size_t>(position)]->target);
}

bool Complementary(std::int32_t a, std::int32_t b) {
    return (a == KM_ConnectorInput && b == KM_ConnectorOutput) ||
           (a == KM_ConnectorOutput && b == KM_ConnectorInput);
}

void CopyBoxFields(BasicNodeUI* to, const BasicNodeUI* from) {
    to->uiStateNumber = from->uiStateNumber;
    to->parentGroupUID = from->parentGroupUID;
    to->shy = from->shy;
    to->helpers = from->helpers;
    to->selected = from->selected;
}

void CopyConnectorUI(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    auto* to = dynamic_cast<ConnectorUI*>(object);
    auto* from = dynamic_cast<const ConnectorUI*>(other);
    if (to == nullptr || from == nullptr)
        return;
    GR_CopyUIElementFields(to, from);
    to->uiIndex = from->uiIndex;
    to->type = from->type;
    to->storedDataIndex = from->storedDataIndex;
}

void CopyLinkLine(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    auto* to = dynamic_cast<LinkLine*>(object);
    auto* from = dynamic_cast<const LinkLine*>(other);
    if (to != nullptr && from != nullptr)
        GR_CopyUIElementFields(to, from);
}

} // namespace

void CopyNodeUI(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    auto* to = dynamic_cast<BasicNodeUI*>(object);
    auto* from = dynamic_cast<const BasicNodeUI*>(other);
    if (to == nullptr || from == nullptr)
        return;
    GR_CopyUIElementFields(to, from);
    CopyBoxFields(to, from);
}

void RegisterGraphUIClasses() {
    GRFX_RegisterClass("BasicNodeUI", &GRFX_MakeClass<BasicNodeUI>, &CopyNodeUI);
    GRFX_RegisterClass("ConnectorUI", &GRFX_MakeClass<ConnectorUI>, &CopyConnectorUI);
    GRFX_RegisterClass("LinkLine", &GRFX_MakeClass<LinkLine>, &CopyLinkLine);
}

KM_GraphEditor* KM_GetGraphEditor(GR_UIGlobalData* globalData) {
    return dynamic_cast<KM_GraphEditor*>(GetMainUiContainer(globalData));
}

// ===================================================================================================
// BasicNodeUI

BasicNodeUI::BasicNodeUI(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    kindValue = kElementKind;
    writeChildren = readChildren = true;
    writeFriends = readFriends = false;
    rect = GR_Rect{0, 0, kHeight, kWidth};
    std::snprintf(title, sizeof title, "%s", "Yo mamma! i'm a fixed buffer!");
}

BasicNodeUI::~BasicNodeUI() {
    delete extraElement;
}

KM_GlobalData* BasicNodeUI::GetKMGlobalData() const {
    return dynamic_cast<KM_GlobalData*>(globalData);
}

std::size_t BasicNodeUI::SerializeGetSize() {
    return SimpleBox::SerializeGetSize() + kBoxTailSize;
}

char* BasicNodeUI::Serialize(char* out) {
    // The record carries the UID of the node it shows.
    if (node != nullptr)
        uid = node->uid;
    out = SimpleBox::Serialize(out);
    out = GRFX_WriteRecord(out, std::int32_t{1});
    out = GRFX_WriteRecord(out, std::int32_t{1});
    out = GRFX_WriteRecord(out, kRecordMarker);
    out = GRFX_WriteRecordZeros(out, 4);
    out = GRFX_WriteRecord(out, uiStateNumber);
    out = GRFX_WriteRecord(out, parentGroupUID);
    out = GRFX_WriteRecord(out, shy);
    out = GRFX_WriteRecord(out, helpers);
    out = GRFX_WriteRecord(out, selected);
    return GRFX_WriteRecordZeros(out, 5);
}

const char* BasicNodeUI::Deserialize(const char* in, const char* end) {
    in = SimpleBox::Deserialize(in, end);
    if (in == nullptr)
        return nullptr;
    std::int32_t first = 0, second = 0, marker = 0;
    const bool tagged = end - in >= 12 && GRFX_ReadRecord(in, end, first) != nullptr &&
                        GRFX_ReadRecord(in + 8, end, marker) != nullptr && first == 1 &&
                        marker == kRecordMarker;
    if (!tagged) {
        // The older tail: the UI state number alone.
        std::uint64_t state = 0;
        in = GRFX_ReadRecord(in, end, state);
        if (in == nullptr)
            return nullptr;
        uiStateNumber = state;
        return in;
    }
    std::uint64_t state = 0, group = 0;
    std::uint8_t storedShy = 0, storedHelpers = 0, storedSelected = 0;
    in = GRFX_ReadRecord(in, end, first);
    in = in != nullptr ? GRFX_ReadRecord(in, end, second) : nullptr;
    in = in != nullptr ? GRFX_SkipRecord(in, end, 8) : nullptr; // marker, reserved
    in = in != nullptr ? GRFX_ReadRecord(in, end, state) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, group) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, storedShy) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, storedHelpers) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, storedSelected) : nullptr;
    in = in != nullptr ? GRFX_SkipRecord(in, end, 5) : nullptr;
    if (in == nullptr)
        return nullptr;
    uiStateNumber = state;
    parentGroupUID = group;
    shy = storedShy;
    helpers = storedHelpers;
    selected = storedSelected;
    return in;
}

void BasicNodeUI::DeserializePostOps() {
    SimpleBox::DeserializePostOps();
    connectorCount = 0;
    for (BasicDataFacilities* c : children)
        if (dynamic_cast<ConnectorUI*>(c) != nullptr)
            ++connectorCount;
    if (extraElement != nullptr) {
        extraElement->DeserializePostOps();
        extraElement->ForwardLinkChild();
    }
}

void BasicNodeUI::MoveBy(int dx, int dy) {
    SimpleBox::MoveBy(dx, dy);
    if (!selected || CurrentElement() != this)
        return;
    KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
    if (editor == nullptr || editor->NodeContainer() == nullptr)
        return;
    for (BasicDataFacilities* c : editor->NodeContainer()->children) {
        auto* box = dynamic_cast<BasicNodeUI*>(c);
        if (box != nullptr && box != this && box->selected)
            box->MoveBy(dx, dy);
    }
}

bool BasicNodeUI::IsHot() const {
    const GRBaseUIElement* current = CurrentElement();
    if (current == nullptr)
        return false;
    if (current == this)
        return true;
    return std::find(children.begin(), children.end(), current) != children.end();
}

void BasicNodeUI::Draw() {
    if (!visible)
        return;
    // Drawn in place each time, so the cached picture has nothing to hold.
    redrawNeeded = 0;
    UIeventData* ctx = drawContext;
    KM_GlobalData* data = GetKMGlobalData();
    const bool hot = IsHot();

    std::vector<ConnectorUI*> connectors;
    for (BasicDataFacilities* c : children)
        if (auto* connector = dynamic_cast<ConnectorUI*>(c))
            connectors.push_back(connector);
    std::stable_sort(connectors.begin(), connectors.end(),
                     [](const ConnectorUI* a, const ConnectorUI* b) { return a->uiIndex < b->uiIndex; });

    // Linked inputs show under the box's top edge.
    if (!hot)
        for (ConnectorUI* c : connectors)
            if (c->type == KM_ConnectorInput && c->FriendCount() > 0)
                c->Draw();

    DrawImageFromArray(rect, backgroundImageIndex, ctx, data, true);
    DrawImageFromArray(iconImageIndex, rect.left, rect.top, 0, 0, ctx, data, true);
    const bool active = effectActive != 0 && (node == nullptr || node->GetActiveState());
    const GR_RGBA textColour{1.0f, 1.0f, 1.0f, active ? 1.0f : 0.3f};
    KM_DrawText(ctx, title, rect, textColour, 12, 1, 3, 37, -1);

    if (selected && ctx != nullptr)
        GR_FrameRect(ctx, &rect, 2, &kWhite);

    if (hot)
        for (ConnectorUI* c : connectors)
            c->Draw();
}

void BasicNodeUI::MouseDown() {
    KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
    DataContainer* boxes = editor != nullptr ? editor->NodeContainer() : nullptr;
    if (!selected) {
        if (boxes != nullptr)
            for (BasicDataFacilities* c : boxes->children)
                if (auto* box = dynamic_cast<BasicNodeUI*>(c))
                    box->selected = 0;
        selected = 1;
    }
    if (boxes != nullptr)
        boxes->ReorderChild(this, -1);
    MarkHandled();
}

const char* BasicNodeUI::myStatusMsg() {
    // Cut to the buffer when the two texts are long.
    const std::string text = std::string(kindLabel, strnlen(kindLabel, kTextSize)) + ": " +
                             std::string(title, strnlen(title, kTextSize));
    const std::size_t n = std::min(text.size(), sizeof statusText - 1);
    std::memcpy(statusText, text.data(), n);
    statusText[n] = 0;
    return statusText;
}

void BasicNodeUI::SetupByData() {
    if (node == nullptr)
        return;
    for (ConnectorData* data : node->connectors) {
        auto* connector = new ConnectorUI(globalData, data);
        connector->SetupByData();
        AddConnector(connector);
        if (connector->type == KM_ConnectorOutput)
            connector->MoveTo(rect.left + (rect.right - rect.left) / 2 - 5, rect.bottom - 5);
    }
}

void BasicNodeUI::RelinkData() {
    std::size_t i = 0;
    while (i < children.size()) {
        auto* connector = dynamic_cast<ConnectorUI*>(children[i]);
        if (connector == nullptr) {
            ++i;
            continue;
        }
        ConnectorData* data =
            node != nullptr ? node->FindConnectorByIndex(connector->storedDataIndex) : nullptr;
        if (data == nullptr) {
            DeleteChild(connector);
            --connectorCount;
            continue;
        }
        connector->connectorData = data;
        ++i;
    }
}

int BasicNodeUI::AddConnector(ConnectorUI* connector) {
    AddChild(connector);
    connector->uiIndex = connectorCount++;
    connector->MoveTo(rect.left + (rect.right - rect.left) / 2 - 6, rect.top - 6);
    return connector->uiIndex;
}

ConnectorUI* BasicNodeUI::FindConnectorByIndex(int index) {
    for (BasicDataFacilities* c : children)
        if (auto* connector = dynamic_cast<ConnectorUI*>(c);
            connector != nullptr && connector->uiIndex == index)
            return connector;
    return nullptr;
}

ConnectorUI* BasicNodeUI::FindConnectorByData(ConnectorData* data) {
    for (BasicDataFacilities* c : children)
        if (auto* connector = dynamic_cast<ConnectorUI*>(c);
            connector != nullptr && connector->connectorData == data)
            return connector;
    return nullptr;
}

bool BasicNodeUI::CanConnectToNode(BasicNodeUI* other) {
    if (node == nullptr || other == nullptr || other->node == nullptr)
        return false;
    return node->CanConnectToNode(other->node);
}

// ===================================================================================================
// ConnectorUI

ConnectorUI::ConnectorUI(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, kSize, kSize};
    childHit = true;
    writeFriends = false;
}

ConnectorUI::ConnectorUI(GR_UIGlobalData* globalDataP, ConnectorData* data) : ConnectorUI(globalDataP) {
    connectorData = data;
    if (data != nullptr)
        storedDataIndex = data->index;
}

BasicNodeUI* ConnectorUI::Box() const {
    return dynamic_cast<BasicNodeUI*>(parent);
}

std::size_t ConnectorUI::SerializeGetSize() {
    return SimpleBox::SerializeGetSize() + kConnectorTailSize;
}

char* ConnectorUI::Serialize(char* out) {
    out = SimpleBox::Serialize(out);
    out = GRFX_WriteRecord(out, uiIndex);
    out = GRFX_WriteRecord(out, type);
    return GRFX_WriteRecord(out, connectorData != nullptr ? connectorData->index : storedDataIndex);
}

const char* ConnectorUI::Deserialize(const char* in, const char* end) {
    in = SimpleBox::Deserialize(in, end);
    std::int32_t storedUI = 0, storedType = 0, storedData = 0;
    in = in != nullptr ? GRFX_ReadRecord(in, end, storedUI) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, storedType) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, storedData) : nullptr;
    if (in == nullptr)
        return nullptr;
    uiIndex = storedUI;
    type = storedType;
    storedDataIndex = storedData;
    return in;
}

// Unlike the base version, a connector is hit whether or not it is visible.
GRBaseUIElement* ConnectorUI::DetectHit(int x, int y) {
    return DetectHitRegardlessOfVisibility(x, y);
}

GR_PointShort ConnectorUI::GetCenterPoint() const {
    const ConnectorUI* connector = this;
    for (int depth = 0; depth < kMaxGroupChain; ++depth) {
        const BasicNodeUI* box = connector->Box();
        if (box == nullptr || box->visible || box->groupBox == nullptr)
            break;
        const ConnectorUI* standIn = box->groupBox->FindConnectorByIndex(connector->uiIndex);
        if (standIn == nullptr)
            break;
        connector = standIn;
    }
    const GR_Rect& r = connector->rect;
    return GR_PointShort{static_cast<std::int16_t>((r.left + r.right) / 2),
                         static_cast<std::int16_t>((r.top + r.bottom) / 2)};
}

void ConnectorUI::Draw() {
    if (!visible)
        return;
    BasicNodeUI* box = Box();
    DrawImageFromArray(rect, kEditorImageConnectorDot, drawContext,
                       box != nullptr ? box->GetKMGlobalData() : nullptr, true);
    GRBaseUIElement::Draw();
    if (dragging && drawContext != nullptr) {
        const GR_PointShort c = GetCenterPoint();
        GR_MoveTo(drawContext, c.x, c.y);
        GR_LineTo(drawContext, drawContext->currentPosition.x, drawContext->currentPosition.y, 1, &kDragLine);
    }
}

void ConnectorUI::MouseDown() {
    dragging = 1;
    MarkHandled();
}

// The connector stays where it is; the event is taken so that the drag goes on.
void ConnectorUI::MouseDrag() {
    MarkHandled();
}

void ConnectorUI::MouseUp() {
    dragging = 0;
    MarkHandled();
    auto* container = dynamic_cast<GRBaseUIElement*>(GetMainUiContainer(globalData));
    KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
    BasicNodeUI* own = Box();
    if (container == nullptr || editor == nullptr || own == nullptr || drawContext == nullptr)
        return;
    const GR_PointShort p = drawContext->currentPosition;
    GRBaseUIElement* under = container->DetectHit(p.x, p.y);
    if (under == nullptr)
        return;

    if (std::strcmp(under->GetClassName(), "ConnectorUI") == 0) {
        auto* other = static_cast<ConnectorUI*>(under);
        BasicNodeUI* otherBox = other->Box();
        if (otherBox != nullptr && otherBox != own && Complementary(type, other->type) &&
            own->CanConnectToNode(otherBox))
            editor->CreateLink(this, other, false);
        return;
    }
    if (under->kindValue == BasicNodeUI::kElementKind && under != own) {
        auto* otherBox = dynamic_cast<BasicNodeUI*>(under);
        if (otherBox == nullptr)
            return;
        for (int i = 0; i < otherBox->connectorCount; ++i) {
            ConnectorUI* other = otherBox->FindConnectorByIndex(i);
            if (other != nullptr && Complementary(type, other->type) && own->CanConnectToNode(otherBox)) {
                editor->CreateLink(this, other, false);
                return;
            }
        }
    }
}

void ConnectorUI::SetupByData() {
    if (connectorData != nullptr)
        type = connectorData->type;
}

// ===================================================================================================
// LinkLine

LinkLine::LinkLine(GR_UIGlobalData* globalDataP) : GRBaseUIElement(globalDataP) {
    kindValue = kElementKind;
    drawingPriority = -1;
}

LinkLine::LinkLine(GR_UIGlobalData* globalDataP, ConnectorUI* fromConnector, ConnectorUI* toConnector)
    : LinkLine(globalDataP) {
    rect = GR_Rect{0, 0, 1, 1};
    hit = true;
    from = fromConnector;
    to = toConnector;
    // Friends both ways: the line saves its ends, and an end that goes away removes the line.
    for (ConnectorUI* end : {fromConnector, toConnector}) {
        if (end == nullptr)
            continue;
        AddFriend(end);
        end->AddFriend(this);
    }
}

void LinkLine::DeserializePostOps() {
    GRBaseUIElement::DeserializePostOps();
    from = FriendConnector(this, 0);
    to = FriendConnector(this, 1);
    // The ends learn of the line too, so that either going away takes it along.
    for (ConnectorUI* end : {from, to}) {
        if (end == nullptr)
            continue;
        const bool known = std::any_of(end->friends.begin(), end->friends.end(),
                                       [this](const IndexedPointer* p) { return p->target == this; });
        if (!known)
            end->AddFriend(this);
    }
}

void LinkLine::RemoveFriendNotify(BasicDataFacilities* object) {
    GRBaseUIElement::RemoveFriendNotify(object);
    from = nullptr;
    to = nullptr;
    if (auto* holder = dynamic_cast<BasicDataFacilities*>(parent))
        holder->DeleteChild(this); // this line is gone from here on
}

void LinkLine::updateToAndFromPoints() {
    from = FriendConnector(this, 0);
    if (from != nullptr)
        fromPoint = from->GetCenterPoint();
    if (FriendCount() < 2) {
        to = nullptr;
        hidden = 0;
        return;
    }
    to = FriendConnector(this, 1);
    hidden = 0;
    if (to == nullptr)
        return;
    toPoint = to->GetCenterPoint();
    const BasicNodeUI* a = from != nullptr ? from->Box() : nullptr;
    const BasicNodeUI* b = to->Box();
    if (a != nullptr && b != nullptr && !a->visible && !b->visible && a->parentGroupUID == b->parentGroupUID)
        hidden = 1;
}

namespace {

// The pointer's hit on the segment A-B; fills the marker point and hover.
bool LineHit(LinkLine& line, int px, int py) {
    const int ax = line.fromPoint.x, ay = line.fromPoint.y;
    const int bx = line.toPoint.x, by = line.toPoint.y;
    // The spanned rectangle is widened by the hit distance, so that a horizontal or vertical line
    // (a rectangle of no height or width) is hit within the same distance as any other.
    const int tolerance = LinkLine::kHitDistance;
    if (px < std::min(ax, bx) - tolerance || px > std::max(ax, bx) + tolerance ||
        py < std::min(ay, by) - tolerance || py > std::max(ay, by) + tolerance)
        return false;
    const long long dx = static_cast<long long>(ax) - bx, dy = static_cast<long long>(ay) - by;
    const long long length = static_cast<long long>(std::trunc(std::sqrt(double(dx * dx + dy * dy))));
    if (length == 0)
        return false; // both ends at one point
    const long long cross =
        std::llabs((static_cast<long long>(px) - bx) * dy - (static_cast<long long>(py) - by) * dx);
    const long long d = cross / length;
    if (d < LinkLine::kMarkerDistance) {
        const double toA = std::sqrt(double(px - ax) * (px - ax) + double(py - ay) * (py - ay));
        const double t = toA / std::sqrt(double(dx * dx + dy * dy));
        line.markerPoint.x = static_cast<std::int16_t>(std::trunc(ax + (bx - ax) * t));
        line.markerPoint.y = static_cast<std::int16_t>(std::trunc(ay + (by - ay) * t));
    }
    line.hover = 0;
    const long long toA2 =
        (static_cast<long long>(px) - ax) * (px - ax) + (static_cast<long long>(py) - ay) * (py - ay);
    const long long toB2 =
        (static_cast<long long>(px) - bx) * (px - bx) + (static_cast<long long>(py) - by) * (py - by);
    if (toA2 > LinkLine::kEndZoneSquared && toB2 > LinkLine::kEndZoneSquared && d <= LinkLine::kHitDistance) {
        line.hover = 1;
        line.markerVisible = 1;
        return true;
    }
    return false;
}

} // namespace

bool LinkLine::checkLineHit() {
    if (drawContext == nullptr)
        return false;
    return LineHit(*this, drawContext->currentPosition.x, drawContext->currentPosition.y);
}

GRBaseUIElement* LinkLine::DetectHit(int x, int y) {
    updateToAndFromPoints();
    if (!hit || hidden || from == nullptr || to == nullptr)
        return nullptr;
    return LineHit(*this, x, y) ? this : nullptr;
}

void LinkLine::Draw() {
    updateToAndFromPoints();
    if (hidden || from == nullptr || drawContext == nullptr)
        return;
    GR_MoveTo(drawContext, fromPoint.x, fromPoint.y);
    if (to != nullptr)
        GR_LineTo(drawContext, toPoint.x, toPoint.y, 1, &kWhite);
    else
        GR_LineTo(drawContext, drawContext->currentPosition.x, drawContext->currentPosition.y, 1, &kWhite);
    if (markerVisible) {
        auto* data = dynamic_cast<KM_GlobalData*>(globalData);
        DrawImageFromArray(kEditorImageConnectorDot, markerPoint.x - 6, markerPoint.y - 6, 12, 12,
                           drawContext, data, true);
        markerVisible = 0;
    }
}

void LinkLine::MouseUp() {
    if (hidden)
        return;
    MarkHandled();
    if (KM_GraphEditor* editor = KM_GetGraphEditor(globalData))
        editor->RemoveLink(this); // this line is gone from here on
}
