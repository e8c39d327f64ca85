/*
 * Splits the externally controlled node into three branches that differ in what they save,
 * simulate and bundle. SelectionNode adds a fixed-size tail of layer IDs to the record and sets up
 * those layers for a simulation, without a simulation record of its own. ManipulatorNodeData hands
 * its forceRecord to the base, while DataNode passes on a record supplied by its kind. New nodes
 * of all three get an input and an output connector and wait for their controls effect.
 */
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"

#include <cstring>

#include "framework/serialize/GRFX_RecordIO.h"

namespace {

template <class T> T ReadAt(const char* at) {
    // Copied bytewise because a field inside the record need not be aligned for T, which must be
    // trivially copyable.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// ---- SelectionNode ----

SelectionNode::SelectionNode(GR_UIGlobalData* globalData) : NodeWithExternalControls(globalData, nullptr) {
    typeCode = kTypeCode;
}

SelectionNode::~SelectionNode() = default;

std::size_t SelectionNode::SerializeGetSize() {
    // Calls BasicNodeData directly, as Serialize and Deserialize do, because this tail already
    // begins with the effect index; going through NodeWithExternalControls would store it twice.
    return BasicNodeData::SerializeGetSize() + kRecordTailSize;
}

char* SelectionNode::Serialize(char* out) {
    out = BasicNodeData::Serialize(out);
    char* tail = out;
    std::memset(tail, 0, kRecordTailSize);
    std::memcpy(tail, &externalControls.effectIndex, sizeof(std::int32_t));
    // Clamped before it drives the loop and is stored, because Deserialize refuses a count outside
    // 0 to kMaxLayers: a layerCount of -1 is written as 0.
    const int count = layerCount < 0 ? 0 : (layerCount > kMaxLayers ? kMaxLayers : layerCount);
    for (int i = 0; i < count; ++i)
        std::memcpy(tail + kLayerEntryOffset + kLayerEntryStride * static_cast<std::size_t>(i),
                    &layers[i].layerID, sizeof(std::int32_t));
    const std::int32_t storedCount = count;
    std::memcpy(tail + kLayerCountOffset, &storedCount, sizeof storedCount);
    return tail + kRecordTailSize;
}

const char* SelectionNode::Deserialize(const char* in, const char* end) {
    if (KM_GlobalData* owner = GetGlobalDataPointer())
        SetGlobalDataPointer(owner);

    const RecordSnapshot before = TakeRecordSnapshot();
    const char* at = BasicNodeData::Deserialize(in, end);
    if (at == nullptr)
        return nullptr;
    auto refuse = [&](const char* what) -> const char* {
        GRFX_SetRecordError(what, at);
        RestoreRecordSnapshot(before);
        return nullptr;
    };
    if (static_cast<std::size_t>(end - at) < kRecordTailSize)
        return refuse("selection node record ends early");
    const std::int32_t count = ReadAt<std::int32_t>(at + kLayerCountOffset);
    if (count < 0 || count > kMaxLayers)
        return refuse("selection node layer count out of range");

    externalControls.effectIndex = ReadAt<std::int32_t>(at);
    externalControls.uid = uid;
    // Slots past the count are zeroed so that no ID from the earlier state survives: with a count
    // of 2, layers[0] and layers[1] are read and the rest become 0.
    for (int i = 0; i < kMaxLayers; ++i)
        layers[i].layerID = i < count ? ReadAt<std::int32_t>(at + kLayerEntryOffset +
                                                             kLayerEntryStride * static_cast<std::size_t>(i))
                                      : 0;
    layerCount = count;
    return at + kRecordTailSize;
}

void SelectionNode::SetupNewNode() {
    NodeWithExternalControls::SetupNewNode();
    AddConnector(new ConnectorData(KM_ConnectorInput));
    AddConnector(new ConnectorData(KM_ConnectorOutput));
}

void SelectionNode::SimulationSetup() {
    // A detached node skips its parameters but still sets up its layers.
    SimulationSetupParams();
    const int count = layerCount < 0 ? 0 : (layerCount > kMaxLayers ? kMaxLayers : layerCount);
    for (int i = 0; i < count; ++i) {
        // A layer gets its global data before its own set-up, and SimulationSetupLayer then works
        // on a layer already set up.
        layers[i].globalData = quorvaleGlobalData;
        layers[i].SimulationSetup();
        SimulationSetupLayer(&layers[i]);
    }
}

void SelectionNode::SimulationCleanup() {
    if (!SimulationCleanupParams())
        return;
    const int count = layerCount < 0 ? 0 : (layerCount > kMaxLayers ? kMaxLayers : layerCount);
    for (int i = 0; i < count; ++i)
        layers[i].SimulationCleanup();
}

// ---- ManipulatorNodeData ----

ManipulatorNodeData::ManipulatorNodeData(GR_UIGlobalData* globalData)
    : NodeWithExternalControls(globalData, &forceRecord) {
    // The base was given the address of forceRecord before that member was constructed. This holds
    // only as long as the base constructor just stores the pointer.
    typeCode = kTypeCode;
}

ManipulatorNodeData::~ManipulatorNodeData() = default;

void ManipulatorNodeData::SetupNewNode() {
    NodeWithExternalControls::SetupNewNode();
    AddConnector(new ConnectorData(KM_ConnectorInput));
    AddConnector(new ConnectorData(KM_ConnectorOutput));
}

void ManipulatorNodeData::SimulationSetup() {
    // A detached node skips its parameters; its record is marked inactive.
    SimulationSetupParams();
    forceRecord.active = (externalControls.isEffectActive() && GetActiveState()) ? 1 : 0;
}

void ManipulatorNodeData::BundlizeAddSelf(GeneralBundle* bundle, bool downward) {
    BundlizeManipulatorAddSelf(this, bundle, downward);
}

// ---- DataNode ----

DataNode::DataNode(GR_UIGlobalData* globalData, SimParentData* record)
    : NodeWithExternalControls(globalData, record) {
    typeCode = kTypeCode;
}

DataNode::~DataNode() = default;

void DataNode::SetupNewNode() {
    // Bypasses NodeWithExternalControls and raises pendingCreation here, so a step added to that
    // class's SetupNewNode does not reach data nodes by itself.
    BasicNodeData::SetupNewNode();
    pendingCreation = 1;
    AddConnector(new ConnectorData(KM_ConnectorInput));
    AddConnector(new ConnectorData(KM_ConnectorOutput));
}

void DataNode::BundlizeAddSelf(GeneralBundle* bundle, bool) {
    BundlizeDataNodeAddSelf(this, bundle);
}
