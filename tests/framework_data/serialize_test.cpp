#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/serialize/BasicDataFacilities.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/serialize/GR_UIGlobalData.h"
#include "framework/serialize/IndexedPointer.h"

namespace {

// A tree object that appends one field of its own behind the base record.
class SerialLeaf : public BasicDataFacilities {
public:
    explicit SerialLeaf(GR_UIGlobalData* g) : BasicDataFacilities(g) {
        creatingFlagSeen = g != nullptr ? g->creatingObjects : 0;
    }
    const char* GetClassName() const override { return "SerialLeaf"; }
    std::size_t SerializeGetSize() override { return BasicDataFacilities::SerializeGetSize() + 4; }
    char* Serialize(char* out) override {
        return GRFX_WriteRecord(BasicDataFacilities::Serialize(out), value);
    }
    const char* Deserialize(const char* in, const char* end) override {
        in = BasicDataFacilities::Deserialize(in, end);
        return in != nullptr ? GRFX_ReadRecord(in, end, value) : nullptr;
    }
    std::int32_t value = 0;
    std::uint8_t creatingFlagSeen = 0;
};

// A container that reads and writes its children.
class SerialBranch : public BasicDataFacilities {
public:
    explicit SerialBranch(GR_UIGlobalData* g) : BasicDataFacilities(g) {
        writeChildren = true;
        readChildren = true;
    }
    const char* GetClassName() const override { return "SerialBranch"; }
};

// A child that stores itself elsewhere.
class SerialExternal : public BasicDataFacilities {
public:
    explicit SerialExternal(GR_UIGlobalData* g) : BasicDataFacilities(g) {}
    const char* GetClassName() const override { return "SerialExternal"; }
    bool IsStoredExternally() const override { return true; }
};

class SerializeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GRFX_RegisterClass("SerialLeaf", &GRFX_MakeClass<SerialLeaf>);
        GRFX_RegisterClass("SerialBranch", &GRFX_MakeClass<SerialBranch>);
        GRFX_RegisterClass("SerialExternal", &GRFX_MakeClass<SerialExternal>);
    }

    static std::vector<char> Save(GRFX_SerializingClass& root, bool distributed = false) {
        const std::size_t size = distributed ? root.SerializeGetSizeDistributed() : root.SerializeGetSize();
        std::vector<char> bytes(size, '\0');
        char* end = distributed ? root.SerializeDistributed(bytes.data()) : root.Serialize(bytes.data());
        EXPECT_EQ(end, bytes.data() + size) << "record size differs from SerializeGetSize";
        return bytes;
    }

    template <class T> T* Load(const std::vector<char>& bytes, std::string* error = nullptr) {
        GRFX_SerializingClass* object =
            GRFX_LoadObjectTree(&global, bytes.data(), bytes.size(), nullptr, error);
        T* typed = dynamic_cast<T*>(object);
        if (object != nullptr && typed == nullptr)
            delete object;
        return typed;
    }

    GR_UIGlobalData global;
};

