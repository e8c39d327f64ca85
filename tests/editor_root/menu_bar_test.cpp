// The editor's menu bar: its layout, the node each button makes, the press that drags a new node out
// of the bar, and the buttons' status texts.
#include <cstring>
#include <memory>
#include <string>

#include "editor/MenuBar.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "tests/editor_root/editor_root_fixture.h"

namespace {

using MenuBarTest = EditorRootFixture;

// The bar's place in the editor.
constexpr int kBarX = 0;
// One below the top bar, which ends at 25. Button i starts at kBarY + 28 * i.
constexpr int kBarY = 26;

// 476 is 28 * 17, the top of the eighteenth button, and 27 is its height, so the bar on its own
// runs down to 1503. A GR_Rect lists top, left, bottom, right.
TEST_F(MenuBarTest, EighteenButtonsTwentyEightApartInABarThirtyThreeWide) {
    MenuBar bar(&data);
    // In its own coordinates: 33 wide, down to 1000 below the last button's bottom.
    EXPECT_EQ(bar.rect, (GR_Rect{0, 0, 476 + 27 + 1000, 33}));
    ASSERT_EQ(bar.ChildCount(), MenuBar::kPlacedButtons);
    for (int i = 0; i < bar.ChildCount(); ++i) {
        auto* button = dynamic_cast<MenuBarEntry*>(bar.children[i]);
        ASSERT_NE(button, nullptr) << i;
        // Button 2, for instance, spans rows 56 to 83, and button 3 starts at 84: one row stays
        // free between neighbours.
        EXPECT_EQ(button->rect, (GR_Rect{28 * i, 0, 28 * i + 27, 32})) << i;
        // The children must come in the order of kMenuBarButtonKinds, since other tests reach a
        // button by its index there.
        EXPECT_STREQ(button->GetClassName(), kMenuBarButtonKinds[i].className);
    }
    // In the editor it hangs under the top bar.
    ASSERT_NE(editor->menuBar, nullptr);
    EXPECT_EQ(editor->menuBar->rect, (GR_Rect{kBarY, kBarX, kBarY + 1503, 33}));
}

// What a button must answer when made on its own: its class name, the icon number of its kind and
// its status text.
struct ButtonCase {
    const char* button;
    int icon;
    const char* status;
};

// Every text exactly, trailing blanks included.
const ButtonCase kButtons[] = {
    {"EmmiterButton", 21, "Emitter : Sets particles emitting properties"},
    {"ParticleButton", 22, "Particle : Sets particle looks"},
    {"AuxilaryButton", 37, "Auxiliary : Emit particles from other particles"},
    {"ForcesButton", 28, "Force: Add wind,spin and gravity"},
    {"ForcesTurbulenceButton", 39, "Turbulence: Add a turbulence field "},
    {"FieldsButton", 34, "Field: Add deformers to manipulate particles position, scale and more"},
    {"ReplicatorEmitterButton", 38, "Replica: Replicates and offsets particles "},
    {"TransformButton", 36, "Transform: Add extra control to the particles such as position and scale"},
    {"MotionButton", 44, "Motion: Add extra motion to the particles"},
    {"LightsButton", 25, "Shading: Add lights and material control to the particles  "},
    {"ModelButton", 46, "Model: Add A New Model Node"},
    {"MaterialButton", 47, "Material: Add A New Material Node"},
    {"ModelDeformButton", 61, "Model Deform: Manipulate Model Shape."},
    {"UIGroupButton", 60, "Group: Arrange Nodes In A Group."},
    {"SplitterButton", 45, "Clone: Create A New Branch"},
    {"OverrideButton", 14, "Source: Choose A Source."},
    {"PhysicsParamsButton", 65, "Physical: Apply Physical Attributes."},
    {"PhysicsForcesButton", 66, "Physical Forces: Apply Physical Forces."},
    {"GridEmitterButton", 40, "Grid Emitter : grids  "},
    {"ShapeButton", 35, "Particle : set"},
    {"ReplicatorButton", 24, "Replica : Replicates and offsets particles "},
    {"SettingsButton", 42, "Settings : Add settings node "},
    {"LayerSetButton", 31, "Particle : choose "},
    {"BlackHoleButton", 41, "Black Hole : Attracts the particle into the void"},
};

// Gives each button class a maker of one and the same function type, so that makers of different
// classes fit in one array.
template <class Button> std::unique_ptr<MenuBarEntry> Make(GR_UIGlobalData* g) {
    return std::make_unique<Button>(g);
}

TEST_F(MenuBarTest, EveryButtonsStatusTextAndIcon) {
    using Maker = std::unique_ptr<MenuBarEntry> (*)(GR_UIGlobalData*);
    const Maker makers[] = {Make<EmmiterButton>,
                            Make<ParticleButton>,
                            Make<AuxilaryButton>,
                            Make<ForcesButton>,
                            Make<ForcesTurbulenceButton>,
                            Make<FieldsButton>,
                            Make<ReplicatorEmitterButton>,
                            Make<TransformButton>,
                            Make<MotionButton>,
                            Make<LightsButton>,
                            Make<ModelButton>,
                            Make<MaterialButton>,
                            Make<ModelDeformButton>,
                            Make<UIGroupButton>,
                            Make<SplitterButton>,
                            Make<OverrideButton>,
                            Make<PhysicsParamsButton>,
                            Make<PhysicsForcesButton>,
                            Make<GridEmitterButton>,
                            Make<ShapeButton>,
                            Make<ReplicatorButton>,
                            Make<SettingsButton>,
                            Make<LayerSetButton>,
                            Make<BlackHoleButton>};
    // This checks the count only. The makers must also follow the order of kButtons; a swapped
    // pair shows up in the class name check.
    static_assert(std::size(makers) == std::size(kButtons));
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        SCOPED_TRACE(kButtons[i].button);
        std::unique_ptr<MenuBarEntry> button = makers[i](&data);
        EXPECT_STREQ(button->GetClassName(), kButtons[i].button);
        EXPECT_EQ(std::string(button->myStatusMsg()), kButtons[i].status);
        ASSERT_NE(button->kind, nullptr);
        EXPECT_EQ(button->kind->icon, kButtons[i].icon);
        // Before it is placed, a button lies at the origin, 27 high and 32 wide.
        EXPECT_EQ(button->rect, (GR_Rect{0, 0, 27, 32}));
    }
}

