// The physics frame cache: file format and name, reading and validation, the in-memory list, the
// frame step's use of the previous frame, links in place of frame files, the settings key, and the
// status line for a folder that cannot be used.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/src/host.h"
#include "tests/physics_engine/engine_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using particles::cached_frame;
using particles::europa_engine;
using particles::sim_result;
using physics_test::frame_input;

// Position and world position get the same height, and the rest keeps its defaults. Heights such
// as 50 lie far from a record's 2, which tells a restored body from a fresh one.
sim_result result_at(float y, std::int32_t id = 0) {
    sim_result r;
    r.body_id = id;
    r.position = r.world_position = render::vec3{0.0f, y, 0.0f};
    return r;
}

// Lays out a frame file by hand: version at byte 0, key at 4, frame at 12, then the results as raw
// memory from byte 16. memcpy is needed because the 8-byte key sits at an offset that is not a
// multiple of 8. The tail adds bytes that do not make up a whole record.
std::string file_bytes(std::int32_t version, std::uint64_t key, std::int32_t frame,
                       const std::vector<sim_result>& results, std::size_t tail = 0) {
    std::string bytes(16, '\0');
    std::memcpy(bytes.data(), &version, 4);
    std::memcpy(bytes.data() + 4, &key, 8);
    std::memcpy(bytes.data() + 12, &frame, 4);
    bytes.append(reinterpret_cast<const char*>(results.data()), results.size() * sizeof(sim_result));
    bytes.append(tail, 'x');
    return bytes;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the tests at a cache folder that does not exist yet: SetUp just names it, and building a
// europa_engine with a simulating mode makes it. Tests therefore build an engine before they call
// put(), whose stream would fail without a word, or files(), whose directory iterator would throw.
class PhysicsCache : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        folder = (dir_ / "cache").string();
    }
    // Worked out anew at each call, so it follows changes made to in.info.
    std::uint64_t key() const { return particles::physics_settings_key(in.info); }
    // The name takes frame while the header holds whatever bytes says, which lets a test store one
    // frame under another's name. The temporary stream closes at the end of the statement, so the
    // file is complete on return.
    void put(std::int32_t frame, const std::string& bytes) {
        std::ofstream(folder + "/quorvale_cache." + std::to_string(frame) + ".bin", std::ios::binary)
            << bytes;
    }
    std::size_t files() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            (void)entry;
            ++n;
        }
        return n;
    }

    frame_input in;
    std::string folder;
};

TEST_F(PhysicsCache, TheFolderIsMadeOneLevelAtATime) {
    struct Case {
        const char* name;
        std::string setting;
        std::int32_t mode;
        bool with_physics;
        bool enabled;
        std::string folder; // the cache folder that results
    };
    const std::string base = dir_.string();
    std::ofstream(base + "/file") << "x";
    // The engine makes the folder and, if need be, its parent. For a/b/cache both a and b are
    // missing, which is one level too many, so the setting is given up and nothing is made.
    const Case cases[] = {
        {"folder made", base + "/cache", 2, true, true, base + "/cache"},
        {"parent made too", base + "/parent/cache", 3, true, true, base + "/parent/cache"},
        {"two missing levels", base + "/a/b/cache", 2, true, true, ""},
        {"a file in the way", base + "/file/cache", 2, true, true, ""},
        {"no setting", "", 2, true, true, ""},
        {"simulation off", base + "/off", 1, true, false, ""},
        {"no physics in the frame", base + "/none", 2, false, false, ""},
    };
    for (const Case& c : cases) {
        frame_input input;
        input.info.render_data.simulation_mode = c.mode;
        if (!c.with_physics)
            input.info.bundles.clear();
        europa_engine engine(input.info, c.setting);
        // The mode and the physics data decide this, not the folder: with a file in the way the
        // cache still counts as enabled although cache_folder is empty.
        EXPECT_EQ(engine.cache_enabled, c.enabled) << c.name;
        EXPECT_EQ(engine.active(), c.enabled) << c.name;
        EXPECT_EQ(engine.cache_folder, c.folder) << c.name;
        if (!c.folder.empty()) {
            EXPECT_TRUE(fs::is_directory(c.folder)) << c.name;
        }
        if (c.enabled) {
            EXPECT_FLOAT_EQ(engine.margin, 0.04f) << c.name;
        }
    }
    EXPECT_FALSE(fs::exists(base + "/off"));
    EXPECT_FALSE(fs::exists(base + "/a"));
}

