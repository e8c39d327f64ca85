// Saving and loading the node graph through the host layer: the main effect (built from its own
// sources with a request for the tests) builds a graph whose nodes apply the real controls effects,
// stores it in them and loads it back.
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "tests/graph_io/graph_io_fixture.h"

namespace {

// Emitter -> force -> particle built through the main effect's own code: each node applies its
// controls effect, which receives its UID and its record and is named after the node; the records end
// with the node's effect index. Loading again with nothing changed rebuilds nothing; a change of the
// main effect's Shy does; renaming a controls effect renames its node.
TEST_F(GraphStore, BuildSaveLoadAndRename) {
    const GraphIODrive built = Build();
    ASSERT_EQ(layer->effects.size(), 4u);
    EXPECT_EQ(built.linkLines, 2);
    const char* kinds[] = {"EmitterNode", "ForcesNode", "ParticleNode"};
    const int links[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const GraphIONodeInfo& n = built.nodes[i];
        EXPECT_STREQ(n.className, kinds[i]);
        EXPECT_EQ(n.linkCount, links[i]) << i;
        EXPECT_EQ(n.hasBox, 1) << i;
        EXPECT_EQ(layer->effects[std::size_t(i) + 1]->name, n.name) << i;
        // The stored record: the plain node record, then the int32 effect index.
        EXPECT_EQ(n.storedLength, n.plainLength + 4) << i;
        EXPECT_EQ(n.storedUID, n.uid) << i;
    }
    // Once the nodes have found their effects, the tail holds each effect's index on the layer.
    const GraphIODrive saved = Drive(kGraphIOSave);
    ASSERT_EQ(saved.error, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saved.nodes[i].effectIndexTail, i + 1) << i;
    EXPECT_NE(built.generalState, 0u);
    EXPECT_EQ(built.nodeBundles, 1); // emitter -> force -> particle
    // Saved outside a UI event: the save's undo group is closed and named.
    ASSERT_FALSE(h->undoStack().empty());
    EXPECT_EQ(h->undoStack().back().name, "Quorvale change value");

    // Nothing changed: the boxes stay the same objects.
    Drive(kGraphIOMark);
    for (int pass = 0; pass < 2; ++pass) {
        const GraphIODrive again = Drive(kGraphIOPrepare);
        EXPECT_EQ(again.generalState, saved.generalState);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(again.nodes[i].marked, 1) << pass << " " << i;
    }

    // Shy changed: the graph is rebuilt, the same.
    SetShy(true);
    const GraphIODrive rebuilt = Drive(kGraphIOPrepare);
    ASSERT_EQ(rebuilt.nodeCount, 3);
    EXPECT_EQ(rebuilt.linkLines, 2);
    EXPECT_EQ(rebuilt.nodeBundles, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rebuilt.nodes[i].marked, 0) << i;
        EXPECT_EQ(rebuilt.nodes[i].uid, built.nodes[i].uid) << i;
        EXPECT_EQ(rebuilt.nodes[i].left, built.nodes[i].left) << i;
        EXPECT_EQ(rebuilt.nodes[i].top, built.nodes[i].top) << i;
        EXPECT_EQ(rebuilt.nodes[i].linkCount, links[i]) << i;
    }

    // A render switch (Solo) changed: rebuilt again.
    Drive(kGraphIOMark);
    host::Value solo;
    solo.v[0] = 1;
    ASSERT_EQ(h->setParam(*main, kMainParamSolo, solo), PF_Err_NONE);
    ASSERT_EQ(h->streamValueAt(*main, kMainParamSolo, 0).v[0], 1.0);
    EXPECT_EQ(Drive(kGraphIOPrepare).nodes[0].marked, 0);

    // The user renames the emitter's controls effect.
    layer->effects[1]->name = "Sparks";
    const GraphIODrive renamed = Drive(kGraphIOUpdateNames);
    EXPECT_STREQ(renamed.nodes[0].name, "Sparks");
    EXPECT_STREQ(renamed.nodes[0].title, "Sparks");
    EXPECT_STREQ(renamed.nodes[1].name, built.nodes[1].name);
}