// typeCode is what the new node must carry. A null nodeName leaves the name unchecked. The rows
// stand in the bar's order, as the test below indexes them by a button's place.
struct CreatedCase {
    const char* button;
    const char* nodeClass;
    std::int32_t typeCode;
    const char* nodeName;
};

// The node each button makes (the placed ones through a press in the bar).
const CreatedCase kCreated[] = {
    {"EmmiterButton", "EmitterNode", 4, "Emitter"},
    {"ParticleButton", "ParticleNode", 5, "Particle"},
    {"AuxilaryButton", "AuxilaryNode", 6, "Auxiliary"},
    {"ForcesButton", "ForcesNode", 2, nullptr},
    {"ForcesTurbulenceButton", "ForcesNodeTurbulence", 2, nullptr},
    {"FieldsButton", "FieldsNode", 2, nullptr},
    {"ReplicatorEmitterButton", "ReplicatorEmitterNode", 2, nullptr},
    {"TransformButton", "TransformNode", 2, nullptr},
    {"MotionButton", "MotionNode", 2, nullptr},
    {"LightsButton", "LightsNode", 2, nullptr},
    {"ModelButton", "ModelNode", 8, nullptr},
    {"MaterialButton", "MaterialNode", 7, nullptr},
    {"ModelDeformButton", "ModelDeformNode", 2, nullptr},
    {"UIGroupButton", "UIGroupNode", -1, "Group"},
    {"SplitterButton", "SplitterNode", 9, nullptr},
    {"OverrideButton", "OverrideNode", 9, nullptr},
    {"PhysicsParamsButton", "PhysicsParamsNode", 2, nullptr},
    {"PhysicsForcesButton", "PhysicsForcesNode", 2, nullptr},
};

