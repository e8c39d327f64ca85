/*
 * Moves one controls effect's node and box between the graph and the effect's stored records, by
 * messages. Reading asks for a record's size, fetches the bytes and builds the objects, the node
 * going into the tree and the box into the holder. Writing serialises them and sends them as
 * provisional records, the node first because its save id also labels the box. The lock admits one
 * thread at a time to a save or load, and a per-thread depth lets a nested run pass without
 * locking again. Unreadable stored records are logged and skipped, while unanswered sends go into
 * the report.
 */
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"

#include <cstdio>
#include <cstring>

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/ui/GRBaseUIElement.h"

namespace {

// Runs of this thread that hold the graph lock.
thread_local int tHeldDepth = 0;

// Size command, then copy command into a block of that size. Empty (0) when the record is empty or
// the answer does not fit the block.
std::int32_t ReadBlock(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::int32_t sizeCommand,
                       std::int32_t copyCommand, GRFX_ScopedMem& block) {
    // Earlier content goes first, so one block can serve several records in turn, but pointers
    // into the previous record end here.
    block.Release();
    QuorvaleTalkToEffect record = MakeTalkRecord(sizeCommand);
    FetchControlsData(effect, globalData, record);
    if (record.handled == 0 || record.size <= 0)
        return 0;
    const std::int32_t capacity = record.size;
    record = MakeTalkRecord(copyCommand, block.Allocate(static_cast<std::size_t>(capacity)), capacity);
    FetchControlsData(effect, globalData, record);
    // The copy must have exactly the announced size: if 120 bytes were announced and 96 come back,
    // the block is dropped and 0 returned, so a caller sees a whole record or none.
    if (record.handled == 0 || record.size != capacity) {
        block.Release();
        return 0;
    }
    return capacity;
}

// Serialises the object into a scoped block and sends it with the set command, provisionally, under
// `state`, or under the save id that `stamped` drew while it was written.
bool StoreProvisional(GRFX_SerializingClass* object, AEGP_EffectRefH effect, KM_GlobalData* globalData,
                      std::int32_t command, std::uint64_t state, const BasicNodeData* stamped,
                      GraphIOReport& report, const char* what) {
    object->SerializePreOps();
    const std::size_t size = object->SerializeGetSize();
    // An empty object counts as success and sends nothing, so the effect keeps the record it had.
    if (size == 0)
        return true;
    GRFX_ScopedMem block(size);
    char* at = static_cast<char*>(block.GetMem());
    const char* written = object->Serialize(at);
    const auto length = static_cast<std::int32_t>(written - at);
    // This must stay after Serialize: read any earlier, saveId would still be the id of the
    // previous save.
    if (stamped != nullptr)
        state = stamped->saveId;
    QuorvaleTalkToEffect record = MakeTalkRecord(command, block.GetMem(), length, state, true);
    return SendChecked(effect, globalData, record, report, what);
}

} // namespace

BasicNodeData* LoadNodeRecord(QuorvaleGlobalData* globalData, TreeHouse* tree, const char* bytes,
                              std::int32_t length) {
    if (bytes == nullptr || length <= 0)
        return nullptr;
    const char* end = bytes + length;
    // The search is bounded by the length, so bytes without a terminator are not overrun. Once a
    // zero is found, the start of the record can be used as a C string below.
    const char* nul = static_cast<const char*>(std::memchr(bytes, 0, static_cast<std::size_t>(length)));
    if (nul == nullptr || nul == bytes) {
        std::fprintf(stderr, "Quorvale: stored node record without class name ignored\n");
        return nullptr;
    }
    GRFX_SerializingClass* created = GRFX_CreateClass(globalData, bytes);
    auto* node = dynamic_cast<BasicNodeData*>(created);
    // The cast gives null both when no object was made and when the class is not a node class;
    // deleting a null pointer does nothing.
    if (node == nullptr) {
        delete created;
        std::fprintf(stderr, "Quorvale: stored node record of unknown class \"%s\" ignored\n", bytes);
        return nullptr;
    }
    // The node joins the tree before it reads its record, because nodes take their global data
    // from the tree while reading. Each failure after this point has to take it out again.
    tree->AddNode(node);
    // For "Abc" and its zero the length is 4 and the zero is at offset 3, so 3 + 1 reaches the end
    // and there are no fields to read.
    if (nul + 1 == end)
        return node; // a newly applied controls effect: the class name alone
    GRFX_ClearRecordError();
    // Reading starts at the class name again, not after it, since the name is part of the node's
    // record.
    if (node->Deserialize(bytes, end) == nullptr) {
        const char* why = GRFX_GetRecordError();
        std::fprintf(stderr, "Quorvale: stored node record ignored: %s\n", why != nullptr ? why : "damaged");
        tree->RemoveNode(node);
        return nullptr;
    }
    return node;
}

