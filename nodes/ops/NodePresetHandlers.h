// The node kinds' preset handlers: for a kind's controls effect, which parameter is written under
// which preset key and which data handler converts its value. Each class takes its section name and
// keys from its row of the key tables (nodes/tables/NodePresetTables.h) after the keys every controls
// effect has; the preset engine (PresetEffectHandler) drives them.
#pragma once

#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"
#include "nodes/data_handlers/PresetPeripherals.h"

class ModelNode;

class BasicNodeUI;

class QuorvaleNodePresetHadler : public PresetEffectHandler {
public:
    // Registers the six keys of every controls effect: 0 "default_layer_input", 2 "undo_data",
    // 3 "undo_ui", 4 "status_ui", 5 "presets_window", 6 "dummy_start". Index 1 (the UID) has none.
    QuorvaleNodePresetHadler(AEGP_EffectRefH effect, const SPBasicSuite* basic);

protected:
    // Adds the key table of the handler class (section name and entries).
    void AddKeyTable(const char* handlerClass);
};

// One class per kind; the constructor adds the class's key table.
#define QUORVALE_NODE_PRESET_HANDLER(Class, Base, Overrides)                                                 \
    class Class : public Base {                                                                              \
    public:                                                                                                  \
        Class(AEGP_EffectRefH effect, const SPBasicSuite* basic);                                            \
        Overrides                                                                                            \
    };
// The kinds that name an OBJ file collect it (and its sequence) after the node has been written.
#define QUORVALE_COLLECTS_RESOURCES void ListResourcesForCollection() override;
QUORVALE_NODE_PRESET_HANDLER(EmitterPresetHadler, QuorvaleNodePresetHadler, QUORVALE_COLLECTS_RESOURCES)
QUORVALE_NODE_PRESET_HANDLER(AuxilaryPresetHadler, EmitterPresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(ParticlePresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(TransforNodePresetHandler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(ForcesNodeTurbulencePresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(AirNodePresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(LightsNodePresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(ReplicatorEmitterNodePresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(ReplicatorNodePresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(MotionPresetHadler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(FieldsPresetHadler, QuorvaleNodePresetHadler, QUORVALE_COLLECTS_RESOURCES)
QUORVALE_NODE_PRESET_HANDLER(ModelDeformNodePresetHandler, QuorvaleNodePresetHadler, )
// The model's "general" member carries its UID conversion pairs ("uidConversion"); its node is set
// by ModelNode::CreatePresetHandler (none: no member).
QUORVALE_NODE_PRESET_HANDLER(ModelNodePresetHandler, QuorvaleNodePresetHadler,
                             QUORVALE_COLLECTS_RESOURCES GRFX_JsonItem* ProcessCreateDataGeneral() override;
                             void ProcessApplyGeneral(const GRFX_JsonItem* general) override;
                             ModelNode* modelNode = nullptr;)
QUORVALE_NODE_PRESET_HANDLER(MaterialNodePresetHandler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(OverrideNodePresetHandler, QuorvaleNodePresetHadler, QUORVALE_COLLECTS_RESOURCES)
QUORVALE_NODE_PRESET_HANDLER(PhysicsParamsNodePresetHandler, QuorvaleNodePresetHadler, )
QUORVALE_NODE_PRESET_HANDLER(PhysicsForcesNodePresetHandler, QuorvaleNodePresetHadler, )
#undef QUORVALE_COLLECTS_RESOURCES

// Plain handlers: only the keys every controls effect has; their kinds add the section name and
// their keys (NodePresetHandlerFor).
#define QUORVALE_PLAIN_NODE_PRESET_HANDLER(Class)                                                            \
    class Class : public QuorvaleNodePresetHadler {                                                          \
    public:                                                                                                  \
        using QuorvaleNodePresetHadler::AddKeyTable;                                                         \
        using QuorvaleNodePresetHadler::QuorvaleNodePresetHadler;                                            \
    };
QUORVALE_PLAIN_NODE_PRESET_HANDLER(SplitterNodePresetHandler)
QUORVALE_PLAIN_NODE_PRESET_HANDLER(LayerSetPresetHadler)
#undef QUORVALE_PLAIN_NODE_PRESET_HANDLER

// A UI group's preset carries its collapsed flag as "general" {"uiGroupCollapse": 0 or 1}. The flag is
// the group box's when the caller names it (groupUI), else the box record stored in the group's
// controls effect (a group without one counts as collapsed, as a new group is).
class UIGroupNodePresetHandler : public QuorvaleNodePresetHadler {
public:
    using QuorvaleNodePresetHadler::AddKeyTable;
    using QuorvaleNodePresetHadler::QuorvaleNodePresetHadler;

    // Sets the flag from a non-zero (1) or zero (0) number "uiGroupCollapse"; a missing object or
    // member, or a value that is no number, changes nothing.
    void ProcessApplyGeneral(const GRFX_JsonItem* general) override;
    GRFX_JsonItem* ProcessCreateDataGeneral() override;

    BasicNodeUI* groupUI = nullptr; // not owned
};
#undef QUORVALE_NODE_PRESET_HANDLER

// The preset handler of a node class for a controls effect (the caller owns it); null for a class
// that has none (the shape kind, the node bases).
QuorvaleNodePresetHadler* NodePresetHandlerFor(const char* className, AEGP_EffectRefH effect,
                                               const SPBasicSuite* basic);
