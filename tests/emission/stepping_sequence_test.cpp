// Frames of a sequence continuing from the births an earlier frame carried: each frame is the frame
// computed alone, bit for bit, however many workers make it, whatever changed or came in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/stepping/generate_particles.h"
#include "simulation/stepping/sequence_cache.h"
#include "tests/emission/fountain_scene.h"
#include "tests/emission/stepping_host.h"
#include "tests/support/split_runs.h"

namespace {

using workers_scope = test_support::WorkersScope;
using split_everything = test_support::SplitEverything;
using test_support::FirstDifference;

constexpr float kFrameRate = 25.0f;

// A Point emitter shooting upward into a Forces node's gravity, Circle particles of random life,
// size and opacity; the bundle the frames of one instance run.
struct sequence_scene : fountain_scene {
    std::vector<float> size_curve; // size over life; none when empty

    sequence_scene() : fountain_scene(600, 5, 3, kFrameRate) {}

    // Frame `frame` with the carried births of `cache` (none: computed alone).
    std::vector<particle_info> run(int frame, int workers, particles::sequence_cache* cache,
                                   particles::genrate_thread_data& thread) {
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
        if (!size_curve.empty()) {
            particle.cachedParams->size_over_life.samples = size_curve;
            particle.cachedParams->size_over_life.varying = 1;
        }
        workers_scope scope(workers);
        render.carried = cache;
        std::vector<particle_info> out;
        generate_particles(frame / static_cast<double>(kFrameRate), camera, out, bundle, false, render,
                           thread);
        render.carried = nullptr;
        return out;
    }
    std::vector<particle_info> run(int frame, int workers, particles::sequence_cache* cache) {
        particles::genrate_thread_data thread;
        return run(frame, workers, cache, thread);
    }
};

// A scene change of the table below.
using scene_change = void (*)(sequence_scene&);

// The frames of a range, each rendered continuing from the frames before it and alone.
void expect_range_as_alone(scene_change change, int first, int last, int step, int workers,
                           std::uint64_t& reused) {
    sequence_scene carried_scene, alone_scene;
    change(carried_scene);
    change(alone_scene);
    particles::sequence_cache cache;
    for (int frame = first; step > 0 ? frame <= last : frame >= last; frame += step) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<particle_info> alone = alone_scene.run(frame, workers, nullptr);
        EXPECT_EQ(FirstDifference(carried_scene.run(frame, workers, &cache), alone), "");
    }
    reused = cache.reused_steps.load();
}

