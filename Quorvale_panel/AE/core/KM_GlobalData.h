#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleIdentityTable.h"
#include "framework/serialize/GR_UIGlobalData.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

class TreeHouse;
class BasicDataFacilities;
class GRBaseUIElement;
class KM_GlobalData;
class GRFX_ImageFile;
class GeneralBundleData;

// The extra record of a custom-UI port: the effect of the event in hand and the element whose work
// waits until the event is over (its NonEventCall runs then; it may register another one).
struct QuorvalePortExtraData {
    virtual ~QuorvalePortExtraData() = default;
    AEGP_EffectRefH effect = nullptr;
    GRBaseUIElement* pendingElement = nullptr; // not owned
};
// After an event: forgets the event's effect and runs the pending elements' NonEventCall. The slot
// is cleared before each call, so an element that forgets to clear it runs once; a chain of elements
// that keep setting one another ends after 1024 calls.
void RunPendingElements(QuorvalePortExtraData& extra, PF_InData* in_data);
// The main effect's ports' extra record.
struct QuorvaleEffectPortExtraData : QuorvalePortExtraData {};

// Maps a composition point to window coordinates for the event in hand.
using KM_PointMappingFunc = void (*)(KM_GlobalData* globalData, double compX, double compY, double* windowX,
                                     double* windowY);

// The host access of the command in hand (input data, basic suite and plug-in ID are set anew by each
// preparation) and the host identification of the instance.
struct KM_HostAccess {
    PF_InData* in_data = nullptr;
    const SPBasicSuite* pica_basicP = nullptr;
    AEGP_PluginID pluginID = 0;
    // A copy of the plug-in's installed-key table, taken by each preparation.
    IdentityVariables identity{};

    AEGP_LayerH layer = nullptr;
    AEGP_CompH comp = nullptr;
    std::int32_t effectIndex = 0;
    // Host time units per second of the parameter reads (ExternalParam); 0 = not set.
    std::int32_t timeScale = 0;
    // Host time units of one frame of the last render (its local time step, else its time step).
    std::int32_t frameDuration = 0;
    // Set once the layer (layer), its composition (comp) and the main effect's index on the layer
    // (effectIndex: the main effect was found) have been looked up.
    std::uint8_t layerInfoPresent = 0;
    std::uint8_t compInfoPresent = 0;
    std::uint8_t effectIndexPresent = 0;
    // Where the controls effects on `layer` were last seen, by UID (the first effect of each UID), as
    // a scan of the layer found them: hints for ExternalControls::GetRef, which checks the effect at
    // an index before it takes it and scans the layer again when the hint is wrong.
    std::unordered_map<std::uint64_t, std::int32_t> controlsEffectIndex;
    AEGP_LayerH controlsEffectIndexLayer = nullptr; // the layer those indices belong to
    // The composition time of the effect's time 0 (the layer's offset in its composition), at which
    // layer matrices are read; stored by each render.
    A_Time compTime{0, 1};
};

// The node graph of the instance and the switches that steer its links and solo.
struct KM_GraphState {
    KM_GraphState();
    ~KM_GraphState();
    KM_GraphState(const KM_GraphState&) = delete;
    KM_GraphState& operator=(const KM_GraphState&) = delete;

    std::unique_ptr<TreeHouse> treeHouse; // the graph container
    TreeHouse* currentTree = nullptr;     // the container a load or save works on; not owned
    // The editor's solo switch, and whether solo is in force (a node carries the solo flag).
    std::uint8_t soloSwitch = 0;
    std::uint8_t soloInForce = 0;
    // One node lives alone in its container: links are written with their stored identities.
    std::uint8_t isolatedNode = 0;
    // Links stay unresolved after a load.
    std::uint8_t skipRelink = 0;
    // What pixel-valued controls parameters are divided by when they are mapped into node fields.
    float pixelDivisor = 1.0f;
};

// The node editor's state.
struct KM_EditorState {
    std::uint8_t lockButton = 1;
    std::uint8_t undoGroupOpen = 0;
    std::uint8_t alternativeUndoName = 0;
    // Set by an editor operation that changed the graph; the editor host writes the graph back
    // after the operation and clears it.
    std::uint8_t graphChanged = 0;
    std::uint64_t currentNodeUID = 0;
    // The layer ID the editor's top bar took from the composition's selection; 0 = none.
    std::int32_t chosenLayerID = 0;
    // The table of the 68 loaded editor images that the editor's elements draw from; not owned.
    GRFX_ImageFile** imageTable = nullptr;
    // Composition to window coordinates for elements drawn over the composition; null when none.
    KM_PointMappingFunc pointMapping = nullptr;
    // The extra record when the data belongs to a custom-UI port.
    std::unique_ptr<QuorvalePortExtraData> portExtra;
};

// The per-instance editor and graph state of one effect instance. One object per instance, prepared
// anew by each command that needs it.
class KM_GlobalData : public GR_UIGlobalData {
public:
    KM_GlobalData() = default;
    ~KM_GlobalData() override;

    // Ends the undo group the editor left open (CloseUndoGroup).
    void CloseOpenUndoGroup() override;

    KM_HostAccess host;
    KM_GraphState graph;
    KM_EditorState editor;
};

// A unique number and the preset number that stands for it in a preset document.
struct PresetsNodeUIDPair {
    std::uint64_t uid = 0;
    double presetNumber = 0;
};

// The last pair of the table whose preset number is `presetNumber`, or null.
const PresetsNodeUIDPair* FindPresetNumber(const std::vector<PresetsNodeUIDPair>& table, double presetNumber);

// The graph's persistence (SerializeData, DeserializeData) and the preset tables.
struct QuorvalePersistState {
    QuorvalePersistState();
    ~QuorvalePersistState();
    QuorvalePersistState(const QuorvalePersistState&) = delete;
    QuorvalePersistState& operator=(const QuorvalePersistState&) = delete;

    // The main effect's place on its layer is known: a save may write.
    std::uint8_t canSave = 0;
    // Set while the graph's records are written, and while the graph is rebuilt from them.
    std::uint8_t saving = 0;
    std::uint8_t loading = 0;
    // The main effect's switches at the last load: shy (UI), solo and helpers (render).
    std::uint8_t rememberedShy = 0;
    std::uint8_t rememberedSolo = 0;
    std::uint8_t rememberedHelpers = 0;
    // The UI container that the graph loader made; not owned.
    BasicDataFacilities* loaderUiContainer = nullptr;
    // {old UID, new UID} of the nodes given new UIDs while copies are taken in or a preset is applied.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> uidConversion;
    // The preset numbers of unique numbers: written by a preset save, read from the applied preset.
    std::vector<PresetsNodeUIDPair> presetsUIDConversion;
    // The bundles of the graph as it was last saved or loaded.
    std::unique_ptr<GeneralBundleData> generalBundleData;
};

// The main effect's and the controls effects' instance global data.
class QuorvaleGlobalData : public KM_GlobalData {
public:
    QuorvaleGlobalData() = default;
    ~QuorvaleGlobalData() override;

    QuorvalePersistState persist;
};
