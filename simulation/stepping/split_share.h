#pragma once

// What the parts of a split run share: the chunks of sub-steps in order, the run's list the finished
// chunks are appended to in that order, the run's stop and the count of particles made.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"

namespace particles {

// Sub-steps [first, end) of a split run and the list its part makes of them.
struct split_chunk {
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::size_t instances = 0; // particle instances the clock gives these sub-steps
    std::size_t slot = 0;      // the run's list's index of its first particle were no birth rejected
    std::vector<particle_info> list;
    bool done = false; // under split_share::mutex
};

// Each part takes chunks in order and generates their births into the chunk's list; a part that
// finishes a chunk appends every finished chunk that is next in order to the run's list (one part
// at a time). A part waits before a chunk that lies too far past the last one appended, so that few
// particles wait in chunk lists. The calling thread makes the host checks on the count of particles
// made. Each part faults in the pages of the run's list its chunk is appended to before it makes the
// chunk, so that the kernel clears them on every worker side by side, not on the appending one.
struct split_share {
    explicit split_share(std::vector<particle_info>& out_) : out(out_) {}

    std::vector<particle_info>& out;
    std::vector<split_chunk> chunks;
    std::size_t window = 1; // chunks a part may run ahead of the appended ones
    std::atomic<std::size_t> next_chunk{0};
    std::atomic<std::size_t> made{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;        // the calling thread: a count to check, the parts ended
    std::condition_variable progress;    // the parts: chunks appended, or a stop
    const std::size_t base = out.size(); // the list's particles before the run
    // The list's storage as reserved before the run; appends within it do not move it.
    const particle_info* const storage = out.data();
    const std::size_t storage_size = out.capacity();
    std::size_t limit = std::numeric_limits<std::size_t>::max(); // under mutex; see stop_at
    std::size_t appended = 0;                                    // under mutex
    bool appending = false;                                      // under mutex
    int running = 0;                                             // under mutex
    std::exception_ptr failure;                                  // under mutex; the first one
    // Lists of appended chunks, kept for later chunks so that their pages are reused, not given
    // back and faulted in again. Under mutex.
    std::vector<std::vector<particle_info>> spare;

    // Whether the run stops: a host check asked it to, or a part failed.
    bool stopped() const { return stop.load(std::memory_order_relaxed); }

    // Adds `added` particles a part made to the count; wakes the calling thread when the count
    // reaches another abort poll.
    void count_made(std::size_t added);

    // Marks chunk c finished (or left unfinished by a stop) and appends what is next in order,
    // unless another part is appending.
    void finish_chunk(std::size_t c, bool finished);

    // Stops the run once the first `count` particles of the run, in a serial run's order, are in
    // the list: a serial run stopped by the host's check at that count keeps exactly those. The
    // parts go on until the chunks that hold them are appended.
    void stop_at(std::size_t count);

    // Faults in the pages of the list's reserved storage that chunk c's particles are appended to
    // (its slots, and the slots of rejected births before them), without writing them. A hint: pages
    // past the reservation, or a system without the request, fault when the append writes them.
    void fault_in_slots(std::size_t c) const;

    // Blocks until chunk c lies within the window past the appended chunks, or the run stops.
    void wait_for_room(std::size_t c);

    // Gives `list` a spare list, whose pages are already touched, when there is one.
    void take_list(std::vector<particle_info>& list);

    // Stops the run and wakes every waiting thread.
    void halt();

private:
    // Under mutex, not while another thread appends.
    void cut_at_limit();
};

} // namespace particles
