/*
 * Splits an image's rows into contiguous bands and runs them side by side. One function picks a
 * worker count from the environment or the hardware, one turns such a count and the image's size
 * into a band count, and the last runs the bands and joins its threads before a failure goes on.
 */
#include "host/src/row_bands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

int frameWorkers() {
    if (const char* text = std::getenv("QUORVALE_RENDER_THREADS")) {
        const char* end = text + std::strlen(text);
        int n = 0;
        const auto [last, error] = std::from_chars(text, end, n);
        if (error == std::errc() && last == end && n >= 1 && n <= 256)
            return n;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 8 : int(std::min(hardware, 256u));
}

int rowBandCount(int rows, size_t row_bytes, int workers) {
    constexpr size_t kMinBandBytes = size_t(1) << 18;
    if (rows <= 1 || workers <= 1)
        return 1;
    const size_t total = size_t(rows) * row_bytes;
    // 40,000 bytes give 0 here, raised to 1 band; 8,294,400 bytes give 31, which 8 workers cut to
    // 8.
    const size_t by_size = std::max<size_t>(1, total / kMinBandBytes);
    return int(std::min({size_t(workers), size_t(rows), by_size}));
}

void forRowBands(int rows, int bands, const std::function<void(int, int, int)>& band) {
    if (rows <= 0)
        return;
    bands = std::clamp(bands, 1, rows);
    // 10 rows in 3 bands are cut at 0, 3, 6 and 10, without a gap or overlap.
    const auto first = [&](int b) { return int(int64_t(rows) * b / bands); };
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto run = [&](int b) {
        try {
            band(b, first(b), first(b + 1));
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failure_lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(size_t(bands - 1));
    } catch (...) {
    }
    for (int b = 1; b < bands; ++b) {
        try {
            threads.emplace_back(run, b);
        } catch (...) {
            run(b);
        }
    }
    run(0);
    // The threads use this call's locals by reference, so they are joined before anything is
    // rethrown.
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace host
