// The main effect's smart-render job through the host layer: what it gathers into the frame record,
// the camera, the output target, the node caches, the emitter layers, the instance data it stores and
// its errors. The frame is observed through the simulation's frame hook.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/host_objects/GR_AE_Camera.h"
#include "nodes/NodeKinds.h"
#include "simulation/frame/frame_test_seams.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;

namespace {

// The controls effect's match name, compared as exact text by Controls(), so its spelling has to
// be kept as it stands. Controls() answers null when no effect on the layer has that name.
constexpr const char* kEmitterControls = "KM_Qorvle_cntrls_emitter_1";
constexpr double kFps = 25;
// At 25 frames a second this gives 2500 units a second, so one frame lasts 100 units and 0.4 s is
// 1000 units. The expected steps, the backwards step of -100 and the camera positions below all
// count on these numbers.
constexpr double kTimeScale = kFps * 100; // host time units per second

// Turns a parameter's lasting id into its index in the parameter list, which is what Set() and the
// host take. Constants without "Id" in their name are passed to the host directly, because they
// are indices already.
PF_ParamIndex P(A_long id) {
    return QuorvaleParamIndex(id);
}

// The four slots run alpha, red, green, blue, the order of the host's pixels. A call in the usual
// red-first order would put red into alpha.
host::Value Colour(double a, double r, double g, double b) {
    host::Value v;
    v.v = {a, r, g, b};
    return v;
}

// The fourth slot has no meaning for a point and is set to zero.
host::Value Point(double x, double y, double z) {
    host::Value v;
    v.v = {x, y, z, 0};
    return v;
}

// Removes the host's records of the main effect's error answers that a test provoked on purpose.
void ForgetMainEffectErrors(host::Host& h) {
    // Works by text: an error is dropped when it mentions the main effect's match name anywhere.
    // The rest keep their order, so an unexpected error of another effect stays on record.
    std::vector<std::string> kept;
    for (const std::string& e : h.errors)
        if (e.find(kMainMatch) == std::string::npos)
            kept.push_back(e);
    h.errors = kept;
}

} // namespace

using RenderJob = RenderJobFixture;

