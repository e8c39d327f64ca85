#pragma once

#include <cstdint>

#include "framework/ui/GRBaseUIElement.h"

class BasicNodeData;
class BasicNodeUI;
class KM_MainUiContainer;

// What one node button makes and shows: its icon (an index into the editor's image table), its
// status text and the node it creates for the instance.
struct MenuBarButtonKind {
    const char* className; // the button class's name
    std::int32_t icon;
    const char* statusText;
    BasicNodeData* (*createNode)(GR_UIGlobalData* globalData);
};

// A node button of the editor's menu bar. Pressing it creates a node of its kind in the graph and the
// editor, puts the new box under the pointer and hands it the rest of the drag. The clickable
// rectangle is 32 x 27; the button draws its background and icon 100 wide.
class MenuBarEntry : public SimpleBox {
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 27;
    static constexpr int kDrawnWidth = 100;
    static constexpr std::int32_t kBackgroundImage = 9;
    // The new box's top-left corner lies this far up and left of the pointer.
    static constexpr int kGrabOffset = 10;

    // A button with a background only (kind null) or of the kind.
    explicit MenuBarEntry(GR_UIGlobalData* globalDataP, const MenuBarButtonKind* kindP = nullptr);

    void Draw() override;
    void MouseDown() override;
    void MouseMove() override {}
    const char* myStatusMsg() override;

    // Puts the box's top-left corner 10 pixels up and left of the pointer and makes it the element
    // that receives the following drags and the release.
    virtual void PrepNewNode(BasicNodeUI* box);

    // The editor root this button belongs to, or null.
    KM_MainUiContainer* Root() const;

    const MenuBarButtonKind* kind = nullptr; // static, not owned
};

// The column of node buttons along the editor's left edge: 18 buttons 28 pixels apart, the bar 33
// wide and reaching 1000 pixels below the last button. It cannot be dragged.
class MenuBar : public SimpleBox {
public:
    static constexpr int kPlacedButtons = 18;
    static constexpr int kTailBelowButtons = 1000;

    explicit MenuBar(GR_UIGlobalData* globalDataP);

    void Draw() override;
    void MouseDrag() override {}
};

// The kinds in bar order (18 placed buttons), then the six buttons that exist but are not placed.
extern const MenuBarButtonKind kMenuBarButtonKinds[24];

// The button classes. Each is the entry with its kind; the first 18 are placed in the bar in this
// order.
#define QRV_MENU_BUTTON(Name, Row)                                                                           \
    class Name : public MenuBarEntry {                                                                       \
    public:                                                                                                  \
        explicit Name(GR_UIGlobalData* globalDataP)                                                          \
            : MenuBarEntry(globalDataP, &kMenuBarButtonKinds[Row]) {}                                        \
    };
QRV_MENU_BUTTON(EmmiterButton, 0)
QRV_MENU_BUTTON(ParticleButton, 1)
QRV_MENU_BUTTON(AuxilaryButton, 2)
QRV_MENU_BUTTON(ForcesButton, 3)
QRV_MENU_BUTTON(ForcesTurbulenceButton, 4)
QRV_MENU_BUTTON(FieldsButton, 5)
QRV_MENU_BUTTON(ReplicatorEmitterButton, 6)
QRV_MENU_BUTTON(TransformButton, 7)
QRV_MENU_BUTTON(MotionButton, 8)
QRV_MENU_BUTTON(LightsButton, 9)
QRV_MENU_BUTTON(ModelButton, 10)
QRV_MENU_BUTTON(MaterialButton, 11)
QRV_MENU_BUTTON(ModelDeformButton, 12)
QRV_MENU_BUTTON(UIGroupButton, 13)
QRV_MENU_BUTTON(SplitterButton, 14)
QRV_MENU_BUTTON(OverrideButton, 15)
QRV_MENU_BUTTON(PhysicsParamsButton, 16)
QRV_MENU_BUTTON(PhysicsForcesButton, 17)
QRV_MENU_BUTTON(GridEmitterButton, 18)
QRV_MENU_BUTTON(ShapeButton, 19)
QRV_MENU_BUTTON(ReplicatorButton, 20)
QRV_MENU_BUTTON(SettingsButton, 21)
QRV_MENU_BUTTON(LayerSetButton, 22)
QRV_MENU_BUTTON(BlackHoleButton, 23)
#undef QRV_MENU_BUTTON
