#pragma once

// Scan conversion of convex polygons: exact coverage in x on 32 sub-rows per pixel row,
// and perspective attributes interpolated along the edges at N sample rows per pixel
// row and across each sample row's span. Every quad and triangle fill of the software
// rasteriser goes through here; only the pixel operation differs between them.

#include "Quorvale_render/raster/raster_vertex.h"
#include "Quorvale_render/raster/sample_rows.h"
#include "Quorvale_render/raster/scratch_growth.h"
#include "Quorvale_render/raster/simd.h"
#include "Quorvale_render/types/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace particles {

constexpr int subpixel_shift = 5;
constexpr int subrows_per_row = 1 << subpixel_shift;

// Left and right x of a polygon on the top line of one sub-row.
struct subrow_extent {
    float left;
    float right;
};

// The leftmost and rightmost edge crossing of each of a pixel row's N sample rows.
template <int N> struct row_samples {
    raster_vertex left[N];
    raster_vertex right[N];
};

// What a fill hands to its pixel operation.
enum class span_mode {
    coverage_only, // op(X, R, coverage)
    interpolated,  // op(X, R, coverage, values[N], sub_step[N])
    depth_tested,  // as interpolated, after the depth test of sample row 0
};

// The sub-row whose top line lies at or above y: trunc(32 y), the product in single precision.
inline int32_t subrow_of(float y) {
    return truncate_to_int(static_cast<float>(subrows_per_row) * y);
}

// Per-draw view over the raster target's extent and row-sample scratch. The clip
// rectangle is the render region for direct draws and the blur rectangle for blurred
// ones. Both tables are indexed relative to the clip rectangle's first row, so a band
// that starts below row 0 needs no more scratch than its own height.
template <int N> class raster_context {
public:
    template <class Buffer>
    raster_context(int32_t x0_, int32_t y0_, int32_t x1_, int32_t y1_, Buffer& extent_buffer,
                   Buffer& row_buffer)
        : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {
        const std::size_t rows = y1 >= y0 ? static_cast<std::size_t>(int64_t(y1) - y0 + 1) : 0;
        extents_ = reinterpret_cast<subrow_extent*>(
            grow_scratch(extent_buffer, rows * subrows_per_row * sizeof(subrow_extent)));
        rows_ = reinterpret_cast<row_samples<N>*>(grow_scratch(row_buffer, rows * sizeof(row_samples<N>)));
    }

    // Extent of absolute sub-row s, 32 y0 <= s <= 32 y1 + 31.
    subrow_extent& extent(int32_t s) { return extents_[s - y0 * subrows_per_row]; }
    // Row samples of absolute pixel row r, y0 <= r <= y1.
    row_samples<N>& row(int32_t r) { return rows_[r - y0]; }

    int32_t first_subrow() const { return y0 * subrows_per_row; }
    int32_t last_subrow() const { return y1 * subrows_per_row + subrows_per_row - 1; }

    const int32_t x0, y0, x1, y1;

private:
    subrow_extent* extents_ = nullptr;
    row_samples<N>* rows_ = nullptr;
};

namespace scan_detail {

constexpr float float_max = std::numeric_limits<float>::max();

// Calls fn(upper, lower) for every edge i -> i + 1 (mod V) whose ends differ in y,
// the ends swapped only when the first lies strictly lower.
template <int V, class Fn> void for_each_edge(const raster_vertex (&v)[V], Fn&& fn) {
    for (int i = 0; i < V; ++i) {
        const raster_vertex* upper = &v[i];
        const raster_vertex* lower = &v[(i + 1) % V];
        if (upper->y > lower->y)
            std::swap(upper, lower);
        if (upper->y == lower->y)
            continue;
        fn(*upper, *lower);
    }
}

} // namespace scan_detail

