/*
 * Keeps a node's connector list, answers lookups in it and turns the node into a record and back.
 * SerializeGetSize has to count exactly the bytes Serialize writes, connector records included.
 * Loading takes two passes: Deserialize rebuilds the connectors, whose links then hold only stored
 * identities, and DeserializePostOps resolves those links, so it has to wait until the other nodes
 * of the graph are in the container.
 */
#include "Quorvale_panel/AE/core/BasicNodeData.h"

#include <cstring>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/uid/GR_UID.h"

namespace {

// The smallest connector record: a one-character name, its NUL and the three i32 fields.
constexpr std::size_t kMinConnectorRecord = 2 + 12;

template <class T> T ReadAt(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

BasicNodeData::BasicNodeData(GR_UIGlobalData*) : uid(GR_GenerateUID64()) {}

BasicNodeData::~BasicNodeData() {
    // Deleting a connector also deletes the mirror links on its far ends, so connectors linked to
    // this node must still exist or have been unlinked already.
    for (ConnectorData* connector : connectors)
        delete connector;
    connectors.clear();
}

bool BasicNodeData::GetActiveState() {
    if (detached || !enabled)
        return false;
    const KM_GlobalData* globalData = GetGlobalDataPointer();
    // Without global data, as for a node outside a graph container, solo is ignored and an
    // enabled, attached node counts as active.
    return solo || globalData == nullptr || globalData->graph.soloInForce == 0;
}

// Index and list position agree when the connector is appended, but its Deserialize overwrites the
// index with the stored one, so FindConnectorByIndex has to compare the field instead of
// subscripting the list.
int BasicNodeData::AddConnector(ConnectorData* connector) {
    const int position = static_cast<int>(connectors.size());
    connector->index = position;
    connector->parent = this;
    connectors.push_back(connector);
    return position;
}

ConnectorData* BasicNodeData::FindConnectorByIndex(int connectorIndex) {
    for (ConnectorData* connector : connectors)
        if (connector->index == connectorIndex)
            return connector;
    return nullptr;
}

// With an input, an output and an input in the list, n = 1 counts the first input, passes over the
// output and returns 2; a negative n matches nothing and gives -1.
int BasicNodeData::FindNthConnectorIndex(int n, KM_ConnectorType wanted) const {
    int seen = 0;
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        if (connectors[i]->type != wanted)
            continue;
        if (seen == n)
            return static_cast<int>(i);
        ++seen;
    }
    return -1;
}

int BasicNodeData::FindNthInputConnectorIndex(int n) {
    return FindNthConnectorIndex(n, KM_ConnectorInput);
}

int BasicNodeData::FindNthOutputConnectorIndex(int n) {
    return FindNthConnectorIndex(n, KM_ConnectorOutput);
}

void BasicNodeData::RemoveAllConnectorLinks() {
    for (ConnectorData* connector : connectors)
        connector->RemoveAllLinks();
}

std::size_t BasicNodeData::SerializeGetSize() {
    std::size_t size = GRFX_SerializingClass::SerializeGetSize() + kRecordHeaderSize;
    for (ConnectorData* connector : connectors)
        size += connector->SerializeGetSize();
    return size;
}

char* BasicNodeData::Serialize(char* out) {
    saveId = GR_GenerateUID64();
    out = GRFX_SerializingClass::Serialize(out);
    out = GRFX_WriteRecord(out, std::int32_t{1});
    out = GRFX_WriteRecord(out, std::int32_t{1});
    out = GRFX_WriteRecord(out, kRecordMarker);
    out = GRFX_WriteRecordZeros(out, 4);
    out = GRFX_WriteRecord(out, uid);
    out = GRFX_WriteRecord(out, saveId);
    out = GRFX_WriteRecord(out, nodeSignature);
    out = GRFX_WriteRecord(out, typeCode);
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(connectors.size()));
    out = GRFX_WriteRecord(out, static_cast<std::uint8_t>(enabled ? 1 : 0));
    out = GRFX_WriteRecord(out, static_cast<std::uint8_t>(solo ? 1 : 0));
    out = GRFX_WriteRecordZeros(out, 2);
    for (ConnectorData* connector : connectors)
        out = connector->Serialize(out);
    return out;
}

