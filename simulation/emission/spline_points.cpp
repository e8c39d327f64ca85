/*
 * Places a requested number of points evenly along a smooth curve steered by an emitter's lights.
 * The full run goes through four steps in a fixed order, each reading what the one before left in
 * the shared record: weighted control points, dense curve samples, running lengths, then
 * interpolation at equal length steps. The dense samples are needed because equal steps of the
 * curve parameter do not give equal distances, so length is measured along short chords between
 * them.
 */
#include "simulation/emission/spline_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/math/GR_BSpline.h"
#include "nodes/records/SimEmitterParticleData.h"

namespace particles {

namespace {

// A light's position from its host matrix (row vectors): the translation over the homogeneous weight.
bool light_point(SimParamMatrix& matrix, float time, render::vec3& out) {
    const double* m = matrix.GetValueAtTime(time);
    // A light without a matrix at this time is skipped by the caller, and `out` keeps its old
    // value.
    if (m == nullptr)
        return false;
    out = SimMatrixPosition(m);
    return true;
}

} // namespace

void collect_spline_points(spline_record& record, float time) {
    record.collected.clear();
    std::int32_t count = 0;
    if (record.emitter != nullptr) {
        auto& matrices = record.emitter->lightMatrices;
        // The shortest of the three lists sets the limit, so index i is valid in all of them; a
        // light without a bit or weight is ignored.
        const std::size_t n =
            std::min({matrices.size(), record.selection.bits.size(), record.selection.weights.size()});
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t weight = record.selection.weights[i];
            if (record.selection.bits[i] == 0 || weight <= 0)
                continue;
            render::vec3 p;
            if (!light_point(matrices[i], time, p))
                continue;
            // Repeating a point pulls the curve towards it. Weights 1, 3 and 1 give five control
            // points, and two lights of weight 2 already reach the minimum of four.
            record.collected.insert(record.collected.end(), static_cast<std::size_t>(weight), p);
            count += weight;
        }
    }
    record.control_count = count;
}

void sample_spline_points(spline_record& record, std::vector<render::vec3>& out, std::int32_t n) {
    if (record.control_points == nullptr)
        return;
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(record.control_count, 0)), record.control_points->size());
    if (count < 4)
        return;
    out.clear();
    std::vector<double> control;
    control.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const render::vec3& p = (*record.control_points)[i];
        control.insert(control.end(), {p.x, p.y, p.z});
    }
    const GR_BSpline spline(3, 3, std::move(control));
    if (n <= 0)
        return;
    out.reserve(static_cast<std::size_t>(n));
    // One sample sits at the start of the curve.
    const float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    double point[3];
    for (std::int32_t i = 0; i < n; ++i) {
        // The parameter runs from 0 to 1 with both ends included: n = 5 gives 0, 0.25, 0.5, 0.75
        // and 1.
        const float u = static_cast<float>(i) / last;
        spline.evaluate(u, point);
        out.push_back(
            {static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2])});
    }
}

void build_arc_length_table(spline_record& record) {
    record.arc_lengths.clear();
    // Entry i is the length from the start to sample i, so the leading 0 keeps table and samples
    // aligned. Samples at 0, 3 and 7 on a line give 0, 3, 7.
    record.arc_lengths.push_back(0.0f);
    const std::vector<render::vec3>& s = record.samples;
    float total = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const render::vec3 d = s[i] - s[i - 1];
        total += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        record.arc_lengths.push_back(total);
    }
}

void resample_by_arc_length(spline_record& record, std::int32_t count) {
    record.resampled.clear();
    const std::vector<render::vec3>& s = record.samples;
    const std::vector<float>& table = record.arc_lengths;
    if (s.empty())
        return;
    record.resampled.push_back(s.front());
    // The table belongs to these samples; a shorter one limits the interpolation to what it covers.
    const std::size_t last = std::min(s.size(), table.size());
    if (count > 2 && last >= 2) {
        record.resampled.reserve(static_cast<std::size_t>(count));
        const float step = table[last - 1] / static_cast<float>(count - 1);
        const auto begin = table.begin();
        const auto end = begin + static_cast<std::ptrdiff_t>(last);
        for (std::int32_t i = 1; i <= count - 2; ++i) {
            const float target = static_cast<float>(i) * step;
            // Finds the first entry not below the target; the segment starts one before it. With
            // table 0, 3, 7 and count 3, the target is 3.5, p is 2, j is 1 and f is 0.5 / 4 =
            // 0.125.
            const auto p = static_cast<std::size_t>(std::lower_bound(begin, end, target) - begin);
            // A target past the end (rounding) takes the last segment.
            std::size_t j = p > 0 ? p - 1 : 0;
            if (j > last - 2)
                j = last - 2;
            const std::size_t k = j + 1;
            const float span = table[k] - table[j];
            // A segment of no length (a curve of zero length) gives its start point.
            float f = span > 0.0f ? (target - table[j]) / span : 0.0f;
            f = std::clamp(f, 0.0f, 1.0f);
            record.resampled.push_back(s[j] * (1.0f - f) + s[k] * f);
        }
    } else if (count > 2) {
        // One sample: every interior point is that sample.
        record.resampled.insert(record.resampled.end(), static_cast<std::size_t>(count - 2), s.front());
    }
    // The last sample is copied rather than interpolated, so the end is exact.
    record.resampled.push_back(s.back());
}

void resample_spline(spline_record& record, float time, std::int32_t count) {
    record.resample_count = count;
    collect_spline_points(record, time);
    // Set on each run because it points into this same record; a copied record would still refer
    // to the original's list.
    record.control_points = &record.collected;
    // Multiplied in 64 bits so that a large count cannot overflow before the cap below; a count of
    // 5 gives 50, raised to 100.
    const std::int64_t wanted = std::max<std::int64_t>(10 * static_cast<std::int64_t>(count), 100);
    const auto dense =
        static_cast<std::int32_t>(std::min<std::int64_t>(wanted, std::numeric_limits<std::int32_t>::max()));
    sample_spline_points(record, record.samples, dense);
    build_arc_length_table(record);
    resample_by_arc_length(record, count);
}

} // namespace particles
