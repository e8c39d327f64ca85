// The bundle stepping through the real plug-ins in the host layer: graphs of an emitter and a
// particle node rendered by the main effect, their particles seen after each generation run.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;

namespace {

constexpr const char* kEmitterControls = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kParticleControls = "KM_Qorvle_cntrls_particle_1";

// Emitter and particle controls parameters.
constexpr int kEmitterType = 7, kEmitting = 8, kRate = 10, kVelocity = 14, kRingCount = 40, kGridX = 43,
              kGridY = 44, kGridZ = 45, kShapeSamples = 50;
constexpr int kLife = 8;

class Stepping : public RenderJobFixture {
protected:
    void SetUp() override {
        RenderJobFixture::SetUp();
        BuildGraph({"EmitterNode", "ParticleNode"});
        emitter = Controls(kEmitterControls);
        particle = Controls(kParticleControls);
        ASSERT_NE(emitter, nullptr);
        ASSERT_NE(particle, nullptr);
    }

    void SetEmitter(int index, double v) { ASSERT_EQ(h->setParam(*emitter, index, Number(v)), PF_Err_NONE); }
    void SetParticle(int index, double v) { ASSERT_EQ(h->setParam(*particle, index, Number(v)), PF_Err_NONE); }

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

bool SameParticles(const std::vector<particle_info>& a, const std::vector<particle_info>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].random_state != b[i].random_state || a[i].age != b[i].age || a[i].life != b[i].life ||
            a[i].position.x != b[i].position.x || a[i].position.y != b[i].position.y ||
            a[i].position.z != b[i].position.z || a[i].size != b[i].size || a[i].colour.alpha != b[i].colour.alpha ||
            a[i].velocity.x != b[i].velocity.x || a[i].velocity.y != b[i].velocity.y)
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
        int type, emitting, ring, samples;
    } cases[] = {
        {"ring of 0 particles", 8, 1, 0, 10},
        {"ring of -3 particles", 8, 1, -3, 10},
        {"layer path of 0 samples in sequence", 11, 3, 10, 0},
        {"layer path of 0 samples, default", 11, 1, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetEmitter(kEmitterType, c.type);
        SetEmitter(kEmitting, c.emitting);
        SetEmitter(kRingCount, c.ring);
        SetEmitter(kShapeSamples, c.samples);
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
        const Run run = Generate(0.2);
        OnFrame() = nullptr;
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