// A model bundle with physics turns the cache on as well.
TEST_F(PhysicsCache, AModelWithPhysicsTurnsTheCacheOn) {
    in.info.bundles.clear();
    auto model = std::make_unique<SimModelBundleData>();
    model->physics_params = &in.params;
    in.info.model_bundles.push_back(std::move(model));
    europa_engine engine(in.info, folder);
    EXPECT_TRUE(engine.cache_enabled);
    EXPECT_EQ(engine.cache_folder, folder);
}

TEST_F(PhysicsCache, FileNamesFollowTheFrameNumber) {
    europa_engine engine(in.info, folder);
    EXPECT_EQ(engine.cache_file_path(0), folder + "/quorvale_cache.0.bin");
    EXPECT_EQ(engine.cache_file_path(12), folder + "/quorvale_cache.12.bin");
    EXPECT_EQ(engine.cache_file_path(-3), folder + "/quorvale_cache.-3.bin");
}

TEST_F(PhysicsCache, ReadingFiles) {
    europa_engine engine(in.info, folder);
    std::vector<sim_result> three = {result_at(1, 10), result_at(2, 11), result_at(3, 12)};
    std::vector<sim_result> not_finite = three;
    // One value that is not finite, in one of three results, is enough to refuse the whole file.
    not_finite[1].linear_velocity.z = std::numeric_limits<float>::infinity();
    std::vector<sim_result> nan_orientation = three;
    nan_orientation[2].world_orientation[0] = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        std::size_t results;
    };
    // The cut file holds 16 + 3 * 112 + 50 = 402 bytes: three whole results fit after the header
    // and the last 50 bytes are ignored. 15 bytes are one short of a header.
    const Case cases[] = {
        {"header only", file_bytes(1, 5, 4, {}), true, 0},
        {"three records and a cut one", file_bytes(1, 5, 4, three, 50), true, 3},
        {"version 2", file_bytes(2, 5, 4, three), false, 0},
        {"shorter than a header", file_bytes(1, 5, 4, {}).substr(0, 15), false, 0},
        {"empty", "", false, 0},
        {"a velocity not finite", file_bytes(1, 5, 4, not_finite), false, 0},
        {"an orientation not a number", file_bytes(1, 5, 4, nan_orientation), false, 0},
    };
    for (const Case& c : cases) {
        put(4, c.bytes);
        cached_frame out;
        out.frame = -7;
        EXPECT_EQ(engine.read_cache_file(engine.cache_file_path(4), out), c.read) << c.name;
        if (c.read) {
            // The stored 5 comes back as it is: reading does not compare keys,
            // has_valid_cached_frame does.
            EXPECT_EQ(out.settings_key, 5u) << c.name;
            EXPECT_EQ(out.frame, 4) << c.name;
            ASSERT_EQ(out.results.size(), c.results) << c.name;
            for (std::size_t i = 0; i < c.results; ++i)
                EXPECT_EQ(std::memcmp(&out.results[i], &three[i], sizeof(sim_result)), 0) << c.name;
        } else {
            EXPECT_EQ(out.frame, -7) << c.name; // unchanged
        }
    }
    cached_frame out;
    EXPECT_FALSE(engine.read_cache_file(folder + "/none.bin", out));
    EXPECT_FALSE(engine.read_cache_file(folder, out));
}

TEST_F(PhysicsCache, AFileOfAnotherVersionIsNoFrame) {
    europa_engine engine(in.info, folder);
    engine.remember_cached_frame(cached_frame{key(), 1, {result_at(1)}});
    put(3, file_bytes(2, key(), 3, {result_at(1)}));
    cached_frame out;
    EXPECT_FALSE(engine.load_cached_frame(3, out));
    EXPECT_FALSE(engine.has_valid_cached_frame(3, false, false));
    // Trusting the stored frame waives the key, not the file version.
    EXPECT_FALSE(engine.has_valid_cached_frame(3, false, true));
    ASSERT_EQ(engine.cached_frames.size(), 1u);
    EXPECT_EQ(engine.cached_frames[0].frame, 1);
    EXPECT_TRUE(engine.results.empty());
}

