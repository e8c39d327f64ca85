#pragma once

#include <string>

#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_Effect.h"

class GRFX_JsonItem;

// A small button of a controls panel that opens the presets browser on one folder of presets (under
// the presets root kept in the build's global block + "/All presets/") and hands the chosen preset to
// ApplyPreset. Released, it becomes its port's pending element; the browser runs in NonEventCall.
class Quorvale_PresetButtonUI : public SimpleBox {
public:
    static constexpr int kWidth = 60;
    static constexpr int kHeight = 20;

    Quorvale_PresetButtonUI(GR_UIGlobalData* globalDataP, std::string title, std::string presetFolder,
                            std::string presetKind);

    // The folder the browser opens on: the kept presets root (without its trailing separators) +
    // "/All presets/" + the preset folder.
    static std::string PresetsFolderPath(const char* presetsRoot, const std::string& presetFolder);

    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;
    void NonEventCall(void* in_data) override;

    // Applies a parsed preset document; nothing here.
    virtual void ApplyPreset(const GRFX_JsonItem* preset, PF_InData* in_data);
    // Runs first in NonEventCall; nothing here.
    virtual void BeforeBrowsing() {}

    std::string title;
    std::string presetFolder;
    std::string presetKind;
};

// The preset button of one parameter: the preset's "values" array goes to that parameter through
// the preset handler of the node kind that the controls effect carries. A controls effect without
// committed node data applies nothing (reported).
class ParamPresetButton : public Quorvale_PresetButtonUI {
public:
    static constexpr const char* kTitle = "Presets";
    static constexpr const char* kOverLifeFolder = "Over Life";
    static constexpr const char* kLineGraphKind = "over life 1D";
    static constexpr const char* kColorGraphKind = "over life rgba";

    ParamPresetButton(GR_UIGlobalData* globalDataP, std::string title, std::string presetFolder,
                      std::string presetKind, PF_ParamIndex index);

    // The buttons of the graph panels: "Presets" on "Over Life" with the graph's preset kind.
    static ParamPresetButton* ForLineGraph(GR_UIGlobalData* globalDataP, PF_ParamIndex index);
    static ParamPresetButton* ForColorGraph(GR_UIGlobalData* globalDataP, PF_ParamIndex index);

    void ApplyPreset(const GRFX_JsonItem* preset, PF_InData* in_data) override;

    PF_ParamIndex paramIndex = 0;
};
