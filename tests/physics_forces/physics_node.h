#pragma once

// A Physics forces record for manipulator tests, with the plain bundle's render settings, and the
// particle's random stream followed apart from the code under test.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "tests/emission/plain_bundle.h"
#include "tests/support/sim_params.h"

namespace physics_forces_test {

using namespace particles;

constexpr std::uint64_t kModulus = 2147483647u;

// The particle's stream: the state after one draw and that draw's value in [0, 1).
inline std::uint32_t NextState(std::uint32_t state) {
    return static_cast<std::uint32_t>(std::uint64_t{state} * 16807u % kModulus);
}
inline float Draw(std::uint32_t& state) {
    state = NextState(state);
    return static_cast<float>(state - 1u) * 4.656612873077392578125e-10f;
}

// A seed whose next draw is (after - 1) / 2^31: after x 16807^-1 mod (2^31 - 1).
inline std::uint32_t SeedBefore(std::uint32_t after) {
    constexpr std::uint64_t kInverse = 1407677000u; // 16807 x kInverse = 1 mod 2^31 - 1
    static_assert(16807u * kInverse % kModulus == 1u);
    return static_cast<std::uint32_t>(std::uint64_t{after} * kInverse % kModulus);
}

// A light named `name` at (x, y, z) with intensity fraction `intensity`.
inline Quorvale_Light Light(const char* name, double x, double y, double z, double intensity = 1.0) {
    Quorvale_Light light;
    std::snprintf(light.name, sizeof light.name, "%s", name);
    light.matrix.mat[3][0] = x;
    light.matrix.mat[3][1] = y;
    light.matrix.mat[3][2] = z;
    light.intensity = intensity;
    return light;
}

struct PhysicsNode {
    explicit PhysicsNode(int type) {
        record.active = 1;
        record.subKind = kSubKindPhysicsForces;
        record.type = pool.Popup(type);
        record.typeValue = type;
        emission_test::plain_render(render);
    }

    void Number(ExternalParam* SimForceData::*member, float v) { record.*member = pool.Number(v); }
    void Popup(ExternalParam* SimForceData::*member, int v) { record.*member = pool.Popup(v); }
    void Filter(const std::string& text) {
        std::vector<unsigned char> payload(text.begin(), text.end());
        payload.push_back(0);
        filter = std::make_unique<ExternalParam>(nullptr, 12);
        filter->kind = kExternalArb;
        filter->cache.varies = 0;
        filter->arb.resize(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(filter->arb.data(), 0, 7, payload.data(), payload.size());
        record.originNameFilter.param = filter.get();
    }

    // The one manipulator the list builder makes at `time`.
    template <class T> std::shared_ptr<T> Build(float time = 0.0f) {
        manipulator_list list;
        make_physics_manipulators(list, {&record}, render, time);
        EXPECT_EQ(list.size(), 1u);
        auto m = list.empty() ? nullptr : std::dynamic_pointer_cast<T>(list[0]);
        EXPECT_NE(m, nullptr);
        return m;
    }

    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
    std::unique_ptr<ExternalParam> filter;
};

// An over-life table of one constant sample.
inline std::shared_ptr<const cached_curve> ConstantCurve(float value) {
    auto curve = std::make_shared<cached_curve>();
    curve->varying = 0;
    curve->samples.assign(1, value);
    return curve;
}

inline particle_info Particle(float x, float y, float z, std::uint32_t seed = 12345) {
    particle_info p;
    p.random_state = seed;
    p.position = {x, y, z};
    p.velocity = {1.0f, 2.0f, 3.0f};
    p.size = 2.0f;
    p.colour = {0.8f, 0.5f, 0.95f, 0.7f};
    p.age = 0.5;
    p.life = 1.0;
    return p;
}

} // namespace physics_forces_test
