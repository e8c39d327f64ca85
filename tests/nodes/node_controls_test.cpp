// The node bases' link to their controls effects, run in the test program against the host layer
// with the main effect and the real controls builds: applying the controls effect, storing the node
// record in it, finding it again, detaching when it is gone, removing it, and simulation set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "tests/support/catalogue_fixture.h"

namespace {

class NodeControls : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        RegisterNodeKindClasses();
    }

    // A node of the class as the editor makes one: bound to the instance data, set up as new.
    template <class Kind> std::unique_ptr<Kind> NewNode() {
        auto node = std::make_unique<Kind>(data.get());
        node->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
        node->SetupNewNode();
        return node;
    }

    host::EffectInstance* Last() { return layer->effects.back().get(); }

    std::uint64_t UIDOf(host::EffectInstance* e) {
        std::uint64_t uid = 0;
        WithRef(e, [&](AEGP_EffectRefH ref) { uid = GetControlsEffectUID(ref, data.get()); });
        return uid;
    }

    std::string DataOf(host::EffectInstance* e, std::uint64_t* state = nullptr) {
        std::string bytes;
        WithRef(e, [&](AEGP_EffectRefH ref) {
            GRFX_ScopedMem block;
            const std::int32_t n = GetControlsEffectData(ref, data.get(), block, state);
            if (n > 0)
                bytes.assign(static_cast<const char*>(block.GetMem()), std::size_t(n));
        });
        return bytes;
    }
};

// The controls effect is applied once, as the kind's build, named after the node and given its UID.
TEST_F(NodeControls, AddExternalControlsAppliesTheKindsControlsEffectOnce) {
    struct Case {
        std::unique_ptr<NodeWithExternalControls> node;
        const char* matchName;
    };
    std::vector<Case> cases;
    cases.push_back({NewNode<ForcesNode>(), "KM_Qorvle_cntrls_air_1"});
    cases.push_back({NewNode<EmitterNode>(), "KM_Qorvle_cntrls_emitter_1"});
    cases.push_back({NewNode<LayerSetNode>(), "KM_Qorvle_cntrls_emitter_1"});
    cases.push_back({NewNode<ParticleNode>(), "KM_Qorvle_cntrls_particle_1"});
    cases.push_back({NewNode<TransformNode>(), "KM_Qorvle_cntrls_transform_1"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.node->GetClassName());
        const std::size_t before = layer->effects.size();
        ASSERT_EQ(c.node->pendingCreation, 1);
        c.node->AddExternalControls(nullptr);
        EXPECT_EQ(c.node->pendingCreation, 0);
        ASSERT_EQ(layer->effects.size(), before + 1);
        host::EffectInstance* applied = Last();
        EXPECT_EQ(applied->plugin->match_name, c.matchName);
        EXPECT_EQ(applied->name, c.node->NodeName());
        EXPECT_EQ(UIDOf(applied), c.node->uid);
        // A second call finds the flag clear and applies nothing.
        c.node->AddExternalControls(nullptr);
        EXPECT_EQ(layer->effects.size(), before + 1);
    }
}

// A kind whose controls build is not installed gets key 0: nothing is applied, and the node is not
// left waiting for it.
TEST_F(NodeControls, AMatchNameOutsideTheTableAppliesNothing) {
    auto lights = NewNode<LightsNode>();
    const std::size_t before = layer->effects.size();
    lights->AddExternalControls(nullptr);
    EXPECT_EQ(lights->pendingCreation, 0);
    EXPECT_EQ(layer->effects.size(), before);
    EXPECT_EQ(NodeWithExternalControls::FindControlsKey(data.get(), "KM_Qorvle_cntrls_nothing_1"),
              AEGP_InstalledEffectKey_NONE);
    EXPECT_EQ(NodeWithExternalControls::FindControlsKey(data.get(), "KM_Qorvle_cntrls_air_1"),
              h->findPlugin("KM_Qorvle_cntrls_air_1")->key);
}

