// The frame driver over a SimInfo of the tests' own: an 8-bit output buffer, a host input record
// whose abort callback answers from a script and whose companion suite records the status texts,
// bundles of node records without controls effects, and particles handed in after each generation
// run through the frame's test seam, as emitters would add them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_render/opengl_context/global_context.h"
#include "Quorvale_render/particle_bitmap/opengl_bitmap.h"
#include "Quorvale_render/renderer/renderer.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"
#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/frame/frame_driver.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/stepping/sequence_cache.h"
#include "tests/frame_driver/frame_test_host.h"

namespace {

using frame_test::TestHost;

// A number parameter without a host; an animated one is read again at the time asked for.
class NumberParam : public ExternalParam {
public:
    // An animated parameter starts at -1000, so code that used the number without calling GetValue
    // first would get a time far off and fail the test. A fixed one holds its value from the start
    // and needs no read.
    NumberParam(float value, bool animated) : ExternalParam(nullptr, 1), host_value(value) {
        kind = kExternalNumber;
        cache.varies = animated ? 1 : 0;
        number = animated ? -1000.0f : value;
    }
    void GetValue(float time, KM_GlobalData*) override {
        read_times.push_back(time);
        number = host_value;
    }
    // Forwards to the other overload, so a read is recorded whichever of the two the code calls.
    void GetValue(float time, KM_GlobalData* g, bool) override { GetValue(time, g); }

    float host_value;
    std::vector<float> read_times;
};

// An OpenGL target that records its calls; `fail` throws from begin_sample.
class RecordingGl : public particles::opengl_bitmap {
public:
    // The failure is thrown before the log entry, so a failing sample leaves no trace in the log.
    void begin_sample() override {
        if (fail)
            fail();
        log.push_back("begin");
    }
    // The end of a sample is where its weight arrives, so weights has one entry for each sample
    // drawn.
    void render_sample(float weight) override {
        log.push_back("end");
        weights.push_back(weight);
    }
    void set_camera(int index) override { log.push_back("camera " + std::to_string(index)); }
    // Keeps the model number, position and rotation; colour and the two trailing numbers are
    // dropped because no test here looks at them. The rotation is copied out, since the array
    // belongs to the caller.
    void add_particle(int bundle, const render::vec3& position, const float (&rotation)[4],
                      const render::rgba<float>&, float, float) override {
        log.push_back("model " + std::to_string(bundle));
        positions.push_back(position);
        rotations.push_back({rotation[0], rotation[1], rotation[2], rotation[3]});
    }
    void finish() override { log.push_back("finish"); }

    std::function<void()> fail;
    std::vector<std::string> log;
    std::vector<float> weights;
    std::vector<render::vec3> positions;
    std::vector<std::vector<float>> rotations;
};

// A translation as the host gives camera matrices (row vectors, translation in the last row).
A_Matrix4 Camera(double x, double y, double z) {
    A_Matrix4 m = kIdentityMatrix4;
    m.mat[3][0] = x;
    m.mat[3][1] = y;
    m.mat[3][2] = z;
    return m;
}

// An opaque white disc of radius 3 around the centre of pixel (x, y), already projected.
particle_info Disc(int x, int y, double random = 0.5) {
    particle_info p;
    p.shape_kind = 0;
    // The half pixel puts the centre in the middle of pixel (x, y), which makes that pixel fully
    // covered and lets Drawn ask for exact white.
    p.position = {float(x) + 0.5f, float(y) + 0.5f, 1.0f};
    p.size = 3.0f;
    p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    p.transfer_mode = 1;
    // The preview chance compares against this number, so a test can choose which particles pass.
    p.random_value = random;
    return p;
}

// A model instance of model `model`.
particle_info Model(int model, double random = 0.5) {
    particle_info p;
    p.shape_kind = 4;
    // For this shape kind the field carries the number of the model to draw, which comes back as
    // "model N" in the log of RecordingGl.
    p.texture_layer = model;
    p.position = {10.0f, 5.0f, 100.0f};
    p.size = 1.0f;
    p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    p.random_value = random;
    return p;
}

// Fixture that owns everything a frame points to: host, node records, pixels and SimInfo. Tests
// add bundles and models, set an emitter with Emit, call Run, and then read pixels, status texts
// and render data.
class FrameDriver : public ::testing::Test {
protected:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 16;
    // Each row has 16 bytes beyond its 192 bytes of pixels, so code that takes the row length from
    // the width lands in the wrong place.
    static constexpr int kRowBytes = kWidth * 4 + 16;
    // Neither 0 nor 255, so pixels left alone differ from transparent black as well as from a
    // white disc.
    static constexpr std::uint8_t kPattern = 7;

    // Also called by tests inside their case loops, to refill the pixels and undo changes to the
    // fields set here. It leaves the bundles, the host's script and texts, and the motion blur and
    // preview settings as they are, so those tests reset what they need themselves.
    void SetUp() override {
        SimRenderData& r = info.render_data;
        r.time = 1.0f;
        r.frame_rate = 25.0f;
        r.camera_matrices = {Camera(0, 0, 0)};
        r.camera_distance = 1000.0f;
        r.plane_height = float(kHeight);
        r.plane_width = float(kWidth);
        pixels.assign(std::size_t(kHeight) * kRowBytes, kPattern);
        r.out_width = kWidth;
        r.out_height = kHeight;
        r.out_bits = 8;
        r.out_rowbytes = kRowBytes;
        r.out_data = pixels.data();
        r.key_info.in_data = &host.in_data;
        r.key_info.effect_ref = host.in_data.effect_ref;
    }
    // Seams and hook are shared by all tests of the process and may refer to locals of the
    // finished test, so both are removed. The last check holds for every test of the fixture: each
    // suite acquired from the host has been released, also after errors and cancelled frames.
    void TearDown() override {
        particles::set_frame_test_seams({});
        particles::set_frame_test_hook(nullptr);
        EXPECT_EQ(host.outstanding_suites, 0);
    }

    // The records go into deques, where growing at the end leaves existing elements in place, so
    // the pointers stored in earlier bundles stay valid. The returned reference is to the heap
    // object and holds until info.bundles is cleared.
    SimBundle& AddBundle(bool emitter_active = true, bool particle_active = true) {
        SimEmitterData& e = emitters.emplace_back();
        e.active = emitter_active ? 1 : 0;
        SimParticleData& p = particle_records.emplace_back();
        p.active = particle_active ? 1 : 0;
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &e;
        bundle->particle = &p;
        info.bundles.push_back(std::move(bundle));
        return *info.bundles.back();
    }
    // Adds a model bundle that stands alone; Attach turns it into one drawn through a particle
    // node.
    SimModelBundleData& AddModel(bool active = true) {
        SimModelData& m = model_records.emplace_back();
        m.active = active ? 1 : 0;
        auto model = std::make_unique<SimModelBundleData>();
        model->model = &m;
        info.model_bundles.push_back(std::move(model));
        return *info.model_bundles.back();
    }
    // Stores a plain pointer. The model bundle stays owned by info.model_bundles and has to live
    // there as long as the particle record is used.
    static void Attach(SimBundle& bundle, SimModelBundleData& model) {
        bundle.particle->modelRenderBundles.push_back(&model);
    }

