// The manipulator kinds with a controls build, run against the host layer with the real builds:
// values set on the controls effect's streams, static and keyframed, are read back at two times
// through the members of the node's simulation record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/tables/NodeRecordBindings.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/external_param_checks.h"

namespace {

class ForceRecordsHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        RegisterNodeKindClasses();
    }

    // A node of the class as the editor makes one, with its controls effect applied.
    std::unique_ptr<ManipulatorNodeData> NewNode(const char* className) {
        GRFX_SerializingClass* object = GRFX_CreateClass(data.get(), className);
        auto* node = dynamic_cast<ManipulatorNodeData*>(object);
        if (node == nullptr) {
            delete object;
            return nullptr;
        }
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        node->AddExternalControls(nullptr);
        return std::unique_ptr<ManipulatorNodeData>(node);
    }
};

// What a value of the parameter reads back as, from the stream value that was set.
struct Expectation {
    bool comparable = false;
    host::Value at0; // the value at time 0
    host::Value at1; // the value at time 1
};

// Two values for the parameter of that definition: equal for the static case, different for the
// keyframed one. Types that cannot be set here give no expectation.
Expectation ValuesFor(const PF_ParamDef& def, int index, bool keyed, A_long layerID) {
    Expectation e;
    switch (def.param_type) {
    case PF_Param_CHECKBOX:
        e.at0.v[0] = keyed ? 0 : index % 2;
        e.at1.v[0] = keyed ? 1 : index % 2;
        break;
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
        e.at0.v[0] = index + 0.25;
        e.at1.v[0] = keyed ? index + 10.5 : index + 0.25;
        break;
    case PF_Param_POPUP: {
        const int choices = def.u.pd.num_choices > 0 ? def.u.pd.num_choices : 1;
        e.at0.v[0] = keyed ? 1 : (choices >= 2 ? 2 : 1);
        e.at1.v[0] = keyed ? choices : e.at0.v[0];
        if (keyed && choices < 2)
            return {};
        break;
    }
    case PF_Param_POINT:
        e.at0.v = {double(index), index + 0.5, 0, 0};
        e.at1.v = keyed ? std::array<double, 4>{index + 20.0, index + 30.5, 0, 0} : e.at0.v;
        break;
    case PF_Param_COLOR:
        e.at0.v = {1, 0.25, 0.5, 0.75};
        e.at1.v = keyed ? std::array<double, 4>{1, 0.75, 0.5, 0.25} : e.at0.v;
        break;
    case PF_Param_LAYER:
        if (keyed)
            return {};
        e.at0.layer_id = e.at1.layer_id = layerID;
        break;
    default:
        return {};
    }
    e.comparable = true;
    return e;
}

