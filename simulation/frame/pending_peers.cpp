// TEMPORARY stand-ins for the operations declared in pending_peers.h, until the real ones land.
// Removed then.

#include "simulation/frame/pending_peers.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_render/raster/quorvale_bitmap.h"
#include "simulation/SimInfo.h"

namespace particles {

thread_manager::thread_manager() = default;
thread_manager::~thread_manager() = default;
// Only stores the job; nothing runs before wait().
void thread_manager::launch(std::function<void()> job) {
    jobs_.push_back(std::move(job));
}
// Runs the stored jobs one after another on the calling thread, in launch order, then empties the
// list.
void thread_manager::wait() {
    for (auto& job : jobs_)
        job();
    jobs_.clear();
}
// Raises a flag and stops nothing by itself: a job has to poll aborted(). No method lowers the
// flag again.
void thread_manager::abort() {
    aborted_ = true;
}
bool thread_manager::aborted() const {
    return aborted_;
}

// hardware_concurrency() may report 0 when the count is unknown; the floor of 1 keeps the result
// usable as the divisor in make_render_regions.
int render_worker_count() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void make_render_regions(render_thread_data& table, int width, int height, int threads) {
    const int band = height / threads;
    const int column = width / 4;
    for (int b = 0; b < threads; ++b)
        for (int c = 0; c < 4; ++c) {
            // The last band and column take the division's remainder: 1080 rows in 7 bands give
            // six of 154 rows and a last one of 156, rows 924 to 1079.
            const int end_y = b == threads - 1 ? height : (b + 1) * band;
            const int end_x = c == 3 ? width : (c + 1) * column;
            table.regions.push_back({b * band, c * column, end_y - 1, end_x - 1});
            table.states.push_back(0);
        }
}

} // namespace particles

// Claims free regions until none is left and draws the disc particles (shape kind 0) into each, in
// the order of sort_records.
void particle_thread_manager(SimInfo& info, const particles::bitmap_info& output,
                             std::shared_ptr<particles::z_buffer> depth, const std::vector<particle_info>& particles,
                             std::vector<particle_info_sort>& sort_records, particles::render_thread_data& regions,
                             particles::thread_manager& manager) {
    for (;;) {
        std::size_t r = 0;
        {
            // Finding and marking a region happen under one lock, so two callers cannot claim the
            // same one; drawing runs outside it.
            std::lock_guard lock(regions.mutex);
            while (r < regions.states.size() && regions.states[r] != 0)
                ++r;
            if (r == regions.states.size())
                return;
            regions.states[r] = 1;
        }
        if (Abort_Check(info) != 0)
            manager.abort();
        if (manager.aborted())
            return;
        const particles::rect_q q = regions.regions[r];
        auto target = particles::make_quorvale_bitmap(output, {q.left, q.top, q.right, q.bottom}, depth, 2);
        for (const particle_info_sort& s : sort_records) {
            // Not range checked: each record's index must lie within particles.
            const particle_info& p = particles[static_cast<std::size_t>(s.index)];
            if (p.shape_kind != 0)
                continue;
            const double radius = p.size, softness = p.softness;
            target->draw_disc(&p.position, &radius, &softness, &p.colour, &p.transfer_mode);
        }
    }
}

void particle_draw_z_buffer(SimInfo&, std::shared_ptr<particles::z_buffer>) {}
void particle_draw_external_z_buffer(SimInfo&, std::shared_ptr<particles::z_buffer>) {}

// A missing in_data or abort callback counts as no abort. The 2 equals the driver's result for a
// cancelled frame.
int Abort_Check(SimInfo& info) {
    PF_InData* in_data = info.render_data.key_info.in_data;
    if (in_data != nullptr && in_data->inter.abort != nullptr && in_data->inter.abort(info.render_data.key_info.effect_ref) != 0)
        return 2;
    return 0;
}

// The format may use at most one conversion, for an int; text beyond 1023 characters is cut off.
int PrintInfoRender(SimInfo& info, const char* format, int n) {
    PF_InData* in_data = info.render_data.key_info.in_data;
    QuorvaleSuiteHandler suite(in_data != nullptr ? in_data->pica_basicP : nullptr);
    char text[1024];
    std::snprintf(text, sizeof text, format, n);
    if (suite->QRV_StatusText != nullptr)
        suite->QRV_StatusText(text);
    return 0;
}