// Every parameter the frame record takes from the main effect, each set to a value of its own.
TEST_F(RenderJob, FillsTheFrameRecordFromTheEffectsParameters) {
    // Three separate layers, so that each layer parameter gets an id of its own and an exchange of
    // two of them in the record shows up as a wrong number.
    host::Layer* obstruction = h->addSolid(*comp, "Obstruction", {1, 1, 1, 1}, 16, 16);
    host::Layer* depth = h->addSolid(*comp, "Depth", {1, 1, 1, 1}, 16, 16);
    host::Layer* environment = h->addSolid(*comp, "Environment", {1, 1, 1, 1}, 16, 16);
    using Read = double (*)(const SimRenderData&);
    // One row joins a parameter to the record field it has to reach. The reader is a plain
    // function pointer, so its lambda must not capture anything, and it turns integers, flags and
    // floats alike into a double for one common comparison.
    struct Case {
        const char* name;
        A_long id;
        host::Value value;
        Read read;
        double expected;
    };
    // Rows may share a parameter, as the four for the environment colour do, one for each channel.
    // They must then repeat the same value, because all rows are applied before the single render
    // and the last one set is the one that stays.
    const Case cases[] = {
        {"motion blur", 12, Number(1), [](const SimRenderData& r) { return double(r.motion_blur_on); }, 1},
        {"subframe sample", 15, Number(0), [](const SimRenderData& r) { return double(r.subframe_sample); },
         0},
        {"samples per frame", 16, Number(3),
         [](const SimRenderData& r) { return double(r.samples_per_frame); }, 3},
        {"shutter angle", 13, Number(90), [](const SimRenderData& r) { return double(r.shutter_angle); }, 90},
        {"shutter phase", 14, Number(45), [](const SimRenderData& r) { return double(r.shutter_phase); }, 45},
        {"gain", 17, Number(30), [](const SimRenderData& r) { return double(r.motion_blur_gain); }, 30},
        {"preview", 41, Number(1), [](const SimRenderData& r) { return double(r.preview_on); }, 1},
        {"particle chance", 42, Number(37), [](const SimRenderData& r) { return double(r.particle_chance); },
         37},
        {"draw helpers", kMainParamIdDrawHelpers, Number(1),
         [](const SimRenderData& r) { return double(r.draw_helpers); }, 1},
        {"shading", 19, Number(1), [](const SimRenderData& r) { return double(r.shading); }, 1},
        {"shadows", 80, Number(1), [](const SimRenderData& r) { return double(r.shadows_on); }, 1},
        {"shadow threshold", 81, Number(-12),
         [](const SimRenderData& r) { return double(r.shadow_threshold); }, -12},
        {"shadow softness", 83, Number(77), [](const SimRenderData& r) { return double(r.shadow_softness); },
         77},
        {"min distance", 23, Number(11), [](const SimRenderData& r) { return double(r.min_distance); }, 11},
        {"min fade", 24, Number(22), [](const SimRenderData& r) { return double(r.min_fade); }, 22},
        {"max distance", 25, Number(333), [](const SimRenderData& r) { return double(r.max_distance); }, 333},
        {"max fade", 26, Number(222), [](const SimRenderData& r) { return double(r.max_fade); }, 222},
        {"remap time", 8, Number(1.5), [](const SimRenderData& r) { return double(r.remap_time); }, 1.5},
        {"time remapping", kMainParamIdTimeRemappingOn, Number(1),
         [](const SimRenderData& r) { return double(r.time_remapping_on); }, 1},
        {"simulation", kMainParamIdSimulation, Number(3),
         [](const SimRenderData& r) { return double(r.simulation_mode); }, 3},
        {"gravity", kMainParamIdGravity, Number(-5),
         [](const SimRenderData& r) { return double(r.physics_gravity); }, -5},
        {"world scale", kMainParamIdWorldScale, Number(250),
         [](const SimRenderData& r) { return double(r.world_scale); }, 250},
        {"auto cache", kMainParamIdAutoCache, Number(0),
         [](const SimRenderData& r) { return double(r.auto_cache); }, 0},
        {"simulation quality", kMainParamIdSimulationQuality, Number(3),
         [](const SimRenderData& r) { return double(r.simulation_quality); }, 3},
        {"margin threshold", kMainParamIdMarginThreshold, Number(12),
         [](const SimRenderData& r) { return double(r.margin_threshold); }, 12},
        {"hidden", kMainParamIdInvalidate, Number(0.25),
         [](const SimRenderData& r) { return double(r.hidden_value); }, 0.25},
        {"obstruction", 21, LayerValue(obstruction->id),
         [](const SimRenderData& r) { return double(r.obstruction_layer); }, double(obstruction->id)},
        {"z buffer", 45, LayerValue(depth->id),
         [](const SimRenderData& r) { return double(r.zbuffer_layer); }, double(depth->id)},
        {"z map to black", 48, Number(1234), [](const SimRenderData& r) { return double(r.z_map_black); },
         1234},
        {"z map to white", 49, Number(56), [](const SimRenderData& r) { return double(r.z_map_white); }, 56},
        {"render output", 56, Number(3), [](const SimRenderData& r) { return double(r.render_output); }, 3},
        {"ao radius", 58, Number(99), [](const SimRenderData& r) { return double(r.ao_radius); }, 99},
        {"ao intensity", 59, Number(44), [](const SimRenderData& r) { return double(r.ao_intensity); }, 44},
        {"ao gamma", 60, Number(1.5), [](const SimRenderData& r) { return double(r.ao_gamma); }, 1.5},
        {"ao", 75, Number(1), [](const SimRenderData& r) { return double(r.ao_on); }, 1},
        {"ao blur", 73, Number(1), [](const SimRenderData& r) { return double(r.ao_blur); }, 1},
        {"environment layer", 65, LayerValue(environment->id),
         [](const SimRenderData& r) { return double(r.environment_layer); }, double(environment->id)},
        {"environment alpha", 68, Colour(0.5, 0.25, 0.75, 1.0),
         [](const SimRenderData& r) { return double(r.environment_colour.a); }, 0.5},
        {"environment red", 68, Colour(0.5, 0.25, 0.75, 1.0),
         [](const SimRenderData& r) { return double(r.environment_colour.r); }, 0.25},
        {"environment green", 68, Colour(0.5, 0.25, 0.75, 1.0),
         [](const SimRenderData& r) { return double(r.environment_colour.g); }, 0.75},
        {"environment blue", 68, Colour(0.5, 0.25, 0.75, 1.0),
         [](const SimRenderData& r) { return double(r.environment_colour.b); }, 1.0},
        {"orient x", 70, Number(10), [](const SimRenderData& r) { return double(r.environment_orient[0]); },
         10},
        {"orient y", 71, Number(20), [](const SimRenderData& r) { return double(r.environment_orient[1]); },
         20},
        {"orient z", 72, Number(30), [](const SimRenderData& r) { return double(r.environment_orient[2]); },
         30},
        {"mix lights", 67, Number(40), [](const SimRenderData& r) { return double(r.lights_mix); }, 40},
    };
    // All the values are in place before one frame is rendered, so a field filled from the wrong
    // parameter is seen against its neighbour's value. A new row needs a value that differs from
    // the parameter's default, or it proves little.
    for (const Case& c : cases)
        Set(P(c.id), c.value);
    // "Link layers Expression" is read at the frame time and at time 0.
    ASSERT_EQ(h->setParam(*main, kMainParamLinkLayersExpression, Number(5), 0.0), PF_Err_NONE);
    // The two keys make a straight ramp from 5 to 105 over one second. At 0.4 s it gives 5 + 0.4 ×
    // 100 = 45, and at time 0 it gives 5, so the two reads cannot be confused.
    ASSERT_EQ(h->setParam(*main, kMainParamLinkLayersExpression, Number(105), 1.0), PF_Err_NONE);

    const double time = 0.4;
    // The count is taken before the render and compared as a difference, because setting up the
    // fixture may already have made such calls.
    const std::size_t starts = h->countCalls("QRV_23");
    const Frame frame = RenderAndCapture(time);
    // The companion hears of every smart render of the main effect.
    EXPECT_EQ(h->countCalls("QRV_23"), starts + 1);
    // Without a captured frame the record below would hold only its defaults, so the test stops
    // here instead of reporting every row.
    ASSERT_TRUE(frame.seen);
    const SimRenderData& r = frame.render;
    // Expectations that do not stop the test, so one run names every field that is wrong. The
    // tolerance covers values such as 0.4 that a float cannot hold exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(c.read(r), c.expected, 1e-5) << c.name;
    EXPECT_NEAR(r.layer_link_value, 45, 1e-3);
    EXPECT_NEAR(r.layer_link_value_at_0, 5, 1e-5);

    // What the job takes from the host and sets itself.
    EXPECT_FLOAT_EQ(r.time, float(time));
    EXPECT_FLOAT_EQ(r.frame_rate, float(kFps));
    EXPECT_FLOAT_EQ(r.comp_aspect, 64.0f / 48.0f);
    // Host units: 0.4 × 2500 = 1000. The step in the next check is one frame, 100 of these units.
    EXPECT_EQ(r.current_time, A_long(time * kTimeScale));
    EXPECT_EQ(r.local_time_step, 100);
    EXPECT_EQ(r.out_width, 64);
    EXPECT_EQ(r.out_height, 48);
    EXPECT_EQ(r.out_bits, 8);
    // Four channels of one byte for each of the 64 pixels, 256 bytes a row, so this output has no
    // padding at the row ends.
    EXPECT_EQ(r.out_rowbytes, 64 * 4);
    EXPECT_NE(r.out_data, nullptr);
    // The composition's pixels are square here, so the frame draws at the output's own width. The
    // test with non-square pixels below covers the other path.
    EXPECT_FLOAT_EQ(r.stretch_factor, 1.0f);
    EXPECT_EQ(r.stretched, 0);
    EXPECT_EQ(r.renderer_mode, 2);
    EXPECT_FLOAT_EQ(r.environment_intensity, 100.0f);
    EXPECT_EQ(r.key_info.pixel_kind, 1);
    EXPECT_EQ(r.key_info.effect_ref, host::Host::refOf(*main));
    EXPECT_EQ(frame.cacheFolderIndex, kMainParamCacheFolder);
    // Motion blur is on: the simulation runs from the shutter's phase on.
    EXPECT_NEAR(frame.time, time + 45.0 / 360.0 / kFps, 1e-6);
}

