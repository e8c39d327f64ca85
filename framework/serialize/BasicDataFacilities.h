#pragma once

#include <cstdint>
#include <vector>

#include "framework/serialize/GRFX_SerializingClass.h"
#include "framework/serialize/IndexedPointer.h"

class GR_UIGlobalData;

// A saved object tree: owned children, friend references (IndexedPointer records resolved by UID)
// and borrowed guests, with a 64-bit UID per object and lookup by UID. Root of the UI element tree
// and of the graph containers.
//
// Plain record: class name + NUL, u64 UID, i32 child count, i32 friend count, i32 guest count,
// 4 reserved bytes, then the children's records (write-children flag) and the friends' UIDs
// (write-friends flag; else the friend count is 0). The distributed record counts only the children
// that are not stored externally, leaves the guest count and reserved word zero, and writes no
// record for externally stored children; both read back with the plain reader. The distributed
// writers run the plain ones in a distributed mode, so a subclass appends its fields once, in
// SerializeGetSize and Serialize, and they are part of both records.
class BasicDataFacilities : public GRFX_SerializingClass {
public:
    // Deeper nesting of child records than this fails the load.
    static constexpr int kMaxRecordDepth = 256;

    explicit BasicDataFacilities(GR_UIGlobalData* globalDataP);
    ~BasicDataFacilities() override;

    // ---- Tree operations ----
    // Appends, sets the child's parent, lets the child link itself; returns its index.
    int AddChild(BasicDataFacilities* child);
    // Destroys a child; a pointer that is no child changes nothing.
    void DeleteChild(BasicDataFacilities* child);
    // Moves a child to `position`: -1 the last place, -2 one earlier, -3 one later; clamped.
    void ReorderChild(BasicDataFacilities* child, int position);
    int AddFriend(BasicDataFacilities* object);
    void RemoveFriend(BasicDataFacilities* object);
    int AddGuest(BasicDataFacilities* object);
    void RemoveAllGuests() { guests.clear(); }
    int ListChildren(std::vector<BasicDataFacilities*>& list) const;
    // This object or the first descendant (children only, depth first) with that UID.
    BasicDataFacilities* FindByUID(std::uint64_t searched);

    std::int32_t ChildCount() const { return static_cast<std::int32_t>(children.size()); }
    std::int32_t FriendCount() const { return static_cast<std::int32_t>(friends.size()); }
    std::int32_t GuestCount() const { return static_cast<std::int32_t>(guests.size()); }

    // ---- Virtual operations ----
    virtual void ForwardLinkChild();
    // Called by a dying friend: drop the reference to it.
    virtual void RemoveFriendNotify(BasicDataFacilities* object) { RemoveFriend(object); }
    virtual void RegenerateUIDs();
    virtual char* SerializeChildren(char* out);
    virtual char* SerializeChildrenDistributed(char* out);
    // Reads `childCount` child records (read-children flag) and `friendCount` friend UIDs.
    virtual const char* DeserializeChildren(const char* in, const char* end, std::int32_t childCount,
                                            std::int32_t friendCount);
    virtual void GeneralSetup();
    virtual void GeneralSetdown();

    void SerializePostOps() override;
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;
    std::size_t SerializeGetSizeDistributed() override;
    char* SerializeDistributed(char* out) override;

    // ---- Fields ----
    GR_UIGlobalData* globalData = nullptr;
    std::uint64_t uid = 0;
    std::int32_t kindValue = 0;
    bool writeChildren = false;
    bool readChildren = false;
    bool writeFriends = true;
    bool readFriends = true;
    BasicDataFacilities* guestHost = nullptr;
    std::vector<BasicDataFacilities*> children; // owned
    std::vector<IndexedPointer*> friends;       // owned records
    std::vector<BasicDataFacilities*> guests;   // borrowed

private:
    friend class IndexedPointer;

    std::size_t HeaderSize() const;
    char* WriteHeader(char* out, std::int32_t childCount, std::int32_t guestCount);
    void DeleteFriendRecords();
    // Lets every record that still refers to this object go: its holder is told
    // (RemoveFriendNotify), and a record the holder keeps refers to nothing from then on.
    void ReleaseReferrers();

    std::vector<IndexedPointer*> referrers_; // records (of any object) whose target is this one
};

// A fresh 64-bit UID.
std::uint64_t GenerateUniqueNumber();
// The main UI container recorded in the global data; null without one.
BasicDataFacilities* GetMainUiContainer(GR_UIGlobalData* globalData);
