/*
 * Builds a complete one-emitter simulation in memory and runs it through generate_particles, so a
 * test supplies only the rate, seed, life and frame rate. The constructor fills the emitter,
 * particle and forces records with parameters drawn from the pools, then links the three records
 * into the bundle by address. generate() can be called repeatedly: each call returns a new vector,
 * while the records and the caller's thread data carry over from one call to the next.
 */
#pragma once

// A fountain for generation tests: a Point emitter shooting upward with random speed into a Forces
// node's gravity, Circle particles of random life, size and opacity, seen by a camera 1000 units
// away. Every parameter holds one value.

#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/support/split_runs.h"

struct fountain_scene {
    // Declared before the records that take their parameters from them, so the pools are
    // constructed first and destroyed last.
    test_support::ControlsPool emitter_controls, particle_controls, forces_controls;
    SimEmitterData emitter;
    SimParticleData particle;
    SimForceData forces;
    SimBundle bundle;
    SimRenderData render;
    render::matrix camera = render::matrix::identity();

    fountain_scene(float rate, float seed, float life, float frame_rate) {
        emitter.emitterType = emitter_controls.popup(1);
        emitter.emittingType = emitter_controls.popup(1);
        emitter.rate = emitter_controls.number(rate);
        emitter.seed = emitter_controls.number(seed);
        emitter.velocity = emitter_controls.number(300);
        emitter.velocityRandom = emitter_controls.number(40);
        emitter.sizeX = emitter_controls.number(0);
        emitter.sizeY = emitter_controls.number(0);
        emitter.sizeZ = emitter_controls.number(0);
        emitter.direction = emitter_controls.popup(1);
        emitter.originTimeSample = emitter_controls.popup(1);
        emitter.active = 1;
        particle.particleType = particle_controls.popup(1);
        particle.life = particle_controls.number(life);
        particle.lifeRandom = particle_controls.number(50);
        particle.size = particle_controls.number(4);
        particle.sizeRandom = particle_controls.number(30);
        particle.opacity = particle_controls.number(100);
        particle.opacityRandom = particle_controls.number(20);
        particle.seedShift = particle_controls.number(0);
        particle.birthChance = particle_controls.number(100);
        particle.transferMode = particle_controls.popup(1);
        particle.active = 1;
        forces.subKind = particles::kSubKindForces;
        forces.gravity = forces_controls.number(200);
        forces.gravityRandomness = forces_controls.number(25);
        forces.active = 1;
        // From here the bundle holds addresses of this object's own members. A copied scene would
        // have a bundle still pointing into the source scene, which is why copying is deleted
        // below.
        bundle.emitter = &emitter;
        bundle.particle = &particle;
        bundle.manipulators.push_back(&forces);
        render.frame_rate = frame_rate;
        render.min_distance = 1.0f;
        render.min_fade = 2.0f;
        render.max_distance = 1e6f;
        // A float holds 999999 exactly, so the far fade distance stays one unit inside the far
        // limit, as the near fade at 2 lies one unit inside the near limit at 1.
        render.max_fade = 1e6f - 1.0f;
        render.out_height = 100;
        render.plane_height = 100.0f;
        render.drop_clipped = 1;
        camera.m[2][3] = 1000.0f;
    }
    fountain_scene(const fountain_scene&) = delete;
    fountain_scene& operator=(const fountain_scene&) = delete;

    // The bundle's particles at `time`, its parameters cached first, by `workers` workers.
    std::vector<particle_info> generate(double time, int workers, particles::genrate_thread_data& thread) {
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
        // Must be alive while generate_particles runs; it lasts until the function returns.
        test_support::WorkersScope scope(workers);
        std::vector<particle_info> out;
        generate_particles(time, camera, out, bundle, false, render, thread);
        return out;
    }
};
