// The geometry of model bundles as the OpenGL renderer draws it: the kinds, the fallback box (placed
// and deformed with the node's own settings) and its one-line reports, the node's placement
// settings, the fit without host layers and the re-averaged normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "Quorvale_render/particle_bitmap/model_geometry.h"
#include "models/obj/obj_reader.h"
#include "tests/model_deform/deform_record.h"
#include "tests/particle_bitmap/model_record.h"

namespace {

using bitmap_test::ModelRecord;
using render::vec3;

// Low starts at the largest float and high at its negative, so the first vertex replaces both. An
// empty model keeps the inverted box and a count of 0.
struct Bounds {
    vec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
    vec3 high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
    std::size_t vertices = 0;
};

// Vertices are counted as stored, over all meshes; triangles that touch do not share any in the
// shapes tested here, so a quad counts 6.
Bounds BoundsOf(const obj_reader::model& model) {
    Bounds b;
    for (const auto& mesh : model.meshes)
        for (const obj_reader::mesh::vertex& v : mesh->vertices) {
            b.low = {std::min(b.low.x, v.position.x), std::min(b.low.y, v.position.y),
                     std::min(b.low.z, v.position.z)};
            b.high = {std::max(b.high.x, v.position.x), std::max(b.high.y, v.position.y),
                      std::max(b.high.z, v.position.z)};
            ++b.vertices;
        }
    return b;
}

// A frame of 200 x 100 whose host layers were read (no fit).
struct Frame {
    // Marking the host layers as read turns off the scaling to half the frame width, which would
    // otherwise make a unit box 100 wide.
    Frame() {
        sim.comp_width = 200;
        sim.comp_height = 100;
        sim.render_data.out_width = 200;
        sim.render_data.out_height = 100;
        sim.render_data.frame_rate = 25;
        sim.render_data.host_layers_read = 1;
    }
    SimInfo sim;
};

// The process id in the name keeps test processes running at the same time from writing over each
// other's files. Creating a folder that already exists is not an error, so tests can call this
// repeatedly.
std::filesystem::path TestFolder() {
    const std::filesystem::path dir =
        std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / ("particle-bitmap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A transform deformer that moves every point by (0, 5, 0).
struct MoveUp : deform_test::DeformRecord {
    // Scales are percentages, so 100 is neutral. The fields are written out in full so that the
    // shift in y is the only effect.
    MoveUp() : DeformRecord(2) {
        record.transformX = pool.Number(0);
        record.transformY = pool.Number(5);
        record.transformZ = pool.Number(0);
        record.transformRotateX = pool.Number(0);
        record.transformRotateY = pool.Number(0);
        record.transformRotateZ = pool.Number(0);
        record.transformScaleX = pool.Number(100);
        record.transformScaleY = pool.Number(100);
        record.transformScaleZ = pool.Number(100);
    }
};

// When a model's geometry cannot be had, the default box takes its place and still goes through
// the node's placement and the deformers. An OBJ file that fails is reported on stderr, once; an
// extrusion without a layer is silent.
TEST(BundleModel, UnavailableGeometryGivesTheNodesBoxPlacedAndDeformed) {
    struct Case {
        const char* name;
        int kind;
        // An empty name joined to the folder still names the folder itself; a null pointer leaves
        // the record's path untouched.
        const char* file; // OBJ kind: a file of the test folder that is missing, empty, or a folder
        bool reported;
    };
    const Case cases[] = {
        {"missing OBJ file", 1, "missing.obj", true},
        {"empty OBJ file", 1, "empty.obj", true},
        {"OBJ path naming a folder", 1, "", true},
        {"extrusion without a layer", 3, nullptr, false},
    };
    const std::filesystem::path folder = TestFolder();
    // Opening and closing the stream is enough to create a file of zero length. missing.obj is
    // never created.
    std::ofstream(folder / "empty.obj").close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        ModelRecord model(c.kind);
        if (c.file != nullptr)
            model.data.modelFile.path = (folder / c.file).string();
        // Size 200 %, origin (10, 0, 0): the unit box about (20, 0, 0), then moved up by 5.
        model.data.size = model.pool.Number(200);
        // The unit box around (10, 0, 0) doubles to 2 wide around (20, 0, 0).
        model.data.originXY = model.pool.Point(10, 0);
        MoveUp deformer;
        // Deforming comes after placing: y ends at 4 to 6. If the shift came before the size, it
        // would be doubled too and y would run from 9 to 11.
        model.bundle.deform_nodes = {&deformer.record};

        testing::internal::CaptureStderr();
        const std::optional<obj_reader::model> built =
            particles::build_bundle_model(model.bundle, frame.sim, 0.0f);
        // The text is collected before the first ASSERT. A failing ASSERT leaves the function, and
        // stderr would then stay captured into the next test.
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(built.has_value());
        ASSERT_EQ(built->meshes.size(), 1u);
        const Bounds b = BoundsOf(*built);
        EXPECT_EQ(b.vertices, 900u); // 6 sides x 25 quads x 2 triangles
        deform_test::ExpectNear(b.low, {19, 4, -1}, 1e-4f);
        deform_test::ExpectNear(b.high, {21, 6, 1}, 1e-4f);
        EXPECT_TRUE(built->meshes[0]->mesh_flag); // single-sided
        // The squared length is compared with 1, which shows that placement and deformation leave
        // the normals normalised despite the size of 200 %.
        for (const obj_reader::mesh::vertex& v : built->meshes[0]->vertices)
            EXPECT_NEAR(render::dot(v.normal, v.normal), 1.0f, 1e-4f);
        // One line naming the file for an OBJ, nothing for an extrusion.
        if (c.reported) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            // The path must appear in the line, so that a user can tell which file failed.
            EXPECT_NE(said.find(model.data.modelFile.path), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // Reported once: the next frame says nothing.
        testing::internal::CaptureStderr();
        // The same bundle and frame are built again. Reports made for one case do not silence the
        // next, since each OBJ case expects its own line.
        particles::build_bundle_model(model.bundle, frame.sim, 0.0f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(BundleModel, KindsPickTheirGeometry) {
    const std::filesystem::path obj = TestFolder() / "triangle.obj";
    {
        // The inner block closes the stream, so the text has reached the file before the reader
        // opens it.
        std::ofstream out(obj);
        out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    }
    struct Case {
        const char* name;
        int kind;
        int primitive;
        std::size_t vertices; // none: no model
        bool model;
    };
    // A plane is one side of the box's grid: 25 quads x 2 triangles x 3 vertices = 150. Kinds 0
    // and 4 give no model at all, which differs from the fallback box of a known kind whose
    // geometry is unavailable.
    const Case cases[] = {
        {"OBJ file", 1, 1, 3, true}, {"primitive box", 2, 1, 900, true}, {"primitive plane", 2, 3, 150, true},
        {"kind 0", 0, 1, 0, false},  {"kind 4", 4, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        ModelRecord model(c.kind);
        // Both the primitive and the file are set for all cases, so the kind alone decides which
        // one is used.
        model.data.primitiveType = model.pool.Popup(c.primitive);
        model.data.modelFile.path = obj.string();
        const std::optional<obj_reader::model> built =
            particles::build_bundle_model(model.bundle, frame.sim, 0.0f);
        ASSERT_EQ(built.has_value(), c.model);
        if (c.model) {
            EXPECT_EQ(BoundsOf(*built).vertices, c.vertices);
        }
    }
}

// A sphere of this size would need 65534 x 65534, about 4.29 billion, quads. The refusal must end
// in the default box and one line on stderr instead of an error for the caller.
TEST(BundleModel, PrimitiveTheGeneratorsRefuseFallsBackWithOneLine) {
    Frame frame;
    ModelRecord model(2);
    model.data.primitiveType = model.pool.Popup(2); // a sphere of 65534 x 65534 segments
    model.data.primitiveSegmentsX = model.pool.Number(65534);
    model.data.primitiveSegmentsY = model.pool.Number(65534);
    testing::internal::CaptureStderr();
    const std::optional<obj_reader::model> built =
        particles::build_bundle_model(model.bundle, frame.sim, 0.0f);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(BoundsOf(*built).vertices, 900u);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("default box"), std::string::npos) << said;
}

// Starts from a primitive box and checks, without deformers, in which order origin, size, angle
// and the inherited layer act on it. The expected bounds are those of the finished model.
TEST(BundleModel, PlacementFollowsTheNodesSettings) {
    struct Case {
        const char* name;
        void (*set)(ModelRecord&, Frame&);
        vec3 low, high;
        bool single_sided;
    };
    const Case cases[] = {
        {"defaults", [](ModelRecord&, Frame&) {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        // Without host layers the model is scaled to half the frame width (200 / 2).
        {"no host layers",
         [](ModelRecord&, Frame& f) { f.sim.render_data.host_layers_read = 0; },
         {-50, -50, -50},
         {50, 50, 50},
         true},
        // Origin (0, 0, 2), then size 300 %: centre (0, 0, 6).
        {"origin then size",
         [](ModelRecord& m, Frame&) {
             // The origin is scaled along with the box: the centre goes to 2 x 3 = 6 and the
             // half-width to 1.5, so z runs from 4.5 to 7.5. With the size applied first, the
             // centre would stay at 2.
             m.data.originZ = m.pool.Number(2);
             m.data.size = m.pool.Number(300);
         },
         {-1.5f, -1.5f, 4.5f},
         {1.5f, 1.5f, 7.5f},
         true},
        // Angle Z 90: the origin (1, 0, 0) turns to (0, 1, 0).
        {"angle",
         [](ModelRecord& m, Frame&) {
             // The rotation comes after the origin and so swings the box around the world's zero
             // point. A box turned by 90 degrees about its own centre would look unchanged.
             m.data.originXY = m.pool.Point(1, 0);
             m.data.angleZ = m.pool.Number(90);
         },
         {-0.5f, 0.5f, -0.5f},
         {0.5f, 1.5f, 0.5f},
         true},
        {"double-sided",
         [](ModelRecord& m, Frame&) { m.data.doubleSided = m.pool.Checkbox(true); },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         false},
        // The inherited layer at (130, 70, 5) in a 200 x 100 frame: moved by (30, 20, 5).
        {"inherited layer",
         [](ModelRecord& m, Frame& f) {
             // The shift is measured from the middle of the frame: 130 - 100 = 30 and 70 - 50 =
             // 20, while z is taken as it is.
             m.data.inheritMotionLayer = m.pool.Layer(7);
             Quorvale_Layer_generic layer;
             layer.layer_id = 7;
             layer.matrix.mat[3][0] = 130;
             layer.matrix.mat[3][1] = 70;
             layer.matrix.mat[3][2] = 5;
             // The wanted layer is second in the list, so it has to be found by its id and not by
             // its position.
             f.sim.render_data.layers = {Quorvale_Layer_generic{}, layer};
         },
         {29.5f, 19.5f, 4.5f},
         {30.5f, 20.5f, 5.5f},
         true},
        // Placed by the simulation: the layer is ignored.
        {"placed by the simulation",
         [](ModelRecord& m, Frame& f) {
             m.data.inheritMotionLayer = m.pool.Layer(7);
             Quorvale_Layer_generic layer;
             layer.layer_id = 7;
             layer.matrix.mat[3][0] = 130;
             f.sim.render_data.layers = {layer};
             // The layer exists and its id matches, so it is this flag that keeps the box at the
             // centre.
             m.bundle.physical = 1;
         },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        ModelRecord model(2);
        c.set(model, frame);
        const std::optional<obj_reader::model> built =
            particles::build_bundle_model(model.bundle, frame.sim, 0.0f);
        ASSERT_TRUE(built.has_value());
        const Bounds b = BoundsOf(*built);
        deform_test::ExpectNear(b.low, c.low, 1e-4f);
        deform_test::ExpectNear(b.high, c.high, 1e-4f);
        EXPECT_EQ(built->meshes[0]->mesh_flag, c.single_sided);
    }
}

// Without deformers the normals stay as the geometry made them; with one they are averaged again
// within the smoothing angle: at 0 degrees a box keeps its face normals, at 180 a corner's normals all
// lean towards the corner's diagonal.
TEST(BundleModel, DeformedNormalsAreAveragedWithinTheSmoothingAngle) {
    // The first case combines no deformer with 180 degrees, to show that the angle has no effect
    // until a deformer runs.
    struct Case {
        const char* name;
        bool deformed;
        float angle;
        bool averaged;
    };
    const Case cases[] = {
        {"no deformer", false, 180, false},
        {"deformed, 0 degrees", true, 0, false},
        {"deformed, 180 degrees", true, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        ModelRecord model(2);
        model.data.smoothingThreshold = model.pool.Number(c.angle);
        MoveUp deformer;
        if (c.deformed)
            model.bundle.deform_nodes = {&deformer.record};
        const std::optional<obj_reader::model> built =
            particles::build_bundle_model(model.bundle, frame.sim, 0.0f);
        ASSERT_TRUE(built.has_value());
        // The deformer lifts the box by 5, and the corner that is looked for moves with it.
        const float y = c.deformed ? 5.5f : 0.5f;
        int corners = 0;
        // Looks only at the vertices on the corner (0.5, y, 0.5), where three sides meet. They are
        // stored separately for each side, so they can carry different normals.
        for (const obj_reader::mesh::vertex& v : built->meshes[0]->vertices) {
            if (std::fabs(v.position.x - 0.5f) > 1e-5f || std::fabs(v.position.y - y) > 1e-5f ||
                std::fabs(v.position.z - 0.5f) > 1e-5f)
                continue;
            ++corners;
            EXPECT_NEAR(render::dot(v.normal, v.normal), 1.0f, 1e-4f);
            // Counts the axes the normal clearly points along. A face normal such as (1, 0, 0)
            // gives 1, while an average of the three sides is about 0.58 on each axis and gives 3.
            const int leaning = (v.normal.x > 0.1f) + (v.normal.y > 0.1f) + (v.normal.z > 0.1f);
            EXPECT_EQ(leaning, c.averaged ? 3 : 1) << v.normal;
        }
        // Without this, a box in the wrong place would match no vertex and the test would pass
        // without checking anything.
        EXPECT_GT(corners, 0);
    }
}

TEST(DefaultModels, BoxAndSafeReading) {
    model_utils::model_properties props;
    // The unit box reaches 0.5 from its centre, so a scale of 2 puts its sides at -1 and 1.
    props.scale = 2.0f;
    Bounds b = BoundsOf(particles::default_model(props));
    EXPECT_EQ(b.vertices, 900u);
    deform_test::ExpectNear(b.high, {1, 1, 1}, 1e-5f);
    // A file that cannot be read yields the same default box, with the same properties applied,
    // instead of an exception.
    b = BoundsOf(particles::read_model_safe((TestFolder() / "none.obj").string(), props));
    EXPECT_EQ(b.vertices, 900u);
    deform_test::ExpectNear(b.low, {-1, -1, -1}, 1e-5f);
}

TEST(DefaultModels, CubeTextIsAUnitCube) {
    const std::vector<char>& cube = gypsum::models::cube;
    // Checked first with ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(cube.size(), 369u);
    EXPECT_EQ(cube.back(), '\0');
    // The text ends with a zero byte, which the end pointer leaves out so that the decoder sees
    // only OBJ text.
    const obj_reader::object o = obj_reader::decode_obj(cube.data(), cube.data() + cube.size() - 1);
    EXPECT_EQ(o.positions.size(), 8u);
    EXPECT_EQ(o.texcoords.size(), 4u);
    EXPECT_EQ(o.normals.size(), 6u);
    // Six faces for six sides: the cube is stored as quads, one normal per side, and the four
    // texture coordinates are shared between sides.
    EXPECT_EQ(o.face_count(), 6);
    // A corner of a centred unit cube has 0.5 on each axis up to sign, and 3 x 0.5 = 1.5. These
    // values are exact in binary, so plain equality works.
    for (const vec3& p : o.positions)
        EXPECT_EQ(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), 1.5f);
}

} // namespace
