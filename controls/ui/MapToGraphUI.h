#pragma once

#include <cstdint>
#include <vector>

#include "controls/params/ControlsArbHandlers.h"
#include "controls/ui/LineGraphParamElement.h"
#include "framework/ui/GRBaseUIElement.h"

// The map-to graph of a controls effect: five coloured source points along the top, three property
// buttons below, and one line per stored link from a source point to a property button. The diagram
// shows the parameter's links as stored; dragging from a source point draws a line to the pointer
// while the button is held and changes nothing.

class Quorvale_controlMapToGraphUI;

// Common base of the diagram's children: kind 0 source point, 1 property button; the index within
// its kind.
class MapToGraphBase : public SimpleBox {
public:
    static constexpr std::int32_t kSource = 0;
    static constexpr std::int32_t kTarget = 1;
    MapToGraphBase(GR_UIGlobalData* globalDataP, std::int32_t kind, std::int32_t index);

    std::int32_t kind;
    std::int32_t index;
};

// A source point: 11 x 11, filled with its colour. A drag from it shows a line to the pointer.
class MapToGraphPoint : public MapToGraphBase {
public:
    MapToGraphPoint(GR_UIGlobalData* globalDataP, std::int32_t index, const GR_RGBA& colour,
                    Quorvale_controlMapToGraphUI* area);
    void Draw() override;
    void MouseDown() override { MarkHandled(); }
    void MouseDrag() override;
    void MouseUp() override;

    bool dragging = false;
    GR_RGBA colour;
    Quorvale_controlMapToGraphUI* area; // the parent
};

// A property button: 60 x 20 with a centred title; ignores drags and releases.
class MapToGraphPropertyButton : public MapToGraphBase {
public:
    MapToGraphPropertyButton(GR_UIGlobalData* globalDataP, std::int32_t index, const char* title);
    void Draw() override;
    void MouseDown() override { MarkHandled(); }
    void MouseDrag() override {}
    void MouseUp() override {}

    char title[256] = {};
};

// The diagram area of parameter `paramIndex`, 200 x 100. Its children (sources 0 to 4, then
// targets 0 to 2) are made by the constructor. It reads the parameter and never writes it. A drag on
// the background moves the whole area.
class Quorvale_controlMapToGraphUI : public ElementWithSetParamValueFunction {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    static constexpr int kSourceCount = 5;
    static constexpr int kTargetCount = 3;

    struct Link {
        std::int32_t source = 0;
        std::int32_t target = 0;
    };

    Quorvale_controlMapToGraphUI(GR_UIGlobalData* globalDataP, int index);

    // Re-reads the links when the stored value's unique number changed. A stored count above the
    // room of the value is read as that room, a negative one as 0, and only links that lie inside
    // the stored payload are taken. A value that is not a sound block changes nothing.
    void RefreshFromParam() override;
    void Draw() override;
    void MouseDown() override {}

    // Where a line from source `source` starts and one to target `target` ends: the centre of the
    // last source point, the top middle of the last property button with that index; the centre of
    // the first child when there is none.
    GR_PointShort SourceAnchor(std::int32_t source) const;
    GR_PointShort TargetAnchor(std::int32_t target) const;

    bool linking = false;
    std::int32_t linkedSource = 0;
    std::int32_t linkCount = 0;
    Link links[kMapToGraphMaxLinks] = {};

private:
    // The children in list order.
    std::vector<MapToGraphBase*> Elements() const;
};

// The map-to panel: a container the port gives the diagram area to; it sits at the custom UI area's
// origin.
class Quorvale_controlMapToGraphMainUI : public DataContainer {
public:
    explicit Quorvale_controlMapToGraphMainUI(GR_UIGlobalData* globalDataP);
    void Draw() override;
};
