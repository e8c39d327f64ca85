// The studio camera through the main effect's render job on the host layer: a camera named with the
// studio name shows one model in place of the simulation, with axis markers when "Draw Helpers" is on.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "host/src/host.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;

namespace {

class StudioFrame : public RenderJobFixture {
protected:
    void SetUp() override {
        RenderJobFixture::SetUp();
        if (HasFatalFailure())
            return;
        BuildGraph({"EmitterNode", "ParticleNode"});
    }
};

// A camera named with the studio name: nothing is simulated, the frame holds the one model shown
// and, with "Draw Helpers" on, its three axes of 401 markers each.
TEST_F(StudioFrame, StudioCameraShowsOneModelInPlaceOfTheSimulation) {
    h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Quorvale Studio 2");
    int runs = 0;
    particles::frame_test_seams seams;
    seams.after_generation = [&runs](particles::generation_run&) { ++runs; };
    particles::set_frame_test_seams(seams);
    for (const auto& [helpers, count] : {std::pair{0, "1"}, std::pair{1, "1204"}}) {
        SCOPED_TRACE(helpers);
        Set(kMainParamDrawHelpers, Number(helpers));
        const Frame frame = RenderAndCapture(0.4);
        ASSERT_TRUE(frame.seen);
        ASSERT_FALSE(h->status_texts.empty());
        EXPECT_EQ(h->status_texts.back(), std::string("Quorvale: ") + count + " Particles");
    }
    EXPECT_EQ(runs, 0);
}

} // namespace
