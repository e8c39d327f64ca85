// Parameter tracks on a real emitter controls effect in the host layer: the simulation's readers
// read a sampled parameter without calling the host and without writing the parameter (its stored
// value, its linked target, its cache), and give the values the parameter's own read at the time
// gives, at frame times and sub-steps, cached or not.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "tests/support/catalogue_fixture.h"

namespace {

// Parameter indices of the emitter controls build.
constexpr int kOriginXY = 11;
constexpr int kOriginZ = 12;
constexpr int kParticlesPerSecond = 10;
constexpr int kVelocity = 21;

constexpr float kFrameRate = 24.0f;
constexpr int kSubSteps = 4;

// Frame times 0 … 1 s at 24 frames per second, and four sub-steps in each frame.
std::vector<float> FrameAndSubStepTimes() {
    std::vector<float> times;
    for (int frame = 0; frame <= 24; ++frame)
        for (int sub = 0; sub < kSubSteps; ++sub)
            times.push_back((static_cast<float>(frame) + static_cast<float>(sub) / kSubSteps) / kFrameRate);
    return times;
}

class ParamTracks : public CatalogueHost {
protected:
    void SetUp() override {
        Start(host::Host::Options::recordingCalls());
        emitter = Apply(kEmitterControls);
        ASSERT_NE(emitter, nullptr);
        // "Particles Per Second" 100 → 340 over the first second, the origin from (0, 0) to (4, 8),
        // the velocity and the depth constant.
        ASSERT_EQ(h->setParam(*emitter, kParticlesPerSecond, host::Value{{100, 0, 0, 0}}, 0.0), PF_Err_NONE);
        ASSERT_EQ(h->setParam(*emitter, kParticlesPerSecond, host::Value{{340, 0, 0, 0}}, 1.0), PF_Err_NONE);
        ASSERT_EQ(h->setParam(*emitter, kOriginXY, host::Value{{0, 0, 0, 0}}, 0.0), PF_Err_NONE);
        ASSERT_EQ(h->setParam(*emitter, kOriginXY, host::Value{{4, 8, 0, 0}}, 1.0), PF_Err_NONE);
        ASSERT_EQ(h->setParam(*emitter, kOriginZ, host::Value{{5, 0, 0, 0}}), PF_Err_NONE);
        ASSERT_EQ(h->setParam(*emitter, kVelocity, host::Value{{7, 0, 0, 0}}), PF_Err_NONE);
        effectObj = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        ASSERT_EQ(effectObj->GetFromLayer(data->host.layer, IndexOf(emitter)), A_Err(0));
    }

    // A node's link to the emitter controls, its readers linked as a frame links them.
    std::unique_ptr<ExternalControls> Controls() {
        auto controls = std::make_unique<ExternalControls>();
        controls->SetExternalRef(effectObj->Effect(), data.get());
        for (int index : {kParticlesPerSecond, kOriginXY, kOriginZ, kVelocity})
            EXPECT_EQ(controls->AddParam(index)->GetRef(data.get()), A_Err(0));
        return controls;
    }

