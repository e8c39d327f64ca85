// The catalogue of controls effects on a layer, through the host layer with the real controls builds
// and the main effect: gathering, states by message, the known-states record, the sorting of kept,
// new and copied effects, PF-state comparison and the main effect's pre-render cache key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "tests/support/catalogue_fixture.h"

namespace {

std::vector<char> Record(LayerContolEffects& c) {
    std::vector<char> bytes(c.SerializeGetSize());
    char* end = c.Serialize(bytes.data());
    EXPECT_EQ(end, bytes.data() + bytes.size());
    return bytes;
}

bool SameTriples(const std::vector<LayerEffectIndexes>& a, const std::vector<LayerEffectIndexes>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.uid == y.uid && x.dataState == y.dataState && x.uiState == y.uiState;
           });
}

class Catalogue : public CatalogueHost {
protected:
    // A fresh catalogue of the layer with its known states.
    std::unique_ptr<LayerContolEffects> Gather() {
        auto c = std::make_unique<LayerContolEffects>(data->host.layer, data.get());
        c->GatherNodes();
        c->GetNodeStates();
        return c;
    }

    // The host instances behind a list of the catalogue's effect objects.
    std::vector<host::EffectInstance*> Instances(const std::vector<GR_AE_EffectObj*>& list) {
        std::vector<host::EffectInstance*> out;
        for (GR_AE_EffectObj* e : list)
            out.push_back(InstanceOf(e->Effect()));
        return out;
    }
};

TEST_F(Catalogue, ListsOnlyControlsEffectsInLayerOrderWithTheirStates) {
    host::EffectInstance* emitter = Apply(kEmitterControls);
    host::EffectInstance* particle = Apply(kParticleControls);
    Apply("KM Quorvale_effect_0_6"); // a second main effect is no controls effect
    host::EffectInstance* transform = Apply(kTransformControls);
    Identify(emitter, 11, 101, 201);
    Identify(particle, 22, 102, 202);
    Identify(transform, 33, 103, 203);

    auto c = Gather();
    ASSERT_EQ(c->Count(), 3u);
    EXPECT_EQ(InstanceOf(c->effects[0]->Effect()), emitter);
    EXPECT_EQ(InstanceOf(c->effects[1]->Effect()), particle);
    EXPECT_EQ(InstanceOf(c->effects[2]->Effect()), transform);
    EXPECT_TRUE(SameTriples(c->knownStates, {{11, 101, 201}, {22, 102, 202}, {33, 103, 203}}));
    EXPECT_TRUE(c->IsControl(*c->effects[0]));

    // The record: count, then 24 bytes per entry; read back into a fresh catalogue.
    std::vector<char> bytes = Record(*c);
    ASSERT_EQ(bytes.size(), 76u);
    std::int32_t count = 0;
    std::uint64_t second[3] = {};
    std::memcpy(&count, bytes.data(), 4);
    std::memcpy(second, bytes.data() + 4 + 24, 24);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(second[0], 22u);
    EXPECT_EQ(second[1], 102u);
    EXPECT_EQ(second[2], 202u);
    LayerContolEffects read(nullptr, data.get());
    EXPECT_EQ(read.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    EXPECT_TRUE(SameTriples(read.knownStates, c->knownStates));
    EXPECT_FALSE(read.DiffStateList(*c));

    EXPECT_EQ(c->FindWithUID(22), 1);
    EXPECT_EQ(c->FindWithUID(99), -1);
    std::vector<int> positions{7, 8};
    c->FindAllWithUID(99, positions);
    EXPECT_TRUE(positions.empty());

    // The main effect stores the record as its known states and gives it back.
    WithRef(main, [&](AEGP_EffectRefH ref) {
        c->StoreStatesInEffect(ref, 4242, false);
        GRFX_ScopedMem block;
        const std::int32_t size = GetControlsEffectKnownStates(ref, data.get(), block);
        ASSERT_EQ(size, 76);
        EXPECT_EQ(std::memcmp(block.GetMem(), bytes.data(), 76), 0);
    });
}

TEST_F(Catalogue, LayerWithoutControlsGivesACountOnlyRecord) {
    auto c = Gather();
    EXPECT_EQ(c->Count(), 0u);
    std::vector<char> bytes = Record(*c);
    ASSERT_EQ(bytes.size(), 4u);
    std::int32_t count = -1;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 0);
}

