// Runs whose parameters are keyframed on real controls effects, split across workers: the list is the
// one a single worker makes, field for field, and no worker calls the host. A live parameter is read
// ahead on the calling thread; one whose read the host refuses at a time the run reads keeps the run
// on one worker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/stepping/generate_particles.h"
#include "simulation/stepping/sequence_cache.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/sim_params.h"
#include "tests/support/split_runs.h"

namespace {

using test_support::FirstDifference;
using test_support::SplitEverything;
using test_support::WorkersScope;

// With the run of 2 seconds this gives sub-steps 0.04 s apart, so sub-step 25 falls at 1.0 s,
// midway between the two keys of each animated parameter.
constexpr float kFrameRate = 25.0f;
constexpr double kRunTime = 2.0;

// The host reads of the readers below, per thread; reads at `refused` fail as a host error would.
struct HostReads {
    // Guards `byThread`, since a read made from a worker would insert into the map while other
    // threads count theirs. `refused` is read without the lock, so it has to be set before a run
    // starts and left alone until it ends.
    std::mutex mutex;
    std::map<std::thread::id, int> byThread;
    // NaN compares unequal to every time, so by default no read is refused.
    float refused = std::numeric_limits<float>::quiet_NaN();

    // Looks the thread up with `find` rather than `[]`, so asking about a thread that has made no
    // reads gives 0 and adds no entry.
    int On(std::thread::id id) {
        std::lock_guard lock(mutex);
        const auto at = byThread.find(id);
        return at != byThread.end() ? at->second : 0;
    }
    // Sums the counts of all threads but `id`: with 5 reads on the caller and 2 and 1 on two
    // workers, asking for the caller gives 3. A worker that reuses the id of a finished one merely
    // adds to its entry, which leaves the sum the same.
    int Elsewhere(std::thread::id id) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& [thread, reads] : byThread)
            if (thread != id)
                n += reads;
        return n;
    }
};

// A reader that counts its host reads at the readers' host seam.
class CountedParam : public ExternalParam {
public:
    CountedParam(ExternalControls* controls, PF_ParamIndex index, HostReads& reads)
        : ExternalParam(controls, index), reads_(reads) {}
    // Counts the call before deciding whether to refuse it, so refused reads show up in the totals
    // too. The inner block drops the lock before the base reader runs, so the base call is not
    // made under this mutex.
    bool ReadLiveInto(float time, KM_GlobalData* globalData, ParamValue& value) override {
        {
            std::lock_guard lock(reads_.mutex);
            ++reads_.byThread[std::this_thread::get_id()];
        }
        // An exact float comparison: `refused` must be the very float the run passes as its time,
        // and a neighbouring value would let the read through.
        if (time == reads_.refused)
            return false;
        return ExternalParam::ReadLiveInto(time, globalData, value);
    }

private:
    // Held by reference, so the HostReads has to outlive the controls and their readers. The tests
    // declare it before the scene for that reason.
    HostReads& reads_;
};

class CountedControls : public ExternalControls {
public:
    explicit CountedControls(HostReads& reads) : reads_(reads) {}
    // Readers made here share the one HostReads given to the controls. MakeScene passes the same
    // object to both links, so emitter and particle reads end up in the same counts.
    ExternalParam* CreateParam(PF_ParamIndex index) override { return new CountedParam(this, index, reads_); }

private:
    HostReads& reads_;
};

// An emitter controls effect whose "Particles Per Second" (1000 → 4000) and speed (100 → 400), and a
// particle controls effect whose size (2 → 8), are keyframed over the two seconds of the run.
class AnimatedSplit : public CatalogueHost {
protected:
    // A fatal failure here also skips the test body, so the tests can use both effect objects
    // without checking them again.
    void SetUp() override {
        Start();
        host::EffectInstance* emitter = Apply(kEmitterControls);
        host::EffectInstance* particle = Apply(kParticleControls);
        ASSERT_NE(emitter, nullptr);
        ASSERT_NE(particle, nullptr);
        const struct {
            host::EffectInstance* effect;
            PF_ParamIndex index;
            double from, to;
        } keys[] = {
            {emitter, kEmitterParamParticlesPerSecond, 1000, 4000},
            {emitter, kEmitterParamSpeed, 100, 400},
            {particle, kParticleParamSizePixels, 2, 8},
        };
        // Each row becomes two keys, `from` at time 0 and `to` at the end of the run, so the
        // values are still changing at the last sub-steps.
        for (const auto& k : keys) {
            ASSERT_EQ(h->setParam(*k.effect, k.index, host::Value{{k.from, 0, 0, 0}}, 0.0), PF_Err_NONE);
            ASSERT_EQ(h->setParam(*k.effect, k.index, host::Value{{k.to, 0, 0, 0}}, kRunTime), PF_Err_NONE);
        }
        emitterObj = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        particleObj = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        ASSERT_EQ(emitterObj->GetFromLayer(data->host.layer, IndexOf(emitter)), A_Err(0));
        ASSERT_EQ(particleObj->GetFromLayer(data->host.layer, IndexOf(particle)), A_Err(0));
    }

