// Paths kept relative to the project file, and paths taken from preset data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "host/src/host.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(FilePaths, RelativeAndBack) {
    struct Case {
        const char* path;
        const char* project;
        const char* relative;
    };
    const Case cases[] = {
        {"/a/b/c.png", "/a/d/p.aep", "../b/c.png"},           // sibling folder of the project's
        {"/a/d/c.png", "/a/d/p.aep", "c.png"},                // beside the project
        {"/a/d/e/c.png", "/a/d/p.aep", "e/c.png"},            // below it
        {"/x/y/c.png", "/a/d/e/p.aep", "../../../x/y/c.png"}, // only the root in common
        {"/a/b/c.png", "/a\\d\\p.aep", "../b/c.png"},         // either separator
    };
    for (const Case& k : cases) {
        EXPECT_EQ(MakePathARelativeToB(k.path, k.project), k.relative) << k.path;
        EXPECT_EQ(MakeRelativePathAAbsoluteFromB(k.relative, k.project), k.path) << k.path;
    }
    // A first character that differs from the project path's keeps the path unchanged.
    EXPECT_EQ(MakePathARelativeToB("C:/pics/c.png", "/a/d/p.aep"), "C:/pics/c.png");
    // Without a separator in the common part there is no common folder either.
    EXPECT_EQ(MakePathARelativeToB("abc.png", "abd.aep"), "abc.png");
    // A second character ':' is taken as absolute.
    EXPECT_EQ(MakeRelativePathAAbsoluteFromB("C:/pics/c.png", "/a/d/p.aep"), "C:/pics/c.png");
    // More levels than the project path has end at its root.
    EXPECT_EQ(MakeRelativePathAAbsoluteFromB("../../../x.png", "/a/p.aep"), "/x.png");
}

TEST(FilePaths, SmallHelpers) {
    EXPECT_TRUE(IsFolderSeparator('/'));
    EXPECT_TRUE(IsFolderSeparator('\\'));
    EXPECT_FALSE(IsFolderSeparator(':'));
    const A_UTF16Char text[] = {'a', 'b', 'c', 0};
    const A_UTF16Char empty[] = {0};
    EXPECT_EQ(strlen16(text), 3);
    EXPECT_EQ(strlen16(empty), 0);
    EXPECT_EQ(strlen16(nullptr), -1);
}

TEST(FilePaths, PresetPathsStayInsideThePresetFolders) {
    const std::string user = QuorvaleUserPresetsFolder();
    const std::string system = QuorvaleSystemPresetsFolder();
    EXPECT_EQ(system, "/usr/local/share/Vantrelle/Quorvale/Presets");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(user, std::string(home ? home : "") + "/Documents/Vantrelle/Quorvale/Presets");

    struct Case {
        std::string path;
        std::string accepted;
    };
    const Case cases[] = {
        {user + "/All presets/a.json", user + "/All presets/a.json"},
        {system + "/objects/./cube.obj", system + "/objects/cube.obj"},
        {"~/Documents/Vantrelle/Quorvale/Presets/x.png", user + "/x.png"},
        {user + "/../../../../etc/passwd", ""},
        {system + "/../Presets2/x.png", ""},
        {system + "x/y.png", ""},   // a sibling folder whose name starts alike
        {system, ""},               // the folder itself names no file
        {"All presets/a.json", ""}, // relative
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(AcceptPresetPath(k.path), k.accepted) << k.path;
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warning.find("warning") != std::string::npos, k.accepted.empty() && !k.path.empty())
            << k.path;
    }
}

// A preset folder tree in a scratch folder that stands in for the home folder (restored afterwards).
class PresetLinks : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        const char* home = std::getenv("HOME");
        hadHome_ = home != nullptr;
        oldHome_ = hadHome_ ? home : "";
    }
    void TearDown() override {
        if (hadHome_)
            setenv("HOME", oldHome_.c_str(), 1);
        else
            unsetenv("HOME");
        ScratchDirTest::TearDown();
    }
    // Points HOME at `home` under the scratch folder and returns the user's preset folder there.
    std::filesystem::path UseHome(const std::string& home) {
        setenv("HOME", (dir_ / home).c_str(), 1);
        return QuorvaleUserPresetsFolder();
    }

private:
    bool hadHome_ = false;
    std::string oldHome_;
};

TEST_F(PresetLinks, LinksLeadingOutOfThePresetFolderAreRefused) {
    namespace fs = std::filesystem;
    const fs::path user = UseHome("home");
    ASSERT_EQ(user, dir_ / "home/Documents/Vantrelle/Quorvale/Presets");
    fs::create_directories(user / "objects");
    fs::create_directories(dir_ / "outside");
    write("outside/secret.txt", "secret");
    write("home/Documents/Vantrelle/Quorvale/Presets/objects/cube.obj", "v 0 0 0");
    fs::create_directory_symlink(dir_ / "outside", user / "escape");
    fs::create_symlink(dir_ / "outside/secret.txt", user / "leak.json");
    fs::create_directory_symlink(user / "objects", user / "inner");

    struct Case {
        fs::path path;
        bool accepted;
    };
    const Case cases[] = {
        {user / "objects/cube.obj", true},
        {user / "inner/cube.obj", true},     // a link that stays inside
        {user / "new.json", true},           // not there yet
        {user / "escape/secret.txt", false}, // through a linked folder
        {user / "escape/new.png", false},    // a file not there yet behind the link
        {user / "leak.json", false},         // a linked file
        {user / "objects/../escape/secret.txt", false},
    };
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        const std::string accepted = AcceptPresetPath(k.path.string());
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, k.accepted ? k.path.lexically_normal().string() : "") << k.path;
        EXPECT_EQ(warning.find("warning") != std::string::npos, !k.accepted) << k.path;
    }
}

