// A model bundle's rigid-body mesh: its source, placement and the default box that stands in for a
// mesh that cannot be built or would reach the physics engine broken.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/models/model_bundle_object.h"
#include "tests/physics_loops/loops_fixture.h"

namespace fs = std::filesystem;

namespace {

using physics_test::FixedParam;

struct Box {
    render::vec3 low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity()};
    render::vec3 high{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()};
};

Box bounds(const obj_reader::object& o) {
    Box b;
    for (const render::vec3& p : o.positions) {
        b.low = {std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z)};
        b.high = {std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z)};
    }
    return b;
}

// A model node with its parameters; a primitive box of size 2 x 2 x 2, one segment a side, at size
// 100 % until a case changes it.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model.modelType = &type;
        model.primitiveType = &primitive;
        model.primitiveSizeX = &sx;
        model.primitiveSizeY = &sy;
        model.primitiveSizeZ = &sz;
        model.primitiveSegmentsX = &gx;
        model.primitiveSegmentsY = &gy;
        model.primitiveSegmentsZ = &gz;
        model.size = &size;
        model.originXY = &origin_xy;
        model.originZ = &origin_z;
        model.angleX = &angle_x;
        model.modelFile.param = &file;
        bundle.model = &model;
        info.render_data.frame_rate = 25.0f;
    }

    obj_reader::object build() { return particles::build_model_bundle_object(info, bundle, 0.0f); }

    FixedParam type{FixedParam::of_popup(2)};
    FixedParam primitive{FixedParam::of_popup(1)};
    FixedParam sx{FixedParam::of_number(2)}, sy{FixedParam::of_number(2)}, sz{FixedParam::of_number(2)};
    FixedParam gx{FixedParam::of_number(1)}, gy{FixedParam::of_number(1)}, gz{FixedParam::of_number(1)};
    FixedParam size{FixedParam::of_number(100)};
    FixedParam origin_xy{FixedParam::of_point(0, 0)};
    FixedParam origin_z{FixedParam::of_number(0)};
    FixedParam angle_x{FixedParam::of_number(0)};
    FixedParam file{FixedParam::of_arb({})};
    SimModelData model;
    SimModelBundleData bundle;
    SimInfo info;
};

bool same_positions(const obj_reader::object& a, const obj_reader::object& b) {
    if (a.positions.size() != b.positions.size())
        return false;
    for (std::size_t i = 0; i < a.positions.size(); ++i)
        if (a.positions[i].x != b.positions[i].x || a.positions[i].y != b.positions[i].y ||
            a.positions[i].z != b.positions[i].z)
            return false;
    return true;
}

TEST_F(ModelFixture, PrimitiveIsPlacedBySizeAndOrigin) {
    struct Case {
        const char* what;
        float size_percent;
        float origin_x;
        float low_x, high_x; // the placed box's extent in x
    };
    // Every position becomes size x (p + origin).
    const Case cases[] = {
        {"as built", 100, 0, -1, 1},
        {"twice the size", 200, 0, -2, 2},
        {"moved, then scaled", 50, 10, 4.5f, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size.number = c.size_percent;
        origin_xy.point[0] = c.origin_x;
        const obj_reader::object mesh = build();
        ASSERT_FALSE(mesh.positions.empty());
        const Box b = bounds(mesh);
        EXPECT_FLOAT_EQ(b.low.x, c.low_x);
        EXPECT_FLOAT_EQ(b.high.x, c.high_x);
        EXPECT_FLOAT_EQ(b.high.y - b.low.y, 2.0f * c.size_percent / 100.0f);
    }
}

// Whatever cannot be built, and whatever would give the engine a position that is not finite, is
// the default box (placed as the model is, unless the placement itself is not finite).
TEST_F(ModelFixture, UnbuildableMeshesBecomeTheDefaultBox) {
    const obj_reader::object box = particles::default_model_box();
    ASSERT_FALSE(box.positions.empty());
    const Box unit = bounds(box);
    EXPECT_FLOAT_EQ(unit.high.x - unit.low.x, 1.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::int32_t type;
        float size_x;
        float segments;
        float angle;
        float scale; // of the expected box
    };
    const Case cases[] = {
        // Past 32-bit indices: the generator refuses with std::length_error.
        {"too many segments", 2, 2, 65534, 0, 1},
        {"a size that is not a number", 2, nan, 1, 0, 1},
        {"no OBJ file", 1, 2, 1, 0, 1},
        {"an extrusion without a layer", 3, 2, 1, 0, 1},
        {"the default box is placed as the model", 1, 2, 1, 0, 3},
        {"a placement that is not finite", 2, 2, 1, nan, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type.popup = c.type;
        sx.number = c.size_x;
        gx.number = gy.number = gz.number = c.segments;
        angle_x.number = c.angle;
        size.number = 100 * c.scale;
        const obj_reader::object mesh = build();
        ASSERT_EQ(mesh.positions.size(), box.positions.size());
        ASSERT_TRUE(particles::model_positions_finite(mesh));
        const Box b = bounds(mesh);
        EXPECT_FLOAT_EQ(b.high.x - b.low.x, c.scale);
        EXPECT_FLOAT_EQ(b.high.z - b.low.z, c.scale);
        size.number = 100;
    }

    // Any other source gives no mesh (the engine makes the body a box of its own size).
    type.popup = 4;
    EXPECT_TRUE(build().positions.empty());
}

TEST_F(ModelFixture, ObjFileIsReadAndAFileThatIsNoObjIsTheDefaultBox) {
    const fs::path dir = fs::temp_directory_path() / ("quorvale-model-object-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path tetra = dir / "tetra.obj";
    {
        std::ofstream out(tetra);
        out << "v 0 0 0\nv 4 0 0\nv 0 4 0\nv 0 0 4\nf 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n";
    }
    type.popup = 1;
    FilePathDataHandler handler;
    handler.filePath.path = tetra.string();
    handler.filePath.relativePath = "";
    file.arb = handler.StoredBlock(5);
    const obj_reader::object mesh = build();
    ASSERT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.face_count(), 4);
    EXPECT_FLOAT_EQ(bounds(mesh).high.x, 4.0f);

    // A folder where the file should be cannot be read.
    handler.filePath.path = dir.string();
    file.arb = handler.StoredBlock(6);
    EXPECT_TRUE(same_positions(build(), particles::default_model_box()));

    // Nor can an empty file: the body gets the box, not an empty mesh.
    const fs::path empty = dir / "empty.obj";
    std::ofstream(empty).close();
    handler.filePath.path = empty.string();
    file.arb = handler.StoredBlock(7);
    EXPECT_TRUE(same_positions(build(), particles::default_model_box()));
    fs::remove_all(dir);
}

} // namespace
