#pragma once

#include <cstdint>
#include <vector>

#include "framework/ui/GRBaseUIElement.h"

class KM_MainUiContainer;
class OverViewControl;

// The small elements of the editor's frame: the overview (a minimap of the node boxes in the
// editor's bottom-right corner), the status bar, the panel button the top bar's buttons are made
// from, and a viewer of line segments. "The area" is the drawing area of the current event.

// Shows where the visible node boxes lie relative to the area, scrolls the graph when dragged and
// is resized by its handle. It hides itself, and takes no pointer, while every visible box lies
// more than 20 pixels inside each edge of the area.
class OverView : public SimpleBox {
public:
    static constexpr int kSize = 150;
    static constexpr int kSlack = 20;

    explicit OverView(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "OverView"; }

    void Draw() override;
    // Scrolls the graph against the pointer's movement, scaled up by the overview's scale.
    void MouseDrag() override;
    void MouseUp() override {}
    void MouseMove() override { hovered = 1; }

    // The bounds with the 20-pixel slack, starting from the area's edges, packed into 32 bits:
    // bottom in the low half and right in the high half; top low and left high.
    std::int32_t findBottomRight();
    std::int32_t findTopLeft();

    std::int16_t cachedWidth = kSize;
    std::int16_t cachedHeight = kSize;
    OverViewControl* handle = nullptr; // the only child
    float scale = 0;
    std::uint8_t hovered = 0;

private:
    struct Bounds {
        std::int16_t top, left, bottom, right;
    };
    // The area's edges, pushed out to every visible box that comes within 20 pixels of them.
    Bounds SlackBounds() const;
    KM_MainUiContainer* MainContainer() const;
};

// The overview's corner handle: dragging it resizes the overview from its top-left corner.
class OverViewControl : public SimpleBox {
public:
    static constexpr int kSize = 10;
    // Widths and heights the overview may take.
    static constexpr int kMinSide = 101;
    static constexpr int kMaxSide = 299;

    explicit OverViewControl(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "OverViewControl"; }

    void Draw() override;
    void MouseDrag() override;
    void MouseMove() override {}
};

// The one-line text strip along the editor's bottom edge.
class StatusBar : public SimpleBox {
public:
    static constexpr std::size_t kTextSize = 256;

    explicit StatusBar(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "StatusBar"; }

    void Draw() override;
    // Copies the text; a longer one keeps its first 255 characters. Null empties the bar.
    virtual void SetText(const char* text);
    const char* Text() const { return text; }

private:
    char text[kTextSize] = {};
};

// A labelled button drawn on the button image.
class ButtonOnPanel : public SimpleBox {
public:
    static constexpr std::size_t kLabelSize = 256;

    explicit ButtonOnPanel(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "ButtonOnPanel"; }

    void Draw() override;
    // Copies the label, cut to 255 characters.
    void SetLabel(const char* text);
    const char* Label() const { return label; }

protected:
    char label[kLabelSize] = {};
};

// Line segments given as point pairs, drawn 20 pixels per unit from the viewer's top-left corner.
class SimulationDebugViewer : public SimpleBox {
public:
    explicit SimulationDebugViewer(GR_UIGlobalData* globalDataP);
    const char* GetClassName() const override { return "SimulationDebugViewer"; }

    void Draw() override;
    void addLines(GR_PointFloat start, GR_PointFloat end);
    void clearAllLines();

    std::vector<GR_PointFloat> starts;
    std::vector<GR_PointFloat> ends;
};
