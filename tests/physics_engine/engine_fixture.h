/*
 * Builds the input that the physics tests start from: a frame at 25 per second with gravity -9.8,
 * world scale 100 and one bundle, and body records to push into an engine. The bundle in
 * frame_input points at the object's own params member, so the object must stay where it is while
 * an engine uses it. The record functions fill shape, mass, friction, position and size; other
 * fields keep their defaults.
 */
#pragma once

// A frame's render input with one physics bundle, and body records of the usual kinds.

#include <memory>
#include <string>

#include "nodes/records/SimPhysicsParamsData.h"
#include "simulation/SimInfo.h"
#include "simulation/physics/europa_engine.h"

namespace physics_test {

struct frame_input {
    SimInfo info;
    SimPhysicsParamsData params;

    frame_input() {
        SimRenderData& r = info.render_data;
        r.frame_rate = 25.0f;
        r.simulation_mode = 2;
        r.physics_gravity = -9.8f;
        r.world_scale = 100.0f;
        r.simulation_quality = 2;
        r.margin_threshold = 40.0f;
        auto bundle = std::make_unique<SimBundle>();
        bundle->physics_params = &params;
        info.bundles.push_back(std::move(bundle));
    }
};

inline particles::particle_info_physics sphere(float x, float y, float z, float radius = 0.5f,
                                               float mass = 1.0f) {
    particles::particle_info_physics r;
    r.shape = 0;
    r.mass = mass;
    r.friction = 0.5f;
    r.position = render::vec3{x, y, z};
    r.size = render::vec3{radius, radius, radius};
    return r;
}

inline particles::particle_info_physics box(float x, float y, float z, render::vec3 half, float mass = 1.0f) {
    particles::particle_info_physics r;
    r.shape = 1;
    r.mass = mass;
    r.friction = 0.5f;
    r.position = render::vec3{x, y, z};
    r.size = half;
    return r;
}

// A static floor whose top face lies at y = 0.
inline particles::particle_info_physics floor_box() {
    // Mass 0 makes the box static. Its centre at -0.5 plus the half height of 0.5 gives the top
    // face.
    return box(0.0f, -0.5f, 0.0f, render::vec3{20.0f, 0.5f, 20.0f}, 0.0f);
}

} // namespace physics_test
