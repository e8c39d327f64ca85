// External parameter access through the host layer: readers on the real controls builds' parameters,
// their kinds, live reads, caches over a time span, finding the controls effect by UID, and the
// bounded reader table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "tests/support/catalogue_fixture.h"

namespace {

class ExternalParams : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        emitter = Apply(kEmitterControls);
        Identify(emitter, 0xE1, 1, 1);
        controls.globalData = data.get();
        controls.uid = 0xE1;
    }

    // The first parameter of the emitter build with that host type (that can take keyframes when
    // asked), or -1.
    int FirstOfType(PF_ParamType type, bool varying = false) const {
        for (std::size_t i = 1; i < emitter->plugin->params.size(); ++i)
            if (emitter->plugin->params[i].def.param_type == type &&
                (!varying || emitter->streams[i].can_vary))
                return int(i);
        return -1;
    }

    // Keyframes on a stream of the emitter: value = f(time) at each time.
    void Key(int index, double time, double value) {
        host::Value v = emitter->streams[std::size_t(index)].value;
        v.v[0] = value;
        ASSERT_EQ(h->setParam(*emitter, index, v, time), PF_Err_NONE);
    }

    host::EffectInstance* emitter = nullptr;
    ExternalControls controls;
};

// Every parameter of the emitter build: the reader's kind follows the host parameter's type.
TEST_F(ExternalParams, ReaderKindsFollowParameterTypes) {
    const std::map<PF_ParamType, std::int32_t> expected = {
        {PF_Param_CHECKBOX, kExternalCheckbox}, {PF_Param_SLIDER, kExternalNumber},
        {PF_Param_FIX_SLIDER, kExternalNumber}, {PF_Param_FLOAT_SLIDER, kExternalNumber},
        {PF_Param_ANGLE, kExternalAngle},       {PF_Param_POINT, kExternalPoint2D},
        {PF_Param_POPUP, kExternalPopup},       {PF_Param_LAYER, kExternalLayer},
        {PF_Param_COLOR, kExternalColour},      {PF_Param_ARBITRARY_DATA, kExternalArb},
    };
    const std::size_t count =
        std::min<std::size_t>(emitter->plugin->params.size(), ExternalControls::kMaxParams + 1);
    for (std::size_t i = 1; i < count; ++i)
        ASSERT_NE(controls.AddParam(PF_ParamIndex(i)), nullptr);
    ASSERT_EQ(controls.SetupMassAccess(), A_Err(0));
    ASSERT_TRUE(controls.CheckRef());
    std::map<std::int32_t, int> seen;
    for (std::size_t i = 0; i < controls.ParamCount(); ++i) {
        ExternalParam* p = controls.Param(i);
        const PF_ParamType type = emitter->plugin->params[std::size_t(p->index)].def.param_type;
        auto it = expected.find(type);
        const std::int32_t want = it != expected.end() ? it->second : kExternalUnsupported;
        EXPECT_EQ(p->Kind(), want) << "parameter " << p->index << " type " << type;
        EXPECT_EQ(p->unsupported != 0, want == kExternalUnsupported) << p->index;
        EXPECT_EQ(p->IsLinked(), want != kExternalUnsupported) << p->index;
        ++seen[p->Kind()];
    }
    // The build has parameters of most kinds; an unsupported reader reads nothing.
    EXPECT_GT(seen[kExternalNumber], 0);
    EXPECT_GT(seen[kExternalPopup], 0);
    EXPECT_GT(seen[kExternalCheckbox], 0);
    EXPECT_GT(seen[kExternalArb], 0);
    EXPECT_GT(seen[kExternalUnsupported], 0);
    controls.SetdownMassAccess();
    EXPECT_FALSE(controls.CheckRef());
}