namespace scan_detail {

// Eight consecutive extents (sixteen floats) as their left and right ends, and back.
QUORVALE_SIMD_INLINE void load_extents(const subrow_extent* e, simd::vf& left, simd::vf& right) {
    const simd::vf a = simd::load(e), b = simd::load(e + 4);
    left = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    right = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}
QUORVALE_SIMD_INLINE void store_extents(subrow_extent* e, const simd::vf& left, const simd::vf& right) {
    simd::store(e, __builtin_shufflevector(left, right, 0, 8, 1, 9, 2, 10, 3, 11));
    simd::store(e + 4, __builtin_shufflevector(left, right, 4, 12, 5, 13, 6, 14, 7, 15));
}

// Merges the crossings of edge up -> lo with the sub-rows begin..end into their extents, eight
// sub-rows at a time: t = (s / 32 - up.y) / dy held to 0..1, x = t lo.x + (1 - t) up.x.
struct edge_extents_kernel {
    QUORVALE_SIMD_INLINE static void run(subrow_extent* const& extent, const raster_vertex& up,
                                         const raster_vertex& lo, const int32_t& begin, const int32_t& end) {
        using simd::vf;
        const float dy = lo.y - up.y;
        for (int32_t s = begin; s <= end; s += simd::lanes) {
            const int n = static_cast<int>(std::min<int64_t>(simd::lanes, int64_t(end) - s + 1));
            vf t = (simd::to_float(simd::splat_i(s) + simd::iota()) / static_cast<float>(subrows_per_row) -
                    up.y) /
                   dy;
            t = t < 0.0f ? simd::splat(0.0f) : (1.0f < t ? simd::splat(1.0f) : t); // std::clamp(t, 0, 1)
            const vf x = t * lo.x + (1.0f - t) * up.x;
            // A group reaching past the last sub-row goes through a copy.
            subrow_extent* const first = extent + (s - begin);
            subrow_extent tail[simd::lanes] = {};
            subrow_extent* const at = n == simd::lanes ? first : tail;
            if (n != simd::lanes)
                std::copy_n(first, n, tail);
            vf left, right;
            load_extents(at, left, right);
            left = x < left ? x : left;    // std::min(left, x)
            right = right < x ? x : right; // std::max(right, x)
            store_extents(at, left, right);
            if (n != simd::lanes)
                std::copy_n(tail, n, first);
        }
    }
};

} // namespace scan_detail

// Left and right extents of a convex polygon for the sub-rows first..last.
template <int N, int V>
void polygon_subrow_extents(raster_context<N>& ctx, const raster_vertex (&v)[V], int32_t first,
                            int32_t last) {
    for (int32_t s = first; s <= last; ++s)
        ctx.extent(s) = {scan_detail::float_max, -scan_detail::float_max};
    scan_detail::for_each_edge(v, [&](const raster_vertex& up, const raster_vertex& lo) {
        const int32_t begin = std::max(subrow_of(up.y), first);
        const int32_t end = std::min(subrow_of(lo.y), last);
        if (begin > end)
            return;
        subrow_extent* const extent = &ctx.extent(begin);
        simd::run<scan_detail::edge_extents_kernel>(extent, up, lo, begin, end);
    });
}

template <int N>
void quad_subrow_extents(raster_context<N>& ctx, const raster_vertex (&v)[4], int32_t first, int32_t last) {
    polygon_subrow_extents(ctx, v, first, last);
}

template <int N>
void triangle_subrow_extents(raster_context<N>& ctx, const raster_vertex (&v)[3], int32_t first,
                             int32_t last) {
    polygon_subrow_extents(ctx, v, first, last);
}

// Merges one edge's crossings with the N sample rows of pixel row r into the row's
// record. The edge is extended beyond its ends, so every sample row gets a crossing.
template <int N>
void sample_edge_rows(row_samples<N>& row, const raster_vertex& upper, const raster_vertex& lower, float r) {
    const float dy = lower.y - upper.y;
    for (int k = 0; k < N; ++k) {
        const float y = r + sample_rows<N>::offset(k);
        const float t = (y - upper.y) / dy;
        const raster_vertex p = lerp_vertex(upper, lower, t);
        if (p.x < row.left[k].x)
            row.left[k] = p;
        if (p.x > row.right[k].x)
            row.right[k] = p;
    }
}

// Column bounds of one pixel row's span: the truncated left and right crossings of its sub-rows.
struct span_bounds {
    int32_t l_min, l_max, r_min, r_max;
};

