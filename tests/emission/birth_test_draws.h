#pragma once

// Random states for the birth tests: the state that reaches a chosen Park-Miller state after a number
// of draws, so that a test can put an exact value at a chosen draw.

#include <cstdint>

namespace birth_test {

// The state that reaches `target` after `steps` steps x -> 16807 x mod (2^31 - 1); the inverse of
// 16807 is 16807^(p - 2).
inline std::uint32_t state_before(std::uint32_t target, int steps) {
    constexpr std::uint64_t p = 2147483647u;
    std::uint64_t inverse = 1;
    for (std::uint64_t base = 16807, e = p - 2; e != 0; e >>= 1, base = base * base % p)
        if (e & 1)
            inverse = inverse * base % p;
    std::uint64_t x = target;
    for (int i = 0; i < steps; ++i)
        x = x * inverse % p;
    return static_cast<std::uint32_t>(x);
}

} // namespace birth_test