// The rows double with each quality step: 1, 2, 4 and 8 for the settings 1 to 4. The cases are out
// of order on purpose of nothing but coverage, and each one renders the same instance again, so
// the setting has to be read anew for every frame.
TEST_F(RenderJob, QualitySettingsGiveTheSampleRows) {
    const struct {
        int quality;
        int rows;
    } cases[] = {{4, 8}, {3, 4}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        Set(P(35), Number(c.quality));
        const Frame frame = RenderAndCapture(0);
        ASSERT_TRUE(frame.seen);
        EXPECT_EQ(frame.render.quality_samples, c.rows) << c.quality;
    }
}

TEST_F(RenderJob, WithoutACameraLayerTheCompositionsDefaultCameraIsUsed) {
    // Blur with three samples would give three matrices for a camera layer. The default camera
    // does not move, so a single matrix is expected further down in spite of these settings.
    Set(P(12), Number(1)); // motion blur on, three samples a frame
    Set(P(16), Number(3));
    const Frame frame = RenderAndCapture(0.2);
    ASSERT_TRUE(frame.seen);
    const SimRenderData& r = frame.render;
    // The distance at which the composition's width of 64 fills a view of 39.6 degrees: half the
    // width over the tangent of half the angle. Multiplying by pi / 360 halves the angle and turns
    // it into radians at once. The result is 32 / tan(19.8°), about 88.9 pixels.
    const double d = 64 * 0.5 / std::tan(39.6 * M_PI / 360.0);
    // The fourth row of the matrix holds the camera's position. It stands over the middle of the
    // 64 by 48 composition, at (32, 24), and its negative z puts it in front of the layers' plane,
    // while the ones on the diagonal leave it unrotated.
    EXPECT_DOUBLE_EQ(r.camera_matrix.mat[3][0], 32);
    EXPECT_DOUBLE_EQ(r.camera_matrix.mat[3][1], 24);
    EXPECT_NEAR(r.camera_matrix.mat[3][2], -d, 1e-9);
    EXPECT_DOUBLE_EQ(r.camera_matrix.mat[0][0], 1);
    EXPECT_DOUBLE_EQ(r.camera_matrix.mat[1][1], 1);
    EXPECT_DOUBLE_EQ(r.camera_matrix.mat[2][2], 1);
    // The list is not left empty when there is no camera layer: it holds the same matrix once.
    ASSERT_EQ(r.camera_matrices.size(), 1u);
    EXPECT_NEAR(r.camera_matrices[0].mat[3][2], -d, 1e-9);
    EXPECT_STREQ(r.camera.name, "default");
    EXPECT_EQ(r.camera.type, 0);
    EXPECT_EQ(r.camera_layer, 0);
    EXPECT_EQ(r.depth_of_field, 0);
    // The field of view is the vertical one, worked out from the height of 48, although the
    // distance itself came from the width.
    EXPECT_NEAR(r.fov, CalcFov(d, 48), 1e-6);
    EXPECT_NEAR(r.camera_distance, d, 1e-3);
    EXPECT_FLOAT_EQ(r.plane_width, 64);
    EXPECT_FLOAT_EQ(r.plane_height, 48);
    // There is no camera layer to read these lens values from, so they stay at zero.
    EXPECT_EQ(r.aperture, 0);
    EXPECT_EQ(r.focal_length, 0);
}