// The host's project save and reopen keeps the graph: fresh instances load it from the records.
TEST_F(GraphStore, ProjectSaveAndReopenKeepsTheGraph) {
    const GraphIODrive built = Build();
    const std::filesystem::path path =
        std::filesystem::path(QUORVALE_TEST_OUTPUT_DIR) / "graph_io" / "graph_store_project.json";
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    ASSERT_EQ(h->save(path.string(), &error), PF_Err_NONE) << error;
    h->closeProject();
    ASSERT_EQ(h->open(path.string(), &error), PF_Err_NONE) << error;
    comp = h->firstComp();
    ASSERT_NE(comp, nullptr);
    ASSERT_FALSE(comp->layers.empty());
    layer = comp->layers[0].get();
    ASSERT_EQ(layer->effects.size(), 4u);
    main = layer->effects[0].get();
    const GraphIODrive loaded = Drive(kGraphIOPrepare);
    ASSERT_EQ(loaded.nodeCount, 3);
    EXPECT_EQ(loaded.linkLines, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(loaded.nodes[i].className, built.nodes[i].className);
        EXPECT_EQ(loaded.nodes[i].uid, built.nodes[i].uid);
        EXPECT_EQ(loaded.nodes[i].left, built.nodes[i].left);
        EXPECT_EQ(loaded.nodes[i].top, built.nodes[i].top);
        EXPECT_EQ(loaded.nodes[i].linkCount, built.nodes[i].linkCount);
    }
}

// A flow structure with a global data of its own loads the same graph from the layer.
TEST_F(GraphStore, FlowStructureLoadsTheLayersGraph) {
    Build();
    const GraphIODrive flow = Drive(kGraphIOFlowStructure);
    EXPECT_EQ(flow.error, 0);
    EXPECT_EQ(flow.nodeCount, 3);
    EXPECT_EQ(flow.boxCount, 3);
    EXPECT_EQ(flow.linkLines, 2);
}

// One host undo step takes back a whole save: graph, UI, known states and general state.
TEST_F(GraphStore, OneUndoRestoresTheSave) {
    const GraphIODrive built = Build();
    const std::size_t depth = h->undoStack().size();
    const GraphIODrive moved = Drive(kGraphIOMoveAndSave, nullptr, 0, 0, 40);
    ASSERT_EQ(moved.error, 0);
    EXPECT_EQ(h->undoStack().size(), depth + 1);
    EXPECT_NE(moved.generalState, built.generalState);
    EXPECT_EQ(moved.nodes[0].left, built.nodes[0].left + 40);

    ASSERT_TRUE(h->undo());
    const GraphIODrive undone = Drive(kGraphIOPrepare);
    EXPECT_EQ(undone.generalState, built.generalState);
    ASSERT_EQ(undone.nodeCount, 3);
    EXPECT_EQ(undone.linkLines, 2);
    EXPECT_EQ(undone.nodes[0].left, built.nodes[0].left);
    EXPECT_EQ(undone.nodes[0].top, built.nodes[0].top);
    // The known states came back with the rest: a second load rebuilds nothing.
    Drive(kGraphIOMark);
    EXPECT_EQ(Drive(kGraphIOPrepare).nodes[0].marked, 1);
}

