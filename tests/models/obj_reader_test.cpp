#include "models/obj/obj_parse.h"
#include "models/obj/obj_reader.h"
#include "obj_test_util.h"

#include "framework/files/posix_exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using obj_reader::triplet;
using render::vec2;
using render::vec3;

obj_reader::object decode(const std::string& text, obj_reader::read_report* report = nullptr) {
    return obj_reader::decode_obj(text.data(), text.data() + text.size(), report);
}

// Numbers and tokens -------------------------------------------------------------------------

TEST(ObjParse, Floats) {
    struct Case {
        const char* text;
        float value;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"1.5e2", 150.0f, 5},    {"-2", -2.0f, 2},
        {".25", 0.25f, 3},       {"  +3.", 3.0f, 5},
        {"1E-2 x", 0.01f, 4},    {"abc", 0.0f, 0},
        {"e5", 0.0f, 2},         {"0e99999999999", 0.0f, 13},
        {"7/8", 7.0f, 1},        {"0.000001", 1e-6f, 8},
        {"1e-45", 1e-45f, 5},    {"123456789012", 123456789012.0f, 12},
        {"-0.5e+1", -5.0f, 7},   {"", 0.0f, 0},
        {"1.0e-012", 1e-12f, 8}, {"6.02e23", 6.02e23f, 7},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_FLOAT_EQ(obj_reader::parse_float(cursor), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.consumed) << c.text;
    }
    // Beyond float range: infinity, never a fault.
    const char* huge = "1e99999";
    EXPECT_TRUE(std::isinf(obj_reader::parse_float(huge)));
}

TEST(ObjParse, PowersOfTenUseTheTableInItsRange) {
    EXPECT_EQ(obj_reader::pow10(-10), 1e-10);
    EXPECT_EQ(obj_reader::pow10(0), 1.0);
    EXPECT_EQ(obj_reader::pow10(10), 1e10);
    EXPECT_DOUBLE_EQ(obj_reader::pow10(20), 1e20);
}

TEST(ObjParse, IntegersSaturate) {
    struct Case {
        const char* text;
        bool skip;
        std::int32_t value;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"  -12x", true, -12, 5},
        {"  -12", false, 0, 0},
        {"+7", true, 7, 2},
        {"99999999999999999999", true, 2147483647, 20},
        {"-99999999999", true, -2147483647 - 1, 12},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(obj_reader::parse_int(cursor, c.skip), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.consumed) << c.text;
    }
}

TEST(ObjParse, Triplets) {
    struct Case {
        const char* text;
        triplet raw;
    };
    const Case cases[] = {
        {"1", {1, 0, 0}},           {"1/2", {1, 2, 0}},   {"1//3", {1, 0, 3}}, {"1/2/3", {1, 2, 3}},
        {"-1/-2/-3", {-1, -2, -3}}, {" 4 5", {4, 0, 0}},  {"x", {0, 0, 0}},    {"1/", {1, 0, 0}},
        {"1/2/", {1, 2, 0}},        {"1/2 3", {1, 2, 0}},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(obj_reader::parse_triplet(cursor), c.raw) << c.text;
    }
}

TEST(ObjParse, ConsumeStopsAtTheFirstDifference) {
    const char* text = "tllib a.mtl";
    EXPECT_TRUE(obj_reader::consume(text, "tllib"));
    EXPECT_STREQ(text, " a.mtl");
    const char* other = "tlx";
    EXPECT_FALSE(obj_reader::consume(other, "tllib"));
    EXPECT_STREQ(other, "x");
}

// Decoding ------------------------------------------------------------------------------------

