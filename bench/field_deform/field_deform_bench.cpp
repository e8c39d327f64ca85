// One sub-step of a field over 100,000 particles scattered in a cube of side 400 around the field:
// apply_all of a Sphere (feather 50 %, colour and opacity change), Box, Bend and Object (a cube
// model) field, against a plain loop that pushes the same particles onto a sphere inline. Every
// iteration starts from the same particles.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/field_deformer.h"
#include "simulation/manipulators/make_manipulators.h"
#include "tests/support/sim_params.h"

namespace {

constexpr int kParticles = 100000;

std::vector<particle_info> scattered() {
    std::vector<particle_info> list(kParticles);
    bench_support::lcg rng;
    const auto next = [&rng] { return rng.next() * 400.0f - 200.0f; };
    for (int i = 0; i < kParticles; ++i) {
        particle_info& p = list[static_cast<std::size_t>(i)];
        p.random_state = static_cast<std::uint32_t>(i + 1);
        p.position = {next(), next(), next()};
        p.size = 5.0f;
        p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        p.age = 0.5;
        p.life = 1.0;
    }
    return list;
}

struct field_record {
    explicit field_record(int type) {
        record.active = 1;
        record.subKind = particles::kSubKindFields;
        record.type = pool.Popup(type);
        record.originType = pool.Popup(1);
        record.positionXY = pool.Point(0.0f, 0.0f);
        record.positionZ = pool.Number(0.0f);
        record.size = pool.Number(100.0f);
        record.sizeY = pool.Number(60.0f);
        record.sizeZ = pool.Number(80.0f);
        record.amount = pool.Number(100.0f);
        record.particleSizeAmount = pool.Number(150.0f);
        record.particlePositionAmount = pool.Number(100.0f);
        record.particleColourAmount = pool.Number(50.0f);
        record.particleOpacityAmount = pool.Number(20.0f);
        record.particleColour = pool.Colour(1.0f, 0.5f, 0.0f);
        record.feather = pool.Number(50.0f);
        record.scaleX = pool.Number(100.0f);
        record.particleBendAmount = pool.Number(50.0f);
        record.axisChoice = pool.Popup(2);
        record.projectionType = pool.Popup(2);
        record.modelSnapToCentre = pool.Checkbox(true);
        record.modelSize = pool.Number(10000.0f);
        LineGraphValue flat;
        flat.points = {{0.0f, 1.0f}, {1.0f, 1.0f}};
        record.amountOverLife.param = arb(LineGraphPayload(flat));
        if (type == particles::kFieldObject) {
            FilePathDataHandler handler;
            handler.filePath.path = std::string(QUORVALE_TESTDATA_DIR) + "/obj/cube.obj";
            auto param = std::make_unique<ExternalParam>(nullptr, 77);
            param->kind = kExternalArb;
            param->cache.varies = 0;
            param->arb = handler.StoredBlock(7);
            record.modelFile.param = param.get();
            owned.push_back(std::move(param));
        }
    }
    ExternalParam* arb(const std::vector<unsigned char>& payload) {
        auto param = std::make_unique<ExternalParam>(nullptr, 42);
        param->kind = kExternalArb;
        param->cache.varies = 0;
        param->arb.resize(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(param->arb.data(), 0, 3, payload.data(), payload.size());
        ExternalParam* raw = param.get();
        owned.push_back(std::move(param));
        return raw;
    }
    std::shared_ptr<particles::manipulator> make() {
        particles::manipulator_list list;
        particles::make_manipulators(list, {&record}, render, nullptr, nullptr, nullptr, 0.0f);
        return list.front();
    }

    test_support::SimParamPool pool;
    std::vector<std::unique_ptr<ExternalParam>> owned;
    SimForceData record;
    SimRenderData render;
};

void run_field(benchmark::State& state, int type) {
    field_record node(type);
    auto field = node.make();
    const std::vector<particle_info> source = scattered();
    std::vector<particle_info> work;
    for (auto _ : state) {
        work = source;
        field->apply_all(work);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_SphereField(benchmark::State& state) {
    run_field(state, particles::kFieldSphere);
}
void BM_BoxField(benchmark::State& state) {
    run_field(state, particles::kFieldBox);
}
void BM_BendField(benchmark::State& state) {
    run_field(state, particles::kFieldBend);
}
void BM_ObjectField(benchmark::State& state) {
    run_field(state, particles::kFieldObject);
}

// The same copy and a plain sphere push of radius 100 (one draw, the move and the previous-state
// copy), without the manipulator.
void BM_PlainSphereLoop(benchmark::State& state) {
    const std::vector<particle_info> source = scattered();
    std::vector<particle_info> work;
    for (auto _ : state) {
        work = source;
        for (particle_info& p : work) {
            p.random_state = static_cast<std::uint32_t>(std::uint64_t{p.random_state} * 16807u % 2147483647u);
            const render::vec3 d = p.position;
            const float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (v > 0.0f && v < 100.0f)
                p.position = d * (100.0f / v);
            p.previous_position = p.position;
            p.base_size = p.size;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

} // namespace

BENCHMARK(BM_PlainSphereLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BendField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectField)->Unit(benchmark::kMillisecond);
