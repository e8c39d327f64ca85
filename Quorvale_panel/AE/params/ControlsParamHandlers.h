#pragma once

#include <cstddef>
#include <span>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/params/ControlsPortTables.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

// The expression installed on it: its value changes whenever a video layer of the composition moves
// or changes its name, so the host renders the main effect again.
extern const char kQuorvaleLayerLinkExpression[];

// Installs the layer-watching expression on the effect's link-layers parameter and switches it on. Each step
// runs only when the one before succeeded; nothing is reported. Returns the host error that stopped
// it (0 when installed, or when no effect or suite was given).
A_Err EnableQuorvaleEffectExpression(PF_InData* in_data, const SPBasicSuite* basic, AEGP_EffectRefH effect);

// A node kind's parameter handler: what the controls effect asks when one of the node's parameters
// changes or the parameter UI is refreshed, which custom-UI ports the kind places on its build, and
// which controls build the kind needs. Made by the node's CreateParamHandler; the caller deletes it.
class ExternalControlsParamHandler : public GR_MemManagedClass {
public:
    static constexpr std::size_t kMatchNameSize = 100;
    static constexpr std::size_t kParamUIUpdateListSize = 100;

    ExternalControlsParamHandler() = default;
    // Destroys the ports still held by the pairs.
    virtual ~ExternalControlsParamHandler();
    ExternalControlsParamHandler(const ExternalControlsParamHandler&) = delete;
    ExternalControlsParamHandler& operator=(const ExternalControlsParamHandler&) = delete;

    // Creates (call 1) or destroys (call 2) the ports of one parameter index in `pair`; any other
    // call does nothing. The base serves the two areas every controls build has: the state line
    // (title area of 4) and the switches row (title area of 5). A kind's version runs the base, then
    // the rows of its port table (control areas). Ports are made by the registered port maker; without
    // one (the main effect) a create call makes nothing.
    virtual void ParamUIPorts(int index, int call, PortPointerPair* pair);

    // What makes the main effect on the calling effect's layer render again. The main-effect access
    // functions live in a layer above this one: the plug-in installs them before handlers run.
    using RenderAgainFunc = A_Err (*)(PF_InData* in_data, bool flag);
    static void SetRenderAgain(RenderAgainFunc func);
    // Makes the main effect render again through the installed function (nothing without one).
    static void RenderMainAgain(PF_InData* in_data);

    // A parameter of the node's controls effect changed (`params[index]` holds its new value). Every
    // handler first makes the main effect render again; the result is true when the change alters
    // which parameters the controls effect shows. The base answers false.
    virtual bool HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[], AEGP_EffectRefH mainEffect,
                                   AEGP_EffectRefH controlsEffect, const SPBasicSuite* basic,
                                   PF_InData* in_data);
    // Writes into the first entry of the caller's zero-filled list (room for kParamUIUpdateListSize)
    // the parameter whose change needs the parameter UI refreshed, and answers true. The base writes
    // nothing and answers false.
    virtual bool GetParamUIUpdate(A_long* list);
    // Work of the parameter-UI refresh inside the controls effect's undo group; the base does nothing.
    virtual void HandleUpdateParamUI(PF_InData* in_data, PF_ParamDef* params[]);
    // The match name of the controls build the kind uses (kMatchNameSize bytes at most).
    virtual void GetControlsMatchName(char* buffer);

    const SPBasicSuite* basic = nullptr;
    // The ports of the controls effect's custom-UI areas, by parameter index; all null when made.
    PortPointerPair uiPorts[kControlsPortIndexCount];

protected:
    // The base's areas, then the table's rows.
    void ServePortRows(std::span<const ControlsPortRow> rows, int index, int call, PortPointerPair* pair);

    // The popup value (1-based) held by params[index]; 0 without one.
    static A_long PopupValue(PF_ParamDef* params[], PF_ParamIndex index);
    static void CopyMatchName(char* buffer, const char* name);
};

// The kinds' handlers. Each makes the main effect render again on every change; the table of which
// parameter alters the visibility, and which values install the layer-watching expression on the
// main effect, is each class's own.
#define QUORVALE_PARAM_HANDLER(Name)                                                                         \
    class Name : public ExternalControlsParamHandler {                                                       \
    public:                                                                                                  \
        void ParamUIPorts(int index, int call, PortPointerPair* pair) override;                              \
        bool HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[], AEGP_EffectRefH mainEffect,       \
                               AEGP_EffectRefH controlsEffect, const SPBasicSuite* basic,                    \
                               PF_InData* in_data) override;                                                 \
        bool GetParamUIUpdate(A_long* list) override;                                                        \
        void GetControlsMatchName(char* buffer) override;                                                    \
    };

QUORVALE_PARAM_HANDLER(TransformNodeParamHandler)
QUORVALE_PARAM_HANDLER(ReplicatorEmitterNodeParamHandler)
QUORVALE_PARAM_HANDLER(MaterialNodeParamHandler)
QUORVALE_PARAM_HANDLER(ModelNodeParamHandler)
QUORVALE_PARAM_HANDLER(LightsNodeParamHandler)
QUORVALE_PARAM_HANDLER(AirNodeParamHandler)
QUORVALE_PARAM_HANDLER(SplitterNodeParamHandler)
QUORVALE_PARAM_HANDLER(EmitterNodeParamHandler)
QUORVALE_PARAM_HANDLER(ParticleNodeParamHandler)
QUORVALE_PARAM_HANDLER(FieldsNodeParamHandler)
QUORVALE_PARAM_HANDLER(MotionNodeParamHandler)
QUORVALE_PARAM_HANDLER(ModelDeformNodeParamHandler)
QUORVALE_PARAM_HANDLER(PhysicsForcesNodeParamHandler)
QUORVALE_PARAM_HANDLER(PhysicsParamsNodeParamHandler)
QUORVALE_PARAM_HANDLER(OverrideNodeParamHandler)

#undef QUORVALE_PARAM_HANDLER

// A UI group's controls: parameter 7 shows the collapsed state, parameter 8 asks for the membership
// of the selected nodes. Neither changes the render.
class UIGroupNodeParamHandler : public ExternalControlsParamHandler {
public:
    static constexpr PF_ParamIndex kCollapseParam = 7;
    static constexpr PF_ParamIndex kMembershipParam = 8;

    // 7: companion function 28 with the group's UID and 1 when the checkbox went off (open the
    // group), 0 when it went on; 8: function 27 with the UID. Answers false.
    bool HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[], AEGP_EffectRefH mainEffect,
                           AEGP_EffectRefH controlsEffect, const SPBasicSuite* basic,
                           PF_InData* in_data) override;
    // Writes the stored box's collapsed flag (1 collapsed, 0 open) into parameter 7.
    void HandleUpdateParamUI(PF_InData* in_data, PF_ParamDef* params[]) override;
    void GetControlsMatchName(char* buffer) override;
};
