// Colour arithmetic, smootherstep and the sampled colour table of a colour graph.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "simulation/maths/colour.h"

namespace {

// Between 0 and 1 the curve is 6x^5 - 15x^4 + 10x^3; at 0.25 that is 0.005859375 - 0.05859375 +
// 0.15625 = 0.103515625. Inputs outside the range clamp to its ends, and NaN gives 0 instead of
// spreading.
TEST(Smootherstep, ClampsAndEases) {
    const struct {
        float x;
        float y;
    } cases[] = {{-1.0f, 0.0f},         {0.0f, 0.0f},
                 {0.25f, 0.103515625f}, {0.5f, 0.5f},
                 {0.75f, 0.896484375f}, {1.0f, 1.0f},
                 {2.0f, 1.0f},          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(smootherstep_(c.x), c.y) << c.x;
}

TEST(ArgbOperators, ScaleAndAddEveryChannel) {
    const GR_ARGB c{0.5f, 0.25f, 1.0f, 0.0f};
    // Results are not clamped, so a channel may reach 2. The inputs are exact in binary, which
    // allows comparing for equality.
    EXPECT_EQ(c * 2.0f, (GR_ARGB{1.0f, 0.5f, 2.0f, 0.0f}));
    EXPECT_EQ((c + GR_ARGB{0.25f, 0.5f, -1.0f, 0.75f}), (GR_ARGB{0.75f, 0.75f, 0.0f, 0.75f}));
    // A blend as the simulation writes it.
    const GR_ARGB mixed = c * 0.5f + GR_ARGB{1, 1, 1, 1} * 0.5f;
    EXPECT_EQ(mixed, (GR_ARGB{0.75f, 0.625f, 1.0f, 0.5f}));
}

// An arbitrary-data parameter holding a colour graph, without a host.
class ColourGraphParam : public ExternalParam {
public:
    // The base class gets a null host pointer. The colours become a two-entry graph at phases 0
    // and 1, which is serialised and wrapped in a data block; the buffer must be sized before the
    // block is written into it.
    ColourGraphParam(GR_ARGB from, GR_ARGB to) : ExternalParam(nullptr, 1) {
        ColorGraphValue graph;
        graph.entries = {{0.0f, from.r, from.g, from.b, from.a}, {1.0f, to.r, to.g, to.b, to.a}};
        const std::vector<unsigned char> payload = ColorGraphPayload(graph);
        arb.resize(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(arb.data(), 0, 21, payload.data(), payload.size());
        kind = kExternalArb;
        cache.varies = 0;
    }
    // Both overloads do nothing, so asking for a value leaves the data written by the constructor
    // in place.
    void GetValue(float, KM_GlobalData*) override {}
    void GetValue(float, KM_GlobalData*, bool) override {}
};

TEST(SampleColorGraphTable, AnimatedGraphGivesEveryPhase) {
    ColourGraphParam param({1, 0, 0, 0}, {1, 1, 1, 1});
    SimParamColorGraph graph;
    // The graph holds only a pointer, so the parameter must outlive it.
    graph.param = &param;
    cached_color_curve table;
    table.samples.assign(3, GR_ARGB{1, 1, 1, 1}); // replaced, not appended to
    sample_color_graph_table(table, graph);
    EXPECT_EQ(table.varying, 1);
    EXPECT_EQ(table.range_min, 0.0f);
    EXPECT_EQ(table.range_max, 1.0f);
    // Phases 0 to 1 in steps of 0.001 include both ends, hence 1001 entries; sample 250 is phase
    // 0.25.
    ASSERT_EQ(table.samples.size(), 1001u);
    EXPECT_TRUE(table.sums.empty());
    EXPECT_EQ(table.samples[0], (GR_ARGB{1, 0, 0, 0}));
    EXPECT_EQ(table.samples[1000], (GR_ARGB{1, 1, 1, 1}));
    EXPECT_NEAR(table.samples[250].r, 0.25f, 1e-6f);
    EXPECT_NEAR(table.at(0.75f).g, 0.75f, 1e-6f);
}

TEST(SampleColorGraphTable, GraphThatIsNotAnimatedGivesOneEntry) {
    ColourGraphParam param({0.5f, 0.2f, 0.4f, 0.6f}, {1, 1, 1, 1});
    SimParamColorGraph graph;
    graph.param = &param;
    // With the flag cleared only the first colour is kept, and a lookup at any phase, such as 0.9
    // below, returns it.
    graph.varying = 0;
    cached_color_curve table;
    sample_color_graph_table(table, graph);
    EXPECT_EQ(table.varying, 0);
    ASSERT_EQ(table.samples.size(), 1u);
    EXPECT_EQ(table.samples[0], (GR_ARGB{0.5f, 0.2f, 0.4f, 0.6f}));
    EXPECT_EQ(table.at(0.9f), table.samples[0]);
}

TEST(SampleColorGraphTable, GraphWithoutParameterIsTransparentBlack) {
    SimParamColorGraph graph;
    cached_color_curve table;
    sample_color_graph_table(table, graph);
    EXPECT_EQ(table.varying, 0);
    // Even without a parameter the table gets one entry instead of staying empty.
    ASSERT_EQ(table.samples.size(), 1u);
    EXPECT_EQ(table.samples[0], GR_ARGB{});
}

} // namespace