// A camera moving 2500 pixels a second along x: the blur samples follow it within the shutter.
TEST_F(RenderJob, ACameraLayerGivesOneMatrixPerBlurSample) {
    // The camera covers 2500 pixels in 2500 host units, so its x position is equal to the host
    // time at which it was sampled. The expected translations below can therefore be read as
    // sample times, with the frame itself at 1000.
    host::Layer* camera = h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Shot Cam");
    camera->stream(AEGP_LayerStream_POSITION)->keys = {{0.0, Point(0, 24, -100)},
                                                       {1.0, Point(2500, 24, -100)}};
    // A shutter of 180° is open for half a frame, 50 units. Three samples lie 50 / 3 = 16.67 units
    // apart, and each offset is cut to a whole unit: 0, 16 and 33. A count of 2.5 gives a spacing
    // of 20 and still three matrices, at 0, 20 and 40. Without blur the sample count has no
    // effect.
    const struct {
        bool blur;
        double samples;
        std::vector<double> x; // translation of each matrix
    } cases[] = {
        {true, 3, {1000, 1000 + 16, 1000 + 33}}, // 100 units × 180° / 360° / 3 apart, truncated
        {true, 1, {1000}},
        {false, 3, {1000}},
        {true, 2.5, {1000, 1000 + 20, 1000 + 40}},
    };
    for (const auto& c : cases) {
        // Parameters keep their values from one render to the next, so each case sets everything
        // it depends on.
        Set(P(12), Number(c.blur ? 1 : 0));
        Set(P(16), Number(c.samples));
        Set(P(13), Number(180));
        const Frame frame = RenderAndCapture(0.4);
        ASSERT_TRUE(frame.seen);
        const SimRenderData& r = frame.render;
        // A wrong count has to end the test here, because the loop below indexes the matrices by
        // the expected list.
        ASSERT_EQ(r.camera_matrices.size(), c.x.size()) << c.samples;
        for (std::size_t i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(r.camera_matrices[i].mat[3][0], c.x[i], 1e-6) << c.samples << " sample " << i;
        // This single matrix is the one at the frame's time and does not depend on the blur
        // samples.
        EXPECT_NEAR(r.camera_matrix.mat[3][0], 1000, 1e-6);
        EXPECT_STREQ(r.camera.name, "Shot Cam");
        // Tells a camera layer from the default camera, for which the same field is 0.
        EXPECT_EQ(r.camera_layer, 1);
    }
}

TEST_F(RenderJob, ACameraLayersStreamsAndFilmSize) {
    host::Layer* camera = h->addLayer(*comp, AEGP_ObjectType_CAMERA, "");
    // Every stream gets a value that differs from the others, so that two exchanged streams are
    // noticed.
    camera->stream(AEGP_LayerStream_ZOOM)->value.v[0] = 200;
    camera->stream(AEGP_LayerStream_APERTURE)->value.v[0] = 12;
    camera->stream(AEGP_LayerStream_FOCUS_DISTANCE)->value.v[0] = 640;
    camera->stream(AEGP_LayerStream_BLUR_LEVEL)->value.v[0] = 150;
    camera->stream(AEGP_LayerStream_DEPTH_OF_FIELD)->value.v[0] = 1;
    camera->camera_type = AEGP_CameraType_ORTHOGRAPHIC;
    const double w = 64, h48 = 48;
    // However the film size is measured, the record holds its vertical extent, in the proportions
    // of the composition. Horizontal: 36 × 48 / 64 = 27. Vertical: 24 is taken as it is. Diagonal:
    // the composition's diagonal is 80, so 50 × 48 / 80 = 30.
    const struct {
        AEGP_FilmSizeUnits units;
        double size;
        double vertical;
    } cases[] = {{AEGP_FilmSizeUnits_HORIZONTAL, 36, 36 * h48 / w},
                 {AEGP_FilmSizeUnits_VERTICAL, 24, 24},
                 {AEGP_FilmSizeUnits_DIAGONAL, 50, 50 * h48 / std::sqrt(w * w + h48 * h48)}};
    for (const auto& c : cases) {
        camera->film_units = c.units;
        camera->film_size = c.size;
        const Frame frame = RenderAndCapture(0);
        ASSERT_TRUE(frame.seen);
        const SimRenderData& r = frame.render;
        // The zoom is the camera's distance in pixels, so together with the composition's height
        // it settles the field of view. The film size plays no part in it, which is why the value
        // is the same in all three cases.
        const double fov = CalcFov(200, h48);
        EXPECT_NEAR(r.fov, fov, 1e-6);
        EXPECT_FLOAT_EQ(r.camera_distance, 200);
        EXPECT_NEAR(r.film_size, c.vertical, 1e-4) << c.units;
        // The focal length is the distance at which the vertical film size fills the vertical
        // field of view. It uses half the angle, in radians, and grows in proportion to the film
        // size.
        EXPECT_NEAR(r.focal_length, c.vertical / (2 * std::tan(fov / 2)), 1e-3) << c.units;
        EXPECT_FLOAT_EQ(r.aperture, 12);
        EXPECT_FLOAT_EQ(r.focus_distance, 640);
        // The host gives the blur level in percent and the record holds a factor: 150 becomes 1.5.
        EXPECT_FLOAT_EQ(r.blur_level, 1.5f);
        EXPECT_EQ(r.depth_of_field, 1);
        EXPECT_EQ(r.camera.type, AEGP_CameraType_ORTHOGRAPHIC);
        // A camera layer without a name of its own: the host names its source (none) with an empty text.
        EXPECT_EQ(r.camera_layer, 1);
    }
}

// An adjustment layer starts from its input; any other layer from transparent black.
TEST_F(RenderJob, OnlyAnAdjustmentLayerStartsFromItsInput) {
    // The test builds no graph, so what comes out is what the output was started from: one in all
    // four channels with the flag, zero without it. Each depth is tried because the pixels differ
    // in type and size.
    for (int depth : {8, 16, 32}) {
        for (bool adjustment : {true, false}) {
            // The layer is shared by all passes, so the flag has to be cleared again and not
            // merely left unset.
            if (adjustment)
                layer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
            else
                layer->flags &= ~A_long(AEGP_LayerFlag_ADJUSTMENT_LAYER);
            host::Image out;
            ASSERT_EQ(Render(0, out, depth), PF_Err_NONE);
            const float expected = adjustment ? 1.0f : 0.0f;
            for (int y : {0, 23, 47})
                for (int x : {0, 40, 63}) {
                    // The image answers alpha, red, green and blue as fractions of full scale, so
                    // the same expected value fits all three depths.
                    float px[4];
                    out.get(x, y, px);
                    for (int k = 0; k < 4; ++k)
                        ASSERT_NEAR(px[k], expected, 1e-3) << depth << " adjustment " << adjustment;
                }
        }
    }
}

// Pixels twice as wide as high: the frame is drawn into a buffer twice as wide, which is resampled
// into the output. The frame paints the buffer's left half red and its right half blue.
TEST_F(RenderJob, NonSquarePixelsRenderIntoAWiderBuffer) {
    // Set once, since it belongs to the composition and holds for all the depths below.
    comp->pixel_aspect = 2;
    for (int depth : {8, 16, 32}) {
        SimRenderData seen;
        // The hook paints straight into the buffer the frame will use, so the test knows its
        // content before it is resampled. The copied record is used afterwards only for its plain
        // numbers, since the buffer it points to has gone by then.
        OnFrame() = [&seen](SimInfo& info, float) {
            SimRenderData& r = info.render_data;
            seen = r;
            for (int y = 0; y < r.out_height; ++y) {
                // Rows are stepped in bytes through a char pointer, because the row length is
                // given in bytes and may be longer than the pixels alone. Stepping by the width
                // instead would slant the picture whenever a row has padding.
                char* row = static_cast<char*>(r.out_data) + std::ptrdiff_t(y) * r.out_rowbytes;
                for (int x = 0; x < r.out_width; ++x) {
                    const bool left = x < r.out_width / 2;
                    // Full scale depends on the depth: 255 for 8 bits, 32768 and not 65535 for the
                    // host's 16 bits, and 1 for floats. Each pixel structure begins with alpha.
                    if (r.out_bits == 8)
                        reinterpret_cast<PF_Pixel*>(row)[x] =
                            left ? PF_Pixel{255, 255, 0, 0} : PF_Pixel{255, 0, 0, 255};
                    else if (r.out_bits == 16)
                        reinterpret_cast<PF_Pixel16*>(row)[x] =
                            left ? PF_Pixel16{32768, 32768, 0, 0} : PF_Pixel16{32768, 0, 0, 32768};
                    else
                        reinterpret_cast<PF_PixelFloat*>(row)[x] =
                            left ? PF_PixelFloat{1, 1, 0, 0} : PF_PixelFloat{1, 0, 0, 1};
                }
            }
        };
        host::Image out;
        ASSERT_EQ(Render(0, out, depth), PF_Err_NONE);
        OnFrame() = nullptr;
        // The width is multiplied by the pixel aspect, 64 × 2 = 128, and the height stays at 48.
        EXPECT_EQ(seen.stretched, 1) << depth;
        EXPECT_FLOAT_EQ(seen.stretch_factor, 2) << depth;
        EXPECT_EQ(seen.out_width, 128) << depth;
        EXPECT_EQ(seen.out_height, 48) << depth;
        EXPECT_EQ(seen.out_bits, depth);
        ASSERT_EQ(out.width, 64);
        // Columns 31 and 32 lie on either side of the colour edge. Output column 31 covers buffer
        // columns 62 and 63, and column 32 covers 64 and 65, so each must keep a pure colour. A
        // resampling shifted by one buffer column would mix red and blue there.
        for (int y : {0, 47})
            for (int x : {0, 31, 32, 63}) {
                float px[4];
                out.get(x, y, px);
                const bool left = x < 32;
                EXPECT_NEAR(px[0], 1, 1e-3) << depth << " x " << x;
                EXPECT_NEAR(px[1], left ? 1 : 0, 1e-3) << depth << " x " << x;
                EXPECT_NEAR(px[3], left ? 0 : 1, 1e-3) << depth << " x " << x;
            }
    }
}

// The nodes cache their parameters over the frame's span only when the frame allows it; otherwise
// animated parameters stay uncached and are read as they are needed.
TEST_F(RenderJob, NodesCacheVaryingValuesOnlyWhenTheFrameAllowsIt) {
    // Has to come before Controls(), because building the graph is what applies the emitter's
    // controls effect to the layer.
    BuildGraph({"EmitterNode", "ParticleNode"});
    host::EffectInstance* emitter = Controls(kEmitterControls);
    ASSERT_NE(emitter, nullptr);
    // Two different keys make the rate vary over time. A constant value would not show whether
    // varying parameters are cached.
    ASSERT_EQ(h->setParam(*emitter, kEmitterParamParticlesPerSecond, Number(100), 0.0),
              PF_Err_NONE); // "rate", animated
    ASSERT_EQ(h->setParam(*emitter, kEmitterParamParticlesPerSecond, Number(500), 1.0), PF_Err_NONE);
    // The first case allows the cache, and each of the others changes just one condition from it,
    // so a failure points at that condition.
    const struct {
        const char* name;
        bool cacheParams, remap, blur, backwards;
        bool varying;
    } cases[] = {
        {"cache params", true, false, false, false, true},
        {"cache params off", false, false, false, false, false},
        {"time remapping", true, true, false, false, false},
        {"motion blur", true, false, true, false, false},
        {"backwards step", true, false, false, true, false},
    };
    for (const auto& c : cases) {
        Set(P(47), Number(c.cacheParams ? 1 : 0));
        Set(P(kMainParamIdTimeRemappingOn), Number(c.remap ? 1 : 0));
        Set(P(12), Number(c.blur ? 1 : 0));
        // Applied to the input data just before the effect sees it. A step of -100 is one frame
        // backwards. The lambda refers to the current case, so it is cleared again before the loop
        // moves on.
        SmartRenderEdit() = [&c](PF_InData& in) {
            if (c.backwards)
                in.time_step = -100;
        };
        bool sawRate = false, cached = false;
        int samples = 0;
        OnFrame() = [&](SimInfo& info, float) {
            // Leaves early when the graph did not reach the frame as expected. The flag then stays
            // false and the test fails in its own body, where it can stop, whereas a failed
            // assertion in the hook would only leave the hook.
            if (info.bundles.size() != 1 || info.bundles[0]->emitter == nullptr ||
                info.bundles[0]->emitter->rate == nullptr)
                return;
            sawRate = true;
            // Read inside the hook, because the parameter objects belong to the frame and cannot
            // be asked once it has ended.
            cached = info.bundles[0]->emitter->rate->IsCached();
            samples = info.bundles[0]->emitter->rate->SampleCount();
        };
        host::Image out;
        ASSERT_EQ(Render(0.4, out), PF_Err_NONE) << c.name;
        OnFrame() = nullptr;
        SmartRenderEdit() = nullptr;
        ASSERT_TRUE(sawRate) << c.name;
        EXPECT_EQ(cached, c.varying) << c.name;
        if (c.varying) {
            // Both ends are sampled: 0.4 s at 25 frames a second is 10 steps, which makes 11
            // values.
            EXPECT_EQ(samples, 11) << c.name; // 0 to 0.4 s at 25 frames a second
        }
    }
}

// An emitter with a layer keeps that layer's matrix cached: up to the frame for most emitter types,
// up to the shape's out time at ten times the frame rate for spline and shape emitters.
TEST_F(RenderJob, EmitterLayersAreCachedForTheEmitterType) {
    host::Layer* source = h->addSolid(*comp, "Path", {1, 1, 1, 1}, 20, 10);
    // Given in seconds and not zero, so that the record's in point can be told from a default.
    source->in_point = 0.5;
    BuildGraph({"EmitterNode", "ParticleNode"});
    host::EffectInstance* emitter = Controls(kEmitterControls);
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(h->setParam(*emitter, kEmitterParamLayer, LayerValue(source->id)), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*emitter, kEmitterParamLayerPathOutTime, Number(2)),
              PF_Err_NONE); // shape out time, seconds
    // The first two types are sampled up to the out time of 2 s at 250 samples a second, 500 steps
    // and so 501 values. Type 1 is sampled up to the frame at 0.4 s with 25 a second, which gives
    // 11.
    const struct {
        int type;
        int samples;
    } cases[] = {{10, 501}, {11, 501}, {1, 11}};
    for (const auto& c : cases) {
        ASSERT_EQ(h->setParam(*emitter, kEmitterParamType, Number(c.type)), PF_Err_NONE);
        // The starting values match none of the expected ones, so a hook that never runs, or that
        // stops at one of its assertions, still fails the checks after the render.
        int samples = -1, layerID = 0;
        float inPoint = 0, width = 0, height = 0;
        OnFrame() = [&](SimInfo& info, float) {
            ASSERT_EQ(info.bundles.size(), 1u);
            const SimEmitterData* record = info.bundles[0]->emitter;
            ASSERT_NE(record, nullptr);
            layerID = record->layerID;
            inPoint = record->layerInPoint;
            width = record->layerSourceWidth;
            height = record->layerSourceHeight;
            // Minus one stands for an emitter without a cached matrix, which keeps it apart from a
            // real sample count.
            samples = record->layerMatrix != nullptr ? record->layerMatrix->SampleCount() : -1;
        };
        host::Image out;
        ASSERT_EQ(Render(0.4, out), PF_Err_NONE);
        OnFrame() = nullptr;
        EXPECT_EQ(samples, c.samples) << c.type;
        EXPECT_EQ(layerID, source->id) << c.type;
        EXPECT_FLOAT_EQ(inPoint, 0.5f) << c.type;
        EXPECT_FLOAT_EQ(width, 20) << c.type;
        EXPECT_FLOAT_EQ(height, 10) << c.type;
    }
}

