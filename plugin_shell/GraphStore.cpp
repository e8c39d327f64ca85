#include "plugin_shell/GraphStore.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "editor/MainUiContainer.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/uid/GR_UID.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

// Offsets of copies taken in by a merge.
constexpr int kCopyOffsetX = 50;
constexpr int kCopyOffsetY = 20;

// Sets a flag of the global data for a scope.
class FlagScope {
public:
    explicit FlagScope(std::uint8_t& flag) : flag_(flag) { flag_ = 1; }
    ~FlagScope() { flag_ = 0; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::uint8_t& flag_;
};

MainUiContainer* ContainerOf(QuorvaleGlobalData* globalData) {
    return dynamic_cast<MainUiContainer*>(globalData->mainUiContainer);
}

// A graph container and a UI container made current in the global data for one step of a merge; the
// global data's own ones are put back, and the temporaries destroyed, at the end.
class TemporaryGraph {
public:
    explicit TemporaryGraph(QuorvaleGlobalData* globalData)
        : data_(globalData), savedTree_(std::move(globalData->graph.treeHouse)),
          savedCurrent_(globalData->graph.currentTree), savedMain_(globalData->mainUiContainer),
          savedLoader_(globalData->persist.loaderUiContainer) {
        data_->graph.treeHouse = std::make_unique<TreeHouse>(globalData);
        tree_ = data_->graph.treeHouse.get();
        data_->graph.currentTree = tree_;
        container_ = std::make_unique<MainUiContainer>(globalData); // registers itself as the main container
        data_->mainUiContainer = container_.get();
    }
    ~TemporaryGraph() {
        std::unique_ptr<TreeHouse> temporary = std::exchange(data_->graph.treeHouse, std::move(savedTree_));
        data_->graph.currentTree = savedCurrent_;
        data_->mainUiContainer = savedMain_;
        data_->persist.loaderUiContainer = savedLoader_;
        container_.reset(); // the boxes go before the nodes they show
    }
    TemporaryGraph(const TemporaryGraph&) = delete;
    TemporaryGraph& operator=(const TemporaryGraph&) = delete;

