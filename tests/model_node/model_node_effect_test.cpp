// A model node in the main effect's graph, with the host layer's model stand-in: the frame's model
// bundle reads the node's record; the control-null button makes a complete 3D null or none; the
// primitive type refreshes the controls only while the model type is the primitive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/NodeKinds.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;

namespace {

constexpr const char* kModelControls = "KM_Qorvle_cntrls_model_1";

class ModelNodeGraph : public RenderJobFixture {
protected:
    ModelNodeGraph() { load_standins = true; }

    void SetUp() override {
        RenderJobFixture::SetUp();
        if (HasFatalFailure())
            return;
        BuildGraph({"ModelNode"});
        model = Controls(kModelControls);
        ASSERT_NE(model, nullptr) << "the model node has no controls effect";
    }

    // The null layers of the comp named as the control null, top first.
    std::vector<host::Layer*> ControlNulls() {
        std::vector<host::Layer*> out;
        for (const auto& l : comp->layers)
            if (l->name == "Model Control")
                out.push_back(l.get());
        return out;
    }

    bool Hidden(int index) const {
        return (model->streams[std::size_t(index)].dyn_flags & AEGP_DynStreamFlag_HIDDEN) != 0;
    }

    host::EffectInstance* model = nullptr;
};

// The frame's model bundle points at the node's record, read at the frame: a primitive box.
TEST_F(ModelNodeGraph, TheFramesModelBundleReadsTheNodesRecord) {
    ASSERT_EQ(h->setParam(*model, 46, Number(150)), PF_Err_NONE); // size (percent)
    bool seen = false;
    OnFrame() = [&](SimInfo& info, float time) {
        ASSERT_EQ(info.model_bundles.size(), 1u);
        SimModelData* record = info.model_bundles[0]->model;
        ASSERT_NE(record, nullptr);
        seen = true;
        EXPECT_EQ(record->active, 1);
        EXPECT_EQ(SimParamPopupAt(record->modelType, 0.0f), 2);
        EXPECT_EQ(SimParamPopupAt(record->primitiveType, 0.0f), 1);
        EXPECT_FLOAT_EQ(SimParamNumberAt(record->primitiveSizeX, time), 1.0f);
        EXPECT_FLOAT_EQ(SimParamNumberAt(record->primitiveSegmentsY, time), 5.0f);
        EXPECT_FLOAT_EQ(SimParamNumberAt(record->size, time), 150.0f);
        EXPECT_TRUE(SimParamCheckboxAt(record->castShadow, time));
    };
    host::Image out;
    EXPECT_EQ(Render(0.2, out), PF_Err_NONE);
    OnFrame() = nullptr;
    EXPECT_TRUE(seen);
}

// Each press of the button makes one complete null: 3D, opacity 100, the comp's duration, its ID in
// parameter 40.
TEST_F(ModelNodeGraph, EachPressMakesAComplete3DNullAsTheMotionParent) {
    const std::size_t layersBefore = comp->layers.size();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_EQ(h->cmdUserChangedParam(*model, ModelNode::kControlNullParam), PF_Err_NONE);
        ASSERT_EQ(comp->layers.size(), layersBefore + std::size_t(press));
        const std::vector<host::Layer*> nulls = ControlNulls();
        ASSERT_EQ(nulls.size(), std::size_t(press));
        host::Layer* null = nulls.front(); // the newest is on top
        EXPECT_NE(null->flags & AEGP_LayerFlag_NULL_LAYER, 0);
        EXPECT_NE(null->flags & AEGP_LayerFlag_LAYER_IS_3D, 0);
        EXPECT_DOUBLE_EQ(null->stream(AEGP_LayerStream_OPACITY)->value.v[0], 100.0);
        EXPECT_DOUBLE_EQ(null->duration, 4.0);
        EXPECT_EQ(model->streams[ModelNode::kMotionLayerParam].value.layer_id, null->id);
    }
    const std::vector<host::Layer*> nulls = ControlNulls();
    EXPECT_NE(nulls[0]->id, nulls[1]->id);
    // The main effect watches the layers from the first press on.
    EXPECT_TRUE(main->streams[kMainParamLinkLayersExpression].expression_on);
}

