// Host time from seconds, the editor image set and the node link test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "host/include/Quorvale_Suite.h"
#include "host/src/host.h"
#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

TEST(GraphUiHelpers, Float2TimeTruncatesTowardZero) {
    struct Case {
        float seconds;
        std::int32_t scale;
        A_long value;
    };
    const Case cases[] = {
        {0.5f, 30, 15},
        {0.99f, 1, 0},
        {-0.99f, 1, 0},
        {-1.5f, 10, -15},
        {2.0f, 2500, 5000},
        {0.0f, 24, 0},
        {1e12f, 1000, 2147483647},
    };
    for (const Case& c : cases) {
        const A_Time t = Float2Time(c.seconds, c.scale);
        EXPECT_EQ(t.value, c.value) << c.seconds << " s at " << c.scale;
        EXPECT_EQ(t.scale, static_cast<A_u_long>(c.scale));
    }
    EXPECT_EQ(Time2Frames(12.5f), 0);
}

// The rows of the editor's image list, one name each, in order.
std::vector<std::string> ImageListRows() {
    const std::string list =
        std::string(QUORVALE_SOURCE_DIR) + "/Quorvale_panel/AE/boxes/EditorImageNames.inc";
    std::ifstream in(list);
    EXPECT_TRUE(in.good()) << list;
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 3 && line.front() == '"' && line.compare(line.size() - 2, 2, "\",") == 0)
            rows.push_back(line.substr(1, line.size() - 3));
    return rows;
}

// The table holds the list's 68 rows in index order, naming 66 files: 0 and 3 (the connector dot)
// name one file, 20 and 28 another.
TEST(GraphUiHelpers, ImageNameTableIsTheImageList) {
    const std::vector<std::string> rows = ImageListRows();
    ASSERT_EQ(rows.size(), std::size_t(kEditorImageCount));
    for (int i = 0; i < kEditorImageCount; ++i) {
        const std::size_t n = strnlen(kEditorImageNames[i], kEditorImageNameSize);
        ASSERT_GT(n, 4u) << i;
        ASSERT_LT(n, static_cast<std::size_t>(kEditorImageNameSize)) << i;
        EXPECT_EQ(kEditorImageNames[i], rows[std::size_t(i)]) << i;
        EXPECT_EQ(std::string(kEditorImageNames[i]).substr(n - 4), ".png") << i;
    }
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(), 66u);
    EXPECT_STREQ(kEditorImageNames[kEditorImageConnectorDot], kEditorImageNames[0]);
    EXPECT_STREQ(kEditorImageNames[20], kEditorImageNames[28]);
}

TEST(GraphUiHelpers, EveryTableEntryIsInTheFolderTheCompanionNames) {
    host::Host::Options options;
    options.record_calls = true;
    options.resource_folder = GRAPH_UI_RESOURCE_DIR;
    host::Host h(options);
    const QRV_QuorvaleSuite1* companion = nullptr;
    ASSERT_EQ(h.basicSuite()->AcquireSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1,
                                           reinterpret_cast<const void**>(&companion)),
              0);
    char folder[1024] = {};
    ASSERT_EQ(companion->QRV_GetResourceFolder(folder), 0);
    h.basicSuite()->ReleaseSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1);
    ASSERT_EQ(std::string(folder), options.resource_folder);
    for (const char* name : kEditorImageNames) {
        GRFX_ImageFile file((std::string(folder) + name).c_str());
        EXPECT_TRUE(file.HasImage()) << name << ": " << file.error;
        EXPECT_GT(file.vars.width, 0) << name;
    }
}

TEST(GraphUiHelpers, ImageSetLoadsFromAColonSeparatedFolderAndReleasesOnce) {
    std::string folder = GRAPH_UI_RESOURCE_DIR; // ends in '/'
    for (char& ch : folder)
        if (ch == '/')
            ch = ':';
    GRFX_ImageFile* images[kEditorImageCount];
    std::memset(images, 0xA5, sizeof images); // entries are cleared before they are filled
    LoadImageArray(nullptr, images, folder.c_str());
    for (int i = 0; i < kEditorImageCount; ++i) {
        ASSERT_NE(images[i], nullptr) << i;
        EXPECT_TRUE(images[i]->HasImage()) << kEditorImageNames[i] << ": " << images[i]->error;
    }
    // Indices naming one file still get images of their own.
    EXPECT_NE(images[0], images[3]);
    EXPECT_EQ(images[0]->vars.width, images[3]->vars.width);

    QuorvaleGlobalData data;
    data.editor.imageTable = images;
    ReleaseImageArray(&data);
    for (GRFX_ImageFile* image : images)
        EXPECT_EQ(image, nullptr);
    ReleaseImageArray(images);
    ReleaseImageArray(static_cast<GRFX_ImageFile**>(nullptr));
}

