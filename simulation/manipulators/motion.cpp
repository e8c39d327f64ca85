// The Motion node's manipulator. Each mode takes a newborn particle straight to its state at its
// age. Arithmetic is single precision; ages are doubles, and the steps that mix them say so.

#include "simulation/manipulators/motion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/over_life.h"
#include "simulation/maths/quaternion.h"

namespace particles {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kPiSingle = 3.1415927f;
constexpr float kDegreesToRadians = 0.0055555557f;

// The record's "Motion Over Life" table, made when the record has no motion cache yet. A record
// whose cache is of another kind keeps it, and the manipulator owns a table of its own instead.
std::shared_ptr<const cached_curve> motion_over_life(SimForceData* record) {
    std::shared_ptr<const motion_cached_params> cache;
    if (record != nullptr) {
        cache = std::dynamic_pointer_cast<const motion_cached_params>(record->cachedParams);
        if (!cache) {
            cache_over_life_params({record});
            cache = std::dynamic_pointer_cast<const motion_cached_params>(record->cachedParams);
        }
        if (!cache)
            cache = std::make_shared<const motion_cached_params>(record);
    } else {
        cache = std::make_shared<const motion_cached_params>();
    }
    return {cache, &cache->motion_over_life};
}

float radians(float degrees) {
    return degrees * kPiSingle * kDegreesToRadians;
}

// The point v (row vector) through a host matrix (16 doubles, translation in the last row),
// divided by its homogeneous weight (a weight of 0 read as 1).
render::vec3 host_point(const double* m, double x, double y, double z) {
    double w = x * m[3] + y * m[7] + z * m[11] + m[15];
    if (w == 0.0)
        w = 1.0;
    return {static_cast<float>((x * m[0] + y * m[4] + z * m[8] + m[12]) / w),
            static_cast<float>((x * m[1] + y * m[5] + z * m[9] + m[13]) / w),
            static_cast<float>((x * m[2] + y * m[6] + z * m[10] + m[14]) / w)};
}

// v scaled to unit length; false (v untouched) for a vector without length. The length is taken in
// double precision, so no float square overflows or underflows.
bool normalise(render::vec3& v) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    v = {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
         static_cast<float>(v.z / length)};
    return true;
}

quaternion conjugate(const quaternion& q) {
    return {q.w, -q.x, -q.y, -q.z};
}

// a (conj(a) b)^x. The power of d = conj(a) b is (cos(x phi), sin(x phi) / sin(phi) d.xyz) with
// phi = acos(d.w) while |d.w| < 0.999999, else d itself. No shortest-path flip.
quaternion slerp(const quaternion& a, const quaternion& b, float x) {
    const quaternion d = conjugate(a) * b;
    quaternion power = d;
    if (std::fabs(d.w) < 0.999999f) {
        const float phi = std::acos(d.w);
        const float s = std::sin(x * phi) / std::sin(phi);
        power = {std::cos(x * phi), d.x * s, d.y * s, d.z * s};
    }
    return a * power;
}

bool is_quad_kind(const particle_info& particle) {
    return particle.shape_kind >= 1 && particle.shape_kind <= 3;
}

// Per component: v x s1 x s2 x s3 / s4, in that order.
render::vec3 scale_chain(const render::vec3& v, float s1, float s2, float s3, float s4) {
    return {v.x * s1 * s2 * s3 / s4, v.y * s1 * s2 * s3 / s4, v.z * s1 * s2 * s3 / s4};
}

// p turned by R about the point q: Translate(q) R Translate(-q) applied to p.
render::vec3 turn_about(const render::vec3& p, const render::matrix& r, const render::vec3& q) {
    return render::transform_point(translation(q) * r * translation(-q), p);
}

} // namespace

