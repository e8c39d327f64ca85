/*
 * Checks how convex triangles and quads are scanned into pixels: which pixels are visited, with
 * what coverage, and with which interpolated vertex values. Corners go through a fill function
 * working on a raster_context, and a recorder stands in as the pixel operation and keeps what it
 * is handed for later comparison. Coverage is measured on 32 sub-rows per pixel row, while vertex
 * values are taken on N sample rows. Most tests use scan(), which has its own scratch buffers;
 * those that look at the context, its scratch or the depth test build the context themselves. A
 * context must be built on its two byte vectors before a fill can use it.
 */
#include "Quorvale_render/raster/edge_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace particles {
namespace {

using bytes = std::vector<std::byte>;
using pixel_key = std::pair<int, int>; // (row, column)

// What a fill handed to its pixel operation for one pixel.
struct visit {
    float coverage = 0.0f;
    // Counted because the map keeps one entry per pixel and would otherwise hide a second visit.
    int calls = 0;
    // One entry per sample row, and likewise in sub_step; both stay empty when the fill hands over
    // coverage alone.
    std::vector<raster_vertex> values;
    std::vector<raster_vertex> sub_step;
};

// The two call operators let one recorder serve fills that pass coverage alone and fills that pass
// vertex values too. Keys are (row, column) although the arguments come as column, row, so the map
// is sorted by row first; the band test relies on this to read the first and last rows.
template <int N> struct recorder {
    std::map<pixel_key, visit> pixels;
    void operator()(int x, int r, float c) {
        visit& v = pixels[{r, x}];
        v.coverage = c;
        ++v.calls;
    }
    void operator()(int x, int r, float c, const raster_vertex* values, const raster_vertex* sub_step) {
        (*this)(x, r, c);
        visit& v = pixels[{r, x}];
        // Copied, so the recording does not depend on the fill's arrays after the call.
        v.values.assign(values, values + N);
        v.sub_step.assign(sub_step, sub_step + N);
    }
};

// The last two arguments are stored as u/w and v/w without any division, so a test with inv_w
// other than 1 must pass values already divided by w.
raster_vertex vtx(float x, float y, float inv_w = 1.0f, float u = 0.0f, float v = 0.0f) {
    return {x, y, inv_w, u, v};
}

// Every pixel with non-zero coverage, as (row, column) -> coverage.
template <int N> std::map<pixel_key, float> covered(const recorder<N>& rec) {
    std::map<pixel_key, float> out;
    // Fills may visit pixels with zero coverage, for example in the column where a right edge lies
    // exactly on the boundary. Those visits draw nothing and are left out of the comparison.
    for (const auto& [key, v] : rec.pixels)
        if (v.coverage != 0.0f)
            out[key] = v.coverage;
    return out;
}

// The array length V chooses between the quad and the triangle fill, so corners must arrive as a
// true array of three or four. Clip bounds are inclusive. The depth-tested mode needs a depth view
// as well and so cannot go through here.
template <span_mode M, int N, int V>
recorder<N> scan(const raster_vertex (&v)[V], render::rectangle clip = {0, 0, 63, 63}) {
    // Fresh scratch for each call, so a result cannot depend on a polygon scanned earlier.
    bytes extents, rows;
    raster_context<N> ctx(clip.x0, clip.y0, clip.x1, clip.y1, extents, rows);
    recorder<N> rec;
    if constexpr (V == 4)
        fill_convex_quad<M>(ctx, v, rec);
    else
        fill_convex_triangle<M>(ctx, v, rec);
    return rec;
}

struct coverage_case {
    const char* name;
    // Three corners select the triangle fill; any other number is read as four.
    std::vector<raster_vertex> corners;
    std::map<pixel_key, float> expected; // every pixel of non-zero coverage
};

const std::vector<coverage_case>& coverage_cases() {
    static const std::vector<coverage_case> cases = [] {
        std::vector<coverage_case> c;
        // The slanted edge is x = 2 - y, and sub-row i is taken at its top, y = i/32. In row 0,
        // column 1 is covered by 1 - i/32, which averages 1 - 15.5/32 = 0.515625 over the 32
        // sub-rows; taking sub-row centres would give 0.5.
        c.push_back({"triangle",
                     {vtx(0, 0), vtx(2, 0), vtx(0, 2)},
                     {{{0, 0}, 1.0f}, {{0, 1}, 0.515625f}, {{1, 0}, 0.515625f}}});
        // The same triangle with the opposite winding must give the same table.
        c.push_back({"triangle reversed",
                     {vtx(0, 2), vtx(2, 0), vtx(0, 0)},
                     {{{0, 0}, 1.0f}, {{0, 1}, 0.515625f}, {{1, 0}, 0.515625f}}});
        coverage_case square{"square", {vtx(1, 1), vtx(3, 1), vtx(3, 3), vtx(1, 3)}, {}};
        for (int r = 1; r <= 2; ++r)
            for (int x = 1; x <= 2; ++x)
                square.expected[{r, x}] = 1.0f;
        // The bottom edge at y = 3 falls on the first sub-row of row 3, and that sub-row still
        // counts, so row 3 gets one part in 32.
        square.expected[{3, 1}] = square.expected[{3, 2}] = 1.0f / 32.0f;
        c.push_back(square);
        coverage_case rect{"rectangle", {vtx(2, 10), vtx(5, 10), vtx(5, 20), vtx(2, 20)}, {}};
        for (int r = 10; r <= 20; ++r)
            for (int x = 2; x <= 4; ++x)
                rect.expected[{r, x}] = r == 20 ? 1.0f / 32.0f : 1.0f;
        c.push_back(rect);
        // Top edge on sub-row 8 of row 3: the first row has 24 of its 32 sub-rows.
        coverage_case top{"top edge at sub-row 8", {vtx(1, 3.25f), vtx(4, 3.25f), vtx(4, 5), vtx(1, 5)}, {}};
        for (int r = 3; r <= 5; ++r)
            for (int x = 1; x <= 3; ++x)
                top.expected[{r, x}] = r == 3 ? 0.75f : r == 5 ? 1.0f / 32.0f : 1.0f;
        c.push_back(top);
        return c;
    }();
    return cases;
}

template <span_mode M, int N> void check_coverage_table() {
    for (const coverage_case& c : coverage_cases()) {
        SCOPED_TRACE(c.name);
        recorder<N> rec;
        // The corners are copied into fixed arrays because scan() tells the shapes apart by array
        // length.
        if (c.corners.size() == 3) {
            const raster_vertex v[3] = {c.corners[0], c.corners[1], c.corners[2]};
            rec = scan<M, N>(v);
        } else {
            const raster_vertex v[4] = {c.corners[0], c.corners[1], c.corners[2], c.corners[3]};
            rec = scan<M, N>(v);
        }
        // Exact comparison works because each expected coverage is a multiple of 1/64, which a
        // float holds exactly.
        EXPECT_EQ(covered(rec), c.expected);
        // This also goes over the zero-coverage visits: a pixel handed over twice would be blended
        // twice.
        for (const auto& [key, v] : rec.pixels)
            EXPECT_EQ(v.calls, 1) << "row " << key.first << " column " << key.second;
    }
}

// Neither the mode nor N may change coverage, so every combination is held to the same table.
TEST(EdgeScan, CoverageTablesAgreeForEverySampleRowCountAndMode) {
    check_coverage_table<span_mode::coverage_only, 1>();
    check_coverage_table<span_mode::interpolated, 1>();
    check_coverage_table<span_mode::interpolated, 2>();
    check_coverage_table<span_mode::interpolated, 4>();
    check_coverage_table<span_mode::interpolated, 8>();
}

// The right edge at x = 5 touches column 5 without covering any of it, yet that column is visited.
// A pixel operation must therefore cope with zero coverage.
TEST(EdgeScan, RectangleVisitsItsRightColumnWithZeroCoverage) {
    const raster_vertex v[4] = {vtx(2, 10), vtx(5, 10), vtx(5, 20), vtx(2, 20)};
    const auto rec = scan<span_mode::interpolated, 2>(v);
    for (int r = 10; r <= 20; ++r) {
        ASSERT_TRUE(rec.pixels.count({r, 5})) << r;
        EXPECT_EQ(rec.pixels.at({r, 5}).coverage, 0.0f);
        EXPECT_FALSE(rec.pixels.count({r, 6}));
        EXPECT_FALSE(rec.pixels.count({r, 1}));
    }
    EXPECT_FALSE(rec.pixels.count({9, 2}));
    EXPECT_FALSE(rec.pixels.count({21, 2}));
}

// A quad whose attributes are linear in screen space: every sample must carry the plane's
// value at the column's left edge and the sample row's height.
template <int N> void check_sample_positions() {
    // Two planes give the expected values at any point. For N = 2 the first sample of row 3,
    // column 4 is at (4, 3.25), where f is 1 + 0.5 + 0.203125 = 1.703125 and g is 2 - 0.8125 =
    // 1.1875.
    auto f = [](float x, float y) { return 1.0f + 0.125f * x + 0.0625f * y; };
    auto g = [](float x, float y) { return 0.5f * x - 0.25f * y; };
    auto corner = [&](float x, float y) { return vtx(x, y, f(x, y), g(x, y), y); };
    const raster_vertex v[4] = {corner(1, 2), corner(9, 2), corner(9, 6), corner(1, 6)};
    const auto rec = scan<span_mode::interpolated, N>(v);
    ASSERT_TRUE(rec.pixels.count({3, 4}));
    const visit& p = rec.pixels.at({3, 4});
    for (int k = 0; k < N; ++k) {
        // Sample rows lie at the centres of N equal strips: 3.25 and 3.75 for N = 2.
        const float y = 3.0f + (k + 0.5f) / N;
        EXPECT_FLOAT_EQ(p.values[k].x, 4.0f) << k;
        EXPECT_FLOAT_EQ(p.values[k].y, y) << k;
        EXPECT_FLOAT_EQ(p.values[k].inv_w, f(4.0f, y)) << k;
        EXPECT_FLOAT_EQ(p.values[k].u_over_w, g(4.0f, y)) << k;
        EXPECT_FLOAT_EQ(p.values[k].v_over_w, y) << k;
        // sub_step is the change over 1/N of a column, here the horizontal slope of each plane
        // divided by N. v/w follows y alone, so its step is zero.
        EXPECT_FLOAT_EQ(p.sub_step[k].inv_w, 0.125f / N) << k;
        EXPECT_FLOAT_EQ(p.sub_step[k].u_over_w, 0.5f / N) << k;
        EXPECT_FLOAT_EQ(p.sub_step[k].v_over_w, 0.0f) << k;
    }
}

TEST(EdgeScan, SamplesLieOnTheSampleRowsAtTheColumnsLeftEdge) {
    check_sample_positions<1>();
    check_sample_positions<2>();
    check_sample_positions<4>();
    check_sample_positions<8>();
}

// Depth is decided by sample row 0 at the column's left edge: equal values hide the pixel.
template <int N> void check_depth_height() {
    // 1/w grows from 1 at y = 0 to 2 at y = 8, exactly representable at every sample row.
    const raster_vertex v[4] = {vtx(0, 0, 1), vtx(8, 0, 1), vtx(8, 8, 2), vtx(0, 8, 2)};
    // The buffer holds 1/w, where larger is nearer. Minus infinity lets every pixel pass except
    // the ones set below.
    std::vector<float> depth(16 * 16, -std::numeric_limits<float>::infinity());
    // For N = 2 sample row 0 of row 2 is at y = 2.25, giving 1 + 2.25/8 = 1.28125. 1/w does not
    // vary with x here, so the one value serves all columns.
    const float at_row_2 = 1.0f + (2.0f + 0.5f / N) / 8.0f;
    depth[3 + 2 * 16] = at_row_2;                       // equal: hidden
    depth[4 + 2 * 16] = std::nextafter(at_row_2, 0.0f); // just farther: drawn
    depth[5 + 2 * 16] = std::nanf("");                  // NaN fails
    const render::surface<float> view{{0, 0, 15, 15}, 16, depth.data()};
    bytes extents, rows;
    raster_context<N> ctx(0, 0, 15, 15, extents, rows);
    recorder<N> rec;
    fill_convex_quad<span_mode::depth_tested>(ctx, v, rec, view);
    EXPECT_FALSE(rec.pixels.count({2, 3}));
    EXPECT_TRUE(rec.pixels.count({2, 4}));
    EXPECT_FALSE(rec.pixels.count({2, 5}));
    // Column 6 keeps the initial depth and shows that the row itself is drawn.
    EXPECT_TRUE(rec.pixels.count({2, 6}));
    EXPECT_EQ(rec.pixels.at({2, 4}).values[0].inv_w, at_row_2);
}

TEST(EdgeScan, DepthTestReadsSampleRowZero) {
    check_depth_height<1>();
    check_depth_height<2>();
    check_depth_height<4>();
    check_depth_height<8>();
}

// When both edges fall in one column, the values come from the middle of the span instead of the
// column's left edge, and the steps are zero. For row 1 and k = 0, y = 1.25 and t = 0.0625, so x
// is 3.225 and inv_w is 1.125.
TEST(EdgeScan, OneColumnSpanIsShadedOnceWithMidpoints) {
    // A sliver inside column 3 on every row, leaning to the right.
    const raster_vertex v[4] = {vtx(3.1f, 1, 1, 0), vtx(3.3f, 1, 1, 1), vtx(3.7f, 5, 3, 1),
                                vtx(3.5f, 5, 3, 0)};
    const auto rec = scan<span_mode::interpolated, 2>(v);
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(rec.pixels.size(), 5u); // rows 1..4 and the bottom sub-row of row 5
        const visit& p = rec.pixels.at({r, 3});
        EXPECT_EQ(p.calls, 1);
        // The sliver is 0.2 wide at every height. Corners such as 3.1 have no exact float, hence
        // the tolerance.
        EXPECT_NEAR(p.coverage, 0.2f, 1e-5f);
        for (int k = 0; k < 2; ++k) {
            const float y = r + 0.25f + 0.5f * k;
            const float t = (y - 1.0f) / 4.0f;
            EXPECT_NEAR(p.values[k].x, 3.2f + 0.4f * t, 1e-5f);
            EXPECT_NEAR(p.values[k].inv_w, 1.0f + 2.0f * t, 1e-5f);
            EXPECT_FLOAT_EQ(p.values[k].u_over_w, 0.5f);
            EXPECT_EQ(p.sub_step[k].inv_w, 0.0f);
            EXPECT_EQ(p.sub_step[k].x, 0.0f);
        }
    }
}

