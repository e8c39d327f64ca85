// The editor root: its children, drawing, bundle paths, the top bar, and the help and lock buttons.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "editor/MainUiRootElements.h"
#include "editor/MenuBar.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "tests/editor_root/editor_root_fixture.h"

namespace {

using EditorRoot = EditorRootFixture;

// Binary mode keeps the bytes as they are on disk, so the result can be compared exactly with a
// script the host ran. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(EditorRoot, ChildrenInOrderAtTheirPlaces) {
    ASSERT_EQ(editor->ChildCount(), 8);
    const BasicDataFacilities* expected[] = {
        editor->LinkContainer(), editor->NodeContainer(), editor->overview,   editor->menuBar,
        editor->statusBar,       editor->topBar,          editor->helpButton, editor->lockButton};
    for (int i = 0; i < 8; ++i) {
        // Two null pointers would compare equal, so each expected child is checked first.
        EXPECT_NE(expected[i], nullptr) << i;
        EXPECT_EQ(editor->children[i], expected[i]) << i;
    }
    EXPECT_NE(dynamic_cast<StatusBar*>(editor->statusBar), nullptr);
    struct Place {
        const GRBaseUIElement* element;
        GR_Rect rect;
    };
    // Places as the constructor leaves them, since nothing has been drawn: the first draw
    // stretches the bars and moves the help button to the right edge.
    const Place places[] = {{editor->menuBar, {26, 0, 26 + 1503, 33}},
                            {editor->statusBar, {400, 0, 420, 800}},
                            {editor->topBar, {0, 20, 25, 820}},
                            {editor->helpButton, {0, 400, 25, 452}},
                            {editor->lockButton, {0, 0, 25, 16}}};
    for (const Place& p : places)
        EXPECT_EQ(p.element->rect, p.rect) << p.element->GetClassName();
    EXPECT_EQ(editor->rect, (GR_Rect{0, 0, 1000, 1000}));
    EXPECT_FALSE(editor->helpButton->draggable);
    EXPECT_FALSE(editor->lockButton->draggable);
    EXPECT_STREQ(editor->helpButton->Label(), "Help");
    EXPECT_STREQ(editor->lockButton->Label(), "Help");
    EXPECT_STREQ(editor->topBar->label, "Comp:");
    EXPECT_STREQ(editor->helpButton->GetClassName(), "HelpButton");
    EXPECT_STREQ(editor->lockButton->GetClassName(), "LockButton");
}

TEST_F(EditorRoot, StatusTexts) {
    // The end-to-end test expects the same text where a collapsed group hides its members, so a
    // change here must be made there too.
    EXPECT_STREQ(editor->myStatusMsg(), "Ready");
    EXPECT_STREQ(editor->topBar->myStatusMsg(),
                 "Click to load currently selected layer, Right-click to select manually");
}

TEST_F(EditorRoot, RectCenterTruncatesTowardsZero) {
    struct Case {
        GR_Rect rect;
        float x, y;
    };
    // Rects run top, left, bottom, right. For {-5, -3, 0, 0} the exact centre is x = -1.5, y =
    // -2.5; cutting the fraction gives -1 and -2, where rounding down would give -2 and -3.
    const Case cases[] = {
        {{0, 0, 10, 20}, 10, 5},    {{1, 1, 4, 4}, 2, 2},   {{-5, -3, 0, 0}, -1, -2},
        {{-7, -9, -2, -4}, -6, -4}, {{-1, -1, 0, 0}, 0, 0}, {{100, 30, 127, 130}, 80, 113},
    };
    for (const Case& c : cases) {
        const GR_PointFloat p = RectCenter(c.rect);
        EXPECT_EQ(p.x, c.x) << c.rect.left << ".." << c.rect.right;
        EXPECT_EQ(p.y, c.y) << c.rect.top << ".." << c.rect.bottom;
    }
}

// The help button sits at the drawing area's right edge minus 1 minus its width, whatever the width.
TEST_F(EditorRoot, HelpButtonFollowsTheAreasRightEdge) {
    // 53 is the width at which the button's left edge comes to 0. Narrower areas push it outside:
    // 30 gives -23 and 1 gives -52, with no clamping.
    for (int width : {640, 300, 53, 30, 1}) {
        NewCanvas(width, 120);
        Draw();
        EXPECT_EQ(editor->helpButton->rect.left, width - 1 - 52) << width;
        EXPECT_EQ(editor->helpButton->rect.right, width - 1) << width;
        EXPECT_EQ(editor->helpButton->rect.top, 0);
        EXPECT_EQ(editor->rect, (GR_Rect{0, 0, 120, width}));
    }
}

