#pragma once

#include "editor/KM_MainUiContainer.h"
#include "framework/matrix/GR_PointTemplate.h"

class BasicNodeData;
class HelpButton;
class LockButton;
class MenuBar;
class NodeBundle;
class QuorvaleGlobalData;
class TopUIBar;

// The node editor's UI container of one effect instance, made with the instance's session data and
// destroyed with it. Its children, in order: the link container, the node container, the overview,
// the menu bar, the status bar, the top bar, the help button and the lock button.
//
// Record: the node container's record followed by the link container's record. The distributed
// record, which the graph store keeps as the main effect's UI data, is the node container's
// distributed record alone: boxes stored in their nodes' controls effects are left out.
class MainUiContainer : public KM_MainUiContainer {
public:
    explicit MainUiContainer(QuorvaleGlobalData* globalData);
    ~MainUiContainer() override = default;

    const char* GetClassName() const override { return "MainUiContainer"; }

    // The first box that shows the node, or null.
    BasicNodeUI* FindNodeByNodeData(const BasicNodeData* node);
    // Loading and saving of a general preset, started by the editor host. The presets window that
    // chooses the document is not part of the editor yet, so both leave the graph as it is.
    virtual void HandleGeneralPresets() {}
    virtual void HandleGeneralPresetsSave() {}

    // ---- Presets ----
    // The node of a preset type name ("Emitter", "Auxilary", "UIGroups" ...), or null.
    BasicNodeData* PresetsAllocateNewNode(const std::string& typeName) override;
    // The element's "nodeName", then a controls effect for the node with "general" and "params"
    // applied through the node's preset handler.
    void PresetsApplyNode(const GRFX_JsonItem* element, BasicNodeData* node, BasicNodeUI* box) override;
    // Builds the old-to-new table from the new-node records and runs every new node's and box's
    // post-ops.
    void PresetsApplyPostOps() override;
    // The node's object written by its preset handler (its resources on the copy list), or null for
    // a node without one.
    GRFX_JsonItem* PresetsCreateNodeData(BasicNodeData* node, BasicNodeUI* box) override;

    // Draws the bundle's path over the boxes: emitter, the manipulators below it, particle, the
    // manipulators above it, 3 pixels wide in the colour and offset of the bundle's place in the
    // instance's bundle list. Nodes without a box are skipped.
    void DrawBundlePath(const NodeBundle* bundle);

    // The drawing area's rectangle becomes the editor's; the overview goes to its bottom-right
    // corner, the help button to its top-right corner.
    void Draw() override;
    void MouseRightClick() override;
    const char* myStatusMsg() override { return "Ready"; }

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    std::size_t SerializeGetSizeDistributed() override;
    char* SerializeDistributed(char* out) override;
    // Empty data (or a first byte 0) leaves both containers empty; otherwise the node boxes are read
    // from the node container's record and a link record behind it is not read (links are drawn
    // anew by RelinkData). Returns the position behind the node record. A damaged record leaves the
    // editor as it was and returns null.
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;

    MenuBar* menuBar = nullptr;       // a child
    TopUIBar* topBar = nullptr;       // a child
    HelpButton* helpButton = nullptr; // a child
    LockButton* lockButton = nullptr; // a child
};

// The centre of the rectangle, halves truncated towards zero.
GR_PointFloat RectCenter(const GR_Rect& rect);
