#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_GeneralPlug.h"
#include "nodes/data_handlers/PresetPeripherals.h"

class BasicNodeData;
class ConnectorData;
class GRFX_JsonItem;
class KM_GlobalData;
class QuorvaleGlobalData;

// One element of a preset's "nodes" while it is applied: its preset number, the unique number of the
// node made for it, the unique number the preset's conversion table gives for that preset number (0
// when none), and the node and its box (both null when no node was made).
struct newNodeTempData {
    std::int32_t presetUID = 0;
    std::uint64_t newUID = 0;
    std::uint64_t oldUID = 0;
    BasicNodeData* node = nullptr;
    BasicNodeUI* box = nullptr;
};

// The root of the node-graph editor of one effect instance: it owns the box of every node (children
// of its node container) and the line of every link (children of its link container) and keeps them
// in step with the graph. It registers itself as the global data's main container.
//
// Record: the node container's record alone (its children are the node boxes).
class KM_MainUiContainer : public DataContainer, public KM_GraphEditor {
public:
    explicit KM_MainUiContainer(GR_UIGlobalData* globalDataP);
    ~KM_MainUiContainer() override;

    // ---- Editor operations ----
    // Adds the node to the graph, sets it up and adds its box to the node container; returns the box,
    // or null when the instance has no graph (the node then stays the caller's) or the node makes no
    // box.
    BasicNodeUI* CreateNewNode(BasicNodeData* node);
    // As CreateNewNode; a node kept in a controls effect whose kind makes no box of its own gets the
    // plain box of a node with controls (a selection node's for a selection node).
    BasicNodeUI* CreateNewNodeOrPlainBox(BasicNodeData* node);
    // Removes the box's node from the graph and the box from the editor.
    void RemoveNode(BasicNodeUI* box);
    // Returns the new line's child index; while loading, the link count when the pair is already
    // joined; -1 when an end or (not loading) an end's connector data is missing.
    int CreateLink(ConnectorUI* from, ConnectorUI* to, bool loading) override;
    void RemoveLink(LinkLine* line) override;
    // Group visibility, the graph's active states, and every box refreshed at its next draw.
    void HandleWideChange() override;
    DataContainer* NodeContainer() override { return nodeContainer; }
    DataContainer* LinkContainer() { return linkContainer; }
    // Replaces both containers by empty ones; the graph itself is not touched.
    void ClearNodes();
    // Clears every box's selected flag; returns the box count.
    int DeselectAllNodes();
    // Node boxes in container order.
    std::vector<BasicNodeUI*> NodeBoxes() const;
    std::int32_t LinkCount() const;

    // ---- Virtual operations ----
    // Recomputes which boxes show from the UI groups' collapsed flags and nesting.
    virtual void CheckGroupsVisibility();
    virtual void CancelMouseDown() { bandActive = 0; }
    virtual BasicNodeUI* FindNodeByIdentifier(std::uint64_t uid);
    virtual ConnectorUI* FindConnectorByData(ConnectorData* data);
    // Binds every box to its node after a load (boxes whose node is gone are deleted) and draws the
    // graph's links anew.
    virtual void RelinkData();
    virtual void HandleCallStart() { structureChanged = 0; }
    virtual void HandleCallEnd();
    // Opens every group that encloses the node's box, scrolls the graph so that the box is centred
    // and selects it alone. Nothing for a UID that names no box.
    virtual void HandleExposeNode(std::uint64_t uid);
    // The box's MouseUpIdlePostOp, when the box exists.
    virtual void NodePostClickIdleOp(std::uint64_t uid);

    // ---- Presets: applying ----
    // A new node of the preset type name, or null for a name that makes none (none here).
    virtual BasicNodeData* PresetsAllocateNewNode(const std::string& typeName);
    // Applies a "nodes" element's name, controls effect and parameters to its new node (nothing here).
    virtual void PresetsApplyNode(const GRFX_JsonItem* element, BasicNodeData* node, BasicNodeUI* box);
    // Applies the document's "master" block to the main effect (nothing here).
    virtual void PresetsApplyMaster(const GRFX_JsonItem* master);
    // Builds the old-to-new table and lets every new node and box translate its stored numbers
    // (nothing here).
    virtual void PresetsApplyPostOps();

    // ---- Presets: creating ----
    // The "master" block, or null when render settings are not written (null here).
    virtual GRFX_JsonItem* PresetsCreateMaster();
    // The node's object from its preset handler, or null (null here).
    virtual GRFX_JsonItem* PresetsCreateNodeData(BasicNodeData* node, BasicNodeUI* box);
    // The node's whole "nodes" element: its data, preset numbers, switches, position and outputs.
    virtual GRFX_JsonItem* PresetsCreateNode(BasicNodeData* node, BasicNodeUI* box);
    // PresetsCreateNodeData, or a new empty object when that gives none.
    virtual GRFX_JsonItem* PresetsCreateNodePeripheral(BasicNodeData* node, BasicNodeUI* box);
    // A new empty object.
    virtual GRFX_JsonItem* PresetsCreateNodeLights(int index);
    // Appends one peripheral per light of the main effect's composition, in layer order.
    virtual void PresetsCreateLights(GRFX_JsonItem* peripherals);
    // Appends one peripheral per layer of the peripheral-layer list, in order.
    virtual void PresetsCreatePeripheralLayers(GRFX_JsonItem* peripherals);
    // Appends the path to the copy list unless it is listed already.
    virtual void PresetsAddResourceToCopyList(const std::string& path);

