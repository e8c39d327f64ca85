#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/QuorvaleDynamicsNode.h"
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

class GR_AE_EffectObj;

// A node whose parameters live on a controls effect of its own, on the main effect's layer: it
// applies that effect (AddExternalControls), finds it again by the node UID
// (CheckExternalDependencies), deletes it (RemoveExternalEffect), stores the node record in it
// (SerializeDistributed) and reads the node's parameters from it through its ExternalControls. The
// kinds' own versions of CreateParamHandler and AppearenceGroup are with the kinds (nodes/).
//
// Record: the node record, then i32 the controls effect's index among the layer's effects.
class NodeWithExternalControls : public DynamicsNode {
public:
    static constexpr std::size_t kAppearenceListSize = 1000;
    static constexpr std::size_t kNodeNameSize = 263; // with the terminator
    static constexpr std::size_t kRecordTailSize = 4;
    static constexpr std::int32_t kNodeSignature = KM_FourCharCode('q', 'r', 'v', 'l');

    // `record`: the kind's simulation record, owned by the kind object itself; may be null.
    explicit NodeWithExternalControls(GR_UIGlobalData* globalData = nullptr, SimParentData* record = nullptr);
    ~NodeWithExternalControls() override;

    // ---- Saved object ----
    // Applies the controls effect when it is still to be created.
    void SerializePostOps() override;
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    // Also takes the owning container's global data; the controls UID becomes the node UID.
    const char* Deserialize(const char* in, const char* end) override;
    // The node stores nothing in the shared record: its record goes to its controls effect.
    std::size_t SerializeGetSizeDistributed() override { return 0; }
    char* SerializeDistributed(char* out) override;
    bool IsStoredExternally() const override { return true; }

    // ---- Node record operations ----
    // The node record's set-up, then marks the controls effect as still to be created.
    void SetupNewNode() override;
    void SetGlobalDataPointer(void* globalData) override;
    void ReassignUID(std::uint64_t newUID) override;
    // Unlinks every connector, then deletes the controls effect from the layer.
    void RemoveNode() override;
    void SimulationSetup() override;
    void SimulationCleanup() override;
    // Every registered parameter reads its value at the time.
    void SimulationAdvancePrepFirst(float time) override;
    void SimulationParamsCache(float start, float end, float rate) override;
    void SimulationParamsCacheNonVary(float start, float end, float rate) override;
    void SimulationParamsCacheClear() override;
    // Binds the owning container's global data and looks for the controls effect.
    void GeneralSetup() override;
    void GeneralSetdown() override;
    // Also empties the simulation record's extra-parameter entries.
    void BundlizePreOps() override;

    // ---- Slots added ----
    // Applies the node's controls effect when it is still to be created (`effect`, when given, holds
    // it afterwards); then NodeFinishedLoading.
    virtual void AddExternalControls(GR_AE_EffectObj* effect);
    // Finds the controls effect; a node whose effect is gone outside a save, a load or a creation by
    // the class registry becomes detached.
    virtual void CheckExternalDependencies();
    virtual void UncheckExternalDependencies();
    virtual void RemoveExternalEffect();
    // Hides the first custom-UI area of the node's controls effect unless the node is the current one.
    virtual void updateControlStateUI();
    virtual void NodeFinishedLoading() {}
    // Fills the parameter indices to show and to hide for `value` of parameter `index` (each list
    // kAppearenceListSize entries at most, ended by 0). Index -100 with value 0 asks for the complete
    // hide list. The base shows and hides nothing.
    virtual void AppearenceGroup(A_long index, A_long value, A_long* show, A_long* hide);
    // A new parameter handler of the node's kind (the base: a plain handler, which names the emitter
    // controls build); the caller deletes it.
    virtual ExternalControlsParamHandler* CreateParamHandler();

    // ---- Helpers ----
    // The node's title and the stream name of its controls effect (cut to kNodeNameSize - 1).
    void SetNodeName(const char* name);
    const char* NodeName() const { return nodeName; }
    SimParentData* SimulationRecord() const { return simRecord; }
    // The controls effect's installed key for a match name from the global data's table; 0 when the
    // name is not there.
    static AEGP_InstalledEffectKey FindControlsKey(const KM_GlobalData* globalData, const char* matchName);

    // ---- Fields ----
    SimParentData* simRecord = nullptr; // not owned here: a member of the kind
    ExternalControls externalControls;
    std::uint8_t pendingCreation = 0; // the controls effect is still to be applied
    char nodeName[kNodeNameSize] = {};
    QuorvaleGlobalData* quorvaleGlobalData = nullptr; // not owned

protected:
    // Simulation set-up of the registered parameters: links the controls effect, takes every
    // parameter's stream, reads it at time 0 and hands it to its destination. False (nothing done)
    // for a detached node.
    bool SimulationSetupParams();
    // Simulation clean-up: the caches cleared and the parameters' streams released. False for a
    // detached node.
    bool SimulationCleanupParams();
};