TEST_F(Catalogue, StateListsDifferByCountOrAnyTripleAtItsPosition) {
    LayerContolEffects c(nullptr, data.get());
    c.knownStates = {{1, 10, 20}, {2, 11, 21}};
    struct Case {
        const char* what;
        std::vector<LayerEffectIndexes> other;
        bool differs;
    };
    const Case cases[] = {
        {"equal", {{1, 10, 20}, {2, 11, 21}}, false},
        {"same triples, other order", {{2, 11, 21}, {1, 10, 20}}, true},
        {"one fewer", {{1, 10, 20}}, true},
        {"one more", {{1, 10, 20}, {2, 11, 21}, {3, 0, 0}}, true},
        {"data state", {{1, 10, 20}, {2, 12, 21}}, true},
        {"UI state", {{1, 10, 20}, {2, 11, 22}}, true},
        {"UID", {{1, 10, 20}, {5, 11, 21}}, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.DiffStateList(k.other), k.differs) << k.what;
        LayerContolEffects other(nullptr, data.get());
        other.knownStates = k.other;
        EXPECT_EQ(c.DiffStateList(other), k.differs) << k.what;
    }
}

// A damaged known-states record is refused whole: nothing read, the states kept, no read past it.
TEST_F(Catalogue, DamagedKnownStatesRecordIsRefusedWithoutReadingPastIt) {
    LayerContolEffects c(nullptr, data.get());
    c.knownStates = {{7, 8, 9}};
    auto record = [](std::int32_t count, std::size_t entries) {
        std::vector<char> bytes(4 + 24 * entries, 0);
        std::memcpy(bytes.data(), &count, 4);
        return bytes;
    };
    const std::vector<std::vector<char>> damaged = {
        {},                    // nothing at all
        {1, 0},                // count cut short
        record(-1, 0),         // negative count
        record(3, 2),          // entries missing
        record(0x7FFFFFFF, 1), // a count far past the end
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        GRFX_ClearRecordError();
        const std::vector<char>& b = damaged[i];
        EXPECT_EQ(c.Deserialize(b.data(), b.data() + b.size()), nullptr) << i;
        EXPECT_NE(GRFX_GetRecordError(), nullptr) << i;
        EXPECT_TRUE(SameTriples(c.knownStates, {{7, 8, 9}})) << i;
    }
    const std::vector<char> good = record(0, 0);
    EXPECT_EQ(c.Deserialize(good.data(), good.data() + good.size()), good.data() + 4);
    EXPECT_TRUE(c.knownStates.empty());
}

