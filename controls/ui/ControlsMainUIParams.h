#pragma once

#include <string>

#include "framework/ui/GRBaseUIElement.h"
#include "plugin_shell/ParamTextFields.h"

// The controls' panels that act through host scripts after the event: the text field, the OBJ file
// field with its "Import Materials" option, and the override-data panel.

// The controls' text field: the main effect's text field with the port's definitions script and
// dialog call.
class Quorvale_ControlsTextParamMainUI : public Quorvale_TextParamMainUI {
public:
    Quorvale_ControlsTextParamMainUI(GR_UIGlobalData* globalDataP, int index, std::string script,
                                     std::string scriptCall);
};

// The model's OBJ file field. The dialog answers {text: PATH, importMaterials: ...}; a chosen path is
// shown at once and handed with the choice and this effect's identification to the companion
// (function 25), which stores it in the parameter; the field writes nothing itself. A cancelled or
// empty answer keeps the text (an empty field shows "All...").
class Quorvale_ControlFilePathParamWithOptionsMainUI : public Quorvale_FilePathParamWithOptionsMainUI {
public:
    Quorvale_ControlFilePathParamWithOptionsMainUI(GR_UIGlobalData* globalDataP, int index,
                                                   std::string script, std::string scriptCall);
    void NonEventCall(void* in_data) override;
};

// The "Import Materials" member of a file dialog's answer: true for a non-zero number (true);
// false when missing or not a number.
bool QuorvaleDialogImportMaterials(const std::string& answer);

// The override node's parameter panel: its caption over a dark area; a release opens the groups
// window on the override data's parameters (parameters 7 and 8 of the effect), and an accepted
// answer replaces parameter 8.
class Quorvale_controlOverrideDataParamMainUI : public SimpleBox {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 20;

    Quorvale_controlOverrideDataParamMainUI(GR_UIGlobalData* globalDataP, int index, std::string caption);
    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;
    void NonEventCall(void* in_data) override;

    int paramIndex;
    std::string caption;
};