TEST_F(MenuBarTest, APressMakesTheButtonsNodeUnderThePointerAndTheDragCarriesIt) {
    // The nodes pile up from one pass to the next, so each pass compares with the box count before
    // its own press.
    for (int i = 0; i < MenuBar::kPlacedButtons; ++i) {
        const CreatedCase& c = kCreated[i];
        SCOPED_TRACE(c.button);
        const std::size_t before = editor->NodeBoxes().size();
        // Somewhere inside the i-th button.
        const int x = kBarX + 5 + i % 20;
        // The offset shifts with i to try different spots yet stays inside 27 by 32: button 17 is
        // pressed at x = 22, y = 26 + 476 + 20 = 522, which is 20 below its top.
        const int y = kBarY + 28 * i + 3 + i % 20;
        Press(x, y);
        ASSERT_EQ(editor->NodeBoxes().size(), before + 1);
        BasicNodeUI* box = editor->NodeBoxes().back();
        ASSERT_NE(box->node, nullptr);
        EXPECT_STREQ(box->node->GetClassName(), c.nodeClass);
        EXPECT_EQ(box->node->typeCode, c.typeCode);
        if (c.nodeName != nullptr) {
            EXPECT_STREQ(dynamic_cast<NodeWithExternalControls*>(box->node)->NodeName(), c.nodeName);
        }
        // Box and node are tied by the uid: the tree must find the same node under the box's
        // number.
        EXPECT_EQ(box->uid, box->node->uid);
        EXPECT_EQ(data.graph.treeHouse->FindNodeByUID(box->uid), box->node);
        // The box hangs with its corner 10 left of and 10 above the pointer.
        EXPECT_EQ(box->rect.left, x - 10);
        EXPECT_EQ(box->rect.top, y - 10);
        // The press hands the pointer from the button to the new box. Were the button still
        // current, the drags below would go to it.
        EXPECT_EQ(data.currentElement, static_cast<GRBaseUIElement*>(box));

        const GR_Rect bar = editor->menuBar->rect;
        const GR_Rect start = box->rect;
        // Two steps, the second partly backwards: +150, +40 and then +(50 + i), -10 must add up to
        // +(200 + i), +30.
        DragTo(x + 150, y + 40);
        DragTo(x + 200 + i, y + 30);
        Release();
        EXPECT_EQ(box->rect.left, start.left + 200 + i);
        EXPECT_EQ(box->rect.top, start.top + 30);
        EXPECT_EQ(box->rect.right - box->rect.left, start.right - start.left);
        EXPECT_EQ(editor->menuBar->rect, bar) << "the bar moved with the node";
        EXPECT_EQ(data.currentElement, nullptr);
    }
    EXPECT_EQ(data.graph.treeHouse->NodeCount(), MenuBar::kPlacedButtons);
}

TEST_F(MenuBarTest, TheGroupButtonMakesAUIGroup) {
    // The group button is the fourteenth, index 13: 26 + 364 + 10 gives y = 400.
    Press(10, kBarY + 28 * 13 + 10);
    ASSERT_EQ(editor->NodeBoxes().size(), 1u);
    BasicNodeUI* box = editor->NodeBoxes().front();
    EXPECT_EQ(box->node->typeCode, -1);
    EXPECT_EQ(box->node->nodeSignature, UIGroupNode::kGroupSignature);
    EXPECT_TRUE(KM_IsUIGroupBox(box));
    Release();
}

TEST_F(MenuBarTest, TheUnplacedButtonsMakeTheirNodes) {
    struct Case {
        std::unique_ptr<MenuBarEntry> button;
        const char* nodeClass;
        const char* nodeName;
    };
    Case cases[] = {{Make<GridEmitterButton>(&data), "EmitterNode", "Grid"},
                    {Make<ShapeButton>(&data), "ShapeNode", "Shape"},
                    {Make<ReplicatorButton>(&data), "ReplicatorNode", nullptr},
                    {Make<SettingsButton>(&data), "LightsNode", nullptr},
                    {Make<LayerSetButton>(&data), "LayerSetNode", "Layer set"},
                    {Make<BlackHoleButton>(&data), "FieldsNode", nullptr}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.button->GetClassName());
        // Hung under the bar, so that the button finds the editor.
        MenuBarEntry* button = c.button.release();
        // release() has emptied the case's pointer, so the button is not deleted at the end of the
        // test while the bar still lists it as a child.
        editor->menuBar->AddChild(button);
        // Far below the bar's bottom, so that it overlaps no placed button.
        button->MoveTo(0, 2000);
        // There is no hit test here: the pointer and the current element are set by hand as Press
        // would set them, and the box must land at 300 - 10, 200 - 10.
        ev().currentPosition = GR_PointShort{300, 200};
        data.currentElement = button;
        button->MouseDown();
        BasicNodeUI* box = editor->NodeBoxes().back();
        ASSERT_NE(box->node, nullptr);
        EXPECT_STREQ(box->node->GetClassName(), c.nodeClass);
        if (c.nodeName != nullptr) {
            EXPECT_STREQ(dynamic_cast<NodeWithExternalControls*>(box->node)->NodeName(), c.nodeName);
        }
        EXPECT_EQ(box->rect.left, 290);
        EXPECT_EQ(box->rect.top, 190);
        Release();
    }
    // The grid button came first, so its node is in the first box: an emitter with the grid type
    // preset and typeFixed set.
    auto* grid = dynamic_cast<EmitterNode*>(editor->NodeBoxes().front()->node);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->emitterType, EmitterNode::kGridType);
    EXPECT_EQ(grid->typeFixed, 1);
}

