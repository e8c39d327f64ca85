/*
 * Takes one particle from its birth decision to its state at the target time. spawn_particle draws
 * a life and either rejects the birth or writes age and life, which set_particle_appearance needs
 * for its phase. place_particle writes birth position and velocity, and advance_to_target extends
 * them along a straight line. replay_physics_result can then replace that position with a stored
 * one, so it has to come after the advance. Random draws come from the particle's own state, so
 * adding, dropping or reordering one changes the values that follow it.
 */
#include "simulation/emission/spawn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/stepping/generate_particles.h"

namespace {

bool is_auxiliary(const SimEmitterData* emitter) {
    return emitter != nullptr && emitter->auxiliary != 0;
}

// The 1-based source particle, or null when the index is outside the list.
const particle_info* source_at(const std::vector<particle_info>& sources, std::int32_t index) {
    if (index < 1 || static_cast<std::size_t>(index) > sources.size())
        return nullptr;
    return &sources[static_cast<std::size_t>(index) - 1];
}

// A curve's value at the phase; 1 without a curve.
float curve_factor(const cached_curve* curve, float phase) {
    // A curve object without samples counts as no curve, so the factor is neutral.
    return curve != nullptr && !curve->samples.empty() ? curve->at(phase) : 1.0f;
}

// Life phase of an age; a particle without life counts as at its end.
double life_phase(double age, double life) {
    // Not capped: age 3 with life 2 gives 1.5, and callers that need 0 to 1 cap it themselves.
    return life > 0.0 ? age / life : 1.0;
}

// Distance covered by phase `phase` (0 .. 1) of a speed curve with running sums `q`, times life.
double curve_distance(const std::vector<float>& q, double phase, double life) {
    // Phase 0.2505 gives x = 250.5, so the result is the mean of q[250] and q[251], over 1001,
    // times life. Phases past 1 stay at the last position, so the distance stops growing at the
    // end of life.
    const double x = phase > 0.0 ? 1000.0 * std::min(phase, 1.0) : 0.0;
    const int i = static_cast<int>(x);
    const double r = x - i;
    // At phase 1 the index is already 1000; the cap keeps the neighbour inside the table, and its
    // weight r is 0 there.
    const int next = std::min(i + 1, kCachedCurveEntries - 1);
    return ((1.0 - r) * q[static_cast<std::size_t>(i)] / 1001.0 +
            r * q[static_cast<std::size_t>(next)] / 1001.0) *
           life;
}

} // namespace

double particle_life(const generation_context& context, float life_draw,
                     const std::vector<particle_info>& sources, std::int32_t source_index) {
    // Life 2 with randomness 0.5 and a draw of -0.4 gives 2 x 0.8 = 1.6.
    double life = context.life * (life_draw * context.life_random + 1.0);
    if (is_auxiliary(context.emitter) && context.generator != nullptr) {
        if (const particle_info* source = source_at(sources, source_index)) {
            // Blends towards the source's life: 1.6 with k = 0.25 and a source life of 4 becomes
            // 1.2 + 1 = 2.2. If the source index is out of range, the particle keeps its own life.
            const double k = context.generator->inherited_life;
            life = life * (1.0 - k) + k * source->life;
        }
    }
    return life;
}

bool dead_at_target(const generation_context& context, double birth_time, double life) {
    const double target = context.target_time;
    // The comparison is strict: born at 1 with life 2, a particle still exists at target 3.
    return target > birth_time + life;
}

void set_spawn_fields(const generation_context& context, double birth_time, double life,
                      particle_info& particle) {
    // A birth later than the target counts as age 0. The motion shift is added after this clamp
    // and goes only into age_with_offset, while age stays unshifted.
    const double age = std::max(static_cast<double>(context.target_time) - birth_time, 0.0);
    const double shift = context.render != nullptr ? context.render->motion_shift : 0.0f;
    particle.age_with_offset = shift + age;
    particle.age = age;
    particle.life = life;
    particle.softness = context.feather;
    particle.shadow_copy = 0;
    particle.transfer_mode = context.transfer_mode;
    particle.shape_kind = context.shape_kind;
    particle.texture_colour_use = context.texture_colour_use;
    particle.texture_layer = context.texture_layer;
}