TEST_F(PhysicsCache, TheListKeepsTheLastTwoFrames) {
    europa_engine engine(in.info, folder);
    // Three frames go in and two are kept: 7, the oldest, is dropped.
    for (std::int32_t f : {7, 8, 9})
        engine.remember_cached_frame(cached_frame{std::uint64_t(f), f, {result_at(float(f))}});
    ASSERT_EQ(engine.cached_frames.size(), 2u);
    EXPECT_EQ(engine.cached_frames[0].frame, 8);
    EXPECT_EQ(engine.cached_frames[1].frame, 9);
    // Frame 8 is in the list already, so its entry is replaced where it stands; 9 is neither
    // dropped nor moved.
    engine.remember_cached_frame(cached_frame{99, 8, {result_at(80), result_at(81)}});
    ASSERT_EQ(engine.cached_frames.size(), 2u);
    EXPECT_EQ(engine.cached_frames[0].frame, 8);
    EXPECT_EQ(engine.cached_frames[0].settings_key, 99u);
    EXPECT_EQ(engine.cached_frames[0].results.size(), 2u);
    EXPECT_EQ(engine.cached_frames[1].frame, 9);
}

// Which stored frames count: the key where it is compared, the stored frame number, the count.
TEST_F(PhysicsCache, ValidCachedFrames) {
    // stored_results is what the file holds and records what the engine has; the two are compared
    // when check_count is set. A stored frame without results passes even then, as 0 against 3
    // shows.
    struct Case {
        const char* name;
        std::uint64_t stored_key;
        std::int32_t stored_frame;
        std::size_t stored_results;
        std::size_t records;
        bool check_count, trust;
        bool valid;
    };
    const std::uint64_t k = key();
    const Case cases[] = {
        {"same key", k, 6, 2, 0, false, false, true},
        {"other key", k + 1, 6, 2, 0, false, false, false},
        {"other key, trusted (Freeze)", k + 1, 6, 2, 0, false, true, true},
        {"another frame's file", k, 5, 2, 0, false, false, false},
        {"another frame's file, trusted", k, 5, 2, 0, false, true, false},
        {"count checked and equal", k, 6, 2, 2, true, false, true},
        {"count checked and different", k, 6, 2, 3, true, false, false},
        {"count not checked", k, 6, 2, 3, false, false, true},
        {"count checked, no results", k, 6, 0, 3, true, false, true},
    };
    for (const Case& c : cases) {
        // A new engine starts with an empty list. One kept from the last case would find frame 6
        // in memory and not look at the file just written.
        europa_engine engine(in.info, folder);
        put(6, file_bytes(1, c.stored_key, c.stored_frame,
                          std::vector<sim_result>(c.stored_results, result_at(1))));
        engine.records.resize(c.records);
        EXPECT_EQ(engine.has_valid_cached_frame(6, c.check_count, c.trust), c.valid) << c.name;
        EXPECT_EQ(engine.results.size(), c.valid ? c.stored_results : 0u) << c.name;
        // What was read is remembered, valid or not; another frame's file is not.
        EXPECT_EQ(engine.cached_frames.size(), c.stored_frame == 6 ? 1u : 0u) << c.name;
    }
}

// The frame must exist on disk even when it is remembered; the file is not read again then.
TEST_F(PhysicsCache, LoadingUsesTheListButNeedsTheFile) {
    europa_engine engine(in.info, folder);
    engine.remember_cached_frame(cached_frame{key(), 2, {result_at(5)}});
    cached_frame out;
    EXPECT_FALSE(engine.load_cached_frame(2, out));
    // The file holds two results at height 1 and the list one at 5, so the single result at 5
    // below must have come from the list.
    put(2, file_bytes(1, key(), 2, {result_at(1), result_at(1)}));
    ASSERT_TRUE(engine.load_cached_frame(2, out));
    ASSERT_EQ(engine.results.size(), 1u);
    EXPECT_FLOAT_EQ(engine.results[0].position.y, 5.0f);

    // Without a cache folder there is no file to look for, so even a trusted frame is not found.
    europa_engine without_folder(in.info, "");
    EXPECT_FALSE(without_folder.load_cached_frame(2, out));
    EXPECT_FALSE(without_folder.has_valid_cached_frame(2, false, true));
}

