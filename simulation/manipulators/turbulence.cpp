// The Turbulence node's manipulator. Arithmetic is single precision; the steps that mix in doubles
// (ages, the one-sided displacement, the size and opacity factors, the rotation's products with pi)
// say so.

#include "simulation/manipulators/turbulence.h"
#include "simulation/manipulators/manipulator_kinds.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/maths/quaternion.h"
#include "simulation/noise/quorvale_noise.h"
#include "simulation/stepping/display_particles.h"

namespace particles {

namespace {

constexpr double kPi = 3.141592653589793;

// Channel offsets of the noise coordinates: displacement (three), size and colour, opacity.
constexpr float kChannel1 = 0.0f;
// A channel's offset is added to all three coordinates, so the channels read one noise field at
// shifted places and differ from each other.
constexpr float kChannel2 = 1.242f;
constexpr float kChannel3 = 2.983f;
constexpr float kChannel4 = 4.523f;
constexpr float kChannel5 = 34.3423f;

// Offsets at or below this count as none.
constexpr double kNegligible = 1e-6;

// The smallest "Noise Scale" step of the control, / 10: the scale a zero scale samples at.
constexpr float kFinestNoiseScale = 0.01f;

// Display: axis markers at k x 2 for k = -500 .. 500 through the origin.
constexpr std::int32_t kMarkerCount = 500;
constexpr float kMarkerSpacing = 2.0f;

// The node's over-life table: the frame's caches normally hold it; a record without one gets it
// made here, and a record whose cache is of another kind keeps it while the manipulator owns a
// table of its own.
std::shared_ptr<const cached_curve> turbulence_over_life(SimForceData* record) {
    // Stays null until a cache of the right type is found; each step below runs only if the one
    // before it left nothing usable.
    std::shared_ptr<const turbulence_cached_params> cache;
    if (record != nullptr) {
        cache = std::dynamic_pointer_cast<const turbulence_cached_params>(record->cachedParams);
        if (!cache) {
            // The cache is read again from the record after this call, and the cast is repeated
            // because the record may still hold one of another type.
            cache_over_life_params({record});
            cache = std::dynamic_pointer_cast<const turbulence_cached_params>(record->cachedParams);
        }
        if (!cache)
            cache = std::make_shared<const turbulence_cached_params>(record);
    } else {
        cache = std::make_shared<const turbulence_cached_params>();
    }
    // The returned pointer addresses the curve but shares ownership of the whole cache, so the
    // table lives as long as the manipulator holds it, even if the record's cache is replaced.
    return {cache, &cache->turbulence_over_life};
}

float clamp_unit(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

// The unit vector along v; false for a zero-length (or non-finite) vector.
bool unit_vector(const render::vec3& v, render::vec3& out) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a not-a-number length fails too; out is then left
    // untouched.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    out = {v.x / length, v.y / length, v.z / length};
    return true;
}

} // namespace

// Reads every parameter at the build time and turns percentages into factors. Without a record,
// affect stays 0, which makes apply do nothing.
turbulence_manipulator::turbulence_manipulator(SimForceData* record_, float time_)
    : record_manipulator(record_, time_), over_life(turbulence_over_life(record_)),
      noise(&quorvale_noise_xyzt) {
    if (record != nullptr) {
        const float t = time;
        type = SimParamPopupAt(record->turbulenceType, t);
        axis = SimParamPopupAt(record->turbulenceAxisChoice, t);
        affect = SimParamPopupAt(record->turbulenceAffect, t);
        properties = SimParamPopupAt(record->turbulenceApplyType, t);
        randomize = SimParamNumberAt(record->turbulenceRandomize, t) / 100.0f;
        origin = SimParamPos3D{record->turbulenceOriginXY, record->turbulenceOriginZ}.GetValueAtTime(t);
        position_offset = SimParamNumberAt(record->turbulencePosition, t);
        scale_offset = SimParamNumberAt(record->turbulenceScale, t) / 100.0f;
        // Colour gets twice the range of the other percentages: 50 becomes 1.0.
        color_offset = SimParamNumberAt(record->turbulenceColour, t) * 2.0f / 100.0f;
        opacity_offset = SimParamNumberAt(record->turbulenceOpacity, t) / 100.0f;
        rotation_offset = SimParamNumberAt(record->turbulenceRotation, t) / 100.0f;
        noise_scale = SimParamNumberAt(record->turbulenceFractalScale, t) / 10.0f;
        octaves = SimParamNumberAt(record->turbulenceLevels, t);
        persistence = SimParamNumberAt(record->turbulenceAmplitude, t) / 100.0f;
        frequency = SimParamNumberAt(record->turbulenceFrequency, t) / 100.0f;
        // Speed is multiplied by the build time: speed 20 at time 3 with an evolution of 5 gives
        // 20 / 10 * 3 + 5 = 11.
        evolution = SimParamNumberAt(record->turbulenceEvolutionSpeed, t) / 10.0f * t +
                    SimParamNumberAt(record->turbulenceEvolution, t);
        noise_offset = {SimParamNumberAt(record->turbulenceOffsetX, t),
                        SimParamNumberAt(record->turbulenceOffsetY, t),
                        SimParamNumberAt(record->turbulenceOffsetZ, t)};
        sphere_size = SimParamNumberAt(record->turbulenceSphereSize, t);
        sphere_feather = SimParamNumberAt(record->turbulenceSphereFeather, t) / 100.0f;
    }
    // A scale of 0, which is also the value without a record, divides to infinity and is replaced
    // below by 1 / 0.01 = 100.
    inverse_scale = 1.0f / noise_scale;
    // A zero scale would put the noise at infinite coordinates (not-a-number positions).
    if (!std::isfinite(inverse_scale))
        inverse_scale = 1.0f / kFinestNoiseScale;
    // The initialiser list sets just the shared pointer; this call fills the sample pointer, count
    // and varying flag that over_life_at reads.
    use_over_life(over_life);
}

// The raw pointer, count and flag mirror over_life and must change with it. Assigning over_life
// directly would leave samples_ pointing into the old table, so replace the curve through this
// method.
void turbulence_manipulator::use_over_life(std::shared_ptr<const cached_curve> curve) {
    over_life = std::move(curve);
    samples_ = over_life ? over_life->samples.data() : nullptr;
    sample_count_ = over_life ? over_life->samples.size() : 0u;
    varying_ = over_life && over_life->varying != 0;
}

float turbulence_manipulator::over_life_at(const particle_info& particle) const {
    // The order matters: the empty test must come before samples_[0] is read.
    if (sample_count_ == 0)
        return 0.0f;
    if (!varying_)
        return samples_[0];
    // Age past the end of life counts as phase 1. The table is indexed in thousandths: age 0.25 of
    // life 1 reads sample 250, and phase 1 asks for sample 1000, which the last line limits to the
    // final entry.
    const double phase = std::min(particle.age / particle.life, 1.0);
    // A phase not above 0 (or not a number) reads the first sample.
    const std::size_t i = phase > 0.0 ? static_cast<std::size_t>(std::floor(phase * 1000.0)) : 0u;
    return samples_[std::min(i, sample_count_ - 1)];
}

// Any other value of affect leaves the particle untouched and draws no random number.
void turbulence_manipulator::apply(particle_info& particle) {
    if (affect == kInfinite)
        apply_infinite(particle);
    else if (affect == kSphere)
        apply_sphere(particle);
}

void turbulence_manipulator::apply_infinite(particle_info& particle) {
    const float d = over_life_at(particle);
    // The draw comes before the early return, so a particle's random sequence advances by the same
    // amount whether or not any offset is set. With the default limits, l lies within plus or
    // minus randomize.
    const float l = particle_random(particle, random_min, random_max) * randomize;
    const float P = position_offset;
    // The offset varied per particle, P * (1 + l): P 40 with l -0.5 gives 20.
    const float V = l * P + P;
    // Position is tested by magnitude because a negative offset displaces as well; the other four
    // act only when positive.
    if (scale_offset <= kNegligible && color_offset <= kNegligible && opacity_offset <= kNegligible &&
        rotation_offset <= kNegligible && std::fabs(P) <= kNegligible)
        return;

    // A copy, because p below refers to the live position and changes in the switch. All noise
    // channels, including the later size and opacity ones, are sampled at this undisplaced point,
    // and noise-only mode restores it.
    const render::vec3 at = particle.position;
    const float n1 = channel(at, kChannel1);
    const float n2 = channel(at, kChannel2);
    const float n3 = channel(at, kChannel3);
    // Masks for the rotation step at the end: the axis modes zero the two axes that were not
    // chosen.
    float mx = 1.0f;
    float my = 1.0f;
    float mz = 1.0f;
    render::vec3& p = particle.position;

    switch (type) {
    case kNormal:
        p.x += V * n1 * d;
        p.y += V * n2 * d;
        p.z += V * n3 * d;
        break;
    case kSpherical: {
        const render::vec3 D{p.x - origin.x, p.y - origin.y, p.z - origin.z};
        const float r = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
        // A particle at the origin has no direction to move along.
        if (r > 0.0f) {
            // Changes the distance from the origin from r to r + V * n1 * d along the same
            // direction: r 10 with a displacement of 5 gives f 1.5 and distance 15.
            const float f = (V * n1 * d + r) / r;
            p = {origin.x + D.x * f, origin.y + D.y * f, origin.z + D.z * f};
        }
        break;
    }
    case kSpherical2: {
        // The distance is multiplied by this factor directly, without the random draw or the
        // over-life value: P 50 with n1 0.25 puts the particle at 0.75 of its distance.
        const float f = P / 100.0f + n1;
        p = {origin.x + (p.x - origin.x) * f, origin.y + (p.y - origin.y) * f,
             origin.z + (p.z - origin.z) * f};
        break;
    }
    case kAxis: {
        // All axis choices use the second noise channel, so changing the axis keeps the amount and
        // changes only the direction.
        const float s = V * n2 * d;
        if (axis == kAxisX) {
            p.x += s;
            my = mz = 0.0f;
        } else if (axis == kAxisY) {
            p.y += s;
            mx = mz = 0.0f;
        } else if (axis == kAxisZ) {
            p.z += s;
            mx = my = 0.0f;
        } else if (axis == kAxisNormal) {
            // Along the normal the masks stay 1, so rotation can act on all three axes. A normal
            // without a length moves nothing.
            render::vec3 n;
            if (unit_vector(particle.normal, n)) {
                p.x += s * n.x;
                p.y += s * n.y;
                p.z += s * n.z;
            }
        }
        break;
    }
    case kOneSide: {
        // The noise is shifted down by 0.5 before scaling: V 10, d 1 and n2 0.8 give 3. The
        // product stays in double and is narrowed only when stored.
        const double s = static_cast<double>(d) * (static_cast<double>(V) * (static_cast<double>(n2) - 0.5));
        if (axis == kAxisX) {
            p.x = static_cast<float>(static_cast<double>(p.x) + s);
            my = mz = 0.0f;
        } else if (axis == kAxisY) {
            p.y = static_cast<float>(static_cast<double>(p.y) + s);
            mx = mz = 0.0f;
        } else if (axis == kAxisZ) {
            p.z = static_cast<float>(static_cast<double>(p.z) + s);
            mx = my = 0.0f;
        } else if (axis == kAxisNormal) {
            render::vec3 n;
            if (unit_vector(particle.normal, n)) {
                // Unlike in kAxis, a positive amount moves the particle against its normal.
                const float sf = static_cast<float>(s);
                p.x -= sf * n.x;
                p.y -= sf * n.y;
                p.z -= sf * n.z;
            }
        }
        break;
    }
    default:
        break;
    }

    if (properties == kNoiseOnly) {
        // A negative offset fails this test, so it adds no noise, although the displacement above
        // accepts one.
        if (P >= kNegligible) {
            // Maps noise from -1..1 to 0..1, lowered by the size of the random draw: n1 0.4 with l
            // -0.2 adds 0.2 + 0.3 = 0.5. Values add to what the particle already carries.
            const float base = 0.5f - std::fabs(l);
            particle.noise[0] += n1 * 0.5f + base;
            particle.noise[1] += n2 * 0.5f + base;
            particle.noise[2] += n3 * 0.5f + base;
        }
        // Undoes the displacement and leaves before size, colour, opacity and rotation are
        // touched.
        particle.position = at;
        return;
    }

    const float S = scale_offset;
    const float K = color_offset;
    // Size and colour share this channel, so they vary together; it is sampled only if one of them
    // needs it.
    const float n4 = S > 0.0f || K > 0.0f ? channel(at, kChannel4) : 0.0f;
    if (S > 0.0f) {
        // Equals 1 - d * (1 - l) * (n4 + 1) * S / 2. With d 1, l 0 and S 0.5, noise of 1 halves
        // the size and noise of -1 keeps it. The limit at 0 below prevents a negative size.
        const double f = 1.0 + static_cast<double>(d) *
                                   ((1.0 - static_cast<double>(l)) * static_cast<double>((n4 + 1.0f) * S)) *
                                   -0.5;
        particle.size = static_cast<float>(std::max(f, 0.0) * static_cast<double>(particle.size));
    }
    if (K > 0.0f) {
        // One factor for all three colour channels, brightening or darkening by the sign of the
        // noise: n4 0.5, K 0.4 and d 1 give 1.2.
        const float A = n4 * K * d + 1.0f;
        particle.colour.red = clamp_unit(particle.colour.red * A);
        particle.colour.green = clamp_unit(particle.colour.green * A);
        particle.colour.blue = clamp_unit(particle.colour.blue * A);
    }
    const float O = opacity_offset;
    if (O > 0.0f) {
        const float n5 = channel(at, kChannel5);
        // The same form as the size factor but without the random draw: n5 0, O 0.5 and d 1 give
        // 0.75.
        const double f = static_cast<double>((n5 + 1.0f) * O * d) * -0.5 + 1.0;
        particle.colour.alpha =
            static_cast<float>(std::max(f, 0.0) * static_cast<double>(particle.colour.alpha));
    }
    const float Q = rotation_offset;
    if (Q > 0.0f && particle.shape_kind >= 1 && particle.shape_kind <= 3) {
        // Noise of 1 stands for half a turn before Q and d scale it: n1 0.5, Q 0.5 and d 1 turn by
        // a quarter of pi.
        const float rx = static_cast<float>(static_cast<double>(n1 * mx) * kPi);
        const float ry = static_cast<float>(static_cast<double>(n2 * my) * kPi);
        const float rz = static_cast<float>(static_cast<double>(n3 * mz) * kPi);
        const float ax = rx * Q * d;
        const float ay = ry * Q * d;
        const float az = rz * Q * d;
        // The angles and the orientation quaternion both receive the same turn, so a change to one
        // must be made to the other.
        particle.rotation.x += ax;
        particle.rotation.y += ay;
        particle.rotation.z += az;
        store_quaternion(quaternion_from_euler(ax, ay, az) * load_quaternion(particle.orientation),
                         particle.orientation);
    }
}

void turbulence_manipulator::apply_sphere(particle_info& particle) {
    const render::vec3 D{particle.position.x - origin.x, particle.position.y - origin.y,
                         particle.position.z - origin.z};
    const float r = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
    // Particles on or outside the edge still take their draw, which keeps the random sequence
    // independent of where they are. A size of 0 or less also ends here for a finite r, so the
    // division by sphere_size below has a positive divisor.
    if (sphere_size <= r) {
        particle_random(particle, random_min, random_max);
        return;
    }
    // State from before the turbulence, needed by the blend; r was likewise measured before the
    // particle moved.
    const render::vec3 saved_position = particle.position;
    const float saved_size = particle.size;
    const render::rgba<float> saved_colour = particle.colour;

    apply_infinite(particle);

    const float b = clamp_unit(r / sphere_size);
    // A smooth step, 6b^5 - 15b^4 + 10b^3, flat at both ends: 0 at the centre, 0.5 halfway and 1
    // at the edge.
    const float s = ((6.0f * b - 15.0f) * b + 10.0f) * b * b * b;
    const float F = sphere_feather;
    // A feather of 0 leaves a hard edge and must not reach the division by F.
    if (!(F > 0.0f && s > 1.0f - F))
        return;
    // The weight of the saved state, 0 where the feather begins and 1 at the edge: F 0.5 with s
    // 0.75 gives 0.5.
    const float w = (s - (1.0f - F)) / F;
    const float c = 1.0f - w;
    const auto blend = [w, c](float saved, float current) { return saved * w + current * c; };
    render::vec3& p = particle.position;
    // The position fades whenever the turbulence moved it (a negative offset moves it too).
    const bool moved = p.x != saved_position.x || p.y != saved_position.y || p.z != saved_position.z;
    if (position_offset > 0.0f || moved)
        p = {blend(saved_position.x, p.x), blend(saved_position.y, p.y), blend(saved_position.z, p.z)};
    if (scale_offset > 0.0f)
        particle.size = blend(saved_size, particle.size);
    if (opacity_offset > 0.0f)
        particle.colour.alpha = blend(saved_colour.alpha, particle.colour.alpha);
    // Needs no condition: blending an unchanged colour with itself gives the same colour, apart
    // from rounding.
    particle.colour.red = blend(saved_colour.red, particle.colour.red);
    particle.colour.green = blend(saved_colour.green, particle.colour.green);
    particle.colour.blue = blend(saved_colour.blue, particle.colour.blue);
}

void turbulence_manipulator::apply_emitter_display(std::vector<particle_info>& display,
                                                   const render::matrix& camera, double size_factor) {
    if (record == nullptr || !record->showHelpers)
        return;
    render::matrix at = render::matrix::identity();
    at.m[0][3] = origin.x;
    at.m[1][3] = origin.y;
    at.m[2][3] = origin.z;
    std::vector<particle_info> markers;
    // Three axes of 2 * 500 + 1 markers each, 3003 in all.
    markers.reserve(3 * (2 * kMarkerCount + 1));
    add_axis_marker_particles(markers, at, kMarkerCount, kMarkerSpacing);
    for (particle_info& marker : markers) {
        // The same random state for every marker gives them all the same draw, so the bends show
        // the field and not random variation. Age 0.5 of life 1 reads the middle of the over-life
        // table.
        marker.random_state = 1;
        marker.age = 0.5;
        marker.age_with_offset = 0.5;
        marker.life = 1.0;
        // Runs on the local list, before the camera transform, because the noise is sampled at
        // simulation positions and particles already in display must not be bent.
        apply(marker);
    }
    transform_display_particles(kDisplayPositionOnly, markers, display, camera, size_factor);

    if (affect == kSphere) {
        // The sphere itself does not go through apply, so it is drawn at its true centre and size.
        particle_info sphere = display_particle();
        sphere.shape_kind = 0;
        sphere.position = origin;
        sphere.size = sphere_size;
        sphere.colour = {0.105f, 0.5f, 0.5f, 1.0f};
        sphere.random_state = 1;
        sphere.age = 0.5;
        sphere.life = 1.0;
        transform_display_particles(kDisplayDisc, {sphere}, display, camera, size_factor);
    }
}

} // namespace particles
