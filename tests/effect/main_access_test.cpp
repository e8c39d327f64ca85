// Access functions shared by every effect: the stored form of file-path values and the plane
// geometry helpers.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

FilePathDataHandler Sample() {
    FilePathDataHandler h;
    h.filePath.path = "/a/b.obj";
    h.filePath.relativePath = "x";
    h.firstValue = 7;
    h.secondValue = -2;
    return h;
}

} // namespace

TEST(FilePathData, StoredBlockHasTheDocumentedBytes) {
    const std::vector<unsigned char> block = Sample().StoredBlock(0x1122334455667788ull);
    const std::vector<unsigned char> golden = {
        0x01, 0,    0,    0,    0x01, 0,    0,    0,    0x76, 0x5E, 0xDF,
        0x01, 0,    0,    0,    0,                      // format, version, marker
        0x01, 0,    0,    0,    0,    0,    0,    0,    // holds a payload
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, // unique number
        19,   0,    0,    0,    1,    0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,                                     // length, inline
        '/',  'a',  '/',  'b',  '.',  'o',  'b',  'j',  0,    'x',  0, // two paths
        7,    0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF,                // two int32
        0,    0,    0,    0,    0,    0,    0,    0};                  // reserved
    EXPECT_EQ(block, golden);
}

TEST(FilePathData, StoredBlockRoundTripsAndEmptyPathsStayEmpty) {
    for (const FilePathDataHandler& in : {Sample(), FilePathDataHandler()}) {
        const std::vector<unsigned char> block = in.StoredBlock(42);
        EXPECT_EQ(block.size(), 56 + in.filePath.path.size() + in.filePath.relativePath.size() + 10);
        FilePathDataHandler out;
        out.filePath.path = "stale";
        ASSERT_TRUE(out.ReadStoredBlock(block.data(), block.size()));
        EXPECT_EQ(out.filePath.path, in.filePath.path);
        EXPECT_EQ(out.filePath.relativePath, in.filePath.relativePath);
        EXPECT_EQ(out.firstValue, in.firstValue);
        EXPECT_EQ(out.secondValue, in.secondValue);
    }
}

TEST(FilePathData, ABlockWithoutPayloadGivesAnEmptyPath) {
    // The parameter's default value: 56 bytes, content kind 0.
    std::vector<unsigned char> block(56, 0);
    const int32_t one = 1, marker = 31415926;
    std::memcpy(block.data(), &one, 4);
    std::memcpy(block.data() + 4, &one, 4);
    std::memcpy(block.data() + 8, &marker, 4);
    block[36] = 1;
    FilePathDataHandler h;
    h.filePath.path = "/old";
    ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
    EXPECT_EQ(h.GetPath(), "");
}

