#include "models/prepare/model_sequence.h"
#include "obj_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ModelSequence : public testing::Test {
protected:
    void touch(const std::string& name) { std::ofstream((dir_.path() / name).string()) << "v 0 0 0\n"; }
    std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
    std::vector<std::string> members(const std::string& path, const std::string& extension = ".obj") const {
        std::vector<std::string> files;
        list_sequence_files(path, extension, files);
        std::sort(files.begin(), files.end());
        return files;
    }
    models_test::temp_dir dir_{"model_sequence"};
};

TEST_F(ModelSequence, MembersShareLengthPrefixAndExtension) {
    for (const char* name : {"shape_0001.obj", "shape_0100.obj", "shape_0012.obj", "shape_12.obj",
                             "shape_0012.OBJ", "shape_ab12.obj", "shapeX0001.obj", "other_0001.obj"}) {
        touch(name);
    }
    EXPECT_EQ(members(at("shape_0012.obj")),
              (std::vector<std::string>{at("shape_0001.obj"), at("shape_0012.obj"), at("shape_0100.obj")}));
    // Not ending in the extension: nothing, even with matching files.
    EXPECT_TRUE(members(at("shape_0012.OBJ")).empty());
    EXPECT_TRUE(members(at("shape_0012.obj"), ".OBJ").empty());
    EXPECT_EQ(members(at("shape_0012.OBJ"), ".OBJ"), std::vector<std::string>{at("shape_0012.OBJ")});
    EXPECT_TRUE(members(at("shape_0012.ob")).empty());
    EXPECT_TRUE(members((dir_.path() / "missing" / "a1.obj").string()).empty());
}

TEST_F(ModelSequence, AllDigitStemsAndNoFolder) {
    for (const char* name : {"0042.obj", "0001.obj", "123.obj", "frame7.obj", "frame0.obj", "frame10.obj"}) {
        touch(name);
    }
    EXPECT_EQ(members(at("0042.obj")), (std::vector<std::string>{at("0001.obj"), at("0042.obj")}));

    // Without a folder the current folder is read and named ".".
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    const std::vector<std::string> found = members("frame7.obj");
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(found, (std::vector<std::string>{"./frame0.obj", "./frame7.obj"}));
}

TEST_F(ModelSequence, FileForTime) {
    for (int i = 1; i <= 10; ++i) {
        const std::string digits = std::to_string(i);
        touch("frame_" + std::string(3 - digits.size(), '0') + digits + ".obj");
    }
    model_file_settings settings;
    settings.path = at("frame_005.obj");
    settings.absolute_path = "/unused";
    EXPECT_EQ(model_file_for_time(1.0, 25.0, settings), settings.path); // no sequence switch

    struct Case {
        double frame;
        bool loop;
        double offset;
        const char* expected;
    };
    const Case cases[] = {
        {12, true, 0, "frame_003.obj"},   {12, false, 0, "frame_010.obj"}, {0, false, 0, "frame_001.obj"},
        {3, false, 2.9, "frame_006.obj"}, {3, false, -5, "frame_001.obj"}, {25, true, -1, "frame_005.obj"},
    };
    settings.sequence = true;
    const double rate = 25.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        settings.loop = c.loop;
        settings.frame_offset = c.offset;
        EXPECT_EQ(model_file_for_time(c.frame / rate, rate, settings), at(c.expected));
    }
    // Hostile numbers stay in range.
    EXPECT_EQ(model_file_for_time(1e300, 25.0, settings), at("frame_010.obj"));
    EXPECT_EQ(model_file_for_time(1.0, 0.0, settings), at("frame_001.obj"));
}

TEST_F(ModelSequence, FirstMemberIsGivenForLaterMembersOnly) {
    for (const char* name : {"frame_1.obj", "frame_2.obj", "frame_3.obj"})
        touch(name);
    model_file_settings settings;
    settings.path = at("frame_2.obj");
    settings.absolute_path = "/unused";
    struct Case {
        bool sequence;
        bool loop;
        double frame;
        const char* picked;
        std::string first;
    };
    const Case cases[] = {
        {true, false, 0, "frame_1.obj", ""},
        {true, false, 1, "frame_2.obj", at("frame_1.obj")},
        {true, false, 9, "frame_3.obj", at("frame_1.obj")},
        {true, true, 3, "frame_1.obj", ""},
        {false, false, 2, "frame_2.obj", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        settings.sequence = c.sequence;
        settings.loop = c.loop;
        std::string first = "stale";
        EXPECT_EQ(model_file_for_time(c.frame / 25.0, 25.0, settings, &first), at(c.picked));
        EXPECT_EQ(first, c.first);
    }
}

TEST_F(ModelSequence, FallsBackToThePathAndTheAbsolutePath) {
    touch("notes.txt");
    model_file_settings settings;
    settings.sequence = true;
    settings.path = at("frame_001.obj");
    settings.absolute_path = at("frame_001.obj");
    // No OBJ files in the folder: the path itself.
    EXPECT_EQ(model_file_for_time(0.5, 30.0, settings), settings.path);
    // A path that names no file gives the absolute one.
    settings.sequence = false;
    settings.path = "relative/frame_001.obj";
    EXPECT_EQ(model_file_for_time(0.5, 30.0, settings), at("frame_001.obj"));
}

} // namespace
