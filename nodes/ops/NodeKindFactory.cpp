// The kinds' factory and description operations (declared with the kinds), answered from the kind
// tables by the node's class name.

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/ops/NodeKindOps.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "nodes/tables/ClassRows.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeKindTable.h"
#include "nodes/tables/NodeRecordBindings.h"

namespace {

// A null node gives a null class name, which the functions below hand straight on to the table
// lookups.
const char* ClassOf(const NodeWithExternalControls* node) {
    return node != nullptr ? node->GetClassName() : nullptr;
}

// Gives the construction of every handler class the same plain function signature, so that one
// table can hold them all.
template <class Handler> ExternalControlsParamHandler* MakeHandler() {
    return new Handler();
}

struct HandlerFactory {
    const char* className;
    ExternalControlsParamHandler* (*make)();
};

// The names are matched against a kind's paramHandlerClass, not against the node's own class name.
// A handler class left out of this table raises no error; its nodes just get the base handler.
const HandlerFactory kHandlers[] = {
    {"EmitterNodeParamHandler", &MakeHandler<EmitterNodeParamHandler>},
    {"ParticleNodeParamHandler", &MakeHandler<ParticleNodeParamHandler>},
    {"TransformNodeParamHandler", &MakeHandler<TransformNodeParamHandler>},
    {"ReplicatorEmitterNodeParamHandler", &MakeHandler<ReplicatorEmitterNodeParamHandler>},
    {"AirNodeParamHandler", &MakeHandler<AirNodeParamHandler>},
    {"LightsNodeParamHandler", &MakeHandler<LightsNodeParamHandler>},
    {"FieldsNodeParamHandler", &MakeHandler<FieldsNodeParamHandler>},
    {"MotionNodeParamHandler", &MakeHandler<MotionNodeParamHandler>},
    {"ModelDeformNodeParamHandler", &MakeHandler<ModelDeformNodeParamHandler>},
    {"SplitterNodeParamHandler", &MakeHandler<SplitterNodeParamHandler>},
    {"PhysicsForcesNodeParamHandler", &MakeHandler<PhysicsForcesNodeParamHandler>},
    {"PhysicsParamsNodeParamHandler", &MakeHandler<PhysicsParamsNodeParamHandler>},
    {"OverrideNodeParamHandler", &MakeHandler<OverrideNodeParamHandler>},
    {"MaterialNodeParamHandler", &MakeHandler<MaterialNodeParamHandler>},
    {"ModelNodeParamHandler", &MakeHandler<ModelNodeParamHandler>},
};

} // namespace

BasicDataFacilities* NodeKindCreateNodeUI(NodeWithExternalControls* node, GR_UIGlobalData* globalData) {
    const NodeKindEntry* kind = FindNodeKind(ClassOf(node));
    // The registry is asked before anything is created, so a box class that is not registered ends
    // here with null.
    if (kind == nullptr || !GRFX_IsClassRegistered(kind->boxClass))
        return nullptr;
    GRFX_SerializingClass* object = GRFX_CreateClass(globalData, kind->boxClass);
    auto* box = dynamic_cast<BasicNodeUI*>(object);
    // Creation by name gives only the general serializing type, so the cast checks that the object
    // really is a node box. One of another type is destroyed here, as the caller never sees it; a
    // null object takes the same path, and deleting null does nothing.
    if (box == nullptr) {
        delete object;
        return nullptr;
    }
    NodeKindSetupBox(*box, kind->className);
    return box;
}

QuorvaleNodePresetHadler* NodeKindCreatePresetHandler(NodeWithExternalControls* node, AEGP_EffectRefH effect,
                                                      const SPBasicSuite* basic) {
    return NodePresetHandlerFor(ClassOf(node), effect, basic);
}

ExternalControlsParamHandler* NodeKindCreateParamHandler(NodeWithExternalControls* node) {
    // Two lookups in a row: class name to kind, then the kind's handler class to its factory. If
    // either finds nothing, control falls through to the base handler, so callers get a new object
    // in every case.
    if (const NodeKindEntry* kind = FindNodeKind(ClassOf(node)))
        if (const HandlerFactory* f = FindClassRow(kHandlers, kind->paramHandlerClass))
            return f->make();
    return new ExternalControlsParamHandler();
}

void NodeKindAppearenceGroup(NodeWithExternalControls* node, A_long index, A_long value, A_long* show,
                             A_long* hide) {
    // The two lists arrive as bare pointers without a length, so the shared constant is passed as
    // their room.
    NodeKindAppearence(ClassOf(node), index, value, show, hide, kNodeAppearanceListRoom);
}

void NodeKindAddConnectors(NodeWithExternalControls* node) {
    // With a reference and a class name this picks the two-argument overload, so it is no
    // recursion.
    if (node != nullptr)
        NodeKindAddConnectors(*node, ClassOf(node));
}

void NodeKindRegisterParams(NodeWithExternalControls* node) {
    if (node == nullptr)
        return;
    NodeParamTargets targets;
    // The manipulator, physics, material and splitter kinds store their parameters in their records.
    if (NodeRecordHasBindings(node)) {
        // Both functions lead to the same record slot, so an entry of destination form and one of
        // plain form each end up in the record, the first through AddParam and the second by
        // assignment afterwards. The lambda holds the bare node pointer, which is enough because
        // `targets` lasts only for this call.
        targets.destination = [node](PF_ParamIndex index) { return NodeRecordSlot(node, index); };
        targets.member = targets.destination;
    }
    RegisterNodeParams(node->externalControls, ClassOf(node), targets);
}
