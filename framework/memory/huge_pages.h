#pragma once

#include <cstddef>
#include <vector>

// Large buffers that are filled once per frame (particle lists of a million records) fault a
// 4 KiB page at a time; backed by 2 MiB pages they fault 512 times less. Where the system hands
// out huge pages only on request, these ask for them.
namespace huge_pages {

// Asks that the whole 2 MiB pages inside [begin, begin + bytes) be backed by huge pages when first
// touched. A hint: pages already touched keep what they have, a range holding no whole huge page is
// left alone, and a system without huge pages ignores it.
void advise(void* begin, std::size_t bytes) noexcept;

// The same for the room a vector has reserved past its elements.
template <class T> void advise_spare_capacity(std::vector<T>& v) noexcept {
    if (v.capacity() > v.size())
        advise(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

} // namespace huge_pages
