// Whole runs of generate_particles on hand-made records: the births a run makes and their ages, the
// too-early path, repeated seeds, and the stops asked by the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/emission/plain_bundle.h"
#include "tests/emission/stepping_host.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sim_params.h"

namespace {

using stepping_host::state;

// A Point emitter feeding a Circle particle node, seen by a camera 1000 units away along z.
struct run_setup {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimBundle bundle;
    SimRenderData render;
    render::matrix camera = render::matrix::identity();
    std::size_t reserve = 0; // the frame driver reserves the list's capacity

    run_setup() {
        emission_test::plain_emitter(pool, emitter);
        emission_test::plain_particle(pool, particle);
        bundle.emitter = &emitter;
        bundle.particle = &particle;
        emission_test::plain_render(render);
        camera.m[2][3] = 1000.0f; // depth = z + 1000
    }

    std::vector<particle_info> run(double time, particles::genrate_thread_data* thread_in = nullptr) {
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
        std::vector<particle_info> out;
        out.reserve(reserve);
        particles::genrate_thread_data local;
        generate_particles(time, camera, out, bundle, false, render, thread_in ? *thread_in : local);
        return out;
    }
};

std::vector<double> ages(const std::vector<particle_info>& list) {
    std::vector<double> a;
    for (const particle_info& p : list)
        a.push_back(p.age);
    std::sort(a.begin(), a.end());
    return a;
}

bool same_particles(const std::vector<particle_info>& a, const std::vector<particle_info>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].random_state != b[i].random_state || a[i].age != b[i].age || a[i].life != b[i].life ||
            a[i].random_value != b[i].random_value || a[i].position.x != b[i].position.x ||
            a[i].position.y != b[i].position.y || a[i].position.z != b[i].position.z ||
            a[i].size != b[i].size || a[i].colour.alpha != b[i].colour.alpha)
            return false;
    return true;
}