TEST_F(ExternalParams, LiveReadsCallTheHostAndCachedReadsDoNot) {
    const int slider = FirstOfType(PF_Param_FLOAT_SLIDER, true);
    ASSERT_GT(slider, 0);
    Key(slider, 0, 0);
    Key(slider, 1, 24);
    float target = -1;
    controls.AddAndLinkParam(&target, nullptr, slider);
    ExternalParam* p = controls.FindParam(slider);

    controls.GetAllValues(0.5f);
    EXPECT_NEAR(p->Number(), 12.0f, 1e-3);
    EXPECT_NEAR(target, 12.0f, 1e-3);
    EXPECT_FALSE(controls.CheckRef()); // linked for the read only

    // With the controls and the stream linked, a read is one host call: refused, it keeps the last
    // value.
    ASSERT_EQ(controls.SetupMassAccess(), A_Err(0));
    h->inject["AEGP_GetNewStreamValue"] = PF_Err_BAD_CALLBACK_PARAM;
    p->GetValue(0.25f, data.get());
    EXPECT_EQ(h->inject.count("AEGP_GetNewStreamValue"), 0u);
    EXPECT_NEAR(target, 12.0f, 1e-3);

    controls.CacheAllValues(0, 1, 24);
    ASSERT_TRUE(p->IsCached());
    ASSERT_EQ(p->SampleCount(), 25);
    // The host's value changes after caching: cached reads keep the cached samples and ask nothing
    // of the host; the exact read goes to the host even with the cache filled.
    Key(slider, 1, 48);
    h->inject["AEGP_GetNewStreamValue"] = PF_Err_BAD_CALLBACK_PARAM;
    p->GetValue(0.25f, data.get());
    p->GetValue(0.25f, data.get(), true);
    EXPECT_EQ(h->inject.count("AEGP_GetNewStreamValue"), 1u);
    EXPECT_NEAR(target, 6.0f, 1e-3);
    h->inject.clear();
    p->GetValue(0.25f, data.get(), false);
    EXPECT_NEAR(target, 12.0f, 1e-3);

    controls.ClearCacheAll();
    EXPECT_FALSE(p->IsCached());
    EXPECT_EQ(p->SampleCount(), 0);
    p->GetValue(0.5f, data.get());
    EXPECT_NEAR(target, 24.0f, 1e-3);
    controls.SetdownMassAccess();
}

TEST_F(ExternalParams, CacheSpanSamplesAndIndices) {
    const int slider = FirstOfType(PF_Param_FLOAT_SLIDER, true);
    const int constant = FirstOfType(PF_Param_CHECKBOX);
    ASSERT_GT(slider, 0);
    ASSERT_GT(constant, 0);
    // A popup is not blended between samples. The builds' popups take no keyframes, so this one is
    // let to vary in the host for the test.
    const int held = FirstOfType(PF_Param_POPUP);
    ASSERT_GT(held, 0);
    emitter->streams[std::size_t(held)].can_vary = true;
    Key(slider, 0, 0);
    Key(slider, 1, 24);
    Key(held, 3.0 / 24, 3);
    Key(held, 4.0 / 24, 4);
    ExternalParam* s = controls.AddParam(slider);
    ExternalParam* pp = controls.AddParam(held);
    ExternalParam* c = controls.AddParam(constant);
    ASSERT_EQ(controls.GetRef(), A_Err(0));
    for (ExternalParam* p : {s, pp, c})
        p->CacheValues(0, 1, 24, data.get());

    ASSERT_EQ(s->SampleCount(), 25);
    ASSERT_EQ(pp->SampleCount(), 25);
    EXPECT_EQ(s->GetCacheIndexForTime(0.53f), 13);
    EXPECT_EQ(s->GetGloorIndexForTime(0.53f), 12);
    EXPECT_EQ(s->GetCacheIndexForTime(1.0f), 24);
    EXPECT_EQ(s->GetCacheIndexForTime(7.0f), 24);
    EXPECT_EQ(s->GetCacheIndexForTime(-1.0f), 0);
    EXPECT_NEAR(s->cache.floats[3], 3.0f, 1e-3);
    EXPECT_NEAR(s->cache.floats[4], 4.0f, 1e-3);

    // Halfway between samples 3 and 4: their mean for a number, sample 3 for a popup.
    s->GetValue(3.5f / 24, data.get(), true);
    EXPECT_NEAR(s->Number(), 3.5f, 1e-3);
    auto heldValue = [&] { return pp->Popup(); };
    pp->GetValue(3.5f / 24, data.get(), true);
    EXPECT_EQ(heldValue(), 3);
    pp->GetValue(3.6f / 24, data.get());
    EXPECT_EQ(heldValue(), 4); // the rounded index

    // A constant parameter caches one sample and gives it for every time.
    EXPECT_EQ(c->SampleCount(), 1);
    EXPECT_EQ(c->GetCacheIndexForTime(0.9f), 0);

    // The non-varying cache fills constants only; a varying one is read live.
    s->CacheNonVaryValues(0, 1, 24, data.get());
    EXPECT_FALSE(s->IsCached());
    c->CacheNonVaryValues(0, 1, 24, data.get());
    EXPECT_TRUE(c->IsCached());
    controls.ReleaseRef();
}

