#pragma once

// A run's births split across workers: the sub-steps cut into chunks, each worker a part of the run
// that takes chunks in order, the chunks' lists appended to the run's list in order as they finish.
// The calling thread makes the host checks on the parts' count, as a serial run makes them on its
// list; the parts call no host.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "simulation/stepping/split_share.h"

struct SimRenderData;

namespace particles {

// One worker's part of a split run: a run of its own over the same sub-steps, taken in order.
class split_part {
public:
    virtual ~split_part() = default;
    // Whether the part has stopped: the run's stop, or one of its own.
    virtual bool stopped() const = 0;
    // Runs the sub-steps from where the part stands up to `end` (exclusive) without births, so
    // that its state there is a serial run's.
    virtual void skip_to(std::int64_t end) = 0;
    // Runs the sub-steps up to `end` with their births appended to `list` (first reserved for
    // `expected` more), handing its count on to the share as it goes.
    virtual void generate_to(std::int64_t end, std::vector<particle_info>& list, std::size_t expected) = 0;
};

// Makes one part, bound to the run's share, and sets it up. Called on the calling thread once per
// part before any worker starts: set-up reads the host and fills caches.
using split_part_maker = std::function<std::unique_ptr<split_part>(split_share& share)>;

// The chunks of a split run and the number of parts that take them.
struct split_plan {
    std::vector<split_chunk> chunks;
    int parts = 0;
};

// The sub-steps (their particle instances in `steps`, `total` in all) cut into chunks of about
// equal instances, at least kMinChunks and kChunksPerWorker per worker; one part per worker, no
// more parts than chunks.
split_plan plan_split(const std::vector<std::size_t>& steps, std::size_t total, int workers);

// Generates the plan's chunks with its parts side by side, appending to `out`. A host check that
// asks to stop sets `abort` and keeps the particles a serial run stopped by it keeps. A part's
// error stops the run and is rethrown here once every worker has ended.
void run_split(split_plan plan, std::vector<particle_info>& out, const split_part_maker& make_part,
               const SimRenderData& render, bool& abort);

} // namespace particles
