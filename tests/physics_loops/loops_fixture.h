/*
 * Supplies parameter objects that keep whatever value a test gives them, and a probe that tells
 * whether the physics engine takes part in this build. A test makes a parameter through one of the
 * factories, points a record's field at it and may later change the value in place. The records
 * hold plain addresses, so the parameters must outlive their use.
 */
#pragma once

// Parameters without a host for the physics loops' tests: each holds the value the test sets.

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/physics/europa_engine.h"

namespace physics_test {

class FixedParam : public ExternalParam {
public:
    FixedParam() : ExternalParam(nullptr, 1) { cache.varies = 0; }
    // Delegating to the default constructor sets up the base and its non-varying cache again; only
    // the value fields are carried over.
    FixedParam(FixedParam&& other) noexcept : FixedParam() {
        kind = other.kind;
        number = other.number;
        popup = other.popup;
        checkbox = other.checkbox;
        layerID = other.layerID;
        point[0] = other.point[0];
        point[1] = other.point[1];
        arb = other.arb;
    }
    // Sampling at a time does nothing, so the value set by the test stays.
    void GetValue(float, KM_GlobalData*) override {}
    void GetValue(float, KM_GlobalData*, bool) override {}

    static FixedParam of_number(float value) {
        FixedParam p;
        p.kind = kExternalNumber;
        p.number = value;
        return p;
    }
    static FixedParam of_popup(std::int32_t value) {
        FixedParam p;
        p.kind = kExternalPopup;
        p.popup = value;
        return p;
    }
    static FixedParam of_checkbox(bool value) {
        FixedParam p;
        p.kind = kExternalCheckbox;
        p.checkbox = value ? 1 : 0;
        return p;
    }
    static FixedParam of_point(float x, float y) {
        FixedParam p;
        p.kind = kExternalPoint2D;
        p.point[0] = x;
        p.point[1] = y;
        return p;
    }
    static FixedParam of_arb(std::vector<std::uint8_t> block) {
        FixedParam p;
        p.kind = kExternalArb;
        p.arb = std::move(block);
        return p;
    }
};

// Whether this build's engine simulates: one with "Simulation:" On for a frame with a physics
// bundle takes part in it.
inline bool physics_engine_built() {
    SimInfo info;
    info.render_data.simulation_mode = 2;
    info.render_data.frame_rate = 25.0f;
    SimEmitterData emitter;
    SimParticleData particle;
    SimPhysicsParamsData params;
    emitter.active = 1;
    particle.active = 1;
    auto bundle = std::make_unique<SimBundle>();
    bundle->emitter = &emitter;
    bundle->particle = &particle;
    bundle->physics_params = &params;
    info.bundles.push_back(std::move(bundle));
    // The smallest setup that should take part: an active emitter and particle plus physics
    // parameters.
    particles::europa_engine engine(info, "");
    return engine.active();
}

} // namespace physics_test
