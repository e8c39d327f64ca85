// The per-frame curve caches of the node records: made from the records' graph parameters once per
// frame, shared by the records, rebuilt when a graph changes, released after the frame.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"

namespace {

std::vector<std::uint8_t> Block(const std::vector<unsigned char>& payload, std::uint64_t uid) {
    std::vector<std::uint8_t> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, uid, payload.data(), payload.size());
    return block;
}

std::vector<std::uint8_t> LineGraph(std::vector<GR_PointTemplate<float>> points, std::uint64_t uid) {
    LineGraphValue graph;
    graph.mode = 0;
    graph.points = std::move(points);
    return Block(LineGraphPayload(graph), uid);
}

std::vector<std::uint8_t> ConstantGraph(float value, std::uint64_t uid) {
    return LineGraph({{0.0f, value}, {1.0f, value}}, uid);
}

std::vector<std::uint8_t> ColourGraph(GR_ARGB from, GR_ARGB to, std::uint64_t uid) {
    ColorGraphValue graph;
    graph.entries = {{0.0f, from.r, from.g, from.b, from.a}, {1.0f, to.r, to.g, to.b, to.a}};
    return Block(ColorGraphPayload(graph), uid);
}

// A controls parameter without a host: a read takes the value the host would give now
// (`host_value`); every read is counted.
class HostParam : public ExternalParam {
public:
    explicit HostParam(std::vector<std::uint8_t> value, bool animated = false, PF_ParamIndex index = 1)
        : ExternalParam(nullptr, index), host_value(std::move(value)) {
        kind = kExternalArb;
        cache.varies = animated ? 1 : 0;
        arb = host_value;
    }
    void GetValue(float, KM_GlobalData*) override {
        ++reads;
        arb = host_value;
    }
    void GetValue(float time, KM_GlobalData* g, bool) override { GetValue(time, g); }
    // The stored value changes as a parameter change would leave it.
    void Set(std::vector<std::uint8_t> value) {
        host_value = value;
        arb = std::move(value);
    }

    std::vector<std::uint8_t> host_value;
    int reads = 0;
};

// A popup parameter without a host.
class PopupParam : public ExternalParam {
public:
    explicit PopupParam(std::int32_t value, bool animated = false)
        : ExternalParam(nullptr, 2), host_value(value) {
        kind = kExternalPopup;
        cache.varies = animated ? 1 : 0;
        popup = animated ? 0 : value;
    }
    void GetValue(float time, KM_GlobalData*) override {
        ++reads;
        read_time = time;
        popup = host_value;
    }
    std::int32_t host_value;
    int reads = 0;
    float read_time = -1.0f;
};

// Binds a record's sampled graph member to a parameter.
void Bind(SimParamLineGraph& member, ExternalParam* param) {
    member.param = param;
}
void Bind(SimParamColorGraph& member, ExternalParam* param) {
    member.param = param;
}

template <class T> const T* CacheOf(const SimForceData& record) {
    return dynamic_cast<const T*>(record.cachedParams.get());
}

TEST(ForceRecordCaches, EachSubKindGetsItsCacheFromItsGraphs) {
    HostParam ramp(LineGraph({{0.0f, 0.0f}, {1.0f, 1.0f}}, 11));
    HostParam half(ConstantGraph(0.5f, 12));
    HostParam colour(ColourGraph({1, 0, 0, 0}, {1, 1, 1, 1}, 13));

    SimForceData force, field, replica, turbulence, motion, physics;
    force.subKind = 2;
    Bind(force.windAndSpinOverLife, &ramp);
    field.subKind = 3;
    Bind(field.amountOverLife, &ramp);
    Bind(field.mapValueOverLength, &half);
    Bind(field.mapColourOverLength, &colour);
    replica.subKind = 4;
    Bind(replica.sizeOverPath, &half);
    Bind(replica.colourOverPath, &colour);
    Bind(replica.replicatesOverLife, &ramp);
    turbulence.subKind = 6;
    Bind(turbulence.turbulenceOverLife, &half);
    motion.subKind = 8;
    Bind(motion.motionOverLife, &ramp);
    physics.subKind = 10;
    Bind(physics.amountOverLife, &ramp);

    cache_over_life_params({&force, &field, &replica, &turbulence, &motion, &physics});
    cache_physics_forces_params({&physics});

    const auto* f = CacheOf<force_cached_params>(force);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->wind_spin_over_life.varying, 1);
    EXPECT_EQ(f->wind_spin_over_life.at(0.5f), 0.5f);
    ASSERT_EQ(f->wind_spin_over_life.sums.size(), 1001u);
    EXPECT_NEAR(f->wind_spin_over_life.sums[1000], 500.5f, 1e-2f);

    const auto* d = CacheOf<deform_cached_params>(field);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->affect_over_life.sums.size(), 1001u);
    EXPECT_EQ(d->over_length.varying, 0);
    EXPECT_EQ(d->over_length.samples, std::vector<float>{0.5f});
    EXPECT_TRUE(d->over_length.sums.empty());
    EXPECT_EQ(d->color_over_length.at(0.5f), (GR_ARGB{1.0f, 0.5f, 0.5f, 0.5f}));

    const auto* r = CacheOf<repeater_cached_params>(replica);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->path_size.at(0.3f), 0.5f);
    EXPECT_EQ(r->path_color.samples.size(), 1001u);
    EXPECT_EQ(r->replicates_over_life.at(1.0f), 1.0f);
    // A graph the node does not bind reads as a constant zero.
    EXPECT_EQ(r->trim_replicates_over_life.varying, 0);
    EXPECT_EQ(r->trim_replicates_over_life.at(0.4f), 0.0f);

    ASSERT_NE(CacheOf<turbulence_cached_params>(turbulence), nullptr);
    EXPECT_EQ(CacheOf<turbulence_cached_params>(turbulence)->turbulence_over_life.at(0.9f), 0.5f);
    ASSERT_NE(CacheOf<motion_cached_params>(motion), nullptr);
    EXPECT_EQ(CacheOf<motion_cached_params>(motion)->motion_over_life.sums.size(), 1001u);
    // Physics forces get theirs from cache_physics_forces_params only.
    ASSERT_NE(CacheOf<phys_cached_params>(physics), nullptr);
    EXPECT_TRUE(CacheOf<phys_cached_params>(physics)->affect_over_life.sums.empty());
}