bool spawn_particle(generation_context& context, double& birth_time, particle_info& particle,
                    const std::vector<particle_info>& sources, std::int32_t& source_index, float* life_draw) {
    // The life draw has to come first, and it reaches the caller even when the birth is then
    // rejected. A particle already dead at the target uses up this one draw only.
    const float s = particles::particle_random(particle, context.signed_min, context.signed_max);
    if (life_draw != nullptr)
        *life_draw = s;
    const double life = particle_life(context, s, sources, source_index);
    if (dead_at_target(context, birth_time, life))
        return false;
    // The draw is made whether or not the chance can drop the particle.
    const float m = particles::particle_random(particle, context.signed_min, context.signed_max);
    const float chance = context.birth_chance;
    // The signed draw is mapped to 0..1 and compared: with chance 0.25, m = -0.6 gives 0.2 and
    // stays, m = 0 gives 0.5 and is dropped. Chances from 0.99999 up skip the test.
    if (chance < 0.99999f && (m + 1.0f) * 0.5f > chance)
        return false;

    set_spawn_fields(context, birth_time, life, particle);
    // Drawn for survivors only, after the life and chance draws.
    particle.random_value = particles::particle_random(particle, context.unit_min, context.unit_max);
    return true;
}

void place_particle(emitter_generator& generator, double& birth_time, double& steps_per_second,
                    particle_info& particle, std::int32_t& point_index,
                    const std::vector<particle_info>& sources, std::int32_t& source_index,
                    std::int32_t& repetition) {
    // First draw of the placement, ahead of those the shape sampler makes. Speed 100 with
    // randomness 0.3 and s = -0.5 gives 85.
    const float s = particles::particle_random(particle, generator.signed_min, generator.signed_max);
    const double speed = generator.speed * (1.0 + s * generator.speed_random);

    // The flag lives on the generator, which outlasts one particle, so a skip left by the previous
    // birth would discard this one too.
    generator.skip = 0;
    sample_origin_keys(generator, birth_time, steps_per_second);
    const render::vec3 motion = generator.origin_t1 - generator.origin_t0;
    const render::vec3 offset =
        sample_emitter_shape(generator, particle, point_index, sources, source_index, repetition, motion);

    // Drawn for every emitter kind, whether or not a chance test uses it, so later draws keep
    // their place in the sequence. The auxiliary chance and the light intensity test share this
    // value.
    const float u = particles::particle_random(particle, generator.unit_min, generator.unit_max);
    SimEmitterData* emitter = generator.emitter;
    const bool auxiliary = is_auxiliary(emitter);
    const particle_info* source = auxiliary ? source_at(sources, source_index) : nullptr;
    if (auxiliary) {
        if (source != nullptr) {
            // Births happen only inside a window of the source's life: with a window of 0.25 to
            // 0.75, a source aged 1 of 5 is at 0.2 and emits nothing. Without a valid source the
            // window is not tested.
            const float q = static_cast<float>(life_phase(source->age_with_offset, source->life));
            if (q < generator.emit_life_start || q > generator.emit_life_end)
                generator.skip = 1;
        }
        if (generator.emit_chance < 1.0f && u > generator.emit_chance)
            generator.skip = 1;
    }

    // This is the particle's own field, a 0-based light index, not the 1-based source_index
    // parameter.
    const std::int32_t light = particle.source_index;
    const bool light_kind = generator.kind == kEmitterLight;
    if (light_kind && emitter != nullptr && !emitter->lightIntensities.empty() && light >= 0 &&
        static_cast<std::size_t>(light) < emitter->lightIntensities.size()) {
        // The intensity at t1, read as a percentage, is the chance of birth: 40 gives 0.4, so u =
        // 0.55 drops the particle. At 100 or more the test is passed over.
        const float emit = SimParamNumberAt(emitter->lightIntensities[static_cast<std::size_t>(light)],
                                            static_cast<float>(generator.t1)) /
                           100.0f;
        if (emit < 1.0f && u > emit) {
            generator.skip = 1;
            particle.discard = 1;
            return;
        }
    }
    // Discarded particles leave before position and velocity are written, so those fields must not
    // be relied on when discard is set.
    if (generator.skip) {
        particle.discard = 1;
        return;
    }

    render::vec3 position;
    render::vec3 inherited;
    if (auxiliary) {
        position = offset;
    } else {
        // Called for the world-point kinds as well, because the velocity below still needs the
        // inherited motion; only the position is replaced afterwards.
        birth_position_and_inherit(generator, birth_time, steps_per_second, position, offset, inherited);
        // Their samples are world points already.
        if (generator.kind == kEmitterLayer || generator.kind == kEmitterSpline ||
            generator.kind == kEmitterLayerPath)
            position = offset;
    }

    // The inherited motion is added after the direction is scaled by speed, so the speed
    // randomness does not affect it.
    render::vec3 velocity =
        birth_direction(generator, speed, offset, particle, birth_time, steps_per_second) + inherited;
    if (auxiliary && source != nullptr)
        velocity = velocity + source->velocity * generator.inherited_velocity;

    if (light_kind && generator.lights != nullptr && !generator.lights->empty()) {
        render::vec3 light_inherited;
        light_birth_position_and_inherit(generator, position, offset, particle, light_inherited, birth_time,
                                         steps_per_second);
        if (emitter != nullptr && !emitter->lightMatrices.empty()) {
            const bool spot = light >= 0 && static_cast<std::size_t>(light) < generator.lights->size() &&
                              (*generator.lights)[static_cast<std::size_t>(light)].type == 1;
            // For a spot light the cone direction replaces the velocity built so far, including
            // the emitter's inherited motion; other lights keep it. Both add the light's own
            // inherited motion.
            velocity =
                spot ? light_cone_direction(generator, emitter, particle, birth_time, speed) + light_inherited
                     : velocity + light_inherited;
        }
    }

    particle.position = position;
    // Kept apart from position because advance_to_target measures from the birth point and
    // overwrites position.
    particle.birth_position = position;
    particle.velocity = velocity;
}

