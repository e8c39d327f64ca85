#include "simulation/maths/tracked_alloc.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace particles {
namespace {

// Every block starts with a header of this size that says how it was allocated; the caller's bytes
// follow, so they keep the allocator's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::uint64_t kTracked = 0x54524b44424c4b31ull; // recorded in a thread's list
constexpr std::uint64_t kHeap = 0x48454150424c4b31ull;    // freed by xxx_dealloc_mem

struct thread_list {
    std::vector<char*>* blocks = nullptr;
    ~thread_list() { free_thread_block_list(); }
};

thread_local thread_list t_list;

char* allocate_with_header(std::size_t size, std::uint64_t tag) {
    if (size > std::numeric_limits<std::size_t>::max() - kHeader)
        throw std::bad_alloc();
    char* raw = new char[kHeader + size];
    std::memcpy(raw, &tag, sizeof tag);
    return raw;
}

} // namespace

void* xxx_alloc_mem(std::size_t size) {
    std::vector<char*>* list = t_list.blocks;
    if (list == nullptr)
        return allocate_with_header(size, kHeap) + kHeader;
    // Room to record the block before it is allocated, so a failure leaks nothing.
    if (list->size() == list->capacity())
        list->reserve(list->empty() ? 64 : list->size() * 2);
    char* raw = allocate_with_header(size, kTracked);
    list->push_back(raw);
    return raw + kHeader;
}

void xxx_dealloc_mem(void* block) {
    if (block == nullptr)
        return;
    char* raw = static_cast<char*>(block) - kHeader;
    std::uint64_t tag = 0;
    std::memcpy(&tag, raw, sizeof tag);
    if (tag == kHeap)
        delete[] raw;
}

bool create_thread_block_list() {
    if (t_list.blocks != nullptr)
        return false;
    t_list.blocks = new std::vector<char*>();
    return true;
}

void free_thread_block_list() {
    std::vector<char*>* list = t_list.blocks;
    if (list == nullptr)
        return;
    t_list.blocks = nullptr;
    for (char* raw : *list)
        delete[] raw;
    delete list;
}

bool has_thread_block_list() {
    return t_list.blocks != nullptr;
}

std::size_t thread_block_count() {
    return t_list.blocks != nullptr ? t_list.blocks->size() : 0;
}

} // namespace particles
