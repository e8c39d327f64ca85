#include "framework/memory/huge_pages.h"

#include <cstdint>
#include <sys/mman.h>

namespace huge_pages {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

} // namespace

void advise(void* begin, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    if (begin == nullptr || bytes < kHugePage || start > UINTPTR_MAX - bytes)
        return;
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace huge_pages
