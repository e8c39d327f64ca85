#pragma once

// The concrete manipulators that the list builders make, by node sub-kind. Each keeps its node's
// record (borrowed) and the time it was built for. Every force and field kind acts on one particle
// through its own `apply`; the replica acts on the whole working list through `apply_all`, which
// appends copies, and leaves a single particle as it is.

#include <memory>

#include "simulation/manipulators/manipulator.h"

struct cached_curve;

class SimEmitterData;
class emitter_generator;
class generation_context;

namespace particles {

// Common part of the kinds: the record and the build time.
class record_manipulator : public manipulator {
public:
    record_manipulator(SimForceData* record_, float time_) : record(record_), time(time_) {}
    void apply(particle_info&) override {}

    SimForceData* record = nullptr;
    float time = 0.0f;
};

// Forces node (sub-kind 2): four manipulators in this order. Each moves a newborn particle's
// position straight to its state at the particle's age (forces.cpp); none changes velocity, size or
// colour. Wind and spin read the node's over-life table (the record's force cache, made when the
// record has none yet).

// y += g' a^2 / 2 with g' = g (1 + r x randomize), r one draw in [-1, 1) per particle.
class gravity_manipulator : public record_manipulator {
public:
    gravity_manipulator(SimForceData* record, const SimRenderData&, float time);
    void set_step_time(float time) override;
    void apply(particle_info& particle) override;

    float gravity = 0.0f; // "Gravity" at the sub-step time
    float random_min = -1.0f;
    float random_max = 1.0f;
    float randomize = 0.0f; // "Gravity random" at time 0, / 100
};

// position += wind x L x (integral of the over-life graph from birth to the particle's phase).
class wind_manipulator : public record_manipulator {
public:
    wind_manipulator(SimForceData* record, const SimRenderData&, float time);
    void set_step_time(float time) override;
    void apply(particle_info& particle) override;

    render::vec3 wind; // "Wind X", "Wind Y", "Wind Z" at the sub-step time
    // The node's over-life table; shares the record's cache (or owns one made for a record of
    // another kind) so that it outlives the list.
    std::shared_ptr<const cached_curve> over_life;
};

// Replaces the straight flight v a by the distance quadratic drag allows: ln(1 + k s a) / k along v.
class air_density_manipulator : public record_manipulator {
public:
    air_density_manipulator(SimForceData* record, const SimRenderData&, float time);
    void set_step_time(float time) override;
    void apply(particle_info& particle) override;

    float density = 0.0f; // "Air Density" at the sub-step time, / 10000
};

// Circles the particle about its unspun position at radius "Spin" x the over-life graph, about a
// random axis with random angles that grow with age. Six draws per particle; none when "Spin" is 0.
class spin_manipulator : public record_manipulator {
public:
    spin_manipulator(SimForceData* record, const SimRenderData&, float time);
    // The spin values are read when the list is built; nothing changes per sub-step.
    void set_step_time(float time) override;
    void apply(particle_info& particle) override;

    float random_min = -1.0f;
    float random_max = 1.0f;
    std::shared_ptr<const cached_curve> over_life;
    float spin = 0.0f;      // radius
    float frequency = 0.0f; // angular speed factor
    float angles[3] = {};   // the last particle's rotation angles (radians)
    float resist = 0.0f;    // slow-down exponent
};

// Physics forces node (sub-kind 10), by force type and noise type.
class physics_record_manipulator : public physics_manipulator {
public:
    physics_record_manipulator(SimForceData* record, float time_)
        : physics_manipulator(record), time(time_) {}
    void apply(particle_info&) override {}

    float time = 0.0f;
};

} // namespace particles

// The concrete kinds in files of their own; each includes this header for the common part.
#include "simulation/manipulators/field_deformer.h" // Fields node (sub-kind 3); the maps kind for field type 11
#include "simulation/manipulators/motion.h"         // Motion node (sub-kind 8)
#include "simulation/manipulators/physics_forces.h" // Physics forces node (sub-kind 10): directional, spherical, path
#include "simulation/manipulators/physics_noise.h"     // Physics forces node (sub-kind 10): noise
#include "simulation/manipulators/replicate_emitter.h" // Replica node (sub-kind 4)
#include "simulation/manipulators/transform.h"         // Transform node (sub-kind 5)
#include "simulation/manipulators/turbulence.h"        // Turbulence node (sub-kind 6)
