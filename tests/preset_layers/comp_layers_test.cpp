// The layers a preset brings, made in the host layer's composition: solids with masks, nulls, lights,
// footage, text and project layers through scripts, masks of any outline, and layers selected and
// masks named by ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "editor/presets/CompLayerUtilities.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "host/src/renderer.h"
#include "tests/preset_layers/layer_host_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks the functions that make, select and name layers for presets against a simulated host. A
// test calls one function with the fixture's global data, turns the returned handle back into a
// host::Layer and reads its source, masks, streams or flags directly. Creation tests also compare
// that layer with the front of the composition's list, where new layers appear. Failure tests take
// away one condition, such as the effect's layer or the active composition, and check that
// out-arguments and layer counts stay as they were. The constant is the length of a circle's curve
// handles as a fraction of its radius.
constexpr double kTangent = 0.552284749831;

// Top() reads whichever layer is at the front now, so it has to be called before another layer is
// made. Outline() lists the numbers in the order PF_PathVertex literals use below, which lets both
// be compared as plain arrays.
class CompLayers : public LayerHost {
protected:
    // The one layer made by a creation call: the composition's newest layer.
    host::Layer* Top() const { return comp->layers.front().get(); }

    // Vertices of the layer's mask as {x, y, in x, in y, out x, out y}.
    static std::vector<std::array<double, 6>> Outline(const host::Mask& mask) {
        std::vector<std::array<double, 6>> out;
        for (const host::MaskVertex& v : mask.outline.vertices)
            out.push_back({v.x, v.y, v.in_x, v.in_y, v.out_x, v.out_y});
        return out;
    }
};

// The default solid: composition-sized, opaque white, one circle a quarter of the width across in the
// middle.
TEST_F(CompLayers, SolidWithACentredCircle) {
    AEGP_LayerH made = nullptr;
    AEGP_LayerIDVal id = 0;
    // Neither a size nor a mask is passed, so the values checked below are the function's own
    // defaults or come from the composition.
    ASSERT_TRUE(createSolidWithMaskInComp(&global, &made, &id));
    host::Layer* solid = L(made);
    ASSERT_EQ(solid, Top());
    EXPECT_EQ(solid->id, id);
    EXPECT_EQ(solid->name, "Quorvale solid");
    ASSERT_NE(solid->source, nullptr);
    ASSERT_NE(solid->source->footage, nullptr);
    EXPECT_EQ(solid->source->footage->signature, A_u_long(AEGP_FOOTAGE_SIGNATURE_SOLID));
    EXPECT_EQ(solid->source->footage->colour, (std::array<double, 4>{1, 1, 1, 1}));
    EXPECT_EQ(solid->source->width, 1920);
    EXPECT_EQ(solid->source->height, 1080);

    ASSERT_EQ(solid->masks.size(), 1u);
    const host::Outline& outline = solid->masks[0]->outline;
    ASSERT_EQ(outline.vertices.size(), 4u);
    EXPECT_FALSE(outline.open);
    // Start values far outside the composition, so the first vertex replaces all four.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const host::MaskVertex& v : outline.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        // The radius is 1920 / 8 = 240, which makes each handle about 132.55 long. Handles lie
        // along x at some vertices and along y at others, so the length is compared, not a single
        // coordinate.
        EXPECT_NEAR(std::hypot(v.in_x, v.in_y), 240 * kTangent, 1e-9);
        EXPECT_NEAR(std::hypot(v.out_x, v.out_y), 240 * kTangent, 1e-9);
    }
    // The centre (960, 540) less and plus 240 gives 720 to 1200 across and 300 to 780 down. The
    // vertices sit at the circle's four extremes, so their bounds are those of the circle.
    EXPECT_EQ((std::array<double, 4>{minX, minY, maxX, maxY}), (std::array<double, 4>{720, 300, 1200, 780}));
}

