// The map surface deformer on real layer frames fetched through the host layer in 8, 16 and 32 bits:
// every frame is given back after each deform, also one that threw; the texels move the points.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/src/renderer.h"
#include "models/prepare/model_deformers.h"
#include "tests/model_deform/deform_record.h"
#include "tests/render_inputs/render_inputs_fixture.h"

namespace {

using deform_test::DeformRecord;
using deform_test::ExpectNear;

// Popup choices count from 1, unlike the Layer values below, which index the layers array from 0.
enum Project { kXY = 1, kXZ, kYZ, kXYZ, kSphere, kUV };
enum Layer { kWhite, kBlack, kGradient };

class SurfaceMapsHost : public render_inputs_test::RenderInputsHost,
                        public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RenderInputsHost::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        SetPixelKind(GetParam());
        settings.key_info = key;
        // The suite runs with 1, 2 and 3 for 8, 16 and 32 bits; the settings have to agree with
        // the pixel kind set above.
        settings.bits = GetParam() == 1 ? 8 : GetParam() == 2 ? 16 : 32;
        settings.frame_rate = 25.0f;
        layers[kWhite] = AddSolid("White", {1, 1, 1, 1}, 4, 4)->id;
        layers[kBlack] = AddSolid("Black", {1, 0, 0, 0}, 4, 4)->id;
        // Four columns from black to white.
        host::Image image;
        image.allocate(4, 1, 8);
        for (int x = 0; x < 4; ++x) {
            // The columns are 0, 1/3, 2/3 and 1, which 8 bits hold exactly as 0, 85, 170 and 255.
            const float v = float(x) / 3.0f;
            const float argb[4] = {1, v, v, v};
            image.set(x, 0, argb);
        }
        const std::filesystem::path folder = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "model_deform";
        std::filesystem::create_directories(folder);
        // The parameter in the name keeps the three depths from overwriting one another's file.
        const std::string file = (folder / ("gradient_" + std::to_string(GetParam()) + ".png")).string();
        std::string error;
        ASSERT_TRUE(host::writePng(file, image, &error)) << error;
        host::Layer* gradient = h->addFootageLayer(*comp, file, &error);
        ASSERT_NE(gradient, nullptr) << error;
        layers[kGradient] = gradient->id;
    }

    particles::map_render_settings settings;
    int layers[3] = {};
};

struct MapCase {
    const char* name;
    // An index into the fixture's layers, or -1 for a record without a layer.
    int layer;
    std::function<void(DeformRecord&)> configure;
    std::vector<render::vec3> from, to; // `to` empty: every point stays
};

