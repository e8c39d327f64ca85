#pragma once

// The seed of a randomised test: QUORVALE_FUZZ_SEED when it is set, else a fresh one from
// std::random_device, so that each run draws new inputs. The seed is printed, and named in every
// failure of the test, so that a failing run can be replayed.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>

namespace test_support {

class FuzzSeed {
public:
    FuzzSeed() : value_(Draw()), trace_(__FILE__, __LINE__, Text()) { std::cout << Text() << std::endl; }
    FuzzSeed(const FuzzSeed&) = delete;
    FuzzSeed& operator=(const FuzzSeed&) = delete;

    std::uint32_t value() const { return value_; }

private:
    std::string Text() const {
        return "fuzz seed: " + std::to_string(value_) +
               " (replay with QUORVALE_FUZZ_SEED=" + std::to_string(value_) + ")";
    }
    static std::uint32_t Draw() {
        const char* text = std::getenv("QUORVALE_FUZZ_SEED");
        if (text == nullptr || *text == '\0')
            return std::random_device{}();
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(text, &end, 10);
        if (errno != 0 || *end != '\0' || *text == '-' || value > std::numeric_limits<std::uint32_t>::max()) {
            ADD_FAILURE() << "QUORVALE_FUZZ_SEED=" << text << " is not a number from 0 to 4294967295";
            return 0;
        }
        return static_cast<std::uint32_t>(value);
    }

    std::uint32_t value_;
    testing::ScopedTrace trace_;
};

} // namespace test_support