// The numbers after the layer are width, height, left and top. The vertex order is fixed as well:
// top, right, bottom, left, with each incoming handle opposite the outgoing one.
TEST_F(CompLayers, CircleMaskVerticesAndTangents) {
    ASSERT_TRUE(createCircleMaskonLayer(&global, H(layer), 100, 100, 0, 0));
    ASSERT_EQ(layer->masks.size(), 1u);
    // Half the width, 50, times the constant; the next line pins the product so that a mistyped
    // constant shows up here first.
    const double t = 50 * kTangent;
    EXPECT_NEAR(t, 27.61423749155, 1e-11);
    const std::vector<std::array<double, 6>> expected = {
        {50, 0, -t, 0, t, 0}, {100, 50, 0, -t, 0, t}, {50, 100, t, 0, -t, 0}, {0, 50, 0, t, 0, -t}};
    const auto outline = Outline(*layer->masks[0]);
    ASSERT_EQ(outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(outline[i][k], expected[i][k], 1e-12) << i << "," << k;
    // Tangent lengths come from the width alone.
    ASSERT_TRUE(createCircleMaskonLayer(&global, H(layer), 100, 40, 10, 20));
    // The second mask is added after the first on the same layer, hence index 1.
    const auto oval = Outline(*layer->masks[1]);
    // Vertex 1 is the right-hand one: x is 10 + 100 = 110 and y is 20 + 40 / 2 = 40.
    EXPECT_EQ(oval[1][0], 110);
    EXPECT_EQ(oval[1][1], 40);
    // The vertical handle is still 27.6 although half the height is only 20.
    EXPECT_NEAR(oval[1][5], t, 1e-12);
}

TEST_F(CompLayers, MasksOfAnyOutline) {
    struct Case {
        const char* what;
        std::vector<PF_PathVertex> vertices;
        bool open;
    };
    // An outline need not enclose an area: one without vertices still makes a mask, and two
    // vertices may be closed. The handles differ in all four numbers in the open case, so swapped
    // in and out values would be noticed.
    const Case cases[] = {
        {"empty", {}, false},
        {"open three", {{0, 0, 1, 2, 3, 4}, {10, 10, 0, 0, 0, 0}, {20, 0, -1, -2, -3, -4}}, true},
        {"closed two", {{5, 6, 0, 0, 0, 0}, {7, 8, 1, 1, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        // The cases share one layer and its masks pile up, so the count is taken anew and the
        // newest mask is read from the back.
        const std::size_t before = layer->masks.size();
        ASSERT_TRUE(createGenericMaskOnLayer(&global, H(layer), c.vertices, c.open)) << c.what;
        ASSERT_EQ(layer->masks.size(), before + 1) << c.what;
        const host::Mask& mask = *layer->masks.back();
        EXPECT_EQ(mask.outline.open, c.open) << c.what;
        ASSERT_EQ(mask.outline.vertices.size(), c.vertices.size()) << c.what;
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            const PF_PathVertex& v = c.vertices[i];
            // Compared exactly: the numbers are to pass through unchanged, with no arithmetic that
            // could round them.
            EXPECT_EQ(Outline(mask)[i],
                      (std::array<double, 6>{v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y}))
                << c.what << " " << i;
        }
    }
    // No layer: no mask.
    EXPECT_FALSE(createGenericMaskOnLayer(&global, nullptr, {}));

    // A solid with one mask per outline, in order.
    Quorvale_path_data_per first, second;
    // One vertex against two, and only the second set to open, so masks made in the wrong order or
    // sharing one open state would fail.
    first.vertices = {{1, 2, 0, 0, 0, 0}};
    second.vertices = {{3, 4, 0, 0, 0, 0}, {5, 6, 0, 0, 0, 0}};
    second.open = true;
    AEGP_LayerH solid = nullptr;
    AEGP_LayerIDVal id = 0;
    ASSERT_TRUE(createSolidWithMaskInCompWithVertices(&global, &solid, &id, {first, second}));
    ASSERT_EQ(L(solid)->masks.size(), 2u);
    EXPECT_EQ(L(solid)->masks[0]->outline.vertices.size(), 1u);
    EXPECT_EQ(L(solid)->masks[1]->outline.vertices.size(), 2u);
    EXPECT_TRUE(L(solid)->masks[1]->outline.open);
    // With given outlines the solid still takes the composition's width, not the extent of its
    // masks.
    EXPECT_EQ(L(solid)->source->width, 1920);
    // Handle and ID have to lead to the same layer, since callers may keep either.
    EXPECT_EQ(ById(id), L(solid));
}

TEST_F(CompLayers, NullsTwoAndThreeD) {
    // Both kinds go through the same call; only the 3D flag may differ between the two rounds.
    for (bool is3D : {false, true}) {
        AEGP_LayerH made = nullptr;
        AEGP_LayerIDVal id = 0;
        ASSERT_TRUE(CreateNullInComp(&global, &made, &id, is3D));
        host::Layer* null = L(made);
        EXPECT_EQ(null, Top());
        EXPECT_EQ(null->id, id);
        EXPECT_EQ(null->name, "Quorvale Null");
        EXPECT_NE(null->flags & AEGP_LayerFlag_NULL_LAYER, 0);
        EXPECT_EQ((null->flags & AEGP_LayerFlag_LAYER_IS_3D) != 0, is3D);
        // The same 10 that the fixture passes when it makes the composition, so a null lasts as
        // long as its composition.
        EXPECT_EQ(null->duration, 10);
    }
    // A host refusal leaves the out-arguments as they were.
    h->inject["AEGP_CreateNullInComp"] = PF_Err_OUT_OF_MEMORY;
    // Starting values that a successful call would not produce, so that a write to either one is
    // seen.
    AEGP_LayerH untouched = H(layer);
    AEGP_LayerIDVal id = -7;
    EXPECT_FALSE(CreateNullInComp(&global, &untouched, &id, true));
    EXPECT_EQ(untouched, H(layer));
    EXPECT_EQ(id, -7);
    // Takes the refusal away again; otherwise the next failure could come from it and not from the
    // missing layer.
    h->inject.clear();
    // Without the main effect's layer there is no composition to make it in.
    global.host.layer = nullptr;
    EXPECT_FALSE(CreateNullInComp(&global, &untouched, &id, false));
    // The fixture's layer and the two nulls of the loop; the two failed calls added none.
    EXPECT_EQ(comp->layers.size(), 3u);
}

TEST_F(CompLayers, LightsOfEveryType) {
    // The type is matched with its case: "Spot" is not "spot" and, as an unknown name, becomes a
    // point light without an error.
    const std::pair<const char*, AEGP_LightType> cases[] = {{"parallel", AEGP_LightType_PARALLEL},
                                                            {"spot", AEGP_LightType_SPOT},
                                                            {"ambient", AEGP_LightType_AMBIENT},
                                                            {"point", AEGP_LightType_POINT},
                                                            {"Spot", AEGP_LightType_POINT}};
    for (const auto& [type, expected] : cases) {
        AEGP_LayerH made = nullptr;
        AEGP_LayerIDVal id = 0;
        ASSERT_TRUE(createLightInComp(&global, &made, std::string("Key ") + type, type, &id));
        host::Layer* light = L(made);
        EXPECT_EQ(light->object_type, AEGP_ObjectType_LIGHT);
        EXPECT_EQ(light->light_type, expected) << type;
        EXPECT_EQ(light->name, std::string("Key ") + type);
        EXPECT_EQ(light->id, id);
        // The position is 100, 100 for each type, so it does not depend on the composition's size.
        EXPECT_EQ(ValueOf(light, AEGP_LayerStream_POSITION)[0], 100);
        EXPECT_EQ(ValueOf(light, AEGP_LayerStream_POSITION)[1], 100);
    }
}

// Adds a folder holding a real image to the fixture, because an import of a missing file fails
// before anything reaches the project.
class CompFootage : public CompLayers {
protected:
    void SetUp() override {
        CompLayers::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process ID and test name together keep runs at the same time, and tests of one run, out
        // of each other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("quorvale_CompFootage_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::create_directories(dir);
        host::Image image;
        image.width = 4;
        image.height = 2;
        // The 2 is the image's height: the buffer has to hold rowbytes() for each row before it is
        // written.
        image.bytes.assign(image.rowbytes() * 2, 255);
        std::string error;
        ASSERT_TRUE(host::writePng((dir / "grain.png").string(), image, &error)) << error;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not keep the base class from cleaning up.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CompLayers::TearDown();
    }
    // Counts by exact path and skips items without footage, such as folders and compositions. A
    // second import of the same file would raise the count to 2.
    std::size_t FootageItems(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& item : h->project().items)
            n += item->footage != nullptr && item->footage->path == path;
        return n;
    }
    std::filesystem::path dir;
};

TEST_F(CompFootage, ImportedAndAddedWithItsVideoOff) {
    const std::string path = (dir / "grain.png").string();
    AEGP_LayerH made = nullptr;
    AEGP_LayerIDVal id = 0;
    ASSERT_TRUE(importFootageIntoProjectComp(&global, &made, &id, path));
    host::Layer* footage = L(made);
    EXPECT_EQ(footage, Top());
    EXPECT_EQ(footage->id, id);
    // The flag is read as a mask: the result is 0 when the layer's video switch is off, whatever
    // other flags are set.
    EXPECT_EQ(footage->flags & AEGP_LayerFlag_VIDEO_ACTIVE, 0);
    ASSERT_NE(footage->source, nullptr);
    EXPECT_EQ(footage->source->footage->path, path);
    // The item lies directly in the project's root, not in a folder of its own.
    EXPECT_EQ(footage->source->parent, h->project().root());
    EXPECT_EQ(FootageItems(path), 1u);
}

// Footage that cannot be added stays in the project; a file that is no footage adds nothing.
TEST_F(CompFootage, StaysInTheProjectWhenItCannotBeAdded) {
    const std::string path = (dir / "grain.png").string();
    // Without the effect's layer there is no composition to add to, but the import comes before
    // that step and has already succeeded.
    global.host.layer = nullptr;
    AEGP_LayerH made = nullptr;
    AEGP_LayerIDVal id = 0;
    EXPECT_FALSE(importFootageIntoProjectComp(&global, &made, &id, path));
    // Both out-arguments keep their starting values, so a caller cannot take the imported item for
    // a layer.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(FootageItems(path), 1u);
    EXPECT_EQ(comp->layers.size(), 1u);

    // Puts the layer back, so that the missing file is the sole reason for the second failure.
    global.host.layer = H(layer);
    // The first part left its item in the project, so the count is compared with this one and not
    // with an empty project.
    const std::size_t items = h->project().items.size();
    EXPECT_FALSE(importFootageIntoProjectComp(&global, &made, &id, (dir / "missing.png").string()));
    EXPECT_EQ(h->project().items.size(), items);
    EXPECT_EQ(comp->layers.size(), 1u);
}

// Texts reach the script as one string literal; the size as a number, the default for anything that
// is no positive decimal number.
TEST_F(CompLayers, TextLayersThroughTheScript) {
    // The size goes in as text, as the preset holds it; the last member is what has to stand in
    // the script.
    struct Case {
        const char* what;
        std::string text;
        std::string size;
        std::string written;
    };
    // The size is written without quotes, so "72);alert(1" copied as it is would end the call and
    // start another. "1e3" gets the default although std::stod would read 1000. The last text
    // holds the UTF-8 bytes of the line separator U+2028; its literal is split before "c" because
    // a hex escape would otherwise take that letter as another digit.
    const Case cases[] = {
        {"plain", "Title", "72", "72"},
        {"fraction", "Title", "12.5", "12.5"},
        {"no number", "Title", "big", "250"},
        {"number and more", "Title", "72);alert(1", "250"},
        {"negative", "Title", "-5", "250"},
        {"exponent", "Title", "1e3", "250"},
        {"empty", "Title", "", "250"},
        {"quote, backslash, line break, separator",
         "it's a \\ \n b\xE2\x80\xA8"
         "c",
         "500", "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the indices 0 and 1 below mean this call's scripts.
        h->scripts.clear();
        AEGP_LayerH made = nullptr;
        AEGP_LayerIDVal id = 0;
        ASSERT_TRUE(createTexttInComp(&global, &made, &id, c.text, c.size));
        // The first script defines the function and the second calls it, so their order matters.
        ASSERT_EQ(h->scripts.size(), 2u);
        EXPECT_NE(h->scripts[0].find("function addQuorvaleText(txt, txtSize)"), std::string::npos);
        EXPECT_EQ(h->scripts[1], "addQuorvaleText(" + GR_ScriptString(c.text) + ", " + c.written + ");");
        host::Layer* text = L(made);
        EXPECT_EQ(text, Top());
        EXPECT_EQ(text->id, id);
        EXPECT_EQ(text->object_type, AEGP_ObjectType_TEXT);
        EXPECT_EQ(text->name, "Quorvale Text");
        // One string argument, decoded back to the text exactly.
        EXPECT_EQ(text->text, c.text);
        // Shows that the script really ran with the number: "12.5" arrives as 12.5 and a refused
        // size as 250.
        EXPECT_EQ(text->text_size, std::stod(c.written));
    }
}

// A project asset: the import is an undo step of its own; without an active composition nothing is
// added.
TEST_F(CompLayers, ProjectAssetsThroughTheScript) {
    // Spaces, an apostrophe and a backslash each have to survive being quoted in the script.
    const std::string path = "/presets/Fire/All presets/Materials/Projects/it's \\ odd.aep";
    // With no active composition the script has nowhere to add the asset, which is what makes the
    // call fail.
    h->project().active = nullptr;
    // The state in the middle of applying a preset: the flag in the global data and the host's own
    // undo group have to agree.
    global.editor.undoGroupOpen = 1;
    h->startUndoGroup("Apply preset");
    // Calls up to here include the group opened above; the check further down starts after them.
    const std::size_t calls = h->calls.size();
    AEGP_LayerH made = H(layer);
    AEGP_LayerIDVal id = 5;
    // The script is run all the same, as the two recorded scripts show; the failure tells that no
    // layer came of it.
    EXPECT_FALSE(ImportProjectAsset(&global, &made, &id, path, "Intro"));
    EXPECT_EQ(made, H(layer));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(comp->layers.size(), 1u);
    ASSERT_EQ(h->scripts.size(), 2u);
    for (const char* defined : {"function searchLibraryForAsset(holder, folder, name)",
                                "function processLibAsset(", "app.project.importFile"})
        EXPECT_NE(h->scripts[0].find(defined), std::string::npos) << defined;
    EXPECT_EQ(h->scripts[1], "processLibAsset(" + GR_ScriptString(path) + ", 'Intro');");
    // The runner got the path whole.
    ASSERT_FALSE(h->alerts.empty());
    EXPECT_NE(h->alerts.back().find("\"" + path + "\""), std::string::npos) << h->alerts.back();
    std::vector<std::string> undo;
    for (std::size_t i = calls; i < h->calls.size(); ++i)
        if (h->calls[i].name == "EndUndoGroup" || h->calls[i].name == "StartUndoGroup")
            undo.push_back(h->calls[i].name + ":" + h->calls[i].args);
    // The open group is closed before the import and a new one started after it, which keeps the
    // import apart from the steps around it.
    EXPECT_EQ(undo, (std::vector<std::string>{"EndUndoGroup:", "StartUndoGroup:"}));
    // Still marked as open, so whoever opened the first group can close the second in the same
    // way.
    EXPECT_EQ(global.editor.undoGroupOpen, 1);
    // Closes the group that the call left open.
    h->endUndoGroup();
}

TEST_F(CompLayers, SelectingLayersById) {
    host::Layer* second = h->addLayer(*comp, AEGP_ObjectType_AV, "Second");
    host::Layer* third = h->addLayer(*comp, AEGP_ObjectType_AV, "Third");
    // Lists the selection in its order; an item that is no layer shows as -1 and does not drop out
    // unseen.
    auto selected = [&] {
        std::vector<A_long> ids;
        for (const AEGP_CollectionItemV2& item : comp->selection)
            ids.push_back(item.type == AEGP_CollectionItemType_LAYER ? L(item.u.layer.layerH)->id : -1);
        return ids;
    };
    ASSERT_TRUE(selectLayerById(second->id, &global));
    EXPECT_EQ(selected(), (std::vector<A_long>{second->id}));
    const AEGP_LayerIDVal both[] = {layer->id, third->id};
    ASSERT_TRUE(selectLayersById(both, 2, &global));
    // Selecting several adds to what is selected, so the second layer stays in front. Selecting a
    // single one replaces the selection, as the next step shows.
    EXPECT_EQ(selected(), (std::vector<A_long>{second->id, layer->id, third->id}));
    // One missing ID leaves the selection as it was.
    ASSERT_TRUE(selectLayerById(third->id, &global));
    // The first ID exists, so this also checks that the found layer is not selected before the
    // missing one is noticed.
    const AEGP_LayerIDVal missing[] = {layer->id, 999};
    EXPECT_FALSE(selectLayersById(missing, 2, &global));
    EXPECT_EQ(selected(), (std::vector<A_long>{third->id}));
    EXPECT_FALSE(selectLayerById(999, &global));
    EXPECT_EQ(selected(), (std::vector<A_long>{third->id}));
    // Without an active composition nothing is selected.
    h->project().active = nullptr;
    EXPECT_FALSE(selectLayerById(second->id, &global));
    EXPECT_EQ(selected(), (std::vector<A_long>{third->id}));
}

TEST_F(CompLayers, NullObjectAnchoredAtItsPositionAndSelected) {
    ASSERT_TRUE(createNullObject(&global));
    host::Layer* null = Top();
    EXPECT_NE(null, layer);
    EXPECT_NE(null->flags & AEGP_LayerFlag_NULL_LAYER, 0);
    // The two streams are compared with each other and not with fixed numbers, so the test holds
    // wherever the null is placed.
    EXPECT_EQ(ValueOf(null, AEGP_LayerStream_ANCHORPOINT), ValueOf(null, AEGP_LayerStream_POSITION));
    // The new null is the whole selection, not an addition to it.
    ASSERT_EQ(comp->selection.size(), 1u);
    EXPECT_EQ(L(comp->selection[0].u.layer.layerH), null);
}

TEST_F(CompLayers, MaskNamesById) {
    h->addMask(*layer)->name = "Left";
    h->addMask(*layer)->name = "Right";
    struct Case {
        A_long layerId;
        int index;
        const char* name; // null: none
    };
    // Two names and three misses: an index just past the end, a negative one, and a layer ID that
    // does not exist.
    const Case cases[] = {{layer->id, 0, "Left"},
                          {layer->id, 1, "Right"},
                          {layer->id, 2, nullptr},
                          {layer->id, -1, nullptr},
                          {999, 0, nullptr}};
    for (const Case& c : cases) {
        char name[300];
        std::strcpy(name, "unchanged");
        // One expected name decides both checks: a miss returns false and leaves the caller's
        // buffer as it was.
        EXPECT_EQ(GetMaskNameByID(c.layerId, nullptr, name, c.index, &global), c.name != nullptr) << c.index;
        EXPECT_STREQ(name, c.name != nullptr ? c.name : "unchanged") << c.index;
    }
}

} // namespace
