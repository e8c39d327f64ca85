// Model nodes through the main effect's render job, on the host layer with the model and material
// stand-ins: the frame's render bundles carry each model's mesh entries and material render
// bundles, a frame with model nodes renders through the command-line host, and a copied model with
// its material keeps drawing with its own material after the project is saved and opened again.
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "host/src/host.h"
#include "nodes/NodeKinds.h"
#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "plugin_shell/GraphStore.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kModelControls = "KM_Qorvle_cntrls_model_1";
constexpr const char* kMaterialControls = "KM_Qorvle_cntrls_material_1";
constexpr int kAssociationParam = 8; // model: the material association block
constexpr int kMaterialIdParam = 33; // material: its id number, read through the material record

// One mesh entry of a frame's model render bundle.
struct MeshView {
    std::string name;
    int switchedOn = -1;
    int defaultValues = -1;
    float materialId = -1; // of the entry's material render bundle; -1 without one
    bool operator==(const MeshView& o) const {
        return name == o.name && switchedOn == o.switchedOn && defaultValues == o.defaultValues &&
               materialId == o.materialId;
    }
};

std::ostream& operator<<(std::ostream& os, const MeshView& m) {
    return os << "{" << m.name << ", on " << m.switchedOn << ", defaults " << m.defaultValues << ", material "
              << m.materialId << "}";
}

// One model render bundle as the frame received it.
struct ModelView {
    int active = -1;
    std::vector<MeshView> meshes;
    std::vector<float> materials; // ids of its material render bundles, in order
};

float MaterialId(const SimMaterialBundleData* bundle) {
    if (bundle == nullptr || bundle->material == nullptr)
        return -1;
    return SimParamNumberAt(bundle->material->materialIdNumber, 0.0f);
}

struct FrameView {
    bool seen = false;
    std::size_t materialBundles = 0;
    std::vector<ModelView> models;
    bool meshMaterialsListed = true; // every mesh's material render bundle is one of the frame's
};

