// The bundle stepping through the real plug-ins in the host layer: graphs of an emitter and a
// particle node rendered by the main effect, their particles seen after each generation run.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;

namespace {

constexpr const char* kEmitterControls = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kParticleControls = "KM_Qorvle_cntrls_particle_1";

// Emitter and particle controls parameters.
constexpr int kEmitterType = kEmitterParamType, kEmitting = kEmitterParamEmitting,
              kRate = kEmitterParamParticlesPerSecond, kVelocity = kEmitterParamSpeed,
              kRingCount = kEmitterParamRingParticles, kGridX = kEmitterParamGridX, kGridY = 44, kGridZ = 45,
              kShapeSamples = 50, kModelEmitType = 71;
constexpr int kLife = kParticleParamLifeSeconds;

class Stepping : public RenderJobFixture {
protected:
    void SetUp() override {
        RenderJobFixture::SetUp();
        // Long enough for frame 101.
        comp->item->duration = 10;
        layer->duration = 10;
        BuildGraph({"EmitterNode", "ParticleNode"});
        emitter = Controls(kEmitterControls);
        particle = Controls(kParticleControls);
        ASSERT_NE(emitter, nullptr);
        ASSERT_NE(particle, nullptr);
    }

    void SetEmitter(int index, double v) { ASSERT_EQ(h->setParam(*emitter, index, Number(v)), PF_Err_NONE); }
    void SetParticle(int index, double v) {
        ASSERT_EQ(h->setParam(*particle, index, Number(v)), PF_Err_NONE);
    }

    // The particles of the frame's first generation run, as the run left them.
    struct Run {
        std::vector<particle_info> particles;
        bool aborted = false;
        PF_Err err = PF_Err_NONE;
    };
    Run Generate(double time) {
        Run run;
        particles::frame_test_seams seams;
        seams.after_generation = [&run](particles::generation_run& r) {
            if (r.sample == 0 && run.particles.empty()) {
                run.particles = r.out;
                run.aborted = r.thread.abort;
            }
        };
        particles::set_frame_test_seams(seams);
        host::Image out;
        run.err = Render(time, out);
        particles::set_frame_test_seams({});
        return run;
    }

