// The noise surface deformer. Arithmetic is single precision.

#include "models/prepare/surface_noise.h"

#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "simulation/noise/quorvale_noise.h"

namespace particles {

namespace {

constexpr std::int32_t kModelDeformSubKind = 9;
// The number 4 serves two separate fields, axis here and kind below, so each constant is compared
// only with its own field.
constexpr std::int32_t kNormalAxis = 4;
constexpr std::int32_t kAxisKind = 4, kOneSideKind = 5;

// Coordinate offsets of the second and third noise channels.
constexpr float kChannel2 = 1.242f;
constexpr float kChannel3 = 2.983f;

// The iteration count of a "Noise Iterations" value: truncated, none below 1 (or NaN).
std::int32_t iteration_count(float v) {
    // The test is negated because NaN >= 1 is false, so NaN leaves here too. A value of 0.9 gives
    // 0 and the loops in deform_point then run no step.
    if (!(v >= 1.0f))
        return 0;
    // As a float the limit rounds up to 2147483648, so every smaller float fits the cast, which
    // would be undefined beyond that range.
    return v < 2147483647.0f ? static_cast<std::int32_t>(v) : 2147483647;
}

// Any axis other than 1 or 2 yields z, so the caller must check the range first, as noise_step
// does.
float& component(render::vec3& v, std::int32_t axis) {
    return axis == 1 ? v.x : axis == 2 ? v.y : v.z;
}

} // namespace

surface_turb_manipulator::surface_turb_manipulator(SimForceData* node_, quorvale_surface& surface_,
                                                   float time)
    : point_deformer(surface_, node_) {
    // Without a node the header defaults stay, and with kind and affect at 0 deform_point leaves
    // every point alone.
    if (node != nullptr) {
        SimForceData& r = *node;
        kind = SimParamPopupAt(r.turbulenceType, time);
        axis = SimParamPopupAt(r.turbulenceAxisChoice, time);
        displacement = SimParamNumberAt(r.turbulencePosition, time);
        noise_scale = SimParamNumberAt(r.turbulenceFractalScale, time) / 10.0f;
        // A zero scale is replaced because the constructor ends by dividing by it.
        if (noise_scale == 0.0f)
            noise_scale = 1.0f;
        persistence = SimParamNumberAt(r.turbulenceAmplitude, time) / 100.0f;
        octaves = SimParamNumberAt(r.turbulenceLevels, time);
        frequency = SimParamNumberAt(r.turbulenceFrequency, time) / 100.0f;
        evolution = SimParamNumberAt(r.turbulenceEvolution, time);
        speed = SimParamNumberAt(r.turbulenceEvolutionSpeed, time) / 10.0f;
        noise_offset = {SimParamNumberAt(r.turbulenceOffsetX, time),
                        SimParamNumberAt(r.turbulenceOffsetY, time),
                        SimParamNumberAt(r.turbulenceOffsetZ, time)};
        // The fourth noise coordinate is the same for all points. A raw speed of 20 at time 3 with
        // evolution 5 gives 2 * 3 + 5 = 11.
        noise_time = speed * time + evolution;
        centre = SimParamPos3D{r.turbulenceOriginXY, r.turbulenceOriginZ}.GetValueAtTime(time);
        sphere_radius = SimParamNumberAt(r.turbulenceSphereSize, time);
        feather_width = SimParamNumberAt(r.turbulenceSphereFeather, time) / 100.0f;
        affect = SimParamPopupAt(r.turbulenceAffect, time);
        iterations = r.subKind == kModelDeformSubKind
                         ? iteration_count(SimParamNumberAt(r.copiesOrIterations, time))
                         : 1;
    }
    // This has to happen before points are deformed, since noise_step skips a point without a
    // usable normal when moving along it.
    if ((kind == kAxisKind || kind == kOneSideKind) && axis == kNormalAxis && !surface->has_normals &&
        surface->object != nullptr)
        surface->load_normals(*surface->object);
    inverse_scale = 1.0f / noise_scale;
}

void surface_turb_manipulator::deform_point(surface_point& point) {
    if (affect == 1) {
        // Each step samples the noise at the position left by the step before, so three iterations
        // differ from one step of triple size.
        for (std::int32_t i = 0; i < iterations; ++i)
            noise_step(point);
    } else if (affect == 2) {
        // A copy, because the steps overwrite the position and the feather blends back towards
        // this one.
        const render::vec3 before = point.position;
        const render::vec3 D = before - centre;
        const float d = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
        // With d at least 0, a radius of 0 or less also returns here, which keeps a zero divisor
        // out of d / sphere_radius.
        if (d >= sphere_radius)
            return;
        for (std::int32_t i = 0; i < iterations; ++i)
            noise_step(point);
        const float t = smooth_falloff(d / sphere_radius);
        // Blends the outcome with the starting position. For a feather of 0.25 and t = 0.9, e =
        // 0.15 / 0.25 = 0.6, so 60 percent of the old position is kept.
        if (feather_width > 0.0f && t > 1.0f - feather_width && displacement > 0.0f) {
            const float e = (t - (1.0f - feather_width)) / feather_width;
            const render::vec3& p = point.position;
            point.position = {e * before.x + (1.0f - e) * p.x, e * before.y + (1.0f - e) * p.y,
                              e * before.z + (1.0f - e) * p.z};
        }
    }
}

void surface_turb_manipulator::noise_step(surface_point& point) const {
    render::vec3& p = point.position;
    // Computed once before p changes, so every channel reads the noise from the same old position.
    const render::vec3 q{p.x * inverse_scale + noise_offset.x, p.y * inverse_scale + noise_offset.y,
                         p.z * inverse_scale + noise_offset.z};
    const auto noise = [this](float x, float y, float z) {
        return quorvale_noise_xyzt(octaves, persistence, frequency, x, y, z, noise_time);
    };
    // Each kind reads only the channels it uses.
    switch (kind) {
    case 1: {
        const float n1 = noise(q.x, q.y, q.z);
        // The shifted samples give y and z values of their own; with one shared value every point
        // would move along the same diagonal.
        const float n2 = noise(q.x + kChannel2, q.y + kChannel2, q.z + kChannel2);
        const float n3 = noise(q.x + kChannel3, q.y + kChannel3, q.z + kChannel3);
        p = {p.x + displacement * n1, p.y + displacement * n2, p.z + displacement * n3};
        break;
    }
    case 2: {
        const render::vec3 D = p - centre;
        const float d = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
        // A point on the centre has no radial direction, and the division below would be by zero.
        if (d == 0.0f)
            break;
        // Changes the distance by displacement * noise: d = 10, displacement 5 and noise 0.4 give
        // f = 1.2, a new distance of 12.
        const float f = (d + displacement * noise(q.x, q.y, q.z)) / d;
        p = centre + D * f;
        break;
    }
    case 3: {
        // Here the noise is itself the scale factor, so points move even at displacement 0. Noise
        // 0.4 with displacement 50 gives 0.9.
        const float f = noise(q.x, q.y, q.z) + displacement / 100.0f;
        p = centre + (p - centre) * f;
        break;
    }
    case 4:
    case 5: {
        const float n2 = noise(q.x + kChannel2, q.y + kChannel2, q.z + kChannel2);
        // For displacement 10 and n2 = 0.7 the first form moves by 7, the second by 2.
        const float move = kind == kAxisKind ? displacement * n2 : displacement * (n2 - 0.5f);
        if (axis >= 1 && axis <= 3) {
            component(p, axis) += move;
        } else if (axis == kNormalAxis) {
            // A point without a normal has no direction to move in.
            render::vec3 n;
            if (!unit_direction(point.normal, n))
                break;
            p = kind == kAxisKind ? p + n * move : p - n * move;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace particles
