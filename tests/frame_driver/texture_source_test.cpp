// Layer textures through the host layer: the particle node's layer set cached for the frame, and the
// texture sources the driver hands the OpenGL renderer, whose frames go back to the host.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_render/renderer/texture_transfer.h"
#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/OverrideData.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/texture_source.h"
#include "simulation/textures/preflight_source_nodes.h"
#include "tests/render_inputs/render_inputs_fixture.h"

namespace {

class LayerTextures : public render_inputs_test::RenderInputsHost {
protected:
    void SetUp() override {
        RenderInputsHost::SetUp();
        info.render_data.key_info = key;
        info.render_data.frame_rate = 25.0f;
    }

    // The override's layer-set parameter, holding the IDs as its read value.
    ExternalParam* LayerSetParam(const std::vector<std::int32_t>& ids) {
        LayerIDArrayDataHandler list;
        list.layerIDs = ids;
        const std::vector<unsigned char> block = list.StoredBlock(1);
        param.arb.assign(block.begin(), block.end());
        return &param;
    }

    SimInfo info;
    SimParticleData particle;
    ExternalParam param{nullptr, 29};
};

// Layer ID 0 and a layer that is not in the composition get entries and no texture index.
TEST_F(LayerTextures, LayerSetEntriesAndTextureIndices) {
    host::Layer* red = AddSolid("Red", {1, 1, 0, 0}, 8, 4);
    host::Layer* blue = AddSolid("Blue", {1, 0, 0, 1}, 6, 6);
    particle.textureLayerSet.push_back(7); // from an earlier frame
    PreflightSourceNodes(info, &particle);
    EXPECT_TRUE(particle.textureLayerSet.empty()) << "no layer set: no indices";
    EXPECT_TRUE(info.render_data.particle_texture_caches.empty());

    particle.AddExtraParam("particle_texture_layer_set",
                           LayerSetParam({red->id, 0, red->id + 1000, blue->id}));
    PreflightSourceNodes(info, &particle);
    const std::vector<TextureCacheData>& caches = info.render_data.particle_texture_caches;
    ASSERT_EQ(caches.size(), 4u);
    EXPECT_EQ(std::vector<std::int32_t>(particle.textureLayerSet.begin(), particle.textureLayerSet.end()),
              (std::vector<std::int32_t>{0, 3}));
    const bool valid[] = {true, false, false, true};
    for (std::size_t i = 0; i < caches.size(); ++i) {
        EXPECT_EQ(caches[i].valid, valid[i]) << i;
        EXPECT_EQ(caches[i].frame_rate, 25.0f) << i;
    }
    EXPECT_EQ(caches[3].width, 6);
}

TEST_F(LayerTextures, FrameForPhase) {
    const struct {
        A_long durationFrames; // at scale 25, 25 frames a second
        int mode;
        float phase;
        int frame; // the result, on the layer's scale
    } cases[] = {
        {0, 2, 0.5f, 0},   {10, 2, 1.0f, 9},  {10, 2, 0.0f, 0},
        {10, 2, 0.44f, 4}, {10, 2, 0.46f, 5}, {10, 1, 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.durationFrames << " frames, mode " << c.mode << ", phase " << c.phase);
        Quorvale_texture_source source(8, key, 0, 0.0f, 25.0f);
        TextureCacheData& cache = source.frame_cache().cache;
        cache.duration = A_Time{c.durationFrames, 25};
        cache.times = {A_Time{-1, 100}};
        EXPECT_EQ(source.frame_for_phase(c.mode, c.phase), c.frame);
        // Frame 0 of the cache becomes the chosen frame (on its own scale); other modes leave it.
        EXPECT_EQ(cache.times[0].value, c.mode == 2 ? c.frame * 4 : -1);
    }
}

TEST_F(LayerTextures, InvalidLayerGivesOpaqueBlack) {
    Quorvale_texture_source source(8, key, 0, 0.0f, 25.0f);
    std::shared_ptr<gypsum::texture> t = source.texture();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixel_type, gypsum::pixel_type::bits32);
    EXPECT_EQ(t->channels, 4);
    EXPECT_EQ(t->stride, 16);
    EXPECT_EQ(t->rect.x1 - t->rect.x0 + 1, 1);
    EXPECT_EQ(t->rect.y1 - t->rect.y0 + 1, 1);
    const auto* argb = static_cast<const float*>(t->data);
    EXPECT_EQ(std::vector<float>(argb, argb + 4), (std::vector<float>{1, 0, 0, 0}));
}

// The driver's factory: a source per layer ID with the frame's bits, time and rate; its frame goes
// back to the host whether it is released or dropped.
TEST_F(LayerTextures, FactorySourcesCheckTheirFramesIn) {
    host::Layer* red = AddSolid("Red", {1, 1, 0, 0}, 8, 4);
    SetPixelKind(2);
    info.render_data.key_info = key;
    particles::texture_source_factory factory =
        make_layer_texture_factory(16, info.render_data.key_info, 0.2f, 25.0f);
    for (bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "dropped");
        std::shared_ptr<particles::texture_source> source = factory(red->id);
        auto* layer = dynamic_cast<Quorvale_texture_source*>(source.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->frame_cache().cache.valid);
        EXPECT_EQ(layer->frame_cache().cache.frame_rate, 25.0f);
        ASSERT_EQ(layer->frame_cache().cache.times.size(), 1u);
        EXPECT_EQ(layer->frame_cache().cache.times[0].value * 25,
                  5 * layer->frame_cache().cache.times[0].scale);
        std::shared_ptr<gypsum::texture> t = source->texture();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->pixel_type, gypsum::pixel_type::bits16);
        EXPECT_EQ(t->rect.x1, 7);
        EXPECT_EQ(t->rect.y1, 3);
        EXPECT_NE(t->data, nullptr);
        EXPECT_GT(host::liveSuiteObjects(), 0u);
        if (released)
            source->release();
        source.reset();
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

} // namespace
