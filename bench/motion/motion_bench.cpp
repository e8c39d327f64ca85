// The Motion node's manipulator over 100,000 particles with apply_all, one run per mode, against a
// plain loop over the same particles that moves each one by a constant and keeps its previous
// position and size (the least work a manipulator pass does). The particles are restored outside
// the timed part before every pass.

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/motion.h"

namespace {

// Both benchmarks use this one count to size the list and to compute their throughput, so their
// items per second stay comparable when it is changed.
constexpr int particle_count = 100000;

using bench_support::lcg;

// Each call starts a fresh generator, so the baseline and the five modes work on the same particle
// values. The order of the rng.next() calls is part of that input: adding or moving one changes
// every value drawn after it.
std::vector<particle_info> make_particles() {
    lcg rng;
    std::vector<particle_info> out(particle_count);
    std::uint32_t seed = 1;
    for (particle_info& p : out) {
        // Seeds run from 1 to 100000, so no two particles share a random state and none has zero.
        p.random_state = seed++;
        p.position = {rng.next() * 200.0f - 100.0f, rng.next() * 200.0f - 100.0f,
                      rng.next() * 200.0f - 100.0f};
        p.birth_position = p.position;
        p.size = 1.0f + rng.next() * 9.0f;
        p.life = 2.0 + rng.next() * 3.0;
        // Age is drawn as a fraction of this particle's own life, so life has to be set first.
        p.age = rng.next() * p.life;
        p.shape_kind = 1;
    }
    return out;
}

// A Motion record with fixed (not animated) parameters and one still light on the emitter.
struct motion_rig {
    // The same values are filled in for every mode, so the runs differ only in motionType. The
    // record, light and matrix must be complete before make_manipulators is called at the end.
    explicit motion_rig(int mode) {
        record.active = 1;
        record.subKind = particles::kSubKindMotion;
        record.motionType = popup(mode);
        record.motionSetting82 = popup(2); // sine aim: a point
        record.motionOriginXY = point(10.0f, 20.0f);
        record.motionOriginZ = number(30.0f);
        record.motionOrientX = number(10.0f);
        record.motionOrientY = number(20.0f);
        record.motionOrientZ = number(30.0f);
        record.motionOffsetX = number(5.0f);
        record.pathSpeed = number(100.0f);
        record.pathSpeedRandom = number(20.0f);
        record.motionAmplitude = number(10.0f);
        record.motionRandomness = number(20.0f);
        record.motionFrequency = number(200.0f);
        record.motionDecay = number(400.0f);
        record.bounceTime = number(0.5f);
        record.bounceRandomness = number(30.0f);
        record.maximumDelayPercent = number(30.0f);
        record.bounceSetPosition = number(80.0f);
        record.bounceSetScale = number(50.0f);
        record.pathOrientation = checkbox(true);

        Quorvale_Light light;
        light.name[0] = 'K';
        render.lights.push_back(light);
        auto matrix = std::make_unique<ExternalParam>(nullptr, 1);
        matrix->kind = kExternalMatrix;
        matrix->cache.varies = 0;
        // The diagonal elements are 0, 5, 10 and 15, the multiples of 5, which gives an identity
        // matrix. Element 12 starts the fourth row, so setting it to 50 next moves the light 50
        // along x.
        for (int i = 0; i < 16; ++i)
            matrix->matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
        matrix->matrix[12] = 50.0;
        // The raw pointer is taken before the move on the next line leaves matrix null. The object
        // keeps its address, and params owns it from then on.
        emitter.lightMatrices.push_back(SimParamMatrix{matrix.get()});
        params.push_back(std::move(matrix));

        particles::manipulator_list list;
        particles::make_manipulators(list, {&record}, render, nullptr, &emitter, &context, 1.0f);
        // The local list ends with the constructor, so the shared pointer taken here keeps the
        // manipulator alive. front() requires that the record produced at least one.
        manipulator = list.front();
    }

    // Growing params moves only the owning pointers, not the objects, so pointers returned earlier
    // and stored in the record stay valid.
    ExternalParam* fixed(std::int32_t kind) {
        params.push_back(std::make_unique<ExternalParam>(nullptr, 1));
        params.back()->kind = kind;
        params.back()->cache.varies = 0;
        return params.back().get();
    }
    ExternalParam* number(float v) {
        ExternalParam* p = fixed(kExternalNumber);
        p->number = v;
        return p;
    }
    ExternalParam* popup(int v) {
        ExternalParam* p = fixed(kExternalPopup);
        p->popup = v;
        return p;
    }
    ExternalParam* checkbox(bool v) {
        ExternalParam* p = fixed(kExternalCheckbox);
        p->checkbox = v ? 1 : 0;
        return p;
    }
    ExternalParam* point(float x, float y) {
        ExternalParam* p = fixed(kExternalPoint2D);
        p->point[0] = x;
        p->point[1] = y;
        return p;
    }

    // Members are destroyed in reverse order, so the manipulator goes first and these parameters
    // last, after the records that point to them.
    std::vector<std::unique_ptr<ExternalParam>> params;
    SimForceData record;
    SimRenderData render;
    SimEmitterData emitter;
    generation_context context;
    std::shared_ptr<particles::manipulator> manipulator;
};

void baseline(benchmark::State& state) {
    const std::vector<particle_info> pristine = make_particles();
    std::vector<particle_info> working;
    for (auto _ : state) {
        state.PauseTiming();
        // The pass changes the particles in place, so without this copy each iteration would start
        // from the previous one's output.
        working = pristine;
        state.ResumeTiming();
        for (particle_info& p : working) {
            p.position.x += 1.0f;
            p.previous_position = p.position;
            p.base_size = p.size;
        }
        // These two calls make the written particles count as observed, so the compiler cannot
        // drop the loop's stores.
        benchmark::DoNotOptimize(working.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * particle_count);
}
BENCHMARK(baseline)->Unit(benchmark::kMicrosecond);

void motion(benchmark::State& state) {
    // Built once before the loop, so its set-up is not timed and one manipulator serves all the
    // iterations.
    motion_rig rig(static_cast<int>(state.range(0)));
    const std::vector<particle_info> pristine = make_particles();
    std::vector<particle_info> working;
    for (auto _ : state) {
        state.PauseTiming();
        working = pristine;
        state.ResumeTiming();
        rig.manipulator->apply_all(working);
        benchmark::DoNotOptimize(working.data());
        benchmark::ClobberMemory();
    }
    // Reported as particles per second: a pass of 1 ms gives 100 million.
    state.SetItemsProcessed(state.iterations() * particle_count);
}
// 1 light path, 2 circle, 3 sine (towards a point), 4 bounce, 5 look at.
BENCHMARK(motion)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

} // namespace
