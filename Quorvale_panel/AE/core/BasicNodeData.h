#pragma once

#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/core/BaseFlowChartElement.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"

class BasicDataFacilities;
class GR_UIGlobalData;

// A node of the graph, apart from its UI element: identity, kind, connectors (owned, in the order
// added) and the enabled and solo flags. The node kinds derive from it.
//
// Record: class name + NUL, i32 1, i32 1, i32 marker 31415926, 4 zero bytes, u64 UID, u64 save id
// (drawn afresh for each write), i32 node signature, i32 type code, i32 connector count, u8 enabled,
// u8 solo, 2 zero bytes, then each connector's record. The legacy record (no marker) holds UID,
// 8 ignored bytes, signature, type code, connector count and 4 ignored bytes before the connectors.
class BasicNodeData : public BaseFlowChartElement {
public:
    static constexpr std::int32_t kRecordMarker = 31415926;
    static constexpr std::size_t kRecordHeaderSize = 48;
    static constexpr std::size_t kLegacyHeaderSize = 32;

    explicit BasicNodeData(GR_UIGlobalData* globalData = nullptr);
    ~BasicNodeData() override;

    // ---- Virtual operations ----
    virtual void SetupNewNode() {}
    virtual BasicDataFacilities* CreateNodeUI(GR_UIGlobalData*) { return nullptr; }
    virtual void SetGlobalDataPointer(void*) {}
    virtual void ReassignUID(std::uint64_t newUID) { uid = newUID; }
    // False while detached or disabled, and while solo is in force for a node without the solo flag.
    virtual bool GetActiveState();
    // Gives the connector this node as parent and the next index; returns that index.
    virtual int AddConnector(ConnectorData* connector);
    virtual ConnectorData* FindConnectorByIndex(int connectorIndex);
    // List position of the n-th input (output) connector, counting from 0; -1 when there is none.
    virtual int FindNthInputConnectorIndex(int n);
    virtual int FindNthOutputConnectorIndex(int n);
    virtual bool CanConnectToNode(BasicNodeData* other) { return other != this; }
    virtual void RemoveAllConnectorLinks();
    virtual void RemoveNode() { RemoveAllConnectorLinks(); }
    virtual void SimulationSetup() {}
    virtual void SimulationCleanup() {}
    virtual void SimulationAdvancePrep(float) {}
    virtual void SimulationAdvancePrepFirst(float) {}
    virtual void SimulationAdvancePrepLast(float) {}
    virtual void SimulationAdvancePost(float) {}
    virtual void SimulationParamsCache(float, float, float) {}
    virtual void SimulationParamsCacheNonVary(float, float, float) {}
    virtual void SimulationParamsCacheClear() {}
    virtual void GeneralSetup() {}
    virtual void GeneralSetdown() {}
    virtual void PresetsApplyPostOps() {}

    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    // Reads either layout; connectors are created by class name and appended. A damaged record adds
    // nothing and changes no field.
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;

    // ---- Fields ----
    std::uint64_t uid;
    std::uint64_t saveId = 0;
    std::int32_t nodeSignature = 0; // four characters, the first in the most significant byte
    std::int32_t typeCode = 0;
    std::vector<ConnectorData*> connectors; // owned
    bool detached = false;                  // not saved
    bool enabled = true;
    bool solo = false;

protected:
    // The fields a record read sets, taken before a subclass reads its tail, so that a damaged tail
    // can put the node back as it was (connectors the read appended are deleted).
    struct RecordSnapshot {
        std::uint64_t uid;
        std::int32_t nodeSignature;
        std::int32_t typeCode;
        bool enabled;
        bool solo;
        std::size_t connectorCount;
    };
    RecordSnapshot TakeRecordSnapshot() const {
        return {uid, nodeSignature, typeCode, enabled, solo, connectors.size()};
    }
    void RestoreRecordSnapshot(const RecordSnapshot& snapshot) {
        while (connectors.size() > snapshot.connectorCount) {
            delete connectors.back();
            connectors.pop_back();
        }
        uid = snapshot.uid;
        nodeSignature = snapshot.nodeSignature;
        typeCode = snapshot.typeCode;
        enabled = snapshot.enabled;
        solo = snapshot.solo;
    }

private:
    int FindNthConnectorIndex(int n, KM_ConnectorType wanted) const;
};

// A four-character code in a 32-bit integer, first character in the most significant byte.
constexpr std::int32_t KM_FourCharCode(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// A UI group node: type code -1 together with the signature 'grup'. Either alone is not a group.
constexpr std::int32_t kUIGroupTypeCode = -1;
constexpr std::int32_t kUIGroupSignature = KM_FourCharCode('g', 'r', 'u', 'p');
inline bool IsUIGroupNode(const BasicNodeData* node) {
    return node != nullptr && node->typeCode == kUIGroupTypeCode && node->nodeSignature == kUIGroupSignature;
}