void set_particle_appearance(generation_context& context, particle_info& particle,
                             const std::vector<particle_info>& sources, std::int32_t& source_index) {
    // Size is drawn before birth_color gets the particle and opacity after the source blend; keep
    // that order, since the draws share one random state.
    const float s1 = particles::particle_random(particle, context.signed_min, context.signed_max);
    double size = context.size * (1.0 + s1 * context.size_random);

    const double f = life_phase(particle.age_with_offset, particle.life);
    GR_ARGB colour;
    birth_color(context, colour, particle, static_cast<float>(f));
    // birth_color receives the uncapped phase, while the curves below read one that ends at 1.
    const float phase = static_cast<float>(std::min(f, 1.0));

    if (is_auxiliary(context.emitter) && context.generator != nullptr) {
        if (const particle_info* source = source_at(sources, source_index)) {
            const emitter_generator& g = *context.generator;
            // The weight follows this particle's phase, not the source's. Without a curve it is 0
            // and the particle keeps its own colour.
            const float w = g.inherited_colour != nullptr ? g.inherited_colour->at(phase) : 0.0f;
            colour.r = w * source->colour.red + (1.0f - w) * colour.r;
            colour.g = w * source->colour.green + (1.0f - w) * colour.g;
            colour.b = w * source->colour.blue + (1.0f - w) * colour.b;
            const double k = g.inherited_size;
            // Size 10 with a source size of 30 and k = 0.5 gives 20. The size curve is applied
            // later, on top of the blend.
            size = size * (1.0 - k) + k * source->size;
        }
    }

    const float s2 = particles::particle_random(particle, context.signed_min, context.signed_max);
    // Capped before the life curve is applied: 0.8 x 1.3 = 1.04 becomes 1, so a curve value of 0.5
    // gives 0.5 rather than 0.52.
    double opacity = std::min((1.0 + s2 * context.opacity_random) * context.opacity, 1.0);

    size *= curve_factor(context.size_over_life, phase);
    opacity *= curve_factor(context.opacity_over_life, phase);

    particle.size = static_cast<float>(size);
    particle.colour = render::rgba<float>{static_cast<float>(opacity), colour.r, colour.g, colour.b};

    if (context.emitter_kind == kEmitterLayer && context.layer_frame_present) {
        GR_ARGB texel;
        if (read_layer_texel(context, texel, particle)) {
            if (context.layer_use == 2) {
                // The texel's mean scales the size: 0.2, 0.5 and 0.8 give 0.5, half the size. If
                // the read fails, size and colour stay as they are.
                particle.size *= (texel.r + texel.g + texel.b) / 3.0f;
            } else if (context.layer_use == 5) {
                particle.colour.red = texel.r;
                particle.colour.green = texel.g;
                particle.colour.blue = texel.b;
            }
        }
    }

    const bool path_kind = context.emitter_kind == kEmitterTextMask ||
                           context.emitter_kind == kEmitterSpline ||
                           context.emitter_kind == kEmitterLayerPath;
    // A negative phase marks a particle without a path position, which skips the path curves.
    if (path_kind && particle.phase.x >= 0.0f) {
        const float x = particle.phase.x + context.spline_offset;
        // Wraps the shifted phase round the path: 0.9 + 0.3 becomes 0.2, and -0.25 becomes 0.75.
        const float w = std::min(x - std::floor(x), 1.0f);
        particle.size *= curve_factor(context.size_over_path, w);
        particle.colour.alpha *= curve_factor(context.opacity_over_path, w);
    }
}

