// Sampled parameters without a host: graph tables in every mode, the lookup by phase, rebuilding
// only for a new value, damaged values, positions and colours re-read only when animated, the first
// change of a cached position, texts and file paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "tests/sampled/sampled_test_util.h"

namespace {

using Points = std::vector<GR_PointTemplate<float>>;

std::vector<unsigned char> LinePayload(std::int32_t mode, const Points& points) {
    LineGraphValue graph;
    graph.mode = mode;
    graph.points = points;
    return LineGraphPayload(graph);
}

// A line graph record reading `param`, whose value is the graph under `uid`.
void SetLine(CountingParam& param, std::int32_t mode, const Points& points, std::uint64_t uid) {
    param.arb = BlockOf(LinePayload(mode, points), uid);
}

float Bezier(float u, float p0, float p1, float p2, float p3) {
    const float v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

} // namespace

// Each mode's table entry at a phase.
TEST(SampledLineGraph, TableByMode) {
    struct Case {
        const char* what;
        std::int32_t mode;
        Points points;
        float phase;
        float expected;
    };
    const Points ramp = {{0, 0}, {1, 1}};
    const Points inner = {{0.2f, 2}, {0.8f, 4}};
    const Points hump3 = {{0, 0}, {0.5f, 1}, {1, 0}};
    const Points hump4 = {{0, 0}, {1 / 3.0f, 1}, {2 / 3.0f, 1}, {1, 0}};
    const Case cases[] = {
        {"linear middle", 0, ramp, 0.5f, 0.5f},
        {"linear end reads entry 1000", 0, ramp, 1.0f, 1.0f},
        {"linear start", 0, ramp, 0.0f, 0.0f},
        {"mode 2 is linear", 2, ramp, 0.25f, 0.25f},
        {"before the first point", 0, inner, 0.1f, 2},
        {"after the last point", 0, inner, 0.9f, 4},
        {"between", 0, inner, 0.5f, 3},
        {"step before the first point", 3, inner, 0.1f, 2},
        {"step holds", 3, inner, 0.79f, 2},
        {"step takes the next", 3, inner, 0.8f, 4},
        {"unknown mode", 7, ramp, 0.5f, 0},
        {"three points smooth are linear", 1, hump3, 0.25f, 0.5f},
        // Four control points: the clamped cubic is the Bézier curve; x(u) = u here.
        {"four points smooth follow the spline", 1, hump4, 0.5f, Bezier(0.5f, 0, 1, 1, 0)},
        {"four points smooth at a quarter", 1, hump4, 0.25f, Bezier(0.25f, 0, 1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingParam param;
        SetLine(param, c.mode, c.points, 11);
        SimParamLineGraph graph;
        graph.param = &param;
        EXPECT_NEAR(graph.GetValueAtPhase(c.phase), c.expected, 2e-6f);
        EXPECT_EQ(graph.table.size(), 1001u);
        EXPECT_EQ(graph.valid, 1);
        EXPECT_EQ(graph.uid, 11u);
        EXPECT_EQ(param.reads, 0); // not animated: no read
    }
}

// The smooth rule on its own: fewer than four points linear, four through the spline samples.
TEST(SampledLineGraph, SmoothRule) {
    EXPECT_FLOAT_EQ(GetLineGraphValueAtPhase({{0, 0}, {1, 2}}, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(GetLineGraphValueAtPhase({}, 0.25f), 0.0f);
    const Points hump4 = {{0, 0}, {1 / 3.0f, 1}, {2 / 3.0f, 1}, {1, 0}};
    EXPECT_NEAR(GetLineGraphValueAtPhase(hump4, 0.75f), 0.5625f, 1e-6f);
    // u = 1 is not sampled: past the last sample (u = 0.999) its value holds.
    EXPECT_NEAR(GetLineGraphValueAtPhase(hump4, 1.0f), Bezier(0.999f, 0, 1, 1, 0), 1e-5f);
}

// Phases outside 0 … 1 are clamped before they index the table.
TEST(SampledLineGraph, PhaseIsClamped) {
    CountingParam param;
    SetLine(param, 0, {{0, 3}, {1, 7}}, 5);
    SimParamLineGraph graph;
    graph.param = &param;
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(-0.5f), 3);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(2.0f), 7);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(std::numeric_limits<float>::quiet_NaN()), 3);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(std::numeric_limits<float>::infinity()), 7);
    EXPECT_EQ(SimGraphTableIndex(0.9999f), 999);
    EXPECT_EQ(SimGraphTableIndex(1.0f), 1000);
}

// The table is rebuilt only for a value with a new unique number.
TEST(SampledLineGraph, RebuiltOnlyForANewValue) {
    CountingParam param;
    SetLine(param, 0, {{0, 1}, {1, 1}}, 1);
    SimParamLineGraph graph;
    graph.param = &param;
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 1);
    // Same unique number, other points: the table stays.
    SetLine(param, 0, {{0, 5}, {1, 5}}, 1);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 1);
    // A changed graph has a new number.
    SetLine(param, 0, {{0, 5}, {1, 5}}, 2);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 5);
    // An animated parameter is read again (at time 0) before each lookup.
    param.cache.varies = 1;
    graph.GetValueAtPhase(0.3f);
    EXPECT_EQ(param.reads, 1);
    EXPECT_EQ(param.lastTime, 0.0f);
}

