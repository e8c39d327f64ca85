/*
 * Builds simple_scene objects from code, from OBJ text and from OBJ files, and checks the lists
 * they hold and the triangles made from their faces. Loaders and the box maker leave the triangle
 * list empty, so a test calls triangulate() itself and compares the triples gathered by
 * triangle_vertices. Indices in faces and triangles are one-based, and 0 stands for an absent
 * normal or texture coordinate. Most file tests write their model to a scratch folder first; the
 * last two read a test data folder and are skipped when it is absent.
 */
#include "models/obj/obj_reader.h"
#include "simulation/scene/simple_scene.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace render {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of vec3.
// Without it a failed comparison would print the raw bytes of the vector.
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace render

namespace {

namespace fs = std::filesystem;
using particles::simple_scene;
using Index3 = std::array<std::int32_t, 3>;

// Keeps the order of the scene's list and drops the normal and texture indices, so one comparison
// checks the number, order and winding of the triangles.
std::vector<Index3> triangle_vertices(const simple_scene& scene) {
    std::vector<Index3> result;
    for (const auto& t : scene.triangles)
        result.push_back(t.vertices);
    return result;
}

// Every triangle names vertices of the scene (one-based), so ray tests can index them.
void expect_triangles_in_range(const simple_scene& scene, const std::string& what) {
    for (const auto& t : scene.triangles) {
        for (std::int32_t v : t.vertices) {
            EXPECT_GE(v, 1) << what;
            // The size is cast so that both sides are signed; compared with an unsigned size, a
            // negative index would turn into a huge number.
            EXPECT_LE(v, static_cast<std::int32_t>(scene.vertices.size())) << what;
        }
    }
}

// Leaves normals and texcoords empty, so the triangulation tests also cover faces whose corner
// lists differ in length.
simple_scene::face face_of(std::vector<std::int32_t> vertices) {
    simple_scene::face f;
    f.vertices = std::move(vertices);
    return f;
}

TEST(SimpleSceneBox, HasEightVerticesAndFourFacesWithoutXFaces) {
    const simple_scene box = particles::MakeSimpleSceneBox(1.0f, 2.0f, 3.0f);

    // The arguments are half sizes: 1, 2, 3 give a box from -1 to 1, -2 to 2 and -3 to 3. The four
    // corners at z = -3 come first and the same four at z = 3 follow, so vertices k and k + 4
    // differ in z alone.
    const std::vector<render::vec3> expected = {{-1, -2, -3}, {1, -2, -3}, {1, 2, -3}, {-1, 2, -3},
                                                {-1, -2, 3},  {1, -2, 3},  {1, 2, 3},  {-1, 2, 3}};
    EXPECT_EQ(box.vertices, expected);
    EXPECT_EQ(box.vertex_count, 8);
    ASSERT_EQ(box.faces.size(), 4u);
    // In order, the sides z = -3, z = 3, y = -2 and y = 2. For example 1, 2, 6, 5 are the four
    // corners with y = -2.
    const std::vector<std::int32_t> faces[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {3, 4, 8, 7}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(box.faces[i].vertices, faces[i]) << i;
        EXPECT_TRUE(box.faces[i].normals.empty());
        EXPECT_TRUE(box.faces[i].texcoords.empty());
        // No face lies in the plane x = 1 or x = -1.
        const float x0 = box.vertices[static_cast<std::size_t>(box.faces[i].vertices[0] - 1)].x;
        // Exact comparison is enough, as the x values are just -1 and 1. Face 1 2 3 4 starts at x
        // = -1 and its second corner has x = 1, which clears the flag.
        bool planar_in_x = true;
        for (std::int32_t v : box.faces[i].vertices)
            planar_in_x &= box.vertices[static_cast<std::size_t>(v - 1)].x == x0;
        EXPECT_FALSE(planar_in_x) << i;
    }
    EXPECT_TRUE(box.triangles.empty());
    // A box made in code has its vertices counted but is not marked as loaded, and its bounding
    // box is still to be worked out.
    EXPECT_FALSE(box.bbox_valid);
    EXPECT_FALSE(box.loaded);
    EXPECT_TRUE(box.sample_points.empty());
    EXPECT_TRUE(box.indices.empty());
}

TEST(SimpleSceneBox, TriangulatesIntoEightTriangles) {
    simple_scene box = particles::MakeSimpleSceneBox(1.0f, 1.0f, 1.0f);
    box.triangulate();
    ASSERT_EQ(box.triangles.size(), 8u);
    // A quadrilateral is cut along the diagonal from its first to its third corner: 1 2 3 4 gives
    // 1 2 3 and 3 4 1. Four faces thus make eight triangles.
    EXPECT_EQ(box.triangles[0].vertices, (Index3{1, 2, 3}));
    EXPECT_EQ(box.triangles[1].vertices, (Index3{3, 4, 1}));
    for (const auto& t : box.triangles) {
        // The box's faces have no normal or texture lists, and each missing entry becomes 0 in the
        // triangle.
        EXPECT_EQ(t.normals, (Index3{0, 0, 0}));
        EXPECT_EQ(t.texcoords, (Index3{0, 0, 0}));
    }
    // Triangles already in the list stay.
    box.triangulate();
    // A second call appends the same eight again, 8 + 8 = 16. Code that wants a fresh list must
    // clear it before the call.
    EXPECT_EQ(box.triangles.size(), 16u);
}

// Faces give one triangle for three or more corners and a second one only for quadrilaterals:
// polygons of five or more corners keep just their first triangle.
TEST(SimpleSceneTriangulation, TrianglesPerFaceByCornerCount) {
    struct Case {
        std::vector<std::int32_t> face;
        std::vector<Index3> triangles;
    };
    const Case cases[] = {
        {{}, {}},
        {{1}, {}},
        {{1, 2}, {}},
        {{1, 2, 3}, {{1, 2, 3}}},
        {{1, 2, 3, 4}, {{1, 2, 3}, {3, 4, 1}}},
        {{1, 2, 3, 4, 5}, {{1, 2, 3}}},
        {{6, 5, 4, 3, 2, 1}, {{6, 5, 4}}},
    };
    for (const Case& c : cases) {
        simple_scene scene;
        // Six vertices cover the highest corner number used in the cases, so a triangle is never
        // dropped for its range and the corner count alone decides.
        scene.vertices.resize(6);
        scene.add_face(face_of(c.face));
        scene.triangulate();
        EXPECT_EQ(triangle_vertices(scene), c.triangles) << c.face.size() << " corners";
    }
}

TEST(SimpleSceneTriangulation, LeavesOutTrianglesNamingMissingVertices) {
    simple_scene scene;
    // Valid vertex numbers are 1 to 4 here.
    scene.vertices.resize(4);
    scene.add_face(face_of({0, 1, 2}));    // absent vertex
    scene.add_face(face_of({1, 2, 5}));    // past the end
    scene.add_face(face_of({-1, 2, 3}));   // negative
    scene.add_face(face_of({1, 2, 3, 9})); // second triangle only is bad
    scene.add_face(face_of({2, 3, 4}));
    scene.triangulate();
    // The range is checked for each triangle and not for the whole face: 1 2 3 9 keeps 1 2 3 and
    // loses 3 9 1. The first three faces give nothing.
    EXPECT_EQ(triangle_vertices(scene), (std::vector<Index3>{{1, 2, 3}, {2, 3, 4}}));
    // The faces themselves are kept as given.
    EXPECT_EQ(scene.faces.size(), 5u);
    EXPECT_EQ(scene.faces[0].vertices, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(SimpleSceneMove, TakesTheListsAndCopiesBoxAndFlags) {
    simple_scene source = particles::MakeSimpleSceneBox(1.0f, 1.0f, 1.0f);
    source.triangulate();
    source.normals = {{0, 0, 1}};
    source.texcoords = {{0.5f, 0.5f, 0}};
    source.vertex_normals.resize(8);
    source.sample_points = {{1, 2, 3}};
    source.indices = {4};
    source.area_table = {0.25f, 1.0f};
    source.loaded = true;
    source.bbox_min = {-1, -1, -1};
    source.bbox_max = {1, 1, 1};
    source.bbox_valid = true;

    // The target starts out filled, so the assignment has to replace its lists. Appending would
    // leave 8 faces instead of 4, and keeping the old ones would give a first vertex of -5, -5,
    // -5.
    simple_scene target = particles::MakeSimpleSceneBox(5.0f, 5.0f, 5.0f);
    target = std::move(source);
    EXPECT_EQ(target.vertices.size(), 8u);
    EXPECT_EQ(target.vertices[0], (render::vec3{-1, -1, -1}));
    EXPECT_EQ(target.faces.size(), 4u);
    EXPECT_EQ(target.triangles.size(), 8u);
    EXPECT_EQ(target.normals.size(), 1u);
    EXPECT_EQ(target.texcoords.size(), 1u);
    EXPECT_EQ(target.vertex_normals.size(), 8u);
    EXPECT_EQ(target.sample_points.size(), 1u);
    EXPECT_EQ(target.indices, std::vector<std::int32_t>{4});
    EXPECT_EQ(target.area_table, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(target.vertex_count, 8);
    EXPECT_TRUE(target.loaded);
    EXPECT_TRUE(target.bbox_valid);
    EXPECT_EQ(target.bbox_min, (render::vec3{-1, -1, -1}));
    EXPECT_EQ(target.bbox_max, (render::vec3{1, 1, 1}));

    // The source has to end up with empty lists, which is more than the standard promises for a
    // moved-from vector after assignment. Its flags and box are copied, so they are not checked
    // here.
    EXPECT_TRUE(source.vertex_normals.empty());
    EXPECT_TRUE(source.normals.empty());
    EXPECT_TRUE(source.texcoords.empty());
    EXPECT_TRUE(source.vertices.empty());
    EXPECT_TRUE(source.sample_points.empty());
    EXPECT_TRUE(source.faces.empty());
    EXPECT_TRUE(source.triangles.empty());
    EXPECT_TRUE(source.indices.empty());
    EXPECT_TRUE(source.area_table.empty());

    // Move construction follows the same rule as assignment and empties the scene it takes from.
    simple_scene constructed(std::move(target));
    EXPECT_EQ(constructed.faces.size(), 4u);
    EXPECT_TRUE(constructed.bbox_valid);
    EXPECT_TRUE(target.faces.empty());
}

// A scratch folder of OBJ files, removed with the fixture.
class SimpleSceneFromModelTest : public test_support::ScratchDirTest {};

TEST_F(SimpleSceneFromModelTest, TriangleAndQuadGiveThreeTriangles) {
    const std::string path = write("mixed.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
                                                "f 1 2 5\n"
                                                "f 1 2 3 4\n");
    simple_scene scene = particles::SimpleSceneFromModel(path);
    EXPECT_TRUE(scene.loaded);
    EXPECT_EQ(scene.vertex_count, 5);
    ASSERT_EQ(scene.vertices.size(), 5u);
    // Vertex number 5 of the file is element 4 of the list.
    EXPECT_EQ(scene.vertices[4], (render::vec3{0, 0, 1}));
    ASSERT_EQ(scene.faces.size(), 2u);
    EXPECT_EQ(scene.faces[1].vertices, (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Corners written without normal or texture still get an entry of 0, which keeps the three
    // lists of a face equally long.
    EXPECT_EQ(scene.faces[1].normals, (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(scene.faces[1].texcoords, (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(scene.triangles.empty());
    EXPECT_FALSE(scene.bbox_valid);

    scene.triangulate();
    // Triangles come in face order, the quadrilateral's two after the one of the first face.
    EXPECT_EQ(triangle_vertices(scene), (std::vector<Index3>{{1, 2, 5}, {1, 2, 3}, {3, 4, 1}}));
}

TEST_F(SimpleSceneFromModelTest, AModelIsReadOncePerFileAndChangeTime) {
    const std::string path = write("once.obj", "v 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n");
    // Taken before the first load, so that it can be put back after the file has been changed.
    const auto stamp = std::filesystem::last_write_time(path);
    EXPECT_EQ(particles::SimpleSceneFromModel(path).vertices[0], (render::vec3{1, 0, 0}));
    // The same file, size and change time: the scene read before, the file is not read again.
    { std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << "v 2"; }
    // The stream is opened without truncation and "v 2" replaces the first three bytes, so the
    // size stays and the first vertex becomes 2 0 0. The inner block closes the stream before this
    // line; a later flush would set a new time again.
    std::filesystem::last_write_time(path, stamp);
    EXPECT_EQ(particles::SimpleSceneFromModel(path).vertices[0], (render::vec3{1, 0, 0}));
    // ReadSimpleScene reads the file itself, which proves that the new content is on disk and that
    // the old value above came from memory.
    EXPECT_EQ(particles::ReadSimpleScene(path).vertices[0], (render::vec3{2, 0, 0}));
    // A new change time: read again.
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(1));
    // The size is still the same, so the change time alone must cause the new read.
    EXPECT_EQ(particles::SimpleSceneFromModel(path).vertices[0], (render::vec3{2, 0, 0}));
    // A file that is no longer there is not served from memory.
    std::filesystem::remove(path);
    EXPECT_FALSE(particles::SimpleSceneFromModel(path).loaded);
}

TEST_F(SimpleSceneFromModelTest, PentagonGivesOneTriangleAndTwoCornerFaceNone) {
    const std::string path = write("pentagon.obj", "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\n"
                                                   "f 1 2 3 4 5\n"
                                                   "f 1 2\n");
    simple_scene scene = particles::SimpleSceneFromModel(path);
    scene.triangulate();
    // The same rule holds for faces read from a file: corners 4 and 5 of the pentagon are left out
    // and the face 1 2 gives nothing.
    EXPECT_EQ(triangle_vertices(scene), (std::vector<Index3>{{1, 2, 3}}));
}

TEST_F(SimpleSceneFromModelTest, KeepsNormalAndTextureIndicesOneBased) {
    const std::string path = write("indexed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\n"
                                                  "vt 0.25 0.75\nvt 1 0\n"
                                                  "vn 0 0 1\nvn 0 1 0\n"
                                                  "f 1/1/2 2/2/1 3//1\n"
                                                  "f 3/2/2 2/1/2 1\n");
    const simple_scene scene = particles::SimpleSceneFromModel(path);
    ASSERT_EQ(scene.faces.size(), 2u);
    EXPECT_EQ(scene.faces[0].vertices, (std::vector<std::int32_t>{1, 2, 3}));
    // The corner 3//1 has a normal but no texture coordinate, hence the 0 in third place.
    EXPECT_EQ(scene.faces[0].texcoords, (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(scene.faces[0].normals, (std::vector<std::int32_t>{2, 1, 1}));
    // The bare corner 1 has neither, so its normal index is 0.
    EXPECT_EQ(scene.faces[1].normals, (std::vector<std::int32_t>{2, 2, 0}));

    // Texture coordinates with v flipped.
    EXPECT_EQ(scene.texcoords, (std::vector<render::vec3>{{0.25f, 0.25f, 0}, {1, 1, 0}}));
    EXPECT_EQ(scene.normals, (std::vector<render::vec3>{{0, 0, 1}, {0, 1, 0}}));

    // Per-vertex normals: the last corner naming a vertex with a normal wins; vertex 4 has none.
    ASSERT_EQ(scene.vertex_normals.size(), 4u);
    EXPECT_EQ(scene.vertex_normals[0], (render::vec3{0, 1, 0})); // 1/1/2, then 1 without normal
    // Face one gives vertex 2 normal 1, which is (0, 0, 1), and face two replaces it with normal
    // 2, (0, 1, 0).
    EXPECT_EQ(scene.vertex_normals[1], (render::vec3{0, 1, 0})); // 2/2/1, then 2/1/2
    EXPECT_EQ(scene.vertex_normals[2], (render::vec3{0, 1, 0})); // 3//1, then 3/2/2
    // A vertex without a normal keeps a zero vector, so the list stays as long as the vertex list.
    EXPECT_EQ(scene.vertex_normals[3], (render::vec3{0, 0, 0}));
}

// The scene takes the object's lists as it is built: the model read is not held a second time.
TEST(SimpleSceneFromObject, TakesTheObjectsListsAndLeavesItEmpty) {
    static constexpr char text[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvn 0 0 1\n"
                                   "usemtl red\nf 1/1/1 2/1/1 3/1/1\n";
    // The end pointer leaves out the terminating zero of the literal, which is not part of the
    // model text.
    obj_reader::object model = obj_reader::decode_obj(text, text + sizeof text - 1);
    // Shows that the object was filled, so that the empty lists checked below mean they were
    // taken.
    ASSERT_EQ(model.positions.size(), 3u);
    const simple_scene scene = particles::SimpleSceneFromObject(model);

    EXPECT_TRUE(scene.loaded);
    EXPECT_EQ(scene.vertices, (std::vector<render::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(scene.normals, (std::vector<render::vec3>{{0, 0, 1}}));
    // The second coordinate is stored as 1 - 0.75 = 0.25; the first is unchanged and the third is
    // filled with 0.
    EXPECT_EQ(scene.texcoords, (std::vector<render::vec3>{{0.25f, 0.25f, 0}}));
    ASSERT_EQ(scene.faces.size(), 1u);
    EXPECT_EQ(scene.faces[0].vertices, (std::vector<std::int32_t>{1, 2, 3}));

    EXPECT_TRUE(model.positions.empty());
    EXPECT_TRUE(model.normals.empty());
    EXPECT_TRUE(model.texcoords.empty());
    EXPECT_TRUE(model.triplets.empty());
    EXPECT_TRUE(model.face_starts.empty());
    EXPECT_TRUE(model.materials.empty());
}

TEST_F(SimpleSceneFromModelTest, ModelWithoutNormalsLeavesVertexNormalsEmpty) {
    const simple_scene scene =
        particles::SimpleSceneFromModel(write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    // With no normals in the model the list stays empty instead of holding zero vectors, so it has
    // either no entry or one for each vertex.
    EXPECT_TRUE(scene.vertex_normals.empty());
    EXPECT_TRUE(scene.normals.empty());
    EXPECT_TRUE(scene.sample_points.empty());
    EXPECT_TRUE(scene.indices.empty());
}

TEST_F(SimpleSceneFromModelTest, UnreadableOrEmptyModelGivesOneVertexAtTheOrigin) {
    const std::string paths[] = {
        (dir_ / "missing.obj").string(),
        dir_.string(), // a folder
        write("empty.obj", ""),
        write("comments.obj", "# nothing here\nf 1 2 3\n"),
    };
    for (const std::string& path : paths) {
        simple_scene scene = particles::SimpleSceneFromModel(path);
        // The single vertex is a placeholder. It is not counted, so vertex_count is 0 while the
        // list has one element, and loaded tells the two situations apart.
        EXPECT_EQ(scene.vertices, (std::vector<render::vec3>{{0, 0, 0}})) << path;
        EXPECT_EQ(scene.vertex_count, 0) << path;
        EXPECT_FALSE(scene.loaded) << path;
        EXPECT_TRUE(scene.faces.empty()) << path;
        scene.triangulate();
        EXPECT_TRUE(scene.triangles.empty()) << path;
    }
}

TEST_F(SimpleSceneFromModelTest, BadIndicesNeverReachTheTriangles) {
    // The bad faces name a vertex past the end, one before the first, unreadable or out-of-range
    // texture and normal parts, and words. The last face is good and uses a vertex listed after
    // the bad ones.
    const std::string path = write("bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                              "f 1 2 7\n"
                                              "f -9 1 2\n"
                                              "f 1/5/9 2/x/ 3//-4\n"
                                              "f one two three\n"
                                              "v 1 1 1\n"
                                              "f 2 3 4\n");
    simple_scene scene = particles::SimpleSceneFromModel(path);
    EXPECT_TRUE(scene.loaded);
    EXPECT_EQ(scene.vertex_count, 4);
    scene.triangulate();
    expect_triangles_in_range(scene, "bad.obj");
    const auto triangles = triangle_vertices(scene);
    // Only the good face is asked for by value. What the bad lines turn into is left open, as long
    // as their triangles stay in range.
    EXPECT_NE(std::find(triangles.begin(), triangles.end(), Index3{2, 3, 4}), triangles.end());
}

// Outside models, read in place.
class SimpleSceneTestData : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so a checkout without the data
    // reports skipped tests and not failures.
    void SetUp() override {
        dir_ = fs::path(QUORVALE_TESTDATA_DIR) / "obj";
        if (!fs::is_directory(dir_))
            GTEST_SKIP() << "test data not found at " << dir_;
    }
    fs::path dir_;
};

TEST_F(SimpleSceneTestData, CubeGivesSixQuadsAndTwelveTriangles) {
    simple_scene scene = particles::SimpleSceneFromModel((dir_ / "cube.obj").string());
    EXPECT_TRUE(scene.loaded);
    EXPECT_EQ(scene.vertex_count, 8);
    EXPECT_EQ(scene.faces.size(), 6u);
    scene.triangulate();
    // Six quadrilaterals of two triangles each.
    EXPECT_EQ(scene.triangles.size(), 12u);
    expect_triangles_in_range(scene, "cube.obj");
}

TEST_F(SimpleSceneTestData, EveryModelLoadsWithTrianglesInRange) {
    int models = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        // The comparison is case-sensitive, so a file ending in .OBJ is passed over.
        if (entry.path().extension() != ".obj")
            continue;
        ++models;
        const std::string name = entry.path().filename().string();
        simple_scene scene = particles::SimpleSceneFromModel(entry.path().string());
        ASSERT_FALSE(scene.vertices.empty()) << name;
        // A model that fails to load still has its placeholder vertex but a count of 0, so both
        // outcomes are accepted here.
        EXPECT_EQ(scene.vertex_count, scene.loaded ? static_cast<std::int32_t>(scene.vertices.size()) : 0)
            << name;
        if (!scene.vertex_normals.empty()) {
            EXPECT_EQ(scene.vertex_normals.size(), scene.vertices.size()) << name;
        }
        for (const auto& f : scene.faces) {
            // Code that walks a face's corners may use one index for all three lists, which relies
            // on these equal lengths.
            EXPECT_EQ(f.normals.size(), f.vertices.size()) << name;
            EXPECT_EQ(f.texcoords.size(), f.vertices.size()) << name;
        }
        scene.triangulate();
        expect_triangles_in_range(scene, name);
    }
    // A folder without models would otherwise pass with nothing checked.
    EXPECT_GT(models, 0);
}

} // namespace
