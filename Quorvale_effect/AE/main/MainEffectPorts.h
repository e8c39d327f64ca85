#pragma once

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "framework/ui/GRFX_UIPort.h"
#include "host/include/AE_Effect.h"

class MainUiContainer;
class QuorvaleGlobalData;

// The main effect's custom-UI ports. Each owns an instance record (QuorvaleGlobalData) with the
// main effect's port extra record; the event handler prepares that record before every event the
// port receives. Ports that answer no event keep the base's PortEventReceiver.
class QuorvaleEffectUIPort : public GRFX_UIPort {
public:
    QuorvaleEffectUIPort();
    ~QuorvaleEffectUIPort() override = default;

    // Handles nothing; the event stays unanswered.
    int32_t PortEventReceiver() override { return 0; }

    QuorvaleGlobalData* GlobalData() const;
};

// The composition- and layer-window port. It keeps its own copy of the plug-in's editor image table
// and an editor container of its own. It answers every event itself (handled) without passing it to
// an element: it only forgets the element it held and closes an undo group left open.
class Quorvale_EffectCompUIPort : public QuorvaleEffectUIPort {
public:
    explicit Quorvale_EffectCompUIPort(PF_InData* in_data);
    ~Quorvale_EffectCompUIPort() override;

    int32_t PortEventReceiver() override;

    GRFX_ImageFile* images[kEditorImageCount] = {};
    MainUiContainer* container = nullptr; // owned
};

// Title row of "Switches:" (parameter 7): the row of master switches (MasterSwitches.h). The image
// table is the plug-in's own; companion function 9 is handed its slot. Throws the missing-suite
// exception when the companion cannot be had.
class Quorvale_MasterSwitchesUIPort : public QuorvaleEffectUIPort {
public:
    explicit Quorvale_MasterSwitchesUIPort(PF_InData* in_data);

    // The port's events go to the row.
    int32_t PortEventReceiver() override { return GRFX_UIPort::PortEventReceiver(); }

    GRFX_ImageFile* images[kEditorImageCount] = {};
};

// Title row of "Panel: Click To Open" (parameter 5): the "Open" button (MainEffectParamUIs.h).
class Quorvale_effectStateParamUIPort : public QuorvaleEffectUIPort {
public:
    Quorvale_effectStateParamUIPort();
    int32_t PortEventReceiver() override { return GRFX_UIPort::PortEventReceiver(); }
};

// Control area of "Presets: Browse" (parameter 6): the presets button. Its images are the plug-in's
// own; companion function 9 is handed the slot. Throws the missing-suite exception when the companion
// cannot be had.
class Quorvale_effectPresetsParamUIPort : public QuorvaleEffectUIPort {
public:
    explicit Quorvale_effectPresetsParamUIPort(PF_InData* in_data);
    int32_t PortEventReceiver() override { return GRFX_UIPort::PortEventReceiver(); }

    GRFX_ImageFile* images[kEditorImageCount] = {};
};

// Control area of "Cache Folder" (parameter 75): the folder field with Reset and Show.
class Quorvale_effectPhysicsCachePathParamUIPort : public QuorvaleEffectUIPort {
public:
    Quorvale_effectPhysicsCachePathParamUIPort();
    int32_t PortEventReceiver() override { return GRFX_UIPort::PortEventReceiver(); }
};