    // Stream-value reads of the host from the first call on: a failure armed behind more skips than
    // any test reads, each read taking one skip.
    void CountStreamReads() {
        h->inject["AEGP_GetNewStreamValue"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
        h->inject_skip["AEGP_GetNewStreamValue"] = kReadRoom;
    }
    int StreamReads() const { return kReadRoom - h->inject_skip.at("AEGP_GetNewStreamValue"); }
    void TearDown() override {
        h->inject.erase("AEGP_GetNewStreamValue");
        h->inject_skip.erase("AEGP_GetNewStreamValue");
        CatalogueHost::TearDown();
    }

    static constexpr int kReadRoom = 1'000'000;
    host::EffectInstance* emitter = nullptr;
    std::unique_ptr<GR_AE_EffectObj> effectObj;
};

// How a frame samples its readers: every value over the span, or only the constant ones.
struct Sampling {
    const char* name;
    bool cacheEveryValue;
};
const Sampling kSamplings[] = {{"every value cached", true}, {"constant values cached", false}};

void Sample(ExternalControls& controls, const Sampling& how) {
    if (how.cacheEveryValue)
        controls.CacheAllValues(0.0f, 1.0f, kFrameRate);
    else
        controls.CacheNonVaryValues(0.0f, 1.0f, kFrameRate);
}

// What a simulation reader and the parameter's own read at the time give for one parameter.
struct Reader {
    const char* name;
    std::function<std::vector<float>(ExternalControls&, float)> read; // through the simulation's reader
    std::function<std::vector<float>(ExternalControls&, float)> own;  // GetValue, then the stored value
};

std::vector<float> OwnNumber(ExternalParam* p, float t, KM_GlobalData* data) {
    p->GetValue(t, data);
    return {p->Number()};
}

TEST_F(ParamTracks, ReadsGiveTheParametersOwnValuesAtFrameTimesAndSubSteps) {
    KM_GlobalData* g = data.get();
    const Reader readers[] = {
        {"particles per second",
         [](ExternalControls& c, float t) {
             return std::vector<float>{SimParamNumberAt(c.FindParam(kParticlesPerSecond), t)};
         },
         [g](ExternalControls& c, float t) { return OwnNumber(c.FindParam(kParticlesPerSecond), t, g); }},
        {"constant velocity",
         [](ExternalControls& c, float t) {
             return std::vector<float>{SimParamNumberAt(c.FindParam(kVelocity), t)};
         },
         [g](ExternalControls& c, float t) { return OwnNumber(c.FindParam(kVelocity), t, g); }},
        {"origin",
         [](ExternalControls& c, float t) {
             const render::vec3 o =
                 SimParamPos3D{c.FindParam(kOriginXY), c.FindParam(kOriginZ)}.GetValueAtTime(t);
             return std::vector<float>{o.x, o.y, o.z};
         },
         [g](ExternalControls& c, float t) {
             ExternalParam* xy = c.FindParam(kOriginXY);
             ExternalParam* z = c.FindParam(kOriginZ);
             xy->GetValue(t, g);
             z->GetValue(t, g);
             return std::vector<float>{xy->Point()[0], xy->Point()[1], z->Number()};
         }},
        {"origin between samples",
         [](ExternalControls& c, float t) {
             const render::vec3 o =
                 SimParamPos3D{c.FindParam(kOriginXY), c.FindParam(kOriginZ)}.GetInterValueAtTime(t);
             return std::vector<float>{o.x, o.y, o.z};
         },
         [g](ExternalControls& c, float t) {
             ExternalParam* xy = c.FindParam(kOriginXY);
             ExternalParam* z = c.FindParam(kOriginZ);
             xy->GetValue(t, g, true);
             z->GetValue(t, g, true);
             return std::vector<float>{xy->Point()[0], xy->Point()[1], z->Number()};
         }},
    };
    const std::vector<float> times = FrameAndSubStepTimes();
    for (const Sampling& how : kSamplings) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(how.name) + ", " + reader.name);
            auto tracked = Controls();
            auto own = Controls();
            Sample(*tracked, how);
            Sample(*own, how);
            for (float t : times) {
                const std::vector<float> got = reader.read(*tracked, t);
                const std::vector<float> want = reader.own(*own, t);
                ASSERT_EQ(got.size(), want.size());
                for (std::size_t k = 0; k < got.size(); ++k)
                    EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(float)), 0)
                        << "t " << t << " [" << k << "]: " << got[k] << " against " << want[k];
            }
        }
    }

    // The keyframes' values at the frame times themselves, whichever way the frame samples.
    for (const Sampling& how : kSamplings) {
        SCOPED_TRACE(how.name);
        auto controls = Controls();
        Sample(*controls, how);
        for (int frame = 0; frame <= 24; frame += 6) {
            const float t = static_cast<float>(frame) / kFrameRate;
            EXPECT_NEAR(SimParamNumberAt(controls->FindParam(kParticlesPerSecond), t), 100 + 240 * t, 1e-3);
            EXPECT_EQ(SimParamNumberAt(controls->FindParam(kVelocity), t), 7);
        }
    }
}