    TreeHouse* Tree() const { return tree_; }
    MainUiContainer* Container() const { return container_.get(); }

private:
    QuorvaleGlobalData* data_;
    std::unique_ptr<TreeHouse> savedTree_;
    TreeHouse* savedCurrent_;
    BasicDataFacilities* savedMain_;
    BasicDataFacilities* savedLoader_;
    TreeHouse* tree_ = nullptr;
    std::unique_ptr<MainUiContainer> container_;
};

// A record read from the main effect with its size and copy commands; empty when unanswered.
std::int32_t ReadMainRecord(AEGP_EffectRefH mainEffect, QuorvaleGlobalData* globalData,
                            std::int32_t sizeCommand, std::int32_t copyCommand, GRFX_ScopedMem& block) {
    block.Release();
    QuorvaleTalkToEffect record = MakeTalkRecord(sizeCommand);
    FetchControlsData(mainEffect, globalData, record);
    if (record.handled == 0 || record.size <= 0)
        return 0;
    const std::int32_t capacity = record.size;
    record = MakeTalkRecord(copyCommand, block.Allocate(static_cast<std::size_t>(capacity)), capacity);
    FetchControlsData(mainEffect, globalData, record);
    if (record.handled == 0 || record.size != capacity) {
        block.Release();
        return 0;
    }
    return capacity;
}

// The global data's bundles made anew from its graph.
void RebuildBundles(QuorvaleGlobalData* globalData) {
    if (globalData->persist.generalBundleData == nullptr)
        globalData->persist.generalBundleData = std::make_unique<GeneralBundleData>();
    if (globalData->graph.treeHouse == nullptr) {
        globalData->persist.generalBundleData->Clear();
        return;
    }
    BundleData built;
    BuildNodeBundles(globalData->graph.treeHouse.get(), &built);
    ConvertBundleDataToGeneralBundleData(&built, globalData->persist.generalBundleData.get());
}

// Gives a copied node (and its box) a new UID, remembered in the conversion list and sent to its
// effect provisionally.
void RenewUID(QuorvaleGlobalData* globalData, const EffectNodePair& pair) {
    const std::uint64_t oldUID = pair.node->uid;
    const std::uint64_t newUID = GR_GenerateUID64();
    globalData->persist.uidConversion.emplace_back(oldUID, newUID);
    pair.node->ReassignUID(newUID);
    // The box is bound to its node by UID.
    if (pair.box != nullptr && pair.box->uid == oldUID)
        pair.box->uid = newUID;
    SetControlsEffectUID(pair.effect->Effect(), globalData, newUID, true);
}

// Merge: controls effects added, duplicated or copied onto the layer since the main effect's last save
// are read, given their place (new UIDs for copies, boxes moved aside) and written back provisionally;
// the main effect then holds a provisional general state and known-states record that list them.
void Merge(QuorvaleGlobalData* globalData, AEGP_EffectRefH mainEffect, LayerContolEffects& gathered,
           const LayerContolEffects& known, std::uint64_t* generalState) {
    const std::uint64_t state = GR_GenerateUID64();
    *generalState = state;
    SetControlsEffectGeneralState(mainEffect, globalData, state, true);

    std::vector<GR_AE_EffectObj*> kept, added, firstCopies, furtherCopies;
    gathered.CatalogNodesStatus(known, kept, added, firstCopies, furtherCopies);
    GraphIOReport report;

    // New effects (a UID the main effect never saw) keep their UIDs.
    if (!added.empty()) {
        TemporaryGraph temp(globalData);
        const auto pairs = DeserNodes(globalData, temp.Tree(), temp.Container(), added);
        temp.Container()->NodeContainer()->MoveBy(kCopyOffsetX, kCopyOffsetY);
        SetNewNodesData(globalData, pairs, report);
    }
    // First copies of effects the main effect knows: new UIDs.
    if (!firstCopies.empty()) {
        globalData->persist.uidConversion.clear();
        TemporaryGraph temp(globalData);
        const auto pairs = DeserNodes(globalData, temp.Tree(), temp.Container(), firstCopies);
        for (const EffectNodePair& pair : pairs)
            RenewUID(globalData, pair);
        temp.Container()->NodeContainer()->MoveBy(kCopyOffsetX, kCopyOffsetY);
        SetNewNodesData(globalData, pairs, report);
        globalData->persist.uidConversion.clear();
    }
    // Further copies, one at a time, each moved further aside.
    int k = 0;
    for (GR_AE_EffectObj* effect : furtherCopies) {
        ++k;
        TemporaryGraph temp(globalData);
        const auto pairs = DeserNodes(globalData, temp.Tree(), temp.Container(), {effect});
        for (const EffectNodePair& pair : pairs)
            RenewUID(globalData, pair);
        temp.Container()->NodeContainer()->MoveBy(kCopyOffsetX * k, kCopyOffsetY * k);
        SetNewNodesData(globalData, pairs, report);
    }
    if (report.Failed())
        std::fprintf(stderr, "Quorvale: copied controls effects not fully taken in: %s\n",
                     report.What().c_str());

    // The catalogue as it stands now, provisionally under the new number.
    gathered.GetNodeStates();
    gathered.StoreStatesInEffect(mainEffect, state, true);
}

// Rebuilds the global data's graph and UI from the main effect's records and the controls effects.
void Rebuild(QuorvaleGlobalData* globalData, AEGP_EffectRefH mainEffect, const LayerContolEffects& gathered) {
    MainUiContainer* container = ContainerOf(globalData);
    FlagScope loading(globalData->persist.loading);
    ResetReferencesToOldData(globalData);

    // A fresh, empty graph; the boxes go before the nodes they show.
    if (container != nullptr)
        container->ClearNodes();
    if (globalData->persist.generalBundleData != nullptr)
        globalData->persist.generalBundleData->Clear(); // the bundles point into the old graph
    globalData->graph.treeHouse = std::make_unique<TreeHouse>(globalData);
    TreeHouse* tree = globalData->graph.treeHouse.get();
    globalData->graph.currentTree = tree;

    // The main effect's own records: the graph and UI of the nodes without controls effect.
    GRFX_ScopedMem block;
    std::int32_t length = ReadMainRecord(mainEffect, globalData, kTalkGetDataSize, kTalkGetData, block);
    if (length > 0) {
        const char* bytes = static_cast<const char*>(block.GetMem());
        GRFX_ClearRecordError();
        if (tree->DeserializeDistributed(bytes, bytes + length) == nullptr) {
            const char* why = GRFX_GetRecordError();
            std::fprintf(stderr, "Quorvale: the main effect's graph record ignored: %s\n",
                         why != nullptr ? why : "damaged");
        }
    }
    length = ReadMainRecord(mainEffect, globalData, kTalkGetUIDataSize, kTalkGetUIData, block);
    if (length > 0 && container != nullptr) {
        const char* bytes = static_cast<const char*>(block.GetMem());
        if (container->Deserialize(bytes, bytes + length) == nullptr)
            std::fprintf(stderr, "Quorvale: the main effect's UI record ignored\n");
    }

    // Every controls effect in layer order, each with its own node and box.
    DataContainer* holder = container != nullptr ? container->NodeContainer() : nullptr;
    for (GR_AE_EffectObj* effect : gathered.effects)
        ReadEffectNode(globalData, tree, holder, effect);

    // Post-load steps.
    tree->DeserializePostOps();
    if (container != nullptr) {
        container->DeserializePostOps();
        container->RelinkData();
    }
    tree->CheckNodesActiveState();
    RebuildBundles(globalData);
    if (container != nullptr)
        container->CheckGroupsVisibility();
}

// For every node stored in a controls effect: the effect must hold the node's record (its data state is
// the node's save id) and, for a box stored there, the box's record (its UI state).
void CheckStoredInEffects(TreeHouse* tree, MainUiContainer* container, const LayerContolEffects& catalogue,
                          GraphIOReport& report) {
    char text[200];
    for (BasicNodeData* node : tree->nodes) {
        if (!node->IsStoredExternally())
            continue;
        const int at = catalogue.FindWithUID(node->uid);
        if (at < 0) {
            std::snprintf(text, sizeof text, "node %llu has no controls effect on the layer",
                          static_cast<unsigned long long>(node->uid));
            report.Fail(text);
        } else if (catalogue.knownStates[static_cast<std::size_t>(at)].dataState != node->saveId) {
            std::snprintf(text, sizeof text, "the controls effect of node %llu stored nothing",
                          static_cast<unsigned long long>(node->uid));
            report.Fail(text);
        }
    }
    if (container == nullptr)
        return;
    for (BasicNodeUI* box : container->NodeBoxes()) {
        if (!box->IsStoredExternally())
            continue;
        const int at = catalogue.FindWithUID(box->uid);
        if (at >= 0 && (box->uiStateNumber == 0 ||
                        catalogue.knownStates[static_cast<std::size_t>(at)].uiState != box->uiStateNumber)) {
            std::snprintf(text, sizeof text, "the controls effect of node %llu stored no box",
                          static_cast<unsigned long long>(box->uid));
            report.Fail(text);
        }
    }
}

// Serialises the object's distributed form (nodes with controls store their records on the way).
std::int32_t WriteDistributed(GRFX_SerializingClass* object, GRFX_ScopedMem& block) {
    const std::size_t size = object->SerializeGetSizeDistributed();
    char* at = static_cast<char*>(block.Allocate(size > 0 ? size : 1));
    const char* end = object->SerializeDistributed(at);
    object->SerializePostOpsDistributed();
    return static_cast<std::int32_t>(end - at);
}

} // namespace

