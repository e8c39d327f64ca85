#pragma once

#include <string>
#include <vector>

#include "framework/ui/GRBaseUIElement.h"
#include "framework/ui_drawing/GR_UITypes.h"
#include "host/include/AE_Effect.h"

// The read-only list controls of the Effect Controls window: a dark box with at most three white
// Helvetica lines and "..." when the list goes on. Each re-reads its parameters at every draw.

// One drawn line.
struct ControlsListLine {
    std::string text;
    GR_RGBA colour;
};

// Base of the list controls: 500 x 45 at the origin. Press and drag mark the event handled; a
// release also makes the element its port's pending element. Draw clears the pending element.
class Quorvale_controlGenericParamUI : public SimpleBox {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 45;
    static constexpr int kLineHeight = 12;
    static constexpr int kLineStep = 16;

    explicit Quorvale_controlGenericParamUI(GR_UIGlobalData* globalDataP);

    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;

    // The lines the last draw showed, top to bottom.
    std::vector<ControlsListLine> shownLines;

protected:
    // The port's input record of the event in hand, or null.
    PF_InData* EventInData() const;
    void ClearPending();
    // Moves to the area's top-left corner, fills the area dark and clears the pending element and the
    // shown lines; false without a drawing context.
    bool BeginDraw();
    // Draws the lines one under the other from the element's top.
    void DrawLines(const std::vector<ControlsListLine>& lines);
    void DrawChildren();
};

// The names of the targets of the override data's first switched-on group (parameter 8, brought up
// to the catalogue for the source type of parameter 7): up to three of the group's first three
// places, disabled targets and places outside the list skipped, then "..." for three or more
// places; "No targets" without such a group or places. A release opens the groups window on the
// targets; an accepted answer replaces parameter 8.
class Quorvale_controlOverrideTargetSelectionParamUI : public Quorvale_controlGenericParamUI {
public:
    Quorvale_controlOverrideTargetSelectionParamUI(GR_UIGlobalData* globalDataP, const void* caption);
    void Draw() override;
    void NonEventCall(void* in_data) override;
    std::string name; // the caption; not drawn
};

// The layers a layer-ID list parameter names, found in the effect's composition (IDs that name no
// layer are skipped): all of up to three, the first two of four or more, "..." from three on, a
// layer without a name shown by its source's; "No layers" when none is found. A click does nothing.
class Quorvale_controlLayerIDArrayParamUI : public Quorvale_controlGenericParamUI {
public:
    Quorvale_controlLayerIDArrayParamUI(GR_UIGlobalData* globalDataP, int index);
    void Draw() override;
    void NonEventCall(void* in_data) override;
    int paramIndex;
};

// The model's current material association (parameter 8 for the model type of parameter 7):
// "Mesh: <mesh>  Material: <material>" per entry, all of up to three, the first two and "..." of
// four or more, entries switched off in grey; "No Model Meshes Available" for an empty one. A click
// hands this effect's UID and identification to the companion (functions 36, then 26).
class Quorvale_controlMaterialAssociationParamUI : public Quorvale_controlGenericParamUI {
public:
    static constexpr GR_RGBA kUnusedColour{0.4f, 0.4f, 0.4f, 1.0f};

    Quorvale_controlMaterialAssociationParamUI(GR_UIGlobalData* globalDataP, const void* caption);
    void Draw() override;
    void NonEventCall(void* in_data) override;
    std::string name; // the caption; not drawn
};
