#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/EditorShellElements.h"
#include "framework/ui/GRBaseUIElement.h"

// The strip along the editor's top edge, right of the lock button, with the label "Comp:". A press
// takes the composition's one selected layer as the editor's chosen layer when it is an
// audio-visual layer that carries the main effect.
class TopUIBar : public SimpleBox {
public:
    static constexpr int kHeight = 25;
    static constexpr int kWidth = 800;
    static constexpr int kLeftInset = 20;
    static constexpr std::size_t kLabelSize = 256;

    explicit TopUIBar(GR_UIGlobalData* globalDataP);

    void Draw() override;
    void MouseDown() override;
    void MouseRightClick() override;
    const char* myStatusMsg() override {
        return "Click to load currently selected layer, Right-click to select manually";
    }

    char label[kLabelSize] = {};
};

// The right-click layer picker the top bar's status text announces: it acquires and releases the
// host suites and offers no menu.
void contextualMenuQuorvaleLayers(GR_UIGlobalData* globalData);

// The "Help" button at the editor's top-right corner: runs the resource folder's help_script.jsx.
class HelpButton : public ButtonOnPanel {
public:
    static constexpr int kHeight = 25;
    static constexpr int kWidth = 52;
    static constexpr const char* kScriptName = "help_script.jsx";

    explicit HelpButton(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "HelpButton"; }

    void Draw() override;
    // Reads the script from the folder companion function 7 names and runs it when it holds text.
    // A missing companion suite throws GR_EXCEPTION 2.
    void MouseDown() override;
};

// The lock switch at the editor's top-left corner: a press toggles the instance's lock byte; the
// icon shows the state.
class LockButton : public ButtonOnPanel {
public:
    static constexpr int kHeight = 25;
    static constexpr int kWidth = 16;
    static constexpr std::int32_t kLockedImage = 63;
    static constexpr std::int32_t kOpenImage = 64;
    static constexpr int kIconSize = 12;

    explicit LockButton(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "LockButton"; }

    void Draw() override;
    void MouseDown() override;
    // The icon the button shows for the instance's state.
    std::int32_t IconImage() const;
};