// Overview at the bottom-right corner, 20 above the bottom; status bar and top bar stretched.
TEST_F(EditorRoot, DrawingPlacesTheBarsInTheArea) {
    NewCanvas(500, 360);
    Draw();
    ASSERT_NE(editor->overview, nullptr);
    const GR_Rect o = editor->overview->rect;
    EXPECT_EQ(o.right, 500);
    EXPECT_EQ(o.bottom, 360 - 20);
    // The left edge stays at 20, clear of the lock button, which ends at 16; only the right edge
    // follows the area.
    EXPECT_EQ(editor->topBar->rect, (GR_Rect{0, 20, 25, 500}));
    EXPECT_EQ(editor->statusBar->rect.bottom, 360);
    EXPECT_EQ(editor->statusBar->rect.right, 500);
    Save("root_empty.png");
    // Background and bars (0.1), the help button's body (0.08) with its left edge line (0.2).
    struct Sample {
        int x, y, value;
    };
    // Channel values are the shades times 255: 0.1 gives 26, 0.08 gives 20 and 0.2 gives 51. In a
    // width of 500 the help button runs from 447 to 499, so x = 447 is its edge line and x = 492
    // its body.
    const Sample samples[] = {{300, 200, 26}, {300, 355, 26}, {300, 20, 26}, {492, 20, 20}, {447, 12, 51}};
    for (const Sample& p : samples)
        EXPECT_NEAR(Px(p.x, p.y)[0], p.value, 1) << p.x << ", " << p.y;
}