// The bounds over the sub-rows a..b; false when no edge crossed any of them (a sub-row that no
// edge crossed is empty).
namespace scan_detail {

// The float bounds of the crossings of extent[0..count), eight sub-rows at a time.
struct crossing_bounds_kernel {
    QUORVALE_SIMD_INLINE static void run(const subrow_extent* const& extent, const int32_t& count,
                                         float (&bounds)[4], bool& any) {
        using simd::vf;
        using simd::vi;
        vf l_min = simd::splat(float_max), l_max = simd::splat(-float_max);
        vf r_min = simd::splat(float_max), r_max = simd::splat(-float_max);
        vi crossed{};
        for (int32_t s = 0; s < count; s += simd::lanes) {
            const int n = std::min<int32_t>(simd::lanes, count - s);
            subrow_extent group[simd::lanes];
            const subrow_extent* at = extent + s;
            if (n != simd::lanes) {
                std::fill_n(group, simd::lanes, subrow_extent{float_max, -float_max});
                std::copy_n(at, n, group);
                at = group;
            }
            vf left, right;
            load_extents(at, left, right);
            const vi valid = left <= right;
            l_min = simd::select(valid & (left < l_min), left, l_min);
            l_max = simd::select(valid & (l_max < left), left, l_max);
            r_min = simd::select(valid & (right < r_min), right, r_min);
            r_max = simd::select(valid & (r_max < right), right, r_max);
            crossed |= valid;
        }
        bounds[0] = float_max, bounds[1] = -float_max, bounds[2] = float_max, bounds[3] = -float_max;
        for (int i = 0; i < simd::lanes; ++i) {
            bounds[0] = std::min(bounds[0], l_min[i]);
            bounds[1] = std::max(bounds[1], l_max[i]);
            bounds[2] = std::min(bounds[2], r_min[i]);
            bounds[3] = std::max(bounds[3], r_max[i]);
        }
        any = simd::any(crossed);
    }
};

// partial_coverage of the columns x0..x1 marked partial by sb, eight columns at a time (each
// column's sum over the sub-rows in order); the others get `full`.
struct row_coverage_kernel {
    QUORVALE_SIMD_INLINE static void run(const subrow_extent* const& extent, const int32_t& count,
                                         const span_bounds& sb, const int32_t& x0, const int32_t& x1,
                                         const float& full, float* const& coverage) {
        using simd::vf;
        using simd::vi;
        for (int32_t x = x0; x <= x1; x += simd::lanes) {
            const int n = std::min(simd::lanes, x1 - x + 1);
            const vi column = simd::splat_i(x) + simd::iota();
            const vi partial = ((column <= sb.l_max) | (column >= sb.r_min)) & (simd::iota() < n);
            vf cover = simd::splat(full);
            if (simd::any(partial)) {
                const vf xl = simd::to_float(column), xr = simd::to_float(column + 1);
                vf sum = simd::splat(0.0f);
                for (int32_t s = 0; s < count; ++s) {
                    const vf right = simd::splat(extent[s].right), left = simd::splat(extent[s].left);
                    const vf d =
                        (right < xr ? right : xr) - (xl < left ? left : xl); // min(xr, right) - max(xl, left)
                    sum += 0.0f < d ? d : simd::splat(0.0f);                 // max(0, d)
                }
                cover = simd::select(partial, sum * (1.0f / static_cast<float>(subrows_per_row)), cover);
            }
            float out[simd::lanes];
            simd::store(out, cover);
            std::copy_n(out, n, coverage + (x - x0));
        }
    }
};

} // namespace scan_detail

template <int N> bool row_span_bounds(raster_context<N>& ctx, int32_t a, int32_t b, span_bounds& out) {
    // Truncation is monotonic, so the bounds of the truncated crossings are the truncated bounds
    // of the crossings (extents are never NaN).
    const subrow_extent* const extent = &ctx.extent(a);
    const int32_t count = b - a + 1;
    float bounds[4];
    bool any = false;
    simd::run<scan_detail::crossing_bounds_kernel>(extent, count, bounds, any);
    out = {truncate_to_int(bounds[0]), truncate_to_int(bounds[1]), truncate_to_int(bounds[2]),
           truncate_to_int(bounds[3])};
    return any;
}