// The render bundles come from the graph, their display flags from the editor's boxes, and the values
// the simulation keeps between frames go back into the instance.
TEST_F(RenderJob, BundlesDisplayFlagsAndSessionValues) {
    BuildGraph({"EmitterNode", "ParticleNode"});
    std::uint64_t state = 0;
    std::vector<std::uint64_t> saveIds;
    InEffect([&](PF_InData* in) {
        QuorvaleDataAccess access;
        QuorvaleGlobalData* data = GetQuorvaleData(in, access);
        ASSERT_NE(data, nullptr);
        // Taken after the graph was saved, so it is the value the next frame has to report as its
        // graph state.
        state = access.Session()->loadedGeneralState;
        std::vector<BasicNodeUI*> boxes = access.Session()->uiContainer->NodeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        // The boxes are changed in the live editor and nothing is saved again, so these flags can
        // reach the frame only from the boxes. The two nodes get opposite values, which shows an
        // exchange between nodes as well as one between the two flags.
        boxes[0]->helpers = 0; // the emitter's
        boxes[0]->selected = 1;
        boxes[1]->helpers = 1;
        boxes[1]->selected = 0;
        // Remembered in order, to be compared with the same list after the renders.
        for (BasicNodeData* node : data->graph.treeHouse->nodes)
            saveIds.push_back(node->saveId);
    });
    ASSERT_NE(state, 0u);

    struct Seen {
        std::size_t bundles = 0;
        int emitterHelpers = -1, emitterSelected = -1, particleHelpers = -1, particleSelected = -1;
        std::uint64_t graphState = 0;
        int lastCount = -1, studio = -1;
    } seen;
    // The same hook serves both renders below and overwrites what it saw, so the checks for the
    // first frame have to come before the second render.
    OnFrame() = [&seen](SimInfo& info, float) {
        seen.bundles = info.bundles.size();
        if (seen.bundles == 1 && info.bundles[0]->emitter != nullptr &&
            info.bundles[0]->particle != nullptr) {
            seen.emitterHelpers = info.bundles[0]->emitter->showHelpers;
            seen.emitterSelected = info.bundles[0]->emitter->selected;
            seen.particleHelpers = info.bundles[0]->particle->showHelpers;
            seen.particleSelected = info.bundles[0]->particle->selected;
        }
        seen.graphState = info.render_data.graph_state;
        seen.lastCount = info.render_data.last_particle_count;
        seen.studio = info.render_data.studio_model;
        // Written after the value was read, so the first frame still reports what it was given. It
        // plays the part of a choice made by the simulation, which the render must carry back into
        // the instance.
        info.render_data.studio_model = 7;
    };
    // The frame's particles (discarded: counted, not drawn) give the count it leaves.
    particles::frame_test_seams seams;
    // Replaces the generated particles by a known number, so the count left behind does not depend
    // on the emitter's settings.
    seams.after_generation = [](particles::generation_run& run) {
        particle_info p;
        p.discard = 1;
        run.out.assign(1234, p); // in place of what the emitter made
    };
    particles::set_frame_test_seams(seams);
    host::Image out;
    ASSERT_EQ(Render(0, out), PF_Err_NONE);
    EXPECT_EQ(seen.bundles, 1u);
    EXPECT_EQ(seen.emitterHelpers, 0);
    EXPECT_EQ(seen.emitterSelected, 1);
    EXPECT_EQ(seen.particleHelpers, 1);
    EXPECT_EQ(seen.particleSelected, 0);
    EXPECT_EQ(seen.graphState, state);
    // A new instance has no earlier frame, so both session values start at zero.
    EXPECT_EQ(seen.lastCount, 0);
    EXPECT_EQ(seen.studio, 0);

    // The next frame starts from what the last one left.
    ASSERT_EQ(Render(0.04, out), PF_Err_NONE);
    OnFrame() = nullptr;
    // Removed only after the second render: the instance is asked for the count again below, and
    // that count is the one the second frame left.
    particles::set_frame_test_seams({});
    EXPECT_EQ(seen.lastCount, 1234);
    EXPECT_EQ(seen.studio, 7);

    // The render copied the graph: the instance's own nodes are as they were.
    InEffect([&](PF_InData* in) {
        QuorvaleDataAccess access;
        QuorvaleGlobalData* data = GetQuorvaleData(in, access);
        ASSERT_NE(data, nullptr);
        // The values are now read from the session itself and not from a frame record, which shows
        // that they were stored in the instance.
        EXPECT_EQ(access.Session()->lastParticleCount, 1234);
        EXPECT_EQ(access.Session()->studioModelChoice, 7);
        std::vector<std::uint64_t> now;
        for (BasicNodeData* node : data->graph.treeHouse->nodes)
            now.push_back(node->saveId);
        EXPECT_EQ(now, saveIds);
        for (BasicNodeData* node : data->graph.treeHouse->nodes)
            if (auto* emitter = dynamic_cast<EmitterNode*>(node)) {
                EXPECT_EQ(emitter->emitterRecord.showHelpers, 0); // never written by a render
                EXPECT_EQ(emitter->emitterRecord.layerMatrix, nullptr);
            }
    });
}