// u/w equals x - 2 along the quad, so the first visible column must start at 3 and column 8 must
// hold 6. Starting from the corner's own value of 0 would shift the attributes across the clipped
// shape.
TEST(EdgeScan, ClipLeftStartsWithValuesExtrapolatedToTheClipEdge) {
    const raster_vertex v[4] = {vtx(2, 0, 1, 0), vtx(12, 0, 1, 10), vtx(12, 4, 1, 10), vtx(2, 4, 1, 0)};
    const auto rec = scan<span_mode::interpolated, 4>(v, {5, 0, 8, 10});
    for (const auto& [key, p] : rec.pixels) {
        EXPECT_GE(key.second, 5);
        EXPECT_LE(key.second, 8);
    }
    const visit& first = rec.pixels.at({1, 5});
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(first.values[k].u_over_w, 3.0f);
    EXPECT_FLOAT_EQ(rec.pixels.at({1, 8}).values[0].u_over_w, 6.0f);
    EXPECT_EQ(rec.pixels.at({1, 5}).coverage, 1.0f);
}

// u/w equals x + 6 here. Moving the left crossing to x = 0 before interpolating would give column
// 0 the left corner's 0 instead of 6.
TEST(EdgeScan, PolygonLeftOfTheOutputUsesItsTrueCrossings) {
    // Left edge at x = -6, right edge from x = -2 (top) to x = 6 (bottom).
    const raster_vertex v[4] = {vtx(-6, 0, 1, 0), vtx(-2, 0, 1, 4), vtx(6, 8, 1, 12), vtx(-6, 8, 1, 0)};
    const auto rec = scan<span_mode::interpolated, 2>(v);
    // Rows 0 and 1 lie wholly left of x = 0: column 0 gets nothing.
    EXPECT_EQ(rec.pixels.count({0, 0}) ? rec.pixels.at({0, 0}).coverage : 0.0f, 0.0f);
    // Either no visit or a visit with zero coverage is accepted. The right edge is x = y - 2 and
    // reaches column 0 only at y = 2.
    EXPECT_EQ(rec.pixels.count({1, 0}) ? rec.pixels.at({1, 0}).coverage : 0.0f, 0.0f);
    // Row 4: the span is -6 .. 2.x, column 0 is fully covered and u/w follows u = x + 6.
    const visit& p = rec.pixels.at({4, 0});
    EXPECT_EQ(p.coverage, 1.0f);
    EXPECT_FLOAT_EQ(p.values[0].u_over_w, 6.0f);
    EXPECT_FLOAT_EQ(p.values[1].u_over_w, 6.0f);
}

