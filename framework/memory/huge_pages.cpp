#include "framework/memory/huge_pages.h"

#include <sys/mman.h>

namespace huge_pages {

page_range whole_pages(const void* begin, std::size_t bytes) noexcept {
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    if (begin == nullptr || bytes < kPageBytes || start > UINTPTR_MAX - bytes)
        return {};
    // No overflow below: start + bytes fits, and bytes is at least a page.
    const std::uintptr_t first = (start + kPageBytes - 1) & ~(kPageBytes - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPageBytes - 1);
    if (last <= first)
        return {};
    return {first, last};
}

void advise(void* begin, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const page_range pages = whole_pages(begin, bytes);
    if (pages.last > pages.first)
        (void)madvise(reinterpret_cast<void*>(pages.first), pages.last - pages.first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace huge_pages
