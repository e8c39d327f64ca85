#pragma once

#include <string>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/params/ControlsPortTables.h"
#include "framework/ui/GRFX_UIPort.h"

class GRBaseUIElement;

// The custom-UI ports of a controls effect: one per parameter area that the node kind's handler
// serves (ControlsPortTables.h). Each owns an empty instance record (QuorvaleGlobalData) with the
// controls' extra record, and its main element; the event handling prepares the record before every
// event the port receives.

// The effect of the event in hand and the element whose work waits until the event is over.
struct QuorvaleControlsPortExtraData : QuorvalePortExtraData {};

class Quorvale_ControlParamUIPort : public GRFX_UIPort {
public:
    Quorvale_ControlParamUIPort();
    ~Quorvale_ControlParamUIPort() override = default;

    QuorvaleGlobalData* GlobalData() const;
    QuorvaleControlsPortExtraData* Extra() const;

    // Copies the plug-in's editor images (its global block's table, or none) and makes the record's
    // image-table slot designate the copy.
    void TakeImages(GRFX_ImageFile* const* pluginImages);
    // The record's image-table slot, which the companion (function 9) is handed.
    GRFX_ImageFile*** ImageTableSlot() const;

    GRFX_ImageFile* images[kEditorImageCount] = {};

protected:
    // Makes `root` the main element (owned).
    void SetMain(GRBaseUIElement* root) { SetRootElement(root); }
};

// Title area of parameter 4: the state line.
class Quorvale_controlStateParamUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlStateParamUIPort();
};

// Title area of parameter 5: the switches row.
class Quorvale_controlSwitchesUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlSwitchesUIPort();
};

// A UI group's buttons.
class Quorvale_controlUIGroupControlsParamUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlUIGroupControlsParamUIPort();
};

class Quorvale_controlFloatGraphUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlFloatGraphUIPort(int index, bool midLine);
};

class Quorvale_controlColorGraphUIPort : public Quorvale_ControlParamUIPort {
public:
    explicit Quorvale_controlColorGraphUIPort(int index);
};

class Quorvale_controlTextParamUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlTextParamUIPort(int index, const std::string& script, const std::string& scriptCall);
};

class Quorvale_controlFileParamUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlFileParamUIPort(int index, const std::string& script, const std::string& scriptCall);
};

// The strings are not used.
class Quorvale_controlMapToParamUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlMapToParamUIPort(int index, const std::string& script, const std::string& scriptCall);
};

class Quorvale_controlGenericParamUIPort : public Quorvale_ControlParamUIPort {
public:
    Quorvale_controlGenericParamUIPort(int index, const std::string& caption);
};

// A port whose main element is a UI made from (global data, parameter index).
template <class UI> class Quorvale_controlGenericUIPortWithID : public Quorvale_ControlParamUIPort {
public:
    explicit Quorvale_controlGenericUIPortWithID(int index) { SetMain(new UI(GetUIGlobalData(), index)); }
};

// A port whose main element is a UI made from (global data, opaque data).
template <class UI, class Data>
class Quorvale_controlGenericUIPortWithData : public Quorvale_ControlParamUIPort {
public:
    explicit Quorvale_controlGenericUIPortWithData(const Data* data) {
        SetMain(new UI(GetUIGlobalData(), data));
    }
};

// The controls builds' port maker (registered at global setup): the port of the request's kind.
GRFX_UIPort* MakeControlsPort(const ControlsPortRequest& request);
