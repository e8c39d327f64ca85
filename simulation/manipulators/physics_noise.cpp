// The Physics forces node's turbulence and flow. Arithmetic is single precision; the one-sided
// turbulence step works in double, as the Turbulence node's does.

#include "simulation/manipulators/physics_noise.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "simulation/noise/quorvale_noise.h"

namespace particles {

namespace {

// Noise coordinate offsets of the three channels.
constexpr float kChannel1 = 0.0f;
constexpr float kChannel2 = 1.242f;
constexpr float kChannel3 = 2.983f;

// The flow's central-difference step, in noise coordinates.
constexpr float kCurlStep = 0.0001f;

float number_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamNumberAt(record->*member, time) : 0.0f;
}

std::int32_t popup_at(SimForceData* record, ExternalParam* SimForceData::*member, float time) {
    return record != nullptr ? SimParamPopupAt(record->*member, time) : 0;
}

// The unit vector along v; false for a zero-length (or non-finite) vector.
bool unit_vector(const render::vec3& v, render::vec3& out) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that not-a-number fails too. On failure out is left
    // untouched, so callers must test the result before using it.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    out = {v.x / length, v.y / length, v.z / length};
    return true;
}

} // namespace

// Turbulence.

physics_turb_manipulator::physics_turb_manipulator(SimForceData* record_, const SimRenderData&, float time_)
    : physics_record_manipulator(record_, time_) {
    if (record == nullptr)
        return;
    const float t = time;
    type = popup_at(record, &SimForceData::turbulenceType, t);
    axis = popup_at(record, &SimForceData::turbulenceAxisChoice, t);
    affect = popup_at(record, &SimForceData::turbulenceAffect, t);
    origin = SimParamPos3D{record->turbulenceOriginXY, record->turbulenceOriginZ}.GetValueAtTime(t);
    // The amount is read from the field called turbulencePosition; phys_curl_manipulator takes its
    // strength from the same field.
    amount = number_at(record, &SimForceData::turbulencePosition, t);
    noise_scale = number_at(record, &SimForceData::turbulenceFractalScale, t) / 10.0f;
    // apply_infinite divides by this scale, so 0 must not get through.
    if (noise_scale == 0.0f)
        noise_scale = 1.0f;
    octaves = number_at(record, &SimForceData::turbulenceLevels, t);
    persistence = number_at(record, &SimForceData::turbulenceAmplitude, t) / 100.0f;
    frequency = number_at(record, &SimForceData::turbulenceFrequency, t) / 100.0f;
    // The noise time is fixed when the manipulator is built and shared by all particles. Speed 5
    // at time 2 with evolution 3 gives 5 / 10 x 2 + 3 = 4.
    evolution = number_at(record, &SimForceData::turbulenceEvolutionSpeed, t) / 10.0f * t +
                number_at(record, &SimForceData::turbulenceEvolution, t);
    noise_offset = {number_at(record, &SimForceData::turbulenceOffsetX, t),
                    number_at(record, &SimForceData::turbulenceOffsetY, t),
                    number_at(record, &SimForceData::turbulenceOffsetZ, t)};
    sphere_size = number_at(record, &SimForceData::turbulenceSphereSize, t);
    sphere_feather = number_at(record, &SimForceData::turbulenceSphereFeather, t) / 100.0f;
}

void physics_turb_manipulator::apply(particle_info& particle) {
    // Any other value of affect leaves the particle alone.
    if (affect == kInfinite)
        apply_infinite(particle);
    else if (affect == kSphere)
        apply_sphere(particle);
}

