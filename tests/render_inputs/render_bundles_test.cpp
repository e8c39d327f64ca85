// Render bundles made from the bundles of graphs of real node kinds: every record list in the
// bundles' order, parents, physics records, material and model render bundles, and the models a
// particle uses as shapes. Each render bundle is described as a line of text naming the nodes whose
// records it points at.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "simulation/SimInfo.h"
#include "tests/support/node_graph.h"

namespace {

// A graph whose node records carry the names of their nodes.
class Graph : public test_support::NodeGraph {
public:
    // "Name:Kind ..." added in order, then "From>To ..." linked in order.
    Graph(const std::string& nodes, const std::string& links) {
        // Items are split on whitespace and then at the first colon, so "F1:Force" gives the kind
        // "Force" and the name "F1". Neither part can contain a space.
        std::istringstream n(nodes);
        for (std::string item; n >> item;) {
            const std::size_t colon = item.find(':');
            AddNamed(item.substr(colon + 1), item.substr(0, colon));
        }
        std::istringstream l(links);
        // Links are read only after every node has been added, because both ends are looked up by
        // name. A link naming a node that was not listed makes at() throw.
        for (std::string item; l >> item;) {
            const std::size_t arrow = item.find('>');
            Link(byName.at(item.substr(0, arrow)), byName.at(item.substr(arrow + 1)));
        }
        // Build comes last, when the nodes and links are complete; the tests read g.data only
        // after it.
        Build();
    }

    // Creates the node through the class name its kind maps to, then files the address of each
    // record it carries under the node's name. Name() later turns a record pointer back into that
    // name. An unknown kind throws from at().
    QuorvaleBasicNode* AddNamed(const std::string& kind, const std::string& name) {
        static const std::map<std::string, const char*> classes = {{"Emitter", "EmitterNode"},
                                                                   {"Auxilary", "AuxilaryNode"},
                                                                   {"Particle", "ParticleNode"},
                                                                   {"Force", "ForcesNode"},
                                                                   {"Deform", "ModelDeformNode"},
                                                                   {"Splitter", "SplitterNode"},
                                                                   {"Model", "ModelNode"},
                                                                   {"Material", "MaterialNode"},
                                                                   {"PhysicsForces", "PhysicsForcesNode"},
                                                                   {"PhysicsParams", "PhysicsParamsNode"}};
        QuorvaleBasicNode* node = Add(classes.at(kind));
        byName[name] = node;
        // These casts are separate ifs and not an else chain, so a node that matches several of
        // the types has each of its records registered.
        if (auto* e = dynamic_cast<EmitterNode*>(node))
            names[&e->emitterRecord] = name;
        if (auto* p = dynamic_cast<ParticleNode*>(node))
            names[&p->particleRecord] = name;
        if (auto* m = dynamic_cast<ManipulatorNodeData*>(node))
            names[&m->forceRecord] = name;
        if (auto* pp = dynamic_cast<PhysicsParamsNode*>(node))
            names[&pp->physicsRecord] = name;
        if (auto* d = dynamic_cast<DataNode*>(node))
            names[&d->flowRecord] = name;
        if (auto* ma = dynamic_cast<MaterialNode*>(node))
            names[&ma->materialRecord] = name;
        if (auto* mo = dynamic_cast<ModelNode*>(node))
            names[&mo->modelRecord] = name;
        return node;
    }

    // Gives null when the node exists but is not a T, and throws when no node has that name.
    template <class T> T* Node(const std::string& name) { return dynamic_cast<T*>(byName.at(name)); }

    // Null reads as "-" and an address no node registered reads as "?", so a wrong pointer shows
    // up as a text mismatch instead of being dereferenced.
    std::string Name(const void* record) const {
        if (record == nullptr)
            return "-";
        const auto it = names.find(record);
        return it == names.end() ? "?" : it->second;
    }
    // Keeps the order of the list, since that order is part of what the cases compare. An empty
    // list gives an empty string.
    template <class T> std::string Names(const std::vector<T*>& records) const {
        std::string s;
        for (const T* r : records) {
            if (!s.empty())
                s += ',';
            s += Name(r);
        }
        return s;
    }

    // "E>P" then, when present: ^parent index, d[downward], u[upward], x[data], a[physics forces],
    // pp=physics parameters.
    std::vector<std::string> Describe(const SimInfo& info) const {
        // One line per render bundle, in the order of info.bundles, so comparing the result with a
        // case checks count, order and contents together.
        std::vector<std::string> out;
        for (const auto& b : info.bundles) {
            std::string s = Name(b->emitter) + ">" + Name(b->particle);
            // The parent is found by comparing addresses with the bundles of the same list, and
            // its index is printed. A parent that is not in the list adds no mark, so it would
            // fail a case that expects "^0".
            if (b->parent != nullptr)
                for (std::size_t i = 0; i < info.bundles.size(); ++i)
                    if (info.bundles[i].get() == b->parent)
                        s += " ^" + std::to_string(i);
            // Empty lists and a null parameter record are left out, so a bundle with nothing but
            // its two ends reads "E>P".
            if (!b->emitter_manipulators.empty())
                s += " d[" + Names(b->emitter_manipulators) + "]";
            if (!b->manipulators.empty())
                s += " u[" + Names(b->manipulators) + "]";
            if (!b->data_nodes.empty())
                s += " x[" + Names(b->data_nodes) + "]";
            if (!b->physics_forces.empty())
                s += " a[" + Names(b->physics_forces) + "]";
            if (b->physics_params != nullptr)
                s += " pp=" + Name(b->physics_params);
            out.push_back(s);
        }
        return out;
    }