// The render stores the frame duration, the time scale and the composition time of the effect's
// time 0 in the instance data.
TEST_F(RenderJob, StoresTheLayersCompositionTimeInTheInstance) {
    // The render at 2.2 s lies 0.2 s into the layer, so the effect's own time 0 is at 2 s of the
    // composition, and that is the value to be stored.
    layer->in_point = 2;
    host::Image out;
    ASSERT_EQ(Render(2.2, out), PF_Err_NONE);
    InEffect([](PF_InData* in) {
        QuorvaleDataAccess access;
        QuorvaleGlobalData* data = GetMinimalQuorvaleData(in, access);
        ASSERT_NE(data, nullptr);
        // The time is a fraction, so it is compared as value over scale, whatever scale was
        // chosen. This check leaves the lambda before a scale of zero could be divided by.
        ASSERT_NE(data->host.compTime.scale, 0u);
        EXPECT_DOUBLE_EQ(double(data->host.compTime.value) / data->host.compTime.scale, 2.0);
        // With a scale of 2500 and a duration of 100 units, one frame is 100 / 2500 = 0.04 s.
        EXPECT_EQ(data->host.timeScale, std::int32_t(kTimeScale));
        EXPECT_EQ(data->host.frameDuration, 100);
    });
}

namespace {

// A basic suite that hands out the host's suites, but a world suite that knows no pixel format.
const SPBasicSuite* g_hostBasic = nullptr;
// Lives outside the function because the caller keeps a pointer to the table after the acquire
// call has returned.
PF_WorldSuite2 g_unknownFormatWorlds{};

// A plain function, as the suite table requires, so it cannot capture the host's suite and reads
// it from g_hostBasic. That pointer must be set before the first call. Any request other than this
// version of the world suite goes to the host unchanged.
SPErr AcquireWithUnknownFormats(const char* name, int32_t version, const void** suite) {
    if (std::strcmp(name, kPFWorldSuite) == 0 && version == kPFWorldSuiteVersion2) {
        const void* real = nullptr;
        // The real suite is acquired even though another table is handed out. Releases go directly
        // to the host, so each acquire has to be known there too.
        const SPErr err = g_hostBasic->AcquireSuite(name, version, &real);
        if (err != kSPNoError)
            return err;
        // The whole table is copied and one entry replaced, so creating and disposing of worlds
        // still works through the host.
        g_unknownFormatWorlds = *static_cast<const PF_WorldSuite2*>(real);
        g_unknownFormatWorlds.PF_GetPixelFormat = [](const PF_EffectWorld*, PF_PixelFormat* f) -> PF_Err {
            *f = PF_PixelFormat_INVALID;
            // The call succeeds and only the format is unknown, so the effect has to fail on the
            // format itself and not on a suite error.
            return PF_Err_NONE;
        };
        *suite = &g_unknownFormatWorlds;
        return kSPNoError;
    }
    return g_hostBasic->AcquireSuite(name, version, suite);
}

} // namespace

