// The layer emitter's frame of a sub-step, taken through the host layer and given back by the
// release and by the sub-step's exit guard.

#include <stdexcept>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/sub_step_guard.h"
#include "tests/render_inputs/render_inputs_fixture.h"
#include "tests/support/sim_params.h"

namespace {

// Prepares a layer emitter's context by hand, without a generator, so that
// update_generation_context can be tested alone. Each test compares the context's frame fields
// with host::liveSuiteObjects(), which shows whether a frame the context no longer mentions is
// still held.
class LayerFrame : public render_inputs_test::RenderInputsHost {
protected:
    void SetUp() override {
        // The inherited set-up has to come first, because the lines below already use the host to
        // add a layer.
        RenderInputsHost::SetUp();
        render.key_info = key;
        render.frame_rate = 25.0f;
        texture = AddSolid("Texture", {1, 0, 0.5, 1}, 20, 10);
        emitter.layerID = texture->id;
        emitter.layerUse = pool.Popup(2);
        emitter.layerTime = pool.Popup(2);
        context.emitter_kind = kEmitterLayer;
        context.particle = &particle;
        context.emitter = &emitter;
        context.render = &render;
        context.frame_rate = 25.0f;
        context.target_time = 1.0f;
    }

    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimRenderData render;
    generation_context context;
    host::Layer* texture = nullptr;
};

TEST_F(LayerFrame, EachStepHoldsOneFrameUntilItIsReleased) {
    // At 25 frames per second 0.04 s is one frame; the next call passes 0.08 and 0.04, so it
    // starts where this one ended.
    update_generation_context(context, 0.04f, 0.0f);
    EXPECT_EQ(context.layer_use, 2);
    ASSERT_EQ(context.layer_frame_present, 1);
    ASSERT_FALSE(context.layer_frame.worlds.empty());
    EXPECT_NE(context.layer_frame.worlds[0], nullptr);
    EXPECT_EQ(context.layer_frame.width, 20);
    EXPECT_EQ(host::liveSuiteObjects(), 1u);

    // A second step without a release in between does not leave the first frame behind.
    update_generation_context(context, 0.08f, 0.04f);
    EXPECT_EQ(context.layer_frame_present, 1);
    EXPECT_EQ(host::liveSuiteObjects(), 1u);

    release_emitter_layer_frame(context);
    EXPECT_EQ(context.layer_frame_present, 0);
    // The release sets the entry to null but keeps the element, so index 0 can still be read.
    EXPECT_EQ(context.layer_frame.worlds[0], nullptr);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
    // Nothing left to give back.
    release_emitter_layer_frame(context);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(LayerFrame, ExitGuardGivesTheFrameBackWhenTheStepFails) {
    particles::manipulator_list none;
    // The guard is constructed before the frame is taken, so unwinding runs its destructor before
    // EXPECT_THROW sees the exception. The count of 1 inside the block proves that the 0
    // afterwards comes from a release.
    EXPECT_THROW(
        {
            sub_step_exit_guard guard(context, none, none);
            update_generation_context(context, 0.04f, 0.0f);
            ASSERT_EQ(host::liveSuiteObjects(), 1u);
            throw std::runtime_error("birth failed");
        },
        std::runtime_error);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(LayerFrame, OtherKindsAndLayerlessEmittersTakeNoFrame) {
    for (int kind : {kEmitterPoint, kEmitterLayer}) {
        SCOPED_TRACE(kind);
        context.emitter_kind = kind;
        // Each kind has exactly one reason to take no frame: the point emitter has a real layer
        // but the wrong kind, the layer emitter has the right kind but layer id 0.
        emitter.layerID = kind == kEmitterLayer ? 0 : texture->id;
        update_generation_context(context, 0.04f, 0.0f);
        EXPECT_EQ(context.layer_frame_present, 0);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

} // namespace