TEST(ForceRecordCaches, KindsWithoutCurvesGetNoCache) {
    HostParam ramp(LineGraph({{0.0f, 0.0f}, {1.0f, 1.0f}}, 1));
    std::vector<std::unique_ptr<SimForceData>> records;
    std::vector<SimForceData*> list;
    for (std::int32_t kind : {0, 5, 7, 9, 10, 11}) {
        records.push_back(std::make_unique<SimForceData>());
        records.back()->subKind = kind;
        Bind(records.back()->amountOverLife, &ramp);
        list.push_back(records.back().get());
    }
    cache_over_life_params(list);
    for (const auto& r : records)
        EXPECT_EQ(r->cachedParams, nullptr) << r->subKind;
    cache_physics_forces_params(list);
    for (const auto& r : records)
        EXPECT_EQ(r->cachedParams != nullptr, r->subKind == 10) << r->subKind;
}

TEST(ForceRecordCaches, TypeValueIsRefreshedAtTimeZeroEvenWithACache) {
    HostParam ramp(LineGraph({{0.0f, 0.0f}, {1.0f, 1.0f}}, 1));
    PopupParam fieldType(4, true);
    SimForceData field;
    field.subKind = 3;
    Bind(field.amountOverLife, &ramp);
    field.type = &fieldType;
    cache_over_life_params({&field});
    EXPECT_EQ(field.typeValue, 4);
    EXPECT_EQ(fieldType.read_time, 0.0f);
    // Held, so that a rebuilt cache could not take its place in memory.
    const std::shared_ptr<param_cache_base> first = field.cachedParams;

    fieldType.host_value = 11;
    cache_over_life_params({&field});
    EXPECT_EQ(field.typeValue, 11);
    EXPECT_EQ(field.cachedParams, first); // the cache itself was still current

    // Physics forces: every record's type is refreshed; a static popup is not read again.
    PopupParam forceType(3);
    SimForceData physics;
    physics.subKind = 10;
    physics.type = &forceType;
    cache_physics_forces_params({&physics});
    EXPECT_EQ(physics.typeValue, 3);
    EXPECT_EQ(forceType.reads, 0);
}

// ---- One frame ----

struct FrameRecords {
    HostParam speed{ConstantGraph(0.5f, 21), true};
    HostParam size{LineGraph({{0.0f, 1.0f}, {1.0f, 0.0f}}, 22), true};
    HostParam wind{LineGraph({{0.0f, 0.0f}, {1.0f, 1.0f}}, 23), true};
    HostParam affect{ConstantGraph(0.25f, 24), false};
    SimEmitterData emitter;
    SimParticleData particle;
    SimForceData force;   // after the particle
    SimForceData field;   // between emitter and particle
    SimForceData physics; // physics forces of the bundle
    SimForceData modelPhysics;
    SimInfo info;