// The node's record goes to its controls effect with the save id as state; the shared record gets
// nothing.
TEST_F(NodeControls, SerializeDistributedStoresTheRecordInTheControlsEffect) {
    auto force = NewNode<ForcesNode>();
    EXPECT_EQ(force->SerializeGetSizeDistributed(), 0u);
    EXPECT_TRUE(force->IsStoredExternally());
    char shared[8] = {};
    EXPECT_EQ(force->SerializeDistributed(shared), shared);
    host::EffectInstance* controls = Last();
    ASSERT_EQ(controls->plugin->match_name, "KM_Qorvle_cntrls_air_1");

    std::vector<char> expected(force->SerializeGetSize());
    const std::uint64_t saveId = force->saveId;
    std::uint64_t state = 0;
    const std::string stored = DataOf(controls, &state);
    ASSERT_EQ(stored.size(), expected.size());
    EXPECT_EQ(state, saveId);
    EXPECT_EQ(UIDOf(controls), force->uid);
    // The stored record reads back as the same node, with the controls effect's index.
    const char* next = nullptr;
    std::unique_ptr<GRFX_SerializingClass> object(
        GRFX_CreateFromRecord(data.get(), stored.data(), stored.data() + stored.size(), &next));
    auto* loaded = dynamic_cast<ForcesNode*>(object.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->uid, force->uid);
    EXPECT_EQ(loaded->connectors.size(), 2u);
}

