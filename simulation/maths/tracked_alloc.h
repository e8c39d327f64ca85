#pragma once

// Tracked allocation for the rigid-body physics library. While a thread has a block list, every
// block allocated on it is recorded there and freed only when the list is freed, all at once at the
// end of the physics run; deallocating such a block does nothing. A thread without a list gets plain
// heap blocks, which deallocation frees at once.
//
// The physics engine creates the list when it builds its world, registers xxx_alloc_mem and
// xxx_dealloc_mem as the library's allocation functions, and frees the list when the run ends
// (tracked_block_list does both for a scope).

#include <cstddef>

namespace particles {

// A block of `size` bytes aligned for any fundamental type. Throws std::bad_alloc when out of memory.
void* xxx_alloc_mem(std::size_t size);
// Frees a block of a thread without a list; nothing for a tracked block or null.
void xxx_dealloc_mem(void* block);

// Creates the calling thread's block list. False, with the existing list kept, when it has one.
bool create_thread_block_list();
// Frees every block of the calling thread's list, then the list. Nothing without a list. A list
// left behind is freed the same way when its thread ends.
void free_thread_block_list();
// Whether the calling thread has a list, and how many blocks it holds (0 without a list).
bool has_thread_block_list();
std::size_t thread_block_count();

// Owns the calling thread's list for a scope: creates it unless the thread already has one, and
// frees it at the end only when it created it.
class tracked_block_list {
public:
    tracked_block_list() : owner_(create_thread_block_list()) {}
    tracked_block_list(const tracked_block_list&) = delete;
    tracked_block_list& operator=(const tracked_block_list&) = delete;
    ~tracked_block_list() {
        if (owner_)
            free_thread_block_list();
    }
    bool owner() const { return owner_; }

private:
    bool owner_;
};

} // namespace particles
