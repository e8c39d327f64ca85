// The model node on the host layer's model stand-in: every member of its record reads its controls
// parameter at two times, static and keyframed; the record's active flag; the OBJ file path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "nodes/tables/NodeRecordBindings.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/external_param_checks.h"

namespace {

constexpr const char* kModelControls = "KM_Qorvle_cntrls_model_1";
constexpr const char* kMaterialControls = "KM_Qorvle_cntrls_material_1";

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
        data->host.identity.controls[kIdentityModel].installedKey = model->key;
        if (host::Plugin* material = h->findPlugin(kMaterialControls))
            data->host.identity.controls[kIdentityMaterial].installedKey = material->key;
        RegisterNodeKindClasses();
    }

    // A node of the class as the editor makes one, with its controls effect applied.
    template <class T = NodeWithExternalControls> T* MakeNode(const char* className) {
        GRFX_SerializingClass* object = GRFX_CreateClass(data.get(), className);
        auto* node = dynamic_cast<T*>(object);
        if (node == nullptr) {
            delete object;
            return nullptr;
        }
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        node->AddExternalControls(nullptr);
        return node;
    }
    std::unique_ptr<ModelNode> NewModel() {
        return std::unique_ptr<ModelNode>(MakeNode<ModelNode>("ModelNode"));
    }

    // The controls effect of a node (found by its place on the layer).
    host::EffectInstance* ControlsOf(NodeWithExternalControls* node) {
        const int at = node->externalControls.effectIndex;
        return at >= 0 && std::size_t(at) < layer->effects.size() ? layer->effects[std::size_t(at)].get()
                                                                  : nullptr;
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

    const std::filesystem::path folder =
        std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "model_node" / "moved";
    std::filesystem::create_directories(folder);
    FilePathDataHandler handler;
    handler.filePath.path = "/before/models/rock.obj";
    handler.filePath.relativePath = "models/rock.obj";
    WithRef(controls, [&](AEGP_EffectRefH ref) {
        AEGP_SuiteHandler suites(h->basicSuite());
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(
            suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, ref, ModelNode::kFileParam, &stream), 0);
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

// ---- The material association ----

// `from` feeds `to`: the first output linked to the first input.
void Link(BasicNodeData* from, BasicNodeData* to) {
    ConnectorData* out = nullptr;
    ConnectorData* in = nullptr;
    for (ConnectorData* c : from->connectors)
        if (out == nullptr && c->type == KM_ConnectorOutput)
            out = c;
    for (ConnectorData* c : to->connectors)
        if (in == nullptr && c->type == KM_ConnectorInput)
            in = c;
    ASSERT_TRUE(out != nullptr && in != nullptr);
    out->AddLink(in);
    in->AddLink(out);
}

MeshAssociationData Mesh(const char* name, std::uint64_t uid, std::uint8_t on = 1) {
    MeshAssociationData m;
    m.meshName = name;
    m.materialUID = uid;
    m.switchedOn = on;
    m.materialNodeName = "Material";
    return m;
}

class ModelAssociationHost : public ModelNodeHost {
protected:
    void TearDown() override {
        // The nodes go while the host is still there.
        tree.GeneralSetdown();
        for (BasicNodeData* node : tree.nodes)
            delete node;
        tree.nodes.clear();
        ModelNodeHost::TearDown();
    }

    template <class T = NodeWithExternalControls> T* Add(const char* className) {
        T* node = MakeNode<T>(className);
        EXPECT_NE(node, nullptr) << className;
        if (node != nullptr) {
            tree.AddNode(node);
            node->GeneralSetup();
        }
        return node;
    }

    // Writes the sets as the model's association block (parameter 8) and sets its model type.
    void Store(ModelNode* model, MaterialAssociationDataHandler& sets, std::int32_t modelType) {
        host::EffectInstance* controls = ControlsOf(model);
        ASSERT_NE(controls, nullptr);
        WithRef(controls, [&](AEGP_EffectRefH ref) {
            AEGP_SuiteHandler suites(h->basicSuite());
            AEGP_StreamRefH stream = nullptr;
            ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(
                          0, ref, ModelNode::kAssociationParam, &stream),
                      0);
            ASSERT_EQ(sets.SetParamValue(stream, 0, h->basicSuite()), A_Err(0));
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
        });
        SetModelType(model, modelType);
    }
    void SetModelType(ModelNode* model, std::int32_t modelType) {
        host::Stream& type = ControlsOf(model)->streams[ModelNode::kModelTypeParam];
        type.value.v[0] = modelType;
        ++type.revision;
    }

    void Build() { BundlizeNodes(&tree, &bundles); }

    // The model's one bundle.
    const ModelBundle* BundleOf(const ModelNode* model) {
        const ModelBundle* found = nullptr;
        for (const ModelBundle* b : bundles.modelBundles)
            if (b->modelNode == model) {
                EXPECT_EQ(found, nullptr) << "a second bundle of the model";
                found = b;
            }
        EXPECT_NE(found, nullptr);
        return found;
    }
    const MaterialBundle* MaterialBundleOf(const QuorvaleBasicNode* material) {
        for (const MaterialBundle* b : bundles.materialBundles)
            if (b->materialNode == material)
                return b;
        ADD_FAILURE() << "no material bundle";
        return nullptr;
    }

    TreeHouse tree;
    BundleData bundles;
};

// Each mesh of the current set gets one entry: with the material bundle of its linked node (or of
// the manipulator that carries a material below the model) when switched on, else none; UID 0, an
// unlinked node and a switched-off mesh get none. Two models linked to one material node each get its
// bundle.
TEST_F(ModelAssociationHost, MeshEntriesTakeTheMaterialOfTheirLinkedNode) {
    auto* model = Add<ModelNode>("ModelNode");
    auto* other = Add<ModelNode>("ModelNode");
    auto* red = Add("MaterialNode");
    auto* blue = Add("MaterialNode");
    auto* unlinked = Add("MaterialNode");
    auto* deform = Add("ModelDeformNode");
    ASSERT_TRUE(model && other && red && blue && unlinked && deform);
    Link(red, model);
    Link(red, other);
    Link(blue, deform);
    Link(deform, model);

    MaterialAssociationDataHandler sets;
    sets.sets[kMaterialAssociationFileSet].defaultValues = 0;
    sets.sets[kMaterialAssociationFileSet].meshes = {
        Mesh("Linked", red->uid),        Mesh("Zero", 0),
        Mesh("Unlinked", unlinked->uid), Mesh("Off", red->uid, 0),
        Mesh("Carried", deform->uid),
    };
    Store(model, sets, 1);
    Store(other, sets, 1);
    Build();

    const MaterialBundle* redBundle = MaterialBundleOf(red);
    const MaterialBundle* blueBundle = MaterialBundleOf(blue);
    const struct {
        const char* mesh;
        const MaterialBundle* material;
    } expected[] = {{"Linked", redBundle},
                    {"Zero", nullptr},
                    {"Unlinked", nullptr},
                    {"Off", nullptr},
                    {"Carried", blueBundle}};
    const ModelBundle* bundle = BundleOf(model);
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->textureAssignments.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MeshTextureInfo& entry = bundle->textureAssignments[i];
        SCOPED_TRACE(expected[i].mesh);
        ASSERT_NE(entry.association, nullptr);
        EXPECT_EQ(entry.association->meshName, expected[i].mesh);
        EXPECT_EQ(entry.materialBundle, expected[i].material);
        EXPECT_EQ(entry.defaultValues, 0);
    }
    // The unlinked node's UID was cleared by the read.
    EXPECT_EQ(bundle->textureAssignments[2].association->materialUID, 0u);
    // Both models carry the one material bundle of the shared node.
    for (const ModelNode* m : {model, other}) {
        const ModelBundle* b = BundleOf(m);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(std::find(b->materialBundles.begin(), b->materialBundles.end(), redBundle),
                  b->materialBundles.end());
    }
    ASSERT_EQ(BundleOf(other)->textureAssignments.size(), std::size(expected));
    EXPECT_EQ(BundleOf(other)->textureAssignments[0].materialBundle, redBundle);
    EXPECT_EQ(BundleOf(other)->textureAssignments[4].materialBundle, nullptr); // not linked to `other`
}