// A node whose controls effect is deleted by hand becomes detached (outside a save, a load or a
// creation, and once its effect exists); a controls effect with its UID found again clears it.
TEST_F(NodeControls, DetachedWhileTheControlsEffectIsGone) {
    auto force = NewNode<ForcesNode>();
    force->AddExternalControls(nullptr);
    host::EffectInstance* controls = Last();
    force->GeneralSetup();
    EXPECT_FALSE(force->detached);
    EXPECT_TRUE(force->GetActiveState());
    EXPECT_EQ(force->externalControls.effectIndex, IndexOf(controls));
    force->GeneralSetdown();

    // Deleted by hand inside an undo group, so that undo brings it back.
    {
        AEGP_SuiteHandler suites(h->basicSuite());
        ASSERT_EQ(suites.UtilitySuite6()->AEGP_StartUndoGroup("Delete"), A_Err(0));
        ASSERT_EQ(h->deleteEffect(*controls), PF_Err_NONE);
        ASSERT_EQ(suites.UtilitySuite6()->AEGP_EndUndoGroup(), A_Err(0));
    }
    struct Case {
        const char* what;
        std::uint8_t QuorvalePersistState::*flag;
        bool pending;
        bool detached;
    };
    const Case cases[] = {
        {"saving", &QuorvalePersistState::saving, false, false},
        {"loading", &QuorvalePersistState::loading, false, false},
        {"still to be created", nullptr, true, false},
        {"by hand", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->editor.alternativeUndoName = 0;
        if (c.flag != nullptr)
            data->persist.*c.flag = 1;
        force->pendingCreation = c.pending ? 1 : 0;
        force->CheckExternalDependencies();
        EXPECT_EQ(force->detached, c.detached);
        EXPECT_EQ(data->editor.alternativeUndoName, c.detached ? 1 : 0);
        if (c.flag != nullptr)
            data->persist.*c.flag = 0;
        force->UncheckExternalDependencies();
    }
    {
        SCOPED_TRACE("creating objects");
        force->pendingCreation = 0;
        data->creatingObjects = 1;
        force->detached = false;
        force->CheckExternalDependencies();
        EXPECT_FALSE(force->detached);
        data->creatingObjects = 0;
    }
    force->CheckExternalDependencies();
    ASSERT_TRUE(force->detached);
    EXPECT_FALSE(force->GetActiveState());
    // Simulation set-up skips a detached manipulator and marks its record inactive.
    force->forceRecord.active = 1;
    force->SimulationSetup();
    EXPECT_EQ(force->forceRecord.active, 0);

    // Undo brings the effect back with its UID: the next set-up finds it and clears the flag.
    ASSERT_TRUE(h->undo());
    force->GeneralSetup();
    EXPECT_FALSE(force->detached);
    ASSERT_GE(force->externalControls.effectIndex, 0);
    EXPECT_EQ(layer->effects[std::size_t(force->externalControls.effectIndex)]->plugin->match_name,
              "KM_Qorvle_cntrls_air_1");
    force->GeneralSetdown();
}

// Removing the node unlinks its connectors and deletes its controls effect from the layer.
TEST_F(NodeControls, RemoveNodeDeletesTheControlsEffect) {
    auto particle = NewNode<ParticleNode>();
    auto force = NewNode<ForcesNode>();
    particle->AddExternalControls(nullptr);
    force->AddExternalControls(nullptr);
    host::EffectInstance* particleControls = layer->effects[layer->effects.size() - 2].get();
    ConnectorData* in = particle->connectors[0];
    ConnectorData* out = force->connectors[1];
    in->AddLink(out);
    out->AddLink(in);
    const std::size_t before = layer->effects.size();
    force->RemoveNode();
    EXPECT_EQ(layer->effects.size(), before - 1);
    EXPECT_EQ(Last(), particleControls);
    EXPECT_TRUE(in->links.empty());
    EXPECT_FALSE(force->externalControls.CheckRef());
}

// Simulation set-up reads every registered parameter and writes the active flag: the controls
// effect's and the node's own.
TEST_F(NodeControls, SimulationSetupWritesTheActiveFlag) {
    auto field = NewNode<FieldsNode>();
    field->AddExternalControls(nullptr);
    host::EffectInstance* controls = Last();
    field->GeneralSetup();
    struct Case {
        bool effectActive;
        bool nodeEnabled;
        std::uint8_t active;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases) {
        controls->flags = c.effectActive ? AEGP_EffectFlags_ACTIVE : 0;
        field->enabled = c.nodeEnabled;
        field->SimulationSetup();
        EXPECT_EQ(field->forceRecord.active, c.active) << c.effectActive << c.nodeEnabled;
        for (std::size_t i = 0; i < field->externalControls.ParamCount(); ++i)
            EXPECT_TRUE(field->externalControls.Param(i)->IsLinked() ||
                        field->externalControls.Param(i)->Kind() == kExternalUnsupported);
        field->SimulationCleanup();
        for (std::size_t i = 0; i < field->externalControls.ParamCount(); ++i)
            EXPECT_FALSE(field->externalControls.Param(i)->IsLinked());
    }
    field->GeneralSetdown();
}

// The first custom-UI area of a node's controls effect is hidden unless the node is the current one.
TEST_F(NodeControls, ControlStateUIHidesTheAreaOfNodesThatAreNotCurrent) {
    auto force = NewNode<ForcesNode>();
    force->AddExternalControls(nullptr);
    host::EffectInstance* controls = Last();
    force->externalControls.effectIndex = IndexOf(controls);
    controls->streams[4].dyn_flags &= ~AEGP_DynStreamFlag_HIDDEN;

    data->editor.currentNodeUID = force->uid;
    force->updateControlStateUI();
    EXPECT_EQ(controls->streams[4].dyn_flags & AEGP_DynStreamFlag_HIDDEN, 0);

    data->editor.currentNodeUID = force->uid + 1;
    force->updateControlStateUI();
    EXPECT_NE(controls->streams[4].dyn_flags & AEGP_DynStreamFlag_HIDDEN, 0);
}

// A node made by the grid button writes its grid values into its controls effect once applied.
TEST_F(NodeControls, GridEmitterWritesItsValuesOnceLoaded) {
    auto grid = std::make_unique<EmitterNode>(data.get(), EmitterNode::kGridType);
    grid->SetGlobalDataPointer(static_cast<KM_GlobalData*>(data.get()));
    grid->SetupNewNode();
    grid->AddExternalControls(nullptr);
    host::EffectInstance* controls = Last();
    ASSERT_EQ(controls->plugin->match_name, "KM_Qorvle_cntrls_emitter_1");
    EXPECT_EQ(controls->name, "Grid");
    EXPECT_DOUBLE_EQ(h->streamValueAt(*controls, 7, 0).v[0], 6.0);
    for (int index : {18, 19, 20})
        EXPECT_DOUBLE_EQ(h->streamValueAt(*controls, index, 0).v[0], 500.0) << index;
    EXPECT_DOUBLE_EQ(h->streamValueAt(*controls, 14, 0).v[0], 0.0);
    grid->GeneralSetdown();

    // Any other emitter leaves its controls effect's values alone.
    auto point = NewNode<EmitterNode>();
    point->AddExternalControls(nullptr);
    EXPECT_NE(h->streamValueAt(*Last(), 18, 0).v[0], 500.0);
}

} // namespace