TEST_P(SurfaceMapsHost, TexelsMoveThePoints) {
    // The choices used are 5 for the pair XZ, 7 for XYZ, 8 for Sphere and, in the next test, 9 for
    // Normal. XY cases that leave the choice alone move along x.
    const auto apply = [](int axis) {
        return [axis](DeformRecord& d) { d.record.mapProjectionApply = d.pool.Popup(axis); };
    };
    // A white texel is worth 100 units with the default settings, so an offset of -100 cancels it.
    // In the unit box x = -0.4 lies at 0.1 of the width, in the first of the four columns, and 0.4
    // at 0.9, in the last, which gives 0.4 + 100.
    const MapCase cases[] = {
        {"XY onto X, white: +100 along x",
         kWhite,
         nullptr,
         {{0, 0, 0}, {-3, 4, 7}},
         {{100, 0, 0}, {97, 4, 7}}},
        {"XY onto X, black: still", kBlack, nullptr, {{0, 0, 0}, {-3, 4, 7}}, {}},
        {"XY onto X, white with offset -100: still",
         kWhite,
         [](DeformRecord& d) { d.record.mapAffectOffset = d.pool.Number(-100); },
         {{0, 0, 0}, {-3, 4, 7}},
         {}},
        {"XYZ projection: still",
         kWhite,
         [](DeformRecord& d) { d.record.mapProjectionType = d.pool.Popup(kXYZ); },
         {{0, 0, 0}, {-3, 4, 7}},
         {}},
        {"XY onto the pair XZ, white: +100 on x and z", kWhite, apply(5), {{1, 2, 3}}, {{101, 2, 103}}},
        {"XY onto Sphere: the default component z", kWhite, apply(8), {{1, 2, 3}}, {{1, 2, 103}}},
        {"XZ onto XYZ: red, green, blue",
         kWhite,
         [](DeformRecord& d) {
             d.record.mapProjectionType = d.pool.Popup(kXZ);
             d.record.mapProjectionApply = d.pool.Popup(7);
         },
         {{1, 2, 3}},
         {{101, 102, 103}}},
        {"outside the box (size 10) the edge texels: black left, white right",
         kGradient,
         nullptr,
         {{-500, 0, 0}, {500, 0, 0}},
         {{-500, 0, 0}, {600, 0, 0}}},
        {"From Model: a unit box about the origin",
         kGradient,
         [](DeformRecord& d) { d.record.mapSizeType = d.pool.Popup(1); },
         {{-0.4f, 0, 0}, {0.4f, 0, 0}},
         {{-0.4f, 0, 0}, {100.4f, 0, 0}}},
        {"UV of an object without texture coordinates: (1, 1), the white column",
         kGradient,
         [](DeformRecord& d) { d.record.mapProjectionType = d.pool.Popup(kUV); },
         {{-500, 0, 0}},
         {{-400, 0, 0}}},
        {"SPHERE: white doubles the distance, the origin itself stays",
         kWhite,
         [](DeformRecord& d) { d.record.mapProjectionType = d.pool.Popup(kSphere); },
         {{0, 0, 0}, {0, 10, 0}},
         {{0, 0, 0}, {0, 20, 0}}},
        {"a box of size 0 along x: a point level with the origin stays",
         kWhite,
         [](DeformRecord& d) { d.record.size = d.pool.Number(0); },
         {{0, 0, 0}},
         {}},
        {"no layer: still", -1, nullptr, {{0, 0, 0}}, {}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeformRecord d(7);
        // The record gets layer ID 0 for "no layer"; the -1 must not be used as an array index.
        d.record.mapSourceLayer = d.pool.Layer(c.layer >= 0 ? layers[c.layer] : 0);
        if (c.configure)
            c.configure(d);
        particles::quorvale_surface s;
        for (const render::vec3& p : c.from)
            s.points.push_back({static_cast<std::int32_t>(s.points.size()), p, {}, {1, 1}});
        // The surface holds a plain pointer to this object, so it has to live until the run is
        // over. It has no texture coordinates, as the UV case requires.
        obj_reader::object empty;
        s.object = &empty;
        particles::run_surface_deformers({&d.record}, settings, s, 0.0f);
        // Counted after the run has returned, so a frame that was fetched but not given back shows
        // here, even in the cases that move nothing.
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
        for (std::size_t i = 0; i < c.from.size(); ++i)
            ExpectNear(s.points[i].position, c.to.empty() ? c.from[i] : c.to[i], 1e-3f);
    }
}

// "Apply Axis:" Normal moves a grid along its flat normals (-z); a deform list that throws after the
// map has run gives its frame back and leaves the grid as it was.
TEST_P(SurfaceMapsHost, NormalsAndAThrowingList) {
    DeformRecord maps(7);
    maps.record.mapSourceLayer = maps.pool.Layer(layers[kWhite]);
    maps.record.mapProjectionApply = maps.pool.Popup(9);
    maps.record.size = maps.pool.Number(100);
    maps.record.sizeY = maps.pool.Number(100);
    obj_reader::object grid = deform_test::Grid();
    particles::deform_model_object({&maps.record}, settings, grid, 0.0f);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
    // White gives 100 along the normal (0, 0, -1), so grid points at z = 0 end at -100.
    ExpectNear(grid.positions[0], {-50, -50, -100}, 1e-3f);
    ExpectNear(grid.positions[60], {0, 0, -100}, 1e-3f);

    DeformRecord failing(2);
    // Reading this record's type calls the function, which throws. The map comes first in the
    // list, so its frame has been fetched by then.
    failing.record.type = failing.pool.Timed(
        [](ExternalParam&, float) { throw std::runtime_error("host failed"); }, kExternalPopup);
    obj_reader::object before = deform_test::Grid();
    obj_reader::object object = before;
    EXPECT_THROW(particles::deform_model_object({&maps.record, &failing.record}, settings, object, 0.0f),
                 std::runtime_error);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
    // The tolerance is 0 because the map's 100 units must not reach the object at all: moved
    // points may be stored only after the whole list has succeeded.
    for (std::size_t i = 0; i < object.positions.size(); ++i)
        ExpectNear(object.positions[i], before.positions[i], 0.0f);
}

// The names replace the default numbering of the instances. GoogleTest needs them unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceMapsHost, ::testing::Values(1, 2, 3), [](const auto& info) {
    return info.param == 1 ? "Bits8" : info.param == 2 ? "Bits16" : "Float";
});

} // namespace