// ---- Save ----

A_Err SerializeData(QuorvaleGlobalData* globalData, uint64_t* generalState) {
    if (globalData == nullptr || globalData->persist.canSave == 0 || globalData->host.pica_basicP == nullptr)
        return A_Err(0);
    QuorvaleGraphLock lock(globalData->host.pica_basicP);
    if (globalData->persist.saving != 0)
        return A_Err(0); // the save of this thread that is under way writes the graph
    if (!lock.Held()) {
        std::fprintf(stderr, "Quorvale: the graph was not saved: a load holds the graph records\n");
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }

    // The undo group of the user's action; a save outside a UI event closes the group it opened.
    const bool opened = globalData->editor.undoGroupOpen == 0;
    const char* name = globalData->editor.alternativeUndoName != 0 ? "" : kQuorvaleChangeValueUndoName;
    globalData->editor.alternativeUndoName = 0;
    OpenUndoGroup(globalData, name);
    struct CloseOutsideEvent {
        QuorvaleGlobalData* data;
        bool opened;
        ~CloseOutsideEvent() {
            if (opened && !InUIEvent(data))
                CloseUndoGroup(data);
        }
    } closeGroup{globalData, opened};

    GraphIOReport report;
    GR_AE_EffectObj mainEffect(globalData->host.pica_basicP);
    if (globalData->host.layer == nullptr ||
        mainEffect.GetFromLayer(globalData->host.layer, globalData->host.effectIndex) != A_Err(0) ||
        mainEffect.Effect() == nullptr)
        report.Fail("the main effect was not found on its layer");

    MainUiContainer* container = ContainerOf(globalData);
    TreeHouse* tree = globalData->graph.treeHouse.get();
    GRFX_ScopedMem treeBlock, uiBlock;
    std::int32_t treeLength = 0, uiLength = 0;
    LayerContolEffects catalogue(globalData->host.layer, globalData);
    if (!report.Failed()) {
        FlagScope saving(globalData->persist.saving);
        if (container != nullptr)
            container->CheckGroupsVisibility();
        if (tree != nullptr)
            tree->CheckNodesActiveState();

        // The controls effects first: every node with controls stores its record and its box's.
        if (tree != nullptr)
            treeLength = WriteDistributed(tree, treeBlock);
        if (container != nullptr) {
            uiLength = WriteDistributed(container, uiBlock);
            // The shared record leaves the boxes stored in controls effects out; each stores itself.
            char none = 0;
            for (BasicNodeUI* box : container->NodeBoxes())
                if (box->IsStoredExternally())
                    box->SerializeDistributed(&none);
        }

        // What the layer's controls effects hold now; each node's effect must hold its records.
        catalogue.GatherNodes();
        catalogue.GetNodeStates();
        if (tree != nullptr)
            CheckStoredInEffects(tree, container, catalogue, report);
    }

    // The main effect last, under one new number: general state, node data, UI data, known states.
    const std::uint64_t state = GR_GenerateUID64();
    if (!report.Failed()) {
        QuorvaleTalkToEffect general = MakeTalkRecord(kTalkSetGeneralState, nullptr, 0, state, false);
        SendChecked(mainEffect.Effect(), globalData, general, report, "general state");
    }
    if (!report.Failed()) {
        QuorvaleTalkToEffect data =
            MakeTalkRecord(kTalkSetData, treeBlock.GetMem(), treeLength, state, false);
        SendChecked(mainEffect.Effect(), globalData, data, report, "graph record");
    }
    if (!report.Failed()) {
        QuorvaleTalkToEffect ui = MakeTalkRecord(kTalkSetUIData, uiBlock.GetMem(), uiLength, state, false);
        SendChecked(mainEffect.Effect(), globalData, ui, report, "UI record");
    }
    if (!report.Failed()) {
        GRFX_ScopedMem statesBlock(catalogue.SerializeGetSize());
        char* at = static_cast<char*>(statesBlock.GetMem());
        const char* end = catalogue.Serialize(at);
        QuorvaleTalkToEffect states =
            MakeTalkRecord(kTalkSetKnownStates, at, static_cast<std::int32_t>(end - at), state, false);
        SendChecked(mainEffect.Effect(), globalData, states, report, "known states");
    }
    if (report.Failed()) {
        std::fprintf(stderr, "Quorvale: the graph was not saved: %s\n", report.What().c_str());
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    if (generalState != nullptr)
        *generalState = state;
    RebuildBundles(globalData);
    return A_Err(0);
}

// ---- Load ----

void DeserializeData(QuorvaleGlobalData* globalData, uint64_t* generalState, bool) {
    if (globalData == nullptr || globalData->host.pica_basicP == nullptr || generalState == nullptr)
        return;
    QuorvaleGraphLock lock(globalData->host.pica_basicP);
    if (!lock.Held() || globalData->persist.saving != 0 || globalData->persist.loading != 0)
        return; // a save or load of this thread is at work on the records
    if (globalData->host.layer == nullptr)
        return;
    GR_AE_EffectObj mainEffect(globalData->host.pica_basicP);
    if (mainEffect.GetFromLayer(globalData->host.layer, globalData->host.effectIndex) != A_Err(0) ||
        mainEffect.Effect() == nullptr)
        return;

    // The layer's controls effects as they stand.
    LayerContolEffects gathered(globalData->host.layer, globalData);
    gathered.GatherNodes();
    gathered.GetNodeStates();
    BasicDataFacilities* savedMain = globalData->mainUiContainer;
    BasicDataFacilities* savedLoader = globalData->persist.loaderUiContainer;

    // Change check: general state, then the switches.
    bool reload = false;
    const std::uint64_t stored = GetControlsEffectGeneralState(mainEffect.Effect(), globalData);
    if (stored != *generalState) {
        reload = true;
        *generalState = stored;
    }
    {
        AEGP_SuiteHandler suites(globalData->host.pica_basicP);
        const QuorvaleMasterUISwitches ui = GetMainEffectUISwitches(suites, mainEffect.Effect());
        const QuorvaleMasterRenderSwitches render = GetMainEffectRenderSwitches(suites, mainEffect.Effect());
        const std::uint8_t shy = ui.shy ? 1 : 0, solo = render.solo ? 1 : 0, helpers = render.helpers ? 1 : 0;
        if (shy != globalData->persist.rememberedShy) {
            globalData->persist.rememberedShy = shy;
            reload = true;
        }
        if (solo != globalData->persist.rememberedSolo || helpers != globalData->persist.rememberedHelpers) {
            globalData->persist.rememberedSolo = solo;
            globalData->persist.rememberedHelpers = helpers;
            reload = true;
        }
    }
    // The main effect takes back what the host's undo restored.
    GetControlsEffectDataState(mainEffect.Effect(), globalData);
    GetControlsEffectUIDataState(mainEffect.Effect(), globalData);

    // Known-states check; a difference merges the new effects in.
    LayerContolEffects known(globalData->host.layer, globalData);
    GRFX_ScopedMem block;
    const std::int32_t length = GetControlsEffectKnownStates(mainEffect.Effect(), globalData, block);
    if (length > 0) {
        const char* bytes = static_cast<const char*>(block.GetMem());
        if (known.Deserialize(bytes, bytes + length) == nullptr)
            std::fprintf(stderr, "Quorvale: the main effect's known-states record ignored\n");
    }
    if (known.DiffStateList(gathered)) {
        reload = true;
        Merge(globalData, mainEffect.Effect(), gathered, known, generalState);
    }
    globalData->mainUiContainer = savedMain;
    globalData->persist.loaderUiContainer = savedLoader;

    if (reload)
        Rebuild(globalData, mainEffect.Effect(), gathered);
}

// ---- Pieces ----

bool SetNewNodesData(QuorvaleGlobalData* globalData, const std::vector<EffectNodePair>& pairs,
                     GraphIOReport& report) {
    bool ok = true;
    for (const EffectNodePair& pair : pairs)
        ok = WriteEffectNode(globalData, pair, report) && ok;
    return ok;
}

std::vector<EffectNodePair> DeserNodes(QuorvaleGlobalData* globalData, TreeHouse* tree,
                                       MainUiContainer* container,
                                       const std::vector<GR_AE_EffectObj*>& effects) {
    DataContainer* holder = container != nullptr ? container->NodeContainer() : nullptr;
    std::vector<EffectNodePair> pairs = ReadEffectNodes(globalData, tree, holder, effects);
    tree->DeserializePostOps();
    if (container != nullptr) {
        container->DeserializePostOps();
        container->RelinkData();
    }
    // A box whose node did not come back was deleted by the relinking.
    for (EffectNodePair& pair : pairs)
        if (pair.box != nullptr &&
            (holder == nullptr ||
             std::find(holder->children.begin(), holder->children.end(), pair.box) == holder->children.end()))
            pair.box = nullptr;
    return pairs;
}

// ---- QuorvaleFlowStructure ----

QuorvaleFlowStructure::QuorvaleFlowStructure() = default;

QuorvaleFlowStructure::~QuorvaleFlowStructure() {
    if (globalData_ != nullptr) {
        if (container_ != nullptr)
            container_->GeneralSetdown();
        if (TreeHouse* tree = GetNodeTree())
            tree->GeneralSetdown();
    }
    if (ownContainer_ != nullptr) {
        if (internal_.mainUiContainer == container_)
            internal_.mainUiContainer = nullptr;
        ownContainer_.reset();
    }
    if (outside_ != nullptr) {
        // The lender keeps its tree; one that a load made in its place belongs to nobody else and goes.
        std::unique_ptr<TreeHouse> inSlot = std::exchange(outside_->graph.treeHouse, std::move(outsideTree_));
        if (inSlot.get() == lentTree_)
            static_cast<void>(inSlot.release());
        outside_->graph.currentTree = outside_->graph.treeHouse.get();
        outside_->mainUiContainer = outsideContainer_;
    }
}

void QuorvaleFlowStructure::UseInternalFacilities(const IdentityVariables* identity,
                                                  const SPBasicSuite* basic) {
    globalData_ = &internal_;
    internal_.host.pica_basicP = basic;
    if (identity != nullptr)
        internal_.host.identity = *identity;
    internal_.graph.treeHouse = std::make_unique<TreeHouse>(&internal_);
    internal_.graph.currentTree = internal_.graph.treeHouse.get();
    ownContainer_ = std::make_unique<MainUiContainer>(&internal_);
    container_ = ownContainer_.get();
    internal_.mainUiContainer = container_;
    generalState_ = &ownGeneralState_;
}

void QuorvaleFlowStructure::UseExternalFacilities(QuorvaleGlobalData* globalData, MainUiContainer* container,
                                                  TreeHouse* tree, uint64_t* generalState) {
    globalData_ = globalData;
    outside_ = globalData;
    outsideTree_ = std::move(globalData->graph.treeHouse);
    outsideContainer_ = globalData->mainUiContainer;
    lentTree_ = tree;
    container_ = container;
    globalData->mainUiContainer = container;
    globalData->graph.treeHouse.reset(tree); // lent: the destructor gives it back
    globalData->graph.currentTree = tree;
    generalState_ = generalState != nullptr ? generalState : &ownGeneralState_;
}

TreeHouse* QuorvaleFlowStructure::GetNodeTree() const {
    return globalData_ != nullptr ? globalData_->graph.treeHouse.get() : nullptr;
}

void QuorvaleFlowStructure::InitFromLayer(AEGP_LayerH layer) {
    if (globalData_ == nullptr || globalData_->host.pica_basicP == nullptr)
        return;
    globalData_->host.layer = layer;
    AEGP_SuiteHandler suites(globalData_->host.pica_basicP);
    globalData_->persist.canSave = 0;
    const A_long index = FindQuorvale_effectEffectOnLayer(suites, globalData_->host.identity, layer);
    if (index >= 0) {
        globalData_->host.effectIndex = static_cast<std::int32_t>(index);
        globalData_->host.effectIndexPresent = 1;
        globalData_->persist.canSave = 1;
    }
    AEGP_CompH comp = nullptr;
    if (suites.LayerSuite13()->AEGP_GetLayerParentComp(layer, &comp) == A_Err(0))
        globalData_->host.comp = comp;
    Load();
}

void QuorvaleFlowStructure::InitFromMainEffect(PF_InData* in_data) {
    if (globalData_ == nullptr || in_data == nullptr)
        return;
    globalData_->host.in_data = in_data;
    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) == A_Err(0))
        globalData_->host.effectIndex = static_cast<std::int32_t>(self.Identifier().effectIndex);
    globalData_->host.effectIndexPresent = 1;
    globalData_->persist.canSave = 1;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer) == A_Err(0)) {
        globalData_->host.layer = layer;
        AEGP_CompH comp = nullptr;
        if (suites.LayerSuite13()->AEGP_GetLayerParentComp(layer, &comp) == A_Err(0))
            globalData_->host.comp = comp;
    }
    Load();
}

void QuorvaleFlowStructure::GetQuorvaleData() {
    Load();
}

void QuorvaleFlowStructure::Load() {
    if (globalData_ == nullptr)
        return;
    DeserializeData(globalData_, generalState_, true);
    // The load may have replaced the tree.
    if (TreeHouse* tree = globalData_->graph.treeHouse.get()) {
        tree->globalData = globalData_;
        tree->GeneralSetup();
    }
    if (container_ != nullptr)
        container_->GeneralSetup();
}
