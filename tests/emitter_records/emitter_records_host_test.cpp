// Every bound member of the emitter, auxiliary emitter and particle records read back from the real
// controls effects in the host layer: values set on the controls effect come back through the
// record's parameter references at two times, static and keyframed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "Quorvale_controls_emitter/AE/EmitterControlsParams.h"
#include "Quorvale_controls_particle/AE/ParticleControlsParams.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/tables/EmitterParticleBindings.h"
#include "tests/support/catalogue_fixture.h"

namespace {

constexpr float kLater = 1.0f; // the second time, seconds

class EmitterRecordsHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        RegisterNodeKindClasses();
    }

    template <class Kind> std::unique_ptr<Kind> NewNode() {
        auto node = std::make_unique<Kind>(data.get());
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        node->AddExternalControls(nullptr);
        controls = layer->effects.back().get();
        node->GeneralSetup();
        return node;
    }

    // A value of the row's type that differs from its default, distinct per `n`; false for a type
    // whose values are not written here (arbitrary data).
    bool ValueFor(const ControlsParamRow& row, int n, host::Value& v) const {
        v = host::Value();
        switch (row.type) {
        case PF_Param_FLOAT_SLIDER:
            v.v[0] = std::fmin(row.validMax, row.validMin + 1 + n);
            if (v.v[0] == row.sliderDefault)
                v.v[0] = std::fmin(row.validMax, v.v[0] + 0.5);
            return true;
        case PF_Param_ANGLE:
            v.v[0] = 10 + n;
            return true;
        case PF_Param_POPUP:
            v.v[0] = 1 + (row.choiceDefault + n) % row.choices;
            return true;
        case PF_Param_CHECKBOX:
            v.v[0] = (n % 2 == 0) != row.checked ? 1 : 0;
            return true;
        case PF_Param_POINT:
            v.v[0] = 3 + n;
            v.v[1] = 4 + n;
            return true;
        case PF_Param_COLOR:
            v.v = {1.0, 0.25, 0.5, (n % 4) / 4.0};
            return true;
        case PF_Param_LAYER:
            v.layer_id = layer->id;
            return true;
        default:
            return false;
        }
    }

    // The reader's value as the host value of its row.
    host::Value ValueOf(const ControlsParamRow& row, const ExternalParam& p) const {
        host::Value v;
        switch (row.type) {
        case PF_Param_FLOAT_SLIDER:
        case PF_Param_ANGLE:
            v.v[0] = p.Number();
            break;
        case PF_Param_POPUP:
            v.v[0] = p.Popup();
            break;
        case PF_Param_CHECKBOX:
            v.v[0] = p.Checkbox() ? 1 : 0;
            break;
        case PF_Param_POINT:
            v.v[0] = p.Point()[0];
            v.v[1] = p.Point()[1];
            break;
        case PF_Param_COLOR:
            v.v = {p.Colour()[3], p.Colour()[0], p.Colour()[1], p.Colour()[2]};
            break;
        case PF_Param_LAYER:
            v.layer_id = p.LayerID();
            break;
        default:
            break;
        }
        return v;
    }

    // Sets every bound member's parameter on the controls effect (static values, or keys at 0 and at
    // kLater where the parameter can vary), runs the node's simulation set-up and reads each member
    // back at both times.
    template <class Record>
    void ReadBack(NodeWithExternalControls& node, Record& record,
                  std::span<const NodeRecordBinding<Record>> bindings, const ControlsBuild& build,
                  bool keyframed) {
        struct Written {
            const NodeRecordBinding<Record>* binding;
            host::Value first, second;
        };
        std::vector<Written> written;
        int n = keyframed ? 7 : 0;
        for (const NodeRecordBinding<Record>& b : bindings) {
            const ControlsParamRow& row = build.params[std::size_t(b.index - 7)];
            Written w{&b, {}, {}};
            if (!ValueFor(row, n++, w.first))
                continue;
            if (keyframed) {
                if (!controls->streams[std::size_t(b.index)].can_vary)
                    continue;
                ValueFor(row, n++, w.second);
                ASSERT_EQ(h->setParam(*controls, b.index, w.first, 0.0), PF_Err_NONE) << b.member;
                ASSERT_EQ(h->setParam(*controls, b.index, w.second, kLater), PF_Err_NONE) << b.member;
            } else {
                w.second = w.first;
                ASSERT_EQ(h->setParam(*controls, b.index, w.first), PF_Err_NONE) << b.member;
            }
            written.push_back(w);
        }
        ASSERT_FALSE(written.empty());
        node.SimulationSetup();
        KM_GlobalData* globalData = node.externalControls.globalData;
        for (const Written& w : written) {
            const NodeRecordBinding<Record>& b = *w.binding;
            ExternalParam* p = *b.slot(record);
            ASSERT_NE(p, nullptr) << b.member;
            const ControlsParamRow& row = build.params[std::size_t(b.index - 7)];
            p->GetValue(0.0f, globalData);
            EXPECT_EQ(ValueOf(row, *p), w.first) << b.member << " at 0";
            p->GetValue(kLater, globalData);
            EXPECT_EQ(ValueOf(row, *p), w.second) << b.member << " later";
        }
        // Arbitrary-data members read their controls effect's block.
        for (const NodeRecordBinding<Record>& b : bindings)
            if (build.params[std::size_t(b.index - 7)].type == PF_Param_ARBITRARY_DATA) {
                ExternalParam* p = *b.slot(record);
                ASSERT_NE(p, nullptr) << b.member;
                EXPECT_EQ(p->Kind(), kExternalArb) << b.member;
                EXPECT_NE(p->ArbData(), nullptr) << b.member;
            }
        node.SimulationCleanup();
    }

    // Writes a data handler's stored block (with a new unique number) into a parameter of the
    // controls effect.
    void SetBlock(int index, const ArbDataHandlerBase& handler, std::uint64_t uid) {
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

    host::EffectInstance* controls = nullptr;
};