void physics_turb_manipulator::apply_infinite(particle_info& particle) {
    const render::vec3 p = particle.position;
    const float inverse_scale = 1.0f / noise_scale;
    const float X = p.x * inverse_scale + noise_offset.x;
    const float Y = p.y * inverse_scale + noise_offset.y;
    const float Z = p.z * inverse_scale + noise_offset.z;
    // Samples the noise at the particle's scaled and offset position. The channel constant is
    // added to all three coordinates, so the channels are one noise field read at points shifted
    // along the diagonal.
    const auto N = [&](float k) {
        return quorvale_noise_xyzt(octaves, persistence, frequency, X + k, Y + k, Z + k, evolution);
    };
    const float A = amount;
    render::vec3& v = particle.velocity;

    switch (type) {
    case kNormal: {
        const float n1 = N(kChannel1);
        const float n2 = N(kChannel2);
        const float n3 = N(kChannel3);
        v.x += n1 * A;
        v.y += n2 * A;
        v.z += n3 * A;
        break;
    }
    // The two spherical types add the change from the position to the point the Turbulence node
    // would move the particle to.
    case kSpherical: {
        const render::vec3 D{p.x - origin.x, p.y - origin.y, p.z - origin.z};
        const float r = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
        // A particle at the origin has no direction to move along.
        if (!(r > 0.0f))
            break;
        // The change works out as N x A along the unit vector away from the origin. With r = 10
        // and N x A = 5, f is 1.5 and the velocity gains 5 outwards; a negative product pushes
        // inwards.
        const float f = (N(kChannel1) * A + r) / r;
        v.x += origin.x + D.x * f - p.x;
        v.y += origin.y + D.y * f - p.y;
        v.z += origin.z + D.z * f - p.z;
        break;
    }
    case kSpherical2: {
        // Here the noise scales the offset itself, so the push grows with distance. A = 100 with
        // noise 0 gives f = 1 and no change; noise 0.2 gives 1.2 and adds a fifth of the offset.
        // An f below 1 pulls towards the origin.
        const float f = N(kChannel1) + A / 100.0f;
        v.x += origin.x + (p.x - origin.x) * f - p.x;
        v.y += origin.y + (p.y - origin.y) * f - p.y;
        v.z += origin.z + (p.z - origin.z) * f - p.z;
        break;
    }
    case kAxis: {
        // A single sample of the second channel drives the chosen axis, so the other components
        // keep their values.
        const float s = N(kChannel2) * A;
        if (axis == kAxisX) {
            v.x += s;
        } else if (axis == kAxisY) {
            v.y += s;
        } else if (axis == kAxisZ) {
            v.z += s;
        } else if (axis == kAxisNormal) {
            render::vec3 n;
            // A particle without a usable normal gets no push.
            if (unit_vector(particle.normal, n)) {
                v.x += s * n.x;
                v.y += s * n.y;
                v.z += s * n.z;
            }
        }
        break;
    }
    case kOneSide: {
        // Half is taken off the noise before scaling: a sample of 0.75 with A = 10 gives 2.5, and
        // a sample of 0.25 gives -2.5.
        const double s = static_cast<double>(A) * (static_cast<double>(N(kChannel2)) - 0.5);
        if (axis == kAxisX) {
            v.x = static_cast<float>(static_cast<double>(v.x) + s);
        } else if (axis == kAxisY) {
            v.y = static_cast<float>(static_cast<double>(v.y) + s);
        } else if (axis == kAxisZ) {
            v.z = static_cast<float>(static_cast<double>(v.z) + s);
        } else if (axis == kAxisNormal) {
            render::vec3 n;
            if (unit_vector(particle.normal, n)) {
                const float sf = static_cast<float>(s);
                // Subtracted, so a positive s pushes against the normal, whereas the kAxis case
                // pushes along it.
                v.x -= sf * n.x;
                v.y -= sf * n.y;
                v.z -= sf * n.z;
            }
        }
        break;
    }
    default:
        break;
    }
}

void physics_turb_manipulator::apply_sphere(particle_info& particle) {
    const render::vec3 D{particle.position.x - origin.x, particle.position.y - origin.y,
                         particle.position.z - origin.z};
    const float r = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
    // Since r is not negative, passing this test also proves that sphere_size is above 0, which
    // the division below relies on. Not-a-number distances are turned away too.
    if (!(r < sphere_size))
        return;
    // apply_infinite adds straight into the velocity, so the value from before has to be kept for
    // the blend.
    const render::vec3 saved = particle.velocity;
    apply_infinite(particle);

    const float F = sphere_feather;
    // Without a feather the turbulence has full strength right up to the surface.
    if (!(F > 0.0f))
        return;
    const float c = std::min(std::max(r / sphere_size, 0.0f), 1.0f);
    // Here the smooth step runs from 0 at the centre to 1 at the surface, the reverse of the
    // spherical force's.
    const float s = ((6.0f * c - 15.0f) * c + 10.0f) * c * c * c;
    if (!(s > 1.0f - F && amount > 0.0f))
        return;
    // Share of the old velocity to restore. With F = 0.4 and s = 0.8 it is (0.8 - 0.6) / 0.4 =
    // 0.5. At the surface it reaches 1, which meets the untouched velocity outside without a jump.
    // A feather above 1 weakens even the centre: F = 2 gives 0.5 there.
    const float w = (s - (1.0f - F)) / F;
    render::vec3& v = particle.velocity;
    v = {saved.x * w + v.x * (1.0f - w), saved.y * w + v.y * (1.0f - w), saved.z * w + v.z * (1.0f - w)};
}

// Flow field.

std::int32_t curl_noise_field::octaves_from(float levels) {
    // The limit is applied before the cast, because a float too large for the integer type cannot
    // be converted. 2.7 gives 2 and 100 gives 32.
    return levels >= 1.0f ? static_cast<std::int32_t>(std::min(levels, static_cast<float>(kMaxOctaves))) : 0;
}

