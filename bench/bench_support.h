#pragma once

// Pieces the benchmarks share: a repeatable stream of numbers for their inputs and a clock of the
// calling thread's processor time, which still compares two loops fairly on a loaded machine.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace bench_support {

// A linear congruential stream of floats in [0, 1).
struct lcg {
    std::uint32_t state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
};

// The calling thread's processor time, as a std::chrono clock.
struct thread_cpu_clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<thread_cpu_clock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

} // namespace bench_support
