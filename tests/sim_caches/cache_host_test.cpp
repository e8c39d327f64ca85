// The per-frame curve caches of real node kinds whose graphs live on their controls effects in the
// host layer: each graph is taken from the host once per frame, the frame's readers read the cache,
// and an edited graph reaches the next frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "tests/support/catalogue_fixture.h"

namespace {

class CacheHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        RegisterNodeKindClasses();
    }

    template <class Kind> std::unique_ptr<Kind> NewNode(host::EffectInstance** controls) {
        auto node = std::make_unique<Kind>(data.get());
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        node->AddExternalControls(nullptr);
        *controls = layer->effects.back().get();
        node->GeneralSetup();
        return node;
    }

    // Writes a graph's stored block (with a new unique number) into a controls parameter.
    void SetBlock(host::EffectInstance* controls, int index, const ArbDataHandlerBase& handler,
                  std::uint64_t uid) {
        const std::vector<unsigned char> block = handler.StoredBlock(uid);
        AEGP_SuiteHandler suites(h->basicSuite());
        PF_Handle handle = suites.HandleSuite1()->host_new_handle(block.size());
        ASSERT_NE(handle, nullptr);
        std::memcpy(suites.HandleSuite1()->host_lock_handle(handle), block.data(), block.size());
        suites.HandleSuite1()->host_unlock_handle(handle);
        host::Value v;
        v.arb = handle;
        EXPECT_EQ(h->setParam(*controls, index, v), PF_Err_NONE) << index;
        suites.HandleSuite1()->host_dispose_handle(handle);
    }

    // Every suite, command and companion call the host has recorded.
    std::size_t HostCalls() const { return h->calls.size(); }
};

// The particle record's graph parameters read again at time 0 for every use.
int AnimatedGraphs(const SimParticleData& r) {
    int n = 0;
    for (const ExternalParam* p : {r.sizeOverLife.param, r.opacityOverLife.param, r.colourOverLife.param,
                                   r.sizeOverPath.param, r.opacityOverPath.param, r.colourOverPath.param,
                                   r.colourMixOverLife.param, r.rotationOverLife.param})
        n += SimParamAnimated(p) ? 1 : 0;
    return n;
}

TEST_F(CacheHost, GraphsAreTakenFromTheHostOnceAFrame) {
    host::EffectInstance* particleControls = nullptr;
    host::EffectInstance* forceControls = nullptr;
    auto particle = NewNode<ParticleNode>(&particleControls);
    auto force = NewNode<ForcesNode>(&forceControls);
    LineGraphDataHandler size;
    size.points = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    SetBlock(particleControls, 27, size, 9001);
    LineGraphDataHandler wind;
    wind.points = {{0.0f, 0.0f}, {1.0f, 0.5f}};
    SetBlock(forceControls, 9, wind, 9002);
    particle->SimulationSetup();
    force->SimulationSetup();
    SimParticleData& pr = particle->particleRecord;
    SimForceData& fr = force->forceRecord;

    // What one read of a graph value costs the host (the graphs are not sampled over time yet, so
    // they count as animated and are read again at time 0 for a use).
    ASSERT_TRUE(SimParamAnimated(fr.windAndSpinOverLife.param));
    std::size_t before = HostCalls();
    fr.windAndSpinOverLife.param->GetValue(0.0f, fr.windAndSpinOverLife.param->owner->globalData);
    const std::size_t oneRead = HostCalls() - before;
    ASSERT_GT(oneRead, 0u);
    const int animated = AnimatedGraphs(pr) + 1;

    SimInfo info;
    auto bundle = std::make_unique<SimBundle>();
    bundle->particle = &pr;
    bundle->manipulators = {&fr};
    info.bundles.push_back(std::move(bundle));

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        before = HostCalls();
        {
            frame_param_caches caches(info);
            // Each graph is read once for the frame, however many entries the cache holds.
            EXPECT_EQ(HostCalls() - before, std::size_t(animated) * oneRead);
            ASSERT_NE(pr.cachedParams, nullptr);
            const auto* fc = dynamic_cast<const force_cached_params*>(fr.cachedParams.get());
            ASSERT_NE(fc, nullptr);
            EXPECT_FLOAT_EQ(pr.cachedParams->size_over_life.at(0.25f), 0.75f);
            EXPECT_FLOAT_EQ(fc->wind_spin_over_life.at(1.0f), 0.5f);
            // The frame's readers take the cache; the host is not asked.
            const std::size_t sampled = HostCalls();
            float sum = 0.0f;
            for (int i = 0; i <= 1000; ++i)
                sum += pr.cachedParams->size_over_life.at(i / 1000.0f) +
                       fc->wind_spin_over_life.sum_at(i / 1000.0f);
            EXPECT_GT(sum, 0.0f);
            EXPECT_EQ(HostCalls(), sampled);
        }
        // Released after the frame.
        EXPECT_EQ(pr.cachedParams, nullptr);
        EXPECT_EQ(fr.cachedParams, nullptr);
    }

    // With the parameters cached over the frame's span, as the render job does, the static graphs
    // cost no host call at all.
    particle->SimulationParamsCache(0.0f, 1.0f, 24.0f);
    force->SimulationParamsCache(0.0f, 1.0f, 24.0f);
    ASSERT_FALSE(SimParamAnimated(fr.windAndSpinOverLife.param));
    before = HostCalls();
    {
        frame_param_caches caches(info);
        EXPECT_FLOAT_EQ(pr.cachedParams->size_over_life.at(0.25f), 0.75f);
    }
    EXPECT_EQ(HostCalls(), before);

    // An edited graph (a new unique number) reaches the next frame.
    force->SimulationCleanup();
    wind.points = {{0.0f, 0.2f}, {1.0f, 0.2f}};
    SetBlock(forceControls, 9, wind, 9003);
    force->SimulationSetup();
    {
        frame_param_caches caches(info);
        const auto* fc = dynamic_cast<const force_cached_params*>(fr.cachedParams.get());
        ASSERT_NE(fc, nullptr);
        EXPECT_EQ(fc->wind_spin_over_life.varying, 0);
        EXPECT_FLOAT_EQ(fc->wind_spin_over_life.at(0.25f), 0.2f);
    }
    particle->SimulationCleanup();
    force->SimulationCleanup();
}

} // namespace
