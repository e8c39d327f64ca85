#pragma once

// How many workers a frame's parallel steps use: the tiled software render and the split
// generation runs.

namespace particles {

// The number of render workers: std::thread::hardware_concurrency() (8 when it reports 0), unless
// the environment variable QUORVALE_RENDER_THREADS holds an integer from 1 to 256. Read anew at
// every call.
int render_worker_count();

} // namespace particles
