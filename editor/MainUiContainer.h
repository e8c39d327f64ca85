#pragma once

#include "editor/KM_MainUiContainer.h"

class BasicNodeData;
class QuorvaleGlobalData;

// The node editor's UI container of one effect instance, made with the instance's session data and
// destroyed with it.
//
// Record: the node container's record followed by the link container's record. The distributed
// record, which the graph store keeps as the main effect's UI data, is the node container's
// distributed record alone: boxes stored in their nodes' controls effects are left out.
class MainUiContainer : public KM_MainUiContainer {
public:
    explicit MainUiContainer(QuorvaleGlobalData* globalData);
    ~MainUiContainer() override = default;

    const char* GetClassName() const override { return "MainUiContainer"; }

    // The first box that shows the node, or null.
    BasicNodeUI* FindNodeByNodeData(const BasicNodeData* node);
    // Loading and saving of a general preset, started by the editor host. The presets window that
    // chooses the document is not part of the editor yet, so both leave the graph as it is.
    virtual void HandleGeneralPresets() {}
    virtual void HandleGeneralPresetsSave() {}

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    std::size_t SerializeGetSizeDistributed() override;
    char* SerializeDistributed(char* out) override;
    // Empty data (or a first byte 0) leaves both containers empty; otherwise the node boxes are read
    // from the node container's record and a link record behind it is not read (links are drawn
    // anew by RelinkData). Returns the position behind the node record. A damaged record leaves the
    // editor as it was and returns null.
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;
};
