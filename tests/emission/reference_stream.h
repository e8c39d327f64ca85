#pragma once

// A Park-Miller stream kept apart from the code under test: state x 16807 mod (2^31 - 1), value
// (state - 1) x 2^-31 x (hi - lo) + lo in single precision, drawn again while not below hi.

#include <cstdint>

struct reference_stream {
    std::uint64_t state;
    float next(float lo, float hi) {
        for (;;) {
            state = state * 16807u % 2147483647u;
            const float v = static_cast<float>(state - 1) * 4.656613e-10f * (hi - lo) + lo;
            if (v < hi)
                return v;
        }
    }
    float s() { return next(-1.0f, 1.0f); }
    float u() { return next(0.0f, 1.0f); }
    float h() { return (s() + 1.0f) * 0.5f; }
};
