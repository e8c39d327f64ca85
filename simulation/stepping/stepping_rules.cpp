/*
 * Turns seeds into random states and decides what a birth event spawns, without keeping any state
 * between calls. A bundle seed can be stepped by minstd_next and expanded by derive_triple, after
 * which next_instance_state changes the triple in place, so the number and order of those calls
 * fix the states that come out. On the spawning side, plan_birth_event combines emitter kind,
 * emitting type and position in the run, and takes its all_points answer from emits_all_points.
 */
#include "simulation/stepping/stepping_rules.h"

#include <cmath>

#include "simulation/emission/emitter_generator.h"

namespace particles {

std::uint32_t bundle_seed(float clone_shift, float emitter_seed, float particle_shift) {
    const float sum = clone_shift + (emitter_seed + particle_shift);
    const double whole = std::trunc(static_cast<double>(sum));
    std::uint32_t low = 0;
    // The limit lies just under 2^63, since converting a double outside the signed 64-bit range is
    // undefined. Negative sums wrap: -3 has the low word 4294967293, which reduces to 2147483646.
    if (std::isfinite(whole) && std::fabs(whole) < 9.2e18)
        low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)));
    const std::uint32_t seed = low % kMinstdModulus;
    return seed == 0 ? 1u : seed;
}

std::uint32_t minstd_next(std::uint32_t seed) {
    // The product needs up to 48 bits, hence the 64-bit operand. A seed of 0 would stay 0 for
    // good, which is why bundle_seed never returns it.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seed) * 48271u % kMinstdModulus);
}

instance_triple derive_triple(std::uint32_t seed) {
    instance_triple t;
    // A word below its limit has only bits that the masks in next_instance_state clear, so it
    // would become 0 and stay there. Seed 5 gives 5, 13 and 21.
    t.s1 = seed < 2 ? seed + 2 : seed;
    t.s2 = seed < 8 ? seed + 8 : seed;
    t.s3 = seed < 16 ? seed + 16 : seed;
    return t;
}

std::uint32_t next_instance_state(instance_triple& t) {
    t.s1 = ((t.s1 & ~1u) << 12) | (((t.s1 << 13) ^ t.s1) >> 19);
    t.s2 = ((t.s2 & ~7u) << 4) | (((t.s2 << 2) ^ t.s2) >> 25);
    t.s3 = ((t.s3 & ~15u) << 17) | (((t.s3 << 3) ^ t.s3) >> 11);
    // Only the returned value is reduced; the words in the triple keep their full 32 bits for the
    // next call.
    const std::uint32_t state = (t.s1 ^ t.s2 ^ t.s3) % kMinstdModulus;
    return state == 0 ? 1u : state;
}

namespace {

bool once_like(std::int32_t emitting) {
    return emitting == kEmittingOnce || emitting == kEmittingPattern || emitting == kEmittingRepeated;
}

bool default_or_once_like(std::int32_t emitting) {
    return emitting == kEmittingDefault || once_like(emitting);
}

} // namespace

bool emits_all_points(std::int32_t kind, std::int32_t emitting, std::int32_t path_emit_type,
                      std::int32_t model_emit_type) {
    switch (kind) {
    case kEmitterTextMask:
        return path_emit_type == 3 && once_like(emitting);
    case kEmitterGrid:
    case kEmitterSpline:
    case kEmitterLayerPath:
        return default_or_once_like(emitting);
    case kEmitterLight:
        return emitting == kEmittingOnce;
    case kEmitterObject:
        return (model_emit_type == 1 || model_emit_type == 2 || model_emit_type == 4) && once_like(emitting);
    default:
        return false;
    }
}

spawn_plan plan_birth_event(const spawn_inputs& in) {
    spawn_plan plan;
    const bool first_step = in.sub_step == 0;
    const bool first_birth = in.birth_index == 0;
    bool once_rule = first_step;
    switch (in.kind) {
    case kEmitterTextMask:
        once_rule = in.path_emit_type == 1 || in.path_emit_type == 2 ? first_step
                    : in.path_emit_type == 3                         ? first_birth
                                                                     : true;
        plan.count = in.path_emit_type == 3 ? in.count : 1;
        break;
    case kEmitterGrid:
    case kEmitterSpline:
        once_rule = first_birth;
        plan.count = in.count;
        break;
    case kEmitterLight:
        plan.count = in.count;
        break;
    case kEmitterObject: {
        const std::int32_t om = in.model_emit_type;
        const bool per_element = om == 1 || om == 2 || om == 4;
        once_rule = per_element ? first_birth : (om == 3 || om == 5) ? first_step : true;
        plan.count = per_element ? in.count : 1;
        break;
    }
    case kEmitterLayerPath:
        once_rule = in.randomize ? first_step : first_birth;
        plan.count = in.count;
        break;
    default:
        break;
    }
    // once_rule matters only for kEmittingOnce; every other emitting type emits at each birth. A
    // grid of 25 points set to once emits at birth 0 with all_points set, and birth 1 emits
    // nothing.
    plan.emits = in.emitting != kEmittingOnce || once_rule;
    plan.all_points = emits_all_points(in.kind, in.emitting, in.path_emit_type, in.model_emit_type);
    return plan;
}

std::int32_t single_point_index(std::int64_t birth_index, std::int32_t count) {
    if (count <= 0)
        return -1;
    const std::int64_t r = birth_index % count;
    // The remainder takes the sign of the dividend, so birth -1 with 4 points gives -1 and is
    // lifted to 3.
    return static_cast<std::int32_t>(r < 0 ? r + count : r);
}

double longest_life(double life, double life_random_percent) {
    return std::fabs(life) * (1.0 + std::fabs(life_random_percent) / 100.0) * (1.0 + 1e-6);
}

float depth_of_field_radius(double depth, double focus, double focal_length, double aperture, double scale) {
    // Depth 200, focus 100, focal length 50, aperture 2 and scale 1 give c = 10000 / 10000 = 1 and
    // a radius of 2.
    const double c = std::fabs((depth - focus) * focal_length * aperture / ((focus - focal_length) * depth));
    if (!std::isfinite(c) || !(c > 0.01))
        return 0.0f;
    return static_cast<float>(2.0 * c * scale);
}

} // namespace particles