    FrameRecords() {
        Bind(emitter.velocityOverLife, &speed);
        Bind(particle.sizeOverLife, &size);
        force.subKind = 2;
        Bind(force.windAndSpinOverLife, &wind);
        field.subKind = 3;
        physics.subKind = 10;
        Bind(physics.amountOverLife, &affect);
        modelPhysics.subKind = 10;
        Bind(modelPhysics.amountOverLife, &affect);
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &emitter;
        bundle->particle = &particle;
        bundle->manipulators = {&force};
        bundle->emitter_manipulators = {&field};
        bundle->physics_forces = {&physics};
        info.bundles.push_back(std::move(bundle));
        auto model = std::make_unique<SimModelBundleData>();
        model->physics_forces = {&modelPhysics};
        info.model_bundles.push_back(std::move(model));
    }
    int reads() const { return speed.reads + size.reads + wind.reads + affect.reads; }
};

TEST(FrameCaches, SampledOnceAFrameAndReleasedAfterIt) {
    FrameRecords f;
    {
        frame_param_caches caches(f.info);
        // The driver caches a lone model bundle's physics forces once the bundles are numbered.
        cache_physics_forces_params(f.info.model_bundles[0]->physics_forces);
        // One host read per animated graph, none for the static one.
        EXPECT_EQ(f.reads(), 3);
        ASSERT_NE(f.emitter.cachedParams, nullptr);
        ASSERT_NE(f.particle.cachedParams, nullptr);
        ASSERT_NE(f.force.cachedParams, nullptr);
        ASSERT_NE(f.field.cachedParams, nullptr);
        ASSERT_NE(f.physics.cachedParams, nullptr);
        ASSERT_NE(f.modelPhysics.cachedParams, nullptr);
        // Readers of the frame take the cached entries; the host is not asked again.
        float sum = 0.0f;
        for (int i = 0; i <= 1000; ++i) {
            const float phase = static_cast<float>(i) / 1000.0f;
            sum += f.emitter.cachedParams->speed_over_life.at(phase) +
                   f.particle.cachedParams->size_over_life.at(phase) +
                   CacheOf<force_cached_params>(f.force)->wind_spin_over_life.sum_at(phase);
        }
        EXPECT_GT(sum, 0.0f);
        EXPECT_EQ(f.reads(), 3);
        EXPECT_EQ(f.emitter.cachedParams->speed_over_life.samples, std::vector<float>{0.0f}); // 0.5 ranged
        EXPECT_EQ(f.particle.cachedParams->size_over_life.at(0.25f), 0.75f);
        // A copy of a record shares its cache.
        SimForceData copy(f.force);
        EXPECT_EQ(copy.cachedParams, f.force.cachedParams);
    }
    // After the frame the bundle's caches are gone; the model bundle's physics cache stays.
    EXPECT_EQ(f.emitter.cachedParams, nullptr);
    EXPECT_EQ(f.particle.cachedParams, nullptr);
    EXPECT_EQ(f.force.cachedParams, nullptr);
    EXPECT_EQ(f.field.cachedParams, nullptr);
    EXPECT_EQ(f.physics.cachedParams, nullptr);
    ASSERT_NE(f.modelPhysics.cachedParams, nullptr);
    // Held, so that a rebuilt cache could not take its place in memory.
    const std::shared_ptr<param_cache_base> kept = f.modelPhysics.cachedParams;

    // The next frame samples again, once.
    {
        frame_param_caches caches(f.info);
        cache_physics_forces_params(f.info.model_bundles[0]->physics_forces);
        EXPECT_EQ(f.reads(), 6);
        EXPECT_EQ(f.modelPhysics.cachedParams, kept); // unchanged graph: reused
    }
}