void OpenUndoGroup(KM_GlobalData* globalData, const char* name) {
    // There is one flag per instance, so a call made while a group is open joins that group and
    // its own name is ignored.
    if (globalData == nullptr || globalData->editor.undoGroupOpen != 0 ||
        globalData->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(globalData->host.pica_basicP);
    suites.UtilitySuite6()->AEGP_StartUndoGroup(name != nullptr ? name : "");
    globalData->editor.undoGroupOpen = 1;
}

bool InUIEvent(const KM_GlobalData* globalData) {
    return globalData != nullptr && globalData->eventData.suites != nullptr;
}

void ResetReferencesToOldData(KM_GlobalData* globalData) {
    if (globalData != nullptr)
        globalData->currentElement = nullptr;
}

// ---- Lock ----

QuorvaleGraphLock::QuorvaleGraphLock(const SPBasicSuite* basic) {
    // Nested runs leave before the increment, so the depth is only ever 0 or 1, and lock_ stays
    // null for them.
    if (tHeldDepth > 0)
        return; // the outer run of this thread holds it
    suite_ = new QuorvaleSuiteHandler(basic);
    QRV_SharedLock* lock = nullptr;
    const A_Err err = (*suite_)->QRV_GetSharedLock(&lock);
    if (err != A_Err(0) || lock == nullptr || lock->lock == nullptr) {
        // A constructor that throws gets no destructor call, so the handler is freed here by hand.
        delete suite_;
        suite_ = nullptr;
        throw static_cast<int>(err != A_Err(0) ? err : PF_Err_INTERNAL_STRUCT_DAMAGED);
    }
    lock->lock(lock);
    lock_ = lock;
    ++tHeldDepth;
}

QuorvaleGraphLock::~QuorvaleGraphLock() {
    // Only the run that took the lock gives it back. The suite that handed out the lock is
    // released after the unlock, not before.
    if (lock_ != nullptr) {
        --tHeldDepth;
        lock_->unlock(lock_);
    }
    delete suite_;
}

bool QuorvaleGraphLock::HeldByThisThread() {
    return tHeldDepth > 0;
}

// ---- Messages ----

void GraphIOReport::Fail(const std::string& what) {
    // Later failures are dropped. An empty text would not register as a failure, because Failed
    // looks at the text alone.
    if (first_.empty())
        first_ = what;
}

bool SendChecked(AEGP_EffectRefH effect, KM_GlobalData* globalData, QuorvaleTalkToEffect& record,
                 GraphIOReport& report, const char* what) {
    // Kept aside for the report, because the receiver gets the record itself and can write into
    // it.
    const std::int32_t command = record.command;
    FetchControlsData(effect, globalData, record);
    if (record.handled != 0)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "message %d (%s) was not answered", static_cast<int>(command),
                  what != nullptr ? what : "record");
    report.Fail(text);
    return false;
}

// ---- One controls effect's records ----