TEST_F(MenuBarTest, DraggingTheBarsEmptyPartMovesNothing) {
    // A bystander in the graph, to show that dragging the bar neither scrolls nor moves nodes.
    BasicNodeUI* box = editor->CreateNewNode(new EmitterNode(&data));
    box->MoveTo(200, 100);
    const GR_Rect bar = editor->menuBar->rect;
    const GR_Rect buttons = static_cast<GRBaseUIElement*>(editor->menuBar->children[0])->rect;
    // Below the last button, inside the bar.
    Press(10, kBarY + 600);
    // y = 626 is below the last button's bottom at 529 and above the bar's at 1529, so the hit is
    // the bar itself.
    EXPECT_EQ(data.currentElement, static_cast<GRBaseUIElement*>(editor->menuBar));
    DragTo(60, kBarY + 700);
    DragTo(300, kBarY + 200);
    Release();
    EXPECT_EQ(editor->menuBar->rect, bar);
    EXPECT_EQ(static_cast<GRBaseUIElement*>(editor->menuBar->children[0])->rect, buttons);
    EXPECT_EQ(box->rect.left, 200);
    EXPECT_EQ(box->rect.top, 100);
    EXPECT_EQ(editor->NodeBoxes().size(), 1u);
    EXPECT_EQ(editor->bandActive, 0) << "a press on the bar started a rubber band";
}

TEST_F(MenuBarTest, WithoutAGraphAPressMakesNothing) {
    // Moving the tree out leaves a null pointer in the global data; the button must then make
    // neither a node nor a box.
    std::unique_ptr<TreeHouse> tree = std::move(data.graph.treeHouse);
    Press(10, kBarY + 10);
    EXPECT_TRUE(editor->NodeBoxes().empty());
    Release();
    data.graph.treeHouse = std::move(tree);
    EXPECT_EQ(data.graph.treeHouse->NodeCount(), 0);
}

TEST_F(MenuBarTest, TheBarDrawsItsButtonsBackgroundAndIcons) {
    // Tall enough to show the last button, which ends at 529, and some bar below it.
    NewCanvas(200, 560);
    Draw();
    Save("menu_bar.png");
    // The bar's fill below the buttons, (0.1, 0.1, 0.1).
    const Pixel fill = Px(16, kBarY + 520);
    // 0.1 * 255 is 25.5, hence 26 with a tolerance of 1.
    EXPECT_NEAR(fill[0], 26, 1);
    EXPECT_NEAR(fill[1], 26, 1);
    // Each button shows its icon over the background: the button's area is not the bar's fill.
    for (int i = 0; i < MenuBar::kPlacedButtons; ++i) {
        int differing = 0;
        // Rows 2 to 24 and columns 2 to 29 leave out the edges and the gap between buttons; of
        // these 23 * 28 = 644 pixels more than 50 must differ.
        for (int y = kBarY + 28 * i + 2; y < kBarY + 28 * i + 25; ++y)
            for (int x = 2; x < 30; ++x)
                differing += Px(x, y) != fill;
        EXPECT_GT(differing, 50) << "button " << i << " drew nothing";
    }
}

// The buttons are drawn as wide as the node boxes, from images of that size, so nothing is scaled:
// each icon's letters keep the image's own pixels, and what lies right of the bar stays the editor's
// ground, so the bar covers no node placed beside it.
TEST_F(MenuBarTest, ButtonImagesAreDrawnAtTheirSizeAndNothingRightOfTheBar) {
    NewCanvas(200, 560);
    Draw();
    for (int i = 0; i < MenuBar::kPlacedButtons; ++i) {
        SCOPED_TRACE(kMenuBarButtonKinds[i].className);
        // Background and icon are both checked, because either one would be scaled if its size
        // differed from the drawn one.
        for (const std::int32_t image : {MenuBarEntry::kBackgroundImage, kMenuBarButtonKinds[i].icon}) {
            ASSERT_NE(images[std::size_t(image)], nullptr);
            EXPECT_EQ(images[std::size_t(image)]->vars.width, MenuBarEntry::kDrawnWidth) << image;
            EXPECT_EQ(images[std::size_t(image)]->vars.height, MenuBarEntry::kHeight) << image;
        }
        const int y = kBarY + 28 * i + MenuBarEntry::kHeight / 2;
        // x = 150 is well right of the bar and gives the bare background of the same row to
        // compare with.
        const Pixel ground = Px(150, y);
        // Starts at column 34 for a bar 33 wide and goes on past the image's full width, where an
        // image spilling over the bar would show.
        for (int x = editor->menuBar->rect.right + 1; x < MenuBarEntry::kDrawnWidth + 10; ++x)
            ASSERT_EQ(Px(x, y), ground) << x;
    }
}

} // namespace