    host::EffectInstance* emitter = nullptr;
    host::EffectInstance* particle = nullptr;
};

std::vector<double> Ages(const std::vector<particle_info>& list) {
    std::vector<double> a;
    for (const particle_info& p : list)
        a.push_back(p.age);
    std::sort(a.begin(), a.end());
    return a;
}

TEST_F(Stepping, BirthClockOfTheSubSteps) {
    SetEmitter(kRate, 100);
    SetParticle(kLife, 10);
    const double dt = 1.0 / 25.0;
    const struct {
        const char* name;
        double time;
        std::size_t count;
    } cases[] = {
        {"time 0", 0.0, 0},
        {"below three quarters of a frame", 0.7 * dt, 0},
        {"one frame less a quarter", 0.75 * dt, 4},
        {"one frame", dt, 4},
        {"five frames less a quarter", 4.75 * dt, 20},
        {"five frames", 5 * dt, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = Generate(c.time);
        ASSERT_EQ(run.err, PF_Err_NONE);
        ASSERT_EQ(run.particles.size(), c.count);
        // Born k / 100 s (plus 1e-11 s) after time 0: ages are the time less that, at least 0.
        const std::vector<double> ages = Ages(run.particles);
        const float time = static_cast<float>(c.time);
        for (std::size_t k = 0; k < ages.size(); ++k) {
            const double born = static_cast<double>(ages.size() - 1 - k) / 100.0 + 1e-11;
            EXPECT_NEAR(ages[k], std::max(time - born, 0.0), 1e-6) << k;
        }
    }
}

// Births at 30 a second, paused for two frames: the fraction of a period reached before the pause
// carries over. Worked out by hand: births at 1e-9 / 30, 1 / 30, then 0.12 + 0.8 / 30 and 0.18.
TEST_F(Stepping, ARateThatDropsToZeroKeepsItsFraction) {
    const double rates[] = {30, 30, 0, 0, 30, 30};
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(h->setParam(*emitter, kRate, Number(rates[k]), k * 0.04), PF_Err_NONE);
    SetParticle(kLife, 10);
    const Run run = Generate(0.2);
    ASSERT_EQ(run.err, PF_Err_NONE);
    const std::vector<double> ages = Ages(run.particles);
    const double expected[] = {0.2 - 0.18, 0.2 - (0.12 + 0.8 / 30), 0.2 - 1.0 / 30, 0.2 - 1e-9 / 30};
    ASSERT_EQ(ages.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(ages[k], expected[k], 1e-6) << k;
}

// "Emitting" 6 starts the emitter's stream again from its seed every 100 frames: the particle born
// in frame 100 is the one born in frame 0.
TEST_F(Stepping, RepeatedEmittingRestartsEveryHundredFrames) {
    SetEmitter(kRate, 25);
    SetParticle(kLife, 0.06);
    const auto only = [this](double time) {
        const Run run = Generate(time);
        EXPECT_EQ(run.err, PF_Err_NONE);
        EXPECT_EQ(run.particles.size(), 1u) << time;
        return run.particles.empty() ? particle_info{} : run.particles[0];
    };
    SetEmitter(kEmitting, 6);
    const particle_info first = only(0.04);
    const particle_info hundredth = only(4.04);
    EXPECT_EQ(hundredth.random_state, first.random_state);
    EXPECT_EQ(hundredth.random_value, first.random_value);
    EXPECT_NE(only(0.08).random_value, first.random_value);
    SetEmitter(kEmitting, 1);
    EXPECT_NE(only(4.04).random_value, only(0.04).random_value);
}

bool SameParticles(const std::vector<particle_info>& a, const std::vector<particle_info>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].random_state != b[i].random_state || a[i].age != b[i].age || a[i].life != b[i].life ||
            a[i].position.x != b[i].position.x || a[i].position.y != b[i].position.y ||
            a[i].position.z != b[i].position.z || a[i].size != b[i].size ||
            a[i].colour.alpha != b[i].colour.alpha || a[i].velocity.x != b[i].velocity.x ||
            a[i].velocity.y != b[i].velocity.y)
            return false;
    return true;
}

TEST_F(Stepping, SameInputsRenderTheSameParticles) {
    SetEmitter(kRate, 50);
    for (const double life : {10.0, 0.2}) { // short lives make early steps too early
        SetParticle(kLife, life);
        const Run first = Generate(2.0);
        const Run second = Generate(2.0);
        ASSERT_FALSE(first.particles.empty()) << life;
        EXPECT_TRUE(SameParticles(first.particles, second.particles)) << life;
    }
}

// Screen positions of the particles and how many sit on each.
std::map<std::pair<float, float>, int> PositionCounts(const std::vector<particle_info>& list) {
    std::map<std::pair<float, float>, int> counts;
    for (const particle_info& p : list)
        ++counts[{p.position.x, p.position.y}];
    return counts;
}

TEST_F(Stepping, GridOnceAndSequence) {
    SetEmitter(kEmitterType, 6);
    SetEmitter(kGridX, 3);
    SetEmitter(kGridY, 2);
    SetEmitter(kGridZ, 1);
    SetEmitter(kVelocity, 0);
    SetEmitter(kRate, 100);
    SetParticle(kLife, 10);

    // Once: one particle at each of the 6 grid points, from the first birth event only.
    SetEmitter(kEmitting, 2);
    const Run once = Generate(0.2);
    ASSERT_EQ(once.particles.size(), 6u);
    EXPECT_EQ(PositionCounts(once.particles).size(), 6u);
    for (const particle_info& p : once.particles)
        EXPECT_NEAR(p.age, 0.2f - 1e-9 / (100.0 / 6.0), 1e-6) << "born at the first instant";

    // Sequence: one particle per birth at point n mod 6; 20 births give 4, 4, 3, 3, 3, 3.
    SetEmitter(kEmitting, 3);
    const Run sequence = Generate(0.2);
    ASSERT_EQ(sequence.particles.size(), 20u);
    std::vector<int> counts;
    for (const auto& entry : PositionCounts(sequence.particles))
        counts.push_back(entry.second);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 3, 3, 4, 4}));
}

