// The "Text / Mask" emitter's point set from the outlines of a host layer: counts fixed at the path
// sample time, geometry from the run's target time.

#include <cmath>

#include "host/src/text_layer.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "tests/render_inputs/render_inputs_fixture.h"
#include "tests/support/sim_params.h"

namespace {

// Builds small host layers, constructs an emitter_generator over them and checks the path data
// this leaves behind: sample counts, running totals and the point count. The fixture prepares a
// 200 x 100 solid and an emitter record. A test then adds masks or text, adjusts the record if
// needed and calls Make last, because the generator works from the records as they stand at
// construction. Animated outlines have keys at times 0 and 1, so reading the wrong time shows up
// as a wrong count or length.
host::Outline line(double x0, double y0, double x1, double y1) {
    host::Outline o;
    o.open = true;
    o.vertices = {host::MaskVertex{x0, y0, 0, 0, 0, 0}, host::MaskVertex{x1, y1, 0, 0, 0, 0}};
    return o;
}

class PathEmitter : public render_inputs_test::RenderInputsHost {
protected:
    void SetUp() override {
        RenderInputsHost::SetUp();
        render.key_info = key;
        render.frame_rate = 25.0f;
        render.out_width = 200;
        render.out_height = 100;
        solid = AddSolid("Masks", {1, 1, 1, 1}, 200, 100);
        emitter.emitterType = pool.Popup(kEmitterTextMask);
        emitter.emittingType = pool.Popup(kEmittingDefault);
        // Path length per sample: a mask 100 long at the sample time gives 100 / 10 = 10 samples.
        emitter.layerPathSubdivide = pool.Number(10);
        emitter.layerLink = pool.Number(0); // the path sample time, seconds
        emitter.layerPathEmittingType = pool.Popup(2);
    }

    std::unique_ptr<emitter_generator> Make(const host::Layer* l) {
        // With no layer the record still names one, id 999, so the lookup itself has to fail
        // rather than be left out.
        emitter.layerID = l ? l->id : 999;
        return std::make_unique<emitter_generator>(&emitter, &render.lights, &render, &particle, 1.0f);
    }

    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimRenderData render;
    host::Layer* solid = nullptr;
};

TEST_F(PathEmitter, CountsComeFromTheSampleTimeAndLengthsFromTheTargetTime) {
    struct Case {
        const char* name;
        double scale_at_target; // masks keyed to this multiple of their length at time 1
        float first, total;     // running totals at the target time
    };
    for (const Case& c : {Case{"still", 1, 100, 150}, Case{"keyed to twice the length", 2, 200, 300}}) {
        SCOPED_TRACE(c.name);
        // Both cases share the solid; masks left from the first would add outlines to the second.
        solid->masks.clear();
        host::Mask* a = h->addMask(*solid);
        host::Mask* b = h->addMask(*solid);
        a->outline_keys = {{0, line(0, 0, 100, 0)}, {1, line(0, 0, 100 * c.scale_at_target, 0)}};
        b->outline_keys = {{0, line(0, 10, 50, 10)}, {1, line(0, 10, 50 * c.scale_at_target, 10)}};
        auto g = Make(solid);
        ASSERT_TRUE(g->paths);
        // The same in both cases: at time 0 the masks are 100 and 50 long. Counting at the target
        // time would give 20 and 10 in the keyed case.
        EXPECT_EQ(g->paths->sample_counts, (std::vector<std::int32_t>{10, 5}));
        EXPECT_EQ(g->count, 15);
        ASSERT_EQ(g->paths->running_totals.size(), 2u);
        EXPECT_NEAR(g->paths->running_totals[0], c.first, 1e-3);
        EXPECT_NEAR(g->paths->running_totals[1], c.total, 1e-3);
        EXPECT_NEAR(g->paths->total_length, c.total, 1e-3);
        // Checked while g is still alive, so the generator may not hold on to host objects after
        // construction.
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

TEST_F(PathEmitter, OutlinesAddedAfterTheSampleTimeRepeatTheLastCount) {
    if (host::textFontPath().empty())
        GTEST_SKIP() << "no text font installed";
    host::Layer* text = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text");
    text->text_size = 40;
    struct Case {
        const char* at_sample;
        std::size_t outlines; // at the target time ("OO")
        bool repeats;
    };
    // An "O" has two outlines, its outer edge and its hole, so "OO" has four. Outlines 2 and 3
    // have no partner at time 0 and take the count of outline 1, the last one measured there.
    for (const Case& c : {Case{"O", 4, true}, Case{"", 4, false}}) {
        SCOPED_TRACE(c.at_sample);
        text->text_keys = {{0, c.at_sample}, {1, "OO"}};
        auto g = Make(text);
        const auto& counts = g->paths->sample_counts;
        ASSERT_EQ(counts.size(), c.outlines);
        if (c.repeats) {
            EXPECT_GT(counts[0], 0);
            EXPECT_EQ(counts[2], counts[1]);
            EXPECT_EQ(counts[3], counts[1]);
            EXPECT_EQ(g->count, counts[0] + 3 * counts[1]);
        } else {
            // No outline at the sample time: nothing to repeat.
            EXPECT_EQ(counts, (std::vector<std::int32_t>(4, 0)));
            // The counts sum to 0, yet the generator keeps at least one point.
            EXPECT_EQ(g->count, 1);
        }
    }
}

TEST_F(PathEmitter, ALayerThatCannotBeFoundGivesOnePointAndNoLength) {
    auto g = Make(nullptr);
    EXPECT_EQ(g->paths->total_length, 0.0f);
    EXPECT_EQ(g->count, 1);
}

TEST_F(PathEmitter, AnOutlineShorterThanTheSubdivisionEmitsFinitePoints) {
    h->addMask(*solid)->outline = line(10, 10, 15, 10);
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        emitter.layerPathEmittingType = pool.Popup(type);
        auto g = Make(solid);
        // The outline is 5 long against a subdivision of 10, too short for a single sample.
        EXPECT_EQ(g->paths->sample_counts, (std::vector<std::int32_t>{0}));
        particle_info p;
        const render::vec3 at = sample_outline_edge(*g, p);
        // With zero samples, snapping a position to the nearest sample would divide by zero; the
        // result must not become NaN or infinite.
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    }
}

} // namespace
