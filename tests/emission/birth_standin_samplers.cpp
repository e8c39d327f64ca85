// Stand-ins for the shape samplers the birth tests reach, linked only while the tree has none: the
// Point kind's offset (the parent's position for an auxiliary emitter), the Light kind's choice of
// the emitting light, and the emitter rotation.
#include <algorithm>
#include <cmath>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/manipulators/manipulator.h"

// The offset returned is zero except for an auxiliary emitter, which gets the position of its
// source particle; source_index counts from 1, so 0 or an index past the end also gives zero. A
// Light emitter answers through particle.source_index instead, which stays 0 unless the light
// picked is a selected one. The rotation below is a pure function of its arguments.
render::vec3 sample_emitter_shape(emitter_generator& generator, particle_info& particle, std::int32_t index,
                                  const std::vector<particle_info>& sources, std::int32_t source_index,
                                  std::int32_t, const render::vec3&) {
    if (generator.emitter != nullptr && generator.emitter->auxiliary) {
        if (source_index >= 1 && static_cast<std::size_t>(source_index) <= sources.size())
            return sources[static_cast<std::size_t>(source_index) - 1].position;
        return {};
    }
    if (generator.kind == kEmitterLight && generator.emitter != nullptr && !generator.emitter->lightMatrices.empty()) {
        particle.source_index = 0;
        // The draw is made in both modes, so the random state advances equally whether or not it
        // is used.
        const float s = particles::particle_random(particle, generator.signed_min, generator.signed_max);
        const std::int32_t n = static_cast<std::int32_t>(generator.light_indices.size());
        // The min keeps a value that scales to n inside the list; with n = 0 it gives -1, which
        // the range check rejects.
        const std::int32_t position =
            generator.emitting == kEmittingRandomize ? std::min(n - 1, static_cast<std::int32_t>(half_unit(s) * n)) : index;
        if (position >= 0 && position < n) {
            const std::int32_t light = generator.light_indices[static_cast<std::size_t>(position)];
            if (generator.selected_lights.test(light))
                particle.source_index = light;
        }
    }
    return {};
}

// Turns v about X first, then Y, then Z, by radians: a = (0, 0, pi / 2) takes (1, 0, 0) to (0, 1,
// 0).
render::vec3 rotate_emitter(const render::vec3& a, const render::vec3& v) {
    const float cx = std::cos(a.x), sx = std::sin(a.x);
    const float cy = std::cos(a.y), sy = std::sin(a.y);
    const float cz = std::cos(a.z), sz = std::sin(a.z);
    return {cy * cz * v.x + (sx * sy * cz - cx * sz) * v.y + (cx * sy * cz + sx * sz) * v.z,
            cy * sz * v.x + (sx * sy * sz + cx * cz) * v.y + (cx * sy * sz - sx * cz) * v.z,
            -sy * v.x + sx * cy * v.y + cx * cy * v.z};
}