TEST_F(Stepping, EmittersWithoutPointsEmitNothing) {
    SetEmitter(kRate, 100);
    SetParticle(kLife, 10);
    const struct {
        const char* name;
        int type, emitting, ring, samples, model;
    } cases[] = {
        {"ring of 0 particles", 8, 1, 0, 10, 1},
        {"ring of -3 particles", 8, 1, -3, 10, 1},
        {"layer path of 0 samples in sequence", 11, 3, 10, 0, 1},
        {"layer path of 0 samples, default", 11, 1, 10, 0, 1},
        {"object faces of no model, in sequence", 9, 3, 10, 10, 4},
        {"object faces of no model, once", 9, 2, 10, 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetEmitter(kEmitterType, c.type);
        SetEmitter(kEmitting, c.emitting);
        // A ring count below the parameter's range, as a project file may hold it (the host keeps
        // values set through it within the range).
        emitter->streams[size_t(kRingCount)].value.v[0] = c.ring;
        h->model().touchStream(*emitter, kRingCount);
        SetEmitter(kShapeSamples, c.samples);
        SetEmitter(kModelEmitType, c.model);
        const Run run = Generate(0.2);
        EXPECT_EQ(run.err, PF_Err_NONE);
        EXPECT_TRUE(run.particles.empty());
    }
}

// A frame of over 500,000 particles: 2.6 million a second, 104,000 per sub-step, on a tiny output.
TEST_F(Stepping, TheHostStopsAFrameOfManyParticles) {
    SetEmitter(kRate, 2.6e6);
    SetParticle(kLife, 1);
    const struct {
        const char* name;
        bool refuse_memory, abort;
        std::size_t kept;
    } cases[] = {
        {"memory refused after the render's probe", true, false, 500000},
        {"abort asked", false, true, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the frame's start on, once the render's memory probe has passed.
        OnFrame() = [this, &c](SimInfo&, float) {
            if (c.refuse_memory)
                h->memory().failAllocations(1 << 30, 0);
            if (c.abort)
                h->renderer().abort_requested = true;
        };
        const std::size_t handles = h->memory().liveCount();
        const Run run = Generate(0.2); // also checks that no suite object is left checked out
        OnFrame() = nullptr;
        EXPECT_EQ(h->memory().liveCount(), handles) << "no handle left behind";
        h->memory().failAllocations(0, 0);
        h->renderer().abort_requested = false;
        EXPECT_EQ(run.err, PF_Interrupt_CANCEL);
        EXPECT_TRUE(run.aborted);
        EXPECT_EQ(run.particles.size(), c.kept);
    }
    // The next frame renders.
    SetEmitter(kRate, 10);
    const Run after = Generate(0.2);
    EXPECT_EQ(after.err, PF_Err_NONE);
    EXPECT_EQ(after.particles.size(), 2u);
}

} // namespace

namespace {

// An emitter with its particles, and an auxiliary emitter emitting from those particles.
class AuxiliaryStepping : public RenderJobFixture {
protected:
    void SetUp() override {
        RenderJobFixture::SetUp();
        BuildGraph({"EmitterNode", "ParticleNode", "AuxilaryNode", "ParticleNode"});
        for (const auto& e : layer->effects) {
            if (e->plugin == nullptr)
                continue;
            if (e->plugin->match_name == kEmitterControls)
                emitters.push_back(e.get());
            if (e->plugin->match_name == kParticleControls)
                particles.push_back(e.get());
        }
        ASSERT_EQ(emitters.size(), 2u);
        ASSERT_EQ(particles.size(), 2u);
    }

    void Set(host::EffectInstance* e, int index, double v) {
        ASSERT_EQ(h->setParam(*e, index, Number(v)), PF_Err_NONE);
    }

    // The auxiliary bundle's particles of the frame (the frame's list after the source bundle's).
    std::vector<particle_info> Auxiliary(double time) {
        std::vector<particle_info> seen;
        std::size_t before = 0;
        particles::frame_test_seams seams;
        seams.after_generation = [&seen, &before](particles::generation_run& r) {
            if (r.sample != 0)
                return;
            if (r.bundle.emitter != nullptr && r.bundle.emitter->auxiliary)
                seen.assign(r.out.begin() + static_cast<std::ptrdiff_t>(before), r.out.end());
            before = r.out.size();
        };
        particles::set_frame_test_seams(seams);
        host::Image out;
        EXPECT_EQ(Render(time, out), PF_Err_NONE);
        particles::set_frame_test_seams({});
        return seen;
    }

    std::vector<host::EffectInstance*> emitters, particles;
};

// Sources live 10 s, the auxiliary particles 0.05 s of their own: taking their sources' lives, the
// births of early frames still live at the frame and are not skipped as too early.
TEST_F(AuxiliaryStepping, BirthsThatInheritLongLivesAreKept) {
    Set(emitters[0], kRate, 25);
    Set(emitters[0], kVelocity, 0);
    Set(particles[0], kLife, 10);
    Set(emitters[1], kRate, 25);
    Set(emitters[1], 30, 100); // emit chance, percent
    Set(emitters[1], 31, 0);   // emit from the start of the sources' lives ...
    Set(emitters[1], 32, 100); // ... to their end
    Set(particles[1], kLife, 0.05);
    const struct {
        const char* name;
        double life_from_sources;
        std::size_t count;
    } cases[] = {{"lives from the sources", 100, 10}, {"own lives", 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set(emitters[1], 37, c.life_from_sources);
        const std::vector<particle_info> first = Auxiliary(0.2);
        EXPECT_EQ(first.size(), c.count);
        EXPECT_TRUE(SameParticles(first, Auxiliary(0.2))) << "a second render";
    }
}

} // namespace