render::vec3 curl_noise_field::potential(const render::vec3& u) const {
    // XYZ: space (x, y, z), time flow_time. XY: space (x, y, flow_time), a fixed time.
    const bool planar = axis == kAxisXY;
    const double time = planar ? 0.001 : static_cast<double>(flow_time);
    const float t1 = static_cast<float>(time);
    // The shifts are added in double and rounded once afterwards.
    const float t2 = static_cast<float>(time + 0.123);
    const float t3 = static_cast<float>(time + 1.051);
    const float inverse_period = 1.0f / period0;
    render::vec3 sum;
    float weight = weight0;
    for (std::int32_t k = 0; k < octave_count; ++k) {
        // Frequencies rise linearly, not by doubling: a period0 of 0.5 gives scales 2, 4, 6 for
        // the first three octaves, with weights halving each time.
        const float scale = static_cast<float>(k + 1) * inverse_period;
        // In the planar mode the third coordinate is the unscaled flow_time, so all octaves move
        // through the noise at the same pace.
        const render::vec3 v{u.x * scale, u.y * scale, planar ? flow_time : u.z * scale};
        // The three components read the same noise function; the differing shifts in space and
        // time keep them apart. With equal arguments they would be identical.
        sum.x += weight * quorvale_noise_base_xyzt(v.x, v.y, v.z, t1);
        sum.y += weight * quorvale_noise_base_xyzt(v.x + 40.53f, v.y + 133.242f, v.z + 232.983f, t2);
        sum.z += weight * quorvale_noise_base_xyzt(v.x + 12.433f, v.y - 423.225f, v.z + 35.283f, t3);
        weight *= 0.5f;
    }
    return sum;
}

render::vec3 curl_noise_field::flow(const render::vec3& q) const {
    // A period of 0 puts every octave at infinite coordinates: no flow.
    if (octave_count < 1 || !(period0 != 0.0f) || !std::isfinite(period0))
        return {};
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
        return {};
    const float e = kCurlStep;
    const float inv = 1.0f / (2.0f * e);
    // Each call returns all three components, so one pair of samples per direction serves every
    // derivative along it. In XYZ that makes six calls of three noise reads per octave: 72 reads
    // for four octaves.
    const render::vec3 px1 = potential({q.x + e, q.y, q.z});
    const render::vec3 px0 = potential({q.x - e, q.y, q.z});
    const render::vec3 py1 = potential({q.x, q.y + e, q.z});
    const render::vec3 py0 = potential({q.x, q.y - e, q.z});
    const float dPz_dy = (py1.z - py0.z) * inv;
    const float dPz_dx = (px1.z - px0.z) * inv;
    const float dPy_dx = (px1.y - px0.y) * inv;
    const float dPx_dy = (py1.x - py0.x) * inv;
    // The XY potential does not depend on z: its z derivatives are 0.
    float dPy_dz = 0.0f;
    float dPx_dz = 0.0f;
    // Skipping this pair in the planar mode saves a third of the work.
    if (axis != kAxisXY) {
        const render::vec3 pz1 = potential({q.x, q.y, q.z + e});
        const render::vec3 pz0 = potential({q.x, q.y, q.z - e});
        dPy_dz = (pz1.y - pz0.y) * inv;
        dPx_dz = (pz1.x - pz0.x) * inv;
    }
    // The curl of the potential. In the planar mode the z component can still be non-zero, because
    // it depends only on the x and y derivatives.
    return {dPz_dy - dPy_dz, dPx_dz - dPz_dx, dPy_dx - dPx_dy};
}

render::vec3 curl_noise_field::flow_at(const render::vec3& position) const {
    // A flow_scale of 0 produces coordinates that are not finite, which flow() answers with the
    // zero vector.
    return flow({position.x / flow_scale, position.y / flow_scale, position.z / flow_scale});
}

// Flow force.

phys_curl_manipulator::phys_curl_manipulator(SimForceData* record_, const SimRenderData&, float time_)
    : physics_record_manipulator(record_, time_) {
    if (record == nullptr)
        return;
    const float t = time;
    strength = number_at(record, &SimForceData::turbulencePosition, t) / 1000.0f;
    const float scale = number_at(record, &SimForceData::turbulenceFractalScale, t);
    // A noise scale of 2 gives 400, so 400 units of position span one noise unit; larger values
    // make broader swirls.
    flow_scale = scale == 0.0f ? 200.0f : 200.0f * scale;
    octave_count = octaves_from(number_at(record, &SimForceData::turbulenceLevels, t));
    weight0 = number_at(record, &SimForceData::turbulenceAmplitude, t) / 100.0f;
    // A parameter of 0 leaves the period at 0, which flow() treats as no flow.
    period0 = number_at(record, &SimForceData::turbulenceFrequency, t) / 1000.0f;
    // Both terms are divided by 100: speed 50 at time 2 with evolution 100 gives 1 + 1 = 2.
    flow_time = number_at(record, &SimForceData::turbulenceEvolutionSpeed, t) / 100.0f * t +
                number_at(record, &SimForceData::turbulenceEvolution, t) / 100.0f;
}

void phys_curl_manipulator::apply(particle_info& particle) {
    // The field depends on the position alone, so earlier velocity changes do not affect the
    // sample.
    const render::vec3 F = flow_at(particle.position);
    particle.velocity.x += F.x * strength;
    particle.velocity.y += F.y * strength;
    particle.velocity.z += F.z * strength;
}

} // namespace particles