motion_manipulator::motion_manipulator(SimForceData* record, const SimRenderData& render_data_,
                                       SimEmitterData* emitter_, generation_context* context, float time)
    : record_manipulator(record, time), render_data(&render_data_), build_time(time), emitter(emitter_),
      over_life(motion_over_life(record)) {
    if (context != nullptr)
        up = context->up;

    std::string filter;
    if (record != nullptr) {
        SimForceData& r = *record;
        motion_type = SimParamPopupAt(r.motionType, time);
        origin_type = SimParamPopupAt(r.motionSetting80, time);
        bounce_origin_type = SimParamPopupAt(r.motionSetting81, time);
        aim_type = SimParamPopupAt(r.motionSetting82, time);
        origin = SimParamPos3D{r.motionOriginXY, r.motionOriginZ}.GetValueAtTime(time);
        angles = {radians(SimParamNumberAt(r.motionOrientX, time)),
                  radians(SimParamNumberAt(r.motionOrientY, time)),
                  radians(SimParamNumberAt(r.motionOrientZ, time))};
        offset = {SimParamNumberAt(r.motionOffsetX, time), SimParamNumberAt(r.motionOffsetY, time),
                  SimParamNumberAt(r.motionOffsetZ, time)};
        speed = SimParamNumberAt(r.pathSpeed, time) / 100.0f;
        speed_random = SimParamNumberAt(r.pathSpeedRandom, time) / 100.0f;
        amplitude = SimParamNumberAt(r.motionAmplitude, time) / 100.0f;
        amplitude_random = SimParamNumberAt(r.motionRandomness, time) / 100.0f;
        frequency = SimParamNumberAt(r.motionFrequency, time) / 100.0f;
        decay = SimParamNumberAt(r.motionDecay, time) / 100.0f;
        bounce_time = SimParamNumberAt(r.bounceTime, time);
        max_delay = SimParamNumberAt(r.maximumDelay, time);
        max_delay_percent = SimParamNumberAt(r.maximumDelayPercent, time) / 100.0f;
        delay_random = SimParamNumberAt(r.delayRandomness, time) / 100.0f;
        bounce_random = SimParamNumberAt(r.bounceRandomness, time) / 100.0f;
        bounce_position = SimParamNumberAt(r.bounceSetPosition, time) / 100.0f;
        bounce_scale = SimParamNumberAt(r.bounceSetScale, time) / 100.0f;
        orient_to_path = SimParamCheckboxAt(r.pathOrientation, time);
        filter = r.motionNameFilter.GetTextValue(0.0f);
    }
    angle_rotation = euler_rotation(angles);

    // The first light the filter selects; the first light when none is.
    const std::vector<Quorvale_Light>& lights = render_data_.lights;
    std::vector<int> selected;
    select_lights_by_name(filter, lights, selected);
    light_index = selected.empty() ? 0 : selected.front();
    const auto index = static_cast<std::size_t>(light_index);
    if (index < lights.size()) {
        light_listed = true;
        const double k = lights[index].intensity;
        light_fraction = k > 0.0 ? static_cast<float>(std::min(k, 1.0)) : 0.0f;
    }
    if (emitter != nullptr && index < emitter->lightMatrices.size()) {
        light = &emitter->lightMatrices[index];
        // Each read may reuse the parameter's storage: take the position before the next read.
        if (const double* start = light->GetValueAtTime(0.0f)) {
            light_start = SimMatrixPosition(start);
            if (const double* now = light->GetValueAtTime(time)) {
                light_at_build = SimMatrixPosition(now);
                light_present = true;
            }
        }
    }
}

void motion_manipulator::apply(particle_info& particle) {
    switch (motion_type) {
    case kMotionLightPath:
        apply_light_path(particle);
        break;
    case kMotionCircle:
        apply_circle(particle);
        break;
    case kMotionSine:
        apply_sine(particle);
        break;
    case kMotionBounce:
        apply_bounce(particle);
        break;
    case kMotionLookAt:
        apply_look_at(particle);
        break;
    default:
        break;
    }
}

// The particle follows the selected light's path from time 0, at its own speed and delay, scaled
// by the over-life graph.
void motion_manipulator::apply_light_path(particle_info& particle) {
    const float e = particle_random(particle, random_min, random_max);
    const float f = particle_random(particle, random_min, random_max);
    if (!light_present)
        return;
    const float own_speed = speed - f * speed_random * speed;
    const double travel =
        static_cast<double>(own_speed) * particle.age - static_cast<double>(e * delay_random * max_delay);
    const float t =
        static_cast<float>(std::max(0.0, travel) * static_cast<double>(over_life->at(life_phase(particle))));
    const double* m = light->GetValueAtTime(t);
    if (m == nullptr)
        return;
    particle.position = particle.position + (SimMatrixPosition(m) - light_start);

    if (orient_to_path && is_quad_kind(particle)) {
        const render::vec3 centre = host_point(m, 0.0, 0.0, 0.0);
        const render::vec3 forward = -(host_point(m, 0.0, 0.0, 1.0) - centre);
        render::vec3 light_up = host_point(m, 0.0, -1.0, 0.0) - centre;
        normalise(light_up);
        store_quaternion(quaternion_look_rotation(forward, light_up), particle.path_orientation);
    }
}

// The particle turns about the z axis through the centre, the result turned by the node's angles
// about the centre, while the centre drifts along the offset.
void motion_manipulator::apply_circle(particle_info& particle) {
    const render::vec3 centre = origin_type == 2 ? particle.birth_position : origin;
    const float r = particle_random(particle, random_min, random_max);
    const float s = speed - r * speed_random * speed;
    const float theta = over_life->varying ? static_cast<float>(static_cast<double>(s) * kPi) *
                                                 over_life_integral(*over_life, particle)
                                           : static_cast<float>(particle.age * static_cast<double>(s) * kPi);
    const float a = static_cast<float>(particle.age);
    const render::vec3 drift{offset.x * s * a, offset.y * s * a, offset.z * s * a};

    const render::matrix m =
        translation(centre + drift) * angle_rotation * rotation_z(theta) * translation(-centre);
    particle.position = render::transform_point(m, particle.position);

    if (is_quad_kind(particle)) {
        particle.rotation.z += theta;
        store_quaternion(quaternion_from_euler(0.0f, 0.0f, theta) *
                             load_quaternion(particle.path_orientation),
                         particle.path_orientation);
    }
}