TEST(EdgeScan, VertexOnASampleRowIsItsCrossing) {
    // Diamond whose right vertex lies on row 2's first sample row (y = 2.25) for N = 2.
    const raster_vertex v[4] = {vtx(4, 0, 1), vtx(8, 2.25f, 3), vtx(4, 4.5f, 1), vtx(0, 2.25f, 1)};
    bytes extents, rows;
    raster_context<2> ctx(0, 0, 15, 15, extents, rows);
    recorder<2> rec;
    fill_convex_quad<span_mode::interpolated>(ctx, v, rec);
    // The context is built by hand so that its stored crossings can be read after the fill. At y =
    // 2.75 the upper edge's line gives x of about 8.89 and the lower edge about 7.11, so right[1]
    // holds the former.
    const row_samples<2>& row = ctx.row(2);
    EXPECT_EQ(row.right[0].x, 8.0f);
    EXPECT_EQ(row.right[0].inv_w, 3.0f);
    EXPECT_EQ(row.left[0].x, 0.0f);
    // Below the vertex the upper edge's extended line lies farther out than the lower
    // edge, and the rightmost crossing wins.
    EXPECT_FLOAT_EQ(row.right[1].x, 4.0f + 4.0f * 2.75f / 2.25f);
}

TEST(EdgeScan, ContextScratchIsSizedAndIndexedByTheBand) {
    bytes extents, rows;
    {
        // The band is rows 100 to 139, both included, so scratch is needed for 40 rows and not for
        // 140.
        raster_context<8> ctx(0, 100, 31, 139, extents, rows);
        EXPECT_EQ(extents.size(), 40u * 32u * sizeof(subrow_extent));
        EXPECT_EQ(rows.size(), 40u * sizeof(row_samples<8>));
        // Two sides of N vertices with five floats each: 2 x 4 x 20 = 160 bytes.
        EXPECT_EQ(sizeof(row_samples<4>), 160u);
        EXPECT_EQ(sizeof(row_samples<8>), 320u);
        // A polygon reaching far above and below the band only touches the band's rows.
        const raster_vertex v[4] = {vtx(-5, 50), vtx(40, 60), vtx(30, 180), vtx(2, 170)};
        recorder<8> rec;
        // Zero depth lies behind the polygon's 1/w of 1, so the depth test hides nothing. Unlike
        // the scratch, this buffer is indexed by the full row number and starts at row 0.
        const std::vector<float> depth(32 * 200, 0.0f);
        const render::surface<const float> view{{0, 0, 31, 199}, 32, depth.data()};
        fill_convex_quad<span_mode::depth_tested>(ctx, v, rec, view);
        ASSERT_FALSE(rec.pixels.empty());
        EXPECT_EQ(rec.pixels.begin()->first.first, 100);
        EXPECT_EQ(rec.pixels.rbegin()->first.first, 139);
    }
    // Growth: the larger of the need and twice the current size; never shrinks.
    raster_context<8> bigger(0, 0, 0, 49, extents, rows);
    // Rows 0 to 49 need 50, but twice the 40 already there is 80, so 80 is taken.
    EXPECT_EQ(extents.size(), 80u * 32u * sizeof(subrow_extent));
    raster_context<8> smaller(0, 0, 0, 4, extents, rows);
    // Five rows would do, yet the buffer keeps its 80.
    EXPECT_EQ(extents.size(), 80u * 32u * sizeof(subrow_extent));
}