// Covered share of column x: the sum over the row's own sub-rows a..b of the part of
// [x, x + 1) they cover.
template <int N> float partial_coverage(raster_context<N>& ctx, int32_t a, int32_t b, int32_t x) {
    const float xl = static_cast<float>(x), xr = static_cast<float>(x + 1);
    float sum = 0.0f;
    for (int32_t s = a; s <= b; ++s) {
        const subrow_extent& e = ctx.extent(s);
        sum += std::max(0.0f, std::min(xr, e.right) - std::max(xl, e.left));
    }
    return sum * (1.0f / static_cast<float>(subrows_per_row));
}

// Coverage of a row that spans all of the sub-rows a..b.
inline float full_coverage(int32_t a, int32_t b) {
    return static_cast<float>(b - a + 1) / static_cast<float>(subrows_per_row);
}

// Coverage of columns x0..x1 of the row with sub-rows a..b and bounds sb, into coverage[x - x0]:
// partial_coverage for the columns up to the last left crossing and from the first right
// crossing on, full_coverage between.
template <int N>
void row_coverage(raster_context<N>& ctx, int32_t a, int32_t b, const span_bounds& sb, int32_t x0, int32_t x1,
                  float* coverage) {
    const subrow_extent* const extent = &ctx.extent(a);
    const int32_t count = b - a + 1;
    const float full = full_coverage(a, b);
    simd::run<scan_detail::row_coverage_kernel>(extent, count, sb, x0, x1, full, coverage);
}

// One column holds the whole span: the crossings' midpoints, no sub-step.
template <int N>
void span_midpoints(const row_samples<N>& row, raster_vertex* value, raster_vertex* sub_step) {
    for (int k = 0; k < N; ++k) {
        const raster_vertex& lv = row.left[k];
        const raster_vertex& rv = row.right[k];
        value[k] = {(lv.x + rv.x) * 0.5f, (lv.y + rv.y) * 0.5f, (lv.inv_w + rv.inv_w) * 0.5f,
                    (lv.u_over_w + rv.u_over_w) * 0.5f, (lv.v_over_w + rv.v_over_w) * 0.5f};
        sub_step[k] = {};
    }
}

// Gradients across each sample row, per column (step) and per sub-column (sub_step), and the
// values at column xs's left edge.
template <int N>
void span_gradients(const row_samples<N>& row, int32_t xs, raster_vertex* value, raster_vertex* step,
                    raster_vertex* sub_step) {
    for (int k = 0; k < N; ++k) {
        const raster_vertex& lv = row.left[k];
        const raster_vertex& rv = row.right[k];
        const float dx = rv.x - lv.x;
        const float inv = 1.0f / dx;
        if (dx != 0.0f && std::isfinite(inv))
            step[k] = {dx * inv, (rv.y - lv.y) * inv, (rv.inv_w - lv.inv_w) * inv,
                       (rv.u_over_w - lv.u_over_w) * inv, (rv.v_over_w - lv.v_over_w) * inv};
        else
            step[k] = {}; // a sample row without width keeps its left values
        const float off = static_cast<float>(xs) - lv.x;
        value[k] = {lv.x + step[k].x * off, lv.y + step[k].y * off, lv.inv_w + step[k].inv_w * off,
                    lv.u_over_w + step[k].u_over_w * off, lv.v_over_w + step[k].v_over_w * off};
        const float n = static_cast<float>(N);
        sub_step[k] = {step[k].x / n, step[k].y / n, step[k].inv_w / n, step[k].u_over_w / n,
                       step[k].v_over_w / n};
    }
}

