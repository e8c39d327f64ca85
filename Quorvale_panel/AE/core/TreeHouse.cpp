/*
 * Owns the nodes of one effect instance and passes set-up, set-down and the serialization steps on
 * to each of them in list order. A read goes through ReadNodes, which creates each node by its
 * stored class name and undoes its own additions on failure. The matching post-read step must
 * follow: it lets the nodes relink and then removes links without a mirror. Size and write
 * functions come in pairs that have to agree on which nodes they include.
 */
#include "Quorvale_panel/AE/core/TreeHouse.h"

#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"

namespace {

// The smallest node record: a one-character name, its NUL and the legacy fixed part.
constexpr std::size_t kMinNodeRecord = 2 + BasicNodeData::kLegacyHeaderSize;

} // namespace

// The cast gives null when the registry passes another kind of global data; CheckNodesActiveState
// then does nothing.
TreeHouse::TreeHouse(GR_UIGlobalData* data) noexcept : globalData(dynamic_cast<KM_GlobalData*>(data)) {}

TreeHouse::~TreeHouse() {
    for (BasicNodeData* node : nodes)
        delete node;
    nodes.clear();
}

void TreeHouse::GeneralSetup() {
    for (BasicNodeData* node : nodes)
        node->GeneralSetup();
}

void TreeHouse::GeneralSetdown() {
    for (BasicNodeData* node : nodes)
        node->GeneralSetdown();
}

void TreeHouse::CheckNodesActiveState() {
    if (globalData == nullptr)
        return;
    // Cleared first, so that turning the switch off or removing the last solo node also ends solo.
    globalData->graph.soloInForce = 0;
    if (globalData->graph.soloSwitch != 0 &&
        std::any_of(nodes.begin(), nodes.end(), [](const BasicNodeData* n) { return n->solo; }))
        globalData->graph.soloInForce = 1;
}

BasicNodeData* TreeHouse::AddNode(BasicNodeData* node) {
    node->parent = this;
    nodes.push_back(node);
    return node;
}

void TreeHouse::RemoveNode(BasicNodeData* node) {
    if (node == nullptr)
        return;
    // Unlinking comes before the delete, so that other nodes are not left with links to freed
    // connectors. It also runs for a node that is not in this list, which is then left alive.
    // After a successful removal the caller's pointer is dangling.
    node->RemoveNode();
    auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end())
        return;
    nodes.erase(it);
    delete node;
}

void TreeHouse::RemoveNode(std::uint64_t uid) {
    if (BasicNodeData* node = FindNodeByUID(uid))
        RemoveNode(node);
}

// Linear search; if two nodes share a uid, the one added first is returned, and null means none
// has it.
BasicNodeData* TreeHouse::FindNodeByUID(std::uint64_t uid) const {
    for (BasicNodeData* node : nodes)
        if (node->uid == uid)
            return node;
    return nullptr;
}

void TreeHouse::SerializePreOps() {
    for (BasicNodeData* node : nodes)
        node->SerializePreOps();
}

void TreeHouse::SerializePostOps() {
    for (BasicNodeData* node : nodes)
        node->SerializePostOps();
}

std::size_t TreeHouse::SerializeGetSize() {
    std::size_t size = GRFX_SerializingClass::SerializeGetSize() + sizeof(std::int32_t);
    for (BasicNodeData* node : nodes)
        size += node->SerializeGetSize();
    return size;
}

char* TreeHouse::Serialize(char* out) {
    out = GRFX_SerializingClass::Serialize(out);
    // The count has to equal the number of records that follow, because ReadNodes loops exactly
    // that often.
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(nodes.size()));
    for (BasicNodeData* node : nodes)
        out = node->Serialize(out);
    return out;
}

void TreeHouse::SerializePostOpsDistributed() {
    for (BasicNodeData* node : nodes)
        node->SerializePostOpsDistributed();
}

std::size_t TreeHouse::SerializeGetSizeDistributed() {
    std::size_t size = GRFX_SerializingClass::SerializeGetSize() + sizeof(std::int32_t);
    // This filter must stay the same as the one that counts `kept` in SerializeDistributed, or the
    // buffer size, the stored count and the written records no longer agree.
    for (BasicNodeData* node : nodes)
        if (!node->IsStoredExternally())
            size += node->SerializeGetSizeDistributed();
    return size;
}

