#pragma once

#include <cstddef>
#include <cstdio>

#include "framework/ui/GRBaseUIElement.h"

// Interim: the panel button and status bar the editor root builds on, until their full forms land.
class ButtonOnPanel : public SimpleBox {
public:
    static constexpr std::size_t kLabelSize = 256;
    explicit ButtonOnPanel(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
        rect = GR_Rect{0, 0, 24, 80};
        SetLabel("GO!");
    }
    void SetLabel(const char* text) { std::snprintf(label, sizeof label, "%s", text); }
    const char* Label() const { return label; }

protected:
    char label[kLabelSize] = {};
};

class StatusBar : public SimpleBox {
public:
    explicit StatusBar(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) { rect = GR_Rect{0, 0, 20, 800}; }
    virtual void SetText(const char*) {}
};