const char* BasicNodeData::Deserialize(const char* in, const char* end) {
    const char* at = GRFX_SerializingClass::Deserialize(in, end);
    if (at == nullptr)
        return nullptr;

    // Fixed part: the current layout starts with i32 1 and has the marker at offset 8.
    const std::size_t remaining = static_cast<std::size_t>(end - at);
    // The length test comes first so that the reads at offsets 0 and 8 stay inside the buffer; a
    // record that fails any of the three tests is taken for the legacy layout.
    const bool current = remaining >= kRecordHeaderSize && ReadAt<std::int32_t>(at) == 1 &&
                         ReadAt<std::int32_t>(at + 8) == kRecordMarker;
    if (!current && remaining < kLegacyHeaderSize) {
        GRFX_SetRecordError("node record ends early", at);
        return nullptr;
    }
    std::uint64_t storedUID;
    std::int32_t storedSignature, storedType, count;
    bool storedEnabled = true, storedSolo = false;
    const char* countAt;
    if (current) {
        storedUID = ReadAt<std::uint64_t>(at + 16);
        storedSignature = ReadAt<std::int32_t>(at + 32);
        storedType = ReadAt<std::int32_t>(at + 36);
        countAt = at + 40;
        storedEnabled = ReadAt<std::uint8_t>(at + 44) != 0;
        storedSolo = ReadAt<std::uint8_t>(at + 45) != 0;
        at += kRecordHeaderSize;
    } else {
        storedUID = ReadAt<std::uint64_t>(at);
        storedSignature = ReadAt<std::int32_t>(at + 16);
        storedType = ReadAt<std::int32_t>(at + 20);
        countAt = at + 24;
        at += kLegacyHeaderSize;
    }
    count = ReadAt<std::int32_t>(countAt);
    // Dividing the bytes left avoids an overflowing product: 30 bytes hold at most 30 / 14 = 2
    // connectors, so a count of 3 is refused before anything is created.
    if (count < 0 ||
        static_cast<std::size_t>(count) > static_cast<std::size_t>(end - at) / kMinConnectorRecord) {
        GRFX_SetRecordError("node connector count exceeds its record", countAt);
        return nullptr;
    }

    // Connectors, created by the class name at the read position.
    const std::size_t connectorsBefore = connectors.size();
    // Deletes only the connectors this call appended; their links have no targets yet, so no other
    // connector is touched.
    auto dropAdded = [&] {
        while (connectors.size() > connectorsBefore) {
            delete connectors.back();
            connectors.pop_back();
        }
    };
    for (std::int32_t i = 0; i < count; ++i) {
        std::size_t nameLength = 0;
        if (GRFX_ReadRecordName(at, end, nameLength) == nullptr) {
            dropAdded();
            return nullptr;
        }
        GRFX_SerializingClass* created = GRFX_CreateClass(GetGlobalDataPointer(), at);
        auto* connector = dynamic_cast<ConnectorData*>(created);
        if (connector == nullptr) {
            delete created;
            GRFX_SetRecordError("unknown connector class", at, at);
            dropAdded();
            return nullptr;
        }
        // Appending before reading lets dropAdded delete this connector too if its record is
        // damaged.
        AddConnector(connector);
        at = connector->Deserialize(at, end);
        if (at == nullptr) {
            dropAdded();
            return nullptr;
        }
    }

    // Assigned only after the last connector has been read, so a failed read leaves these fields
    // as they were. The stored save id is not taken over.
    uid = storedUID;
    nodeSignature = storedSignature;
    typeCode = storedType;
    enabled = storedEnabled;
    solo = storedSolo;
    return at;
}

void BasicNodeData::DeserializePostOps() {
    for (ConnectorData* connector : connectors)
        connector->DeserializePostOps();
}
