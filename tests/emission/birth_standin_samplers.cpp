// Stand-ins for the shape samplers the birth tests reach, linked only while the tree has none: the
// Point kind's offset (the parent's position for an auxiliary emitter) and the emitter rotation.
#include <cmath>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"

render::vec3 sample_emitter_shape(emitter_generator& generator, particle_info&, std::int32_t,
                                  const std::vector<particle_info>& sources, std::int32_t source_index,
                                  std::int32_t, const render::vec3&) {
    if (generator.emitter != nullptr && generator.emitter->auxiliary && source_index >= 1 &&
        static_cast<std::size_t>(source_index) <= sources.size())
        return sources[static_cast<std::size_t>(source_index) - 1].position;
    return {};
}

render::vec3 rotate_emitter(const render::vec3& a, const render::vec3& v) {
    const float cx = std::cos(a.x), sx = std::sin(a.x);
    const float cy = std::cos(a.y), sy = std::sin(a.y);
    const float cz = std::cos(a.z), sz = std::sin(a.z);
    return {cy * cz * v.x + (sx * sy * cz - cx * sz) * v.y + (cx * sy * cz + sx * sz) * v.z,
            cy * sz * v.x + (sx * sy * sz + cx * cz) * v.y + (cx * sy * sz - sx * cz) * v.z,
            -sy * v.x + sx * cy * v.y + cx * cy * v.z};
}