// The set of the model type: a new primitive gets its one entry "Default" without material, a new
// file model none, and a type outside 1 to 3 gives no entries at all.
TEST_F(ModelAssociationHost, TheModelTypeChoosesTheSet) {
    auto* model = Add<ModelNode>("ModelNode");
    ASSERT_NE(model, nullptr);
    const struct {
        std::int32_t type;
        std::vector<std::string> meshes;
    } cases[] = {{2, {"Default"}}, {1, {}}, {3, {"Default"}}, {4, {}}, {0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SetModelType(model, c.type);
        Build();
        const ModelBundle* bundle = BundleOf(model);
        ASSERT_NE(bundle, nullptr);
        std::vector<std::string> meshes;
        for (const MeshTextureInfo& entry : bundle->textureAssignments) {
            meshes.push_back(entry.association->meshName);
            EXPECT_EQ(entry.materialBundle, nullptr);
            EXPECT_EQ(entry.association->materialUID, 0u);
            EXPECT_EQ(entry.association->materialNodeName, "None");
        }
        EXPECT_EQ(meshes, c.meshes);
        EXPECT_EQ(model->associationState.currentSet == nullptr, c.type < 1 || c.type > 3);
    }
}

// A model copied with its material node: the copy's block still names the first material, and the
// conversion list kept when the copy's record is written leads its meshes to the new material node;
// the first model keeps its own. The record keeps the list.
TEST_F(ModelAssociationHost, ACopiedModelUsesTheCopiedMaterialThroughItsConversionList) {
    auto* model = Add<ModelNode>("ModelNode");
    auto* material = Add("MaterialNode");
    auto* copy = Add<ModelNode>("ModelNode");
    auto* copiedMaterial = Add("MaterialNode");
    ASSERT_TRUE(model && material && copy && copiedMaterial);
    Link(material, model);
    Link(copiedMaterial, copy);
    MaterialAssociationDataHandler sets;
    sets.sets[kMaterialAssociationFileSet].meshes = {Mesh("Body", material->uid)};
    Store(model, sets, 1);
    // The copy's block is the same block, unique number included.
    WithRef(ControlsOf(model), [&](AEGP_EffectRefH from) {
        WithRef(ControlsOf(copy), [&](AEGP_EffectRefH to) {
            AEGP_SuiteHandler suites(h->basicSuite());
            AEGP_StreamRefH source = nullptr, target = nullptr;
            ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(
                          0, from, ModelNode::kAssociationParam, &source),
                      0);
            ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(
                          0, to, ModelNode::kAssociationParam, &target),
                      0);
            AEGP_StreamValue2 value{};
            const A_Time zero{0, 2400};
            ASSERT_EQ(suites.StreamSuite9()->AEGP_GetNewStreamValue(0, source, AEGP_LTimeMode_LayerTime,
                                                                    &zero, 0, &value),
                      0);
            value.streamH = target;
            EXPECT_EQ(suites.StreamSuite9()->AEGP_SetStreamValue(0, target, &value), 0);
            value.streamH = source;
            suites.StreamSuite9()->AEGP_DisposeStreamValue(&value);
            suites.StreamSuite9()->AEGP_DisposeStream(source);
            suites.StreamSuite9()->AEGP_DisposeStream(target);
        });
    });
    SetModelType(copy, 1);

    // Without the list the copy's mesh finds no linked node with the old UID.
    Build();
    EXPECT_EQ(BundleOf(copy)->textureAssignments.at(0).materialBundle, nullptr);

    // The copy's record is written while the copies' new UIDs are known.
    data->persist.uidConversion = {{material->uid, copiedMaterial->uid}, {model->uid, copy->uid}};
    copy->SerializePreOps();
    data->persist.uidConversion.clear();
    ASSERT_EQ(copy->associationState.conversionList.size(), 1u);
    EXPECT_EQ(copy->associationState.conversionList[0],
              (UIDConversionPair{material->uid, copiedMaterial->uid}));
    EXPECT_EQ(copy->SerializeGetSize(), copy->BasicNodeData::SerializeGetSize() + 16 + 16);

    Build();
    EXPECT_EQ(BundleOf(copy)->textureAssignments.at(0).materialBundle, MaterialBundleOf(copiedMaterial));
    EXPECT_EQ(BundleOf(model)->textureAssignments.at(0).materialBundle, MaterialBundleOf(material));

    // The list travels in the record: a node read from it converts the same way.
    std::vector<char> bytes(copy->SerializeGetSize());
    copy->Serialize(bytes.data());
    ModelNode reread;
    ASSERT_NE(reread.Deserialize(bytes.data(), bytes.data() + bytes.size()), nullptr);
    EXPECT_EQ(reread.associationState.conversionUID, copy->associationState.conversionUID);
    ASSERT_EQ(reread.associationState.conversionList.size(), 1u);
    EXPECT_EQ(reread.associationState.conversionList[0], copy->associationState.conversionList[0]);
}

} // namespace
