// The Forces node's four manipulators: gravity, wind, air density and spin. Each takes a newborn
// particle from its birth state to its state at its age in closed form. Manipulator arithmetic is
// single precision; ages and life spans are doubles, and the steps that mix them say so.

#include <algorithm>
#include <cmath>
#include <memory>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "simulation/manipulators/over_life.h"

namespace particles {

namespace {

constexpr double kPi = 3.141592653589793;

// A parameter of the record at a time (0 without a record or parameter).
float number_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamNumberAt(record->*member, time) : 0.0f;
}

// The node's over-life table. The frame's caches normally hold it; a record without one gets it
// made here. A record whose cache is of another kind keeps it, and the manipulator owns a table of
// its own instead.
std::shared_ptr<const cached_curve> force_over_life(SimForceData* record) {
    std::shared_ptr<const force_cached_params> cache;
    if (record != nullptr) {
        cache = std::dynamic_pointer_cast<const force_cached_params>(record->cachedParams);
        if (!cache) {
            cache_over_life_params({record});
            cache = std::dynamic_pointer_cast<const force_cached_params>(record->cachedParams);
        }
        if (!cache)
            cache = std::make_shared<const force_cached_params>(record);
    } else {
        cache = std::make_shared<const force_cached_params>();
    }
    return {cache, &cache->wind_spin_over_life};
}

} // namespace

// Gravity.

gravity_manipulator::gravity_manipulator(SimForceData* record, const SimRenderData&, float time)
    : record_manipulator(record, time) {
    gravity = number_at(record, &SimForceData::gravity, time);
    randomize = number_at(record, &SimForceData::gravityRandomness, 0.0f) / 100.0f;
}

void gravity_manipulator::set_step_time(float t) {
    gravity = number_at(record, &SimForceData::gravity, t);
}

void gravity_manipulator::apply(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    const float g = r * randomize * gravity + gravity;
    const float a = static_cast<float>(particle.age);
    particle.position.y += g * a * a * 0.5f;
}

// Wind.

wind_manipulator::wind_manipulator(SimForceData* record, const SimRenderData&, float time)
    : record_manipulator(record, time), over_life(force_over_life(record)) {
    set_step_time(time);
}

void wind_manipulator::set_step_time(float t) {
    wind = {number_at(record, &SimForceData::windX, t), number_at(record, &SimForceData::windY, t),
            number_at(record, &SimForceData::windZ, t)};
}

void wind_manipulator::apply(particle_info& particle) {
    if (over_life->sums.size() < static_cast<std::size_t>(kCachedCurveEntries))
        return;
    const float d = over_life_integral(*over_life, particle);
    particle.position.x += wind.x * d;
    particle.position.y += wind.y * d;
    particle.position.z += wind.z * d;
}

// Air density.

air_density_manipulator::air_density_manipulator(SimForceData* record, const SimRenderData&, float time)
    : record_manipulator(record, time) {
    set_step_time(time);
}

void air_density_manipulator::set_step_time(float t) {
    density = number_at(record, &SimForceData::airDensity, t) / 10000.0f;
}

void air_density_manipulator::apply(particle_info& particle) {
    const float k = density;
    if (!(static_cast<double>(k) >= 1e-7))
        return;
    const render::vec3 v = particle.velocity;
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(static_cast<double>(s) > 1e-5))
        return;
    const float ks = k * s;
    const float travelled = static_cast<float>(
        static_cast<double>(std::log(static_cast<float>(static_cast<double>(ks) * particle.age + 1.0))) *
        (1.0 / static_cast<double>(k)));
    const float u = 1.0f / s;
    const float a = static_cast<float>(particle.age);
    particle.position.x += v.x * u * travelled - v.x * a;
    particle.position.y += v.y * u * travelled - v.y * a;
    particle.position.z += v.z * u * travelled - v.z * a;
}

// Spin.

spin_manipulator::spin_manipulator(SimForceData* record, const SimRenderData&, float time)
    : record_manipulator(record, time), over_life(force_over_life(record)) {
    spin = number_at(record, &SimForceData::spin, time);
    frequency = number_at(record, &SimForceData::spinFrequency, time);
    resist = number_at(record, &SimForceData::spinResistance, time);
}

void spin_manipulator::set_step_time(float) {}

void spin_manipulator::apply(particle_info& particle) {
    if (spin == 0.0f)
        return;
    const float phase = life_phase(particle);
    const float c = over_life->at(phase);
    const double e = std::pow(static_cast<double>(phase), static_cast<double>(1.0f / resist));
    const float w = -static_cast<float>((e - 2.0) * e);

    for (float& angle : angles)
        angle =
            static_cast<float>(static_cast<double>(particle_random(particle, random_min, random_max)) * kPi);
    const float m = particle_random(particle, random_min, random_max);
    const float o = particle_random(particle, random_min, random_max);
    const float r = particle_random(particle, random_min, random_max);

    // Three consecutive states of the stream are distinct, so at most one component is 0 and the
    // axis always has a length.
    const float length = std::sqrt(m * m + o * o + r * r);
    const render::vec3 offset{m / length * spin * c, o / length * spin * c, r / length * spin * c};

    if (static_cast<double>(resist) >= 1e-5) {
        for (float& angle : angles)
            angle = angle * w * frequency;
    } else {
        for (float& angle : angles)
            angle = static_cast<float>(static_cast<double>(angle) * particle.age *
                                       static_cast<double>(frequency));
    }

    // p - R T as [R | p] Translate(-T) Translate(-p) applied to p.
    const render::vec3 p = particle.position;
    render::matrix placed = rotation_z(angles[2]) * rotation_y(angles[1]) * rotation_x(angles[0]);
    placed.m[0][3] = p.x;
    placed.m[1][3] = p.y;
    placed.m[2][3] = p.z;
    const render::matrix to_position =
        placed * translation({-offset.x, -offset.y, -offset.z}) * translation({-p.x, -p.y, -p.z});
    particle.position = render::transform_point(to_position, p);
}

} // namespace particles