TEST(FrameCaches, FrameThatFailsReleasesItsCaches) {
    FrameRecords f;
    try {
        frame_param_caches caches(f.info);
        throw std::runtime_error("frame failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(f.emitter.cachedParams, nullptr);
    EXPECT_EQ(f.particle.cachedParams, nullptr);
    EXPECT_EQ(f.force.cachedParams, nullptr);
}

TEST(FrameCaches, EditedCurveIsNeverReadFromAnOldCache) {
    FrameRecords f;
    // A cache left from an earlier frame (one that ended before its release, or a model bundle's).
    cache_bundle_params(*f.info.bundles[0]);
    cache_physics_forces_params(f.info.model_bundles[0]->physics_forces);
    // Held here so that it stays readable after the frame replaces it.
    const std::shared_ptr<param_cache_base> oldForce = f.force.cachedParams;
    EXPECT_EQ(CacheOf<force_cached_params>(f.force)->wind_spin_over_life.at(1.0f), 1.0f);

    // The user edits the wind curve and the model's physics curve: the values get new UIDs.
    f.wind.Set(ConstantGraph(0.125f, 31));
    f.affect.Set(ConstantGraph(0.75f, 32));
    frame_param_caches caches(f.info);
    cache_physics_forces_params(f.info.model_bundles[0]->physics_forces); // as the driver does
    // The old cache still holds the old curve; the record reads the edited one.
    const auto* old = dynamic_cast<const force_cached_params*>(oldForce.get());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->wind_spin_over_life.at(1.0f), 1.0f);
    EXPECT_EQ(CacheOf<force_cached_params>(f.force)->wind_spin_over_life.at(1.0f), 0.125f);
    EXPECT_EQ(CacheOf<phys_cached_params>(f.modelPhysics)->affect_over_life.at(0.5f), 0.75f);
    EXPECT_EQ(CacheOf<phys_cached_params>(f.physics)->affect_over_life.at(0.5f), 0.75f);
}

TEST(FrameCaches, EmitterColourOverLifeOnlyForAnAuxiliaryEmitter) {
    HostParam colour(LineGraph({{0.0f, 0.0f}, {1.0f, 1.0f}}, 41));
    HostParam move(ConstantGraph(1.0f, 42));
    SimEmitterData emitter;
    Bind(emitter.colourFromMain, &colour);
    Bind(emitter.moveWithLayerOverLife, &move);
    cache_emitter_params(&emitter);
    ASSERT_NE(emitter.cachedParams, nullptr);
    EXPECT_TRUE(emitter.cachedParams->color_over_life.samples.empty());
    EXPECT_TRUE(emitter.cachedParams->color_over_life.sums.empty());
    EXPECT_EQ(emitter.cachedParams->move_with_emitter.at(0.3f), 1.0f);
    // Speed over life without a graph: the zero value ranged to -1, with sums.
    EXPECT_EQ(emitter.cachedParams->speed_over_life.at(0.3f), -1.0f);
    EXPECT_EQ(emitter.cachedParams->speed_over_life.sums.size(), 1001u);

    // Becoming an auxiliary emitter makes the cache out of date.
    emitter.auxiliary = 1;
    cache_emitter_params(&emitter);
    EXPECT_EQ(emitter.cachedParams->color_over_life.samples.size(), 1001u);
    EXPECT_EQ(emitter.cachedParams->color_over_life.at(0.5f), 0.5f);
}

TEST(FrameCaches, ParticleCurvesInTheirOrder) {
    // Each graph a distinct constant, so each curve shows which parameter it came from.
    HostParam size(ConstantGraph(0.1f, 51)), opacity(ConstantGraph(0.2f, 52)),
        pathSize(ConstantGraph(0.3f, 53)), pathOpacity(ConstantGraph(0.4f, 54)), mix(ConstantGraph(0.5f, 55)),
        rotation(ConstantGraph(0.6f, 56));
    HostParam gradient(ColourGraph({1, 1, 0, 0}, {1, 0, 0, 1}, 57)),
        pathColour(ColourGraph({0, 0, 1, 0}, {0, 0, 1, 0}, 58));
    SimParticleData particle;
    Bind(particle.sizeOverLife, &size);
    Bind(particle.opacityOverLife, &opacity);
    Bind(particle.colourOverLife, &gradient);
    Bind(particle.sizeOverPath, &pathSize);
    Bind(particle.opacityOverPath, &pathOpacity);
    Bind(particle.colourOverPath, &pathColour);
    Bind(particle.colourMixOverLife, &mix);
    Bind(particle.rotationOverLife, &rotation);
    cache_particle_params(&particle);
    const particle_cached_params& c = *particle.cachedParams;
    EXPECT_EQ(c.size_over_life.at(0.5f), 0.1f);
    EXPECT_EQ(c.opacity_over_life.at(0.5f), 0.2f);
    EXPECT_EQ(c.color_gradient.at(1.0f), (GR_ARGB{1, 0, 0, 1}));
    EXPECT_EQ(c.path_size.at(0.5f), 0.3f);
    EXPECT_EQ(c.path_opacity.at(0.5f), 0.4f);
    // A colour graph counts as varying even when its entries are equal.
    EXPECT_EQ(c.path_color.varying, 1);
    EXPECT_EQ(c.path_color.at(0.2f), (GR_ARGB{0, 0, 1, 0}));
    EXPECT_EQ(c.color_mix_path_life.at(0.5f), 0.5f);
    EXPECT_EQ(c.rotation_over_life.sums.size(), 1001u);
    EXPECT_FLOAT_EQ(c.rotation_over_life.sums[9], 6.0f);
    EXPECT_TRUE(c.size_over_life.sums.empty());
}

TEST(FrameCaches, DamagedGraphValueGivesAZeroCurve) {
    std::vector<std::uint8_t> damaged = ConstantGraph(0.5f, 61);
    damaged.resize(20); // shorter than a block header
    HostParam wind(damaged);
    SimForceData force;
    force.subKind = 2;
    Bind(force.windAndSpinOverLife, &wind);
    cache_over_life_params({&force});
    const auto* c = CacheOf<force_cached_params>(force);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->wind_spin_over_life.at(0.5f), 0.0f);
    EXPECT_EQ(c->wind_spin_over_life.sum_at(1.0f), 0.0f);
}

} // namespace
