#pragma once

// The node bases between the node record (BasicNodeData) and the node kinds:
//   QuorvaleBasicNode            NodeBundle.h: bundling slots and the bundle-association lists
//   DynamicsNode                 this file: simulation step hooks, ApplyManipulatorsToNode
//   NodeWithExternalControls     NodeWithExternalControls.h: the node's controls effect
//   SelectionNode, SelectionNodeLayer, ManipulatorNodeData, DataNode   QuorvaleNodeBranches.h
// The node kinds derive from these in nodes/NodeKinds.h.

#include "Quorvale_panel/AE/core/NodeBundle.h"

class DynamicsNode : public QuorvaleBasicNode {
public:
    explicit DynamicsNode(GR_UIGlobalData* globalData = nullptr) : QuorvaleBasicNode(globalData) {}
    ~DynamicsNode() override = default;

    // The first and then the last preparation step, at the same time.
    void SimulationAdvancePrep(float time) override {
        SimulationAdvancePrepFirst(time);
        SimulationAdvancePrepLast(time);
    }

    // Applies this node to another node at a time; the base does nothing.
    virtual void ApplyManipulatorsToNode(BasicNodeData* /*node*/, float /*time*/) {}
};