    // Every generation run calls `emit`, which stands in for the bundle's emitter.
    void Emit(std::function<void(particles::generation_run&)> emit) {
        // Emit and UseGl change the same seams member and install it whole, so they can be called
        // in either order and neither undoes the other. Locals captured by reference must live
        // until the last Run.
        seams.after_generation = std::move(emit);
        particles::set_frame_test_seams(seams);
    }
    // The frame's OpenGL target is `gl`.
    void UseGl(std::shared_ptr<RecordingGl> gl) {
        // The seam ignores its arguments and hands out the same target whenever it is asked, so
        // the test keeps its own pointer and reads the log after the frame.
        seams.make_opengl_bitmap = [gl](const particles::bitmap_info&, std::shared_ptr<particles::z_buffer>,
                                        int, SimInfo&, float,
                                        particles::texture_source_factory) { return gl; };
        particles::set_frame_test_seams(seams);
    }

    int Run(float time = 1.0f) { return GetSimulationStateForTime(info, time); }

    const std::uint8_t* Pixel(int x, int y) const {
        // Rows are kRowBytes apart, not four times the width: pixel (5, 5) starts at 5 * 208 + 20
        // = 1060.
        return pixels.data() + std::size_t(y) * kRowBytes + x * 4;
    }
    // The centre pixel of a disc is fully covered: opaque white.
    bool Drawn(int x, int y) const {
        const std::uint8_t* p = Pixel(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
    }
    // Looks at the padding after each row as well, so a write past the end of a row counts as a
    // change.
    bool Untouched() const {
        return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == kPattern; });
    }

    // Members are destroyed from the last to the first: info goes before the records and pixels it
    // points to, and the host goes last.
    TestHost host;
    std::deque<SimEmitterData> emitters;
    std::deque<SimParticleData> particle_records;
    std::deque<SimModelData> model_records;
    std::vector<std::uint8_t> pixels;
    SimInfo info;
    particles::frame_test_seams seams;
};

// A global, because the hook is a plain function and cannot capture a counter of the test.
int g_hook_calls = 0;
void CountingHook(SimInfo&, float) {
    ++g_hook_calls;
}

