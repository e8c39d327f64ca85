#pragma once

// The start state of a new particle after its shape sample: birth position on the moving emitter
// origin and the velocity inherited from its motion, the start velocity by the emitter's
// "Direction:", the colour at birth, the emitter layer's texel, and the rotation and orientation.

#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"
#include "framework/math/GR_ARGB.h"
#include "simulation/maths/quaternion.h"

class emitter_generator;
class generation_context;
class SimEmitterData;
struct Quorvale_Light;
struct Quorvale_Layer_generic;

// "X 10" and "Exact": the emitter origin keys around the birth time into the generator.
void sample_origin_keys(emitter_generator& generator, double birth_time, double frame_rate);
// Birth position = origin + offset; the velocity inherited from the emitter's motion.
void birth_position_and_inherit(emitter_generator& generator, double birth_time, double frame_rate,
                                render::vec3& position, const render::vec3& offset, render::vec3& velocity);
// The same with the emitting light's position as origin.
void light_birth_position_and_inherit(emitter_generator& generator, render::vec3& position,
                                      const render::vec3& offset, particle_info& particle,
                                      render::vec3& velocity, double birth_time, double frame_rate);
// The start velocity by the emitter's direction, at speed `speed`.
render::vec3 birth_direction(emitter_generator& generator, double speed, const render::vec3& offset,
                             particle_info& particle, double birth_time, double frame_rate);
// The start velocity inside the particle's spot light's cone.
render::vec3 light_cone_direction(emitter_generator& generator, SimEmitterData* emitter,
                                  particle_info& particle, double birth_time, double speed);
// The colour at birth at life phase `phase`.
void birth_color(generation_context& context, GR_ARGB& colour, particle_info& particle, float phase);
// The emitter layer's texel under the particle's texture coordinates (A, R, G, B).
void sample_layer_texel(generation_context& context, GR_ARGB& colour, const particle_info& particle);
// The same; false (and `colour` unchanged) when the frame has no pixels or the particle has no
// texture coordinates.
bool read_layer_texel(const generation_context& context, GR_ARGB& colour, const particle_info& particle);
// Previous position, and for turning shapes the angles, rotation quaternion and orientation.
void init_particle_rotation(generation_context& context, particle_info& particle,
                            const std::vector<Quorvale_Light>& lights,
                            const std::vector<Quorvale_Layer_generic>& layers);
// Orient angles towards the context's target; false when nothing was written.
bool orientation_from_target(generation_context& context, particle_info& particle,
                             const std::vector<Quorvale_Light>& lights,
                             const std::vector<Quorvale_Layer_generic>& layers, render::vec3& angles,
                             quaternion& look);
quaternion quaternion_look_rotation(const render::vec3& direction, const render::vec3& up);
quaternion quaternion_from_rotation_matrix(const float (&m)[3][3]);