TEST_F(ExternalParams, ColourIsStoredRedGreenBlueAlphaAndWrittenBack) {
    // The first controls build with a colour parameter.
    host::EffectInstance* owner = nullptr;
    int colour = -1;
    for (const char* build :
         {kParticleControls, kTransformControls, "KM_Qorvle_cntrls_space_1", "KM_Qorvle_cntrls_air_1",
          "KM_Qorvle_cntrls_modeldeform_1", "KM_Qorvle_cntrls_phys_forces_1"}) {
        host::Plugin* plugin = h->findPlugin(build);
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(h->ensureSetup(*plugin), PF_Err_NONE);
        for (std::size_t i = 1; i < plugin->params.size() && colour < 0; ++i)
            if (plugin->params[i].def.param_type == PF_Param_COLOR)
                colour = int(i);
        if (colour > 0) {
            owner = Apply(build);
            break;
        }
    }
    ASSERT_NE(owner, nullptr) << "no controls build with a colour parameter";
    Identify(owner, 0xC0, 1, 1);
    host::Value v;
    v.v = {1.0, 0.5, 0.25, 0.0}; // A, R, G, B
    ASSERT_EQ(h->setParam(*owner, colour, v), PF_Err_NONE);
    ExternalControls colours;
    colours.globalData = data.get();
    colours.uid = 0xC0;
    ExternalParam* p = colours.AddParam(colour);
    p->GetValue(0, data.get());
    ASSERT_EQ(p->Kind(), kExternalColour);
    EXPECT_FLOAT_EQ(p->Colour()[0], 0.5f);
    EXPECT_FLOAT_EQ(p->Colour()[1], 0.25f);
    EXPECT_FLOAT_EQ(p->Colour()[2], 0.0f);
    EXPECT_FLOAT_EQ(p->Colour()[3], 1.0f);
    // Written back as the host's alpha, red, green, blue.
    p->SetValue(0, data.get());
    EXPECT_EQ(owner->streams[std::size_t(colour)].value.v, (std::array<double, 4>{1.0, 0.5, 0.25, 0.0}));

    const int popup = FirstOfType(PF_Param_POPUP);
    ExternalParam* pp = controls.AddParam(popup);
    pp->GetValue(0, data.get());
    pp->SetStoredPopup(2);
    pp->SetValue(0, data.get());
    EXPECT_EQ(emitter->streams[std::size_t(popup)].value.v[0], 2.0);
}

