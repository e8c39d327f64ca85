#include "simulation/stepping/split_generation.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "simulation/stepping/host_checks.h"

namespace particles {

namespace {

// Chunks of a split run, at least in all and per worker: small chunks keep the particles made but
// not yet appended few (the parts run at most their count and two chunks ahead).
constexpr std::size_t kMinChunks = 128;
constexpr std::size_t kChunksPerWorker = 16;

// A worker: takes the share's chunks in order and generates the births of their sub-steps into the
// chunks' lists; the sub-steps before a chunk it takes run without births.
void run_part(split_share& share, split_part& part) {
    for (;;) {
        const std::size_t c = share.next_chunk.fetch_add(1);
        if (c >= share.chunks.size() || part.stopped())
            break;
        split_chunk& chunk = share.chunks[c];
        part.skip_to(chunk.first);
        share.fault_in_slots(c);
        share.wait_for_room(c);
        share.take_list(chunk.list);
        part.generate_to(chunk.end, chunk.list, chunk.instances);
        share.finish_chunk(c, !part.stopped());
    }
}

// The host checks on the parts' count, on the calling thread, until every part has ended.
void check_host(split_share& share, const SimRenderData& render, bool& abort) {
    std::size_t abort_mark = kAbortPollInterval;
    std::size_t memory_mark = kMemoryCheckInterval;
    for (;;) {
        bool finished = false;
        {
            std::unique_lock lock(share.mutex);
            share.wake.wait_for(lock, std::chrono::milliseconds(5), [&] {
                return share.running == 0 ||
                       (!abort && share.made.load() >= std::min(abort_mark, memory_mark));
            });
            finished = share.running == 0;
        }
        // One check for every interval the count has passed, in the order a serial run makes
        // them (at a count that is due for both, the memory check first); a serial run checks
        // at a count only when it goes on past it.
        const std::size_t made = share.made.load();
        const auto due = [&](std::size_t mark) { return made > mark || (made == mark && !finished); };
        while (!abort) {
            const bool memory = memory_mark <= abort_mark;
            std::size_t& mark = memory ? memory_mark : abort_mark;
            if (!due(mark))
                break;
            if ((memory ? Memory_Check(render) : Abort_Check(render)) != 0) {
                abort = true;
                share.stop_at(mark);
            }
            mark += memory ? kMemoryCheckInterval : kAbortPollInterval;
        }
        if (finished)
            break;
    }
}

} // namespace

split_plan plan_split(const std::vector<std::size_t>& steps, std::size_t total, int workers) {
    split_plan plan;
    const std::size_t wanted = std::max(static_cast<std::size_t>(workers) * kChunksPerWorker, kMinChunks);
    const std::size_t target = std::max<std::size_t>(total / wanted, 1);
    split_chunk current;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        current.instances += steps[i];
        current.end = static_cast<std::int64_t>(i + 1);
        if (current.instances >= target || i + 1 == steps.size()) {
            plan.chunks.push_back(std::move(current));
            current = split_chunk{};
            current.first = current.end = static_cast<std::int64_t>(i + 1);
        }
    }
    plan.parts =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(workers), plan.chunks.size()));
    return plan;
}

void run_split(split_plan plan, std::vector<particle_info>& out, const split_part_maker& make_part,
               const SimRenderData& render, bool& abort) {
    split_share share(out);
    share.chunks = std::move(plan.chunks);
    std::size_t slot = share.base;
    for (split_chunk& chunk : share.chunks) {
        chunk.slot = slot;
        slot += chunk.instances;
    }
    share.window = static_cast<std::size_t>(plan.parts) + 2;

    // The parts are set up here, one after the other.
    std::vector<std::unique_ptr<split_part>> parts;
    for (int k = 0; k < plan.parts; ++k)
        parts.push_back(make_part(share));

    std::vector<std::thread> pool;
    try {
        share.running = plan.parts;
        for (const std::unique_ptr<split_part>& p : parts)
            pool.emplace_back([&share, part = p.get()] {
                try {
                    run_part(share, *part);
                } catch (...) {
                    {
                        std::lock_guard lock(share.mutex);
                        if (!share.failure)
                            share.failure = std::current_exception();
                    }
                    share.halt();
                }
                {
                    std::lock_guard lock(share.mutex);
                    --share.running;
                }
                share.wake.notify_all();
            });
        check_host(share, render, abort);
    } catch (...) {
        share.halt();
        for (std::thread& t : pool)
            t.join();
        throw;
    }
    for (std::thread& t : pool)
        t.join();
    if (share.failure)
        std::rethrow_exception(share.failure);
}

} // namespace particles
