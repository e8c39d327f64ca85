#pragma once

#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/core/BaseFlowChartElement.h"
#include "framework/memory/GR_MemManagedClass.h"

class BasicNodeData;
class ConnectorData;
class GR_UIGlobalData;

// Connector type: inputs are drawn at the top of a node box, outputs at the bottom. A link joins an
// input of one node to an output of another.
enum KM_ConnectorType : std::int32_t { KM_ConnectorInput = 1, KM_ConnectorOutput = 2 };

// One end of a link. A link between two connectors is held twice, once by each side, each pointing
// at the other. Until relinking after a load only the stored identity of the far end is known.
class LinkData : public GR_MemManagedClass {
public:
    LinkData() = default;
    LinkData(std::uint64_t uid, std::int32_t index, ConnectorData* to) noexcept
        : storedNodeUID(uid), storedIndex(index), target(to) {}
    virtual ~LinkData() = default;

    std::uint64_t storedNodeUID = 0;
    std::int32_t storedIndex = 0;
    ConnectorData* target = nullptr; // the connector at the other end; not owned
};

// A node's input or output with its links (owned).
//
// Record: "ConnectorData" + NUL, i32 index, i32 type, i32 link count, then per link the node UID
// (u64) and connector index (i32) of the far end and 4 zero bytes.
class ConnectorData : public BaseFlowChartElement {
public:
    static constexpr std::size_t kLinkRecordSize = 16;

    ConnectorData() noexcept = default;
    explicit ConnectorData(KM_ConnectorType connectorType) noexcept : type(connectorType) {}
    // The registry's form: index and type come from the record.
    explicit ConnectorData(GR_UIGlobalData*) noexcept {}
    ~ConnectorData() override;

    BasicNodeData* ParentNode() const;

    // Appends a link to `other` on this side only (the caller adds the mirror link on `other`).
    void AddLink(ConnectorData* other);
    // Deletes this side's first link to `other`.
    void RemoveLink(ConnectorData* other);
    // Deletes every link and the mirror link on each far end.
    void RemoveAllLinks();
    // Among the parent's inputs, the number of inputs before this one; -1 for an output or when
    // the connector is not in its parent's list.
    int GetInputIndexInParent() const;

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;
    // Resolves each link against the graph container's nodes; links whose far end did not come
    // back are dropped. With the skip-relink flag set, the links keep their stored values.
    void DeserializePostOps() override;

    std::int32_t index = 0;
    KM_ConnectorType type = KM_ConnectorInput;
    std::vector<LinkData*> links; // owned
};

// Fills the registry rows of the graph core classes (connector and graph container).
void RegisterGraphCoreClasses();
