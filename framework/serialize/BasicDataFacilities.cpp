#include "framework/serialize/BasicDataFacilities.h"

#include <algorithm>
#include <cstring>

#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/serialize/GR_UIGlobalData.h"
#include "framework/uid/GR_UID.h"

namespace {

// Bytes behind the class name: UID, child count, friend count, guest count, reserved.
constexpr std::size_t kFixedFields = 8 + 4 + 4 + 4 + 4;

// Nesting of child records being read on this thread.
thread_local int tlsRecordDepth = 0;

// Set while this thread writes a distributed record: the plain writers then produce the distributed
// layout, so that the fields a subclass appends in Serialize are part of both.
thread_local bool tlsDistributed = false;

struct DistributedMode {
    bool saved;
    DistributedMode() : saved(tlsDistributed) { tlsDistributed = true; }
    ~DistributedMode() { tlsDistributed = saved; }
};

struct DepthGuard {
    DepthGuard() { ++tlsRecordDepth; }
    ~DepthGuard() { --tlsRecordDepth; }
};

} // namespace

std::uint64_t GenerateUniqueNumber() {
    return GR_GenerateUID64();
}

BasicDataFacilities* GetMainUiContainer(GR_UIGlobalData* globalData) {
    return globalData != nullptr ? globalData->mainUiContainer : nullptr;
}

BasicDataFacilities::BasicDataFacilities(GR_UIGlobalData* globalDataP)
    : globalData(globalDataP), uid(GR_GenerateUID64()) {}

BasicDataFacilities::~BasicDataFacilities() {
    // Friends first, while every target is still alive: each drops its own reference to this object.
    DeleteFriendRecords();
    // Then whoever still refers to this object without being referred to in return.
    ReleaseReferrers();
    // Taken out of the list first: a child going away may take a sibling along (a link line whose
    // end dies removes itself from its parent), which must not disturb this loop.
    std::vector<BasicDataFacilities*> owned;
    owned.swap(children);
    for (BasicDataFacilities* child : owned)
        delete child;
    guests.clear();
}

void BasicDataFacilities::DeleteFriendRecords() {
    // Taken out of the list first, so that a target calling back into RemoveFriend finds nothing.
    std::vector<IndexedPointer*> records;
    records.swap(friends);
    for (IndexedPointer* record : records) {
        if (record->target != nullptr && record->target != this)
            record->target->RemoveFriendNotify(this);
        delete record;
    }
}