// The sorting against the main effect's stored catalogue, for the layer's own duplicates, copies
// from elsewhere and effects deleted by hand.
TEST_F(Catalogue, SortsKeptNewFirstCopiesAndFurtherCopies) {
    host::EffectInstance* a = Apply(kEmitterControls);
    host::EffectInstance* b = Apply(kParticleControls);
    host::EffectInstance* c = Apply(kTransformControls);
    Identify(a, 0xA, 1, 2);
    Identify(b, 0xB, 3, 4);
    Identify(c, 0xC, 5, 6);
    auto known = Gather(); // what the main effect saw at its last save

    // The user duplicates A three times, deletes B by hand, and a controls effect D that the main
    // effect never saw arrives (copied from another layer) with two duplicates of its own.
    host::EffectInstance* a1 = Duplicate(a);
    host::EffectInstance* a2 = Duplicate(a1);
    host::EffectInstance* a3 = Duplicate(a2);
    ASSERT_EQ(h->deleteEffect(*b), PF_Err_NONE);
    host::EffectInstance* d = Apply(kParticleControls);
    Identify(d, 0xD, 7, 8);
    host::EffectInstance* d1 = Duplicate(d);
    host::EffectInstance* d2 = Duplicate(d);

    auto now = Gather();
    ASSERT_EQ(now->Count(), 8u);
    std::vector<GR_AE_EffectObj*> kept, added, first, further;
    now->CatalogNodesStatus(*known, kept, added, first, further);
    using V = std::vector<host::EffectInstance*>;
    EXPECT_EQ(Instances(kept), (V{a, c}));
    EXPECT_EQ(Instances(added), (V{d}));
    EXPECT_EQ(Instances(first), (V{a1}));
    // d's two duplicates sit right after it, in the order made last first.
    V expectedFurther{a2, a3};
    for (std::size_t i = 0; i < layer->effects.size(); ++i)
        if (layer->effects[i].get() == d1 || layer->effects[i].get() == d2)
            expectedFurther.push_back(layer->effects[i].get());
    EXPECT_EQ(Instances(further), expectedFurther);
    // B, gone from the layer, is in no list; every effect present is in exactly one.
    EXPECT_EQ(kept.size() + added.size() + first.size() + further.size(), now->Count());
}

TEST_F(Catalogue, OneDuplicateOfAKnownEffectIsItsFirstCopy) {
    host::EffectInstance* a = Apply(kEmitterControls);
    Identify(a, 0xA, 1, 2);
    auto known = Gather();
    host::EffectInstance* dup = Duplicate(a);
    auto now = Gather();
    std::vector<GR_AE_EffectObj*> kept, added, first, further;
    now->CatalogNodesStatus(*known, kept, added, first, further);
    EXPECT_EQ(Instances(kept), (std::vector<host::EffectInstance*>{a}));
    EXPECT_EQ(Instances(first), (std::vector<host::EffectInstance*>{dup}));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(further.empty());
}

TEST_F(Catalogue, ThreeEffectsOfAnUnknownUIDAreOneNewAndTwoFurtherCopies) {
    host::EffectInstance* b = Apply(kEmitterControls);
    Identify(b, 0xB, 1, 2);
    host::EffectInstance* b1 = Duplicate(b);
    host::EffectInstance* b2 = Duplicate(b1);
    LayerContolEffects known(data->host.layer, data.get()); // the main effect knows nothing
    auto now = Gather();
    std::vector<GR_AE_EffectObj*> kept, added, first, further;
    now->CatalogNodesStatus(known, kept, added, first, further);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(Instances(added), (std::vector<host::EffectInstance*>{b}));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(Instances(further), (std::vector<host::EffectInstance*>{b1, b2}));
}

// A controls effect whose node record is damaged, or that never got an identity, is still listed
// with what it answers; the others keep their own triples.
TEST_F(Catalogue, DamagedOrEmptyControlsEffectsKeepTheirPlaceWithoutDisturbingOthers) {
    host::EffectInstance* a = Apply(kEmitterControls);
    host::EffectInstance* blank = Apply(kParticleControls);
    host::EffectInstance* c = Apply(kTransformControls);
    Identify(a, 0xA, 1, 2);
    Identify(c, 0xC, 5, 6);
    WithRef(a, [&](AEGP_EffectRefH ref) {
        const char junk[] = {'\xff', '\x01', 'x'};
        SetControlsEffectData(ref, data.get(), junk, sizeof junk, 9, false);
    });
    auto now = Gather();
    ASSERT_EQ(now->Count(), 3u);
    EXPECT_TRUE(SameTriples(now->knownStates, {{0xA, 9, 2}, {0, 0, 0}, {0xC, 5, 6}}));
    EXPECT_EQ(InstanceOf(now->effects[1]->Effect()), blank);
}