    // The nodes' records over readers of both effects, sampled as a frame samples them.
    struct Scene {
        explicit Scene(HostReads& reads) : emitterLink(reads), particleLink(reads) {}
        // The links and the pool are declared ahead of the records that point at their parameters.
        // Members are destroyed in reverse order, so the records go first.
        CountedControls emitterLink;
        CountedControls particleLink;
        test_support::SimParamPool fixed;
        SimEmitterData emitter;
        SimParticleData particle;
        SimBundle bundle;
        SimRenderData render;
        render::matrix camera = render::matrix::identity();
    };

    // Builds the scene on the heap because the bundle keeps the addresses of the scene's own
    // emitter and particle records; moving the unique_ptr out leaves those addresses valid. The
    // order matters: each link gets its effect reference first, then its readers are added and
    // resolved, and the values are sampled last, when all readers exist.
    std::unique_ptr<Scene> MakeScene(HostReads& reads, bool cacheEveryValue) {
        auto s = std::make_unique<Scene>(reads);
        KM_GlobalData* g = data.get();
        s->emitterLink.SetExternalRef(emitterObj->Effect(), g);
        s->particleLink.SetExternalRef(particleObj->Effect(), g);
        // Uses EXPECT because ASSERT returns void and cannot be used in a function that returns a
        // value. A failure prints the parameter index and the scene is still built.
        const auto link = [g](ExternalControls& controls, PF_ParamIndex index) {
            ExternalParam* p = controls.AddParam(index);
            EXPECT_EQ(p->GetRef(g), A_Err(0)) << index;
            return p;
        };
        SimEmitterData& e = s->emitter;
        e.emitterType = link(s->emitterLink, kEmitterParamType);
        e.emittingType = link(s->emitterLink, kEmitterParamEmitting);
        e.rate = link(s->emitterLink, kEmitterParamParticlesPerSecond);
        e.velocity = link(s->emitterLink, kEmitterParamSpeed);
        e.velocityRandom = link(s->emitterLink, kEmitterParamSpeedRandom);
        e.direction = link(s->emitterLink, kEmitterParamDirection);
        e.originTimeSample = link(s->emitterLink, kEmitterParamOriginTimeSample);
        e.seed = link(s->emitterLink, kEmitterParamRandomSeed);
        // The sizes come from the fixed pool rather than from a link, so they add nothing to the
        // counted host reads.
        e.sizeX = s->fixed.Number(0);
        e.sizeY = s->fixed.Number(0);
        e.sizeZ = s->fixed.Number(0);
        e.active = 1;
        SimParticleData& p = s->particle;
        p.particleType = link(s->particleLink, kParticleParamShape);
        p.life = link(s->particleLink, kParticleParamLifeSeconds);
        p.lifeRandom = link(s->particleLink, kParticleParamLifeRandom);
        p.size = link(s->particleLink, kParticleParamSizePixels);
        p.sizeRandom = link(s->particleLink, kParticleParamSizeRandom);
        p.opacity = link(s->particleLink, kParticleParamParticleOpacity);
        p.opacityRandom = link(s->particleLink, kParticleParamOpacityRandom);
        p.transferMode = link(s->particleLink, kParticleParamTransferMode);
        p.seedShift = link(s->particleLink, ParticleParamIndex(kParticleParamIdShiftSeed));
        p.birthChance = link(s->particleLink, ParticleParamIndex(kParticleParamIdBirthChance));
        p.active = 1;
        for (ExternalControls* controls : {static_cast<ExternalControls*>(&s->emitterLink),
                                           static_cast<ExternalControls*>(&s->particleLink)}) {
            // Chooses between the two ways a run gets its values. Sampling everything leaves no
            // host reads for the run itself, while the other call leaves the keyframed parameters
            // to be read during it.
            if (cacheEveryValue)
                controls->CacheAllValues(0.0f, static_cast<float>(kRunTime), kFrameRate);
            else
                controls->CacheNonVaryValues(0.0f, static_cast<float>(kRunTime), kFrameRate);
        }
        s->bundle.emitter = &s->emitter;
        s->bundle.particle = &s->particle;
        // The frame rate has to match the one used for sampling above, and `subStep25` in the
        // first test is derived from it as well.
        s->render.frame_rate = kFrameRate;
        s->render.min_distance = 1.0f;
        s->render.min_fade = 2.0f;
        s->render.max_distance = 1e6f;
        s->render.max_fade = 1e6f - 1.0f;
        s->render.out_height = 100;
        s->render.plane_height = 100.0f;
        s->camera.m[2][3] = 1000.0f;
        return s;
    }