TEST(SteppingRun, BirthsOfTheSubStepsUpToTheTarget) {
    const double dt = 1.0 / 25.0;
    const struct {
        const char* name;
        double time;
        std::size_t count;
    } cases[] = {
        {"no sub-step below three quarters of a frame", 0.0299, 0},
        {"one sub-step at three quarters of a frame", 0.75 * dt, 4},
        {"k steps at k frames less a quarter", 5 * dt - 0.25 * dt, 20},
        {"the frame itself", 5 * dt, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_setup s;
        const std::vector<particle_info> out = s.run(c.time);
        EXPECT_EQ(out.size(), c.count);
        // Ages: the target time less the birth times k / 100 s (the first 1e-11 s after 0), never below 0.
        const std::vector<double> a = ages(out);
        for (std::size_t k = 0; k < a.size(); ++k) {
            const double born = static_cast<double>(a.size() - 1 - k) / 100.0 + 1e-11;
            EXPECT_NEAR(a[k], std::max(c.time - born, 0.0), 1e-6) << k;
        }
    }
}

TEST(SteppingRun, TooEarlyStepsKeepTheClockAndTheStreams) {
    // Particles of life 0.105 s at 2 s: only the last ten births live. Their ages and random streams
    // are those of a run whose particles live long enough for no step to be skipped.
    run_setup short_lived;
    short_lived.particle.life = short_lived.pool.Number(0.105f);
    const std::vector<particle_info> late = short_lived.run(2.0);
    run_setup long_lived;
    long_lived.particle.life = long_lived.pool.Number(100);
    const std::vector<particle_info> all = long_lived.run(2.0);
    ASSERT_EQ(all.size(), 200u);
    std::size_t matched = 0;
    for (const particle_info& p : late) {
        EXPECT_LE(p.age, 0.105 + 1e-9);
        for (const particle_info& q : all)
            if (std::fabs(q.age - p.age) < 1e-9) {
                EXPECT_EQ(q.random_state, p.random_state) << p.age;
                ++matched;
            }
    }
    EXPECT_EQ(late.size(), 10u);
    EXPECT_EQ(matched, late.size());
}

TEST(SteppingRun, SameInputsGiveTheSameParticles) {
    for (const double time : {0.2, 1.0, 3.0}) {
        run_setup a, b;
        a.particle.life = a.pool.Number(0.5f);
        b.particle.life = b.pool.Number(0.5f);
        a.particle.lifeRandom = a.pool.Number(40);
        b.particle.lifeRandom = b.pool.Number(40);
        EXPECT_TRUE(same_particles(a.run(time), b.run(time))) << time;
    }
    run_setup a, b;
    b.emitter.seed = b.pool.Number(2);
    EXPECT_FALSE(same_particles(a.run(1.0), b.run(1.0))) << "another seed";
}

TEST(SteppingRun, RepeatedEmittingRestartsTheStreamEveryHundredSteps) {
    // One birth per step, living one and a half steps: the only particle at frame k is the one born in
    // step k - 1. Its random state after its draws follows from its instance state.
    const auto only = [](int emitting, float shift, int frame) {
        run_setup s;
        s.emitter.rate = s.pool.Number(25);
        s.emitter.emittingType = s.pool.Popup(emitting);
        s.particle.seedShift = s.pool.Number(shift);
        s.particle.life = s.pool.Number(0.06f);
        const std::vector<particle_info> out = s.run(frame / 25.0);
        EXPECT_EQ(out.size(), 1u) << emitting << " " << frame;
        return out.empty() ? 0u : out[0].random_state;
    };
    const std::uint32_t first = only(6, 0, 1);
    EXPECT_EQ(only(6, 0, 101), first);
    EXPECT_EQ(only(6, 0, 201), first);
    EXPECT_EQ(only(6, 7, 101), first) << "the seed shift does not take part after a restart";
    EXPECT_NE(only(6, 0, 2), first);
    EXPECT_NE(only(1, 0, 101), only(1, 0, 1)) << "other emitting types go on";
}

TEST(SteppingRun, AnAuxiliaryEmitterKeepsBirthsThatInheritLongLives) {
    // Sources: one a step, living 10 s. The auxiliary emitter: one birth a step from every source
    // there is at its birth time (i sources at the birth of step i), its own life 0.05 s. Taking all
    // of the sources' life, every one of its particles lives to 0.2 s: 0 + 1 + 2 + 3 + 4; taking none,
    // only the births of the last step do.
    const struct {
        const char* name;
        float life_from_sources;
        std::size_t count;
    } cases[] = {{"lives from the sources", 100, 10}, {"own lives", 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_setup source;
        source.emitter.rate = source.pool.Number(25);
        run_setup aux;
        aux.emitter.rate = aux.pool.Number(25);
        aux.emitter.auxiliary = 1;
        aux.emitter.secondaryPercent = aux.pool.Number(100);
        aux.emitter.secondaryStartTime = aux.pool.Number(0);
        aux.emitter.secondaryEndTime = aux.pool.Number(100);
        aux.emitter.motionFromMain = aux.pool.Number(0);
        aux.emitter.sizeFromMain = aux.pool.Number(0);
        aux.emitter.lifeFromMain = aux.pool.Number(c.life_from_sources);
        aux.particle.life = aux.pool.Number(0.05f);
        aux.bundle.parent = &source.bundle;
        cache_emitter_params(&source.emitter);
        cache_particle_params(&source.particle);
        const std::vector<particle_info> first = aux.run(0.2);
        EXPECT_EQ(first.size(), c.count);
        EXPECT_TRUE(same_particles(first, aux.run(0.2))) << "a second run";
    }
}

TEST(SteppingRun, DepthClippingAndFading) {
    // One particle on the origin at depth 1000.
    const auto one = [](float near, float near_fade, float far, float far_fade, bool drop) {
        run_setup s;
        s.emitter.rate = s.pool.Number(25);
        s.particle.life = s.pool.Number(0.06f);
        s.render.min_distance = near;
        s.render.min_fade = near_fade;
        s.render.max_distance = far;
        s.render.max_fade = far_fade;
        s.render.drop_clipped = drop ? 1 : 0;
        return s.run(0.04);
    };
    const std::vector<particle_info> open = one(1, 2, 1e6f, 1e6f - 1, true);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FLOAT_EQ(open[0].position.z, 1000.0f);
    const float alpha = open[0].colour.alpha;
    const struct {
        const char* name;
        float near, near_fade, far, far_fade;
        bool drop;
        std::size_t count;
        bool clipped;
        float factor;
    } cases[] = {
        {"at the near distance", 1000, 1100, 1e6f, 1e6f - 1, true, 0, true, 0},
        {"at the far distance", 1, 2, 1000, 900, true, 0, true, 0},
        {"at the near distance, kept", 1000, 1100, 1e6f, 1e6f - 1, false, 1, true, 1},
        {"at the far distance, kept", 1, 2, 1000, 900, false, 1, true, 1},
        {"at the near fade", 500, 1000, 1e6f, 1e6f - 1, true, 1, false, 1},
        {"half way into the near fade", 0.5f, 1999.5f, 1e6f, 1e6f - 1, true, 1, false, 0.5f},
        {"half way into the far fade", 1, 2, 1500, 500, true, 1, false, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<particle_info> out = one(c.near, c.near_fade, c.far, c.far_fade, c.drop);
        ASSERT_EQ(out.size(), c.count);
        if (out.empty())
            continue;
        EXPECT_EQ(out[0].clipped, c.clipped ? 1 : 0);
        if (!c.clipped) {
            EXPECT_FLOAT_EQ(out[0].colour.alpha, alpha * c.factor);
        }
    }
}

TEST(SteppingRun, DepthOfFieldBlursByTheCameraDepth) {
    // One particle on the origin, at camera depth 1000; focus 500, focal length 50, aperture 10:
    // c = 500 x 50 x 10 / (450 x 1000).
    const float c = 500.0f * 50.0f * 10.0f / (450.0f * 1000.0f);
    const struct {
        const char* name;
        bool on;
        float focus, scale, radius;
    } cases[] = {
        {"off", false, 500, 1, 0},
        {"on", true, 500, 1, 2 * c},
        {"on, blur scale 0.5", true, 500, 0.5f, c},
        {"in focus", true, 1000, 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        run_setup s;
        s.emitter.rate = s.pool.Number(25);
        s.particle.life = s.pool.Number(0.06f);
        s.render.depth_of_field = k.on ? 1 : 0;
        s.render.focus_distance = k.focus;
        s.render.focal_length = 50;
        s.render.aperture = 10;
        s.render.blur_level = k.scale;
        const std::vector<particle_info> out = s.run(0.04);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(out[0].blur_radius, k.radius, 1e-5);
    }
}

TEST(SteppingRun, ModelParticlesStayInWorldSpace) {
    for (const float opacity : {100.0f, 0.0f}) {
        SCOPED_TRACE(opacity);
        run_setup s;
        s.particle.particleType = s.pool.Popup(6);
        s.particle.opacity = s.pool.Number(opacity);
        s.bundle.physics_index = 3;
        particles::genrate_thread_data thread;
        const std::vector<particle_info> out = s.run(0.04, &thread);
        EXPECT_TRUE(thread.model_particles);
        ASSERT_EQ(out.size(), 4u);
        for (const particle_info& p : out) {
            EXPECT_EQ(p.shape_kind, 4);
            EXPECT_EQ(p.texture_layer, 3);
            EXPECT_FLOAT_EQ(p.position.z, 0.0f) << "not projected";
            // Dead when its size or opacity is at most 1e-7, and still in the list.
            EXPECT_EQ(p.discard, p.size <= 1e-7f || p.colour.alpha <= 1e-7f ? 1 : 0)
                << p.size << " " << p.colour.alpha;
            if (opacity == 0.0f) {
                EXPECT_EQ(p.discard, 1);
            }
        }
    }
}

// An Object emitter in a scratch folder: its model file is read for the run.
struct SteppingRunModel : test_support::ScratchDirTest {};

TEST_F(SteppingRunModel, AnObjectEmitterEmitsOnceFromEveryPlacedVertex) {
    write("quad.obj", "v -10 -10 0\nv 10 -10 0\nv 10 10 0\nv -10 10 0\nf 1 2 3 4\n");
    struct Case {
        const char* name;
        const char* file;
        float size;
        std::vector<render::vec3> born; // world positions, in birth order
    };
    const Case cases[] = {
        {"size 100", "quad.obj", 100, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}},
        // The size places the model and scales the offsets again.
        {"size 50", "quad.obj", 50, {{-2.5f, -2.5f, 0}, {2.5f, -2.5f, 0}, {2.5f, 2.5f, 0}, {-2.5f, 2.5f, 0}}},
        {"a file that cannot be read", "missing.obj", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_setup s;
        s.emitter.emitterType = s.pool.Popup(9);
        s.emitter.emittingType = s.pool.Popup(2); // once, every point at the first birth
        s.emitter.modelEmitType = s.pool.Popup(2);
        s.emitter.modelSize = s.pool.Number(c.size);
        s.emitter.emitterFile.path = (dir_ / c.file).string();
        const std::vector<particle_info> out = s.run(0.2);
        ASSERT_EQ(out.size(), c.born.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].world_position.x, c.born[i].x, 1e-4f) << i;
            EXPECT_NEAR(out[i].world_position.y, c.born[i].y, 1e-4f) << i;
            EXPECT_NEAR(out[i].world_position.z, c.born[i].z, 1e-4f) << i;
        }
    }
}

TEST(SteppingRun, TheHostStopsALargeRun) {
    // 2.6 million a second: 104,000 births per sub-step.
    const struct {
        const char* name;
        bool refuse_memory;
        int cancel_from_poll;
        double time;
        std::size_t kept;
        int polls, handles;
    } cases[] = {
        {"abort at the first poll", false, 1, 0.04, 100000, 1, 0},
        {"abort at the second poll", false, 2, 0.12, 200000, 2, 0},
        {"memory refused", true, 0, 0.2, 500000, 4, 0},
        {"nothing refused", false, 0, 0.2, 520000, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state::reset();
        state::refuse = c.refuse_memory;
        state::cancel_from_poll = c.cancel_from_poll;
        PF_InData in = stepping_host::make_in_data();
        run_setup s;
        s.emitter.rate = s.pool.Number(2.6e6f);
        s.render.key_info.in_data = &in;
        s.reserve = 530000;
        particles::genrate_thread_data thread;
        const std::vector<particle_info> out = s.run(c.time, &thread);
        const bool stopped = c.refuse_memory || c.cancel_from_poll > 0;
        EXPECT_EQ(thread.abort, stopped);
        EXPECT_EQ(out.size(), c.kept);
        EXPECT_EQ(state::polls, c.polls);
        EXPECT_EQ(state::handles_made, c.handles);
        EXPECT_EQ(state::handles_made, state::handles_disposed);
        EXPECT_EQ(state::acquired, state::released);
    }
}

} // namespace
