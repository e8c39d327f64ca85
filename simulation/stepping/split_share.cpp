/*
 * Lets parts finish chunks in any order while the run's list still grows in chunk order. Each
 * append moves the window on, which wakes parts waiting for room, and hands the emptied list back
 * for reuse. A limit stops the run only once enough particles are appended, whereas a halt stops
 * it at once.
 */
#include "simulation/stepping/split_share.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "simulation/stepping/host_checks.h"

namespace particles {

void split_share::count_made(std::size_t added) {
    const std::size_t before = made.fetch_add(added);
    // The quotient changes when a multiple is crossed: with an interval of 100, going from 95 to
    // 105 wakes the caller.
    if ((before + added) / kAbortPollInterval != before / kAbortPollInterval)
        wake.notify_all();
}

void split_share::finish_chunk(std::size_t c, bool finished) {
    std::unique_lock lock(mutex);
    chunks[c].done = finished;
    // Nothing is lost by leaving: the appending part tests the done flags again under this mutex
    // before it gives up the role.
    if (appending)
        return;
    appending = true;
    while (appended < chunks.size() && chunks[appended].done && !stop.load()) {
        split_chunk& chunk = chunks[appended];
        // The copy runs unlocked so other parts can go on; the appending flag keeps them off the
        // run's list.
        lock.unlock();
        out.insert(out.end(), chunk.list.begin(), chunk.list.end());
        chunk.list.clear();
        lock.lock();
        spare.push_back(std::move(chunk.list));
        ++appended;
        cut_at_limit();
        progress.notify_all();
    }
    appending = false;
}

void split_share::stop_at(std::size_t count) {
    std::lock_guard lock(mutex);
    limit = std::min(limit, count);
    // During an append the list is in use, so the appending part makes the cut afterwards.
    if (!appending)
        cut_at_limit();
}

void split_share::cut_at_limit() {
    if (out.size() - base < limit)
        return;
    out.resize(base + limit);
    stop = true;
    progress.notify_all();
    wake.notify_all();
}

void split_share::fault_in_slots(std::size_t c) const {
#ifdef MADV_POPULATE_WRITE
    const split_chunk& chunk = chunks[c];
    if (storage == nullptr || chunk.slot >= storage_size)
        return;
    const std::size_t count = std::min(chunk.instances, storage_size - chunk.slot);
    if (count == 0)
        return;
    static const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0)
        return;
    // The first page may hold earlier slots or the allocation's head: faulting it in leaves what it
    // holds as it is.
    const auto first = reinterpret_cast<std::uintptr_t>(storage + chunk.slot);
    // madvise needs a page-aligned start, so this rounds down: with 4096-byte pages, 5000 becomes
    // 4096.
    const std::uintptr_t start = first & ~(static_cast<std::uintptr_t>(page_size) - 1);
    const std::uintptr_t end = first + count * sizeof(particle_info);
    (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)c;
#endif
}

void split_share::wait_for_room(std::size_t c) {
    std::unique_lock lock(mutex);
    // The next chunk to append passes whenever the window is at least 1, so the order cannot
    // deadlock.
    progress.wait(lock, [&] { return c < appended + window || stop.load(); });
}

void split_share::take_list(std::vector<particle_info>& list) {
    std::lock_guard lock(mutex);
    if (!spare.empty()) {
        list.swap(spare.back());
        spare.pop_back();
    }
}

void split_share::halt() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that a thread between testing and sleeping cannot miss the
        // wake-up.
        stop = true;
    }
    progress.notify_all();
    wake.notify_all();
}

} // namespace particles