    std::unique_ptr<GR_AE_EffectObj> emitterObj;
    std::unique_ptr<GR_AE_EffectObj> particleObj;
};

TEST_F(AnimatedSplit, KeyframedRunsGiveTheSingleWorkersListWithoutHostCallsFromWorkers) {
    SplitEverything split;
    // The end of the run's 25th sub-step, as the sub-step reads it.
    const float subStep25 = static_cast<float>(25.0 * (1.0 / static_cast<double>(kFrameRate)));
    const struct {
        const char* name;
        bool cacheEveryValue;
        float refused; // a time the host refuses the readers' reads at
        bool splits;
    } cases[] = {
        {"every value sampled over the span", true, std::numeric_limits<float>::quiet_NaN(), true},
        {"animated values read live, ahead of the parts", false, std::numeric_limits<float>::quiet_NaN(),
         true},
        // The live tracks cannot hold that time: the run stays on the calling thread.
        {"a live value the host refuses at a sub-step", false, subStep25, false},
    };
    // The test's own thread stays alive throughout, so no worker can be given its id and be
    // mistaken for it.
    const std::thread::id caller = std::this_thread::get_id();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<particle_info> serial;
        {
            // Each run gets fresh counts and a fresh scene, so nothing sampled or counted in one
            // run reaches the next. The single worker's run has the same refused time as the split
            // ones, which keeps the lists comparable in the refused case too.
            HostReads reads;
            reads.refused = c.refused;
            auto scene = MakeScene(reads, c.cacheEveryValue);
            WorkersScope one(1);
            particles::genrate_thread_data thread;
            generate_particles(kRunTime, scene->camera, serial, scene->bundle, false, scene->render, thread);
        }
        // Without this, two empty or tiny lists would match and prove nothing about splitting.
        ASSERT_GT(serial.size(), 1000u);

        for (const int workers : {2, 3, 8}) {
            HostReads reads;
            reads.refused = c.refused;
            auto scene = MakeScene(reads, c.cacheEveryValue);
            // Taken after MakeScene, because sampling may itself read the host on this thread.
            // Only the reads made by the run count in the comparisons below.
            const int readsBefore = reads.On(caller);
            WorkersScope scope(workers);
            particles::genrate_thread_data thread;
            std::vector<particle_info> out;
            generate_particles(kRunTime, scene->camera, out, scene->bundle, false, scene->render, thread);
            EXPECT_EQ(FirstDifference(serial, out), "") << workers << " workers";
            // Checked in both directions: the splitting cases need more than one part, and the
            // refused case fails if the run is divided at all.
            EXPECT_EQ(thread.generation_parts > 1, c.splits)
                << workers << " workers: " << thread.generation_parts;
            // Needs no earlier count to subtract, as the total for other threads must be zero from
            // the scene's construction onward.
            EXPECT_EQ(reads.Elsewhere(caller), 0) << workers << " workers: the host was read from a worker";
            if (c.cacheEveryValue)
                EXPECT_EQ(reads.On(caller), readsBefore)
                    << workers << " workers: a sampled value read the host";
            else
                EXPECT_GT(reads.On(caller), readsBefore) << workers << " workers";
        }
    }
}

// The carried births' key takes each parameter's value, not its values over time: a run whose
// parameters are keyframed carries no births from frame to frame.
TEST_F(AnimatedSplit, KeyframedRunsCarryNoBirths) {
    HostReads reads;
    auto scene = MakeScene(reads, true);
    // Lives outside the loop so that all three frames share it. The thread data and output are new
    // for each frame.
    particles::sequence_cache cache;
    scene->render.carried = &cache;
    WorkersScope one(1);
    // Consecutive frames, at 0.40, 0.44 and 0.48 s, each rerun the same sub-steps from the start,
    // which is where carried births would be reused.
    for (const int frame : {10, 11, 12}) {
        particles::genrate_thread_data thread;
        std::vector<particle_info> out;
        generate_particles(frame / static_cast<double>(kFrameRate), scene->camera, out, scene->bundle, false,
                           scene->render, thread);
        // Shows that births did happen, so the zero counters below cannot come from runs that
        // produced nothing.
        EXPECT_FALSE(out.empty()) << frame;
    }
    // Both counters matter: zero reused steps alone would also hold if steps were recorded but
    // never matched.
    EXPECT_EQ(cache.recorded_steps.load(), 0u);
    EXPECT_EQ(cache.reused_steps.load(), 0u);
}

} // namespace
