#pragma once

#include "framework/ui/GRFX_AE_HandleUIEvent.h"

class ExternalControlsParamHandler;

// The controls effect's custom-UI event handling. The Effect Controls window's parameter areas get
// their ports from the parameter handler of the node kind that the effect serves: made with all its
// ports at the first event that asks for a port once node data is stored, kept in the context's second
// storage slot (after the framework's port list), and destroyed with its ports when the context
// closes. Composition and layer windows get no port.
class QuorvaleControlsUIEventHandler : public GRFX_AE_HandleUIEvent {
public:
    GRFX_UIPort* CreateParamTitlePort(int32_t index) override;
    GRFX_UIPort* CreateParamControlPort(int32_t index) override;
    // The handler's pairs own the ports.
    bool ReleaseParamTitlePort(GRFX_UIPort*, int32_t) override { return true; }
    bool ReleaseParamControlPort(GRFX_UIPort*, int32_t) override { return true; }
    void CloseContextHook() override { EnsurePorts(); }
    void PreEventHook() override { PrepareCall(); }
    void PostEventHook() override { FinishCall(); }

    // The context's handler with every port made, or null (no node data, or the context closing, when
    // the handler and its ports go). A failure while the ports are made destroys what was made of
    // them and passes on; the slot stays empty.
    ExternalControlsParamHandler* EnsurePorts();
    // The port's record for the event: host access, the plug-in's key table, this effect, its layer
    // and composition, and the main effect's index on that layer.
    void PrepareCall();
    // Clears the event's effect from the port's record, then runs the pending element's NonEventCall
    // until none is pending.
    void FinishCall();

    // The handler kept in the context record, or null.
    ExternalControlsParamHandler* StoredHandler() const;
};

// PF_Cmd_EVENT of a controls effect: marks a new context in the instance's record and hands the event
// to QuorvaleControlsUIEventHandler.
PF_Err ControlsHandleEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                           PF_LayerDef* output, PF_EventExtra* extra);