TEST_F(Catalogue, PFStatesDifferWhenAControlsParameterChanges) {
    host::EffectInstance* a = Apply(kEmitterControls);
    Apply(kParticleControls);
    auto before = Gather();
    before->GetNodePFStates();
    ASSERT_EQ(before->pfStates.size(), 2u);

    auto same = Gather();
    same->GetNodePFStates();
    EXPECT_FALSE(before->DiffStateList(same->pfStates));
    EXPECT_TRUE(before->DiffStateList(std::vector<PF_State>(1)));

    // A slider of the emitter's controls changes.
    int slider = -1;
    for (std::size_t i = 1; i < a->plugin->params.size() && slider < 0; ++i)
        if (a->plugin->params[i].def.param_type == PF_Param_FLOAT_SLIDER)
            slider = int(i);
    ASSERT_GT(slider, 0);
    host::Value v = a->streams[std::size_t(slider)].value;
    v.v[0] += 1;
    ASSERT_EQ(h->setParam(*a, slider, v), PF_Err_NONE);
    auto after = Gather();
    after->GetNodePFStates();
    EXPECT_TRUE(before->DiffStateList(after->pfStates));

    h->setSuiteMissing(kPFParamUtilsSuite);
    EXPECT_THROW(before->DiffStateList(same->pfStates), int);
    h->setSuiteMissing(kPFParamUtilsSuite, false);
}

// Pre-render of the main effect: the cached state of every controls effect at or after the main
// effect's place goes into the frame's cache key, in layer order.
std::vector<unsigned char> gMixed;
PF_Err Checkout(PF_ProgPtr, PF_ParamIndex, A_long, const PF_RenderRequest*, A_long, A_long, A_u_long,
                PF_CheckoutResult* result) {
    result->result_rect = PF_LRect{0, 0, 16, 8};
    result->max_result_rect = result->result_rect;
    return PF_Err_NONE;
}
PF_Err Mix(PF_ProgPtr, A_u_long size, const void* bytes) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    gMixed.insert(gMixed.end(), p, p + size);
    return PF_Err_NONE;
}

TEST_F(Catalogue, MainPreRenderMixesCachedStatesOfControlsFromItsPlaceOn) {
    // Controls before the main effect, then two after it.
    h->deleteEffect(*main);
    host::EffectInstance* before = Apply(kEmitterControls);
    main = Apply(kMainMatch);
    host::EffectInstance* after1 = Apply(kParticleControls);
    host::EffectInstance* after2 = Apply(kTransformControls);
    data->host.effectIndex = IndexOf(main);

    PF_RenderRequest req{};
    req.rect = PF_LRect{0, 0, 16, 8};
    PF_PreRenderInput in{req, 16, 0, 0};
    PF_PreRenderOutput out{};
    PF_PreRenderCallbacks callbacks{&Checkout, &Mix};
    PF_PreRenderExtra extra{&in, &out, &callbacks};
    for (host::EffectInstance* e : {before, after1, after2})
        ASSERT_EQ(h->cmdSmartPreRender(*e, extra, 0), PF_Err_NONE);

    auto c = Gather();
    c->GetNodePFStatesCached();
    ASSERT_EQ(c->pfStates.size(), 3u);
    std::vector<unsigned char> expected;
    for (std::size_t i : {1u, 2u}) {
        const auto* p = reinterpret_cast<const unsigned char*>(&c->pfStates[i]);
        expected.insert(expected.end(), p, p + sizeof(PF_State));
    }
    EXPECT_NE(std::vector<unsigned char>(expected.begin(), expected.begin() + 16),
              std::vector<unsigned char>(16, 0));

    gMixed.clear();
    ASSERT_EQ(h->cmdSmartPreRender(*main, extra, 0), PF_Err_NONE);
    EXPECT_EQ(gMixed, expected);
}

} // namespace
