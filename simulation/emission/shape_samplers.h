#pragma once

// Where on its emitter's shape a new particle starts: one sampler per emitter kind, the dispatcher
// `sample_emitter_shape`, and the point-in-outline test and outline walkers the "Text / Mask"
// samplers use. Every draw comes from the particle's own random state, in a fixed order.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"

class emitter_generator;

namespace particles {
class Quorvale_host_path_object;
}

// The birth offset relative to the emitter origin (the parent's position for an auxiliary emitter)
// of the particle about to be made. `index` is the point index the birth event passes, `sources` the
// source particles of an auxiliary emitter with the 1-based `source_index`, `repetition` the ring
// repetition, `motion` the emitter's motion over the sub-step (origin at t1 minus origin at t0).
render::vec3 sample_emitter_shape(emitter_generator& generator, particle_info& particle, std::int32_t index,
                                  const std::vector<particle_info>& sources, std::int32_t source_index,
                                  std::int32_t repetition, const render::vec3& motion);

// Signed draw s mapped to [0, 1): (s + 1) x 0.5.
inline float half_unit(float s) {
    return (s + 1.0f) * 0.5f;
}

// A list position from a [0, 1) fraction: trunc(fraction x n), at most n - 1 (the half-unit map of a
// signed draw can round up to exactly 1).
inline std::int32_t fraction_index(float fraction, std::int32_t n) {
    const float scaled = fraction * static_cast<float>(n);
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float>(n))
        return n - 1;
    return static_cast<std::int32_t>(scaled);
}

// The emitter rotation Rz(z) Ry(y) Rx(x) applied to a column vector.
render::vec3 rotate_emitter(const render::vec3& angles, const render::vec3& v);
// The generator's emitter transform applied to (p, 1), divided by w.
render::vec3 apply_emitter_transform(const emitter_generator& generator, const render::vec3& p);

render::vec3 sample_box_point(emitter_generator& generator, particle_info& particle);
render::vec3 sample_layer_point(emitter_generator& generator, particle_info& particle);
render::vec3 sample_outline_volume(emitter_generator& generator, particle_info& particle);
render::vec3 sample_outline_edge(emitter_generator& generator, particle_info& particle);
render::vec3 sample_outline_ordered(emitter_generator& generator, particle_info& particle,
                                    std::int32_t index);
render::vec3 sample_grid_point(emitter_generator& generator, particle_info& particle, std::int32_t index);
render::vec3 sample_sphere_grid_point(emitter_generator& generator, particle_info& particle,
                                      std::int32_t index);
// `k` the repetition, `offset` added before the turns (zero for an emitter).
render::vec3 sample_ring_point(emitter_generator& generator, particle_info& particle,
                               const render::vec3& axis, std::int32_t k, const render::vec3& offset);
render::vec3 sample_model_vertex(emitter_generator& generator, particle_info& particle, std::int32_t index);
render::vec3 sample_model_face(emitter_generator& generator, particle_info& particle, std::int32_t index);
render::vec3 sample_model_volume(emitter_generator& generator, particle_info& particle);
render::vec3 sample_model_surface(emitter_generator& generator, particle_info& particle);
render::vec3 sample_spline_point(emitter_generator& generator, particle_info& particle, std::int32_t index);
render::vec3 sample_layer_path_point(emitter_generator& generator, particle_info& particle,
                                     std::int32_t index);

// Even-odd point-in-outlines test over every outline of the path object; an empty set is outside.
bool check_value2(const particles::Quorvale_host_path_object& paths, float x, float y);
// A point on the outlines chosen by `choice` and `position` (both in [0, 1)), moved along by
// `advance`; `continuous` false snaps the position to the outline's samples. Writes the point, the
// (unnormalised) normal and the phase; false when the object has no path data.
bool outline_point_random(const particles::Quorvale_host_path_object& paths, float choice, float position,
                          float advance, float path_offset, bool continuous, render::vec2& point,
                          render::vec3& normal, float& phase);
// The point of sample `index` over all outlines, moved along by `advance`.
bool outline_point_by_index(const particles::Quorvale_host_path_object& paths, std::int32_t index,
                            float advance, float path_offset, render::vec2& point, render::vec3& normal,
                            float& phase);