void advance_to_target(emitter_generator& generator, double& birth_time, double& steps_per_second,
                       particle_info& particle) {
    const double shift = generator.render != nullptr ? generator.render->motion_shift : 0.0f;
    const double dt = 1.0 / steps_per_second;
    const double a = shift + generator.target_time - birth_time;
    const double e = a > 0.0 ? a : 0.0;
    // May be negative for a particle younger than one sub-step: age 0.02 at 25 steps per second
    // gives -0.02. The straight-line previous position then lies behind the birth point, which
    // keeps a full step of motion between the two positions.
    const double earlier = std::max(a, 0.0) - dt;
    particle.position = particle.birth_position + particle.velocity * static_cast<float>(e);
    particle.previous_position = particle.birth_position + particle.velocity * static_cast<float>(earlier);

    const cached_curve* curve = generator.speed_over_life;
    // Without a varying curve and a full table of sums, the straight-line result above stands. The
    // size check also protects the indexing in curve_distance.
    if (curve == nullptr || !curve->varying ||
        curve->sums.size() < static_cast<std::size_t>(kCachedCurveEntries))
        return;
    const double life = particle.life;
    const double phase = life > 0.0 ? a / life : 0.0;
    // Here the earlier phase is clamped, so a newborn's previous position is its birth point. A
    // particle without life stays at its birth point altogether.
    const double earlier_phase = life > 0.0 ? std::clamp(earlier / life, 0.0, 1.0) : 0.0;
    particle.position = particle.birth_position +
                        particle.velocity * static_cast<float>(curve_distance(curve->sums, phase, life));
    particle.previous_position =
        particle.birth_position +
        particle.velocity * static_cast<float>(curve_distance(curve->sums, earlier_phase, life));
}

