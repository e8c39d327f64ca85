// The host's per-frame pixel work (compositing, depth conversion, PNG encoding) split over an
// image's rows: bands of whole rows, one per worker, each worker writing its own rows only.
#pragma once

#include <cstddef>
#include <functional>

namespace host {

// Workers for that work: QUORVALE_RENDER_THREADS when it holds a whole number from 1 to 256 (the
// render's own worker count), else the hardware threads (8 when unknown). Read anew at every call.
int frameWorkers();

// How many bands rows of `row_bytes` each are split into: at most `workers`, one per row at most, and
// none smaller than about 256 KiB, so a small image stays on the calling thread.
int rowBandCount(int rows, size_t row_bytes, int workers);

// Calls band(index, first_row, end_row) for `bands` bands covering rows [0, rows) in order, band 0 on
// the calling thread and the others on threads of their own; returns when all have ended. A band
// whose thread cannot start runs on the calling thread. The first exception a band throws is thrown
// again once all have ended.
void forRowBands(int rows, int bands, const std::function<void(int, int, int)>& band);

} // namespace host
