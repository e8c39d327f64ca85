#pragma once

// The three branches of the node bases below NodeWithExternalControls (definitions in
// QuorvaleNodeBranches.cpp):
//   SelectionNode       layer set and shape: up to 100 selected layers, no simulation record
//   ManipulatorNodeData every manipulator kind: a SimForceData record with the sub-kind
//   DataNode            splitter, override, material and model: a SimFlowData record

#include <cstdint>

#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"

// One selected layer of a selection node.
class SelectionNodeLayer {
public:
    SelectionNodeLayer() = default;
    virtual ~SelectionNodeLayer() = default;

    virtual void SimulationSetup() {}
    virtual void SimulationCleanup() {}

    std::int32_t layerID = 0; // the host's layer ID
    QuorvaleGlobalData* globalData = nullptr;
};

// Record: the node record, then 2412 bytes: i32 effect index; at 12 + 24·i, for each used entry i,
// the entry's i32 layer ID and 12 zero bytes; at 2404 the i32 layer count; every other byte zero.
class SelectionNode : public NodeWithExternalControls {
public:
    static constexpr std::int32_t kTypeCode = 1;
    static constexpr int kMaxLayers = 100;
    static constexpr std::size_t kRecordTailSize = 2412;
    static constexpr std::size_t kLayerEntryOffset = 12;
    static constexpr std::size_t kLayerEntryStride = 24;
    static constexpr std::size_t kLayerCountOffset = 2404;

    explicit SelectionNode(GR_UIGlobalData* globalData = nullptr);
    ~SelectionNode() override;

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    // A count outside 0..100 is a damaged record: nothing is read and no field changes.
    const char* Deserialize(const char* in, const char* end) override;
    // The NodeWithExternalControls set-up, then an input and an output connector.
    void SetupNewNode() override;
    // The registered parameters, then each used layer entry (global data, its own set-up, then
    // SimulationSetupLayer).
    void SimulationSetup() override;
    void SimulationCleanup() override;
    void SimulationAdvancePrepLast(float) override {}
    void SimulationAdvancePost(float) override {}

    // The kind's work on one selected layer at simulation set-up; nothing in the base.
    virtual void SimulationSetupLayer(SelectionNodeLayer* /*layer*/) {}

    SelectionNodeLayer layers[kMaxLayers];
    std::int32_t layerCount = 0; // used entries, 0..100
    std::uint8_t updating = 0;   // set while it takes layers from other selection nodes
};

// Type code 2; the sub-kind lives in the record.
class ManipulatorNodeData : public NodeWithExternalControls {
public:
    static constexpr std::int32_t kTypeCode = 2;

    explicit ManipulatorNodeData(GR_UIGlobalData* globalData = nullptr);
    ~ManipulatorNodeData() override;

    // The NodeWithExternalControls set-up, then an input and an output connector.
    void SetupNewNode() override;
    // The registered parameters, then the record's active flag: controls effect active and node
    // active.
    void SimulationSetup() override;
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;
    std::int32_t BundlizeManipulatorSubKind() const override { return forceRecord.subKind; }

    std::int32_t SubKind() const { return forceRecord.subKind; }

    SimForceData forceRecord;
};

// Type code 9 unless the kind sets another.
class DataNode : public NodeWithExternalControls {
public:
    static constexpr std::int32_t kTypeCode = 9;

    // `record`: what NodeWithExternalControls keeps as the node's simulation record (the material
    // and model kinds hand their own; the splitter and override none).
    explicit DataNode(GR_UIGlobalData* globalData = nullptr, SimParentData* record = nullptr);
    ~DataNode() override;

    // The node record's set-up, the pending-creation flag, then an input and an output connector.
    void SetupNewNode() override;
    // Joins a node bundle's data nodes; the node's own lists do not change.
    void BundlizeAddSelf(GeneralBundle* bundle, bool downward) override;

    SimFlowData flowRecord;
};
