// The "Object" emitter's set-up: the model file or sequence member for the time, the elements of
// each emit type, the placement by the object properties, and models that cannot be read. Models
// are small OBJ files written into a scratch folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "models/prepare/model_sequence.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/model_emitter.h"
#include "simulation/emission/shape_samplers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_params.h"

namespace {

using render::vec3;

void expect_near(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expect_points(const std::vector<vec3>& actual, const std::vector<vec3>& expected,
                   float tolerance = 1e-5f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        expect_near(actual[i], expected[i], tolerance);
    }
}

// The unit square in the XY plane as one face.
const char* const kUnitSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";

// A cube of edge 1 about the origin, six quads: -z, +z, -y, +y, -x, +x; without its top the +y
// face is left out.
std::string cube(bool with_top) {
    std::string text = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                       "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                       "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\n";
    if (with_top)
        text += "f 4 3 7 8\n";
    text += "f 1 4 8 5\nf 2 3 7 6\n";
    return text;
}

// An Object emitter with a neutral placement ("Size" 100, no angles, origin 0) and render settings
// at 25 frames per second.
struct ModelEmitter : test_support::ScratchDirTest {
    ModelEmitter() {
        render.frame_rate = 25.0f;
        emitter.emitterType = pool.Popup(kEmitterObject);
        emitter.emittingType = pool.Popup(kEmittingDefault);
        emitter.modelSize = pool.Number(100.0f);
        emit_type(2);
    }

    void emit_type(int type) { emitter.modelEmitType = pool.Popup(type); }
    void model(const std::string& path) { emitter.emitterFile.path = path; }
    std::unique_ptr<emitter_generator> make(float time = 0.0f) {
        return std::make_unique<emitter_generator>(&emitter, &render.lights, &render, &particle, time);
    }
    // The generator of a model written as `name` with the text.
    std::unique_ptr<emitter_generator> make_with(const std::string& text, float time = 0.0f) {
        model(write("model.obj", text));
        return make(time);
    }

    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimRenderData render;
};

// ---- Sequences ----

// shape_0001.obj to shape_0040.obj, each one vertex at x = its number, beside two files that
// are not members.
struct ModelSequenceEmitter : ModelEmitter {
    void SetUp() override {
        ModelEmitter::SetUp();
        for (int i = 1; i <= 40; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "shape_%04d.obj", i);
            write(name, "v " + std::to_string(i) + " 0 0\n");
        }
        write("shape_12.obj", "v 1200 0 0\n");
        write("shapeA0012.obj", "v 5000 0 0\n");
        model((dir_ / "shape_0012.obj").string());
    }
    // The number of the file loaded at the time.
    float loaded_at(float time) {
        auto generator = make(time);
        EXPECT_EQ(generator->count, 1);
        return generator->scene.vertices.empty() ? -1.0f : generator->scene.vertices.front().x;
    }
};

TEST_F(ModelSequenceEmitter, MembersAreTheFilesOfTheSameNumberedForm) {
    std::vector<std::string> members;
    list_sequence_files((dir_ / "shape_0012.obj").string(), ".obj", members);
    std::sort(members.begin(), members.end());
    ASSERT_EQ(members.size(), 40u);
    EXPECT_EQ(members.front(), (dir_ / "shape_0001.obj").string());
    EXPECT_EQ(members.back(), (dir_ / "shape_0040.obj").string());
}

