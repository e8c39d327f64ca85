#pragma once

#include "framework/ui/GRFX_AE_HandleUIEvent.h"

// The main effect's custom-UI event handler, made on the stack for one event. It says which port
// serves which window and parameter area, prepares the port's instance record before the port sees
// the event, and afterwards runs the work that elements put off until the event is over.
//
// Ports: composition and layer windows Quorvale_EffectCompUIPort; parameter title rows 7
// (Quorvale_MasterSwitchesUIPort) and 5 (Quorvale_effectStateParamUIPort); parameter control areas
// 75 (Quorvale_effectPhysicsCachePathParamUIPort) and 6 (Quorvale_effectPresetsParamUIPort); no
// other area has one. No port outlives its context.
class QuorvaleEffectUIEventHandler : public GRFX_AE_HandleUIEvent {
public:
    static constexpr int32_t kPanelParam = 5;
    static constexpr int32_t kPresetsParam = 6;
    static constexpr int32_t kSwitchesParam = 7;
    static constexpr int32_t kCacheFolderParam = 75;

    GRFX_UIPort* CreateLayerWindowPort() override;
    GRFX_UIPort* CreateCompWindowPort() override;
    GRFX_UIPort* CreateParamTitlePort(int32_t index) override;
    GRFX_UIPort* CreateParamControlPort(int32_t index) override;
    void PreEventHook() override { PrepareCall(); }
    void PostEventHook() override { FinishCall(); }

    // The port's record for the event: host access, the plug-in's key table, the event's effect, the
    // effect's layer and composition, and the main effect's index on that layer (found or not).
    void PrepareCall();
    // Clears the event's effect from the port's record, then runs the pending element's NonEventCall
    // until none is pending (each call may register the next one).
    void FinishCall();
};