TEST(FilePathData, DamagedBlocksAreRefusedAndLoseNothing) {
    const std::vector<unsigned char> good = Sample().StoredBlock(1);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", std::vector<unsigned char>(good.begin(), good.begin() + 40)});
    cases.push_back({"payload cut short", std::vector<unsigned char>(good.begin(), good.begin() + 60)});
    {
        std::vector<unsigned char> b = good;
        b[8] = 0; // marker
        cases.push_back({"no marker", b});
    }
    {
        std::vector<unsigned char> b = good;
        b[32] = 0xFF, b[33] = 0xFF, b[34] = 0xFF, b[35] = 0x7F; // length past the bytes
        cases.push_back({"length too long", b});
    }
    {
        std::vector<unsigned char> b = good;
        b[36] = 0; // payload behind an address
        cases.push_back({"not inline", b});
    }
    {
        // A payload of 3 bytes with no NUL.
        FilePathDataHandler h;
        std::vector<unsigned char> b = h.StoredBlock(1);
        b.resize(56 + 3, 'z');
        b[32] = 3;
        std::fill(b.begin() + 48, b.end(), 'z');
        cases.push_back({"first path without NUL", b});
    }
    {
        // Both paths, but the integers cut to 4 bytes.
        std::vector<unsigned char> b = good;
        b[32] = 15;
        b.resize(56 + 15);
        cases.push_back({"integers cut short", b});
    }
    for (const Case& c : cases) {
        FilePathDataHandler h;
        h.filePath.path = "kept";
        h.secondValue = 5;
        EXPECT_FALSE(h.ReadStoredBlock(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(h.filePath.path, "kept") << c.name;
        EXPECT_EQ(h.secondValue, 5) << c.name;
    }
}

TEST(FilePathData, PresetJsonNamesTheFileUnderTheObjectsFolder) {
    struct Case {
        const char* path;
        const char* value;
    };
    for (const Case& c : {Case{"/models/rock.obj", "/All presets/Materials/Objects/rock.obj"}, Case{"", ""},
                          Case{"/models/", ""}}) {
        FilePathDataHandler h;
        h.SetPath(c.path);
        GRFX_JsonItem* item = h.GetDataToJson();
        std::string text;
        item->Stringify(&text);
        delete item;
        EXPECT_EQ(text.rfind("{", 0), 0u) << text;
        EXPECT_NE(text.find("\"time\":0"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\"value\":\"") + c.value + "\""), std::string::npos) << text;
    }
}

TEST(FilePathData, PresetJsonOfTheObjectsFolderAloneClearsThePath) {
    for (const char* value : {"/All presets/Materials/Objects/", ""}) {
        GRFX_JsonItem item;
        GRFX_JsonItem::AllocateAndCopyStr(&item.text, item.textMem, value);
        FilePathDataHandler h;
        h.SetPath("/old.obj");
        h.SetDataWithJson(&item);
        EXPECT_EQ(h.GetPath(), "") << value;
    }
}

namespace {

// Preset folders under a home folder of the test's own; HOME is put back at the end.
struct PresetHome : QuorvalePresetFolders {
    std::string savedHome;
    std::string home;
    PresetHome() {
        const char* h = std::getenv("HOME");
        savedHome = h != nullptr ? h : "";
        home = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/effect-access/home";
        std::filesystem::create_directories(SecondPresetFolder());
        std::ofstream(SecondPresetFolder() + "rock.obj") << "v 0 0 0\n";
        setenv("HOME", home.c_str(), 1);
    }
    ~PresetHome() override { setenv("HOME", savedHome.c_str(), 1); }
    std::string FirstPresetFolder() const override { return home + "/Documents/Vantrelle/Quorvale/Presets"; }
    std::string SecondPresetFolder() const override { return FirstPresetFolder() + "/All presets/Objects/"; }
};

} // namespace

TEST(FilePathData, PresetJsonFindsFilesOnlyInsideThePresetFolders) {
    PresetHome presets;
    struct Case {
        const char* text;
        std::string path;
    };
    const std::string first = presets.FirstPresetFolder();
    const std::string second = presets.SecondPresetFolder();
    for (const Case& c :
         {Case{"rock.obj", second + "rock.obj"}, Case{"/elsewhere/rock.obj", second + "rock.obj"},
          Case{"/All presets/Objects/missing.obj", first + "/All presets/Objects/missing.obj"},
          Case{"/../../../../../../etc/passwd", ""}, Case{"/a/../../../x.obj", ""}}) {
        GRFX_JsonItem item;
        GRFX_JsonItem::AllocateAndCopyStr(&item.text, item.textMem, c.text);
        FilePathDataHandler h(&presets);
        h.SetPath("/old.obj");
        h.SetDataWithJson(&item);
        EXPECT_EQ(h.GetPath(),
                  c.path.empty() ? "" : std::filesystem::path(c.path).lexically_normal().string())
            << c.text;
    }
}

TEST(PresetFolder, StartsInTheUserFolderWhenItExists) {
    std::string folder = "unchanged";
    {
        PresetHome presets; // makes the user folder
        get_start_preset_folder(folder);
        EXPECT_EQ(folder, presets.FirstPresetFolder());
    }
    // A home without the folder (and no system-wide one on a test machine) leaves the text as it is.
    const char* saved = std::getenv("HOME");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("HOME", (std::string(QUORVALE_TEST_OUTPUT_DIR) + "/effect-access/no-home").c_str(), 1);
    folder = "unchanged";
    get_start_preset_folder(folder);
    setenv("HOME", keep.c_str(), 1);
    if (!std::filesystem::is_directory("/usr/local/share/Vantrelle/Quorvale/Presets")) {
        EXPECT_EQ(folder, "unchanged");
    }
}

TEST(Geometry, DifferencesAndDistances) {
    // a − b keeps its sign's factor 1 when it moves a further from 0, else takes the factor.
    EXPECT_FLOAT_EQ(DiffWithNegateFactor(5, 2, 0.5f), 3);
    EXPECT_FLOAT_EQ(DiffWithNegateFactor(2, 5, 0.5f), -1.5f);
    EXPECT_FLOAT_EQ(DiffWithNegateFactor(-5, -2, 0.5f), -3);
    EXPECT_FLOAT_EQ(DiffWithNegateFactor(-2, -5, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(DiffWithNegateFactor(0, 1, 0.25f), -0.25f);
    EXPECT_FLOAT_EQ(DiffWithFactor(4, 1, 2), 6);
    EXPECT_FLOAT_EQ(Length(0, 0, 3, 4), 5);
    float dx = 0, dy = 0;
    RelativeAzimuth(3, 4, 0, 0, &dx, &dy);
    EXPECT_FLOAT_EQ(dx, 0.6f);
    EXPECT_FLOAT_EQ(dy, 0.8f);
    RelativeAzimuth(1, 1, 1, 1, &dx, &dy);
    EXPECT_TRUE(std::isnan(dx) && std::isnan(dy));
}
