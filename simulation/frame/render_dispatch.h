#pragma once

// The tiled software render of a frame. The output is cut into regions (four columns per worker
// band); the workers first gather side by side, in one pass over the sort records, the particles
// whose screen rectangles touch each region; then each claims free regions one after the other,
// sorts the region's particles far to near and draws them through a raster target clipped to the
// region. Host calls the workers need (abort polls, texture frame check-outs and releases) are
// carried out by the starting thread, which sits in thread_manager::wait().

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/raster/bitmap.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "host/include/AE_Effect.h"
#include "simulation/frame/thread_manager.h"
#include "simulation/stepping/host_checks.h"

struct SimInfo;

namespace particles {

// A render region: inclusive pixel bounds.
struct rect_q {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = -1;
    std::int32_t right = -1;

    bool empty() const { return bottom < top || right < left; }
};

// The particles of each region, gathered by the workers of one render (render_dispatch.cpp).
struct region_gathering;

// The region table of one software render. A region is taken once (state 0 free, 1 taken) and
// never freed; the mutex guards the states and the gathering, which the first worker makes.
struct render_thread_data {
    std::vector<rect_q> regions;
    std::vector<std::int32_t> states;
    std::mutex mutex;
    std::shared_ptr<region_gathering> gathering;
};

// Fills the table for an output of width x height and `threads` workers (at least 1): `threads`
// bands of height / threads rows by 4 columns of width / 4 pixels (the last band and column reach
// the output's edge), band by band, all free.
void make_render_regions(render_thread_data& table, int width, int height, int threads);

// The frame description of a host frame, with the pixel depth its world flags give.
bitmap_info layer_frame_info(const PF_LayerDef& frame);

} // namespace particles

// Claims the first free region and returns its index, or the number of regions when none is free.
int find_free_render_region(particles::render_thread_data& table, SimInfo& info);

// The body of one render worker. First the workers gather, side by side, the particles whose sort
// records touch each region, in record order (a record wholly inside a region is marked done; a
// record marked done before the render is passed over); then each claims regions until none is
// left or the manager is aborted. Per region it queues an abort poll on the starting thread, sorts
// the region's particles stably far to near and draws them through a raster target clipped to the
// region. `depth` may be empty; every argument but the sort records' done marks and the table's
// states and gathering is only read.
void particle_thread_manager(SimInfo& info, const particles::bitmap_info& output,
                             std::shared_ptr<particles::z_buffer> depth,
                             const std::vector<particle_info>& particles,
                             std::vector<particle_info_sort>& sort_records,
                             particles::render_thread_data& regions, particles::thread_manager& manager);

// Draws the listed particles in list order into `target`, by shape kind: discs, flat quads and
// triangles, textured quads (two-sided ones seen from their back with corners 0/1 and 2/3
// swapped); model instances draw nothing here. Texture frames that need a check-out are checked
// out and released through the manager's starting thread, or here when `manager` is null. A
// particle whose texture cannot be had is skipped; a host that throws on a check-out (a missing
// suite) fails the render, through thread_manager::wait() when there is a manager. Stops at every
// 10000th particle (the first included) once the manager is aborted.
void particle_thread_render(SimInfo& info, std::shared_ptr<particles::bitmap> target,
                            const std::vector<particle_info_compact>& list,
                            particles::thread_manager* manager);

// Draws the obstruction layer (the first entry of the obstruction caches) into the depth buffer as
// a quad placed by the layer's matrix and the output's camera, at its camera depth (as particles
// are tested), where it is at least half opaque. Nothing when there is no frame.
void particle_draw_z_buffer(SimInfo& info, std::shared_ptr<particles::z_buffer> depth);

// Loads the depth layer (the first entry of the z-buffer caches) into the depth buffer, its pixels
// mapped by "Z map to white" and "Z map to black". Nothing when there is no frame.
void particle_draw_external_z_buffer(SimInfo& info, std::shared_ptr<particles::z_buffer> depth);

// Formats `format` with `n` and shows it on the host's status line through the companion suite.
// Best effort: a text that cannot be shown (no suite, a failing call) is dropped. Returns 0.
int PrintInfoRender(SimInfo& info, const char* format, int n);
