// The model node on the host layer's model stand-in: every member of its record reads its controls
// parameter at two times, static and keyframed; the record's active flag; the OBJ file path.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/tables/NodeRecordBindings.h"
#include "tests/support/catalogue_fixture.h"

namespace {

constexpr const char* kModelControls = "KM_Qorvle_cntrls_model_1";

class ModelNodeHost : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        if (HasFatalFailure())
            return;
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_STANDIN_DIR, &error), 1) << error;
        host::Plugin* model = h->findPlugin(kModelControls);
        ASSERT_NE(model, nullptr);
        data->identity.controls[kIdentityModel].installedKey = model->key;
        RegisterNodeKindClasses();
    }

    // A model node as the editor makes one, with its controls effect applied.
    std::unique_ptr<ModelNode> NewModel() {
        GRFX_SerializingClass* object = GRFX_CreateClass(data.get(), "ModelNode");
        auto* node = dynamic_cast<ModelNode*>(object);
        if (node == nullptr) {
            delete object;
            return nullptr;
        }
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        node->AddExternalControls(nullptr);
        return std::unique_ptr<ModelNode>(node);
    }

    host::EffectInstance* ModelControls() {
        for (const auto& e : layer->effects)
            if (e->plugin != nullptr && e->plugin->match_name == kModelControls)
                return e.get();
        return nullptr;
    }
};

struct Expectation {
    bool comparable = false;
    host::Value at0, at1; // at 0 and 1 seconds
};

// Two values for the parameter: equal for the static case, different for the keyframed one where
// the parameter takes keyframes.
Expectation ValuesFor(const PF_ParamDef& def, int index, bool keyed, A_long layerID) {
    Expectation e;
    const bool keyable = (def.flags & PF_ParamFlag_CANNOT_TIME_VARY) == 0;
    keyed = keyed && keyable;
    switch (def.param_type) {
    case PF_Param_CHECKBOX:
        e.at0.v[0] = e.at1.v[0] = (index % 2 == 0) ? 1 : 0;
        break;
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
        e.at0.v[0] = index + 0.25;
        e.at1.v[0] = keyed ? index + 10.5 : e.at0.v[0];
        break;
    case PF_Param_POPUP:
        e.at0.v[0] = e.at1.v[0] = def.u.pd.num_choices;
        break;
    case PF_Param_POINT:
        e.at0.v = {double(index), index + 0.5, 0, 0};
        e.at1.v = keyed ? std::array<double, 4>{index + 20.0, index + 30.5, 0, 0} : e.at0.v;
        break;
    case PF_Param_LAYER:
        e.at0.layer_id = e.at1.layer_id = layerID;
        break;
    default:
        return {};
    }
    e.comparable = true;
    return e;
}

void ExpectRead(const ExternalParam& p, const host::Value& want, const char* member, float time) {
    SCOPED_TRACE(std::string(member) + " at " + std::to_string(time));
    switch (p.Kind()) {
    case kExternalCheckbox:
        EXPECT_EQ(p.Checkbox(), want.v[0] != 0);
        break;
    case kExternalNumber:
    case kExternalAngle:
        EXPECT_NEAR(p.Number(), want.v[0], 1e-4);
        break;
    case kExternalPopup:
        EXPECT_EQ(p.Popup(), std::int32_t(want.v[0]));
        break;
    case kExternalPoint2D:
        EXPECT_NEAR(p.Point()[0], want.v[0], 1e-3);
        EXPECT_NEAR(p.Point()[1], want.v[1], 1e-3);
        break;
    case kExternalLayer:
        EXPECT_EQ(p.LayerID(), want.layer_id);
        break;
    default:
        ADD_FAILURE() << "read as kind " << p.Kind();
    }
}

