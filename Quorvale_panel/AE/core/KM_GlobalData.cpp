/*
 * Fixes the order in which instance data is torn down, looks up preset numbers and runs the work
 * that elements put off until an event is over.
 */
#include "Quorvale_panel/AE/core/KM_GlobalData.h"

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/ui/GRBaseUIElement.h"

// Defined here, where TreeHouse is a complete type, as the unique_ptr member needs for deletion.
KM_GraphState::KM_GraphState() = default;
KM_GraphState::~KM_GraphState() = default;

// The graph goes first, while the rest of the data its nodes may reach is whole.
KM_GlobalData::~KM_GlobalData() {
    graph.treeHouse.reset();
}

void KM_GlobalData::CloseOpenUndoGroup() {
    CloseUndoGroup(this);
}

QuorvalePersistState::QuorvalePersistState() = default;
QuorvalePersistState::~QuorvalePersistState() = default;

// The bundles point into the graph: they go before it.
QuorvaleGlobalData::~QuorvaleGlobalData() {
    persist.generalBundleData.reset();
}

const PresetsNodeUIDPair* FindPresetNumber(const std::vector<PresetsNodeUIDPair>& table,
                                           double presetNumber) {
    const PresetsNodeUIDPair* found = nullptr;
    // The scan goes on after a match, so a later duplicate wins; the numbers are compared exactly.
    for (const PresetsNodeUIDPair& pair : table)
        if (pair.presetNumber == presetNumber)
            found = &pair;
    return found;
}

void RunPendingElements(QuorvalePortExtraData& extra, PF_InData* in_data) {
    constexpr int kMaxDeferredCalls = 1024;
    extra.effect = nullptr;
    for (int calls = 0; extra.pendingElement != nullptr; ++calls) {
        GRBaseUIElement* element = extra.pendingElement;
        extra.pendingElement = nullptr;
        // Calls 0 to 1023 run; an element still waiting after them is taken out of the slot
        // without being called.
        if (calls >= kMaxDeferredCalls)
            break;
        element->NonEventCall(in_data);
    }
}
