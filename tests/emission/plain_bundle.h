#pragma once

// The records of the simplest bundle for stepping tests: a still Point emitter at 100 particles per
// second feeding Circle particles of size 4 that live 10 s, fully opaque, no randomness; render
// settings of 25 fps that clip nothing in front of depth 1.

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "tests/support/sim_params.h"

namespace emission_test {

inline void plain_emitter(test_support::SimParamPool& pool, SimEmitterData& emitter) {
    emitter.emitterType = pool.Popup(1);
    emitter.emittingType = pool.Popup(1);
    emitter.rate = pool.Number(100);
    emitter.seed = pool.Number(1);
    emitter.velocity = pool.Number(0);
    emitter.velocityRandom = pool.Number(0);
    emitter.sizeX = pool.Number(0);
    emitter.sizeY = pool.Number(0);
    emitter.sizeZ = pool.Number(0);
    emitter.direction = pool.Popup(1);
    emitter.originTimeSample = pool.Popup(1);
    emitter.active = 1;
}

inline void plain_particle(test_support::SimParamPool& pool, SimParticleData& particle) {
    particle.particleType = pool.Popup(1);
    particle.life = pool.Number(10);
    particle.lifeRandom = pool.Number(0);
    particle.size = pool.Number(4);
    particle.sizeRandom = pool.Number(0);
    particle.opacity = pool.Number(100);
    particle.opacityRandom = pool.Number(0);
    particle.seedShift = pool.Number(0);
    particle.birthChance = pool.Number(100);
    particle.transferMode = pool.Popup(1);
    particle.active = 1;
}

inline void plain_render(SimRenderData& render) {
    render.frame_rate = 25.0f;
    render.min_distance = 1.0f;
    render.min_fade = 2.0f;
    render.max_distance = 1e6f;
    render.max_fade = 1e6f - 1.0f;
    render.out_height = 100;
    render.plane_height = 100.0f;
}

} // namespace emission_test