// The varying byte of a line graph follows its values; a colour graph keeps its byte.
TEST(SampledLineGraph, VaryingByte) {
    struct Case {
        Points points;
        int varying;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{{0, 2}, {0.5f, 2}, {1, 2}}, 0}, {{{0, 2}}, 0}, {{}, 0}, {{{0, 2}, {1, 3}}, 1},
        {{{0, nan}, {1, nan}}, 1},
    };
    for (const Case& c : cases) {
        CountingParam param;
        SetLine(param, 0, c.points, 9);
        SimParamLineGraph graph;
        graph.param = &param;
        EXPECT_EQ(graph.varying, 1);
        graph.GetValueAtPhase(0);
        EXPECT_EQ(graph.varying, c.varying);
    }
    CountingParam param;
    ColorGraphValue flat;
    SetColorGraphPoint(&flat, 0, 1, 1, 1, 1);
    SetColorGraphPoint(&flat, 1, 1, 1, 1, 1);
    param.arb = BlockOf(ColorGraphPayload(flat), 3);
    SimParamColorGraph colour;
    colour.param = &param;
    colour.GetValueAtPhase(0.5f);
    EXPECT_EQ(colour.varying, 1);
}

// A damaged value keeps the table it had; the next sound value is taken.
TEST(SampledLineGraph, DamagedValueKeepsTheTable) {
    CountingParam param;
    SimParamLineGraph graph;
    graph.param = &param;
    // Count 3 in a 16-byte payload: the points run past it.
    std::vector<unsigned char> payload = LinePayload(0, {});
    payload[4] = 3;
    param.arb = BlockOf(payload, 4);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 0);
    EXPECT_EQ(graph.table.size(), 1001u);
    SetLine(param, 0, {{0, 2}, {1, 4}}, 5);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 3);
    payload[4] = 0xFF;
    payload[7] = 0xFF; // negative count
    param.arb = BlockOf(payload, 6);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 3);
    // A block that is not one at all.
    param.arb.assign(20, 0);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 3);
    // The default value (length 0) is the empty graph.
    param.arb = BlockOf({}, 7);
    EXPECT_FLOAT_EQ(graph.GetValueAtPhase(0.5f), 0);
}