// Framing scrolls the graph, boxes and connectors, into the part of the area that the menu bar, the
// top bar and the status bar leave free, far enough in that the overview stays hidden; a graph too
// large for it starts at its top-left corner.
TEST_F(EditorRoot, FramingScrollsTheGraphClearOfTheBarsAndKeepsTheOverviewHidden) {
    NewCanvas(800, 500);
    const GR_Rect area{0, 0, 500, 800};
    const GR_Rect free = editor->FreeGraphArea(area);
    EXPECT_GE(free.left, editor->menuBar->rect.right);
    EXPECT_GE(free.top, TopUIBar::kHeight);
    // `at` holds the boxes' top-left corners, and `fits` is what FrameGraph must return for them.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> at;
        bool fits;
    };
    const Case cases[] = {
        {"under the node buttons and the top bar", {{0, 0}, {40, 60}}, true},
        {"past the right and bottom edges", {{600, 380}, {760, 470}, {700, 300}}, true},
        {"wider than the free part", {{0, 100}, {900, 120}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BasicNodeUI*> boxes;
        for (auto [x, y] : c.at) {
            boxes.push_back(editor->CreateNewNode(new EmitterNode(&data)));
            boxes.back()->MoveTo(x, y);
        }
        EXPECT_EQ(editor->FrameGraph(area), c.fits);
        // The bounds are gathered from the boxes and their children, because connectors sit on a
        // box's edges and can reach beyond its own rect. Seeding with the first box avoids a false
        // corner at 0, 0.
        GR_Rect bounds = boxes.front()->rect;
        for (BasicNodeUI* box : boxes)
            for (BasicDataFacilities* part : box->children) {
                const GR_Rect r = dynamic_cast<GRBaseUIElement*>(part)->rect;
                bounds = GR_Rect{std::min(bounds.top, r.top), std::min(bounds.left, r.left),
                                 std::max(bounds.bottom, r.bottom), std::max(bounds.right, r.right)};
            }
        for (BasicNodeUI* box : boxes)
            bounds =
                GR_Rect{std::min(bounds.top, box->rect.top), std::min(bounds.left, box->rect.left),
                        std::max(bounds.bottom, box->rect.bottom), std::max(bounds.right, box->rect.right)};
        if (c.fits) {
            EXPECT_GE(bounds.top, free.top);
            EXPECT_GE(bounds.left, free.left);
            EXPECT_LE(bounds.bottom, free.bottom);
            EXPECT_LE(bounds.right, free.right);
            Draw();
            EXPECT_FALSE(editor->overview->hit) << "every box lies well inside the area";
        } else {
            // Too wide means the start is what matters: the left edge lands exactly on the free
            // part, and the graph runs out to the right.
            EXPECT_EQ(bounds.left, free.left) << "from the free part's left edge";
            EXPECT_GE(bounds.top, free.top) << "centred in the height it fits";
        }
        // Nothing resets this flag in the loop, so making and moving the boxes, and removing those
        // of the case before, must leave it at 0 as well.
        EXPECT_EQ(data.editor.graphChanged, 0) << "a scroll changes no node";
        // Each case must start from an empty graph, and the last check after the loop needs one.
        for (BasicNodeUI* box : boxes)
            editor->RemoveNode(box);
    }
    EXPECT_TRUE(editor->FrameGraph(area)) << "an empty graph fits";
}

// The rows of the pixels brighter than the bar within the columns, top and bottom; {-1, -1} for none.
std::pair<int, int> InkRows(const host::DrawbotCanvas& canvas, int x0, int x1, int y0, int y1) {
    // Walks the rows downwards: the first row with ink sets both ends, each later one moves only
    // the second, so ink in rows 6 to 14 gives {6, 14} even with blank rows between. The end
    // column x1 and the end row y1 are not read.
    std::pair<int, int> rows{-1, -1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (canvas.pixel(x, y)[0] > 128) {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
                break;
            }
    return rows;
}

// The top bar's label, the help button's and the status text lie whole inside their bars: no ink on
// the bar's edge rows, none above it.
TEST_F(EditorRoot, BarTextsLieInsideTheirBars) {
    NewCanvas(640, 300);
    dynamic_cast<StatusBar*>(editor->statusBar)->SetText("Ready");
    Draw();
    Save("root_bar_texts.png");
    struct Bar {
        const char* what;
        GR_Rect rect;
    };
    const Bar bars[] = {{"top bar", editor->topBar->rect},
                        {"help button", editor->helpButton->rect},
                        {"status bar", editor->statusBar->rect}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.what);
        // Left of the help button for the top bar's label.
        const int right = std::min(b.rect.right, b.rect.left + 48);
        // The search starts 8 rows above the bar, but not above the canvas, so that text spilling
        // over the upper edge is found. At 640 wide the top bar is read in columns 22 to 67, the
        // help button in 589 to 634.
        const auto [top, bottom] =
            InkRows(*canvas, b.rect.left + 2, right, std::max(b.rect.top - 8, 0), b.rect.bottom);
        ASSERT_GE(top, 0) << "no text drawn";
        // In a bar from 0 to 25 the ink must stay within rows 2 to 23.
        EXPECT_GT(top, b.rect.top + 1);
        EXPECT_LT(bottom, b.rect.bottom - 1);
    }
}

// Bundle i takes colour i mod 6 and offset i mod 5: the seventh takes the first colour again with
// the second offset.
TEST_F(EditorRoot, BundlePathColourAndOffsetByPlace) {
    BasicNodeUI* emitter = editor->CreateNewNode(new EmitterNode(&data));
    BasicNodeUI* particle = editor->CreateNewNode(new ParticleNode(&data));
    emitter->MoveTo(100, 50);
    particle->MoveTo(100, 250);
    // Both boxes share one centre column, so the path between them is a vertical line and its
    // horizontal offset can be read off in one row.
    const GR_PointFloat c = RectCenter(emitter->rect);
    ASSERT_EQ(c.x, RectCenter(particle->rect).x);

    data.persist.generalBundleData = std::make_unique<GeneralBundleData>();
    // Seven is one more than the six colours, which shows both cycles: place 5 has the sixth
    // colour but offset 0 again, place 6 the first colour with offset 1.
    for (int i = 0; i < 7; ++i) {
        auto* bundle = new NodeBundle;
        bundle->emitter = static_cast<QuorvaleBasicNode*>(emitter->node);
        bundle->particle = static_cast<QuorvaleBasicNode*>(particle->node);
        data.persist.generalBundleData->nodeBundles.push_back(bundle);
    }
    struct Case {
        int place;
        int dx, dy;
        Pixel colour; // the line's colour at half alpha over black
    };
    // At half alpha over black a full channel gives 128, and 26 comes from 0.2.
    const Case cases[] = {{0, 0, 0, {128, 128, 26, 255}},     {1, 10, 10, {128, 26, 128, 255}},
                          {2, -10, -10, {26, 128, 128, 255}}, {3, -10, 10, {128, 26, 26, 255}},
                          {4, 10, -10, {26, 128, 26, 255}},   {5, 0, 0, {26, 26, 128, 255}},
                          {6, 10, 10, {128, 128, 26, 255}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.place);
        // A new canvas for each bundle, since a half transparent line would mix with one drawn
        // before it.
        NewCanvas(300, 400);
        DrawEvent([&] { editor->DrawBundlePath(data.persist.generalBundleData->nodeBundles[k.place]); });
        const int x = static_cast<int>(c.x) + k.dx;
        // Row 160 lies about midway between the box centres, so even shifted by 10 it is well
        // within the line, whichever way the offset goes.
        const int midY = 160 + k.dy;
        const Pixel on = Px(x, midY);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(on[ch], k.colour[ch], 3) << "channel " << ch;
        // 3 pixels wide about the line, nothing beyond.
        EXPECT_EQ(Px(x - 4, midY), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(Px(x + 4, midY), (Pixel{0, 0, 0, 255}));
        if (k.place == 6)
            Save("bundle_path_7.png");
    }
    // A bundle that is not in the list counts as the first.
    NodeBundle stray;
    stray.emitter = static_cast<QuorvaleBasicNode*>(emitter->node);
    stray.particle = static_cast<QuorvaleBasicNode*>(particle->node);
    NewCanvas(300, 400);
    DrawEvent([&] { editor->DrawBundlePath(&stray); });
    EXPECT_NEAR(Px(static_cast<int>(c.x), 160)[0], 128, 3);
    EXPECT_NEAR(Px(static_cast<int>(c.x), 160)[2], 26, 3);
}

TEST_F(EditorRoot, BundlePathSkipsNodesWithoutABoxAndVisitsManipulatorsInOrder) {
    BasicNodeUI* emitter = editor->CreateNewNode(new EmitterNode(&data));
    BasicNodeUI* force = editor->CreateNewNode(new ForcesNode(&data));
    BasicNodeUI* particle = editor->CreateNewNode(new ParticleNode(&data));
    emitter->MoveTo(20, 20);    // centre (70, 33)
    force->MoveTo(200, 20);     // centre (250, 33)
    particle->MoveTo(200, 220); // centre (250, 233)
    // Not given to the editor, so it has no box. It stands first among the manipulators: a path
    // that stopped at it instead of skipping it would not reach the force.
    ForcesNode boxless;
    NodeBundle bundle;
    bundle.emitter = static_cast<QuorvaleBasicNode*>(emitter->node);
    bundle.downwardManipulators.push_back(&boxless);
    bundle.downwardManipulators.push_back(static_cast<QuorvaleBasicNode*>(force->node));
    bundle.particle = static_cast<QuorvaleBasicNode*>(particle->node);
    NewCanvas(320, 300);
    DrawEvent([&] { editor->DrawBundlePath(&bundle); });
    Save("bundle_path_turns.png");
    // Emitter -> force along y = 33, force -> particle along x = 250; nothing straight from the
    // emitter to the particle.
    EXPECT_GT(Px(160, 33)[0], 100);
    // With centres at (250, 33) and (250, 233) the second leg passes here. (160, 133) is the
    // midpoint of the straight line from (70, 33) to (250, 233), so colour there would mean that
    // the force was left out.
    EXPECT_GT(Px(250, 130)[0], 100);
    EXPECT_EQ(Px(160, 133), (Pixel{0, 0, 0, 255}));
}

TEST_F(EditorRoot, LockButtonTwiceRestoresStateAndIcon) {
    NewCanvas(120, 60);
    // Draws afresh and copies the 12 by 12 block of columns 5 to 16 and rows 9 to 20, row by row,
    // so that two states can be compared as a whole.
    auto iconPixels = [&] {
        Draw();
        std::vector<Pixel> pixels;
        for (int y = 9; y < 21; ++y)
            for (int x = 5; x < 17; ++x)
                pixels.push_back(Px(x, y));
        return pixels;
    };
    ASSERT_EQ(data.editor.lockButton, 1);
    EXPECT_EQ(editor->lockButton->IconImage(), LockButton::kLockedImage);
    const std::vector<Pixel> locked = iconPixels();
    Press(8, 12);
    EXPECT_EQ(data.currentElement, static_cast<GRBaseUIElement*>(editor->lockButton));
    Release();
    EXPECT_EQ(data.editor.lockButton, 0);
    EXPECT_EQ(editor->lockButton->IconImage(), LockButton::kOpenImage);
    const std::vector<Pixel> open = iconPixels();
    EXPECT_NE(open, locked) << "the icon did not change";
    Press(8, 12);
    Release();
    EXPECT_EQ(data.editor.lockButton, 1);
    EXPECT_EQ(editor->lockButton->IconImage(), LockButton::kLockedImage);
    EXPECT_EQ(iconPixels(), locked);
}

TEST_F(EditorRoot, HelpButtonRunsTheResourceFoldersScript) {
    // The name is joined on with no separator, so the folder define must end in one.
    const std::string script = ReadFile(std::string(EDITOR_ROOT_RESOURCE_DIR) + "help_script.jsx");
    ASSERT_NE(script.find("function help_script"), std::string::npos) << "the build wrote no help script";
    NewCanvas(400, 200);
    // The press needs this draw: it moves the button from its first place at 400 to 347, and 373
    // is the middle of its 52 columns.
    Draw();
    const std::size_t before = h->scripts.size();
    Press(400 - 1 - 26, 10);
    EXPECT_EQ(data.currentElement, static_cast<GRBaseUIElement*>(editor->helpButton));
    Release();
    ASSERT_EQ(h->scripts.size(), before + 1);
    EXPECT_EQ(h->scripts.back(), script);
}

// No script in the folder, an empty one, or a folder text at the companion's limit: nothing runs and
// nothing is read or written past a buffer.
TEST_F(EditorRoot, HelpButtonWithoutAScriptRunsNothing) {
    const std::filesystem::path dir = std::filesystem::path(EditorRootOutput("help")) / "";
    std::filesystem::create_directories(dir / "empty");
    // Opening for output creates the file, and closing it at once leaves it empty. The `none`
    // folder is not made.
    std::ofstream(dir / "empty" / "help_script.jsx").close();
    const std::string longFolder = dir.string() + std::string(2000, 'x') + "/";
    for (const std::string& folder : {(dir / "none/").string(), (dir / "empty/").string(), longFolder}) {
        SCOPED_TRACE(folder.substr(0, 80));
        // The editor goes before the host is replaced, and the old host's suite is forgotten while
        // that host lives, the same order as in TearDown.
        editor.reset();
        GR_ForgetPlatformBasicSuite(h->basicSuite());
        MakeHost(folder);
        editor = std::make_unique<MainUiContainer>(&data);
        const std::size_t before = h->scripts.size();
        editor->helpButton->MouseDown();
        EXPECT_EQ(h->scripts.size(), before);
    }
}

// Boxes read back from the editor's record show their kind's icon, background and title again.
TEST_F(EditorRoot, BoxesReadBackKeepTheirKindsLooks) {
    BasicNodeData* (*const makers[])(GR_UIGlobalData*) = {
        [](GR_UIGlobalData* g) -> BasicNodeData* { return new EmitterNode(g); },
        [](GR_UIGlobalData* g) -> BasicNodeData* { return new ForcesNode(g); },
        [](GR_UIGlobalData* g) -> BasicNodeData* { return new ParticleNode(g); },
        [](GR_UIGlobalData* g) -> BasicNodeData* { return new ModelNode(g); },
        [](GR_UIGlobalData* g) -> BasicNodeData* { return new LayerSetNode(g); }};
    for (auto make : makers)
        editor->CreateNewNode(make(&data));
    const std::vector<BasicNodeUI*> made = editor->NodeBoxes();
    ASSERT_EQ(made.size(), std::size(makers));
    // The size asked for beforehand must be exactly what Serialize writes, which its returned end
    // pointer shows; a larger record would run past the buffer.
    std::vector<char> record(editor->SerializeGetSize());
    ASSERT_EQ(editor->Serialize(record.data()), record.data() + record.size());

    MainUiContainer loaded(&data);
    ASSERT_NE(loaded.Deserialize(record.data(), record.data() + record.size()), nullptr);
    loaded.DeserializePostOps();
    loaded.RelinkData();
    const std::vector<BasicNodeUI*> read = loaded.NodeBoxes();
    ASSERT_EQ(read.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i]->GetClassName());
        EXPECT_STREQ(read[i]->GetClassName(), made[i]->GetClassName());
        EXPECT_STREQ(read[i]->title, made[i]->title);
        EXPECT_STREQ(read[i]->kindLabel, made[i]->kindLabel);
        EXPECT_EQ(read[i]->iconImageIndex, made[i]->iconImageIndex);
        EXPECT_EQ(read[i]->backgroundImageIndex, made[i]->backgroundImageIndex);
        EXPECT_STREQ(read[i]->myStatusMsg(), made[i]->myStatusMsg());
    }
    // `loaded` is destroyed at the end of this test, while the global data lives on into TearDown,
    // so its pointer must be on the fixture's editor again.
    data.mainUiContainer = editor.get();
}