// A travel m and a wave w, in the plane the aim gives.
void motion_manipulator::apply_sine(particle_info& particle) {
    const float r1 = particle_random(particle, random_min, random_max);
    const float own_amplitude = amplitude - r1 * amplitude_random * amplitude;
    const float r2 = particle_random(particle, random_min, random_max);
    const float m =
        static_cast<float>(static_cast<double>((speed - r2 * speed_random * speed) * 100.0f) * particle.age);
    const float w =
        std::sin(static_cast<float>(static_cast<double>(frequency) * particle.age)) * own_amplitude * 100.0f;

    render::vec3 along;
    render::vec3 across;
    switch (aim_type) {
    case 1:
        along = {angle_rotation.m[0][0], angle_rotation.m[1][0], angle_rotation.m[2][0]};
        across = {angle_rotation.m[0][1], angle_rotation.m[1][1], angle_rotation.m[2][1]};
        break;
    case 2:
    case 3: {
        // Across the direction to the target, in the plane of that direction and the z axis. A
        // target at the particle or straight above or below it gives no plane: no change.
        const render::vec3 target = aim_type == 2 ? origin : particle.birth_position;
        render::vec3 forward = target - particle.position;
        if (!normalise(forward))
            return;
        along = render::cross(forward, render::vec3{0.0f, 0.0f, 1.0f});
        if (!normalise(along))
            return;
        across = render::cross(along, forward);
        break;
    }
    default:
        along = {1.0f, 0.0f, 0.0f};
        across = {0.0f, 1.0f, 0.0f};
        break;
    }
    particle.position = particle.position + (along * m + across * w);
}

// The particle flies in from the bounce point and arrives at the bounce time, then oscillates
// about its own position, damped; its angles and size bounce alike.
void motion_manipulator::apply_bounce(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    const float b = r * bounce_random;
    float t = bounce_time;
    if (bounce_random > 0.0f)
        t = t - b * max_delay_percent * t;
    // Without a bounce time there is no flight to scale by and the oscillation would be infinite.
    if (!(t > 0.0f))
        return;

    const double age = particle.age;
    const bool arriving = age < static_cast<double>(t);
    const double u = age / static_cast<double>(t);                    // the flight's progress while arriving
    const float e = static_cast<float>(age - static_cast<double>(t)); // time since arrival
    const float inverse = 1.0f / t;
    const float damping = arriving ? 1.0f : std::exp(e * decay);

    if (static_cast<double>(bounce_position) >= 1e-5) {
        const render::vec3 p = particle.position;
        render::vec3 q = bounce_origin_type == 2 ? p + offset : origin;
        if (bounce_position < 1.0f)
            q = p + (q - p) * bounce_position;
        if (arriving) {
            particle.position = q * static_cast<float>(1.0 - u) + p * static_cast<float>(u);
        } else {
            const float wave = std::sin(
                static_cast<float>(static_cast<double>(frequency) * static_cast<double>(e) * 2.0 * kPi));
            particle.position = p + scale_chain(p - q, inverse, amplitude, wave, damping);
        }
    }

    // Angles, about the point taken again from the current position (no percentage).
    const render::vec3 pivot = bounce_origin_type == 2 ? particle.position + offset : origin;
    render::vec3 turn;
    if (arriving)
        turn = angles * static_cast<float>(1.0 - u);
    else
        turn = scale_chain(-angles, inverse, amplitude, std::sin(frequency * e * 2.0f * kPiSingle), damping);
    particle.position = turn_about(particle.position, euler_rotation(turn), pivot);

    if (static_cast<double>(bounce_scale) < 0.9999) {
        const float size = particle.size;
        const float s0 = bounce_scale * size;
        if (arriving) {
            particle.size = s0 * static_cast<float>(1.0 - u) + size * static_cast<float>(u);
        } else {
            const float wave = std::sin(static_cast<float>(static_cast<double>(frequency * e * 2.0f) * kPi));
            particle.size = size + wave * ((size - s0) / t * amplitude) / damping;
        }
    }
}

// Shapes with an orientation turn towards the selected light, by the over-life graph and the
// light's intensity.
void motion_manipulator::apply_look_at(particle_info& particle) {
    if (!light_present || !light_listed || particle.shape_kind == 0)
        return;
    const float c = over_life->at(life_phase(particle));
    const quaternion look = quaternion_look_rotation(light_at_build - particle.position, up);
    const quaternion p = load_quaternion(particle.path_orientation);
    const quaternion g = slerp(p, look, c);
    store_quaternion(slerp(p, g * p, light_fraction), particle.path_orientation);
}

} // namespace particles
