/*
 * Turns a press on an icon into a new node whose box follows the pointer. A static table pairs
 * each button kind with its icon, status text and node maker, and the bar's constructor stacks the
 * placed buttons in a column. A pressed button climbs to the editor root, makes its node, lets the
 * root supply a box for it, and registers that box as the current element so that the drag
 * continues on it.
 */
#include "editor/MenuBar.h"

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "editor/KM_MainUiContainer.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "nodes/NodeKinds.h"

namespace {

constexpr GR_RGBA kBarFill{0.1f, 0.1f, 0.1f, 1.0f};
constexpr GR_RGBA kBarFrame{0.2f, 0.2f, 0.2f, 1.0f};

// A constructor has no address, so each node class gets a plain function that the table can store.
template <class Kind> BasicNodeData* Make(GR_UIGlobalData* g) {
    return new Kind(g);
}
// Kept apart from Make because this constructor call passes a second argument.
BasicNodeData* MakeGridEmitter(GR_UIGlobalData* g) {
    return new EmitterNode(g, EmitterNode::kGridType);
}
template <class Button> MenuBarEntry* MakeButton(GR_UIGlobalData* g) {
    return new Button(g);
}

} // namespace

// The button classes refer to these rows by number, FieldsButton to row 5 for example. Inserting
// or moving a row therefore gives buttons another icon and node unless the numbers in the header
// change with it. The order in the bar comes from the list in MenuBar's constructor, not from this
// table.
const MenuBarButtonKind kMenuBarButtonKinds[24] = {
    {"EmmiterButton", 21, "Emitter : Sets particles emitting properties", Make<EmitterNode>},
    {"ParticleButton", 22, "Particle : Sets particle looks", Make<ParticleNode>},
    {"AuxilaryButton", 37, "Auxiliary : Emit particles from other particles", Make<AuxilaryNode>},
    {"ForcesButton", 28, "Force: Add wind,spin and gravity", Make<ForcesNode>},
    {"ForcesTurbulenceButton", 39, "Turbulence: Add a turbulence field ", Make<ForcesNodeTurbulence>},
    {"FieldsButton", 34, "Field: Add deformers to manipulate particles position, scale and more",
     Make<FieldsNode>},
    {"ReplicatorEmitterButton", 38, "Replica: Replicates and offsets particles ",
     Make<ReplicatorEmitterNode>},
    {"TransformButton", 36, "Transform: Add extra control to the particles such as position and scale",
     Make<TransformNode>},
    {"MotionButton", 44, "Motion: Add extra motion to the particles", Make<MotionNode>},
    {"LightsButton", 25, "Shading: Add lights and material control to the particles  ", Make<LightsNode>},
    {"ModelButton", 46, "Model: Add A New Model Node", Make<ModelNode>},
    {"MaterialButton", 47, "Material: Add A New Material Node", Make<MaterialNode>},
    {"ModelDeformButton", 61, "Model Deform: Manipulate Model Shape.", Make<ModelDeformNode>},
    {"UIGroupButton", 60, "Group: Arrange Nodes In A Group.", Make<UIGroupNode>},
    {"SplitterButton", 45, "Clone: Create A New Branch", Make<SplitterNode>},
    {"OverrideButton", 14, "Source: Choose A Source.", Make<OverrideNode>},
    {"PhysicsParamsButton", 65, "Physical: Apply Physical Attributes.", Make<PhysicsParamsNode>},
    {"PhysicsForcesButton", 66, "Physical Forces: Apply Physical Forces.", Make<PhysicsForcesNode>},
    // Not placed in the bar.
    {"GridEmitterButton", 40, "Grid Emitter : grids  ", MakeGridEmitter},
    {"ShapeButton", 35, "Particle : set", Make<ShapeNode>},
    {"ReplicatorButton", 24, "Replica : Replicates and offsets particles ", Make<ReplicatorNode>},
    {"SettingsButton", 42, "Settings : Add settings node ", Make<LightsNode>},
    {"LayerSetButton", 31, "Particle : choose ", Make<LayerSetNode>},
    {"BlackHoleButton", 41, "Black Hole : Attracts the particle into the void", Make<FieldsNode>},
};

// ---- MenuBarEntry ----

MenuBarEntry::MenuBarEntry(GR_UIGlobalData* globalDataP, const MenuBarButtonKind* kindP)
    : SimpleBox(globalDataP), kind(kindP) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
}

const char* MenuBarEntry::myStatusMsg() {
    return kind != nullptr ? kind->statusText : SimpleBox::myStatusMsg();
}