struct CliResult {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

CliResult RunCli(const std::string& dir, const std::string& args) {
    const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    const std::string cmd = std::string("env -u QUORVALE_STANDIN_DIR -u QUORVALE_PLUGIN_DIR '") +
                            QUORVALE_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

class ModelGraph : public RenderJobFixture {
protected:
    ModelGraph() { load_standins = true; }

    void SetUp() override {
        RenderJobFixture::SetUp();
        if (HasFatalFailure())
            return;
        // An emitter feeding a particle node, and a material node linked to a model node that no
        // particle node uses.
        InEffect([&](PF_InData* in) {
            QuorvaleDataAccess access;
            QuorvaleGlobalData* data = GetQuorvaleData(in, access);
            ASSERT_NE(data, nullptr);
            SequenceDataVars* session = access.Session();
            MainUiContainer* container = session->uiContainer;
            std::vector<BasicNodeUI*> boxes;
            for (const char* name : {"EmitterNode", "ParticleNode", "MaterialNode", "ModelNode"}) {
                auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(data, name));
                ASSERT_NE(node, nullptr) << name;
                BasicNodeUI* box = container->CreateNewNodeOrPlainBox(node);
                ASSERT_NE(box, nullptr) << name;
                boxes.push_back(box);
                if (dynamic_cast<MaterialNode*>(node) != nullptr)
                    materialUID = node->uid;
            }
            for (const auto& [from, to] : {std::pair{0, 1}, std::pair{2, 3}}) {
                ConnectorUI* out = FirstConnector(boxes[std::size_t(from)], KM_ConnectorOutput);
                ConnectorUI* input = FirstConnector(boxes[std::size_t(to)], KM_ConnectorInput);
                ASSERT_TRUE(out != nullptr && input != nullptr);
                ASSERT_GE(container->CreateLink(out, input, false), 0);
            }
            ASSERT_EQ(SerializeData(data, &session->loadedGeneralState), A_Err(0));
        });
        ASSERT_NE(materialUID, 0u);
        ASSERT_NE(Controls(kModelControls), nullptr) << "the model node has no controls effect";
        ASSERT_NE(Controls(kMaterialControls), nullptr) << "the material node has no controls effect";
        SetNumber(Controls(kMaterialControls), kMaterialIdParam, 1);
    }

    void SetNumber(host::EffectInstance* e, int index, double v) {
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(h->setParam(*e, index, Number(v)), PF_Err_NONE) << index;
    }

    // Every effect of the layer with that match name, in layer order.
    std::vector<host::EffectInstance*> AllControls(const char* match) {
        std::vector<host::EffectInstance*> found;
        for (const auto& e : layer->effects)
            if (e->plugin != nullptr && e->plugin->match_name == match)
                found.push_back(e.get());
        return found;
    }

    // Stores `handler`'s sets as the association of the model controls effect `model`.
    void WriteAssociation(host::EffectInstance* model, const MaterialAssociationDataHandler& handler,
                          std::uint64_t blockNumber) {
        ASSERT_NE(model, nullptr);
        const std::vector<unsigned char> block = handler.StoredBlock(blockNumber);
        host::Value value;
        ASSERT_EQ(h->arbUnflatten(*model->plugin, kAssociationParam,
                                  std::vector<std::uint8_t>(block.begin(), block.end()), &value.arb),
                  PF_Err_NONE);
        ASSERT_EQ(h->setParam(*model, kAssociationParam, value), PF_Err_NONE);
    }

    // The association stored in the model controls effect `model`.
    void ReadAssociation(host::EffectInstance* model, MaterialAssociationDataHandler& handler) {
        ASSERT_NE(model, nullptr);
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(h->arbFlatten(*model->plugin, kAssociationParam,
                                model->streams[kAssociationParam].value.arb, &bytes),
                  PF_Err_NONE);
        ASSERT_TRUE(handler.ReadStoredBlock(bytes.data(), bytes.size()));
    }

    // The primitive set of a model: the mesh "Default" served by the material with `uid`, a
    // switched-off mesh naming the same material and a mesh without material.
    static void PrimitiveMeshes(MaterialAssociationDataHandler& handler, std::uint64_t uid) {
        MaterialAssociationDataSet& set = handler.sets[kMaterialAssociationPrimitiveSet];
        set.meshes.clear();
        MeshAssociationData& served = set.meshes.emplace_back();
        served.meshName = "Default";
        served.materialUID = uid;
        served.materialNodeName = "Material";
        MeshAssociationData& off = set.meshes.emplace_back();
        off.meshName = "Lid";
        off.switchedOn = 0;
        off.materialUID = uid;
        off.materialNodeName = "Material";
        MeshAssociationData& bare = set.meshes.emplace_back();
        bare.meshName = "Rim";
        bare.materialNodeName = "None";
    }

    // Renders a frame and views its model and material render bundles.
    FrameView View(double time) {
        FrameView view;
        OnFrame() = [&view](SimInfo& info, float) {
            view.seen = true;
            view.materialBundles = info.material_bundles.size();
            const auto listed = [&info](const SimMaterialBundleData* m) {
                return std::any_of(info.material_bundles.begin(), info.material_bundles.end(),
                                   [m](const auto& b) { return b.get() == m; });
            };
            for (const auto& model : info.model_bundles) {
                ModelView m;
                m.active = model->model != nullptr ? model->model->active : -1;
                for (const SimMeshTextureInfo& mesh : model->mesh_textures) {
                    MeshView v;
                    v.name = mesh.name.empty() ? std::string() : std::string(mesh.name.data());
                    v.switchedOn = mesh.first_byte;
                    v.defaultValues = mesh.flags;
                    v.materialId = MaterialId(mesh.material);
                    if (mesh.material != nullptr && !listed(mesh.material))
                        view.meshMaterialsListed = false;
                    m.meshes.push_back(v);
                }
                for (const SimMaterialBundleData* material : model->materials)
                    m.materials.push_back(MaterialId(material));
                view.models.push_back(std::move(m));
            }
        };
        host::Image out;
        EXPECT_EQ(Render(time, out), PF_Err_NONE);
        OnFrame() = nullptr;
        return view;
    }

    // Takes in controls effects copied on the layer (new UIDs, the copies' conversion lists) and
    // stores the graph, as the editor's next load and save do.
    void LoadAndSave() {
        InEffect([&](PF_InData* in) {
            QuorvaleDataAccess access;
            QuorvaleGlobalData* data = GetQuorvaleData(in, access);
            ASSERT_NE(data, nullptr);
            SequenceDataVars* session = access.Session();
            DeserializeData(data, &session->loadedGeneralState, false);
            ASSERT_EQ(SerializeData(data, &session->loadedGeneralState), A_Err(0));
        });
    }

    std::uint64_t materialUID = 0;
};

// The mesh entries of the primitive set above, as a model served by material `id` shows them.
std::vector<MeshView> ServedMeshes(float id) {
    return {{"Default", 1, 1, id}, {"Lid", 0, 1, -1}, {"Rim", 1, 1, -1}};
}

TEST_F(ModelGraph, FrameCarriesMeshEntriesAndMaterialRenderBundles) {
    // A new model is a primitive with one mesh entry "Default" without material.
    FrameView fresh = View(0.2);
    ASSERT_TRUE(fresh.seen);
    ASSERT_EQ(fresh.models.size(), 1u);
    EXPECT_EQ(fresh.models[0].active, 1);
    EXPECT_EQ(fresh.models[0].meshes, (std::vector<MeshView>{{"Default", 1, 1, -1}}));
    EXPECT_EQ(fresh.materialBundles, 1u);
    EXPECT_EQ(fresh.models[0].materials, std::vector<float>{1});

    MaterialAssociationDataHandler handler;
    PrimitiveMeshes(handler, materialUID);
    WriteAssociation(Controls(kModelControls), handler, 0x5151);
    FrameView view = View(0.2);
    ASSERT_EQ(view.models.size(), 1u);
    EXPECT_EQ(view.models[0].meshes, ServedMeshes(1));
    EXPECT_EQ(view.models[0].materials, std::vector<float>{1});
    EXPECT_TRUE(view.meshMaterialsListed);

    // A material UID no linked node has: the entry is drawn without material.
    PrimitiveMeshes(handler, materialUID + 1);
    WriteAssociation(Controls(kModelControls), handler, 0x5152);
    view = View(0.2);
    ASSERT_EQ(view.models.size(), 1u);
    EXPECT_EQ(view.models[0].meshes, ServedMeshes(-1));
}

TEST_F(ModelGraph, CopiedModelKeepsItsOwnMaterialThroughSaveOpenAndTheCommandLineHost) {
    MaterialAssociationDataHandler handler;
    PrimitiveMeshes(handler, materialUID);
    WriteAssociation(Controls(kModelControls), handler, 0x6161);
    // The model and its material copied together; the copies' association still names the first
    // material by its UID.
    host::EffectInstance* modelCopy = nullptr;
    host::EffectInstance* materialCopy = nullptr;
    ASSERT_EQ(h->duplicateEffect(*Controls(kMaterialControls), &materialCopy), PF_Err_NONE);
    ASSERT_EQ(h->duplicateEffect(*Controls(kModelControls), &modelCopy), PF_Err_NONE);
    LoadAndSave();
    SetNumber(AllControls(kMaterialControls).back(), kMaterialIdParam, 2);

    // Each model draws its served mesh with its own material.
    const auto expectOwnMaterials = [&](const FrameView& view) {
        ASSERT_TRUE(view.seen);
        EXPECT_EQ(view.materialBundles, 2u);
        ASSERT_EQ(view.models.size(), 2u);
        std::multiset<float> served;
        for (const ModelView& m : view.models) {
            ASSERT_EQ(m.materials.size(), 1u);
            EXPECT_EQ(m.meshes, ServedMeshes(m.materials[0]));
            served.insert(m.materials[0]);
        }
        EXPECT_EQ(served, (std::multiset<float>{1, 2}));
        EXPECT_TRUE(view.meshMaterialsListed);
    };
    expectOwnMaterials(View(0.2));
    // The copy's stored block still names the first material: its conversion list leads it on.
    const std::vector<host::EffectInstance*> models = AllControls(kModelControls);
    ASSERT_EQ(models.size(), 2u);
    MaterialAssociationDataHandler stored;
    ReadAssociation(models.back(), stored);
    ASSERT_EQ(stored.sets[kMaterialAssociationPrimitiveSet].meshes.size(), 3u);
    EXPECT_EQ(stored.sets[kMaterialAssociationPrimitiveSet].meshes[0].materialUID, materialUID);

    // Saved, then rendered from the file by the command-line host.
    const std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/model-nodes/" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = dir + "/models.json";
    std::string error;
    ASSERT_EQ(h->save(path, &error), PF_Err_NONE) << error;
    const CliResult r = RunCli(dir, "render --plugins " + Quoted(QUORVALE_PLUGIN_DIR) + " --standins " +
                                        Quoted(QUORVALE_STANDIN_DIR) + " " + Quoted(path) +
                                        " --frames 5-5 --quiet --status --out " + Quoted(dir + "/frames"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(fs::exists(dir + "/frames/frame_0005.png"));
    EXPECT_NE(r.out.find("5\tQuorvale: "), std::string::npos) << r.out;

    // Opened again here: the same models, associations and materials.
    ASSERT_EQ(h->open(path, &error), PF_Err_NONE) << error;
    comp = h->firstComp();
    ASSERT_NE(comp, nullptr);
    ASSERT_EQ(comp->layers.size(), 1u);
    layer = comp->layers[0].get();
    expectOwnMaterials(View(0.2));
    MaterialAssociationDataHandler reopened;
    ReadAssociation(AllControls(kModelControls).back(), reopened);
    EXPECT_EQ(reopened.blockUID, stored.blockUID);
    EXPECT_EQ(reopened.sets[kMaterialAssociationPrimitiveSet].meshes[0].materialUID, materialUID);
}

} // namespace
