#include "framework/memory/huge_pages.h"

#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Ranges without a whole huge page, or that would wrap around the address space, are left alone.
TEST(HugePages, RangesWithoutAWholeHugePageAreLeftAlone) {
    std::vector<char> small(4096, 'x');
    const struct {
        void* begin;
        std::size_t bytes;
    } cases[] = {
        {nullptr, std::size_t{64} << 20},
        {small.data(), 0},
        {small.data(), small.size()},
        {reinterpret_cast<void*>(UINTPTR_MAX - 4095), std::size_t{8} << 20},
    };
    for (const auto& c : cases)
        huge_pages::advise(c.begin, c.bytes);
    EXPECT_EQ(small, std::vector<char>(4096, 'x'));
}

// The advice changes neither the elements a list holds nor those appended into its reserved room.
TEST(HugePages, AListKeepsItsElementsAndFillsItsReservedRoom) {
    std::vector<std::uint64_t> list(1000);
    std::iota(list.begin(), list.end(), 0);
    list.reserve(std::size_t{3} << 20); // 24 MiB: whole huge pages past the elements
    huge_pages::advise_spare_capacity(list);
    const std::size_t capacity = list.capacity();
    for (std::uint64_t i = 1000; i < capacity; ++i)
        list.push_back(i);
    ASSERT_EQ(list.capacity(), capacity);
    for (std::size_t i = 0; i < list.size(); i += 4099)
        EXPECT_EQ(list[i], i);
    EXPECT_EQ(list.back(), capacity - 1);
}

} // namespace