TEST(ObjDecode, EmptyInputGivesTheDefaultMaterialAndNoFaces) {
    for (const std::string& text :
         {std::string(), std::string("\n\r\n"), std::string("# only a comment\n")}) {
        const obj_reader::object obj = decode(text);
        EXPECT_TRUE(obj.positions.empty());
        EXPECT_EQ(obj.materials, std::vector<std::string>{"white"});
        EXPECT_EQ(obj.material_starts, (std::vector<std::int32_t>{0, 0}));
        EXPECT_EQ(obj.face_starts, std::vector<std::int32_t>{0});

        obj_reader::object copy = obj;
        const obj_reader::model model(copy, true);
        ASSERT_EQ(model.meshes.size(), 1u);
        EXPECT_TRUE(model.meshes[0]->vertices.empty());
        EXPECT_EQ(model.materials, std::vector<std::string>{"white"});
    }
}

TEST(ObjDecode, DefaultObjectHasNoMesh) {
    obj_reader::object obj;
    const obj_reader::model model(obj, false);
    EXPECT_TRUE(model.meshes.empty());
}

// Snippets that must read alike, with the lists they give.
struct Snippet {
    const char* name;
    std::string text;
    std::vector<vec3> positions;
    std::vector<vec2> texcoords;
    std::size_t normals;
    std::vector<std::int32_t> face_starts;
    std::vector<triplet> triplets;
    std::vector<std::string> materials;
    std::vector<std::int32_t> material_starts;
    std::size_t bad_indices;
};

std::vector<Snippet> snippets() {
    const std::vector<vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    return {
        {"lf",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         tri,
         {},
         0,
         {0, 3},
         {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}},
         {"white"},
         {0, 1},
         0},
        {"crlf",
         "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n",
         tri,
         {},
         0,
         {0, 3},
         {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}},
         {"white"},
         {0, 1},
         0},
        {"cr only, no final line end",
         "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3",
         tri,
         {},
         0,
         {0, 3},
         {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}},
         {"white"},
         {0, 1},
         0},
        {"negative indices",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n",
         tri,
         {},
         0,
         {0, 3},
         {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}},
         {"white"},
         {0, 1},
         0},
        {"missing texcoord and normal lines",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2/3 2/2/3 3/2/3\n",
         tri,
         {},
         0,
         {0, 3},
         {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}},
         {"white"},
         {0, 1},
         6},
        {"normals without texcoords",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 -1\nf 1//2 2//1 3//2\n",
         tri,
         {},
         2,
         {0, 3},
         {{0, -1, 1}, {1, -1, 0}, {2, -1, 1}},
         {"white"},
         {0, 1},
         0},
        {"several materials",
         "usemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl blue\nf 1 2 3\nusemtl red\n"
         "f 3 2 1\n",
         tri,
         {},
         0,
         {0, 3, 6, 9},
         {{0, -1, -1},
          {1, -1, -1},
          {2, -1, -1},
          {0, -1, -1},
          {1, -1, -1},
          {2, -1, -1},
          {2, -1, -1},
          {1, -1, -1},
          {0, -1, -1}},
         {"red", "blue", "red"},
         {0, 1, 2, 3},
         0},
        {"short position line and texture w",
         "v 1.5e2 -2 .25\nv 1 2\nvt 0.5 0.5 0\n",
         {{150, -2, 0.25f}, {1, 2, 0}},
         {{0.5f, 0.5f}},
         0,
         {0},
         {},
         {"white"},
         {0, 0},
         0},
        {"other keywords and tabs",
         "# c\no thing\ng grp\ns 1\nl 1 2\np 1\nvp 1 2\n\tv\t0 0 0\nvx 1\nfoo 1\n",
         {{0, 0, 0}},
         {},
         0,
         {0},
         {},
         {"white"},
         {0, 0},
         0},
        {"index past the end",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 5\n",
         tri,
         {},
         0,
         {0, 3},
         {{0, -1, -1}, {1, -1, -1}, {-1, -1, -1}},
         {"white"},
         {0, 1},
         1},
        {"relative index beyond the start",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 -2 -1\n",
         tri,
         {},
         0,
         {0, 3},
         {{-1, -1, -1}, {1, -1, -1}, {2, -1, -1}},
         {"white"},
         {0, 1},
         1},
        {"zero index ends the face with a warning",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 0 2 3\n",
         tri,
         {},
         0,
         {0, 1},
         {{0, -1, -1}},
         {"white"},
         {0, 1},
         1},
    };
}