// A frame refused at the entry returns 2 and leaves the caller's state as it was. Every field
// filled below holds a value that a frame which got further would replace, so any step taken too
// early shows.
TEST_F(FrameDriver, EntryCheckCancelsBeforeAnything) {
    const struct {
        const char* name;
        float frame_rate;
        // The number of the first poll that reports an abort. 1 aborts at the entry check, and 0
        // leaves the host without an abort.
        int abort_from_poll;
    } cases[] = {
        {"frame rate 0", 0.0f, 0},
        {"negative frame rate", -25.0f, 0},
        {"frame rate NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"infinite frame rate", std::numeric_limits<float>::infinity(), 0},
        {"host abort", 25.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.render_data.frame_rate = c.frame_rate;
        info.render_data.min_distance = 10.0f;
        // Lies below min_distance, so a frame that went on would raise it to 10; finding 5
        // afterwards shows the clipping range was not touched.
        info.render_data.min_fade = 5.0f;
        info.render_data.last_particle_count = 55;
        host.abort_from_poll = c.abort_from_poll;
        SimBundle& bundle = AddBundle();
        // A frame that went on would number this bundle 0.
        bundle.physics_index = 7;
        g_hook_calls = 0;
        particles::set_frame_test_hook(&CountingHook);
        int runs = 0;
        Emit([&](particles::generation_run& run) {
            ++runs;
            run.out.push_back(Disc(5, 5));
        });

        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(g_hook_calls, 0);
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(host.status_texts.empty());
        // Nothing of the frame was written.
        EXPECT_EQ(bundle.physics_index, 7);
        EXPECT_EQ(info.render_data.min_fade, 5.0f);
        EXPECT_EQ(info.render_data.last_particle_count, 55);
        EXPECT_EQ(bundle.emitter->cachedParams, nullptr);
        EXPECT_TRUE(info.render_data.obstruction_caches.empty());
        // The next case adds a bundle of its own; the reference taken above is no longer used
        // here.
        info.bundles.clear();
    }
}

// Bad render data is reported by an exception, unlike the entry check, which returns 2. The pixel,
// status and cache checks show that nothing was drawn and no parameter cache was left behind when
// it was thrown.
TEST_F(FrameDriver, UnusableInputIsRefusedBeforeAnythingIsDrawn) {
    const struct {
        const char* name;
        std::function<void(SimRenderData&)> spoil;
    } cases[] = {
        {"no camera", [](SimRenderData& r) { r.camera_matrices.clear(); }},
        {"no pixel depth", [](SimRenderData& r) { r.out_bits = 0; }},
        {"12 bits", [](SimRenderData& r) { r.out_bits = 12; }},
        {"no pixels", [](SimRenderData& r) { r.out_data = nullptr; }},
        {"rows too short", [](SimRenderData& r) { r.out_rowbytes = kWidth * 4 - 1; }},
        {"rows too short for 16 bits", [](SimRenderData& r) { r.out_bits = 16; }},
        {"negative width", [](SimRenderData& r) { r.out_width = -1; }},
        {"negative height", [](SimRenderData& r) { r.out_height = -4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the render data that the previous case spoiled, so each case has exactly one
        // fault.
        SetUp();
        SimBundle& bundle = AddBundle();
        Emit([](particles::generation_run& run) { run.out.push_back(Disc(5, 5)); });
        c.spoil(info.render_data);
        EXPECT_THROW(Run(), std::invalid_argument);
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(host.status_texts.empty());
        EXPECT_EQ(bundle.emitter->cachedParams, nullptr);
        info.bundles.clear();
    }
}

// An empty output may come without pixels, while the same null pointer with a real size is
// refused. Generation still runs and its particle is counted; only the drawing has nothing to do.
TEST_F(FrameDriver, EmptyOutputRendersNothingAndSucceeds) {
    info.render_data.out_width = 0;
    info.render_data.out_height = 0;
    info.render_data.out_data = nullptr;
    AddBundle();
    Emit([](particles::generation_run& run) { run.out.push_back(Disc(5, 5)); });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 1 Particles"});
}

TEST_F(FrameDriver, NoBundlesStillRendersAndReportsNoParticles) {
    // A left-over count from an earlier frame, which a finished frame has to replace even when the
    // new count is 0.
    info.render_data.last_particle_count = 55;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 0 Particles"});
    EXPECT_EQ(info.render_data.last_particle_count, 0);
    EXPECT_TRUE(Untouched());
    // The depth layers got their (empty) entries of the frame.
    EXPECT_EQ(info.render_data.obstruction_caches.size(), 1u);
    EXPECT_EQ(info.render_data.zbuffer_caches.size(), 1u);
    EXPECT_FALSE(info.render_data.obstruction_caches[0].valid);
}

// The frame's result does not depend on the status text. With the suite missing no text arrives,
// and with a failing call the text arrives but an error comes back; both frames still return 0 and
// draw their discs.
TEST_F(FrameDriver, StatusTextIsBestEffort) {
    const struct {
        const char* name;
        bool missing;
        A_Err error;
        std::size_t texts;
    } cases[] = {
        {"shown", false, PF_Err_NONE, 1},
        {"companion suite missing", true, PF_Err_NONE, 0},
        {"status call fails", false, PF_Err_BAD_CALLBACK_PARAM, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp does not reset the host, so texts of the previous case are removed here to keep
        // the count right.
        host.status_texts.clear();
        host.companion_missing = c.missing;
        host.status_error = c.error;
        AddBundle();
        Emit([](particles::generation_run& run) {
            run.out.push_back(Disc(5, 5));
            run.out.push_back(Disc(20, 5));
        });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(host.status_texts.size(), c.texts);
        EXPECT_EQ(info.render_data.last_particle_count, 2);
        EXPECT_TRUE(Drawn(5, 5));
        EXPECT_TRUE(Drawn(20, 5));
        info.bundles.clear();
    }
}

// The start of the near fade is the larger of itself and min_distance, the start of the far fade
// the smaller of itself and max_distance. In the first row 5 becomes 10 and 200 becomes 100; in
// the second both already lie inside and stay at 20 and 50.
TEST_F(FrameDriver, ClippingFadesLieInsideTheRange) {
    const struct {
        float min_distance, min_fade, max_distance, max_fade;
        float expect_min_fade, expect_max_fade;
    } cases[] = {
        {10.0f, 5.0f, 100.0f, 200.0f, 10.0f, 100.0f},
        {10.0f, 20.0f, 100.0f, 50.0f, 20.0f, 50.0f},
        {10.0f, 10.0f, 100.0f, 100.0f, 10.0f, 100.0f},
        {0.0f, -5.0f, 0.0f, 5.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.min_distance << " " << c.min_fade << " " << c.max_distance << " " << c.max_fade);
        SimRenderData& r = info.render_data;
        r.min_distance = c.min_distance;
        r.min_fade = c.min_fade;
        r.max_distance = c.max_distance;
        r.max_fade = c.max_fade;
        // This and the shift below hold values the frame must overwrite: without motion blur it
        // drops clipped particles and applies no shift.
        r.drop_clipped = 0;
        r.motion_shift = 0.25f;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(r.min_fade, c.expect_min_fade);
        EXPECT_EQ(r.max_fade, c.expect_max_fade);
        EXPECT_EQ(r.drop_clipped, 1);
        EXPECT_EQ(r.motion_shift, 0.0f);
        EXPECT_EQ(r.motion_blur_mode, 0);
    }
}

// What one generation run saw, copied while it ran. The driver changes the shift and the clipping
// flag between runs, so reading them after the frame would show just the last state.
struct RunRecord {
    int sample;
    double time;
    render::matrix camera;
    std::int32_t start; // list length when the run began
    float motion_shift;
    std::uint8_t drop_clipped;
};

// Subframe sampling repeats the generation at several times within the shutter. A bundle runs
// through all its samples before the next bundle starts, so the six runs are bundle 0 with samples
// 0 to 2, then bundle 1 with the same.
TEST_F(FrameDriver, SubframeSamplesRunEveryBundleOncePerSample) {
    SimRenderData& r = info.render_data;
    r.motion_blur_on = 1;
    r.subframe_sample = 1;
    r.samples_per_frame = 3.0f;
    r.shutter_angle = 180.0f;
    r.frame_rate = 25.0f;
    // Two camera matrices for three samples: the third sample takes the last one.
    r.camera_matrices = {Camera(0, 0, 0), Camera(5, 0, 0)};
    AddBundle();
    AddBundle();
    std::vector<RunRecord> runs;
    Emit([&](particles::generation_run& run) {
        runs.push_back({run.sample, run.time, run.camera, std::int32_t(run.out.size()),
                        run.info.render_data.motion_shift, run.info.render_data.drop_clipped});
        EXPECT_EQ(run.thread.sample_index, run.sample);
        // The record has been added already, so the six discs lie at x 10, 17, 24, 31, 38 and 45:
        // far enough apart to be told apart, and all inside the 48 columns.
        run.out.push_back(Disc(3 + 7 * int(runs.size()), 5));
    });
    EXPECT_EQ(Run(2.0f), 0);
    EXPECT_EQ(r.motion_blur_mode, 2);
    ASSERT_EQ(runs.size(), 6u);
    // 180 degrees is half a frame, and at 25 frames a second that is 0.02 seconds. Shared by three
    // samples this gives steps of about 0.00667, so the runs start from times 2.0, 2.00667 and
    // 2.01333.
    const float step = 0.02f / 3.0f;
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "bundle " << b << " sample " << i);
            const RunRecord& run = runs[std::size_t(b * 3 + i)];
            EXPECT_EQ(run.sample, i);
            EXPECT_FLOAT_EQ(float(run.time), 2.0f + float(i) * step);
            EXPECT_EQ(run.drop_clipped, 1);
            EXPECT_EQ(run.motion_shift, 0.0f);
        }
    // Sample 0 the first matrix, sample 1 the second, sample 2 (beyond the list) the last.
    EXPECT_FALSE(runs[0].camera == runs[1].camera);
    EXPECT_TRUE(runs[2].camera == runs[1].camera);
    EXPECT_TRUE(runs[3].camera == runs[0].camera);
    EXPECT_TRUE(runs[5].camera == runs[4].camera);
    // All samples of all bundles go into the one list that is drawn and counted, hence 2 * 3
    // particles.
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 6 Particles"});
    for (int k = 1; k <= 6; ++k)
        EXPECT_TRUE(Drawn(3 + 7 * k, 5)) << k;
}

TEST_F(FrameDriver, RunsSeeTheNumberOfSamplesDrawn) {
    struct Case {
        float samples_per_frame;
        std::uint8_t subframe;
        std::int32_t drawn;
    };
    // Fractions are cut off, so 2.5 draws 2 samples, but at least one is drawn, so 0.5 gives 1.
    // Without subframe sampling the setting does not count: 4 samples a frame still draw once.
    const std::vector<Case> cases = {{2.5f, 1, 2}, {0.5f, 1, 1}, {3.0f, 1, 3}, {4.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "samples per frame " << c.samples_per_frame);
        SimRenderData& r = info.render_data;
        r.motion_blur_on = 1;
        r.subframe_sample = c.subframe;
        r.samples_per_frame = c.samples_per_frame;
        r.shutter_angle = 180.0f;
        r.frame_rate = 25.0f;
        r.camera_matrices = {Camera(0, 0, 0)};
        // The bundle is kept over the cases; adding another would double the runs counted below.
        if (info.bundles.empty())
            AddBundle();
        int sampled_runs = 0;
        std::vector<std::int32_t> seen;
        Emit([&](particles::generation_run& run) {
            // The extra run for the end state of linear motion has sample -1 and is not a drawn
            // sample, so it is left out of the count. It does see the same number of samples as
            // the others.
            if (run.sample >= 0)
                ++sampled_runs;
            seen.push_back(run.info.render_data.motion_blur_samples);
        });
        EXPECT_EQ(Run(1.0f), 0);
        EXPECT_EQ(sampled_runs, c.drawn);
        ASSERT_FALSE(seen.empty());
        for (const std::int32_t n : seen)
            EXPECT_EQ(n, c.drawn);
    }
}

// Linear motion generates the bundle twice: once for the frame itself and once for the state at
// the end of the shutter. The position of a particle in between comes from the two states, not
// from further runs.
TEST_F(FrameDriver, LinearMotionRunsOnceMoreAShutterLater) {
    SimRenderData& r = info.render_data;
    r.motion_blur_on = 1;
    r.subframe_sample = 0;
    r.samples_per_frame = 0.5f; // no in-between copies
    // A quarter of a turn, so a quarter of the 0.04 seconds of a frame: the 0.01 expected as the
    // motion shift of the second run.
    r.shutter_angle = 90.0f;
    r.frame_rate = 25.0f;
    r.camera_matrices = {Camera(0, 0, 0), Camera(5, 0, 0)};
    AddBundle();
    std::vector<RunRecord> runs;
    Emit([&](particles::generation_run& run) {
        runs.push_back({run.sample, run.time, run.camera, std::int32_t(run.out.size()),
                        run.info.render_data.motion_shift, run.info.render_data.drop_clipped});
        run.out.push_back(Disc(5, 5));
    });
    EXPECT_EQ(Run(1.0f), 0);
    EXPECT_EQ(r.motion_blur_mode, 1);
    ASSERT_EQ(runs.size(), 2u);
    // The frame's run keeps clipped particles, with no shift.
    EXPECT_EQ(runs[0].sample, 0);
    // A particle outside the clipping range now may be inside it at the end of the shutter, so
    // here the run is told to keep them, in contrast to subframe sampling.
    EXPECT_EQ(runs[0].drop_clipped, 0);
    EXPECT_EQ(runs[0].motion_shift, 0.0f);
    EXPECT_FLOAT_EQ(float(runs[0].time), 1.0f);
    // The end-state run: same time, manipulators a shutter later, the last camera, its own list.
    EXPECT_EQ(runs[1].sample, -1);
    EXPECT_FLOAT_EQ(float(runs[1].time), 1.0f);
    EXPECT_FLOAT_EQ(runs[1].motion_shift, 0.01f);
    EXPECT_FALSE(runs[1].camera == runs[0].camera);
    EXPECT_EQ(runs[1].start, 0);
    // The shift applies to the end-state run alone and is back at 0 when the frame returns.
    EXPECT_EQ(r.motion_shift, 0.0f);
    EXPECT_EQ(r.drop_clipped, 0);
    // The end-state list is not drawn.
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 1 Particles"});
}

// The copies between the two states are made from the end-state list and drawn by the software
// pass as particles of their own, so they also appear in the count.
TEST_F(FrameDriver, LinearMotionCopiesReachTheSoftwarePass) {
    const struct {
        const char* name;
        float samples_per_frame;
        // Added opacity for the copies. A large value makes each of them fully opaque, which Drawn
        // needs in order to see them.
        float gain;
        std::vector<int> drawn; // x of the opaque discs
        const char* status;
    } cases[] = {
        // Two copies, at half way and at the end state, each made opaque by the gain.
        {"two copies", 2.0f, 100.0f, {5, 15, 25}, "Quorvale: 3 Particles"},
        // Below one: no copies, the particle keeps its opacity.
        {"below one", 0.5f, 0.0f, {5}, "Quorvale: 1 Particles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        host.status_texts.clear();
        info.bundles.clear();
        AddBundle();
        SimRenderData& r = info.render_data;
        r.motion_blur_on = 1;
        r.subframe_sample = 0;
        r.samples_per_frame = c.samples_per_frame;
        r.motion_blur_gain = c.gain;
        r.shutter_angle = 180.0f;
        // The same particle is at x 5 in the frame's run and at x 25 in the end-state run. The
        // copy at half way therefore lies at 5 + 0.5 * 20 = 15.
        Emit([](particles::generation_run& run) { run.out.push_back(Disc(run.sample < 0 ? 25 : 5, 8)); });
        EXPECT_EQ(Run(), 0);
        for (int x = 5; x <= 25; x += 10) {
            // All three places are checked in both cases, so a copy that should not exist is
            // noticed as well as one that is missing.
            const bool expected = std::find(c.drawn.begin(), c.drawn.end(), x) != c.drawn.end();
            EXPECT_EQ(Drawn(x, 8), expected) << x;
        }
        EXPECT_EQ(host.status_texts, std::vector<std::string>{c.status});
    }
}

// A host error while a depth layer is looked up leaves the driver as the host's own error number,
// thrown as an int, and not as a cancelled frame.
TEST_F(FrameDriver, MissingHostSuiteForADepthLayerPassesThrough) {
    // The tests' host serves no layer suites: the depth layer's look-up reports the missing suite.
    info.render_data.obstruction_layer = 5;
    SimBundle& bundle = AddBundle();
    Emit([](particles::generation_run& run) { run.out.push_back(Disc(5, 5)); });
    // Written out with a catch because the value of the thrown error matters, not just its type;
    // the failure before it covers the case where nothing is thrown.
    try {
        Run();
        ADD_FAILURE() << "no error";
    } catch (int error) {
        EXPECT_EQ(error, PF_Err_BAD_CALLBACK_PARAM);
    }
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(host.status_texts.empty());
    EXPECT_EQ(bundle.emitter->cachedParams, nullptr);
}

// The shift has been set to 0.02 when the emitter throws in the second run. It lives in the
// caller's render data, so leaving it there would move the manipulators of the next frame.
TEST_F(FrameDriver, MotionShiftIsRestoredWhenTheEndStateRunThrows) {
    info.render_data.motion_blur_on = 1;
    info.render_data.shutter_angle = 180.0f;
    AddBundle();
    Emit([](particles::generation_run& run) {
        // The frame's own run passes and the run with sample -1 throws, so the expected exception
        // also proves that the end-state run took place.
        if (run.sample < 0)
            throw std::runtime_error("emitter failed");
    });
    EXPECT_THROW(Run(), std::runtime_error);
    EXPECT_EQ(info.render_data.motion_shift, 0.0f);
    EXPECT_EQ(info.bundles[0]->emitter->cachedParams, nullptr);
}

// Room is reserved before generation for three times the particles of the last frame: 100 before,
// so at least 300 now. The emitter adds none, so the count for the next frame drops to 0.
TEST_F(FrameDriver, ParticleListIsReservedFromTheLastCount) {
    info.render_data.last_particle_count = 100;
    AddBundle();
    std::size_t capacity = 0;
    // The list belongs to the frame and is gone once Run returns, so its capacity is read inside
    // the run.
    Emit([&](particles::generation_run& run) { capacity = run.out.capacity(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_GE(capacity, 300u);
    EXPECT_EQ(info.render_data.last_particle_count, 0);
}

// A bundle is simulated at the frame's time less the shift of its clone node, if the last data
// node is one. The numbers used are exact in binary, so the times can be compared for equality.
TEST_F(FrameDriver, TimeOfEachBundle) {
    NumberParam shift(0.25f, false);
    NumberParam animated_shift(0.5f, true);
    SimFlowData clone, animated_clone, inactive_clone;
    clone.active = 1;
    clone.cloneTimeShift = &shift;
    animated_clone.active = 1;
    animated_clone.cloneTimeShift = &animated_shift;
    inactive_clone.active = 0;
    inactive_clone.cloneTimeShift = &shift;
    // An active data node without a shift parameter. It leaves the time alone, and placed last it
    // also hides the shift of a node before it.
    SimFlowData no_shift;
    no_shift.active = 1;

    const struct {
        const char* name;
        std::vector<SimFlowData*> data_nodes;
        bool remap;
        std::vector<double> times; // one per run
    } cases[] = {
        {"no data node", {}, false, {2.0}},
        {"clone shifts back", {&no_shift, &clone}, false, {1.75}},
        {"animated shift read at time 0", {&animated_clone}, false, {1.5}},
        {"only the last data node counts", {&clone, &no_shift}, false, {2.0}},
        {"inactive clone: no run", {&inactive_clone}, false, {}},
        {"remapped time", {&clone}, true, {0.75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.bundles.clear();
        SimBundle& bundle = AddBundle();
        bundle.data_nodes = c.data_nodes;
        info.render_data.time_remapping_on = c.remap;
        info.render_data.remap_time = 1.0f;
        std::vector<double> times;
        Emit([&](particles::generation_run& run) { times.push_back(run.time); });
        EXPECT_EQ(Run(2.0f), 0);
        EXPECT_EQ(times, c.times);
        // The frame's simulation time is the time before any shift, so it is the same for all
        // bundles, and it is set even when no bundle runs.
        EXPECT_EQ(info.render_data.sim_time, c.remap ? 1.0f : 2.0f);
    }
    // One read in the whole test, at time 0 and not at the frame's time of 2.0.
    EXPECT_EQ(animated_shift.read_times, std::vector<float>{0.0f});
    // A parameter that does not vary is used as it stands, without a read.
    EXPECT_TRUE(shift.read_times.empty());
}

// Numbers go first to the bundles that generate, in their order, and then continue through the
// model bundles that no particle node uses. An inactive lone model bundle still takes a number; an
// attached one gets -1, also when the bundle it is attached to is off.
TEST_F(FrameDriver, BundlesAndModelsAreNumbered) {
    SimBundle& a = AddBundle();
    SimBundle& off = AddBundle(false, true);
    SimBundle& c = AddBundle();
    SimBundle& particle_off = AddBundle(true, false);
    SimModelBundleData& attached = AddModel();
    SimModelBundleData& lone = AddModel();
    SimModelBundleData& attached_to_off = AddModel();
    SimModelBundleData& inactive_lone = AddModel(false);
    SimModelBundleData& lone2 = AddModel();
    Attach(a, attached);
    Attach(off, attached_to_off);
    // An entry that is no model bundle of this frame is left alone.
    SimModelBundleData stranger;
    // Its address is not in info.model_bundles, so the driver has to tell it apart from the
    // frame's own and must not write to it.
    stranger.physics_index = 9;
    a.particle->modelRenderBundles.push_back(&stranger);
    // A value that no numbering gives here, so a bundle that still has it afterwards was skipped.
    for (auto& bundle : info.bundles)
        bundle->physics_index = 42;
    for (auto& model : info.model_bundles) {
        model->physics_index = 42;
        // Set so that the check below shows the frame clearing it on every model bundle, attached,
        // lone or inactive.
        model->physical = 1;
    }

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(a.physics_index, 0);
    EXPECT_EQ(c.physics_index, 1);
    EXPECT_EQ(off.physics_index, 42); // not generated: not numbered
    EXPECT_EQ(particle_off.physics_index, 42);
    EXPECT_EQ(attached.physics_index, -1);
    EXPECT_EQ(attached_to_off.physics_index, -1);
    EXPECT_EQ(lone.physics_index, 2);
    EXPECT_EQ(inactive_lone.physics_index, 3);
    EXPECT_EQ(lone2.physics_index, 4);
    for (auto& model : info.model_bundles)
        EXPECT_EQ(model->physical, 0);
    EXPECT_EQ(stranger.physics_index, 9);
}

// The results fit a comparison in whole percent: a particle is drawn if its random number, as a
// percentage without its fraction, is no larger than the chance. At chance 0 this keeps 0.0099 (0
// percent) and drops 0.01 (1 percent); at chance 50 it keeps 0.5 and drops 0.999 (99 percent).
TEST_F(FrameDriver, PreviewChanceFiltersDrawnParticles) {
    const double randoms[] = {0.0, 0.0099, 0.01, 0.5, 0.999};
    const struct {
        const char* name;
        bool preview;
        float chance;
        std::vector<bool> drawn;
    } cases[] = {
        {"preview off", false, 0.0f, {true, true, true, true, true}},
        {"chance 100", true, 100.0f, {true, true, true, true, true}},
        {"chance 0", true, 0.0f, {true, true, false, false, false}},
        {"chance 50", true, 50.0f, {true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        info.bundles.clear();
        AddBundle();
        info.render_data.preview_on = c.preview;
        info.render_data.particle_chance = c.chance;
        Emit([&](particles::generation_run& run) {
            for (int i = 0; i < 5; ++i)
                run.out.push_back(Disc(4 + 9 * i, 8, randoms[i]));
        });
        EXPECT_EQ(Run(), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Drawn(4 + 9 * i, 8), c.drawn[std::size_t(i)]) << i;
        // Filtered particles still count.
        EXPECT_EQ(info.render_data.last_particle_count, 5);
    }
}

// A perspective camera that places nothing at a finite screen position (zoom 0, not finite, or
// with a reciprocal beyond a float) draws no particle; the frame still renders, and the process
// is told once. The orthographic camera does not read the zoom.
TEST_F(FrameDriver, CameraWithoutFiniteScreenPositionsDrawsNothing) {
    AddBundle();
    Emit([](particles::generation_run& run) { run.out.push_back(Disc(4, 4)); });
    const float inf = std::numeric_limits<float>::infinity();
    // Captured over all the frames that follow, so that the warnings can be counted together:
    // twelve frames with a bad zoom and one with a bad matrix may give one line.
    testing::internal::CaptureStderr();
    for (const bool stretched : {false, true})
        for (const float zoom : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e-45f}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (stretched ? ", stretched" : ""));
            SetUp();
            info.render_data.camera_distance = zoom;
            info.render_data.stretched = stretched ? 1 : 0;
            info.render_data.stretch_factor = 2.0f;
            EXPECT_EQ(Run(), 0);
            EXPECT_TRUE(Untouched());
        }
    // A camera matrix that is not finite places nothing either.
    SetUp();
    info.render_data.stretched = 0;
    // The translation of the matrix is spoiled while the zoom is a good one again, so the check
    // covers both parts of the camera and not just the zoom.
    info.render_data.camera_matrices[0].mat[3][0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Untouched());
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = err.find("warning"); at != std::string::npos; at = err.find("warning", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_NE(err.find("camera"), std::string::npos) << err;

    SetUp();
    // With the camera type set below, the zoom of 0 that emptied the frame before makes no
    // difference, and the disc is drawn.
    info.render_data.camera_distance = 0.0f;
    info.render_data.camera.type = 1;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Drawn(4, 4));
}

// Each flagged particle is a disc that would be drawn without its flag, so an empty pixel is due
// to the flag. All seven are counted, since the count is taken of the generated list and not of
// what reaches the pass.
TEST_F(FrameDriver, OnlyDrawableParticlesReachTheSoftwarePass) {
    AddBundle();
    Emit([](particles::generation_run& run) {
        run.out.push_back(Disc(4, 4));
        particle_info discarded = Disc(12, 4);
        discarded.discard = 1;
        run.out.push_back(discarded);
        particle_info clipped = Disc(20, 4);
        clipped.clipped = 1;
        run.out.push_back(clipped);
        particle_info drawn_as_model = Disc(28, 4);
        drawn_as_model.drawn_as_model = 1;
        run.out.push_back(drawn_as_model);
        run.out.push_back(Disc(-40, 4)); // wholly outside the frame
        run.out.push_back(Disc(36, 12));
        // Its centre is at 49.5, beyond the last column, but with a radius of 3 it reaches back to
        // 46.5. Dropping particles by their centre would lose this edge.
        run.out.push_back(Disc(kWidth + 1, 8)); // its rectangle still reaches the frame
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Drawn(4, 4));
    EXPECT_FALSE(Drawn(12, 4));
    EXPECT_FALSE(Drawn(20, 4));
    EXPECT_FALSE(Drawn(28, 4));
    EXPECT_TRUE(Drawn(36, 12));
    // The last column gets part of the disc and need not be opaque, so the check just asks that
    // the pattern is gone.
    EXPECT_NE(Pixel(kWidth - 1, 8)[0], kPattern);
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 7 Particles"});
}

// An abort can come from the host when it is polled or from the emitter through its thread record.
// Either way the frame returns 2, gives no status text, keeps the last count and releases the
// parameter caches.
TEST_F(FrameDriver, CancelledFrameDrawsAndReportsNothing) {
    const struct {
        const char* name;
        int bundles;
        int abort_from_poll;      // 0: never
        int generation_abort_run; // the run (counted from 1) whose emitter reports an abort; 0: none
        int expected_runs;
    } cases[] = {
        {"abort between bundles", 2, 2, 0, 1},
        {"abort reported by generation", 2, 0, 1, 1},
        {"abort reported by a later sample", 1, 0, 2, 2},
        {"abort during the software pass", 1, 3, 0, 1},
        {"abort during the software pass, no bundles", 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp leaves the host's counter alone; without this, polls of the previous case would
        // bring the abort forward.
        host.polls = 0;
        host.abort_from_poll = c.abort_from_poll;
        info.bundles.clear();
        info.render_data.motion_blur_on = 1;
        info.render_data.subframe_sample = 1;
        // A second run of the same bundle exists only with a second sample, so the case that
        // aborts in run 2 needs two.
        info.render_data.samples_per_frame = c.generation_abort_run > 1 ? 2.0f : 1.0f;
        info.render_data.last_particle_count = 55;
        for (int i = 0; i < c.bundles; ++i)
            AddBundle();
        int runs = 0;
        bool caches_made = true;
        Emit([&](particles::generation_run& run) {
            ++runs;
            // Checked while the run is going on, so the null pointers found after the frame mean
            // released and not never made. Without bundles there is no run and the flag keeps its
            // starting value.
            caches_made = caches_made && run.bundle.emitter->cachedParams != nullptr &&
                          run.bundle.particle->cachedParams != nullptr;
            run.out.push_back(Disc(5 + 10 * runs, 5));
            if (runs == c.generation_abort_run)
                run.thread.abort = true;
        });
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(runs, c.expected_runs);
        EXPECT_TRUE(caches_made);
        EXPECT_TRUE(host.status_texts.empty());
        EXPECT_EQ(info.render_data.last_particle_count, 55);
        for (auto& bundle : info.bundles) {
            EXPECT_EQ(bundle->emitter->cachedParams, nullptr);
            EXPECT_EQ(bundle->particle->cachedParams, nullptr);
        }
        // Polls: one at the entry, one after each bundle; later ones come from the software pass,
        // which may have drawn some regions before it saw the abort.
        if (c.abort_from_poll == 0 || c.abort_from_poll <= c.bundles + 1) {
            EXPECT_TRUE(Untouched());
        }
    }
}

// The caches made for emitter, particle and manipulators belong to one frame and must go on each
// way out: success, cancel, an exception from the emitter or a failed OpenGL pass. The one of a
// lone model bundle's physics force is kept.
TEST_F(FrameDriver, ParameterCachesAreReleasedOnEveryPath) {
    const struct {
        const char* name;
        int result; // -1: an exception
        std::function<void(particles::generation_run&)> emit;
        std::function<void()> gl_fail;
    } cases[] = {
        {"rendered", 0, [](particles::generation_run&) {}, nullptr},
        {"cancelled by generation", 2, [](particles::generation_run& run) { run.thread.abort = true; },
         nullptr},
        {"emitter throws", -1, [](particles::generation_run&) { throw std::runtime_error("emitter"); },
         nullptr},
        {"out of memory", -1, [](particles::generation_run&) { throw std::bad_alloc(); }, nullptr},
        {"OpenGL pass fails", 2,
         [](particles::generation_run& run) {
             run.out.push_back(Model(1));
             run.thread.model_particles = true;
         },
         [] { throw std::runtime_error("context lost"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.bundles.clear();
        info.model_bundles.clear();
        SimBundle& bundle = AddBundle();
        SimForceData force;
        force.subKind = 2;
        SimForceData model_force;
        model_force.subKind = 10;
        bundle.manipulators = {&force};
        SimModelBundleData& model = AddModel();
        // This model bundle is attached to no particle node, which is why its force gets a cache
        // and keeps it after the frame.
        model.physics_forces = {&model_force};
        bool made = false;
        Emit([&](particles::generation_run& run) {
            // Taken before the case's own emitter, which may throw, so the record is there on
            // every path.
            made = bundle.emitter->cachedParams && bundle.particle->cachedParams && force.cachedParams &&
                   model_force.cachedParams;
            c.emit(run);
        });
        auto gl = std::make_shared<RecordingGl>();
        gl->fail = c.gl_fail;
        UseGl(gl);
        // The failing OpenGL case writes a message to the error stream; it is caught to keep it
        // out of the test's output. The text itself is checked in another test.
        testing::internal::CaptureStderr();
        if (c.result < 0)
            EXPECT_ANY_THROW(Run());
        else
            EXPECT_EQ(Run(), c.result);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(made);
        EXPECT_EQ(bundle.emitter->cachedParams, nullptr);
        EXPECT_EQ(bundle.particle->cachedParams, nullptr);
        EXPECT_EQ(force.cachedParams, nullptr);
        // The physics-force caches of model bundles stay for later frames.
        EXPECT_NE(model_force.cachedParams, nullptr);
        // The bundles hold pointers to the two force records, which are locals of this pass of the
        // loop, so they are removed before those records end.
        info.bundles.clear();
        info.model_bundles.clear();
    }
}

// Only the model bundles that stand alone read physics forces of their own: theirs are cached and
// kept from frame to frame; those of a model bundle drawn through a particle node are not made, and
// one left from an earlier frame goes after the next frame, unless a lone model bundle shares it.
TEST_F(FrameDriver, OnlyLoneModelBundlesHoldPhysicsForceCaches) {
    // The attached model bundle and the lone one each have a force of their own and share a third.
    // The shared one tells whether the driver decides by the force record or by the bundle it came
    // through: a lone user is enough to keep its cache.
    SimBundle& bundle = AddBundle();
    SimModelBundleData& attached = AddModel();
    SimModelBundleData& lone = AddModel();
    Attach(bundle, attached);
    SimForceData attached_force, lone_force, shared_force;
    for (SimForceData* record : {&attached_force, &lone_force, &shared_force})
        record->subKind = 10;
    attached.physics_forces = {&attached_force, &shared_force};
    lone.physics_forces = {&lone_force, &shared_force};

    // Both flags start at the opposite of what is expected, so the test also fails if the emitter
    // does not run.
    bool attached_cached_in_frame = true;
    bool lone_cached_in_frame = false;
    Emit([&](particles::generation_run&) {
        attached_cached_in_frame = attached_force.cachedParams != nullptr;
        lone_cached_in_frame = lone_force.cachedParams != nullptr && shared_force.cachedParams != nullptr;
    });
    // Repeated frames show that the state is stable: the kept caches are still there and the
    // attached force has not gained one.
    for (const float time : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(Run(time), 0);
        EXPECT_FALSE(attached_cached_in_frame);
        EXPECT_TRUE(lone_cached_in_frame);
        EXPECT_EQ(attached_force.cachedParams, nullptr);
        EXPECT_NE(lone_force.cachedParams, nullptr);
        EXPECT_NE(shared_force.cachedParams, nullptr);
    }

    // A cache left from a frame in which the bundle stood alone.
    attached_force.cachedParams = std::make_shared<phys_cached_params>();
    // The left-over cache is dropped by this frame, while the shared force keeps its own because
    // the lone bundle still reads it.
    EXPECT_EQ(Run(4.0f), 0);
    EXPECT_EQ(attached_force.cachedParams, nullptr);
    EXPECT_NE(shared_force.cachedParams, nullptr);
}

// In each sample the OpenGL pass gets the model instances that are not discarded and pass the
// preview chance, in list order. The discs of the same lists go to the software pass.
TEST_F(FrameDriver, ModelInstancesGoToTheOpenGlPass) {
    SimRenderData& r = info.render_data;
    r.motion_blur_on = 1;
    r.subframe_sample = 1;
    r.samples_per_frame = 3.0f;
    r.camera_matrices = {Camera(0, 0, 0), Camera(5, 0, 0)};
    r.preview_on = 1;
    r.particle_chance = 50.0f;
    AddBundle();
    AddBundle();
    Emit([](particles::generation_run& run) {
        // Bundles are numbered before generation starts, so the number can be used to tell them
        // apart inside the run.
        const bool first_bundle = run.bundle.physics_index == 0;
        if (first_bundle) {
            run.out.push_back(Model(7));
            particle_info discarded = Model(8);
            discarded.discard = 1;
            run.out.push_back(discarded);
            // 0.9 is above the chance of 50 percent, while the default of 0.5 used by the other
            // models passes.
            run.out.push_back(Model(9, 0.9)); // filtered by the preview chance
            particle_info turned = Model(10);
            // The real part of the quaternion comes first: 0 followed by a 1 at index 1 is the
            // unit i. The path orientation below is j in the same way.
            turned.orientation[0] = 0.0f; // 180 degrees about x
            turned.orientation[1] = 1.0f;
            turned.path_orientation[0] = 0.0f; // 180 degrees about y
            turned.path_orientation[2] = 1.0f;
            run.out.push_back(turned);
            // Tells the driver that the list holds models; the OpenGL pass depends on this flag
            // and not on the particles themselves.
            run.thread.model_particles = true;
        }
        run.out.push_back(Disc(5 + 6 * run.sample, 5));
    });
    auto gl = std::make_shared<RecordingGl>();
    UseGl(gl);
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> sample = {"begin", "model 7", "model 10", "end"};
    // Sample 1 takes the second camera; sample 2, beyond the two, the last.
    std::vector<std::string> expected = sample;
    // The target begins with the first camera, so a camera call is logged just before the second
    // and third sample.
    for (int k = 1; k < 3; ++k) {
        expected.push_back("camera 1");
        expected.insert(expected.end(), sample.begin(), sample.end());
    }
    expected.push_back("finish");
    EXPECT_EQ(gl->log, expected);
    // The drawn rotation is the target orientation times the particle's own: j i = -k.
    ASSERT_GE(gl->rotations.size(), 2u);
    EXPECT_EQ(gl->rotations[1], (std::vector<float>{0.0f, 0.0f, 0.0f, -1.0f}));
    // Every sample's discs are drawn by the software pass; models are not.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Drawn(5 + 6 * k, 5)) << k;
    // A sample has four models and a disc from the first bundle and a disc from the second, so six
    // particles, and three samples make 18. Discarded and filtered ones are included.
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 18 Particles"});
}

// A sample's weight is its share of the samples drawn, raised by the gain when subframe sampling
// is on. Four samples get 0.25 each; half a sample draws one with weight 1 and not 2, and a gain
// of 0.5 makes that 1.5. With motion blur off the gain of 3 is ignored.
TEST_F(FrameDriver, OpenGlSamplesAreWeightedByTheSamplesDrawn) {
    const struct {
        const char* name;
        bool on;
        bool subframe;
        float samples_per_frame;
        float gain;
        std::vector<float> weights;
    } cases[] = {
        {"motion blur off", false, true, 4.0f, 3.0f, {1.0f}},
        {"four samples", true, true, 4.0f, 0.0f, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"half a sample", true, true, 0.5f, 0.0f, {1.0f}},
        {"half a sample with gain", true, true, 0.5f, 0.5f, {1.5f}},
        {"linear motion", true, false, 4.0f, 0.0f, {1.0f}},
        {"linear motion, below one", true, false, 0.5f, 0.0f, {1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.bundles.clear();
        AddBundle();
        SimRenderData& r = info.render_data;
        r.motion_blur_on = c.on;
        r.subframe_sample = c.subframe;
        r.samples_per_frame = c.samples_per_frame;
        r.motion_blur_gain = c.gain;
        r.shutter_angle = 180.0f;
        Emit([](particles::generation_run& run) {
            // The end-state run adds the same model, so both lists match, but it leaves the flag
            // alone: the frame's own run is what asks for the OpenGL pass.
            if (run.sample >= 0) {
                run.out.push_back(Model(1));
                run.thread.model_particles = true;
            } else {
                run.out.push_back(Model(1));
            }
        });
        auto gl = std::make_shared<RecordingGl>();
        UseGl(gl);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(gl->weights, c.weights);
    }
}

// An error in the OpenGL pass does not leave Run as an exception, whatever its type. It is written
// to the error stream and the frame counts as cancelled, with result 2.
TEST_F(FrameDriver, OpenGlFailureCancelsTheFrameWithoutTheSoftwarePass) {
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* message;
    } cases[] = {
        {"renderer error", [] { throw std::runtime_error("no context"); }, "GL? Error:no context\n"},
        {"anything else", [] { throw 42; }, "Unknown error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.bundles.clear();
        AddBundle();
        Emit([](particles::generation_run& run) {
            run.out.push_back(Model(1));
            // The software pass would draw this disc, so the untouched output shows that it did
            // not run after the failure.
            run.out.push_back(Disc(5, 5));
            run.thread.model_particles = true;
        });
        auto gl = std::make_shared<RecordingGl>();
        gl->fail = c.fail;
        UseGl(gl);
        info.render_data.last_particle_count = 55;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(host.status_texts.empty());
        EXPECT_EQ(info.render_data.last_particle_count, 55);
    }
}

// Two conditions have to hold together: a run reported models, and the renderer mode is 2. The
// software pass draws its disc in all three cases.
TEST_F(FrameDriver, OpenGlPassOnlyWithModelsAndRendererMode2) {
    const struct {
        const char* name;
        bool models;
        std::int32_t renderer_mode;
        bool gl_used;
    } cases[] = {
        {"models", true, 2, true},
        {"no models", false, 2, false},
        {"other renderer mode", true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.bundles.clear();
        AddBundle();
        info.render_data.renderer_mode = c.renderer_mode;
        Emit([&](particles::generation_run& run) {
            run.out.push_back(Model(1));
            run.out.push_back(Disc(5, 5));
            // The model is in the list in every case, so the second case shows that the flag
            // decides and not the content of the list.
            run.thread.model_particles = c.models;
        });
        auto gl = std::make_shared<RecordingGl>();
        UseGl(gl);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(!gl->log.empty(), c.gl_used);
        EXPECT_TRUE(Drawn(5, 5));
    }
}

// The built-in OpenGL target writes the whole frame (transparent black where no model is) before the
// software pass; where no renderer can be made (no GL driver) the test is skipped.
TEST_F(FrameDriver, BuiltInOpenGlTargetWritesTheWholeFrame) {
    try {
        // A trial run of making a renderer. Its failure is turned into a skip here, because inside
        // the frame it would look like a cancelled one.
        particles::ensure_context()->create_renderer({}, {}, {}, [] { return false; });
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no OpenGL renderer: " << e.what();
    }
    // UseGl is not called, so the frame makes its own OpenGL target. There is no model bundle
    // behind model 0, yet the instance is enough to start the pass and to be counted.
    AddBundle();
    Emit([](particles::generation_run& run) {
        run.out.push_back(Model(0));
        run.thread.model_particles = true;
    });
    EXPECT_EQ(Run(), 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (i % kRowBytes < std::size_t(kWidth) * 4) {
            ASSERT_FALSE(pixels[i] == kPattern && pixels[i + 1] == kPattern) << "pixel " << i / 4;
        }
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 1 Particles"});
}

// The camera's name is what switches the studio on; the names used here and in the next test share
// the same beginning. The bundles' emitters are then not run, and the frame shows a model in their
// place.
TEST_F(FrameDriver, StudioCameraSimulatesNothing) {
    std::strcpy(info.render_data.camera.name, "Quorvale Studio 2");
    info.render_data.motion_blur_on = 1;
    info.render_data.subframe_sample = 1;
    info.render_data.samples_per_frame = 3.0f;
    AddBundle();
    int runs = 0;
    Emit([&](particles::generation_run&) { ++runs; });
    auto gl = std::make_shared<RecordingGl>();
    UseGl(gl);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(info.render_data.camera.is_render_camera, 0);
    // Without model nodes the studio shows model 0, once, in the first sample.
    EXPECT_EQ(gl->log, (std::vector<std::string>{"begin", "model 0", "end", "camera 0", "begin", "end",
                                                 "camera 0", "begin", "end", "finish"}));
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 1 Particles"});
}

// The studio picks the model by the frame number of the bundle whose particle node uses a selected
// model. A bundle that is off has no number and cannot be picked, and the unattached fourth bundle
// has no model to offer.
TEST_F(FrameDriver, StudioShowsTheSelectedModelUnderItsFrameNumber) {
    const struct {
        const char* name;
        bool helpers;
        int particles;
    } cases[] = {
        {"helpers off", false, 1},
        // 401 axis markers on each axis, drawn by the software pass.
        {"helpers on", true, 1 + 3 * 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.bundles.clear();
        info.model_bundles.clear();
        // This test does not call SetUp between its cases, so the text of the first case is
        // removed by hand.
        host.status_texts.clear();
        std::strcpy(info.render_data.camera.name, "Quorvale Studio");
        info.render_data.draw_helpers = c.helpers ? 1 : 0;
        // The bundles are numbered 0, -, 1, 2 (the second is off). The first three particle nodes
        // use a selected model each: the last of them that is numbered is shown.
        SimBundle& first = AddBundle();
        SimBundle& off = AddBundle(false, true);
        SimBundle& last = AddBundle();
        AddBundle();
        SimModelBundleData& a = AddModel();
        SimModelBundleData& b = AddModel();
        SimModelBundleData& c_model = AddModel();
        for (SimModelBundleData* m : {&a, &b, &c_model})
            m->model->selected = 1;
        Attach(first, a);
        Attach(off, b);
        Attach(last, c_model);
        auto gl = std::make_shared<RecordingGl>();
        UseGl(gl);
        EXPECT_EQ(Run(), 0);
        // The bundle called last is numbered 1, as the one before it is off, so that is the model
        // shown. With motion blur left off there is a single sample.
        EXPECT_EQ(gl->log, (std::vector<std::string>{"begin", "model 1", "end", "finish"}));
        EXPECT_EQ(info.render_data.studio_model, 1);
        EXPECT_EQ(host.status_texts,
                  std::vector<std::string>{"Quorvale: " + std::to_string(c.particles) + " Particles"});
    }
}

// An active model bundle that no particle node uses is shown without an emitter: the driver adds
// the particle itself and starts the OpenGL pass, although the emitter here does not report
// models.
TEST_F(FrameDriver, LoneModelBundlesShowOneParticlePerSample) {
    SimRenderData& r = info.render_data;
    r.motion_blur_on = 1;
    r.subframe_sample = 1;
    r.samples_per_frame = 2.0f;
    SimBundle& bundle = AddBundle();
    SimModelBundleData& attached = AddModel();
    SimModelBundleData& lone = AddModel();
    SimModelBundleData& inactive = AddModel(false);
    Attach(bundle, attached);
    Emit([&](particles::generation_run& run) { run.out.push_back(Disc(5 + 6 * run.sample, 5)); });
    auto gl = std::make_shared<RecordingGl>();
    UseGl(gl);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(attached.physics_index, -1);
    // The one particle bundle has number 0, so the lone models go on from 1, and the inactive one
    // takes a number without being shown.
    EXPECT_EQ(lone.physics_index, 1);
    EXPECT_EQ(inactive.physics_index, 2);
    // Only the active lone model shows, once in each sample, at the image plane's centre.
    EXPECT_EQ(gl->log, (std::vector<std::string>{"begin", "model 1", "end", "camera 0", "begin", "model 1",
                                                 "end", "finish"}));
    for (const render::vec3& p : gl->positions) {
        // For the 48 by 16 frame the centre is (24, 8), at depth 0.
        EXPECT_EQ(p.x, float(kWidth) / 2);
        EXPECT_EQ(p.y, float(kHeight) / 2);
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_TRUE(Drawn(5, 5));
    EXPECT_TRUE(Drawn(11, 5));
    // Two samples with one disc and one lone model each.
    EXPECT_EQ(host.status_texts, std::vector<std::string>{"Quorvale: 4 Particles"});
}

// The births an instance carries between frames are the frame's while it renders: kept when it
// renders, dropped when it is cancelled, and left alone by a frame while another frame holds them.
TEST_F(FrameDriver, CarriedBirthsAreHeldByOneFrameAndDroppedByACancelledOne) {
    // Three outcomes for the same cache: the frame holds it and renders, holds it and is
    // cancelled, or finds it taken. In the last case it renders without carried births instead of
    // waiting or failing.
    const struct {
        const char* name;
        bool held_elsewhere;
        bool abort;
        int result;
        bool kept;
    } cases[] = {
        {"rendered", false, false, 0, true},
        {"cancelled by its generation", false, true, 2, false},
        {"another frame holds them", true, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        info.bundles.clear();
        AddBundle();
        auto cache = std::make_shared<particles::sequence_cache>();
        cache->bundle(0, 1, 0.0, 4);
        // The 40 bytes mark the content: finding 40 afterwards means the births were kept, and 0
        // that they were dropped.
        ASSERT_TRUE(cache->take_bytes(40));
        info.render_data.sequence_cache = cache;
        if (c.held_elsewhere) {
            // The test takes the lock itself and so plays the other frame, which keeps it for the
            // whole of Run.
            ASSERT_TRUE(cache->try_lock());
        }
        particles::sequence_cache* carried = nullptr;
        Emit([&](particles::generation_run& run) {
            // The pointer is set just while the frame renders, so it has to be read from inside a
            // run.
            carried = run.info.render_data.carried;
            if (c.abort)
                run.thread.abort = true;
        });
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(carried, c.held_elsewhere ? nullptr : cache.get());
        EXPECT_EQ(info.render_data.carried, nullptr);
        EXPECT_EQ(cache->bytes(), c.kept ? 40u : 0u);
        // The test's own lock is given back first; otherwise the check below would fail on it and
        // say nothing about the frame.
        if (c.held_elsewhere)
            cache->unlock();
        // The frame gave its lease back.
        EXPECT_TRUE(cache->try_lock());
        cache->unlock();
        info.render_data.sequence_cache.reset();
    }
}

} // namespace