    std::map<std::string, QuorvaleBasicNode*> byName;
    // Keyed by record address, so it holds only while the nodes stay where they are.
    std::map<const void*, std::string> names;
};

struct BundleCase {
    const char* name;
    const char* nodes;
    const char* links;
    // Expected lines in the exact order of the render bundles; "^n" in a line is an index into
    // this same list.
    std::vector<std::string> bundles;
};

TEST(RenderBundles, FollowTheBundlesOrderListsAndParents) {
    // Nodes are added out of order on purpose: F2 comes before F1, yet the links E>F1>F2>P must
    // give d[F1,F2]. An auxiliary emitter gets one bundle per parent, so A>P2 appears twice, with
    // ^0 and ^1. In the splitter case E>P1 appears plain and again with its branch, and A>P2 hangs
    // from the branch at index 1. In the last case F and PF have no links, so both reach each of
    // the two bundles.
    const BundleCase cases[] = {
        {"manipulators both ways",
         "P:Particle F2:Force F1:Force E:Emitter U1:Force U2:Force",
         "E>F1 F1>F2 F2>P P>U1 U1>U2",
         {"E>P d[F1,F2] u[U1,U2]"}},
        {"auxiliary emitter fed by two systems",
         "E1:Emitter E2:Emitter P1:Particle A:Auxilary P2:Particle",
         "E1>P1 E2>P1 P1>A A>P2",
         {"E1>P1", "E2>P1", "A>P2 ^0", "A>P2 ^1"}},
        {"auxiliary emitter through a splitter branch",
         "E:Emitter P1:Particle S:Splitter M:Force A:Auxilary P2:Particle",
         "E>P1 P1>S S>M M>A A>P2",
         {"E>P1", "E>P1 u[M] x[S]", "A>P2 ^1"}},
        {"physics parameters and forces",
         "E:Emitter P:Particle PP:PhysicsParams PF:PhysicsForces",
         "E>P P>PP PP>PF",
         {"E>P a[PF] pp=PP"}},
        {"physics forces for every bundle",
         "E:Emitter P:Particle E2:Emitter P2:Particle F:Force PF:PhysicsForces",
         "E>P E2>P2",
         {"E>P u[F] a[PF]", "E2>P2 u[F] a[PF]"}},
    };
    for (const BundleCase& c : cases) {
        Graph g(c.nodes, c.links);
        SimInfo info;
        ConvertBundlesToRenderBundles(g.data, info);
        EXPECT_EQ(g.Describe(info), c.bundles) << c.name;
        // A second frame's conversion replaces the first's.
        ConvertBundlesToRenderBundles(g.data, info);
        // An appending conversion would give the first case two lines here instead of one.
        EXPECT_EQ(g.Describe(info), c.bundles) << c.name << ", converted again";
    }
}

TEST(RenderBundles, MaterialAndModelRenderBundlesFollowTheirBundles) {
    // Ma reaches the model through F, and Ma2 is linked to it directly, so one material bundle
    // carries a node and the other carries none.
    Graph g("Ma:Material F:Force Mo:Model Ma2:Material D:Deform", "Ma>F F>Mo Ma2>Mo Mo>D");
    SimInfo info;
    ConvertBundlesToRenderBundles(g.data, info);
    // Asserted rather than expected, because the next lines index both entries.
    ASSERT_EQ(info.material_bundles.size(), 2u);
    EXPECT_EQ(g.Name(info.material_bundles[0]->material), "Ma");
    EXPECT_EQ(g.Names(info.material_bundles[0]->nodes), "F");
    EXPECT_EQ(g.Name(info.material_bundles[1]->material), "Ma2");
    EXPECT_TRUE(info.material_bundles[1]->nodes.empty());
    ASSERT_EQ(info.model_bundles.size(), 1u);
    const SimModelBundleData& model = *info.model_bundles[0];
    EXPECT_EQ(g.Name(model.model), "Mo");
    EXPECT_EQ(g.Names(model.deform_nodes), "D");
    // Compares pointers: the model must refer to the very material render bundles info owns, in
    // the same order, not to equal copies.
    EXPECT_EQ(model.materials, (std::vector<SimMaterialBundleData*>{info.material_bundles[0].get(),
                                                                    info.material_bundles[1].get()}));
    EXPECT_TRUE(model.mesh_textures.empty());
    EXPECT_TRUE(info.bundles.empty());
}

TEST(RenderBundles, MaterialBundlesOutsideTheListGetNoRenderBundle) {
    // The bundles are made by hand here, without a graph, to reach combinations where a model's
    // material has no render bundle.
    MaterialBundle listed, other, unlisted;
    MaterialBundleList materials;
    materials.push_back(&listed);
    materials.push_back(&other);
    std::vector<std::unique_ptr<SimMaterialBundleData>> renders;
    // `other` stands at index 1 of materials while renders has only index 0, so it is listed but
    // has nothing to point at.
    renders.push_back(ConvertMaterialBundleToRenderBundle(listed)); // none made for `other` yet
    SimMaterialBundleData* listedRender = renders[0].get();

    ModelBundle model;
    // The unlisted bundle goes first, so an entry that was kept as null instead of being skipped
    // would show in the result.
    model.materialBundles.push_back(&unlisted);
    model.materialBundles.push_back(&listed);
    model.materialBundles.push_back(&other);
    // Mesh records: switched off, switched on, and one with an empty name.
    MeshAssociationData cap, body, unnamed;
    // Only cap sets the switch; body and unnamed keep the default, which the expected table has as
    // 1.
    cap.switchedOn = 0;
    cap.meshName = "Cap";
    body.meshName = "Body";
    // The flags 1, 3, 5 and 7 are all different, so a dropped or swapped row is noticed.
    model.textureAssignments.push_back(MeshTextureInfo{&cap, &unlisted, 1});
    model.textureAssignments.push_back(MeshTextureInfo{&body, &listed, 3});
    model.textureAssignments.push_back(MeshTextureInfo{nullptr, nullptr, 5});
    model.textureAssignments.push_back(MeshTextureInfo{&unnamed, &other, 7});

    const std::unique_ptr<SimModelBundleData> made =
        ConvertModelBundleToRenderBundle(model, materials, renders);
    EXPECT_EQ(made->materials, (std::vector<SimMaterialBundleData*>{listedRender}));
    // Unlike the material list, the texture list keeps each row: one whose material has no render
    // bundle stays, with a null material.
    ASSERT_EQ(made->mesh_textures.size(), 4u);
    const struct {
        std::uint8_t flags;
        SimMaterialBundleData* material;
        std::uint8_t switchedOn;
        // Cap gives four characters with its NUL and an empty mesh name gives one, while a missing
        // mesh record gives none, so the two empty cases stay distinguishable.
        std::vector<char> name; // with its NUL; empty without a mesh record
    } expect[] = {{1, nullptr, 0, {'C', 'a', 'p', '\0'}},
                  {3, listedRender, 1, {'B', 'o', 'd', 'y', '\0'}},
                  {5, nullptr, 0, {}},
                  {7, nullptr, 1, {'\0'}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(made->mesh_textures[i].flags, expect[i].flags) << i;
        EXPECT_EQ(made->mesh_textures[i].material, expect[i].material) << i;
        EXPECT_EQ(made->mesh_textures[i].first_byte, expect[i].switchedOn) << i;
        EXPECT_EQ(made->mesh_textures[i].name, expect[i].name) << i;
    }
    // The copies outlive the mesh records.
    body.meshName = "Changed";
    EXPECT_EQ(made->mesh_textures[1].name, expect[1].name);
    EXPECT_EQ(made->model, nullptr);
    EXPECT_EQ(made->physics_params, nullptr);
}

TEST(RenderBundles, AParticleUsesEachOfItsModelsOnce) {
    // PF has no links and so applies to the particle's bundle, while PP hangs from the model and
    // must not show up there as "pp=".
    Graph g("Mo:Model PP:PhysicsParams D:Deform E:Emitter P:Particle PF:PhysicsForces", "Mo>PP Mo>D D>P E>P");
    ASSERT_EQ(g.data.modelBundles.size(), 1u);
    auto* particle = g.Node<ParticleNode>("P");
    ModelBundle unlisted;
    // The same model associated twice, and a model bundle the frame has no render bundle for.
    particle->modelBundles.push_back(g.data.modelBundles[0]);
    particle->modelBundles.push_back(&unlisted);
    // The info of the first frame is destroyed before the second begins, but the particle's record
    // lives on in the node. A conversion that added to modelRenderBundles without clearing it
    // would leave two entries, the first pointing at a destroyed bundle.
    for (int frame = 0; frame < 2; ++frame) {
        SimInfo info;
        ConvertBundlesToRenderBundles(g.data, info);
        ASSERT_EQ(info.model_bundles.size(), 1u);
        // Physics parameters linked under a model are listed among its deform nodes, here ahead of
        // D.
        EXPECT_EQ(g.Names(info.model_bundles[0]->deform_nodes), "PP,D");
        const auto& used = particle->particleRecord.modelRenderBundles;
        ASSERT_EQ(used.size(), 1u) << "frame " << frame;
        EXPECT_EQ(used[0], info.model_bundles[0].get()) << "frame " << frame;
        ASSERT_EQ(info.bundles.size(), 1u);
        EXPECT_EQ(g.Describe(info), (std::vector<std::string>{"E>P a[PF]"}));
    }
}

} // namespace