TEST(EdgeScan, PolygonOutsideTheClipRowsLeavesScratchUntouched) {
    // The pattern shows any write. Building the context must neither clear nor enlarge these
    // vectors, as the loops below check every byte they hold.
    bytes extents(4096, std::byte{0x5a}), rows(4096, std::byte{0x5a});
    raster_context<2> ctx(0, 10, 31, 20, extents, rows);
    recorder<2> rec;
    // This quad ends at y = 9.9, just above the first clip row 10; the triangle below starts at
    // 21, just past the last clip row 20.
    const raster_vertex above[4] = {vtx(1, 1), vtx(9, 1), vtx(9, 9.9f), vtx(1, 9.9f)};
    const raster_vertex below[3] = {vtx(1, 21), vtx(9, 22), vtx(3, 30)};
    fill_convex_quad<span_mode::interpolated>(ctx, above, rec);
    fill_convex_triangle<span_mode::interpolated>(ctx, below, rec);
    EXPECT_TRUE(rec.pixels.empty());
    for (std::byte b : extents)
        ASSERT_EQ(b, std::byte{0x5a});
    for (std::byte b : rows)
        ASSERT_EQ(b, std::byte{0x5a});
}

TEST(EdgeScan, EarlierPolygonLeavesNoTraceInALaterOne) {
    const raster_vertex big[4] = {vtx(0, 0.5f), vtx(20, 0.2f), vtx(20, 12.9f), vtx(0, 12.6f)};
    const raster_vertex small[4] = {vtx(3.3f, 4.7f), vtx(9.1f, 4.4f), vtx(9.6f, 8.2f), vtx(2.9f, 8.6f)};
    bytes extents, rows;
    // Both polygons share this context on purpose. The small one lies within the rows of the big
    // one, so extents left behind would widen its spans or change its coverage.
    raster_context<4> ctx(0, 0, 31, 31, extents, rows);
    recorder<4> first, second;
    fill_convex_quad<span_mode::interpolated>(ctx, big, first);
    fill_convex_quad<span_mode::interpolated>(ctx, small, second);
    const auto fresh = scan<span_mode::interpolated, 4>(small, {0, 0, 31, 31});
    ASSERT_EQ(second.pixels.size(), fresh.pixels.size());
    for (const auto& [key, p] : fresh.pixels) {
        // at() throws for a missing pixel, so together with the equal sizes this proves that both
        // scans visited the same pixels.
        const visit& q = second.pixels.at(key);
        // Both scans do the same arithmetic, so the results must match exactly, without a
        // tolerance.
        EXPECT_EQ(q.coverage, p.coverage);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(q.values[k].inv_w, p.values[k].inv_w);
    }
}

TEST(EdgeScan, DegeneratePolygonsDrawNothing) {
    const raster_vertex flat[4] = {vtx(1, 3), vtx(9, 3), vtx(12, 3), vtx(0, 3)};
    // A quad of zero height may still visit pixels, as long as their coverage is zero; the broken
    // triangle below is held to no visits at all.
    EXPECT_TRUE(covered(scan<span_mode::interpolated, 2>(flat)).empty());
    EXPECT_TRUE(covered(scan<span_mode::coverage_only, 2>(flat)).empty());
    const float nan = std::nanf("");
    // Two corners that are not numbers and one far outside bound no area: nothing is handed to
    // the pixel operation.
    const raster_vertex broken[3] = {vtx(nan, 1), vtx(4, nan), vtx(1e30f, 1e30f)};
    EXPECT_TRUE((scan<span_mode::interpolated, 8>(broken).pixels.empty()));
    EXPECT_TRUE((scan<span_mode::coverage_only, 2>(broken).pixels.empty()));
}

} // namespace
} // namespace particles