// The fault this guards: a step's read of a sampled parameter called the host and wrote the
// parameter's stored value and the node field linked to it.
TEST_F(ParamTracks, ReadingASampledParameterCallsNoHostAndWritesNothing) {
    auto controls = Controls();
    ExternalParam* rate = controls->FindParam(kParticlesPerSecond);
    float linked = -1;
    rate->AddValueLink(&linked, nullptr);
    controls->CacheAllValues(0.0f, 1.0f, kFrameRate);
    ASSERT_NE(rate->Track(), nullptr);
    ASSERT_TRUE(SimParamAnimated(rate));

    const float stored = rate->Number();
    const float linkedBefore = linked;
    const std::vector<float> samples = rate->cache.floats;
    const std::size_t callsBefore = h->calls.size();
    CountStreamReads();
    std::vector<float> read;
    std::vector<float> written; // times after whose read the parameter or its target changed
    for (float t : FrameAndSubStepTimes()) {
        read.push_back(SimParamNumberAt(rate, t));
        SimParamPos3D{controls->FindParam(kOriginXY), controls->FindParam(kOriginZ)}.GetValueAtTime(t);
        SimParamPos3D{controls->FindParam(kOriginXY), controls->FindParam(kOriginZ)}.GetInterValueAtTime(t);
        if (rate->Number() != stored || linked != linkedBefore || rate->cache.floats != samples)
            written.push_back(t);
    }
    EXPECT_EQ(h->calls.size(), callsBefore) << "a read of a sampled parameter called the host";
    EXPECT_EQ(StreamReads(), 0);
    EXPECT_EQ(written, std::vector<float>{});
    // The reads did move with the parameter.
    EXPECT_LT(read.front(), read.back());
}

// An animated parameter the frame does not cache is read from the host at the time asked for, still
// without writing the parameter; the frame's sampling makes no further reads for it.
TEST_F(ParamTracks, UncachedAnimatedParametersReadTheHostButWriteNothing) {
    auto controls = Controls();
    ExternalParam* rate = controls->FindParam(kParticlesPerSecond);
    controls->CacheNonVaryValues(0.0f, 1.0f, kFrameRate);
    ASSERT_NE(rate->Track(), nullptr);
    ASSERT_TRUE(rate->Track()->Live());
    ASSERT_FALSE(controls->FindParam(kVelocity)->Track()->Live());

    const float stored = rate->Number();
    CountStreamReads();
    EXPECT_NEAR(SimParamNumberAt(rate, 0.5f), 220, 1e-3);
    EXPECT_EQ(StreamReads(), 1);
    EXPECT_EQ(rate->Number(), stored);
    EXPECT_EQ(SimParamNumberAt(controls->FindParam(kVelocity), 0.5f), 7);
    EXPECT_EQ(StreamReads(), 1);
}