TEST(GraphUiHelpers, MissingFilesStillGiveImageObjects) {
    GRFX_ImageFile* images[kEditorImageCount] = {};
    LoadImageArray(nullptr, images, "/nonexistent/quorvale/images/");
    for (GRFX_ImageFile* image : images) {
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->HasImage());
    }
    ReleaseImageArray(images);
}

TEST(GraphUiHelpers, NodeWithoutLinksHasZeroConnections) {
    GraphUiTestNode a(0, 1, "A"), b(1, 0, "B"), none(0, 0, "None");
    a.SetupNewNode();
    b.SetupNewNode();
    EXPECT_TRUE(CheckNodeZeroConnections(&none));
    EXPECT_TRUE(CheckNodeZeroConnections(&a));
    LinkData(a.connectors[0], b.connectors[0]);
    EXPECT_FALSE(CheckNodeZeroConnections(&a));
    EXPECT_FALSE(CheckNodeZeroConnections(&b));
    a.connectors[0]->RemoveLink(b.connectors[0]);
    b.connectors[0]->RemoveLink(a.connectors[0]);
    EXPECT_TRUE(CheckNodeZeroConnections(&a));
    EXPECT_TRUE(CheckNodeZeroConnections(&b));
}

TEST(GraphUiHelpers, AnUndoGroupLeftOpenIsEndedOnce) {
    host::Host h{host::Host::Options::recordingCalls()};
    QuorvaleGlobalData data;
    data.host.pica_basicP = h.basicSuite();
    GR_UIGlobalData& ui = data; // the UI port closes it through the UI global data
    ui.CloseOpenUndoGroup();
    EXPECT_EQ(h.countCalls("EndUndoGroup"), 0u);
    data.editor.undoGroupOpen = 1;
    ui.CloseOpenUndoGroup();
    EXPECT_EQ(h.countCalls("EndUndoGroup"), 1u);
    EXPECT_EQ(data.editor.undoGroupOpen, 0);
    ui.CloseOpenUndoGroup();
    EXPECT_EQ(h.countCalls("EndUndoGroup"), 1u);
    // Without host access the flag still clears.
    data.host.pica_basicP = nullptr;
    data.editor.undoGroupOpen = 1;
    ui.CloseOpenUndoGroup();
    EXPECT_EQ(data.editor.undoGroupOpen, 0);
}

class GraphUiProjectHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        data.host.pica_basicP = h.basicSuite();
        compItem = h.newComp("Main", 200, 100, 25, 2);
        layer = h.addSolid(*compItem->comp, "Solid", {1, 1, 1, 1}, 200, 100);
    }
    host::Host h{host::Host::Options::recordingCalls()};
    QuorvaleGlobalData data;
    host::Item* compItem = nullptr;
    host::Layer* layer = nullptr;
};

TEST_F(GraphUiProjectHelpers, DuplicatesGoIntoOneQuorvaleFolder) {
    // Two compositions standing for duplicates of the main one, filed one after the other.
    host::Item* first = h.newComp("Copy 1", 200, 100, 25, 2);
    host::Item* second = h.newComp("Copy 2", 200, 100, 25, 2);
    auto item = [](host::Item* i) { return reinterpret_cast<AEGP_ItemH>(i); };
    EXPECT_TRUE(duplicateQuorvaleComp(item(first), item(compItem), &data));
    // The folder now the project's first item is found all the same.
    auto& all = h.project().items;
    auto folder = std::find_if(all.begin(), all.end(), [](const auto& i) { return i->name == "Quorvale"; });
    ASSERT_NE(folder, all.end());
    std::rotate(all.begin() + 1, folder, folder + 1);
    EXPECT_TRUE(duplicateQuorvaleComp(item(second), item(compItem), &data));
    std::vector<host::Item*> folders;
    for (const auto& i : h.project().items)
        if (i->type == AEGP_ItemType_FOLDER && i->name == "Quorvale")
            folders.push_back(i.get());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->parent, h.project().root());
    for (host::Item* copy : {first, second}) {
        EXPECT_EQ(copy->parent, folders[0]);
        EXPECT_EQ(copy->name, "Main");
    }
    // A host that refuses the duplicate leaves the project as it was; the answer is still true.
    h.project().active = compItem;
    const std::size_t items = h.project().items.size();
    h.inject["AEGP_DuplicateComp"] = PF_Err_OUT_OF_MEMORY;
    EXPECT_TRUE(duplicateCreateComp(&data));
    EXPECT_EQ(h.project().items.size(), items);
}