// Three duplicates of one controls effect: new UIDs, given to their effects too, and their boxes
// moved by (50, 20), (50, 20) and (100, 40).
TEST_F(GraphStore, DuplicatedControlsEffectsAreTakenIn) {
    const GraphIODrive built = Build();
    host::EffectInstance* force = layer->effects[2].get();
    for (int i = 0; i < 3; ++i) {
        host::EffectInstance* copy = nullptr;
        ASSERT_EQ(h->duplicateEffect(*force, &copy), PF_Err_NONE);
    }
    const std::size_t depth = h->undoStack().size();
    const GraphIODrive merged = Drive(kGraphIOPrepare);
    ASSERT_EQ(merged.nodeCount, 6);
    // Taken in provisionally: no undo step until the next save commits.
    EXPECT_EQ(h->undoStack().size(), depth);
    EXPECT_NE(merged.generalState, built.generalState);
    std::set<std::uint64_t> uids;
    std::vector<const GraphIONodeInfo*> copies;
    for (int i = 0; i < merged.nodeCount; ++i) {
        uids.insert(merged.nodes[i].uid);
        if (std::strcmp(merged.nodes[i].className, "ForcesNode") == 0 &&
            merged.nodes[i].uid != built.nodes[1].uid)
            copies.push_back(&merged.nodes[i]);
        // Each node's record is in the effect that carries its UID.
        EXPECT_GT(merged.nodes[i].storedLength, 0) << i;
    }
    EXPECT_EQ(uids.size(), 6u);
    ASSERT_EQ(copies.size(), 3u);
    const GraphIONodeInfo& original = built.nodes[1];
    const int dx[] = {50, 50, 100}, dy[] = {20, 20, 40};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copies[std::size_t(i)]->left, original.left + dx[i]) << i;
        EXPECT_EQ(copies[std::size_t(i)]->top, original.top + dy[i]) << i;
    }
    // The merge stored its catalogue: nothing is rebuilt at the next load.
    Drive(kGraphIOMark);
    EXPECT_EQ(Drive(kGraphIOPrepare).nodes[0].marked, 1);
}

// A controls effect the main effect never saw (copied from another layer) is taken in with its UID,
// its record written back.
TEST_F(GraphStore, ANewControlsEffectIsTakenIn) {
    Build();
    host::Plugin* emitterBuild = h->findPlugin("KM_Qorvle_cntrls_emitter_1");
    ASSERT_NE(emitterBuild, nullptr);
    if (probe == nullptr) {
        host::Plugin* probePlugin = h->findPlugin("QRV Graph Probe");
        ASSERT_EQ(h->applyEffect(*layer, *probePlugin, &probe), PF_Err_NONE);
    }
    GraphProbeDrive add;
    add.op = kProbeAddControls;
    add.target = emitterBuild->key;
    add.value = 4242;
    std::strcpy(add.data, "EmitterNode");
    std::strcpy(add.name, "Copied emitter");
    ASSERT_EQ(h->cmdCompletelyGeneral(*probe, &add), PF_Err_NONE);
    ASSERT_EQ(add.error, 0);

    const GraphIODrive merged = Drive(kGraphIOPrepare);
    ASSERT_EQ(merged.nodeCount, 4);
    const GraphIONodeInfo* taken = Find(merged, 4242);
    ASSERT_NE(taken, nullptr);
    EXPECT_STREQ(taken->className, "EmitterNode");
    EXPECT_EQ(taken->storedUID, 4242u);
    EXPECT_GT(taken->storedLength, 12);
    Drive(kGraphIOMark);
    EXPECT_EQ(Drive(kGraphIOPrepare).nodes[0].marked, 1);
}

// A controls effect whose record is empty or damaged is skipped; every other node keeps its own data.
TEST_F(GraphStore, AnEmptyOrDamagedRecordIsSkipped) {
    struct Case {
        const char* name;
        std::string record;
    };
    const Case cases[] = {{"damaged", std::string("ForcesNode\0\x01\x02\x03", 14)},
                          {"unknown class", std::string("NoSuchNode\0", 11)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        probe = nullptr;
        const GraphIODrive built = Build();
        // The force's effect (second of the three) loses its record.
        StoreNodeRecord(*layer->effects[2], c.record);
        testing::internal::CaptureStderr();
        const GraphIODrive loaded = Drive(kGraphIOPrepare);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("ignored"), std::string::npos);
        ASSERT_EQ(loaded.nodeCount, 2);
        for (int i : {0, 2}) {
            const GraphIONodeInfo* n = Find(loaded, built.nodes[i].uid);
            ASSERT_NE(n, nullptr) << i;
            EXPECT_STREQ(n->className, built.nodes[i].className);
            EXPECT_EQ(n->left, built.nodes[i].left);
            // Its effect still holds its own record.
            EXPECT_EQ(n->storedUID, built.nodes[i].uid);
            EXPECT_EQ(n->storedLength, built.nodes[i].storedLength);
            // The links to the skipped node are gone.
            EXPECT_EQ(n->linkCount, 0);
        }
        EXPECT_EQ(loaded.linkLines, 0);
    }
}