TEST(SampledColorGraph, BlendStepAndOlderForm) {
    ColorGraphValue g;
    SetColorGraphPoint(&g, 0.25f, 0, 0, 0, 1);    // opaque black
    SetColorGraphPoint(&g, 0.75f, 1, 0.5f, 0, 1); // opaque orange
    struct Case {
        const char* what;
        std::int32_t mode;
        float phase;
        GR_ARGB expected;
    };
    const Case cases[] = {
        {"before the first entry", 0, 0.1f, {1, 0, 0, 0}},
        {"blend", 0, 0.5f, {1, 0.5f, 0.25f, 0}},
        {"after the last entry", 0, 1.0f, {1, 1, 0.5f, 0}},
        {"step holds the left colour", 3, 0.74f, {1, 0, 0, 0}},
        {"step at the entry", 3, 0.75f, {1, 1, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.mode = c.mode;
        CountingParam param;
        param.arb = BlockOf(ColorGraphPayload(g), 1);
        SimParamColorGraph colour;
        colour.param = &param;
        const GR_ARGB v = colour.GetValueAtPhase(c.phase);
        EXPECT_FLOAT_EQ(v.a, c.expected.a);
        EXPECT_FLOAT_EQ(v.r, c.expected.r);
        EXPECT_FLOAT_EQ(v.g, c.expected.g);
        EXPECT_FLOAT_EQ(v.b, c.expected.b);
    }
    // The older form without the tag: count and entries, mode 0.
    std::vector<unsigned char> older(4 + 2 * sizeof(ColorGraphEntry));
    const std::int32_t n = 2;
    std::memcpy(older.data(), &n, 4);
    std::memcpy(older.data() + 4, g.entries.data(), 2 * sizeof(ColorGraphEntry));
    CountingParam param;
    param.arb = BlockOf(older, 8);
    SimParamColorGraph colour;
    colour.param = &param;
    EXPECT_FLOAT_EQ(colour.GetValueAtPhase(0.5f).r, 0.5f);
}

// The controls effect's default colour graph, byte for byte: entries are position, red, green, blue,
// alpha, so it runs from opaque black at phase 0 to opaque white at phase 1.
TEST(SampledColorGraph, DefaultPayloadIsBlackToWhite) {
    const std::int32_t words[] = {1, 1, 31415926, 0, 2};
    const float entries[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    std::vector<unsigned char> payload(sizeof words + sizeof entries);
    std::memcpy(payload.data(), words, sizeof words);
    std::memcpy(payload.data() + sizeof words, entries, sizeof entries);
    ASSERT_EQ(payload.size(), 60u);
    CountingParam param;
    param.arb = BlockOf(payload, 2);
    SimParamColorGraph colour;
    colour.param = &param;
    EXPECT_EQ(colour.GetValueAtPhase(0), (GR_ARGB{1, 0, 0, 0}));
    EXPECT_EQ(colour.GetValueAtPhase(0.5f), (GR_ARGB{1, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(colour.GetValueAtPhase(1), (GR_ARGB{1, 1, 1, 1}));
}

// Plain values: the stored value without a read unless a parameter is animated.
TEST(SampledValues, ReReadOnlyWhenAnimated) {
    {
        SCOPED_TRACE("Gen3D with only z animated reads all three");
        CountingParam x, y, z(1, true);
        x.number = 1;
        y.number = 2;
        z.number = 3;
        SimParamGen3D gen{&x, &y, &z};
        const render::vec3 v = gen.GetValueAtTime(0.4f);
        EXPECT_EQ(v, (render::vec3{1, 2, 3}));
        EXPECT_EQ(x.reads + y.reads + z.reads, 3);
        EXPECT_EQ(x.lastTime, 0.4f);
        z.cache.varies = 0;
        gen.GetValueAtTime(0.5f);
        EXPECT_EQ(x.reads + y.reads + z.reads, 3);
    }
    {
        SCOPED_TRACE("Pos3D");
        CountingParam point, depth;
        point.point[0] = 4;
        point.point[1] = 5;
        depth.number = 6;
        SimParamPos3D pos{&point, &depth};
        EXPECT_EQ(pos.GetValueAtTime(1), (render::vec3{4, 5, 6}));
        EXPECT_EQ(pos.GetInterValueAtTime(1), (render::vec3{4, 5, 6}));
        EXPECT_EQ(point.reads + point.interpolatedReads + depth.reads + depth.interpolatedReads, 0);
        // The exact read always goes to the host.
        pos.GetExactValueAtTime(1);
        EXPECT_EQ(point.exactReads + depth.exactReads, 2);
        depth.cache.varies = 1;
        pos.GetValueAtTime(1);
        pos.GetInterValueAtTime(1);
        EXPECT_EQ(point.reads + depth.reads, 2);
        EXPECT_EQ(point.interpolatedReads + depth.interpolatedReads, 2);
    }
    {
        SCOPED_TRACE("ARGB reorders R, G, B, A");
        CountingParam colour;
        const float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        std::memcpy(colour.colour, rgba, sizeof rgba);
        SimParamARGB argb{&colour};
        EXPECT_EQ(argb.GetValueAtTime(0), (GR_ARGB{0.4f, 0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(colour.reads, 0);
    }
    {
        SCOPED_TRACE("records without parameters");
        EXPECT_EQ(SimParamGen3D{}.GetValueAtTime(0), render::vec3{});
        EXPECT_EQ(SimParamARGB{}.GetValueAtTime(0), GR_ARGB{});
        EXPECT_EQ(SimParamMatrix{}.GetValueAtTime(0), nullptr);
        EXPECT_EQ(SimParamLineGraph{}.GetValueAtPhase(0.5f), 0.0f);
    }
}

// The first step at which the cached position changes.
TEST(SampledValues, FirstChangeValue) {
    struct Case {
        const char* what;
        std::vector<float> points; // x, y per sample
        std::vector<float> depths;
        bool animated;
        render::vec3 expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"not animated", {0, 0, 1, 0, 2, 0}, {0, 0, 0}, false, {}},
        {"single samples", {0, 0}, {0}, true, {}},
        {"xy changes at the second step", {0, 0, 0, 0, 1, 2, 3, 4}, {5, 5, 5, 5}, true, {1, 2, 0}},
        {"depth changes first", {0, 0, 0, 0, 1, 1}, {1, 4, 4}, true, {0, 0, 3}},
        {"no change", {1, 1, 1, 1, 1, 1}, {2, 2, 2}, true, {}},
        {"two samples give no step", {0, 0, 1, 1}, {0, 1}, true, {}},
        {"a NaN counts as a change", {nan, 0, nan, 0, 0, 0}, {0, 0, 0}, true, {nan, 0, 0}},
        {"depth list shorter than the step", {0, 0, 0, 0, 0, 0, 1, 1}, {7, 7, 7}, true, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingParam point(1, c.animated), depth(2, c.animated);
        point.cache.points2 = c.points;
        depth.cache.floats = c.depths;
        SimParamPos3D pos{&point, &depth};
        const render::vec3 v = pos.GetFirstChangeValue();
        if (std::isnan(c.expected.x))
            EXPECT_TRUE(std::isnan(v.x));
        else
            EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.z, c.expected.z);
    }
}

TEST(SampledTexts, TextValue) {
    CountingParam param;
    SimParamTextBox text;
    text.param = &param;
    const std::string hello("hello", 6);
    param.arb = BlockOf(std::vector<unsigned char>(hello.begin(), hello.end()), 1);
    EXPECT_EQ(text.GetTextValue(3), "hello");
    EXPECT_EQ(text.valid, 1);
    EXPECT_EQ(text.uid, 1u);
    // The default value: length 0, the empty text.
    param.arb = BlockOf({}, 2);
    EXPECT_EQ(text.GetTextValue(0), "");
    // No NUL inside the payload: the text is kept.
    param.arb = BlockOf({'a', 'b'}, 3);
    text.text = "kept";
    EXPECT_EQ(text.GetTextValue(0), "kept");
    EXPECT_EQ(text.uid, 3u);
}

TEST(SampledTexts, FilePath) {
    FilePathDataHandler handler;
    handler.filePath.path = "/models/a.obj";
    handler.filePath.relativePath = "";
    handler.firstValue = 7;
    CountingParam param;
    param.arb = handler.StoredBlock(21);
    SimParamFilePath path;
    path.param = &param;
    EXPECT_EQ(path.GetFilePath(0), "/models/a.obj");
    EXPECT_EQ(path.uid, 21u);
    EXPECT_EQ(path.valid, 1);
    EXPECT_EQ(path.GetAbsoluteFilePath(0), "/models/a.obj");
    // A value of content kind 0 holds one text.
    const std::string one("/b.obj", 7);
    param.arb = BlockOf(std::vector<unsigned char>(one.begin(), one.end()), 22);
    EXPECT_EQ(path.GetFilePath(0), "/b.obj");
    // The absolute path does not disturb what GetFilePath keeps.
    param.arb = handler.StoredBlock(23);
    EXPECT_EQ(path.GetAbsoluteFilePath(0), "/models/a.obj");
    EXPECT_EQ(path.uid, 22u);
    EXPECT_EQ(path.GetFilePath(0), "/models/a.obj");
    // A damaged block keeps the path.
    param.arb = BlockOf({'x'}, 24, 1);
    EXPECT_EQ(path.GetFilePath(0), "/models/a.obj");
}
