// Tracked allocation: blocks recorded in the calling thread's list and freed with it, plain heap
// blocks on a thread without a list. The sanitizer build checks that nothing leaks.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "simulation/maths/tracked_alloc.h"

namespace {

using namespace particles;

// Fills the block and reads it back, so a block too small or already freed shows up.
void expect_usable(void* block, std::size_t size) {
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, size);
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; i += 97)
        ASSERT_EQ(bytes[i], 0x5a);
}

TEST(TrackedAllocation, ThreadWithoutListUsesTheHeap) {
    ASSERT_FALSE(has_thread_block_list());
    void* block = xxx_alloc_mem(1000);
    expect_usable(block, 1000);
    EXPECT_EQ(thread_block_count(), 0u);
    xxx_dealloc_mem(block); // frees it: nothing leaks
    xxx_dealloc_mem(nullptr);
    void* empty = xxx_alloc_mem(0);
    EXPECT_NE(empty, nullptr);
    xxx_dealloc_mem(empty);
}

TEST(TrackedAllocation, ListRecordsBlocksUntilItIsFreed) {
    {
        tracked_block_list run;
        EXPECT_TRUE(run.owner());
        EXPECT_TRUE(has_thread_block_list());
        std::vector<void*> blocks;
        for (std::size_t size : {16u, 1u, 4096u, 0u, 100000u}) {
            blocks.push_back(xxx_alloc_mem(size));
            expect_usable(blocks.back(), size);
        }
        EXPECT_EQ(thread_block_count(), 5u);
        // Deallocating a tracked block does nothing: it stays recorded and usable until the end.
        xxx_dealloc_mem(blocks[2]);
        EXPECT_EQ(thread_block_count(), 5u);
        expect_usable(blocks[2], 4096);
    }
    EXPECT_FALSE(has_thread_block_list());
    EXPECT_EQ(thread_block_count(), 0u);
}

TEST(TrackedAllocation, HeapBlockFreedWhileAListExists) {
    void* before = xxx_alloc_mem(64);
    ASSERT_TRUE(create_thread_block_list());
    void* tracked = xxx_alloc_mem(64);
    xxx_dealloc_mem(before); // a heap block is freed at once, list or not
    EXPECT_EQ(thread_block_count(), 1u);
    expect_usable(tracked, 64);
    free_thread_block_list();
    free_thread_block_list(); // nothing without a list
    EXPECT_FALSE(has_thread_block_list());
}

TEST(TrackedAllocation, NestedScopeLeavesTheOuterListAlone) {
    tracked_block_list outer;
    xxx_alloc_mem(8);
    {
        tracked_block_list inner;
        EXPECT_FALSE(inner.owner());
        EXPECT_FALSE(create_thread_block_list());
        xxx_alloc_mem(8);
    }
    EXPECT_TRUE(has_thread_block_list());
    EXPECT_EQ(thread_block_count(), 2u);
}

TEST(TrackedAllocation, ListsBelongToTheirThreads) {
    tracked_block_list run;
    xxx_alloc_mem(32);
    bool other_had_list = true;
    std::size_t other_count = 99;
    std::size_t other_tracked = 0;
    std::thread other([&] {
        other_had_list = has_thread_block_list();
        void* heap = xxx_alloc_mem(32);
        other_count = thread_block_count();
        xxx_dealloc_mem(heap);
        // A list the thread never frees is freed when the thread ends.
        create_thread_block_list();
        for (int i = 0; i < 10; ++i)
            xxx_alloc_mem(128);
        other_tracked = thread_block_count();
    });
    other.join();
    EXPECT_FALSE(other_had_list);
    EXPECT_EQ(other_count, 0u);
    EXPECT_EQ(other_tracked, 10u);
    EXPECT_EQ(thread_block_count(), 1u);
}

} // namespace
