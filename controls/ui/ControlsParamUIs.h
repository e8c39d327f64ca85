#pragma once

#include <string>

#include "controls/ui/FloatGraphMainUI.h"
#include "framework/ui/GRBaseUIElement.h"

class QuorvaleGlobalData;

// Main elements of the controls ports that are not a row of their own: the state line of parameter 4,
// and the graph editors, fields and lists of the control areas. The graph editors, fields and lists
// hold what their port was built with and draw an empty frame over their area; they answer no event.

// The port's instance record, or null.
QuorvaleGlobalData* ControlsPortData(GR_UIGlobalData* globalData);

// A thin light-green line across the title area of parameter 4: rows top + 6 and top + 7.
class Quorvale_controlStateParamUI : public SimpleBox {
public:
    explicit Quorvale_controlStateParamUI(GR_UIGlobalData* globalDataP);
    void Draw() override;
};

// An element that sits at its area's top-left corner and draws the area's frame.
class Quorvale_controlFrameUI : public SimpleBox {
public:
    Quorvale_controlFrameUI(GR_UIGlobalData* globalDataP, int width, int height);
    void Draw() override;
    void MouseDown() override {}
    void MouseUp() override {}
    void MouseDrag() override {}
};

// The controls' text field: the parameter it edits, the script that defines the field's function and
// the call whose answer it stores.
class Quorvale_ControlsTextParamMainUI : public Quorvale_controlFrameUI {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 20;
    Quorvale_ControlsTextParamMainUI(GR_UIGlobalData* globalDataP, int index, std::string script,
                                     std::string scriptCall);
    int paramIndex;
    std::string script;
    std::string scriptCall;
};

// The controls' file field (a path with options), as the text field.
class Quorvale_ControlFilePathParamWithOptionsMainUI : public Quorvale_controlFrameUI {
public:
    Quorvale_ControlFilePathParamWithOptionsMainUI(GR_UIGlobalData* globalDataP, int index, std::string script,
                                                   std::string scriptCall);
    int paramIndex;
    std::string script;
    std::string scriptCall;
};

// Override data of parameter `index`; keeps a copy of its caption.
class Quorvale_controlOverrideDataParamMainUI : public Quorvale_controlFrameUI {
public:
    Quorvale_controlOverrideDataParamMainUI(GR_UIGlobalData* globalDataP, int index, std::string caption);
    int paramIndex;
    std::string caption;
};

// The three list UIs. Each clears its port's pending element before it draws.
class Quorvale_controlListFrameUI : public Quorvale_controlFrameUI {
public:
    using Quorvale_controlFrameUI::Quorvale_controlFrameUI;
    void Draw() override;
};
class Quorvale_controlLayerIDArrayParamUI : public Quorvale_controlListFrameUI {
public:
    Quorvale_controlLayerIDArrayParamUI(GR_UIGlobalData* globalDataP, int index);
    int paramIndex;
};
// The caption (the name) is kept; nothing draws it.
class Quorvale_controlOverrideTargetSelectionParamUI : public Quorvale_controlListFrameUI {
public:
    Quorvale_controlOverrideTargetSelectionParamUI(GR_UIGlobalData* globalDataP, const void* data);
    std::string name;
};
class Quorvale_controlMaterialAssociationParamUI : public Quorvale_controlListFrameUI {
public:
    Quorvale_controlMaterialAssociationParamUI(GR_UIGlobalData* globalDataP, const void* data);
    std::string name;
};