TEST_F(GraphUiProjectHelpers, TheActiveCompIsDuplicatedAndFiled) {
    layer->stream(AEGP_LayerStream_POSITION)->value.v = {120, 80, 0, 0};
    h.project().active = compItem;
    const std::size_t items = h.project().items.size();
    h.startUndoGroup("Duplicate");
    EXPECT_TRUE(duplicateCreateComp(&data));
    h.endUndoGroup();
    EXPECT_TRUE(duplicateCreateComp(&data)); // no group open: a step of its own
    // Two copies and one folder; both copies filed there under the source's name.
    ASSERT_EQ(h.project().items.size(), items + 3);
    host::Item* folder = nullptr;
    std::vector<host::Item*> copies;
    for (const auto& i : h.project().items) {
        if (i->type == AEGP_ItemType_FOLDER && i->name == "Quorvale")
            folder = i.get();
        else if (i->comp && i.get() != compItem)
            copies.push_back(i.get());
    }
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(copies.size(), 2u);
    for (host::Item* copy : copies) {
        EXPECT_EQ(copy->parent, folder);
        EXPECT_EQ(copy->name, "Main");
        EXPECT_EQ(copy->width, 200);
        EXPECT_EQ(copy->height, 100);
        EXPECT_EQ(copy->comp->fps, 25);
        ASSERT_EQ(copy->comp->layers.size(), 1u);
        EXPECT_EQ(copy->comp->layers[0]->name, "Solid");
        EXPECT_EQ(copy->comp->layers[0]->stream(AEGP_LayerStream_POSITION)->value.v[0], 120);
    }
    EXPECT_EQ(compItem->parent, h.project().root());
    EXPECT_EQ(h.project().active, compItem);
    // Undo takes the copies out again, one step each.
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(std::count_if(h.project().items.begin(), h.project().items.end(),
                            [](const auto& i) { return bool(i->comp); }),
              1);
}

TEST_F(GraphUiProjectHelpers, LayerTransformAndPlacement) {
    layer->stream(AEGP_LayerStream_POSITION)->value.v = {120, 80, 0, 0};
    layer->stream(AEGP_LayerStream_ANCHORPOINT)->value.v = {10, 20, 0, 0};
    layer->stream(AEGP_LayerStream_ROTATION)->value.v = {90, 0, 0, 0};
    AEGP_LayerH handle = reinterpret_cast<AEGP_LayerH>(layer);
    const KM_LayerTransformation t = GetLayerTransformationAtTime(handle, 0.5f, &data);
    EXPECT_FLOAT_EQ(t.positionX, 120);
    EXPECT_FLOAT_EQ(t.positionY, 80);
    EXPECT_FLOAT_EQ(t.anchorX, 10);
    EXPECT_FLOAT_EQ(t.anchorY, 20);
    EXPECT_FLOAT_EQ(t.rotation, 90);
    EXPECT_EQ(t.positionVaries, 0);

    // The anchor point (10, 20) lands on the position (120, 80).
    const PF_FloatMatrix m = returnLayerMatrix(handle, &data, A_Time{0, 25});
    const double x = 10, y = 20;
    EXPECT_NEAR(x * m.mat[0][0] + y * m.mat[1][0] + m.mat[2][0], 120, 1e-6);
    EXPECT_NEAR(x * m.mat[0][1] + y * m.mat[1][1] + m.mat[2][1], 80, 1e-6);
    EXPECT_NEAR(m.mat[2][2], 1, 1e-12);
    // No host access: the identity and an untouched record.
    const PF_FloatMatrix id = returnLayerMatrix(handle, nullptr, A_Time{0, 25});
    EXPECT_EQ(id.mat[0][0], 1);
    EXPECT_EQ(id.mat[2][0], 0);
}

} // namespace