TEST(SteppingSequence, EveryFrameOfARangeIsTheFrameAlone) {
    split_everything split;
    const struct {
        const char* name;
        scene_change change;
    } cases[] = {
        {"the point emitter", [](sequence_scene&) {}},
        {"a Box emitter, births by chance",
         [](sequence_scene& s) {
             s.emitter.emitterType = s.emitter_controls.popup(2);
             s.emitter.sizeX = s.emitter_controls.number(400);
             s.emitter.sizeY = s.emitter_controls.number(200);
             s.emitter.sizeZ = s.emitter_controls.number(300);
             s.particle.birthChance = s.particle_controls.number(60);
         }},
        {"a Sphere emitter, Rectangle particles",
         [](sequence_scene& s) {
             s.emitter.emitterType = s.emitter_controls.popup(3);
             s.emitter.sizeX = s.emitter_controls.number(300);
             s.particle.particleType = s.particle_controls.popup(2);
         }},
        // Births die between frames, whole sub-steps become too early to run.
        {"short lives", [](sequence_scene& s) { s.particle.life = s.particle_controls.number(0.4f); }},
        {"Repeated emitting",
         [](sequence_scene& s) { s.emitter.emittingType = s.emitter_controls.popup(6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int workers : {1, 3}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            std::uint64_t reused = 0;
            expect_range_as_alone(c.change, 0, 40, 1, workers, reused);
            EXPECT_GT(reused, 0u) << "no frame continued from the one before";
        }
    }
}

// Where a frame ends decides part of each particle's state: its size over life, whether it is dead
// and whether its sub-step runs at all. A frame carrying the particles of the frame before as they
// were would differ from the frame alone; the carried births give it exactly.
TEST(SteppingSequence, TargetDependentStateIsRecomputedEachFrame) {
    const auto change = [](sequence_scene& s) {
        s.particle.life = s.particle_controls.number(0.5f);
        s.particle.lifeRandom = s.particle_controls.number(0);
        s.size_curve.resize(1001);
        for (std::size_t i = 0; i < s.size_curve.size(); ++i)
            s.size_curve[i] = 1.0f + 2.0f * static_cast<float>(i) / 1000.0f;
    };
    // The particles of frame 20 and frame 21 alone: the same births (by their unit draw) differ in
    // size, and some of frame 20's are gone in frame 21.
    sequence_scene alone;
    change(alone);
    const std::vector<particle_info> before = alone.run(20, 1, nullptr);
    const std::vector<particle_info> after = alone.run(21, 1, nullptr);
    ASSERT_FALSE(before.empty());
    std::size_t resized = 0, gone = 0;
    for (const particle_info& p : before) {
        const auto same_birth = [&p](const particle_info& q) { return q.random_value == p.random_value; };
        const auto later = std::find_if(after.begin(), after.end(), same_birth);
        if (later == after.end())
            ++gone;
        else if (later->size != p.size)
            ++resized;
    }
    EXPECT_GT(resized, 0u);
    EXPECT_GT(gone, 0u);

    for (const int workers : {1, 3}) {
        std::uint64_t reused = 0;
        expect_range_as_alone(change, 0, 30, 1, workers, reused);
        EXPECT_GT(reused, 0u);
    }
}

// Anything the carried births depend on changing between two frames, or a frame earlier than the
// one before, gives the frame alone: the carried births are recorded again. A frame records births
// only when it follows a frame of the same settings, so a sequence reuses them from its third frame.
TEST(SteppingSequence, ChangesBetweenFramesGiveTheFrameAlone) {
    struct step {
        int frame;
        scene_change change; // before the frame, to both scenes
        bool reuses;         // the frame continues from carried births
    };
    const auto nothing = [](sequence_scene&) {};
    const struct {
        const char* name;
        std::vector<step> steps;
    } cases[] = {
        {"the next frame", {{10, nothing, false}, {11, nothing, false}, {12, nothing, true}}},
        {"a later frame", {{10, nothing, false}, {11, nothing, false}, {15, nothing, true}}},
        {"the emitter's velocity",
         {{10, nothing, false},
          {11, nothing, false},
          {12, [](sequence_scene& s) { s.emitter.velocity = s.emitter_controls.number(200); }, false},
          {13, nothing, false},
          {14, nothing, true}}},
        {"the particle's life",
         {{10, nothing, false},
          {11, [](sequence_scene& s) { s.particle.life = s.particle_controls.number(1); }, false}}},
        {"the seed",
         {{10, nothing, false},
          {11, [](sequence_scene& s) { s.emitter.seed = s.emitter_controls.number(6); }, false}}},
        {"the graph state",
         {{10, nothing, false}, {11, [](sequence_scene& s) { ++s.render.graph_state; }, false}}},
        {"the frame rate",
         {{10, nothing, false}, {11, [](sequence_scene& s) { s.render.frame_rate = 30.0f; }, false}}},
        // Births dead at frame 15 may live at frame 12.
        {"backwards",
         {{14, nothing, false},
          {15, nothing, false},
          {12, nothing, false},
          {13, nothing, false},
          {14, nothing, true}}},
        {"the same frame again", {{11, nothing, false}, {12, nothing, false}, {12, nothing, true}}},
        // The camera is not read by placement: the births carry on.
        {"the camera",
         {{10, nothing, false},
          {11, nothing, false},
          {12, [](sequence_scene& s) { s.camera.m[2][3] = 900.0f; }, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sequence_scene carried_scene, alone_scene;
        particles::sequence_cache cache;
        for (const step& s : c.steps) {
            SCOPED_TRACE("frame " + std::to_string(s.frame));
            s.change(carried_scene);
            s.change(alone_scene);
            const std::uint64_t reused = cache.reused_steps.load();
            EXPECT_EQ(
                FirstDifference(carried_scene.run(s.frame, 1, &cache), alone_scene.run(s.frame, 1, nullptr)),
                "");
            EXPECT_EQ(cache.reused_steps.load() > reused, s.reuses);
        }
    }
}

// A frame that follows no frame of its settings (a frame rendered on its own) keeps no births.
TEST(SteppingSequence, AFrameOnItsOwnKeepsNoBirths) {
    split_everything split;
    for (const int workers : {1, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        sequence_scene scene;
        particles::sequence_cache cache;
        scene.run(10, workers, &cache);
        EXPECT_EQ(cache.bytes(), 0u);
        EXPECT_EQ(cache.recorded_steps.load(), 0u);
        scene.run(11, workers, &cache);
        EXPECT_GT(cache.bytes(), 0u);
        EXPECT_GT(cache.recorded_steps.load(), 0u);
    }
}

// A frame the host stops (a cancel, a memory refusal) keeps no sub-step it did not finish; a frame
// over the cache's byte cap records no more sub-steps. Either way the next frame is the frame alone.
TEST(SteppingSequence, StoppedFramesAndTheByteCapKeepLaterFramesExact) {
    const struct {
        const char* name;
        bool refuse_memory;
        int cancel_from_poll;
        std::size_t byte_cap;
        float rate; // enough births for the check that stops the frame
    } cases[] = {
        {"cancelled at the first poll", false, 1, particles::sequence_cache::kDefaultByteCap, 60000},
        {"memory refused", true, 0, particles::sequence_cache::kDefaultByteCap, 290000},
        {"a cap of a few sub-steps", false, 0, 64 * 1024, 20000},
        {"a cap below one sub-step", false, 0, 16, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sequence_scene carried_scene, alone_scene;
        for (sequence_scene* s : {&carried_scene, &alone_scene}) {
            s->emitter.rate = s->emitter_controls.number(c.rate);
            s->particle.life = s->particle_controls.number(10);
            s->bundle.manipulators.clear(); // the cheapest particles: the checks are what counts
        }
        particles::sequence_cache cache;
        cache.set_byte_cap(c.byte_cap);
        {
            stepping_host::state::reset();
            stepping_host::state::refuse = c.refuse_memory;
            stepping_host::state::cancel_from_poll = c.cancel_from_poll;
            PF_InData in = stepping_host::make_in_data();
            carried_scene.render.key_info.in_data = &in;
            particles::genrate_thread_data thread;
            carried_scene.run(50, 1, &cache, thread);
            EXPECT_EQ(thread.abort, c.refuse_memory || c.cancel_from_poll > 0);
            carried_scene.render.key_info.in_data = nullptr;
            stepping_host::state::reset();
        }
        EXPECT_LE(cache.bytes(), c.byte_cap);
        EXPECT_EQ(FirstDifference(carried_scene.run(51, 1, &cache), alone_scene.run(51, 1, nullptr)), "");
        EXPECT_LE(cache.bytes(), c.byte_cap);
    }
}

} // namespace
