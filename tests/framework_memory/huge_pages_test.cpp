#include "framework/memory/huge_pages.h"

#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

using huge_pages::kPageBytes;

const void* at(std::uintptr_t address) {
    return reinterpret_cast<const void*>(address);
}

// The range advised: only the whole 2 MiB pages inside the buffer, never a byte outside it.
TEST(HugePages, OnlyWholePagesInsideTheRangeAreAdvised) {
    const std::uintptr_t base = 64 * kPageBytes;
    const struct {
        const char* name;
        const void* begin;
        std::size_t bytes;
        std::uintptr_t first, last; // first == last: nothing
    } cases[] = {
        {"aligned, three pages", at(base), 3 * kPageBytes, base, base + 3 * kPageBytes},
        {"unaligned start and end", at(base + 100), 3 * kPageBytes, base + kPageBytes, base + 3 * kPageBytes},
        {"one page's size, unaligned", at(base + 1), kPageBytes, 0, 0},
        {"under a page", at(base), kPageBytes - 1, 0, 0},
        {"spanning a boundary without a whole page", at(base + kPageBytes / 2), kPageBytes + 4096, 0, 0},
        {"null", nullptr, 8 * kPageBytes, 0, 0},
        {"wrapping around the address space", at(UINTPTR_MAX - 4095), 4 * kPageBytes, 0, 0},
        {"near the top of the address space", at(UINTPTR_MAX - 3 * kPageBytes + 1), 2 * kPageBytes,
         UINTPTR_MAX - 3 * kPageBytes + 1, UINTPTR_MAX - kPageBytes + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const huge_pages::page_range r = huge_pages::whole_pages(c.begin, c.bytes);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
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
