/*
 * Turns a particle's age and life into a position on a cached over-life graph, and reads the
 * graph's running sums there to get its integral from birth without stepping through time.
 */
#include "simulation/manipulators/over_life.h"

#include <algorithm>

#include "simulation/caches/param_cache.h"

namespace particles {

float life_phase(const particle_info& particle) {
    if (particle.life == 0.0)
        return 1.0f;
    // Not clamped: an age past the life gives more than 1, so callers limit the phase themselves.
    return static_cast<float>(particle.age / particle.life);
}

float over_life_integral(const cached_curve& curve, const particle_info& particle) {
    const std::vector<float>& sums = curve.sums;
    if (sums.size() < static_cast<std::size_t>(kCachedCurveEntries))
        return 0.0f;
    const float c = std::min(life_phase(particle), 1.0f);
    // Not-a-number and negative phases land on entry 0. Phase 0.25 gives s = 250, so i = 250 and f
    // = 0.
    const float s = c > 0.0f ? c * 1000.0f : 0.0f;
    const int i = static_cast<int>(s);
    const float f = s - static_cast<float>(i);
    // At phase 1, i is already the last entry, so j must stay on it.
    const int j = std::min(i + 1, kCachedCurveEntries - 1);
    // Linear interpolation of the running sums: the integral of the graph up to the phase.
    const float d = static_cast<float>(static_cast<double>(sums[static_cast<std::size_t>(j)] / 1001.0f * f) +
                                       (1.0 - static_cast<double>(f)) *
                                           static_cast<double>(sums[static_cast<std::size_t>(i)] / 1001.0f));
    return static_cast<float>(static_cast<double>(d) * particle.life);
}

} // namespace particles
