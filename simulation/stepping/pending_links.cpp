// Link stand-ins for the emission steps that are being built alongside the stepping (generator and
// context set-up, spawn steps, birth motion, samplers). Each does the least a run needs: the
// emitter's rate, a life drawn as the spawn decision draws it, particles on the origin. This file
// goes when those steps land.
#include <algorithm>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/emission/spawn.h"
#include "simulation/manipulators/manipulator.h"

// Both popups are sampled at time 0, so later keyframes on them have no effect. The count is fixed
// at one. The emitter must not be null because it is read here, while the other pointers are only
// stored.
emitter_generator::emitter_generator(SimEmitterData* emitter_, const std::vector<Quorvale_Light>* lights_,
                                     SimRenderData* render_, SimParticleData* particle_, float time)
    : emitter(emitter_), particle(particle_), lights(lights_), render(render_) {
    kind = SimParamPopupAt(emitter->emitterType, 0.0f);
    emitting = SimParamPopupAt(emitter->emittingType, 0.0f);
    count = 1;
    target_time = time;
}

// The rate is returned as sampled, with no clamp and no use of the emitter's type or count.
double emitter_generator::evaluate_param(float time) {
    return SimParamNumberAt(emitter->rate, time);
}

void emitter_generator::generate(float t1_, float t0_) {
    t1 = t1_;
    t0 = t0_;
}

// Samples at t1 only; t0 is just stored. SetupEmitterGeneration has to run first because it sets
// the particle pointer read here, and this must run before spawn_particle, which uses the sampled
// life.
void update_generation_context(generation_context& context, float t1, float t0) {
    context.t1 = t1;
    context.t0 = t0;
    context.life = SimParamNumberAt(context.particle->life, t1);
    // Percent becomes a fraction: 25 gives 0.25, so a draw between -1 and 1 scales the life by
    // 0.75 to 1.25.
    context.life_random = SimParamNumberAt(context.particle->lifeRandom, t1) / 100.0;
    context.size = SimParamNumberAt(context.particle->size, t1);
    context.opacity = SimParamNumberAt(context.particle->opacity, t1) / 100.0;
}

void release_emitter_layer_frame(generation_context&) {}

void SetupEmitterGeneration(generation_context& context, SimParticleData* particle, SimRenderData* render,
                            SimEmitterData* emitter, const std::vector<Quorvale_Light>*, emitter_generator* generator,
                            double target_time, SimBundle* bundle) {
    context.particle = particle;
    context.render = render;
    context.emitter = emitter;
    context.generator = generator;
    context.target_time = static_cast<float>(target_time);
    context.bundle = bundle;
    context.shape = SimParamPopupAt(particle->particleType, 0.0f);
}

// Draws the life, then rejects a particle already dead at the target. With a life of 2, a random
// fraction of 0.5 and a draw of -0.5, the life is 2 * 0.75 = 1.5, so a birth at 1.0 lasts until
// 2.5. On rejection the age and life fields are left as they were.
bool spawn_particle(generation_context& context, double& birth_time, particle_info& particle,
                    const std::vector<particle_info>&, std::int32_t&) {
    const float s = particles::particle_random(particle, -1.0f, 1.0f);
    const double life = context.life * (s * context.life_random + 1.0);
    // The comparison is strict, so a particle whose death falls exactly on the target is kept.
    if (context.target_time > birth_time + life)
        return false;
    // A birth after the target gets age 0 instead of a negative age.
    const double age = std::max(context.target_time - birth_time, 0.0);
    particle.age = age;
    particle.age_with_offset = (context.render ? context.render->motion_shift : 0.0f) + age;
    particle.life = life;
    return true;
}

void place_particle(emitter_generator&, double&, double&, particle_info& particle, std::int32_t&,
                    const std::vector<particle_info>&, std::int32_t&, std::int32_t&) {
    particle.position = {};
}

void set_particle_appearance(generation_context& context, particle_info& particle, const std::vector<particle_info>&,
                             std::int32_t&) {
    particle.size = static_cast<float>(context.size);
    // Opacity goes into the first component, capped at 1, so 150 percent gives 1.0; there is no
    // lower clamp.
    particle.colour = {static_cast<float>(std::min(context.opacity, 1.0)), 1.0f, 1.0f, 1.0f};
}

void advance_to_target(emitter_generator&, double&, double&, particle_info&) {}

void replay_physics_result(generation_context&, particle_info&, particles::genrate_thread_data&, std::int32_t,
                           std::int32_t, bool) {}

void fill_rigid_body_record(generation_context&, particle_info&, particles::particle_info_physics&) {}

void init_particle_rotation(generation_context&, particle_info& particle, const std::vector<Quorvale_Light>&,
                            const std::vector<Quorvale_Layer_generic>&) {
    // Needs the placed position, so it must follow place_particle; equal positions mean no
    // displacement at the start.
    particle.previous_position = particle.position;
}

void sample_layer_texel(generation_context&, GR_ARGB& colour, const particle_info&) {
    colour = {};
}

render::vec3 rotate_emitter(const render::vec3&, const render::vec3& v) {
    return v;
}