TEST_F(PhysicsCache, FrameZeroNeverReadsTheCache) {
    europa_engine engine(in.info, folder);
    // Frames -1 and 0 both lie ready with a body at height 50. A result near 2 shows that neither
    // was used.
    put(-1, file_bytes(1, key(), -1, {result_at(50)}));
    put(0, file_bytes(1, key(), 0, {result_at(50)}));
    engine.records.push_back(physics_test::sphere(0, 2, 0));
    engine.simulate_to_frame(0, false);
    EXPECT_TRUE(engine.cached_frames.empty());
    ASSERT_EQ(engine.results.size(), 1u);
    // One frame of 1/25 s in four steps drops the body by 9.8 * 0.01 * 0.01 * 10 = 0.0098, to
    // about 1.990.
    EXPECT_LT(engine.results[0].world_position.y, 2.0f);
    EXPECT_GT(engine.results[0].world_position.y, 1.9f);
    // A negative frame computes nothing.
    engine.simulate_to_frame(-1, true);
    EXPECT_EQ(engine.results.size(), 1u);
}

// A later frame continues from frame - 1 only when that frame was computed with these settings and
// its unflagged results match the restorable records; otherwise every body starts fresh.
TEST_F(PhysicsCache, ALaterFrameContinuesFromThePreviousOne) {
    const std::uint64_t k = key();
    sim_result moved = result_at(50);
    sim_result flagged = result_at(70);
    flagged.extrapolate = 1;
    struct Case {
        const char* name;
        bool file;
        std::uint64_t stored_key;
        std::vector<sim_result> stored;
        bool keep_new_second; // a second record that is always fresh
        bool restored;
    };
    // With {flagged, moved} one result remains for one record, so the body starts at 50. With
    // {moved, moved} two results face one record, the pairing is unclear and the body starts at 2.
    // A keep_new record takes no stored result and is not counted.
    const Case cases[] = {
        {"no previous frame", false, k, {moved}, false, false},
        {"previous frame", true, k, {moved}, false, true},
        {"previous frame of other settings", true, k + 1, {moved}, false, false},
        {"flagged results dropped", true, k, {flagged, moved}, false, true},
        {"more results than records", true, k, {moved, moved}, false, false},
        {"a fresh record beside a restored one", true, k, {moved}, true, true},
    };
    for (const Case& c : cases) {
        // Clears the file of the case before. It must come ahead of the engine, whose constructor
        // makes the folder again for put().
        fs::remove_all(folder);
        europa_engine engine(in.info, folder);
        if (c.file)
            put(4, file_bytes(1, c.stored_key, 4, c.stored));
        engine.records.push_back(physics_test::sphere(0, 2, 0));
        if (c.keep_new_second) {
            engine.records.push_back(physics_test::sphere(3, 2, 0));
            engine.records.back().keep_new = true;
        }
        engine.simulate_to_frame(5, false);
        ASSERT_EQ(engine.results.size(), engine.records.size()) << c.name;
        // Either start is followed by one frame's fall of about 0.01, well inside the tolerance of
        // 0.1.
        const float y = engine.results[0].world_position.y;
        if (c.restored)
            EXPECT_NEAR(y, 50.0f, 0.1f) << c.name;
        else
            EXPECT_NEAR(y, 2.0f, 0.1f) << c.name;
        if (c.keep_new_second) {
            EXPECT_NEAR(engine.results[1].world_position.y, 2.0f, 0.1f) << c.name;
        }
        EXPECT_EQ(engine.records[0].body_index, 0) << c.name;
    }
}