std::vector<char> Hex(const char* hex) {
    std::vector<char> out;
    for (const char* p = hex; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

std::vector<char> Text(const char* s) {
    return std::vector<char>(s, s + std::strlen(s) + 1);
}

std::vector<char> Cat(std::initializer_list<std::vector<char>> parts) {
    std::vector<char> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Records

TEST_F(SerializeTest, GoldenRecordOfASmallTree) {
    BasicDataFacilities root(&global);
    root.writeChildren = true;
    root.uid = 0x0102030405060708ull;
    auto* leaf = new SerialLeaf(&global);
    leaf->uid = 0x11;
    leaf->value = 42;
    root.AddChild(leaf);
    leaf->AddFriend(&root);

    const std::vector<char> golden = Cat({
        Text("BasicDataFacilities"), Hex("0807060504030201 01000000 00000000 00000000 00000000"),
        Text("SerialLeaf"), Hex("1100000000000000 00000000 01000000 00000000 00000000"),
        Hex("0807060504030201"), // the friend's UID
        Hex("2A000000"),         // the leaf's own field
    });
    EXPECT_EQ(Save(root), golden);
    EXPECT_EQ(root.SerializeGetSize(), std::strlen("BasicDataFacilities") + 25 + leaf->SerializeGetSize());
}

TEST_F(SerializeTest, TreeIsRecreatedByClassName) {
    SerialBranch root(&global);
    auto* branch = new SerialBranch(&global);
    auto* leaf = new SerialLeaf(&global);
    leaf->value = -7;
    root.AddChild(branch);
    branch->AddChild(leaf);
    root.AddChild(new BasicDataFacilities(&global));
    leaf->AddFriend(branch);
    branch->AddFriend(leaf);

    SerialBranch* back = Load<SerialBranch>(Save(root));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ChildCount(), 2);
    auto* backBranch = dynamic_cast<SerialBranch*>(back->children[0]);
    ASSERT_NE(backBranch, nullptr);
    EXPECT_EQ(std::string(back->children[1]->GetClassName()), "BasicDataFacilities");
    ASSERT_EQ(backBranch->ChildCount(), 1);
    auto* backLeaf = dynamic_cast<SerialLeaf*>(backBranch->children[0]);
    ASSERT_NE(backLeaf, nullptr);
    EXPECT_EQ(backLeaf->value, -7);
    EXPECT_EQ(backLeaf->uid, leaf->uid);
    EXPECT_EQ(backLeaf->parent, backBranch);
    EXPECT_EQ(backLeaf->globalData, &global);
    // The registry raised the creation flag while it constructed the objects, and only then.
    EXPECT_EQ(backLeaf->creatingFlagSeen, 1);
    EXPECT_EQ(global.creatingObjects, 0);
    // Friends resolved against the complete tree.
    ASSERT_EQ(backLeaf->FriendCount(), 1);
    EXPECT_EQ(backLeaf->friends[0]->target, backBranch);
    EXPECT_EQ(backBranch->friends[0]->target, backLeaf);
    delete back;
}

TEST_F(SerializeTest, FriendTargetsStayNullUntilPostOps) {
    SerialBranch root(&global);
    auto* leaf = new SerialLeaf(&global);
    root.AddChild(leaf);
    leaf->AddFriend(&root);
    const std::vector<char> bytes = Save(root);

    SerialBranch reader(&global);
    ASSERT_EQ(reader.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    auto* readLeaf = dynamic_cast<SerialLeaf*>(reader.children.at(0));
    ASSERT_NE(readLeaf, nullptr);
    EXPECT_EQ(readLeaf->friends.at(0)->storedUID, root.uid);
    EXPECT_EQ(readLeaf->friends[0]->target, nullptr);
    reader.uid = root.uid;
    reader.DeserializePostOps();
    EXPECT_EQ(readLeaf->friends[0]->target, &reader);
}

TEST_F(SerializeTest, FlagsOffWriteCountsButNoRecords) {
    BasicDataFacilities root(&global); // children flags off by default
    root.AddChild(new BasicDataFacilities(&global));
    root.AddChild(new BasicDataFacilities(&global));
    root.AddFriend(root.children[0]);
    root.writeFriends = false;
    const std::size_t nameSize = std::strlen("BasicDataFacilities") + 1;
    EXPECT_EQ(root.SerializeGetSize(), nameSize + 24);
    const std::vector<char> bytes = Save(root);
    std::int32_t childCount = 0, friendCount = -1;
    std::memcpy(&childCount, bytes.data() + nameSize + 8, 4);
    std::memcpy(&friendCount, bytes.data() + nameSize + 12, 4);
    EXPECT_EQ(childCount, 2);
    EXPECT_EQ(friendCount, 0);

    // The reader re-creates no children and keeps the count equal to its own list.
    BasicDataFacilities* back = Load<BasicDataFacilities>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ChildCount(), 0);
    EXPECT_EQ(back->FriendCount(), 0);
    delete back;
}

TEST_F(SerializeTest, FriendUidsAreSkippedWhenNotRead) {
    // An object that does not read its friends still finds its own fields behind them.
    BasicDataFacilities other(&global);
    SerialLeaf leaf(&global);
    leaf.value = 1234;
    leaf.AddFriend(&other);
    leaf.AddFriend(&other);
    const std::vector<char> bytes = Save(leaf);

    SerialLeaf reader(&global);
    reader.readFriends = false;
    ASSERT_EQ(reader.Deserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    EXPECT_EQ(reader.value, 1234);
    EXPECT_EQ(reader.FriendCount(), 0);
}

TEST_F(SerializeTest, DistributedRecordLeavesOutExternalChildren) {
    SerialBranch root(&global);
    root.AddChild(new SerialExternal(&global));
    auto* kept = new SerialLeaf(&global);
    kept->value = 5;
    root.AddChild(kept);
    root.AddChild(new SerialExternal(&global));
    root.AddGuest(new BasicDataFacilities(&global)); // borrowed: freed below

    const std::vector<char> bytes = Save(root, true);
    const std::size_t nameSize = std::strlen("SerialBranch") + 1;
    EXPECT_EQ(bytes.size(), nameSize + 24 + kept->SerializeGetSize());
    std::int32_t childCount = 0;
    std::uint64_t reserved = 1;
    std::memcpy(&childCount, bytes.data() + nameSize + 8, 4);
    std::memcpy(&reserved, bytes.data() + nameSize + 16, 8);
    EXPECT_EQ(childCount, 1);
    EXPECT_EQ(reserved, 0u);

    SerialBranch* back = Load<SerialBranch>(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ChildCount(), 1);
    EXPECT_EQ(dynamic_cast<SerialLeaf*>(back->children[0])->value, 5);
    delete back;
    delete root.guests[0];
    root.RemoveAllGuests();
}

// ---------------------------------------------------------------------------------------------------
// Damaged records

TEST_F(SerializeTest, EveryTruncationFailsCleanly) {
    SerialBranch root(&global);
    auto* branch = new SerialBranch(&global);
    root.AddChild(branch);
    branch->AddChild(new SerialLeaf(&global));
    root.AddFriend(branch);
    const std::vector<char> bytes = Save(root);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        std::string error;
        EXPECT_EQ(Load<SerialBranch>(part, &error), nullptr) << cut;
        EXPECT_FALSE(error.empty());
    }
}

struct DamageCase {
    const char* name;
    std::vector<char> bytes;
    const char* error; // expected start of the error text
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
    return os << c.name;
}

class SerializeDamage : public SerializeTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SerializeDamage, LoadFailsWithAnError) {
    std::string error;
    EXPECT_EQ(Load<GRFX_SerializingClass>(GetParam().bytes, &error), nullptr);
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

const std::vector<char> kBranchHeader2 = Cat({Text("SerialBranch"), Hex("0100000000000000 02000000")});

INSTANTIATE_TEST_SUITE_P(
    Cases, SerializeDamage,
    ::testing::Values(
        DamageCase{"unknown_root", Cat({Text("NoSuchClass"), Hex("00000000")}),
                   "unknown class \"NoSuchClass\""},
        // A reference record carries no class name: a record naming one is no object of its own.
        DamageCase{"indexed_pointer_root", Cat({Text("IndexedPointer"), Hex("0100000000000000")}),
                   "class has no record of its own: \"IndexedPointer\""},
        DamageCase{"indexed_pointer_child",
                   Cat({Text("SerialBranch"), Hex("0100000000000000 01000000 00000000 0000000000000000"),
                        Text("IndexedPointer"), Hex("0100000000000000")}),
                   "class has no record of its own"},
        DamageCase{"unterminated_name", Hex("4142434445"), "class name is not terminated"},
        DamageCase{"empty", {}, "record ends before its class name"},
        DamageCase{"fixed_row_without_class", Cat({Text("EmitterNode"), Hex("00")}), "unknown class"},
        DamageCase{"unknown_child",
                   Cat({kBranchHeader2, Hex("00000000 00000000 00000000"), Text("Mystery"), Hex("00")}),
                   "unknown class \"Mystery\""},
        DamageCase{"negative_child_count",
                   Cat({Text("SerialBranch"), Hex("0100000000000000 FFFFFFFF 00000000 0000000000000000")}),
                   "negative count"},
        DamageCase{"huge_child_count",
                   Cat({Text("SerialBranch"), Hex("0100000000000000 FFFFFF7F 00000000 0000000000000000")}),
                   "child count exceeds the record"},
        DamageCase{
            "huge_friend_count",
            Cat({Text("BasicDataFacilities"), Hex("0100000000000000 00000000 FFFFFF7F 0000000000000000")}),
            "friend count exceeds the record"},
        DamageCase{"child_is_no_tree_object",
                   Cat({Text("SerialBranch"), Hex("0100000000000000 01000000 00000000 0000000000000000"),
                        Text("GRFX_SerializingClass")}),
                   "child record is no tree object"},
        DamageCase{"child_count_beyond_records",
                   Cat({kBranchHeader2, Hex("00000000 0000000000000000"), Text("SerialBranch"),
                        Hex("0200000000000000 00000000 00000000 0000000000000000")}),
                   "record ends"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(SerializeTest, DeepNestingFailsCleanly) {
    std::vector<char> bytes;
    const std::vector<char> level =
        Cat({Text("SerialBranch"), Hex("0100000000000000 01000000 00000000 0000000000000000")});
    for (int i = 0; i < 5000; ++i)
        bytes.insert(bytes.end(), level.begin(), level.end());
    std::string error;
    EXPECT_EQ(Load<SerialBranch>(bytes, &error), nullptr);
    EXPECT_EQ(error.rfind("child records nested too deeply", 0), 0u) << error;
}

TEST_F(SerializeTest, RecordNamingAnotherClassIsRefused) {
    BasicDataFacilities object(&global);
    const std::vector<char> bytes = Save(object);
    SerialLeaf reader(&global);
    GRFX_ClearRecordError();
    EXPECT_EQ(reader.Deserialize(bytes.data(), bytes.data() + bytes.size()), nullptr);
    const char* at = nullptr;
    const char* error = GRFX_GetRecordError(&at);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error).rfind("record names another class:", 0), 0u) << error;
    EXPECT_EQ(at, bytes.data());
    GRFX_ClearRecordError();
}

// ---------------------------------------------------------------------------------------------------
// Registry

TEST_F(SerializeTest, RegistryModes) {
    void* placeholder = GRFX_ClassRegistryPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(GetClassData(&global, "NotAClass", 0), placeholder);
    EXPECT_EQ(GetClassData(nullptr, "NotAClass", 2), placeholder);
    EXPECT_EQ(GetClassData(&global, nullptr, 0), placeholder);
    EXPECT_EQ(GetClassData(&global, "19BasicDataFacilities", 0),
              placeholder); // mode 0 takes names as they are

    auto* root = static_cast<GRFX_SerializingClass*>(GetClassData(&global, "GRFX_SerializingClass", 0));
    EXPECT_EQ(std::string(root->GetClassName()), "GRFX_SerializingClass");
    EXPECT_EQ(root->parent, nullptr);
    delete root;
    auto* pointer = static_cast<GRFX_SerializingClass*>(GetClassData(nullptr, "IndexedPointer", 0));
    EXPECT_NE(dynamic_cast<IndexedPointer*>(pointer), nullptr);
    delete pointer;

    // Mode 1 copies the stored fields; other modes answer with the placeholder.
    BasicDataFacilities from(&global), to(&global);
    from.kindValue = 9;
    EXPECT_EQ(GetClassData(&global, "19BasicDataFacilities", 1, &to, &from), placeholder);
    EXPECT_EQ(to.uid, from.uid);
    EXPECT_EQ(to.kindValue, 9);
    EXPECT_EQ(GetClassData(&global, "BasicDataFacilities", 3), placeholder);

    // A fixed row without its class cannot create objects until its layer registers it.
    EXPECT_FALSE(GRFX_IsClassRegistered("SimpleBox"));
    GRFX_RegisterClass("SimpleBox", &GRFX_MakeClass<SerialLeaf>);
    EXPECT_TRUE(GRFX_IsClassRegistered("SimpleBox"));
    GRFX_SerializingClass* box = GRFX_CreateClass(&global, "SimpleBox");
    EXPECT_NE(dynamic_cast<SerialLeaf*>(box), nullptr);
    delete box;
    GRFX_UnregisterClass("SimpleBox");
    EXPECT_EQ(GRFX_CreateClass(&global, "SimpleBox"), nullptr);
    EXPECT_FALSE(GRFX_RegisterClass("", &GRFX_MakeClass<SerialLeaf>));
}

TEST(SerializeNames, RunTimeTypeNames) {
    EXPECT_STREQ(DecryptClassName("19BasicDataFacilities"), "BasicDataFacilities");
    EXPECT_STREQ(DecryptClassName("Plain"), "Plain");
    BasicDataFacilities object(nullptr);
    IndexedPointer pointer;
    GRFX_SerializingClass root;
    EXPECT_STREQ(object.GetClassName(), "BasicDataFacilities");
    EXPECT_STREQ(pointer.GetClassName(), "IndexedPointer");
    EXPECT_STREQ(root.GetClassName(), "GRFX_SerializingClass");
}

// ---------------------------------------------------------------------------------------------------
// Tree operations

TEST(BasicDataFacilitiesTree, ReorderChild) {
    const struct {
        int from;
        int position;
        const char* order;
    } cases[] = {{0, -1, "bca"}, {0, 7, "bca"}, {0, -2, "abc"}, {0, -3, "bac"}, {2, -3, "abc"},
                 {2, -2, "acb"}, {2, 0, "cab"}, {1, 1, "abc"},  {1, -9, "bac"}};
    for (const auto& c : cases) {
        BasicDataFacilities root(nullptr);
        BasicDataFacilities* kids[3];
        for (int i = 0; i < 3; ++i) {
            kids[i] = new BasicDataFacilities(nullptr);
            kids[i]->kindValue = 'a' + i;
            root.AddChild(kids[i]);
        }
        root.ReorderChild(kids[c.from], c.position);
        std::string order;
        for (BasicDataFacilities* child : root.children)
            order.push_back(static_cast<char>(child->kindValue));
        EXPECT_EQ(order, c.order) << c.from << " to " << c.position;
        BasicDataFacilities stranger(nullptr);
        root.ReorderChild(&stranger, 0);
        EXPECT_EQ(root.ChildCount(), 3);
    }
}

TEST(BasicDataFacilitiesTree, ChildrenGuestsAndLookup) {
    BasicDataFacilities root(nullptr);
    auto* a = new BasicDataFacilities(nullptr);
    auto* b = new BasicDataFacilities(nullptr);
    auto* c = new BasicDataFacilities(nullptr);
    EXPECT_EQ(root.AddChild(a), 0);
    EXPECT_EQ(a->AddChild(b), 0);
    EXPECT_EQ(b->AddChild(c), 0);
    EXPECT_EQ(c->parent, b);
    EXPECT_EQ(root.FindByUID(c->uid), c);

    BasicDataFacilities guest(nullptr);
    EXPECT_EQ(root.AddGuest(&guest), 0);
    EXPECT_EQ(root.AddGuest(&guest), 0);
    EXPECT_EQ(root.GuestCount(), 1);
    EXPECT_EQ(guest.guestHost, &root);
    EXPECT_EQ(root.FindByUID(guest.uid), nullptr);

    std::vector<BasicDataFacilities*> list;
    EXPECT_EQ(a->ListChildren(list), 1);
    EXPECT_EQ(list.at(0), b);

    const std::uint64_t before[] = {root.uid, a->uid, c->uid};
    root.RegenerateUIDs();
    EXPECT_NE(root.uid, before[0]);
    EXPECT_NE(a->uid, before[1]);
    EXPECT_NE(c->uid, before[2]);

    root.DeleteChild(c); // not a direct child: nothing
    EXPECT_EQ(b->ChildCount(), 1);
    root.DeleteChild(a);
    EXPECT_EQ(root.ChildCount(), 0);
    root.RemoveAllGuests();
}

TEST(BasicDataFacilitiesTree, DyingObjectsReleaseFriends) {
    BasicDataFacilities root(nullptr);
    auto* a = new BasicDataFacilities(nullptr);
    auto* b = new BasicDataFacilities(nullptr);
    root.AddChild(a);
    root.AddChild(b);
    a->AddFriend(b);
    b->AddFriend(a);
    root.DeleteChild(a);
    EXPECT_EQ(b->FriendCount(), 0);

    // A one-way reference to a child is released before the child goes.
    auto* holder = new BasicDataFacilities(nullptr);
    auto* child = new BasicDataFacilities(nullptr);
    holder->AddChild(child);
    holder->AddFriend(child);
    child->AddFriend(holder);
    root.AddChild(holder);
    root.DeleteChild(holder);
    EXPECT_EQ(root.ChildCount(), 1);

    b->AddFriend(&root);
    b->RemoveFriend(&root);
    EXPECT_EQ(b->FriendCount(), 0);
}

// References that the dying object does not return (one-way, or more of them than it holds back)
// are all released when it goes.
TEST(BasicDataFacilitiesTree, ReferencesNotReturnedAreReleased) {
    const struct {
        const char* what;
        int toDying;    // references of the survivor to the dying object
        int toSurvivor; // references of the dying object to the survivor
    } cases[] = {{"one-way", 1, 0}, {"two, one back", 2, 1}, {"three, two back", 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_unique<BasicDataFacilities>(nullptr);
        auto* dying = new BasicDataFacilities(nullptr);
        auto* survivor = new BasicDataFacilities(nullptr);
        root->AddChild(dying);
        root->AddChild(survivor);
        for (int i = 0; i < c.toDying; ++i)
            survivor->AddFriend(dying);
        for (int i = 0; i < c.toSurvivor; ++i)
            dying->AddFriend(survivor);
        root->DeleteChild(dying);
        EXPECT_EQ(survivor->FriendCount(), 0);

        // A parent destroying both, the referenced one first: the other one's references are
        // released before that one is freed (the sanitizers see any use of a freed object).
        dying = new BasicDataFacilities(nullptr);
        root->AddChild(dying);
        root->ReorderChild(dying, 0);
        for (int i = 0; i < c.toDying; ++i)
            survivor->AddFriend(dying);
        for (int i = 0; i < c.toSurvivor; ++i)
            dying->AddFriend(survivor);
        root.reset();
    }
}

// A stored tree whose second child names its earlier sibling as a friend, and not the other way:
// the tree is destroyed after the load without the second child reaching its freed sibling.
TEST_F(SerializeTest, LoadedOneWayReferenceToAnEarlierSibling) {
    SerialBranch root(&global);
    auto* first = new SerialLeaf(&global);
    auto* second = new SerialLeaf(&global);
    root.AddChild(first);
    root.AddChild(second);
    second->AddFriend(first);
    const std::vector<char> bytes = Save(root);

    std::string error;
    SerialBranch* loaded = Load<SerialBranch>(bytes, &error);
    ASSERT_NE(loaded, nullptr) << error;
    ASSERT_EQ(loaded->ChildCount(), 2);
    BasicDataFacilities* loadedFirst = loaded->children[0];
    BasicDataFacilities* loadedSecond = loaded->children[1];
    ASSERT_EQ(loadedSecond->FriendCount(), 1);
    EXPECT_EQ(loadedSecond->friends[0]->target, loadedFirst);
    loaded->DeleteChild(loadedFirst);
    EXPECT_EQ(loadedSecond->FriendCount(), 0);
    delete loaded;

    // Destroyed whole, children in stored order.
    loaded = Load<SerialBranch>(bytes, &error);
    ASSERT_NE(loaded, nullptr) << error;
    delete loaded;
}

} // namespace