TEST(ObjDecode, SnippetTable) {
    for (const Snippet& s : snippets()) {
        SCOPED_TRACE(s.name);
        obj_reader::read_report report;
        const obj_reader::object obj = decode(s.text, &report);
        EXPECT_EQ(obj.positions, s.positions);
        EXPECT_EQ(obj.texcoords, s.texcoords);
        EXPECT_EQ(obj.normals.size(), s.normals);
        EXPECT_EQ(obj.face_starts, s.face_starts);
        EXPECT_EQ(obj.triplets, s.triplets);
        EXPECT_EQ(obj.materials, s.materials);
        EXPECT_EQ(obj.material_starts, s.material_starts);
        EXPECT_EQ(report.bad_indices, s.bad_indices);
        EXPECT_EQ(report.warnings.size(), s.bad_indices);
        models_test::expect_consistent(obj);

        // The stream reader reads LF text alike.
        if (s.text.find('\r') == std::string::npos) {
            std::istringstream stream(s.text);
            const obj_reader::object streamed = obj_reader::read_obj(stream);
            EXPECT_EQ(streamed.positions, obj.positions);
            EXPECT_EQ(streamed.triplets, obj.triplets);
            EXPECT_EQ(streamed.materials, obj.materials);
            EXPECT_EQ(streamed.material_starts, obj.material_starts);
        }
    }
}

TEST(ObjDecode, WarningsNameTheLine) {
    obj_reader::read_report report;
    decode("v 0 0 0\r\n\r\n# gap\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", &report);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0].rfind("line 6: ", 0), 0u) << report.warnings[0];
    EXPECT_NE(report.warnings[0].find("position index 9"), std::string::npos) << report.warnings[0];
}

TEST(ObjDecode, NamesKeepTheRestOfTheLine) {
    const obj_reader::object obj = decode("mtllibfirst.mtl\nmtllib  two words.mtl \nusemtl  my mat\n");
    EXPECT_EQ(obj.mtllibs, (std::vector<std::string>{"first.mtl", "two words.mtl "}));
    EXPECT_EQ(obj.materials, std::vector<std::string>{"my mat"});
}

TEST(ObjDecode, LongLinesAreReadUpToTheLimit) {
    std::string line = "f";
    std::string text;
    for (int i = 1; i <= 2000; ++i) {
        text += "v " + std::to_string(i) + " 0 0\n";
        line += " " + std::to_string(i);
    }
    text += line + "\nv 1 2 3\n";
    ASSERT_GT(line.size(), 4096u);
    // The corners of the first 4,094 characters, the last one as far as it goes.
    std::istringstream head(line.substr(0, obj_reader::max_line_length));
    std::string word;
    std::vector<int> corners;
    head >> word;
    while (head >> word)
        corners.push_back(std::stoi(word));
    const obj_reader::object obj = decode(text);
    ASSERT_EQ(obj.face_count(), 1);
    EXPECT_EQ(obj.triplets.size(), corners.size());
    EXPECT_EQ(obj.triplets.back().position, corners.back() - 1);
    EXPECT_EQ(obj.positions.size(), 2001u) << "the line after the long one is read";
}

// Meshes and models ---------------------------------------------------------------------------

TEST(ObjMesh, QuadIsAFanAroundTheFirstCorner) {
    obj_reader::object obj = decode("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    const obj_reader::mesh mesh(obj, 0, 1, true);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    const vec3 expected[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.vertices[i].position, expected[i]) << i;
        // Face normal (P2 - P0) x (P1 - P0) of a counter-clockwise quad in the xy plane.
        EXPECT_EQ(mesh.vertices[i].normal, (vec3{0, 0, -1})) << i;
        EXPECT_EQ(mesh.vertices[i].uv, (vec2{0, 0})) << i;
    }
    EXPECT_TRUE(mesh.mesh_flag);
}

