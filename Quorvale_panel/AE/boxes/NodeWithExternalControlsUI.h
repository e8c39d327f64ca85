#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/ContextMenu.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class GR_AE_EffectObj;
class KM_GlobalData;
class QuorvaleGlobalData;

// The box of a node with simulation hooks. It adds the mapping of its parent-group UID after a
// preset was applied.
class DynamicsNodeUI : public BasicNodeUI {
public:
    explicit DynamicsNodeUI(GR_UIGlobalData* globalDataP) : BasicNodeUI(globalDataP) {}

    // After a preset was applied the parent group holds the preset's number for the group: it becomes
    // the unique number the preset's conversion table gives for it, then that number's new one from
    // the {old UID, new UID} list (the first pair whose old UID matches) when the group came with the
    // preset. A number the conversion table lacks names no group (0).
    void PresetsApplyPostOps() override;
};

// The box of a node that owns a controls effect (NodeWithExternalControls). It keeps the node and the
// effect in step inside the host: a click selects the effect and brings it into view in the Effect
// Controls panel, the shy switch hides it there, the effect's on/off state and its name show on the
// box, and the box's own record is stored in the controls effect (not in the main effect's record).
// The box finds its controls effect on the main effect's layer by the node's UID.
class NodeWithExternalControlsUI : public DynamicsNodeUI {
public:
    explicit NodeWithExternalControlsUI(GR_UIGlobalData* globalDataP) : DynamicsNodeUI(globalDataP) {}

    // ---- Saved object ----
    std::size_t SerializeGetSizeDistributed() override { return 0; }
    // Stores the box record in the controls effect (committed, under a fresh UI state number); the
    // shared record gets nothing.
    char* SerializeDistributed(char* out) override;
    bool IsStoredExternally() const override { return true; }

    // Draws the box under the controls effect's name: the box record holds no title, the project
    // keeps the name on the effect.
    void Draw() override;

    // ---- Events ----
    // Makes the node current, tells the companion (function 32), updates the shy visibility of every
    // box when the main effect's shy switch is on, and selects the controls effect alone in the host.
    void MouseUp() override;
    // Clears the current element and launches the box's menu.
    void MouseRightClick() override;
    // The "Switches" menu, without entries.
    std::unique_ptr<ContextMenu> BuildContextMenu() const;
    void MouseUpIdlePostOp() override { MarkOnECW(); }
    // Selects the box and adds its controls effect to the composition's selection.
    void SetSelected() override;

    // ---- Controls effect ----
    // The controls effect's name becomes the node's name and, when it differs, the box title.
    virtual void UpdateEffectName();
    // The effect's on/off flag becomes the box's effect-active byte.
    virtual void UpdateEffectActiveStatus();
    // Brings the controls effect into view in the Effect Controls panel: effect shown, its parameter 6
    // hidden and parameter 4 shown.
    virtual void MarkOnECW();
    // Hides the controls effect in the Effect Controls panel when the box is shy, unless the node is
    // the current one or the box is selected.
    virtual void UpdateEffectVisibleStatus();

    // The node's controls effect on the main effect's layer and its index there; false when none.
    bool FindControlsEffect(GR_AE_EffectObj& effect, AEGP_EffectIndex* index = nullptr) const;
    // The node's UID (the UID of its controls effect), 0 without node.
    std::uint64_t ControlsUID() const;
    QuorvaleGlobalData* GetQuorvaleGlobalData() const;
};

// The box of a selection node (layer set, shape): it takes layers from the host composition's
// selection. A layer belongs to at most one selection node.
class SelectionNodeUI : public NodeWithExternalControlsUI {
public:
    explicit SelectionNodeUI(GR_UIGlobalData* globalDataP) : NodeWithExternalControlsUI(globalDataP) {}

    void MouseRightClick() override {}

    // When the box is selected the node's layers are forgotten; then getLayerSelection.
    virtual void clearLayerSelection();
    // With no layers yet, takes the video, text and shape layers of the active composition's selection
    // (at most 100) and removes them from every other selection node.
    virtual void getLayerSelection();
    // Removes from this box's node every layer that the other node holds.
    virtual void updateOtherNodesLayerSelection(BasicNodeData* other);
    // Drops the entries marked -1 from the node's first `count` entries, keeping the order.
    virtual void removeEmptyLayerIDs();
};

// The three switch toggles of a clicked box: every selected box (or the clicked one alone when it is
// not selected) takes the opposite of the clicked box's old value. Solo lives in the node, shy and
// helpers in the box; solo also refreshes the editor's wide state.
void GeneralNodeCallFromContextMenuSolo(BasicNodeUI* clicked);
void GeneralNodeCallFromContextMenuShy(BasicNodeUI* clicked);
void GeneralNodeCallFromContextMenuHelpers(BasicNodeUI* clicked);
// The box's selected flag.
bool TellGroupOp(const BasicNodeUI* box);
// clearLayerSelection of the UI global data's current element when that element is a selection
// node's box; any other current element (or none) is left alone.
void ResetCurrentNodeSelection(KM_GlobalData* globalData);

// Fills the class registry's rows of the three box classes.
void RegisterExternalControlsUIClasses();