// Force damping reduces restored velocities; a sleeping body restored at rest stays asleep.
TEST_F(PhysicsCache, RestoredVelocitiesAndSleep) {
    struct Case {
        const char* name;
        float damp_forces;
        bool sleep;
        float velocity;
        float expected_velocity;
        bool falls;
    };
    // A damping of 0.5 takes half of the velocity, 2 to 1. 0.00005 is too small to count: applied,
    // it would leave 1.9999, outside the tolerance of 1e-5.
    const Case cases[] = {
        {"kept", 0.0f, false, 2.0f, 2.0f, true},
        {"halved", 0.5f, false, 2.0f, 1.0f, true},
        {"below the threshold", 0.00005f, false, 2.0f, 2.0f, true},
        {"at rest and asleep", 0.0f, true, 0.0f, 0.0f, false},
        {"at rest and awake", 0.0f, false, 0.0f, 0.0f, true},
        {"moving: awake despite the switch", 0.0f, true, 2.0f, 2.0f, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        europa_engine engine(in.info, folder);
        sim_result previous = result_at(1);
        previous.linear_velocity = render::vec3{c.velocity, 0, 0};
        put(0, file_bytes(1, key(), 0, {previous}));
        particles::particle_info_physics record = physics_test::sphere(0, 1, 0);
        record.damp_forces = c.damp_forces;
        record.sleep_until_hit = c.sleep;
        engine.records.push_back(record);
        engine.simulate_to_frame(1, false);
        ASSERT_EQ(engine.results.size(), 1u) << c.name;
        EXPECT_NEAR(engine.results[0].linear_velocity.x, c.expected_velocity, 1e-5) << c.name;
        EXPECT_NEAR(engine.results[0].world_position.x, c.expected_velocity / 25.0f, 1e-5) << c.name;
        // Gravity adds -9.8 / 25 = -0.392 in a frame, beyond the -0.1 asked for. A sleeping body
        // is not integrated, so its velocity is compared with exactly 0.
        if (c.falls)
            EXPECT_LT(engine.results[0].linear_velocity.y, -0.1f) << c.name;
        else
            EXPECT_EQ(engine.results[0].linear_velocity.y, 0.0f) << c.name;
    }
}

TEST_F(PhysicsCache, CachingAFrame) {
    europa_engine engine(in.info, folder);
    for (int i = 0; i < 2; ++i) {
        particles::particle_info_physics record = physics_test::sphere(float(i), 2, 0);
        // Both bodies share an id, so the two tags tell whether results and records are paired in
        // order.
        record.body_id = 3;
        record.body_tag_a = 10 + i;
        record.body_tag_b = 20 + i;
        record.extrapolate = i == 1;
        engine.records.push_back(record);
    }
    engine.simulate_to_frame(0, true);
    EXPECT_FALSE(engine.abort_flag);
    const std::string bytes = slurp(engine.cache_file_path(0));
    ASSERT_EQ(bytes.size(), 16u + 2 * 112u);
    cached_frame stored;
    ASSERT_TRUE(engine.read_cache_file(engine.cache_file_path(0), stored));
    EXPECT_EQ(stored.settings_key, key());
    EXPECT_EQ(stored.frame, 0);
    for (int i = 0; i < 2; ++i) {
        const sim_result& r = stored.results[std::size_t(i)];
        EXPECT_EQ(r.body_id, 3);
        EXPECT_EQ(r.body_tag_a, 10 + i);
        EXPECT_EQ(r.body_tag_b, 20 + i);
        EXPECT_EQ(r.extrapolate, i == 1 ? 1 : 0);
        EXPECT_EQ(r.settings_key, key());
        // Reserved bytes within one result. Results go to the file as raw memory, so these must be
        // cleared, or equal frames would give files that differ in stray bytes.
        for (std::size_t offset : {20, 21, 22, 23, 25, 26, 27, 108, 109, 110, 111})
            EXPECT_EQ(bytes[16 + 112 * std::size_t(i) + offset], 0) << offset;
    }
    ASSERT_EQ(engine.cached_frames.size(), 1u);
    EXPECT_EQ(engine.cached_frames[0].frame, 0);
    // Nothing but the frame's file is left in the folder (no temporary file).
    EXPECT_EQ(files(), 1u);

    // Results and records that disagree in number: an abort, nothing stored.
    engine.records.pop_back();
    // Two results are left from frame 0 but one record, so they can no longer be paired.
    engine.cache_frame(1);
    EXPECT_TRUE(engine.abort_flag);
    EXPECT_FALSE(fs::exists(engine.cache_file_path(1)));
}

TEST_F(PhysicsCache, NothingIsCachedWithTheSimulationOff) {
    // Set before the engine is built, since the constructor decides from the mode whether to
    // cache.
    in.info.render_data.simulation_mode = 1;
    europa_engine engine(in.info, folder);
    engine.records.push_back(physics_test::sphere(0, 2, 0));
    engine.simulate_to_frame(0, true);
    engine.simulate_to_frame(1, true);
    EXPECT_EQ(engine.results.size(), 1u);
    EXPECT_FALSE(engine.abort_flag);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(engine.cached_frames.empty());
}

TEST_F(PhysicsCache, ALinkInPlaceOfAFrameFileIsNeitherReadNorWrittenThrough) {
    europa_engine engine(in.info, folder);
    const std::string outside = (dir_ / "outside.bin").string();
    // A valid frame with the right key, so the refusals below come from its being reached through
    // a link.
    const std::string content = file_bytes(1, key(), 0, {result_at(9)});
    std::ofstream(outside, std::ios::binary) << content;
    fs::create_symlink(outside, engine.cache_file_path(0));
    cached_frame out;
    EXPECT_FALSE(particles::file_exists(engine.cache_file_path(0)));
    EXPECT_FALSE(engine.read_cache_file(engine.cache_file_path(0), out));
    EXPECT_FALSE(engine.load_cached_frame(0, out));
    EXPECT_FALSE(engine.has_valid_cached_frame(0, false, true));

    engine.records.push_back(physics_test::sphere(0, 2, 0));
    // Frame 0 is computed and its file is due at the link's path. Writing through the link would
    // change the outside file, and replacing the link would remove it; both are checked below.
    engine.simulate_to_frame(0, true);
    EXPECT_EQ(slurp(outside), content);
    EXPECT_TRUE(fs::is_symlink(engine.cache_file_path(0)));
    // A file in place of the frame: the engine still has the frame in memory, not on disk.
    EXPECT_FALSE(engine.has_valid_cached_frame(0, false, false));
}

// The key is the state plus a and b, each times 100000 and cut to a whole number, added modulo
// 2^64. For a = -1 and b = 100 that is -100000 + 10000000 = 9900000. Values that are not numbers
// or are out of range need settling before the cast, because converting them to an integer is
// undefined in C++.
TEST(PhysicsSettingsKey, ScaledSettingsAddUpWithWrapAround) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::uint64_t max = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t min = std::uint64_t(std::numeric_limits<std::int64_t>::min());
    struct Case {
        const char* name;
        std::uint64_t state;
        float a, b;
        std::uint64_t key;
    };
    // The case where the state wraps needs the product rounded to float: 0.00001f lies just below
    // 1e-5, and in double the product would be cut to 0, leaving the key at its largest value
    // instead of 0.
    const Case cases[] = {
        {"zero", 0, 0.0f, 0.0f, 0},
        {"world scale 100", 7, 0.0f, 100.0f, 7 + 10000000},
        {"truncated", 0, 0.000015f, 0.0f, 1},
        {"negative gravity wraps", 0, -1.0f, 100.0f, 10000000 - 100000},
        {"state wraps", ~std::uint64_t(0), 0.0f, 0.00001f, 0},
        {"not a number counts as 0", 3, nan, nan, 3},
        {"too large is clamped", 0, 1e30f, 0.0f, max},
        {"infinity is clamped", 0, inf, 0.0f, max},
        {"too small is clamped", 0, -inf, 0.0f, min},
    };
    for (const Case& c : cases)
        EXPECT_EQ(particles::physics_settings_key(c.state, c.a, c.b), c.key) << c.name;
    // The frame's key: graph state, gravity and world scale.
    frame_input in;
    in.info.render_data.graph_state = 11;
    // Gravity and world scale come from the fixture: 11 - 980000 + 10000000 = 9020011.
    EXPECT_EQ(particles::physics_settings_key(in.info), particles::physics_settings_key(11, -9.8f, 100.0f));
    // The quality is not part of the key, so changing it does not make stored frames count as
    // foreign.
    in.info.render_data.simulation_quality = 4;
    EXPECT_EQ(particles::physics_settings_key(in.info), particles::physics_settings_key(11, -9.8f, 100.0f));
}