TEST(ObjMesh, CornersTakeTheirOwnNormalsAndTexcoords) {
    obj_reader::object obj = decode("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvn 0 2 0\nf 1/1/1 2//1 3/1\n");
    const obj_reader::mesh mesh(obj, 0, 1, false);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[0].normal, (vec3{0, 2, 0}));
    EXPECT_EQ(mesh.vertices[0].uv, (vec2{0.25f, 0.75f}));
    EXPECT_EQ(mesh.vertices[1].normal, (vec3{0, 2, 0}));
    EXPECT_EQ(mesh.vertices[1].uv, (vec2{0, 0}));
    EXPECT_EQ(mesh.vertices[2].normal, (vec3{0, 0, -1}));
    EXPECT_EQ(mesh.vertices[2].uv, (vec2{0.25f, 0.75f}));
}

TEST(ObjMesh, ZeroAreaTriangleKeepsNonFiniteNormal) {
    obj_reader::object obj = decode("v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n");
    const obj_reader::mesh mesh(obj, 0, 1, false);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_FALSE(std::isfinite(mesh.vertices[0].normal.x));
}

TEST(ObjMesh, FacesWithoutAPositionAreLeftOut) {
    obj_reader::object obj = decode("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\nf 1 2 3\nf 1 2\n");
    const obj_reader::mesh mesh(obj, 0, obj.face_count(), false);
    EXPECT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(obj.triplets[2].position, -1); // the object keeps the mark
}