// A refused host call on the way leaves no new null and parameter 40 as it was: making the null,
// setting its opacity, its 3D flag, or writing its ID into parameter 40.
TEST_F(ModelNodeGraph, ARefusedHostCallLeavesNoNull) {
    // A press that works: the last two stream values set are the opacity and parameter 40.
    const std::size_t setsBefore = h->countCalls("AEGP_SetStreamValue");
    ASSERT_EQ(h->cmdUserChangedParam(*model, ModelNode::kControlNullParam), PF_Err_NONE);
    const int sets = int(h->countCalls("AEGP_SetStreamValue") - setsBefore);
    ASSERT_GE(sets, 2);
    ASSERT_EQ(ControlNulls().size(), 1u);
    const A_long parent = ControlNulls()[0]->id;
    ASSERT_EQ(model->streams[ModelNode::kMotionLayerParam].value.layer_id, parent);
    const std::size_t layersBefore = comp->layers.size();

    struct Refusal {
        const char* call;
        int skip; // calls of that name let through first
        bool made;
    };
    const Refusal refusals[] = {
        {"AEGP_CreateNullInComp", 0, false},
        {"AEGP_SetStreamValue", sets - 2, true}, // opacity
        {"AEGP_SetLayerFlag", 0, true},
        {"AEGP_SetStreamValue", sets - 1, true}, // parameter 40
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(testing::Message() << r.call << " after " << r.skip);
        const std::size_t deletes = h->countCalls("AEGP_DeleteLayer");
        h->inject[r.call] = PF_Err_INTERNAL_STRUCT_DAMAGED;
        h->inject_skip[r.call] = r.skip;
        EXPECT_EQ(h->cmdUserChangedParam(*model, ModelNode::kControlNullParam), PF_Err_NONE);
        EXPECT_EQ(h->inject.count(r.call), 0u) << "the call was not made";
        h->inject.erase(r.call);
        h->inject_skip.erase(r.call);
        EXPECT_EQ(comp->layers.size(), layersBefore);
        ASSERT_EQ(ControlNulls().size(), 1u);
        EXPECT_EQ(ControlNulls()[0]->id, parent);
        EXPECT_EQ(model->streams[ModelNode::kMotionLayerParam].value.layer_id, parent);
        // Only a null that was made is removed.
        EXPECT_EQ(h->countCalls("AEGP_DeleteLayer"), deletes + (r.made ? 1u : 0u));
    }
    // The next press works.
    ASSERT_EQ(h->cmdUserChangedParam(*model, ModelNode::kControlNullParam), PF_Err_NONE);
    ASSERT_EQ(ControlNulls().size(), 2u);
    EXPECT_EQ(model->streams[ModelNode::kMotionLayerParam].value.layer_id, ControlNulls()[0]->id);
}

// The primitive type changes what shows only while the model type is the primitive; the model type
// shows its own section.
TEST_F(ModelNodeGraph, PrimitiveTypeRefreshesOnlyForPrimitives) {
    constexpr int kSizeY = 20, kSegmentsX = 22, kFileSection = 9, kPrimitiveSection = 17;
    ASSERT_EQ(h->setParam(*model, ModelNode::kModelTypeParam, Number(1)), PF_Err_NONE);
    EXPECT_FALSE(Hidden(kFileSection));
    EXPECT_TRUE(Hidden(kPrimitiveSection));
    const bool sizeYBefore = Hidden(kSizeY);
    ASSERT_EQ(h->setParam(*model, ModelNode::kPrimitiveTypeParam, Number(2)), PF_Err_NONE); // sphere
    EXPECT_EQ(Hidden(kSizeY), sizeYBefore);

    ASSERT_EQ(h->setParam(*model, ModelNode::kModelTypeParam, Number(2)), PF_Err_NONE);
    EXPECT_TRUE(Hidden(kFileSection));
    EXPECT_FALSE(Hidden(kPrimitiveSection));
    ASSERT_EQ(h->setParam(*model, ModelNode::kPrimitiveTypeParam, Number(2)), PF_Err_NONE);
    EXPECT_TRUE(Hidden(kSizeY));
    EXPECT_FALSE(Hidden(kSegmentsX));
    ASSERT_EQ(h->setParam(*model, ModelNode::kPrimitiveTypeParam, Number(1)), PF_Err_NONE); // box
    EXPECT_FALSE(Hidden(kSizeY));
}

} // namespace