void BasicDataFacilities::ReleaseReferrers() {
    // A notified holder drops one record, or several, or itself with its records: the list is read
    // anew after every step. A step that released nothing lets go of the last record directly.
    while (!referrers_.empty()) {
        const std::size_t before = referrers_.size();
        IndexedPointer* record = referrers_.back();
        auto* holder = dynamic_cast<BasicDataFacilities*>(record->parent);
        if (holder != nullptr && holder != this)
            holder->RemoveFriendNotify(this);
        if (referrers_.size() >= before)
            referrers_.back()->SetTarget(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------
// Tree operations

int BasicDataFacilities::AddChild(BasicDataFacilities* child) {
    children.push_back(child);
    child->parent = this;
    child->ForwardLinkChild();
    return static_cast<int>(children.size()) - 1;
}

void BasicDataFacilities::DeleteChild(BasicDataFacilities* child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    children.erase(it);
    delete child;
}

void BasicDataFacilities::ReorderChild(BasicDataFacilities* child, int position) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    const int from = static_cast<int>(it - children.begin());
    const int last = static_cast<int>(children.size()) - 1;
    int to = position;
    if (position == -1)
        to = last;
    else if (position == -2)
        to = from - 1;
    else if (position == -3)
        to = from + 1;
    to = std::clamp(to, 0, last);
    if (to == from)
        return;
    children.erase(children.begin() + from);
    children.insert(children.begin() + to, child);
}

int BasicDataFacilities::AddFriend(BasicDataFacilities* object) {
    friends.push_back(new IndexedPointer(this, object));
    return static_cast<int>(friends.size()) - 1;
}

void BasicDataFacilities::RemoveFriend(BasicDataFacilities* object) {
    for (auto it = friends.begin(); it != friends.end(); ++it) {
        if ((*it)->target == object) {
            IndexedPointer* record = *it;
            friends.erase(it);
            delete record;
            return;
        }
    }
}

int BasicDataFacilities::AddGuest(BasicDataFacilities* object) {
    auto it = std::find(guests.begin(), guests.end(), object);
    if (it != guests.end())
        return static_cast<int>(it - guests.begin());
    guests.push_back(object);
    object->guestHost = this;
    object->ForwardLinkChild();
    return static_cast<int>(guests.size()) - 1;
}

int BasicDataFacilities::ListChildren(std::vector<BasicDataFacilities*>& list) const {
    list.insert(list.end(), children.begin(), children.end());
    return ChildCount();
}

BasicDataFacilities* BasicDataFacilities::FindByUID(std::uint64_t searched) {
    if (uid == searched)
        return this;
    for (BasicDataFacilities* child : children)
        if (BasicDataFacilities* found = child->FindByUID(searched))
            return found;
    return nullptr;
}

void BasicDataFacilities::ForwardLinkChild() {
    for (BasicDataFacilities* child : children)
        child->ForwardLinkChild();
    for (BasicDataFacilities* guest : guests)
        guest->ForwardLinkChild();
}

void BasicDataFacilities::RegenerateUIDs() {
    uid = GR_GenerateUID64();
    for (BasicDataFacilities* child : children)
        child->RegenerateUIDs();
}

void BasicDataFacilities::GeneralSetup() {
    for (BasicDataFacilities* child : children)
        child->GeneralSetup();
    for (BasicDataFacilities* guest : guests)
        guest->GeneralSetup();
}

void BasicDataFacilities::GeneralSetdown() {
    for (BasicDataFacilities* child : children)
        child->GeneralSetdown();
    for (BasicDataFacilities* guest : guests)
        guest->GeneralSetdown();
}

void BasicDataFacilities::SerializePostOps() {
    for (IndexedPointer* record : friends)
        record->SerializePostOps();
    for (BasicDataFacilities* child : children)
        child->SerializePostOps();
    for (BasicDataFacilities* guest : guests)
        guest->SerializePostOps();
}

void BasicDataFacilities::DeserializePostOps() {
    for (BasicDataFacilities* child : children)
        child->DeserializePostOps();
    for (IndexedPointer* record : friends)
        record->DeserializePostOps();
    ForwardLinkChild();
}

// ---------------------------------------------------------------------------------------------------
// Writing

std::size_t BasicDataFacilities::HeaderSize() const {
    return std::strlen(GetClassName()) + 1 + kFixedFields;
}

char* BasicDataFacilities::WriteHeader(char* out, std::int32_t childCount, std::int32_t guestCount) {
    out = GRFX_SerializingClass::Serialize(out);
    out = GRFX_WriteRecord(out, uid);
    out = GRFX_WriteRecord(out, childCount);
    out = GRFX_WriteRecord(out, writeFriends ? FriendCount() : std::int32_t{0});
    out = GRFX_WriteRecord(out, guestCount);
    return GRFX_WriteRecordZeros(out, 4);
}

std::size_t BasicDataFacilities::SerializeGetSize() {
    std::size_t size = HeaderSize();
    if (writeChildren) {
        for (BasicDataFacilities* child : children) {
            if (!tlsDistributed)
                size += child->SerializeGetSize();
            else if (!child->IsStoredExternally())
                size += child->SerializeGetSizeDistributed();
        }
    }
    if (writeFriends)
        size += friends.size() * sizeof(std::uint64_t);
    return size;
}

char* BasicDataFacilities::Serialize(char* out) {
    if (!tlsDistributed) {
        out = WriteHeader(out, ChildCount(), GuestCount());
        return SerializeChildren(out);
    }
    const auto kept = std::count_if(children.begin(), children.end(),
                                    [](BasicDataFacilities* c) { return !c->IsStoredExternally(); });
    out = WriteHeader(out, static_cast<std::int32_t>(kept), 0);
    return SerializeChildrenDistributed(out);
}

char* BasicDataFacilities::SerializeChildren(char* out) {
    if (writeChildren)
        for (BasicDataFacilities* child : children)
            out = child->Serialize(out);
    if (writeFriends)
        for (IndexedPointer* record : friends)
            out = record->Serialize(out);
    return out;
}

std::size_t BasicDataFacilities::SerializeGetSizeDistributed() {
    DistributedMode mode;
    return SerializeGetSize();
}

char* BasicDataFacilities::SerializeDistributed(char* out) {
    DistributedMode mode;
    return Serialize(out);
}

char* BasicDataFacilities::SerializeChildrenDistributed(char* out) {
    // Externally stored children store themselves; the stream carries nothing of them.
    if (writeChildren)
        for (BasicDataFacilities* child : children)
            if (!child->IsStoredExternally())
                out = child->SerializeDistributed(out);
    if (writeFriends)
        for (IndexedPointer* record : friends)
            out = record->Serialize(out);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Reading

const char* BasicDataFacilities::Deserialize(const char* in, const char* end) {
    in = GRFX_SerializingClass::Deserialize(in, end);
    std::uint64_t storedUID = 0;
    std::int32_t childCount = 0;
    std::int32_t friendCount = 0;
    in = GRFX_ReadRecord(in, end, storedUID);
    in = in != nullptr ? GRFX_ReadRecord(in, end, childCount) : nullptr;
    in = in != nullptr ? GRFX_ReadRecord(in, end, friendCount) : nullptr;
    in = in != nullptr ? GRFX_SkipRecord(in, end, 8) : nullptr; // guest count, reserved
    if (in == nullptr)
        return nullptr;
    if (childCount < 0 || friendCount < 0) {
        GRFX_SetRecordError("negative count", in);
        return nullptr;
    }
    uid = storedUID;
    return DeserializeChildren(in, end, childCount, friendCount);
}

const char* BasicDataFacilities::DeserializeChildren(const char* in, const char* end, std::int32_t childCount,
                                                     std::int32_t friendCount) {
    if (in == nullptr)
        return nullptr;
    if (readChildren) {
        // Every child record takes at least a one-letter name and its NUL.
        if (static_cast<std::size_t>(childCount) > static_cast<std::size_t>(end - in) / 2) {
            GRFX_SetRecordError("child count exceeds the record", in);
            return nullptr;
        }
        if (tlsRecordDepth >= kMaxRecordDepth) {
            GRFX_SetRecordError("child records nested too deeply", in);
            return nullptr;
        }
        DepthGuard depth;
        for (BasicDataFacilities* child : children)
            delete child;
        children.clear();
        for (std::int32_t i = 0; i < childCount; ++i) {
            const char* next = nullptr;
            GRFX_SerializingClass* object = GRFX_CreateFromRecord(globalData, in, end, &next, this);
            if (object == nullptr)
                return nullptr;
            auto* child = dynamic_cast<BasicDataFacilities*>(object);
            if (child == nullptr) {
                GRFX_SetRecordError("child record is no tree object:", object->GetClassName(), in);
                delete object;
                return nullptr;
            }
            children.push_back(child);
            in = next;
        }
    }

    // Friend UIDs follow the children whenever the writer counted them.
    if (static_cast<std::size_t>(friendCount) > static_cast<std::size_t>(end - in) / sizeof(std::uint64_t)) {
        GRFX_SetRecordError("friend count exceeds the record", in);
        return nullptr;
    }
    if (!readFriends)
        return in + static_cast<std::size_t>(friendCount) * sizeof(std::uint64_t);
    for (IndexedPointer* record : friends)
        delete record;
    friends.clear();
    for (std::int32_t i = 0; i < friendCount; ++i) {
        auto* record = new IndexedPointer(this);
        friends.push_back(record);
        in = record->Deserialize(in, end);
    }
    return in;
}
