#pragma once

// The node kinds' boxes in the editor. Each kind's CreateNodeUI makes its box by class name and gives
// it the kind's images and texts; the boxes behave as their bases (Quorvale_panel/AE/boxes/BasicNodeUI.h,
// NodeWithExternalControlsUI.h) until the kinds' own box behaviour is added.

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"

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
QUORVALE_NODE_BOX(OverrideNodeUI, NodeWithExternalControlsUI)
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

// A UI group's box: icon 60, title "Group", status label "Group "; a new group starts collapsed.
class UIGroupNodeUI : public NodeWithExternalControlsUI {
public:
    static constexpr std::int32_t kIcon = 60;

    explicit UIGroupNodeUI(GR_UIGlobalData* globalDataP);
};

// Fills the class registry's rows of the kinds' boxes.
void RegisterNodeKindUIClasses();
