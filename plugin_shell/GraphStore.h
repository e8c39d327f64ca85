#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "host/include/AE_Effect.h"

class MainUiContainer;
class TreeHouse;

// Saving and loading of one instance's node graph. The main effect keeps the graph container and the
// UI container in their distributed form (nodes with controls left out), the known-states record of
// the layer's controls effects and a general-state number; every node with controls keeps its node
// record and box record in its own controls effect. Both runs hold the companion suite's graph lock
// for their whole length. `generalState` is the caller's remembered general-state number, in and out.

// Writes the graph: the controls effects' records first, then the main effect's general state, node
// data, UI data and known states, all committed under one new general-state number inside the undo
// group "Quorvale change value" (an empty name once after a node lost its controls effect). The group
// stays open for the code that ends the user's action; a save outside a UI event closes the group it
// opened. Returns 0 when saved, or when there is nothing to save (main effect not placed; the caller's
// number is then unchanged). A controls effect that stored nothing, or a message left unanswered,
// aborts the save inside the open group: the cause goes to the error stream, the caller's number is
// unchanged and PF_Err_INTERNAL_STRUCT_DAMAGED is returned. A save called while a save of the same
// instance runs on this thread leaves the writing to that one; one called while a load holds the
// graph records on this thread is refused the same way as a failed save.
A_Err SerializeData(QuorvaleGlobalData* globalData, uint64_t* generalState);

// Loads the graph when the main effect's general state, its known states (against the controls
// effects on the layer), its shy switch or its render switches changed since the caller's last load;
// otherwise the graph and UI objects stay as they are. Controls effects added, duplicated or copied on
// the layer meanwhile are merged in first (new UIDs for copies, their boxes moved aside) and stored
// back provisionally. A controls effect whose record is empty or damaged is skipped; no other node
// takes its place. `flag` is not used.
void DeserializeData(QuorvaleGlobalData* globalData, uint64_t* generalState, bool flag);

// Writes each pair's node record and box record into the pair's effect, provisionally, under the
// node's fresh save id. False when a record was not answered (the report says which).
bool SetNewNodesData(QuorvaleGlobalData* globalData, const std::vector<EffectNodePair>& pairs,
                     GraphIOReport& report);

// Reads every listed effect's node record and box record into the tree and the container (effects
// with an empty or damaged node record are skipped), then the tree's and the container's post-load
// steps and the container's relinking. The tree must be the global data's graph container meanwhile.
std::vector<EffectNodePair> DeserNodes(QuorvaleGlobalData* globalData, TreeHouse* tree,
                                       MainUiContainer* container,
                                       const std::vector<GR_AE_EffectObj*>& effects);

// An effect's graph loaded for code that needs to read it: either with a global data and containers
// of its own (UseInternalFacilities), or bound to another global data with a container and a tree
// lent to it (UseExternalFacilities; the data's previous tree and container are given back at
// destruction). A load that finds the records changed replaces the current tree: a lent tree is then
// deleted, and the new one lives until the structure is destroyed.
class QuorvaleFlowStructure {
public:
    QuorvaleFlowStructure();
    ~QuorvaleFlowStructure();
    QuorvaleFlowStructure(const QuorvaleFlowStructure&) = delete;
    QuorvaleFlowStructure& operator=(const QuorvaleFlowStructure&) = delete;

    void UseInternalFacilities(const IdentityVariables* identity, const SPBasicSuite* basic);
    void UseExternalFacilities(QuorvaleGlobalData* globalData, MainUiContainer* container, TreeHouse* tree,
                               uint64_t* generalState);
    // Finds the main effect on the layer (it may be saved into only when found) and loads.
    void InitFromLayer(AEGP_LayerH layer);
    // Takes the calling effect's own place and layer, then loads.
    void InitFromMainEffect(PF_InData* in_data);
    // Loads with what is bound.
    void GetQuorvaleData();

    TreeHouse* GetNodeTree() const;
    MainUiContainer* GetMainUIContainer() const { return container_; }
    QuorvaleGlobalData* GlobalData() const { return globalData_; }

private:
    void Load();

    QuorvaleGlobalData internal_;
    QuorvaleGlobalData* outside_ = nullptr;
    std::unique_ptr<TreeHouse> outsideTree_; // the outside data's own tree while another is lent
    BasicDataFacilities* outsideContainer_ = nullptr;
    TreeHouse* lentTree_ = nullptr;
    QuorvaleGlobalData* globalData_ = nullptr;
    MainUiContainer* container_ = nullptr;
    uint64_t* generalState_ = nullptr;
    uint64_t ownGeneralState_ = 0;
    std::unique_ptr<MainUiContainer> ownContainer_; // the container made for the internal data
};
