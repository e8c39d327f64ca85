#pragma once

// The arithmetic of a bundle run that needs nothing of the run itself: the bundle seed and its
// per-sub-step advance, the instance triple, the sub-step count, the birth clock, the spawn decision
// of a birth event, the too-early bound and the depth-of-field radius.

#include <cstdint>

namespace particles {

inline constexpr std::uint32_t kMinstdModulus = 2147483647u; // 2^31 - 1

// The bundle seed of (clone seed shift c, emitter seed e, particle seed shift p): the single-precision
// sum c + (e + p) truncated toward zero, its low 32 bits reduced modulo 2^31 - 1, 0 becoming 1. A sum
// that is not finite or lies beyond the 64-bit range counts as 0.
std::uint32_t bundle_seed(float clone_shift, float emitter_seed, float particle_shift);

// seed x 48271 mod (2^31 - 1).
std::uint32_t minstd_next(std::uint32_t seed);

// The three-word state of the particle instances of one sub-step.
struct instance_triple {
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    std::uint32_t s3 = 0;
};

// The triple of a sub-step from the advanced bundle seed: each word is the seed, raised by 2, 8 or 16
// when below that value.
instance_triple derive_triple(std::uint32_t seed);

// Advances the triple once and returns the instance's random state: (s1 ^ s2 ^ s3) mod (2^31 - 1),
// 0 becoming 1.
std::uint32_t next_instance_state(instance_triple& triple);

// Target times reach a run in single precision: a time that rounds to just below a sub-step bound
// counts as on it. The allowance is a few units in the last place of a float time.
inline double time_allowance(double t) {
    return (t < 0.0 ? -t : t) * 4.76837158203125e-7; // 2^-21
}

// Whether sub-step i runs for the target time t with sub-step length dt: t + dt / 4 >= (i + 1) dt
// (within the time allowance).
inline bool runs_sub_step(double t, double dt, std::int64_t i) {
    return t + 0.25 * dt + time_allowance(t) >= static_cast<double>(i + 1) * dt;
}

// Whether sub-step i is the last one: sub-step i + 1 does not run.
inline bool is_last_sub_step(double t, double dt, std::int64_t i) {
    return !runs_sub_step(t, dt, i + 1);
}

// The birth clock of a run.
struct birth_clock {
    double rate = 0.0; // sub-steps per second
    double dt = 0.0;   // sub-step length, seconds
    double t0 = 0.0;
    double t1 = 0.0;
    double accumulator = 1.0; // fraction of a birth period already elapsed
    std::int64_t counter = 0; // births since time 0, carried out or not
};

inline constexpr double kAccumulatorLimit = 0.999999999;

// The births of the clock's current sub-step [t0, t1] at rate r (per second): `birth(index, time)`
// runs for each birth instant in order and returns false to stop the run (the clock is then left as
// it stands). With r not above 0 (or not finite) nothing is born and the accumulator stays. A period
// too small to move the birth time on ends the step's births after the first instant.
template <class Birth> void run_births(birth_clock& clock, double r, Birth&& birth) {
    if (clock.accumulator > kAccumulatorLimit)
        clock.accumulator = kAccumulatorLimit;
    if (!(r > 0.0) || !(r <= 1.7976931348623157e308))
        return;
    const double period = 1.0 / r;
    double b = (1.0 - clock.accumulator) * period + clock.t0;
    if (b > clock.t1) {
        clock.accumulator = clock.accumulator + r * clock.dt;
        return;
    }
    double last = b;
    while (b <= clock.t1) {
        if (!birth(clock.counter, b))
            return;
        ++clock.counter;
        last = b;
        const double next = b + period;
        if (!(next > b))
            break;
        b = next;
    }
    clock.accumulator = r * (clock.t1 - last);
}

// The inputs of the spawn decision of one birth event.
struct spawn_inputs {
    std::int32_t kind = 0;            // emitter type
    std::int32_t emitting = 0;        // emitting type
    std::int32_t count = 0;           // the generator's point count
    std::int32_t path_emit_type = 0;  // "Text / Mask Emit Type:"
    std::int32_t model_emit_type = 0; // object "Emit Type:"
    bool randomize = false;           // the generator's random-point flag
    std::int64_t sub_step = 0;
    std::int64_t birth_index = 0;
};

struct spawn_plan {
    bool emits = true;       // "Once" lets this birth event emit
    std::int32_t count = 1;  // point count used
    bool all_points = false; // one instance per point
};

spawn_plan plan_birth_event(const spawn_inputs& in);

// Whether a rate is divided by the point count: the all-points cases of plan_birth_event.
bool emits_all_points(std::int32_t kind, std::int32_t emitting, std::int32_t path_emit_type,
                      std::int32_t model_emit_type);

// The point index of a single-instance birth event: n mod count, never negative; -1 for a count of
// 0 or less (no instance runs).
std::int32_t single_point_index(std::int64_t birth_index, std::int32_t count);

// A bound on the life a particle of life L and life randomness Lr (percent) can get from a signed
// draw in [-1, 1): |L| (1 + |Lr| / 100), widened by a relative 1e-6 so that rounding in single
// precision never puts a drawn life above it.
double longest_life(double life, double life_random_percent);

// Depth of field: the blur radius of a particle at camera depth D, for focus distance S, focal
// length f, aperture A and blur scale: c = |(D - S) f A / ((S - f) D)|, radius 2 c scale when c >
// 0.01, else 0; also 0 when c is not finite (D = 0 or S = f).
float depth_of_field_radius(double depth, double focus, double focal_length, double aperture, double scale);

} // namespace particles