// Walks pixel row r over its sub-rows a..b: the columns of the polygon's span inside
// the clip rectangle, each with its coverage and, unless only coverage is asked for,
// the attributes at the column's left edge. depth is a float surface (data, stride)
// indexed by absolute coordinates; it is read only in the depth-tested mode.
template <span_mode M, int N, class Op, class Depth>
void span_fill(raster_context<N>& ctx, int32_t r, int32_t a, int32_t b, Op& op, const Depth& depth) {
    span_bounds sb;
    if (!row_span_bounds(ctx, a, b, sb) || sb.r_max < ctx.x0 || sb.l_min > ctx.x1)
        return;
    auto passes_depth = [&](int32_t x, float inv_w) {
        if constexpr (M == span_mode::depth_tested)
            return inv_w > depth.data[x + static_cast<std::ptrdiff_t>(r) * depth.stride];
        else
            return true;
    };

    // Columns up to the last left crossing and from the first right crossing on are partial;
    // those between are covered in every sub-row of the row.
    const float full = full_coverage(a, b);
    auto coverage = [&](int32_t x) {
        return (x <= sb.l_max || x >= sb.r_min) ? partial_coverage(ctx, a, b, x) : full;
    };
    if constexpr (M == span_mode::coverage_only) {
        const int32_t end = std::min(sb.r_max, ctx.x1);
        for (int32_t x = std::max(ctx.x0, sb.l_min); x <= end; ++x)
            op(x, r, coverage(x));
    } else {
        row_samples<N>& row = ctx.row(r);
        raster_vertex value[N];
        raster_vertex step[N];
        raster_vertex sub_step[N];

        // One column holds the whole span: shade it once with the crossings' midpoints.
        if (sb.l_min == sb.r_max) {
            span_midpoints(row, value, sub_step);
            if (passes_depth(sb.l_min, value[0].inv_w))
                op(sb.l_min, r, partial_coverage(ctx, a, b, sb.l_min), value, sub_step);
            return;
        }

        // Left partial run, interior run, right partial run: one contiguous walk.
        const int32_t xs = std::max(ctx.x0, sb.l_min);
        span_gradients(row, xs, value, step, sub_step);
        const int32_t end = std::min(sb.r_max, ctx.x1);
        for (int32_t x = xs; x <= end; ++x) {
            if (passes_depth(x, value[0].inv_w))
                op(x, r, coverage(x), value, sub_step);
            for (int k = 0; k < N; ++k) {
                value[k].x += step[k].x;
                value[k].y += step[k].y;
                value[k].inv_w += step[k].inv_w;
                value[k].u_over_w += step[k].u_over_w;
                value[k].v_over_w += step[k].v_over_w;
            }
        }
    }
}

// Sub-row range of a convex polygon of V corners (3 or 4) within the context's clip rows, its
// extents and, when Samples, its row samples. Resets exactly the scratch entries it fills; false
// (touching none) when the polygon misses the clip rows.
template <bool Samples, int N, int V>
bool prepare_polygon(raster_context<N>& ctx, const raster_vertex (&v)[V], int32_t& first, int32_t& last) {
    // Sub-row range, clipped to the clip rows.
    int32_t lo_s = subrow_of(v[0].y), hi_s = lo_s;
    for (int i = 1; i < V; ++i) {
        const int32_t s = subrow_of(v[i].y);
        lo_s = std::min(lo_s, s);
        hi_s = std::max(hi_s, s);
    }
    first = std::max(lo_s, ctx.first_subrow());
    last = std::min(hi_s, ctx.last_subrow());
    if (first > last)
        return false;

    polygon_subrow_extents(ctx, v, first, last);

    if constexpr (Samples) {
        // Row samples: reset, then merge every edge's crossings into the rows it spans.
        for (int32_t r = first >> subpixel_shift; r <= (last >> subpixel_shift); ++r) {
            row_samples<N>& row = ctx.row(r);
            for (int k = 0; k < N; ++k) {
                row.left[k].x = scan_detail::float_max;
                row.right[k].x = -scan_detail::float_max;
            }
        }
        const int32_t f = first, l = last;
        scan_detail::for_each_edge(v, [&](const raster_vertex& up, const raster_vertex& lo) {
            const int32_t begin = std::max(subrow_of(up.y), f);
            const int32_t end = std::min(subrow_of(lo.y), l);
            if (begin > end)
                return;
            for (int32_t r = begin >> subpixel_shift; r <= (end >> subpixel_shift); ++r)
                sample_edge_rows(ctx.row(r), up, lo, static_cast<float>(r));
        });
    }
    return true;
}

