// Collecting the mask outline streams below a layer's stream groups, against the host layer's project.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "host/src/host.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

class LayerStreamWalk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        host.loadPlugins(QUORVALE_PLUGIN_DIR, &error);
        ASSERT_NE(host.findPlugin("KM_Qorvle_cntrls_emitter_1"), nullptr) << error;
        host.newComp("Comp", 32, 32, 25, 2);
        layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 32, 32);
        // An effect on the layer: its group is walked too and gives nothing.
        host::EffectInstance* e = nullptr;
        ASSERT_EQ(host.applyEffect(*layer, *host.findPlugin("KM_Qorvle_cntrls_emitter_1"), &e), PF_Err_NONE);
        global.host.pica_basicP = host.basicSuite();
        global.host.compTime = {150, 100};
    }

    void TearDown() override {
        host.exit();
        for (const std::string& err : host.errors) {
            ADD_FAILURE() << "host reported: " << err;
        }
    }

    // A mask whose outline has `vertices` vertices, the first at (x, 0).
    void AddMask(int vertices, double x) {
        auto mask = std::make_unique<host::Mask>();
        mask->id = layer->next_mask_id++;
        mask->name = "Mask " + std::to_string(mask->id);
        for (int i = 0; i < vertices; ++i) {
            mask->outline.vertices.push_back({x + i, 0, 0, 0, 0, 0});
        }
        layer->masks.push_back(std::move(mask));
    }

    // Walks the layer's root stream into `list`.
    A_Err Walk(GR_AE_StreamListObj& list) {
        AEGP_SuiteHandler suites(host.basicSuite());
        AEGP_StreamRefH root = nullptr;
        EXPECT_EQ(suites.DynamicStreamSuite5()->AEGP_GetNewStreamRefForLayer(
                      0, reinterpret_cast<AEGP_LayerH>(layer), &root),
                  A_Err(0));
        const A_Err err = recursiveReadLayerStreams(list, root, &global);
        suites.StreamSuite9()->AEGP_DisposeStream(root);
        return err;
    }

    host::Host host{host::Host::Options::recordingCalls()};
    host::Layer* layer = nullptr;
    KM_GlobalData global;
};

} // namespace

TEST_F(LayerStreamWalk, EveryMaskOutlineIsAppendedInOrderAndTheLastIsCurrent) {
    AddMask(3, 10);
    AddMask(5, 20);
    AEGP_SuiteHandler suites(host.basicSuite());
    GR_AE_StreamListObj list;
    ASSERT_EQ(Walk(list), A_Err(0));
    EXPECT_EQ(list.Facilities(), host.basicSuite());
    ASSERT_EQ(list.Streams().size(), 2u);
    EXPECT_EQ(list.Current(), &list.Streams()[1]);
    // Both outlines were read at the global data's composition time.
    std::vector<std::string> reads;
    for (const host::CallRecord& call : host.calls) {
        if (call.name == "AEGP_GetNewStreamValue") {
            reads.push_back(call.args);
        }
    }
    EXPECT_EQ(reads, std::vector<std::string>(2, "outline,1,150/100"));

    const struct {
        A_long vertices;
        double firstX;
    } expected[] = {{3, 10}, {5, 20}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const GR_AE_StreamListObj::Entry& entry = list.Streams()[i];
        AEGP_StreamType type = AEGP_StreamType_NO_DATA;
        suites.StreamSuite9()->AEGP_GetStreamType(entry.stream, &type);
        EXPECT_EQ(type, AEGP_StreamType_MASK);
        EXPECT_EQ(entry.value.streamH, entry.stream);
        A_long vertices = 0;
        suites.MaskOutlineSuite3()->AEGP_GetMaskOutlineNumVertices(entry.value.val.mask, &vertices);
        EXPECT_EQ(vertices, expected[i].vertices);
        AEGP_MaskVertex first{};
        suites.MaskOutlineSuite3()->AEGP_GetMaskOutlineVertexInfo(entry.value.val.mask, 0, &first);
        EXPECT_EQ(first.x, expected[i].firstX);
    }

    // A second walk appends to what is held; Release gives everything back.
    ASSERT_EQ(Walk(list), A_Err(0));
    EXPECT_EQ(list.Streams().size(), 4u);
    EXPECT_EQ(list.Current(), &list.Streams()[3]);
    EXPECT_EQ(list.Release(), A_Err(0));
    EXPECT_TRUE(list.Streams().empty());
    EXPECT_EQ(list.Current(), nullptr);
}

TEST_F(LayerStreamWalk, NoMaskOrALeafGivesNothing) {
    GR_AE_StreamListObj list;
    ASSERT_EQ(Walk(list), A_Err(0));
    EXPECT_TRUE(list.Streams().empty());
    EXPECT_EQ(list.Current(), nullptr);

    // A leaf stream has no streams below it, even a mask outline itself.
    AddMask(4, 0);
    AEGP_SuiteHandler suites(host.basicSuite());
    AEGP_StreamRefH position = nullptr;
    ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewLayerStream(0, reinterpret_cast<AEGP_LayerH>(layer),
                                                            AEGP_LayerStream_POSITION, &position),
              A_Err(0));
    EXPECT_EQ(recursiveReadLayerStreams(list, position, &global), A_Err(0));
    suites.StreamSuite9()->AEGP_DisposeStream(position);
    AEGP_MaskRefH mask = nullptr;
    suites.MaskSuite6()->AEGP_GetLayerMaskByIndex(reinterpret_cast<AEGP_LayerH>(layer), 0, &mask);
    AEGP_StreamRefH outline = nullptr;
    ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_OUTLINE, &outline),
              A_Err(0));
    EXPECT_EQ(recursiveReadLayerStreams(list, outline, &global), A_Err(0));
    suites.StreamSuite9()->AEGP_DisposeStream(outline);
    EXPECT_TRUE(list.Streams().empty());

    // Without global data there is nothing to walk with.
    EXPECT_EQ(recursiveReadLayerStreams(list, position, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(LayerStreamWalk, AHostErrorEndsTheWalk) {
    AddMask(3, 0);
    AddMask(3, 0);
    // The first outline read fails: nothing is appended and the second mask is not reached. The
    // streams taken on the way are given back (the host reports any left at exit).
    host.inject["AEGP_GetNewStreamValue"] = PF_Err_OUT_OF_MEMORY;
    GR_AE_StreamListObj list;
    EXPECT_EQ(Walk(list), PF_Err_OUT_OF_MEMORY);
    EXPECT_TRUE(list.Streams().empty());

    // A failure to take a child ends it the same way; streams held from an earlier walk stay held
    // and the destructor gives them back.
    ASSERT_EQ(Walk(list), A_Err(0));
    ASSERT_EQ(list.Streams().size(), 2u);
    host.inject["AEGP_GetNewStreamRefByIndex"] = PF_Err_OUT_OF_MEMORY;
    EXPECT_EQ(Walk(list), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(list.Streams().size(), 2u);
}