// A live track read ahead at some times answers there with the very values a live read gives, and
// without calling the host; at any other time it still reads the host. Reading ahead again reads only
// the times it does not hold yet.
TEST_F(ParamTracks, ALiveTrackReadAheadAnswersItsTimesWithoutTheHost) {
    auto controls = Controls();
    ExternalParam* rate = controls->FindParam(kParticlesPerSecond);
    ExternalParam* origin = controls->FindParam(kOriginXY);
    controls->CacheNonVaryValues(0.0f, 1.0f, kFrameRate);
    ASSERT_TRUE(rate->Track()->Live());
    ASSERT_TRUE(origin->Track()->Live());

    const std::vector<float> times = FrameAndSubStepTimes();
    std::vector<float> live;
    for (float t : times) {
        const render::vec2 o = SimParamPointAt(origin, t);
        live.insert(live.end(), {SimParamNumberAt(rate, t), o.x, o.y});
    }

    // One host read per parameter and time; the constant velocity needs none.
    CountStreamReads();
    EXPECT_TRUE(SimParamReadsWithoutHost(rate, times));
    EXPECT_TRUE(SimParamReadsWithoutHost(origin, times));
    EXPECT_TRUE(SimParamReadsWithoutHost(controls->FindParam(kVelocity), times));
    EXPECT_EQ(StreamReads(), static_cast<int>(2 * times.size()));
    EXPECT_TRUE(rate->Track()->Live());

    const int readAhead = StreamReads();
    std::vector<float> ahead;
    for (float t : times) {
        const render::vec2 o = SimParamPointAt(origin, t);
        const render::vec3 between = SimParamPos3D{origin, nullptr}.GetInterValueAtTime(t);
        EXPECT_EQ(std::memcmp(&between.x, &o.x, sizeof(float)), 0) << t;
        ahead.insert(ahead.end(), {SimParamNumberAt(rate, t), o.x, o.y});
    }
    EXPECT_EQ(StreamReads(), readAhead) << "a read at a time read ahead called the host";
    ASSERT_EQ(ahead.size(), live.size());
    for (std::size_t k = 0; k < live.size(); ++k)
        EXPECT_EQ(std::memcmp(&ahead[k], &live[k], sizeof(float)), 0)
            << k << ": " << ahead[k] << " against " << live[k];

    // A time not read ahead.
    EXPECT_FALSE(rate->Track()->Holds({0.01f}));
    EXPECT_NEAR(SimParamNumberAt(rate, 0.01f), 102.4f, 1e-3);
    EXPECT_EQ(StreamReads(), readAhead + 1);

    // Again with one more time: only that one is read.
    std::vector<float> more = times;
    more.push_back(0.01f);
    EXPECT_TRUE(SimParamReadsWithoutHost(rate, more));
    EXPECT_EQ(StreamReads(), readAhead + 2);
    EXPECT_TRUE(rate->Track()->Holds(more));
}

// A time the host does not answer is not held: the run that reads it cannot do without the host.
// Nor does a parameter without a track (outside a frame).
TEST_F(ParamTracks, ReadAheadWithoutAnAnswerHoldsNothing) {
    auto controls = Controls();
    ExternalParam* rate = controls->FindParam(kParticlesPerSecond);
    EXPECT_FALSE(SimParamReadsWithoutHost(rate, {0.5f})) << "no track before the frame samples";

    controls->CacheNonVaryValues(0.0f, 1.0f, kFrameRate);
    // The host fails the first read (at 0.25 s): that time is not held, the other one is.
    h->inject["AEGP_GetNewStreamValue"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_FALSE(SimParamReadsWithoutHost(rate, {0.25f, 0.5f}));
    EXPECT_FALSE(rate->Track()->Holds({0.25f}));
    EXPECT_TRUE(rate->Track()->Holds({0.5f}));
    // Asked again, the host answers.
    EXPECT_TRUE(SimParamReadsWithoutHost(rate, {0.25f, 0.5f}));
    EXPECT_NEAR(SimParamNumberAt(rate, 0.25f), 160, 1e-3);
}

// Clearing the caches takes the tracks away; a reader outside a frame reads as before.
TEST_F(ParamTracks, ClearedCachesLeaveNoTrack) {
    auto controls = Controls();
    controls->CacheAllValues(0.0f, 1.0f, kFrameRate);
    controls->ClearCacheAll();
    ExternalParam* rate = controls->FindParam(kParticlesPerSecond);
    EXPECT_EQ(rate->Track(), nullptr);
    EXPECT_NEAR(SimParamNumberAt(rate, 0.5f), 220, 1e-3);
    EXPECT_NEAR(rate->Number(), 220, 1e-3);
}

} // namespace
