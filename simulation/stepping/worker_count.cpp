/*
 * Picks the render thread count from the environment first and the hardware second.
 */
#include "simulation/stepping/worker_count.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace particles {

int render_worker_count() {
    if (const char* text = std::getenv("QUORVALE_RENDER_THREADS")) {
        const char* end = text + std::strlen(text);
        int n = 0;
        const auto [last, error] = std::from_chars(text, end, n);
        // Parsing must reach the end of the text, so 8x is turned down and the hardware count
        // applies.
        if (error == std::errc() && last == end && n >= 1 && n <= 256)
            return n;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 8 : static_cast<int>(hardware);
}

} // namespace particles
