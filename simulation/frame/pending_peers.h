/*
 * Declares how a frame's drawing is shared out. The output is cut into a table of regions, and
 * workers claim regions from it under its mutex and draw the sorted particles there. The table has
 * to be filled before the first worker looks for a region, and an abort reaches workers only
 * through the manager's flag, which they poll.
 */
#pragma once

// TEMPORARY: declarations of the worker-thread and render-dispatch operations that the
// frame driver calls, until their own headers land. Removed then, with pending_peers.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/matrix.h"

struct SimInfo;
struct SimRenderData;

namespace particles {
class z_buffer;
}

namespace particles {

class thread_manager {
public:
    thread_manager();
    ~thread_manager();
    void launch(std::function<void()> job);
    void wait();
    void abort();
    bool aborted() const;

private:
    std::vector<std::function<void()>> jobs_;
    bool aborted_ = false;
};

int render_worker_count();

// Bounds are inclusive: a region 100 pixels wide from column 0 has right = 99.
struct rect_q {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
};

// Entry i of states belongs to entry i of regions: 0 is free, 1 is claimed. Hold the mutex to read
// or change a state while workers run.
struct render_thread_data {
    std::vector<rect_q> regions;
    std::vector<std::int32_t> states;
    std::mutex mutex;
};

void make_render_regions(render_thread_data& table, int width, int height, int threads);

} // namespace particles

void particle_thread_manager(SimInfo& info, const particles::bitmap_info& output,
                             std::shared_ptr<particles::z_buffer> depth, const std::vector<particle_info>& particles,
                             std::vector<particle_info_sort>& sort_records, particles::render_thread_data& regions,
                             particles::thread_manager& manager);
void particle_draw_z_buffer(SimInfo& info, std::shared_ptr<particles::z_buffer> depth);
void particle_draw_external_z_buffer(SimInfo& info, std::shared_ptr<particles::z_buffer> depth);
int Abort_Check(SimInfo& info);
int PrintInfoRender(SimInfo& info, const char* format, int n);