    // Builds the document's peripheral layers, optionally its render settings, and its nodes with
    // their links into the graph.
    void PresetsApply(const GRFX_JsonItem* document, bool applyMaster);
    void PresetsApplyPeripherals(const GRFX_JsonItem* peripherals);
    void PresetsApplyNodes(const GRFX_JsonItem* nodes);
    // The file a preset's resource path ("/All presets/...") stands for: the resource folder + path,
    // else the resource folder + the path's file name when either exists, else the presets root +
    // path. A path that leads out of the folder it is joined to is refused with a warning: empty.
    std::string PresetsFindResourceFile(const std::string& path);
    // The record a preset apply hands the handlers: the peripheral-layer list, both folders and both
    // sizes (no copy list).
    PresetsPeripheralsNodeData PresetsApplyRecord();
    // The whole graph as a new preset document (the caller's).
    GRFX_JsonItem* PresetsCreate();
    // The preset number of the unique number; a new one (the next of the counter) when it has none.
    std::int32_t PresetsGetNumFromUID(std::uint64_t uid);

    // ---- Groups ----
    // Puts the selected boxes (the group's own box left out) into the group; when every one of them
    // is in it already, takes them out. A box that is an ancestor of the group stays where it is.
    void HandleGroupAssign(std::uint64_t groupUID);
    // Clears the selected flag of the group's members, and of the members of groups among them.
    void UnselectGroupNodes(std::uint64_t groupUID);
    // Opens (the group's box gives way to its members) or collapses the group.
    void HandleGroupCollapse(std::uint64_t groupUID, bool open);
    // The furthest right and bottom box edges, each replaced by a later box's edge that comes within
    // 20 pixels of it.
    GR_PointFloat findBottomRight();

    // ---- GRBaseUIElement ----
    void Draw() override;
    // The rubber band on empty canvas: the press starts it, drags select the boxes it touches, the
    // release hands the selection to the host.
    void MouseDown() override;
    void MouseDrag() override;
    void MouseUp() override;
    const char* myStatusMsg() override { return "Ready"; }
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    // Reads the node container's record when there is one, then links the tree. A damaged record
    // leaves the editor as it was and returns null.
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;

    // ---- Fields ----
    DataContainer* nodeContainer = nullptr; // a child
    std::int32_t nodeContainerIndex = 1;
    DataContainer* linkContainer = nullptr; // a child
    std::int32_t linkContainerIndex = 0;
    GRBaseUIElement* statusBar = nullptr; // a child when set
    GRBaseUIElement* overview = nullptr;  // a child when set
    GR_PointShort bandStart{};
    std::uint8_t bandActive = 0;
    std::uint8_t structureChanged = 0;

    // ---- Preset state ----
    // The applied document's "presetRes" and the main effect layer's source size when it was applied.
    std::int16_t presetWidth = 0;
    std::int16_t presetHeight = 0;
    std::int16_t compWidth = 0;
    std::int16_t compHeight = 0;
    // Set before an apply: the presets root, and the applied preset's own folder ending in "/".
    std::string presetsRootFolder;
    std::string resourceFolder;
    // Applying: the layers made for the peripherals. Writing: the layers node parameters refer to.
    std::vector<KM_preset_layer_data> presetLayers;
    // One record per element of the applied "nodes".
    std::vector<newNodeTempData> newNodes;
    // Writing: the last preset number handed out, and the files a save may collect.
    std::int32_t presetNumberCounter = 0;
    std::vector<std::string> copyList;

protected:
    KM_GlobalData* GetKMGlobalData() const;
    QuorvaleGlobalData* GetQuorvaleGlobalData() const;
    // Sets the global data's graph-changed flag.
    void MarkGraphChanged();
    // The node boxes and link lines in drawing order.
    void DrawGraph();
    // The first half of a draw: the drawing area becomes the editor's rectangle, the overview goes
    // to its bottom-right corner, then the background, the band's fill and the graph. Returns the band.
    GR_Rect DrawAreaAndGraph();
    // The last step of a draw: the band's frame over everything.
    void DrawBandFrame(const GR_Rect& band);
    // From the band's start to the pointer, not ordered.
    GR_Rect BandRect() const;
    // The composition of the effect's layer gets an empty selection; host failures are ignored.
    void ClearCompositionSelection();
    // Puts a new empty container at the child position and destroys the old one with its children.
    DataContainer* ReplaceContainer(DataContainer* old, std::int32_t index);
    void ReplaceContainers();
    // A node container read from the record aside (parent set to this container), or null when the
    // record is damaged; `next` is the position behind it.
    DataContainer* ReadNodeContainer(const char* in, const char* end, const char** next);
    // Puts a container read aside in the node container's place; the old one is destroyed.
    void TakeNodeContainer(DataContainer* fresh);

private:
    struct GroupRecord {
        BasicNodeUI* box;
        std::uint64_t uid;
        bool open;
    };
    bool CheckDeepGroupVisibility(std::uint64_t start, std::uint64_t group, std::vector<GroupRecord>& groups,
                                  int depth);
};

// The preset name of a host light type: "parallel", "spot", "ambient", else "point".
const char* ae_light_type_to_preset(AEGP_LightType type);

// A node box shows a UI group when its node has type code -1 and the signature 'grup'.
bool KM_IsUIGroupBox(const BasicNodeUI* box);

// The box's first connector of the type (KM_ConnectorInput or KM_ConnectorOutput), or null.
ConnectorUI* FirstConnector(BasicNodeUI* box, std::int32_t type);