void replay_physics_result(generation_context& context, particle_info& particle,
                           particles::genrate_thread_data& thread, std::int32_t birth_index,
                           std::int32_t physics_mode, bool nested) {
    if (is_auxiliary(context.emitter))
        return;
    // This build's thread data carries one list of results: the one loaded for the run.
    std::vector<particles::sim_result>* results = thread.results;
    if (thread.collect_physics) {
        if (context.last_step)
            return;
        // While collecting, the particle and the context's transients are zeroed, so a rigid-body
        // record filled after this call carries zero transients.
        particle.velocity = render::vec3{};
        context.physics.transient_a = 0.0f;
        context.physics.transient_b = 0.0f;
    }
    if (!context.physics_on || thread.body_index == nullptr || results == nullptr)
        return;
    // A cursor shared between births: it only moves forward, so births must come in the order of
    // the stored results.
    std::int32_t& body = *thread.body_index;
    const std::int32_t count = static_cast<std::int32_t>(results->size());
    const bool remapped = context.render != nullptr && context.render->time_remapping_on;
    if (!thread.collect_physics && (nested || thread.sample_index > 0 || remapped)) {
        if (body < 0)
            body = 0;
        // Skips results of other births: with tags 3, 4, 7 and birth 7, the cursor goes from 0 to
        // 2. If no tag matches, it ends at count and later births find nothing either.
        while (body < count && (*results)[static_cast<std::size_t>(body)].body_tag_a != birth_index)
            ++body;
    }
    if (physics_mode == 2) {
        // This mode uses up a result without applying it, which keeps the cursor in step for the
        // next birth.
        ++body;
        return;
    }
    if (body >= 0 && body < count) {
        const particles::sim_result& result = (*results)[static_cast<std::size_t>(body)];
        // On a mismatch the particle keeps its computed position and the cursor stays, leaving the
        // result for the birth it belongs to.
        if (result.body_tag_a == birth_index) {
            particle.position = result.position;
            // The stored rotation goes into path_orientation, so orientation is reset to the
            // default quaternion.
            store_quaternion(quaternion{}, particle.orientation);
            std::copy(std::begin(result.orientation), std::end(result.orientation),
                      std::begin(particle.path_orientation));
            ++body;
        }
    }
}

void fill_rigid_body_record(generation_context& context, particle_info& particle,
                            particles::particle_info_physics& record) {
    const generation_physics& physics = context.physics;
    const float r = std::clamp(physics.randomize, 0.0f, 1.0f);
    record.type = physics.type != 1 ? 1 : 0;
    record.shape = physics.object_type;
    record.group = physics.group;

    // All three are drawn even when randomize is 0 or the mass is unused, so the number of draws
    // does not depend on the settings.
    const float g = particles::particle_random(particle, context.unit_min, context.unit_max);
    const float h = particles::particle_random(particle, context.unit_min, context.unit_max);
    const float l = particles::particle_random(particle, context.unit_min, context.unit_max);
    // Randomness only lowers a value: with r = 0.5 and g = 0.4, a friction of 1 becomes 0.8.
    record.friction = (1.0f - g * r) * physics.friction;
    record.mass = physics.type == 1 ? (1.0f - h * r) * physics.mass_factor : 0.0f;
    record.bounce = (1.0f - l * r) * physics.bounce;

    record.damp = physics.damping;
    record.axis = physics.axis;
    record.damp_forces = physics.damp_forces;

    // Needs the position at the target time. The limit is on the squared distance, so a body may
    // start asleep only if it moved less than 0.01 from its birth point.
    const render::vec3 moved = particle.position - particle.birth_position;
    record.sleep_until_hit = physics.sleep_until_hit != 0 && render::dot(moved, moved) < 1e-4f;

    record.transient_a = physics.transient_a;
    record.transient_b = physics.transient_b;
}