// A node whose controls effect went away behind the graph: the save stores nothing for it, so it
// reports an error inside its undo group and keeps the caller's general state.
TEST_F(GraphStore, ASaveThatCannotStoreANodeFails) {
    const GraphIODrive built = Build();
    ASSERT_EQ(h->deleteEffect(*layer->effects[3]), PF_Err_NONE);
    const std::size_t depth = h->undoStack().size();
    testing::internal::CaptureStderr();
    const GraphIODrive failed = Drive(kGraphIOSaveUnprepared);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
    EXPECT_NE(failed.error, 0);
    EXPECT_EQ(failed.generalState, built.generalState);
    ASSERT_EQ(h->undoStack().size(), depth + 1);
    EXPECT_EQ(h->undoStack().back().name, "Quorvale change value");

    // Loading takes the layer as it is: the two nodes left, without links to the deleted one.
    const GraphIODrive loaded = Drive(kGraphIOPrepare);
    EXPECT_EQ(loaded.nodeCount, 2);
    EXPECT_EQ(loaded.linkLines, 1);
    EXPECT_EQ(Drive(kGraphIOSave).error, 0);
}

// A selection node's record ends with its 2412-byte tail (effect index, layer entries, count).
TEST_F(GraphStore, SelectionNodeRecordTail) {
    const char kLayerSet[] = "LayerSetNode\0";
    ASSERT_EQ(Drive(kGraphIOBuild, kLayerSet, sizeof kLayerSet).error, 0);
    const GraphIODrive saved = Drive(kGraphIOSave);
    ASSERT_EQ(saved.nodeCount, 1);
    EXPECT_EQ(saved.nodes[0].storedLength, saved.nodes[0].plainLength + 2412);
    EXPECT_EQ(saved.nodes[0].effectIndexTail, 1);
}

// A kind whose controls build is not installed gets no controls effect: the save stores nothing for
// it and does not claim success.
TEST_F(GraphStore, ANodeWithoutItsControlsBuildIsNotSaved) {
    const char kLights[] = "LightsNode\0";
    testing::internal::CaptureStderr();
    const GraphIODrive d = Drive(kGraphIOBuild, kLights, sizeof kLights);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
    EXPECT_NE(d.error, 0);
    EXPECT_EQ(d.generalState, 0u);
    EXPECT_EQ(layer->effects.size(), 1u);
}

// Inside a UI event the save leaves its undo group open for the end of the event; the group then
// holds everything the event changed.
TEST_F(GraphStore, ASaveInsideAnEventLeavesItsGroupOpen) {
    Build();
    const std::size_t depth = h->undoStack().size();
    EXPECT_EQ(Drive(kGraphIOSaveInEvent, nullptr, 0, 0, 0).error, 0);
    EXPECT_EQ(h->undoStack().size(), depth);
    EXPECT_EQ(Drive(kGraphIOSaveInEvent, nullptr, 0, 0, 1).error, 0);
    ASSERT_EQ(h->undoStack().size(), depth + 1);
    EXPECT_EQ(h->undoStack().back().name, "Quorvale change value");
}

// The unnamed-save flag opens the next save's group with an empty name, once.
TEST_F(GraphStore, UnnamedSaveGroup) {
    Build();
    EXPECT_EQ(Drive(kGraphIOSaveUnnamed).error, 0);
    EXPECT_EQ(h->undoStack().back().name, "");
    EXPECT_EQ(Drive(kGraphIOSave).error, 0);
    EXPECT_EQ(h->undoStack().back().name, "Quorvale change value");
}

} // namespace