TEST_F(EditorRoot, RightClicksChangeNothing) {
    BasicNodeUI* box = editor->CreateNewNode(new EmitterNode(&data));
    box->MoveTo(300, 300);
    const std::size_t scripts = h->scripts.size();
    // The handlers are called directly, as the fixture delivers no right clicks.
    editor->MouseRightClick();
    editor->topBar->MouseRightClick();
    contextualMenuQuorvaleLayers(&data);
    EXPECT_EQ(data.editor.chosenLayerID, 0);
    EXPECT_EQ(box->rect.left, 300);
    EXPECT_EQ(h->scripts.size(), scripts);
}

// The top bar takes the composition's one selected layer when it is an audio-visual layer that
// carries the main effect; every other selection leaves the chosen layer as it was.
class TopBarChoice : public EditorRootFixture {
protected:
    // Adds to the base fixture a composition with three layers to choose from: one with the main
    // effect, one solid without it and one light.
    void SetUp() override {
        EditorRootFixture::SetUp();
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 1) << error;
        host::Plugin* main = h->findPlugin(kQuorvaleMainMatchName);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(h->ensureSetup(*main), PF_Err_NONE);
        comp = h->newComp("Comp", 320, 240, 25, 2)->comp.get();
        withEffect = h->addSolid(*comp, "With", {1, 0.5, 0.5, 0.5}, 320, 240);
        ASSERT_EQ(h->applyEffect(*withEffect, *main, &effect), PF_Err_NONE);
        plain = h->addSolid(*comp, "Plain", {1, 0.5, 0.5, 0.5}, 320, 240);
        light = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Light");
        // The global data is given the plug-in's key and the composition by hand, the latter as
        // the host's own object cast to the opaque handle type.
        data.host.identity.mainKey = static_cast<int32_t>(main->key);
        data.host.comp = reinterpret_cast<AEGP_CompH>(comp);
    }

    // Replaces the selection instead of adding to it, so an empty list deselects. Each layer
    // pointer is passed as the handle itself.
    void Select(const std::vector<host::Layer*>& layers) {
        comp->selection.clear();
        for (host::Layer* l : layers) {
            AEGP_CollectionItemV2 item{};
            item.type = AEGP_CollectionItemType_LAYER;
            item.u.layer.layerH = reinterpret_cast<AEGP_LayerH>(l);
            comp->selection.push_back(item);
        }
    }

    // Plain pointers into the host's project, valid as long as the host h lives and not to be
    // deleted here.
    host::Comp* comp = nullptr;
    host::Layer* withEffect = nullptr;
    host::Layer* plain = nullptr;
    host::Layer* light = nullptr;
    host::EffectInstance* effect = nullptr;
};