TEST(PhysicsCacheResults, FlaggedResultsAreRemovedInOrder) {
    std::vector<sim_result> list = {result_at(1, 1), result_at(2, 2), result_at(3, 3), result_at(4, 4)};
    list[0].extrapolate = 1;
    // The flag is a number, and 2 is removed like 1.
    list[2].extrapolate = 2;
    particles::remove_flagged_results(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].body_id, 2);
    EXPECT_EQ(list[1].body_id, 4);
}

// Through the host layer: the abort callback while caching, and the status line when the folder
// cannot be made or a frame cannot be written.
class PhysicsCacheHost : public test_support::ScratchDirTest {
protected:
    // The engine reaches the host through in.info, whose key_info points at in_data, which points
    // at the host's suites. Those pointers are borrowed, so the host and in_data have to outlive
    // the engine.
    void SetUp() override {
        ScratchDirTest::SetUp();
        h = std::make_unique<host::Host>();
        in_data.pica_basicP = h->basicSuite();
        in.info.render_data.key_info.in_data = &in_data;
    }
    void TearDown() override {
        h->exit();
        ScratchDirTest::TearDown();
    }
    // Plays a user's cancel: the host's abort callback answers with a value other than 0.
    static PF_Err cancel(PF_ProgPtr) { return PF_Interrupt_CANCEL; }

