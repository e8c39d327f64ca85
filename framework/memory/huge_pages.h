#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Large buffers that are filled once per frame (particle lists of a million records) fault a
// 4 KiB page at a time; backed by 2 MiB pages they fault 512 times less. Where the system hands
// out huge pages only on request, these ask for them.
namespace huge_pages {

constexpr std::uintptr_t kPageBytes = std::uintptr_t{2} << 20;

// The whole 2 MiB pages inside [begin, begin + bytes): [first, last), empty (first == last) when
// the range holds none, is null or would wrap around the address space.
struct page_range {
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
};
page_range whole_pages(const void* begin, std::size_t bytes) noexcept;

// Asks that the whole 2 MiB pages inside [begin, begin + bytes) be backed by huge pages when first
// touched. A hint: pages already touched keep what they have, and a system without huge pages
// ignores it.
void advise(void* begin, std::size_t bytes) noexcept;

// The same for the room a vector has reserved past its elements.
template <class T> void advise_spare_capacity(std::vector<T>& v) noexcept {
    if (v.capacity() > v.size())
        advise(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

} // namespace huge_pages