char* TreeHouse::SerializeDistributed(char* out) {
    out = GRFX_SerializingClass::Serialize(out);
    const auto kept = std::count_if(nodes.begin(), nodes.end(),
                                    [](const BasicNodeData* n) { return !n->IsStoredExternally(); });
    out = GRFX_WriteRecord(out, static_cast<std::int32_t>(kept));
    // Externally stored nodes store their records in their controls effects and write nothing here.
    for (BasicNodeData* node : nodes)
        out = node->SerializeDistributed(out);
    return out;
}

// Shared reader of both record forms; only the call that reads a node's body differs. Returns the
// position after the last node, or null with `nodes` as it was before the call.
const char* TreeHouse::ReadNodes(const char* in, const char* end, bool distributed) {
    const char* at = GRFX_SerializingClass::Deserialize(in, end);
    std::int32_t count = 0;
    const char* countAt = at;
    at = GRFX_ReadRecord(at, end, count);
    if (at == nullptr)
        return nullptr;
    // Each node needs at least kMinNodeRecord bytes, so a count the remaining bytes cannot hold is
    // refused before anything is created. Dividing the space, rather than multiplying the count,
    // cannot overflow. The negative test comes first because the cast would turn such a count into
    // a huge one.
    if (count < 0 || static_cast<std::size_t>(count) > static_cast<std::size_t>(end - at) / kMinNodeRecord) {
        GRFX_SetRecordError("node count exceeds the container record", countAt);
        return nullptr;
    }

    const std::size_t nodesBefore = nodes.size();
    auto dropAdded = [&] {
        while (nodes.size() > nodesBefore) {
            delete nodes.back();
            nodes.pop_back();
        }
    };
    for (std::int32_t i = 0; i < count; ++i) {
        std::size_t nameLength = 0;
        // Only checks that a name can be read within the buffer, since GRFX_CreateClass gets no
        // end pointer. `at` does not advance: the node's own reader starts at its name again.
        if (GRFX_ReadRecordName(at, end, nameLength) == nullptr) {
            dropAdded();
            return nullptr;
        }
        GRFX_SerializingClass* created = GRFX_CreateClass(globalData, at);
        auto* node = dynamic_cast<BasicNodeData*>(created);
        if (node == nullptr) {
            // The name may belong to a registered class that is not a node; that object is in no
            // list yet and has to be freed here.
            delete created;
            GRFX_SetRecordError("unknown node class", at, at);
            dropAdded();
            return nullptr;
        }
        // Added before it is read, so that the node has its parent while reading and dropAdded
        // also frees a node whose read fails.
        AddNode(node);
        at = distributed ? node->DeserializeDistributed(at, end) : node->Deserialize(at, end);
        if (at == nullptr) {
            dropAdded();
            return nullptr;
        }
    }
    return at;
}

const char* TreeHouse::Deserialize(const char* in, const char* end) {
    return ReadNodes(in, end, false);
}

const char* TreeHouse::DeserializeDistributed(const char* in, const char* end) {
    return ReadNodes(in, end, true);
}

void TreeHouse::DeserializePostOps() {
    for (BasicNodeData* node : nodes)
        node->DeserializePostOps();
    // Runs after every node has relinked, since a mirror can only be counted once both ends have
    // their targets.
    DropUnpairedLinks();
}

void TreeHouse::DeserializePostOpsDistributed() {
    for (BasicNodeData* node : nodes)
        node->DeserializePostOpsDistributed();
    DropUnpairedLinks();
}

void TreeHouse::DropUnpairedLinks() {
    // Removing a connector's links takes one mirror link per link; a link without its own mirror
    // would be left pointing at a freed connector.
    for (BasicNodeData* node : nodes)
        for (ConnectorData* connector : node->connectors) {
            auto& links = connector->links;
            // Walks backwards so that an erase does not move the entries still to be visited.
            for (std::size_t i = links.size(); i-- > 0;) {
                ConnectorData* far = links[i]->target;
                // A link without a resolved target has no far end to compare with and is kept.
                if (far == nullptr)
                    continue;
                const auto here = std::count_if(links.begin(), links.end(),
                                                [&](const LinkData* l) { return l->target == far; });
                const auto back = std::count_if(far->links.begin(), far->links.end(),
                                                [&](const LinkData* l) { return l->target == connector; });
                // Both counts are taken anew for each link, so only the surplus goes, from the end
                // of the list. With three links to `far` and one back, the third and second are
                // deleted and the first stays; with none back, all three go.
                if (here > back) {
                    delete links[i];
                    links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
}