EffectNodePair ReadEffectNode(QuorvaleGlobalData* globalData, TreeHouse* tree, BasicDataFacilities* holder,
                              GR_AE_EffectObj* effect) {
    // Boxes of nodes with controls are re-created by class name.
    static const bool registered = (RegisterExternalControlsUIClasses(), true);
    (void)registered;
    EffectNodePair pair;
    pair.effect = effect;
    if (globalData == nullptr || tree == nullptr || effect == nullptr || effect->Effect() == nullptr)
        return pair;

    // The node record.
    GRFX_ScopedMem block;
    std::int32_t length = ReadBlock(effect->Effect(), globalData, kTalkGetDataSize, kTalkGetData, block);
    if (length <= 0)
        return pair;
    const char* record = static_cast<const char*>(block.GetMem());
    pair.node = LoadNodeRecord(globalData, tree, record, length);
    if (pair.node == nullptr)
        return pair;
    // A record of the class name alone (an effect applied but never saved) carries no UID: the node
    // takes its effect's.
    if (std::memchr(record, 0, static_cast<std::size_t>(length)) == record + length - 1) {
        // UID 0 is what an effect that did not reply yields, so in that case the node keeps the
        // UID it was created with.
        const std::uint64_t uid = GetControlsEffectUID(effect->Effect(), globalData);
        if (uid != 0)
            pair.node->ReassignUID(uid);
    }

    // The box record; an empty one (or one whose first byte is 0) makes no box.
    length = ReadBlock(effect->Effect(), globalData, kTalkGetUIDataSize, kTalkGetUIData, block);
    // From here on the node is kept whatever becomes of the box. The block was released and
    // refilled for the box, so `record` must not be used any more.
    if (length <= 0 || static_cast<const char*>(block.GetMem())[0] == 0 || holder == nullptr)
        return pair;
    std::string error;
    GRFX_SerializingClass* loaded =
        GRFX_LoadObjectTree(globalData, block.GetMem(), static_cast<std::size_t>(length), nullptr, &error);
    auto* box = dynamic_cast<GRBaseUIElement*>(loaded);
    // An object of another class has no owner yet and is deleted here; the pair is still returned
    // with its node.
    if (box == nullptr) {
        delete loaded;
        std::fprintf(stderr, "Quorvale: stored box record ignored: %s\n",
                     error.empty() ? "not a UI element" : error.c_str());
        return pair;
    }
    holder->AddChild(box);
    pair.box = box;
    return pair;
}

bool WriteEffectNode(QuorvaleGlobalData* globalData, const EffectNodePair& pair, GraphIOReport& report) {
    if (pair.effect == nullptr || pair.effect->Effect() == nullptr || pair.node == nullptr)
        return false;
    // The node's record draws its fresh save id while it is written; the box goes under the same one.
    if (!StoreProvisional(pair.node, pair.effect->Effect(), globalData, kTalkSetData, 0, pair.node, report,
                          "node record"))
        return false;
    // A node without a box is a complete pair. No box message is sent, so a box record already in
    // the effect stays as it is.
    if (pair.box == nullptr)
        return true;
    // If this send fails, the node's provisional record is already in the effect; it is not taken
    // back here.
    return StoreProvisional(pair.box, pair.effect->Effect(), globalData, kTalkSetUIData, pair.node->saveId,
                            nullptr, report, "box record");
}

std::vector<EffectNodePair> ReadEffectNodes(QuorvaleGlobalData* globalData, TreeHouse* tree,
                                            BasicDataFacilities* holder,
                                            const std::vector<GR_AE_EffectObj*>& effects) {
    std::vector<EffectNodePair> pairs;
    for (GR_AE_EffectObj* effect : effects) {
        EffectNodePair pair = ReadEffectNode(globalData, tree, holder, effect);
        // Skipped effects leave no gap: three effects with an unreadable second one give two
        // pairs. Positions in the result therefore need not match the input list, and the effect
        // must be taken from the pair.
        if (pair.node != nullptr)
            pairs.push_back(pair);
    }
    return pairs;
}
