// The physics loops over an engine whose frame cache lies in a folder of the test's own: which frames
// are simulated, read or cached, Freeze, the live caching loop with its status texts and its cancel,
// lone model bodies, and the results between two cached frames. Bodies come from the generation
// runs' test seam, as a physics bundle's emitter would collect them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/frame_driver.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/physics/europa_engine.h"
#include "simulation/physics/physics_loops.h"
#include "simulation/stepping/physics_results.h"
#include "tests/frame_driver/frame_test_host.h"
#include "tests/physics_loops/loops_fixture.h"

namespace fs = std::filesystem;

namespace {

using frame_test::TestHost;
using physics_test::FixedParam;

// Frame f is at f / 25 seconds, so frame 3 is at 0.12 s.
constexpr float kRate = 25.0f;

// Drives the physics loops on one emitter bundle whose bodies come from the observer. Step runs
// one frame and Live the caching loop. Each call makes its own engine, so an earlier call reaches
// a later one through the cache files in the folder, the results member and the fields of info.
// The bundle and the render data hold plain pointers to members of the fixture, so those must not
// be replaced while info is in use.
class PhysicsLoops : public ::testing::Test {
protected:
    void SetUp() override {
        if (!physics_test::physics_engine_built())
            GTEST_SKIP() << "the physics engine of this build does not simulate";
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests running at the same time out of each other's
        // cache. A folder left by an earlier process with the same id is emptied first, since its
        // frames could otherwise be read as valid ones.
        folder = fs::temp_directory_path() /
                 ("quorvale-physloops-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);

        // No host clock: the live loop counts frames at the frame rate and reads no layers or lights
        // (the test host has no suites for them).
        host.in_data.time_scale = 0;
        SimRenderData& r = info.render_data;
        r.frame_rate = kRate;
        r.local_time_step = 1;
        r.key_info.in_data = &host.in_data;
        r.key_info.effect_ref = host.in_data.effect_ref;
        r.camera_matrices = {kIdentityMatrix4};
        // Mode 2 simulates and caches. Mode 3, set in the Freeze test, just reads stored frames.
        r.simulation_mode = 2;
        r.auto_cache = 1;
        r.physics_gravity = 10.0f;
        r.world_scale = 100.0f;
        r.simulation_quality = 1;
        r.margin_threshold = 40.0f;
        // A part of the settings key stored with a cached frame. Tests change it to make existing
        // files count as frames of other settings.
        r.graph_state = 7;
        FilePathDataHandler path;
        path.filePath.path = folder.string();
        path.filePath.relativePath = "";
        // The parameter holds the folder as a stored path block, and the render data points at the
        // parameter, not at a copy.
        cache_folder.arb = path.StoredBlock(1);
        r.cache_folder = &cache_folder;
        info.comp_width = 320;
        info.comp_height = 180;

        emitter.active = 1;
        particle.active = 1;
        // Popup values count from 1 while the records count from 0: value 1 is a dynamic body here
        // and a sphere in the next line, which the observer's records write as shape 0.
        params.physicsType = &dynamic;
        params.simulatedObjectType = &sphere;
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &emitter;
        bundle->particle = &particle;
        bundle->physics_params = &params;
        bundle->physics_index = 0;
        info.bundles.push_back(std::move(bundle));

        // Two spheres of radius 5 a frame, as the emitter collects them.
        observe = [this](particles::generation_run& run) {
            // A run that does not collect is the frame's own generation. It is counted and gets no
            // particles, so replay_runs tells whether the frame went on to generate after its
            // physics.
            if (!run.thread.collect_physics) {
                ++replay_runs;
                return;
            }
            ++collect_runs;
            for (int k = 0; k < 2; ++k) {
                particle_info p;
                // The bodies start at x = 100 and x = 150, both at y = 50. With radius 5 they are
                // 40 units apart and do not touch, so a change in y is due to gravity alone.
                p.position = {100.0f + 50.0f * k, 50.0f, 0.0f};
                p.size = 5.0f;
                run.out.push_back(p);
                particles::particle_info_physics record;
                record.body_id = run.bundle.physics_index;
                // Each frame collects the same id and the tags 0 and 1 again, and the tests expect
                // two results after frame 1 as after frame 0, not four.
                record.body_tag_a = k;
                record.shape = 0;
                record.mass = 1.0f;
                record.friction = 0.5f;
                // A particle and its record are added in the same pass, so they stay in the same
                // order. Without a record list the particle is still added.
                if (run.thread.physics_records != nullptr)
                    run.thread.physics_records->push_back(record);
            }
        };
        matrices = {render::matrix::identity()};
    }
    void TearDown() override {
        // The seams are shared by the whole process and the observer captures this fixture, so one
        // left set would be called by a later test after the fixture is gone.
        particles::set_frame_test_seams({});
        std::error_code ec;
        // A failed test leaves its cache files on disk. The error code keeps a failed removal from
        // throwing out of the teardown.
        if (!HasFailure())
            fs::remove_all(folder, ec);
    }

    // Sets the time in seconds and in host units together. The time step is 1, so the host time is
    // the frame number itself: frame 3 gives 0.12 and 3.
    void AtFrame(int frame) {
        info.render_data.time = static_cast<float>(frame) / kRate;
        info.render_data.current_time = frame;
    }

    // The physics step of one frame, with an engine of its own as the driver makes one per frame.
    int Step(int frame) {
        // The time must be set before the engine is made, because the engine is built from info.
        AtFrame(frame);
        particles::europa_engine engine(info);
        // The particles and samples are dropped on return. What a test can look at afterwards is
        // the results member, the run counters and the cache files.
        std::vector<particle_info> out;
        std::vector<motion_idx> samples(1);
        bool any_models = false;
        return Generate_physical_main_loop(info, out, samples, {}, 1, 0.0f, info.render_data.time, matrices,
                                           any_models, engine, results, &observe);
    }
    // Runs the loop that caches the frames leading up to the given one. It does not simulate the
    // given frame itself unless time remapping or sub-frame samples ask for it, so tests call Step
    // for that.
    int Live(int frame, int sample_count = 1) {
        AtFrame(frame);
        particles::europa_engine engine(info);
        std::vector<particle_info> out;
        std::vector<motion_idx> samples(static_cast<std::size_t>(sample_count));
        bool any_models = false;
        return Generate_physical_live(info, out, samples, {}, sample_count, 0.0f, matrices, any_models,
                                      engine, results, &observe);
    }

    fs::path CacheFile(int frame) const {
        return folder / ("quorvale_cache." + std::to_string(frame) + ".bin");
    }
    bool Cached(int frame) const { return fs::exists(CacheFile(frame)); }
    // Lists the cached frames from 0 to up_to inclusive, skipping gaps. Comparing it with a full
    // list therefore finds a missing frame as well as one too many, as long as up_to reaches past
    // the last one expected.
    std::vector<int> CachedFrames(int up_to) const {
        std::vector<int> frames;
        for (int f = 0; f <= up_to; ++f)
            if (Cached(f))
                frames.push_back(f);
        return frames;
    }

    fs::path folder;
    TestHost host;
    SimInfo info;
    SimEmitterData emitter;
    SimParticleData particle;
    SimPhysicsParamsData params;
    FixedParam dynamic{FixedParam::of_popup(1)};
    FixedParam sphere{FixedParam::of_popup(1)};
    FixedParam cache_folder{FixedParam::of_arb({})};
    std::vector<render::matrix> matrices;
    // Kept between calls, so a test that checks what one call returned clears or overwrites it
    // first.
    std::vector<particles::sim_result> results;
    particles::generation_observer observe;
    // Counts the observer's calls by kind. With one bundle, a simulated frame adds one to
    // collect_runs.
    int collect_runs = 0;
    int replay_runs = 0;
};

TEST_F(PhysicsLoops, AFrameIsSimulatedOnlyAfterItsPreviousFrameOfTheSameSettings) {
    struct Case {
        const char* what;
        int frame;
        std::uint64_t graph_state; // a part of the settings key
        bool simulated;
    };
    // The rows share one folder and depend on their order. Frame 2 fails first because frame 1 has
    // no file, then because frame 1's file has key 7 while the key is now 8. The last two rows
    // simulate frames 0 and 1 again although files for them exist, since those carry the old key.
    const Case cases[] = {
        {"frame 0 needs no previous frame", 0, 7, true},
        {"frame 2 before frame 1", 2, 7, false},
        {"frame 1 after frame 0", 1, 7, true},
        {"frame 2 after frame 1 of other settings", 2, 8, false},
        {"frame 0 of the other settings", 0, 8, true},
        {"frame 1 again, of the other settings", 1, 8, true},
    };
    std::vector<particles::sim_result> frame0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info.render_data.graph_state = c.graph_state;
        collect_runs = 0;
        // Two results must come from this step and not be left over from the row before.
        results.clear();
        EXPECT_EQ(Step(c.frame), 0);
        EXPECT_EQ(collect_runs, c.simulated ? 1 : 0);
        EXPECT_EQ(results.size(), c.simulated ? 2u : 0u);
        // A refused frame must leave no file. Otherwise the next frame would take it for a valid
        // predecessor.
        EXPECT_EQ(Cached(c.frame), c.simulated || c.frame < 2);
        // Keeps the first row's bodies. The later frame 0 row runs with other settings and must
        // not replace them.
        if (c.frame == 0 && frame0.empty())
            frame0 = results;
    }
    // Positions come back in host units: frame 0 holds the bodies where they were collected, less
    // one frame's fall.
    ASSERT_EQ(frame0.size(), 2u);
    EXPECT_NEAR(frame0[0].position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(frame0[1].position.x, 150.0f, 1e-3f);
    // The host's y axis points down, so a falling body's y grows from 50.
    EXPECT_GT(frame0[0].position.y, 50.0f) << "gravity pulls down the frame";

    // A frame cached with these settings is read, not simulated again.
    collect_runs = 0;
    // The key is still 8 from the last row, which is the one frame 1's file now carries.
    EXPECT_EQ(Step(1), 0);
    EXPECT_EQ(collect_runs, 0);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(PhysicsLoops, FreezeReadsOnlyWholeStoredFramesOfAnySettings) {
    // Both files are written in mode 2 with key 7, before the mode and the key change below.
    ASSERT_EQ(Step(0), 0);
    ASSERT_EQ(Step(1), 0);
    const std::vector<particles::sim_result> frame1 = results;
    ASSERT_EQ(frame1.size(), 2u);

    // Frame 3's file holds frame 0; frame 4's holds frame 1 with a position that is not a number.
    fs::copy_file(CacheFile(0), CacheFile(3));
    {
        std::ifstream in(CacheFile(1), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file must hold its 16-byte header and at least one body of 112 bytes, or the writes
        // below would run past the end.
        ASSERT_GE(bytes.size(), 16u + 112u);
        // Frame 1's number fits in its low byte, so one byte turns it into 4. The file then passes
        // as frame 4, and the value that is not a number is the one reason left to refuse it.
        bytes[12] = 4; // the stored frame number
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(bytes.data() + 16 + 28, &nan, sizeof nan);
        // The stream closes at the end of this block, so the file is complete on disk before a
        // step reads it.
        std::ofstream out(CacheFile(4), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    info.render_data.simulation_mode = 3;
    info.render_data.graph_state = 99; // the settings changed since
    struct Case {
        const char* what;
        int frame;
        bool shown;
    };
    const Case cases[] = {
        {"a frame of other settings", 1, true},
        {"a frame never cached", 2, false},
        {"a file of another frame", 3, false},
        {"a value that is not finite", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collect_runs = 0;
        // Starts with five empty entries, a count that neither outcome gives. Zero or two
        // afterwards shows that the step cleared or replaced them itself.
        results.assign(5, particles::sim_result{});
        EXPECT_EQ(Step(c.frame), 0);
        EXPECT_EQ(collect_runs, 0) << "Freeze never simulates";
        ASSERT_EQ(results.size(), c.shown ? 2u : 0u);
        if (c.shown) {
            // Exact equality holds because the position comes from the same stored frame, with no
            // new simulation in between.
            EXPECT_EQ(results[1].position.y, frame1[1].position.y);
        }
    }
    // The step that found no frame 2 must not have written one either.
    EXPECT_FALSE(Cached(2));
}

TEST_F(PhysicsLoops, LiveLoopCachesTheFramesBeforeTheFrameAndShowsEveryFifth) {
    struct Case {
        const char* what;
        int frame;
        bool remapped;
        int sample_count;
        float shutter_angle;
        int last_cached; // frames 0 .. last_cached
        std::vector<std::string> texts;
    };
    // At frame 3 the loop normally caches 0 to 2. Remapping adds frame 3. A shutter of 180 degrees
    // reaches half a frame past frame 3, which also adds frame 3, but just with more than one
    // sample: the first row has the same angle and one sample. A status text appears at frames 0,
    // 5 and 10.
    const Case cases[] = {
        {"up to the frame before", 3, false, 1, 180, 2, {"Quorvale Caching Physics Frame:  0 "}},
        {"time remapping: one frame beyond", 3, true, 1, 180, 3, {"Quorvale Caching Physics Frame:  0 "}},
        {"sub-frame samples: the shutter's frames",
         3,
         false,
         2,
         180,
         3,
         {"Quorvale Caching Physics Frame:  0 "}},
        {"eleven frames",
         11,
         false,
         1,
         0,
         10,
         {"Quorvale Caching Physics Frame:  0 ", "Quorvale Caching Physics Frame:  5 ",
          "Quorvale Caching Physics Frame:  10 "}},
        {"frame 0: nothing to cache", 0, false, 1, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty cache, so the number of simulated frames equals the number
        // of files expected.
        fs::remove_all(folder);
        fs::create_directories(folder);
        host.status_texts.clear();
        info.render_data.time_remapping_on = c.remapped ? 1 : 0;
        info.render_data.shutter_angle = c.shutter_angle;
        info.render_data.layers.resize(1);
        // A recognisable id, so that the check at the end can tell this layer list from one left
        // by a cached frame.
        info.render_data.layers[0].layer_id = 41;
        collect_runs = 0;
        EXPECT_EQ(Live(c.frame, c.sample_count), 0);
        std::vector<int> want;
        for (int f = 0; f <= c.last_cached; ++f)
            want.push_back(f);
        // Looks two frames past the requested one, so a loop that runs too far is noticed: for
        // frame 3 it checks files 0 to 5.
        EXPECT_EQ(CachedFrames(c.frame + 2), want);
        // The last frame is -1 when nothing is to be cached, which gives zero runs.
        EXPECT_EQ(collect_runs, c.last_cached + 1);
        EXPECT_EQ(host.status_texts, c.texts);
        // The loop hands no bodies back. They are in the cache files, and the frame's own step
        // fills the results.
        EXPECT_TRUE(results.empty());
        // The frame's own times and layers are back.
        EXPECT_EQ(info.render_data.time, static_cast<float>(c.frame) / kRate);
        EXPECT_EQ(info.render_data.current_time, c.frame);
        ASSERT_EQ(info.render_data.layers.size(), 1u);
        EXPECT_EQ(info.render_data.layers[0].layer_id, 41);
    }
}

// The host asks to stop while the live loop caches: the frame is cancelled, never rendered.
TEST_F(PhysicsLoops, ACancelWhileCachingCancelsTheFrame) {
    // An 8-bit RGBA image of 16 x 8 pixels, 64 bytes a row. The render data keeps a pointer to it,
    // so it must live through all the renders below.
    std::vector<std::uint8_t> pixels(16 * 8 * 4, 0);
    SimRenderData& r = info.render_data;
    r.out_width = 16;
    r.out_height = 8;
    r.out_bits = 8;
    r.out_rowbytes = 16 * 4;
    r.out_data = pixels.data();
    r.camera_distance = 1000.0f;
    r.plane_width = 16;
    r.plane_height = 8;
    particles::frame_test_seams seams;
    // The whole-frame call takes no observer argument, so the same observer goes in through the
    // process-wide seam. TearDown removes it.
    seams.after_generation = observe;
    particles::set_frame_test_seams(seams);

    struct Case {
        const char* what;
        int abort_from_poll;
        int result;
    };
    // Result 2 is the cancel and 0 is success. An abort_from_poll of 0 means the host never asks
    // to stop. Frame 6 has six earlier frames to cache, and both cancels are expected before that
    // is finished.
    const Case cases[] = {
        {"the third poll", 3, 2},
        {"the tenth poll", 10, 2},
        {"no cancel", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        host.abort_from_poll = c.abort_from_poll;
        // The host counts polls across renders, so the count starts again for each row.
        host.polls = 0;
        host.status_texts.clear();
        replay_runs = 0;
        AtFrame(6);
        EXPECT_EQ(GetSimulationStateForTime(info, r.time), c.result);
        if (c.result != 0) {
            EXPECT_EQ(replay_runs, 0) << "nothing is generated after a cancel";
            EXPECT_FALSE(Cached(6));
            // The caching texts start with "Quorvale Caching", without the colon, so they may
            // appear in a cancelled frame without matching this prefix.
            for (const std::string& text : host.status_texts)
                EXPECT_EQ(text.rfind("Quorvale: ", 0), std::string::npos) << "no particle count shown";
        } else {
            // The live loop caches frames 0 to 5 and the frame's own step adds frame 6. Frame 7 is
            // looked for too and must be absent.
            EXPECT_EQ(CachedFrames(7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
            // One bundle with one sample gives one run after the physics.
            EXPECT_EQ(replay_runs, 1);
        }
    }
}

TEST_F(PhysicsLoops, ResultsBetweenCachedFrames) {
    // The live loop stops at frame 2, so the step is needed to give the interpolation its last
    // frame, 3.
    ASSERT_EQ(Live(3), 0);
    ASSERT_EQ(Step(3), 0);
    particles::europa_engine engine(info);
    std::vector<particles::sim_result> frames[4];
    for (int f = 0; f < 4; ++f) {
        // A successful check also loads the frame into the engine's results. They are in engine
        // units, so the copy is rescaled to match what the interpolation returns.
        ASSERT_TRUE(engine.has_valid_cached_frame(f, false, true));
        frames[f] = engine.results;
        particles::rescale_physics_results(engine, frames[f]);
    }
    // The result is w times frame a plus (1 - w) times frame a + 1.
    struct Case {
        const char* what;
        double frame; // time in frames
        bool found;
        int a;
        float w;
    };
    // Time 2.25 lies a quarter of the way from frame 2 to frame 3, so frame 2 weighs 0.75 and
    // frame 3 weighs 0.25. Time 3.5 would need frame 4, which has no file, and the call then fails
    // instead of holding frame 3.
    const Case cases[] = {
        {"an exact frame time", 1.0, true, 1, 1.0f},
        {"a quarter past frame 2", 2.25, true, 2, 0.75f},
        {"after the last cached frame", 3.5, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<particles::sim_result> got;
        EXPECT_EQ(particles::load_physics_results_at_time(engine, got, c.frame / kRate), c.found);
        if (!c.found) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const render::vec3 a = frames[c.a][k].position;
            const render::vec3 b = frames[c.a + 1][k].position;
            EXPECT_NEAR(got[k].position.y, c.w * a.y + (1 - c.w) * b.y, 1e-4f);
        }
    }
}

// The particle side moves results along their velocity (extrapolation, motion-blur copies), so the
// rescaled velocity is in the units of the rescaled position: a body moving at a steady velocity
// reaches its next frame's position.
TEST_F(PhysicsLoops, RescaledResultsMoveInTheUnitsOfTheirPositions) {
    particles::europa_engine engine(info);
    for (const float scale : {0.01f, 1.0f, 4.0f}) {
        SCOPED_TRACE(scale);
        // Engine units in one host unit. Rescaling divides by it: at 0.01 an x of 1 becomes 100.
        engine.unit_scale = scale;
        particles::sim_result now;
        now.position = render::vec3{1.0f, 2.0f, 0.0f};
        now.linear_velocity = render::vec3{0.5f, -1.0f, 2.0f}; // engine units a second
        particles::sim_result next = now;
        // At scale 0.01, x goes from 1 to 1.02 in engine units, or from 100 to 102 in host units.
        // The velocity must become 50 a second, since 50 / 25 is the same step of 2.
        next.position = now.position + now.linear_velocity * (1.0f / kRate);
        std::vector<particles::sim_result> frames = {now, next};
        particles::rescale_physics_results(engine, frames);
        const render::vec3 moved = frames[0].position + frames[0].linear_velocity * (1.0f / kRate);
        // Dividing by the scale enlarges rounding errors by the same factor, so the tolerance
        // follows it: 0.01 at scale 0.01 and 0.000025 at scale 4.
        const float tolerance = 1e-4f / scale;
        EXPECT_NEAR(moved.x, frames[1].position.x, tolerance);
        EXPECT_NEAR(moved.y, frames[1].position.y, tolerance);
        EXPECT_NEAR(moved.z, frames[1].position.z, tolerance);
        // The checks above would also pass if nothing were rescaled at all, so this one fixes the
        // position itself.
        EXPECT_NEAR(frames[0].position.x, 1.0f / scale, tolerance);
    }
}

// A lone model with a physics-parameters record: a static one is a body that only advances the
// body counter; a dynamic one starts from its result of the previous frame.
TEST_F(PhysicsLoops, LoneModelBodies) {
    SimModelData model;
    model.active = 1;
    SimPhysicsParamsData model_params;
    FixedParam type{FixedParam::of_popup(2)};
    FixedParam box{FixedParam::of_popup(2)};
    // The factor is a percentage: 300 gives the dynamic body a mass of 3. A static body gets mass
    // 0 whatever the factor is.
    FixedParam mass{FixedParam::of_number(300)};
    model_params.physicsType = &type;
    model_params.simulatedObjectType = &box;
    model_params.massFactor = &mass;
    SimModelBundleData bundle;
    bundle.model = &model;
    bundle.physics_params = &model_params;
    bundle.physics_index = 3;

    // The body counter starts at 1, so a dynamic body must take the second entry. The first is
    // left at its defaults and would show a wrong index.
    std::vector<particles::sim_result> previous(2);
    previous[1].position = {7.0f, 8.0f, 9.0f};
    previous[1].orientation[0] = 0.0f;
    previous[1].orientation[3] = 1.0f;
    struct Case {
        const char* what;
        std::int32_t type;
        A_long host_time;
        std::int32_t counter_after;
        render::vec3 position;
        float mass;
        std::int32_t body_type;
    };
    // At host time 0 there is no previous result, so the dynamic body keeps its own position and
    // the counter stays at 1. At time 5 it takes the position (7, 8, 9) and the counter moves to
    // 2. The static body moves the counter too but stays where it is. In the record, type 1 is
    // static and 0 is dynamic.
    const Case cases[] = {
        {"static", 2, 5, 2, {160.0f, 90.0f, 0.0f}, 0.0f, 1},
        {"dynamic at the first frame", 1, 0, 1, {160.0f, 90.0f, 0.0f}, 3.0f, 0},
        {"dynamic later", 1, 5, 2, {7.0f, 8.0f, 9.0f}, 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The model's parameters point at this object, so changing the popup here changes the type
        // the call sees.
        type.popup = c.type;
        info.render_data.current_time = c.host_time;
        info.render_data.plane_width = 320;
        info.render_data.plane_height = 180;
        particles::europa_engine engine(info);
        std::vector<particle_info> bodies{particle_info{}};
        bodies[0].position = {160.0f, 90.0f, 0.0f};
        const particle_info before = bodies[0];
        std::int32_t counter = 1;
        physical_generate physical;
        physical.results = &previous;
        physical.body_counter = &counter;
        particles::add_lone_model_to_physics(info, bundle, engine, bodies, 0, physical);
        EXPECT_EQ(counter, c.counter_after);
        EXPECT_EQ(bodies[0].position.x, c.position.x);
        EXPECT_EQ(bodies[0].position.y, c.position.y);
        // A static body must not take over the orientation of the previous result either, so its
        // bytes are compared with those from before the call.
        if (c.type == 2) {
            EXPECT_EQ(std::memcmp(bodies[0].orientation, before.orientation, sizeof before.orientation), 0);
        }
        ASSERT_EQ(engine.records.size(), 1u);
        const particles::particle_info_physics& record = engine.records[0];
        EXPECT_EQ(record.body_id, 3);
        EXPECT_EQ(record.type, c.body_type);
        EXPECT_EQ(record.shape, 1);
        EXPECT_FLOAT_EQ(record.mass, c.mass);
        // The body list stays in host units while the engine's record is in engine units.
        EXPECT_FLOAT_EQ(record.position.x, c.position.x * engine.unit_scale);
    }
}

TEST(PhysicsFrames, FrameOfATime) {
    struct Case {
        float time, rate;
        std::int32_t frame;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The time is not rounded to the nearest frame: 0.7 of a frame still gives 0, while 0.995
    // gives 1, so a time just short of a frame through rounding counts as that frame. A time that
    // is not a number or a rate of zero gives 0, and a frame number too large for 32 bits stops at
    // the largest one.
    const Case cases[] = {
        {0.0f, 25.0f, 0},         {1.0f / 25.0f, 25.0f, 1},   {0.995f / 25.0f, 25.0f, 1},
        {0.7f / 25.0f, 25.0f, 0}, {2.0f, 30.0f, 60},          {nan, 25.0f, 0},
        {1.0f, 0.0f, 0},          {1e12f, 25.0f, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " s at " + std::to_string(c.rate));
        EXPECT_EQ(particles::get_frame_for_simulation(c.time, c.rate), c.frame);
    }
}

} // namespace

namespace {

// The generation loop: collecting bodies runs only the physics bundles (not an auxiliary emitter's)
// once; the frame's own generation runs every bundle once per sample.
TEST(GenerationLoop, CollectingRunsOnlyPhysicsBundlesOnce) {
    struct Case {
        const char* what;
        bool collect;
        bool auxiliary_physics_bundle;
        std::vector<std::pair<int, int>> runs; // (bundle, sample)
    };
    // The order matters: the samples of one bundle run before the next bundle starts. When
    // collecting, bundle 1 is left out because it has no physics parameters, and in the last row
    // bundle 0 is left out as well because its emitter is auxiliary.
    const Case cases[] = {
        {"the frame's generation", false, false, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {"collecting bodies", true, false, {{0, 0}}},
        {"collecting with an auxiliary emitter", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimInfo info;
        info.render_data.frame_rate = 25.0f;
        std::deque<SimEmitterData> emitters(2);
        std::deque<SimParticleData> particles(2);
        SimPhysicsParamsData params;
        for (int b = 0; b < 2; ++b) {
            emitters[std::size_t(b)].active = 1;
            particles[std::size_t(b)].active = 1;
            auto bundle = std::make_unique<SimBundle>();
            bundle->emitter = &emitters[std::size_t(b)];
            bundle->particle = &particles[std::size_t(b)];
            bundle->physics_index = b;
            info.bundles.push_back(std::move(bundle));
        }
        info.bundles[0]->physics_params = &params;
        emitters[0].auxiliary = c.auxiliary_physics_bundle ? 1 : 0;

        std::vector<std::pair<int, int>> runs;
        std::vector<particles::sim_result> results;
        std::vector<particles::particle_info_physics> records;
        std::int32_t counter = 0;
        // Checks by address that each run gets the caller's own results, counter and records, not
        // copies. Records are handed over just when collecting.
        const particles::generation_observer observe = [&](particles::generation_run& run) {
            runs.push_back({run.bundle.physics_index, run.sample});
            EXPECT_EQ(run.thread.collect_physics, c.collect);
            EXPECT_EQ(run.thread.results, &results);
            EXPECT_EQ(run.thread.body_index, &counter);
            EXPECT_EQ(run.thread.physics_records, c.collect ? &records : nullptr);
        };
        physical_generate physical;
        physical.results = &results;
        physical.records = c.collect ? &records : nullptr;
        physical.body_counter = &counter;
        physical.collect = c.collect;
        std::vector<particle_info> out, end;
        std::vector<motion_idx> samples(3);
        bool any_models = false;
        const std::vector<render::matrix> matrices{render::matrix::identity()};
        EXPECT_EQ(Generate_main_loop(info, out, samples, end, 3, 0.01f, 1.0f, matrices, any_models, physical,
                                     &observe),
                  0);
        EXPECT_EQ(runs, c.runs);
        // A sample gets one range for each bundle that ran in it. Collecting fills the first
        // sample alone, with one range or none, while normal generation puts two ranges in each of
        // the three.
        EXPECT_EQ(samples[0].range_count(), c.collect ? c.runs.size() : 2u);
        EXPECT_EQ(samples[2].range_count(), c.collect ? 0u : 2u);
    }
}

} // namespace

namespace {

// Two frames with physics rendered at once on two threads, each with its own engine and cache folder,
// without a host: each caches its own frames and gets the same bodies as the other.
TEST(PhysicsThreads, TwoRendersOnTwoThreadsKeepTheirOwnWorlds) {
    if (!physics_test::physics_engine_built())
        GTEST_SKIP() << "the physics engine of this build does not simulate";
    // Holds everything one render touches, so that the two threads share nothing but the seam.
    struct Render {
        fs::path folder;
        SimInfo info;
        SimEmitterData emitter;
        SimParticleData particle;
        SimPhysicsParamsData params;
        FixedParam dynamic{FixedParam::of_popup(1)};
        FixedParam sphere{FixedParam::of_popup(1)};
        FixedParam cache_folder{FixedParam::of_arb({})};
        std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(8 * 8 * 4, 0);
        int result = -1;
        std::vector<particles::sim_result> last;
    };
    // The render data and the bundles point into these objects, so they must not move once set up.
    // The deque is created at its full size and not changed afterwards.
    std::deque<Render> renders(2);
    for (std::size_t k = 0; k < renders.size(); ++k) {
        Render& r = renders[k];
        r.folder = fs::temp_directory_path() /
                   ("quorvale-physloops-threads-" + std::to_string(getpid()) + "-" + std::to_string(k));
        fs::remove_all(r.folder);
        fs::create_directories(r.folder);
        SimRenderData& s = r.info.render_data;
        s.frame_rate = kRate;
        // Frame 8 at 25 frames a second, so each render has frames 0 to 7 to cache before its own.
        s.time = 8.0f / kRate;
        s.camera_matrices = {kIdentityMatrix4};
        s.camera_distance = 1000.0f;
        s.plane_width = 8;
        s.plane_height = 8;
        s.out_width = 8;
        s.out_height = 8;
        s.out_bits = 8;
        s.out_rowbytes = 8 * 4;
        s.out_data = r.pixels.data();
        s.simulation_mode = 2;
        s.auto_cache = 1;
        s.physics_gravity = 10.0f;
        s.world_scale = 100.0f;
        FilePathDataHandler path;
        path.filePath.path = r.folder.string();
        path.filePath.relativePath = "";
        r.cache_folder.arb = path.StoredBlock(1);
        s.cache_folder = &r.cache_folder;
        r.emitter.active = 1;
        r.particle.active = 1;
        r.params.physicsType = &r.dynamic;
        r.params.simulatedObjectType = &r.sphere;
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &r.emitter;
        bundle->particle = &r.particle;
        bundle->physics_params = &r.params;
        r.info.bundles.push_back(std::move(bundle));
    }
    // Three spheres a frame where bodies are collected; both renders share the seam.
    particles::frame_test_seams seams;
    // Both threads may be in this function at once. It captures nothing and writes just to the run
    // it is given, so it needs no lock.
    seams.after_generation = [](particles::generation_run& run) {
        if (!run.thread.collect_physics || run.thread.physics_records == nullptr)
            return;
        for (int k = 0; k < 3; ++k) {
            particle_info p;
            p.position = {20.0f * k, 0.0f, 0.0f};
            p.size = 4.0f;
            run.out.push_back(p);
            particles::particle_info_physics record;
            record.body_id = run.bundle.physics_index;
            record.body_tag_a = k;
            record.mass = 1.0f;
            run.thread.physics_records->push_back(record);
        }
    };
    // The seam is shared, so it is set before the first thread starts and cleared after the last
    // one has joined.
    particles::set_frame_test_seams(seams);
    std::vector<std::thread> threads;
    for (Render& r : renders)
        threads.emplace_back([&r] { r.result = GetSimulationStateForTime(r.info, r.info.render_data.time); });
    for (std::thread& t : threads)
        t.join();
    particles::set_frame_test_seams({});

    for (Render& r : renders) {
        EXPECT_EQ(r.result, 0);
        particles::europa_engine engine(r.info);
        // A new engine reads frame 8 back from the render's own folder, so the check covers what
        // was stored and not something left in memory. The results stay in engine units, which is
        // enough to compare signs and the two renders with each other.
        EXPECT_TRUE(engine.has_valid_cached_frame(8, false, false));
        r.last = engine.results;
        ASSERT_EQ(r.last.size(), 3u);
        EXPECT_GT(r.last[0].position.y, 0.0f) << "the bodies fell";
    }
    // Both renders had the same input, so the positions must match exactly. Bodies from the other
    // thread's world would change the count or the positions.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(renders[0].last[k].position.x, renders[1].last[k].position.x);
        EXPECT_EQ(renders[0].last[k].position.y, renders[1].last[k].position.y);
    }
    // A failed ASSERT above returns before this point and leaves the folders on disk.
    for (Render& r : renders)
        fs::remove_all(r.folder);
}

} // namespace