TEST(ObjMesh, BadRangesAndDamagedListsThrow) {
    obj_reader::object obj = decode("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    obj_reader::mesh mesh(false);
    EXPECT_THROW(mesh.append(obj, -1, 1), std::out_of_range);
    EXPECT_THROW(mesh.append(obj, 0, 2), std::out_of_range);
    EXPECT_NO_THROW(mesh.append(obj, 1, 1));

    obj_reader::object damaged = obj;
    damaged.face_starts.back() = 99;
    EXPECT_THROW(mesh.append(damaged, 0, 1), std::out_of_range);
    damaged = obj;
    damaged.triplets[1].position = 42; // a position index past the list is left out, not read
    mesh.append(damaged, 0, 1);
    EXPECT_TRUE(mesh.vertices.empty());
    damaged = obj;
    damaged.materials.clear();
    EXPECT_THROW(obj_reader::model(damaged, false), std::out_of_range);
}

TEST(ObjModel, RunsMergeByName) {
    obj_reader::object obj =
        decode("mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\nusemtl blue\nf 1 2 3\nf 1 2 3\n"
               "usemtl red\nf 3 2 1\nusemtl green\n");
    const obj_reader::model model(obj, true);
    ASSERT_EQ(model.meshes.size(), 3u);
    EXPECT_EQ(model.materials, (std::vector<std::string>{"red", "blue", "red", "green"}));
    EXPECT_EQ(model.mtllibs, std::vector<std::string>{"a.mtl"});
    EXPECT_EQ(model.meshes[0]->vertices.size(), 6u);
    EXPECT_EQ(model.meshes[1]->vertices.size(), 6u);
    EXPECT_TRUE(model.meshes[2]->vertices.empty());
    EXPECT_TRUE(model.meshes[2]->mesh_flag);
    EXPECT_EQ(model.meshes[0]->vertices[3].position, (vec3{0, 1, 0}));
    // The object gave up its names and kept the rest.
    EXPECT_TRUE(obj.materials.empty());
    EXPECT_TRUE(obj.mtllibs.empty());
    EXPECT_EQ(obj.positions.size(), 3u);

    const obj_reader::model copy = model;
    EXPECT_EQ(copy.meshes[0].get(), model.meshes[0].get());
}

// Files ---------------------------------------------------------------------------------------

class ObjFiles : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content) {
        const std::string path = (dir_.path() / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    models_test::temp_dir dir_{"obj_files"};
};

TEST_F(ObjFiles, MappedAndStreamedReadsAgree) {
    const std::string path = write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\n");
    const obj_reader::object mapped = obj_reader::read_obj(path);
    const obj_reader::object streamed = obj_reader::read_obj_iostream(path);
    EXPECT_EQ(mapped.positions, streamed.positions);
    EXPECT_EQ(mapped.triplets, streamed.triplets);
    EXPECT_EQ(mapped.materials, std::vector<std::string>{"m"});
    EXPECT_EQ(streamed.materials, mapped.materials);
}

TEST_F(ObjFiles, AnEmptyFileIsRefusedMappedAndEmptyStreamed) {
    const std::string path = write("empty.obj", "");
    try {
        (void)obj_reader::read_obj(path);
        ADD_FAILURE() << "an empty file was read";
    } catch (const posix::exception& e) {
        EXPECT_EQ(e.error_number(), EINVAL);
        EXPECT_EQ(std::string(e.what()).rfind("mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : ", 0), 0u)
            << e.what();
    }
    const obj_reader::object obj = obj_reader::read_obj_iostream(path);
    EXPECT_TRUE(obj.positions.empty());
    EXPECT_EQ(obj.face_starts, std::vector<std::int32_t>{0});
    EXPECT_EQ(obj.materials, std::vector<std::string>{"white"});
}

TEST_F(ObjFiles, FilesThatCannotBeOpenedThrowMappedAndAreEmptyStreamed) {
    const std::string missing = (dir_.path() / "missing.obj").string();
    const std::string fifo = (dir_.path() / "pipe.obj").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(obj_reader::read_obj(missing), posix::exception);
    EXPECT_THROW(obj_reader::read_obj(dir_.path().string()), std::runtime_error);
    // A FIFO is refused at once, never waited on.
    EXPECT_THROW(obj_reader::read_obj(fifo), posix::exception);
    // The stream reader gives the empty result for what it cannot open.
    for (const std::string& path : {missing, dir_.path().string(), fifo}) {
        SCOPED_TRACE(path);
        const obj_reader::object obj = obj_reader::read_obj_iostream(path);
        EXPECT_TRUE(obj.positions.empty());
        EXPECT_EQ(obj.face_starts, std::vector<std::int32_t>{0});
        EXPECT_EQ(obj.materials, std::vector<std::string>{"white"});
    }
}

TEST_F(ObjFiles, BothReadersParseLongLinesUpToTheLimit) {
    const std::string fits = std::string("v 1 2 3") + std::string(4094 - 7, ' ') + "\nv 4 5 6\n";
    // The first 4,094 characters of a longer line are parsed; the rest of it is skipped, and a number
    // cut at the limit is read as far as it goes.
    const std::string long_comment = "# " + std::string(6000, 'x') + "\nv 4 5 6\n";
    const std::string long_vertex = "v 1 2 " + std::string(4094 - 6 - 2, ' ') + "37" + "99999\nv 4 5 6\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<render::vec3> positions;
    } cases[] = {
        {"fits", fits, {{1, 2, 3}, {4, 5, 6}}},
        {"long_comment", long_comment, {{4, 5, 6}}},
        {"long_vertex", long_vertex, {{1, 2, 37}, {4, 5, 6}}},
        {"long_last_line", "v 4 5 6\n# " + std::string(9000, 'y'), {{4, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.text);
        const std::string path = write(std::string(c.name) + ".obj", c.text);
        for (const obj_reader::object& obj :
             {obj_reader::read_obj(stream), obj_reader::read_obj(path), obj_reader::read_obj_iostream(path),
              obj_reader::decode_obj(c.text.data(), c.text.data() + c.text.size())})
            EXPECT_EQ(obj.positions, c.positions);
    }
}

// The shared corpus ---------------------------------------------------------------------------

TEST(ObjCorpus, EveryFileLoadsOrIsRefusedClearly) {
    const std::filesystem::path dir = models_test::corpus_dir();
    if (dir.empty()) {
        GTEST_SKIP() << "OBJ corpus not found under " << QUORVALE_TESTDATA_DIR;
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".obj" && entry.path().extension() != ".mtl") {
            continue;
        }
        SCOPED_TRACE(path);
        ++files;
        for (int reader = 0; reader < 2; ++reader) {
            try {
                obj_reader::read_report report;
                obj_reader::object obj = reader == 0 ? obj_reader::read_obj(path, &report)
                                                     : obj_reader::read_obj_iostream(path, &report);
                models_test::expect_consistent(obj);
                const obj_reader::model model(obj, true);
                std::size_t vertices = 0;
                for (const auto& mesh : model.meshes) {
                    EXPECT_EQ(mesh->vertices.size() % 3, 0u);
                    vertices += mesh->vertices.size();
                }
                EXPECT_LE(report.warnings.size(), report.bad_indices);
            } catch (const std::runtime_error& e) {
                EXPECT_GT(std::string(e.what()).size(), 10u) << "refused without a clear text";
            }
        }
    }
    EXPECT_EQ(files, 74u);
}

TEST(ObjCorpus, WellFormedFilesGiveTheirCounts) {
    const std::filesystem::path dir = models_test::corpus_dir();
    if (dir.empty()) {
        GTEST_SKIP() << "OBJ corpus not found under " << QUORVALE_TESTDATA_DIR;
    }
    struct Case {
        const char* file;
        std::size_t positions, texcoords, normals;
        std::int32_t faces;
        std::size_t corners, runs, meshes, triangles, bad_indices;
    };
    const Case cases[] = {
        {"cube.obj", 8, 0, 0, 6, 24, 5, 3, 12, 0},
        {"cornell_box.obj", 76, 0, 0, 18, 72, 10, 5, 36, 0},
        {"cornell_box_multimaterial.obj", 76, 0, 0, 18, 72, 11, 5, 36, 0},
        {"map-bump.obj", 218, 109, 82, 400, 1200, 2, 2, 400, 0},
        {"no_material.obj", 76, 0, 0, 18, 72, 1, 1, 36, 0},
        {"issue-138.obj", 8, 4, 6, 12, 36, 2, 2, 12, 0},
        {"issue-295-trianguation-failure.obj", 16, 4, 0, 14, 56, 1, 1, 28, 0},
        {"issue-319-002.obj", 20, 0, 0, 3, 20, 1, 1, 14, 0},
        {"usemtl-issue-104.obj", 12, 0, 0, 3, 12, 2, 1, 6, 0},
        {"mtl filename with whitespace issue46.obj", 8, 0, 0, 6, 24, 6, 1, 12, 0},
        // Damaged: normals named but never given; the faces keep their face normals.
        {"catmark_torus_creases0.obj", 32, 4, 0, 32, 128, 1, 1, 64, 128},
        // Damaged: normals named but commented out; the faces keep their face normals.
        {"smoothing-group-two-squares.obj", 6, 0, 0, 2, 7, 1, 1, 3, 7},
        // Damaged: a zero index cuts the first face short.
        {"issue-140-zero-face-idx.obj", 4, 4, 1, 2, 3, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        obj_reader::read_report report;
        obj_reader::object obj = obj_reader::read_obj((dir / c.file).string(), &report);
        EXPECT_EQ(obj.positions.size(), c.positions);
        EXPECT_EQ(obj.texcoords.size(), c.texcoords);
        EXPECT_EQ(obj.normals.size(), c.normals);
        EXPECT_EQ(obj.face_count(), c.faces);
        EXPECT_EQ(obj.triplets.size(), c.corners);
        EXPECT_EQ(static_cast<std::size_t>(obj.run_count()), c.runs);
        EXPECT_EQ(report.bad_indices, c.bad_indices);
        const obj_reader::model model(obj, true);
        EXPECT_EQ(model.meshes.size(), c.meshes);
        std::size_t vertices = 0;
        for (const auto& mesh : model.meshes) {
            vertices += mesh->vertices.size();
        }
        EXPECT_EQ(vertices, 3 * c.triangles);
    }
}

} // namespace
