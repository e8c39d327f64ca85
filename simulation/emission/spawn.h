#pragma once

// The spawn steps of one particle instance: the spawn decision, placement and start velocity,
// appearance, the advance to the target time, and the replay of a stored rigid-body result.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"

class emitter_generator;
class generation_context;

namespace particles {
struct genrate_thread_data;
}

// The spawn decision; false means no particle. `sources` and the 1-based `source_index` are the
// source particles of an auxiliary emitter. `life_draw`, when given, receives the life's draw.
bool spawn_particle(generation_context& context, double& birth_time, particle_info& particle,
                    const std::vector<particle_info>& sources, std::int32_t& source_index,
                    float* life_draw = nullptr);
// The parts of the spawn decision: the life a life draw gives; whether a particle of that life born
// at `birth_time` is dead at the context's target time; the fields that are no draw (age at the
// target, life, the context's constants).
double particle_life(const generation_context& context, float life_draw,
                     const std::vector<particle_info>& sources, std::int32_t source_index);
bool dead_at_target(const generation_context& context, double birth_time, double life);
void set_spawn_fields(const generation_context& context, double birth_time, double life,
                      particle_info& particle);
// Position and start velocity; may set the particle's discard flag.
void place_particle(emitter_generator& generator, double& birth_time, double& steps_per_second,
                    particle_info& particle, std::int32_t& point_index,
                    const std::vector<particle_info>& sources, std::int32_t& source_index,
                    std::int32_t& repetition);
// Size, opacity and colour.
void set_particle_appearance(generation_context& context, particle_info& particle,
                             const std::vector<particle_info>& sources, std::int32_t& source_index);
// Position and the position one sub-step earlier at the target time.
void advance_to_target(emitter_generator& generator, double& birth_time, double& steps_per_second,
                       particle_info& particle);
// A stored rigid-body result onto the particle.
void replay_physics_result(generation_context& context, particle_info& particle,
                           particles::genrate_thread_data& thread, std::int32_t birth_index,
                           std::int32_t physics_mode, bool nested);
// The particle's physical properties for a new rigid body.
void fill_rigid_body_record(generation_context& context, particle_info& particle,
                            particles::particle_info_physics& record);