// Two controls effects of the same kind: the one whose UID matches, wherever it sits.
TEST_F(ExternalParams, FindsItsControlsEffectByUIDAmongTwoOfTheSameKind) {
    host::EffectInstance* other = Apply(kEmitterControls);
    Identify(other, 0xE2, 1, 1);
    const int slider = FirstOfType(PF_Param_FLOAT_SLIDER);
    host::Value v = other->streams[std::size_t(slider)].value;
    v.v[0] = 77;
    ASSERT_EQ(h->setParam(*other, slider, v), PF_Err_NONE);

    ExternalControls second;
    second.globalData = data.get();
    second.uid = 0xE2;
    ExternalParam* p = second.AddParam(slider);
    ASSERT_EQ(second.GetRef(), A_Err(0));
    ASSERT_TRUE(second.CheckRef());
    EXPECT_EQ(InstanceOf(second.Effect()), other);
    EXPECT_EQ(second.effectIndex, IndexOf(other));
    p->GetValue(0, data.get());
    EXPECT_EQ(p->Number(), 77.0f);
    second.ReleaseRef();

    // Moved to the front of the layer: the remembered index misses, the scan finds it again.
    WithRef(other, [&](AEGP_EffectRefH ref) {
        AEGP_SuiteHandler suites(h->basicSuite());
        ASSERT_EQ(suites.EffectSuite2()->AEGP_ReorderEffect(ref, 0), A_Err(0));
    });
    ASSERT_EQ(second.GetRef(), A_Err(0));
    EXPECT_EQ(InstanceOf(second.Effect()), other);
    EXPECT_EQ(second.effectIndex, 0);
    second.ReleaseRef();

    // Gone from the layer: no reference; the reader keeps its last value and the effect counts as
    // active.
    ASSERT_EQ(h->deleteEffect(*other), PF_Err_NONE);
    EXPECT_EQ(second.GetRef(), A_Err(0));
    EXPECT_FALSE(second.CheckRef());
    p->GetValue(0, data.get());
    EXPECT_EQ(p->Number(), 77.0f);
    EXPECT_TRUE(second.isEffectActive());

    // The first one's active flag is read and written.
    EXPECT_TRUE(controls.isEffectActive());
    controls.setEffectActive(false);
    EXPECT_EQ(emitter->flags & AEGP_EffectFlags_ACTIVE, 0);
    EXPECT_FALSE(controls.isEffectActive());
    controls.ReleaseRef();
}

TEST_F(ExternalParams, StandingForTheMainEffectReadsItsOwnParameters) {
    ExternalControls own;
    own.globalData = data.get();
    own.standsForMain = 1;
    ASSERT_EQ(own.GetRef(), A_Err(0));
    EXPECT_EQ(InstanceOf(own.Effect()), main);
    own.ReleaseRef();
}