// Scan-converts a convex polygon of V corners (3 or 4) within the context's clip
// rectangle and calls op for every visited pixel. Resets exactly the scratch entries
// it reads; touches none when the polygon misses the clip rows.
template <span_mode M, int N, int V, class Op, class Depth>
void fill_convex_polygon(raster_context<N>& ctx, const raster_vertex (&v)[V], Op&& op, const Depth& depth) {
    int32_t first, last;
    if (!prepare_polygon<M != span_mode::coverage_only>(ctx, v, first, last))
        return;
    for (int32_t r = first >> subpixel_shift; r <= (last >> subpixel_shift); ++r) {
        const int32_t a = std::max(r * subrows_per_row, first);
        const int32_t b = std::min(r * subrows_per_row + subrows_per_row - 1, last);
        span_fill<M>(ctx, r, a, b, op, depth);
    }
}

// One pixel row of a polygon's span, for fills that shade a whole row at once: the columns
// x0..x1 inside the clip rectangle, their coverage, and the attributes as span_fill hands them
// to its pixel operation (column x gets value + (x - x0) steps, added one at a time).
template <int N> struct span_row {
    int32_t r = 0;
    int32_t x0 = 0, x1 = -1;
    const float* coverage = nullptr; // of column x at coverage[x - x0]
    raster_vertex value[N];          // at column x0's left edge, per sample row
    raster_vertex step[N];           // per column
    raster_vertex sub_step[N];       // per sub-column
};

// Scan-converts a convex polygon like fill_convex_polygon in its interpolated mode, calling
// row_op(const span_row<N>&) once for every row with a span; the depth test is left to row_op.
// The coverage of each row is held in coverage_buffer (a growable byte array).
template <int N, int V, class Buffer, class RowOp>
void fill_convex_polygon_rows(raster_context<N>& ctx, const raster_vertex (&v)[V], Buffer& coverage_buffer,
                              RowOp&& row_op) {
    int32_t first, last;
    if (!prepare_polygon<true>(ctx, v, first, last))
        return;
    const std::size_t columns = ctx.x1 >= ctx.x0 ? static_cast<std::size_t>(int64_t(ctx.x1) - ctx.x0 + 1) : 0;
    float* coverage = reinterpret_cast<float*>(grow_scratch(coverage_buffer, columns * sizeof(float)));
    span_row<N> span;
    span.coverage = coverage;
    for (int32_t r = first >> subpixel_shift; r <= (last >> subpixel_shift); ++r) {
        const int32_t a = std::max(r * subrows_per_row, first);
        const int32_t b = std::min(r * subrows_per_row + subrows_per_row - 1, last);
        span_bounds sb;
        if (!row_span_bounds(ctx, a, b, sb) || sb.r_max < ctx.x0 || sb.l_min > ctx.x1)
            continue;
        span.r = r;
        const row_samples<N>& row = ctx.row(r);
        if (sb.l_min == sb.r_max) {
            span.x0 = span.x1 = sb.l_min;
            span_midpoints(row, span.value, span.sub_step);
            for (int k = 0; k < N; ++k)
                span.step[k] = {};
            coverage[0] = partial_coverage(ctx, a, b, sb.l_min);
        } else {
            span.x0 = std::max(ctx.x0, sb.l_min);
            span.x1 = std::min(sb.r_max, ctx.x1);
            span_gradients(row, span.x0, span.value, span.step, span.sub_step);
            row_coverage(ctx, a, b, sb, span.x0, span.x1, coverage);
        }
        row_op(static_cast<const span_row<N>&>(span));
    }
}

template <span_mode M, int N, class Op, class Depth = render::surface<const float>>
void fill_convex_quad(raster_context<N>& ctx, const raster_vertex (&v)[4], Op&& op, const Depth& depth = {}) {
    fill_convex_polygon<M>(ctx, v, op, depth);
}

template <span_mode M, int N, class Op, class Depth = render::surface<const float>>
void fill_convex_triangle(raster_context<N>& ctx, const raster_vertex (&v)[3], Op&& op,
                          const Depth& depth = {}) {
    fill_convex_polygon<M>(ctx, v, op, depth);
}

} // namespace particles