TEST_F(EmitterRecordsHost, EmitterMembersReadTheirControlsParameters) {
    for (bool keyframed : {false, true}) {
        SCOPED_TRACE(keyframed ? "keyframed" : "static");
        auto emitter = NewNode<EmitterNode>();
        ReadBack(*emitter, emitter->emitterRecord, kEmitterBindings, kEmitterControlsBuild, keyframed);
        EXPECT_EQ(emitter->emitterRecord.active, 1);
    }
}

TEST_F(EmitterRecordsHost, AuxiliaryMembersReadTheirControlsParameters) {
    for (bool keyframed : {false, true}) {
        SCOPED_TRACE(keyframed ? "keyframed" : "static");
        auto auxiliary = NewNode<AuxilaryNode>();
        ReadBack(*auxiliary, auxiliary->emitterRecord, kAuxilaryBindings, kEmitterControlsBuild, keyframed);
        ReadBack(*auxiliary, auxiliary->emitterRecord, kEmitterBindings, kEmitterControlsBuild, keyframed);
    }
}

TEST_F(EmitterRecordsHost, ParticleMembersReadTheirControlsParameters) {
    for (bool keyframed : {false, true}) {
        SCOPED_TRACE(keyframed ? "keyframed" : "static");
        auto particle = NewNode<ParticleNode>();
        ReadBack(*particle, particle->particleRecord, kParticleBindings, kParticleControlsBuild, keyframed);
    }
}

// Texts and graphs come through the records' sampled members at both times, and a new value (a new
// unique number) replaces the text or table the member derived from the old one.
TEST_F(EmitterRecordsHost, SampledMembersReadTextsAndGraphs) {
    auto emitter = NewNode<EmitterNode>();
    SimEmitterData& r = emitter->emitterRecord;
    TextDataHandler text;
    LineGraphDataHandler graph;
    graph.points = {{0.0f, 0.2f}, {1.0f, 0.8f}};
    std::uint64_t uid = 100;
    for (const char* name : {"Layer 3", "Light"}) {
        SCOPED_TRACE(name);
        text.text = name;
        SetBlock(9, text, ++uid);
        SetBlock(16, graph, ++uid);
        emitter->SimulationSetup();
        EXPECT_EQ(r.originNameFilter.GetTextValue(0.0f), name);
        EXPECT_EQ(r.originNameFilter.GetTextValue(kLater), name);
        EXPECT_NEAR(r.velocityOverLife.GetValueAtPhase(0.5f), (graph.points[0].y + graph.points[1].y) / 2,
                    1e-5);
        EXPECT_NEAR(r.velocityOverLife.GetValueAtPhase(1.0f), graph.points[1].y, 1e-5);
        emitter->SimulationCleanup();
        graph.points[1].y = 0.4f;
    }
}

// The members bound through out-pointers come back at simulation set-up when they were cleared;
// the others are left as they are. The particle's texture-layer set is emptied.
TEST_F(EmitterRecordsHost, OutPointerMembersFollowTheirParameters) {
    auto particle = NewNode<ParticleNode>();
    SimParticleData& r = particle->particleRecord;
    ExternalParam* const life = r.life;
    ExternalParam* const size = r.size;
    for (ExternalParam** m : {&r.life, &r.sizeOverLife.param, &r.opacityOverLife.param,
                              &r.colourOverLife.param, &r.textureLayer, &r.colourOverPath.param, &r.size})
        *m = nullptr;
    r.textureLayerSet = {1, 2};
    particle->SimulationSetup();
    EXPECT_EQ(r.life, life);
    for (PF_ParamIndex i : {27, 28, 20, 47, 54})
        EXPECT_EQ(*FindBindingSlot(kParticleBindings, r, i), particle->externalControls.FindParam(i)) << i;
    EXPECT_EQ(r.size, nullptr);
    EXPECT_TRUE(r.textureLayerSet.empty());
    particle->SimulationCleanup();
    r.size = size;

    auto emitter = NewNode<EmitterNode>();
    emitter->emitterRecord.rate = nullptr;
    emitter->emitterRecord.emitterFile.param = nullptr;
    emitter->SimulationSetup();
    EXPECT_EQ(emitter->emitterRecord.rate, emitter->externalControls.FindParam(10));
    EXPECT_EQ(emitter->emitterRecord.emitterFile.param, emitter->externalControls.FindParam(70));
    emitter->SimulationCleanup();
}

} // namespace
