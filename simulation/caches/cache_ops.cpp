#include "simulation/caches/cache_ops.h"

#include <memory>
#include <unordered_set>

#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/caches/record_curves.h"

namespace {

// Makes the record's cache of type T when it has none, or none of that type, or one whose graphs
// have changed. The old cache is dropped first, so a failed build leaves the record without one.
template <class T, class Record, class Holder>
void ensure_cache(Record* record, std::shared_ptr<Holder>& holder) {
    if (holder) {
        const T* current = dynamic_cast<const T*>(holder.get());
        if (current != nullptr && current->is_current(record))
            return;
    }
    holder.reset();
    holder = std::make_shared<T>(record);
}

} // namespace

void cache_over_life_params(std::vector<SimForceData*> records) {
    for (SimForceData* record : records) {
        if (record == nullptr)
            continue;
        switch (record->subKind) {
        case 2:
            ensure_cache<force_cached_params>(record, record->cachedParams);
            break;
        case 3:
            ensure_cache<deform_cached_params>(record, record->cachedParams);
            refresh_force_type(record);
            break;
        case 4:
            ensure_cache<repeater_cached_params>(record, record->cachedParams);
            break;
        case 6:
            ensure_cache<turbulence_cached_params>(record, record->cachedParams);
            break;
        case 8:
            ensure_cache<motion_cached_params>(record, record->cachedParams);
            break;
        default:
            break;
        }
    }
}

void cache_physics_forces_params(std::vector<SimForceData*> records) {
    for (SimForceData* record : records) {
        if (record == nullptr)
            continue;
        refresh_force_type(record);
        if (record->subKind == 10)
            ensure_cache<phys_cached_params>(record, record->cachedParams);
    }
}

void cache_emitter_params(SimEmitterData* record) {
    if (record != nullptr)
        ensure_cache<emitter_cached_params>(record, record->cachedParams);
}

void cache_particle_params(SimParticleData* record) {
    if (record != nullptr)
        ensure_cache<particle_cached_params>(record, record->cachedParams);
}

void cache_bundle_params(SimBundle& bundle) {
    cache_emitter_params(bundle.emitter);
    cache_particle_params(bundle.particle);
    cache_over_life_params(bundle.manipulators);
    cache_over_life_params(bundle.emitter_manipulators);
    cache_physics_forces_params(bundle.physics_forces);
}

void clear_cache_over_life(SimInfo& info) {
    const auto release = [](const std::vector<SimForceData*>& records) {
        for (SimForceData* record : records)
            if (record != nullptr)
                record->cachedParams.reset();
    };
    for (const std::unique_ptr<SimBundle>& bundle : info.bundles) {
        if (bundle->emitter != nullptr)
            bundle->emitter->cachedParams.reset();
        if (bundle->particle != nullptr)
            bundle->particle->cachedParams.reset();
        release(bundle->manipulators);
        release(bundle->emitter_manipulators);
        release(bundle->physics_forces);
    }
    // A model bundle drawn through a particle node (physics_index -1) reads no physics forces of its
    // own: a cache left from a frame where it stood alone goes, unless a lone model bundle shares it.
    std::unordered_set<const SimForceData*> lone_records;
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (model->physics_index >= 0)
            lone_records.insert(model->physics_forces.begin(), model->physics_forces.end());
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles) {
        if (model->physics_index >= 0)
            continue;
        for (SimForceData* record : model->physics_forces)
            if (record != nullptr && lone_records.count(record) == 0)
                record->cachedParams.reset();
    }
}

frame_param_caches::frame_param_caches(SimInfo& info) : info_(info) {
    try {
        for (const std::unique_ptr<SimBundle>& bundle : info_.bundles)
            cache_bundle_params(*bundle);
    } catch (...) {
        clear_cache_over_life(info_);
        throw;
    }
}

frame_param_caches::~frame_param_caches() {
    clear_cache_over_life(info_);
}
