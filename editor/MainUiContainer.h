#pragma once

#include "editor/KM_MainUiContainer.h"
#include "framework/matrix/GR_PointTemplate.h"
#include "host/include/Quorvale_Suite.h"

#include <string>

class BasicNodeData;
struct GR_AE_EffectIdentifier;
class GRFX_JsonItem;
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
    // Loading and saving of a general preset, started by the editor host. Loading opens the presets
    // browser on the presets root's general presets and applies the chosen document (replacing the
    // graph or beside it) in one undo group; a document that does not parse or check changes
    // nothing and is reported. Saving asks the save dialog for the path, tags and choices, writes
    // the document as path + ".jsx" and, with Collect Files, copies the files it uses into the
    // folder named like the path; a file that cannot be written is reported and nothing is copied.
    virtual void HandleGeneralPresets();
    virtual void HandleGeneralPresetsSave();
    // OBJ import into a model node: not part of this system; does nothing.
    void HandleImportObj(const char* path, const GR_AE_EffectIdentifier* effect, bool flag);
    // The main effect's render settings: {"params": [...]} when the save asked for them, else null.
    GRFX_JsonItem* PresetsCreateMaster() override;
    // Applies a "master" block's "params" to the main effect.
    void PresetsApplyMaster(const GRFX_JsonItem* master) override;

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
    // Scrolls the graph as dragging in the overview does (every node box moves; nothing is marked
    // changed) so that the visible boxes with their connectors lie in the part of the drawing area
    // that the menu bar, the top bar and the status bar leave free, far enough inside that the
    // overview stays hidden: centred there when they fit, from its top-left corner when they do
    // not. Returns true when they fit (and when there is no visible box).
    bool FrameGraph(const GR_Rect& area);
    // The part of the drawing area that FrameGraph places the graph in.
    GR_Rect FreeGraphArea(const GR_Rect& area) const;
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

    // ---- Saving a preset ----
    // Companion folder texts: the presets root, then the folder of the editor's resources.
    char presetsFolderBuffer[QRV_FOLDER_TEXT_SIZE] = {};
    // The save dialog's "Collect Files" and "Save Render Settings" choices and the chosen path
    // (without ".jsx").
    bool collectFiles = false;
    bool exportMaster = false;
    std::string savePath;
    // The frame a save renders (of this composition item, at its current time): rendering runs the
    // instance's own render, so the editor's host renders it once it has let go of the instance
    // (TakePendingPresetFrame, save_preset_image). Null when none waits.
    AEGP_ItemH pendingPresetFrame = nullptr;
    std::string pendingPresetFramePath;
    // The waiting frame request, which is cleared; false when none waits.
    bool TakePendingPresetFrame(AEGP_ItemH* item, std::string* path);

    MenuBar* menuBar = nullptr;       // a child
    TopUIBar* topBar = nullptr;       // a child
    HelpButton* helpButton = nullptr; // a child
    LockButton* lockButton = nullptr; // a child
};

// The centre of the rectangle, halves truncated towards zero.
GR_PointFloat RectCenter(const GR_Rect& rect);
