#pragma once

// Building and releasing the per-frame curve caches of the nodes taking part in a frame.
// A record's cache is made when it has none, and made again when a graph it was sampled from has a
// new value since (so an edited curve is never read from an old cache). The caches of the particle
// bundles are released after every frame, whatever its outcome (frame_param_caches).

#include <vector>

class SimForceData;
class SimEmitterData;
class SimParticleData;
struct SimBundle;
struct SimInfo;

// By sub-kind: Forces, Fields, Replica, Turbulence and Motion records get their cache; a Fields
// record also gets its type value ("Field Type:" at time 0) refreshed. Other sub-kinds are left alone.
void cache_over_life_params(std::vector<SimForceData*> records);

// Every record's type value is refreshed ("Type:" at time 0); physics-forces records get their cache.
void cache_physics_forces_params(std::vector<SimForceData*> records);

// Releases the caches of every particle bundle: the emitter's, the particle's and those of the
// records of its two manipulator lists and its physics-force list. The physics-force caches of lone
// model bundles (physics_index >= 0) are kept for later frames (they are made again when their graph
// changes); those of model bundles attached to a particle node (-1) are released.
void clear_cache_over_life(SimInfo& info);

// The emitter's and the particle's caches (made when missing or out of date).
void cache_emitter_params(SimEmitterData* record);
void cache_particle_params(SimParticleData* record);

// One bundle's caches in the frame's order: emitter, particle, the first and the second manipulator
// list, the physics-force list.
void cache_bundle_params(SimBundle& bundle);

// The caches of one frame: made for every bundle (in bundle order) when constructed, released when
// destroyed, so that a frame that fails or throws releases them too. The lone model bundles' physics
// forces are cached by the driver once the bundles are numbered.
class frame_param_caches {
public:
    explicit frame_param_caches(SimInfo& info);
    frame_param_caches(const frame_param_caches&) = delete;
    frame_param_caches& operator=(const frame_param_caches&) = delete;
    ~frame_param_caches();

private:
    SimInfo& info_;
};