    std::unique_ptr<host::Host> h;
    PF_InData in_data{};
    frame_input in;
};

TEST_F(PhysicsCacheHost, AFolderThatCannotBeMadeIsShownOnTheStatusLine) {
    std::ofstream((dir_ / "file").string()) << "x";
    // A regular file as the parent makes the folder impossible to create, whatever rights the test
    // runs with.
    const std::string setting = (dir_ / "file" / "cache").string();
    europa_engine engine(in.info, setting);
    EXPECT_TRUE(engine.cache_folder.empty());
    ASSERT_EQ(h->status_texts.size(), 1u);
    EXPECT_EQ(h->status_texts[0], "Quorvale: The Physics Cache Folder Cannot Be Made: " + setting);
    // No setting is no folder to make: nothing to show.
    europa_engine without_setting(in.info, "");
    EXPECT_EQ(h->status_texts.size(), 1u);
}

TEST_F(PhysicsCacheHost, AFrameThatCannotBeWrittenIsShownOnTheStatusLine) {
    const std::string folder = (dir_ / "cache").string();
    europa_engine engine(in.info, folder);
    EXPECT_TRUE(h->status_texts.empty());
    // A path taken by a folder cannot be opened or replaced as a file, so the write fails whatever
    // rights the test runs with.
    fs::create_directory(engine.cache_file_path(0)); // a folder where the frame's file belongs
    engine.records.push_back(physics_test::sphere(0, 2, 0));
    engine.simulate_to_frame(0, true);
    ASSERT_EQ(h->status_texts.size(), 1u);
    EXPECT_EQ(h->status_texts[0],
              "Quorvale: The Physics Cache Cannot Be Written: " + engine.cache_file_path(0));
    // Shown once per render.
    engine.simulate_to_frame(0, true);
    EXPECT_EQ(h->status_texts.size(), 1u);
}

TEST_F(PhysicsCacheHost, AHostCancelWhileCachingSetsTheAbortFlag) {
    europa_engine engine(in.info, (dir_ / "cache").string());
    // Set after the constructor, so that the cancel is first met during simulate_to_frame.
    in_data.inter.abort = cancel;
    engine.records.push_back(physics_test::sphere(0, 2, 0));
    engine.simulate_to_frame(0, true);
    EXPECT_TRUE(engine.abort_flag);
    EXPECT_FALSE(fs::exists(engine.cache_file_path(0)));
    EXPECT_TRUE(engine.cached_frames.empty());
}

} // namespace
