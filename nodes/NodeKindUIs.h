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
QUORVALE_NODE_BOX(ModelNodeUI, NodeWithExternalControlsUI)

#undef QUORVALE_NODE_BOX

// A UI group's box: icon 60, title "Group", status label "Group "; a new group starts collapsed.
class UIGroupNodeUI : public NodeWithExternalControlsUI {
public:
    static constexpr std::int32_t kIcon = 60;

    explicit UIGroupNodeUI(GR_UIGlobalData* globalDataP);
};

// Fills the class registry's rows of the kinds' boxes.
void RegisterNodeKindUIClasses();
