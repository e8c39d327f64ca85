#pragma once

#include "framework/host_objects/GR_AE_HostObjects.h"
#include "host/include/AE_Effect.h"

class BasicNodeData;
class GRFX_SerializingClass;
class QuorvaleGlobalData;
class TreeHouse;

// The node record and node box record that one controls effect stores (its committed node data and
// UI data, read by message), re-created as objects. Made from in_data it binds a fresh global data to
// in_data and takes the calling effect. A record that is absent or cannot be read gives null; a node
// record that holds only its class name (a newly applied controls effect) gives an empty node of
// that kind.
//
// The node lives alone in a graph container of its own, without its partners: its links keep the
// identities they were stored with, are not resolved, and are written back unchanged.
class ControlsEffectNodeDataHandler {
public:
    explicit ControlsEffectNodeDataHandler(PF_InData* in_data);
    ~ControlsEffectNodeDataHandler();

    ControlsEffectNodeDataHandler(const ControlsEffectNodeDataHandler&) = delete;
    ControlsEffectNodeDataHandler& operator=(const ControlsEffectNodeDataHandler&) = delete;

    BasicNodeData* NodeData() const { return node_; }
    GRFX_SerializingClass* NodeUI() const { return nodeUI_; }
    GR_AE_EffectObj& Effect() { return effect_; }
    QuorvaleGlobalData* GlobalData() const { return globalData_; }

    // Write the node (its box) back into the effect as its committed record under a fresh state
    // number. False when there is nothing to write.
    bool SetNodeData();
    bool SetUIData();

private:
    QuorvaleGlobalData* globalData_ = nullptr;
    GR_AE_EffectObj effect_;
    TreeHouse* tree_ = nullptr; // owns the node
    BasicNodeData* node_ = nullptr;
    GRFX_SerializingClass* nodeUI_ = nullptr;
};