TEST_F(RenderJob, FailedRequestsAnswerTheirErrorAndRenderNothing) {
    // A copy of the host's table with its own acquire function. It is a local of the test, so it
    // outlives every render whose input data points to it.
    SPBasicSuite unknownFormats = *h->basicSuite();
    unknownFormats.AcquireSuite = &AcquireWithUnknownFormats;
    g_hostBasic = h->basicSuite();
    // Each case arranges one fault and names the error the effect must answer. They differ on
    // purpose: damaged data, an unavailable suite and a cancelled render each have their own code.
    const struct {
        const char* name;
        std::function<void()> arrange;
        PF_Err expected;
    } cases[] = {
        {"an output of no known pixel format",
         [&] { SmartRenderEdit() = [&](PF_InData& in) { in.pica_basicP = &unknownFormats; }; },
         PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"no companion suite", [&] { h->setSuiteMissing(kQuorvaleSuite); }, PF_Err_BAD_CALLBACK_PARAM},
        {"no frame rate",
         [&] {
             // Both steps are zeroed, so neither of them can supply the frame duration from which
             // a frame rate is worked out.
             SmartRenderEdit() = [](PF_InData& in) {
                 in.time_step = 0;
                 in.local_time_step = 0;
             };
         },
         PF_Interrupt_CANCEL},
    };
    for (const auto& c : cases) {
        c.arrange();
        PF_Err err = PF_Err_NONE;
        // Passing the error pointer makes RenderAndCapture hand the result back instead of
        // expecting success. Its check that no host objects are left still applies, so the failing
        // paths must release what they took.
        const Frame frame = RenderAndCapture(0, &err);
        // Both arrangements are undone after each case, whichever one was used, so the next case
        // fails for its own reason and the last render can succeed.
        SmartRenderEdit() = nullptr;
        h->setSuiteMissing(kQuorvaleSuite, false);
        EXPECT_EQ(err, c.expected) << c.name;
        EXPECT_FALSE(frame.seen) << c.name;
        ForgetMainEffectErrors(*h);
    }
    // The instance renders again afterwards.
    EXPECT_TRUE(RenderAndCapture(0).seen);
}

// The composition's lights reach the frame and every emitter through layer links of the frame's own,
// in light order; the 3D nulls and the named depth layers reach the frame as layer records.
TEST_F(RenderJob, LightsLayersAndDepthLayersReachTheFrame) {
    host::Layer* key = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Key");
    host::Layer* fill = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Fill");
    // Different intensities, so the order of the values shows which light each list entry belongs
    // to.
    key->stream(AEGP_LayerStream_INTENSITY)->value.v[0] = 80;
    fill->stream(AEGP_LayerStream_INTENSITY)->value.v[0] = 40;
    host::Layer* null3D = h->addLayer(*comp, AEGP_ObjectType_AV, "Pivot");
    // It takes both flags to be listed as a 3D null. The wall below is 3D but not a null, so it
    // must be absent from the layer list and arrive only as the obstruction record.
    null3D->flags |= AEGP_LayerFlag_NULL_LAYER | AEGP_LayerFlag_LAYER_IS_3D;
    host::Layer* wall = h->addSolid(*comp, "Wall", {1, 1, 1, 1}, 16, 16);
    wall->flags |= AEGP_LayerFlag_LAYER_IS_3D;
    BuildGraph({"EmitterNode", "ParticleNode"});
    Set(P(21), LayerValue(wall->id)); // "Obstruction"

    // Names and numbers are copied out in the hook, since the lights, the layers and the parameter
    // links end with the frame.
    struct Seen {
        std::vector<std::string> lights;
        std::vector<std::int32_t> lightIDs;
        std::size_t lightMatrices = 0;
        std::vector<std::string> layers;
        std::string obstruction;
        std::size_t emitterLists[5] = {};
        std::vector<float> intensities;
        std::vector<PF_ParamIndex> coneAngles, colours, positions;
        bool lastIsFillsMatrix = false;
    } seen;
    OnFrame() = [&seen](SimInfo& info, float time) {
        const SimRenderData& r = info.render_data;
        for (const Quorvale_Light& light : r.lights) {
            seen.lights.push_back(light.name);
            seen.lightIDs.push_back(light.layer_id);
        }
        seen.lightMatrices = r.light_matrices.size();
        for (const Quorvale_Layer_generic& generic : r.layers)
            seen.layers.push_back(generic.name);
        seen.obstruction = r.obstruction_record.name;
        ASSERT_EQ(info.bundles.size(), 1u);
        SimEmitterData& e = *info.bundles[0]->emitter;
        // The five lists run in parallel: entry i of each belongs to the same light, so they must
        // have equal lengths.
        const std::size_t sizes[5] = {e.lightIntensities.size(), e.lightConeAngles.size(),
                                      e.lightColours.size(), e.lightPositions.size(), e.lightMatrices.size()};
        std::copy(std::begin(sizes), std::end(sizes), seen.emitterLists);
        for (std::size_t i = 0; i < e.lightIntensities.size(); ++i) {
            ExternalParam* intensity = e.lightIntensities[i];
            ASSERT_NE(intensity, nullptr);
            // The link is evaluated at the hook's time first, and Number() then gives the value.
            // Asking for the number without this step would not read the light at this time.
            intensity->GetValue(time, intensity->owner->globalData);
            seen.intensities.push_back(intensity->Number());
            // An absent link is recorded as -1, so it appears as a wrong entry in the comparison
            // and is not dereferenced.
            seen.coneAngles.push_back(e.lightConeAngles[i] != nullptr ? e.lightConeAngles[i]->index : -1);
            seen.colours.push_back(e.lightColours[i].param != nullptr ? e.lightColours[i].param->index : -1);
            seen.positions.push_back(e.lightPositions[i].param != nullptr ? e.lightPositions[i].param->index
                                                                          : -1);
        }
        // Pointers are compared, not values: the emitter has to refer to the frame's own matrix
        // objects. The test for an empty list comes first, because back() must not be called on
        // one.
        seen.lastIsFillsMatrix = !r.light_matrices.empty() && e.lastLightMatrix == r.light_matrices.back() &&
                                 e.lightMatrices.back().param == r.light_matrices.back();
    };
    host::Image out;
    ASSERT_EQ(Render(0.2, out), PF_Err_NONE);
    OnFrame() = nullptr;

    // The composition lists its top layer first.
    const std::vector<std::string> lights = {"Fill", "Key"};
    EXPECT_EQ(seen.lights, lights);
    EXPECT_EQ(seen.lightIDs, (std::vector<std::int32_t>{fill->id, key->id}));
    EXPECT_EQ(seen.lightMatrices, 2u);
    EXPECT_EQ(seen.layers, std::vector<std::string>{"Pivot"});
    EXPECT_EQ(seen.obstruction, "Wall");
    for (std::size_t n : seen.emitterLists)
        EXPECT_EQ(n, 2u);
    EXPECT_EQ(seen.intensities, (std::vector<float>{40, 80}));
    // For a link to a layer, the index names the layer stream it reads. The position list is
    // therefore seen to read the point of interest and not the position stream.
    EXPECT_EQ(seen.coneAngles,
              (std::vector<PF_ParamIndex>{AEGP_LayerStream_CONE_ANGLE, AEGP_LayerStream_CONE_ANGLE}));
    EXPECT_EQ(seen.colours, (std::vector<PF_ParamIndex>{AEGP_LayerStream_COLOR, AEGP_LayerStream_COLOR}));
    EXPECT_EQ(seen.positions, (std::vector<PF_ParamIndex>{AEGP_LayerStream_POINT_OF_INTEREST,
                                                          AEGP_LayerStream_POINT_OF_INTEREST}));
    EXPECT_TRUE(seen.lastIsFillsMatrix);
}

