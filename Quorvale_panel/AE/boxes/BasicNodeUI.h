#pragma once

#include <cstdint>

#include "framework/ui/GRBaseUIElement.h"

class BasicNodeData;
class BasicNodeUI;
class ConnectorData;
class ConnectorUI;
class KM_GlobalData;
class LinkLine;

// What the node boxes, connectors and links need of the editor's main container, which lives in a
// layer above them: its list of node boxes, the making and removing of links and the wide refresh. The
// container is reached through the UI global data (GetMainUiContainer); it is never deleted through this
// type.
class KM_GraphEditor {
public:
    // The container whose children are the node boxes.
    virtual DataContainer* NodeContainer() = 0;
    // Links the two connectors' data both ways (unless loading) and adds a line between them.
    virtual int CreateLink(ConnectorUI* from, ConnectorUI* to, bool loading) = 0;
    // Unlinks both connectors' data and removes and frees the line.
    virtual void RemoveLink(LinkLine* line) = 0;
    // After a change that touches every node (solo): group visibility, the graph's active states, and
    // every box refreshed at its next draw.
    virtual void HandleWideChange() = 0;

protected:
    ~KM_GraphEditor() = default;
};

// The editor's main container of the global data, or null.
KM_GraphEditor* KM_GetGraphEditor(GR_UIGlobalData* globalData);

// A node's box in the editor: background, icon and title, with a connector element per connector of
// the node (inputs on the top edge, outputs on the bottom edge). The connector elements are its
// children and are saved with it.
//
// Record: the element record (children: the connectors), then a 40-byte tail {i32 1, i32 1,
// i32 31415926, 4 zero bytes, u64 UI state number, u64 parent group UID, u8 shy, u8 helpers,
// u8 selected, 5 zero bytes}. The older tail is the UI state number alone (8 bytes).
class BasicNodeUI : public SimpleBox {
public:
    static constexpr std::int32_t kElementKind = 2;
    static constexpr std::int32_t kRecordMarker = 31415926;
    static constexpr std::size_t kBoxTailSize = 40;
    static constexpr std::size_t kOlderBoxTailSize = 8;
    static constexpr std::size_t kTextSize = 256;
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 27;

    explicit BasicNodeUI(GR_UIGlobalData* globalDataP);
    ~BasicNodeUI() override;

    // ---- GRBaseUIElement ----
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    // Reads either tail; a damaged record changes no box field.
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;
    // Moves the box; while it is the selected current element, every other selected box follows.
    void MoveBy(int dx, int dy) override;
    void Draw() override;
    // Selects the box alone unless it was selected, and brings it to the top of the editor's boxes.
    void MouseDown() override;
    void MouseRightClick() override {}
    const char* myStatusMsg() override;

    // ---- Node box operations ----
    // Makes a connector element for each connector of the node.
    virtual void SetupByData();
    // Binds the connector elements to the node's connectors after a load; an element whose connector
    // is gone is deleted.
    virtual void RelinkData();
    // Adds the element as a child with the next UI index, centred on the top edge; returns its index.
    virtual int AddConnector(ConnectorUI* connector);
    virtual ConnectorUI* FindConnectorByIndex(int uiIndex);
    virtual ConnectorUI* FindConnectorByData(ConnectorData* data);
    virtual void MouseUpIdlePostOp() {}
    virtual void ReservedHook() {}
    virtual bool CanConnectToNode(BasicNodeUI* other);
    virtual void SetSelected() { selected = 1; }
    virtual bool IsSelectable() { return true; }
    virtual int ExternalIndex() { return 0; }
    virtual void PresetsApplyPostOps() {}
    virtual void GeneralIdleOps() {}

    // True when the box or one of its connectors is the UI global data's current element.
    bool IsHot() const;
    // The instance's global data, or null.
    KM_GlobalData* GetKMGlobalData() const;