TEST_F(TopBarChoice, OnlyOneAudioVisualLayerWithTheMainEffect) {
    // Must differ from the layer's id, so that an untouched choice can be told from a taken one.
    constexpr A_long kEarlier = 4242;
    struct Case {
        const char* what;
        std::vector<host::Layer*> selection;
        bool takes;
    };
    const Case cases[] = {{"nothing selected", {}, false},
                          {"two layers", {withEffect, plain}, false},
                          {"a light", {light}, false},
                          {"a layer without the main effect", {plain}, false},
                          {"the layer with the main effect", {withEffect}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        data.editor.chosenLayerID = kEarlier;
        // x = 300 lies between the lock button, which ends at 16, and the help button, which
        // starts at 400 before a draw.
        Press(300, 10);
        EXPECT_EQ(data.currentElement, static_cast<GRBaseUIElement*>(editor->topBar));
        Release();
        EXPECT_EQ(data.editor.chosenLayerID, c.takes ? withEffect->id : kEarlier);
    }
    // Without the composition the bar does nothing.
    Select({withEffect});
    // The selection would be taken if the composition were there, so the null handle alone must
    // stop it.
    data.host.comp = nullptr;
    data.editor.chosenLayerID = kEarlier;
    editor->topBar->MouseDown();
    EXPECT_EQ(data.editor.chosenLayerID, kEarlier);
}

} // namespace
