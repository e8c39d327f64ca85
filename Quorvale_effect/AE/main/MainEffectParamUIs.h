#pragma once

#include <string>

#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_Effect.h"
#include "plugin_shell/ParamTextFields.h"

class BasicNodeUI;
class QuorvaleGlobalData;

// The elements of the main effect's own parameter areas: "Panel: Click To Open" (5), "Presets:
// Browse" (6), "Cache Folder" (75) with its Reset and Show buttons, and the composition window's root.
// Every element re-reads what it shows at each draw and writes an edit as one undoable host change.

// The cache folder's field: the folder dialog's definitions, then `select_folder_window();`, whose
// answer is {text: PATH, importMaterials: ...}, or "null" when Cancel closed it.
class Quorvale_FolderPathParamWithOptionsMainUI : public Quorvale_FilePathParamWithOptionsMainUI {
public:
    static const char* const kFolderDialogScript;
    static constexpr const char* kSelectFolderCall = "select_folder_window();";

    Quorvale_FolderPathParamWithOptionsMainUI(GR_UIGlobalData* globalDataP, PF_ParamIndex index);
};

// A 60 x 20 labelled button under the folder field, bound to the field's parameter.
class Quorvale_EffectPhysicsCachePathParamButton : public SimpleBox {
public:
    static constexpr int kWidth = 60;
    static constexpr int kHeight = 20;

    Quorvale_EffectPhysicsCachePathParamButton(GR_UIGlobalData* globalDataP, const char* label,
                                               PF_ParamIndex index);
    void Draw() override;

    std::string label;
    PF_ParamIndex paramIndex = 0;

protected:
    QuorvaleGlobalData* Data() const;
};

// "Reset": the folder becomes empty and "Simulation:" goes to Off, in one undo step.
class Quorvale_EffectPhysicsCachePathParamResetButton : public Quorvale_EffectPhysicsCachePathParamButton {
public:
    Quorvale_EffectPhysicsCachePathParamResetButton(GR_UIGlobalData* globalDataP, PF_ParamIndex index);
    void MouseDown() override;
};

// "Show": opens the stored folder in the file browser (the system's `open` with the folder as its one
// argument); nothing for an empty folder.
class Quorvale_EffectPhysicsCachePathParamExposeButton : public Quorvale_EffectPhysicsCachePathParamButton {
public:
    Quorvale_EffectPhysicsCachePathParamExposeButton(GR_UIGlobalData* globalDataP, PF_ParamIndex index);
    void MouseDown() override;
};

// The root of "Cache Folder": the folder field at the area's top-left, Reset 2 pixels below it and
// Show 10 pixels right of Reset.
class Quorvale_EffectPhysicsCachePathParamMainUI : public DataContainer {
public:
    static constexpr int kButtonGapY = 2;
    static constexpr int kButtonGapX = 10;

    Quorvale_EffectPhysicsCachePathParamMainUI(GR_UIGlobalData* globalDataP, PF_ParamIndex index);
    void Draw() override;

    Quorvale_FolderPathParamWithOptionsMainUI* field = nullptr;             // child
    Quorvale_EffectPhysicsCachePathParamResetButton* resetButton = nullptr; // child
    Quorvale_EffectPhysicsCachePathParamExposeButton* showButton = nullptr; // child
};

// The presets button: 200 x 35, not draggable.
class Quorvale_effectPresetButtonUI : public SimpleBox {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 35;

    explicit Quorvale_effectPresetButtonUI(GR_UIGlobalData* globalDataP);
};

// "Presets: Browse": image 43 at the area's top-left; released, it asks the companion to open the
// presets browser (function 11).
class Quorvale_effectPresetsParamMainUI : public Quorvale_effectPresetButtonUI {
public:
    static constexpr int kImage = 43;

    using Quorvale_effectPresetButtonUI::Quorvale_effectPresetButtonUI;
    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;
};

// "Panel: Click To Open": covers the whole area; the visible "Open" button spans half the area's
// width + 40 to + 160. A press hands the effect's layer ID to the companion after the event
// (function 13, then function 2 with 1).
class Quorvale_effectStateParamUI : public SimpleBox {
public:
    explicit Quorvale_effectStateParamUI(GR_UIGlobalData* globalDataP);

    // The visible button of an area.
    static GR_Rect ButtonRect(const GR_Rect& area);

    void Draw() override;
    void MouseDown() override;
    void NonEventCall(void* in_data) override;
};

// The composition window's root: shows the auxiliary element of one node box as its only guest.
class Quorvale_effectCompMainUI : public DataContainer {
public:
    explicit Quorvale_effectCompMainUI(GR_UIGlobalData* globalDataP);

    virtual void SetSourceNodeUI(BasicNodeUI* box);

    BasicNodeUI* sourceNodeUI = nullptr;     // not owned
    GRBaseUIElement* shownElement = nullptr; // not owned (the box owns it)
};