// Every bound member of each kind with a controls build reads the value set on its controls
// parameter, at times 0 and 1 seconds, with the stream static and with two keyframes.
TEST_F(ForceRecordsHost, EveryBoundMemberReadsItsControlsParameter) {
    const char* const kinds[] = {"ForcesNode",      "ForcesNodeTurbulence", "FieldsNode",
                                 "MotionNode",      "TransformNode",        "ReplicatorEmitterNode",
                                 "ModelDeformNode", "PhysicsForcesNode"};
    for (bool keyed : {false, true}) {
        for (const char* kind : kinds) {
            SCOPED_TRACE(std::string(kind) + (keyed ? " keyframed" : " static"));
            auto node = NewNode(kind);
            ASSERT_NE(node, nullptr);
            host::EffectInstance* controls = layer->effects.back().get();
            ASSERT_EQ(IndexOf(controls), int(layer->effects.size()) - 1);

            std::vector<Expectation> expected;
            const auto bindings = ForceRecordBindings(kind);
            ASSERT_FALSE(bindings.empty());
            int compared = 0;
            for (const ForceRecordBinding& b : bindings) {
                ASSERT_LT(std::size_t(b.index), controls->plugin->params.size()) << b.member;
                const PF_ParamDef& def = controls->plugin->params[std::size_t(b.index)].def;
                Expectation e = ValuesFor(def, b.index, keyed, layer->id);
                host::Stream& s = controls->streams[std::size_t(b.index)];
                if (e.comparable) {
                    s.value = e.at0;
                    s.keys.clear();
                    if (keyed)
                        s.keys = {{0.0, e.at0}, {1.0, e.at1}};
                    ++s.revision;
                    ++compared;
                }
                expected.push_back(e);
            }
            EXPECT_GT(compared, 0);

            node->GeneralSetup();
            node->SimulationSetup();
            KM_GlobalData* gd = node->externalControls.globalData;
            for (std::size_t i = 0; i < bindings.size(); ++i) {
                const ForceRecordBinding& b = bindings[i];
                ExternalParam* param = *b.slot(node->forceRecord);
                ASSERT_NE(param, nullptr) << b.member;
                EXPECT_EQ(param, node->externalControls.FindParam(b.index)) << b.member;
                const PF_ParamType type = controls->plugin->params[std::size_t(b.index)].def.param_type;
                EXPECT_EQ(param->Kind(), ExternalKindForParamType(type)) << b.member;
                if (!expected[i].comparable)
                    continue;
                param->GetValue(0.0f, gd);
                ExpectRead(*param, expected[i].at0, b.member, 0.0f);
                param->GetValue(1.0f, gd);
                ExpectRead(*param, expected[i].at1, b.member, 1.0f);
            }
            node->SimulationCleanup();
            node->GeneralSetdown();
        }
    }
}

// The sampled members (graphs, texts, the model file) are bound to parameters the host holds as
// arbitrary data.
TEST_F(ForceRecordsHost, GraphTextAndPathMembersReadArbitraryData) {
#define QV_MEMBER(member) [](SimForceData& r) -> ExternalParam** { return &r.member.param; }
    struct Case {
        const char* kind;
        ExternalParam** (*member)(SimForceData&);
    };
    const Case cases[] = {
        {"ForcesNode", QV_MEMBER(windAndSpinOverLife)},
        {"ForcesNodeTurbulence", QV_MEMBER(turbulenceOverLife)},
        {"FieldsNode", QV_MEMBER(amountOverLife)},
        {"FieldsNode", QV_MEMBER(mapColourOverLength)},
        {"FieldsNode", QV_MEMBER(originNameFilter)},
        {"FieldsNode", QV_MEMBER(modelFile)},
        {"ReplicatorEmitterNode", QV_MEMBER(colourOverPath)},
        {"ReplicatorEmitterNode", QV_MEMBER(pathNameFilter)},
        {"MotionNode", QV_MEMBER(motionOverLife)},
        {"PhysicsForcesNode", QV_MEMBER(amountOverLife)},
    };
#undef QV_MEMBER
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto node = NewNode(c.kind);
        ASSERT_NE(node, nullptr);
        node->GeneralSetup();
        node->SimulationSetup();
        ExternalParam* param = *c.member(node->forceRecord);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->Kind(), kExternalArb) << param->index;
        node->SimulationCleanup();
        node->GeneralSetdown();
    }

    // Read through the record, the controls effect's defaults: a flat graph at 1, opaque black to
    // opaque white, the empty text and no file.
    auto node = NewNode("FieldsNode");
    ASSERT_NE(node, nullptr);
    node->GeneralSetup();
    node->SimulationSetup();
    SimForceData& r = node->forceRecord;
    EXPECT_FLOAT_EQ(r.amountOverLife.GetValueAtPhase(0.5f), 1.0f);
    EXPECT_EQ(r.mapColourOverLength.GetValueAtPhase(0.0f), (GR_ARGB{1, 0, 0, 0}));
    EXPECT_EQ(r.mapColourOverLength.GetValueAtPhase(1.0f), (GR_ARGB{1, 1, 1, 1}));
    EXPECT_EQ(r.originNameFilter.GetTextValue(0.0f), "");
    EXPECT_EQ(r.modelFile.GetFilePath(0.0f), "");
    node->SimulationCleanup();
    node->GeneralSetdown();
}

} // namespace