// A preset folder that is itself a link elsewhere still takes the files inside it.
TEST_F(PresetLinks, LinkedPresetFolderKeepsItsFiles) {
    namespace fs = std::filesystem;
    const fs::path user = UseHome("home");
    fs::create_directories(dir_ / "elsewhere/presets");
    fs::create_directories(user.parent_path());
    fs::create_directory_symlink(dir_ / "elsewhere/presets", user);
    write("elsewhere/presets/a.json", "{}");
    EXPECT_EQ(AcceptPresetPath((user / "a.json").string()), (user / "a.json").string());
    EXPECT_EQ(AcceptPresetPath((user / "b.json").string()), (user / "b.json").string());
}

// The project file path comes from the host, and a relative path follows the project when it moves.
TEST(FilePaths, FilePathInfoFollowsTheProject) {
    host::Host h;
    EXPECT_EQ(GetAEProjectFilePath(h.basicSuite()), "");

    FilePathInfo unsaved;
    unsaved.SetPath("/a/b/c.png", h.basicSuite());
    EXPECT_EQ(unsaved.relativePath, "");
    EXPECT_EQ(unsaved.GetPath(h.basicSuite()), "/a/b/c.png");

    h.project().path = "/a/d/p.aep";
    EXPECT_EQ(GetAEProjectFilePath(h.basicSuite()), "/a/d/p.aep");
    FilePathInfo info;
    info.SetPath("/a/b/c.png", h.basicSuite());
    EXPECT_EQ(info.relativePath, "../b/c.png");
    testing::internal::CaptureStderr();
    EXPECT_EQ(info.GetPath(h.basicSuite()), "/a/b/c.png");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/a/b/c.png"), std::string::npos);

    // Moved together with its files.
    h.project().path = "/moved/d/p.aep";
    testing::internal::CaptureStderr();
    EXPECT_EQ(info.GetPath(h.basicSuite()), "/moved/b/c.png");
    testing::internal::GetCapturedStderr();

    // A project without a file has nothing to resolve against: the path as set.
    h.project().path.clear();
    EXPECT_EQ(info.GetPath(h.basicSuite()), "/a/b/c.png");

    // A preset path outside the preset folders is not taken.
    h.project().path = "/a/d/p.aep";
    FilePathInfo preset;
    testing::internal::CaptureStderr();
    preset.SetPresetPath("/etc/passwd", h.basicSuite());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(preset.path, "");
    EXPECT_EQ(preset.GetPath(h.basicSuite()), "");
}

// The main effect keeps its "Cache Folder" as a file-path value: written through the host in a saved
// project, the value holds the path and its form relative to the project file, byte for byte.
TEST(FilePaths, CacheFolderValueHasGoldenBytesAndFollowsTheProject) {
    host::Host h;
    std::string error;
    h.loadPlugins(QUORVALE_PLUGIN_DIR, &error);
    host::Plugin* main = h.findPlugin("KM Quorvale_effect_0_6");
    if (main == nullptr)
        GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
    h.newComp("Comp", 16, 16, 25, 1);
    host::Layer* layer = h.addSolid(*h.firstComp(), "Solid", {1, 1, 1, 1}, 16, 16);
    host::EffectInstance* m = nullptr;
    ASSERT_EQ(h.applyEffect(*layer, *main, &m), PF_Err_NONE);

    const std::string folder = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/graph-core/cache-folder";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(h.save(folder + "/p.json", &error), PF_Err_NONE) << error;
    host::Value on;
    on.v[0] = 2; // "Simulation:" on
    ASSERT_EQ(h.setParam(*m, kMainParamSimulation, on), PF_Err_NONE);

    const std::vector<uint8_t> stored =
        h.handleBytes(m->streams[std::size_t(kMainParamCacheFolder)].value.arb);
    ASSERT_GT(stored.size(), 56u);
    const std::string absolute(reinterpret_cast<const char*>(&stored[48]));
    const std::string prefix = folder + "/Quorvale_Cache/";
    ASSERT_EQ(absolute.rfind(prefix, 0), 0u) << absolute;
    const std::string relative = "Quorvale_Cache/" + absolute.substr(prefix.size());

    std::vector<uint8_t> golden = {
        1, 0, 0, 0, 1, 0, 0, 0, 0x76, 0x5E, 0xDF, 0x01, 0, 0, 0, 0, // versions, marker
        1, 0, 0, 0, 0, 0, 0, 0,                                     // holds a payload
        0, 0, 0, 0, 0, 0, 0, 0,                                     // unique number, copied below
        0, 0, 0, 0, 1, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0, // length, inline
    };
    const std::int32_t length = std::int32_t(absolute.size() + relative.size() + 10);
    std::memcpy(&golden[32], &length, 4);
    golden.insert(golden.end(), absolute.begin(), absolute.end());
    golden.push_back(0);
    golden.insert(golden.end(), relative.begin(), relative.end());
    golden.push_back(0);
    golden.resize(golden.size() + 8 + 8, 0); // two int32, 8 reserved bytes
    std::uint64_t unique = 0;
    std::memcpy(&unique, &stored[24], 8);
    EXPECT_NE(unique, 0u);
    std::memcpy(&golden[24], &stored[24], 8);
    EXPECT_EQ(stored, golden);

    // The project moved together with its cache folder: the relative form finds it.
    FilePathInfo info;
    info.path = absolute;
    info.relativePath = relative;
    h.project().path = "/moved/p.json";
    testing::internal::CaptureStderr();
    EXPECT_EQ(info.GetPath(h.basicSuite()), "/moved/" + relative);
    testing::internal::GetCapturedStderr();
    h.exit();
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
}

} // namespace