// A particle's texture layers become texture cache entries of the frame, referred to by position.
TEST_F(RenderJob, ParticleTextureLayersBecomeTextureCacheEntries) {
    // The two solids differ in size, so the width of a cache entry tells which layer it was made
    // from.
    host::Layer* front = h->addSolid(*comp, "Front", {1, 1, 0, 0}, 8, 8);
    host::Layer* back = h->addSolid(*comp, "Back", {1, 0, 0, 1}, 4, 4);
    BuildGraph({"EmitterNode", "ParticleNode"});
    host::EffectInstance* particle = Controls("KM_Qorvle_cntrls_particle_1");
    ASSERT_NE(particle, nullptr);
    ASSERT_EQ(h->setParam(*particle, kParticleParamLayer, LayerValue(front->id)),
              PF_Err_NONE); // texture layer
    ASSERT_EQ(h->setParam(*particle, kParticleParamDarkSide, LayerValue(back->id)), PF_Err_NONE); // dark side
    struct Seen {
        std::vector<std::int32_t> indices, darkIndices, counts, darkCounts, bundleTextures;
        std::vector<std::int32_t> entryIDs, entryTimes, entryWidths;
        std::vector<bool> entryValid;
    } seen;
    OnFrame() = [&seen](SimInfo& info, float) {
        ASSERT_EQ(info.bundles.size(), 1u);
        const SimParticleData& p = *info.bundles[0]->particle;
        // Copied into the test's own lists, because the particle record and the cache entries
        // belong to the frame.
        seen.indices.assign(p.textureIndices.begin(), p.textureIndices.end());
        seen.darkIndices.assign(p.darkSideTextureIndices.begin(), p.darkSideTextureIndices.end());
        seen.counts.assign(p.textureFrameCounts.begin(), p.textureFrameCounts.end());
        seen.darkCounts.assign(p.darkSideFrameCounts.begin(), p.darkSideFrameCounts.end());
        seen.bundleTextures = info.bundles[0]->textures;
        for (const TextureCacheData& entry : info.render_data.layer_texture_caches) {
            seen.entryIDs.push_back(entry.layer_id);
            seen.entryTimes.push_back(std::int32_t(entry.times.size()));
            seen.entryWidths.push_back(entry.width);
            seen.entryValid.push_back(entry.valid);
        }
    };
    host::Image out;
    ASSERT_EQ(Render(0, out), PF_Err_NONE);
    OnFrame() = nullptr;
    // Settles the order of the entries, the texture layer first and the dark side second. It also
    // guarantees the two entries that the checks on the times index below.
    ASSERT_EQ(seen.entryIDs, (std::vector<std::int32_t>{front->id, back->id}));
    EXPECT_EQ(seen.entryValid, (std::vector<bool>{true, true}));
    EXPECT_EQ(seen.entryWidths, (std::vector<std::int32_t>{8, 4}));
    EXPECT_EQ(seen.indices, std::vector<std::int32_t>{0});
    EXPECT_EQ(seen.darkIndices, std::vector<std::int32_t>{1});
    // The particle's frame count must equal the number of times held by the entry it refers to,
    // since the two are used together to pick a texture frame.
    EXPECT_EQ(seen.counts, std::vector<std::int32_t>{seen.entryTimes[0]});
    EXPECT_EQ(seen.darkCounts, std::vector<std::int32_t>{seen.entryTimes[1]});
    // Even a frame at time 0 holds the texture layer at more than one time.
    EXPECT_GT(seen.entryTimes[0], 1);
    // The render bundle keeps the dark side's entry.
    EXPECT_EQ(seen.bundleTextures, std::vector<std::int32_t>{1});
}