void MenuBarEntry::Draw() {
    if (!visible || drawContext == nullptr)
        return;
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    // The background has to go first, as the icon takes the same place and size and is painted
    // over it.
    DrawImageFromArray(kBackgroundImage, rect.left, rect.top, kDrawnWidth, kHeight, drawContext, data, true);
    if (kind != nullptr)
        DrawImageFromArray(kind->icon, rect.left, rect.top, kDrawnWidth, kHeight, drawContext, data, true);
}

KM_MainUiContainer* MenuBarEntry::Root() const {
    // Climbs to the topmost ancestor and tests the type only there, so a root nested below another
    // parent is not recognised. A button without a parent yields null, because casting a null
    // pointer gives null.
    GRFX_SerializingClass* top = parent;
    while (top != nullptr && top->parent != nullptr)
        top = top->parent;
    return dynamic_cast<KM_MainUiContainer*>(top);
}

void MenuBarEntry::MouseDown() {
    MarkHandled();
    KM_MainUiContainer* root = Root();
    auto* data = dynamic_cast<KM_GlobalData*>(globalData);
    // Tested before a node exists, so leaving here has nothing to undo.
    if (kind == nullptr || root == nullptr || data == nullptr)
        return;
    // Without a graph there is nowhere to put a node: none is made.
    if (data->graph.treeHouse == nullptr)
        return;
    BasicNodeUI* box = root->CreateNewNodeOrPlainBox(kind->createNode(globalData));
    if (box != nullptr)
        PrepNewNode(box);
}

void MenuBarEntry::PrepNewNode(BasicNodeUI* box) {
    // Without a draw context there is no pointer position, so the box stays where it is and does
    // not become the current element.
    if (box == nullptr || drawContext == nullptr)
        return;
    GRBaseUIElement* element = box;
    // With the pointer at 200, 150 the corner goes to 190, 140.
    element->MoveTo(drawContext->currentPosition.x - kGrabOffset,
                    drawContext->currentPosition.y - kGrabOffset);
    if (globalData != nullptr)
        globalData->currentElement = element;
}

// ---- MenuBar ----

MenuBar::MenuBar(GR_UIGlobalData* globalDataP) : SimpleBox(globalDataP) {
    rect = GR_Rect{0, 0, 0, 0};
    using Maker = MenuBarEntry* (*)(GR_UIGlobalData*);
    // A new placed button needs an entry here and a larger kPlacedButtons. A count above the
    // number of entries still compiles, but leaves null pointers that the loop below would call.
    static constexpr Maker kPlaced[kPlacedButtons] = {MakeButton<EmmiterButton>,
                                                      MakeButton<ParticleButton>,
                                                      MakeButton<AuxilaryButton>,
                                                      MakeButton<ForcesButton>,
                                                      MakeButton<ForcesTurbulenceButton>,
                                                      MakeButton<FieldsButton>,
                                                      MakeButton<ReplicatorEmitterButton>,
                                                      MakeButton<TransformButton>,
                                                      MakeButton<MotionButton>,
                                                      MakeButton<LightsButton>,
                                                      MakeButton<ModelButton>,
                                                      MakeButton<MaterialButton>,
                                                      MakeButton<ModelDeformButton>,
                                                      MakeButton<UIGroupButton>,
                                                      MakeButton<SplitterButton>,
                                                      MakeButton<OverrideButton>,
                                                      MakeButton<PhysicsParamsButton>,
                                                      MakeButton<PhysicsForcesButton>};
    MenuBarEntry* previous = nullptr;
    // One pixel separates neighbours: the first button spans 0 to 27, the second starts at 28, and
    // the 18th runs from 17 * 28 = 476 to 503.
    for (Maker make : kPlaced) {
        MenuBarEntry* button = make(globalDataP);
        AddChild(button);
        button->MoveTo(0, previous != nullptr ? previous->rect.bottom + 1 : 0);
        previous = button;
    }
    // The list is not empty, so previous is the last button: the right edge becomes 32 + 1 = 33
    // and the bottom 503 + 1000 = 1503.
    rect.right = previous->rect.right + 1;
    rect.bottom = previous->rect.bottom + kTailBelowButtons;
}

void MenuBar::Draw() {
    if (!visible)
        return;
    if (drawContext != nullptr) {
        GR_FillRect(drawContext, &rect, &kBarFill);
        GR_FrameRect(drawContext, &rect, 1, &kBarFrame);
    }
    // Runs last, so that whatever the base class paints lies over the bar's fill, and runs even
    // without a draw context.
    GRBaseUIElement::Draw();
}