    // ---- Fields ----
    BasicNodeData* node = nullptr; // not owned
    std::uint64_t uiStateNumber = 0;
    std::uint64_t parentGroupUID = 0;
    // The box that stands for this one while its group is collapsed; not owned.
    BasicNodeUI* groupBox = nullptr;
    std::int32_t connectorCount = 0;
    std::uint8_t selected = 0;
    std::int32_t iconImageIndex = 0;
    std::int32_t backgroundImageIndex = 10;
    char title[kTextSize] = {};
    char kindLabel[kTextSize] = {};
    char statusText[kTextSize] = {};
    std::uint8_t effectActive = 1;
    std::uint8_t redrawNeeded = 0;
    std::uint8_t shy = 0;
    std::uint8_t helpers = 1;
    // A UI group's collapsed flag and nesting depth (the editor sets the depth; its member list is
    // the element's drawing list).
    std::uint8_t collapsed = 0;
    std::int32_t nestingDepth = 0;
    // An element of the node kind, owned; not a child.
    GRBaseUIElement* extraElement = nullptr;
};

// A connector of a node box, bound to its ConnectorData. Dragging from it to a connector or box of
// another node links an input with an output.
//
// Record: the element record, then {i32 UI index, i32 type, i32 the connector's index in its node}.
class ConnectorUI : public SimpleBox {
public:
    static constexpr std::size_t kConnectorTailSize = 12;
    static constexpr int kSize = 12;

    explicit ConnectorUI(GR_UIGlobalData* globalDataP);
    ConnectorUI(GR_UIGlobalData* globalDataP, ConnectorData* data);

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;
    // Its rectangle, then its children; the visible flag is not tested.
    GRBaseUIElement* DetectHit(int x, int y) override;
    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    // Ends a drag: links to the connector or box under the pointer when they fit.
    void MouseUp() override;
    // Copies the type from the connector data.
    virtual void SetupByData();

    // Its centre, or that of the same connector of the box standing for its collapsed group.
    GR_PointShort GetCenterPoint() const;
    BasicNodeUI* Box() const;

    ConnectorData* connectorData = nullptr; // not owned
    std::int32_t storedDataIndex = 0;
    std::int32_t uiIndex = 0;
    std::int32_t type = 0;
    std::uint8_t dragging = 0;
};

// A link between two connector elements. Its ends are its two friends (the from end first), which is
// all its record holds beyond the element record. Drawn under the boxes; a click on it removes it.
class LinkLine : public GRBaseUIElement {
public:
    static constexpr std::int32_t kElementKind = 3;
    // Closer than this to either end the line is never hit (squared pixels).
    static constexpr int kEndZoneSquared = 144;
    static constexpr int kHitDistance = 4;
    static constexpr int kMarkerDistance = 6;

    explicit LinkLine(GR_UIGlobalData* globalDataP);
    LinkLine(GR_UIGlobalData* globalDataP, ConnectorUI* fromConnector, ConnectorUI* toConnector);

    void DeserializePostOps() override;
    // An end going away takes the line with it.
    void RemoveFriendNotify(BasicDataFacilities* object) override;
    GRBaseUIElement* DetectHit(int x, int y) override;
    void Draw() override;
    // Takes the press, so that the host sends the release that removes the line.
    void MouseDown() override { MarkHandled(); }
    void MouseUp() override;
    void MouseMove() override { markerVisible = 1; }

    // Hit test of the pointer against the segment; sets the marker point and hover.
    virtual bool checkLineHit();
    virtual void updateToAndFromPoints();

    ConnectorUI* from = nullptr; // not owned
    ConnectorUI* to = nullptr;   // not owned
    GR_PointShort fromPoint{};
    GR_PointShort toPoint{};
    GR_PointShort markerPoint{};
    std::int32_t hover = 0;
    std::uint8_t markerVisible = 0;
    std::uint8_t hidden = 0;
};

// Fills the class registry's rows of the node box, connector and link elements.
void RegisterGraphUIClasses();
// The class registry's copier for node boxes (any BasicNodeUI class): the element fields and the
// box state.
void CopyNodeUI(GRFX_SerializingClass* object, const GRFX_SerializingClass* other);
