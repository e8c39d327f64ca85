// The Physics forces node's directional, spherical and path forces. Arithmetic is single precision;
// the path's time, which mixes in the particle's age, is worked out in double.

#include "simulation/manipulators/physics_forces.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/over_life.h"

namespace particles {

namespace {

// Each push is scaled by this before its amount.
constexpr float kPull = 0.1f;

// The member pointer picks which parameter of the record is read. A null record reads as 0, so
// constructors can call this without a check of their own.
float number_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamNumberAt(record->*member, time) : 0.0f;
}

std::int32_t popup_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamPopupAt(record->*member, time) : 0;
}

// v clamped to [0, 1]; not-a-number reads as 0.
float unit_clamp(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// "Randomize" / 100, clamped to [0, 1].
float randomize_at(SimForceData* record, float time) {
    return unit_clamp(number_at(record, &SimForceData::randomize, time) / 100.0f);
}

// The unit vector along v; the zero vector when v has no direction (zero or not finite length).
render::vec3 normalised_or_zero(const render::vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated comparison also catches a not-a-number length. Components so large that their
    // squares overflow give an infinite length and therefore the zero vector.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

// velocity += v x f1 x f2 x ..., multiplied left to right per component.
void add_scaled(render::vec3& velocity, const render::vec3& v, std::initializer_list<float> factors) {
    // Each product is rounded to single precision, so changing the order of the factors can change
    // the last bits of the result.
    render::vec3 d = v;
    for (float f : factors)
        d = {d.x * f, d.y * f, d.z * f};
    velocity.x += d.x;
    velocity.y += d.y;
    velocity.z += d.z;
}

} // namespace

// Uses the record's own physics cache if it has one, otherwise asks for it to be filled and looks
// again, and finally builds a private table. The result is therefore never null, even for a null
// record.
std::shared_ptr<const cached_curve> physics_over_life(SimForceData* record) {
    std::shared_ptr<const phys_cached_params> cache;
    if (record != nullptr) {
        cache = std::dynamic_pointer_cast<const phys_cached_params>(record->cachedParams);
        if (!cache) {
            // This works through the record, not a return value, so cachedParams has to be read
            // again afterwards.
            cache_physics_forces_params({record});
            cache = std::dynamic_pointer_cast<const phys_cached_params>(record->cachedParams);
        }
        // A record of another kind keeps its cache; the manipulator owns a table of its own.
        if (!cache)
            cache = std::make_shared<const phys_cached_params>(record);
    } else {
        cache = std::make_shared<const phys_cached_params>();
    }
    // The returned pointer addresses only the graph but shares ownership of the whole parameter
    // table, so the graph stays valid even if the record later replaces its cache.
    return {cache, &cache->affect_over_life};
}

float physics_over_life_at(const cached_curve* curve, const particle_info& particle) {
    if (curve == nullptr)
        return 0.0f;
    // The clamp applies to the graph's value, not to the phase: a graph above 1 cannot amplify a
    // push and one below 0 cannot reverse it.
    return unit_clamp(curve->at(life_phase(particle)));
}

// Directional.

physics_directional_force_manipulator::physics_directional_force_manipulator(SimForceData* record_,
                                                                             const SimRenderData&,
                                                                             float time_)
    : physics_record_manipulator(record_, time_), over_life(physics_over_life(record_)) {
    velocity = {number_at(record, &SimForceData::windX, time), number_at(record, &SimForceData::windY, time),
                number_at(record, &SimForceData::windZ, time)};
    randomize = randomize_at(record, time);
}

void physics_directional_force_manipulator::apply(particle_info& particle) {
    // Drawn even when randomize is 0, so the setting does not shift the draws that later
    // manipulators take from the same stream.
    const float d = particle_random(particle, random_min, random_max);
    // With randomize 0.5 and a draw of 0.4, a is 0.8; a velocity parameter of 10 at over-life 0.5
    // then adds 4. kPull plays no part in this force.
    const float a = 1.0f - randomize * d;
    const float k = physics_over_life_at(over_life.get(), particle);
    particle.velocity.x += velocity.x * a * k;
    particle.velocity.y += velocity.y * a * k;
    particle.velocity.z += velocity.z * a * k;
}

// Spherical.

physics_sphere_manipulator::physics_sphere_manipulator(SimForceData* record_,
                                                       const SimRenderData& render_data, float time_)
    : physics_record_manipulator(record_, time_), over_life(physics_over_life(record_)) {
    if (record != nullptr) {
        const float t = time;
        origin_use = popup_at(record, &SimForceData::originType, t);
        affect = popup_at(record, &SimForceData::affectOrOffsetUsing, t);
        origin = SimParamPos3D{record->positionXY, record->positionZ}.GetValueAtTime(t);
        amount = number_at(record, &SimForceData::amount, t);
        swirl = number_at(record, &SimForceData::rotationAmountOrSpiralAmount, t);
        rotation_axis = popup_at(record, &SimForceData::rotationAxisOrSpiralType, t);
        sphere_size = number_at(record, &SimForceData::sphereSize, t);
        randomize = randomize_at(record, t);
        if (origin_use == kOriginLights)
            select_light_positions(record, render_data, light_positions, light_intensities);
    }
    // apply() overwrites origin with each light's position in light mode, so the node's own point
    // is kept separately.
    node_origin_ = origin;
    // Light mode with no light selected falls back to the node's point with weight 1.
    use_lights = origin_use == kOriginLights && !light_positions.empty();
}

void physics_sphere_manipulator::apply(particle_info& particle) {
    const float d = particle_random(particle, random_min, random_max);
    // One draw serves all the lights, so they are weakened by the same factor for a given
    // particle.
    factor = 1.0f - randomize * d;
    const float k = physics_over_life_at(over_life.get(), particle);
    if (use_lights) {
        // The two light lists are read with one index and must have equal lengths. The position
        // does not change between passes, so the lights' pushes simply add up. origin, weight and
        // factor are members used as working state for apply_at_origin.
        for (std::size_t i = 0; i < light_positions.size(); ++i) {
            origin = light_positions[i];
            weight = light_intensities[i];
            apply_at_origin(particle, k);
        }
    } else {
        origin = node_origin_;
        weight = 1.0f;
        apply_at_origin(particle, k);
    }
}

void physics_sphere_manipulator::apply_at_origin(particle_info& particle, float k) {
    const render::vec3 p = particle.position;
    const render::vec3 to_origin{origin.x - p.x, origin.y - p.y, origin.z - p.z};
    const render::vec3 n = normalised_or_zero(to_origin);
    // Stays 1 in the infinite mode, so the swirl below has no fall-off there.
    float s = 1.0f;
    if (affect == kInfinite) {
        // The direction has unit length, so distance does not matter: amount 50 with weight,
        // factor and k all 1 adds 5 towards the origin.
        add_scaled(particle.velocity, n, {kPull, amount, weight, factor, k});
    } else if (affect == kSphere) {
        const float r =
            std::sqrt(to_origin.x * to_origin.x + to_origin.y * to_origin.y + to_origin.z * to_origin.z);
        // On or outside the sphere (or a sphere of size 0) gives c = 0.
        float c = r / sphere_size;
        c = c < 1.0f ? 1.0f - c : 0.0f;
        // A negative sphere size makes c exceed 1 here; the clamp limits it to full strength.
        c = unit_clamp(c);
        // Smooth step from 0 at the sphere's surface to 1 at its centre, flat at both ends so the
        // force has no visible edge. With r = 25 and size 100, c is 0.75 and s about 0.896.
        s = ((6.0f * c - 15.0f) * c + 10.0f) * c * c * c;
        add_scaled(particle.velocity, n, {kPull, amount, s, weight, factor, k});
    } else {
        // Any other choice disables the swirl as well as the pull.
        return;
    }

    if (swirl == 0.0f)
        return;
    render::vec3 axis;
    if (rotation_axis == kAxisX)
        axis = {1.0f, 0.0f, 0.0f};
    else if (rotation_axis == kAxisY)
        axis = {0.0f, 1.0f, 0.0f};
    else if (rotation_axis == kAxisZ)
        axis = {0.0f, 0.0f, 1.0f};
    else
        return;
    // Cross product of the axis and the direction to the origin, which is tangential to a circle
    // around the axis. For axis Z and to_origin (1, 0, 0) it is (0, 1, 0). It is normalised below,
    // so the swirl does not grow with distance from the axis.
    const render::vec3 v{axis.y * to_origin.z - axis.z * to_origin.y,
                         axis.z * to_origin.x - axis.x * to_origin.z,
                         axis.x * to_origin.y - axis.y * to_origin.x};
    // A particle on the axis has no swirl direction: normalised_or_zero gives nothing to add.
    add_scaled(particle.velocity, normalised_or_zero(v), {kPull, swirl, s, weight, factor, k});
}

// Path.

physics_path_manipulator::physics_path_manipulator(SimForceData* record_, const SimRenderData& render_data_,
                                                   float time_)
    : physics_record_manipulator(record_, time_), over_life(physics_over_life(record_)),
      render_data(&render_data_) {
    if (record != nullptr) {
        const float t = time;
        amount = number_at(record, &SimForceData::amount, t);
        randomize = randomize_at(record, t);
        speed = number_at(record, &SimForceData::pathSpeed, t) / 100.0f;
        speed_random = number_at(record, &SimForceData::pathSpeedRandom, t) / 100.0f;
        max_delay = number_at(record, &SimForceData::maximumDelayPercent, t);
        delay_random = number_at(record, &SimForceData::delayRandomness, t) / 100.0f;
        // The selection holds indices into the render data, and apply() reads matrices through the
        // stored pointer, so the render data must outlive this manipulator.
        select_lights(record, render_data_, lights);
    }
}

void physics_path_manipulator::apply(particle_info& particle) {
    // All three draws come before the early returns, so the stream advances equally with or
    // without a light. Their order decides which value drives the randomize factor, the delay and
    // the speed.
    const float f1 = particle_random(particle, random_min, random_max);
    const float g = particle_random(particle, random_min, random_max);
    const float m = particle_random(particle, random_min, random_max);
    factor = 1.0f - randomize * f1;
    if (lights.empty() || render_data == nullptr)
        return;
    // A negative index turns into a huge unsigned value and is rejected by the bounds check below.
    const std::size_t light = static_cast<std::size_t>(lights.front());
    if (light >= render_data->lights.size())
        return;

    // The random part only scales the speed: speed 1, speed_random 0.5 and m = 0.4 give a rate of
    // 0.8.
    const float rate = speed - m * speed_random * speed;
    // At rate 0.8 and age 3, a delay of 0.5 x 1 x 2 = 1 gives t = 1.4. Until the delay is used up
    // t is held at 0, so the particle is pulled to where the path stands at time 0.
    const double t = std::max(0.0, static_cast<double>(rate) * particle.age -
                                       static_cast<double>(g * delay_random * max_delay));
    // The light's layer matrix along its animation; the light's matrix at the frame time when the
    // render data has no matrix parameter for it.
    const double* m4 = nullptr;
    if (light < render_data->light_matrices.size())
        m4 = SimParamMatrix{render_data->light_matrices[light]}.GetValueAtTime(static_cast<float>(t));
    if (m4 == nullptr)
        m4 = &render_data->lights[light].matrix.mat[0][0];
    const render::vec3 P = SimMatrixPosition(m4);

    const render::vec3 p = particle.position;
    // Not normalised, unlike the spherical pull: the push grows in proportion to the distance from
    // the light.
    render::vec3 D{P.x - p.x, P.y - p.y, P.z - p.z};
    if (!std::isfinite(D.x) || !std::isfinite(D.y) || !std::isfinite(D.z))
        D = {};
    add_scaled(particle.velocity, D,
               {kPull, amount, weight, factor, physics_over_life_at(over_life.get(), particle)});
}

} // namespace particles