TEST_F(ModelSequenceEmitter, TheMemberForTheTime) {
    struct Case {
        const char* name;
        float frame;
        bool sequence;
        bool loop;
        float offset;
        float file; // the number of the file loaded
    };
    const Case cases[] = {
        {"sequence off loads the file itself", 25, false, false, 0, 12},
        {"frame 25 is the 26th member", 25, true, false, 0, 26},
        {"an offset of -30 frames stops at the first", 25, true, false, -30, 1},
        {"an offset of 2.9 frames counts 2", 25, true, false, 2.9f, 28},
        {"frame 0", 0, true, false, 0, 1},
        {"beyond the last member without looping", 45, true, false, 0, 40},
        {"looping 40 members at frame 45", 45, true, true, 0, 6},
        {"looping at frame 80", 80, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emitter.modelSequence = pool.Checkbox(c.sequence);
        emitter.modelSequenceLoop = pool.Checkbox(c.loop);
        emitter.modelSequenceOffset = pool.Number(c.offset);
        EXPECT_EQ(loaded_at(c.frame / 25.0f), c.file);
    }
}

TEST_F(ModelEmitter, ASequenceOfAPathWithoutTheExtensionLoadsThePath) {
    write("shape_0002.obj", "v 2 0 0\n");
    model(write("shape_0001.txt", "v 7 0 0\nv 8 0 0\n"));
    emitter.modelSequence = pool.Checkbox(true);
    auto generator = make(1.0f);
    EXPECT_EQ(generator->count, 2);
    expect_near(generator->scene.vertices.front(), {7, 0, 0});
}

// ---- Face Outline ----

TEST_F(ModelEmitter, FaceOutlineAddsPointsAlongEveryEdge) {
    struct Case {
        const char* name;
        int subdivide_type; // 1 samples, 2 distance
        float value;
        std::int32_t count;
        std::vector<vec3> first_edge; // the points added along the edge (0, 0) - (1, 0)
    };
    const Case cases[] = {
        {"2 samples at quarters", 1, 2.0f, 12, {{0.25f, 0, 0}, {0.5f, 0, 0}}},
        {"2.9 samples count 2", 1, 2.9f, 12, {{0.25f, 0, 0}, {0.5f, 0, 0}}},
        {"no samples", 1, 0.0f, 4, {}},
        {"negative samples", 1, -3.0f, 4, {}},
        {"by distance 0.3", 2, 0.3f, 16, {{0.25f, 0, 0}, {0.5f, 0, 0}, {0.75f, 0, 0}}},
        {"a distance longer than the edges", 2, 1.5f, 4, {}},
    };
    emit_type(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emitter.modelSubdivideType = pool.Popup(c.subdivide_type);
        emitter.modelSubdivide = pool.Number(c.value);
        auto generator = make_with(kUnitSquare);
        EXPECT_EQ(generator->count, c.count);
        EXPECT_FLOAT_EQ(generator->grid_x, c.value);
        const auto& v = generator->scene.vertices;
        ASSERT_EQ(v.size(), static_cast<std::size_t>(c.count));
        expect_points({v.begin() + 4, v.begin() + 4 + static_cast<std::ptrdiff_t>(c.first_edge.size())},
                      c.first_edge);
    }
}

TEST_F(ModelEmitter, FaceOutlineWalksEachFaceRoundItsCorners) {
    emit_type(1);
    emitter.modelSubdivideType = pool.Popup(1);
    emitter.modelSubdivide = pool.Number(2.0f);
    auto generator = make_with(kUnitSquare);
    const auto& v = generator->scene.vertices;
    // The closing edge runs from the last corner back to the first.
    expect_points({v.begin() + 4, v.end()}, {{0.25f, 0, 0},
                                             {0.5f, 0, 0},
                                             {1, 0.25f, 0},
                                             {1, 0.5f, 0},
                                             {0.75f, 1, 0},
                                             {0.5f, 1, 0},
                                             {0, 0.75f, 0},
                                             {0, 0.5f, 0}});
}

TEST(ModelEdges, AnEdgeOfTwoFacesIsSubdividedForEach) {
    particles::simple_scene scene;
    scene.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    scene.add_face({{1, 2, 3}, {}, {}});
    scene.add_face({{1, 3, 4}, {}, {}});
    subdivide_edges_by_distance(scene, 0.8f); // one point in the middle of every edge
    EXPECT_EQ(scene.vertices.size(), 4u + 6u);
    // The diagonal's midpoint appears twice: once from 3 to 1 and once from 1 to 3.
    const auto on_midpoint = [](const vec3& p) {
        return std::abs(p.x - 0.5f) < 1e-6f && std::abs(p.y - 0.5f) < 1e-6f;
    };
    EXPECT_EQ(std::count_if(scene.vertices.begin(), scene.vertices.end(), on_midpoint), 2);
}

TEST(ModelEdges, CornersNamingNoVertexAddNothing) {
    for (const bool by_distance : {false, true}) {
        SCOPED_TRACE(by_distance ? "distance" : "samples");
        particles::simple_scene scene;
        scene.vertices = {{0, 0, 0}, {1, 0, 0}};
        scene.add_face({{1, 2, 9}, {}, {}});
        scene.add_face({{0, -4}, {}, {}});
        if (by_distance)
            subdivide_edges_by_distance(scene, 0.6f);
        else
            subdivide_edges_by_samples(scene, 1);
        // Only the edge 1 - 2 is walked; the edges to and from vertex 9 name nothing. One sample
        // sits at a third of the edge (three divisions), one point by distance in its middle.
        const vec3 expected{by_distance ? 0.5f : 1.0f / 3.0f, 0, 0};
        expect_points({scene.vertices.begin() + 2, scene.vertices.end()}, {expected});
    }
}

TEST(ModelEdges, TheNumberOfEdgePointsIsBounded) {
    particles::simple_scene scene;
    scene.vertices = {{0, 0, 0}, {1e30f, 0, 0}};
    scene.add_face({{1, 2}, {}, {}});
    subdivide_edges_by_distance(scene, 0.0f);
    EXPECT_EQ(scene.vertices.size(), 2u + kMaxModelEdgePoints);
    for (const float d : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        particles::simple_scene unit;
        unit.vertices = {{0, 0, 0}, {0.01f, 0, 0}};
        unit.add_face({{1, 2}, {}, {}});
        subdivide_edges_by_distance(unit, d); // taken as 0.001: n = 9 or 10 per edge, two edges
        EXPECT_GE(unit.vertices.size(), 2u + 18u);
        EXPECT_LE(unit.vertices.size(), 2u + 20u);
    }
}

// ---- Placement ----

TEST_F(ModelEmitter, PlacementByTheObjectProperties) {
    // A model 4 units wide in X (from -1 to 3) and 1 high in Y.
    const char* const model_text = "v -1 0 0\nv 3 0 0\nv 0 1 0\nf 1 2 3\n";
    struct Case {
        const char* name;
        bool normalise;
        bool snap;
        float size;
        vec3 angles; // degrees
        vec3 origin;
        bool flip_x, flip_y, flip_z;
        vec3 second; // where the vertex (3, 0, 0) goes
        vec3 third;  // where the vertex (0, 1, 0) goes
    };
    const Case cases[] = {
        {"as read", false, false, 100, {}, {}, false, false, false, {3, 0, 0}, {0, 1, 0}},
        {"normalised: x 25", true, false, 100, {}, {}, false, false, false, {75, 0, 0}, {0, 25, 0}},
        {"normalised with size 50: x 12.5",
         true,
         false,
         50,
         {},
         {},
         false,
         false,
         false,
         {37.5f, 0, 0},
         {0, 12.5f, 0}},
        {"centred on its box", false, true, 100, {}, {}, false, false, false, {2, -0.5f, 0}, {-1, 0.5f, 0}},
        {"centred and normalised",
         true,
         true,
         100,
         {},
         {},
         false,
         false,
         false,
         {50, -12.5f, 0},
         {-25, 12.5f, 0}},
        {"size 200", false, false, 200, {}, {}, false, false, false, {6, 0, 0}, {0, 2, 0}},
        {"origin before the scaling",
         false,
         false,
         200,
         {},
         {10, 0, 5},
         false,
         false,
         false,
         {26, 0, 10},
         {20, 2, 10}},
        {"flipped in x and z", false, false, 100, {}, {}, true, false, true, {-3, 0, 0}, {0, 1, 0}},
        {"flipped in y", false, false, 100, {}, {}, false, true, false, {3, 0, 0}, {0, -1, 0}},
        {"a quarter turn about z",
         false,
         false,
         100,
         {0, 0, 90},
         {},
         false,
         false,
         false,
         {0, 3, 0},
         {-1, 0, 0}},
        {"a quarter turn about x",
         false,
         false,
         100,
         {90, 0, 0},
         {},
         false,
         false,
         false,
         {3, 0, 0},
         {0, 0, 1}},
        {"a quarter turn about y",
         false,
         false,
         100,
         {0, 90, 0},
         {},
         false,
         false,
         false,
         {0, 0, -3},
         {0, 1, 0}},
        // About x first: (0, 1, 0) goes to (0, 0, 1), which the turn about y takes to (1, 0, 0).
        {"x then y", false, false, 100, {90, 90, 0}, {}, false, false, false, {0, 0, -3}, {1, 0, 0}},
        {"the origin is turned too",
         false,
         false,
         100,
         {0, 0, 90},
         {10, 0, 0},
         false,
         false,
         false,
         {0, 13, 0},
         {-1, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emitter.modelNormalizeToSize = pool.Checkbox(c.normalise);
        emitter.modelSnapToCentre = pool.Checkbox(c.snap);
        emitter.modelSize = pool.Number(c.size);
        emitter.modelAngleX = pool.Number(c.angles.x);
        emitter.modelAngleY = pool.Number(c.angles.y);
        emitter.modelAngleZ = pool.Number(c.angles.z);
        emitter.modelOriginXY = pool.Point(c.origin.x, c.origin.y);
        emitter.modelOriginZ = pool.Number(c.origin.z);
        emitter.modelFlipX = pool.Checkbox(c.flip_x);
        emitter.modelFlipY = pool.Checkbox(c.flip_y);
        emitter.modelFlipZ = pool.Checkbox(c.flip_z);
        auto generator = make_with(model_text);
        ASSERT_EQ(generator->count, 3);
        expect_near(generator->scene.vertices[1], c.second, 1e-4f);
        expect_near(generator->scene.vertices[2], c.third, 1e-4f);
    }
}

TEST_F(ModelEmitter, PlacementReadsAnimatedPropertiesAtTheRunTime) {
    emitter.modelSize = pool.NumberOverTime([](float t) { return 100.0f * t; });
    emitter.modelOriginXY = pool.PointOverTime([](float t) { return t; }, [](float) { return 0.0f; });
    auto generator = make_with("v 1 0 0\n", 2.0f);
    expect_near(generator->scene.vertices.front(), {6, 0, 0}); // (1 + 2) x 2
}

TEST_F(ModelEmitter, NormalisingAModelFlatInXUsesItsLargestExtent) {
    emitter.modelNormalizeToSize = pool.Checkbox(true);
    auto generator = make_with("v 0 0 0\nv 0 2 0\nv 0 0 4\nf 1 2 3\n");
    expect_near(generator->scene.vertices[2], {0, 0, 100});
    // A single point has no extent: it keeps its scale.
    generator = make_with("v 5 6 7\n");
    expect_near(generator->scene.vertices[0], {5, 6, 7});
}

TEST_F(ModelEmitter, NormalsFollowTheModelWithoutRenormalising) {
    emitter.modelSize = pool.Number(200.0f);
    emitter.modelFlipX = pool.Checkbox(true);
    emitter.modelOriginXY = pool.Point(10.0f, 10.0f); // moves points, not normals
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 1 0 0\nvn 0 0 1\nf 1//1 2//2 3//2\n";
    struct Case {
        int emit_type;
        vec3 first_normal; // the model's normal list, transformed for Surface only
    };
    for (const Case& c : {Case{2, {1, 0, 0}}, Case{5, {-2, 0, 0}}}) {
        SCOPED_TRACE(c.emit_type);
        emit_type(c.emit_type);
        auto generator = make_with(text);
        expect_points(generator->scene.vertex_normals, {{-2, 0, 0}, {0, 0, 2}, {0, 0, 2}});
        expect_near(generator->scene.normals.front(), c.first_normal);
    }
}

// ---- Face, Volume, Surface ----

TEST_F(ModelEmitter, FaceEmitsFromOneCentrePerFace) {
    emit_type(4);
    emitter.modelSize = pool.Number(200.0f);
    auto generator = make_with(cube(true));
    EXPECT_EQ(generator->count, 6);
    expect_points(generator->scene.sample_points,
                  {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(generator->scene.vertices.size(), 8u);
}

TEST(ModelFaces, AFaceWithoutValidCornersKeepsItsPlace) {
    particles::simple_scene scene;
    scene.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    scene.add_face({{}, {}, {}});
    scene.add_face({{1, 2, 3, 7}, {}, {}});
    add_face_centres(scene);
    expect_points(scene.sample_points, {{0, 0, 0}, {2.0f / 3.0f, 2.0f / 3.0f, 0}});
}

TEST_F(ModelEmitter, VolumeKeepsTheBoxAndTheTrianglesOfThePlacedModel) {
    emit_type(3);
    emitter.modelSize = pool.Number(200.0f);
    emitter.modelOriginXY = pool.Point(1.0f, 0.0f);
    auto generator = make_with(cube(true));
    EXPECT_EQ(generator->count, 8);
    ASSERT_TRUE(generator->scene.bbox_valid);
    expect_near(generator->scene.bbox_min, {1, -1, -1});
    expect_near(generator->scene.bbox_max, {3, 1, 1});
    EXPECT_EQ(generator->scene.triangles.size(), 12u);
}

TEST_F(ModelEmitter, AVolumeEmitterLosesParticlesOutsideAnOpenModel) {
    emit_type(3);
    struct Case {
        const char* name;
        bool closed;
        int born; // of 200
    };
    for (const Case& c : {Case{"closed cube", true, 200}, Case{"cube without its top", false, 0}}) {
        SCOPED_TRACE(c.name);
        auto generator = make_with(cube(c.closed));
        int born = 0;
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            particle_info p;
            p.random_state = seed * 7919u;
            const vec3 at = sample_model_volume(*generator, p);
            if (generator->skip == 0) {
                ++born;
                EXPECT_LE(std::max({std::abs(at.x), std::abs(at.y), std::abs(at.z)}), 0.5f);
            }
        }
        EXPECT_EQ(born, c.born);
    }
}

TEST_F(ModelEmitter, SurfaceTrianglesCarryTheFaceCorners) {
    emit_type(5);
    auto generator =
        make_with("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                  "f 1/1/1 2/2/1 3/3/1 4/4/1\nf 1/4/1 3/3/1 4/2/1\n");
    EXPECT_EQ(generator->count, 4);
    const auto& t = generator->scene.triangles;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].vertices, (std::array<std::int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(t[1].vertices, (std::array<std::int32_t, 3>{3, 4, 1}));
    EXPECT_EQ(t[1].texcoords, (std::array<std::int32_t, 3>{3, 4, 1}));
    EXPECT_EQ(t[1].normals, (std::array<std::int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(t[2].texcoords, (std::array<std::int32_t, 3>{4, 3, 2}));
    ASSERT_TRUE(generator->scene.bbox_valid);
    expect_near(generator->scene.bbox_max, {1, 1, 0});
    EXPECT_TRUE(generator->scene.area_table.empty()); // "Default" builds no table
}

// Two triangles of areas 1 and 3.
const char* const kAreasOneAndThree =
    "v 0 0 0\nv 2 0 0\nv 0 1 0\nv 10 0 0\nv 13 0 0\nv 10 2 0\nf 1 2 3\nf 4 5 6\n";
// Two triangles of area 1 each.
const char* const kEqualAreas = "v 0 0 0\nv 2 0 0\nv 0 1 0\nv 10 0 0\nv 12 0 0\nv 10 1 0\nf 1 2 3\nf 4 5 6\n";

TEST_F(ModelEmitter, UniformSurfaceBuildsTheAreaTable) {
    emit_type(5);
    emitter.modelSurfacePickType = pool.Popup(2);
    emitter.modelSize = pool.Number(300.0f); // scaling keeps the shares
    auto generator = make_with(kAreasOneAndThree);
    EXPECT_EQ(generator->surface_density, 2);
    const std::vector<float> expected{0.25f, 1.0f};
    EXPECT_EQ(generator->scene.area_table, expected);
}

TEST_F(ModelEmitter, UniformSurfaceOfASequenceKeepsTheFirstMembersAreas) {
    emit_type(5);
    emitter.modelSurfacePickType = pool.Popup(2);
    emitter.modelSequence = pool.Checkbox(true);
    write("part_01.obj", kAreasOneAndThree);
    write("part_02.obj", kEqualAreas);
    model((dir_ / "part_01.obj").string());
    struct Case {
        float frame;
        float fifth_x; // tells the members apart
    };
    const std::vector<float> first_table{0.25f, 1.0f};
    for (const Case& c : {Case{0, 13}, Case{1, 12}}) {
        SCOPED_TRACE(c.frame);
        auto generator = make(c.frame / 25.0f);
        ASSERT_EQ(generator->scene.vertices.size(), 6u);
        EXPECT_EQ(generator->scene.vertices[4].x, c.fifth_x);
        EXPECT_EQ(generator->scene.area_table, first_table);
    }
    // Alone, the second member's own table.
    model((dir_ / "part_02.obj").string());
    emitter.modelSequence = pool.Checkbox(false);
    const std::vector<float> own{0.5f, 1.0f};
    EXPECT_EQ(make()->scene.area_table, own);
}

TEST(ModelSurfaceTable, ASurfaceWithoutAreaHasNoTable) {
    particles::simple_scene scene;
    scene.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    scene.add_face({{1, 2, 3}, {}, {}});
    scene.add_face({{1, 2, 8}, {}, {}});
    rebuild_triangles(scene);
    EXPECT_EQ(scene.triangles.size(), 1u); // the face naming vertex 8 gives none
    scene.area_table = {0.5f};
    build_surface_table(scene);
    EXPECT_TRUE(scene.area_table.empty());
}

// ---- Models that cannot be read ----

TEST_F(ModelEmitter, AModelThatCannotBeReadLeavesTheEmitterWithoutPoints) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing file", (dir_ / "missing.obj").string()},
        {"a folder", dir_.string()},
        {"empty file", write("empty.obj", "")},
        {"not a model",
         write("noise.obj", std::string("\x7f\x45\x4c\x46\x02\x01\x00\x00garbage\xff\xfe", 17))},
    };
    for (const int type : {1, 2, 3, 4, 5}) {
        emit_type(type);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", emit type " << type);
            model(c.path);
            auto generator = make();
            EXPECT_EQ(generator->count, 0);
            EXPECT_FALSE(generator->scene.loaded);
            EXPECT_TRUE(generator->scene.vertices.empty());
            EXPECT_TRUE(generator->scene.triangles.empty());
            EXPECT_NE(generator->model_error.find("cannot be read"), std::string::npos);
            EXPECT_NE(generator->model_error.find(c.path), std::string::npos);
        }
    }
    // Without a file there is nothing to report.
    model("");
    auto generator = make();
    EXPECT_EQ(generator->count, 0);
    EXPECT_TRUE(generator->model_error.empty());
}

} // namespace