// Every bound member reads the value set on its parameter of the stand-in, at 0 and 1 seconds, with
// the streams static and then keyframed (the parameters that take keyframes change between the
// keys). The file name and the bevel profile are arbitrary data.
TEST_F(ModelNodeHost, EveryBoundMemberReadsItsControlsParameter) {
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyframed" : "static");
        auto node = NewModel();
        ASSERT_NE(node, nullptr);
        host::EffectInstance* controls = ModelControls();
        ASSERT_NE(controls, nullptr) << "the model node has no controls effect";
        std::vector<Expectation> expected;
        int changing = 0;
        for (const ModelRecordBinding& b : ModelRecordBindings()) {
            ASSERT_LT(std::size_t(b.index), controls->plugin->params.size()) << b.member;
            const PF_ParamDef& def = controls->plugin->params[std::size_t(b.index)].def;
            Expectation e = ValuesFor(def, b.index, keyed, layer->id);
            host::Stream& s = controls->streams[std::size_t(b.index)];
            if (e.comparable) {
                s.value = e.at0;
                s.keys.clear();
                if (keyed && (def.flags & PF_ParamFlag_CANNOT_TIME_VARY) == 0) {
                    s.keys = {{0.0, e.at0}, {1.0, e.at1}};
                    changing += e.at0.v != e.at1.v ? 1 : 0;
                }
                ++s.revision;
            }
            expected.push_back(e);
        }
        EXPECT_EQ(changing > 0, keyed);

        node->GeneralSetup();
        node->SimulationSetup();
        EXPECT_EQ(node->modelRecord.active, 1);
        KM_GlobalData* gd = node->externalControls.globalData;
        std::size_t i = 0;
        for (const ModelRecordBinding& b : ModelRecordBindings()) {
            const Expectation& e = expected[i++];
            ExternalParam* param = *b.slot(node->modelRecord);
            ASSERT_NE(param, nullptr) << b.member;
            EXPECT_EQ(param, node->externalControls.FindParam(b.index)) << b.member;
            const PF_ParamType type = controls->plugin->params[std::size_t(b.index)].def.param_type;
            EXPECT_EQ(param->Kind(), ExternalKindForParamType(type)) << b.member;
            if (!e.comparable) {
                EXPECT_EQ(param->Kind(), kExternalArb) << b.member;
                continue;
            }
            param->GetValue(0.0f, gd);
            ExpectRead(*param, e.at0, b.member, 0.0f);
            param->GetValue(1.0f, gd);
            ExpectRead(*param, e.at1, b.member, 1.0f);
        }
        // The sampled members read the stand-in's defaults: no file, a flat profile at 1.
        EXPECT_EQ(node->modelRecord.modelFile.GetFilePath(0.0f), "");
        EXPECT_FLOAT_EQ(node->modelRecord.extrudeBevelProfile.GetValueAtPhase(0.5f), 1.0f);

        // Switched off, the record is inactive.
        controls->flags &= ~AEGP_EffectFlags_ACTIVE;
        node->SimulationSetup();
        EXPECT_EQ(node->modelRecord.active, 0);
        controls->flags |= AEGP_EffectFlags_ACTIVE;
        node->SimulationCleanup();
        node->GeneralSetdown();
        node->RemoveNode();
        EXPECT_EQ(ModelControls(), nullptr);
    }
}

// The OBJ file of parameter 10: kept relative to the project file, it follows the project; the
// node links its controls effect only for the call.
TEST_F(ModelNodeHost, ObjFilePathFollowsTheProject) {
    auto node = NewModel();
    ASSERT_NE(node, nullptr);
    host::EffectInstance* controls = ModelControls();
    ASSERT_NE(controls, nullptr);
    node->GeneralSetup();
    node->UncheckExternalDependencies();
    EXPECT_EQ(node->GetObjFilePath(), "");

    const std::filesystem::path folder = std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "model_node" / "moved";
    std::filesystem::create_directories(folder);
    FilePathDataHandler handler;
    handler.filePath.path = "/before/models/rock.obj";
    handler.filePath.relativePath = "models/rock.obj";
    WithRef(controls, [&](AEGP_EffectRefH ref) {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, ref, ModelNode::kFileParam, &stream), 0);
        ASSERT_EQ(handler.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    });
    // No project file yet: the path as stored.
    EXPECT_EQ(node->GetObjFilePath(), "/before/models/rock.obj");
    std::string error;
    ASSERT_EQ(h->save((folder / "project.json").string(), &error), PF_Err_NONE) << error;
    EXPECT_EQ(node->GetObjFilePath(), (folder / "models" / "rock.obj").string());
    // The link made for the call is given back.
    EXPECT_FALSE(node->externalControls.CheckRef());
    EXPECT_FALSE(node->externalControls.FindParam(ModelNode::kFileParam)->IsLinked());
}

} // namespace
