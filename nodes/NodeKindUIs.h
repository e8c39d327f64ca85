#pragma once

// The node kinds' boxes in the editor. Each kind's CreateNodeUI makes its box by class name and gives
// it the kind's images and texts; the boxes behave as their bases (Quorvale_panel/AE/boxes/BasicNodeUI.h,
// NodeWithExternalControlsUI.h) until the kinds' own box behaviour is added.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

struct OverrideDataValue;

// The common base of the eleven manipulator kinds' boxes.
class ManipulatorNode : public NodeWithExternalControlsUI {
public:
    explicit ManipulatorNode(GR_UIGlobalData* globalDataP) : NodeWithExternalControlsUI(globalDataP) {}
};

#define QUORVALE_NODE_BOX(Class, Base)                                                                       \
    class Class : public Base {                                                                              \
    public:                                                                                                  \
        explicit Class(GR_UIGlobalData* globalDataP) : Base(globalDataP) {}                                  \
    };

QUORVALE_NODE_BOX(ForcesNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(FieldsNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(ReplicatorEmitterNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(TransformNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(ForcesNodeTurbulenceUI, ManipulatorNode)
QUORVALE_NODE_BOX(LightsNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(MotionNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(ModelDeformNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(PhysicsForcesNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(PhysicsParamsNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(ReplicatorNodeUI, ManipulatorNode)
QUORVALE_NODE_BOX(LayerSetNodeUI, SelectionNodeUI)
QUORVALE_NODE_BOX(ShapeNodeUI, SelectionNodeUI)
QUORVALE_NODE_BOX(AuxilaryNodeUI, SelectionNodeUI)
QUORVALE_NODE_BOX(EmitterNodeUI, NodeWithExternalControlsUI)
QUORVALE_NODE_BOX(ParticleNodeUI, NodeWithExternalControlsUI)
QUORVALE_NODE_BOX(SplitterNodeUI, NodeWithExternalControlsUI)
QUORVALE_NODE_BOX(MaterialNodeUI, NodeWithExternalControlsUI)

#undef QUORVALE_NODE_BOX

// The model's box. Asked from outside the event flow (the model controls effect's button), it makes
// the model's control null: a 3D null layer "Model Control" beside the effect's layer, opacity 100,
// whose ID becomes parameter 40 (the model's motion parent) of the current effect.
class ModelNodeUI : public NodeWithExternalControlsUI {
public:
    static constexpr const char* kControlNullName = "Model Control";

    explicit ModelNodeUI(GR_UIGlobalData* globalDataP) : NodeWithExternalControlsUI(globalDataP) {}

    // `data` is the PF_InData of the controls effect's command. A failure leaves no null behind and
    // is reported on the standard error stream.
    void NonEventCall(void* data) override;

    // The whole operation: the null (Create3DNull), then its ID into parameter 40. Either completes or
    // removes the null it made; returns the first host error (0 when done) and the new layer's ID.
    static A_Err MakeControlNull(PF_InData* in_data, AEGP_LayerIDVal* layerID);
    // In the composition of the effect's layer: a null "Model Control" lasting the composition's
    // duration, opacity (layer stream 4) 100, the 3D flag (0x800) set. Stops at the first host error,
    // which it returns; `layer` holds the null once it is made, also when a later step failed.
    static A_Err Create3DNull(PF_InData* in_data, AEGP_LayerH* layer);
};

// The override ("Source") node's box. Asked from outside the event flow (the override controls
// effect's button, parameter 31) it runs the groups window: the current effect's value as JSON into the
// host script function that "GroupAssociationWindow.jsx" (resource folder) defines, and the edited
// answer back into parameter 8. The two layer-set requests are served at the next idle.
class OverrideNodeUI : public NodeWithExternalControlsUI {
public:
    static constexpr const char* kGroupsWindowScript = "GroupAssociationWindow.jsx";

    explicit OverrideNodeUI(GR_UIGlobalData* globalDataP) : NodeWithExternalControlsUI(globalDataP) {}

    // `data` is the PF_InData of the current effect's command.
    void NonEventCall(void* data) override;
    // Opens no menu.
    void MouseRightClick() override;
    // A grab request first (GrabLayerSelection), then a show request (ShowLayerSelection).
    void GeneralIdleOps() override;

    std::uint8_t grabSelectionRequested = 0;
    std::uint8_t showSelectionRequested = 0;
};

// The groups window on the override data of the current effect (parameter 8, brought up to the
// catalogue for the source type of parameter 7), editing one of its lists. The value goes to the
// window as the framework's JSON writer prints it, so no label ends the script literal. An accepted
// answer is stored under a fresh unique number, the effect is told to refresh which parameters it
// shows (message 15) and the main effect renders again. A cancelled window ("", "null") and an answer
// that is not a whole override value (reported) change nothing; so does a missing script file.
enum class OverrideGroupsList { targets, params };
enum class OverrideGroupsWindowResult { notRun, cancelled, refused, failed, stored };
// The script call: VantrelleLaunchGroupsWindow(null, <JSON>, "targets" | "params");
std::string OverrideGroupsWindowCall(const OverrideDataValue& value, OverrideGroupsList list);
// Throws the framework's exception when the companion suite is missing.
OverrideGroupsWindowResult RunOverrideGroupsWindow(PF_InData* in_data, OverrideGroupsList list);
// The override data of an effect's parameter 8 at time 0 into `value` (kept when it cannot be read);
// returns the source type of parameter 7 (0 when it cannot be read).
std::int32_t ReadOverrideEffectValue(const SPBasicSuite* basic, AEGP_EffectRefH effect,
                                     OverrideDataValue& value);

// Raise the two requests of an OverrideNodeUI (given as void*).
void OverrideNodCallFromContextMenuGrabLayerSelection(void* box);
void OverrideNodCallFromContextMenuShowLayerSelection(void* box);

class UIGroupNodeUI;

// The elements of an open UI group's frame: plain boxes that do not move when dragged.
class UIGroupElements : public SimpleBox {
public:
    explicit UIGroupElements(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) { draggable = false; }
};

// The title band of an open group's frame. A press selects the group's members (nested groups'
// members too); a drag then moves every selected box.
class UIGroupUncollapsedHeader : public UIGroupElements {
public:
    static constexpr int kHeight = 20;

    UIGroupUncollapsedHeader(GR_UIGlobalData* globalDataP, UIGroupNodeUI* groupUI);

    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    void MouseRightClick() override;
    void MouseDoubleClick() override;

    UIGroupNodeUI* group = nullptr; // not owned
};

// The frame of an open group: the members' rectangles (an open member group's frame in place of its
// box) widened by 7 at the left, right and bottom and by 27 at the top, with the header as its child.
// A press passes through the frame's body to what lies under it; the header still takes it.
class UIGroupUncollapsedUI : public UIGroupElements {
public:
    static constexpr int kMargin = 7;
    static constexpr int kHeaderRoom = 27;

    UIGroupUncollapsedUI(GR_UIGlobalData* globalDataP, UIGroupNodeUI* groupUI);

    GRBaseUIElement* DetectHit(int x, int y) override;
    void Draw() override;
    // Releases the pointer capture.
    void MouseDown() override;
    void MouseRightClick() override;
    void MouseDoubleClick() override;

    // Sets the frame's and the header's rectangles from the group's visible members and the
    // member-selected flag.
    void Layout();

    UIGroupNodeUI* group = nullptr;             // not owned
    UIGroupUncollapsedHeader* header = nullptr; // a child
    std::uint8_t memberSelected = 0;

private:
    friend class UIGroupNodeUI;
    void Layout(int depth);
    // The frame and the header draw and hit through the group box's event record.
    void TakeContext();
};

// A UI group's box: icon 60, title "Group", status label "Group "; a new group starts collapsed.
// Collapsed, or without members, it is an ordinary box; open with members it is shown as its frame,
// drawn under the boxes and never selected as a box. Its members are the boxes the editor lists in
// its drawing list (the editor's group visibility fills it).
//
// Record: the box record, then one byte, the collapsed flag.
class UIGroupNodeUI : public NodeWithExternalControlsUI {
public:
    static constexpr std::int32_t kIcon = 60;
    static constexpr int kOpenPriority = -2;

    explicit UIGroupNodeUI(GR_UIGlobalData* globalDataP);
    ~UIGroupNodeUI() override;

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;
    GRBaseUIElement* DetectHit(int x, int y) override;
    int GetDrawingPriority() override;
    void Draw() override;
    // Releases the pointer capture.
    void MouseRightClick() override;
    // Asks the companion to open or close the group (function 28: UID, collapsed flag), then
    // releases the pointer capture.
    void MouseDoubleClick() override;
    bool IsSelectable() override { return GetCollapseState(); }

    // True when collapsed or without members.
    bool GetCollapseState();
    // Asks the companion to open or close the group (function 28: UID, collapsed flag).
    void ChangeCollapseState();
    // Selects every member; a member group's members too, depth first, in member order.
    void SelectGroupMembers();
    // The member boxes that are still boxes of the editor, in member order.
    std::vector<BasicNodeUI*> Members() const;

    UIGroupUncollapsedUI* openFrame = nullptr; // owned (the box's extra element)

private:
    void SelectGroupMembers(int depth);
};

// Context-menu shaped actions on a group box (the argument is the UIGroupNodeUI): membership
// (companion function 27 with the group's UID) and open or close (function 28 with the UID and the
// collapsed flag).
void UIGroupNodeCallFromContextMenuAddRemove(void* groupUI);
void UIGroupNodeCallFromContextMenuOpenClose(void* groupUI);

// Fills the class registry's rows of the kinds' boxes.
void RegisterNodeKindUIClasses();
