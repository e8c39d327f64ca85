/*
 * Manages a connector's links and their records. A link exists as two objects, one in each
 * connector's list, so RemoveAllLinks reaches into the other connector as well, while AddLink and
 * RemoveLink change one side and leave the mirror to the caller. After a load the links carry only
 * a node UID and a connector index; DeserializePostOps turns these into pointers once the nodes
 * are in the container, and Serialize turns pointers back into identities.
 */
#include "Quorvale_panel/AE/core/ConnectorData.h"

#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"

namespace {

constexpr std::size_t kConnectorFixedSize = 12; // index, type, link count

// Deletes the first link of `connector` that points at `target`.
void EraseFirstLinkTo(std::vector<LinkData*>& links, const ConnectorData* target) {
    // Two links between the same pair have two mirrors; stopping at the first match lets
    // RemoveAllLinks pair them off one by one.
    auto it =
        std::find_if(links.begin(), links.end(), [&](const LinkData* l) { return l->target == target; });
    if (it != links.end()) {
        delete *it;
        links.erase(it);
    }
}

struct GraphCoreRegistrar {
    GraphCoreRegistrar() { RegisterGraphCoreClasses(); }
} gGraphCoreRegistrar;

} // namespace

void RegisterGraphCoreClasses() {
    // A class is created by the name stored in its record, so changing a name here would make
    // existing records unreadable.
    GRFX_RegisterClass("ConnectorData", &GRFX_MakeClass<ConnectorData>);
    GRFX_RegisterClass("TreeHouse", &GRFX_MakeClass<TreeHouse>);
}

ConnectorData::~ConnectorData() {
    RemoveAllLinks();
}

BasicNodeData* ConnectorData::ParentNode() const {
    return dynamic_cast<BasicNodeData*>(parent);
}

void ConnectorData::AddLink(ConnectorData* other) {
    // The stored identity stays zero; Serialize takes the live one from the target's node.
    links.push_back(new LinkData(0, 0, other));
}

void ConnectorData::RemoveLink(ConnectorData* other) {
    EraseFirstLinkTo(links, other);
}

void ConnectorData::RemoveAllLinks() {
    for (LinkData* link : links) {
        // A link to the connector itself is left out because erasing its mirror would alter the
        // list being walked.
        if (link->target != nullptr && link->target != this)
            EraseFirstLinkTo(link->target->links, this);
        delete link;
    }
    links.clear();
}

// For the third connector of input, output, input this gives 1, the number that
// FindNthInputConnectorIndex maps back to list position 2.
int ConnectorData::GetInputIndexInParent() const {
    if (type != KM_ConnectorInput)
        return -1;
    const BasicNodeData* node = ParentNode();
    if (node == nullptr)
        return -1;
    int inputsBefore = 0;
    for (const ConnectorData* c : node->connectors) {
        if (c == this)
            return inputsBefore;
        if (c->type == KM_ConnectorInput)
            ++inputsBefore;
    }
    return -1;
}

std::size_t ConnectorData::SerializeGetSize() {
    return GRFX_SerializingClass::SerializeGetSize() + kConnectorFixedSize + kLinkRecordSize * links.size();
}

char* ConnectorData::Serialize(char* out) {
    out = GRFX_SerializingClass::Serialize(out);
    out = GRFX_WriteRecord(out, index);
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(type));
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(links.size()));

    // An isolated node's partners are absent: its links keep the identities they were loaded with.
    // A link that never found its far end keeps them as well.
    const KM_GlobalData* globalData = GetGlobalDataPointer();
    const bool isolated = globalData != nullptr && globalData->graph.isolatedNode != 0;
    for (const LinkData* link : links) {
        std::uint64_t uid = link->storedNodeUID;
        std::int32_t farIndex = link->storedIndex;
        const BasicNodeData* farNode = link->target != nullptr ? link->target->ParentNode() : nullptr;
        if (!isolated && farNode != nullptr) {
            uid = farNode->uid;
            farIndex = link->target->index;
        }
        out = GRFX_WriteRecord(out, uid);
        out = GRFX_WriteRecord(out, farIndex);
        out = GRFX_WriteRecordZeros(out, 4);
    }
    return out;
}

const char* ConnectorData::Deserialize(const char* in, const char* end) {
    const char* at = GRFX_SerializingClass::Deserialize(in, end);
    std::int32_t storedIndex = 0, storedType = 0, count = 0;
    at = GRFX_ReadRecord(at, end, storedIndex);
    at = GRFX_ReadRecord(at, end, storedType);
    const char* countAt = at;
    at = GRFX_ReadRecord(at, end, count);
    if (at == nullptr)
        return nullptr;
    // With 40 bytes left, 40 / 16 allows two links and a count of 3 is refused; the loop below
    // copies without testing the end and depends on this check.
    if (count < 0 || static_cast<std::size_t>(count) > static_cast<std::size_t>(end - at) / kLinkRecordSize) {
        GRFX_SetRecordError("connector link count exceeds its record", countAt);
        return nullptr;
    }

    // The last check on the record is passed, so the old links are given up only for a record that
    // can be read in full.
    RemoveAllLinks();
    index = storedIndex;
    type = static_cast<KM_ConnectorType>(storedType);
    links.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint64_t uid = 0;
        std::int32_t farIndex = 0;
        std::memcpy(&uid, at, sizeof uid);
        std::memcpy(&farIndex, at + 8, sizeof farIndex);
        at += kLinkRecordSize;
        links.push_back(new LinkData(uid, farIndex, nullptr));
    }
    return at;
}

void ConnectorData::DeserializePostOps() {
    const TreeHouse* container = GetTopContainer();
    if (container == nullptr)
        return;
    if (container->globalData != nullptr && container->globalData->graph.skipRelink != 0)
        return;

    // Dropping a link here leaves the far side alone, which settles its own list in its own call.
    // The iterator advances by hand only when a link is kept, since erase already returns the next
    // one.
    for (auto it = links.begin(); it != links.end();) {
        ConnectorData* found = nullptr;
        if (BasicNodeData* node = container->FindNodeByUID((*it)->storedNodeUID))
            found = node->FindConnectorByIndex((*it)->storedIndex);
        if (found != nullptr) {
            (*it)->target = found;
            ++it;
        } else {
            delete *it;
            it = links.erase(it);
        }
    }
}
