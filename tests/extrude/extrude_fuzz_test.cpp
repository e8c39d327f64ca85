// Random outlines (repeated, crossing, huge and non-finite points) through compound outlines, caps and
// walls, as the fuzz target feeds them; the seed corpus first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "fuzz/fuzz_extrude_input.h"
#include "tests/support/fuzz_seed.h"

TEST(ExtrudeFuzz, SeedsAndRandomInputsBuildMeshesWithValidIndices) {
    const std::filesystem::path corpus = std::filesystem::path(QUORVALE_SOURCE_DIR) / "fuzz/corpus/extrude";
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                              std::istreambuf_iterator<char>());
        fuzz_extrude::run(bytes.data(), bytes.size());
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
    test_support::FuzzSeed seed;
    std::mt19937 random(seed.value());
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> bytes(std::size_t(random() % 600));
        for (auto& b : bytes)
            b = std::uint8_t(random());
        fuzz_extrude::run(bytes.data(), bytes.size());
    }
}