// The reader table has room for 120 readers; a further one is refused and nothing is overrun.
TEST_F(ExternalParams, ReaderTableRefusesReadersBeyondItsRoom) {
    ExternalControls table;
    for (std::size_t i = 0; i < ExternalControls::kMaxParams; ++i)
        ASSERT_NE(table.AddParam(PF_ParamIndex(i + 1)), nullptr) << i;
    ExternalParam* out = reinterpret_cast<ExternalParam*>(0x1);
    EXPECT_EQ(table.AddParam(500, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    float target = 0;
    EXPECT_EQ(table.AddAndLinkParam(&target, nullptr, 501), nullptr);
    EXPECT_EQ(table.ParamCount(), ExternalControls::kMaxParams);

    // Removing an index that no reader has changes nothing; removing one makes room again.
    table.RemoveParam(999);
    EXPECT_EQ(table.ParamCount(), ExternalControls::kMaxParams);
    table.RemoveParam(1);
    EXPECT_EQ(table.FindParam(1), nullptr);
    EXPECT_EQ(table.ParamIndex(0), 2);
    ExternalParam* again = nullptr;
    EXPECT_NE(table.AddParam(500, &again), nullptr);
    EXPECT_EQ(again, table.FindParam(500));

    // The list handed to the controls effect stops at its room and ends with 0.
    std::vector<A_long> list(5, -1);
    EXPECT_EQ(table.ListParamIndices(list.data(), list.size()), 4u);
    EXPECT_EQ(list, (std::vector<A_long>{2, 3, 4, 5, 0}));

    // A reader removed clears the node's pointer to it.
    table.RemoveParam(500);
    EXPECT_EQ(again, nullptr);
}

TEST_F(ExternalParams, ConvertersReceiveTheStoredValue) {
    const int popup = FirstOfType(PF_Param_POPUP);
    host::Value v = emitter->streams[std::size_t(popup)].value;
    v.v[0] = 3;
    ASSERT_EQ(h->setParam(*emitter, popup, v), PF_Err_NONE);
    double scaled = 0;
    controls.AddAndLinkParam(
        &scaled,
        [](const void* value, std::int32_t kind, void* target, KM_GlobalData*) {
            EXPECT_EQ(kind, kExternalPopup);
            *static_cast<double*>(target) = *static_cast<const std::int32_t*>(value) * 10.0;
        },
        popup);
    std::int32_t plain = 0;
    controls.LinkParam(&plain, nullptr, popup);
    controls.GetAllValues(0);
    EXPECT_EQ(scaled, 30.0);
    EXPECT_EQ(plain, 3);
}

} // namespace

namespace {

// Another layer's properties: found by layer ID, its span and source size read, streams read as the
// kind of their type, and its layer-to-world matrix.
TEST_F(ExternalParams, LayerReadersFindTheLayerByIDAndReadItsStreams) {
    host::Layer* other = h->addSolid(*comp, "Other", {1, 0, 0, 0}, 6, 4);
    host::Stream* position = other->stream(AEGP_LayerStream_POSITION);
    ASSERT_NE(position, nullptr);
    position->value.v = {5, 7, 0, 0};

    ExternalControlsLayer l;
    l.globalData = data.get();
    l.layerIDWanted = other->id;
    ExternalParam* pos = l.AddParam(AEGP_LayerStream_POSITION);
    ExternalParam* opacity = l.AddParam(AEGP_LayerStream_OPACITY);
    ExternalParam* matrix = l.AddMatrixParam();
    ASSERT_NE(matrix, nullptr);
    ASSERT_EQ(l.GetRef(), A_Err(0));
    ASSERT_TRUE(l.CheckRef());
    EXPECT_EQ(l.sourceWidth, 6);
    EXPECT_EQ(l.sourceHeight, 4);
    EXPECT_EQ(l.objectType, AEGP_ObjectType_AV);
    EXPECT_FLOAT_EQ(l.inPoint, float(other->in_point));
    EXPECT_FLOAT_EQ(l.outPoint, float(other->in_point + other->duration));

    l.GetAllValues(0);
    // A layer's position is a three-dimensional spatial stream.
    EXPECT_EQ(pos->Kind(), kExternalPoint3D);
    EXPECT_FLOAT_EQ(pos->Point()[0], 5.0f);
    EXPECT_FLOAT_EQ(pos->Point()[1], 7.0f);
    EXPECT_FLOAT_EQ(pos->Point()[2], 0.0f);
    EXPECT_EQ(opacity->Kind(), kExternalNumber);
    EXPECT_EQ(matrix->Kind(), kExternalMatrix);
    // Translation in the last row: position minus the anchor point (the source's centre).
    EXPECT_DOUBLE_EQ(matrix->Matrix()[12], 5.0 - 3.0);
    EXPECT_DOUBLE_EQ(matrix->Matrix()[13], 7.0 - 2.0);
    l.SetdownMassAccess();
    EXPECT_FALSE(l.CheckRef());

    // A layer ID that the composition does not hold links nothing.
    ExternalControlsLayer missing;
    missing.globalData = data.get();
    missing.layerIDWanted = 9999;
    EXPECT_NE(missing.GetRef(), A_Err(0));
    EXPECT_FALSE(missing.CheckRef());
}

} // namespace
